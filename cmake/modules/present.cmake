# Results presentation: the schematic and the results panel.
quarlent_library(q_present
  SOURCES
    src/present/schematic.cpp
    src/present/panel_rows.cpp
    src/present/results_panel.cpp
  LIBS q_console q_numbers)

quarlent_tests(present_tests
  SOURCES
    src/present/schematic_test.cpp
    src/present/panel_rows_test.cpp
    src/present/results_panel_test.cpp
  LIBS q_present)

# The tests draw with the real font; it is made by the graphics module,
# whose target may be defined after this file.
function(quarlent_present_font_dependency)
  if(TARGET present_tests AND TARGET quarlent_font)
    add_dependencies(present_tests quarlent_font)
  endif()
endfunction()
cmake_language(DEFER CALL quarlent_present_font_dependency)
