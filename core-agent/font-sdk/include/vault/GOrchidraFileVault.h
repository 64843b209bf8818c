#pragma once

// GOrchidraFileVault: the layout of the font vault on disk. The folder of a
// font file follows from its metadata alone:
//   {root}/SA/{l,w,g}            server vaults of the standalone product
//   {root}/{server id}/{s,l,w,g} server vaults of a font server
//   {root}/P                     design fonts
//   {server vault}/{type}/{foundry}/{PostScript name}/{version}/{GlyphSeal}/{file}
// Every metadata value becomes exactly one path component (unsafe characters
// replaced), so metadata can never climb out of the vault.
//
// Whether a path lies in the vault is decided on resolved paths (symbolic
// links and "..") component by component, so nothing outside the vault is
// ever written or removed through it. A copy goes straight to its name
// through a temporary beside it (GFileSystem::OSCopyFileTo), so a crash or a
// kill leaves the name free or the whole copy there, never a torn file, and
// the next copy to that name takes away a killed copy's temporary. A copy or
// move that fails leaves no file of its own behind: a copy is removed again,
// a moved file is put back.
//
// Only the resolved root is kept after construction, behind a lock: one
// instance may serve several threads. Failures log under "File Vault".

#include <mutex>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GFontManagerConstants.h"
#include "GKVFileVault.h"
#include "GTypes.h"

class GOrchidraFileVault : public GKVFileVault
{
public:
    enum EServerVaultType
    {
        kServerVaultType_server = 0,
        kServerVaultType_local = 1,
        kServerVaultType_webFont = 2,
        kServerVaultType_google = 3
    };

    // The server id of the standalone product ("no server").
    static const unsigned int kStandaloneServerID = 0;

    // Creates the root with its missing parents (the result is not checked:
    // a root that cannot be made shows in the later file operations).
    explicit GOrchidraFileVault(const GFileSystemSpec& root);
    ~GOrchidraFileVault() override;

    virtual GFileSystemSpec GetFolderSpec(unsigned int serverID, EServerVaultType type);
    virtual GFileSystemSpec GetDesignFontsFolderSpec();
    // The folder of a font file; 0 or the code of GetFolderPath.
    virtual TUInt32 GetFolderSpec(EFontType fontType, const std::string& foundry, const std::string& postscriptName,
                                  const std::string& fontVersion, unsigned int glyphSealChecksum,
                                  GFileSystemSpec& folder) const;

    // Place srcFile at destFile, which must lie below the root and not exist.
    // A copy is on disk when CopyFile returns, unless bSyncNow is false: a
    // writer that copies many files and records them together then calls
    // SyncToDisk once before it records them.
    TUInt32 CopyFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& destFile, bool bSyncNow = true);
    // Every file placed in the vault so far (copied or moved) is on disk
    // once this returns 0.
    TUInt32 SyncToDisk();
    // These files, and every folder from each one's own up to the root, are
    // on disk once this returns 0: the flush of a writer that placed them
    // with bSyncNow false, costing only what it placed (a path outside the
    // root has only its own folder synced with it).
    TUInt32 SyncFilesToDisk(const std::vector<std::string>& files);
    TUInt32 MoveFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& destFile);
    // Deletes a file below the root and the folders it leaves empty, up to
    // (not including) the root.
    TUInt32 RemoveFile(const GFileSystemSpec& file);
    // True when path lies strictly below the root.
    bool IsPathSpecInVault(const GFileSystemSpec& path) const;
    // True when path names an existing file (anything but a folder) that
    // lies strictly below the root: IsPathSpecInVault and
    // GFileSystem::OSDoesFileExist at the cost of one walk of the path.
    bool IsFileInVault(const GFileSystemSpec& path) const;

    static const std::string& GetStandaloneFolderName();    // "SA"
    static const std::string& GetServerVaultFolderName();   // "s"
    static const std::string& GetLocalVaultFolderName();    // "l"
    static const std::string& GetWebFontVaultFolderName();  // "w"
    static const std::string& GetGoogleVaultFolderName();   // "g"
    static const std::string& GetDesignFontsDirectoryName(); // "P"

    // The short font-type folder name ("TT", "OTPS", ... ; "Invalid").
    static std::string GetFontTypeFolderName(EFontType fontType);

private:
    TUInt32 CopyOrMoveFile(const GFileSystemSpec& srcFile, const GFileSystemSpec& destFile, bool copy,
                           bool bSyncNow = true);
    // The root as the kernel resolves it, found once the root exists: every
    // placed file is checked against it.
    std::string ResolvedRoot() const;

    mutable std::mutex mResolvedRootLock;
    mutable std::string mResolvedRoot;
};
