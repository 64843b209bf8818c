#pragma once

// GStdFileImpl: the data of a file through a C stream, always opened in
// binary mode. The OS... hooks are the platform half (GStdFileImpl_Linux).
// One object is used by one thread at a time, as GFile says.

#include <cstdio>
#include <string>
#include <vector>

#include "GFile.h"

class GStdFileImpl : public GFileImpl
{
public:
    GStdFileImpl();
    ~GStdFileImpl() override;

    TUInt32 Open(const GFileSystemSpec& fileSpec, int nMode) override;
    // Releases the stream even when its close fails; empties mFSSpec.
    TUInt32 Close() override;
    bool IsOpen() override;
    TUInt32 GetFileSize(TUInt64& nSizeInBytes) override;
    // By path (truncate); buffered data is not flushed, the position kept.
    TUInt32 SetFileSize(const TUInt64 nSizeInBytes) override;
    TUInt32 SetFilePosition(int nOrigin, TUInt64 nOffset) override;
    TUInt32 GetFilePosition(TUInt64& nPosition) override;
    TUInt32 Read(TUInt64 nCount, std::vector<TByte>& vOutBytes) override;
    TUInt32 Write(const char* arrBytes, TUInt64 nArraySize) override;
    TUInt32 Flush() override;

    // The fopen mode for GFile mode flags ("" base refused by the platform).
    static std::string GetModeString(int nMode);

    static std::string OSGetModeString(int nMode);
    static FILE* OSOpen(const GFileSystemSpec& fileSpec, const std::string& strMode);
    TUInt32 OSSetFileSize(const TUInt64 nSizeInBytes);

private:
    FILE* mpFile;
};
