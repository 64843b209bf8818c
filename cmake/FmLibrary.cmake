# One shape for every library of the tree: include/ public, src/<layer>/
# private, tests/<layer>/ into one GoogleTest binary, each bench/<layer>/*.cpp
# into its own benchmark. A layer's private headers sit beside its sources;
# layers above may include them, layers below must not.
function(fm_layer_dirs out root)
  file(GLOB _entries LIST_DIRECTORIES true ${root}/*)
  set(_dirs ${root})
  foreach(_e ${_entries})
    if(IS_DIRECTORY ${_e})
      list(APPEND _dirs ${_e})
    endif()
  endforeach()
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()

function(fm_add_library name)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*/*.cpp)
  add_library(${name} SHARED ${_sources})
  fm_layer_dirs(_private ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                      PRIVATE ${_private})
endfunction()

# Tests of a library: every tests/*.cpp into one binary run through CTest.
function(fm_add_tests lib testname)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${testname} ${_tests})
  fm_layer_dirs(_private ${CMAKE_CURRENT_SOURCE_DIR}/src)
  fm_layer_dirs(_testdirs ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_include_directories(${testname} PRIVATE ${_private} ${_testdirs})
  target_link_libraries(${testname} PRIVATE ${lib} fm_test_support fm_fault_shim ${ARGN})
  # Sanitizer builds run several times slower.
  set(_timeout 120)
  if(FM_SANITIZE)
    set(_timeout 900)
  endif()
  gtest_discover_tests(${testname} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${_timeout} ${FM_TEST_PROPERTIES})
endfunction()

# Benchmarks: each bench/*.cpp is a program of its own, never run by CTest.
function(fm_add_benchmarks lib prefix)
  if(NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*/*.cpp)
  fm_layer_dirs(_private ${CMAKE_CURRENT_SOURCE_DIR}/src)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    add_executable(${prefix}_bench_${_n} ${_b})
    target_include_directories(${prefix}_bench_${_n} PRIVATE ${_private})
    target_link_libraries(${prefix}_bench_${_n} PRIVATE ${lib} fm_test_support_nomain
                          benchmark::benchmark_main ${ARGN})
  endforeach()
endfunction()
