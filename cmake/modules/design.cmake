# Design engine and the standard-value tables.
quarlent_library(q_design
  SOURCES
    src/design/data_directory.cpp
    src/design/standard_value_table.cpp
  LIBS q_console)

quarlent_tests(design_tests
  SOURCES
    src/design/standard_value_table_test.cpp
  LIBS q_design)
