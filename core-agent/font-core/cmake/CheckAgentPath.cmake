# include()d with AGENT_PATH set: systemd starts no program whose path holds
# a quote, a backslash or a control character, so the agent's user unit
# cannot name such a path, and its prefix is refused.
string(ASCII 1 _first)
string(ASCII 31 _last)
string(ASCII 127 _delete)
if(AGENT_PATH MATCHES "[${_first}-${_last}${_delete}\"'\\\\]")
  message(FATAL_ERROR "Cannot write the agent's user unit for '${AGENT_PATH}': systemd does not start a program "
                      "whose path holds a quote, a backslash or a control character. Install under another prefix.")
endif()
