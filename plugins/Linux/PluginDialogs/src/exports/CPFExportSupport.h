#pragma once

// What every exported function shares: no C++ exception reaches the host (it
// gets the function's neutral result; a standard exception is logged, any
// other is not, having nothing to say), and strings handed out "not owned"
// live for the rest of the process.

#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "CPFPropertyListFile.h"
#include "CPFSystemLog.h"
#include "CoreFoundationLite.h"

namespace CPF
{
template <class T, class F>
T Guarded(T neutral, F body)
{
    try
    {
        return body();
    }
    catch (const std::exception& exception)
    {
        SystemLogException(exception.what());
        return neutral;
    }
    catch (...)
    {
        return neutral;
    }
}

// One string per distinct text, never released.
inline CFStringRef Kept(const std::string& text)
{
    static std::mutex sLock;
    static std::map<std::string, CFStringRef> sKept;
    std::lock_guard<std::mutex> guard(sLock);
    auto it = sKept.find(text);
    if (it == sKept.end())
        it = sKept.emplace(text, CreateString(text)).first;
    return it->second;
}
}  // namespace CPF
