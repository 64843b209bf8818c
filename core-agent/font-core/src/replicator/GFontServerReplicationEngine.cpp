// The replication driver: the sync task, the pass and its restarts, the
// pending fold-in and the events of a pass.

#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFontServerProxy.h"
#include "GLogger.h"
#include "GOfflineDownloadTaskHandler.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerFacade.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"
#include "GTressorySessionManager.h"

namespace
{
using namespace FontServerReplication;

void Log(GLogger::LoggingLevel level, const char* text)
{
    GLogger::GetSharedInstance().Log(kLogId, level, "%s", text);
}

GLogger::LoggingLevel LevelOf(TUInt32 err)
{
    return err == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError;
}

// The engine installed as the shared manager, or null.
GFontServerReplicationEngine* InstalledEngine()
{
    return dynamic_cast<GFontServerReplicationEngine*>(&GFontServerReplicationManager::GetSharedInstance());
}

// Runs a pass when due while a user is logged in, then repeats at the
// session's sync interval.
class GStartUpServerSyncTaskHandler : public GTaskHandler
{
public:
    GStartUpServerSyncTaskHandler() : GTaskHandler(GFontServerReplicationEngine::GetStartupTaskID()) {}

    TUInt32 HandleTask() override
    {
        bool loggedIn = false;
        CHK_ERR_LOG(kError, kLogId, GTressorySessionManager::GetSharedInstance().GetIsLoggedIn(loggedIn));
        GFontServerReplicationEngine* engine = InstalledEngine();
        if (!loggedIn || engine == nullptr)
            return CoreErrorCodes::kSuccess;
        TUInt64 interval = 0;
        const TUInt32 intervalErr = engine->GetSyncIntervalSeconds(interval);
        if (intervalErr != CoreErrorCodes::kSuccess)
        {
            CHK_ERR_LOG(LevelOf(intervalErr), kLogId, intervalErr);
            interval = 0;
        }
        if (interval == 0)
            interval = GOrchidraConfig::GetFontServerReplicationInterval();
        const TUInt32 err = engine->ReplicateData(false);
        CHK_ERR_LOG(LevelOf(err), kLogId, err);
        if (interval != 0)
            CHK_ERR_LOG(kError, kLogId,
                        SetSchedulingTimes(GSystem::OSGetSecondsSince1970() + interval, interval, false));
        return CoreErrorCodes::kSuccess;
    }
};
}  // namespace

const std::string& GFontServerReplicationEngine::GetStartupTaskID()
{
    static const std::string id = "FontServerSyncTask";
    return id;
}

TUInt32 GFontServerReplicationEngine::RegisterTasks()
{
    static std::mutex registering;
    std::lock_guard<std::mutex> guard(registering);
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    TTaskHandlerPtr handler = std::make_shared<GStartUpServerSyncTaskHandler>();
    if (tasks.IsTaskScheduled(GetStartupTaskID()))
    {
        CHK_ERR_LOG(kDebug, kLogId, tasks.UnscheduleTask(GetStartupTaskID()));
        CHK_ERR_LOG(kDebug, kLogId, tasks.StopTask(GetStartupTaskID()));
    }
    CHK_ERR(kError, kLogId,
            tasks.ScheduleTask(handler, GSystem::OSGetSecondsSince1970() + kDelayStartTaskSeconds,
                               GTaskManager::kRepeatInterval_NoRepeat));
    return CoreErrorCodes::kSuccess;
}

std::shared_ptr<GFontServerReplicationEngine> GFontServerReplicationEngine::Install()
{
    std::shared_ptr<GFontServerReplicationEngine> engine = std::make_shared<GFontServerReplicationEngine>();
    GFontServerReplicationManager::SetSharedInstance(engine);
    return engine;
}

GFontServerReplicationEngine::GFontServerReplicationEngine() = default;
GFontServerReplicationEngine::~GFontServerReplicationEngine() = default;

TUInt32 GFontServerReplicationEngine::RunReplicationInNewThread()
{
    std::lock_guard<std::mutex> guard(mStateLock);
    if (mIsRunning)
    {
        Log(kInfo, "Marking data needing replication");
        mIsDataPending = true;
        return CoreErrorCodes::kSuccess;
    }
    Log(kInfo, "Scheduling replication");
    // Held across the reschedule, so no pass starts or ends in between.
    CHK_ERR(kError, kLogId,
            GTaskManager::GetSharedInstance().RescheduleTask(GetStartupTaskID(), GTaskManager::kExecutionTime_Now,
                                                             GTaskManager::kRepeatInterval_NoRepeat));
    return CoreErrorCodes::kSuccess;
}

bool GFontServerReplicationEngine::IsReplicationRunning()
{
    std::lock_guard<std::mutex> guard(mStateLock);
    return mIsRunning;
}

TUInt32 GFontServerReplicationEngine::GetReplicationID()
{
    std::lock_guard<std::mutex> guard(mStateLock);
    return mReplicationID;
}

TUInt32 GFontServerReplicationEngine::RunSteps()
{
    typedef TUInt32 (GFontServerReplicationEngine::*TStep)();
    static const TStep kSteps[] = {&GFontServerReplicationEngine::UploadUnuploadedSets,
                                   &GFontServerReplicationEngine::UploadUnuploadedFonts,
                                   &GFontServerReplicationEngine::ReplicateAllAttributes,
                                   &GFontServerReplicationEngine::ReplicateLibraries,
                                   &GFontServerReplicationEngine::ReplicateFontsAndSetsForLibraries,
                                   &GFontServerReplicationEngine::ReplicateAllAttributeRelations,
                                   &GFontServerReplicationEngine::ReplicateFavorites,
                                   &GFontServerReplicationEngine::ReplicateSmartSearches};
    for (TStep step : kSteps)
        CHK_ERR(kError, kLogId, (this->*step)());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::ReplicateData(bool isUserInitiated)
{
    {
        std::lock_guard<std::mutex> guard(mStateLock);
        if (mIsRunning)
        {
            Log(kInfo, "Replicating later");
            mIsDataPending = true;
            return CoreErrorCodes::kSuccess;
        }
        Log(kInfo, "Replicating now");
        mIsRunning = true;
        mIsDataPending = false;
        ++mReplicationID;
    }
    Log(kInfo, "Font server replication started");

    TUInt32 result = CoreErrorCodes::kSuccess;
    for (;;)
    {
        result = CheckTaskThreadStoppingOrPaused();
        if (result == CoreErrorCodes::kSuccess)
        {
            CHK_ERR_LOG(kInfo, kLogId, StopFontDownload());
            result = RunSteps();
        }
        if (result == kPaused)
            continue;
        if (result != CoreErrorCodes::kSuccess)
            break;
        bool pending = false;
        {
            std::lock_guard<std::mutex> guard(mStateLock);
            pending = mIsDataPending;
            mIsDataPending = false;
            if (!pending)
                mIsRunning = false;
        }
        if (!pending)
            break;
        Log(kDebug, "Font server: More data pending replication, starting again");
    }

    TUInt32 reported = result;
    if (result != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(LevelOf(result), kLogId, result);
        // An unreachable server is news only to a user who asked.
        if (result == GFontServerProxy::kFailedToConnect)
            reported = isUserInitiated ? kReplicationDisconnected : CoreErrorCodes::kSuccess;
    }
    GBroadcastHelpers::PostReplicationStoppedNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeFontServer), GetReplicationID(), reported);
    Log(kInfo, "Font server data replication ended");
    if (result != CoreErrorCodes::kSuccess)
    {
        // Pending stays as it is; the next pass clears it when it starts.
        std::lock_guard<std::mutex> guard(mStateLock);
        mIsRunning = false;
    }
    CHK_ERR_LOG(kError, kLogId, StartFontDownload());
    return result;
}

void GFontServerReplicationEngine::PostReplicationStageProgress(const std::string& message, TUInt32 replicationID,
                                                                TUInt32 stage, TUInt32 index, TUInt32 count)
{
    GBroadcastHelpers::PostReplicationProgressNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeFontServer), replicationID, message,
        stage * count + index, count * kNumStages);
}

TUInt32 GFontServerReplicationEngine::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kError, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

GFontServerProxy& GFontServerReplicationEngine::GetFontServerProxy()
{
    return GFontServerProxy::GetSharedInstance();
}

TUInt32 GFontServerReplicationEngine::StopFontDownload()
{
    Log(kInfo, "Stopping download of font files");
    return GOfflineDownloadTaskHandler::StopOfflineDownload();
}

TUInt32 GFontServerReplicationEngine::StartFontDownload()
{
    Log(kInfo, "Starting download of font files");
    return GOfflineDownloadTaskHandler::StartOfflineDownload();
}

// The logged-in session's interval; 0 (the configured one) without it.
TUInt32 GFontServerReplicationEngine::GetSyncIntervalSeconds(TUInt64& seconds)
{
    seconds = 0;
    CHK_ERR(kDebug, kLogId, GTressorySessionManager::GetSharedInstance().GetSyncIntervalSeconds(seconds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::TakeFetchedList(TUInt32 fetchErr, bool listRead, bool& fetched)
{
    fetched = false;
    if (fetchErr == GFontServerProxy::kServerDataNotChanged)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(LevelOf(fetchErr), kLogId, fetchErr);
    // No list is not an empty list: nothing may be deleted on it.
    CHK_TRUE(kError, kLogId, listRead, GFontServerProxy::kServerError);
    fetched = true;
    return CoreErrorCodes::kSuccess;
}
