# Design engine and the standard-value tables.
quarlent_library(q_design
  SOURCES
    src/design/data_directory.cpp
    src/design/input_limits.cpp
    src/design/standard_value_table.cpp
    src/design/table_use.cpp
    src/design/component_values.cpp
    src/design/emitter_split.cpp
  LIBS q_console)

# The two table files, made at build time from their readable lists and
# installed beside the program's other data.
add_executable(make_table tools/make_table.cpp)
set_target_properties(make_table PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QUARLENT_RESISTOR_TABLE ${QUARLENT_DATA_DIR}/1RESARY.DAT)
set(QUARLENT_CAPACITOR_TABLE ${QUARLENT_DATA_DIR}/CAPTRARY.DAT)
add_custom_command(
  OUTPUT ${QUARLENT_RESISTOR_TABLE}
  COMMAND make_table 8 ${CMAKE_SOURCE_DIR}/data/resistors.txt ${QUARLENT_RESISTOR_TABLE}
  DEPENDS make_table ${CMAKE_SOURCE_DIR}/data/resistors.txt
  COMMENT "Making the resistor table 1RESARY.DAT"
  VERBATIM)
add_custom_command(
  OUTPUT ${QUARLENT_CAPACITOR_TABLE}
  COMMAND make_table 12 ${CMAKE_SOURCE_DIR}/data/capacitors.txt ${QUARLENT_CAPACITOR_TABLE}
  DEPENDS make_table ${CMAKE_SOURCE_DIR}/data/capacitors.txt
  COMMENT "Making the capacitor table CAPTRARY.DAT"
  VERBATIM)
add_custom_target(quarlent_tables ALL DEPENDS ${QUARLENT_RESISTOR_TABLE} ${QUARLENT_CAPACITOR_TABLE})
install(FILES ${QUARLENT_RESISTOR_TABLE} ${QUARLENT_CAPACITOR_TABLE} DESTINATION share/quarlent)

quarlent_tests(design_tests
  SOURCES
    src/design/standard_value_table_test.cpp
    src/design/component_values_test.cpp
    src/design/emitter_split_test.cpp
    tools/make_table_test.cpp
  LIBS q_design)
if(TARGET design_tests)
  add_dependencies(design_tests quarlent_tables make_table)
  target_compile_definitions(design_tests PRIVATE QUARLENT_MAKE_TABLE="$<TARGET_FILE:make_table>")
endif()
