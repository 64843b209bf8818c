#pragma once

// The column names of the fast-synchronisation feature: for several tables
// of the font database, the column holding a file name, a value or the UUID
// of a related row. The join tables name their UUID columns after the table
// referred to, with a capital first letter ("FontFace_uuid"); the EULA table
// alone writes "fontLicense_uuid".
//
// Each getter returns the same text object on every call, created on first
// use (thread-safe) and kept until the process ends. The names are listed
// once, in GSwiftLoomConstants.def.

#include <string>

class GSwiftLoomConstants
{
public:
#define FM_SWIFTLOOM_COLUMN(getter, value) static const std::string& getter();
#include "GSwiftLoomConstants.def"
#undef FM_SWIFTLOOM_COLUMN

private:
    GSwiftLoomConstants() = delete;
};
