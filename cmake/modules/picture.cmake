# picture module
# The graphics screen carried to a terminal: sixel, the kitty graphics
# protocol, the cell-mode picture, and asking the terminal which it takes.
quarlent_library(q_picture
  SOURCES
    src/services/terminal_picture_sixel.cpp
    src/services/terminal_picture_kitty.cpp
    src/services/terminal_picture_cells.cpp
    src/services/terminal_picture_detect.cpp
  LIBS q_console PkgConfig::LIBSIXEL PkgConfig::LIBPNG)

quarlent_tests(picture_tests
  SOURCES
    src/services/terminal_picture_test_scene.cpp
    src/services/terminal_picture_sixel_test.cpp
    src/services/terminal_picture_kitty_test.cpp
    src/services/terminal_picture_cells_test.cpp
    src/services/terminal_picture_detect_test.cpp
  LIBS q_picture)
