// The Linux halves of GOrchidraConfig: XDG folders, the installed agent next
// to the running program, the agent's pid file and its user unit.

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GConfigurationFile.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GProcessInfo.h"
#include "GProcessManager.h"
#include "GStartRefusal.h"
#include "GStringUtils.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Config";

// The three keys are written together by OSWriteAgentPidFile and checked one after another by
// OSGetRunningAgentProcessID. If a key's text changes, an agent already running under the old text
// is reported as not found.
const char* const kPidKey_ProcessID = "typewarden.pid";
const char* const kPidKey_StartTime = "typewarden.start-time";
const char* const kPidKey_Path = "typewarden.path";

const char* const kAgentUnitName = "typewarden.service";
const char* const kSystemctlPath = "/usr/bin/systemctl";

// Follows symbolic links and removes "." and ".." steps, so two spellings of one file give the
// same text. The file must exist: a missing or unreachable path gives an empty string.
std::string ResolvedPath(const std::string& path)
{
    // realpath may write up to PATH_MAX bytes into a caller's buffer, the final null included.
    char resolved[PATH_MAX];
    if (path.empty() || ::realpath(path.c_str(), resolved) == nullptr)
        return std::string();
    return resolved;
}

// The start time of a live, non-zombie process in clock ticks since boot
// (field 22 of /proc/<pid>/stat), which tells a process from a later one
// that got the same id. Empty when there is no such process.
std::string ProcessStartTime(TUInt32 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return std::string();
    // The command name may hold blanks and parentheses: fields follow the last ')'.
    const std::string::size_type close = line.rfind(')');
    if (close == std::string::npos)
        return std::string();
    // The text after the last ')' begins with field 3, the process state, so the count starts at
    // 3. With "42 (my app) S 1 ...", the first word read is "S" at index 3 and the next is "1" at
    // index 4; the start time comes at index 22.
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
    {
        // A zombie keeps its /proc entry until its parent collects it. Without this test an agent
        // that has already ended would still look alive.
        if (index == 3 && field == "Z")
            return std::string();
        if (index == 22)
            return field;
    }
    // Reached when the line ends before field 22.
    return std::string();
}

// A process name "agent" gives "agent.pid" in the runtime data folder. The output is assigned
// last, so a failed folder lookup leaves the caller's value alone.
TUInt32 GetPidFileSpec(const std::string& processName, GFileSystemSpec& pidFile)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRuntimeDataFolderSpec(folder));
    folder.AppendPathComponent(processName + ".pid");
    pidFile = folder;
    return CoreErrorCodes::kSuccess;
}

// Writing and removing the pid file both come through here, so they reach the same file as long as
// the product mode stays the same in between. The status of the mode lookup is dropped;
// GetProcessNameForProductMode decides whether the mode can be used.
TUInt32 GetOwnPidFileSpec(GFileSystemSpec& pidFile)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    (void)GOrchidraConfig::GetRawProductMode(mode);
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProcessNameForProductMode(mode, processName));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPidFileSpec(processName, pidFile));
    return CoreErrorCodes::kSuccess;
}

// The real user id as decimal text, for example "1000" for user 1000.
std::string UserFolderName()
{
    return GStringUtils::AsciiStringFromUnsignedNumber(static_cast<unsigned int>(::getuid()));
}
}  // namespace

// This name is part of the vault and agent launch configuration paths, so changing it makes
// existing folders unreachable. "share/corvanta" and "libexec/corvanta" are spelled out further
// down and do not follow a change made here.
std::string GOrchidraConfigInternal::OSGetCompanyFolderName()
{
    return "corvanta";
}

// Accepts a regular file that belongs to the effective user and that nobody else may write. Each
// condition below names the failure, not the wanted state. A failing lstat is reported as
// kFileNotFound whatever its cause.
TUInt32 GOrchidraConfigInternal::OSCheckTrustedUserFile(const GFileSystemSpec& file)
{
    struct stat st;
    // lstat looks at a symbolic link itself, not at its target, so a link fails the regular-file
    // test that follows.
    if (::lstat(file.GetFullPath().c_str(), &st) != 0)
        return GFileSystem::kFileNotFound;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !S_ISREG(st.st_mode), CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, st.st_uid != ::geteuid(), CoreErrorCodes::kError);
    // Mode 0644 passes. Mode 0664 fails, since 0664 & 0022 leaves 0020, the group's write bit.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, (st.st_mode & (S_IWGRP | S_IWOTH)) != 0, CoreErrorCodes::kError);
    // An access-list entry may let another user write where the mode does not.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GStartRefusal::OthersMayWrite(file.GetFullPath()).empty(),
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfigInternal::OSWriteUserFile(const GFileSystemSpec& file,
                                                 const GConfigurationFile::TConfigurationMap& settings)
{
    // The writer puts a new 0600 file in place in one rename, after syncing it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GConfigurationFile::WriteFile(file, settings));
    return CoreErrorCodes::kSuccess;
}

// Success alone does not mean that the agent was started: with no unit file or no running user
// manager the method returns success and leaves started false. Callers must look at started to
// know whether another way of starting is needed.
TUInt32 GOrchidraConfigInternal::OSStartAgentUnit(bool& started)
{
    started = false;
    const char* xdgConfig = ::getenv("XDG_CONFIG_HOME");
    const char* xdgRuntime = ::getenv("XDG_RUNTIME_DIR");
    // The XDG rules want absolute paths, so an unset, empty or relative value counts as no user
    // manager.
    if (xdgConfig == nullptr || xdgConfig[0] != '/' || xdgRuntime == nullptr || xdgRuntime[0] != '/')
        return CoreErrorCodes::kSuccess;
    const GFileSystemSpec unitFile(std::string(xdgConfig) + "/systemd/user/" + kAgentUnitName);
    struct stat st;
    const std::string managerSocket = std::string(xdgRuntime) + "/systemd/private";
    // The socket exists when the user's systemd manager is up, so systemctl is not run with nobody
    // to answer it. The order matters: st holds nothing until stat has succeeded, and the socket
    // test reads it.
    if (!GFileSystem::OSDoesFileExist(unitFile) || ::stat(managerSocket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return CoreErrorCodes::kSuccess;

    GProcessManager systemctl;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, systemctl.SetExecutablePath(GFileSystemSpec(kSystemctlPath)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            systemctl.SetArguments(std::vector<std::string>{"--user", "start", kAgentUnitName}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, systemctl.Launch());
    // The exit code can be asked for only after systemctl has ended.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, systemctl.WaitUntilExit());
    // Starts as a failure value, so zero has to come from the process itself.
    int exitCode = -1;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, systemctl.GetExitCode(exitCode));
    // A unit that systemctl could not start is an error, unlike the missing unit or manager above,
    // and started stays false.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, exitCode != 0, CoreErrorCodes::kError);
    started = true;
    return CoreErrorCodes::kSuccess;
}

bool GOrchidraConfigInternal::OSIsSameExecutable(const GFileSystemSpec& a, const GFileSystemSpec& b)
{
    const std::string resolvedA = ResolvedPath(a.GetFullPath());
    // Two missing files both resolve to an empty string; the test for empty keeps them from
    // counting as the same program.
    return !resolvedA.empty() && resolvedA == ResolvedPath(b.GetFullPath());
}

TUInt32 GOrchidraConfig::OSGetConfigFileBaseFolder(GFileSystemSpec& folder)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                          GFileSystem_Mac::kPreferencesFolderType,
                                                          GFileSystem_Mac::kCreateFolder, folder));
    return CoreErrorCodes::kSuccess;
}

// Standalone mode has no per-user part. Every other mode, also one that could not be determined,
// uses the user id as the folder name.
std::string GOrchidraConfig::OSGetDataPath()
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    return mode == eStandalone ? std::string() : UserFolderName();
}

// Builds <app data>/corvanta/<product>/<vault folder>. No user id is needed, because the base
// folder is already the user's own. vaultDir is assigned once the path is complete.
TUInt32 GOrchidraConfig::OSGetHomeVaultDirectory(GFileSystemSpec& vaultDir)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersAppDataDirectory(folder));
    folder.AppendPathComponent(GOrchidraConfigInternal::OSGetCompanyFolderName());
    folder.AppendPathComponent(GetProductName(false));
    folder.AppendPathComponent(OSGetDefaultVaultFolderName());
    vaultDir = folder;
    return CoreErrorCodes::kSuccess;
}

// Like the home vault, but under the folder shared between users, so OSGetDataPath adds a level.
// Outside standalone mode, users 1000 and 1001 get separate "1000" and "1001" folders below the
// product name.
TUInt32 GOrchidraConfig::OSGetSharedVaultDirectory(GFileSystemSpec& vaultDir)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetSharedUserDirectory(folder));
    folder.AppendPathComponent(GOrchidraConfigInternal::OSGetCompanyFolderName());
    folder.AppendPathComponent(GetProductName(false));
    folder.AppendPathComponent(OSGetDataPath());
    folder.AppendPathComponent(OSGetDefaultVaultFolderName());
    vaultDir = folder;
    return CoreErrorCodes::kSuccess;
}

// The database lies in the same runtime data folder as the agent's pid file.
TUInt32 GOrchidraConfig::OSGetNameServerDatabaseFileSpec(GFileSystemSpec& fileSpec)
{
    GFileSystemSpec nameserverFileSpec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRuntimeDataFolderSpec(nameserverFileSpec));
    nameserverFileSpec.AppendPathComponent(GNameServer::GetPreferredNameServerFileName());
    fileSpec = nameserverFileSpec;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::OSGetLogDirectory(EProductMode productMode, GFileSystemSpec& folder)
{
    // The user's log folder is already the maker's ($XDG_STATE_HOME/corvanta/logs).
    GFileSystemSpec result;
    // The error is kept and not returned at once, because the folder must be handed out first.
    const TUInt32 err = GFileSystem::OSGetUsersLogDirectory(result);
    // eVeridane logs straight into the user's log folder; other modes get a subfolder. An empty
    // base is left empty, since appending to it would name a folder unrelated to the log location.
    if (productMode != eVeridane && !result.GetFullPath().empty())
        result.AppendPathComponent(GetDebugLogFolderName(productMode));
    // Named also when the logs folder cannot be had, for the caller's message.
    folder = result;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::OSGetExclusionListFileSpec(GFileSystemSpec& fileSpec)
{
    // Installed programs find their data under the prefix: <prefix>/share/corvanta.
    GFileSystemSpec candidate;
    // A program in /opt/x/bin gives the candidate /opt/x/share/corvanta/ExclusionList_Mac.xml: the
    // last folder is dropped to reach the prefix. If no file is there, fileSpec keeps its old
    // value and the caller gets kFileNotFound.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::GetCurrentProcessFolder(candidate));
    candidate.RemoveLastPathComponent();
    candidate.AppendPathComponent("share/corvanta");
    candidate.AppendPathComponent(OSGetExclusionListFileName());
    // The list is optional: most installations have none.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, !GFileSystem::OSDoesFileExist(candidate), GFileSystem::kFileNotFound);
    fileSpec = candidate;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::OSGetTypekitFontsFolderSpec(GFileSystemSpec& folder)
{
    GFileSystemSpec result;
    const TUInt32 err = GFileSystem::OSGetUsersAppSupportDirectory(result);
    // Clears the output before the error is returned, so the caller cannot go on with an earlier
    // path. On success the folder is named without a check that it exists.
    if (err != 0)
        folder = GFileSystemSpec::GetEmptyFileSpec();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    result.AppendPathComponent("Adobe/CoreSync/plugins/livetype/.r");
    folder = result;
    return CoreErrorCodes::kSuccess;
}

// systemFolder comes back empty even on success, so callers must take an empty folder to mean that
// there is no machine-wide copy.
TUInt32 GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(GFileSystemSpec& systemFolder, GFileSystemSpec& userFolder)
{
    // One copy per user: a machine-wide file that others could write would
    // name the program every user's session starts.
    systemFolder = GFileSystemSpec::GetEmptyFileSpec();
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersAppDataDirectory(folder));
    folder.AppendPathComponent(GOrchidraConfigInternal::OSGetCompanyFolderName());
    userFolder = folder;
    return CoreErrorCodes::kSuccess;
}

// Tries two places in a fixed order. For a program in /usr/bin these are /usr/bin/<process name>
// and then /usr/libexec/corvanta/<process name>, so an agent beside the running program wins over
// one under the prefix. eVeridane is refused as a parameter. agentPath is emptied first and stays
// empty on failure.
TUInt32 GOrchidraConfig::OSGetPathToInstalledAgent(EProductMode productMode, GFileSystemSpec& agentPath)
{
    agentPath = GFileSystemSpec::GetEmptyFileSpec();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, productMode == eVeridane, CoreErrorCodes::kInvalidParam);
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProcessNameForProductMode(productMode, processName));

    GFileSystemSpec ownFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::GetCurrentProcessFolder(ownFolder));
    GFileSystemSpec beside(ownFolder);
    beside.AppendPathComponent(processName);
    GFileSystemSpec underPrefix(ownFolder);
    // Both path calls change underPrefix in place, which is why it starts as a copy of ownFolder.
    underPrefix.RemoveLastPathComponent().AppendPathComponent("libexec/corvanta").AppendPathComponent(processName);
    for (const GFileSystemSpec& candidate : {beside, underPrefix})
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "testing agent path = %s", candidate.GetFullPath().c_str());
        if (GFileSystem::OSIsExecutableFile(candidate))
        {
            agentPath = candidate;
            GLogger::GetSharedInstance().LogInfo(kLogId, "found agent path = %s", candidate.GetFullPath().c_str());
            return CoreErrorCodes::kSuccess;
        }
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kAgentNotFound);
    return kAgentNotFound;
}

// Looks beside the running program first, then beside the installed agent. A GUI found in neither
// place is not an error, so success does not prove that a window will open; failing to find the
// agent during the second search is one.
TUInt32 GOrchidraConfig::OSLaunchUI()
{
    EProductMode mode = eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProductMode(mode));
    // The GUI program lies beside the agent.
    const std::string uiName = mode == eStandalone ? "TressoryLumera" : "Veridane Client";
    GFileSystemSpec uiPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::GetFileBesideCurrentProcess(uiName, uiPath));
    if (!GFileSystem::OSIsExecutableFile(uiPath))
    {
        GFileSystemSpec agentPath;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetPathToInstalledAgent(mode, agentPath));
        uiPath = agentPath;
        uiPath.RemoveLastPathComponent().AppendPathComponent(uiName);
        if (!GFileSystem::OSIsExecutableFile(uiPath))
            return CoreErrorCodes::kSuccess;
    }
    GProcessManager launcher;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, launcher.SetExecutablePath(uiPath));
    // The GUI is not waited for: success means that the launch worked, whatever the program does
    // afterwards.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, launcher.Launch() != 0, CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

bool GOrchidraConfig::OSShouldUseCTFontAPIForFontActivation()
{
    // The kernel's version says nothing about font registration: fontconfig
    // registers whole files, which is the file-level path.
    return true;
}

// Records the id, start time and path of the calling process, so it must run in the agent itself.
// OSGetRunningAgentProcessID later compares all three with the live process.
TUInt32 GOrchidraConfig::OSWriteAgentPidFile()
{
    GFileSystemSpec pidFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetOwnPidFileSpec(pidFile));
    const TUInt32 pid = static_cast<TUInt32>(::getpid());
    const std::string startTime = ProcessStartTime(pid);
    // A file without a start time would never be accepted by the reader, so none is written.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, startTime.empty(), CoreErrorCodes::kError);
    GFileSystemSpec ownPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetCurrentProcessPath(ownPath));
    GConfigurationFile::TConfigurationMap settings;
    settings[kPidKey_ProcessID] = std::to_string(pid);
    settings[kPidKey_StartTime] = startTime;
    settings[kPidKey_Path] = ownPath.GetFullPath();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfigInternal::OSWriteUserFile(pidFile, settings));
    return CoreErrorCodes::kSuccess;
}

// Only names the file; it may not exist, and nothing about the agent is checked.
TUInt32 GOrchidraConfig::OSGetAgentPidFileSpec(const std::string& processName, GFileSystemSpec& pidFile)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPidFileSpec(processName, pidFile));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::OSRemoveAgentPidFile()
{
    GFileSystemSpec pidFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetOwnPidFileSpec(pidFile));
    GConfigurationFile::TConfigurationMap settings;
    // A file that is missing or cannot be parsed is left as it is, and the call still succeeds.
    if (GConfigurationFile::ParseFileIfPresent(pidFile, settings) != 0)
        return CoreErrorCodes::kSuccess;
    // Another agent may have started since; its file stays.
    if (settings[kPidKey_ProcessID] != std::to_string(::getpid()))
        return CoreErrorCodes::kSuccess;
    // ENOENT means the file went away after it was read, which is the wanted result.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::unlink(pidFile.GetFullPath().c_str()) != 0 && errno != ENOENT,
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

// Treats the pid file as a claim and tests it against the live process. Each failed test gives
// kNotFound at debug level, because an agent that is not running is an ordinary answer. processID
// is written only when all tests have passed.
TUInt32 GOrchidraConfig::OSGetRunningAgentProcessID(const std::string& processName, TUInt32& processID)
{
    GFileSystemSpec pidFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPidFileSpec(processName, pidFile));
    // Comes before parsing, so nothing is read from a file that another user owns or may write.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraConfigInternal::OSCheckTrustedUserFile(pidFile) != 0,
             CoreErrorCodes::kNotFound);
    GConfigurationFile::TConfigurationMap settings;
    // The agent removes its file at its end, maybe since the look above.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GConfigurationFile::ParseFileIfPresent(pidFile, settings) != 0,
             CoreErrorCodes::kNotFound);
    const std::string pidText = settings[kPidKey_ProcessID];
    const TUInt32 pid = GStringUtils::UTF8StringToUInt32(pidText);
    // Converting the number back must give the same text. "0123" becomes 123 and then "123", so it
    // is refused. This also ensures that pidText is plain digits before it becomes part of a /proc
    // path.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, pid == 0 || std::to_string(pid) != pidText,
             CoreErrorCodes::kNotFound);

    // The id alone may have been reused: the start time and the executable
    // must be those of the process that wrote the file.
    const std::string startTime = ProcessStartTime(pid);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, startTime.empty() || startTime != settings[kPidKey_StartTime],
             CoreErrorCodes::kNotFound);
    struct stat st;
    const std::string procFolder = "/proc/" + pidText;
    // The folder's owner shows whose process it is; an agent of another user is not ours to
    // report.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, ::stat(procFolder.c_str(), &st) != 0 || st.st_uid != ::getuid(),
             CoreErrorCodes::kNotFound);
    // A program file replaced while the agent runs (a reinstall, a relink,
    // an upgrade) leaves the agent running the old one: still this agent.
    std::string exe;
    bool replaced = false;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GProcessInfo::OSGetProcessExecutable(pid, exe, replaced) != 0,
             CoreErrorCodes::kNotFound);
    const std::string& recorded = settings[kPidKey_Path];
    // Once the program file has been replaced, resolving its path would lead to the new file or to
    // nothing, so the plain texts are compared. Otherwise both sides are resolved, and a path
    // recorded through a symbolic link still matches.
    const bool sameProgram =
        replaced ? exe == recorded : !exe.empty() && ResolvedPath(exe) == ResolvedPath(recorded);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !sameProgram, CoreErrorCodes::kNotFound);
    processID = pid;
    return CoreErrorCodes::kSuccess;
}

// Polls the same lookup that finds the agent, so it also works for a process that is not a child
// of the caller. An agent that has removed its pid file counts as ended.
bool GOrchidraConfig::OSWaitForAgentProcessEnd(const std::string& processName, TUInt32 timeoutMs, TUInt32 pollMs)
{
    // The steady clock is not moved by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        TUInt32 processID = 0;
        if (OSGetRunningAgentProcessID(processName, processID) != CoreErrorCodes::kSuccess)
            return true;
        // Tested after the lookup, so a timeout of 0 still looks once. With a timeout of 1000 and
        // a poll of 300, lookups fall at about 0, 300, 600, 900 and 1200 ms; the wait can overrun
        // by about one poll.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        GSystem::OSSleep(pollMs);
    }
}

// Any mode other than standalone and thin client, an unknown one included, gets the "Veridane."
// name. The result ends both vault paths, so a different name here points to a different vault.
std::string GOrchidraConfig::OSGetDefaultVaultFolderName()
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    if (mode == eStandalone)
        return GetStandaloneVaultName();
    if (mode == eThinClient)
        return "HalvernVuzivaClient." + GetVaultPathExtension();
    return "Veridane." + GetVaultPathExtension();
}

// The list is looked up on Linux under this Mac name too; an installed list must carry it to be
// found.
std::string GOrchidraConfig::OSGetExclusionListFileName()
{
    return "ExclusionList_Mac.xml";
}
