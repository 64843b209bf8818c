#include "GSystemFontsManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GFontActivationManager.h"

namespace
{
const char* const kLogId = "SystemFontsManager";

// The domain's font folder, looked up without creating it.
TUInt32 GetFontFolderForDomain(TSInt16 domain, GFileSystemSpec& folder)
{
    return GFileSystem_Mac::FSFindFolderToFileSystemSpec(domain, GFileSystem_Mac::kFontsFolderType,
                                                         GFileSystem_Mac::kDontCreateFolder, folder);
}
}  // namespace

TUInt32 GSystemFontsManager::OSGetSystemFontsDirectories(std::vector<GFileSystemSpec>& /*folders*/)
{
    // The system's folders belong to root: nothing of them can be moved.
    return 0;
}

TUInt32 GSystemFontsManager::OSGetUserFontsDirectories(std::vector<GFileSystemSpec>& folders)
{
    GFileSystemSpec fsUserFontsDir;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetFontFolderForDomain(GFileSystem_Mac::kUserDomain, fsUserFontsDir));
    folders.push_back(fsUserFontsDir);
    return 0;
}

TUInt32 GSystemFontsManager::OSDeactivateAndMoveDisallowedFont(const GFileSystemSpec& fontPath,
                                                               const GFileSystemSpec& disallowedFontsDir)
{
    GFileSystemSpec mirror(disallowedFontsDir);
    mirror.AppendPathComponent(fontPath.GetFullPath());
    mirror.RemoveLastPathComponent();
    // The outermost level of the mirror folder this call makes, if any.
    GFileSystemSpec firstMissing;
    for (GFileSystemSpec level(mirror);
         level.GetFullPath().size() > disallowedFontsDir.GetFullPath().size() && !GFileSystem::OSDoesDirectoryExist(level);
         level.RemoveLastPathComponent())
        firstMissing = level;

    TUInt32 err = OSDeactivateFile(fontPath);
    if (err == 0)
        err = GFileSystem::OSMoveFile(fontPath, mirror);
    if (err == 0)
        return 0;
    if (!firstMissing.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(firstMissing))
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GFileSystem::OSDeleteDirectory(firstMissing, true));
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, err);
}

TUInt32 GSystemFontsManager::OSDeactivateFile(const GFileSystemSpec& file)
{
    GFontActivationManager manager(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, manager.OSDeactivateFile(file));
    return 0;
}
