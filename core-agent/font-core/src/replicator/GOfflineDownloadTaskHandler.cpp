/*
 * Runs the offline download as a producer of one sorted face list and several threads that consume
 * it. HandleTask fills mFontsToDownload, puts the cursor mNextFont at its start and launches the
 * threads, which loop over DownloadNextFont until the cursor reaches the end. The map stays
 * unchanged while threads run; the cursor and mNonCompliant are shared and guarded by
 * mDownloadLock. RunLock is separate and process-wide: it spans a whole run, so that a stop can
 * wait for it. HandleTask then gathers the thread results, posts the outcome and lets asset
 * recycling catch up.
 */
#include "GOfflineDownloadTaskHandler.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GFontPlatform.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GScopedAssetManagerDisabler.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GSystem.h"
#include "GTaskManager.h"
#include "GThread.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "OfflineDownload";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
// The watch looks for a stop request and for ended threads this often.
constexpr TUInt32 kWatchIntervalMs = 50;

// Held by a run from its start to its end; a stop waits on it.
std::mutex& RunLock()
{
    // Function-local and static, so all handler objects share one mutex; a lock held as a member
    // would not work, since each start creates a new handler.
    static std::mutex lock;
    return lock;
}

const std::string& TaskID()
{
    // The constructor registers the task under this id and StopOfflineDownload looks it up by the
    // same one, so both must keep using this function.
    static const std::string id = GOrchidraServerFacadeConstants::GetTaskID_OfflineDownload();
    return id;
}

typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

TUInt32 GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kError, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOfflineDownloadTaskHandler::StartOfflineDownload()
{
    CHK_ERR(kError, kLogId, StopOfflineDownload());
    CHK_ERR(kError, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(std::make_shared<GOfflineDownloadTaskHandler>(),
                                                           GTaskManager::kExecutionTime_Now,
                                                           GTaskManager::kRepeatInterval_NoRepeat));
    return CoreErrorCodes::kSuccess;
}

// Asks for the stop first and then waits on the run lock; the other way round, the wait would last
// for the whole download. It must not be called from the thread that is inside HandleTask, because
// that thread already holds the non-recursive mutex.
TUInt32 GOfflineDownloadTaskHandler::StopOfflineDownload()
{
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    if (!tasks.IsTaskScheduled(TaskID()))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, tasks.StopTask(TaskID()));
    // A running run ends before the lock is free.
    std::lock_guard<std::mutex> wait(RunLock());
    return CoreErrorCodes::kSuccess;
}

// The cursor is initialised from the map, which works because mFontsToDownload is declared before
// mNextFont in the class and members are built in declaration order. Keep that order.
GOfflineDownloadTaskHandler::GOfflineDownloadTaskHandler() : GTaskHandler(TaskID()), mNextFont(mFontsToDownload.end())
{
}

GOfflineDownloadTaskHandler::~GOfflineDownloadTaskHandler() = default;

// A failure to list the faces skips the threads but still passes through the common ending, so
// recycling is enabled again on every path. The value returned is the first problem met: listing
// error, stop request or thread error.
TUInt32 GOfflineDownloadTaskHandler::HandleTask()
{
    // Created before the run lock is taken, so recycling is already held off while this run waits
    // for an earlier one to end.
    GScopedAssetManagerDisabler recycling(true);
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info, "Starting offline download...");
    std::lock_guard<std::mutex> run(RunLock());
    TUInt32 result = GetAllFontsToDownload(mFontsToDownload);
    CHK_ERR_LOG(kError, kLogId, result);
    if (result == CoreErrorCodes::kSuccess && !mFontsToDownload.empty())
    {
        {
            // The cursor must point at the first face before a thread starts; at its initial end
            // position a thread would take the list as finished.
            std::lock_guard<std::mutex> guard(mDownloadLock);
            mNextFont = mFontsToDownload.begin();
        }
        const TUInt32 numThreads = GetNumDownloadThreads();
        for (TUInt32 index = 0; index < numThreads; ++index)
        {
            std::shared_ptr<GThread> thread = std::make_shared<GThread>(&DownloadFontsThreadFunc, this);
            thread->SetName("OfflineDownload" + std::to_string(index));
            mThreads.push_back(thread);
            thread->RunThread();
        }
        // The watch ends in three ways: a stop request, whose code becomes the result; a cursor at
        // the end; or no thread left running, which happens when all of them failed early.
        for (;;)
        {
            result = GBroadcastHelpers::CheckTaskThreadStopping();
            if (result != CoreErrorCodes::kSuccess)
                break;
            {
                std::lock_guard<std::mutex> guard(mDownloadLock);
                // All faces are handed out at this point, but the last ones may still be
                // downloading; the loop over mThreads below waits for them.
                if (mNextFont == mFontsToDownload.end())
                    break;
            }
            bool anyRunning = false;
            // One failed thread does not end the run. With five threads and one error, the other
            // four go on through the list, and the error shows up when the results are gathered.
            for (const std::shared_ptr<GThread>& thread : mThreads)
                anyRunning = anyRunning || thread->ShouldContinueRunning();
            if (!anyRunning)
                break;
            GSystem::OSSleep(kWatchIntervalMs);
        }
    }
    for (const std::shared_ptr<GThread>& thread : mThreads)
    {
        thread->StopThread(true);
        // Keeps the first error in creation order and does not overwrite a stop code. Threads
        // ending with success, error A and error B give A.
        if (result == CoreErrorCodes::kSuccess)
            result = thread->GetResult();
    }
    mThreads.clear();
    // A listing that failed partway can leave faces in the map, so its error is posted too,
    // although no thread ran. mNonCompliant needs no lock now that the threads have ended.
    if (!mFontsToDownload.empty())
        BroadcastFinishedNotification(result, mNonCompliant);
    // Recycling must be enabled before the task that does the postponed work. Failures of either
    // step are logged as warnings and leave the download result as it is.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, recycling.Enable());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, ExecuteRecycleAssetsTask());
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info, "Stopping offline download... (err = %u)",
                                     result);
    return result;
}

// The query selects by library type; the server UUID is checked row by row afterwards, so a
// library without one is left out here and not in the SQL.
TUInt32 GOfflineDownloadTaskHandler::GetSharedWorkgroups(std::vector<TUInt32>& workgroupIDs)
{
    workgroupIDs.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    const std::string table = GFontWorkgroupTableDef::GetTableName();
    const std::string& idColumn = GOrchidraColumnID::GetWorkgroupIdColumnName();
    const std::string& uuidColumn = GOrchidraColumnID::GetWorkgroupUuidColumnName();
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, query.AddTableToFromClause(table));
    CHK_ERR(kError, kLogId, query.AddColumn(idColumn));
    CHK_ERR(kError, kLogId, query.AddColumn(uuidColumn));
    boost::shared_ptr<GSqliteSimpleOperator> types(new GSqliteSimpleOperator());
    CHK_ERR(kError, kLogId,
            types->Init(GSqliteSimpleOperator::kOperator_In, table, GFontWorkgroupTableDef::GetTypeColumnName(),
                        std::vector<TUInt32>{kWorkgroupType_FontServer, kWorkgroupType_Cohortia}));
    CHK_ERR(kError, kLogId, query.SetRootOperator(types));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        std::string uuid;
        CHK_ERR(kError, kLogId, rs.GetValue(row, idColumn, id));
        CHK_ERR(kError, kLogId, rs.GetValue(row, uuidColumn, uuid));
        if (!uuid.empty())
            workgroupIDs.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}

// Success with an empty map is a normal outcome, for instance when there is no shared library;
// HandleTask then starts no thread and posts nothing. Id and name are read last, for rows that
// passed the ready, location and platform tests.
TUInt32 GOfflineDownloadTaskHandler::GetAllFontsToDownload(TFontsToDownload& fonts)
{
    fonts.clear();
    std::vector<TUInt32> workgroupIDs;
    CHK_ERR(kError, kLogId, GetSharedWorkgroups(workgroupIDs));
    if (workgroupIDs.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GFontQuery query(db);
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    const std::string& nameColumn = GOrchidraColumnID::GetPostscriptNameColumnName();
    const std::string& platformColumn = GOrchidraColumnID::GetPlatformTypeColumnName();
    const std::string& locationColumn = GOrchidraColumnID::GetFontLocationColumnName();
    const std::string& readyColumn = GOrchidraColumnID::GetIsReadyColumnName();
    for (const std::string* column : {&idColumn, &nameColumn, &platformColumn, &locationColumn, &readyColumn})
        CHK_ERR(kError, kLogId, query.AddColumn(*column));
    CHK_ERR(kError, kLogId, query.FilterByFontsInWorkgroups(workgroupIDs));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0, location = 0, ready = 0;
        int platform = -1;
        std::string name;
        CHK_ERR(kError, kLogId, rs.GetValue(row, readyColumn, ready));
        if (ready != 0)
            continue;
        CHK_ERR(kError, kLogId, rs.GetValue(row, locationColumn, location));
        if (location != kLocationType_Vault)
            continue;
        CHK_ERR(kError, kLogId, rs.GetValue(row, platformColumn, platform));
        // Faces made for another platform are never needed here.
        if (!GFontPlatform::IsNative(static_cast<EPlatformType>(platform)))
            continue;
        CHK_ERR(kError, kLogId, rs.GetValue(row, idColumn, id));
        CHK_ERR(kError, kLogId, rs.GetValue(row, nameColumn, name));
        // Keyed by face id, so a face returned twice, say for two libraries, is entered and
        // fetched once.
        fonts.emplace(id, name);
    }
    return CoreErrorCodes::kSuccess;
}

// Thread entry point. The stop flag is tested between faces, so a stop lets the current face
// finish. An error ends just this thread and becomes its result. The raw handler pointer stays
// valid because HandleTask stops the threads before it returns.
unsigned int GOfflineDownloadTaskHandler::DownloadFontsThreadFunc(GThread* thread)
{
    GOfflineDownloadTaskHandler* handler =
        thread == nullptr ? nullptr : static_cast<GOfflineDownloadTaskHandler*>(thread->GetArgumentPtr());
    CHK_COND(kError, kLogId, handler == nullptr, CoreErrorCodes::kNullPointer);
    bool done = false;
    while (thread->ShouldContinueRunning() && !done)
        CHK_ERR(kError, kLogId, handler->DownloadNextFont(done));
    return CoreErrorCodes::kSuccess;
}

// Takes one face under the lock, copying id and name, and does the slow fetching after releasing
// it, so that threads download in parallel.
TUInt32 GOfflineDownloadTaskHandler::DownloadNextFont(bool& done)
{
    done = false;
    TUInt32 fontID = 0;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(mDownloadLock);
        if (mNextFont == mFontsToDownload.end())
        {
            // The thread that takes the last face gets done = false for it and learns of the end
            // on its next call.
            done = true;
            return CoreErrorCodes::kSuccess;
        }
        fontID = mNextFont->first;
        name = mNextFont->second;
        // Zero-based position, counted by walking the map: with ids 4, 9 and 12 and the cursor on
        // 9, the notification says index 1 of 3.
        const TUInt32 index = static_cast<TUInt32>(std::distance(mFontsToDownload.cbegin(), mNextFont));
        // Posted while the lock is held, so that indexes go out in ascending order. An override
        // must not take mDownloadLock itself.
        BroadcastProgressNotification(index, static_cast<TUInt32>(mFontsToDownload.size()), name);
        ++mNextFont;
    }
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info, "Acquiring font '%s' (id = %u)",
                                     name.c_str(), fontID);
    TUInt32 dizovariID = 0, printerID = 0;
    CHK_ERR(kError, kLogId, GetAssetFileIDsFromFontID(fontID, dizovariID, printerID));
    for (TUInt32 assetID : {dizovariID, printerID})
    {
        // Id 0 stands for a file the face does not have.
        if (assetID == 0)
            continue;
        std::unique_ptr<GOrchidraAssetRef> asset;
        bool nonCompliant = false;
        CHK_ERR(kError, kLogId, AcquireAsset(assetID, asset, nonCompliant));
        if (nonCompliant)
        {
            GLogger::GetSharedInstance().Log(kLogId, kDebug, "Non-compliant font '%s' (id = %u)", name.c_str(),
                                             fontID);
            std::lock_guard<std::mutex> guard(mDownloadLock);
            // Stores the face id, not the asset id, so a face appears once. When just the printer
            // file is refused, the main file has been acquired and the face is still listed.
            mNonCompliant.insert(fontID);
            // A refused main file refuses its printer file too.
            if (assetID == dizovariID)
                return CoreErrorCodes::kSuccess;
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOfflineDownloadTaskHandler::AcquireAsset(TUInt32 assetID, std::unique_ptr<GOrchidraAssetRef>& asset,
                                                  bool& nonCompliant)
{
    nonCompliant = false;
    // Goes through the two-argument overload and turns its licence refusal into a flag; any other
    // error is passed on and ends the calling thread's loop.
    const TUInt32 err = AcquireAsset(assetID, asset);
    if (err == kLicenseComplianceViolation)
    {
        CHK_ERR_LOG(kDebug, kLogId, err);
        nonCompliant = true;
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kError, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOfflineDownloadTaskHandler::AcquireAsset(TUInt32 assetID, std::unique_ptr<GOrchidraAssetRef>& asset)
{
    // Emptied first and filled only after Retain succeeded, so the caller gets no half-acquired
    // reference on failure.
    asset.reset();
    std::unique_ptr<GOrchidraAssetRef> retained = std::make_unique<GOrchidraAssetRef>();
    CHK_ERR(kDebug, kLogId, retained->Retain(assetID, kAcquireAssetHint_OfflineDownload));
    asset = std::move(retained);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOfflineDownloadTaskHandler::GetAssetFileIDsFromFontID(TUInt32 fontID, TUInt32& dizovariAssetID,
                                                               TUInt32& printerAssetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, dizovariAssetID, printerAssetID));
    return CoreErrorCodes::kSuccess;
}

void GOfflineDownloadTaskHandler::BroadcastProgressNotification(TUInt32 index, TUInt32 numFonts,
                                                                const std::string& postscriptName)
{
    GKVTree data;
    data.SetValueForKey(GValue(index), GOrchidraFacadeConstants::GetNotificationKey_OfflineDownloadCurrentIndex());
    data.SetValueForKey(GValue(numFonts), GOrchidraFacadeConstants::GetNotificationKey_OfflineDownloadNumFonts());
    data.SetValueForKey(GValue(postscriptName), GOrchidraFacadeConstants::GetNotificationKey_OfflineDownloadPostscriptName());
    PostNotification(GOrchidraFacadeConstants::GetNotificationName_OfflineDownloadProgress(), data);
}

void GOfflineDownloadTaskHandler::BroadcastFinishedNotification(TUInt32 result, const std::set<TUInt32>& nonCompliant)
{
    // The licence code replaces success alone: a stopped or failed run keeps its own code, with
    // the refused ids still attached. The change is local, so HandleTask returns its original
    // result.
    if (result == CoreErrorCodes::kSuccess && !nonCompliant.empty())
        result = kLicenseComplianceViolation;
    GKVTree data;
    data.SetValueForKey(GValue(result), GOrchidraFacadeConstants::GetNotificationKey_OfflineDownloadErr());
    data.SetValueForKey(GValue(std::vector<TUInt32>(nonCompliant.begin(), nonCompliant.end())), GOrchidraFacadeConstants::GetNotificationKey_OfflineDownloadNonCompliantFontIDs());
    PostNotification(GOrchidraFacadeConstants::GetNotificationName_OfflineDownloadFinished(), data);
}

void GOfflineDownloadTaskHandler::PostNotification(const std::string& name, const GKVTree& data)
{
    CHK_ERR_LOG(kError, kLogId, GTaskManager::GetSharedInstance().PostNotification(name, data));
}

TUInt32 GOfflineDownloadTaskHandler::ExecuteRecycleAssetsTask()
{
    return GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask();
}

TUInt32 GOfflineDownloadTaskHandler::GetNumDownloadThreads()
{
    return GOrchidraConfig::GetNumOfflineDownloadThreads();
}
