// Operating-system half of the archiver: private temporary folders and the
// atomic replacement of an archive file.

#include "GVaultArchiver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GVaultArchiverInternal.h"

namespace
{
TUInt32 ErrnoToCode(int err)
{
    switch (err)
    {
        case EACCES:
        case EPERM:
        case EROFS:
            return GFileSystem::kFileIsLocked;
        case ENOSPC:
        case EDQUOT:
            return GFileSystem::kDirectoryFull;
        case ENOENT:
            return GFileSystem::kDirectoryNotFound;
        default:
            return CoreErrorCodes::kError;
    }
}
}  // namespace

TUInt32 GVaultArchiver::OSMakePrivateTempDirectory(const GFileSystemSpec& parent, const std::string& prefix,
                                                   GFileSystemSpec& folder)
{
    GFileSystemSpec pattern(parent);
    pattern.AppendPathComponent(prefix + "XXXXXX");
    const std::string text = pattern.GetFullPath();
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !text.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 with a name nobody could have taken first.
    if (mkdtemp(buffer.data()) == nullptr)
    {
        const TUInt32 code = ErrnoToCode(errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), code);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), folder.SetFullPath(buffer.data()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::OSReplaceFile(const GFileSystemSpec& source, const GFileSystemSpec& target)
{
    // One rename(2): readers see the old archive or the new one, never none.
    if (rename(source.GetFullPath().c_str(), target.GetFullPath().c_str()) != 0)
    {
        const TUInt32 code = ErrnoToCode(errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), code);
    }
    return CoreErrorCodes::kSuccess;
}
