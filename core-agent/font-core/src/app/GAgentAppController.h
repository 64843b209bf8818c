#pragma once

// GAgentAppController: the agent application's life cycle, one instance per
// process. RunApplication with an empty command text runs the service: the
// single-instance check, Initialize, Run (the task manager starts, the
// shutdown hooks are installed, the main thread's event loop runs while the
// IPC receiver thread serves clients) and Finalize. Text after the mode word
// would run built-in test commands instead; this build has no test-command
// interpreter and refuses such text without touching any file.
//
// Every shutdown trigger (the "shutdown" request, SIGTERM, SIGINT, SIGHUP)
// goes through ShutDownApplication, which runs the shutdown exactly once per
// process: message intake enters its shutdown mode, the task manager stops
// (the at-shutdown tasks run), a "shutdown" request gets "success.ok", the
// receiver stops, "notification.shutdown" is posted with "changingVault"
// and the receive loop is let go, which ends the event loop.
//
// On Linux the signals are blocked in every thread (the program blocks them
// before any thread starts) and read from a signalfd by the main thread's
// event loop, which runs the shutdown there, never in a signal handler. One
// agent runs per user: the instance check holds an flock on a lock file in
// the runtime folder for the process's life, then writes the pid file that
// clients use to find the agent; only the holder of that lock deletes the
// name-server file and the pid file at the end.
//
// The product-mode subclass, GOrchidraAgentAppController, supplies what
// depends on the product mode. Operations beginning with OS are the Linux
// layer (GAgentAppController_Linux.cpp). Checks log under
// "AgentAppController".

#include <atomic>
#include <memory>
#include <string>

#include <boost/noncopyable.hpp>

#include "GFileSystemSpec.h"
#include "GThread.h"
#include "GTypes.h"

class GKVMessage;

class GAgentAppController : private boost::noncopyable
{
public:
    enum ShutdownReason : TUInt32
    {
        kShutdownReason_NotShuttingDown = 0,
        kShutdownReason_MachineShutdown = 1,
        kShutdownReason_MachineRestart = 2,
        kShutdownReason_MachineLogout = 3,
        kShutdownReason_ChangingVault = 4,
        kShutdownReason_Other = 5
    };

    // Another agent of this user runs.
    static constexpr TUInt32 kInstanceAlreadyRunning = 0x01004014;
    // Once the agent stops, a client gets this long to take each message (the
    // shutdown notice, the last task notifications and replies) and one
    // connect attempt: a client that crashed or hangs (stopped, its
    // receiver taking nothing) would otherwise hold the stop for the IPC's
    // 30 s acknowledgement wait, or its connect retries, per message.
    static constexpr TUInt32 kStoppingClientWaitMs = 1000;
    // How long the stop waits for every message still queued: the clients'
    // deliveries run side by side, each bounded as above.
    static constexpr TUInt32 kStoppingDeliveryWaitMs = 5000;
    // The result of test commands of which the last one failed.
    static constexpr TUInt32 kUnitTestsFailedErr = 4;

    // The instance; a plain controller only when none was made before.
    static GAgentAppController& GetSharedInstance();
    // The text of a reason for the log ("UNKNOWN" for any other value).
    static const char* GetShutdownReasonText(TUInt32 reason);
    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and every
    // thread it starts later, and starts their watcher: the program calls it
    // first, before any thread exists, so that only the watcher sees them.
    // The watcher hands the first to the event loop, whose shutdown runs on
    // the main thread, and ends the process kForcedStopDelay later when it
    // is still there (a start or a stop that waits on what never answers).
    static TUInt32 OSBlockShutdownSignals();
    // What the agent says on stderr when it ends that way.
    static std::string GetForcedStopSentence(int signal);

    virtual ~GAgentAppController();

    ShutdownReason GetShutdownReason() const { return mShutdownReason.load(); }
    bool IsRunningTestCommands() const { return mRunningTestCommands; }

    // The agent's log file, its folder made; on failure path still names it
    // when the folder is known, so that the caller can say where.
    virtual TUInt32 GetDebugLogFilePath(GFileSystemSpec& path);
    virtual TUInt32 GetMaxDebugLogFileSize();
    virtual TUInt32 GetRuntimeDataFolder(GFileSystemSpec& folder);
    virtual TUInt32 RunApplication(const std::string& commandText);
    // Starts the shutdown once per process; later calls return 0 at once.
    // request is the "shutdown" request to answer, or null.
    virtual TUInt32 ShutDownApplication(TUInt32 reason, const GKVMessage* request);
    virtual std::string GetAgentIPCReceiverBaseName();
    virtual TUInt32 GetVersionString(std::string& version);
    // The process name, " version " and the version.
    virtual TUInt32 GetAppIdentifierString(std::string& identifier);

protected:
    GAgentAppController();

    virtual void OSRegisterForShutdownNotification();
    // Starts the signal watcher, once per process.
    static void OSWatchShutdownSignals();
    virtual TUInt32 Initialize();
    virtual void SetupLogging();
    virtual TUInt32 Shutdown(const GKVMessage* request);
    virtual void Finalize();
    virtual void OSFinalize();
    virtual TUInt32 OSGetVersionString(std::string& version);
    // Runs the command text as test commands; their result.
    virtual TUInt32 RunTestCommands(const std::string& commandText);
    // "test-output.txt" beside the program gets the commands' output.
    static void WriteTestOutputFile(const std::string& output);

    TUInt32 Run();
    // The main thread's event loop; returns once the IPC receiver has ended.
    TUInt32 OSRun();
    // The single-instance lock and the pid file.
    TUInt32 OSDetectInstanceAlreadyRunning();

    static unsigned int IPCReceiverThreadFunc(GThread* thread);
    // Asks the main thread's event loop to end; from any thread.
    static void OSStopApplicationEventLoop();
    // Whether this process holds the single-instance lock.
    static bool OSHoldsInstanceLock();

    // folder (created with its parents when missing) and the file name.
    static TUInt32 MakeLogFilePath(const GFileSystemSpec& folder, const std::string& fileName, GFileSystemSpec& path);
    // Registers the controller as the process's instance (the subclass's
    // accessor makes it).
    static void SetSharedInstance(GAgentAppController* controller);

private:
    std::unique_ptr<GThread> mOSThread;
    std::atomic<ShutdownReason> mShutdownReason;
    bool mRunningTestCommands;
    // Why the receiver could not be opened, or 0: without it nobody can ask
    // the agent anything, so the start has failed.
    std::atomic<TUInt32> mReceiverCreateErr{0};
};
