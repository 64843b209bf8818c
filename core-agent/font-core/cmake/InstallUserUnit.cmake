# cmake -DUNIT_FILE=<installed unit> -P InstallUserUnit.cmake
# Copies the unit of an installed agent into the user's systemd folder and
# asks the user's service manager, when there is one, to read it. A unit whose
# agent is not installed is refused: the service manager would only restart a
# program that is not there.
if(NOT UNIT_FILE)
  message(FATAL_ERROR "UNIT_FILE not given")
endif()
if(NOT EXISTS "${UNIT_FILE}")
  message(FATAL_ERROR "No installed agent: ${UNIT_FILE} does not exist. "
                      "Install the agent first (cmake --install <build folder>).")
endif()
# Read whole, not as file(STRINGS) lines: those come as a list, which escapes
# a ';' of the path (a folder name the unit quotes) and names another program.
file(READ "${UNIT_FILE}" _unit)
string(REGEX MATCH "(^|\n)ExecStart=[^\n]*" _exec "${_unit}")
string(REGEX REPLACE "^\n" "" _exec "${_exec}")
# The program word: quoted when its path holds a blank, ';' or '%' (doubled).
if(_exec MATCHES "^ExecStart=\"")
  string(REGEX REPLACE "^ExecStart=\"([^\"]*)\".*$" "\\1" _agent "${_exec}")
  string(REPLACE "%%" "%" _agent "${_agent}")
else()
  string(REGEX REPLACE "^ExecStart=([^ ]*).*$" "\\1" _agent "${_exec}")
endif()
execute_process(COMMAND test -f "${_agent}" -a -x "${_agent}" RESULT_VARIABLE _missing)
if(_agent STREQUAL "" OR NOT _missing EQUAL 0)
  message(FATAL_ERROR "No installed agent: ${UNIT_FILE} starts '${_agent}', which is not an installed program. "
                      "Install the agent first (cmake --install <build folder>).")
endif()

if(DEFINED ENV{XDG_CONFIG_HOME} AND NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
  set(_config "$ENV{XDG_CONFIG_HOME}")
elseif(DEFINED ENV{HOME})
  set(_config "$ENV{HOME}/.config")
else()
  message(FATAL_ERROR "neither XDG_CONFIG_HOME nor HOME is set")
endif()
set(_folder "${_config}/systemd/user")
file(MAKE_DIRECTORY "${_folder}")
file(COPY "${UNIT_FILE}" DESTINATION "${_folder}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installed ${_folder}/typewarden.service, which starts ${_agent}")
find_program(_systemctl systemctl)
if(_systemctl)
  execute_process(COMMAND ${_systemctl} --user daemon-reload RESULT_VARIABLE _reload ERROR_VARIABLE _err)
  if(NOT _reload EQUAL 0)
    message(WARNING "systemctl --user daemon-reload failed (no user service manager?): ${_err}")
  endif()
else()
  message(STATUS "No systemctl: enable the unit once a user service manager runs")
endif()
