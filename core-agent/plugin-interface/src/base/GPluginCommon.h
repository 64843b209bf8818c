#pragma once

// What every part of the plug-in interface shares: its log identifier, the
// id-list converters of the exported functions, the reader of a column-ID
// getter, and the guard that turns an exception escaping into a host into
// CoreErrorCodes::kError.

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GTypes.h"

namespace PluginInterface
{
// Every check line of the library is logged under this identifier.
inline const std::string& LogId()
{
    static const std::string kLogId("PluginInterface");
    return kLogId;
}

// Library id 0 in a list of library ids: every library.
constexpr TUInt32 kAllWorkgroupID = 0;

// The values in their order, repetitions kept; empty for a null pointer.
template <typename T, typename Count>
std::vector<T> CreateVectorFromArray(Count count, const T* values)
{
    if (values == nullptr)
        return std::vector<T>();
    return std::vector<T>(values, values + count);
}

// The values ascending, each once; empty for a null pointer.
template <typename T, typename Count>
std::set<T> CreateSetFromArray(Count count, const T* values)
{
    if (values == nullptr)
        return std::set<T>();
    return std::set<T>(values, values + count);
}

// The text a column-ID getter writes: into buffer when given, else into a
// 256-byte buffer of its own.
typedef void (*TStringGetter)(char* buffer, unsigned long bufferSize);
inline std::string CallStringGetter(TStringGetter getter, char* buffer = nullptr, unsigned long size = 0)
{
    if (buffer != nullptr)
    {
        getter(buffer, size);
        return std::string(buffer);
    }
    char own[256] = {0};
    getter(own, sizeof(own));
    return std::string(own);
}

// Runs body; an exception leaving it gives fallback (a host cannot take a
// C++ exception through a C call).
template <typename R, typename Body>
R Guarded(R fallback, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        try
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, LogId(), CoreErrorCodes::kError);
        }
        catch (...)
        {
        }
        return fallback;
    }
}

template <typename Body>
TUInt32 GuardedCode(Body&& body) noexcept
{
    return Guarded<TUInt32>(CoreErrorCodes::kError, body);
}

template <typename Body>
void GuardedVoid(Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (...)
    {
        try
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, LogId(), CoreErrorCodes::kError);
        }
        catch (...)
        {
        }
    }
}
}  // namespace PluginInterface
