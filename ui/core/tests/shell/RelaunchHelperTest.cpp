// The relaunch helper as the application starts it: it waits for the given
// process to end, then starts the program again, detached.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// The error_code overload turns a failed lookup into false instead of an exception, so the polling
// loop below can call it before the file is there.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}
}  // namespace

TEST(RelaunchHelperTest, StartsTheProgramOnlyAfterTheProcessHasEnded)
{
    if (!Exists(FM_RELAUNCH_PATH))
        GTEST_SKIP() << "the relaunch helper is not built";
    // The process id keeps parallel runs apart, and remove_all clears a leftover folder, whose old
    // "started" file would fail the early check.
    const fs::path folder = fs::temp_directory_path() / ("relaunch-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / "program.sh";
    const fs::path started = folder / "started";
    // The script writes its argument count, so the file's existence shows that it ran and its
    // content shows how it was called.
    std::ofstream(program) << "#!/bin/sh\necho \"$#\" > '" << started.string() << "'\n";
    ::chmod(program.c_str(), 0755);

    // The process the helper waits for: a child that lives until told.
    // Close-on-exec, so the helper holds no end of it.
    int gate[2];
    // If the helper kept the write end open, the child would never see end of file, and the two
    // would wait for each other.
    ASSERT_EQ(0, ::pipe2(gate, O_CLOEXEC));
    const pid_t waited = ::fork();
    ASSERT_GE(waited, 0);
    if (waited == 0)
    {
        ::close(gate[1]);
        // The read returns 0 once no write end is open, which is why the child first closes its
        // own copy.
        char byte;
        (void)::read(gate[0], &byte, 1);
        ::_exit(0);
    }
    ::close(gate[0]);

    const pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0)
    {
        const std::string pid = std::to_string(waited);
        ::execl(FM_RELAUNCH_PATH, FM_RELAUNCH_PATH, program.c_str(), pid.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Exists(started)) << "started while the process still ran";

    ::close(gate[1]);
    int status = 0;
    // An ended child keeps its process id until it is reaped, so it is reaped before the helper is
    // waited for.
    ASSERT_EQ(waited, ::waitpid(waited, &status, 0));
    ASSERT_EQ(helper, ::waitpid(helper, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The shell creates the file before echo fills it, so an empty file means the script is still
    // running.
    while (!Exists(started) || fs::file_size(started) == 0)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the program was not started";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream file(started);
    int arguments = -1;
    file >> arguments;
    EXPECT_EQ(0, arguments) << "started without arguments";

    // Bad arguments start nothing.
    const pid_t bad = ::fork();
    if (bad == 0)
    {
        ::execl(FM_RELAUNCH_PATH, FM_RELAUNCH_PATH, program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Without a process id the helper must exit with 2; 127 would mean that execl itself failed.
    ASSERT_EQ(bad, ::waitpid(bad, &status, 0));
    EXPECT_EQ(2, WEXITSTATUS(status));
    fs::remove_all(folder);
}
