#pragma once

// GKSMaskTableReader: one mask table file read for comparing, not for
// keeping. The file's bytes stay in a buffer the reader reuses from file to
// file, and a font's mask is found where it lies, so scoring a bucket makes
// no object per mask. It accepts and refuses exactly the files
// GKSMaskTable::ReadFromBytes does, with the same codes, and of a repeated
// font id it finds the later mask, as a table read from the file holds.
// Failures are logged under "Kinseeker". One thread at a time.

#include <vector>

#include "GKSMaskTable.h"
#include "GTypes.h"

class GFileSystemSpec;

class GKSMaskTableReader
{
public:
    // The table of the character in the bucket folder, opened without a look
    // first: a missing file (a folder swapped away meanwhile) reads as
    // success with no table, as GKSBucket::ReadCodepointMaskTableFromDisk
    // reads it. On failure, the file's or the table's code and no table.
    TUInt32 ReadCodepointTable(const GFileSystemSpec& bucketFolder, TUInt32 codepoint);
    // Whether the last read found a table.
    bool HasTable() const { return mHasTable; }
    // The font's mask, or null; valid until the next read.
    const SKSBitmaskBytes* FindMask(TUInt32 fontID) const;

private:
    std::vector<TByte> mBytes;
    // By ascending font id, one a font.
    std::vector<GKSMaskTable::SEntry> mEntries;
    bool mHasTable = false;
};
