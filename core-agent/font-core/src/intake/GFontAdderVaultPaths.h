#pragma once

// GFontAdderVaultPaths: how the intake names files of the vault: the path a
// vault file is stored under in the font database (relative to the vault's
// root) and the per-analysis work folders under the "temp" folder of the
// server vault a file is added to. The server vaults that can hold work
// folders are listed once here, so that start-up, which clears them after a
// crash, and the intake, which makes them, cannot drift apart.

#include <string>
#include <vector>

#include "GFileSystemSpec.h"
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

    // The kinds of server vault the intake adds files to, and so makes work
    // folders in.
    static const std::vector<GOrchidraFileVault::EServerVaultType>& GetWorkVaultTypes();
    static bool IsWorkVaultType(GOrchidraFileVault::EServerVaultType type);
    // The roots of every server vault below mainVault whose "temp" folder
    // may hold work folders: each kind of GetWorkVaultTypes for each server
    // folder present (the standalone one and those of font servers). Once
    // each, in a fixed order; never fails.
    static std::vector<GFileSystemSpec> GetWorkVaultRoots(GOrchidraFileVault& mainVault);
    // Deletes the "temp" folder of each root with everything in it, except
    // the work folders of this process (those changed since it was loaded:
    // its adds', or the similar-font index's in the vault's own root, which
    // may have begun before the start-up cleans). Goes on past a folder that
    // resists; 0, or the first failure (logged).
    static TUInt32 ClearWorkFolders(GOrchidraFileVault& mainVault, const std::vector<GFileSystemSpec>& roots);
};
