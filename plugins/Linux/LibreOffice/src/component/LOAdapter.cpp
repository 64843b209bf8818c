/*
 * Starts and stops the plug-in core inside soffice and keeps every entry into it one at a time.
 * Start runs the core's start-up under the core lock, then installs the listener and the terminate
 * watch and launches the tick thread. That thread does no core work itself: it posts callbacks,
 * which come back through TickCallback to RunTick. Two thread-local flags steer LOCoreEntry, one
 * for a thread that has been set up for the core, one for a thread inside it now. Atomic flags let
 * RunTick drop callbacks that arrive before start, during a quit or after Stop.
 */
#include "LOAdapter.h"

#include <pthread.h>
#include <unistd.h>

#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <cppuhelper/implbase1.hxx>

#include <chrono>

#include "CPFInterface.h"
#include "CPILoader.h"
#include "CommonFunctionality.h"
#include "FontManagerInterface.h"
#include "HeadlessHost.h"
#include "HostAppInterface.h"
#include "PanelHostAppInterface.h"
#include "AutoActivationMenus.h"
#include "LODocumentListener.h"
#include "LOHostFontView.h"
#include "LOMenus.h"
#include "LOPanel.h"
#include "LOTerminateWatch.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"
#include "TressoryIdleTask.h"
#include "TressoryResponder.h"

using namespace css;

namespace
{
const char* const kBundleIdentifier = "com.corvanta.FontManagement.LO74";
// The tick period, and how many ticks make one idle pass.
constexpr std::chrono::milliseconds kTickPeriod(10);
constexpr int kTicksPerIdlePass = 100;

thread_local bool tEnteredCore = false;
// Whether this thread is inside the core (holds the adapter lock).
thread_local bool tInsideCore = false;

// The host callback object: every agent event goes on to the font panel;
// a change of the user's libraries also rebuilds the library submenu.
class LibreOfficeInterface : public PanelHostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override
    {
        AutoActivationMenus::GetAutoActivationMenus().ClearWorkgroupSubMenu();
        AutoActivationMenus::GetAutoActivationMenus().PopulateWorkgroupSubMenu();
        PanelHostAppInterface::RebuildWorkgroupsMenu();
    }
};

// Carries the tick's kind in the callback data. Data that holds no integer leaves the kind at 0,
// so it runs as a notification tick.
class TickCallback : public cppu::WeakImplHelper1<awt::XCallback>
{
public:
    void SAL_CALL notify(const uno::Any& data) override
    {
        sal_Int32 kind = 0;
        data >>= kind;
        LOAdapter::Get().RunTick(kind);
    }
};
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Never destroyed: notifications may be answered until soffice ends.
    static HostAppInterface* const sInterface = new LibreOfficeInterface();
    return sInterface;
}

LOCoreEntry::LOCoreEntry(EMode mode)
{
    // The mutex is not recursive, so a thread that already holds it would deadlock by locking
    // again. The nested entry counts as entered but owns nothing.
    if (tInsideCore)
    {
        mNested = mEntered = true;
        return;
    }
    mLock = mode == kWait ? std::unique_lock<std::mutex>(LOAdapter::Get().CoreLock())
                          : std::unique_lock<std::mutex>(LOAdapter::Get().CoreLock(), std::try_to_lock);
    mEntered = mLock.owns_lock();
    if (mEntered)
    {
        tInsideCore = true;
        LOAdapter::Get().EnterCore();
    }
}

LOCoreEntry::~LOCoreEntry()
{
    // Only the outermost entry clears the flag; a nested one ends while its caller is still
    // inside. mLock is released after this body, as a member, so the flag is already down when
    // another thread can get in.
    if (mEntered && !mNested)
        tInsideCore = false;
}

LOAdapter& LOAdapter::Get()
{
    // Never destroyed: soffice may call the component after static destruction began.
    static LOAdapter* const sAdapter = new LOAdapter();
    return *sAdapter;
}

uno::Reference<uno::XComponentContext> LOAdapter::GetContext()
{
    // This lock is separate from the core lock, so the tick thread can read the context while
    // another thread is inside the core.
    std::lock_guard<std::mutex> guard(mContextLock);
    return mContext;
}

void LOAdapter::EnterCore()
{
    if (tEnteredCore)
        return;
    tEnteredCore = true;
    CPILoader* loader = CPILoader::GetSharedInstance();
    std::string path, version;
    int32_t missing = 0;
    if (loader != nullptr && loader->IsLoaded(&path, &version, &missing) && loader->pfInitThreadInstance != nullptr &&
        loader->pfGetPluginFacadeInstance != nullptr && TressoryGlobals::ConnectedToCore())
    {
        const UInt32 result = loader->pfInitThreadInstance(loader->pfGetPluginFacadeInstance());
        OutputIndentedAndFormattedString(0, "InitThreadInstance for a new thread = %u", static_cast<unsigned>(result));
    }
}

void LOAdapter::Start(const uno::Reference<uno::XComponentContext>& context)
{
    // A second Start does nothing until Stop has set the flag back.
    if (mStarted.exchange(true))
        return;
    OutputIndentedAndFormattedString(1, "Entering LOAdapter::Start()");
    {
        std::lock_guard<std::mutex> guard(mContextLock);
        mContext = context;
    }
    {
        std::lock_guard<std::mutex> lock(mCoreLock);
        // The lock is taken directly here, because LOCoreEntry would run EnterCore before start-up
        // has connected anything. The flag is therefore set by hand, so that entries made from
        // within start-up pass as nested ones.
        tInsideCore = true;
        // The extension runs inside soffice itself.
        HeadlessHost::NoteHostProcess(getpid());
        CFStringRef identifier =
            CFStringCreateWithCString(kCFAllocatorDefault, kBundleIdentifier, kCFStringEncodingUTF8);
        {
            CommonFunctionality::StaticPluginInitializer initializer(identifier);
        }
        CFRelease(identifier);
        (void)CommonFunctionality::Startup(true);
        (void)CommonFunctionality::InitializeCommonPreferences();
        // Start-up connected this thread (soffice's main thread) to the agent.
        tEnteredCore = true;
        (void)LOHostFontView::Get().Bind();
        tInsideCore = false;
    }
    LODocumentListener::Install(context);
    mQuitting = false;
    LOTerminateWatch::Install(context);
    // Has to be cleared before the thread starts, since TickLoop ends as soon as it sees the flag
    // set.
    mStopping = false;
    mTickThread = std::thread(&LOAdapter::TickLoop, this);
    OutputIndentedAndFormattedString(-1, "Exiting LOAdapter::Start()");
}

void LOAdapter::Stop()
{
    if (!mStarted.load() || mStopping.exchange(true))
        return;
    OutputIndentedAndFormattedString(1, "Entering LOAdapter::Stop()");
    mWake.notify_all();
    // Joined before the core is shut down, so no further ticks are posted. Those already queued
    // find mStopping set and return.
    if (mTickThread.joinable())
        mTickThread.join();
    LODocumentListener::Remove();
    LOTerminateWatch::Remove();
    {
        LOCoreEntry entry;
        // A file soffice detected but never opened leaves nothing active.
        TressoryResponder::ReleaseEarlyOpenings();
        (void)CommonFunctionality::Shutdown();
    }
    // Cleared last, so a new Start cannot begin while the shutdown is still running.
    mStarted = false;
    OutputIndentedAndFormattedString(-1, "Exiting LOAdapter::Stop()");
}

void LOAdapter::TickLoop()
{
    pthread_setname_np(pthread_self(), "LO74 ticks");
    uno::Reference<awt::XRequestCallback> async;
    try
    {
        async = awt::AsyncCallback::create(GetContext());
    }
    catch (const uno::Exception&)
    {
        OutputIndentedAndFormattedString(0, "*** ERROR:  no AsyncCallback; agent notifications are not delivered");
        return;
    }
    const uno::Reference<awt::XCallback> callback(new TickCallback());
    int ticks = 0;
    std::unique_lock<std::mutex> lock(mWakeLock);
    while (!mStopping.load())
    {
        // Sleeps one period, or less when Stop wakes it. The lock serves only this wait; the flag
        // itself is atomic.
        mWake.wait_for(lock, kTickPeriod, [this] { return mStopping.load(); });
        if (mStopping.load())
            break;
        ++ticks;
        for (int kind = 0; kind < 2; ++kind)
        {
            // Kind 0 is due on each pass, kind 1 on every hundredth: at tick 99 the remainder is
            // 99 and it is skipped, at tick 100 it is 0 and both kinds are due.
            if (kind == 1 && ticks % kTicksPerIdlePass != 0)
                continue;
            // One tick of a kind waits at a time: a busy main thread gets no backlog.
            if (mTickPending[kind].exchange(true))
                continue;
            try
            {
                async->addCallback(callback, uno::Any(static_cast<sal_Int32>(kind)));
            }
            catch (const uno::Exception&)
            {
                // The post failed, so no RunTick will clear the flag; left set, it would block
                // this kind from then on.
                mTickPending[kind] = false;
            }
        }
    }
}

void LOAdapter::NoteQuit(bool quitting)
{
    mQuitting = quitting;
    OutputIndentedAndFormattedString(0, quitting ? "soffice's quit began: the ticks wait" : "soffice's quit was called off");
}

void LOAdapter::RunTick(int kind)
{
    if (kind < 0 || kind > 1)
        return;
    // Cleared ahead of the early returns below, so that a skipped tick still lets the next one be
    // posted.
    mTickPending[kind] = false;
    if (!mStarted.load() || mStopping.load() || mQuitting.load())
        return;
    {
        LOCoreEntry entry(LOCoreEntry::kTryOnly);
        if (!entry.Entered())
            return;
        if (kind == 0)
        {
            if (FontManagerInterface* fontManager = FontManagerInterface::GetFontManager())
            {
                (void)fontManager->ProcessNotifications();
                LOPanel::Serve();
            }
            return;
        }
        (void)TressoryIdleTask::RunTask();
    }
    // The menus ask for the states under the lock themselves.
    RefreshCommandStates();
}
