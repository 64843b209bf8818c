#include "DesktopEntryFile.h"

#include "GSmallFile.h"

std::optional<std::string> DesktopEntryFile::Read(const std::string& path)
{
    return GReadSmallFile(path, kMaxBytes);
}
