#include "GKVFileVault.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GValue.h"

namespace {
const char* const kLogID = "File Vault";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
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
    CHK_COND(kLevel, kLogID, !mbVaultInitialized, kVaultNotInitialized);
    for (const std::string& key : mKeys)
    {
        const GValue* GVPathComponent = tree.GetValuePtrForKey(key);
        CHK_NULL(kLevel, kLogID, GVPathComponent, CoreErrorCodes::kNullPointer);
        std::string pathComponent;
        CHK_ERR(kLevel, kLogID, GVPathComponent->GetValueAsUTF8String( pathComponent ));
        outFolder.AppendPathComponent(GFileSystem::ReplaceIllegalFilenameChars(pathComponent));
    }
    return 0;
}
