# The batch commands, the program itself, its installation and the tests
# that run the built binary.

# The simulation check: netlist, ngspice runs, measurements, tolerance spread.
find_package(Threads REQUIRED)
quarlent_library(q_simulation
  SOURCES
    src/services/child_process.cpp
    src/design/transistor_models.cpp
    src/design/netlist.cpp
    src/design/waveform_measurement.cpp
    src/design/simulation.cpp
    src/design/capacitor_tolerance.cpp
    src/design/tolerance_analysis.cpp
  LIBS q_design Threads::Threads)

quarlent_library(q_batch
  SOURCES
    src/app/engineering_number.cpp
    src/app/value_text.cpp
    src/app/simulation_report.cpp
    src/app/batch_design.cpp
    src/app/sweep_plot.cpp
    src/app/sweep_command.cpp
    src/app/command_line.cpp
  LIBS q_simulation q_design q_present q_png q_console CLI11::CLI11 nlohmann_json::nlohmann_json)

if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  add_executable(quarlent src/app/main.cpp)
  target_link_libraries(quarlent PRIVATE q_batch q_app q_terminal)
  foreach(data quarlent_font quarlent_tables)
    if(TARGET ${data})
      add_dependencies(quarlent ${data})
    endif()
  endforeach()
  install(TARGETS quarlent RUNTIME DESTINATION bin)
endif()

quarlent_tests(batch_tests
  SOURCES
    src/app/engineering_number_test.cpp
    src/app/batch_design_test.cpp
    src/app/command_line_test.cpp
    src/app/sweep_command_test.cpp
  LIBS q_batch)

# The netlist, the measurements and the tolerance draws, without a simulator.
quarlent_tests(netlist_tests
  SOURCES
    src/design/netlist_test.cpp
    src/design/waveform_measurement_test.cpp
    src/design/tolerance_analysis_test.cpp
    src/services/child_process_test.cpp
  LIBS q_simulation q_batch)

# Runs of ngspice: a few short simulations.
quarlent_tests(simulation_tests
  SOURCES
    src/design/simulation_test.cpp
  LIBS q_simulation q_batch
  LABELS simulation)
foreach(t netlist_tests simulation_tests)
  if(TARGET ${t})
    add_dependencies(${t} quarlent_tables)
  endif()
endforeach()

# The discovered tests of `target` labelled "unit" and `label`. With CMake
# 3.25 the PROPERTIES of gtest_discover_tests lose all but the first value
# of a list, so the labels are set again by a script that ctest reads after
# the discovered tests (which name them in <target>_TESTS).
function(quarlent_test_labels target label)
  if(NOT TARGET ${target})
    return()
  endif()
  set(script ${CMAKE_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script}
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"unit;${label}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
quarlent_test_labels(simulation_tests simulation)

# The built program in a pseudo-terminal, read back through libvterm.
add_library(q_pty STATIC tests/support/pty_session.cpp)
target_include_directories(q_pty PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(q_pty PUBLIC PkgConfig::LIBVTERM util q_console)

quarlent_tests(end_to_end_tests
  SOURCES
    tests/end_to_end_test.cpp
  LIBS q_pty
  LABELS e2e)
if(TARGET end_to_end_tests AND TARGET quarlent)
  add_dependencies(end_to_end_tests quarlent)
endif()
quarlent_test_labels(end_to_end_tests e2e)
