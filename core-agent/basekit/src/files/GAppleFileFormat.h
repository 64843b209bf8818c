#pragma once

// The AppleSingle and AppleDouble formats (RFC 1740, version 2): one reader
// of the header and entry table with one set of checks, and one writer, for
// the sidecar store and the AppleSingle encoding.
//
// Layout, big-endian: magic (4), version (4), 16 filler bytes, entry count
// (2), then per entry id (4), offset (4), length (4), then the entries' data.
// Data from elsewhere is untrusted: the reader accepts only the expected
// magic, version 2, at most kMaxEntries entries and entries that lie wholly
// inside the data after the entry table, and never reads outside the data.
#include <functional>
#include <vector>

#include "GTypes.h"

namespace GAppleFileFormat
{
const TUInt32 kAppleSingleMagic = 0x00051600;
const TUInt32 kAppleDoubleMagic = 0x00051607;
const TUInt32 kVersion = 0x00020000;
const size_t kHeaderSize = 26;
const size_t kEntryDescSize = 12;
// Data with more entries than this is refused as damaged; macOS writes two
// or three, our packer five.
const TUInt32 kMaxEntries = 64;

// One entry of the table: where its data lies.
struct SEntryDesc
{
    TUInt32 nID;
    TUInt64 nOffset;
    TUInt64 nLength;
    size_t nTableIndex;
};

// Reads n bytes at an offset of the data into p; false when it cannot.
typedef std::function<bool(TByte* p, size_t n, TUInt64 nOffset)> TReadAt;

// Reads and checks the header and the entry table of data of nSize bytes
// whose magic must be nMagic or nOtherMagic. CoreErrorCodes::kError when the
// data is damaged or cannot be read; vEntries is then empty.
TUInt32 ReadEntryTable(const TReadAt& readAt, TUInt64 nSize, TUInt32 nMagic, TUInt32 nOtherMagic,
                       std::vector<SEntryDesc>& vEntries);
// The same over bytes in memory.
TUInt32 ReadEntryTable(const TByte* pData, size_t nSize, TUInt32 nMagic, TUInt32 nOtherMagic,
                       std::vector<SEntryDesc>& vEntries);

// One entry to write: its id and its bytes.
struct SEntryData
{
    TUInt32 nID;
    const TByte* pData;
    size_t nSize;
};

// The whole image: header, table and data of the entries in the given order.
std::vector<TByte> WriteImage(TUInt32 nMagic, const std::vector<SEntryData>& vEntries);
} // namespace GAppleFileFormat
