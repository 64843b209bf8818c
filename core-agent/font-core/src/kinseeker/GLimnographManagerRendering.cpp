// The rendering passes of GLimnographManager: the render list in passes and
// batches, one batch through the helper (one font at a time after a hang),
// and the font files a batch needs, held while the helper reads them.

#include <algorithm>
#include <iterator>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GHTTP.h"
#include "GIPCClient.h"
#include "GLimnographManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "LimnographManager";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kWarn = GLogger::kLoggingLevel_Warning;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// Not being logged in, or a server out of reach, stops the whole batch: the
// fonts wait for the next refresh rather than being dropped.
bool IsServerUnavailable(TUInt32 err)
{
    return err == GOrchidraServerFacade::kNotLoggedIn || err == GHTTP::kFailedToConnectToHost;
}

GLogger::LoggingLevel RenderFailureLevel(TUInt32 err)
{
    // Without a login this failure is expected, so it is logged as information; a failed
    // connection, though it stops the batch just the same, is logged as an error.
    return err == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kErr;
}

TUInt32 RetainAsset(TUInt32 assetID, EAcquireAssetHint hint, std::shared_ptr<GOrchidraAssetRef>& ref)
{
    ref.reset();
    std::shared_ptr<GOrchidraAssetRef> candidate = std::make_shared<GOrchidraAssetRef>();
    // CHK_ERR leaves the function on failure, and ref is assigned only after Retain succeeded, so
    // the caller gets either a retained asset or a null pointer.
    CHK_ERR(kDebug, kLogId, candidate->Retain(assetID, hint));
    ref = candidate;
    return CoreErrorCodes::kSuccess;
}

std::string JoinIDs(const std::vector<TUInt32>& fontIDs)
{
    std::string text;
    for (TUInt32 id : fontIDs)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}
}  // namespace

// Takes the render list away in passes until it stays empty, and remembers in renderedFonts what
// this run has dealt with. A failure ends the passes and is returned.
TUInt32 GLimnographManager::RenderFonts()
{
    GLogger& logger = GLogger::GetSharedInstance();
    const bool logInfo = logger.ShouldLog(kLogId, kInfo);
    const bool logDebug = logger.ShouldLog(kLogId, kDebug);
    TFontIDs renderedFonts;
    TUInt32 numFontsRendered = 0, numFontsToRender = 0, fontsPerPass = 0;
    TUInt32 result = CoreErrorCodes::kSuccess;
    {
        GScopedLock lock(mLock, true, nullptr);
        // The lambda gives the early exits a common end: a return inside it leaves only the pass
        // loop, so the helper is still quit and the index part still flushed.
        [&]() {
            CHK_LOCK_LOG(kErr, kLogId, lock);
            if (!lock.IsLocked())
            {
                result = GScopedLock::kFailedToAcquireLock;
                return;
            }
            result = GetNumFontsToRender(fontsPerPass);
            CHK_ERR_LOG(kErr, kLogId, result);
            if (result != 0)
                return;
            // Pass loop, with the lock held at the top of each turn.
            while (mDisabledCount == 0 && !mFontsToRender.empty())
            {
                TFontIDs passFonts;
                // Swapping empties the shared list, so whatever is found in mFontsToRender later
                // in the pass was queued meanwhile. Fonts of a pass that is cut short are not put
                // back; a later refresh has to list them again.
                passFonts.swap(mFontsToRender);
                numFontsRendered = static_cast<TUInt32>(renderedFonts.size());
                lock.Unlock();
                if (ThreadShouldStop())
                {
                    logger.LogInfo(kLogId, "Exiting RenderFonts() due to thread shutdown");
                    break;
                }
                if (!GetIsOnline())
                {
                    logger.LogInfo(kLogId, "Exiting RenderFonts() due to user going offline");
                    break;
                }
                // A refresh during the run can list fonts that were rendered already. With 10 done
                // and a new list of 25 that repeats 4 of them, 21 remain and the total becomes 10
                // + 21 = 31.
                for (TUInt32 done : renderedFonts)
                    passFonts.erase(done);
                numFontsToRender = static_cast<TUInt32>(renderedFonts.size() + passFonts.size());
                if (logInfo)
                    logger.LogInfo(kLogId, "Rendering %u fonts (%u completed already)", numFontsToRender,
                                   static_cast<unsigned>(renderedFonts.size()));
                TFontIDs::const_iterator next = passFonts.begin();
                while (next != passFonts.end())
                {
                    {
                        GScopedLock batchLock(mLock, true, nullptr);
                        CHK_LOCK_LOG(kErr, kLogId, batchLock);
                        if (!batchLock.IsLocked())
                        {
                            result = GScopedLock::kFailedToAcquireLock;
                            return;
                        }
                        // A disable or newly queued work ends the pass here.
                        if (mDisabledCount != 0 || !mFontsToRender.empty())
                            break;
                    }
                    if (ThreadShouldStop())
                    {
                        logger.LogInfo(kLogId, "Exiting RenderFonts() due to thread shutdown");
                        break;
                    }
                    if (!GetIsOnline())
                    {
                        logger.LogInfo(kLogId, "Exiting RenderFonts() due to user going offline");
                        break;
                    }
                    BroadcastRenderingProgress(numFontsRendered, numFontsToRender);
                    TFontIDs fontsThisPass;
                    // With 25 fonts and fontsPerPass = 10 the batches hold 10, 10 and 5 fonts.
                    // fontsPerPass must be at least 1, since RenderBatchOfFonts answers an empty
                    // batch with kInvalidParam, which ends the run.
                    for (TUInt32 i = 0; i < fontsPerPass && next != passFonts.end(); ++i, ++next)
                        fontsThisPass.insert(*next);
                    const TUInt32 err = RenderBatchOfFonts(fontsThisPass, numFontsRendered, numFontsToRender);
                    if (err != 0)
                    {
                        CHK_ERR_LOG(RenderFailureLevel(err), kLogId, err);
                        result = err;
                        return;
                    }
                    // The whole batch counts as done, including fonts without files and fonts that
                    // timed out alone, so a list queued during this run does not bring them back.
                    renderedFonts.insert(fontsThisPass.begin(), fontsThisPass.end());
                    numFontsRendered += static_cast<TUInt32>(fontsThisPass.size());
                    if (logDebug)
                        logger.LogDebug(kLogId, "Fonts rendered = %u out of %u", numFontsRendered,
                                        numFontsToRender);
                }
                lock.Lock();
                CHK_LOCK_LOG(kErr, kLogId, lock);
                if (!lock.IsLocked())
                {
                    result = GScopedLock::kFailedToAcquireLock;
                    return;
                }
            }
            if (logInfo)
                logger.LogInfo(kLogId, "Finished rendering fonts with disabled count = %u", GetDisabledCount());
        }();
    }
    // Every run ends the helper and writes the index part in memory.
    CHK_ERR_LOG(kErr, kLogId, QuitRenderer());
    // Failures of these two steps are only logged; the caller gets the result of the rendering.
    CHK_ERR_LOG(kErr, kLogId, FlushCurrentBucket());
    return result;
}

// Sends the batch in one request and, after a timeout, each font in a request of its own. If {3,
// 7, 9} times out, 3, 7 and 9 follow singly; should 7 time out again, the helper is quit and 9
// goes next, until singlePosition reaches 3. Skipped fonts do not make the result a failure.
TUInt32 GLimnographManager::RenderBatchOfFonts(const TFontIDs& fontIDs, TUInt32 numFontsRendered,
                                               TUInt32 numFontsToRender)
{
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    GLogger& logger = GLogger::GetSharedInstance();
    // A copy, because GetFontAssets erases the fonts whose files cannot be had, while RenderFonts
    // counts the set it passed.
    TFontIDs availableFontIDs = fontIDs;
    // Must outlive the loop below: it holds the files through each request, the single ones after
    // a timeout included.
    TAssetRefs assetRefs;
    CHK_ERR(kInfo, kLogId, GetFontAssets(availableFontIDs, assetRefs));
    if (availableFontIDs.empty())
        return CoreErrorCodes::kSuccess;

    const std::vector<TUInt32> batch(availableFontIDs.begin(), availableFontIDs.end());
    std::vector<TUInt32> request = batch;
    size_t singlePosition = 0;
    bool done = false, singleMode = false;
    GKVTree reply;
    for (;;)
    {
        if (done || (singleMode && singlePosition >= batch.size()))
            return CoreErrorCodes::kSuccess;
        if (ThreadShouldStop())
        {
            logger.LogInfo(kLogId, "Exiting RenderBatchOfFonts() due to thread shutdown");
            return CoreErrorCodes::kSuccess;
        }
        BroadcastRenderingProgress(numFontsRendered, numFontsToRender);
        if (singleMode)
        {
            // The position moves on before the request is sent, so a font that hangs the helper is
            // not tried alone twice.
            const TUInt32 single = batch[singlePosition++];
            logger.LogInfo(kLogId, "Rendering single font ID = %u", single);
            request.assign(1, single);
        }
        const TUInt32 err = SendRenderCommand(request, reply);
        if (err == CoreErrorCodes::kSuccess)
        {
            (void)ProcessRendererReply(reply);
            // A reply to the full batch finishes the work; in single mode the loop goes on until
            // the positions run out.
            done = !singleMode;
            continue;
        }
        // Only Stop's quit ends a request so.
        if (err == CoreErrorCodes::kStopped)
        {
            logger.LogInfo(kLogId, "Exiting RenderBatchOfFonts() due to thread shutdown");
            return CoreErrorCodes::kSuccess;
        }
        // Only a timeout leads to single mode; other errors return here and end the run in
        // RenderFonts.
        if (err != GIPCClient::kReplyTimeout)
            CHK_ERR(kErr, kLogId, err);

        if (logger.ShouldLog(kLogId, kInfo))
            logger.LogInfo(kLogId, "Renderer timed out, killing it (fontIDs = %s)", JoinIDs(request).c_str());
        BroadcastRenderingProgress(numFontsRendered, numFontsToRender);
        CHK_ERR_LOG(kErr, kLogId, QuitRenderer());
        // The request may have taken long, so stop, connection and pause are looked at again
        // before fonts are tried singly; done then ends the batch with success at the top of the
        // loop.
        if (ThreadShouldStop())
        {
            logger.LogInfo(kLogId, "Exiting GenerateGlyphsForFonts() due to thread shutdown");
            done = true;
        }
        else if (!GetIsOnline())
        {
            logger.LogInfo(kLogId, "Exiting GenerateGlyphsForFonts() due to user going offline");
            done = true;
        }
        else
        {
            // Held just to read the count; the lock is gone before the loop sends the next
            // request.
            GScopedLock lock(mLock, true, nullptr);
            CHK_LOCK(kErr, kLogId, lock);
            if (mDisabledCount != 0)
            {
                logger.LogInfo(kLogId, "Exiting GenerateGlyphsForFonts() due to disabled indexing");
                done = true;
            }
            else
            {
                logger.LogInfo(kLogId, "Renderer timed out, relaunching");
                singleMode = true;
            }
        }
    }
}

// Narrows fontIDs to the fonts whose files could be retained and puts the references in assetRefs.
// For {3, 7, 9}, where 7 has no file and 9 also has a printer file, fontIDs becomes {3, 9} and
// assetRefs gets three entries.
TUInt32 GLimnographManager::GetFontAssets(TFontIDs& fontIDs, TAssetRefs& assetRefs)
{
    assetRefs.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    // The loop runs over a copy, since erasing the current font from the set being walked would
    // invalidate the iterator.
    const TFontIDs fonts = fontIDs;
    for (TUInt32 fontID : fonts)
    {
        TUInt32 fontFileID = 0, printerFileID = 0;
        std::shared_ptr<GOrchidraAssetRef> fontFileRef, printerFileRef;
        TUInt32 err = GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, fontFileID, printerFileID);
        CHK_ERR_LOG(kWarn, kLogId, err);
        if (err == 0)
        {
            err = RetainAsset(fontFileID, mAcquireAssetHint, fontFileRef);
            // A printer file ID of 0 means that there is none to fetch; if there is one, failing
            // to retain it drops the font as a whole.
            if (err == 0 && printerFileID != 0)
                err = RetainAsset(printerFileID, mAcquireAssetHint, printerFileRef);
            if (IsServerUnavailable(err))
            {
                CHK_ERR(kInfo, kLogId, err);
            }
            CHK_ERR_LOG(kWarn, kLogId, err);
        }
        if (err != 0)
        {
            // The font's file cannot be had: it is left out of this batch.
            fontIDs.erase(fontID);
            // The font file may be held already when the printer file failed, so its reference is
            // given up before recycling is requested.
            fontFileRef.reset();
            printerFileRef.reset();
            CHK_ERR_LOG(kWarn, kLogId, RecycleAssetsSoon());
            continue;
        }
        assetRefs.push_back(fontFileRef);
        if (printerFileRef)
            assetRefs.push_back(printerFileRef);
    }
    return CoreErrorCodes::kSuccess;
}
