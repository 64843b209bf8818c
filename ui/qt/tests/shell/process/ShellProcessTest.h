#pragma once

// The fixture of the program's process tests: an X server of the test's
// own, the sandboxed home of a user past the wizard (with a Documents
// folder for the archive panels), and the orphans a relaunch leaves adopted
// by the test process and ended at the test's end.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FcFontctlRun.h"
#include "FmTestSandbox.h"
#include "GOrchidraConfig.h"
#include "UiQtProgramProcess.h"
#include "FmXvfbServer.h"

class ShellProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"/usr/bin/xdotool", "/usr/bin/import"})
            if (::access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(fm_program::AdoptOrphans());
        ASSERT_TRUE(mXvfb.Start());
        ::setenv("DISPLAY", mXvfb.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(fm_program::PrepareHomeForTheMainWindow(FM_UI_INSTALLER_RESOURCES));
        std::filesystem::create_directories(std::string(::getenv("HOME")) + "/Documents");
    }
    void TearDown() override
    {
        // The agent a test started for its program, asked to end.
        if (mAgent.GetPid() > 0 && !mAgent.HasExited())
        {
            mAgent.Signal(SIGTERM);
            (void)mAgent.WaitForExit();
        }
        // What a relaunch left running: programs first, then their agents.
        for (const char* name : {"TressoryLumera", "Typewarden"})
            for (const pid_t pid : fm_program::ChildrenRunning(name))
                (void)fm_program::EndChild(pid);
    }

    const std::string& Display() const { return mXvfb.Display(); }

    // Starts the program and waits for its main window.
    ::testing::AssertionResult StartToMainWindow(fm_program::ProgramProcess& program)
    {
        if (!program.Start({}))
            return ::testing::AssertionFailure() << "the program did not start";
        return WaitForMainWindow(&program);
    }

    // One main window on screen; the program, when given, still runs. With
    // ended, the window of another process than that one: a program that
    // relaunched itself has ended, but the X server may list its window a
    // moment longer, before the relaunched program shows its own.
    ::testing::AssertionResult WaitForMainWindow(fm_program::ProgramProcess* program, int timeoutMs = 60000,
                                                 pid_t ended = -1)
    {
        const auto ready = [&]
        {
            if (program && program->HasExited())
                return true;
            const std::optional<fm_program::SWindow> window = MainWindow();
            return window && (ended <= 0 || (window->pid > 0 && window->pid != ended));
        };
        const bool shown = EventuallyTrue(ready, timeoutMs) && !(program && program->HasExited());
        if (shown)
            return ::testing::AssertionSuccess();
        const std::string log = FcAgentProcess::LogText();
        const std::string own = ProgramLog();
        // What of a relaunch still runs, and where it waits: the helper
        // waiting, the program started and stuck, its agent, or none.
        std::string adopted;
        for (const char* name : {"TressoryRelaunch", "TressoryLumera", "Typewarden"})
            for (const pid_t pid : fm_program::ChildrenRunning(name))
                adopted += std::string("\n") + name + " " + std::to_string(pid) + " [" +
                           FmReadProcessFile(pid, "stat") + "]\n" + FmDescribeThreads(pid) +
                           (std::string(name) == "Typewarden" ? std::string() : Stacks(pid));
        return ::testing::AssertionFailure()
               << "no main window; windows:" << WindowsOnScreen() << "\nadopted:" << adopted
               << "\nended unreaped:" << EndedChildren() << "\nstatus: "
               << (program && program->HasExited() ? std::to_string(program->WaitForExit(0)) : "running")
               << "\noutput:\n"
               << (program ? program->Output() : std::string()) << "\nagent log tail:\n"
               << Tail(log) << "\nprogram log tail:\n"
               << Tail(own);
    }

    // What a program that did not do what the test waited for is doing: its
    // threads, where each waits, and the end of its log.
    static std::string WhatItDoes(fm_program::ProgramProcess& program)
    {
        // Read before any wait reaps it: until then the pid is the program's.
        const std::string threads = program.HasExited() ? "none, it has ended\n" : FmDescribeThreads(program.Pid());
        return "threads:\n" + threads + "program log tail:\n" + Tail(ProgramLog());
    }

    // The children that ended and are not waited for yet (a relaunch
    // helper, a relaunched program that left at once), with how each ended;
    // they stay to be waited for.
    static std::string EndedChildren()
    {
        std::string ended;
        fm_program::ForEachChild(
            [&](pid_t pid, char state)
            {
                siginfo_t info{};
                if (state != 'Z' || ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
                    return;
                const std::string stat = FmReadProcessFile(pid, "stat");
                const size_t open = stat.find('('), close = stat.rfind(')');
                ended += " " + (open < close ? stat.substr(open, close - open + 1) : std::string("?")) + " " +
                         std::to_string(pid) + (info.si_code == CLD_EXITED ? " status " : " signal ") +
                         std::to_string(info.si_status);
            });
        return ended;
    }

    // The threads' stacks of a process that hangs, as a debugger attached
    // to it finds them; empty when none attaches in a while, which keeps
    // the failure's words within the test's time. A debugger cut off may
    // leave the process stopped by its attach: it goes on.
    static std::string Stacks(pid_t pid)
    {
        const std::string id = std::to_string(pid);
        const std::string command = "{ timeout 15 gdb -nx -batch -p " + id +
                                    " -ex 'thread apply all bt 20' 2>/dev/null; [ $? -ne 124 ] || kill -CONT " + id +
                                    "; } | grep -E '^(Thread|#)'";
        std::string stacks;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            for (size_t length; (length = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                stacks.append(buffer, length);
            (void)::pclose(pipe);
        }
        return stacks;
    }

    // After a relaunch: the relaunched program's main window, the program
    // that relaunched having ended. The relaunch helper and each program it
    // starts write into the output of the program the test started, which
    // they inherit: a failure shows what each of them wrote.
    ::testing::AssertionResult WaitForRelaunchedMainWindow(const fm_program::ProgramProcess& started, pid_t ended)
    {
        ::testing::AssertionResult shown = WaitForMainWindow(nullptr, 60000, ended);
        if (!shown)
            shown << "\noutput of the program, its relaunch helpers and the programs they started:\n"
                  << Tail(started.Output());
        return shown;
    }

    // A click into the main window, and keys pressed in it, once one main
    // window is on screen: the program may replace its main window's X
    // window (a view of another kind shown in it) between two looks. A
    // failed one names the windows of its last look.
    ::testing::AssertionResult ClickMainWindowAt(int x, int y)
    {
        return InMainWindow("click into", [&](const std::string& id) { return fm_program::ClickAt(Display(), id, x, y); });
    }
    ::testing::AssertionResult PressKeysInMainWindow(const std::string& keys)
    {
        return InMainWindow("keys into",
                            [&](const std::string& id) { return fm_program::PressKeys(Display(), id, keys); });
    }
    template <typename FAct>
    ::testing::AssertionResult InMainWindow(const char* what, const FAct& act, int timeoutMs = 30000)
    {
        std::vector<fm_program::SWindow> look;
        const bool done = EventuallyTrue(
            [&]
            {
                look = fm_program::Windows(Display());
                const std::optional<fm_program::SWindow> window = OneMainWindow(look);
                return window && act(window->id);
            },
            timeoutMs);
        if (done)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << what << " the main window; windows:" << Described(look);
    }

    // The program's windows by their ids, titles and process, for a failure's words.
    std::string WindowsOnScreen() { return Described(fm_program::Windows(Display())); }
    static std::string Described(const std::vector<fm_program::SWindow>& look)
    {
        std::string windows;
        for (const fm_program::SWindow& window : look)
            windows += " [" + window.id + " \"" + window.name + "\" pid " + std::to_string(window.pid) +
                       " " + (window.type.empty() ? "untyped" : window.type) + (window.popup ? " popup" : "") +
                       (window.viewable ? " viewable" : "") +
                       "]";
        return windows;
    }

    // The program's own log (its SDK's), as far as it is written.
    static std::string Tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

    static std::string ProgramLog()
    {
        GFileSystemSpec folder;
        if (GOrchidraConfig::OSGetLogDirectory(GOrchidraConfig::eStandalone, folder) != 0)
            return "";
        folder.AppendPathComponent("TressoryLumera_SDK.log");
        return fm_program::Slurp(folder.GetFullPath());
    }

    // The one main window on screen in the look, none while there are
    // none or several.
    static std::optional<fm_program::SWindow> OneMainWindow(const std::vector<fm_program::SWindow>& look)
    {
        const std::vector<fm_program::SWindow> found = fm_program::MainWindowsIn(look);
        return found.size() == 1 ? std::optional<fm_program::SWindow>(found.front()) : std::nullopt;
    }
    std::optional<fm_program::SWindow> MainWindow() { return OneMainWindow(fm_program::Windows(Display())); }
    // The id of the one main window on screen, "".
    std::string MainWindowID()
    {
        const std::optional<fm_program::SWindow> window = MainWindow();
        return window ? window->id : std::string();
    }
    // The process of the one main window on screen, -1.
    pid_t MainWindowProcess()
    {
        const std::optional<fm_program::SWindow> window = MainWindow();
        return window ? window->pid : -1;
    }

    // The agent named by its pid file, 0 when none runs.
    static pid_t RunningAgent()
    {
        std::string name;
        TUInt32 pid = 0;
        if (GOrchidraConfig::GetProcessNameForProductMode(GOrchidraConfig::eStandalone, name) != 0 ||
            GOrchidraConfig::OSGetRunningAgentProcessID(name, pid) != 0)
            return 0;
        return static_cast<pid_t>(pid);
    }

    // The faces added temporarily (left where they are) to a library, as
    // fontctl reads the vault's database: one row per face and library.
    static std::string TemporaryFaces()
    {
        const SRun run = RunFontctl({"-standalone", "-sql", "query=yes",
                                     "sql=select f.postscript_name from FontFace f join FontFaceWorkgroup m on "
                                     "m.FontFace_id = f.id where f.fontLocation = 3"});
        return run.out + run.err;
    }

    // Where the pictures of the alerts and panels go.
    static std::string Picture(const std::string& name)
    {
        return std::string(FM_UI_SCREENSHOTS) + "/shell/" + name + ".png";
    }

    XvfbServer mXvfb;
    // Started by a test whose program finds its agent serving; ended at
    // the test's end.
    FcAgentProcess mAgent;
};
