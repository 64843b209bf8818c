#include "GAgentAppController.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GIPCReceiver.h"
#include "GIPCSettings.h"
#include "GKVAgentReplies.h"
#include "GCLICommandInterpreter.h"
#include "GDurableFile.h"
#include "GErrorCodeRegistry.h"
#include "GFileLogAppender.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GProcessInfo.h"
#include "GScopedLock.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTaskManager.h"
#include "GUnusableLogReport.h"

namespace
{
const char* const kLogId = "AgentAppController";
const char* const kFileAppenderName = "AgentAppFileLogging";
const TUInt32 kLogBackups = 5;
const TUInt32 kDefaultMaxLogFileSize = 10485760;

std::atomic<GAgentAppController*> gSharedController{nullptr};

// The shutdown belongs to the process, not to an instance.
std::atomic<bool> gShutdownStarted{false};
GMutex& ShutdownMutex()
{
    static GMutex sMutex;
    return sMutex;
}
}  // namespace

GAgentAppController& GAgentAppController::GetSharedInstance()
{
    // The agent makes it on its main thread before any other thread exists;
    // elsewhere (the intake's analysis threads in a test) the first to ask
    // wins and the others take its instance.
    GAgentAppController* controller = gSharedController.load();
    if (controller == nullptr)
    {
        GAgentAppController* created = new GAgentAppController();
        GAgentAppController* expected = nullptr;
        if (gSharedController.compare_exchange_strong(expected, created))
            controller = created;
        else
        {
            delete created;
            controller = expected;
        }
    }
    return *controller;
}

void GAgentAppController::SetSharedInstance(GAgentAppController* controller)
{
    GAgentAppController* expected = nullptr;
    const bool first = gSharedController.compare_exchange_strong(expected, controller);
    assert(first && "a second agent controller");
    (void)first;
}

const char* GAgentAppController::GetShutdownReasonText(TUInt32 reason)
{
    switch (reason)
    {
    case kShutdownReason_NotShuttingDown:
        return "not shutting down";
    case kShutdownReason_MachineShutdown:
        return "machine shutdown";
    case kShutdownReason_MachineRestart:
        return "machine restart";
    case kShutdownReason_MachineLogout:
        return "machine logout";
    case kShutdownReason_ChangingVault:
        return "changing vault";
    case kShutdownReason_Other:
        return "other";
    default:
        return "UNKNOWN";
    }
}

GAgentAppController::GAgentAppController()
    : mShutdownReason(kShutdownReason_NotShuttingDown), mRunningTestCommands(false)
{
}

GAgentAppController::~GAgentAppController() = default;

TUInt32 GAgentAppController::MakeLogFilePath(const GFileSystemSpec& folder, const std::string& fileName,
                                             GFileSystemSpec& path)
{
    GFileSystemSpec file(folder);
    file.AppendPathComponent(fileName);
    // Set also when the folder cannot be made, so that the caller can say where.
    path = file;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(folder) != 0, CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::GetDebugLogFilePath(GFileSystemSpec& path)
{
    GFileSystemSpec fsLogFilePath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersLogDirectory(fsLogFilePath));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MakeLogFilePath(fsLogFilePath, "Agent.log", path));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::GetMaxDebugLogFileSize()
{
    return kDefaultMaxLogFileSize;
}

TUInt32 GAgentAppController::GetRuntimeDataFolder(GFileSystemSpec& folder)
{
    GFileSystemSpec folderSpec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDebugLogFilePath(folderSpec));
    folderSpec.RemoveLastPathComponent();
    folder = folderSpec;
    return CoreErrorCodes::kSuccess;
}

std::string GAgentAppController::GetAgentIPCReceiverBaseName()
{
    return GAgentConstants::GetAgentIPCReceiverNameStem();
}

TUInt32 GAgentAppController::GetVersionString(std::string& version)
{
    version.clear();
    return OSGetVersionString(version);
}

TUInt32 GAgentAppController::GetAppIdentifierString(std::string& identifier)
{
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetCurrentProcessName(processName));
    std::string version;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVersionString(version));
    identifier = processName + " version " + version;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::Initialize()
{
    GSystem::OSInitializeRuntime();
    GSystem::InitializeSockets();
    SetupLogging();
    std::string identifier;
    (void)GetAppIdentifierString(identifier);
    GLogger::GetSharedInstance().LogString("Starting %s...", identifier.c_str());
    return CoreErrorCodes::kSuccess;
}

void GAgentAppController::SetupLogging()
{
    GFileSystemSpec logFile;
    if (GetDebugLogFilePath(logFile) != CoreErrorCodes::kSuccess)
    {
        GUnusableLogReport::Tell(logFile, 0);
        return;
    }
    GFileLogAppender* appender = new GFileLogAppender(logFile, GetMaxDebugLogFileSize(), kLogBackups);
    GUnusableLogReport::Watch(*appender, logFile);
    GLogger::GetSharedInstance().SetAppender(kFileAppenderName, appender);
}

// ---- Life cycle ----------------------------------------------------------------

TUInt32 GAgentAppController::RunApplication(const std::string& commandText)
{
    if (!commandText.empty())
    {
        mRunningTestCommands = true;
        return RunTestCommands(commandText);
    }
    const TUInt32 instanceErr = OSDetectInstanceAlreadyRunning();
    if (instanceErr != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, instanceErr);
        Finalize();
        return instanceErr;
    }
    const TUInt32 initErr = Initialize();
    if (initErr != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, initErr);
        Finalize();
        return initErr;
    }
    (void)Run();
    Finalize();
    const TUInt32 receiverErr = mReceiverCreateErr.load();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, receiverErr);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::RunTestCommands(const std::string& commandText)
{
    // No instance check and no Run: a service agent may be running beside
    // this process, and its lock, pid file and name server stay its own
    // (OSFinalize leaves them to the holder of the instance lock).
    const TUInt32 initErr = Initialize();
    if (initErr != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, initErr);
        Finalize();
        return initErr;
    }
    GCLICommandInterpreter interpreter;
    std::string output;
    interpreter.InterpretCommands(commandText, output);
    GLogger::GetSharedInstance().LogString("%s", output.c_str());
    WriteTestOutputFile(output);
    // Who typed the commands sees what they printed without looking for
    // the file.
    std::cerr << output << std::flush;

    // A rejected line ran no test at all, so it fails as well.
    TUInt32 result = CoreErrorCodes::kSuccess;
    if (interpreter.GetLastLineOutcome() != GCLICommandInterpreter::kLineSucceeded)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, kUnitTestsFailedErr);
        result = kUnitTestsFailedErr;
    }
    Finalize();
    return result;
}

void GAgentAppController::WriteTestOutputFile(const std::string& output)
{
    // Beside the program, or in the current folder when its path is unknown.
    GFileSystemSpec testOutputFileSpec;
    if (GProcessInfo::OSGetCurrentProcessPath(testOutputFileSpec) == CoreErrorCodes::kSuccess)
        testOutputFileSpec.RemoveLastPathComponent();
    else
        testOutputFileSpec = GFileSystem::OSGetCWD();
    testOutputFileSpec.AppendPathComponent("test-output.txt");
    const TUInt32 err = GDurableFile::WriteFile(testOutputFileSpec, output);
    if (err != CoreErrorCodes::kSuccess)
        GProcessInfo::TellUserOnStderr("cannot write " + testOutputFileSpec.GetFullPath() + " (" +
                                       GetNameForErrorCode(err) + "); the commands' output follows here only.");
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, err);
}

TUInt32 GAgentAppController::Run()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(taskManager);
    (void)taskManager.Start();
    OSRegisterForShutdownNotification();
    const TUInt32 runErr = OSRun();
    // A shutdown run on a task thread (the "shutdown" request) leaves that
    // thread to finish its request, and a receiver that failed to start
    // leaves every thread running: they all end here, before the process
    // exits under them.
    taskManager.Stop();
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, runErr);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::ShutDownApplication(TUInt32 reason, const GKVMessage* request)
{
    if (gShutdownStarted.load())
        return CoreErrorCodes::kSuccess;
    const char* reasonText = GetShutdownReasonText(reason);
    {
        GScopedLock lock(ShutdownMutex(), true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (gShutdownStarted.load())
            return CoreErrorCodes::kSuccess;
        mShutdownReason.store(static_cast<ShutdownReason>(reason));
        gShutdownStarted.store(true);
    }
    GLogger::GetSharedInstance().LogString("Shutdown initiated (reason = %s)", reasonText);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Shutdown(request));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentAppController::Shutdown(const GKVMessage* request)
{
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
    GAgentNotificationManager& notificationMgr = GAgentNotificationManager::GetSharedInstance();
    GKVTree notificationData;

    SIPCSettings stopping = GIPCSettings::Get();
    stopping.ackTimeoutMs = std::min(stopping.ackTimeoutMs, kStoppingClientWaitMs);
    stopping.connectAttempts = 1;
    GIPCSettings::Set(stopping);
    // Whatever started the shutdown, later requests get the shutting-down
    // fault rather than a place in a stopping task manager.
    ipcMgr.GetMessageDataHandler().HandleShutdownMessage();
    GTaskManager::GetSharedInstance().Stop();
    if (request != nullptr)
    {
        // Delivered before the receiver closes: a requester that sees its
        // connection to the agent end before its answer takes the agent
        // for lost.
        GKVReplyMessage_Success reply(*request);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    ipcMgr.SendMessageToRecipient(reply, reply.GetMessageRecipient()));
    }
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.StopWaitingForMessages());
    notificationData.SetValueForKey(GValue(GetShutdownReason() == kShutdownReason_ChangingVault),
                                    GAgentConstants::kStrNotificationDataKey_ChangingVault);
    // Posted, not sent: a receiver that takes the bytes but never answers
    // (a stopped host) must not hold the stop for its acknowledgement; the
    // wait below still sees the bytes written.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                notificationMgr.PostNotification(GAgentConstants::kStrNotification_shutdown, &notificationData));
    // The replies still queued (the shutdown's own among them) go before
    // the connections close with the process.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, ipcMgr.WaitUntilMessagesDelivered(kStoppingDeliveryWaitMs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SignalExitWaitForMessages());
    return CoreErrorCodes::kSuccess;
}

void GAgentAppController::Finalize()
{
    std::string identifier;
    (void)GetAppIdentifierString(identifier);
    GLogger::GetSharedInstance().LogString("Stopping %s...", identifier.c_str());
    (void)GSystem::UninitializeSockets();
    OSFinalize();
    GSystem::OSShutdownRuntime();
}

unsigned int GAgentAppController::IPCReceiverThreadFunc(GThread* thread)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.LogDebug(kLogId, "Entered IPCReceiverThreadFunc");
    GAgentAppController* controller = static_cast<GAgentAppController*>(thread->GetArgumentPtr());
    const TUInt32 err =
        GAgentIPCManager::GetSharedInstance().WaitForMessages(controller->GetAgentIPCReceiverBaseName());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, err);
    if (err == GIPCReceiver::kCreateFailed || err == GIPCReceiver::kNameServerFileHeld)
        controller->mReceiverCreateErr.store(err);
    logger.LogDebug(kLogId, "Exiting IPCReceiverThreadFunc");
    OSStopApplicationEventLoop();
    return err;
}
