# One shape for every library of the tree: include/ public, src/ private,
# tests/ into one GoogleTest binary, each bench/*.cpp into its own benchmark.
function(fm_add_library name)
  cmake_parse_arguments(ARG "" "TEST_TARGET" "" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${name} SHARED ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()

# Tests of a library: every tests/*.cpp into one binary run through CTest.
function(fm_add_tests lib testname)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${testname} ${_tests})
  target_include_directories(${testname} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                 ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${testname} PRIVATE ${lib} fm_test_support ${ARGN})
  # Sanitizer builds run several times slower.
  set(_timeout 120)
  if(FM_SANITIZE)
    set(_timeout 900)
  endif()
  gtest_discover_tests(${testname} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${_timeout})
endfunction()

# Benchmarks: each bench/*.cpp is a program of its own, never run by CTest.
function(fm_add_benchmarks lib prefix)
  if(NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    add_executable(${prefix}_bench_${_n} ${_b})
    target_include_directories(${prefix}_bench_${_n} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${prefix}_bench_${_n} PRIVATE ${lib} fm_test_support_nomain
                          benchmark::benchmark_main ${ARGN})
  endforeach()
endfunction()
