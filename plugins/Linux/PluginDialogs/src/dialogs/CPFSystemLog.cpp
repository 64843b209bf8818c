/*
 * Writes printf-style messages to standard error, each with a fixed prefix and a newline added, so
 * callers leave the newline out.
 */
#include "CPFSystemLog.h"

#include <cstdarg>
#include <cstdio>

namespace CPF
{
void SystemLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::fputs("CorvantaPlugins: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}

void SystemLogException(const char* description)
{
    SystemLog("Caught Exception: %s", description != nullptr ? description : "(null)");
}
}  // namespace CPF
