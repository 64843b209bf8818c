#pragma once

// The loaders, the globals and the bundles are process-wide and made once:
// each scenario runs in a process of its own, with a home of its own, and
// hands back a text that the test compares.

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "FmTestSandbox.h"

// A home and XDG folders of the child's own, so that what an earlier
// scenario left (preferences, launch-info and pid files) is not seen.
inline void UseFreshHome()
{
    const std::string root = FmTestMakeTempFolder("home");
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {{"XDG_DATA_HOME", "/data"},
                   {"XDG_CONFIG_HOME", "/config"},
                   {"XDG_STATE_HOME", "/state"},
                   {"XDG_CACHE_HOME", "/cache"},
                   {"XDG_RUNTIME_DIR", "/run"}};
    setenv("HOME", root.c_str(), 1);
    for (const auto& f : folders)
    {
        const std::string path = root + f.folder;
        mkdir(path.c_str(), 0700);
        setenv(f.variable, path.c_str(), 1);
    }
}

// The text scenario returns in a fresh process: the test program runs
// again with only the current test, and that run stops at the same call of
// RunIsolated, runs the scenario and hands its text back on descriptor 3.
// A fresh process, not a fork, since the tests before this one may have made
// the process-wide objects already. "{died}" when the run ends without it.
inline std::string RunIsolated(const std::function<std::string()>& scenario)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    static std::string sTest;
    static int sCall = 0;
    if (test != sTest)
    {
        sTest = test;
        sCall = 0;
    }
    const std::string call = std::to_string(++sCall);
    if (const char* wanted = getenv("FM_PLUGINCORE_SCENARIO"))
    {
        if (call != wanted)
            return "{skipped}";
        UseFreshHome();
        const std::string text = scenario() + "\n{done}";
        size_t written = 0;
        while (written < text.size())
        {
            const ssize_t n = write(3, text.data() + written, text.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }

    int fds[2];
    if (pipe(fds) != 0)
        return "{no pipe}";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // The read end may be descriptor 3 itself: closed first.
        close(fds[0]);
        dup2(fds[1], 3);
        if (fds[1] != 3)
            close(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        setenv("FM_PLUGINCORE_SCENARIO", call.c_str(), 1);
        const std::string filter = "--gtest_filter=" + test;
        execl("/proc/self/exe", "plugincore_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string done = "\n{done}";
    if (text.size() < done.size() || text.compare(text.size() - done.size(), done.size(), done) != 0)
        return "{died} " + text;
    return text.substr(0, text.size() - done.size());
}
