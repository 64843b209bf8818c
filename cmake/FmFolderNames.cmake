# The checkout and the build folder may have the name of any folder a user
# makes ("R&D", "Projects [old]", "Projects (old)", blanks, non-ASCII), but a
# few characters no tool of the build takes in a path: those are refused here,
# before project() makes anything, naming the character and the tool.
# Included first by the top CMakeLists.txt.
function(_fm_refuse_character folder what character reason)
  string(FIND "${folder}" "${character}" _at)
  if(_at GREATER_EQUAL 0)
    message(FATAL_ERROR "The ${what} ${folder} holds '${character}', which ${reason}: "
                        "move or rename it so that its path has no '${character}'.")
  endif()
endfunction()

function(_fm_refuse_folder_characters folder what)
  foreach(_refusal IN ITEMS
      ",|the compiler splits the linker's options at, and the programs' run paths name this folder"
      ":|separates the folders of the programs' run paths, which name this folder"
      "$|CMake does not escape in the linker's options and ccache reads as the start of a variable"
      "<|CMake does not take in the path of a file it writes"
      ">|CMake does not take in the path of a file it writes"
      "#|CMake does not take in the path of a file a build step makes"
      "\"|CMake's own generated files do not take")
    string(FIND "${_refusal}" "|" _bar)
    string(SUBSTRING "${_refusal}" 0 ${_bar} _character)
    math(EXPR _bar "${_bar} + 1")
    string(SUBSTRING "${_refusal}" ${_bar} -1 _reason)
    _fm_refuse_character("${folder}" "${what}" "${_character}" "${_reason}")
  endforeach()
  _fm_refuse_character("${folder}" "${what}" "|" "CMake's trial compilations do not take")
  _fm_refuse_character("${folder}" "${what}" ";" "CMake reads as the end of a list item")
endfunction()

_fm_refuse_folder_characters("${CMAKE_SOURCE_DIR}" "checkout folder")
_fm_refuse_folder_characters("${CMAKE_BINARY_DIR}" "build folder")
