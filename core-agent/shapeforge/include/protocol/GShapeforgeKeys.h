#pragma once

// GShapeforgeKeys: the fixed strings of the protocol between the agent and
// its font-analysis helper Shapeforge (command-line options, request and
// reply keys, status values), written once in GShapeforgeKeys.def and used by
// both ends. Every getter returns a process-wide constant built on its first
// call (thread-safe) and kept until the process ends.

#include <string>

#include "GTypes.h"

class GShapeforgeKeys
{
public:
    GShapeforgeKeys() = delete;

#define FM_SHAPEFORGE_KEY(getter, text) static const std::string& getter();
#include "GShapeforgeKeys.def"
#undef FM_SHAPEFORGE_KEY

    // The protocol version both ends speak.
    static constexpr TUInt32 kProtocolMajorVersion = 1;
    static constexpr TUInt32 kProtocolMinorVersion = 8;
};
