# Graphics surface and its 8 x 16 font.
quarlent_library(q_graphics
  SOURCES
    src/services/graphics_surface.cpp
    src/services/font.cpp)

quarlent_tests(graphics_tests
  SOURCES
    src/services/graphics_surface_test.cpp
  LIBS q_graphics)
