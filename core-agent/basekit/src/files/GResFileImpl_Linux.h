#pragma once

// The resource fork of a file, kept in its AppleDouble sidecar
// (GAppleDoubleStore). The object holds the access granted at open and the
// fork's mark; every read and write goes to the sidecar at once.

#include "GFile.h"

class GResFileImpl_Linux : public GFileImpl
{
public:
    GResFileImpl_Linux() = default;
    ~GResFileImpl_Linux() override = default;

    TUInt32 Open(const GFileSystemSpec& fileSpec, int nMode) override;
    // Keeps mFSSpec (GetFileSpec still answers empty once closed).
    TUInt32 Close() override;
    bool IsOpen() override;
    TUInt32 GetFileSize(TUInt64& nSizeInBytes) override;
    TUInt32 SetFileSize(const TUInt64 nSizeInBytes) override;
    TUInt32 SetFilePosition(int nOrigin, TUInt64 nOffset) override;
    TUInt32 GetFilePosition(TUInt64& nPosition) override;
    TUInt32 Read(TUInt64 nCount, std::vector<TByte>& vOutBytes) override;
    TUInt32 Write(const char* arrBytes, TUInt64 nArraySize) override;
    TUInt32 Flush() override;

private:
    // Makes the missing data file (0600) so that the fork has an item.
    static TUInt32 CreateDataFile(const GFileSystemSpec& fileSpec);

    bool mbOpen = false;
    bool mbCanRead = false;
    bool mbCanWrite = false;
    TUInt64 mnMark = 0;
};
