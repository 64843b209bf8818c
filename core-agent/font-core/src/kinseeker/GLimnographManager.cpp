/*
 * Runs the background thread that keeps a glyph index in step with the installed fonts, leaving
 * storage and rendering details to virtual methods. RefreshFonts compares the fonts in the
 * database with those in the buckets, fills the two work lists and posts a semaphore;
 * ProcessRendering wakes, verifies stored data if asked, then removes and renders. The lists, the
 * disable count and the request flags are shared under mLock, and slow lookups run outside it
 * where possible. Pauses are counted, and the lists are rebuilt when the last one ends.
 */
#include "GLimnographManager.h"

#include <algorithm>
#include <iterator>

#include "CoreErrorCodes.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "LimnographManager";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// Returns the members of a that are not in b: {1,2,3} and {2,4} give {1,3}. set_difference needs
// both inputs in ascending order, and since its output is ascending too, the end of the result is
// the right insertion hint.
GLimnographManager::TFontIDs Difference(const GLimnographManager::TFontIDs& a, const GLimnographManager::TFontIDs& b)
{
    GLimnographManager::TFontIDs result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}
}  // namespace

GLimnographManager::GLimnographManager()
    : mAcquireAssetHint(kAcquireAssetHint_Preview),
      mDisabledCount(0),
      mWakeSemaphore(0),
      mCurrentBucketNumber(0),
      mCurrentBucketModified(false),
      mRefreshAfterTurn(false),
      mVerifyAfterRefresh(false)
{
}

GLimnographManager::~GLimnographManager() = default;

// ---- Life cycle ----

TUInt32 GLimnographManager::Start()
{
    if (!IsEnabled())
        return CoreErrorCodes::kSuccess;
    {
        // Checking and creating under one lock keeps two callers from each starting a thread. The
        // block ends before the refresh, which needs the lock free during its lookups.
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        if (mProcessingThread)
            return CoreErrorCodes::kSuccess;
        // Stored in the member before it starts running: ThreadShouldStop treats a missing thread
        // as a stop, so a loop that began earlier could end at once.
        mProcessingThread = std::make_shared<GThread>(&GLimnographManager::RendererProcessingThreadFunc, this);
        mProcessingThread->SetName(GetProcessingThreadName());
        mProcessingThread->StartThread();
    }
    // Reached only by the call that created the thread. The connection comes before the refresh
    // because the refresh fills the lists and wakes the thread, which may then render straight
    // away.
    CHK_ERR(kErr, kLogId, InitializeRendererConnection());
    CHK_ERR(kErr, kLogId, RefreshFonts());
    return CoreErrorCodes::kSuccess;
}

// The stop request goes out before the renderer quits, so that the loop does not answer the broken
// request by starting another pass. The connection is released last, once the thread can no longer
// use it.
TUInt32 GLimnographManager::Stop()
{
    if (mProcessingThread)
        mProcessingThread->StopThread(false);
    // A request in progress ends at once instead of waiting out its time.
    if (mRendererConnection)
        CHK_ERR_LOG(kDebug, kLogId, mRendererConnection->QuitRenderer(true));
    if (mProcessingThread)
    {
        mProcessingThread->StopThread(true);
        mProcessingThread.reset();
    }
    mRendererConnection.reset();
    return CoreErrorCodes::kSuccess;
}

bool GLimnographManager::IsRunning()
{
    return mProcessingThread != nullptr;
}

bool GLimnographManager::ThreadShouldStop() const
{
    // No thread counts as a stop, so loops that poll this end early when called without a running
    // thread.
    return !mProcessingThread || !mProcessingThread->ShouldContinueRunning();
}

// ---- The work lists ----

TUInt32 GLimnographManager::RefreshFonts()
{
    if (!IsEnabled())
        return CoreErrorCodes::kSuccess;
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // Emptied before the checks, so that a stopped, offline or paused manager has no work left
    // over. If a lookup below fails, the lists stay empty as well.
    mFontsToRender.clear();
    mFontsToRemove.clear();
    if (!IsRunning() || !GetIsOnline() || mDisabledCount != 0)
        return CoreErrorCodes::kSuccess;
    // The lookups run without the lock (unless a caller still holds it),
    // so that the thread is not held up by them.
    lock.Unlock();
    TFontIDs bucketFonts, indexableFonts, allFonts;
    CHK_ERR(kErr, kLogId, GetAllBucketFontIDs(bucketFonts));
    CHK_ERR(kErr, kLogId, GetRenderableFontIDs(indexableFonts));
    CHK_ERR(kErr, kLogId, GetAllFontIDs(allFonts));
    lock.Lock();
    CHK_LOCK(kErr, kLogId, lock);
    // With bucket fonts {1,2,3}, indexable fonts {2,3,4} and all fonts {1,2,4}, font 4 is rendered
    // and font 3 removed. Font 1 is no longer indexable but still exists, so its stored data is
    // kept.
    mFontsToRender = Difference(indexableFonts, bucketFonts);
    mFontsToRemove = Difference(bucketFonts, allFonts);
    mVerifyAfterRefresh = true;
    CHK_ERR_LOG(kErr, kLogId, mWakeSemaphore.Post());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographManager::RemoveDeletedFonts()
{
    // Held for the whole pass, because RemoveDeletedFontData works on the shared bucket and relies
    // on its caller's lock.
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    if (mDisabledCount != 0 || mFontsToRemove.empty())
        return CoreErrorCodes::kSuccess;
    GLogger::GetSharedInstance().LogInfo(kLogId, "Removing data for %u fonts",
                                         static_cast<unsigned>(mFontsToRemove.size()));
    // The loop runs over a copy, so a change to the member during a removal cannot invalidate the
    // iteration.
    const TFontIDs fonts = mFontsToRemove;
    for (TUInt32 fontID : fonts)
        CHK_ERR(kErr, kLogId, RemoveDeletedFontData(fontID));
    CHK_ERR(kErr, kLogId, FlushCurrentBucket());
    // Cleared only after the flush succeeded. On an earlier error the list survives and a later
    // turn repeats the removal.
    mFontsToRemove.clear();
    GLogger::GetSharedInstance().LogInfo(kLogId, "Finished removing font data");
    return CoreErrorCodes::kSuccess;
}

void GLimnographManager::DisableRendering()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(kErr, kLogId, lock);
    if (!lock.IsLocked())
        return;
    // Pauses nest: after two calls the count is 2, and it takes two calls of EnableRendering to
    // resume.
    ++mDisabledCount;
}

void GLimnographManager::EnableRendering()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(kErr, kLogId, lock);
    if (!lock.IsLocked())
        return;
    if (mDisabledCount == 0)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Enabling indexing when already fully-enabled");
        return;
    }
    // Only the step from 1 to 0 refreshes, because fonts may have changed during the pause and a
    // refresh during it leaves the lists empty. RefreshFonts runs here with this lock still held.
    if (--mDisabledCount == 0)
        CHK_ERR_LOG(kErr, kLogId, RefreshFonts());
}

GLimnographManager::TFontIDs GLimnographManager::GetFontsToRender()
{
    GScopedLock lock(mLock, true, nullptr);
    // Returned by value, so the caller can walk the list without holding the lock.
    return mFontsToRender;
}

GLimnographManager::TFontIDs GLimnographManager::GetFontsToRemove()
{
    GScopedLock lock(mLock, true, nullptr);
    return mFontsToRemove;
}

TUInt32 GLimnographManager::GetDisabledCount()
{
    GScopedLock lock(mLock, true, nullptr);
    return mDisabledCount;
}

// ---- The processing thread ----

unsigned int GLimnographManager::RendererProcessingThreadFunc(GThread* thread)
{
    CHK_NULL(kErr, kLogId, thread, CoreErrorCodes::kInvalidParam);
    // The argument is the this pointer that Start gave to the thread, so the cast restores the
    // same type.
    GLimnographManager* manager = static_cast<GLimnographManager*>(thread->GetArgumentPtr());
    CHK_NULL(kErr, kLogId, manager, CoreErrorCodes::kNullPointer);
    return manager->ProcessRendering();
}

TUInt32 GLimnographManager::ProcessRendering()
{
    GLogger& logger = GLogger::GetSharedInstance();
    while (!ThreadShouldStop())
    {
        GScopedManagedMemory pool;
        // A timeout is a normal wake-up, not an error: the turn goes on, so work left by a failed
        // turn or a refresh flagged without a post is still picked up.
        const TUInt32 waitErr = mWakeSemaphore.TimedWait(kWakeTimeoutMilliseconds);
        if (waitErr != GTimedWaitable::kWaitTimedOutErr)
            CHK_ERR_LOG(kErr, kLogId, waitErr);
        if (ThreadShouldStop())
            break;
        // Done before the flags are read below, so that a bucket discarded by the verification
        // leads to a refresh in this same turn.
        if (TakeVerifyRequest())
            CHK_ERR_LOG(kErr, kLogId, VerifyStoredData());
        bool removeEmpty = true, renderEmpty = true, refresh = false;
        TUInt32 disabled = 0;
        {
            // Takes one consistent snapshot and lets go of the lock, so that the work below does
            // not run under it. While paused, mRefreshAfterTurn stays set and is honoured after
            // the pause.
            GScopedLock lock(mLock, true, nullptr);
            if (!lock.IsLocked())
                continue;
            removeEmpty = mFontsToRemove.empty();
            renderEmpty = mFontsToRender.empty();
            disabled = mDisabledCount;
            refresh = mRefreshAfterTurn && disabled == 0;
            if (refresh)
                mRefreshAfterTurn = false;
        }
        if (refresh)
        {
            CHK_ERR_LOG(kErr, kLogId, RefreshFonts());
            // RefreshFonts posts the semaphore when it has filled the lists, so the next wait
            // returns at once and works from the new ones.
            continue;
        }
        if ((removeEmpty && renderEmpty) || disabled != 0)
            continue;
        // Progress of 0 of 1 opens the turn and 0 of 0 closes it after the work is done, whether
        // or not that work succeeded.
        BroadcastRenderingProgress(0, 1);
        if (!removeEmpty)
            CHK_ERR_LOG(kErr, kLogId, RemoveDeletedFonts());
        if (!renderEmpty)
        {
            const TUInt32 err = RenderFonts();
            // Not being logged in is an expected state, so it is logged as information and not as
            // an error. Assets are recycled after either outcome.
            if (err == GOrchidraServerFacade::kNotLoggedIn)
                CHK_ERR_LOG(kInfo, kLogId, err);
            else
                CHK_ERR_LOG(kErr, kLogId, err);
            CHK_ERR_LOG(kErr, kLogId, RecycleAssets());
        }
        // Between turns the thread idles as a task thread does: its database
        // connection goes back to the manager with its cached pages, and what
        // the turn freed goes back to the OS.
        GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections();
        GSystem::OSReleaseFreeMemory();
        BroadcastRenderingProgress(0, 0);
    }
    // Masks added since the last flush exist only in memory, so they are written before the thread
    // ends. The result becomes the thread's return value.
    const TUInt32 flushErr = FlushCurrentBucket();
    CHK_ERR_LOG(kErr, kLogId, flushErr);
    logger.LogDebug(kLogId, "Processing thread ends");
    return flushErr;
}

// ---- Services of the agent ----

TUInt32 GLimnographManager::GetAllFontIDs(TFontIDs& fontIDs) const
{
    fontIDs.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    std::vector<TUInt32> faces;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAllFontIDs(db, faces));
    // Moving the list into the set gives the ordered form without duplicates that Difference
    // needs.
    fontIDs.insert(faces.begin(), faces.end());
    return CoreErrorCodes::kSuccess;
}

// Anything but a client counts as online. A client must be logged in with its session online, and
// an error in any lookup counts as offline, so indexing waits instead of working from an unknown
// state.
bool GLimnographManager::GetIsOnline() const
{
    bool isClient = false;
    const TUInt32 clientErr = GOrchidraConfig::GetIsClient(isClient);
    CHK_ERR_LOG(kErr, kLogId, clientErr);
    if (clientErr != 0)
        return false;
    if (!isClient)
        return true;
    GOrchidraSql::TDatabasePtr db;
    const TUInt32 dbErr = GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false);
    CHK_ERR_LOG(kErr, kLogId, dbErr);
    if (dbErr != 0)
        return false;
    bool loggedIn = false;
    const TUInt32 loginErr = GOrchidraSql::GetIsLoggedIn(db, loggedIn);
    CHK_ERR_LOG(kErr, kLogId, loginErr);
    if (loginErr != 0 || !loggedIn)
        return false;
    EOnlineState state = kOnlineState_offline;
    const TUInt32 stateErr = GOrchidraSql::GetSessionOnlineState(db, state);
    CHK_ERR_LOG(kErr, kLogId, stateErr);
    return stateErr == 0 && state == kOnlineState_online;
}

std::shared_ptr<GLimnographConnector> GLimnographManager::CreateRendererConnection()
{
    return std::make_shared<GLimnographConnector>();
}

TUInt32 GLimnographManager::QuitRenderer()
{
    if (!mRendererConnection)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, mRendererConnection->QuitRenderer(false));
    return CoreErrorCodes::kSuccess;
}

// The folder is made inside the vault because its contents are later renamed into or exchanged
// with the index there, and rename cannot cross file systems. The caller has to delete it.
TUInt32 GLimnographManager::CreateTempDirectory(GFileSystemSpec& folder) const
{
    GFileSystemSpec vaultFolder;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultFolder));
    GOrchidraFileVault vault(vaultFolder);
    CHK_ERR(kErr, kLogId, vault.CreateTempFolder(folder));
    return CoreErrorCodes::kSuccess;
}

// Tests and clears the request in one locked step, so several refreshes before a turn lead to one
// verification. During a pause the request is kept for later.
bool GLimnographManager::TakeVerifyRequest()
{
    GScopedLock lock(mLock, true, nullptr);
    if (!lock.IsLocked() || !mVerifyAfterRefresh || mDisabledCount != 0)
        return false;
    mVerifyAfterRefresh = false;
    return true;
}

TUInt32 GLimnographManager::VerifyStoredData()
{
    // The base class has no stored data of its own to check; a subclass overrides this.
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographManager::RecycleAssets() const
{
    CHK_ERR(kErr, kLogId, GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographManager::RecycleAssetsSoon() const
{
    CHK_ERR(kErr, kLogId, GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTaskSoon());
    return CoreErrorCodes::kSuccess;
}

void GLimnographManager::BroadcastRenderingProgress(TUInt32 current, TUInt32 total)
{
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(current)),
                        GOrchidraFacadeConstants::GetNotificationKey_KinseekerCurrentIndex());
    data.SetValueForKey(GValue(static_cast<unsigned int>(total)),
                        GOrchidraFacadeConstants::GetNotificationKey_KinseekerNumFonts());
    // A failed post is only logged, so progress reporting cannot interrupt the indexing.
    CHK_ERR_LOG(kInfo, kLogId,
                GAgentNotificationManager::GetSharedInstance().PostNotification(GetProgressNotificationName(), &data));
}

// ---- Replies and command lines ----

TUInt32 GLimnographManager::GetRendererReplyError(const GKVTree& reply)
{
    const GValue* value = reply.GetValuePtrForKey(GLimnographConstants::GetErrorKey());
    // A reply must state its result: a missing error entry is itself an error, and only an
    // explicit 0 means success. Any other code is returned unchanged, so callers can compare it
    // with known values such as the timeout.
    if (value == nullptr)
        return CoreErrorCodes::kNullPointer;
    unsigned int code = 0;
    CHK_ERR(kErr, kLogId, value->GetULongValue(code, 0));
    if (code != 0)
        CHK_FAIL(kDebug, kLogId, code);
    return CoreErrorCodes::kSuccess;
}

std::string GLimnographManager::GenerateCommandString(const std::string& command)
{
    // A command "abc" becomes "-abc", while GenerateArgumentString adds no dash: "a" and "b" give
    // "a=b".
    return "-" + command;
}

std::string GLimnographManager::GenerateArgumentString(const std::string& name, const std::string& value)
{
    return name + "=" + value;
}

// ---- The disabler ----

GScopedLimnographDisabler::GScopedLimnographDisabler(GLimnographManager& manager, bool disableNow)
    : mManager(manager), disabledByMe(false)
{
    // With disableNow false the object starts without a pause, and its destructor then changes
    // nothing unless Disable was called.
    if (disableNow)
        Disable();
}

GScopedLimnographDisabler::~GScopedLimnographDisabler()
{
    Enable();
}

void GScopedLimnographDisabler::Disable()
{
    // Each object adds at most one to the manager's count. Calling Disable twice and Enable once
    // takes the count from 0 to 1 and back to 0.
    if (disabledByMe)
        return;
    mManager.DisableRendering();
    disabledByMe = true;
}

void GScopedLimnographDisabler::Enable()
{
    // Makes an early Enable followed by the destructor harmless: the second call finds the flag
    // cleared and does not undo a pause held by another object.
    if (!disabledByMe)
        return;
    mManager.EnableRendering();
    disabledByMe = false;
}
