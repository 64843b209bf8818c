// The font upload pipeline: fonts are announced to the server in batches,
// the files it lacks go to the upload URLs it answers, the uploaded fonts
// are sent with their metadata, and the library's and set's font links are
// marked uploaded. What outlasts one call is only the database's flags and
// the server's state: pending rows are sent again by the next replication.

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GExponentialBackoff.h"
#include "GFontServerConstants.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GUploadCallback.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kWarning = GLogger::kLoggingLevel_Warning;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// The level a code is logged at: nobody logged in, a stop or a pause and
// a retry request are expected states of an upload, not faults.
GLogger::LoggingLevel LevelOf(TUInt32 err)
{
    if (err == GOrchidraServerFacade::kNotLoggedIn)
        return GLogger::kLoggingLevel_Info;
    if (err == CoreErrorCodes::kStopped || err == GFontServerReplicationManager::kPaused)
        return kDebug;
    if (err == GFontServerProxy::kRetryFileUploads)
        return kWarning;
    return kError;
}

GLogger& Logger()
{
    return GLogger::GetSharedInstance();
}

// The stop request of the task; replication's own uploads also wait out a
// pause held by a user's change (kPaused).
TUInt32 CheckStopping(bool fromReplication)
{
    // Returns kPaused as well as a stop, so a replication run gives way to a user's change. A
    // user's own run has paused replication itself and only listens for the stop.
    if (fromReplication)
        return GFontServerReplicationManager::GetSharedInstance().CheckTaskThreadStoppingOrPaused();
    return GBroadcastHelpers::CheckTaskThreadStopping();
}

void PostProgress(TUInt32 step, TUInt32 stepCount)
{
    GBroadcastHelpers::PostReplicationProgressNotification(GBroadcastHelpers::kReplicationMode_FontServer, 0,
                                                           GFontManagerConstants::GetProgressMsg_UploadingFontsString(),
                                                           step, stepCount);
}

// The record of an identifier, or an empty one (local font id 0) for an
// identifier the server answered without being asked.
GFontMetadata RecordFor(const GRestFontServerProxy::TFontMetadataMap& fonts, const std::string& identifier)
{
    const auto found = fonts.find(identifier);
    if (found == fonts.end())
    {
        Logger().Log(kLogId, kDebug, "missing font with identifier %s", identifier.c_str());
        GFontMetadata empty;
        Logger().Log(kLogId, kDebug, "zero ID for font with identifier %s", identifier.c_str());
        return empty;
    }
    // A record that is found but carries local id 0 is logged and still returned, so the caller's
    // batch keeps one entry for each identifier.
    if (found->second.fontID.get() == 0)
        Logger().Log(kLogId, kDebug, "zero ID for font with identifier %s", identifier.c_str());
    return found->second;
}

// One call of AddFonts: the font map walked by a cursor, the fonts whose
// upload URL is pending, and the fonts to be announced again (their URLs
// forgotten after a retry request) ahead of the cursor.
class GFontUploadRun
{
public:
    // Copies the font map and both batch limits, so later changes to the collection do not reach a
    // run in progress. The proxy is held by reference and must outlive the run.
    GFontUploadRun(GRestFontServerProxy& proxy, bool fromReplication, TUInt32 workgroupID, const GUuid& libraryUuid,
                   TUInt32 setID, const GUuid& setUuid, const GFontMetadataCollection& collection)
        : mProxy(proxy),
          mFromReplication(fromReplication),
          mWorkgroupID(workgroupID),
          mLibraryUuid(libraryUuid),
          mSetID(setID),
          mSetUuid(setUuid),
          mFonts(collection.GetFontMetadataMap()),
          mCursor(mFonts.begin()),
          mBatchSize(proxy.GetMaxInitialFontAddBatchSize()),
          mMaxRetries(proxy.GetMaxAddFontsRetries())
    {
    }

    bool IsEmpty() const { return mFonts.empty(); }
    TUInt32 GetFontCount() const { return static_cast<TUInt32>(mFonts.size()); }

    // The passes until every font is dealt with or a step fails; fonts given
    // up after the retries make the result CoreErrorCodes::kError.
    TUInt32 Run()
    {
        // Each pass announces one batch and uploads files once enough URLs have gathered. Retry
        // requests are handled between passes, so a pass starts with mPending and mAskAgain
        // already settled.
        while (!IsDone())
        {
            TakeRetryRequest();
            // Tested again because giving up the last failing fonts can empty all the lists; a
            // further pass would announce an empty batch.
            if (IsDone())
                break;
            const TUInt32 err = RunPass();
            CHK_ERR(LevelOf(err), kLogId, err);
        }
        // Reached only when the map is used up, so the error does not stop the other fonts from
        // being sent and marked first.
        if (!mGivenUp.empty())
            CHK_FAIL(kError, kLogId, CoreErrorCodes::kError);
        return CoreErrorCodes::kSuccess;
    }

private:
    // A cursor at the end is not enough: fonts before it may still hold an unused URL or wait to
    // be announced again.
    bool IsDone() const { return mCursor == mFonts.end() && mPending.empty() && mAskAgain.empty(); }

    // Fonts before the cursor whose upload is no longer waiting (an upload
    // the server offered unasked is waiting too, hence the floor).
    TUInt32 CountDealtWith() const
    {
        // Signed, so that the floor below can work: with the cursor at 2 and 3 uploads waiting the
        // difference is -1 and becomes 0, where unsigned arithmetic would wrap to a huge count. In
        // the plain case, cursor at 10 and 3 waiting, 7 fonts are dealt with.
        const long long waiting = static_cast<long long>(mPending.size() + mAskAgain.size());
        const long long dealtWith = std::distance(mFonts.begin(), mCursor) - waiting;
        return static_cast<TUInt32>(std::max(0LL, dealtWith));
    }

    // After a pass that asked for a retry: with no progress for too long the
    // fonts still failing are given up; the pending fonts are announced
    // again so that the server hands out fresh URLs.
    void TakeRetryRequest()
    {
        const TUInt32 dealtWith = CountDealtWith();
        // A pass without a retry request ends the row of failures: the count starts over and the
        // current state becomes the mark that later progress is measured against.
        if (!mNeedsRetry)
        {
            mRetryCount = 0;
            mLastDealtWith = dealtWith;
            return;
        }
        mNeedsRetry = false;
        // Progress means the count has moved since the last mark, through fonts uploaded, rejected
        // or already held by the server. Passes that get something through therefore never use up
        // the retries.
        if (dealtWith != mLastDealtWith)
        {
            Logger().Log(kLogId, kDebug, "Retry requested, but resetting retry count due to progress being made");
            mRetryCount = 0;
        }
        else if (mRetryCount < mMaxRetries)
        {
            ++mRetryCount;
        }
        else
        {
            Logger().Log(kLogId, kError, "Failed to upload font files after %u retries", mRetryCount);
            // Logs the failure and goes on, since the fonts still waiting must be announced again
            // below.
            CHK_FAIL_LOG(kError, kLogId, CoreErrorCodes::kError);
            // The rest of the map still goes; these stay unmarked for the
            // next replication.
            for (const std::string& identifier : mFailed)
                if (mPending.erase(identifier) != 0)
                    mGivenUp.insert(identifier);
            // The fonts that remain get a full set of retries, as the ones that blocked them are
            // out of the lists.
            mRetryCount = 0;
        }
        // Cleared on every retry request, so that giving up touches only the fonts that failed
        // since the previous one and not a font that failed once long ago.
        mFailed.clear();
        Logger().Log(kLogId, kWarning, "Need to retry %d font uploads", static_cast<int>(mPending.size()));
        for (const auto& pending : mPending)
            mAskAgain.push_back(pending.first);
        // Must come before the count below: fonts in both mPending and mAskAgain would be
        // subtracted twice.
        mPending.clear();
        // Moving fonts from mPending to mAskAgain leaves the count as it was, but giving fonts up
        // raises it. Taking the mark afresh keeps that rise from passing for progress at the next
        // request.
        mLastDealtWith = CountDealtWith();
    }

    // Fonts announced again first, then the next fonts of the map.
    GRestFontServerProxy::TFontMetadataMap NextBatch()
    {
        // With a batch size of 50 and 60 fonts to announce again, the first batch takes 50 of them
        // and the second the other 10 plus 40 new ones from the map.
        GRestFontServerProxy::TFontMetadataMap batch;
        size_t taken = 0;
        while (taken < mAskAgain.size() && batch.size() < mBatchSize)
        {
            const std::string& identifier = mAskAgain[taken++];
            const auto found = mFonts.find(identifier);
            // An identifier the server offered unasked has no entry in the map. It gets a record
            // holding just the identifier, which is all the announcement needs.
            if (found != mFonts.end())
                batch.insert(*found);
            else
                batch[identifier].font_identifier = identifier;
        }
        // Drops just the entries taken; the rest keep their order and lead the next batch.
        mAskAgain.erase(mAskAgain.begin(), mAskAgain.begin() + static_cast<std::ptrdiff_t>(taken));
        for (; mCursor != mFonts.end() && batch.size() < mBatchSize; ++mCursor)
            batch.insert(*mCursor);
        return batch;
    }

    TUInt32 RunPass()
    {
        // Counted before NextBatch, which takes fonts out of mAskAgain and moves the cursor. Until
        // their URLs are stored in mPending, those fonts would look dealt with.
        const TUInt32 dealtWith = CountDealtWith();
        Logger().Log(kLogId, GLogger::kLoggingLevel_Info,
                     "Number of fonts remaining to upload: %d, into library: %u / %s, and set: %u / %s",
                     static_cast<int>(GetFontCount() - dealtWith), mWorkgroupID, mLibraryUuid.GetString().c_str(),
                     mSetID, mSetUuid.GetString().c_str());
        PostProgress(dealtWith, GetFontCount());

        const GRestFontServerProxy::TFontMetadataMap batch = NextBatch();
        GRestFontServerProxy::TUploadURLMap batchURLs;
        GRestFontServerProxy::TIdentifierSet added;
        const TUInt32 err =
            mProxy.ProcessInitialFontsRequest(batch, mWorkgroupID, mLibraryUuid, mSetID, mSetUuid, batchURLs, added);
        CHK_ERR(LevelOf(err), kLogId, err);
        if (!added.empty())
            Logger().Log(kLogId, kDebug, "Successfully added %d existing fonts to the server",
                         static_cast<int>(added.size()));
        // A font announced again comes back with a new URL, which has to replace any older one.
        // Fonts the server refused here get no URL and are in no list, so they count as dealt
        // with.
        for (const auto& url : batchURLs)
            mPending.insert_or_assign(url.first, url.second);

        GRestFontServerProxy::TIdentifierSet uploaded;
        GRestFontServerProxy::TIdentifierSet rejected;
        // Worked out after NextBatch, so the pass that takes the last font already counts as the
        // last one and uploads a batch that is not full.
        const bool isMapUsedUp = mCursor == mFonts.end() && mAskAgain.empty();
        // Gets the whole map and not just this batch, because mPending may hold fonts announced in
        // earlier passes. Failing identifiers are added to mFailed, which keeps them across calls
        // until a retry request is handled.
        CHK_ERR(kError, kLogId,
                mProxy.PerformFontsUpload(mFromReplication, mFonts, mPending, isMapUsedUp, mWorkgroupID,
                                          mLibraryUuid, mSetID, mSetUuid, mNeedsRetry, uploaded, rejected,
                                          mFailed));
        if (!uploaded.empty())
            Logger().Log(kLogId, kDebug, "Successfully uploaded %u new fonts to the server",
                         static_cast<TUInt32>(uploaded.size()));
        for (const std::string& identifier : uploaded)
            mPending.erase(identifier);
        // Rejected fonts leave the list without entering mGivenUp: asking again is not tried, they
        // stay unmarked, and they do not turn the result into an error.
        for (const std::string& identifier : rejected)
            mPending.erase(identifier);
        // Checked last, when the fonts uploaded in this pass are already marked in the database. A
        // stop or pause loses only the lists in memory.
        const TUInt32 stopErr = CheckStopping(mFromReplication);
        CHK_ERR(LevelOf(stopErr), kLogId, stopErr);
        return CoreErrorCodes::kSuccess;
    }

    GRestFontServerProxy& mProxy;
    const bool mFromReplication;
    const TUInt32 mWorkgroupID;
    const GUuid mLibraryUuid;
    const TUInt32 mSetID;
    const GUuid mSetUuid;
    // A copy, declared before mCursor because members are initialised in declaration order and the
    // cursor points into this map. Being const, it also keeps the cursor valid for the whole run.
    const GRestFontServerProxy::TFontMetadataMap mFonts;
    GRestFontServerProxy::TFontMetadataMap::const_iterator mCursor;
    // The cursor moves only while a batch has room, so the passes rely on a value above 0.
    const TUInt32 mBatchSize;
    const TUInt32 mMaxRetries;

    // Upload URLs by identifier. Fonts gather here over several passes until a full upload batch
    // exists, and leave when uploaded, rejected, given up or moved to mAskAgain.
    GRestFontServerProxy::TUploadURLMap mPending;
    // Fonts whose URL was dropped after a retry request. They come from the keys of mPending, so
    // no identifier is in here twice.
    std::vector<std::string> mAskAgain;
    bool mNeedsRetry = false;
    GRestFontServerProxy::TIdentifierSet mFailed;
    // Fonts still failing after the last retry. One entry is enough to make Run end with an error.
    GRestFontServerProxy::TIdentifierSet mGivenUp;
    TUInt32 mRetryCount = 0;
    // The value of CountDealtWith at the last mark, compared in TakeRetryRequest to tell progress
    // from standstill.
    TUInt32 mLastDealtWith = 0;
};
}  // namespace

// ---- The driver ----

TUInt32 GRestFontServerProxy::AddFonts(bool fromReplication, TUInt32 workgroupID, const GUuid& libraryUuid,
                                       TUInt32 setID, const GUuid& setUuid, GFontMetadataCollection& fonts)
{
    GFontUploadRun run(*this, fromReplication, workgroupID, libraryUuid, setID, setUuid, fonts);
    GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
    // Set only when Pause succeeded, so that Restart is not called for a pause that was never
    // obtained.
    bool paused = false;
    TUInt32 result = CoreErrorCodes::kSuccess;
    if (!fromReplication)
    {
        // Only an add made outside replication pauses it; replication calling in here would
        // otherwise be pausing itself. The error is logged without returning, so that every path
        // reaches the notifications below.
        result = replicationManager.Pause();
        CHK_ERR_LOG(kError, kLogId, result);
        paused = result == CoreErrorCodes::kSuccess;
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        // The handle is not used here. Getting it first means that a database that cannot be had
        // stops the run before anything is sent to the server, when uploaded fonts could not be
        // marked.
        TDatabasePtr db;
        result = GetDatabase(db);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess && !run.IsEmpty())
        result = run.Run();

    const GBroadcastHelpers::EReplicationMode mode = GBroadcastHelpers::kReplicationMode_FontServer;
    if (fromReplication)
    {
        // A pause is an expected end for replication, so like success it posts full progress and
        // no stopped notification. The caller still receives kPaused.
        if (result == CoreErrorCodes::kSuccess || result == GFontServerReplicationManager::kPaused)
        {
            if (!run.IsEmpty())
                PostProgress(run.GetFontCount(), run.GetFontCount());
        }
        else
        {
            GBroadcastHelpers::PostReplicationStoppedNotification(mode, 0, result);
        }
        return result;
    }
    // Every successful pause is matched by exactly one restart.
    if (paused)
        CHK_ERR_LOG(kError, kLogId, replicationManager.Restart());
    // Posted on success too, unlike the replication branch above; the result it carries tells the
    // two apart.
    GBroadcastHelpers::PostReplicationStoppedNotification(mode, 0, result);
    return result;
}

// ---- The add requests ----

TUInt32 GRestFontServerProxy::ProcessInitialFontsRequest(const TFontMetadataMap& batch, TUInt32 workgroupID,
                                                         const GUuid& libraryUuid, TUInt32 setID,
                                                         const GUuid& setUuid, TUploadURLMap& uploadURLs,
                                                         TIdentifierSet& addedIdentifiers)
{
    uploadURLs.clear();
    // An empty batch is normal when the cursor is at the end and only pending uploads remain, so
    // no request is sent.
    if (batch.empty())
        return CoreErrorCodes::kSuccess;
    TIdentifierSet identifiers;
    for (const auto& font : batch)
        identifiers.insert(font.first);
    std::vector<std::string> invalidIdentifiers;
    const TUInt32 err =
        SendInitialFontAddRequest(identifiers, libraryUuid, setUuid, uploadURLs, invalidIdentifiers);
    CHK_ERR(LevelOf(err), kLogId, err);

    // Fonts the server already held: added at once, without a file.
    const TIdentifierSet invalid(invalidIdentifiers.begin(), invalidIdentifiers.end());
    // Each font falls in one of three groups. If A, B and C are announced and the server answers a
    // URL for A and lists C as invalid, A waits for its file, C is dropped and B is already held.
    for (const std::string& identifier : identifiers)
        if (uploadURLs.count(identifier) == 0 && invalid.count(identifier) == 0)
            addedIdentifiers.insert(identifier);
    // Fonts already held are marked right away, so a later failure in the file uploads does not
    // undo them.
    CHK_ERR(kError, kLogId, PostProcessUploadedFonts(workgroupID, libraryUuid, setID, setUuid, addedIdentifiers, batch));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SendInitialFontAddRequest(const TIdentifierSet& identifiers, const GUuid& libraryUuid,
                                                        const GUuid& setUuid, TUploadURLMap& uploadURLs,
                                                        std::vector<std::string>& invalidIdentifiers)
{
    uploadURLs.clear();
    // The same object carries the request and the answer: it goes out with bare identifiers, and
    // its lists are read back below.
    GFontMetadataCollection announcement;
    for (const std::string& identifier : identifiers)
    {
        GFontToUpload font;
        font.font_identifier = identifier;
        announcement.fonts_to_upload.push_back(font);
    }
    const TUInt32 err = SendFontAddRequest(announcement, libraryUuid, setUuid);
    CHK_ERR(LevelOf(err), kLogId, err);
    // A font without a URL needs no file. The caller tells held fonts from refused ones by the
    // list of invalid identifiers.
    for (const GFontToUpload& font : announcement.fonts_to_upload)
        if (!font.font_upload_url.empty())
            uploadURLs[font.font_identifier.get()] = font.font_upload_url.get();
    invalidIdentifiers.insert(invalidIdentifiers.end(), announcement.invalid_fonts_to_upload.begin(),
                              announcement.invalid_fonts_to_upload.end());
    return CoreErrorCodes::kSuccess;
}

// Serves both steps, the announcement of identifiers and the metadata after the files are up. The
// collection is changed by the call, and callers read the URLs or refused fonts from it.
TUInt32 GRestFontServerProxy::SendFontAddRequest(GFontMetadataCollection& collection, const GUuid& libraryUuid,
                                                 const GUuid& setUuid)
{
    THTTPHeaders headers;
    const TUInt32 err = GetAuthHeaders(headers, false);
    CHK_ERR(LevelOf(err), kLogId, err);
    // The server may accept part of the fonts and list the rest as invalid.
    headers[GFontServerConstants::GetSupportsPartialFailuresHeader()] = "true";
    // The library decides on PUT; a set only narrows the URL within its library. A set without a
    // library is ignored here and the fonts go to the account's collection.
    if (!libraryUuid.empty())
    {
        collection.SetBaseURL(setUuid.empty() ? GetLibraryURL(libraryUuid) : GetSetURL(setUuid, libraryUuid));
        CHK_ERR(kError, kLogId, GFontMetadataCollection_Put(headers, collection));
        return CoreErrorCodes::kSuccess;
    }
    // No library: the account's own collection, which takes POST.
    collection.SetBaseURL(std::string());
    CHK_ERR(kError, kLogId, CallModel([&] { collection.post(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontMetadataCollection_Put(THTTPHeaders& headers, GFontMetadataCollection& collection)
{
    return CallModel([&] { collection.put(headers); });
}

// ---- The file uploads ----

TUInt32 GRestFontServerProxy::PerformFontsUpload(bool fromReplication, const TFontMetadataMap& fonts,
                                                 const TUploadURLMap& pending, bool isMapUsedUp,
                                                 TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                                                 const GUuid& setUuid, bool& needsRetry,
                                                 TIdentifierSet& uploadedIdentifiers,
                                                 TIdentifierSet& rejectedIdentifiers,
                                                 TIdentifierSet& failedIdentifiers)
{
    uploadedIdentifiers.clear();
    needsRetry = false;
    const TUInt32 fullBatch = GetMaxFontUploadBatchSize();
    // Uploads wait for a full batch, or for the last pass.
    if (pending.empty() || (!isMapUsedUp && pending.size() < fullBatch))
        return CoreErrorCodes::kSuccess;
    Logger().Log(kLogId, kDebug, "Preparing to upload %d new fonts to the server", static_cast<int>(pending.size()));

    // Walks the pending fonts in batches. With 25 pending and a full batch of 10, an earlier pass
    // sends 10 and 10 and leaves 5 for later, while the last pass sends those 5 as well.
    auto next = pending.begin();
    size_t notWalked = pending.size();
    while (next != pending.end() && !needsRetry)
    {
        const size_t batchSize = std::min<size_t>(fullBatch, notWalked);
        TUInt32 stopErr = CheckStopping(fromReplication);
        CHK_ERR(LevelOf(stopErr), kLogId, stopErr);
        if (batchSize < fullBatch && !isMapUsedUp)
            return CoreErrorCodes::kSuccess;
        TFontMetadataMap batch;
        TUploadURLMap batchURLs;
        // The iterator and the counter advance together. As batchSize is at most notWalked, the
        // iterator cannot run past the end.
        for (size_t i = 0; i < batchSize; ++i, ++next)
        {
            batch[next->first] = RecordFor(fonts, next->first);
            batchURLs[next->first] = next->second;
        }
        notWalked -= batchSize;

        TIdentifierSet batchUploaded;
        std::string failedIdentifier;
        // Unlike batchUploaded, rejectedIdentifiers is not cleared between batches and gathers the
        // refusals of the whole call.
        const TUInt32 err = UploadFonts(batch, batchURLs, libraryUuid, setUuid, batchUploaded, rejectedIdentifiers,
                                        failedIdentifier);
        // A retry request is not returned as an error: the fonts of the batch that did get through
        // must still be marked below. The flag then ends the loop, leaving the other batches
        // pending.
        if (err == kRetryFileUploads)
            needsRetry = true;
        else
            CHK_ERR(kError, kLogId, err);
        if (!failedIdentifier.empty())
            failedIdentifiers.insert(failedIdentifier);
        for (const std::string& identifier : rejectedIdentifiers)
            batchUploaded.erase(identifier);
        // Marked before being reported as uploaded, so the caller never drops a font from its
        // pending list whose link was not written.
        CHK_ERR(kError, kLogId,
                PostProcessUploadedFonts(workgroupID, libraryUuid, setID, setUuid, batchUploaded, batch));
        uploadedIdentifiers.insert(batchUploaded.begin(), batchUploaded.end());
        Logger().Log(kLogId, kDebug, "Successfully uploaded batch of %u new fonts to the server",
                     static_cast<TUInt32>(batchUploaded.size()));
        // Comes after the marking, so a stop between batches does not leave a finished batch
        // unmarked.
        stopErr = CheckStopping(fromReplication);
        CHK_ERR(LevelOf(stopErr), kLogId, stopErr);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadFonts(const TFontMetadataMap& batch, const TUploadURLMap& batchURLs,
                                          const GUuid& libraryUuid, const GUuid& setUuid,
                                          TIdentifierSet& uploadedIdentifiers, TIdentifierSet& rejectedIdentifiers,
                                          std::string& failedIdentifier)
{
    uploadedIdentifiers.clear();
    TIdentifierSet sent;
    const TUInt32 err = UploadFontFiles(batch, batchURLs, sent, failedIdentifier);
    // Held back until the files already sent have been announced, and returned only at the end.
    const bool retry = err == kRetryFileUploads;
    if (!retry)
        CHK_ERR(kError, kLogId, err);
    Logger().Log(kLogId, kDebug, "font files uploaded: %d", static_cast<int>(sent.size()));
    // Nothing was sent, so there is no metadata to announce; a retry request still has to reach
    // the caller.
    if (sent.empty())
    {
        CHK_COND(kWarning, kLogId, retry, kRetryFileUploads);
        return CoreErrorCodes::kSuccess;
    }

    // The files sent before a failing one are announced all the same.
    GFontMetadataCollection uploadedFonts;
    // The lookup with at() cannot throw, since the sent identifiers are keys taken from this same
    // batch.
    for (const std::string& identifier : sent)
        uploadedFonts.font_metadata.push_back(batch.at(identifier));
    CHK_ERR(kError, kLogId, SendFontAddRequest(uploadedFonts, libraryUuid, setUuid));
    // Filled only after the server took the metadata. If that request fails, no font counts as
    // uploaded even though its file is in storage.
    uploadedIdentifiers = sent;
    for (const std::string& identifier : uploadedFonts.invalid_font_rows)
        rejectedIdentifiers.insert(identifier);
    for (const std::string& identifier : rejectedIdentifiers)
        uploadedIdentifiers.erase(identifier);
    // The outputs are complete at this point, so PerformFontsUpload can mark the sent fonts
    // although it receives a retry code.
    CHK_COND(kWarning, kLogId, retry, kRetryFileUploads);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadFontFiles(const TFontMetadataMap& batch, const TUploadURLMap& batchURLs,
                                              TIdentifierSet& sentIdentifiers, std::string& failedIdentifier)
{
    failedIdentifier.clear();
    // Stops at the first failure. If A is sent and B asks for a retry, sentIdentifiers holds A,
    // failedIdentifier is B and C is not tried; B and C stay pending and are announced again.
    for (const auto& font : batch)
    {
        const TUInt32 fontID = static_cast<TUInt32>(font.second.fontID.get());
        const auto url = batchURLs.find(font.first);
        const TUInt32 err = UploadFontFile(fontID, url == batchURLs.end() ? std::string() : url->second);
        // Only a retry request names a font. Other errors leave failedIdentifier empty, as they
        // end the whole run instead of leading to another try.
        if (err == kRetryFileUploads)
            failedIdentifier = font.first;
        CHK_ERR(LevelOf(err), kLogId, err);
        sentIdentifiers.insert(font.first);
    }
    return CoreErrorCodes::kSuccess;
}

// Sorts the answers of one upload: 200 alone is registered as success, while 400 and 403 are tried
// again along with the listed server errors. The tries share one URL, since the callback is built
// with it.
void GRestFontServerProxy::ArmUploadBackoff(GExponentialBackoff& backoff)
{
    backoff.AddSuccessStatusCode(200);
    for (TUInt32 status : {400u, 403u, 500u, 502u, 503u, 504u})
        backoff.AddRetryStatusCode(status);
}

TUInt32 GRestFontServerProxy::UploadFontFile(TUInt32 fontID, const std::string& uploadURL)
{
    // The file goes straight to storage: never without TLS.
    CHK_TRUE(kError, kLogId, GOrchidraConfig::IsHttpsURL(uploadURL), CoreErrorCodes::kInvalidParam);
    // The whole font is read into memory and copied once more for the callback, so a large file
    // briefly needs about twice its size.
    std::vector<TByte> bytes;
    GOrchidraAssetManager& assetMgr = GOrchidraAssetManager::GetSharedInstance();
    CHK_ERR(kError, kLogId, assetMgr.GetFontUploadBytes(fontID, bytes));
    GUploadCallback callback(uploadURL, TByteVector(bytes.begin(), bytes.end()));
    GExponentialBackoff backoff;
    ArmUploadBackoff(backoff);
    const TUInt32 err = backoff.Execute(callback, kLogId);
    // Every try used up: the file is asked for again with a fresh URL.
    CHK_COND(kWarning, kLogId, err == CoreErrorCodes::kError, kRetryFileUploads);
    // Other errors than used-up tries pass through unchanged and end the run, because a fresh URL
    // is requested only for kRetryFileUploads.
    CHK_ERR(kError, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// ---- Marking the links ----

TUInt32 GRestFontServerProxy::PostProcessUploadedFonts(TUInt32 workgroupID, const GUuid& libraryUuid, TUInt32 setID,
                                                       const GUuid& setUuid, const TIdentifierSet& identifiers,
                                                       const TFontMetadataMap& fonts)
{
    // Translates server identifiers into local font ids. Identifiers without a record in the map
    // are skipped, as there is no local link to mark.
    TIdVector fontIDs;
    for (const std::string& identifier : identifiers)
    {
        const auto found = fonts.find(identifier);
        if (found != fonts.end())
            fontIDs.push_back(static_cast<TUInt32>(found->second.fontID.get()));
    }
    CHK_ERR(kError, kLogId, WriteUploadedFonts(fontIDs, workgroupID, libraryUuid, setID, setUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::WriteUploadedFonts(const TIdVector& fontIDs, TUInt32 workgroupID,
                                                 const GUuid& libraryUuid, TUInt32 setID, const GUuid& setUuid)
{
    // Without a library there are no library or set links to mark, so fonts added to the account's
    // own collection write nothing here.
    if (fontIDs.empty() || libraryUuid.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // Recorded: clients see the links change.
    GScopedOrchidraSqliteTransaction transaction;
    // One transaction covers both writes, so the library's and the set's flags change together;
    // the commit is reached only when each has succeeded.
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetUploadedColumnForWorkgroupFonts(db, workgroupID, fontIDs, true));
    // The set's links are marked in addition to the library's, never instead of them.
    if (!setUuid.empty())
        CHK_ERR(kError, kLogId, GOrchidraSql::SetFontUploadedColumnForSetFonts(db, setID, fontIDs, true));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
