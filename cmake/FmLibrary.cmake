# One shape for every library of the tree, with its layering checked by the
# compiler:
#
#   include/<layer>/   headers other libraries include, filed under their layer
#   src/<layer>/       a layer's code and the headers only its library uses
#   tests/<layer>/     the layer's tests, built against that layer alone
#   bench/<layer>/     Google Benchmark programs, one per file
#
# fm_layer() declares a layer with the layers of its library it may use (USES)
# and the other libraries it needs (PUBLIC when its headers show them, PRIVATE
# when only its code does). Each layer becomes three targets: <lib>_<layer>, an
# interface carrying the layer's include folders and its declared uses,
# <lib>_<layer>_obj, its objects, and <lib>_<layer>_api, what another library
# may use of the layer alone: its include/ folder and those of the layers it
# uses, linking the library's shared object. A source sees only its own layer's folders and
# those of what it declared, so an include that reaches up a layer, or into
# another library's src/, does not compile. fm_add_library() then links every
# layer's objects into the one shared object of the library, installed into
# <prefix>/lib; other libraries see its include/ folders and nothing of src/.
# Programs are installed with fm_install_program(), which gives them the run
# path to those libraries.
#
# The declarations are also written to ${CMAKE_BINARY_DIR}/layers/<lib>.txt
# (one line a layer: folder, layer, used layers), which scripts/check-layers
# reads to check includes that the compiler cannot see (relative paths) and
# the README's layer tables.

# fm_glob(<var> <folder> [LIST_DIRECTORIES true|false] [CONFIGURE_DEPENDS] <pattern>...)
# file(GLOB) of the patterns inside folder. A checkout may lie in a folder of
# any name ("Projects [old]"): what a glob reads as its own in the folder's
# path ([, *, ?) is spelled as a class of that one character.
function(fm_glob out folder)
  cmake_parse_arguments(PARSE_ARGV 2 _fm "CONFIGURE_DEPENDS" "LIST_DIRECTORIES" "")
  string(REPLACE "[" "[[]" _escaped "${folder}")
  string(REPLACE "*" "[*]" _escaped "${_escaped}")
  string(REPLACE "?" "[?]" _escaped "${_escaped}")
  set(_args "")
  if(DEFINED _fm_LIST_DIRECTORIES)
    list(APPEND _args LIST_DIRECTORIES ${_fm_LIST_DIRECTORIES})
  endif()
  if(_fm_CONFIGURE_DEPENDS)
    list(APPEND _args CONFIGURE_DEPENDS)
  endif()
  foreach(_pattern IN LISTS _fm_UNPARSED_ARGUMENTS)
    list(APPEND _args "${_escaped}/${_pattern}")
  endforeach()
  file(GLOB _found ${_args})
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(_fm_layer_sources out dir)
  fm_glob(_sources ${dir} CONFIGURE_DEPENDS *.cpp)
  set(${out} ${_sources} PARENT_SCOPE)
endfunction()

# fm_layer(<lib> <layer> [PROGRAM] [USES <layer>...] [PUBLIC <target>...] [PRIVATE <target>...])
# A PROGRAM layer holds the code of a program beside the library: its objects
# and what it links stay out of the library's shared object.
function(fm_layer lib layer)
  cmake_parse_arguments(PARSE_ARGV 2 _fm "PROGRAM" "" "USES;PUBLIC;PRIVATE")
  set(_root ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${_root}/src/${layer})
    message(FATAL_ERROR "${lib}: layer ${layer} has no folder src/${layer}")
  endif()
  get_property(_declared GLOBAL PROPERTY FM_LAYERS_${lib})
  foreach(_use ${_fm_USES})
    if(NOT _use IN_LIST _declared)
      message(FATAL_ERROR "${lib}: layer ${layer} uses ${_use}, which is not declared before it")
    endif()
  endforeach()

  set(_iface ${lib}_${layer})
  add_library(${_iface} INTERFACE)
  target_include_directories(${_iface} INTERFACE ${_root}/src/${layer})
  if(IS_DIRECTORY ${_root}/include/${layer})
    target_include_directories(${_iface} INTERFACE ${_root}/include/${layer})
  endif()
  foreach(_use ${_fm_USES})
    target_link_libraries(${_iface} INTERFACE ${lib}_${_use})
  endforeach()
  target_link_libraries(${_iface} INTERFACE ${_fm_PUBLIC})

  add_library(${_iface}_api INTERFACE)
  if(IS_DIRECTORY ${_root}/include/${layer})
    target_include_directories(${_iface}_api INTERFACE ${_root}/include/${layer})
  endif()
  foreach(_use ${_fm_USES})
    target_link_libraries(${_iface}_api INTERFACE ${lib}_${_use}_api)
  endforeach()
  # LINK_ONLY: the shared object's own interface would bring every layer's folders.
  target_link_libraries(${_iface}_api INTERFACE ${_fm_PUBLIC} $<LINK_ONLY:${lib}>)

  _fm_layer_sources(_sources ${_root}/src/${layer})
  # A layer may file its code one folder deeper (one folder per schema
  # version, say); those folders are part of the layer, not layers of their own.
  fm_glob(_nested ${_root} CONFIGURE_DEPENDS src/${layer}/*/*.cpp)
  list(APPEND _sources ${_nested})
  if(_sources)
    add_library(${_iface}_obj OBJECT ${_sources})
    target_link_libraries(${_iface}_obj PUBLIC ${_iface} PRIVATE ${_fm_PRIVATE})
  endif()

  set_property(GLOBAL APPEND PROPERTY FM_LAYERS_${lib} ${layer})
  if(_fm_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY FM_PROGRAM_LAYERS_${lib} ${layer})
  else()
    set_property(GLOBAL APPEND PROPERTY FM_PUBLIC_${lib} ${_fm_PUBLIC})
  endif()
  string(REPLACE ";" "," _uses "${_fm_USES}")
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_root})
  set_property(GLOBAL APPEND PROPERTY FM_LAYER_ROWS_${lib} "${_folder}\t${layer}\t${_uses}")
endfunction()

# fm_add_library(<lib>): the shared object of every layer declared for <lib>.
function(fm_add_library lib)
  get_property(_layers GLOBAL PROPERTY FM_LAYERS_${lib})
  if(NOT _layers)
    message(FATAL_ERROR "${lib}: no layers declared with fm_layer()")
  endif()
  set(_root ${CMAKE_CURRENT_SOURCE_DIR})
  fm_glob(_loose ${_root} LIST_DIRECTORIES false include/* src/*)
  if(_loose)
    message(FATAL_ERROR "${lib}: files outside a layer folder: ${_loose}")
  endif()
  fm_glob(_folders ${_root} LIST_DIRECTORIES true src/*)
  foreach(_f ${_folders})
    get_filename_component(_n ${_f} NAME)
    if(NOT _n IN_LIST _layers)
      message(FATAL_ERROR "${lib}: src/${_n} is not a declared layer")
    endif()
  endforeach()

  get_property(_programs GLOBAL PROPERTY FM_PROGRAM_LAYERS_${lib})
  add_library(${lib} SHARED)
  foreach(_layer ${_layers})
    if(_layer IN_LIST _programs)
      continue()
    endif()
    if(TARGET ${lib}_${_layer}_obj)
      target_link_libraries(${lib} PRIVATE ${lib}_${_layer}_obj)
    endif()
    if(IS_DIRECTORY ${_root}/include/${_layer})
      target_include_directories(${lib} INTERFACE ${_root}/include/${_layer})
    endif()
  endforeach()
  get_property(_public GLOBAL PROPERTY FM_PUBLIC_${lib})
  if(_public)
    list(REMOVE_DUPLICATES _public)
    target_link_libraries(${lib} PUBLIC ${_public})
  endif()

  # Installed, the libraries lie side by side in <prefix>/lib and find each
  # other there: a program's run path does not reach its libraries' own needs.
  set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

  get_property(_rows GLOBAL PROPERTY FM_LAYER_ROWS_${lib})
  list(JOIN _rows "\n" _text)
  file(WRITE ${CMAKE_BINARY_DIR}/layers/${lib}.txt "${_text}\n")
endfunction()

# The layers of <lib> that have a <folder>/<layer>/ (tests or bench). A folder
# there with sources that is not a layer would be skipped, so it is refused.
function(_fm_present_layers lib out folder)
  get_property(_layers GLOBAL PROPERTY FM_LAYERS_${lib})
  fm_glob(_dirs ${CMAKE_CURRENT_SOURCE_DIR} LIST_DIRECTORIES true ${folder}/*)
  foreach(_d ${_dirs})
    get_filename_component(_n ${_d} NAME)
    fm_glob(_cpp ${_d} *.cpp)
    if(IS_DIRECTORY ${_d} AND _cpp AND NOT _n IN_LIST _layers)
      message(FATAL_ERROR "${lib}: ${folder}/${_n} is not a declared layer")
    endif()
  endforeach()
  set(_present "")
  foreach(_layer ${_layers})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${_layer})
      list(APPEND _present ${_layer})
    endif()
  endforeach()
  set(${out} ${_present} PARENT_SCOPE)
endfunction()

# Tests of a library: each tests/<layer>/ is compiled against its layer (plus
# test-support and the extra targets given), and all of them go into one
# GoogleTest binary run through CTest. Helpers at tests/ itself are shared by
# the library's test layers; what they include still has to be visible to the
# layer that includes them.
function(fm_add_tests lib testname)
  _fm_present_layers(${lib} _layers tests)
  if(NOT _layers)
    return()
  endif()
  add_executable(${testname})
  foreach(_layer ${_layers})
    _fm_layer_sources(_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_layer})
    if(NOT _tests)
      continue()
    endif()
    set(_t ${testname}_${_layer})
    add_library(${_t} OBJECT ${_tests})
    target_include_directories(${_t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/${_layer}
                                             ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${_t} PRIVATE ${lib}_${_layer} fm_test_support ${ARGN})
    target_link_libraries(${testname} PRIVATE ${_t})
  endforeach()
  target_link_libraries(${testname} PRIVATE ${lib} fm_test_support fm_fault_shim ${ARGN})
  # Sanitizer builds run several times slower.
  set(_timeout 120)
  if(FM_SANITIZE)
    set(_timeout 900)
  endif()
  # Suites that take a lock shared with other programs' tests (FM_SERIAL_SUITES,
  # set by the caller) are scheduled by CTest under that lock, so that a
  # test's time limit counts its own run, not its wait for the others. With
  # no lock named (FM_SERIAL_LOCK unset) they run alone, no other test beside
  # them.
  if(FM_SERIAL_SUITES)
    list(TRANSFORM FM_SERIAL_SUITES APPEND ".*" OUTPUT_VARIABLE _serial)
    list(JOIN _serial ":" _serial)
    if(FM_SERIAL_LOCK)
      set(_serial_properties RESOURCE_LOCK ${FM_SERIAL_LOCK})
    else()
      set(_serial_properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${testname} DISCOVERY_TIMEOUT 60 TEST_FILTER "${_serial}"
                         PROPERTIES TIMEOUT ${_timeout} ${_serial_properties} ${FM_TEST_PROPERTIES})
    gtest_discover_tests(${testname} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${_serial}"
                         PROPERTIES TIMEOUT ${_timeout} ${FM_TEST_PROPERTIES})
  else()
    gtest_discover_tests(${testname} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${_timeout} ${FM_TEST_PROPERTIES})
  endif()
endfunction()

# Benchmarks: each bench/<layer>/*.cpp is a program of its own, compiled
# against its layer, never run by CTest.
function(fm_add_benchmarks lib prefix)
  if(NOT benchmark_FOUND)
    return()
  endif()
  _fm_present_layers(${lib} _layers bench)
  foreach(_layer ${_layers})
    _fm_layer_sources(_benches ${CMAKE_CURRENT_SOURCE_DIR}/bench/${_layer})
    foreach(_b ${_benches})
      get_filename_component(_n ${_b} NAME_WE)
      add_executable(${prefix}_bench_${_n} ${_b})
      target_include_directories(${prefix}_bench_${_n} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench/${_layer})
      target_link_libraries(${prefix}_bench_${_n} PRIVATE ${lib}_${_layer} ${lib} fm_test_support_nomain
                            benchmark::benchmark_main ${ARGN})
    endforeach()
  endforeach()
endfunction()

# fm_install_program(<target> <destination>): installs a program (or a shared
# library that lies in a bundle folder) into <prefix>/<destination> with a run
# path from there to <prefix>/lib, so it finds the libraries of fm_add_library
# wherever the prefix is. A run path the target already has for another
# installed copy stays first.
function(fm_install_program target destination)
  if(IS_ABSOLUTE "${destination}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(_rpath "${CMAKE_INSTALL_FULL_LIBDIR}")
  else()
    file(RELATIVE_PATH _up "/${destination}" "/${CMAKE_INSTALL_LIBDIR}")
    set(_rpath "$ORIGIN/${_up}")
  endif()
  get_target_property(_earlier ${target} INSTALL_RPATH)
  if(_earlier)
    set(_rpath "${_earlier};${_rpath}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${_rpath}")
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} LIBRARY DESTINATION ${destination})
endfunction()
