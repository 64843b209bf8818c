/*
 * Reads one mask table file into a reused buffer and finds masks in it by binary search. The read
 * must leave the entries in ascending order without repeats, as the lookup relies on it. The
 * entries point into the buffer, so a new read makes the earlier ones useless.
 */
#include "GKSMaskTableReader.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GKSBucket.h"
#include "GKinseekerInternal.h"

using namespace KinseekerInternal;

namespace
{
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

bool ByFontID(const GKSMaskTable::SEntry& a, const GKSMaskTable::SEntry& b)
{
    return a.fontID < b.fontID;
}
}  // namespace

TUInt32 GKSMaskTableReader::ReadCodepointTable(const GFileSystemSpec& bucketFolder, TUInt32 codepoint)
{
    // Dropped before the open, so a missing file or a failure leaves nothing of the previous table
    // to find.
    mHasTable = false;
    mEntries.clear();
    GFile file;
    const TUInt32 openErr =
        file.Open(GKSBucket::GetMaskTableFileSpec(bucketFolder, codepoint), GFile::eRead | GFile::eBinary);
    if (openErr == GFileSystem::kFileNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kKinseekerLogId, openErr);
    CHK_ERR(kErr, kKinseekerLogId, file.Read(mBytes));
    (void)file.Close();
    const TUInt32 err = GKSMaskTable::ReadEntries(mBytes.data(), mBytes.size(), mEntries);
    if (err != 0)
    {
        // ReadEntries leaves the entries ahead of a bad mask in place; a failed read must offer
        // none.
        mEntries.clear();
        CHK_FAIL(kErr, kKinseekerLogId, err);
    }
    // The index writes ids ascending; any other order is sorted, the later
    // of a repeated id kept.
    if (std::adjacent_find(mEntries.begin(), mEntries.end(),
                           [](const GKSMaskTable::SEntry& a, const GKSMaskTable::SEntry& b)
                           { return a.fontID >= b.fontID; }) != mEntries.end())
    {
        // Stable, so equal ids keep their file order and the last one wins: 5, 3, 5 sorts to 3, 5,
        // 5, and the second 5 replaces the first.
        std::stable_sort(mEntries.begin(), mEntries.end(), ByFontID);
        std::vector<GKSMaskTable::SEntry> unique;
        for (const GKSMaskTable::SEntry& entry : mEntries)
        {
            if (!unique.empty() && unique.back().fontID == entry.fontID)
                unique.back() = entry;
            else
                unique.push_back(entry);
        }
        mEntries.swap(unique);
    }
    // Also set for a table with no masks, where FindMask then returns null for every font.
    mHasTable = true;
    return CoreErrorCodes::kSuccess;
}

const SKSBitmaskBytes* GKSMaskTableReader::FindMask(TUInt32 fontID) const
{
    GKSMaskTable::SEntry key;
    key.fontID = fontID;
    // Finds the first id not below the one sought, which may be a larger one: with 3 and 8 held,
    // looking for 5 lands on 8, hence the equality test.
    const auto found = std::lower_bound(mEntries.begin(), mEntries.end(), key, ByFontID);
    return found != mEntries.end() && found->fontID == fontID ? &found->mask : nullptr;
}
