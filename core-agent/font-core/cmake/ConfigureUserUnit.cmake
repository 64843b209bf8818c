# include()d by the install step with AGENT_PATH, EXIT_ALREADY_RUNNING, EXIT_START_REFUSED,
# TEMPLATE and OUTPUT set: writes the user unit for the installed agent.
# systemd splits ExecStart= into words and expands '%' in it, so a path with
# a blank, ';' or '%' is written quoted, '%' doubled, as the GUI's installer
# writes it; a path systemd cannot start is refused (CheckAgentPath.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/CheckAgentPath.cmake")
set(_word "${AGENT_PATH}")
if(_word MATCHES "[ \t;%]")
  string(REPLACE "%" "%%" _word "${_word}")
  set(_word "\"${_word}\"")
endif()
set(FM_TYPEWARDEN_INSTALLED_PATH "${_word}")
set(FM_TYPEWARDEN_EXIT_ALREADY_RUNNING "${EXIT_ALREADY_RUNNING}")
set(FM_TYPEWARDEN_EXIT_START_REFUSED "${EXIT_START_REFUSED}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
