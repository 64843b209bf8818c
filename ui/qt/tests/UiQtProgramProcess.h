#pragma once

// The desktop program run as a process by a test or a benchmark (the child
// inherits the sandboxed HOME and XDG folders and DISPLAY), and its windows
// as the X server lists them (xwininfo). The including program defines
// FM_TRESSORY_LUMERA_PATH.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GUserDefaults.h"
#include "PluginInstaller.h"
#include "UiQtWebEngineEnvironment.h"

extern char** environ;

namespace fm_program
{
inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One run of the program, its output in a file of the sandbox.
class ProgramProcess
{
public:
    ~ProgramProcess()
    {
        if (mPid > 0 && !HasExited())
        {
            ::kill(mPid, SIGKILL);
            (void)WaitForExit(10000);
        }
    }
    bool Start(const std::vector<std::string>& words)
    {
        std::vector<std::string> args{FM_TRESSORY_LUMERA_PATH};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        mOutput = FmTestMakeTempFolder("program") + "/output";
        // The info pane's inspiration tab runs Qt WebEngine.
        UiQtSetWebEngineTestEnvironment();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, mOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const bool started = ::posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    bool HasExited()
    {
        if (mExited)
            return true;
        int status = 0;
        if (::waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mExited = true;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return mExited;
    }
    // The exit status, or -1 when it did not end in time.
    int WaitForExit(int timeoutMs)
    {
        return EventuallyTrue([&] { return HasExited(); }, timeoutMs) ? mStatus : -1;
    }
    void Signal(int signalNumber) { ::kill(mPid, signalNumber); }
    pid_t Pid() const { return mPid; }
    std::string Output() const { return Slurp(mOutput); }

private:
    pid_t mPid = -1;
    bool mExited = false;
    int mStatus = -1;
    std::string mOutput;
};

struct SWindow
{
    std::string id;
    std::string name;
};

inline std::string Run(const std::string& command)
{
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    ::pclose(pipe);
    return text;
}

// The display's windows of the program's processes (by their class).
inline std::vector<SWindow> Windows(const std::string& display)
{
    std::vector<SWindow> windows;
    const std::string tree = Run("xwininfo -display " + display + " -root -tree 2>/dev/null");
    size_t start = 0;
    while (start < tree.size())
    {
        const size_t end = std::min(tree.find('\n', start), tree.size());
        // 0x600007 "Title": ("TressoryLumera" "Tressory Lumera")  1100x700+0+0  +0+0
        const std::string line = tree.substr(start, end - start);
        start = end + 1;
        const size_t id = line.find("0x");
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find("\": (", open + 1);
        if (id == std::string::npos || close == std::string::npos ||
            line.find("\"TressoryLumera\"", close) == std::string::npos)
            continue;
        windows.push_back({line.substr(id, line.find(' ', id) - id), line.substr(open + 1, close - open - 1)});
    }
    return windows;
}

inline bool IsViewable(const std::string& display, const SWindow& window)
{
    return Run("xwininfo -display " + display + " -id " + window.id + " 2>/dev/null").find("IsViewable") !=
           std::string::npos;
}

inline bool IsMainWindowTitle(const std::string& name)
{
    // "Tressory Lumera — <account>" with or without " (offline)"; alerts
    // carry the bare application name.
    const std::string prefix = "Tressory Lumera ";
    return name.compare(0, prefix.size(), prefix) == 0;
}

// Main windows on screen.
inline size_t MainWindows(const std::string& display)
{
    size_t count = 0;
    for (const SWindow& window : Windows(display))
        count += IsMainWindowTitle(window.name) && IsViewable(display, window) ? 1 : 0;
    return count;
}

// The sandboxed home of a user who went through the wizard and took the
// offered components: the start-up asks nothing and opens the main window.
inline bool PrepareHomeForTheMainWindow(const std::string& installerResources)
{
    if (GUserDefaults::Standard().SetBool("showFirstLaunchWizard", false) != 0)
        return false;
    const std::string programFolder =
        std::string(FM_TRESSORY_LUMERA_PATH).substr(0, std::string(FM_TRESSORY_LUMERA_PATH).rfind('/'));
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = installerResources;
    locations.helpersFolder = programFolder;
    locations.agentPath = programFolder + "/Typewarden";
    const auto installer = PluginInstaller::create(locations);
    return installer && installer->installComponents();
}
}  // namespace fm_program
