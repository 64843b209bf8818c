/*
 * Takes the sfnt fonts out of a resource fork held in memory, and loads such a fork from a file's
 * AppleDouble sidecar. The two steps are separate, so a fork from elsewhere can be given to the
 * first directly.
 */
#include "GSuitcaseReader.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GResourceMap.h"

TUInt32 GSuitcaseReader::ReadSfntResources(const std::vector<TByte>& fork, std::vector<std::vector<TByte>>& fonts)
{
    fonts.clear();
    GResourceMap map;
    if (fork.empty() || map.SetFromBytes(fork) != 0)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 type = GResourceMap::MakeType("sfnt");
    const TUInt32 count = std::min(map.CountResources(type), kMaxFonts);
    for (TUInt32 i = 1; i <= count; ++i)
    {
        GResourceMap::SResource resource;
        std::vector<TByte> data;
        // Resource indexes start at 1. An unreadable or empty resource is skipped: of three with a
        // bad second, fonts holds the first and third.
        if (map.GetIndResource(type, i, resource) == 0 && map.GetResourceData(resource, data) == 0 && !data.empty())
            fonts.push_back(std::move(data));
    }
    return fonts.empty() ? CoreErrorCodes::kNotSupported : 0;
}

TUInt32 GSuitcaseReader::ReadSidecarFork(const std::string& path, TUInt64 maxBytes, std::vector<TByte>& fork)
{
    const GFileSystemSpec file(path);
    if (!GAppleDoubleStore::HasSidecar(file))
        return CoreErrorCodes::kNotFound;
    TUInt64 size = 0;
    if (GAppleDoubleStore::GetResourceForkSize(file, size) != 0 || size == 0)
        return CoreErrorCodes::kNotFound;
    // Tested on the reported size, before the fork is read into memory.
    if (size > maxBytes)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 err = GAppleDoubleStore::ReadResourceFork(file, fork);
    if (err != 0)
        return err;
    return fork.empty() ? CoreErrorCodes::kNotFound : 0;
}
