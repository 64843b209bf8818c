# include()d by the install step with AGENT_PATH, EXIT_ALREADY_RUNNING,
# TEMPLATE and OUTPUT set: writes the user unit for the installed agent.
# systemd splits ExecStart= into words and expands '%' in it, so a path with
# a blank, ';' or '%' is written quoted, '%' doubled, as the GUI's installer
# writes it; systemd starts no program whose path holds a quote, a backslash
# or a control character, so such a prefix is refused.
string(ASCII 1 _first)
string(ASCII 31 _last)
string(ASCII 127 _delete)
if(AGENT_PATH MATCHES "[${_first}-${_last}${_delete}\"'\\\\]")
  message(FATAL_ERROR "Cannot write the agent's user unit for '${AGENT_PATH}': systemd does not start a program "
                      "whose path holds a quote, a backslash or a control character. Install under another prefix.")
endif()
set(_word "${AGENT_PATH}")
if(_word MATCHES "[ \t;%]")
  string(REPLACE "%" "%%" _word "${_word}")
  set(_word "\"${_word}\"")
endif()
set(FM_TYPEWARDEN_INSTALLED_PATH "${_word}")
set(FM_TYPEWARDEN_EXIT_ALREADY_RUNNING "${EXIT_ALREADY_RUNNING}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
