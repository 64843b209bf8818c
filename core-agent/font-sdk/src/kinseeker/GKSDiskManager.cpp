/*
 * Maps font ids to numbered buckets and builds the folder paths for them under the vault
 * directory. Paths are built in layers, a bucket folder on the root folder and that on the vault
 * directory, so a failure to get the vault directory comes back through each path method. It deals
 * in paths and folder listings and leaves the bucket contents alone.
 */
#include "GKSDiskManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKinseekerInternal.h"
#include "GOrchidraConfig.h"
#include "GSingleton.h"
#include "GStringUtils.h"

using namespace KinseekerInternal;

namespace
{
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
// Part of the layout on disk: with another value, font ids would map to other folders than those
// already written.
const TUInt32 kFontsPerBucket = 100;
} // namespace

const char* const GKSDiskManager::kKinseekerFolderName = "Kinseeker";
const char* const GKSDiskManager::kBucketFolderPrefix = "KSB-";

GKSDiskManager& GKSDiskManager::GetSharedInstance()
{
    return GSingleton<GKSDiskManager>::GetSharedInstance();
}

TUInt32 GKSDiskManager::GetKinseekerFolderSpec(GFileSystemSpec& path) const
{
    CHK_ERR(kErr, kKinseekerLogId, GOrchidraConfig::GetVaultDirectory(path));
    path.AppendPathComponent(kKinseekerFolderName);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSDiskManager::GetBucketFolderSpec(TUInt32 bucketNumber, GFileSystemSpec& path) const
{
    CHK_ERR(kErr, kKinseekerLogId, GetKinseekerFolderSpec(path));
    path.AppendPathComponent(kBucketFolderPrefix + GStringUtils::AsciiStringFromUnsignedNumber(bucketNumber));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSDiskManager::GetNumFontsPerBucket() const
{
    return kFontsPerBucket;
}

TUInt32 GKSDiskManager::GetBucketNumberForFont(TUInt32 fontID) const
{
    // Integer division, so ids 0 to 99 share bucket 0, and id 250 gives 2, the folder "KSB-2".
    return fontID / GetNumFontsPerBucket();
}

TUInt32 GKSDiskManager::GetAllBucketSpecs(std::vector<GFileSystemSpec>& paths) const
{
    // Cleared first, so a root folder that does not exist yet gives success with no buckets.
    paths.clear();
    GFileSystemSpec folder;
    CHK_ERR(kErr, kKinseekerLogId, GetKinseekerFolderSpec(folder));
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return CoreErrorCodes::kSuccess;
    std::vector<GFileSystemSpec> entries;
    CHK_ERR(kErr, kKinseekerLogId, GFileSystem::GetFolderContents(folder, false, entries));
    for (const GFileSystemSpec& entry : entries)
    {
        // A link is no bucket of ours: deleting or swapping it as one would
        // reach wherever it points.
        if (GStringUtils::BeginsWith(entry.GetLastPathComponent(), kBucketFolderPrefix) &&
            !GFileSystem::OSIsSymbolicLink(entry) && GFileSystem::OSDoesDirectoryExist(entry))
            paths.push_back(entry);
    }
    return CoreErrorCodes::kSuccess;
}
