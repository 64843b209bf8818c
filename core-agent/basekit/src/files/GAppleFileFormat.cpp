#include "GAppleFileFormat.h"

#include <cstring>

#include "CoreErrorCodes.h"
#include "GBigEndian.h"
#include "GCheck.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "FileSystem";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
} // namespace

namespace GAppleFileFormat
{

TUInt32 ReadEntryTable(const TReadAt& readAt, TUInt64 nSize, TUInt32 nMagic, TUInt32 nOtherMagic,
                       std::vector<SEntryDesc>& vEntries)
{
    vEntries.clear();
    TByte header[kHeaderSize];
    CHK_COND(kLevel, kLogId, nSize < kHeaderSize || !readAt(header, kHeaderSize, 0), CoreErrorCodes::kError);
    const TUInt32 nFoundMagic = GBigEndian::Read32(header);
    CHK_COND(kLevel, kLogId, nFoundMagic != nMagic && nFoundMagic != nOtherMagic, CoreErrorCodes::kError);
    CHK_COND(kLevel, kLogId, GBigEndian::Read32(header + 4) != kVersion, CoreErrorCodes::kError);
    const TUInt32 nCount = GBigEndian::Read16(header + 24);
    CHK_COND(kLevel, kLogId, nCount > kMaxEntries, CoreErrorCodes::kError);
    const TUInt64 nTableEnd = kHeaderSize + TUInt64(nCount) * kEntryDescSize;
    CHK_COND(kLevel, kLogId, nTableEnd > nSize, CoreErrorCodes::kError);
    std::vector<TByte> table(nCount * kEntryDescSize);
    CHK_COND(kLevel, kLogId, nCount > 0 && !readAt(table.data(), table.size(), kHeaderSize), CoreErrorCodes::kError);

    std::vector<SEntryDesc> entries;
    for (TUInt32 i = 0; i < nCount; ++i)
    {
        const TByte* p = &table[i * kEntryDescSize];
        const SEntryDesc d{GBigEndian::Read32(p), GBigEndian::Read32(p + 4), GBigEndian::Read32(p + 8), i};
        // 32-bit offsets and lengths: the sum cannot overflow 64 bits.
        CHK_COND(kLevel, kLogId, d.nOffset < nTableEnd || d.nOffset + d.nLength > nSize, CoreErrorCodes::kError);
        entries.push_back(d);
    }
    vEntries.swap(entries);
    return 0;
}

TUInt32 ReadEntryTable(const TByte* pData, size_t nSize, TUInt32 nMagic, TUInt32 nOtherMagic,
                       std::vector<SEntryDesc>& vEntries)
{
    const TReadAt fromMemory = [&](TByte* p, size_t n, TUInt64 nOffset) {
        if (nOffset > nSize || n > nSize - nOffset)
            return false;
        std::memcpy(p, pData + nOffset, n);
        return true;
    };
    return ReadEntryTable(fromMemory, nSize, nMagic, nOtherMagic, vEntries);
}

std::vector<TByte> WriteImage(TUInt32 nMagic, const std::vector<SEntryData>& vEntries)
{
    const size_t nTableEnd = kHeaderSize + vEntries.size() * kEntryDescSize;
    size_t nTotal = nTableEnd;
    for (const SEntryData& e : vEntries)
        nTotal += e.nSize;
    std::vector<TByte> image(nTotal, 0);
    GBigEndian::Write32(&image[0], nMagic);
    GBigEndian::Write32(&image[4], kVersion);
    GBigEndian::Write16(&image[24], static_cast<TUInt16>(vEntries.size()));
    size_t nAt = nTableEnd;
    for (size_t i = 0; i < vEntries.size(); ++i)
    {
        TByte* desc = &image[kHeaderSize + i * kEntryDescSize];
        GBigEndian::Write32(desc, vEntries[i].nID);
        GBigEndian::Write32(desc + 4, static_cast<TUInt32>(nAt));
        GBigEndian::Write32(desc + 8, static_cast<TUInt32>(vEntries[i].nSize));
        if (vEntries[i].nSize > 0)
            std::memcpy(&image[nAt], vEntries[i].pData, vEntries[i].nSize);
        nAt += vEntries[i].nSize;
    }
    return image;
}

} // namespace GAppleFileFormat
