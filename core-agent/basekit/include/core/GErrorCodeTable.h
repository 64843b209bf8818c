#pragma once

// The error-code table (GErrorCodeTable.def) as compile-time data, so that
// every error-code constant takes its value from the one table that also
// feeds the registry (GErrorCodeRegistry.h) and cannot drift from it:
//
//   static constexpr TUInt32 kOpenFailed = FM_REGISTERED_ERROR_CODE(GFile, kOpenFailed);
//
// The lookup runs while compiling; a name the table lacks stops the build.
// Nothing here runs at run time, so any thread may use the constants.

#include <string_view>

#include "GTypes.h"

namespace GErrorCodeTable
{
struct SEntry
{
    TUInt32 code;
    const char* name;  // "<class>::<constant>"
};

constexpr TUInt32 MakeCode(TUInt32 ordinal, TUInt32 component, TUInt32 classNumber)
{
    return (ordinal << 24) | (component << 12) | classNumber;
}

inline constexpr SEntry kEntries[] = {
#define FM_ERROR_CODE(ordinal, component, classNumber, ClassName, kConstant) \
    {MakeCode(ordinal, component, classNumber), #ClassName "::" #kConstant},
#define FM_ERROR_CODE_AT(code, ClassName, kConstant) {code, #ClassName "::" #kConstant},
#include "GErrorCodeTable.def"
#undef FM_ERROR_CODE
#undef FM_ERROR_CODE_AT
};

// The code registered under the qualified name; not a constant expression
// (a build error) when the table has no such row.
consteval TUInt32 CodeForName(std::string_view qualifiedName)
{
    for (const SEntry& entry : kEntries)
    {
        if (qualifiedName == entry.name)
            return entry.code;
    }
    throw "the name has no row in GErrorCodeTable.def";
}
}  // namespace GErrorCodeTable

// The registered code of ClassName::kConstant, as a constant expression.
#define FM_REGISTERED_ERROR_CODE(ClassName, kConstant) (GErrorCodeTable::CodeForName(#ClassName "::" #kConstant))
