# Hardening: the built program under abuse. A long random key stream (soak),
# table files that are broken in every way, signals, resizes and a lost
# terminal at every screen, and answers at the edges of what the prompts take.
quarlent_tests(hardening_tests
  SOURCES
    tests/hardening_input_test.cpp
    tests/hardening_tables_test.cpp
    tests/hardening_terminal_test.cpp
    tests/hardening_soak_test.cpp
  LIBS q_pty q_app
  LABELS hardening)
if(TARGET hardening_tests)
  target_include_directories(hardening_tests PRIVATE ${CMAKE_SOURCE_DIR})
  if(QUARLENT_SANITIZE)
    target_compile_definitions(hardening_tests PRIVATE QUARLENT_SANITIZED=1)
  endif()
  foreach(needed quarlent quarlent_tables quarlent_font)
    if(TARGET ${needed})
      add_dependencies(hardening_tests ${needed})
    endif()
  endforeach()
endif()
if(COMMAND quarlent_test_labels)
  quarlent_test_labels(hardening_tests hardening)
endif()
