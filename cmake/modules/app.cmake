# Program flow and screens: the title screen, the design loop and the entry
# screen.
quarlent_library(q_app
  SOURCES
    src/app/title_screen.cpp
    src/app/parameter_entry.cpp
    src/app/design_loop.cpp
  LIBS q_console q_numbers q_design q_present)

quarlent_tests(app_tests
  SOURCES
    src/app/title_screen_test.cpp
    src/app/parameter_entry_test.cpp
    src/app/design_loop_test.cpp
  LIBS q_app)
# The design-loop tests run whole passes on the real tables.
if(TARGET app_tests AND TARGET quarlent_tables)
  add_dependencies(app_tests quarlent_tables)
endif()
