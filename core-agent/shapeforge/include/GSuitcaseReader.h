#pragma once

// The fonts of classic Mac resource forks: a .dfont (whose data fork is a
// resource fork) and a font suitcase (whose resource fork lies in the
// AppleDouble sidecar beside it on this system). The fonts are the fork's
// "sfnt" resources, in reference order, each a whole sfnt of its own. The
// fork is read with basekit's bounds-checked resource map; at most
// kMaxFonts are taken.

#include <string>
#include <vector>

#include "GTypes.h"

class GSuitcaseReader
{
public:
    GSuitcaseReader() = delete;

    static constexpr TUInt32 kMaxFonts = 1024;

    // kNotSupported when the bytes hold no resource map with "sfnt" resources.
    static TUInt32 ReadSfntResources(const std::vector<TByte>& fork, std::vector<std::vector<TByte>>& fonts);
    // The resource fork of the file at path (its sidecar); kNotFound without
    // one, kNotSupported for a fork larger than maxBytes.
    static TUInt32 ReadSidecarFork(const std::string& path, TUInt64 maxBytes, std::vector<TByte>& fork);
};
