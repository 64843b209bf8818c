// Finding the running agent through its pid file, launching it from the
// launch-info file, and the small helpers beside them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "AgentLauncher.h"
#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "PluginCoreAgentFixtures.h"

// The pid and launch-info files a test writes go with it: later tests of
// the same process must not find an agent to launch.
class AgentLauncher : public testing::Test
{
protected:
    void SetUp() override { ForgetAgent(); }
    void TearDown() override { ForgetAgent(); }
};

namespace
{
std::string RealFolder(const std::string& folder)
{
    char real[4096];
    return realpath(folder.c_str(), real) != nullptr ? std::string(real) + "/" : std::string();
}
}  // namespace

TEST_F(AgentLauncher, TheRunningAgentsFolderComesFromItsCheckedPidFile)
{
    const std::string folder = FmTestMakeTempFolder("agent");
    FakeRunningAgent agent(folder);
    ASSERT_EQ(agent.Exe(), agent.ReadLink());
    const std::string start = ProcessStartTimeOf(agent.Pid());

    std::string found = "unchanged";
    WritePidFile(agent.Pid(), start, agent.Exe());
    ASSERT_EQ(0u, GetPathToRunningProcessExe("Typewarden", found));
    EXPECT_EQ(RealFolder(folder), found);

    const std::string other = FmTestMakeTempFolder("other") + "/Typewarden";
    system(("cp /bin/sleep '" + other + "'").c_str());
    const struct
    {
        const char* name;
        std::string startTime;
        std::string exe;
        mode_t mode;
    } refused[] = {
        {"another start time (a reused id)", start + "1", agent.Exe(), 0600},
        {"another executable", start, other, 0600},
        {"a pid file others may write", start, agent.Exe(), 0622},
    };
    for (const auto& c : refused)
    {
        WritePidFile(agent.Pid(), c.startTime, c.exe, c.mode);
        found = "unchanged";
        EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found)) << c.name;
        EXPECT_EQ("unchanged", found) << c.name;
    }

    // Stale: the process is gone.
    WritePidFile(agent.Pid(), start, agent.Exe());
    agent.Stop();
    found = "unchanged";
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
    EXPECT_EQ("unchanged", found);
    unlink((RuntimeFolder() + "/Typewarden.pid").c_str());
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
}

TEST_F(AgentLauncher, APidFileNamingAnotherUsersProcessIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process of another user";
    // The other user must reach the program: a folder outside the 0700 sandbox.
    char folder[] = "/tmp/plugincore-nobody-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    chmod(folder, 0755);
    {
        FakeRunningAgent agent(folder, 65534, true);
        ASSERT_EQ(agent.Exe(), agent.ReadLink());
        WritePidFile(agent.Pid(), ProcessStartTimeOf(agent.Pid()), agent.Exe());
        std::string found = "unchanged";
        EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
        EXPECT_EQ("unchanged", found);
    }
    system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST_F(AgentLauncher, LaunchesTheProgramOfTheLaunchInfoFileWithItsOneArgument)
{
    const struct
    {
        const char* args;
        std::string recorded;
    } cases[] = {
        {"-standalone", "1\n-standalone\nleader\n"},
        {"-client server", "1\n-client server\nleader\n"},
    };
    for (const auto& c : cases)
    {
        const std::string folder = FmTestMakeTempFolder("launch");
        WriteLaunchInfo(WriteRecordingAgent(folder), c.args);
        std::string launchedFrom;
        ASSERT_EQ(0, FindAndLaunchTypewarden(&launchedFrom)) << c.args;
        EXPECT_EQ(folder + "/", launchedFrom);
        const std::string record = folder + "/launched";
        ASSERT_TRUE(EventuallyTrue([&] { return access(record.c_str(), F_OK) == 0; })) << c.args;
        EXPECT_EQ(c.recorded, ReadWholeFile(record)) << c.args;
    }
}

TEST_F(AgentLauncher, StartsNothingFromAnUntrustedOrUselessLaunchInfoFile)
{
    const std::string folder = FmTestMakeTempFolder("refuse");
    const std::string program = WriteRecordingAgent(folder);
    const struct
    {
        const char* name;
        std::string program;
        mode_t mode;
        bool write;
    } cases[] = {
        {"writable by others", program, 0602, true},
        {"writable by the group", program, 0620, true},
        {"program missing", folder + "/NoSuchProgram", 0600, true},
        {"no file", program, 0600, false},
    };
    for (const auto& c : cases)
    {
        unlink(LaunchInfoFile().c_str());
        if (c.write)
            WriteLaunchInfo(c.program, "-standalone", c.mode);
        std::string launchedFrom = "unchanged";
        ScopedTraceCapture trace;
        EXPECT_EQ(-1, FindAndLaunchTypewarden(&launchedFrom)) << c.name;
        EXPECT_EQ("unchanged", launchedFrom) << c.name;
        EXPECT_TRUE(trace.Contains("Could not launch Typewarden")) << c.name;
        EXPECT_TRUE(trace.Contains("FindAndLaunchTypewarden returning -1")) << c.name;
        EXPECT_EQ(!c.write, trace.Contains("Could not find Typewarden-LaunchInfo.conf")) << c.name;
    }
    // Refused before anything was spawned: no program ever ran.
    EXPECT_NE(0, access((folder + "/launched").c_str(), F_OK));
}

TEST_F(AgentLauncher, ValueAtEndOfLine)
{
    const struct
    {
        const char* line;
        bool found;
        const char* value;
    } cases[] = {
        {"key = value", true, " value"},
        {"key=value\r\nnext=line", true, "value"},
        {"key=value\nnext", true, "value"},
        {"key=a=b", true, "a=b"},
        {"key=", true, ""},
        {"no equals here", false, "unchanged"},
        {"key\r=value", false, "unchanged"},
        {"key\n=value", false, "unchanged"},
    };
    for (const auto& c : cases)
    {
        std::string value = "unchanged";
        EXPECT_EQ(c.found, GetValueAtEndOfThisLine(c.line, value)) << c.line;
        EXPECT_EQ(c.value, value) << c.line;
    }
    std::string value;
    EXPECT_FALSE(GetValueAtEndOfThisLine(nullptr, value));
}

TEST_F(AgentLauncher, ConfiguredPathReadsTheFirstMatchingLineOfTheUsersLibrary)
{
    std::string library;
    GetUsersAppDataDirectory(library);
    EXPECT_EQ(std::string(getenv("XDG_DATA_HOME")), library);
    system(("mkdir -p '" + library + "/Corvanta'").c_str());
    WriteWholeFile(library + "/Corvanta/paths.conf", "other=1\nfonts.path=/first\nfonts.path=/second\nfonts.bare\n");
    std::string value;
    EXPECT_EQ(0u, GetConfiguredPath("Corvanta", "paths.conf", "fonts.path", value));
    EXPECT_EQ("/first", value);
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetConfiguredPath("Corvanta", "paths.conf", "fonts.bare", value));
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetConfiguredPath("Corvanta", "missing.conf", "x", value));
}

TEST_F(AgentLauncher, VersionResourceOfABundleFolder)
{
    const std::string folder = FmTestMakeTempFolder("version") + "/Plugin.bundle";
    system(("mkdir -p '" + folder + "'").c_str());
    WriteWholeFile(folder + "/Info.plist",
                   "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>7.1.2</string>"
                   "<key>InternalName</key><string>InDesign</string></dict></plist>");
    char buffer[5] = "XXXX";
    EXPECT_TRUE(ReadVersionResource(folder.c_str(), sizeof(buffer), buffer));
    EXPECT_STREQ("7.1.", buffer);
    char name[32] = "kept";
    EXPECT_TRUE(ReadFieldFromVersionResource(folder.c_str(), "NoSuchKey", sizeof(name), name));
    EXPECT_STREQ("kept", name);
    EXPECT_TRUE(ReadFieldFromVersionResource(folder.c_str(), "InternalName", sizeof(name), name));
    EXPECT_STREQ("InDesign", name);
    EXPECT_FALSE(ReadVersionResource((folder + "/missing").c_str(), sizeof(name), name));
}

TEST_F(AgentLauncher, ProcessQuestionsOfLinux)
{
    // The test program's own command name, cut to 15 bytes by the kernel.
    const std::string comm = ReadWholeFile("/proc/self/comm");
    ASSERT_FALSE(comm.empty());
    EXPECT_TRUE(appIsRunning(comm.substr(0, comm.size() - 1).c_str()));
    EXPECT_FALSE(appIsRunning("NoSuchProcess42"));
    EXPECT_FALSE(appIsRunning(nullptr));
    int32_t pid = 1234;
    EXPECT_EQ(kProcessNotFound, GetProcessID(CFSTR("com.apple.dock"), pid));
    EXPECT_EQ(1234, pid);
    EXPECT_EQ(0, SetFrontApplication(1));
}
