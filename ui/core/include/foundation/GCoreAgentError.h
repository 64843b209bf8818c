#pragma once

// GCoreAgentError: an agent error as the GUI shows it, in place of the
// platform's error objects: the domain "com.corvanta.orchidra.CoreAgent",
// the unsigned 32-bit agent code, the localized message and the recovery
// text (empty when the code has none). A plain value; only OrchidraErrors
// makes them.

#include <string>

#include "GTypes.h"

struct GCoreAgentError
{
    static const char* const kDomain;  // "com.corvanta.orchidra.CoreAgent"

    TUInt32 code = 0;
    std::string message;
    std::string recovery;

    std::string GetDomain() const { return kDomain; }
};
