#pragma once

// GKSDiskManager: where the similar-font index lives. The index folder is
// "Kinseeker" inside the vault folder; bucket n, the fonts with ids
// 100 n to 100 n + 99, is its folder "KSB-<n>" (no leading zeros).
//
// It only computes paths and lists folders; it creates and deletes nothing.
// One instance per process (GetSharedInstance, never destroyed); it has no
// state, so every thread may use it at once. Failures of the vault lookup
// and of the listing are logged under "Kinseeker" and returned.

#include <vector>

#include "GTypes.h"

class GFileSystemSpec;

class GKSDiskManager
{
public:
    static const char* const kKinseekerFolderName;
    static const char* const kBucketFolderPrefix;

    static GKSDiskManager& GetSharedInstance();

    // The bucket folders that exist, in listing order: every folder of the
    // index folder whose name begins "KSB-", symbolic links left out. No
    // index folder: none, and success.
    virtual TUInt32 GetAllBucketSpecs(std::vector<GFileSystemSpec>& paths) const;
    virtual TUInt32 GetBucketFolderSpec(TUInt32 bucketNumber, GFileSystemSpec& path) const;
    virtual TUInt32 GetNumFontsPerBucket() const;
    virtual TUInt32 GetBucketNumberForFont(TUInt32 fontID) const;
    virtual ~GKSDiskManager() = default;
    virtual TUInt32 GetKinseekerFolderSpec(GFileSystemSpec& path) const;

protected:
    template <class T>
    friend class GSingleton;
    GKSDiskManager() = default;
};
