#pragma once

// GKSBucket: the masks of up to 100 consecutive font ids, one mask table per
// character, and its folder "KSB-<n>" (GKSDiskManager.h).
//
// Folder form: one file "KSCP-<codepoint>" per character (GKSMaskTable.h)
// and the index file "idx", the bucket's font ids as 4-byte little-endian
// numbers, ascending, nothing else. A font the renderer drew no glyph of is
// kept under codepoint 0xFFFF with a 0 x 0 mask, so that it counts as
// indexed; readers accept 0 x 0 masks in any table.
//
// WriteToDisk writes in place (tables first, "idx" last) and deletes
// nothing: a caller that must not leave a half-written bucket writes into a
// fresh folder and swaps it in. Failures are logged under "Kinseeker" and
// returned; a bucket keeps what was read before a failure. No lock: a
// bucket belongs to one thread at a time.

#include <map>
#include <set>

#include <boost/shared_ptr.hpp>

#include "GKSMaskTable.h"
#include "GTypes.h"

class GFileSystemSpec;

class GKSBucket
{
public:
    typedef std::map<TUInt32, GKSMaskTablePtr> TTableMap;

    // The prefix of a mask-table file's name and the index file's name.
    static const char* const kMaskTableFilePrefix;
    static const char* const kIndexFileName;

    // Adds the mask to the codepoint's table, made when missing; a null mask
    // is refused with kInvalidParam before any table is made.
    TUInt32 AddMaskForCodepoint(TUInt32 fontID, TUInt32 codepoint, const GKSBitmaskPtr& mask);
    // Removes the font from every table; emptied tables stay.
    void RemoveMasksForFont(TUInt32 fontID);
    // The table, or null.
    GKSMaskTablePtr GetMaskTableForCodepoint(TUInt32 codepoint) const;
    // The mask, or null when the table or the mask is missing.
    GKSBitmaskPtr GetMaskForCodepoint(TUInt32 fontID, TUInt32 codepoint) const;
    // The fonts of every table.
    std::set<TUInt32> GetBucketFontIDs() const;
    // In ascending codepoint, never a null table.
    const TTableMap& GetMaskTables() const { return mTables; }
    void Clear() { mTables.clear(); }

    // Replaces the contents with every "KSCP-" file of the folder (other
    // entries, "idx" and subfolders skipped); the first table that fails
    // ends the reading with its code. A missing folder gives
    // GFileSystem::kDirectoryNotFound.
    TUInt32 ReadFromDisk(const GFileSystemSpec& bucketFolder);
    // Creates the folder when missing (not its parents), writes every table
    // and then "idx"; the first failure is returned and nothing after it is
    // written.
    TUInt32 WriteToDisk(const GFileSystemSpec& bucketFolder) const;

    // The bucket's fonts from "idx" alone: none, and success, without the
    // file; kError for a size that is not a multiple of 4.
    static TUInt32 FastGetBucketFontIDs(const GFileSystemSpec& bucketFolder, std::set<TUInt32>& fontIDs);
    // The one table of the codepoint: null, and success, without its file;
    // on a read failure table holds what was read before it.
    static TUInt32 ReadCodepointMaskTableFromDisk(const GFileSystemSpec& bucketFolder, TUInt32 codepoint,
                                                  GKSMaskTablePtr& table);
    // Whether the folder on disk reads as a whole bucket: its "idx" and
    // every mask table. 0, or the first failure; a link in the folder's
    // place or among its entries gives GFileSystem::kInvalidPath.
    static TUInt32 VerifyOnDisk(const GFileSystemSpec& bucketFolder);
    // The path of the codepoint's table in the folder.
    static GFileSystemSpec GetMaskTableFileSpec(const GFileSystemSpec& bucketFolder, TUInt32 codepoint);

private:
    TTableMap mTables;
};

typedef boost::shared_ptr<GKSBucket> GKSBucketPtr;
