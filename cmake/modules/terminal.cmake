# terminal module
# The terminal front end: the console device on ncursesw, its key and colour
# translation, and the signals that must leave the terminal as it was.
quarlent_library(q_terminal
  SOURCES
    src/services/terminal_colors.cpp
    src/services/terminal_keys.cpp
    src/services/terminal_layout.cpp
    src/services/terminal_frame.cpp
    src/services/terminal_signals.cpp
    src/services/terminal_terminfo.cpp
    src/services/terminal_device.cpp
  LIBS q_console q_picture PkgConfig::NCURSESW)

quarlent_tests(terminal_tests
  SOURCES
    src/services/terminal_colors_test.cpp
    src/services/terminal_keys_test.cpp
    src/services/terminal_layout_test.cpp
    src/services/terminal_frame_test.cpp
    src/services/terminal_device_test.cpp
  LIBS q_terminal PkgConfig::LIBVTERM util)
