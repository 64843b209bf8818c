#pragma once

// GResFile: a GFile whose reads, writes, sizes and positions act on the
// resource fork of the file its GFileSystemSpec names.
//
// On Linux the fork lives in the file's AppleDouble sidecar "._<name>"
// (GAppleDoubleStore); reads and writes go to the sidecar at the fork's
// mark, so a fork is never held in memory as a whole. Opening a missing
// file for writing creates an empty data file (0600) with an empty fork.
// eText is refused, eAppend and eBinary have no effect. The string reads and
// writes are not supported (CoreErrorCodes::kNotImplemented, not logged).
//
// One object is used by one thread at a time, as any GFile.

#include <string>
#include <vector>

#include "GFile.h"

class GResFile : public GFile
{
public:
    GResFile();
    ~GResFile() override = default;

    using GFile::Read;
    using GFile::Write;
    // Not supported on a fork: CoreErrorCodes::kNotImplemented.
    TUInt32 Read(std::string& strOutText) override;
    TUInt32 Write(const std::string& strText) override;

    // The whole resource fork of a file (empty when it has none);
    // GFileSystem::kFileNotFound when the file does not exist.
    static TUInt32 Read(const GFileSystemSpec& fileSpec, std::vector<TByte>& vOutBytes);

    // The implementation a GResFile adopts (a new object the caller owns).
    static GFileImpl* OSCreateFileImpl();
};
