// The archiver as a whole: set-up, the worker thread, reports, stopping and
// starting the agent, and opening the database of a folder. The archive run
// is in GVaultArchiverArchive.cpp, the restore in GVaultArchiverRestore.cpp,
// the left-in-place fonts in GVaultArchiverInPlace.cpp.

#include "GVaultArchiver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GKVTree.h"
#include "GStartRefusal.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GProcessManager.h"
#include "GProgressInfo.h"
#include "GSqliteDatabase.h"
#include "GSystem.h"
#include "GValue.h"
#include "GVaultArchiverInternal.h"

namespace
{
const char* const kThreadName = "Vault Archiver";

// The agent's answer that it is already going down.
const TUInt32 kAgentIFShutdown = FM_REGISTERED_ERROR_CODE(GAgentIF, kShutdown);

// How long StartCore waits for the agent's process to appear.
const time_t kAgentStartTimeoutSeconds = 60;
const unsigned int kAgentPollIntervalMS = 1000;
// How long an agent that says it is shutting down is given to end, as a
// client's stop gives it; looked at this often.
const time_t kAgentEndTimeoutSeconds = 60;
const unsigned int kAgentEndLookIntervalMS = 100;

// Whether the agent's process has gone within the time given (none: now),
// known by its pid file and process, not by what it answered.
bool AgentEndsWithin(time_t seconds)
{
    std::string processName;
    return GOrchidraConfig::GetProcessNameForProductMode(GOrchidraConfig::eStandalone, processName) == 0 &&
           GOrchidraConfig::OSWaitForAgentProcessEnd(processName, static_cast<TUInt32>(seconds) * 1000,
                                                     kAgentEndLookIntervalMS);
}

// Whether the agent serves: false once none runs. The question asks the
// agent, and one that answers that it is shutting down does not serve but
// still runs, and writes its vault as it stops: it is given the time a stop
// takes to end, and kShutdown comes back when it did not.
TUInt32 AskWhetherTheAgentServes(bool& serves)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraConfig::GetIsCoreAgentProcessRunning(serves));
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !serves && !AgentEndsWithin(kAgentEndTimeoutSeconds),
             kAgentIFShutdown);
    return CoreErrorCodes::kSuccess;
}

// How often a wait for the agent looks whether the run was cancelled.
const unsigned int kCancelLookMS = 50;

std::mutex& ShutdownHandlerMutex()
{
    static std::mutex sMutex;
    return sMutex;
}

GVaultArchiver::TAgentShutdownHandler& ShutdownHandler()
{
    static GVaultArchiver::TAgentShutdownHandler sHandler;
    return sHandler;
}

GVaultArchiver::TDatabaseUpgradeHandler& DatabaseUpgradeHandler()
{
    static GVaultArchiver::TDatabaseUpgradeHandler sHandler;
    return sHandler;
}

// A question to the agent asked on a thread of its own.
struct SAgentQuestion
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    TUInt32 code = 0;
};

// The questions a cancel stopped waiting for, on threads that are joined,
// never left to run: a shutdown still under way there would end the agent a
// start after the run finds running, and a thread still asking at the
// process's end would use what its exit has destroyed. Made at the first
// cancel, after what the question uses, the holder is destroyed before those
// and joins what is left first.
class GAbandonedQuestions
{
public:
    static GAbandonedQuestions& Shared()
    {
        static GAbandonedQuestions sShared;
        sMade = true;
        return sShared;
    }
    // Made yet: a wait for none makes no holder before the first cancel.
    static bool Made() { return sMade; }
    ~GAbandonedQuestions() { JoinAll(); }
    void Keep(std::thread asking)
    {
        const std::lock_guard<std::mutex> guard(mLock);
        mThreads.push_back(std::move(asking));
    }
    // Bounded by the questions themselves: the shutdown request has its own
    // wait.
    void JoinAll()
    {
        std::vector<std::thread> threads;
        {
            const std::lock_guard<std::mutex> guard(mLock);
            threads.swap(mThreads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    static std::atomic<bool> sMade;
    std::mutex mLock;
    std::vector<std::thread> mThreads;
};

std::atomic<bool> GAbandonedQuestions::sMade{false};
}  // namespace

const std::string& GVaultArchiverLogId()
{
    static const std::string sId("VaultArchiver");
    return sId;
}

void GVaultArchiver::SetAgentShutdownHandler(const TAgentShutdownHandler& handler)
{
    std::lock_guard<std::mutex> lock(ShutdownHandlerMutex());
    ShutdownHandler() = handler;
}

void GVaultArchiver::SetDatabaseUpgradeHandler(const TDatabaseUpgradeHandler& handler)
{
    std::lock_guard<std::mutex> lock(ShutdownHandlerMutex());
    DatabaseUpgradeHandler() = handler;
}

TUInt32 GVaultArchiver::UpgradeArchivedDatabase(TUInt32 version)
{
    TDatabaseUpgradeHandler handler;
    {
        std::lock_guard<std::mutex> lock(ShutdownHandlerMutex());
        handler = DatabaseUpgradeHandler();
    }
    if (!handler)
    {
        GLogger::GetSharedInstance().LogError(GVaultArchiverLogId(),
                                              "No schema description for database version %u in this build",
                                              version);
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kIncompatibleDatabase);
    }
    GFileSystemSpec vault(mNewVaultParentFolder);
    vault.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());
    const TUInt32 err = handler(GetDatabaseSpec(mNewVaultParentFolder, true), vault, version);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err == kIncompatibleDatabase, kIncompatibleDatabase);
    // A disk too full for the upgrade is no fault of the archive's: the
    // failure names the folder, as a full disk during the unzip does.
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             err == GSqliteDatabase::kDatabaseFull || err == GFileSystem::kDiskFull ||
                 err == GFileSystem::kDirectoryFull,
             kRunningOutOfDiskSpace);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err != CoreErrorCodes::kSuccess, kInvalidDatabase);
    return CoreErrorCodes::kSuccess;
}

GVaultArchiver::GVaultArchiver(const GFileSystemSpec& zipFileSpec)
    : mZipFileSpec(zipFileSpec),
      mSynchronous(false),
      mSkipCoreRelaunch(false),
      mCreatedNewVaultParentFolder(false),
      mCreatedRestoreFolder(false),
      mVaultPrefChanged(false),
      mLastProgressValue(0),
      mRangeSent(false),
      mTempDirLockFd(-1),
      mStagingLockFd(-1),
      mCopyBytes(0)
{
}

GVaultArchiver::~GVaultArchiver()
{
    mTaskProxy.reset();
    // Releasing the thread object stops a run still going on and waits for it.
    mThread.reset();
    if (mTempDirLockFd >= 0)
        ::close(mTempDirLockFd);
    if (mStagingLockFd >= 0)
        ::close(mStagingLockFd);
}

void GVaultArchiver::SetSynchronous(bool synchronous)
{
    mSynchronous = synchronous;
}

void GVaultArchiver::SetTaskProxy(const GTaskProxy::TProxyPtr& taskProxy)
{
    mTaskProxy = taskProxy;
}

TUInt32 GVaultArchiver::ArchiveVault(bool skipCoreRelaunch)
{
    mSkipCoreRelaunch = skipCoreRelaunch;
    mThread = std::make_shared<GThread>(&GVaultArchiver::RunArchive, this);
    mThread->SetName(kThreadName);
    if (mSynchronous)
        return mThread->RunSynchronously();
    mThread->RunThread();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::UnArchiveVault()
{
    mThread = std::make_shared<GThread>(&GVaultArchiver::RunUnarchive, this);
    mThread->SetName(kThreadName);
    if (mSynchronous)
        return mThread->RunSynchronously();
    mThread->RunThread();
    return CoreErrorCodes::kSuccess;
}

unsigned int GVaultArchiver::RunArchive(GThread* thread)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), thread, CoreErrorCodes::kInvalidParam);
    GVaultArchiver* archiver = static_cast<GVaultArchiver*>(thread->GetArgumentPtr());
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), archiver, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), archiver->ArchiveVaultInternal());
    return CoreErrorCodes::kSuccess;
}

unsigned int GVaultArchiver::RunUnarchive(GThread* thread)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), thread, CoreErrorCodes::kInvalidParam);
    GVaultArchiver* archiver = static_cast<GVaultArchiver*>(thread->GetArgumentPtr());
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), archiver, CoreErrorCodes::kNullPointer);
    return archiver->UnarchiveVaultInternal();
}

void GVaultArchiver::CancelArchive()
{
    if (mThread)
        mThread->StopThread(false);
}

bool GVaultArchiver::IsCancelled() const
{
    if (!mThread)
        return false;
    // Only a stop request ends ShouldContinueRunning on the worker itself;
    // seen from another thread a run that finished is not a cancelled one.
    return mThread->GetThreadState() == kThreadState_RequestingStop;
}

// ---------------------------------------------------------------------------
// Reports

void GVaultArchiver::ReportProgress(unsigned int value, const std::string& message, bool withRange)
{
    mLastProgressValue = value;
    if (!mTaskProxy)
        return;
    GProgressInfo progress;
    if (withRange || mRangeSent)
    {
        progress.SetMinimum(1);
        progress.SetMaximum(6);
        mRangeSent = true;
    }
    progress.SetValue(value);
    progress.SetMessage(message);
    mTaskProxy->HandleProgressNotification(progress);
}

void GVaultArchiver::ReportFinished(TUInt32 result)
{
    if (!mTaskProxy)
        return;
    GErrorInfo info;
    if (result == CoreErrorCodes::kSuccess)
        info.SetErrorCode("success.ok");
    else if (result == CoreErrorCodes::kStopped)
        info.SetErrorCode("fault.taskStopped");
    else
    {
        info.SetErrorCode("fault.error." + GetNameForErrorCode(result));
        info.SetErrorDescription(mFailureDescription);
    }
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(result)), "TModuleErrorCode");
    info.SetErrorData(data);
    mTaskProxy->HandleTaskFinished(info);
}

void GVaultArchiver::DescribeWriteFailure(TUInt32 result,
                                          const std::vector<std::pair<std::string, GFileSystemSpec>>& places)
{
    if (!mFailureDescription.empty() || (result != kRunningOutOfDiskSpace && result != kPermissionsIssue))
        return;
    for (const std::pair<std::string, GFileSystemSpec>& place : places)
    {
        if (place.second.GetFullPath().empty())
            continue;
        mFailureDescription = GStartRefusal::ExplainWriteFailure(place.first, place.second.GetFullPath(), true);
        if (!mFailureDescription.empty())
            return;
    }
    // Nothing looks wrong now (the space a large file wanted is free again
    // once its part is gone): the first place is named with the failure.
    for (const std::pair<std::string, GFileSystemSpec>& place : places)
    {
        if (place.second.GetFullPath().empty())
            continue;
        const char* const why = result == kRunningOutOfDiskSpace
                                    ? " is on a disk without enough free space for it; free some space on it"
                                : mReadOnlyFileSystem ? " is on a read-only file system; mount it read-write or write "
                                                        "elsewhere"
                                                      : " cannot be written by you";
        mFailureDescription = place.first + " " + place.second.GetFullPath() + why;
        return;
    }
}

TUInt32 GVaultArchiver::MapSpaceAndPermissionError(TUInt32 code)
{
    switch (code)
    {
        case CoreErrorCodes::kNullPointer:
        case CoreErrorCodes::kOutOfMemory:
        case GFileSystem::kDirectoryFull:
            return kRunningOutOfDiskSpace;
        case GFileSystem::kReadOnlyFileSystem:
            mReadOnlyFileSystem = true;
            return kPermissionsIssue;
        case GFileSystem::kFileIsLocked:
            return kPermissionsIssue;
        default:
            return code;
    }
}

// ---------------------------------------------------------------------------
// The agent

TUInt32 GVaultArchiver::ShutdownCore()
{
    TAgentShutdownHandler handler;
    {
        std::lock_guard<std::mutex> lock(ShutdownHandlerMutex());
        handler = ShutdownHandler();
    }
    // Whether the agent runs is asked of the agent too: both wait apart.
    // A restore that changed the vault's path has no way back: it waits.
    const TUInt32 err = AwaitAgent(
        [handler]() -> TUInt32
        {
            bool isRunning = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), AskWhetherTheAgentServes(isRunning));
            if (!isRunning)
                return CoreErrorCodes::kSuccess;
            CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), static_cast<bool>(handler),
                     CoreErrorCodes::kNotSupported);
            const TUInt32 code = handler(true, true);
            if (code == CoreErrorCodes::kSuccess)
                return code;
            // Whatever the answer, the agent has stopped once its process
            // has gone: one that ended meanwhile (killed too) is as stopped
            // as asked. One that says it is shutting down is given the time a
            // stop takes. One that could not be asked (its link found no
            // answer: stopped, or too busy) or that answered otherwise still
            // serves its vault, which nothing may touch meanwhile.
            return AgentEndsWithin(code == kAgentIFShutdown ? kAgentEndTimeoutSeconds : 0) ? CoreErrorCodes::kSuccess
                                                                                          : code;
        },
        !mVaultPrefChanged);
    // A run whose stop failed touches nothing more, and a restore that had
    // switched the vault's setting puts it back as it ends.
    if (err != CoreErrorCodes::kSuccess && err != CoreErrorCodes::kStopped && mFailureDescription.empty())
        mFailureDescription = "the agent did not stop, so nothing was changed: " + DescribeStartFailure(err);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::AwaitAgent(const std::function<TUInt32()>& ask, bool cancellable)
{
    const auto question = std::make_shared<SAgentQuestion>();
    std::thread asking(
        [question, ask]
        {
            const TUInt32 code = ask();
            const std::lock_guard<std::mutex> guard(question->lock);
            question->done = true;
            question->code = code;
            question->ended.notify_all();
        });
    {
        std::unique_lock<std::mutex> guard(question->lock);
        // A cancel comes as the worker's stop request, which wakes no one here.
        while (!question->done && !(cancellable && IsCancelled()))
            (void)question->ended.wait_for(guard, std::chrono::milliseconds(kCancelLookMS));
        if (!question->done)
        {
            guard.unlock();
            GLogger::GetSharedInstance().LogInfo(GVaultArchiverLogId(), "Cancelled while the agent had not answered");
            GAbandonedQuestions::Shared().Keep(std::move(asking));
            return CoreErrorCodes::kStopped;
        }
    }
    asking.join();
    return question->code;
}

void GVaultArchiver::AwaitAbandonedAgentQuestion()
{
    if (GAbandonedQuestions::Made())
        GAbandonedQuestions::Shared().JoinAll();
}

TUInt32 GVaultArchiver::CheckAgentCanStart()
{
    // The first thing the agent checks at its start, asked here so that a
    // start it would refuse is not waited for.
    return GStartRefusal::CheckGuardedFolders();
}

std::string GVaultArchiver::DescribeStartFailure(TUInt32 err)
{
    std::string processName;
    if (GOrchidraConfig::GetProcessNameForProductMode(GOrchidraConfig::eStandalone, processName) !=
        CoreErrorCodes::kSuccess)
        processName = "the agent";
    return GStartRefusal::Explain(processName, err, true).sentence;
}

TUInt32 GVaultArchiver::StartCore()
{
    // An agent on its way out would make the one started end as a second
    // one, and its own pid file would pass for the new agent's.
    bool isRunning = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), AskWhetherTheAgentServes(isRunning));
    if (!isRunning)
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), CheckAgentCanStart());
    const time_t started = time(nullptr);
    std::shared_ptr<GProcessManager> launched;
    CHK_ERR(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
            GOrchidraConfig::LaunchCoreAgentProcess(std::vector<std::string>(), &launched));

    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GOrchidraConfig::GetProcessNameForProductMode(GOrchidraConfig::eStandalone, processName));

    for (;;)
    {
        // Whether the agent started ended, looked at before its pid file: one
        // that wrote the file and then ended is found gone there.
        const bool launchedEnded = launched && !launched->IsRunning();
        // The agent is recognised through its pid file, never by name alone.
        TUInt32 processID = 0;
        const TUInt32 err = GOrchidraConfig::OSGetRunningAgentProcessID(processName, processID);
        if (err == CoreErrorCodes::kSuccess)
            return CoreErrorCodes::kSuccess;
        CHK_COND(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), err != CoreErrorCodes::kNotFound,
                 err);
        if (launchedEnded)
        {
            // One that found another agent of the user's starting leaves the
            // wait to that one's pid file; any other end is a start that
            // failed, and waiting on would only put off saying so.
            int status = -1;
            const bool anotherRuns = launched->GetExitCode(status) == CoreErrorCodes::kSuccess &&
                                     status == FM_TYPEWARDEN_EXIT_ALREADY_RUNNING;
            GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(), "The agent started ended with status %d",
                                                    status);
            CHK_COND(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), !anotherRuns,
                     GOrchidraConfig::kAgentEndedAtStart);
            launched.reset();
        }
        GSystem::OSSleep(kAgentPollIntervalMS);
        if (time(nullptr) - started > kAgentStartTimeoutSeconds)
        {
            GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(),
                                                    "Timed out waiting for the agent to start back up");
            CHK_FAIL(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), CoreErrorCodes::kError);
        }
    }
}

// ---------------------------------------------------------------------------
// Folders and databases

TUInt32 GVaultArchiver::GetVaultSpec(GFileSystemSpec& vaultSpec)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraConfig::GetVaultDirectory(vaultSpec));
    return CoreErrorCodes::kSuccess;
}

GFileSystemSpec GVaultArchiver::GetDatabaseSpec(const GFileSystemSpec& folder, bool inVaultFolder) const
{
    GFileSystemSpec spec(folder);
    if (inVaultFolder)
        spec.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());
    spec.AppendPathComponent(GOrchidraConfig::GetStandaloneDatabaseName());
    return spec;
}

TUInt32 GVaultArchiver::GetDatabase(const GFileSystemSpec& folder, bool inVaultFolder,
                                    boost::shared_ptr<GSqliteDatabase>& database) const
{
    const GFileSystemSpec spec = GetDatabaseSpec(folder, inVaultFolder);
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDoesFileExist(spec),
             CoreErrorCodes::kError);
    // No schema definition: a connection with one would lay a new schema
    // into an empty file and so hide that the file was empty. The files
    // opened here are copies or archives, so SQLite's defensive mode holds.
    database.reset(new GSqliteDatabase());
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            database->Open(spec, false, GSqliteDatabase::kOpenMode_Defensive));
    return CoreErrorCodes::kSuccess;
}
