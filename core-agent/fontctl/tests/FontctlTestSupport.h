#pragma once

// Running the real fontctl in the test's sandbox (the child inherits the
// sandboxed HOME and XDG folders), stdout and stderr apart.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmTestSandbox.h"

extern char** environ;

struct SRun
{
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the real program in the test's sandbox; stdout and stderr apart.
// With input, stdin reads it from a file; else stdin is the test's.
inline SRun RunFontctl(const std::vector<std::string>& words, const std::string* input = nullptr)
{
    const std::string folder = FmTestMakeTempFolder("run");
    const std::string outPath = folder + "/out";
    const std::string errPath = folder + "/err";
    const std::string inPath = folder + "/in";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr)
    {
        std::ofstream(inPath) << *input;
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args{FM_FONTCTL_PATH};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    SRun run;
    pid_t pid = -1;
    if (::posix_spawn(&pid, FM_FONTCTL_PATH, &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

// A home of its own for one test: the tests of a process share its
// sandbox, and each fontctl run of a test finds that test's library only.
// The runtime folder stays shared: agents and the name server live there.
// The previous folders come back at the end.
class FontctlTestHome
{
public:
    FontctlTestHome()
    {
        const std::string home = FmTestMakeTempFolder("home");
        const std::map<std::string, std::string> folders = {
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CACHE_HOME", home + "/.cache"},
        };
        for (const auto& folder : folders)
        {
            const char* previous = std::getenv(folder.first.c_str());
            mPrevious[folder.first] = previous != nullptr ? previous : "";
            ::mkdir(folder.second.c_str(), 0700);
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
        }
    }
    ~FontctlTestHome()
    {
        for (const auto& folder : mPrevious)
            ::setenv(folder.first.c_str(), folder.second.c_str(), 1);
    }
    FontctlTestHome(const FontctlTestHome&) = delete;
    FontctlTestHome& operator=(const FontctlTestHome&) = delete;

private:
    std::map<std::string, std::string> mPrevious;
};
