#pragma once

// The desktop program run as a process by a test or a benchmark (the child
// inherits the sandboxed HOME and XDG folders and DISPLAY), and its windows
// as one look at the X server finds them (UiQtWindowLook.h), driven by the
// keyboard and the pointer (xdotool) and captured as PNGs (ImageMagick's
// import). A program
// that relaunches itself goes through a helper that leaves: the test
// process adopts the orphans (a child subreaper) and ends them by their id.
// The including program defines FM_TRESSORY_LUMERA_PATH.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GUserDefaults.h"
#include "PluginInstaller.h"
#include "UiQtWebEngineEnvironment.h"
#include "UiQtWindowLook.h"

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
    // With sandboxOff false the program gets no QTWEBENGINE_DISABLE_SANDBOX
    // from the test, as a user who never set it starts it.
    bool Start(const std::vector<std::string>& words, bool sandboxOff = true)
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
        if (!sandboxOff)
            ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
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

// The display's windows of the program's processes (by their class), from
// one look.
inline std::vector<SWindow> Windows(const std::string& display)
{
    return LookAtWindows(display, "TressoryLumera");
}

// Whether a look finds the window on screen.
inline bool IsShown(const std::string& display, const std::string& window)
{
    const std::vector<SWindow> windows = Windows(display);
    return std::any_of(windows.begin(), windows.end(),
                       [&](const SWindow& shown) { return shown.id == window && shown.viewable; });
}

inline bool IsMainWindowTitle(const std::string& name)
{
    // "Tressory Lumera", "Tressory Lumera (offline)" or either with
    // " — <account>" after the name.
    const std::string bare = "Tressory Lumera";
    const std::string withAccount = bare + " — ";
    return name == bare || name == bare + " (offline)" || name.compare(0, withAccount.size(), withAccount) == 0;
}

// Alerts (dialogs to X) carry the bare application name too, and so may
// popups, so the title alone does not tell the main window: a normal window.
inline bool IsMainWindow(const SWindow& window)
{
    return IsMainWindowTitle(window.name) && window.type == "normal" && !window.popup;
}

// The main windows on screen in a look.
inline std::vector<SWindow> MainWindowsIn(const std::vector<SWindow>& look)
{
    std::vector<SWindow> found;
    for (const SWindow& window : look)
        if (IsMainWindow(window) && window.viewable)
            found.push_back(window);
    return found;
}

// Main windows on screen.
inline size_t MainWindows(const std::string& display)
{
    return MainWindowsIn(Windows(display)).size();
}

// The viewable windows of the program with exactly this title, the main
// window and popups left out (an alert's title can be theirs), from one look.
inline std::vector<SWindow> WindowsNamed(const std::string& display, const std::string& name)
{
    std::vector<SWindow> found;
    for (const SWindow& window : Windows(display))
        if (window.name == name && window.viewable && !window.popup && !IsMainWindow(window))
            found.push_back(window);
    return found;
}

// Waits for one viewable window with the title; its id, or "".
inline std::string WaitForWindowNamed(const std::string& display, const std::string& name, int timeoutMs = 30000)
{
    std::string id;
    (void)EventuallyTrue(
        [&]
        {
            const std::vector<SWindow> found = WindowsNamed(display, name);
            if (found.empty())
                return false;
            id = found.front().id;
            return true;
        },
        timeoutMs);
    return id;
}

// Keys pressed in the window (xdotool's names: "Return", "Tab", "ctrl+a"):
// the window takes the input focus first, since no window manager gives it,
// and the keys go once the server says it has it (a key sent before that,
// on a busy machine, went to no window).
inline bool PressKeys(const std::string& display, const std::string& window, const std::string& keys)
{
    return ::system(("DISPLAY=" + display + " xdotool windowfocus --sync " + window + " key --delay 80 " + keys +
                     " 2>/dev/null")
                        .c_str()) == 0;
}

// Text typed into the focused field of the window, as PressKeys sends keys;
// no shell quoting is needed for the paths the tests make.
inline bool TypeText(const std::string& display, const std::string& window, const std::string& text)
{
    return ::system(("DISPLAY=" + display + " xdotool windowfocus --sync " + window + " type --delay 20 '" + text +
                     "' 2>/dev/null")
                        .c_str()) == 0;
}

// A click at a point of the window.
inline bool ClickAt(const std::string& display, const std::string& window, int x, int y)
{
    return ::system(("DISPLAY=" + display + " xdotool mousemove --sync --window " + window + " " + std::to_string(x) +
                     " " + std::to_string(y) + " click 1 2>/dev/null")
                        .c_str()) == 0;
}

// The window's picture as a PNG file (its folder made). Only a window on
// screen: for an id it cannot find, import waits for a click instead.
inline bool CaptureWindow(const std::string& display, const std::string& window, const std::string& path)
{
    if (!IsShown(display, window))
        return false;
    const std::string folder = path.substr(0, path.rfind('/'));
    return ::system(("mkdir -p '" + folder + "' && timeout 20 import -display " + display + " -window " + window +
                     " '" + path + "' 2>/dev/null")
                        .c_str()) == 0 &&
           ::access(path.c_str(), F_OK) == 0;
}

// Orphaned descendants (a relaunched program, the agent it started) become
// children of this process, so that it can wait for them and end them.
inline bool AdoptOrphans()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

// The executable of a running process, "" when it has ended.
inline std::string ExecutableOf(pid_t pid)
{
    char buffer[4096];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Calls each(pid, state) for every child of this process, with the state
// letter of its stat file: those that ended and wait to be reaped (Z) too.
template <typename FEach>
inline void ForEachChild(FEach each)
{
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return;
    while (const dirent* entry = ::readdir(proc))
    {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const std::string stat = FmReadProcessFile(pid, "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size())
            continue;
        if (static_cast<pid_t>(std::atol(stat.c_str() + close + 4)) == ::getpid())
            each(pid, stat[close + 2]);
    }
    ::closedir(proc);
}

// This process's living children whose executable has the file name.
inline std::vector<pid_t> ChildrenRunning(const std::string& fileName)
{
    std::vector<pid_t> children;
    ForEachChild(
        [&](pid_t pid, char state)
        {
            const std::string exe = state == 'Z' ? std::string() : ExecutableOf(pid);
            if (exe.size() >= fileName.size() &&
                exe.compare(exe.size() - fileName.size(), fileName.size(), fileName) == 0 &&
                (exe.size() == fileName.size() || exe[exe.size() - fileName.size() - 1] == '/'))
                children.push_back(pid);
        });
    return children;
}

// Waits for an adopted child to end; its status, or -1.
inline int WaitForChild(pid_t pid, int timeoutMs)
{
    int status = -1;
    const bool ended = EventuallyTrue(
        [&]
        {
            int raw = 0;
            const pid_t done = ::waitpid(pid, &raw, WNOHANG);
            if (done == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return done == pid || done < 0;
        },
        timeoutMs);
    return ended ? status : -1;
}

// Ends an adopted child: the quit request, then a kill when it hangs.
inline int EndChild(pid_t pid, int timeoutMs = 30000)
{
    ::kill(pid, SIGTERM);
    const int status = WaitForChild(pid, timeoutMs);
    if (status >= 0)
        return status;
    ::kill(pid, SIGKILL);
    (void)WaitForChild(pid, 10000);
    return -1;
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
