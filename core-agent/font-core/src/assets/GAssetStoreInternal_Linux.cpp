#include "GAssetStoreInternal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GUuid.h"

#include "GFileSystem.h"

bool GAssetStoreInternal::OSIsSymbolicLink(const GFileSystemSpec& path)
{
    return GFileSystem::OSIsSymbolicLink(path);
}

TUInt32 GAssetStoreInternal::OSResolvePath(const GFileSystemSpec& path, std::string& resolved)
{
    char buffer[PATH_MAX];
    const std::string text = path.GetFullPath().empty() ? "/" : path.GetFullPath();
    CHK_NULL(kDebug, "Export Fonts", ::realpath(text.c_str(), buffer), GFileSystem::kFileNotFound);
    resolved = buffer;
    return 0;
}

TUInt32 GAssetStoreInternal::OSProbeWritableFolder(const GFileSystemSpec& folder)
{
    GFileSystemSpec probe = folder;
    probe.AppendPathComponent(".probe-" + GUuid::OSGenerateUuid() + ".tt");
    const int fd = ::open(probe.GetFullPath().c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
    CHK_COND(kError, "Export Fonts", fd < 0, CoreErrorCodes::kError);
    ::close(fd);
    CHK_COND(kError, "Export Fonts", ::unlink(probe.GetFullPath().c_str()) != 0, CoreErrorCodes::kError);
    return 0;
}
