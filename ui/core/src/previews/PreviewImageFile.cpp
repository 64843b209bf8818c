/*
 * Stores PNG bytes in a folder under a name derived from a font, and makes per-user temporary
 * folders for drags. Writing tries numbered names in turn and never replaces an existing file.
 * Both operations return 0 on success and otherwise describe the failed path and system error in
 * an optional struct, filled in ahead of the check that reports the error.
 */
#include "PreviewImageFile.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFileSystem.h"

namespace
{
const char* const kLogId = "PreviewImageFile";
// Past this many taken names something else is wrong with the folder.
constexpr unsigned kMaxNameAttempts = 10000;

void Tell(SPreviewImageFailure* failure, const std::string& path, int osError)
{
    if (failure)
        *failure = {path, osError};
}
}  // namespace

// A slash would be read as a folder separator, so "A/B" gives "A-B.png" at index 0 and "A-B2.png"
// at index 2.
std::string PreviewImageFile::candidateFileName(const std::string& fontName, unsigned index)
{
    std::string name = fontName;
    std::replace(name.begin(), name.end(), '/', '-');
    if (index > 0)
        name += std::to_string(index);
    return name + ".png";
}

TUInt32 PreviewImageFile::writeFileToDestination(const std::string& folder, const std::string& fontName,
                                                 const std::vector<TByte>& pngBytes, std::string* writtenPath,
                                                 SPreviewImageFailure* failure)
{
    GFileSystemSpec first(folder);
    first.AppendPathComponent(candidateFileName(fontName, 0));
    if (pngBytes.empty())
        Tell(failure, first.GetFullPath(), 0);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pngBytes.empty(), CoreErrorCodes::kError);
    for (unsigned index = 0; index < kMaxNameAttempts; ++index)
    {
        GFileSystemSpec target(folder);
        target.AppendPathComponent(candidateFileName(fontName, index));
        if (GFileSystem::OSDoesFileExist(target) || GFileSystem::OSDoesDirectoryExist(target))
            continue;
        int osError = 0;
        // The test above can be outdated by now: if another process takes the name in between,
        // kNoReplace makes the write fail and the loop moves on to the next number.
        const TUInt32 error = GDurableFile::WriteFile(target, pngBytes, GDurableFile::kNoReplace, &osError);
        if (error == GFileSystem::kFileOrDirectoryAlreadyExists)
            continue;
        if (error != 0)
            Tell(failure, target.GetFullPath(), osError);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, error);
        if (writtenPath)
            *writtenPath = target.GetFullPath();
        return 0;
    }
    Tell(failure, first.GetFullPath(), EEXIST);
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileOrDirectoryAlreadyExists);
}

TUInt32 PreviewImageFile::makePrivateDragFolder(std::string* folderPath, SPreviewImageFailure* failure)
{
    GFileSystemSpec runtime;
    // Cleared first, so that a leftover value from an earlier call is not reported as the cause.
    errno = 0;
    const TUInt32 found = GFileSystem::OSGetUsersRuntimeDirectory(runtime);
    // A folder that is there but not this user's (or not a folder) sets no
    // errno: it is refused.
    if (found != 0)
        Tell(failure, GFileSystem::OSGetUsersRuntimeDirectoryPath(), errno != 0 ? errno : EACCES);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found);
    std::string pattern = runtime.GetFullPath();
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    // mkdtemp needs the six X at the end and overwrites them in place, so pattern holds the real
    // path afterwards.
    pattern += "preview-drag-XXXXXX";
    // mkdtemp makes the folder 0700 and unique.
    const bool made = mkdtemp(pattern.data()) != nullptr;
    if (!made)
        Tell(failure, runtime.GetFullPath(), errno);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, made, GFileSystem::kDirectoryNotFound);
    if (folderPath)
        *folderPath = pattern;
    return 0;
}
