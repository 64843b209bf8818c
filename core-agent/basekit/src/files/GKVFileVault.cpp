#include "GKVFileVault.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GValue.h"

namespace {
const char* const kLogId = "File Vault";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

// Each value is exactly one component: a separator in it cannot add a level.
void AppendValueComponent(GFileSystemSpec& folder, const std::string& value)
{
    folder.AppendPathComponent(GFileSystem::ReplaceIllegalFilenameChars(value));
}
} // namespace

GKVFileVault::GKVFileVault(const GFileSystemSpec& root, const std::vector<std::string>& keys)
    : GFileVault<GKVTree>(root), mKeys(keys)
{
    GFileSystem::OSCreateDirectory(mRoot, true);
}

GKVFileVault::GKVFileVault(const GFileSystemSpec& root) : GFileVault<GKVTree>(root)
{
    GFileSystem::OSCreateDirectory(mRoot, true);
}

TUInt32 GKVFileVault::GetFolderPath(const GKVTree& tree, GFileSystemSpec& outFolder) const
{
    outFolder = mRoot;
    CHK_COND(kLevel, kLogId, !mbVaultInitialized, kVaultNotInitialized);
    for (const std::string& key : mKeys)
    {
        const GValue* GVPathComponent = tree.GetValuePtrForKey(key);
        CHK_NULL(kLevel, kLogId, GVPathComponent, CoreErrorCodes::kNullPointer);
        std::string pathComponent;
        CHK_ERR(kLevel, kLogId, GVPathComponent->GetValueAsUTF8String( pathComponent ));
        AppendValueComponent(outFolder, pathComponent);
    }
    return 0;
}

TUInt32 GKVFileVault::GetFolderPathForValues(const std::vector<std::string>& values,
                                             GFileSystemSpec& outFolder) const
{
    outFolder = mRoot;
    CHK_COND(kLevel, kLogId, !mbVaultInitialized, kVaultNotInitialized);
    CHK_TRUE(kLevel, kLogId, values.size() == mKeys.size(), CoreErrorCodes::kInvalidParam);
    for (const std::string& value : values)
        AppendValueComponent(outFolder, value);
    return 0;
}
