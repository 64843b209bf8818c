#pragma once

// The action names and data keys of the cloud service's messages between
// clients and the agent, and the HTTP headers the agent's server client
// sends to the service. One static getter per name, each returning a new
// string; the message names are listed once, in the .def files beside this
// header (the actions in GAgentMessageActions.def).

#include <string>

class GFontServerConstants
{
public:
#define FM_FONT_SERVER_NAME(getter, value) static std::string getter();
#include "GFontServerConstants.def"
#define FM_FONT_SERVER_ACTION(constant, text, handler, handlerClass) FM_FONT_SERVER_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_FONT_SERVER_NAME

    // "com-corvanta-" and a word.
    static std::string GetUserNameHeader();
    static std::string GetPasswordHeader();
    static std::string GetProductIDHeader();
    static std::string GetMachineIDHeader();
    static std::string GetSessionIDHeader();
    // Sent with "true" on font-metadata uploads: part of a batch may fail.
    static std::string GetSupportsPartialFailuresHeader();

private:
    GFontServerConstants() = delete;
};
