#pragma once

// The file-system code for an OS error number, as the files layer reports
// it when a file operation fails.
#include <cerrno>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GTypes.h"

inline TUInt32 GetFileSystemCodeForErrno(int err)
{
    switch (err)
    {
    case ENOENT:
        return GFileSystem::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
        return GFileSystem::kDirectoryFull;
    case EACCES:
    case EPERM:
        return GFileSystem::kFileIsLocked;
    case EROFS:
        return GFileSystem::kReadOnlyFileSystem;
    case EEXIST:
        return GFileSystem::kFileOrDirectoryAlreadyExists;
    case EIO:
        return GFileSystem::kIOError;
    default:
        return CoreErrorCodes::kError;
    }
}
