/*
 * Takes GProcessManager through its life with small system programs: configure, launch, wait or
 * terminate, then read the exit code. Calls that concern a child are refused before a launch, a
 * failed launch leaves the object configurable, and a successful one fixes its path and arguments
 * for good. What can be seen just from inside the child is checked by shell scripts, which report
 * through their exit code or through a file in a temp folder.
 */
#include "GProcessManager.h"

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
// A file that cannot be opened gives an empty string, so a child that wrote nothing shows up as a
// failed comparison.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

GFileSystemSpec Spec(const std::string& path)
{
    return GFileSystemSpec(path);
}
} // namespace

TEST(GProcessManager, CodesMatchTheRegistry)
{
    // Pairs each registered name with its constant, so changing a code in one place alone makes
    // this test fail.
    const std::pair<const char*, TUInt32> codes[] = {
        {"GProcessManager::kProcessAlreadyLaunched", GProcessManager::kProcessAlreadyLaunched},
        {"GProcessManager::kProcessMustBeLaunched", GProcessManager::kProcessMustBeLaunched},
        {"GProcessManager::kNotExecutableFile", GProcessManager::kNotExecutableFile},
        {"GProcessManager::kFailedToLaunch", GProcessManager::kFailedToLaunch},
        {"GProcessManager::kStillRunning", GProcessManager::kStillRunning},
        {"GProcessManager::kAlreadyExited", GProcessManager::kAlreadyExited},
    };
    for (const auto& code : codes)
        EXPECT_EQ(GetErrorCodeForName(code.first), code.second) << code.first;
}

TEST(GProcessManager, RunsEchoToCompletionWithExitCodeZero)
{
    GProcessManager launcher;
    ASSERT_EQ(launcher.SetExecutablePath(Spec("/bin/echo")), 0u);
    ASSERT_EQ(launcher.SetArguments({"hello", "from", "the launcher"}), 0u);
    EXPECT_FALSE(launcher.IsLaunched());
    EXPECT_FALSE(launcher.IsRunning());
    ASSERT_EQ(launcher.Launch(), 0u);
    EXPECT_TRUE(launcher.IsLaunched());
    EXPECT_EQ(launcher.WaitUntilExit(), 0u);
    EXPECT_FALSE(launcher.IsRunning());
    int exitCode = -1;
    EXPECT_EQ(launcher.GetExitCode(exitCode), 0u);
    EXPECT_EQ(exitCode, 0);
    // Waiting again on an ended child returns at once.
    EXPECT_EQ(launcher.WaitUntilExit(), 0u);
}

TEST(GProcessManager, PassesArgumentsInOrder)
{
    const std::string out = FmTestMakeTempFolder("pm") + "/args.txt";
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/sh"));
    // After "-c" and the script, sh takes the next argument as $0, here the output file, and the
    // rest as "$@". printf repeats its format for each one: "one|", "two words|" and "|". The
    // empty last argument is visible just as the final bar, so dropping it would be noticed.
    launcher.SetArguments({"-c", "printf '%s|' \"$@\" > \"$0\"", out, "one", "two words", ""});
    ASSERT_EQ(launcher.Launch(), 0u);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    EXPECT_EQ(ReadText(out), "one|two words||");
}

TEST(GProcessManager, ReportsTheStatusOfAChildThatExitsNonZero)
{
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/sh"));
    launcher.SetArguments({"-c", "exit 3"});
    ASSERT_EQ(launcher.Launch(), 0u);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    int exitCode = -1;
    ASSERT_EQ(launcher.GetExitCode(exitCode), 0u);
    EXPECT_EQ(exitCode, 3);
    // Once a child is reaped its pid may be given to another process, so Terminate has to refuse
    // instead of sending a signal.
    EXPECT_EQ(launcher.Terminate(), GProcessManager::kAlreadyExited);
}

TEST(GProcessManager, RefusesMissingFoldersAndNonExecutables)
{
    const std::string folder = FmTestMakeTempFolder("pm");
    const std::string plain = folder + "/plain.txt";
    std::ofstream(plain) << "not a program\n";
    chmod(plain.c_str(), 0644);

    GProcessManager launcher;
    EXPECT_EQ(launcher.Launch(), GFileSystem::kFileNotFound); // empty path
    launcher.SetExecutablePath(Spec(folder + "/does-not-exist"));
    EXPECT_EQ(launcher.Launch(), GFileSystem::kFileNotFound);
    // A folder usually has execute permission, so a permission check alone would let it through.
    // It is expected to give the same code as a missing file.
    launcher.SetExecutablePath(Spec(folder));
    EXPECT_EQ(launcher.Launch(), GFileSystem::kFileNotFound);
    // The file exists but mode 0644 has no execute bit, which has its own code, distinct from a
    // missing file.
    launcher.SetExecutablePath(Spec(plain));
    EXPECT_EQ(launcher.Launch(), GProcessManager::kNotExecutableFile);
    EXPECT_FALSE(launcher.IsLaunched());

    // Still configured: a corrected path launches.
    launcher.SetExecutablePath(Spec("/bin/true"));
    EXPECT_EQ(launcher.Launch(), 0u);
    EXPECT_EQ(launcher.WaitUntilExit(), 0u);
}

TEST(GProcessManager, AProgramThatCannotBeStartedIsAFailure)
{
    // Executable, but no program the kernel can start (no "#!" line).
    const std::string bad = FmTestMakeTempFolder("pm") + "/no-format";
    std::ofstream(bad) << "echo this is no executable format\n";
    // With the execute bit set the file passes the permission check and fails later, when the
    // kernel rejects its format. That late failure must still come back from Launch itself, not as
    // the exit code of a child.
    chmod(bad.c_str(), 0755);

    GProcessManager launcher;
    launcher.SetExecutablePath(Spec(bad));
    EXPECT_EQ(launcher.Launch(), GProcessManager::kFailedToLaunch);
    EXPECT_FALSE(launcher.IsLaunched());
    EXPECT_FALSE(launcher.IsRunning());
}

TEST(GProcessManager, RefusesArgumentsWithNulBytes)
{
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/echo"));
    // The length 3 is needed: built from the literal alone, the string would end at the NUL and be
    // just "a". Program arguments are NUL-terminated, so the child could never receive the full
    // text; Launch refuses instead of cutting it.
    launcher.SetArguments({std::string("a\0b", 3)});
    EXPECT_EQ(launcher.Launch(), GProcessManager::kFailedToLaunch);
    EXPECT_FALSE(launcher.IsLaunched());
}

TEST(GProcessManager, UnlaunchedLauncherRefusesWaitTerminateAndExitCode)
{
    GProcessManager launcher;
    int exitCode = 42;
    EXPECT_FALSE(launcher.IsRunning());
    EXPECT_EQ(launcher.WaitUntilExit(), GProcessManager::kProcessMustBeLaunched);
    EXPECT_EQ(launcher.Terminate(), GProcessManager::kProcessMustBeLaunched);
    EXPECT_EQ(launcher.GetExitCode(exitCode), GProcessManager::kProcessMustBeLaunched);
    // A refused GetExitCode must not write to its output.
    EXPECT_EQ(exitCode, 42);
}

TEST(GProcessManager, IsSingleUse)
{
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/true"));
    ASSERT_EQ(launcher.Launch(), 0u);
    EXPECT_EQ(launcher.Launch(), GProcessManager::kProcessAlreadyLaunched);
    // A different program is offered on purpose. The path read back at the end must still be
    // /bin/true, which shows that the refused setter changed nothing.
    EXPECT_EQ(launcher.SetExecutablePath(Spec("/bin/false")), GProcessManager::kProcessAlreadyLaunched);
    EXPECT_EQ(launcher.SetArguments({"x"}), GProcessManager::kProcessAlreadyLaunched);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    // The end of the child does not make the launcher usable again, and IsLaunched stays true.
    EXPECT_EQ(launcher.Launch(), GProcessManager::kProcessAlreadyLaunched);
    EXPECT_TRUE(launcher.IsLaunched());
    GFileSystemSpec path;
    launcher.GetExecutablePath(path);
    EXPECT_EQ(path.GetFullPath(), "/bin/true");
}

TEST(GProcessManager, StopsARunningChildOnTerminate)
{
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/sleep"));
    launcher.SetArguments({"30"});
    ASSERT_EQ(launcher.Launch(), 0u);
    EXPECT_TRUE(launcher.IsRunning());
    int exitCode = 42;
    EXPECT_EQ(launcher.GetExitCode(exitCode), GProcessManager::kStillRunning);
    EXPECT_EQ(exitCode, 42);

    // The limit of 10 seconds is well below the 30 the child would sleep, so the test cannot pass
    // by the child simply finishing.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(launcher.Terminate(), 0u);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(launcher.IsRunning());
    ASSERT_EQ(launcher.GetExitCode(exitCode), 0u);
    // For a child ended by a signal the exit code is the bare signal number, 15 for SIGTERM, not
    // the 143 (128 + 15) a shell would report. By the code alone it looks the same as a child
    // calling exit(15).
    EXPECT_EQ(exitCode, SIGTERM);
    EXPECT_EQ(launcher.Terminate(), GProcessManager::kAlreadyExited);
}

TEST(GProcessManager, ChildOfAThreadThatBlocksSigtermCanStillBeStopped)
{
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/sleep"));
    launcher.SetArguments({"30"});
    TUInt32 launchResult = 1;
    // A child inherits the signal mask of the thread that starts it, and the mask survives exec.
    // Unless Launch resets it, SIGTERM would stay pending and sleep would run its full 30 seconds
    // and exit with 0. The separate thread keeps the block away from the test's own thread, and
    // join makes launchResult ready to read.
    std::thread([&] {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &block, nullptr);
        launchResult = launcher.Launch();
    }).join();
    ASSERT_EQ(launchResult, 0u);
    ASSERT_EQ(launcher.Terminate(), 0u);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    int exitCode = 0;
    ASSERT_EQ(launcher.GetExitCode(exitCode), 0u);
    EXPECT_EQ(exitCode, SIGTERM);
}

TEST(GProcessManager, ChildInheritsNoDescriptorBeyondTheStandardStreams)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0); // deliberately without close-on-exec
    GProcessManager launcher;
    launcher.SetExecutablePath(Spec("/bin/sh"));
    // The shell looks up its own descriptor table: $$ is its pid, so with fds[1] equal to 4 it
    // tests /proc/<pid>/fd/4. Exit code 1 means the pipe's write end was inherited, 0 that it was
    // not.
    launcher.SetArguments({"-c", "[ -e /proc/$$/fd/" + std::to_string(fds[1]) + " ] && exit 1; exit 0"});
    ASSERT_EQ(launcher.Launch(), 0u);
    ASSERT_EQ(launcher.WaitUntilExit(), 0u);
    int exitCode = -1;
    ASSERT_EQ(launcher.GetExitCode(exitCode), 0u);
    EXPECT_EQ(exitCode, 0);
    close(fds[0]);
    close(fds[1]);
}

TEST(GProcessManager, DestroyingTheLauncherLeavesTheChildRunning)
{
    const std::string marker = FmTestMakeTempFolder("pm") + "/done";
    {
        // The inner scope destroys the launcher while the child is still in its 0.3 second sleep.
        // Without that delay the file could be written before the destructor ran, and the test
        // would prove nothing.
        GProcessManager launcher;
        launcher.SetExecutablePath(Spec("/bin/sh"));
        launcher.SetArguments({"-c", "sleep 0.3; echo done > \"$0\"", marker});
        ASSERT_EQ(launcher.Launch(), 0u);
    }
    // With the launcher gone there is nothing left to wait on, so the test polls for the file,
    // which just a surviving child can create.
    EXPECT_TRUE(EventuallyTrue([&] { return access(marker.c_str(), F_OK) == 0; }, 10000));
}
