// Agent control and the launch-info file. The agent is played by this test
// program itself: started under the agent's name (through a link named
// "Typewarden" beside it), it acts as a tiny agent before any test runs.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystem.h"
#include "GModeAnsweringAgentLink.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"

namespace
{
typedef GOrchidraConfig C;

std::vector<std::string> OwnCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

// The stand-in agent: writes the launch-info and pid files the real agent
// writes, waits for SIGTERM (at most a minute), removes its pid file, ends.
void RunStandInAgent(const std::vector<std::string>& args)
{
    C::EProductMode mode = C::eUnknown;
    if (args[1] == C::GetStandaloneModeCmdLineOption())
        mode = C::eStandalone;
    else if (args[1] == C::GetClientServerModeCmdLineOption())
        mode = C::eClientServer;
    else if (args[1] == C::GetThinClientModeCmdLineOption())
        mode = C::eThinClient;
    if (mode == C::eUnknown || C::SetProductMode(mode, true) != 0)
        ::_exit(2);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    if (C::WriteAgentLaunchConfigFile() != 0 || C::OSWriteAgentPidFile() != 0)
        ::_exit(3);
    const struct timespec limit = {60, 0};
    (void)sigtimedwait(&set, nullptr, &limit);
    C::OSRemoveAgentPidFile();
    ::_exit(0);
}

const bool kStandInChecked = [] {
    const std::vector<std::string> args = OwnCommandLine();
    if (args.size() >= 2 && GFileSystemSpec::GetLastPathComponent(args[0]) == "Typewarden")
        RunStandInAgent(args);
    return true;
}();

std::string OwnExecutable()
{
    GFileSystemSpec self;
    EXPECT_EQ(0u, GProcessInfo::OSGetCurrentProcessPath(self));
    return self.GetFullPath();
}

// "Typewarden" beside this program, a link to it.
void InstallStandInAgent()
{
    const std::string self = OwnExecutable();
    GFileSystemSpec link(self);
    link.RemoveLastPathComponent().AppendPathComponent("Typewarden");
    if (::symlink(self.c_str(), link.GetFullPath().c_str()) != 0)
    {
        ASSERT_EQ(EEXIST, errno);
    }
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LaunchInfoPath()
{
    GFileSystemSpec system;
    GFileSystemSpec user;
    EXPECT_EQ(0u, C::OSGetAgentLaunchConfigBaseFolders(system, user));
    EXPECT_EQ("", system.GetFullPath());
    return user.GetFullPath() + "/com.corvanta.Typewarden-LaunchInfo.conf";
}
}  // namespace

TEST(GOrchidraConfigAgentTest, LaunchInfoFileHoldsThreeCrlfLines)
{
    const std::string path = LaunchInfoPath();
    ::unlink(path.c_str());
    EXPECT_EQ(0u, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x/Typewarden"), C::eThinClient));
    EXPECT_EQ(0u, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x/Typewarden"), C::eTest));
    EXPECT_EQ(CoreErrorCodes::kError, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x/Typewarden"), C::eUnknown));
    EXPECT_EQ(CoreErrorCodes::kError, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x/Typewarden"), C::eVeridane));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(path)));

    ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x/Typewarden"), C::eStandalone));
    const std::regex form("typewarden\\.args=-standalone\r\n"
                          "typewarden\\.last-launched=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\r\n"
                          "typewarden\\.path=/opt/x/Typewarden\r\n");
    const std::string text = ReadWholeFile(path);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    GFileSystemSpec agentPath;
    std::string args;
    ASSERT_EQ(0u, C::ReadAgentLaunchConfigFile(agentPath, args));
    EXPECT_EQ("/opt/x/Typewarden", agentPath.GetFullPath());
    EXPECT_EQ("-standalone", args);

    // A path with a line break would add a line to the file: refused, the
    // file keeps its lines.
    EXPECT_NE(0u, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/x\ntypewarden.args=-evil"), C::eClientServer));
    EXPECT_EQ(text, ReadWholeFile(path));

    // Readers accept LF files, but only the user's own, unwritable by others.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "typewarden.args=-clientserver\ntypewarden.path=/opt/y/Typewarden\n";
    ASSERT_EQ(0u, C::ReadAgentLaunchConfigFile(agentPath, args));
    EXPECT_EQ("-clientserver", args);
    for (mode_t mode : {0620, 0602, 0666})
    {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, ::chmod(path.c_str(), mode));
        EXPECT_NE(0u, C::ReadAgentLaunchConfigFile(agentPath, args));
        EXPECT_EQ("", args);
        EXPECT_EQ(GFileSystemSpec::GetEmptyFileSpec(), agentPath);
    }
    ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "typewarden.path=/opt/y/Typewarden\n";
    EXPECT_EQ(CoreErrorCodes::kNotFound, C::ReadAgentLaunchConfigFile(agentPath, args));
    EXPECT_EQ("/opt/y/Typewarden", agentPath.GetFullPath());
}

TEST(GOrchidraConfigAgentTest, PidFileIsTrustedOnlyForTheProcessThatWroteIt)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    TUInt32 pid = 0;
    ASSERT_EQ(0u, C::OSWriteAgentPidFile());
    ASSERT_EQ(0u, C::OSGetRunningAgentProcessID("Typewarden", pid));
    EXPECT_EQ(static_cast<TUInt32>(::getpid()), pid);

    GFileSystemSpec runtime;
    ASSERT_EQ(0u, C::GetRuntimeDataFolderSpec(runtime));
    const std::string pidPath = runtime.GetFullPath() + "/Typewarden.pid";
    const std::string good = ReadWholeFile(pidPath);
    // Same pid, another start time or another program: a reused pid.
    const std::string forged[] = {
        std::regex_replace(good, std::regex("start-time=\\d+"), "start-time=1"),
        std::regex_replace(good, std::regex("typewarden\\.path=[^\r\n]*"), "typewarden.path=/bin/sh"),
        std::regex_replace(good, std::regex("typewarden\\.pid=\\d+"), "typewarden.pid=0"),
    };
    for (const std::string& text : forged)
    {
        std::ofstream(pidPath, std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(CoreErrorCodes::kNotFound, C::OSGetRunningAgentProcessID("Typewarden", pid)) << text;
    }
    std::ofstream(pidPath, std::ios::binary | std::ios::trunc) << good;
    ASSERT_EQ(0, ::chmod(pidPath.c_str(), 0622));
    EXPECT_EQ(CoreErrorCodes::kNotFound, C::OSGetRunningAgentProcessID("Typewarden", pid));
    ASSERT_EQ(0, ::chmod(pidPath.c_str(), 0600));
    ASSERT_EQ(0u, C::OSRemoveAgentPidFile());
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(pidPath)));
}

TEST(GOrchidraConfigAgentTest, StartsAndStopsTheAgent)
{
    InstallStandInAgent();
    GModeAnsweringAgentLink::Install("standalone");
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, false));  // installed beside us
    // Either edition would do: standalone wins.
    ASSERT_EQ(0u, C::SetProductMode(C::eVeridane, false));
    C::EProductMode resolved = C::eUnknown;
    ASSERT_EQ(0u, C::GetRawProductMode(resolved));
    EXPECT_EQ(C::eStandalone, resolved);
    bool running = true;
    ASSERT_EQ(0u, C::GetIsCoreAgentProcessRunning(running));
    ASSERT_FALSE(running);

    ASSERT_EQ(0u, C::LaunchCoreAgentProcess(std::vector<std::string>()));
    ASSERT_TRUE(EventuallyTrue([] {
        bool isRunning = false;
        return C::GetIsCoreAgentProcessRunning(isRunning) == 0 && isRunning;
    }, 10000));
    TUInt32 pid = 0;
    ASSERT_EQ(0u, C::OSGetRunningAgentProcessID("Typewarden", pid));
    EXPECT_NE(static_cast<TUInt32>(::getpid()), pid);

    // The agent wrote its launch-info file with its own path and mode word.
    GFileSystemSpec agentPath;
    std::string args;
    ASSERT_EQ(0u, C::ReadAgentLaunchConfigFile(agentPath, args));
    EXPECT_EQ(OwnExecutable(), agentPath.GetFullPath());
    EXPECT_EQ("-standalone", args);

    // Already running: nothing new is started; another mode is refused.
    ASSERT_EQ(0u, C::LaunchCoreAgentProcess(std::vector<std::string>()));
    TUInt32 samePid = 0;
    ASSERT_EQ(0u, C::OSGetRunningAgentProcessID("Typewarden", samePid));
    EXPECT_EQ(pid, samePid);
    bool isRunning = true;
    EXPECT_EQ(C::kAgentRunningInWrongMode, C::GetIsAgentRunningByProductMode(C::eClientServer, isRunning));
    EXPECT_FALSE(isRunning);
    bool isWrong = true;
    GFileSystemSpec runningPath;
    ASSERT_EQ(0u, C::GetIsRunningWrongAgent(isWrong, runningPath));
    EXPECT_FALSE(isWrong);

    ASSERT_EQ(0, ::kill(static_cast<pid_t>(pid), SIGTERM));
    ASSERT_TRUE(EventuallyTrue([] {
        bool stillRunning = true;
        return C::GetIsCoreAgentProcessRunning(stillRunning) == 0 && !stillRunning;
    }, 10000));
    TUInt32 none = 0;
    EXPECT_EQ(CoreErrorCodes::kNotFound, C::OSGetRunningAgentProcessID("Typewarden", none));
}

// An agent of the other edition runs: nothing is launched beside it, and a
// request for either edition settles on the running one.
TEST(GOrchidraConfigAgentTest, NeverLaunchesBesideAnAgentOfAnotherMode)
{
    InstallStandInAgent();
    GModeAnsweringAgentLink::Install("clientserver");
    ASSERT_EQ(0u, C::SetProductMode(C::eClientServer, true));
    ASSERT_EQ(0u, C::LaunchCoreAgentProcess(std::vector<std::string>()));
    ASSERT_TRUE(EventuallyTrue([] {
        bool isRunning = false;
        return C::GetIsCoreAgentProcessRunning(isRunning) == 0 && isRunning;
    }, 10000));
    TUInt32 pid = 0;
    ASSERT_EQ(0u, C::OSGetRunningAgentProcessID("Typewarden", pid));

    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    EXPECT_EQ(C::kAgentRunningInWrongMode, C::LaunchCoreAgentProcess(std::vector<std::string>()));
    TUInt32 samePid = 0;
    ASSERT_EQ(0u, C::OSGetRunningAgentProcessID("Typewarden", samePid));
    EXPECT_EQ(pid, samePid);
    EXPECT_EQ(C::kAgentRunningInWrongMode, C::SetProductMode(C::eStandalone, false));

    ASSERT_EQ(0u, C::SetProductMode(C::eVeridane, false));
    C::EProductMode resolved = C::eUnknown;
    ASSERT_EQ(0u, C::GetRawProductMode(resolved));
    EXPECT_EQ(C::eClientServer, resolved);

    ASSERT_EQ(0, ::kill(static_cast<pid_t>(pid), SIGTERM));
    ASSERT_TRUE(EventuallyTrue([] {
        TUInt32 none = 0;
        return C::OSGetRunningAgentProcessID("Typewarden", none) != 0;
    }, 10000));
    C::SetProductMode(C::eStandalone, true);
}

TEST(GOrchidraConfigAgentTest, ModeChecksWithoutARunningAgent)
{
    C::SetAgentLinkFactory(TOrchidraAgentLinkFactory());
    ASSERT_EQ(0u, C::SetProductMode(C::eTest, true));
    EXPECT_FALSE(C::GetAgentShouldAttemptAutoLogin());
    ASSERT_EQ(0u, C::SetProductMode(C::eClientServer, true));
    EXPECT_TRUE(C::GetAgentShouldAttemptAutoLogin());
    GFileSystemSpec path;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, C::OSGetPathToInstalledAgent(C::eVeridane, path));
    bool isRunning = true;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, C::GetIsAgentRunningByProductMode(C::eUnknown, isRunning));
    EXPECT_FALSE(isRunning);
    bool isWrong = true;
    EXPECT_EQ(0u, C::GetIsRunningWrongAgent(isWrong, path));
    EXPECT_FALSE(isWrong);
    C::SetProductMode(C::eStandalone, true);
}

namespace
{

// A launch-info file as a reader takes it: the path of a generation and the
// standalone arguments.
bool IsWholeLaunchInfo()
{
    GFileSystemSpec agentPath;
    std::string args;
    return C::ReadAgentLaunchConfigFile(agentPath, args) == 0 && args == C::GetStandaloneModeCmdLineOption() &&
           std::regex_match(agentPath.GetFullPath(), std::regex("/opt/generation-\\d+/Typewarden"));
}
}  // namespace

// The child half of AKilledAgentLeavesItsLaunchInfoWhole: an agent that
// writes its launch-info file again and again, into the parent's data folder.
TEST(GOrchidraConfigAgentTest, DISABLED_WritesLaunchInfoUntilKilled)
{
    const char* dataHome = std::getenv("FM_KILL_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    ASSERT_EQ(0, ::setenv("XDG_DATA_HOME", dataHome, 1));
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    FmChildReady();
    for (unsigned n = 1; n < 100000; ++n)
        ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(
                          GFileSystemSpec("/opt/generation-" + std::to_string(n) + "/Typewarden"), C::eStandalone));
}

TEST(GOrchidraConfigAgentTest, AKilledAgentLeavesItsLaunchInfoWhole)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    const std::string path = LaunchInfoPath();
    GFileSystemSpec folder(path);
    folder.RemoveLastPathComponent();
    ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/generation-0/Typewarden"), C::eStandalone));
    std::mt19937 rng(7104);
    const unsigned rounds = FmKillRounds(100);
    for (unsigned round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const FmChildOutcome outcome =
            FmRunChildAndKill("GOrchidraConfigAgentTest.DISABLED_WritesLaunchInfoUntilKilled",
                              {"FM_KILL_DATA_HOME=" + std::string(std::getenv("XDG_DATA_HOME"))}, 4000, rng);
        ASSERT_TRUE(outcome.bReady);
        ASSERT_TRUE(IsWholeLaunchInfo()) << ReadWholeFile(path);
        // The agent's next start writes it again and takes away the killed
        // writer's temporary.
        ASSERT_EQ(0u,
                  C::WriteAgentLaunchConfigFile(GFileSystemSpec("/opt/generation-0/Typewarden"), C::eStandalone));
        ASSERT_EQ(std::vector<std::string>{"com.corvanta.Typewarden-LaunchInfo.conf"},
                  FmTestFolderNames(folder.GetFullPath()));
    }
}

TEST(GOrchidraConfigAgentTest, FailedLaunchInfoWritesAreReportedAndKeepThePreviousFile)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    const std::string path = LaunchInfoPath();
    GFileSystemSpec folder(path);
    folder.RemoveLastPathComponent();
    const GFileSystemSpec before("/opt/generation-1/Typewarden");
    const GFileSystemSpec after("/opt/generation-2/Typewarden");
    for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
    {
        for (const int error : {EIO, ENOSPC})
        {
            ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(before, C::eStandalone));
            FmFaultArm(op, 0, error, folder.GetFullPath());
            ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(after, C::eStandalone));
            const unsigned long calls = FmFaultDisarm();
            ASSERT_GT(calls, 0u);
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(error) + " call " +
                             std::to_string(n));
                ASSERT_EQ(0u, C::WriteAgentLaunchConfigFile(before, C::eStandalone));
                TUInt32 err = 0;
                {
                    FmScopedFault fault(op, n, error, folder.GetFullPath());
                    err = C::WriteAgentLaunchConfigFile(after, C::eStandalone);
                }
                EXPECT_NE(0u, err);
                GFileSystemSpec agentPath;
                std::string args;
                ASSERT_EQ(0u, C::ReadAgentLaunchConfigFile(agentPath, args));
                // Only the folder's sync comes after the rename.
                EXPECT_TRUE(agentPath == before || (op == kFmFaultSync && agentPath == after));
                EXPECT_EQ(std::vector<std::string>{"com.corvanta.Typewarden-LaunchInfo.conf"},
                          FmTestFolderNames(folder.GetFullPath()));
            }
        }
    }
}

