# How a module of the tree is built.
#
# A module is one folder under src/ and one static library, q_<folder>. Its
# files include each other and the headers of other modules as
# "<folder>/<file>.h". The include root that makes "<folder>/" reachable is
# made for each module on its own in the build tree, and only the module's
# library carries it, to the modules that link it.
#
# A module says what it uses in two lists. PUBLIC: the modules (and
# libraries) its own headers include, which whoever includes those headers
# needs as well; PRIVATE: what only its sources use. The configure checks
# the map against the files (cmake/ModuleMap.cmake): a file that includes a
# module its module does not declare, a header that includes one declared
# PRIVATE, or a declared module that nothing includes, stops it with the
# file and the line; the test ModuleMap.* checks the same of the tree as it
# is now, and the README's layout table against the map.

# quarlent_module_names(<out> <libraries>)
# The folders of the modules among the libraries (q_<folder>), in order.
function(quarlent_module_names out)
  set(names ${ARGN})
  list(FILTER names INCLUDE REGEX "^q_.+$")
  list(TRANSFORM names REPLACE "^q_" "")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# quarlent_module(<folder> SOURCES <files> [PUBLIC <libraries>] [PRIVATE <libraries>])
# The sources are relative to the module's folder; a listed file that does
# not exist stops the configure with its name.
function(quarlent_module folder)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC;PRIVATE;LIBS" ${ARGN})
  if(M_LIBS)
    message(FATAL_ERROR "quarlent_module(${folder}): LIBS is gone; say PUBLIC (what its headers include) and PRIVATE (what only its sources use)")
  endif()
  set(target q_${folder})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/include/${folder}>)
  target_link_libraries(${target} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
  quarlent_include_root(${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  # The module's place in the map, for the checks.
  quarlent_module_names(public ${M_PUBLIC})
  quarlent_module_names(private ${M_PRIVATE})
  set(sources "")
  foreach(source IN LISTS M_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${source}" inside)
    if(inside)
      list(APPEND sources ${source})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUARLENT_MODULES ${folder})
  set_property(GLOBAL PROPERTY QUARLENT_MODULE_DIR_${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY QUARLENT_MODULE_SOURCES_${folder} ${sources})
  set_property(GLOBAL PROPERTY QUARLENT_MODULE_PUBLIC_${folder} ${public})
  set_property(GLOBAL PROPERTY QUARLENT_MODULE_PRIVATE_${folder} ${private})
endfunction()

# quarlent_program(<folder> <target> SOURCES <files> LIBS <libraries>)
# A program whose sources stand in a module's folder: its sources count for
# that module in the map, and what it links among what the module uses.
function(quarlent_program folder target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  foreach(source IN LISTS P_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY QUARLENT_MODULE_SOURCES_${folder} ${source})
  endforeach()
  quarlent_module_names(used ${P_LIBS})
  list(REMOVE_ITEM used ${folder})
  set_property(GLOBAL APPEND PROPERTY QUARLENT_MODULE_PRIVATE_${folder} ${used})
endfunction()

# Writes the module map of this configure to <build>/module_map.cmake and
# checks it against the files (once every module is added).
function(quarlent_check_module_map)
  get_property(modules GLOBAL PROPERTY QUARLENT_MODULES)
  set(text "# The module map of this build, written by the configure.\n")
  string(APPEND text "set(QUARLENT_MODULES \"${modules}\")\n")
  foreach(m IN LISTS modules)
    foreach(what DIR SOURCES PUBLIC PRIVATE)
      get_property(value GLOBAL PROPERTY QUARLENT_MODULE_${what}_${m})
      string(APPEND text "set(QUARLENT_MODULE_${what}_${m} \"${value}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/module_map.cmake "${text}")
  set(QUARLENT_MAP ${CMAKE_BINARY_DIR}/module_map.cmake)
  include(${CMAKE_SOURCE_DIR}/cmake/ModuleMap.cmake)
  quarlent_module_map_problems(problems)
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The module map does not hold:\n  ${text}")
  endif()
endfunction()

# The include root <build>/include/<name>, holding one entry <name> that
# leads to `directory`.
function(quarlent_include_root name directory)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${name})
    file(CREATE_LINK ${directory} ${root}/${name} SYMBOLIC)
  endif()
endfunction()

# How the code of a test program is built. The code it tests, in the
# module libraries, is built as the build type says; the test code itself
# is neither optimised nor given debug information: optimising its long
# tables of cases took most of a plain build's time, and the two together
# a quarter of a sanitizer build's, testing nothing. (Failures still name
# the test's file and line; sanitizer reports give the library's lines.)
# In a sanitizer build the test code has AddressSanitizer only: the
# undefined-behaviour checks are for the program's code, in the libraries,
# and in the test code they took two fifths of its compile time.
# The test framework's headers are compiled once, in q_test_headers, for
# all the test programs.
function(quarlent_test_build target)
  target_compile_options(${target} PRIVATE -O0 -g0)
  if(QUARLENT_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

if(BUILD_TESTING)
  file(WRITE ${CMAKE_BINARY_DIR}/test_headers.cpp "")
  add_library(q_test_headers STATIC ${CMAKE_BINARY_DIR}/test_headers.cpp)
  target_link_libraries(q_test_headers PRIVATE GTest::gmock GTest::gtest)
  quarlent_test_build(q_test_headers)
  target_precompile_headers(q_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endif()

# quarlent_tests(<name> SOURCES <files> LIBS <libraries> [LABEL <label>]
#                [DEPENDS <targets>])
# One test program; CTest runs each of its cases as a test of its own,
# labelled with its one label: unit (the default), e2e, hardening,
# simulation or fuzz.
function(quarlent_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  quarlent_test_build(${name})
  # The terminal module brings the curses feature macros, with which the
  # shared compiled headers cannot be used: its tests compile their own.
  if("q_terminal" IN_LIST T_LIBS)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  else()
    target_precompile_headers(${name} REUSE_FROM q_test_headers)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUARLENT_TEST_DATA_DIR="${QUARLENT_DATA_DIR}"
    QUARLENT_BINARY="${QUARLENT_STAGE}/bin/quarlent")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
