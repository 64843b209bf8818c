#pragma once

// GOrchidraAgentAppController: the agent application of the font manager,
// the one concrete GAgentAppController. It reads the product-mode word
// ("-standalone", "-clientserver" or "-thinclient") and, in the client
// modes, one optional launch word from the command text, registers the
// agent's standing tasks, and hands the rest of the text to the base class,
// which runs the service when nothing is left. It supplies what depends on
// the product mode: the log file and its size limit, the runtime folder,
// the receiver's base name, and the start-up of the font-management library.
//
// The program's exit status comes from ExitStatusForResult: error codes
// carry their number in the high bytes, so the code itself would mostly
// exit as 0. Main-thread only, except ShutDownApplication (any thread).

#include <string>

#include "GAgentAppController.h"
#include "GOrchidraConfig.h"
#include "GTypes.h"

class GOrchidraAgentAppController : public GAgentAppController
{
public:
    // Exit statuses of the program.
    static constexpr int kExitStatus_Success = 0;
    static constexpr int kExitStatus_Failure = 1;
    // The command line lacks the mode word, or has a word the agent does
    // not take: the usage was written instead.
    static constexpr int kExitStatus_Usage = 2;
    static constexpr int kExitStatus_TestCommandsFailed = 4;
    // Another agent of the user runs; the service manager does not restart
    // the agent for it.
    static constexpr int kExitStatus_AlreadyRunning = FM_TYPEWARDEN_EXIT_ALREADY_RUNNING;
    // A folder or file of the user's stops the start: starting again before
    // the user changes it fails the same way, so the service manager does
    // not restart the agent for it either.
    static constexpr int kExitStatus_StartRefused = FM_TYPEWARDEN_EXIT_START_REFUSED;

    static GOrchidraAgentAppController& GetSharedInstance();
    static int ExitStatusForResult(TUInt32 result);
    // The exit status of this run, which ended with result.
    int ExitStatusForRun(TUInt32 result) const;

    ~GOrchidraAgentAppController() override;

    // Reads the mode word, the launch word and the test commands of the
    // command text (RunApplication reads it when this was not called).
    // false when the text starts nothing: the usage was written, on stdout
    // for --help or -h, else on stderr after what was not taken, and answer
    // is the run's result for ExitStatusForRun. Makes no file, so the
    // program asks it before anything that would.
    bool ReadCommandLine(const std::string& commandText, TUInt32& answer);
    TUInt32 RunApplication(const std::string& commandText) override;
    TUInt32 GetDebugLogFilePath(GFileSystemSpec& path) override;
    TUInt32 GetMaxDebugLogFileSize() override;
    TUInt32 GetRuntimeDataFolder(GFileSystemSpec& folder) override;
    std::string GetAgentIPCReceiverBaseName() override;

    GOrchidraConfig::EProductMode GetAgentProductMode() const { return mAgentProductMode; }
    bool IsRunningUnitTests() const;
    bool GetNoLoginAtLaunch() const { return mNoLoginAtLaunch; }
    bool GetLaunchUIIfNoLogin() const { return mLaunchUIIfNoLogin; }
    void SetNoLoginAtLaunch(bool value) { mNoLoginAtLaunch = value; }
    void SetLaunchUIIfNoLogin(bool value) { mLaunchUIIfNoLogin = value; }
    static TUInt32 LaunchUI();

protected:
    GOrchidraAgentAppController();

    TUInt32 Initialize() override;
    void SetupLogging() override;
    // Stops the installed services' own threads first, then the base shutdown.
    TUInt32 Shutdown(const GKVMessage* request) override;
    void Finalize() override;
    // Registers the standing tasks before the task manager starts.
    virtual TUInt32 InstallTasks();
    // The built-in libraries and smart sets, each made unless it exists.
    TUInt32 CreateSystemFontsWorkgroup();
    TUInt32 CreateDefaulPersonalLibrary();
    TUInt32 CreateDefaultGoogleMasterLibrary();
    TUInt32 CreateDefaultSmartSearchQueries();

private:
    // A start that failed says why on stderr and in the log.
    void ReportStartFailure(TUInt32 err);
    // The program's name as it was started ("Typewarden" when unknown).
    static std::string GetProgramName();
    // The usage, whole lines.
    static std::string GetUsage();
    // The usage on stderr, after the refusal (one line) of what of the
    // command line was not taken.
    static void WriteUsage(const std::string& refusal);
    // Whether the words after the mode word are test commands the agent
    // has; else the usage is written, naming the word.
    static bool CheckTestCommands(const std::string& cmdLine);

    bool mInitialized;
    GOrchidraConfig::EProductMode mAgentProductMode;
    bool mNoLoginAtLaunch;
    bool mLaunchUIIfNoLogin;
    bool mStartRefused = false;
    bool mUsageWritten = false;
    bool mCommandLineRead = false;
    // What follows the mode and launch words: test commands, or nothing.
    std::string mTestCommands;
};
