#pragma once

// Message digests. GChecksum is a small value that holds a digest with its
// algorithm; it is generated from a file, an open file object, a buffer or a
// string and used only by comparison. CMD5Checksum is the incremental MD5
// context behind it, GChecksumUtils the MD5 and SHA-256 of byte vectors
// and the SHA-256 of files.
// All three compute through OpenSSL's EVP interface; lengths are 64-bit, so
// files of any size digest correctly (they are read in pieces, never whole).
// The generators keep no state, so any thread may call them; a GChecksum is
// a value and a CMD5Checksum belongs to one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GChecksum
{
public:
    enum EAlgorithm : TSInt32
    {
        kMd5 = 0
    };
    static const TUInt32 kMd5DataLength = 16;

    // kMd5 with 16 zero bytes.
    GChecksum();
    // Copies GetDataLength() bytes of pData (the caller provides as many).
    GChecksum(EAlgorithm algorithm, const TByte* pData);
    GChecksum(const GChecksum& other);
    GChecksum& operator=(const GChecksum& other);
    virtual ~GChecksum();

    // 16 for kMd5, 0 for any other algorithm value.
    TUInt32 GetDataLength() const;

    // Every generator first resets outResult to the default value, which it
    // keeps on failure.
    // Digest of a file's whole content: kFileNotFound for a missing file,
    // GFileSystem::kFileIsLocked when it cannot be opened for reading.
    static TUInt32 GenerateFromFileAt(EAlgorithm algorithm, const GFileSystemSpec& fileSpec,
                                      GChecksum& outResult);
    // Digest of an open file from its current position to its end.
    static TUInt32 Generate(EAlgorithm algorithm, GFile& file, GChecksum& outResult);
    static TUInt32 Generate(EAlgorithm algorithm, const void* pBuffer, TUInt64 nLength,
                            GChecksum& outResult);
    static TUInt32 Generate(EAlgorithm algorithm, const std::string& str, GChecksum& outResult);

    friend bool operator==(const GChecksum& a, const GChecksum& b);
    friend bool operator<(const GChecksum& a, const GChecksum& b);

private:
    std::unique_ptr<TByte[]> mData;
    EAlgorithm mAlgorithm;
};

bool operator!=(const GChecksum& a, const GChecksum& b);

// Incremental MD5 (RFC 1321).
class CMD5Checksum
{
public:
    CMD5Checksum();
    CMD5Checksum(const CMD5Checksum&) = delete;
    CMD5Checksum& operator=(const CMD5Checksum&) = delete;
    virtual ~CMD5Checksum();

    // Adds bytes to the digest; a length of 0 changes nothing.
    void Update(const TByte* pInput, TUInt64 nLength);
    // Completes the digest and returns its 16 bytes. The context is finished
    // afterwards: further calls give the digest of no further input.
    std::vector<TByte> Final();

private:
    struct Context;
    std::unique_ptr<Context> mContext;
};

class GChecksumUtils
{
public:
    // outHash becomes the 16-byte MD5 (32-byte SHA-256) of data; it is left
    // untouched when the digest cannot be computed (CoreErrorCodes::kInvalidParam).
    static TUInt32 GetMD5(const std::vector<TByte>& data, std::vector<TByte>& outHash);
    static TUInt32 GetSHA256(const std::vector<TByte>& data, std::vector<TByte>& outHash);
    // The SHA-256 of a file's whole content, read in pieces (memory stays
    // flat): kFileNotFound for a missing file, GFileSystem::kFileIsLocked
    // when it cannot be opened for reading, kInvalidParam when libcrypto
    // refuses; outHash is left untouched on failure.
    static TUInt32 GetSHA256(const GFileSystemSpec& fileSpec, std::vector<TByte>& outHash);
};
