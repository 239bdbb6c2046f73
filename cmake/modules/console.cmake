# Text console model, code page 437, the headless device.
quarlent_library(q_console
  SOURCES
    src/services/code_page_437.cpp
    src/services/headless_device.cpp
    src/services/text_console.cpp
  LIBS q_graphics)

quarlent_tests(console_tests
  SOURCES
    src/services/text_console_test.cpp
  LIBS q_console)
