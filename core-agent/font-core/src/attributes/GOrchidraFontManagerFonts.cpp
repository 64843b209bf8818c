// The font manager's favourites and temporary fonts.

#include "GOrchidraFontManager.h"

#include <algorithm>
#include <set>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerInternal.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraWorkgroupManager.h"
#include "GScopedOrchidraSqliteTransaction.h"


using namespace GFontManagerInternal;

namespace
{
// Whether the face's main file (or its printer file) is missing.
TUInt32 CheckFontForMissingAssets(GOrchidraSql::TDatabasePtr& db, TUInt32 fontID, bool& missing)
{
    // A found gap is an answer, not an error: the function still returns success and the caller
    // reads the flag. Any other trouble comes back as the return code.
    missing = false;
    TUInt32 mainFile = 0;
    TUInt32 printerFile = 0;
    CHK_ERR(kError, kLogId, S::GetAssetFileIDsFromFontID(db, fontID, mainFile, printerFile));
    for (TUInt32 asset : {mainFile, printerFile})
    {
        // An id of 0 means the face has no such file, so a face without a printer file is not
        // counted as missing one.
        if (asset == 0)
            continue;
        GOrchidraAssetRef ref;
        const TUInt32 retained = ref.Retain(asset, kAcquireAssetHint_Recycle);
        if (retained == GOrchidraAssetManager::kFontMissing)
        {
            // The loop goes on after a missing file, so a different failure on the printer file is
            // still returned.
            missing = true;
            continue;
        }
        CHK_ERR(kError, kLogId, retained);
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Works file by file through the given ids and collects the faces of corrupt files in a set. The
// inner lambda holds the steps that may return early, so the result list, the error report and the
// end report below it are reached on every outcome.
TUInt32 GOrchidraFontManager::GetCorruptFontsFromIDs(const TIdVector& fontIDs, TIdVector& corruptFontIDs)
{
    const STexts texts{C::GetProgressTitle_GetCorruptFontsFromIDsString(),
                       C::GetProgressMsg_GetCorruptFontsFromIDsProcessingString(),
                       C::GetProgressMsg_GetCorruptFontsFromIDsCompleteString()};
    corruptFontIDs.clear();
    const TUInt32 total = static_cast<TUInt32>(fontIDs.size());
    // The set drops duplicates when several given ids share one file, and yields the ids in
    // ascending order.
    std::set<TUInt32> corrupt;
    const TUInt32 result = [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        std::string vault;
        CHK_ERR(kError, kLogId, GOrchidraConfig::GetVaultDirectory(vault));
        // Tested before the client check, so an empty list gives this code in client mode too.
        CHK_COND(kError, kLogId, fontIDs.empty(), kNoFontsToScanForCorruption);
        bool isClient = false;
        CHK_ERR(kError, kLogId, GetIsClient(isClient));
        CHK_COND(kError, kLogId, isClient, CoreErrorCodes::kError);
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, total);
        std::unique_ptr<GFontFileAnalyzer> analyzer = NewFontFileAnalyzer();
        CHK_NULL(kError, kLogId, analyzer, CoreErrorCodes::kNotSupported);
        for (TUInt32 k = 0; k < total; ++k)
        {
            // Asked before each font; a stop leaves the lambda with the faces found so far still
            // in the set.
            CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
            bool missing = false;
            CHK_ERR(kError, kLogId, CheckFontForMissingAssets(db, fontIDs[k], missing));
            // A skipped font sends no progress of its own: with three ids and the second missing,
            // the steps reported are 1, 1 and 3.
            if (missing)
                continue;
            std::string path;
            CHK_ERR(kError, kLogId, S::GetActivationPathForFont(db, vault, fontIDs[k], path));
            std::vector<std::string> names;
            std::vector<TActivationToken> tokens;
            TIdVector faces;
            std::vector<TUInt32> modes;
            // Corruption belongs to the file, so the verdict covers each face in it. Asking about
            // face 7 alone, in a corrupt file that also holds face 8, returns both 7 and 8; the
            // result can therefore contain ids the caller did not pass.
            CHK_ERR(kError, kLogId, S::GetFacesForActivationFile(db, GFileSystemSpec(path), names, tokens, faces, modes));
            bool isCorrupt = false;
            const TUInt32 checked = analyzer->CheckForCorruption(GFileSystemSpec(path), isCorrupt);
            // Without a running helper no file can be judged, so this ends the whole check,
            // whereas the failures below concern one file only.
            CHK_COND(kError, kLogId, checked == GFontFileAnalyzer::kShapeforgeFailedToLaunch, checked);
            // A file that brings the helper down counts as corrupt, whatever the flag says.
            if (checked == GFontFileAnalyzer::kShapeforgeCrashed)
            {
                GLogger::GetSharedInstance().Log(kLogId, kError, "Shapeforge Crashed on File: %s", path.c_str());
                isCorrupt = true;
            }
            else if (checked != CoreErrorCodes::kSuccess)
            {
                // The file cannot be judged: it counts as sound.
                CHK_ERR_LOG(kError, kLogId, checked);
                isCorrupt = false;
            }
            if (isCorrupt)
                corrupt.insert(faces.begin(), faces.end());
            GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, k + 1, total);
        }
        return CoreErrorCodes::kSuccess;
    }();
    corruptFontIDs.assign(corrupt.begin(), corrupt.end());
    // A stop is the user's choice and is not reported as an error.
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.complete, total, total);
    return result;
}

const std::string& GOrchidraFontManager::GetTemporaryFontsBatchSizeKey()
{
    static const std::string kKey("font-manager.delete-all-temporary-fonts-batch-size");
    return kKey;
}

TUInt32 GOrchidraFontManager::PrepareToDeleteFonts(const TIdVector& fontIDs, const TIdVector& workgroupIDs)
{
    return GOrchidraWorkgroupManager::GetSharedInstance().PrepareToDeleteFonts(fontIDs, workgroupIDs);
}

TUInt32 GOrchidraFontManager::DeleteFontsFromWorkgroupsInLocalDB(const TIdVector& fontIDs,
                                                                 const TIdVector& workgroupIDs)
{
    return GOrchidraWorkgroupManager::GetSharedInstance().DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroupIDs);
}

TUInt32 GOrchidraFontManager::ExecuteRecycleAssetsTask() const
{
    return GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask();
}

TUInt32 GOrchidraFontManager::SetFavoriteFonts(const TIdVector& fontIDs, bool isFavorite)
{
    GFontServerProxy& server = GetFontServerProxy();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, S::SetFavoriteFonts(db, fontIDs, isFavorite, GServerUserTableDef::kNoUserId));
    CHK_ERR(kError, kLogId, transaction.Commit());
    // The rows stay marked not uploaded for the next push.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                server.UploadFavoritesForFonts(GFontServerProxy::TIdSet(fontIDs.begin(), fontIDs.end())));
    return CoreErrorCodes::kSuccess;
}

// Looks up the libraries that hold the fonts and passes both lists to the two deletion halves.
TUInt32 GOrchidraFontManager::DeleteFontsFromLocalDB(const TIdVector& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TIdVector workgroupIDs;
    CHK_ERR(kError, kLogId, S::GetWorkgroupIDsContainingFonts(db, fontIDs, workgroupIDs));
    if (workgroupIDs.empty())
        return CoreErrorCodes::kSuccess;
    // Must stay ahead of the transaction; when it fails, no row has been deleted yet.
    CHK_ERR(kError, kLogId, PrepareToDeleteFonts(fontIDs, workgroupIDs));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroupIDs));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Keeps its state in one result code instead of returning early, so the end report and the
// recycling run even when the database cannot be opened.
TUInt32 GOrchidraFontManager::DeleteAllTemporaryFonts(bool useBatches)
{
    const STexts texts{C::GetProgressTitle_DeleteAllTemporaryFontsString(),
                       C::GetProgressMsg_DeleteAllTemporaryFontsProcessingString(),
                       C::GetProgressMsg_DeleteAllTemporaryFontsCompleteString()};
    // A batch of 0 would never advance.
    const TUInt32 configured =
        GOrchidraConfig::GetConfigFileSettingOrDefault<TUInt32>(GetTemporaryFontsBatchSizeKey(),
                                                                kDefaultTemporaryFontsBatchSize);
    // Used for the end report, as 2 of 2, when the fonts could not be listed.
    TUInt32 maximum = 2;
    TIdVector fontIDs;
    TDatabasePtr db;
    TUInt32 result = GetDatabase(db);
    CHK_ERR_LOG(kError, kLogId, result);
    if (result == CoreErrorCodes::kSuccess)
    {
        result = S::GetAllTemporaryFonts(db, fontIDs);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        const size_t count = fontIDs.size();
        const size_t batchSize = useBatches ? std::max<TUInt32>(configured, 1) : std::max<size_t>(count, 1);
        // One step for the start, one per font and one for the end. With 25 fonts in batches of 10
        // the maximum is 27 and the steps reported are 1, 11, 21, 26 and 27.
        maximum = static_cast<TUInt32>(count) + 2;
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, maximum);
        for (size_t start = 0; start < count && result == CoreErrorCodes::kSuccess;)
        {
            // The last batch may be shorter: with 25 fonts it covers positions 20 to 24.
            const size_t end = std::min(start + batchSize, count);
            GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, static_cast<TUInt32>(end) + 1,
                                                        maximum);
            // Commits its own transaction, so a later failure leaves the earlier batches deleted.
            result = DeleteFontsFromLocalDB(TIdVector(fontIDs.begin() + start, fontIDs.begin() + end));
            CHK_ERR_LOG(kError, kLogId, result);
            // Asked only after a batch succeeded, so a stop never hides a deletion error. It is
            // also asked after the last batch, where a stop becomes the result although the fonts
            // are gone.
            if (result == CoreErrorCodes::kSuccess)
                result = GBroadcastHelpers::CheckTaskThreadStopping();
            start = end;
        }
    }
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.complete, maximum, maximum);
    // Runs after a stop or failure too, since finished batches may have left files without
    // references. Its own failure is logged and does not change the result.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, ExecuteRecycleAssetsTask());
    return result;
}
