// The agent wrapper: connection, relaunch, the schema check and the status
// queries.

#include "CoreAgentInterface.h"

#include <atomic>
#include <cstdint>
#include <ctime>

#include "AgentLauncher.h"
#include "BoundedAgentCall.h"
#include "CPFInterface.h"
#include "CPILoader.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// The interface library answers its SDK path's vault path into this.
constexpr size_t kVaultPathBytes = 1024;

// The loader and the facade are looked up at each use and not kept in the wrapper, so calls made
// after a reconnection work with what the loader answers then.
CPILoader& PI()
{
    return *CPILoader::GetSharedInstance();
}

CorvantaPluginFacadeRef Facade()
{
    return PI().pfGetPluginFacadeInstance();
}

// Drops both flags together. The connected flag does double duty: ProcessNotifications polls the
// agent only while it is set, so clearing it also stops the poll and its message box from coming
// back every few seconds, and RelaunchOrchidraAgent reads it to judge a reconnection.
void DisableServices()
{
    TressoryGlobals::SetPluginServicesEnabled(false);
    TressoryGlobals::SetConnectedToCore(false);
}

// For log lines with %08x only: on a 64-bit host the upper half of the pointer is cut off, so the
// result must not be turned back into an address.
unsigned Hex(const void* pointer)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}
}  // namespace

CoreAgentInterface::CoreAgentInterface()
{
    // A failed connection throws nothing here and shows only in the TressoryGlobals flags; the
    // default workgroup is set up either way.
    InitializeCoreAgent(TressoryGlobals::GetPluginHostApp());
    FontManagerInterface::InitializeDefaultWorkgroup();
}

// Deleted at the host's quit only, after the link's last call. The thread's
// database connections are not closed here: the interface library's own
// clean-up closes every thread's on the agent-call thread, within the quit's
// bound, and a thread's end drops what it kept. Closing them here would be
// the one call of the quit without that bound.
CoreAgentInterface::~CoreAgentInterface() = default;

// Connects in a fixed order: application instance, a query whether the agent runs, then the thread
// instance whose result picks the branch. Nothing is returned; callers learn the outcome from the
// TressoryGlobals flags. The two early exits leave before the notification callback is registered,
// while every result of the thread step goes on to register it. The constructor and
// RelaunchOrchidraAgent both come through here, so it must bear being run again.
void CoreAgentInterface::InitializeCoreAgent(const std::string& hostApp)
{
    OutputIndentedAndFormattedString(1, "Entering CoreAgentInterface::InitializeCoreAgent");
    // The launch does not wait for the agent: one the core has just started
    // (finding the libraries, or relaunching) serves only once its database
    // and vault are open, and a connection before finds none.
    if (TakeAgentLaunchPending())
        (void)WaitUntilAgentAnswers(kAgentReadyTimeoutMs);
    CPILoader& pi = PI();
    const UInt32 started = pi.pfInitAppInstance(Facade(), TressoryGlobals::GetHostTypeFromHostAppID(hostApp), 0);
    if (started != 0)
    {
        CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
        // The schema query comes first in the condition, so it is made even without a binding; the
        // binding decides only whether the mismatch can be shown.
        if (!AreSchemaVersionsInSync() && binding != nullptr)
        {
            TressoryGlobals::SetDisplayedSchemaError(true);
            DisableServices();
            (void)binding->ShowVaultNeedsUpgradeMessage();
        }
        OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::InitializeCoreAgent");
        return;
    }
    // Starts at 0 so that a query that writes nothing counts as an agent that does not run.
    uint32_t isRunning = 0;
    const UInt32 asked = pi.pfGetIsCoreAgentProcessRunning(Facade(), &isRunning);
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // A missing binding is treated like a missing agent. The failure branches further down use
    // binding without testing it, and this exit is what makes that valid.
    if (binding == nullptr || asked != 0 || isRunning == 0)
    {
        OutputIndentedAndFormattedString(0, "Core Agent process not running; rc=%d, isRunning=%d, sizeof(isRunning)=%d",
                                         static_cast<int>(asked), static_cast<int>(isRunning),
                                         static_cast<int>(sizeof(isRunning)));
        // Tested again because a null binding is one of the ways into this block.
        if (binding != nullptr)
            (void)binding->ShowFontManagerNotFoundMessageBox();
        DisableServices();
        OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::InitializeCoreAgent");
        return;
    }
    const UInt32 thread = pi.pfInitThreadInstance(Facade());
    if (thread == 0)
    {
        OutputIndentedAndFormattedString(0, "GOrchidraSdk::Initialize SUCCEEDED.");
        TressoryGlobals::SetPluginServicesEnabled(true);
        TressoryGlobals::SetConnectedToCore(true);
        TressoryGlobals::SetLoggedIn(true);
    }
    else if (thread == kAgentNotFound)
    {
        OutputIndentedAndFormattedString(0, "Core Agent process not found");
        (void)binding->ShowFontManagerNotFoundMessageBox();
        DisableServices();
    }
    else if (thread == kAgentRunningInWrongMode)
    {
        // This failure is told to the log alone; the other failures of the thread step also show
        // the user a message.
        OutputIndentedAndFormattedString(0, "Core Agent process running in wrong mode");
        DisableServices();
    }
    else
    {
        // Zero-filled because the result of the path query is ignored: if it writes nothing, the
        // messages below still get a terminated, empty string.
        char vaultPath[kVaultPathBytes] = {};
        (void)pi.pfGetFontVaultPath(Facade(), sizeof(vaultPath), vaultPath);
        if (thread == kVaultInUse)
        {
            OutputIndentedAndFormattedString(
                0, "GOrchidraSdk::Initialize FAILED, error code = %d (GOrchidraSdk::kVaultInUse).",
                static_cast<int>(thread));
            binding->ShowVaultInUseMessage(vaultPath);
        }
        else
        {
            OutputIndentedAndFormattedString(0, "GOrchidraSdk::Initialize FAILED, error code = %d (%s).",
                                             static_cast<int>(thread),
                                             thread == kInvalidVault ? "GOrchidraSdk::kInvalidVault" : "???");
            binding->ShowVaultNotAvailableMessage(vaultPath);
        }
        OutputIndentedAndFormattedString(
            0,
            "Disabling plug-in services in CoreAgentInterface::InitializeCoreAgent() because of SDK initialization "
            "error %d.",
            static_cast<int>(thread));
        DisableServices();
    }
    (void)pi.pfRegisterForNotifications(Facade(), &CoreAgentNotificationCallback);
    OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::InitializeCoreAgent");
}

// Undoes pfInitThreadInstance; it neither ends the agent process nor deletes this wrapper.
// RelaunchOrchidraAgent calls it between starting an agent and connecting again, so that
// InitializeCoreAgent makes a new thread instance.
UInt32 CoreAgentInterface::DeleteCoreAgent()
{
    return PI().pfDestroyThreadInstance(Facade());
}

SInt32 CoreAgentInterface::DisconnectFromFontManager()
{
    // Bounded: the host's quit makes this call, and a stopped agent would
    // hold it for the IPC's whole wait.
    (void)BoundedAgentCall::Run(
        []() -> UInt32 { return PI().pfUnregisterForNotifications(Facade(), &CoreAgentNotificationCallback); });
    // Answers 0 even when the call was given up on, so a stopped agent does not turn the
    // disconnection into an error.
    return 0;
}

// ---- relaunch ----

SInt32 CoreAgentInterface::LaunchOrchidraAgentIfNeeded()
{
    OutputIndentedAndFormattedString(1, "Entering CoreAgentInterface::LaunchOrchidraAgentIfNeeded");
    // Counted before the outcome is known, so failed launches also use up the allowance that
    // AttemptRelaunchTryAgain checks.
    ++mLaunchesThisCall;
    // No test is made here whether an agent already runs. kLaunched says only that the launch was
    // begun; InitializeCoreAgent does the waiting until the agent answers.
    const SInt32 result = FindAndLaunchTypewarden(nullptr) == 0 ? kLaunched : kLaunchFailed;
    OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::LaunchOrchidraAgentIfNeeded, returning %d",
                                     static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::RelaunchOrchidraAgent()
{
    OutputIndentedAndFormattedString(1, "Entering CoreAgentInterface::RelaunchOrchidraAgent");
    // When the launch itself fails, the block below is skipped: the old thread instance and the
    // connection flags stay as they were.
    SInt32 result = LaunchOrchidraAgentIfNeeded();
    if (result == kLaunched)
    {
        // The reconnection waits for the agent just started: one before it
        // serves would find none and launch again.
        (void)DeleteCoreAgent();
        InitializeCoreAgent(TressoryGlobals::GetPluginHostApp());
        // An agent started but never reached (it ended, or did not answer in
        // time) is no relaunch: a retried call would wait out the interface
        // library's resending for an agent that is not there.
        if (!TressoryGlobals::ConnectedToCore())
            result = kLaunchFailed;
    }
    OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::RelaunchOrchidraAgent, returning %d",
                                     static_cast<int>(result));
    return result;
}

// True tells the caller to try its command again. Each pass launches once and, on failure, asks
// the user whether to go on. Since every launch raises mLaunchesThisCall, the loop ends at
// kMaxLaunchesPerCall even for a user who keeps answering Yes.
bool CoreAgentInterface::AttemptRelaunchTryAgain()
{
    for (;;)
    {
        if (mLaunchesThisCall >= kMaxLaunchesPerCall)
        {
            OutputIndentedAndFormattedString(0, "Agent launched %d times in this call; not launching it again",
                                             mLaunchesThisCall);
            return false;
        }
        if (RelaunchOrchidraAgent() != kLaunchFailed)
            return true;
        // Without a bound library the box answers 1 unseen: that is no Yes.
        CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
        if (binding == nullptr || !binding->IsValid() || !binding->ShowCoreAgentMissingMessageBox())
            return false;
    }
}

// Shows the box and ignores its answer; no launch follows from here. Without a binding it does
// nothing.
void CoreAgentInterface::AskUserToRelaunchAgent()
{
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        (void)binding->ShowFontManagerNotFoundMessageBox();
}

// The answer is true in every case, also when there was no binding to show the box, so it says
// nothing about what the user saw or chose.
bool CoreAgentInterface::WarnUserAgentRelaunchFailed()
{
    AskUserToRelaunchAgent();
    return true;
}

// Sorts out the results that mean the connection or the agent is lost. BoundedAgentCall's
// kAgentNotResponding is not listed: a stopped agent still has its process, and that case is
// handled by giving up the call. Success and ordinary errors fall to the default and answer false.
bool CoreAgentInterface::IsAgentGone(UInt32 result)
{
    switch (result)
    {
    case kAgentShutdown:
    case kServiceUnavailable:
    case kConnectFailed:
    case kReceiverNotAvailable:
    case kSendDataFailed:
    case kReceiverDisconnected:
    case kMissingHost:
        return true;
    default:
        return false;
    }
}

// Two of the seven codes IsAgentGone accepts get a name; the other five share one text and can be
// told apart only by the hexadecimal value.
void CoreAgentInterface::LogAgentNotRunning(UInt32 result)
{
    OutputIndentedAndFormattedString(0, "Agent not running:  error code = 0x%08x%s", static_cast<unsigned>(result),
                                     result == kAgentShutdown        ? " (GAgentIF_kShutdown)"
                                     : result == kServiceUnavailable ? " (GIPCClient_kServiceUnavailable)"
                                                                     : " (the connection broke)");
}

void CoreAgentInterface::LogAgentRelaunch(bool automatic)
{
    OutputIndentedAndFormattedString(0, automatic
                                            ? "Agent not running, automatically relaunching agent and retrying command"
                                            : "Agent not running, relaunching agent and retrying command");
}

// Only clears the flags and writes the log line: no message is shown, and the thread instance and
// the registered callback are left alone.
void CoreAgentInterface::GiveUpOnAgent()
{
    OutputIndentedAndFormattedString(0,
                                     "Agent not running, done attempting to relaunch.  Disabling plugin functionality");
    DisableServices();
}

// ---- status ----

bool CoreAgentInterface::AreSchemaVersionsInSync()
{
    // Starts at 1 so that doubt counts as in sync. When the call is given up on, Run leaves this
    // variable unchanged, and a silent agent does not make InitializeCoreAgent tell the user that
    // the vault needs an upgrade.
    uint32_t inSync = 1;
    (void)RunWithAgentRetry(
        [&] {
            // The inner function captures nothing because it may still be running after this
            // method has returned; it works on Run's copy of inSync. The outer one may capture by
            // reference, as it runs on the caller's side.
            return BoundedAgentCall::Run(inSync,
                                         [](uint32_t& each) -> UInt32
                                         { return PI().pfGetAreSchemaVersionsInSync(Facade(), &each); });
        });
    if (inSync == 0)
        OutputIndentedAndFormattedString(0, "WARNING:  CoreAgentInterface::AreSchemaVersionsInSync() returning FALSE");
    return inSync != 0;
}

bool CoreAgentInterface::IsRunning()
{
    // The opposite default to AreSchemaVersionsInSync: the result code is ignored, so a query that
    // writes nothing must read as not running.
    uint32_t isRunning = 0;
    (void)PI().pfGetIsCoreAgentProcessRunning(Facade(), &isRunning);
    if (isRunning == 0)
        OutputIndentedAndFormattedString(0, "WARNING:  PluginInterface::GetIsCoreAgentProcessRunning() returned %d",
                                         static_cast<int>(isRunning));
    return isRunning != 0;
}

bool CoreAgentInterface::IsLoggedIn()
{
    // Standalone mode counts as logged in, and the login query is then not made at all.
    if (RunningStandalone())
        return true;
    uint32_t loggedIn = 1;
    // The result code has to be tested here: loggedIn starts at 1, so a failed query that left it
    // alone would otherwise pass for a login.
    return PI().pfGetIsLoggedIn(Facade(), &loggedIn) == 0 && loggedIn != 0;
}

bool CoreAgentInterface::RunningStandalone()
{
    // A query that writes nothing leaves 1, meaning standalone, and IsLoggedIn then answers true
    // as well.
    uint32_t standalone = 1;
    (void)PI().pfGetIsStandaloneMode(Facade(), &standalone);
    return standalone != 0;
}

bool CoreAgentInterface::IsGoogleWebFontsEnabled()
{
    // A query that writes nothing leaves the feature off.
    uint32_t enabled = 0;
    (void)PI().pfGetIsGoogleWebFontsEnabled(Facade(), &enabled);
    return enabled != 0;
}

// Toggles the state. Only a failure to go online reaches the user; the result of going offline is
// dropped.
void CoreAgentInterface::DoOnlineOffline()
{
    OutputIndentedAndFormattedString(1, "Entering CoreAgentInterface::DoOnlineOffline");
    if (IsOnline())
        (void)GoOffline();
    else if (GoOnline() != 0)
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            (void)binding->ShowGoOnlineErrorMessageBox();
    OutputIndentedAndFormattedString(-1, "Exiting CoreAgentInterface::DoOnlineOffline");
}

// ---- notifications ----

namespace
{
// Seconds since 1970 of the last agent check; 0 before the first.
std::atomic<long> sLastAgentCheck{0};
// The check runs at most this often, from the host's idle processing.
constexpr long kAgentCheckIntervalSeconds = 5;
constexpr int kAgentCheckAttempts = 3;
constexpr uint32_t kCallbackResult = 0x15000000;
// Used only to keep this kind out of the log; such notifications are queued like the others.
constexpr int32_t kPreviewsRenderedKind = 17;

// Leaves the callback whichever way the queueing ends.
struct SCallbackHold
{
    // Entering happens as the member is initialised and leaving in the destructor, also when the
    // wrapper came back null, so the two calls stay paired. Copying is deleted because a copy
    // would leave a second time.
    CoreAgentInterface* wrapper = FontManagerInterface::EnterNotificationCallback();
    SCallbackHold() = default;
    SCallbackHold(const SCallbackHold&) = delete;
    SCallbackHold& operator=(const SCallbackHold&) = delete;
    ~SCallbackHold() { FontManagerInterface::LeaveNotificationCallback(); }
};
}  // namespace

// Moves the next check: the current time puts it off by a full interval, while 0 makes it due at
// the next ProcessNotifications of a connected wrapper.
void CoreAgentInterface::SetLastAgentCheckTime(long seconds)
{
    sLastAgentCheck.store(seconds);
}

void CoreAgentInterface::EnqueueNotification(CoreAgentPluginNotification&& notification)
{
    mQueue.EnqueueNotification(std::move(notification));
}

// CoreAgentNotificationCallback calls this while its SCallbackHold is in force, and drops the
// answer.
bool CoreAgentInterface::AppendNotificationForCallback(UInt32 kind, void* data)
{
    return mQueue.AppendForCallbackWhileLocked(this, kind, data);
}

// Handles what the callback queued, then checks now and then that the agent is still there. The
// return value comes from the queue alone, whatever the check finds.
SInt32 CoreAgentInterface::ProcessNotifications()
{
    const SInt32 handled = mQueue.ProcessAllNotifications();
    const long now = static_cast<long>(std::time(nullptr));
    // The comparison is strict: after a check at second 100, second 105 is too early (5 > 5 fails)
    // and 106 is due. Once the services are disabled the connected flag stops further checks, so
    // the user is told of a lost agent once and not at each interval.
    if (now - sLastAgentCheck.load() > kAgentCheckIntervalSeconds && TressoryGlobals::ConnectedToCore())
    {
        UInt32 asked = 0;
        uint32_t isRunning = 0;
        for (int attempt = 0; attempt < kAgentCheckAttempts; ++attempt)
        {
            // Cleared for each attempt so that no value of a failed one carries over. Only failed
            // queries are repeated: a query that succeeds and reports no running agent ends the
            // loop at once and is believed.
            isRunning = 0;
            asked = PI().pfGetIsCoreAgentProcessRunning(Facade(), &isRunning);
            if (asked == 0)
                break;
        }
        if (asked != 0 || isRunning == 0)
        {
            OutputIndentedAndFormattedString(0,
                                             "Disabling plug-in services in CoreAgentInterface::ProcessNotifications() "
                                             "because Typewarden is no longer running.");
            DisableServices();
            AskUserToRelaunchAgent();
        }
        sLastAgentCheck.store(now);
    }
    return handled;
}

// Only queues the notification; the work is done later, when ProcessNotifications empties the
// queue. Without a wrapper the notification is dropped and a warning logged.
extern "C" uint32_t CoreAgentNotificationCallback(int32_t kind, void* data)
{
    // Nothing may escape into the interface library's thread.
    try
    {
        // Kept outside the inner block so that the hold ends before any logging, and the log lines
        // can still tell whether a wrapper was there.
        bool held = false;
        {
            SCallbackHold hold;
            held = hold.wrapper != nullptr;
            if (held)
                (void)hold.wrapper->AppendNotificationForCallback(static_cast<UInt32>(kind), data);
        }
        if (!held)
            OutputIndentedAndFormattedString(0, "WARNING:  CoreAgentInterface::GetFontManager() returned NULL.");
        // The agent sends font notifications by the thousand: the line is
        // formatted only for a log that is written.
        if (kind != kPreviewsRenderedKind && PluginTraceLogIsOn())
            OutputIndentedAndFormattedString(
                0, "CoreAgentNotificationCallback(callbackType=%d, pCallbackData=0x%08x) returning %d",
                static_cast<int>(kind), Hex(data), static_cast<int>(kCallbackResult));
    }
    catch (...)
    {
    }
    // The same answer whether the notification was queued, dropped for want of a wrapper, or cut
    // short by an exception.
    return kCallbackResult;
}
