# Graphics surface, its 8 x 16 font and the PNG picture of the surface.
quarlent_library(q_graphics
  SOURCES
    src/services/graphics_surface.cpp
    src/services/font.cpp)

quarlent_library(q_png
  SOURCES
    src/services/png_image.cpp
  LIBS q_graphics PkgConfig::LIBPNG)

# The font file: the code page 437 glyphs taken at build time, through
# their Unicode tables, from console fonts of the system (Debian's
# console-setup-linux). The first font gives the face; of the fonts in this
# 8 x 16 design it is one that has real double-line box parts (the smaller
# sets show those with single lines). The second, of the same design,
# supplies the few accented letters the first lacks.
find_package(ZLIB REQUIRED)
set(QUARLENT_CONSOLE_FONTS
    /usr/share/consolefonts/FullGreek-VGA16.psf.gz
    /usr/share/consolefonts/Uni2-VGA16.psf.gz
    CACHE STRING "8 x 16 console fonts with Unicode tables that the graphics font is made from, main face first")

add_executable(make_font tools/make_font.cpp src/services/code_page_437.cpp)
target_link_libraries(make_font PRIVATE ZLIB::ZLIB)
set_target_properties(make_font PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QUARLENT_FONT_FILE ${QUARLENT_DATA_DIR}/CP437-8X16.FNT)
add_custom_command(
  OUTPUT ${QUARLENT_FONT_FILE}
  COMMAND make_font ${QUARLENT_FONT_FILE} ${QUARLENT_CONSOLE_FONTS}
  DEPENDS make_font ${QUARLENT_CONSOLE_FONTS}
  COMMENT "Making the graphics font CP437-8X16.FNT"
  VERBATIM)
add_custom_target(quarlent_font ALL DEPENDS ${QUARLENT_FONT_FILE})
install(FILES ${QUARLENT_FONT_FILE} DESTINATION share/quarlent)

quarlent_tests(graphics_tests
  SOURCES
    src/services/graphics_surface_test.cpp
    src/services/font_test.cpp
    src/services/png_image_test.cpp
    src/services/code_page_437.cpp
  LIBS q_png q_graphics PkgConfig::LIBPNG)
if(TARGET graphics_tests)
  # The tests read the built font file and run the tool on fonts of their own.
  add_dependencies(graphics_tests quarlent_font make_font)
  target_compile_definitions(graphics_tests PRIVATE QUARLENT_MAKE_FONT="$<TARGET_FILE:make_font>")
endif()
