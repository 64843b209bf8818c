/*
 * Holds masks by font id and converts them to and from bytes: a four-byte length of the id list,
 * the ids, then the masks in the same order. No mask offsets are stored, so a reader must walk the
 * masks from the first on. ReadEntries does the parsing and yields views into the caller's buffer,
 * which ReadFromBytes turns into mask objects of its own. The file methods add only opening,
 * reading, writing and closing.
 */
#include "GKSMaskTable.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GKinseekerInternal.h"
#include "GLogger.h"

using namespace KinseekerInternal;

namespace
{
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// Checks the id list at the front; byteSize is its length in bytes.
TUInt32 ReadEntryListSize(const TByte* bytes, size_t size, TUInt32& byteSize)
{
    CHK_TRUE(kErr, kKinseekerLogId, size >= 4, CoreErrorCodes::kInvalidParam);
    byteSize = ReadLE32(bytes);
    // Limits the length before ReadEntries reserves memory by it; a length equal to the maximum is
    // refused too.
    CHK_TRUE(kErr, kKinseekerLogId, byteSize < GKSMaskTable::kMaxEntryListByteSize, CoreErrorCodes::kError);
    CHK_TRUE(kErr, kKinseekerLogId, byteSize % 4 == 0, CoreErrorCodes::kError);
    // Subtracting from size cannot wrap, as size is at least 4 here. With 12 bytes in all, a list
    // of 8 fits and one of 12 does not. The masks after the list are not checked at this point.
    CHK_TRUE(kErr, kKinseekerLogId, size - 4 >= byteSize, CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}
} // namespace

TUInt32 GKSMaskTable::AddMask(TUInt32 fontID, const GKSBitmaskPtr& mask)
{
    CHK_NULL(kErr, kKinseekerLogId, mask.get(), CoreErrorCodes::kInvalidParam);
    // Replaces a mask already held for the font, so the later of a repeated id in a file wins.
    mMasks[fontID] = mask;
    return CoreErrorCodes::kSuccess;
}

void GKSMaskTable::RemoveMask(TUInt32 fontID)
{
    // Erasing an absent id does nothing, which lets GKSBucket::RemoveMasksForFont call this on
    // tables that never held the font.
    mMasks.erase(fontID);
}

GKSBitmaskPtr GKSMaskTable::GetMask(TUInt32 fontID) const
{
    const TMaskMap::const_iterator found = mMasks.find(fontID);
    return found == mMasks.end() ? GKSBitmaskPtr() : found->second;
}

const GKSBitmask* GKSMaskTable::FindMask(TUInt32 fontID) const
{
    // Unlike GetMask, this gives the caller no share in the mask: the pointer lasts only while the
    // table or another owner keeps the mask.
    const TMaskMap::const_iterator found = mMasks.find(fontID);
    return found == mMasks.end() ? nullptr : found->second.get();
}

std::set<TUInt32> GKSMaskTable::GetFontIDs() const
{
    std::set<TUInt32> ids;
    // The end hint makes insertion cheap when ids arrive in ascending order; the result is the
    // same in any order.
    for (const auto& entry : mMasks)
        ids.insert(ids.end(), entry.first);
    return ids;
}

TUInt32 GKSMaskTable::ReadFromFile(const GFileSystemSpec& path)
{
    mMasks.clear();
    GFile file;
    CHK_ERR(kErr, kKinseekerLogId, file.Open(path, GFile::eRead | GFile::eBinary));
    std::vector<TByte> bytes;
    CHK_ERR(kErr, kKinseekerLogId, file.Read(bytes));
    (void)file.Close();
    CHK_ERR(kErr, kKinseekerLogId, ReadFromBytes(bytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSMaskTable::ReadFromBytes(const std::vector<TByte>& bytes)
{
    mMasks.clear();
    std::vector<SEntry> entries;
    // Not checked at once: when a mask is broken, the entries ahead of it are still added below,
    // and the code is returned at the end.
    const TUInt32 err = ReadEntries(bytes.data(), bytes.size(), entries);
    for (const SEntry& entry : entries)
    {
        GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>();
        // The view's words start right after the mask's dimensions, so stepping back over those
        // gives the mask's start, where ReadBytes begins.
        size_t offset = static_cast<size_t>(entry.mask.words - bytes.data()) - GKSBitmask::kDimensionsByteSize;
        CHK_ERR(kErr, kKinseekerLogId, mask->ReadBytes(bytes, offset));
        CHK_ERR(kErr, kKinseekerLogId, AddMask(entry.fontID, mask));
    }
    return err;
}

TUInt32 GKSMaskTable::ReadEntries(const TByte* bytes, size_t size, std::vector<SEntry>& entries)
{
    entries.clear();
    GLogger& logger = GLogger::GetSharedInstance();
    const bool info = logger.ShouldLog(kKinseekerLogId, GLogger::kLoggingLevel_Info);
    if (info)
        logger.LogInfo(kKinseekerLogId, "Reading mask table entries");
    TUInt32 byteSize = 0;
    const TUInt32 err = ReadEntryListSize(bytes, size, byteSize);
    if (err != 0)
    {
        logger.LogError(kKinseekerLogId, "Failed to read the mask table entries");
        return err;
    }
    entries.reserve(byteSize / 4);
    // For two fonts byteSize is 8: the ids lie at 4 and 8, and the first mask starts at 12.
    size_t offset = 4 + static_cast<size_t>(byteSize);
    for (size_t entry = 4; entry < 4 + static_cast<size_t>(byteSize); entry += 4)
    {
        SEntry read;
        read.fontID = ReadLE32(bytes + entry);
        if (info)
            logger.LogInfo(kKinseekerLogId, "Reading bitmask for font id = %u", read.fontID);
        // Moves offset past the mask just read, to where the next one starts. A failure returns
        // with the earlier entries still in the vector.
        CHK_ERR(kErr, kKinseekerLogId, GKSBitmask::ReadBytesInPlace(bytes, size, offset, read.mask));
        entries.push_back(read);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSMaskTable::WriteBytes(std::vector<TByte>& bytes) const
{
    bytes.clear();
    // The length is in bytes, not a count: three masks give 12, and an empty table gives 0.
    AppendLE32(bytes, static_cast<TUInt32>(4 * mMasks.size()));
    for (const auto& entry : mMasks)
        AppendLE32(bytes, entry.first);
    GLogger& logger = GLogger::GetSharedInstance();
    const bool info = logger.ShouldLog(kKinseekerLogId, GLogger::kLoggingLevel_Info);
    // Must walk the map in the same order as the id loop above, since a reader pairs ids with
    // masks by position alone.
    for (const auto& entry : mMasks)
    {
        CHK_NULL(kErr, kKinseekerLogId, entry.second.get(), CoreErrorCodes::kNullPointer);
        if (info)
            logger.LogInfo(kKinseekerLogId, "Writing bitmask for font ID = %u", entry.first);
        entry.second->WriteBytes(bytes);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSMaskTable::WriteToFile(const GFileSystemSpec& path) const
{
    GFile file;
    CHK_ERR(kErr, kKinseekerLogId, file.Open(path, GFile::eWrite | GFile::eTruncate | GFile::eBinary));
    std::vector<TByte> bytes;
    CHK_ERR(kErr, kKinseekerLogId, WriteBytes(bytes));
    CHK_ERR(kErr, kKinseekerLogId, file.Write(bytes));
    CHK_ERR(kErr, kKinseekerLogId, file.Close());
    return CoreErrorCodes::kSuccess;
}
