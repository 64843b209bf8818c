/*
 * Generates one string getter for each entry of two .def lists by redefining the macro the entries
 * are written in, and builds the request header names from one common prefix.
 */
#include "GFontServerConstants.h"

#define FM_FONT_SERVER_NAME(getter, value) \
    std::string GFontServerConstants::getter() { return value; }
#include "GFontServerConstants.def"
// Only the constant and its text matter here; handler and handlerClass are dropped.
// FM_FONT_SERVER_NAME has to stay defined until this list is expanded.
#define FM_FONT_SERVER_ACTION(constant, text, handler, handlerClass) FM_FONT_SERVER_NAME(constant, text)
#include "GAgentMessageActions.def"
#undef FM_FONT_SERVER_NAME

namespace
{
std::string Header(const char* word)
{
    return std::string("com-corvanta-") + word;
}
}  // namespace

std::string GFontServerConstants::GetUserNameHeader() { return Header("username"); }
std::string GFontServerConstants::GetPasswordHeader() { return Header("password"); }
std::string GFontServerConstants::GetProductIDHeader() { return Header("productid"); }
std::string GFontServerConstants::GetMachineIDHeader() { return Header("machineid"); }
std::string GFontServerConstants::GetSessionIDHeader() { return Header("sessionid"); }
std::string GFontServerConstants::GetSupportsPartialFailuresHeader() { return Header("partial"); }
