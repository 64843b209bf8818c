#pragma once

// GFile: the one file object of the system.
//
// A GFile forwards every access to an implementation (GFileImpl). A plain
// GFile works on the data of a file through C streams (GStdFileImpl);
// GResFile hands it an implementation that works on the file's resource
// fork, which on Linux lives in the AppleDouble sidecar "._<name>" beside
// the file (GAppleDoubleStore).
//
// Every operation returns an unsigned error code, 0 for success, and is
// logged once under "FileSystem" where it fails. Tests for a closed file are
// logged at Debug. One object is used by one thread at a time; no operation
// takes a lock.

#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

// The access a GFile delegates to. Sizes, positions and counts are bytes.
class GFileImpl
{
public:
    GFileImpl() = default;
    GFileImpl(const GFileImpl&) = delete;
    GFileImpl& operator=(const GFileImpl&) = delete;

    virtual ~GFileImpl() = default;
    virtual TUInt32 Open(const GFileSystemSpec& fileSpec, int nMode) = 0;
    virtual TUInt32 Close() = 0;
    virtual bool IsOpen() = 0;
    // mFSSpec when open, the empty value otherwise.
    virtual GFileSystemSpec GetFileSpec();
    virtual TUInt32 GetFileSize(TUInt64& nSizeInBytes) = 0;
    virtual TUInt32 SetFileSize(const TUInt64 nSizeInBytes) = 0;
    virtual TUInt32 SetFilePosition(int nOrigin, TUInt64 nOffset) = 0;
    virtual TUInt32 GetFilePosition(TUInt64& nPosition) = 0;
    // Replaces vOutBytes with at most nCount bytes from the current position.
    virtual TUInt32 Read(TUInt64 nCount, std::vector<TByte>& vOutBytes) = 0;
    // May assume an open file (GFile checks first).
    virtual TUInt32 Write(const char* arrBytes, TUInt64 nArraySize) = 0;
    virtual TUInt32 Flush() = 0;

protected:
    GFileSystemSpec mFSSpec;
};

class GFile
{
public:
    // Open modes, or-ed together.
    enum
    {
        eRead = 1,
        eWrite = 2,
        eReadWrite = 3,
        eAppend = 4,
        eTruncate = 8,
        eText = 16,
        eBinary = 32
    };

    // Origins of SetFilePosition.
    enum EPosition
    {
        eBeginning = 0,
        eCurrent = 1,
        eEnd = 2
    };

    static const TUInt32 kFileNotOpen = FM_REGISTERED_ERROR_CODE(GFile, kFileNotOpen);
    static const TUInt32 kOpenFailed = FM_REGISTERED_ERROR_CODE(GFile, kOpenFailed);
    // A file larger than its reader takes: refused before a byte is read.
    static const TUInt32 kFileTooLarge = FM_REGISTERED_ERROR_CODE(GFile, kFileTooLarge);

    // A closed file over the data (GStdFileImpl).
    GFile();
    // Adopts pImpl (takes ownership); used by GResFile.
    explicit GFile(GFileImpl* pImpl);
    GFile(const GFile&) = delete;
    GFile& operator=(const GFile&) = delete;

    // Closes the file (result ignored) and deletes the implementation.
    virtual ~GFile();

    // Opens the file; an open file of this object is closed first, so a failed
    // Open leaves the object closed. Only a regular file is opened, and
    // without waiting: GFileSystem::kInvalidPath for a FIFO or a device at
    // the name. kFileNotFound for a missing file opened with eRead (or
    // eReadWrite without eTruncate), kOpenFailed otherwise (a folder too).
    virtual TUInt32 Open(const GFileSystemSpec& fileSpec, int nMode);
    virtual TUInt32 Close();
    virtual bool IsOpen();
    // The spec given to the successful Open; empty when not open.
    virtual GFileSystemSpec GetFileSpec();
    // The size in bytes; the position is unchanged.
    virtual TUInt32 GetFileSize(TUInt64& nSizeInBytes);
    // Truncates or extends (with zero bytes) to nSizeInBytes.
    virtual TUInt32 SetFileSize(const TUInt64 nSizeInBytes);
    // nOrigin is an EPosition; the offset is taken as signed, so a negative
    // offset in two's complement moves backwards.
    virtual TUInt32 SetFilePosition(int nOrigin, TUInt64 nOffset);
    virtual TUInt32 GetFilePosition(TUInt64& nPosition);

    // Everything from the current position to the end (empty at the end).
    virtual TUInt32 Read(std::vector<TByte>& vOutBytes);
    // The rest as text, up to the first zero byte; unchanged on failure.
    virtual TUInt32 Read(std::string& strOutText);
    // At most nCount bytes from the current position.
    virtual TUInt32 Read(TUInt64 nCount, std::vector<TByte>& vOutBytes);
    // Exactly 2 (4) bytes in native order; kError with the value unchanged
    // when fewer are left.
    virtual TUInt32 Read(TUInt16& nValue);
    virtual TUInt32 Read(TUInt32& nValue);

    // An empty vector succeeds at once, even on a closed file.
    virtual TUInt32 Write(const std::vector<TByte>& vBytes);
    // kFileNotOpen first; a count of 0 succeeds; a null pointer with a count
    // gives kInvalidParam.
    virtual TUInt32 Write(const char* arrBytes, TUInt64 nArraySize);
    // The string's bytes, no terminator.
    virtual TUInt32 Write(const std::string& strText);
    virtual TUInt32 Write(const TUInt16 nValue);
    virtual TUInt32 Write(const TUInt32 nValue);
    virtual TUInt32 Flush();

    // Whole-file helpers over a local data-fork file, closed before return.
    static TUInt32 Read(const GFileSystemSpec& fileSpec, std::vector<TByte>& vOutBytes);
    static TUInt32 Read(const GFileSystemSpec& fileSpec, std::string& strFileText);
    // The same for a file of at most maxBytes bytes; kFileTooLarge, the
    // text unchanged and nothing read, for a larger one.
    static TUInt32 Read(const GFileSystemSpec& fileSpec, TUInt64 maxBytes, std::string& strFileText);
    // The same for a file that its writer may remove at any moment (a
    // process's pid file): GFileSystem::kFileNotFound, logged nowhere, when
    // there is none.
    static TUInt32 ReadIfPresent(const GFileSystemSpec& fileSpec, TUInt64 maxBytes, std::string& strFileText);
    // bHasMagic tells whether the file's first four bytes are c1 c2 c3 c4.
    static TUInt32 FileHasMagicNumber(const GFileSystemSpec& fileSpec, char c1, char c2, char c3,
                                      char c4, bool& bHasMagic);
    static TUInt32 IsZipFile(const GFileSystemSpec& fileSpec, bool& bIsZip);
    static TUInt32 IsAppleSingleFile(const GFileSystemSpec& fileSpec, bool& bIsAppleSingle);

protected:
    GFileImpl* mpImpl;
};
