#include "GFontMetaDataManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontAdderVaultPaths.h"
#include "GOrchidraConfig.h"
#include "GResultsHandOff.h"
#include "GScopedLock.h"
#include "GShapeforgeConnector.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeResults.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const unsigned int kWorkWaitMs = 250;
// A stop request of the calling task is a flag nobody signals: a run that
// waits for its end looks at it this often.
const std::chrono::milliseconds kTaskStopCheck(10);
typedef GShapeforgeKeys K;

TUInt32 Setting(const char* key, TUInt32 defaultValue)
{
    return GOrchidraConfig::GetConfigFileSettingOrDefault<TUInt32>(key, defaultValue);
}

// The reply the helper would give for a file it could not analyse: the
// file alone, marked corrupt, so that the writer reports it like any
// damaged file and the run goes on.
GKVTree CorruptFileReply(const std::string& path)
{
    GValue::TreePtr file = boost::make_shared<GKVTree>();
    file->SetValueForKey(GValue(path), K::GetFontFileName());
    file->SetValueForKey(GValue(K::GetCorrupt()), K::GetError());
    std::vector<GValue::TreePtr> files{file};
    GKVTree reply;
    reply.SetValueForKey(GValue(files), K::GetResultsKVTreeVector());
    return reply;
}

bool IsServerFailure(TUInt32 code)
{
    return code == FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kNotLoggedIn) ||
           code == FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kOffline) ||
           code == FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed) ||
           code == FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kAuthenticationFailed) ||
           code == FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerReplyTimeout);
}
}  // namespace

GFontMetaDataManager::GFontMetaDataManager(GKVMessageHandler_FontAdder& fontAdder, EAddFontLocation addLocation,
                                           bool corruptionCheck, bool repair, bool addCorruptOnly)
    : mFontAdder(fontAdder),
      mDoneCount(0),
      mRunError(0),
      mResultCount(0),
      mFilesToAnalyse(0),
      mNextFont(mFonts.end()),
      mStop(false),
      mLiveAnalysisThreads(0),
      mKeptWorkFolders(0),
      mAddLocation(addLocation),
      mCorruptionCheck(corruptionCheck),
      mRepair(repair),
      mAddCorruptOnly(addCorruptOnly)
{
    const TUInt32 analysisThreads = GetAnalysisThreadCount();
    for (TUInt32 i = 0; i < analysisThreads; ++i)
    {
        mv_Threads.push_back(std::make_shared<GThread>(&AnalysisThreadEntry, this));
        mv_ThreadsWorkCondition.push_back(std::make_shared<GCondition>());
    }
    mv_Threads.push_back(std::make_shared<GThread>(&WriterThreadEntry, this));
    mv_ThreadsWorkCondition.push_back(std::make_shared<GCondition>());
    mLiveAnalysisThreads.store(analysisThreads);
    for (const std::shared_ptr<GThread>& thread : mv_Threads)
        thread->StartThread();
}

GFontMetaDataManager::~GFontMetaDataManager()
{
    Stop();
    for (const std::shared_ptr<GCondition>& condition : mv_ThreadsWorkCondition)
        (void)condition->Broadcast();
    for (const std::shared_ptr<GThread>& thread : mv_Threads)
        thread->StopThread(true);
    mv_Threads.clear();
    mv_ThreadsWorkCondition.clear();
}

TUInt32 GFontMetaDataManager::GetAnalysisThreadCount()
{
    // No thread would leave every run waiting for files nobody analyses.
    return std::max<TUInt32>(1, Setting("font-adder.face-separator-threads", 2));
}

void GFontMetaDataManager::SetConditions(EAddFontLocation addLocation, bool corruptionCheck, bool repair,
                                         bool addCorruptOnly)
{
    mAddLocation = addLocation;
    mCorruptionCheck = corruptionCheck;
    mRepair = repair;
    mAddCorruptOnly = addCorruptOnly;
}

void GFontMetaDataManager::Stop()
{
    mStop.store(true);
    NotifyRunProgress();
}

void GFontMetaDataManager::NotifyRunProgress()
{
    // Taken under its lock so that a run about to wait cannot miss it.
    {
        std::lock_guard<std::mutex> progress(mRunProgressLock);
    }
    mRunProgress.notify_all();
}

void GFontMetaDataManager::StopWithError(TUInt32 code)
{
    // A failure met once the calling task is being stopped may be that
    // stop's doing: the run stays one its caller stopped.
    if (code != CoreErrorCodes::kStopped && mFontAdder.RequestedStop())
        code = CoreErrorCodes::kStopped;
    // The first cause wins, and is kept before the flag is set: whoever
    // sees the stop finds its cause, never a stop that it caused.
    TUInt32 none = 0;
    (void)mRunError.compare_exchange_strong(none, code);
    Stop();
}

TUInt32 GFontMetaDataManager::ProcessFonts(const TFontPaths& fonts)
{
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    {
        GScopedLock lock(mResultsLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        CHK_COND(GLogger::kLoggingLevel_None, kLogId, !m_Results.empty(), CoreErrorCodes::kError);
    }
    if (fonts.empty())
        return tasks.IsCurrentTaskThreadStopping() ? CoreErrorCodes::kStopped : 0;
    // A manager that stopped (its helpers could not start, a thread ended)
    // takes no run: it would never finish it.
    if (RequestedStop())
    {
        const TUInt32 cause = mRunError.load();
        CHK_FAIL(kErr, kLogId, cause != 0 ? cause : CoreErrorCodes::kStopped);
    }
    {
        GScopedLock lock(mFontsLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        GScopedLock track(mTrackLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, track);
        mFonts = fonts;
        mNextFont = mFonts.begin();
        // The cause is not cleared: one set from here on, even by a helper
        // that failed just before, is this run's, as the manager is
        // stopped from then on and takes no other run.
        mDoneCount = 0;
        mFilesToAnalyse.store(static_cast<long long>(fonts.size()));
    }
    for (size_t i = 0; i < mv_ThreadsWorkCondition.size(); ++i)
    {
        GCHK_IF_(kErr, kLogId, mv_ThreadsWorkCondition[i] == nullptr, CoreErrorCodes::kNullPointer,
                 "(mv_ThreadsWorkCondition[i]) == NULL");
        GCHK_IF_(kErr, kLogId, mv_ThreadsWorkCondition[i]->Signal() != 0, CoreErrorCodes::kError,
                 "mv_ThreadsWorkCondition[i]->Signal()");
    }

    const TUInt32 total = static_cast<TUInt32>(fonts.size());
    const auto runEnded = [&]
    {
        if (RequestedStop())
            return true;
        GScopedLock track(mTrackLock, true, nullptr);
        return track.IsLocked() && mDoneCount >= total && mKeptWorkFolders.load() == 0;
    };
    for (;;)
    {
        {
            std::unique_lock<std::mutex> progress(mRunProgressLock);
            if (mRunProgress.wait_for(progress, kTaskStopCheck, runEnded))
                break;
        }
        // The caller's stop is the run's cause unless a failure came first.
        if (tasks.IsCurrentTaskThreadStopping())
            StopWithError(CoreErrorCodes::kStopped);
    }
    // A pipeline that stopped says why: a failure first, or the caller.
    const TUInt32 cause = mRunError.load();
    if (cause != 0)
        CHK_FAIL(cause == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, cause);
    if (tasks.IsCurrentTaskThreadStopping())
        return CoreErrorCodes::kStopped;
    GScopedLock track(mTrackLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, track);
    if (RequestedStop() && mDoneCount < total)
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kStopped);
    return 0;
}

TUInt32 GFontMetaDataManager::WaitForWork(GThread* thread)
{
    CHK_NULL(kErr, kLogId, thread, CoreErrorCodes::kNullPointer);
    CHK_COND(kErr, kLogId, mv_Threads.size() != mv_ThreadsWorkCondition.size(), CoreErrorCodes::kError);
    for (size_t i = 0; i < mv_Threads.size(); ++i)
    {
        if (mv_Threads[i].get() != thread)
            continue;
        GCondition* condition = mv_ThreadsWorkCondition[i].get();
        CHK_NULL(kErr, kLogId, condition, CoreErrorCodes::kNullPointer);
        // A timed wait consumes the signal (a plain one would keep it and
        // wake at once ever after); the stop flag ends the wait as well.
        for (;;)
        {
            const TUInt32 err = condition->TimedWait(kWorkWaitMs);
            if (err == 0 || RequestedStop())
                return 0;
            GCHK_IF_(kErr, kLogId, err != GTimedWaitable::kWaitTimedOutErr, err, "mv_ThreadsWorkCondition[i]->Wait()");
        }
    }
    return 0;
}

TUInt32 GFontMetaDataManager::GetFontToProcess(std::string& path, std::string& identifier)
{
    GScopedLock lock(mFontsLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    GCHK_IF_(GLogger::kLoggingLevel_None, kLogId, RequestedStop(), CoreErrorCodes::kStopped, "RequestedStop()");
    if (mNextFont == mFonts.end())
        return GKVMessageHandler_FontAdder::kDoneProcessing;
    path = mNextFont->first;
    identifier = mNextFont->second;
    ++mNextFont;
    return 0;
}

bool GFontMetaDataManager::TrackResultAndFlagIfDone(TUInt32 count)
{
    GScopedLock lock(mTrackLock, true, nullptr);
    if (!lock.IsLocked())
    {
        GCHK_FAIL_(kErr, kLogId, GScopedLock::kFailedToAcquireLock, "!(lock).IsLocked()");
        StopWithError(GScopedLock::kFailedToAcquireLock);
        return true;
    }
    mDoneCount += count;
    const bool done = mDoneCount >= mFonts.size();
    lock.Unlock();
    if (done)
        NotifyRunProgress();
    return done;
}

TUInt32 GFontMetaDataManager::ProgressSize()
{
    GScopedLock lock(mFontsLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    return static_cast<TUInt32>(mFonts.size());
}

TUInt32 GFontMetaDataManager::AddResults(const TResultsPtr& results)
{
    size_t queued = 0;
    {
        GScopedLock lock(mResultsLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        if (RequestedStop())
            return CoreErrorCodes::kStopped;
        m_Results.push_back(results);
        queued = m_Results.size();
        mResultCount.store(queued);
    }
    if (FileAccountedFor() || queued >= BatchSize())
    {
        // Taken under its lock so that a writer about to pause cannot miss it.
        {
            std::lock_guard<std::mutex> ready(mBatchReadyLock);
        }
        mBatchReady.notify_one();
    }
    return 0;
}

TUInt32 GFontMetaDataManager::BatchSize()
{
    return std::max<TUInt32>(1, Setting("font-adder.fonts-per-transaction", 25));
}

bool GFontMetaDataManager::FileAccountedFor()
{
    return --mFilesToAnalyse == 0;
}

void GFontMetaDataManager::PauseForBatch(const char* settingKey)
{
    const std::chrono::milliseconds pause(Setting(settingKey, 50));
    const size_t batch = BatchSize();
    std::unique_lock<std::mutex> ready(mBatchReadyLock);
    mBatchReady.wait_for(ready, pause,
                         [&]
                         {
                             const size_t queued = GetCountOfFontsReadyToAdd();
                             return queued >= batch || (queued > 0 && mFilesToAnalyse.load() <= 0) || RequestedStop();
                         });
}

TUInt32 GFontMetaDataManager::GetFontsToAddToDB(std::vector<TResultsPtr>& batch)
{
    GScopedLock lock(mResultsLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    if (RequestedStop())
        return CoreErrorCodes::kStopped;
    if (m_Results.empty())
        return GKVMessageHandler_FontAdder::kNothingToProcess;
    const size_t n = std::min<size_t>(m_Results.size(), BatchSize());
    batch.assign(m_Results.begin(), m_Results.begin() + static_cast<std::ptrdiff_t>(n));
    m_Results.erase(m_Results.begin(), m_Results.begin() + static_cast<std::ptrdiff_t>(n));
    mResultCount.store(m_Results.size());
    {
        // Taken under its lock so that a thread about to wait cannot miss it.
        std::lock_guard<std::mutex> room(mQueueRoomLock);
    }
    mQueueRoom.notify_all();
    return 0;
}

unsigned int GFontMetaDataManager::AnalysisThreadEntry(GThread* thread)
{
    GFontMetaDataManager* manager = thread ? static_cast<GFontMetaDataManager*>(thread->GetArgumentPtr()) : nullptr;
    CHK_NULL(kErr, kLogId, thread, CoreErrorCodes::kNullPointer);
    CHK_NULL(kErr, kLogId, manager, CoreErrorCodes::kNullPointer);
    const TUInt32 err = manager->RunAnalysisThread(thread);
    // The last analysis thread to end leaves nobody to analyse the run's
    // files: the run must end, with the cause when there was one.
    if (--manager->mLiveAnalysisThreads == 0)
        manager->StopWithError(err != 0 && err != CoreErrorCodes::kStopped ? err : CoreErrorCodes::kStopped);
    else if (err != 0 && err != CoreErrorCodes::kStopped)
        manager->StopWithError(err);
    else
        manager->Stop();
    return err;
}

unsigned int GFontMetaDataManager::WriterThreadEntry(GThread* thread)
{
    GFontMetaDataManager* manager = thread ? static_cast<GFontMetaDataManager*>(thread->GetArgumentPtr()) : nullptr;
    CHK_NULL(kErr, kLogId, thread, CoreErrorCodes::kNullPointer);
    CHK_NULL(kErr, kLogId, manager, CoreErrorCodes::kNullPointer);
    const TUInt32 err = manager->RunWriterThread(thread);
    if (err != 0 && err != CoreErrorCodes::kStopped)
        manager->StopWithError(err);
    else
        manager->Stop();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection());
    return err;
}

TUInt32 GFontMetaDataManager::RunAnalysisThread(GThread* thread)
{
    const TUInt32 queueLimit = Setting("font-adder.max-queued-face-separated-fonts", 50);
    std::unique_ptr<GShapeforgeConnector> connector = GFontIntakeServices::Get().NewShapeforgeConnector();
    CHK_NULL(kErr, kLogId, connector.get(), CoreErrorCodes::kNullPointer);

    GKVMessageHandler_FontAdder::TVaultPtr vault;
    CHK_ERR(kErr, kLogId, GetFontAdder().GetServerFileVault(vault));
    CHK_NULL(kErr, kLogId, vault.get(), CoreErrorCodes::kNullPointer);
    thread->SetName("facesep");
    CHK_ERR(kErr, kLogId, connector->ValidateShapeforge());
    // Two work folders in turn: the answer taken in meanwhile may still be
    // moving its files out of the other.
    std::string workFolders[2];
    size_t slot = 0;
    struct SReleaseAtEnd
    {
        GFontMetaDataManager& manager;
        std::string (&folders)[2];
        ~SReleaseAtEnd()
        {
            for (std::string& folder : folders)
                manager.ReleaseWorkFolder(folder, true);
        }
    } releaseAtEnd{*this, workFolders};
    // Ends before the folders are released.
    GResultsHandOff handOff;

    for (;;)
    {
        CHK_ERR(kErr, kLogId, WaitForWork(thread));
        GCHK_IF_(GLogger::kLoggingLevel_None, kLogId, RequestedStop(), CoreErrorCodes::kStopped,
                 "fontManagerPtr->RequestedStop()");
        for (;;)
        {
            if (GetCountOfFontsReadyToAdd() > queueLimit)
            {
                const std::chrono::milliseconds pause(Setting("font-adder.sleep-time-when-max-queued-fonts", 150));
                std::unique_lock<std::mutex> room(mQueueRoomLock);
                mQueueRoom.wait_for(room, pause,
                                    [&] { return GetCountOfFontsReadyToAdd() <= queueLimit || RequestedStop(); });
            }
            else
            {
                std::string path, identifier;
                const TUInt32 next = GetFontToProcess(path, identifier);
                if (next == GKVMessageHandler_FontAdder::kDoneProcessing)
                {
                    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, handOff.Finish());
                    for (std::string& folder : workFolders)
                        ReleaseWorkFolder(folder, true);
                    break;
                }
                if (next != 0)
                    return next;
                CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
                        AnalyseOneFile(*connector, *vault, path, identifier, workFolders[slot], handOff));
                slot = 1 - slot;
            }
            GCHK_IF_(GLogger::kLoggingLevel_None, kLogId, RequestedStop(), CoreErrorCodes::kStopped,
                     "fontManagerPtr->RequestedStop()");
        }
    }
}

TUInt32 GFontMetaDataManager::TakeWorkFolder(GOrchidraFileVault& vault, std::string& workFolder)
{
    // A kept folder someone removed meanwhile is not used again.
    if (!workFolder.empty() && !GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(workFolder)))
        ReleaseWorkFolder(workFolder, false);
    if (!workFolder.empty())
        return 0;
    CHK_ERR(kErr, kLogId, GFontAdderVaultPaths::CreateTempFolder(vault, workFolder));
    ++mKeptWorkFolders;
    return 0;
}

void GFontMetaDataManager::ReleaseWorkFolder(std::string& workFolder, bool remove)
{
    if (workFolder.empty())
        return;
    if (remove && GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(workFolder)))
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                    GFileSystem::OSDeleteDirectory(GFileSystemSpec(workFolder), true));
    workFolder.clear();
    if (--mKeptWorkFolders == 0)
        NotifyRunProgress();
}

TUInt32 GFontMetaDataManager::AnalyseOneFile(GShapeforgeConnector& connector, GOrchidraFileVault& vault,
                                             const std::string& path, const std::string& identifier,
                                             std::string& workFolder, GResultsHandOff& handOff)
{
    GKVTree request;
    request.SetValueForKey(GValue(path), K::GetFontFileToAdd());
    request.SetValueForKey(GValue(mCorruptionCheck), K::GetCorruptionCheck());
    request.SetValueForKey(GValue(mRepair), K::GetRepair());
    std::string tempFolder;
    if (mAddLocation == kAddFontLocation_Vault || mAddLocation == kAddFontLocation_Google)
    {
        const TUInt32 err = TakeWorkFolder(vault, workFolder);
        GCHK_IF_(kErr, kLogId, err != 0, err, "TakeWorkFolder(vault, workFolder)");
        tempFolder = workFolder;
        request.SetValueForKey(GValue(tempFolder), K::GetWorkDirectory());
    }

    std::shared_ptr<GKVTree> reply = std::make_shared<GKVTree>();
    TUInt32 err = connector.ProcessFile(request, *reply);
    if (err == GShapeforgeConnector::kShapeforgeCrashed)
    {
        // The helper died on this file twice: the file is damaged as far
        // as the user can tell; it is reported and the run goes on.
        GLogger::GetSharedInstance().LogError(kLogId, "Shapeforge crashed analysing \"%s\"", path.c_str());
        *reply = CorruptFileReply(path);
        err = 0;
    }
    if (err == 0)
        return handOff.Start([this, reply, &vault, path, identifier, tempFolder, &workFolder]
                             { return TakeInResults(*reply, vault, path, identifier, tempFolder, workFolder); });

    GCHK_FAIL_(kErr, kLogId, err, "loopError");
    // Removed before the file counts as done: a run ends without folders.
    ReleaseWorkFolder(workFolder, true);
    if (FileAccountedFor())
    {
        {
            std::lock_guard<std::mutex> ready(mBatchReadyLock);
        }
        mBatchReady.notify_one();
    }
    (void)TrackResultAndFlagIfDone(1);
    return 0;
}

TUInt32 GFontMetaDataManager::TakeInResults(const GKVTree& reply, GOrchidraFileVault& vault, const std::string& path,
                                            const std::string& identifier, const std::string& tempFolder,
                                            std::string& workFolder)
{
    TResultsPtr results = std::make_shared<GShapeforgeResults>(reply, vault, path, identifier, tempFolder,
                                                               mAddCorruptOnly, mAddLocation, false);
    // A work folder whose files all went into the vault is empty now and
    // serves this thread's next file but one. One that still holds a
    // separated file goes with the results: the writer removes it with its
    // batch.
    if (!tempFolder.empty())
    {
        std::error_code error;
        if (std::filesystem::is_empty(tempFolder, error) && !error)
            results->LeaveWorkFolder();
        else
            ReleaseWorkFolder(workFolder, false);
    }
    const TUInt32 added = AddResults(results);
    GCHK_IF_(added == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug : kErr, kLogId, added != 0, added,
             "fontManagerPtr->AddResults(results)");
    return 0;
}

TUInt32 GFontMetaDataManager::RunWriterThread(GThread* thread)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_NULL(kErr, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    thread->SetName("adder");

    for (;;)
    {
        CHK_ERR(kErr, kLogId, WaitForWork(thread));
        const TUInt32 total = ProgressSize();
        // Progress counts the files of this run only.
        TUInt32 progress = 0;
        bool runFinished = false;
        while (!runFinished)
        {
            GCHK_IF_(GLogger::kLoggingLevel_None, kLogId, RequestedStop(), CoreErrorCodes::kStopped,
                     "fontManagerPtr->RequestedStop()");
            std::vector<TResultsPtr> batch;
            const TUInt32 next = GetFontsToAddToDB(batch);
            if (next == GKVMessageHandler_FontAdder::kNothingToProcess)
            {
                PauseForBatch("font-adder.sleep-time-while-nothing-to-add");
                continue;
            }
            if (next != 0)
                return next;
            const TUInt32 written = GetFontAdder().BulkAdd(batch, progress, total);
            const size_t size = batch.size();
            batch.clear();
            if (written != 0)
            {
                // The run cannot finish without this batch: it ends with its
                // cause, kept before the font adder's task is stopped.
                StopWithError(written);
                if (IsServerFailure(written))
                    GetFontAdder().Stop();
                GCHK_FAIL_(IsServerFailure(written) || written == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Debug
                                                                                           : kErr,
                           kLogId, written, "loopError");
                return written;
            }
            runFinished = TrackResultAndFlagIfDone(static_cast<TUInt32>(size));
            // The pause lets results gather into the next batch; with a full
            // batch already waiting it would only hold the run up.
            if (!runFinished && GetCountOfFontsReadyToAdd() < size)
                PauseForBatch("font-adder.sleep-time-after-adding-fonts");
        }
    }
}
