# Numeric text conversion.
quarlent_library(q_numbers
  SOURCES
    src/services/number_text.cpp
  LIBS q_console)

quarlent_tests(numbers_tests
  SOURCES
    src/services/number_text_test.cpp
  LIBS q_numbers)
