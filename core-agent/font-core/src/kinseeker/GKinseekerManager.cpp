/*
 * Turns renderer replies into on-disk buckets of glyph masks and keeps those buckets readable. The
 * base class's thread drives it: a refresh compares stored fonts with wanted ones, a reply goes
 * through LoadBucketForFontID into the single bucket in memory, and FlushCurrentBucket writes that
 * bucket to a temporary folder and swaps it into the index. The bucket, its number and its
 * modified flag are shared under mLock, which methods take again while a caller holds it, so the
 * lock must be re-entrant. A bucket must be flushed before another replaces it, because the flush
 * relies on the stored number.
 */
#include "GKinseekerManager.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <charconv>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileIdentity.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKSBitmask.h"
#include "GKSDiskManager.h"
#include "GMIMEEncoding.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "KinseekerMgr";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kWarn = GLogger::kLoggingLevel_Warning;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// The index folder of older versions, in the vault.
const char* const kObsoleteIndexFolderName = "Typomancy";

// Best effort: a vault path that cannot be read or a failed delete is logged and nothing is
// returned, so a leftover folder cannot keep the manager from starting.
void RemoveObsoleteIndexFolder()
{
    GFileSystemSpec folder;
    const TUInt32 err = GOrchidraConfig::GetVaultDirectory(folder);
    CHK_ERR_LOG(kErr, kLogId, err);
    if (err != 0)
        return;
    folder.AppendPathComponent(kObsoleteIndexFolderName);
    if (GFileSystem::OSDoesDirectoryExist(folder))
        CHK_ERR_LOG(kWarn, kLogId, GFileSystem::OSDeleteDirectory(folder, true));
}

// Accepts a whole decimal number and nothing else. from_chars stops at the first character it
// cannot use, so "12a" parses as 12 but ends short of the text and is refused; an empty text, a
// sign, a leading space and a number too large for TUInt32 are refused too. CHK_COND returns its
// error when the condition is true. Callers must not use value after an error, since "12a" has
// already put 12 in it.
TUInt32 ReadUnsigned(const std::string& text, TUInt32& value)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    CHK_COND(kErr, kLogId, text.empty() || parsed.ec != std::errc() || parsed.ptr != end,
             CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}

// The first item of the key's value as a tree: kNullPointer when the key is
// missing or the tree is absent.
TUInt32 GetFirstTree(const GKVTree& tree, const std::string& key, GValue::TreePtr& out)
{
    // Cleared first, so that a failure cannot leave a tree from an earlier call in the caller's
    // pointer.
    out.reset();
    const GValue* value = tree.GetValuePtrForKey(key);
    CHK_NULL(kDebug, kLogId, value, CoreErrorCodes::kNullPointer);
    CHK_ERR(kErr, kLogId, value->GetKVTreeValuePtr(out, 0));
    CHK_NULL(kErr, kLogId, out.get(), CoreErrorCodes::kNullPointer);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetCodepointTreeForFontID(const GValue::TreePtr& responseData, TUInt32 fontID, GValue::TreePtr& codepoints)
{
    codepoints.reset();
    CHK_NULL(kErr, kLogId, responseData.get(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId,
            GetFirstTree(*responseData, GStringUtils::AsciiStringFromUnsignedNumber(fontID), codepoints));
    return CoreErrorCodes::kSuccess;
}

// Reads one glyph: the codepoint's text value is Base64-decoded and the bytes are parsed into a
// bitmap. The result goes into mask only after the last step succeeded, so on any error the caller
// holds a null mask and never a half-read one.
TUInt32 GetBitmaskForCodepoint(const GValue::TreePtr& codepoints, TUInt32 codepoint, GKSBitmaskPtr& mask)
{
    mask.reset();
    CHK_NULL(kErr, kLogId, codepoints.get(), CoreErrorCodes::kInvalidParam);
    const GValue* value = codepoints->GetValuePtrForKey(GStringUtils::AsciiStringFromUnsignedNumber(codepoint));
    CHK_NULL(kErr, kLogId, value, CoreErrorCodes::kNullPointer);
    std::string text;
    CHK_ERR(kErr, kLogId, value->GetUTF8StringValue(text, 0));
    std::vector<TByte> bytes;
    CHK_ERR(kErr, kLogId, GMIMEEncoding::Base64Decode(text, bytes));
    GKSBitmaskPtr read(new GKSBitmask(0, 0));
    size_t offset = 0;
    CHK_ERR(kErr, kLogId, read->ReadBytes(bytes, offset));
    mask = read;
    return CoreErrorCodes::kSuccess;
}

// The file system (or kernel) cannot exchange.
bool ExchangeUnsupported(int error)
{
    // On Linux, renameat2 reports EINVAL for a flag the file system does not support and ENOSYS
    // when the kernel lacks the call. Other errors are real failures and must not lead to the
    // two-step fallback in SwapInBucketFolder.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

void DeleteFolderIfAny(const GFileSystemSpec& folder)
{
    // An empty path is a temporary folder that was never created, and a missing folder is one that
    // a rename has already moved away. Both are normal here, so callers can clean up without
    // tracking how far they got.
    if (!folder.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(folder))
        CHK_ERR_LOG(kWarn, kLogId, GFileSystem::OSDeleteDirectory(folder, true));
}

// What the bucket folder and each of its entries are on disk now: a change
// of any file, in place or by a swap, gives another text.
std::string BucketSignature(const GFileSystemSpec& folder)
{
    // The text is the folder's identity followed by name=identity pairs: folder F with entries b
    // (2) and a (1) gives "F|a=1|b=2".
    std::string signature = GFileIdentity::Of(folder.GetFullPath()).ToString();
    std::vector<GFileSystemSpec> entries;
    // An empty signature means the folder could not be listed. VerifyStoredData never takes it as
    // a match, so such a bucket is read again each time.
    if (GFileSystem::GetFolderContents(folder, false, entries) != 0)
        return std::string();
    // Sorted so that the same files give the same text in whatever order the folder lists them.
    std::sort(entries.begin(), entries.end());
    for (const GFileSystemSpec& entry : entries)
        signature += "|" + entry.GetLastPathComponent() + "=" + GFileIdentity::Of(entry.GetFullPath()).ToString();
    return signature;
}
}  // namespace

GKinseekerManager& GKinseekerManager::GetSharedInstance()
{
    return GSingleton<GKinseekerManager>::GetSharedInstance();
}

GKinseekerManager::GKinseekerManager()
{
    // Assigned in the body because the member belongs to the base class, whose constructor has
    // already set it to the preview hint.
    mAcquireAssetHint = kAcquireAssetHint_Kinseeker;
    for (TUInt32 c = 'A'; c <= 'Z'; ++c)
        mCodepoints.insert(c);
    for (TUInt32 c = 'a'; c <= 'z'; ++c)
        mCodepoints.insert(c);
    for (TUInt32 c = '0'; c <= '9'; ++c)
        mCodepoints.insert(c);
}

GKinseekerManager::~GKinseekerManager() = default;

TUInt32 GKinseekerManager::Start()
{
    // Runs even when indexing is switched off, because the IsEnabled test is inside the base
    // Start.
    RemoveObsoleteIndexFolder();
    CHK_ERR(kErr, kLogId, GLimnographManager::Start());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::GetNumFontsToRender(TUInt32& fontsPerPass)
{
    // Read into a local, so that fontsPerPass keeps its value when the setting cannot be read.
    unsigned int count = 0;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetKinseekerNumFontsToRender(count));
    fontsPerPass = count;
    return CoreErrorCodes::kSuccess;
}

bool GKinseekerManager::IsEnabled() const
{
    // Starts as true and is returned as it stands when the switch cannot be read, so the read's
    // failure does not itself turn indexing off.
    bool enabled = true;
    if (GOrchidraConfig::GetIsKinseekerEnabled(enabled) != 0)
        return enabled;
    if (!enabled)
        return false;
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    const TUInt32 err = GOrchidraConfig::GetProductMode(mode);
    CHK_ERR_LOG(kErr, kLogId, err);
    // A product mode that cannot be read counts as not being a thin client: the error is logged
    // and indexing stays on.
    return err != 0 || mode != GOrchidraConfig::eThinClient;
}

const GKSDiskManager& GKinseekerManager::GetKinseekerDiskManager() const
{
    return GKSDiskManager::GetSharedInstance();
}

TUInt32 GKinseekerManager::InitializeRendererConnection()
{
    // A connection can be set up once per run. Stop resets the pointer, which lets a later Start
    // create a new one.
    CHK_COND(kErr, kLogId, mRendererConnection != nullptr, CoreErrorCodes::kAlreadyInitialized);
    mRendererConnection = CreateRendererConnection();
    CHK_ERR(kErr, kLogId, mRendererConnection->InitConnectionForKinseeker());
    return CoreErrorCodes::kSuccess;
}

std::string GKinseekerManager::GetProcessingThreadName() const
{
    return "Kinseeker";
}

std::vector<std::string> GKinseekerManager::GetCustomRendererArguments() const
{
    return {GenerateCommandString(GLimnographConstants::GetGenerateGlyphsCLICommand())};
}

std::string GKinseekerManager::GetProgressNotificationName() const
{
    return GOrchidraFacadeConstants::GetNotificationName_KinseekerIndexing();
}

TUInt32 GKinseekerManager::GetBucketNumberForFont(TUInt32 fontID) const
{
    return GetKinseekerDiskManager().GetBucketNumberForFont(fontID);
}

// ---- Requests and replies ----

TUInt32 GKinseekerManager::SendRenderCommand(const std::vector<TUInt32>& fontIDs, GKVTree& reply)
{
    // The local copy shares ownership, so the connector outlives the request even if the member is
    // reset meanwhile.
    const std::shared_ptr<GLimnographConnector> connection = mRendererConnection;
    CHK_NULL(kErr, kLogId, connection.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, kLogId, connection->SendKinseekerRenderCommand(fontIDs, GetCodepoints(), reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::ProcessRendererReply(const GKVTree& reply)
{
    const TUInt32 replyErr = GetRendererReplyError(reply);
    if (replyErr != 0)
    {
        // An error sent by the renderer is logged but not passed on, and no bucket is touched, so
        // the fonts of this request stay unindexed. A timeout is logged at debug level only, other
        // errors as warnings.
        CHK_ERR_LOG(replyErr == GTimedWaitable::kWaitTimedOutErr ? kDebug : kWarn, kLogId, replyErr);
        return CoreErrorCodes::kSuccess;
    }
    const GValue* masks = reply.GetValuePtrForKey(GLimnographConstants::GetRenderResponseDataKey());
    // A reply without masks is valid and changes nothing.
    if (masks == nullptr || masks->GetCount() == 0)
        return CoreErrorCodes::kSuccess;
    GValue::TreePtr responseData;
    CHK_ERR(kErr, kLogId, masks->GetKVTreeValuePtr(responseData, 0));
    CHK_NULL(kErr, kLogId, responseData.get(), CoreErrorCodes::kNullPointer);

    std::vector<std::string> keys;
    responseData->GetKeys(keys);
    // All font keys are parsed before any bucket is loaded, so one malformed key rejects the reply
    // while the index is still unchanged.
    std::set<TUInt32> fontIDs;
    for (const std::string& key : keys)
    {
        TUInt32 fontID = 0;
        CHK_ERR(kErr, kLogId, ReadUnsigned(key, fontID));
        fontIDs.insert(fontID);
    }
    for (TUInt32 fontID : fontIDs)
    {
        // The lock is taken per font, not for the whole reply, which lets other threads in between
        // fonts. One of them may flush and so drop the bucket, which is why the bucket is
        // requested again for each font and then used under this same lock.
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        CHK_ERR(kErr, kLogId, LoadBucketForFontID(fontID));
        GValue::TreePtr codepoints;
        CHK_ERR(kErr, kLogId, GetCodepointTreeForFontID(responseData, fontID, codepoints));
        std::vector<std::string> codepointKeys;
        codepoints->GetKeys(codepointKeys);
        if (codepointKeys.empty())
        {
            // Indexed without glyphs, so that it is not rendered again.
            CHK_ERR(kErr, kLogId,
                    mCurrentBucket->AddMaskForCodepoint(fontID, GLimnographConstants::GetIllegalCodepoint(),
                                                        GKSBitmaskPtr(new GKSBitmask(0, 0))));
        }
        for (const std::string& key : codepointKeys)
        {
            TUInt32 codepoint = 0;
            CHK_ERR(kErr, kLogId, ReadUnsigned(key, codepoint));
            GKSBitmaskPtr mask;
            CHK_ERR(kErr, kLogId, GetBitmaskForCodepoint(codepoints, codepoint, mask));
            CHK_ERR(kErr, kLogId, mCurrentBucket->AddMaskForCodepoint(fontID, codepoint, mask));
        }
        // Only marks the bucket. It reaches disk when a font of another bucket is loaded or at the
        // next FlushCurrentBucket, so several fonts of one bucket can share a single write.
        mCurrentBucketModified = true;
    }
    return CoreErrorCodes::kSuccess;
}

// ---- Buckets ----

TUInt32 GKinseekerManager::GetRenderableFontIDs(TFontIDs& fontIDs) const
{
    fontIDs.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetIndexableFontsForKinseeker(db, fontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::GetAllBucketFontIDs(TFontIDs& fontIDs)
{
    // The lock is held from the flush to the last bucket read, so the list cannot miss masks added
    // in between. Fonts are added to fontIDs without clearing it first; RefreshFonts passes an
    // empty set.
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // Masks stored in memory count as indexed.
    CHK_ERR(kErr, kLogId, FlushCurrentBucket());
    std::vector<GFileSystemSpec> buckets;
    CHK_ERR(kErr, kLogId, GetKinseekerDiskManager().GetAllBucketSpecs(buckets));
    for (const GFileSystemSpec& bucket : buckets)
    {
        std::set<TUInt32> bucketFonts;
        const TUInt32 err = GKSBucket::FastGetBucketFontIDs(bucket, bucketFonts);
        if (err != 0)
        {
            // Its fonts are not listed, so this refresh renders them again.
            DiscardUnreadableBucket(bucket, err);
            continue;
        }
        fontIDs.insert(bucketFonts.begin(), bucketFonts.end());
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::VerifyStoredData()
{
    std::vector<GFileSystemSpec> buckets;
    CHK_ERR(kErr, kLogId, GetKinseekerDiskManager().GetAllBucketSpecs(buckets));
    // Collects the buckets confirmed in this run and replaces the old map at the end, so entries
    // for folders that are gone or were discarded drop out. A run cut short by a stop leaves the
    // old map as it was.
    std::map<std::string, std::string> seen;
    for (const GFileSystemSpec& bucket : buckets)
    {
        if (ThreadShouldStop())
            return CoreErrorCodes::kSuccess;
        // Held per bucket, so that no flush swaps the folder while it is read.
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        // Taken before the bucket is read: a file that changes during the read then differs from
        // the recorded text, and the next run reads the bucket again.
        const std::string signature = BucketSignature(bucket);
        const auto known = mVerifiedBuckets.find(bucket.GetFullPath());
        if (known != mVerifiedBuckets.end() && known->second == signature && !signature.empty())
        {
            seen.insert(*known);
            continue;
        }
        const TUInt32 err = GKSBucket::VerifyOnDisk(bucket);
        if (err != 0)
            DiscardUnreadableBucket(bucket, err);
        else
            seen[bucket.GetFullPath()] = signature;
    }
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    mVerifiedBuckets.swap(seen);
    return CoreErrorCodes::kSuccess;
}

// Shared by the refresh, the verification and the bucket load. It returns nothing because the
// callers go on without the bucket whatever happens to the folder.
void GKinseekerManager::DiscardUnreadableBucket(const GFileSystemSpec& bucketFolder, TUInt32 err)
{
    GLogger::GetSharedInstance().LogError(kLogId, "Deleting unreadable bucket %s (err = 0x%08X)",
                                          bucketFolder.GetFullPath().c_str(), err);
    // Out of the index in one rename before it is emptied: a search meets
    // the bucket whole or no bucket, never one half deleted.
    GFileSystemSpec asideFolder;
    // Failure to create the temporary folder and failure to move the bucket into it are handled
    // alike, through moveErr, by the delete in place.
    TUInt32 moveErr = CreateTempDirectory(asideFolder);
    if (moveErr == 0)
    {
        GFileSystemSpec aside(asideFolder);
        aside.AppendPathComponent(bucketFolder.GetLastPathComponent());
        moveErr = AtomicMoveDirectory(bucketFolder, aside);
    }
    if (moveErr != 0)
        CHK_ERR_LOG(kErr, kLogId, GFileSystem::OSDeleteDirectory(bucketFolder, true));
    DeleteFolderIfAny(asideFolder);
    GScopedLock lock(mLock, true, nullptr);
    // ProcessRendering picks this flag up under the same lock and runs RefreshFonts, which finds
    // the lost fonts missing from the buckets and lists them for rendering.
    mRefreshAfterTurn = true;
}

// Makes mCurrentBucket the bucket that holds this font. It returns at once when that bucket is
// already loaded; the null test is needed because a flush drops the bucket but leaves its number
// behind.
TUInt32 GKinseekerManager::LoadBucketForFontID(TUInt32 fontID)
{
    const TUInt32 bucketNumber = GetBucketNumberForFont(fontID);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    if (mCurrentBucket && bucketNumber == mCurrentBucketNumber)
        return CoreErrorCodes::kSuccess;
    // Must come before the number changes. With bucket 2 modified and bucket 3 requested, the
    // flush still writes to folder 2; if it fails, bucket 2 stays in memory, still marked as
    // modified.
    CHK_ERR(kErr, kLogId, FlushCurrentBucket());
    GFileSystemSpec folder;
    CHK_ERR(kErr, kLogId, GetKinseekerDiskManager().GetBucketFolderSpec(bucketNumber, folder));
    GKSBucketPtr bucket(new GKSBucket());
    // A link in the bucket's place is read as no bucket; the flush puts a
    // folder of ours there and removes the link, never what it points to.
    if (!GFileSystem::OSIsSymbolicLink(folder) && GFileSystem::OSDoesDirectoryExist(folder))
    {
        const TUInt32 err = bucket->ReadFromDisk(folder);
        if (err != 0)
        {
            DiscardUnreadableBucket(folder, err);
            // A failed read may have filled part of the bucket, so it is emptied and the fonts
            // start afresh.
            bucket->Clear();
        }
    }
    mCurrentBucket = bucket;
    mCurrentBucketNumber = bucketNumber;
    // Nothing has been added yet, so a bucket that is loaded or newly created but never changed is
    // not written.
    mCurrentBucketModified = false;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::RemoveDeletedFontData(TUInt32 fontID)
{
    // The caller must hold mLock, as RemoveDeletedFonts does. LoadBucketForFontID gives up its own
    // hold when it returns, and without the outer one another thread could flush and drop the
    // bucket before the lines below use it.
    CHK_ERR(kErr, kLogId, LoadBucketForFontID(fontID));
    CHK_NULL(kErr, kLogId, mCurrentBucket.get(), CoreErrorCodes::kNullPointer);
    mCurrentBucket->RemoveMasksForFont(fontID);
    mCurrentBucketModified = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKinseekerManager::FlushCurrentBucket()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // With nothing to write, a flush still lets the bucket go, so after any successful flush
    // mCurrentBucket is null and must be loaded again before use.
    if (!mCurrentBucketModified || !mCurrentBucket)
    {
        mCurrentBucketModified = false;
        ReleaseWrittenBucket();
        return CoreErrorCodes::kSuccess;
    }
    GFileSystemSpec written;
    // The check macros return from the function they stand in. Inside the lambda they leave only
    // the lambda, so the temporary folder below is removed after a failure too.
    const TUInt32 result = [&]() -> TUInt32 {
        CHK_ERR(kErr, kLogId, CreateTempDirectory(written));
        CHK_ERR(kErr, kLogId, mCurrentBucket->WriteToDisk(written));
        GFileSystemSpec bucketFolder;
        CHK_ERR(kErr, kLogId, GetKinseekerDiskManager().GetBucketFolderSpec(mCurrentBucketNumber, bucketFolder));
        CHK_ERR(kErr, kLogId, SwapInBucketFolder(written, bucketFolder));
        return CoreErrorCodes::kSuccess;
    }();
    // After a failed write the bucket and its modified flag are kept, so the masks are not lost
    // and the next flush tries again.
    if (result == 0)
    {
        mCurrentBucketModified = false;
        ReleaseWrittenBucket();
    }
    // After an exchange the temporary folder holds the old bucket.
    DeleteFolderIfAny(written);
    return result;
}

void GKinseekerManager::ReleaseWrittenBucket()
{
    // The search reads the index from disk, and the next use of this
    // bucket reads it again: kept, a run's last bucket would stay with the
    // idle agent (the thread hands what it freed back after its turn).
    mCurrentBucket.reset();
}

TUInt32 GKinseekerManager::SwapInBucketFolder(const GFileSystemSpec& written, const GFileSystemSpec& bucketFolder)
{
    if (!GFileSystem::OSDoesDirectoryExist(bucketFolder))
    {
        // First write of this bucket: rename does not create missing parent folders, so the index
        // folder has to exist before the move.
        GFileSystemSpec parent(bucketFolder);
        parent.RemoveLastPathComponent();
        CHK_ERR(kErr, kLogId, GFileSystem::EnsureDirectory(parent));
        CHK_ERR(kErr, kLogId, AtomicMoveDirectory(written, bucketFolder));
        return CoreErrorCodes::kSuccess;
    }
    if (ExchangeFolders(written, bucketFolder) == 0)
        return CoreErrorCodes::kSuccess;
    // Copied at once, because later library calls, logging included, may overwrite errno.
    const int exchangeErrno = errno;
    if (!ExchangeUnsupported(exchangeErrno))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Error exchanging directories, errno = %d", exchangeErrno);
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kError);
    }
    // No exchange here: the old bucket moves aside, and back when the new
    // one cannot take its place, so its fonts stay searchable.
    GFileSystemSpec asideFolder;
    CHK_ERR(kErr, kLogId, CreateTempDirectory(asideFolder));
    GFileSystemSpec aside(asideFolder);
    aside.AppendPathComponent(bucketFolder.GetLastPathComponent());
    // Old folder aside, then new folder in: between these two renames the bucket is briefly
    // absent, which the exchange above avoids. If the first move fails, nothing has changed and
    // the second is not tried.
    TUInt32 err = AtomicMoveDirectory(bucketFolder, aside);
    if (err == 0)
    {
        err = AtomicMoveDirectory(written, bucketFolder);
        if (err != 0)
            CHK_ERR_LOG(kErr, kLogId, AtomicMoveDirectory(aside, bucketFolder));
    }
    // Holds the old bucket after a successful swap, nothing otherwise.
    DeleteFolderIfAny(asideFolder);
    CHK_ERR(kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

int GKinseekerManager::ExchangeFolders(const GFileSystemSpec& a, const GFileSystemSpec& b)
{
    // AT_FDCWD resolves relative paths against the working directory and has no effect on absolute
    // ones. Both folders must exist, which is why SwapInBucketFolder handles a missing bucket
    // first.
    return ::renameat2(AT_FDCWD, a.GetFullPath().c_str(), AT_FDCWD, b.GetFullPath().c_str(), RENAME_EXCHANGE);
}

TUInt32 GKinseekerManager::AtomicMoveDirectory(const GFileSystemSpec& source, const GFileSystemSpec& destination)
{
    // rename reports success without doing anything when both paths are the same, so that case is
    // refused explicitly.
    CHK_COND(kErr, kLogId, source.GetFullPath() == destination.GetFullPath(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, GFileSystem::OSDoesDirectoryExist(source), GFileSystem::kDirectoryNotFound);
    // rename replaces an empty destination folder but fails on one with content, and it cannot
    // cross file systems. Callers therefore clear the destination first and keep their temporary
    // folders in the vault.
    const int result = ::rename(source.GetFullPath().c_str(), destination.GetFullPath().c_str());
    if (result != 0)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Error moving directory, err = %d, errno = %d", result, errno);
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kError);
    }
    return CoreErrorCodes::kSuccess;
}

// ---- The disabler ----

GScopedKinseekerIndexingDisabler::GScopedKinseekerIndexingDisabler(bool disableNow)
    : GScopedLimnographDisabler(GKinseekerManager::GetSharedInstance(), disableNow)
{
}
