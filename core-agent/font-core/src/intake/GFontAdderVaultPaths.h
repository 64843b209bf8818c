#pragma once

// GFontAdderVaultPaths: how the intake names files of the vault: the path a
// vault file is stored under in the font database (relative to the vault's
// root) and the per-analysis work folders under the vault's "temp" folder.

#include <string>

#include "GOrchidraFileVault.h"
#include "GTypes.h"

class GFontAdderVaultPaths
{
public:
    GFontAdderVaultPaths() = delete;

    // path without the vault root and the separator behind it when it lies
    // below the root, else path as given.
    static std::string StoredPath(const GOrchidraFileVault& vault, const std::string& path);
    // A new, empty folder of its own under the vault's "temp" folder.
    static TUInt32 CreateTempFolder(const GOrchidraFileVault& vault, std::string& folder);
};
