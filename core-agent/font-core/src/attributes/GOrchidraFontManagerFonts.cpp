// The font manager's favourites and temporary fonts.

#include "GOrchidraFontManager.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GOrchidraAssetManager.h"
#include "GScopedOrchidraSqliteTransaction.h"

namespace
{
const char* const kLogId = "FontManager";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GScopedSqliteTransaction::EChangeRecordingMode kRecord =
    GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord;

typedef GFontManagerConstants C;
typedef GOrchidraSql S;
}  // namespace

const std::string& GOrchidraFontManager::GetTemporaryFontsBatchSizeKey()
{
    static const std::string kKey("font-manager.delete-all-temporary-fonts-batch-size");
    return kKey;
}

TUInt32 GOrchidraFontManager::PrepareToDeleteFonts(const TIdVector&, const TIdVector&)
{
    // The library manager installs the deletion; without it nothing is deleted.
    CHK_FAIL(kError, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GOrchidraFontManager::DeleteFontsFromWorkgroupsInLocalDB(const TIdVector&, const TIdVector&)
{
    CHK_FAIL(kError, kLogId, CoreErrorCodes::kNotSupported);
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

TUInt32 GOrchidraFontManager::DeleteFontsFromLocalDB(const TIdVector& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TIdVector workgroupIDs;
    CHK_ERR(kError, kLogId, S::GetWorkgroupIDsContainingFonts(db, fontIDs, workgroupIDs));
    if (workgroupIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, PrepareToDeleteFonts(fontIDs, workgroupIDs));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroupIDs));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFontManager::DeleteAllTemporaryFonts(bool useBatches)
{
    const STexts texts{C::GetProgressTitle_DeleteAllTemporaryFontsString(),
                       C::GetProgressMsg_DeleteAllTemporaryFontsProcessingString(),
                       C::GetProgressMsg_DeleteAllTemporaryFontsCompleteString()};
    // A batch of 0 would never advance.
    const TUInt32 configured =
        GOrchidraConfig::GetConfigFileSettingOrDefault<TUInt32>(GetTemporaryFontsBatchSizeKey(),
                                                                kDefaultTemporaryFontsBatchSize);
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
        maximum = static_cast<TUInt32>(count) + 2;
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, maximum);
        for (size_t start = 0; start < count && result == CoreErrorCodes::kSuccess;)
        {
            const size_t end = std::min(start + batchSize, count);
            GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, static_cast<TUInt32>(end) + 1,
                                                        maximum);
            result = DeleteFontsFromLocalDB(TIdVector(fontIDs.begin() + start, fontIDs.begin() + end));
            CHK_ERR_LOG(kError, kLogId, result);
            if (result == CoreErrorCodes::kSuccess)
                result = GBroadcastHelpers::CheckTaskThreadStopping();
            start = end;
        }
    }
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.complete, maximum, maximum);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, ExecuteRecycleAssetsTask());
    return result;
}
