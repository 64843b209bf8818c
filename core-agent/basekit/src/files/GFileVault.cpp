#include "GFileVault.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GMutex.h"
#include "GScopedLock.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "Miscellaneous";

GMutex& TempFoldersMutex()
{
    static GMutex mutex;
    return mutex;
}

// Makes every file and folder of a tree writable, so that it can go.
class GMakeWritableWalker : public GEnumFolderContentsCallback
{
public:
    bool OnFileFound(const GFileSystemSpec& file) override
    {
        (void)GFileSystem::OSMakeFileWritable(file);
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec& folder, bool& bSkip) override
    {
        bSkip = false;
        (void)GFileSystem::OSMakeFileWritable(folder);
        return true;
    }
};
}  // namespace

TUInt32 GFileVaultBase::ClearTempFolders(const GFileSystemSpec& root)
{
    GScopedLock lock(TempFoldersMutex(), true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    GFileSystemSpec temp(root);
    temp.AppendPathComponent(kTempFolderName);
    if (!GFileSystem::OSDoesDirectoryExist(temp))
        return 0;
    if (GFileSystem::OSDeleteDirectory(temp, true) == 0)
        return 0;
    GMakeWritableWalker walker;
    (void)GFileSystem::OSEnumFolderContents(temp, walker, true);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(temp, true));
    return 0;
}

TUInt32 GFileVaultBase::CreateTempFolder(const GFileSystemSpec& root, GFileSystemSpec& folder) const
{
    GScopedLock lock(TempFoldersMutex(), true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    GFileSystemSpec spec(root);
    spec.AppendPathComponent(kTempFolderName);
    spec.AppendPathComponent(GUuid().GetString());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSCreateDirectory(spec, true));
    folder = spec;
    return 0;
}
