#pragma once

// GSfntRenamer: writes a copy of a TrueType or OpenType font whose family
// is renamed, so that the copy can be activated beside the original without
// the two being taken for one font (design activation). The "name" table
// gets the new family (IDs 1 and 16), full name (ID 4: the family and,
// unless it is "Regular", the style) and PostScript name (IDs 6 and 3);
// every other table is copied, and the checksums are recomputed.
// Collections and non-sfnt files give CoreErrorCodes::kNotSupported; damaged
// fonts kError. The copy is written whole to a temporary name beside the
// target and renamed into place. Stateless; any thread.

#include <string>
#include <vector>

#include "GTypes.h"

class GSfntRenamer
{
public:
    GSfntRenamer() = delete;

    // The renamed font's bytes.
    static TUInt32 RenameFamily(const std::vector<TByte>& fontBytes, const std::string& newFamily,
                                const std::string& newPostScriptName, std::vector<TByte>& renamedBytes);
    // Reads sourcePath and writes the renamed copy to targetPath.
    static TUInt32 WriteRenamedCopy(const std::string& sourcePath, const std::string& newFamily,
                                    const std::string& newPostScriptName, const std::string& targetPath);
};
