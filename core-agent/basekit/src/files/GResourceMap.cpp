#include "GResourceMap.h"

#include <cstring>

#include "CoreErrorCodes.h"
#include "GBigEndian.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GResFile.h"

namespace {

const char* const kLogId = "FileSystem";

// Fixed sizes of the classic layout.
const TUInt64 kForkHeaderSize = 16;
// Header copy (16), next-map handle (4), file reference (2), attributes (2),
// type-list offset (2), name-list offset (2).
const TUInt64 kMapHeaderSize = 28;
const TUInt64 kTypeEntrySize = 8;
const TUInt64 kReferenceSize = 12;
const TUInt16 kNoName = 0xFFFF;

// Big-endian reads from a byte range; false when the bytes are not all there.
class GForkCursor
{
public:
    GForkCursor(const std::vector<TByte>& bytes, TUInt64 nBegin, TUInt64 nEnd)
        : mBytes(bytes), mBegin(nBegin), mEnd(nEnd)
    {
    }

    bool Has(TUInt64 nOffset, TUInt64 nCount) const
    {
        return nOffset <= mEnd - mBegin && nCount <= mEnd - mBegin - nOffset;
    }

    bool U8(TUInt64 nOffset, TUInt8& out) const
    {
        if (!Has(nOffset, 1))
            return false;
        out = mBytes[mBegin + nOffset];
        return true;
    }

    bool U16(TUInt64 nOffset, TUInt16& out) const
    {
        if (!Has(nOffset, 2))
            return false;
        out = GBigEndian::Read16(&mBytes[mBegin + nOffset]);
        return true;
    }

    bool U24(TUInt64 nOffset, TUInt32& out) const
    {
        if (!Has(nOffset, 3))
            return false;
        out = GBigEndian::Read24(&mBytes[mBegin + nOffset]);
        return true;
    }

    bool U32(TUInt64 nOffset, TUInt32& out) const
    {
        if (!Has(nOffset, 4))
            return false;
        out = GBigEndian::Read32(&mBytes[mBegin + nOffset]);
        return true;
    }

    TUInt64 Begin() const { return mBegin; }
    TUInt64 Size() const { return mEnd - mBegin; }

private:
    const std::vector<TByte>& mBytes;
    TUInt64 mBegin;
    TUInt64 mEnd;
};

} // namespace

TUInt32 GResourceMap::SetFromBytes(const std::vector<TByte>& vFork)
{
    mFork.clear();
    mTypes.clear();

    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, vFork.empty(), CoreErrorCodes::kNotFound);

    const TUInt64 nForkSize = vFork.size();
    GForkCursor header(vFork, 0, nForkSize);
    TUInt32 nDataOffset = 0, nMapOffset = 0, nDataLength = 0, nMapLength = 0;
    // Bytes whose header describes no map are no resource fork: the readers
    // ask this of every data fork that is not an sfnt (a .dfont holds its
    // map there), so that answer is not a fault.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             !(header.U32(0, nDataOffset) && header.U32(4, nMapOffset) &&
               header.U32(8, nDataLength) && header.U32(12, nMapLength)),
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             !header.Has(nDataOffset, nDataLength) || !header.Has(nMapOffset, nMapLength) ||
                 nMapLength < kMapHeaderSize + 2 || nDataOffset < kForkHeaderSize,
             CoreErrorCodes::kError);

    GForkCursor data(vFork, nDataOffset, static_cast<TUInt64>(nDataOffset) + nDataLength);
    GForkCursor map(vFork, nMapOffset, static_cast<TUInt64>(nMapOffset) + nMapLength);

    TUInt16 nTypeListOffset = 0, nNameListOffset = 0, nTypeCountMinusOne = 0;
    map.U16(24, nTypeListOffset);
    map.U16(26, nNameListOffset);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !map.U16(nTypeListOffset, nTypeCountMinusOne),
             CoreErrorCodes::kError);

    // The stored count is one less than the number of types; 0xFFFF means none.
    const TUInt32 nTypeCount = (static_cast<TUInt32>(nTypeCountMinusOne) + 1) & 0xFFFF;
    GForkCursor typeList(vFork, map.Begin() + nTypeListOffset, map.Begin() + map.Size());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !typeList.Has(2, static_cast<TUInt64>(nTypeCount) * kTypeEntrySize),
             CoreErrorCodes::kError);

    // Every reference takes 12 bytes of the map; a map that claims more
    // references than it can hold shares lists between types and could
    // otherwise make us build far more entries than its size justifies.
    TUInt64 nTotalReferences = 0;
    std::vector<STypeEntry> types;
    types.reserve(nTypeCount);
    for (TUInt32 t = 0; t < nTypeCount; ++t) {
        const TUInt64 nEntry = 2 + static_cast<TUInt64>(t) * kTypeEntrySize;
        STypeEntry entry;
        TUInt16 nCountMinusOne = 0, nRefListOffset = 0;
        typeList.U32(nEntry, entry.nType);
        typeList.U16(nEntry + 4, nCountMinusOne);
        typeList.U16(nEntry + 6, nRefListOffset);
        const TUInt64 nCount = static_cast<TUInt64>(nCountMinusOne) + 1;
        nTotalReferences += nCount;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 nTotalReferences * kReferenceSize > map.Size() ||
                     !typeList.Has(nRefListOffset, nCount * kReferenceSize),
                 CoreErrorCodes::kError);

        entry.vResources.reserve(nCount);
        for (TUInt64 r = 0; r < nCount; ++r) {
            const TUInt64 nRef = nRefListOffset + r * kReferenceSize;
            SResource res;
            res.nType = entry.nType;
            TUInt16 nID = 0, nNameOffset = 0;
            TUInt32 nResDataOffset = 0;
            typeList.U16(nRef, nID);
            typeList.U16(nRef + 2, nNameOffset);
            typeList.U8(nRef + 4, res.nAttributes);
            typeList.U24(nRef + 5, nResDataOffset);
            res.nID = static_cast<TSInt16>(nID);

            if (nNameOffset != kNoName) {
                TUInt8 nNameLength = 0;
                const TUInt64 nName = static_cast<TUInt64>(nNameListOffset) + nNameOffset;
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                         !map.U8(nName, nNameLength) || !map.Has(nName + 1, nNameLength),
                         CoreErrorCodes::kError);
                res.bHasName = true;
                res.strName.assign(reinterpret_cast<const char*>(&vFork[map.Begin() + nName + 1]),
                                   nNameLength);
            }

            TUInt32 nLength = 0;
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                     !data.U32(nResDataOffset, nLength) ||
                         !data.Has(static_cast<TUInt64>(nResDataOffset) + 4, nLength),
                     CoreErrorCodes::kError);
            res.nDataOffset = nDataOffset + nResDataOffset + 4;
            res.nDataLength = nLength;
            entry.vResources.push_back(std::move(res));
        }
        types.push_back(std::move(entry));
    }

    mFork = vFork;
    mTypes = std::move(types);
    return 0;
}

TUInt32 GResourceMap::ReadFromFile(const GFileSystemSpec& fileSpec)
{
    mFork.clear();
    mTypes.clear();
    std::vector<TByte> vFork;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GResFile::Read(fileSpec, vFork));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, SetFromBytes(vFork));
    return 0;
}

TUInt32 GResourceMap::CountTypes() const
{
    return static_cast<TUInt32>(mTypes.size());
}

TUInt32 GResourceMap::GetIndType(TUInt32 nIndex, TUInt32& outType) const
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, nIndex == 0 || nIndex > mTypes.size(),
             CoreErrorCodes::kIndexOutOfRange);
    outType = mTypes[nIndex - 1].nType;
    return 0;
}

const GResourceMap::STypeEntry* GResourceMap::FindType(TUInt32 nType) const
{
    for (const STypeEntry& entry : mTypes)
        if (entry.nType == nType)
            return &entry;
    return nullptr;
}

TUInt32 GResourceMap::CountResources(TUInt32 nType) const
{
    const STypeEntry* pEntry = FindType(nType);
    return pEntry ? static_cast<TUInt32>(pEntry->vResources.size()) : 0;
}

TUInt32 GResourceMap::GetIndResource(TUInt32 nType, TUInt32 nIndex, SResource& outResource) const
{
    const STypeEntry* pEntry = FindType(nType);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             pEntry == nullptr || nIndex == 0 || nIndex > pEntry->vResources.size(),
             CoreErrorCodes::kIndexOutOfRange);
    outResource = pEntry->vResources[nIndex - 1];
    return 0;
}

TUInt32 GResourceMap::GetResource(TUInt32 nType, TSInt16 nID, SResource& outResource) const
{
    const STypeEntry* pEntry = FindType(nType);
    if (pEntry != nullptr) {
        for (const SResource& res : pEntry->vResources) {
            if (res.nID == nID) {
                outResource = res;
                return 0;
            }
        }
    }
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kNotFound;
}

TUInt32 GResourceMap::GetResourceData(const SResource& resource,
                                      std::vector<TByte>& vOutData) const
{
    // The record may come from another map; check it against this fork.
    const TUInt64 nEnd = static_cast<TUInt64>(resource.nDataOffset) + resource.nDataLength;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nEnd > mFork.size(),
             CoreErrorCodes::kInvalidParam);
    vOutData.assign(mFork.begin() + resource.nDataOffset, mFork.begin() + nEnd);
    return 0;
}

TUInt32 GResourceMap::MakeType(const char* szFourChars)
{
    if (szFourChars == nullptr || std::strlen(szFourChars) != 4)
        return 0;
    return GBigEndian::Read32(reinterpret_cast<const TByte*>(szFourChars));
}
