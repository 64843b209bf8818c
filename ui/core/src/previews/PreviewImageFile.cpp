#include "PreviewImageFile.h"

#include <stdlib.h>

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFileSystem.h"

namespace
{
const char* const kLogId = "PreviewImageFile";
// Past this many taken names something else is wrong with the folder.
constexpr unsigned kMaxNameAttempts = 10000;
}  // namespace

std::string PreviewImageFile::candidateFileName(const std::string& fontName, unsigned index)
{
    std::string name = fontName;
    std::replace(name.begin(), name.end(), '/', '-');
    if (index > 0)
        name += std::to_string(index);
    return name + ".png";
}

TUInt32 PreviewImageFile::writeFileToDestination(const std::string& folder, const std::string& fontName,
                                                 const std::vector<TByte>& pngBytes, std::string* writtenPath)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pngBytes.empty(), CoreErrorCodes::kError);
    for (unsigned index = 0; index < kMaxNameAttempts; ++index)
    {
        GFileSystemSpec target(folder);
        target.AppendPathComponent(candidateFileName(fontName, index));
        if (GFileSystem::OSDoesFileExist(target) || GFileSystem::OSDoesDirectoryExist(target))
            continue;
        const TUInt32 error = GDurableFile::WriteFile(target, pngBytes, GDurableFile::kNoReplace);
        if (error == GFileSystem::kFileOrDirectoryAlreadyExists)
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, error);
        if (writtenPath)
            *writtenPath = target.GetFullPath();
        return 0;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileOrDirectoryAlreadyExists);
}

TUInt32 PreviewImageFile::makePrivateDragFolder(std::string* folderPath)
{
    GFileSystemSpec runtime;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersRuntimeDirectory(runtime));
    std::string pattern = runtime.GetFullPath();
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += "preview-drag-XXXXXX";
    // mkdtemp makes the folder 0700 and unique.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mkdtemp(pattern.data()), GFileSystem::kDirectoryNotFound);
    if (folderPath)
        *folderPath = pattern;
    return 0;
}
