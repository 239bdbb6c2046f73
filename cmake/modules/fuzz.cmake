# Fuzz harnesses (libFuzzer, clang only) and their short run in the test
# suite. `make fuzz` (scripts/fuzz.sh) builds them in a tree of their own
# with QUARLENT_FUZZ=ON and runs each for a given time.
set(QUARLENT_FUZZ_HARNESSES parse_number format_number read_line table_reader program)

if(QUARLENT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUARLENT_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # The code under test carries the coverage hooks and both sanitizers; any
  # report stops the run. No flag here touches floating point. The raster
  # operations get the sanitizers without the hooks: the schematic's flood
  # fills would otherwise take most of every run of the whole program,
  # and their paths do not depend on the keys.
  set(fuzz_checks -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  foreach(lib q_numbers q_console q_graphics q_design q_present q_app)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    elseif(lib STREQUAL "q_graphics")
      target_compile_options(${lib} PRIVATE ${fuzz_checks})
    else()
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${fuzz_checks})
    endif()
  endforeach()

  set(fuzz_targets)
  foreach(name ${QUARLENT_FUZZ_HARNESSES})
    add_executable(fuzz_${name} fuzz/fuzz_${name}.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${fuzz_checks})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${fuzz_checks})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(fuzz_${name} PRIVATE q_app q_design q_present q_console q_numbers q_graphics)
    target_compile_definitions(fuzz_${name} PRIVATE QUARLENT_FUZZ_DATA_DIR="${QUARLENT_DATA_DIR}")
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzz_${name} quarlent_tables quarlent_font)
    list(APPEND fuzz_targets fuzz_${name})
  endforeach()
  add_custom_target(fuzz_harnesses DEPENDS ${fuzz_targets})
elseif(NOT QUARLENT_SANITIZE)
  # A few seconds of each harness, in a clang tree under this build. The
  # sanitizer build does not repeat it. Without clang and libFuzzer the
  # script reports the test skipped.
  add_test(NAME fuzz_short
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh 4)
  set_tests_properties(fuzz_short PROPERTIES
    LABELS fuzz
    ENVIRONMENT "QUARLENT_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz-tree;QUARLENT_FUZZ_JOBS=4"
    SKIP_RETURN_CODE 77
    TIMEOUT 1200)
endif()
