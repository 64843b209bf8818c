#include "GOrchidraExclusionList.h"

#include <algorithm>
#include <array>

#include "GCheck.h"
#include "GFileSystem.h"

namespace
{
const char* const kLogId = "Miscellaneous";

// Folder extensions of the packages other systems make; a copy of one on
// this disk (a shared drive, an unpacked archive) keeps its fonts to itself.
bool IsPackageFolderName(const GFileSystemSpec& folder)
{
    static const std::array<const char*, 3> kPackageExtensions = {"app", "bundle", "framework"};
    const std::string extension = folder.GetPathExtension();
    return std::find(kPackageExtensions.begin(), kPackageExtensions.end(), extension) != kPackageExtensions.end();
}
}  // namespace

TUInt32 GOrchidraExclusionList::OSCheckPath(const GFileSystemSpec& fsPath)
{
    if (GFileSystem::OSDoesFileExist(fsPath))
        return 0;
    if (GFileSystem::OSDoesDirectoryExist(fsPath))
    {
        CHK_COND(GLogger::kLoggingLevel_None, kLogId, IsPackageFolderName(fsPath), kExcluded);
        return 0;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileNotFound);
}
