# The benchmark suite (`make bench`): figures of the program beside peers
# measured in the same run. Built only with QUARLENT_BENCH; never part of
# the tests.
if(NOT QUARLENT_BENCH)
  return()
endif()

find_package(benchmark REQUIRED)

quarlent_existing(bench_sources
  bench/bench_main.cpp
  bench/bench_summary.cpp
  bench/bench_support.cpp
  bench/number_text_bench.cpp
  bench/design_bench.cpp
  bench/drawing_bench.cpp
  bench/screen_bytes_bench.cpp
  bench/program_start_bench.cpp
  bench/waiting_bench.cpp)

add_executable(quarlent_bench ${bench_sources})
target_include_directories(quarlent_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quarlent_bench PRIVATE
  q_batch q_picture q_present q_design q_numbers q_console q_pty benchmark::benchmark)
target_compile_definitions(quarlent_bench PRIVATE
  QUARLENT_BENCH_DATA_DIR="${QUARLENT_DATA_DIR}"
  QUARLENT_BENCH_BINARY="${QUARLENT_STAGE}/bin/quarlent")
# The suite runs the built program and reads its data files.
foreach(needed quarlent quarlent_font quarlent_tables)
  if(TARGET ${needed})
    add_dependencies(quarlent_bench ${needed})
  endif()
endforeach()
