/*
 * Turns the agent's command line into a product mode and carries the service through its start and
 * its end. ReadCommandLine fills the members that the later steps use; RunApplication then
 * registers the tasks, checks the data folders and hands over to the base class, whose life cycle
 * comes back through the overrides Initialize, Shutdown and Finalize. Failures end in
 * ReportStartFailure, which together with mUsageWritten and mStartRefused decides what
 * ExitStatusForRun answers. The installed GAgentServices may be null at every point, and each use
 * allows for that.
 */
#include "GOrchidraAgentAppController.h"

#include <cassert>
#include <iostream>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GAgentServices.h"
#include "GCLICommandInterpreter.h"
#include "GCLIUtils.h"
#include "GCheck.h"
#include "GDefaultSmartSets.h"
#include "GFontManagerConstants.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSql.h"
#include "GPopulateMetadataManager.h"
#include "GProcessInfo.h"
#include "GProgramUsage.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStartRefusal.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "AgentAppController";
const bool kSkipAgentAvailableCheck = true;
}  // namespace

GOrchidraAgentAppController& GOrchidraAgentAppController::GetSharedInstance()
{
    static GOrchidraAgentAppController* sInstance = nullptr;
    if (sInstance == nullptr)
    {
        // Made on the main thread before any other thread exists.
        sInstance = new GOrchidraAgentAppController();
        // Registered before anything asks the base class for its instance, as that would make a
        // plain controller without the product-mode overrides. The assert below checks that both
        // accessors give the same object.
        SetSharedInstance(sInstance);
    }
    assert(&GAgentAppController::GetSharedInstance() == sInstance);
    return *sInstance;
}

int GOrchidraAgentAppController::ExitStatusForResult(TUInt32 result)
{
    if (result == CoreErrorCodes::kSuccess)
        return kExitStatus_Success;
    if (result == kUnitTestsFailedErr)
        return kExitStatus_TestCommandsFailed;
    if (result == kInstanceAlreadyRunning)
        return kExitStatus_AlreadyRunning;
    return kExitStatus_Failure;
}

// The order of the tests decides. A refused command line comes first: kInvalidParam gives
// kExitStatus_Usage when the usage was written, but the same code from a later step gives
// kExitStatus_StartRefused or kExitStatus_Failure, depending on mStartRefused. Ask only after
// RunApplication or ReadCommandLine has returned, since they set both flags.
int GOrchidraAgentAppController::ExitStatusForRun(TUInt32 result) const
{
    if (result != CoreErrorCodes::kSuccess && mUsageWritten)
        return kExitStatus_Usage;
    return result != CoreErrorCodes::kSuccess && mStartRefused ? kExitStatus_StartRefused : ExitStatusForResult(result);
}

std::string GOrchidraAgentAppController::GetProgramName()
{
    std::string program;
    if (GProcessInfo::OSGetCurrentProcessName(program) != CoreErrorCodes::kSuccess || program.empty())
        program = "Typewarden";
    return program;
}

std::string GOrchidraAgentAppController::GetUsage()
{
    const std::string program = GetProgramName();
    // Shown for the two client modes only, because ReadCommandLine takes these words only after
    // one of those mode words; a change to one needs the same change in the other.
    const std::string clientWords = " [" + GOrchidraConfig::GetNoLoginAtLaunchCmdLineOption() + " | " +
                                    GOrchidraConfig::GetLaunchUIIfNoLoginCmdLineOption() + "]";
    std::ostringstream usage;
    usage << "Usage: " << program << " " << GOrchidraConfig::GetStandaloneModeCmdLineOption() << std::endl
          << "       " << program << " " << GOrchidraConfig::GetClientServerModeCmdLineOption() << clientWords
          << std::endl
          << "       " << program << " " << GOrchidraConfig::GetThinClientModeCmdLineOption() << clientWords
          << std::endl
          << "The font manager's agent, one per user, in the product mode the word names; the user's service "
             "manager or a client starts it."
          << std::endl;
    return usage.str();
}

// Leaves mUsageWritten alone: ReadCommandLine sets it beside each refusal, and a new caller has to
// do the same for ExitStatusForRun to answer kExitStatus_Usage.
void GOrchidraAgentAppController::WriteUsage(const std::string& refusal)
{
    (void)GProgramUsage::Refuse(refusal, GetUsage());
}

bool GOrchidraAgentAppController::CheckTestCommands(const std::string& cmdLine)
{
    std::ostringstream why;
    GCLICommandInterpreter interpreter;
    if (interpreter.CheckCommands(GCLIUtils::SplitCommandLine(cmdLine), why))
        return true;
    const std::string program = GetProgramName();
    // The interpreter's first line says which word it does not take.
    std::string reason = why.str();
    // Without a newline find returns npos and substr keeps the whole text, so a one-line reason
    // and an empty one both pass through unchanged.
    reason = reason.substr(0, reason.find('\n'));
    WriteUsage(program + " does not take '" + cmdLine + "' (" + reason + ").");
    return false;
}

// Puts the failure into one sentence, on stderr first and then in the log where its folders allow
// that. It also sets mStartRefused, so it has to run before ExitStatusForRun is asked. The early
// return leaves that flag untouched, which lets a second agent keep its own exit status.
void GOrchidraAgentAppController::ReportStartFailure(TUInt32 err)
{
    // A second agent and failed test commands have said so already.
    if (err == CoreErrorCodes::kSuccess || err == kInstanceAlreadyRunning || err == kUnitTestsFailedErr)
        return;
    const std::string program = GetProgramName();
    GAgentServices* services = GAgentServices::GetInstalled();
    const GStartRefusal::SReason reason = GStartRefusal::Explain(
        program, err, true, services != nullptr ? services->GetOwnFiles() : std::vector<GStartRefusal::SOwnFile>());
    mStartRefused = reason.userMustAct;
    std::cerr << reason.sentence << std::endl;
    // A start the instance check stopped has not opened its log yet; one
    // refused at the log's own folders opens none there.
    if (!GStartRefusal::IsLogFolderClosedToOthers())
        return;
    SetupLogging();
    GLogger::GetSharedInstance().LogError(kLogId, "%s", reason.sentence.c_str());
}

// eUnknown stands for "no mode word seen"; ReadCommandLine refuses to go on while the mode still
// has this value.
GOrchidraAgentAppController::GOrchidraAgentAppController()
    : mInitialized(false),
      mAgentProductMode(GOrchidraConfig::eUnknown),
      mNoLoginAtLaunch(false),
      mLaunchUIIfNoLogin(false)
{
}

GOrchidraAgentAppController::~GOrchidraAgentAppController() = default;

bool GOrchidraAgentAppController::IsRunningUnitTests() const
{
    return mAgentProductMode == GOrchidraConfig::eTest && IsRunningTestCommands();
}

TUInt32 GOrchidraAgentAppController::LaunchUI()
{
    return GOrchidraConfig::LaunchUI();
}

// False means that nothing is to be started and answer is the result, which is success after a
// help request. True means that the mode, the login options and mTestCommands are set. For
// example, the standalone word followed by "a b" gives eStandalone and the test commands "a b",
// which then still have to pass CheckTestCommands.
bool GOrchidraAgentAppController::ReadCommandLine(const std::string& commandText, TUInt32& answer)
{
    mCommandLineRead = true;
    answer = CoreErrorCodes::kSuccess;
    std::vector<std::string> words = GStringUtils::TokenizeString(commandText, " ");
    // Copied now because the first word is erased further down, while the refusal of an unknown
    // mode word still has to quote it.
    const std::string firstWord = words.empty() ? std::string() : words.front();
    // --help or -h, alone or after the mode word: the usage, and nothing
    // started.
    if ((words.size() == 1 && GProgramUsage::IsHelpWord(words[0])) ||
        (words.size() == 2 && GProgramUsage::IsHelpWord(words[1])))
    {
        // mUsageWritten stays unset, as asking for help is no refusal: if the text cannot be
        // written, kError leads to the plain failure status instead of the usage one.
        answer = GProgramUsage::WriteHelp(GetUsage()) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
        return false;
    }
    // A help word followed by more: the word after it is the one not taken.
    for (size_t i = 0; i + 1 < words.size() && i < 2; ++i)
    {
        // Only the first two words are looked at, and only when another follows. "-h x" is refused
        // with x named, "x -h" was answered as help above, and in "a b -h" the help word is left
        // to the later steps like any other word.
        if (GProgramUsage::IsHelpWord(words[i]))
        {
            WriteUsage(GProgramUsage::NotTaken(GetProgramName(), words[i + 1]));
            mUsageWritten = true;
            answer = CoreErrorCodes::kInvalidParam;
            return false;
        }
    }
    if (!words.empty())
    {
        // The first word is consumed whether or not it is a mode word.
        const std::string modeWord = words.front();
        // An unknown word is erased as well but leaves the mode at eUnknown, so the check below
        // refuses the line and quotes firstWord.
        words.erase(words.begin());
        if (modeWord == GOrchidraConfig::GetStandaloneModeCmdLineOption())
            mAgentProductMode = GOrchidraConfig::eStandalone;
        else if (modeWord == GOrchidraConfig::GetClientServerModeCmdLineOption())
            mAgentProductMode = GOrchidraConfig::eClientServer;
        else if (modeWord == GOrchidraConfig::GetThinClientModeCmdLineOption())
            mAgentProductMode = GOrchidraConfig::eThinClient;
    }
    const bool clientMode =
        mAgentProductMode == GOrchidraConfig::eClientServer || mAgentProductMode == GOrchidraConfig::eThinClient;
    if (!words.empty() && clientMode)
    {
        // At most one of the two options is taken. If both are given, the second stays in words
        // and is checked as a test command; the same happens to either option after the standalone
        // word.
        if (words.front() == GOrchidraConfig::GetNoLoginAtLaunchCmdLineOption())
        {
            SetNoLoginAtLaunch(true);
            words.erase(words.begin());
        }
        else if (words.front() == GOrchidraConfig::GetLaunchUIIfNoLoginCmdLineOption())
        {
            SetLaunchUIIfNoLogin(true);
            words.erase(words.begin());
        }
    }
    // What no step above has consumed becomes the test commands. An empty text is what makes the
    // base class run the service.
    mTestCommands = GStringUtils::EnstringTokens(words, " ");
    if (mAgentProductMode == GOrchidraConfig::eUnknown)
    {
        const std::string program = GetProgramName();
        WriteUsage(firstWord.empty() ? program + " needs a mode word." : program + " does not take '" + firstWord + "'.");
        mUsageWritten = true;
        answer = CoreErrorCodes::kInvalidParam;
        return false;
    }
    // Test commands that are no commands are refused before the start makes
    // any file (the log, test-output.txt).
    if (!mTestCommands.empty() && !CheckTestCommands(mTestCommands))
    {
        mUsageWritten = true;
        answer = CoreErrorCodes::kInvalidParam;
        return false;
    }
    return true;
}

TUInt32 GOrchidraAgentAppController::RunApplication(const std::string& commandText)
{
    TUInt32 answer = CoreErrorCodes::kSuccess;
    // This looks only at whether the line was read, not at how that ended: a caller that calls
    // ReadCommandLine itself, to know the answer earlier, must stop when it returns false.
    // commandText is then ignored here.
    if (!mCommandLineRead && !ReadCommandLine(commandText, answer))
        return answer;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InstallTasks());
    // Nothing is written into a folder another user could change under it.
    GAgentServices* services = GAgentServices::GetInstalled();
    // Comes before the base class's run because that one takes the instance lock, which creates a
    // file in the runtime folder. A refusal skips the run but is reported below in the same way as
    // a failed start.
    TUInt32 err = services != nullptr ? services->CheckOwnFolders() : CoreErrorCodes::kSuccess;
    if (err == CoreErrorCodes::kSuccess)
        err = GAgentAppController::RunApplication(mTestCommands);
    ReportStartFailure(err);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraAgentAppController::InstallTasks()
{
    // The standing tasks of the agent's managers are registered here, before
    // the instance check and before the task manager starts.
    GAgentServices* services = GAgentServices::GetInstalled();
    if (services != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, services->InstallTasks());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraAgentAppController::Initialize()
{
    if (mInitialized)
        return CoreErrorCodes::kSuccess;
    GOrchidraConfig::EProductMode productMode = mAgentProductMode;
    // Set before the steps, so they are tried once per process and the first call's result is the
    // one that counts.
    mInitialized = true;

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraConfig::SetProductMode(productMode, kSkipAgentAvailableCheck));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GAgentAppController::Initialize());
    GAgentServices* installed = GAgentServices::GetInstalled();
    // Has to precede the SDK's start and the launch file, so that a refusal over the services' own
    // files comes before the database is opened.
    if (installed != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, installed->CheckOwnFiles());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::WriteAgentLaunchConfigFile());

    const GOrchidraSdk::EDatabaseUpgrade upgrade = productMode == GOrchidraConfig::eStandalone
                                                       ? GOrchidraSdk::kDatabaseUpgrade_None
                                                       : GOrchidraSdk::kDatabaseUpgrade_Upgrade;
    // The agent owns the database: it checks all of it at every start.
    GOrchidraSdk::SetFullIntegrityCheckAtStart(true);
    const TUInt32 err = GOrchidraSdk::Initialize(productMode, upgrade, kSkipAgentAvailableCheck,
                                                 GOrchidraSdk::kSDKHostType_Generic, 0);
    if (err != CoreErrorCodes::kSuccess)
    {
        // A thin client without a server: the user completes the set-up in
        // the application.
        if (err == GOrchidraSdk::kConfigFileInfoMissing)
        {
            // A failed launch is only logged, so that the start still ends with
            // kConfigFileInfoMissing and not with the launcher's code. The agent does not wait for
            // the user to finish the set-up; it has to be started again.
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, LaunchUI());
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    // From here on productMode is what the configuration reports, no longer the command line's
    // word, and the standalone steps below go by it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProductMode(productMode));
    // The configuration has been read: its log file name, size and levels apply.
    SetupLogging();
    // A write-ahead log to replay lets a start on a full disk come up; the
    // user hears once why every change then fails.
    const std::string fullDisk = GStartRefusal::ExplainFullDisk();
    // An empty text means there is nothing to tell. Otherwise the start goes on after the message,
    // since a full disk is no reason here to refuse it.
    if (!fullDisk.empty())
    {
        const std::string sentence = "changes cannot be kept: " + fullDisk + ".";
        GProcessInfo::TellUserOnStderr(sentence);
        GLogger::GetSharedInstance().LogError(kLogId, "%s", sentence.c_str());
    }
    // Needs the database that the SDK's start has opened. Unlike the steps below, it depends
    // neither on the product mode nor on whether test commands run.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateSystemFontsWorkgroup());
    // A test-command run only reads and changes the library; it leaves the
    // standing work to the agent that serves the user.
    GAgentServices* services = IsRunningTestCommands() ? nullptr : GAgentServices::GetInstalled();
    if (services != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, services->ScheduleAssetRecycling());
    // A standalone library offers the built-in attribute names, its default
    // library and smart sets from the first start; a server library gets
    // them from the server.
    if (productMode == GOrchidraConfig::eStandalone)
    {
        // This block runs at every standalone start, not just the first, so each step in it has to
        // cope with entries that an earlier start left. The first failure ends the start and the
        // remaining steps are not reached.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GPopulateMetadataManager::InsertStyles());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GPopulateMetadataManager::InsertClassifications());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GPopulateMetadataManager::InsertFoundries());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDefaulPersonalLibrary());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDefaultGoogleMasterLibrary());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDefaultSmartSearchQueries());
    }
    if (services != nullptr)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, services->Start());
    return CoreErrorCodes::kSuccess;
}

namespace
{
// A library of the type unless one exists.
TUInt32 CreateBuiltInLibrary(const std::string& name, EWorkgroupType type)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    // Both are outputs the call asks for and nobody reads: a library that was already there counts
    // as success just like a new one.
    bool created = false;
    unsigned int workgroupID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::CreateDefaultLibrary(db, name, type, created, workgroupID));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraAgentAppController::CreateSystemFontsWorkgroup()
{
    return CreateBuiltInLibrary(GFontManagerConstants::GetSystemFontsWorkgroupNameStr(), kWorkgroupType_System);
}

TUInt32 GOrchidraAgentAppController::CreateDefaulPersonalLibrary()
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    unsigned int serverLibrary = 0;
    const TUInt32 err = GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_FontServer, serverLibrary);
    // A font-server library stands in for the personal one.
    if (err == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    // kNotFound is the expected answer and the only one that leads to a new library. After any
    // other error it is unknown whether a font-server library exists, and creating a personal one
    // might put it beside that library, so the start fails with the code instead.
    if (err != CoreErrorCodes::kNotFound)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        GLogger::GetSharedInstance().LogError(kLogId, "Failed to create default Font Library");
        return err;
    }
    return CreateBuiltInLibrary(GFontManagerConstants::GetDefaultLibraryNameStr(), kWorkgroupType_LocalPersonal);
}

TUInt32 GOrchidraAgentAppController::CreateDefaultGoogleMasterLibrary()
{
    return CreateBuiltInLibrary(GFontManagerConstants::GetGoogleMasterFontLibraryWorkgroupNameStr(),
                                kWorkgroupType_MasterGoogle);
}

TUInt32 GOrchidraAgentAppController::CreateDefaultSmartSearchQueries()
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GDefaultSmartSets::CreateDefaultSmartSets(db));
    return CoreErrorCodes::kSuccess;
}

void GOrchidraAgentAppController::SetupLogging()
{
    // The configured levels are applied last, so they are the ones that remain after the base
    // class has set up the log. This can run more than once in a process: Initialize calls it when
    // the configuration has been read, and ReportStartFailure before it logs its sentence.
    GAgentAppController::SetupLogging();
    GOrchidraConfig::ApplyConfiguredLoggingLevels();
}

TUInt32 GOrchidraAgentAppController::Shutdown(const GKVMessage* request)
{
    // The base class's shutdown stops the task manager and the receiver, so services whose threads
    // still need either must end before it is called.
    GAgentServices* services = GAgentServices::GetInstalled();
    if (services != nullptr)
        services->StopAtShutdown();
    return GAgentAppController::Shutdown(request);
}

void GOrchidraAgentAppController::Finalize()
{
    // The order matters: the services stop while the database is still open, then its connections
    // are dropped, and the base class finalises last. A failed release is only logged, so that the
    // base class's part runs in every case.
    GAgentServices* services = GAgentServices::GetInstalled();
    if (services != nullptr)
        services->Stop();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSdk::ReleaseDatabase());
    GAgentAppController::Finalize();
}

TUInt32 GOrchidraAgentAppController::GetDebugLogFilePath(GFileSystemSpec& path)
{
    GFileSystemSpec folder;
    // The folder follows mAgentProductMode, the command line's word, so ReadCommandLine has to
    // come before any use of the log.
    const TUInt32 err = GOrchidraConfig::OSGetLogDirectory(mAgentProductMode, folder);
    if (err != 0 && !folder.GetFullPath().empty())
    {
        // On this way out the path is only put together, without creating anything; the error is
        // still returned below. An empty folder means that not even the place is known, and path
        // stays as the caller passed it.
        path = folder;
        path.AppendPathComponent(GOrchidraConfig::GetDebugLogFileName());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            MakeLogFilePath(folder, GOrchidraConfig::GetDebugLogFileName(), path));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraAgentAppController::GetMaxDebugLogFileSize()
{
    return GOrchidraConfig::GetAgentMaxLogFileSize();
}

TUInt32 GOrchidraAgentAppController::GetRuntimeDataFolder(GFileSystemSpec& folder)
{
    // The single-instance lock file lies in this folder, so two agents exclude each other only if
    // both get the same answer here.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRuntimeDataFolderSpec(folder));
    return CoreErrorCodes::kSuccess;
}

std::string GOrchidraAgentAppController::GetAgentIPCReceiverBaseName()
{
    return GOrchidraConfig::GetAgentIPCReceiverBaseName();
}
