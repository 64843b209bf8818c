/*
 * Keeps bitmasks in memory as one mask table per codepoint and moves them to and from a bucket
 * folder. Each table has a file of its own, while a separate index file lists the font ids so that
 * they can be had without opening the tables. A full load rebuilds the map from the table files
 * alone and does not consult the index. The static readers work straight on a folder, and
 * verification runs the normal readers over it and drops what they load.
 */
#include "GKSBucket.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKinseekerInternal.h"
#include "GLogger.h"
#include "GStringUtils.h"

using namespace KinseekerInternal;

namespace
{
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
} // namespace

const char* const GKSBucket::kMaskTableFilePrefix = "KSCP-";
const char* const GKSBucket::kIndexFileName = "idx";

GFileSystemSpec GKSBucket::GetMaskTableFileSpec(const GFileSystemSpec& bucketFolder, TUInt32 codepoint)
{
    GFileSystemSpec path = bucketFolder;
    // Codepoint 65 gives "KSCP-65". ReadFromDisk gets the codepoint back by parsing what follows
    // the prefix, so the two must change together.
    path.AppendPathComponent(kMaskTableFilePrefix + GStringUtils::AsciiStringFromUnsignedNumber(codepoint));
    return path;
}

TUInt32 GKSBucket::AddMaskForCodepoint(TUInt32 fontID, TUInt32 codepoint, const GKSBitmaskPtr& mask)
{
    CHK_NULL(kErr, kKinseekerLogId, mask.get(), CoreErrorCodes::kInvalidParam);
    // The reference is to the map's own slot, so assigning a new table below stores it in the map.
    // The null check comes first because this lookup adds a slot for a codepoint not seen before.
    GKSMaskTablePtr& table = mTables[codepoint];
    if (!table)
        table = boost::make_shared<GKSMaskTable>();
    CHK_ERR(kErr, kKinseekerLogId, table->AddMask(fontID, mask));
    return CoreErrorCodes::kSuccess;
}

void GKSBucket::RemoveMasksForFont(TUInt32 fontID)
{
    // A table that loses its last mask stays in the map, so WriteToDisk still writes its file, now
    // with an empty id list, over the masks an earlier write left there.
    for (auto& entry : mTables)
        entry.second->RemoveMask(fontID);
}

GKSMaskTablePtr GKSBucket::GetMaskTableForCodepoint(TUInt32 codepoint) const
{
    // Looked up with find so that asking for an unknown codepoint adds no table. The pointer
    // returned shares the bucket's table, so a change made through it is a change to the bucket.
    const TTableMap::const_iterator found = mTables.find(codepoint);
    return found == mTables.end() ? GKSMaskTablePtr() : found->second;
}

GKSBitmaskPtr GKSBucket::GetMaskForCodepoint(TUInt32 fontID, TUInt32 codepoint) const
{
    const GKSMaskTablePtr table = GetMaskTableForCodepoint(codepoint);
    // Null stands for both cases: no table for the codepoint, or a table without this font.
    return table ? table->GetMask(fontID) : GKSBitmaskPtr();
}

std::set<TUInt32> GKSBucket::GetBucketFontIDs() const
{
    // A font usually appears in several tables; the set keeps its id once, so font 7 under
    // codepoints 65 and 66 gives a single 7.
    std::set<TUInt32> ids;
    for (const auto& entry : mTables)
        for (const auto& mask : entry.second->GetMasks())
            ids.insert(mask.first);
    return ids;
}

TUInt32 GKSBucket::ReadFromDisk(const GFileSystemSpec& bucketFolder)
{
    // The old tables go before anything is read, so after a failure the bucket holds just the
    // tables read up to then, and the caller must go by the code returned.
    mTables.clear();
    std::vector<GFileSystemSpec> entries;
    CHK_ERR(kErr, kKinseekerLogId, GFileSystem::GetFolderContents(bucketFolder, false, entries));
    GLogger& logger = GLogger::GetSharedInstance();
    const std::string prefix = kMaskTableFilePrefix;
    for (const GFileSystemSpec& entry : entries)
    {
        const std::string name = entry.GetLastPathComponent();
        // The index file falls out here because its name lacks the prefix, and so does a directory
        // that happens to bear it.
        if (!GStringUtils::BeginsWith(name, prefix) || GFileSystem::OSDoesDirectoryExist(entry))
            continue;
        const TUInt32 codepoint = GStringUtils::UTF8StringToUInt32(name.substr(prefix.size()));
        if (logger.ShouldLog(kKinseekerLogId, GLogger::kLoggingLevel_Info))
            logger.LogInfo(kKinseekerLogId, "Reading mask table for codepoint %u from bucket %s", codepoint,
                           bucketFolder.GetFullPath().c_str());
        // Filled before it enters the map, so a file that fails to parse leaves no table behind.
        GKSMaskTablePtr table = boost::make_shared<GKSMaskTable>();
        CHK_ERR(kErr, kKinseekerLogId, table->ReadFromFile(entry));
        mTables[codepoint] = table;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBucket::WriteToDisk(const GFileSystemSpec& bucketFolder) const
{
    CHK_ERR(kErr, kKinseekerLogId, GFileSystem::EnsureDirectory(bucketFolder, false));
    GLogger& logger = GLogger::GetSharedInstance();
    for (const auto& entry : mTables)
    {
        if (logger.ShouldLog(kKinseekerLogId, GLogger::kLoggingLevel_Info))
            logger.LogInfo(kKinseekerLogId, "Writing mask table for codepoint %u from bucket %s", entry.first,
                           bucketFolder.GetFullPath().c_str());
        CHK_ERR(kErr, kKinseekerLogId, entry.second->WriteToFile(GetMaskTableFileSpec(bucketFolder, entry.first)));
    }

    // Written after the tables, so a table that fails to write returns before the index is
    // touched. The ids are packed without a header or count: 3 and 260 become 03 00 00 00 04 01 00
    // 00.
    std::vector<TByte> ids;
    for (TUInt32 id : GetBucketFontIDs())
        AppendLE32(ids, id);
    GFileSystemSpec indexPath = bucketFolder;
    indexPath.AppendPathComponent(kIndexFileName);
    GFile file;
    CHK_ERR(kErr, kKinseekerLogId, file.Open(indexPath, GFile::eWrite | GFile::eTruncate | GFile::eBinary));
    CHK_ERR(kErr, kKinseekerLogId, file.Write(ids));
    CHK_ERR(kErr, kKinseekerLogId, file.Close());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBucket::FastGetBucketFontIDs(const GFileSystemSpec& bucketFolder, std::set<TUInt32>& fontIDs)
{
    fontIDs.clear();
    GFileSystemSpec indexPath = bucketFolder;
    indexPath.AppendPathComponent(kIndexFileName);
    // A folder without an index gives success and an empty set, which the code alone does not tell
    // apart from an index with no ids.
    if (!GFileSystem::OSDoesFileExist(indexPath))
        return CoreErrorCodes::kSuccess;
    GFile file;
    CHK_ERR(kErr, kKinseekerLogId, file.Open(indexPath, GFile::eRead | GFile::eBinary));
    std::vector<TByte> bytes;
    CHK_ERR(kErr, kKinseekerLogId, file.Read(bytes));
    CHK_ERR(kErr, kKinseekerLogId, file.Close());
    // Twelve bytes hold three ids; ten are refused before the first is inserted, so the set stays
    // empty.
    CHK_TRUE(kErr, kKinseekerLogId, bytes.size() % 4 == 0, CoreErrorCodes::kError);
    for (size_t at = 0; at < bytes.size(); at += 4)
        fontIDs.insert(ReadLE32(bytes.data() + at));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBucket::ReadCodepointMaskTableFromDisk(const GFileSystemSpec& bucketFolder, TUInt32 codepoint,
                                                  GKSMaskTablePtr& table)
{
    // Reset first, so that success with a null table means the codepoint has no file.
    table.reset();
    // Opened without a look first: a folder swapped away meanwhile reads as
    // a bucket without masks, like one that was never written.
    GFile file;
    const TUInt32 openErr = file.Open(GetMaskTableFileSpec(bucketFolder, codepoint), GFile::eRead | GFile::eBinary);
    if (openErr == GFileSystem::kFileNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kKinseekerLogId, openErr);
    std::vector<TByte> bytes;
    CHK_ERR(kErr, kKinseekerLogId, file.Read(bytes));
    (void)file.Close();
    // The caller's pointer is set before parsing, so a parse failure returns with a table that may
    // hold the masks ahead of the bad one. Go by the code, not by the pointer.
    table = boost::make_shared<GKSMaskTable>();
    CHK_ERR(kErr, kKinseekerLogId, table->ReadFromBytes(bytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBucket::VerifyOnDisk(const GFileSystemSpec& bucketFolder)
{
    // CHK_COND fails when its condition holds, the reverse of CHK_TRUE. The folder is tested
    // before it is listed, as listing a link would show the contents of its target.
    CHK_COND(kErr, kKinseekerLogId, GFileSystem::OSIsSymbolicLink(bucketFolder), GFileSystem::kInvalidPath);
    // Nothing the index writes is a link: a bucket holding one is not ours.
    std::vector<GFileSystemSpec> entries;
    CHK_ERR(kErr, kKinseekerLogId, GFileSystem::GetFolderContents(bucketFolder, false, entries));
    for (const GFileSystemSpec& entry : entries)
        CHK_COND(kErr, kKinseekerLogId, GFileSystem::OSIsSymbolicLink(entry), GFileSystem::kInvalidPath);
    std::set<TUInt32> fontIDs;
    // The ids are not compared with those in the tables; the call is made for its checks on the
    // index file.
    CHK_ERR(kErr, kKinseekerLogId, FastGetBucketFontIDs(bucketFolder, fontIDs));
    // A scratch bucket: loading it parses the table files as a real load would, and it is
    // discarded on return.
    GKSBucket bucket;
    CHK_ERR(kErr, kKinseekerLogId, bucket.ReadFromDisk(bucketFolder));
    return CoreErrorCodes::kSuccess;
}
