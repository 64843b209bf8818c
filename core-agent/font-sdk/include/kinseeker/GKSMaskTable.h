#pragma once

// GKSMaskTable: the masks of one character for the fonts of one bucket, and
// its file "KSCP-<codepoint>" inside the bucket folder.
//
// File form, little-endian, no signature: byteSize (4 bytes, 4 x the number
// of fonts), the font ids ascending (4 bytes each), then one mask byte form
// (GKSBitmask.h) per id in the same order. A table without masks is the
// four bytes 00 00 00 00.
//
// Reading checks every size against the bytes read before it uses it
// (an id list of 16 MiB or more, or one not a multiple of 4 or longer than
// the file, is refused), so a corrupt file gives an error code and a table
// holding the masks read before the fault. Failures are logged under
// "Kinseeker". A table has no lock and belongs to one thread at a time.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GKSBitmask.h"
#include "GTypes.h"

class GFileSystemSpec;

// One font id of a mask-table file's id list.
typedef TUInt32 SMaskTableEntryElement;

class GKSMaskTable
{
public:
    typedef std::map<TUInt32, GKSBitmaskPtr> TMaskMap;

    // An id list this long is no table of a 100-font bucket.
    static constexpr TUInt32 kMaxEntryListByteSize = 0x01000000;

    // Stores the mask under the font, replacing an earlier one; a null mask
    // is refused with kInvalidParam.
    TUInt32 AddMask(TUInt32 fontID, const GKSBitmaskPtr& mask);
    void RemoveMask(TUInt32 fontID);
    // The mask, or null.
    GKSBitmaskPtr GetMask(TUInt32 fontID) const;
    // The mask without a reference count, valid while the table holds it.
    const GKSBitmask* FindMask(TUInt32 fontID) const;
    std::set<TUInt32> GetFontIDs() const;
    TUInt32 GetMaskCount() const { return static_cast<TUInt32>(mMasks.size()); }
    // In ascending font id, never a null mask.
    const TMaskMap& GetMasks() const { return mMasks; }
    void Clear() { mMasks.clear(); }

    // Replaces the contents with the file's: kInvalidParam for fewer than 4
    // bytes, kError for a bad id list, kInvalidParam for a missing or cut
    // mask (the masks before it stay), the file's code for an open or read
    // failure. Bytes after the last mask are ignored; a repeated id takes
    // the later mask.
    TUInt32 ReadFromFile(const GFileSystemSpec& path);
    // The same from the file's bytes.
    TUInt32 ReadFromBytes(const std::vector<TByte>& bytes);
    // Writes the whole file with one write, truncating an earlier one.
    TUInt32 WriteToFile(const GFileSystemSpec& path) const;
    // The file's bytes.
    TUInt32 WriteBytes(std::vector<TByte>& bytes) const;

    // One font of a table's file with its mask in place.
    struct SEntry
    {
        TUInt32 fontID = 0;
        SKSBitmaskBytes mask;
    };
    // Checks the file's bytes as ReadFromBytes does, with its codes, and
    // lists the fonts in file order; on failure those before the fault.
    static TUInt32 ReadEntries(const TByte* bytes, size_t size, std::vector<SEntry>& entries);

private:
    TMaskMap mMasks;
};

typedef boost::shared_ptr<GKSMaskTable> GKSMaskTablePtr;
