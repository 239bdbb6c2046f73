# Program flow and screens: the title screen, the design loop and the entry
# screen.
# The schematic and the results panel come with the present module.
set(q_app_libs q_console q_numbers q_design)
if(TARGET q_present)
  list(APPEND q_app_libs q_present)
endif()
quarlent_library(q_app
  SOURCES
    src/app/title_screen.cpp
    src/app/parameter_entry.cpp
    src/app/design_loop.cpp
  LIBS ${q_app_libs})

quarlent_tests(app_tests
  SOURCES
    src/app/title_screen_test.cpp
    src/app/parameter_entry_test.cpp
    src/app/design_loop_test.cpp
  LIBS q_app)
