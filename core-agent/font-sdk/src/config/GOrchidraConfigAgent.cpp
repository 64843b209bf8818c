// Agent process control and the launch-info file.

#include <memory>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GConfigurationFile.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GProcessInfo.h"
#include "GProcessManager.h"
#include "GScopedLock.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Config";

const char* const kLaunchInfoKey_Args = "typewarden.args";
const char* const kLaunchInfoKey_LastLaunched = "typewarden.last-launched";
const char* const kLaunchInfoKey_Path = "typewarden.path";

const TUInt32 kAgentPingTimeoutMS = 15000;
const TUInt32 kAgentReplyTimeoutMS = 600000;

struct SAgentLinkFactory
{
    GMutex mutex;
    TOrchidraAgentLinkFactory factory;
};

SAgentLinkFactory& AgentLinkFactory()
{
    static SAgentLinkFactory* sFactory = new SAgentLinkFactory();
    return *sFactory;
}

// The agent last found running, and the mode it reported.
struct SRunningAgentCache
{
    GMutex sMutex;
    TUInt32 sLastProcessID = 0;
    GOrchidraConfig::EProductMode sLastProductMode = GOrchidraConfig::eUnknown;
    // The name whose pid file named sLastProcessID.
    std::string sLastProcessName;
};

SRunningAgentCache& RunningAgentCache()
{
    static SRunningAgentCache* sCache = new SRunningAgentCache();
    return *sCache;
}

TUInt32 ReadLaunchInfoCopy(const GFileSystemSpec& folder, GConfigurationFile::TConfigurationMap& settings)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.GetFullPath().empty(), CoreErrorCodes::kNotFound);
    GFileSystemSpec file(folder);
    file.AppendPathComponent(GOrchidraConfig::GetAgentLaunchConfigFileName());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfigInternal::OSCheckTrustedUserFile(file));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GConfigurationFile::ParseFile(file, settings));
    return CoreErrorCodes::kSuccess;
}

TUInt32 WriteLaunchInfoCopy(const GFileSystemSpec& folder, const GConfigurationFile::TConfigurationMap& settings)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.GetFullPath().empty(), CoreErrorCodes::kNotFound);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(folder));
    GFileSystemSpec file(folder);
    file.AppendPathComponent(GOrchidraConfig::GetAgentLaunchConfigFileName());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfigInternal::OSWriteUserFile(file, settings));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

const TUInt32 GOrchidraAgentLink::kAgentShutdown;

void GOrchidraConfig::SetAgentLinkFactory(const TOrchidraAgentLinkFactory& factory)
{
    SAgentLinkFactory& holder = AgentLinkFactory();
    GScopedLock lock(holder.mutex, true, nullptr);
    holder.factory = factory;
}

const std::string& GOrchidraConfig::GetAgentLaunchConfigFileName()
{
    static const std::string s("com.corvanta.Typewarden-LaunchInfo.conf");
    return s;
}

TUInt32 GOrchidraConfig::WriteAgentLaunchConfigFile()
{
    GFileSystemSpec agentPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetCurrentProcessPath(agentPath));
    EProductMode mode = eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRawProductMode(mode));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteAgentLaunchConfigFile(agentPath, mode));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::WriteAgentLaunchConfigFile(const GFileSystemSpec& agentPath, EProductMode productMode)
{
    if (productMode == eTest || productMode == eThinClient)
        return CoreErrorCodes::kSuccess;
    std::string args;
    if (productMode == eStandalone)
        args = GetStandaloneModeCmdLineOption();
    else if (productMode == eClientServer)
        args = GetClientServerModeCmdLineOption();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, args.empty(), CoreErrorCodes::kError);

    GConfigurationFile::TConfigurationMap settings;
    settings[kLaunchInfoKey_Path] = agentPath.GetFullPath();
    settings[kLaunchInfoKey_Args] = args;
    settings[kLaunchInfoKey_LastLaunched] = GDateTime::OSGetCurrentDateTime().GetAsISO8601String(true);

    GFileSystemSpec systemFolder;
    GFileSystemSpec userFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetAgentLaunchConfigBaseFolders(systemFolder, userFolder));

    // Linux keeps no machine-wide copy: its folder is empty and skipped.
    TUInt32 systemErr = CoreErrorCodes::kNotFound;
    if (!systemFolder.GetFullPath().empty())
    {
        systemErr = WriteLaunchInfoCopy(systemFolder, settings);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, systemErr);
    }
    const TUInt32 userErr = WriteLaunchInfoCopy(userFolder, settings);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, userErr);
    if (systemErr != 0 && userErr != 0)
    {
        const TUInt32 err = systemFolder.GetFullPath().empty() ? userErr : systemErr;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::ReadAgentLaunchConfigFile(GFileSystemSpec& agentPath, std::string& agentArgs)
{
    agentPath = GFileSystemSpec::GetEmptyFileSpec();
    agentArgs.clear();
    GFileSystemSpec systemFolder;
    GFileSystemSpec userFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetAgentLaunchConfigBaseFolders(systemFolder, userFolder));

    GConfigurationFile::TConfigurationMap settings;
    TUInt32 err = systemFolder.GetFullPath().empty() ? CoreErrorCodes::kNotFound
                                                       : ReadLaunchInfoCopy(systemFolder, settings);
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, userFolder.GetFullPath().empty(), err);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLaunchInfoCopy(userFolder, settings));
    }

    const auto path = settings.find(kLaunchInfoKey_Path);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, path == settings.end(), CoreErrorCodes::kNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, agentPath.SetFullPath(path->second));
    const auto args = settings.find(kLaunchInfoKey_Args);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, args == settings.end(), CoreErrorCodes::kNotFound);
    agentArgs = args->second;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::LaunchCoreAgentProcess(const std::vector<std::string>& extraArgs,
                                                std::shared_ptr<GProcessManager>* launched)
{
    if (launched != nullptr)
        launched->reset();
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mode == eUnknown, CoreErrorCodes::kError);

    bool isRunning = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsAgentRunningByProductMode(mode, isRunning));
    if (isRunning)
        return CoreErrorCodes::kSuccess;

    std::string modeOption;
    if (mode == eStandalone)
        modeOption = GetStandaloneModeCmdLineOption();
    else if (mode == eClientServer)
        modeOption = GetClientServerModeCmdLineOption();
    else if (mode == eThinClient)
        modeOption = GetThinClientModeCmdLineOption();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, modeOption.empty(), CoreErrorCodes::kError);

    // An installed user unit, when a user manager runs, owns the agent's life.
    bool startedByUnit = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfigInternal::OSStartAgentUnit(startedByUnit));
    if (startedByUnit)
        return CoreErrorCodes::kSuccess;

    GFileSystemSpec agentPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetPathToInstalledAgent(mode, agentPath));
    GLogger::GetSharedInstance().LogString("Launching core process: '%s'", agentPath.GetFullPath().c_str());

    const auto launcher = std::make_shared<GProcessManager>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, launcher->SetExecutablePath(agentPath));
    std::vector<std::string> args(1, modeOption);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, launcher->SetArguments(args));
    // It outlives its caller (a fontctl run in a pipe, a host application).
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, launcher->SetDetached(true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, launcher->Launch());
    if (launched != nullptr)
        *launched = launcher;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetIsAgentRunningByProductMode(EProductMode productMode, bool& isRunning)
{
    isRunning = false;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, productMode == eUnknown, CoreErrorCodes::kInvalidParam);
    SRunningAgentCache& cache = RunningAgentCache();
    {
        GScopedLock lock(cache.sMutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (cache.sLastProcessID != 0)
        {
            // Its pid file tells, not the process list: an agent that has
            // ended stays listed until its parent reaps it, and its id may
            // come back as another process's.
            TUInt32 liveID = 0;
            if (OSGetRunningAgentProcessID(cache.sLastProcessName, liveID) != CoreErrorCodes::kSuccess ||
                liveID != cache.sLastProcessID)
            {
                cache.sLastProcessID = 0;
                cache.sLastProductMode = eUnknown;
            }
            else if (cache.sLastProductMode == productMode)
            {
                isRunning = true;
                return CoreErrorCodes::kSuccess;
            }
            else
            {
                CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, kAgentRunningInWrongMode);
            }
        }
    }

    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProcessNameForProductMode(productMode, processName));
    TUInt32 processID = 0;
    if (OSGetRunningAgentProcessID(processName, processID) != 0)
        return CoreErrorCodes::kSuccess;

    EProductMode reportedMode = eUnknown;
    const TUInt32 askErr = GetRunningAgentProductMode(reportedMode);
    if (askErr == GOrchidraAgentLink::kAgentShutdown)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, askErr);

    {
        GScopedLock lock(cache.sMutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        cache.sLastProcessID = processID;
        cache.sLastProductMode = reportedMode;
        cache.sLastProcessName = processName;
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, reportedMode != productMode, kAgentRunningInWrongMode);
    isRunning = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetIsCoreAgentProcessRunning(bool& isRunning)
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsAgentRunningByProductMode(mode, isRunning));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetRunningAgentProductMode(EProductMode& productMode)
{
    productMode = eUnknown;
    TOrchidraAgentLinkFactory factory;
    {
        SAgentLinkFactory& holder = AgentLinkFactory();
        GScopedLock lock(holder.mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        factory = holder.factory;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !factory, CoreErrorCodes::kNotSupported);
    std::shared_ptr<GOrchidraAgentLink> link;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, factory(kAgentPingTimeoutMS, link));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, link.get(), CoreErrorCodes::kNullPointer);

    GKVTree replyData;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, link->SendRequest("getProductMode", kAgentReplyTimeoutMS, replyData));
    const GValue* codeValue = replyData.GetValuePtrForKey("TModuleErrorCode");
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, codeValue, CoreErrorCodes::kNullPointer);
    unsigned int moduleErr = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, codeValue->GetULongValue(moduleErr, 0));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, moduleErr);
    const GValue* modeValue = replyData.GetValuePtrForKey("productMode");
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, modeValue, CoreErrorCodes::kNullPointer);
    std::string modeWord;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, modeValue->GetUTF8StringValue(modeWord, 0));
    productMode = StringToProductMode(modeWord);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetIsRunningWrongAgent(bool& isWrong, GFileSystemSpec& runningAgentPath)
{
    runningAgentPath = GFileSystemSpec::GetEmptyFileSpec();
    isWrong = false;
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProcessNameForProductMode(eUnknown, processName));
    TUInt32 processID = 0;
    if (OSGetRunningAgentProcessID(processName, processID) != 0)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetProcessFileSpec(processID, runningAgentPath));
    GFileSystemSpec expectedPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetPathToInstalledAgent(eUnknown, expectedPath));
    isWrong = !GOrchidraConfigInternal::OSIsSameExecutable(runningAgentPath, expectedPath);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::LaunchUI()
{
    return OSLaunchUI();
}

bool GOrchidraConfig::GetAgentShouldAttemptAutoLogin()
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    switch (mode)
    {
    case eClientServer:
    case eThinClient:
        return true;
    case eTest:
    {
        bool value = false;
        return GetConfigFileSetting("test.should-attempt-autologin", value) == 0 && value;
    }
    case eUnknown:
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
        return false;
    default:
        return false;
    }
}
