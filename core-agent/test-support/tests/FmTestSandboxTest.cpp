#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "FmKillChild.h"
#include "FmProcessFiles.h"
#include "FmTestWait.h"

extern char** environ;

TEST(FmTestSandbox, PointsHomeAndXdgFoldersIntoPrivateSandbox)
{
    const std::string root = FmTestSandboxRoot();
    ASSERT_FALSE(root.empty());
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                            "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(var);
        ASSERT_NE(value, nullptr) << var;
        EXPECT_EQ(std::string(value).rfind(root + "/", 0), 0u) << var << "=" << value;
    }
    struct stat st {};
    ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FmTestSandbox, MakesDistinctTempFolders)
{
    EXPECT_NE(FmTestMakeTempFolder(), FmTestMakeTempFolder());
}

// fontconfig writes a folder's cache into its first writable cache folder;
// for root that would be the system's, so the sandbox puts its own first.
TEST(FmTestSandbox, FontconfigCachesOfTestFoldersStayInTheSandbox)
{
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    struct stat st {};
    if (::stat(font, &st) != 0)
        GTEST_SKIP() << "no " << font << " (fonts-dejavu-core)";
    const std::string folder = FmTestMakeTempFolder("fonts");
    std::filesystem::copy_file(font, folder + "/Sandboxed.ttf");

    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("fc-cache"), const_cast<char*>(folder.c_str()), nullptr};
    ASSERT_EQ(::posix_spawnp(&pid, "fc-cache", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string cacheFolder = std::string(std::getenv("XDG_CACHE_HOME")) + "/fontconfig";
    bool found = false;
    for (const std::string& name : FmTestFolderNames(cacheFolder))
        found = found || name.find(".cache-") != std::string::npos;
    EXPECT_TRUE(found) << "no fontconfig cache in " << cacheFolder;
}

// The child half: leaves a process running in a session of its own, as a
// plug-in relaunches the agent, tells the parent its sandbox and that
// process, and ends at once or waits to be killed.
TEST(FmTestSandbox, DISABLED_LeavesAProcessRunningInASessionOfItsOwn)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("600"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
    const std::string report = std::getenv("FM_SANDBOX_REPORT");
    std::ofstream(report + ".part") << FmTestSandboxRoot() << "\n" << pid << "\n";
    ASSERT_EQ(std::rename((report + ".part").c_str(), report.c_str()), 0);
    if (std::string(std::getenv("FM_SANDBOX_WAIT")) == "1")
        ::pause();
}

// However a test process ends, what its sandbox still runs is ended before
// the sandbox goes: at its exit by the process itself, and after a kill (a
// time-out) by the sandbox's keeper, which no kill of the test's process
// tree reaches.
TEST(FmTestSandbox, WhatATestLeftRunningEndsBeforeItsSandboxGoes)
{
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "the test killed" : "the test ended");
        const std::string report = FmTestMakeTempFolder("left") + "/report";
        const pid_t child = FmStartChild("FmTestSandbox.DISABLED_LeavesAProcessRunningInASessionOfItsOwn",
                                         {"FM_SANDBOX_REPORT=" + report,
                                          std::string("FM_SANDBOX_WAIT=") + (killed ? "1" : "0")});
        ASSERT_GT(child, 0);
        std::string root;
        pid_t left = -1;
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                std::ifstream(report) >> root >> left;
                return left > 0;
            },
            30000));
        if (killed)
            ::kill(child, SIGKILL);
        EXPECT_EQ(FmWaitForChild(child), killed ? 128 + SIGKILL : 0);
        EXPECT_TRUE(EventuallyTrue([&] { return !FmProcessIsOf(left, root); }, 20000))
            << "the process left in " << root << " still runs";
        EXPECT_TRUE(EventuallyTrue([&] { return !std::filesystem::exists(root); }, 20000)) << root;
    }
}
