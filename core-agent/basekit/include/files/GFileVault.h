#pragma once

// GFileVault: a folder tree under one root in which the place of a file
// follows from a description of it. GFileVault<T> maps a description of type
// T to a folder below the root; GKVFileVault (GKVFileVault.h) is the form
// over key/value trees. Computing a path never touches the disk. A vault is
// not changed after construction, so its const calls may run on several
// threads at once.
//
// The error codes of the vault family live in GFileVaultBase so that every
// vault class carries them (GKVFileVault::kVaultNotInitialized and so on).

#include <boost/noncopyable.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GFileVaultBase : private boost::noncopyable
{
public:
    static constexpr TUInt32 kVaultNotInitialized =
        FM_REGISTERED_ERROR_CODE(GFileVault, kVaultNotInitialized);
    static constexpr TUInt32 kVersionConflict = FM_REGISTERED_ERROR_CODE(GFileVault, kVersionConflict);
    static constexpr TUInt32 kIllFormattedPathData =
        FM_REGISTERED_ERROR_CODE(GFileVault, kIllFormattedPathData);

    // The folder of temporary work inside every vault.
    static constexpr const char* kTempFolderName = "temp";

    virtual ~GFileVaultBase() = default;

    // Deletes the vault's "temp" folder with everything in it, under the
    // process-wide lock of temporary folders; a tree that resists is made
    // writable and deleted again. 0 also when there is no such folder.
    TUInt32 ClearTempFolders(const GFileSystemSpec& root);
    // Creates a new empty folder with a fresh UUID name in the vault's
    // "temp" folder (made when missing), under the same lock, and gives its
    // path.
    TUInt32 CreateTempFolder(const GFileSystemSpec& root, GFileSystemSpec& folder) const;
};

template <class T>
class GFileVault : public GFileVaultBase
{
public:
    explicit GFileVault(const GFileSystemSpec& root) : mRoot(root), mbVaultInitialized(true) {}
    ~GFileVault() override = default;

    // Sets outFolder to the folder of the description below the root; returns
    // 0 or an error code, outFolder then holds as much of the path as was
    // computed.
    virtual TUInt32 GetFolderPath(const T& description, GFileSystemSpec& outFolder) const = 0;

    const GFileSystemSpec& GetRoot() const { return mRoot; }
    TUInt32 ClearTempFolders() { return GFileVaultBase::ClearTempFolders(mRoot); }
    TUInt32 CreateTempFolder(GFileSystemSpec& folder) const
    {
        return GFileVaultBase::CreateTempFolder(mRoot, folder);
    }

protected:
    GFileSystemSpec mRoot;
    bool mbVaultInitialized;
};
