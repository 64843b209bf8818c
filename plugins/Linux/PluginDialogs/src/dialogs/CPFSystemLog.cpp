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
}  // namespace CPF
