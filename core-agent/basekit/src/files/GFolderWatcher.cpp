#include "GFolderWatcher.h"

#include "CoreErrorCodes.h"
#include "GBarrier.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GThread.h"

namespace {
const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
} // namespace

GFolderWatcher::GFolderWatcher() : mStopSignalFd(-1), mStartResult(0), mbBarrierPassed(false) {}

GFolderWatcher::~GFolderWatcher()
{
    CHK_COND_LOG(kLevel, kLogId, mWatcherThread != NULL, CoreErrorCodes::kFatalError);
    if (mWatcherThread)
    {
        // The thread would otherwise run on against a destroyed object; the
        // thread object's own destruction then waits for it.
        OSStop();
        mWatcherThread->StopThread(true);
        mWatcherThread.reset();
    }
    OSCloseStopSignal();
    mStartupBarrier.reset();
    mWatchedFolders.clear();
}

std::string GFolderWatcher::GetFolderWatcherThreadName()
{
    return "Folder Watcher";
}

const std::vector<GFileSystemSpec>& GFolderWatcher::GetWatchedFolders() const
{
    return mWatchedFolders;
}

TUInt32 GFolderWatcher::Start(const std::vector<GFileSystemSpec>& folders)
{
    CHK_TRUE(kLevel, kLogId, !folders.empty(), CoreErrorCodes::kInvalidParam);
    for (auto it = folders.begin(); it != folders.end(); ++it)
        CHK_TRUE(kLevel, kLogId, GFileSystem::OSDoesDirectoryExist(*it), CoreErrorCodes::kInvalidParam);
    CHK_COND(kLevel, kLogId, mWatcherThread, CoreErrorCodes::kAlreadyInitialized);

    mWatchedFolders = folders;
    mStartupBarrier = std::make_shared<GBarrier>(2);
    mStartResult = 0;
    mbBarrierPassed = false;
    TUInt32 result = OSCreateStopSignal();
    if (result == 0)
    {
        mWatcherThread = std::make_shared<GThread>(FolderWatcherThreadStub, this);
        mWatcherThread->SetName(GetFolderWatcherThreadName());
        mWatcherThread->RunThread();
        result = mStartupBarrier->Wait();
        CHK_ERR_LOG(kLevel, kLogId, result);
        if (result == 0)
            result = mStartResult;
    }
    if (result != 0)
    {
        // A watch that could not be set up leaves the watcher idle, so the
        // owner learns of it here and may try again.
        CHK_ERR_LOG(kLevel, kLogId, result);
        if (mWatcherThread)
        {
            OSStop();
            mWatcherThread->StopThread(true);
            mWatcherThread.reset();
        }
        OSCloseStopSignal();
        mWatchedFolders.clear();
    }
    return result;
}

TUInt32 GFolderWatcher::Stop()
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mWatcherThread == NULL, CoreErrorCodes::kNotInitialized);
    CHK_ERR(kLevel, kLogId, OSStop());
    mWatcherThread->StopThread(true);
    mWatcherThread.reset();
    OSCloseStopSignal();
    mWatchedFolders.clear();
    return 0;
}

unsigned int GFolderWatcher::FolderWatcherThreadStub(GThread* pThread)
{
    CHK_TRUE(kLevel, kLogId, pThread, CoreErrorCodes::kInvalidParam);
    GFolderWatcher* folderWatcher = static_cast<GFolderWatcher*>(pThread->GetArgumentPtr());
    CHK_NULL(kLevel, kLogId, folderWatcher, CoreErrorCodes::kNullPointer);
    CHK_ERR(kLevel, kLogId, folderWatcher->OSFolderWatcherThreadFunc());
    return 0;
}

void GFolderWatcher::PassStartupBarrier(TUInt32 result)
{
    if (mbBarrierPassed)
        return;
    mbBarrierPassed = true;
    mStartResult = result;
    // The thread's own reference keeps the barrier alive while it waits.
    std::shared_ptr<GBarrier> startupBarrier = mStartupBarrier;
    if (startupBarrier)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, startupBarrier->Wait());
}
