/*
 * Calls the agent through facades kept in one replaceable wrapper, and relaunches the agent and
 * retries when a call's code says the agent is not there. A call reads the wrapper with its
 * generation number, runs, and on such a failure asks for a relaunch, which puts a fresh wrapper
 * in place unless another thread has already done so. Calls made on the main thread can be handed
 * to a serial queue instead, with the answer watch limiting how long the window waits for them.
 * mRelaunchLock is taken before mWrapperLock, and the latter is held only to read or swap the
 * pointer and its state, never during a facade call. Teardown sets mEnding first, which stops
 * further relaunches, then lets the queued writes finish before the cache, the observers and the
 * wrapper go.
 */
#include "CoreAgentController.h"

#include <syslog.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "AgentAnswerWatch.h"
#include "CoreErrorCodes.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GKinseekerQuery.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GSerialWorkQueue.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "IAlertPresenter.h"
#include "IApplicationShell.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
// Kept out of the list below, since a relaunch is no answer to it: initializeOrchidraFacadeWrapper
// shows an alert and ends the process instead.
const TUInt32 kMissingHost = 0x0400100E;  // GIPCClient::kMissingHost

// The codes that mean the agent is not there.
const TUInt32 kAgentNotRunningCodes[] = {
    0x0200200D,  // GAgentIF::kShutdown
    0x0300100A,  // GIPCSender::kReceiverNotAvailable
    0x0300100E,  // GIPCClient::kServiceUnavailable
    0x0500100A,  // GIPCSender::kReceiverDisconnected
};

const char* const kAutomaticRelaunchLine = "Agent not running, automatically relaunching agent and retrying command";
const char* const kTryAgainRelaunchLine = "Agent not running, relaunching agent and retrying command";
const char* const kEndingLine = "Agent not running while the program ends: the command is not retried";
const char* const kAgentWritesQueueName = "AgentWrites";

// Guards the factory only. create() copies the factory out under this lock and calls the copy
// after releasing it, so a factory that takes time holds up no other caller.
std::mutex sFactoryLock;
IProxyCache::FFactory sProxyCacheFactory;

std::shared_ptr<IApplicationShell> Shell()
{
    return GApplicationShell::Get();
}

// The answer of a modal alert on the main thread, the caller waiting; -1
// when the main thread stopped before answering or there is no presenter.
int RunModalOnMainThread(const SAlert& alert)
{
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return -1;
    // Stays -1 when PerformAndWait returns without having run the block. The block may write to
    // this local by reference only because the caller waits for it.
    int answer = -1;
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
        answer = presenter->RunModal(alert);
    else
        (void)mainThread->PerformAndWait([&] { answer = presenter->RunModal(alert); });
    return answer;
}
}  // namespace

// The hand-on captures a bare this, which holds because the watch is a member and is destroyed
// along with the controller.
CoreAgentController::CoreAgentController(SConstruct)
    : mKinseekerQuery(std::make_unique<GKinseekerQuery>()),
      mAnswerWatch(std::make_unique<AgentAnswerWatch>([this](std::function<void()> read)
                                                      { RunOffTheMainThread(std::move(read)); }))
{
}

CoreAgentController::~CoreAgentController()
{
    mEnding = true;
    // A write handed on that still runs finishes first. It may wait for the
    // main thread (the queue's hand-over, an alert): released on the main
    // thread, the controller serves those calls until the writes are done;
    // elsewhere the main thread's teardown releases them.
    std::unique_ptr<GSerialWorkQueue> adds;
    {
        // Only the swap is done under the lock. Calls served on the main thread during the drain
        // below may enter RunOffTheMainThread, which takes the same non-recursive lock.
        std::lock_guard<std::mutex> guard(mAgentWritesLock);
        adds.swap(mAgentWritesQueue);
    }
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (adds && mainThread && mainThread->IsMainThread() && !mainThread->IsTornDown())
    {
        // Shared with the posted block, which sets it as the last entry of the queue, so true
        // means that every write handed on before it has run.
        auto drained = std::make_shared<std::atomic<bool>>(false);
        const bool posted = adds->Post(
            [drained, mainThread]
            {
                drained->store(true);
                (void)mainThread->Post([] {});
            });
        // RunUntil may return before the flag is set, hence the loop. If the post was refused,
        // nothing would ever set the flag, so the wait is skipped.
        while (posted && !drained->load())
            (void)mainThread->RunUntil([&] { return drained->load(); }, 1000);
    }
    // The queue goes before prepareToBeDeallocated, as a write still running may use the cache and
    // the facades that are taken down there.
    adds.reset();
    prepareToBeDeallocated();
    // Done again here because prepareToBeDeallocated returns at once if it ran earlier, and calls
    // may have been delayed since then.
    if (mainThread)
        mainThread->CancelDelayed(this);
    // Declared outside the block so that this reference is let go after mWrapperLock is released.
    // The wrapper's destructor then never runs under the lock.
    std::shared_ptr<OrchidraFacadeWrapper> wrapper;
    {
        std::lock_guard<std::mutex> guard(mWrapperLock);
        wrapper.swap(mFacade);
    }
}

void CoreAgentController::RunOffTheMainThread(std::function<void()> call)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    // Such a call runs in place, before the return, and does not line up behind the writes already
    // in the queue.
    if (!mainThread || !mainThread->IsMainThread())
    {
        call();
        return;
    }
    // A facade write waits for the agent, which may be busy for seconds:
    // the main thread only hands it on.
    std::lock_guard<std::mutex> guard(mAgentWritesLock);
    // Made at the first write, under the lock, so that two callers cannot each make one. The
    // result of Post is ignored: a refused call is simply dropped, which the answer watch counts
    // as ended but unanswered.
    if (!mAgentWritesQueue)
        mAgentWritesQueue = std::make_unique<GSerialWorkQueue>(kAgentWritesQueueName);
    (void)mAgentWritesQueue->Post(std::move(call));
}

// From another thread this returns before the call has run, so the call must own what it captures
// and not refer to the caller's locals.
void CoreAgentController::OnTheMainThread(std::function<void()> call)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || mainThread->IsMainThread())
        call();
    else
        (void)mainThread->Post(std::move(call));
}

void CoreAgentController::setProxyCacheFactory(IProxyCache::FFactory factory)
{
    std::lock_guard<std::mutex> guard(sFactoryLock);
    sProxyCacheFactory = std::move(factory);
}

std::shared_ptr<CoreAgentController> CoreAgentController::create()
{
    // The setup cannot move into the constructor: weak_from_this() is empty until a shared_ptr
    // owns the controller, and registering for notifications passes that weak pointer on.
    auto controller = std::make_shared<CoreAgentController>(SConstruct());
    TError error;
    // The error pointer matters beyond the error itself: initializeOrchidraFacadeWrapper shows the
    // invalid hosts alert and exits only when it is given one.
    const bool initialized = controller->initializeOrchidraFacadeWrapper(&error);
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = controller->facadeWrapper();
    if (!initialized || error || !wrapper || !wrapper->facade || !wrapper->vdsServer || !wrapper->tressoryServer ||
        !wrapper->data)
        return nullptr;

    controller->registerChangeNotificationObservers();
    IProxyCache::FFactory factory;
    {
        std::lock_guard<std::mutex> guard(sFactoryLock);
        factory = sProxyCacheFactory;
    }
    if (factory)
    {
        // The factory runs with mCacheLock held, so it must not call proxyCacheController() on
        // this controller, which takes the same non-recursive lock.
        std::lock_guard<std::mutex> guard(controller->mCacheLock);
        controller->mProxyCacheController = factory(controller);
    }

    // Neither holds the start past the answer watch's wait: the online state
    // is taken once it comes (offline meanwhile, as when its read fails), and
    // the count waits for nobody.
    (void)controller->mAnswerWatch->Ask([raw = controller.get()] { raw->refreshCachedOnlineStatusTressory(); });
    controller->handOnCount(&CoreAgentController::incrementNumAppLaunches);
    // A vault that cannot be located counts as in its default folder.
    bool inDefaultLocation = true;
    GFileSystemSpec vault;
    GFileSystemSpec defaultVault;
    // Zero means success for both lookups. Case is ignored, so "/Fonts/Vault" and "/fonts/vault"
    // count as the same folder.
    if (GOrchidraFacade::GetFontVaultPath(vault) == 0 && GOrchidraConfig::GetDefaultVaultDirectory(defaultVault) == 0)
        inDefaultLocation = GStringUtils::CompareStringsNoCase(vault.GetFullPath(), defaultVault.GetFullPath()) == 0;
    controller->setVaultIsInDefaultLocation(inDefaultLocation);
    return controller;
}

// Registers no notifications and makes no cache, so on such a controller flushFontCache does
// nothing and getFontProxyFromFontID returns nullptr.
std::shared_ptr<CoreAgentController> CoreAgentController::createMinimumForBackup()
{
    auto controller = std::make_shared<CoreAgentController>(SConstruct());
    auto wrapper = std::make_shared<OrchidraFacadeWrapper>();
    std::lock_guard<std::mutex> guard(controller->mWrapperLock);
    controller->mFacade = std::move(wrapper);
    ++controller->mGeneration;
    return controller;
}

// Does not wait for a replacement in progress, so it can return null between the two steps of
// initializeOrchidraFacadeWrapper. Calls that must have the new wrapper use ReadWrapper.
std::shared_ptr<OrchidraFacadeWrapper> CoreAgentController::facadeWrapper() const
{
    std::lock_guard<std::mutex> guard(mWrapperLock);
    return mFacade;
}

std::shared_ptr<OrchidraFacadeWrapper> CoreAgentController::ReadWrapper(TUInt64& generation) const
{
    std::unique_lock<std::mutex> guard(mWrapperLock);
    // Waits out the gap in which the old wrapper is gone and the new one is not yet stored. The
    // pointer and its number are then read under one lock, so they belong together.
    mWrapperReplaced.wait(guard, [this] { return !mReplacingWrapper; });
    generation = mGeneration;
    return mFacade;
}

std::shared_ptr<IProxyCache> CoreAgentController::proxyCacheController() const
{
    std::lock_guard<std::mutex> guard(mCacheLock);
    // Returns a shared reference, which keeps the cache alive for the caller even if
    // prepareToBeDeallocated drops the member meanwhile.
    return mProxyCacheController;
}

// Code 0 leaves the caller's error as it was; it does not clear an earlier one.
void CoreAgentController::SetError(TError* error, TUInt32 code)
{
    if (error != nullptr && code != 0)
        *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
}

bool CoreAgentController::isAgentNotRunningCode(TUInt32 code)
{
    for (TUInt32 notRunning : kAgentNotRunningCodes)
        if (code == notRunning)
            return true;
    return false;
}

bool CoreAgentController::initializeOrchidraFacadeWrapper(TError* error)
{
    // Recursive, as RelaunchIfUnchanged and relaunchOrchidraAgent already hold it when they get
    // here.
    std::lock_guard<std::recursive_mutex> relaunch(mRelaunchLock);
    std::shared_ptr<OrchidraFacadeWrapper> old;
    {
        std::lock_guard<std::mutex> guard(mWrapperLock);
        // From here to the next locked block mFacade is null, and the flag makes ReadWrapper wait
        // instead of returning that null.
        old.swap(mFacade);
        mReplacingWrapper = true;
    }
    // The old wrapper goes first (at once, unless a running call still
    // holds it).
    old.reset();
    auto wrapper = std::make_shared<OrchidraFacadeWrapper>();
    {
        std::lock_guard<std::mutex> guard(mWrapperLock);
        // Stored before it is registered, and kept even if registration fails. The generation
        // therefore counts replacements, not successful ones.
        mFacade = wrapper;
        ++mGeneration;
        mReplacingWrapper = false;
    }
    mWrapperReplaced.notify_all();
    const TUInt32 err = wrapper->registerForNotificationsWithCoreAgentController(weak_from_this());
    if (err == 0)
        return true;
    // A relaunch passes null: its failure is not reported here but shows in the code of the
    // retried call.
    if (error == nullptr)
        return false;
    if (err == kMissingHost)
        ShowInvalidHostsAndExit();
    SetError(error, err);
    return false;
}

void CoreAgentController::ShowInvalidHostsAndExit()
{
    // The alert has one button and its answer is ignored, so the process ends even when no alert
    // could be shown.
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("InvalidHostsError");
    alert.buttons.push_back(GLocalizedStrings::Get("Quit"));
    (void)RunModalOnMainThread(alert);
    // The logs are written out before the process ends without its exit
    // handlers.
    GLogger::GetSharedInstance().RemoveAllAppenders();
    ::_exit(0);
}

bool CoreAgentController::Ending() const
{
    // Past the last reference the destructor runs or is about to: the writes
    // it waits for start no agent, nor wait for one to answer a ping.
    return mEnding.load() || weak_from_this().expired();
}

void CoreAgentController::relaunchOrchidraAgent()
{
    std::lock_guard<std::recursive_mutex> relaunch(mRelaunchLock);
    // Looked at under the relaunch lock, so a thread that waited here while the controller began
    // to end starts no agent.
    if (Ending())
        return;
    // The agent is launched before the wrapper is replaced, because the new wrapper registers for
    // notifications at once.
    if (const std::shared_ptr<IApplicationShell> shell = Shell())
        shell->LaunchAgentIfNotRunning();
    (void)initializeOrchidraFacadeWrapper(nullptr);
}

// Keeps several failed calls from each relaunching the agent. If two calls read generation 3 and
// both fail, the first relaunch makes it 4; the second call then finds 4 instead of 3, returns,
// and retries on the new wrapper.
void CoreAgentController::RelaunchIfUnchanged(TUInt64 generation)
{
    std::lock_guard<std::recursive_mutex> relaunch(mRelaunchLock);
    {
        std::lock_guard<std::mutex> guard(mWrapperLock);
        if (mGeneration != generation)
            return;
    }
    relaunchOrchidraAgent();
}

CoreAgentController::EAnswer CoreAgentController::AskTryAgainOrQuit()
{
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("WarnUserAgentRelaunchFailedTitleStandalone");
    alert.informativeText = GLocalizedStrings::Get("WarnUserAgentRelaunchFailedMessageStandalone");
    alert.buttons = {GLocalizedStrings::Get("TryAgain"), GLocalizedStrings::Get("Quit")};
    const int answer = RunModalOnMainThread(alert);
    // The answer is the button's position: 0 is Try Again and 1 is Quit. A negative one means
    // nobody answered, which must not be taken for a wish to quit.
    if (answer < 0)
        return kAnswer_Released;
    return answer == 0 ? kAnswer_TryAgain : kAnswer_Quit;
}

bool CoreAgentController::warnUserAgentRelaunchFailed()
{
    // An alert that nobody answered gives false here, just as Quit does.
    return AskTryAgainOrQuit() == kAnswer_TryAgain;
}

// Runs the call until its code no longer says that the agent is missing; any other code, success
// or error, is returned at once. The first failure relaunches silently and each later one asks the
// user. With 0x0300100A three times and then 0, there are four attempts, one silent relaunch and
// two alerts. The call may thus run several times and must not build on what a failed attempt left
// behind.
template <typename T>
TUInt32 CoreAgentController::Guarded(boost::shared_ptr<T> OrchidraFacadeWrapper::*member,
                                     const std::function<TUInt32(T&)>& call)
{
    bool automaticRelaunchLeft = true;
    TUInt64 generation = 0;
    std::shared_ptr<OrchidraFacadeWrapper> wrapper = ReadWrapper(generation);
    for (;;)
    {
        TUInt32 code = 0;
        {
            // Looked up anew through the member pointer on each attempt, as a relaunch replaces
            // the facades. The inner block ends this reference before the relaunch. A missing
            // facade returns kNullPointer without relaunching.
            const boost::shared_ptr<T> facade = wrapper ? (*wrapper).*member : boost::shared_ptr<T>();
            if (!facade)
                return CoreErrorCodes::kNullPointer;
            code = call(*facade);
        }
        if (!isAgentNotRunningCode(code))
            return code;
        // The failed attempt lets go of its wrapper before the relaunch
        // replaces it.
        wrapper.reset();
        if (Ending())
        {
            logString(kEndingLine);
            return code;
        }
        if (automaticRelaunchLeft)
        {
            logString(kAutomaticRelaunchLine);
            RelaunchIfUnchanged(generation);
            automaticRelaunchLeft = false;
        }
        else
        {
            const EAnswer answer = AskTryAgainOrQuit();
            if (answer == kAnswer_Released)
                return code;
            if (answer == kAnswer_Quit)
            {
                // Terminate may return, so the failed code still goes back to the caller.
                if (const std::shared_ptr<IApplicationShell> shell = Shell())
                    shell->Terminate();
                return code;
            }
            logString(kTryAgainRelaunchLine);
            RelaunchIfUnchanged(generation);
        }
        // The number is read again as well. With the old one, the next RelaunchIfUnchanged would
        // see a difference and relaunch nothing.
        wrapper = ReadWrapper(generation);
        if (!wrapper)
            return code;
    }
}

TUInt32 CoreAgentController::withFacade(const std::function<TUInt32(GOrchidraFacade&)>& call)
{
    return Guarded(&OrchidraFacadeWrapper::facade, call);
}

TUInt32 CoreAgentController::withDataFacade(const std::function<TUInt32(GOrchidraDataFacade&)>& call)
{
    return Guarded(&OrchidraFacadeWrapper::data, call);
}

TUInt32 CoreAgentController::withFontManagerFacade(const std::function<TUInt32(GFontManagerFacade&)>& call)
{
    return Guarded(&OrchidraFacadeWrapper::font, call);
}

TUInt32 CoreAgentController::withServerFacade(const std::function<TUInt32(GOrchidraServerFacade&)>& call)
{
    return Guarded(&OrchidraFacadeWrapper::vdsServer, call);
}

TUInt32 CoreAgentController::withTressoryServerFacade(const std::function<TUInt32(GTressoryServerFacade&)>& call)
{
    return Guarded(&OrchidraFacadeWrapper::tressoryServer, call);
}

void CoreAgentController::checkErrorAndRelaunch(const TError& error)
{
    // For errors from calls made outside the guarded ones: the agent is relaunched, but nothing is
    // retried, and no generation is compared.
    if (!error || !isAgentNotRunningCode(error->code))
        return;
    logString(kAutomaticRelaunchLine);
    relaunchOrchidraAgent();
}

bool CoreAgentController::areSchemaVersionsInSync(TError* error)
{
    TUInt32 database = 0;
    TUInt32 sdk = 0;
    TUInt32 agent = 0;
    TUInt32 err = withFacade([&](GOrchidraFacade& facade) { return facade.GetDatabaseSchemaVersion(database); });
    if (err == 0)
    {
        GOrchidraFacade::GetSDKDatabaseSchemaVersion(sdk);
        err = withFacade([&](GOrchidraFacade& facade) { return facade.GetAgentDatabaseSchemaVersion(agent); });
    }
    // False has two meanings, told apart by the error. Versions 12, 12 and 11 with err 0 give
    // false and no error, a true mismatch; a failed read gives false with the error set, and
    // versions not read are logged as 0.
    if (err == 0 && database == sdk && sdk == agent)
        return true;
    GLogger::GetSharedInstance().LogString(
        "Schema versions out of sync - db schema: %u, sdk schema: %u, agent schema: %u", database, sdk, agent);
    ::syslog(LOG_NOTICE, "Schema versions out of sync - db schema: %u, sdk schema: %u, agent schema: %u", database, sdk,
             agent);
    SetError(error, err);
    return false;
}

std::optional<bool> CoreAgentController::askSchemaVersionsInSync(TError* error, FSchemaAnswer came)
{
    // Shared between this call and the read, since the read may end after this function has
    // returned. The lock covers the fields from done to error and late.
    struct SCheck
    {
        std::mutex lock;
        bool done = false;
        bool late = false;
        bool inSync = false;
        TError error;
        FSchemaAnswer came;
    };
    const auto check = std::make_shared<SCheck>();
    check->came = std::move(came);
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    (void)mAnswerWatch->Ask(
        [weak, check]
        {
            // Holds the controller for the length of the read. If it is already gone, done stays
            // false and came is never called.
            const std::shared_ptr<CoreAgentController> self = weak.lock();
            if (!self)
                return;
            TError read;
            const bool inSync = self->areSchemaVersionsInSync(&read);
            std::lock_guard<std::mutex> guard(check->lock);
            check->done = true;
            check->inSync = inSync;
            check->error = read;
            // late is set only if done was not, so an answer is either returned directly or passed
            // to came, never both.
            if (check->late && check->came)
                OnTheMainThread([check] { check->came(check->inSync, check->error); });
        },
        GLocalizedStrings::Get("CommandCheckDatabaseVersions"));
    // Looked at under the lock the read's end takes: an answer that came
    // meanwhile is taken, else `came` runs once it comes.
    std::lock_guard<std::mutex> guard(check->lock);
    if (!check->done)
    {
        check->late = true;
        // No answer yet: the caller's error is left untouched, and the result must not be read as
        // out of sync.
        return std::nullopt;
    }
    // Assigned even when empty, so unlike SetError this clears an error the caller had before.
    if (error != nullptr)
        *error = check->error;
    return check->inSync;
}

TUInt32 CoreAgentController::getCountOfFontsInWorkgroupWithID(TUInt32 workgroupID, TError* error)
{
    std::unique_ptr<GSqliteResultset> rows;
    const std::string column = GOrchidraColumnID::GetWorkgroupFontCountColumnName();
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = column;
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            // Each attempt reads into a result set of its own.
            rows = std::make_unique<GSqliteResultset>();
            return data.GetWorkgroupDataByIDs(*rows, {workgroupID}, {spec});
        });
    unsigned int count = 0;
    // The rows are read only after a successful query. A count of 0 is a real answer only if no
    // error was set, as failures return 0 too.
    if (err == 0)
        err = rows->GetValue(0, column, count);
    if (err != 0)
    {
        SetError(error, err);
        return 0;
    }
    return count;
}

void CoreAgentController::recycleAssetsSoonRelaunchingAgentIfNeeded(bool relaunch)
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!wrapper || !wrapper->font)
        return;
    // Without a relaunch the facade is called directly and its code dropped.
    // prepareToBeDeallocated relies on this, so that teardown neither starts an agent nor shows an
    // alert.
    if (!relaunch)
    {
        (void)wrapper->font->RecycleAssets(false);
        return;
    }
    (void)withFontManagerFacade([](GFontManagerFacade& font) { return font.RecycleAssets(false); });
}

bool CoreAgentController::unregisterForNotifications(TError* error)
{
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    // With nothing to unregister this returns false and sets no error, so false alone does not
    // mean that the agent refused.
    if (!wrapper || !wrapper->facade || !wrapper->notificationHander)
        return false;
    const TUInt32 err = wrapper->unregisterForNotifications();
    SetError(error, err);
    return err == 0;
}

void CoreAgentController::prepareToBeDeallocated()
{
    mEnding = true;
    // The steps below run once, though both an owner and the destructor may call this. mEnding is
    // set ahead of it, so relaunches are barred from the first moment.
    if (mExiting.exchange(true))
        return;
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->prepareToBeDeallocated();
    if (const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper())
    {
        if (wrapper->font)
            (void)wrapper->font->FontPreviewProcessQuitting();
        (void)wrapper->unregisterForNotifications();
    }
    // Needs the wrapper, which this method leaves in place; the destructor is what finally lets it
    // go.
    recycleAssetsSoonRelaunchingAgentIfNeeded(false);
    GNotificationCenter::Default().RemoveObserver(this);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    {
        // Dropped only after the cache was told to prepare and the observers were removed. From
        // here on proxyCacheController() returns null, which its callers check for.
        std::lock_guard<std::mutex> guard(mCacheLock);
        mProxyCacheController.reset();
    }
    mKinseekerQuery.reset();
    releaseLocalizedWorkgroupNames();
}

void CoreAgentController::logString(const std::string& text)
{
    ::syslog(LOG_NOTICE, "%s", text.c_str());
    // Passed as an argument and not as the format, so a percent sign in the text is printed as it
    // stands.
    GLogger::GetSharedInstance().LogString("%s", text.c_str());
}

boost::shared_ptr<GMacOrchidraTaskProxy> CoreAgentController::createTaskProxyWithOperation(
    const std::shared_ptr<ITaskProxyDelegate>& delegate)
{
    // The proxy gets a weak pointer to the controller, so making one adds no owner that would put
    // off the destructor. Without a delegate the proxy is still made and returned.
    auto proxy = boost::make_shared<GMacOrchidraTaskProxy>(delegate, weak_from_this());
    if (delegate)
        delegate->setOrchidraTaskProxy(proxy);
    return proxy;
}

void CoreAgentController::flushFontCache(TUInt32 fontID)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->flushFontCaches({fontID});
}

std::shared_ptr<FontProxy> CoreAgentController::getFontProxyFromFontID(TUInt32 fontID)
{
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    // Null also once prepareToBeDeallocated has run, so callers must expect it during teardown.
    return cache ? cache->getFontProxyForID(fontID) : nullptr;
}
