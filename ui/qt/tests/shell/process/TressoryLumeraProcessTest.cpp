// The program as a process under Xvfb, in the test's sandboxed home with
// the real Typewarden: start-up to the main window, a second launch that
// hands its paths to the running instance (whose temporary-fonts library
// takes the fonts) and leaves at its answer (a start that meets a program
// ending is the program itself; one that meets an older program, which
// does not answer, leaves after a bounded wait), and the quit request
// ending the program cleanly while the agent keeps running; a start that a folder or file of
// the user's stops shows the sentence that names it, and quits.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FmProcessFiles.h"
#include "GCrashReportWriter.h"
#include "ShellProcessTest.h"

namespace
{
namespace fs = std::filesystem;
using namespace fm_program;

class TressoryLumeraProcessTest : public ShellProcessTest
{
protected:
    void SetUp() override
    {
        ShellProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(mAgent.StartService());
    }
};

TEST_F(TressoryLumeraProcessTest, StartsToTheMainWindowAndQuitsLeavingTheAgentRunning)
{
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));
    // The log names the version the About box shows.
    EXPECT_NE(ProgramLog().find("Starting TressoryLumera version 4.2...\n"), std::string::npos) << ProgramLog();
    // The quit request of the session (SIGTERM) ends it as Quit does.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
    EXPECT_EQ(MainWindows(Display()), 0u);
    // The agent outlives the program.
    EXPECT_FALSE(mAgent.HasExited());
    EXPECT_TRUE(mAgent.WaitUntilServing(5000));
}

TEST_F(TressoryLumeraProcessTest, ASecondLaunchHandsItsPathsOverAndLeaves)
{
    ProgramProcess first;
    ASSERT_TRUE(StartToMainWindow(first));

    const std::string folder = FmTestMakeTempFolder("opened");
    std::vector<std::string> fonts;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf"})
    {
        const fs::path source = fs::path("/usr/share/fonts/truetype/dejavu") / name;
        if (!fs::exists(source))
            GTEST_SKIP() << "no DejaVu fonts";
        fonts.push_back(folder + "/" + name);
        fs::copy_file(source, fonts.back());
    }
    ProgramProcess second;
    ASSERT_TRUE(second.Start(fonts));
    // It hands over and exits at once, without a window of its own.
    EXPECT_EQ(second.WaitForExit(15000), 0) << second.Output();
    EXPECT_EQ(MainWindows(Display()), 1u);
    EXPECT_FALSE(first.HasExited());
    // The running instance adds both faces to the temporary-fonts library,
    // left where they are.
    std::string faces;
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            faces = TemporaryFaces();
            return faces.find("row-count=\"2\"") != std::string::npos &&
                   faces.find(">DejaVuSans<") != std::string::npos && faces.find(">DejaVuSerif<") != std::string::npos;
        },
        30000))
        << faces << "\noutput:\n"
        << first.Output();

    // Without paths it is the reopen event: the instance still runs alone.
    ProgramProcess third;
    ASSERT_TRUE(third.Start({}));
    EXPECT_EQ(third.WaitForExit(15000), 0) << third.Output();
    EXPECT_FALSE(first.HasExited());
    EXPECT_EQ(MainWindows(Display()), 1u);

    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(30000), 0) << first.Output();
    // With the instance gone its socket is gone too: a launch starts anew.
    ProgramProcess fourth;
    ASSERT_TRUE(StartToMainWindow(fourth));
    fourth.Signal(SIGTERM);
    EXPECT_EQ(fourth.WaitForExit(30000), 0) << fourth.Output();
}

// No agent, and a folder or file of the user's that stops the start: the
// data folder a file, the runtime folder a file (refused before the start
// has set the product's mode), the font database a folder. The program's
// own start-up shows one alert whose text names the path, the product and
// what to do (the log keeps the same sentence), Return quits, and the odd
// thing stays as it was.
TEST_F(ShellProcessTest, AStartAFolderOrFileStopsNamesItInItsAlertAndQuits)
{
    const std::string data = std::string(::getenv("XDG_DATA_HOME")) + "/corvanta/Tressory Lumera";
    const std::string runtime = std::string(::getenv("XDG_RUNTIME_DIR")) + "/corvanta";
    const std::string database = data + "/Tressory Lumera.lumeravault/TressoryLumera.db";
    struct SCase
    {
        const char* picture;  // "" for none
        std::string path;
        bool folder;  // a folder stands there, else a file
        std::string said;
    };
    const SCase cases[] = {
        {"refused-start-alert", data, false,
         "the data folder " + data + " is a file, not a folder; move the file away"},
        {"", runtime, false, "the runtime folder " + runtime + " is a file, not a folder; move the file away"},
        {"", database, true, "the font database " + database + " is not a plain file; move it away"},
    };
    for (const SCase& c : cases)
    {
        fs::remove_all(data);
        fs::remove_all(runtime);
        fs::create_directories(fs::path(c.path).parent_path());
        if (c.folder)
            fs::create_directories(c.path);
        else
            std::ofstream(c.path) << "not a folder\n";

        ProgramProcess program;
        ASSERT_TRUE(program.Start({}));
        const std::string alert = WaitForWindowNamed(Display(), "Tressory Lumera");
        ASSERT_FALSE(alert.empty()) << c.path << ": " << program.Output();
        if (*c.picture != '\0')
        {
            EXPECT_TRUE(CaptureWindow(Display(), alert, Picture(c.picture)));
        }
        const std::string sentence = "Tressory Lumera cannot start: " + c.said + ", then start it again.";
        EXPECT_NE(ProgramLog().find(sentence), std::string::npos) << ProgramLog();
        EXPECT_EQ(MainWindows(Display()), 0u);
        ASSERT_TRUE(PressKeys(Display(), alert, "Return"));
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
        if (c.folder)
        {
            EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
        }
        else
        {
            EXPECT_EQ(fs::file_size(c.path), std::string("not a folder\n").size()) << c.path;
        }
    }
    fs::remove_all(runtime);
}

}  // namespace

namespace
{
// Every path below the folder, files and folders alike; "" entries for none.
std::set<std::string> PathsUnder(const std::string& folder)
{
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        paths.insert(it->path().string());
    return paths;
}
}  // namespace

// A word the program does not take, with a display and without one: the
// refusal on stderr and status 2, and nothing made in the home (no
// preferences, no crash-report folder, no GL shader cache).
TEST_F(ShellProcessTest, AWordItDoesNotTakeIsRefusedWithStatusTwoAndNoFileMade)
{
    const std::string home = ::getenv("HOME");
    const std::string display = ::getenv("DISPLAY");
    for (const bool withDisplay : {true, false})
    {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        if (!withDisplay)
            ::unsetenv("DISPLAY");
        const std::set<std::string> before = PathsUnder(home);
        ProgramProcess program;
        const bool started = program.Start({"--bogus"});
        ::setenv("DISPLAY", display.c_str(), 1);
        ASSERT_TRUE(started);
        EXPECT_EQ(2, program.WaitForExit(30000)) << program.Output();
        EXPECT_NE(program.Output().find("TressoryLumera does not take '--bogus'."), std::string::npos)
            << program.Output();
        std::set<std::string> made;
        for (const std::string& path : PathsUnder(home))
            if (!before.count(path))
                made.insert(path);
        EXPECT_TRUE(made.empty()) << testing::PrintToString(made);
        EXPECT_EQ(0u, MainWindows(Display()));
    }
}

namespace
{
// The program's viewable windows, of whatever kind (the main window, or
// one that says the agent does not answer).
size_t ProgramWindowsShown(const std::string& display, pid_t program)
{
    size_t shown = 0;
    for (const fm_program::SWindow& window : fm_program::Windows(display))
        if (window.pid == program && window.viewable && !window.popup)
            ++shown;
    return shown;
}
}  // namespace

// The agent stopped (SIGSTOP) for longer than a start waits: a program
// started meanwhile shows a window within 5 s, and its main window once the
// agent goes on; a quit during a stop ends the process within 5 s, and a
// start after it is a program of its own that shows its window (it did
// hand its paths to the ending one and leave).
TEST_F(TressoryLumeraProcessTest, AStoppedAgentHoldsNeitherTheStartNorTheQuit)
{
    ASSERT_TRUE(FmStopProcess(mAgent.GetPid()));
    ProgramProcess started;
    ASSERT_TRUE(started.Start({}));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(EventuallyTrue([&] { return ProgramWindowsShown(Display(), started.Pid()) > 0; }, 5000))
        << "no window 5 s into a start with the agent stopped; windows:" << WindowsOnScreen() << "\n"
        << WhatItDoes(started);
    // Longer than any wait of the start for the agent: the window stays.
    std::this_thread::sleep_until(begun + std::chrono::seconds(8));
    EXPECT_GT(ProgramWindowsShown(Display(), started.Pid()), 0u) << WindowsOnScreen();
    EXPECT_FALSE(started.HasExited()) << started.Output();
    mAgent.Signal(SIGCONT);
    ASSERT_TRUE(WaitForMainWindow(&started));

    ASSERT_TRUE(FmStopProcess(mAgent.GetPid()));
    const auto quit = std::chrono::steady_clock::now();
    started.Signal(SIGTERM);
    EXPECT_EQ(started.WaitForExit(5000), 0) << started.Output() << "\n" << WhatItDoes(started);
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(5));

    ProgramProcess next;
    ASSERT_TRUE(next.Start({}));
    EXPECT_TRUE(EventuallyTrue([&] { return ProgramWindowsShown(Display(), next.Pid()) > 0; }, 5000))
        << "no window of the start after the quit; windows:" << WindowsOnScreen() << "\n"
        << (next.HasExited() ? "it ended: " + next.Output() : "it runs; " + WhatItDoes(next));
    mAgent.Signal(SIGCONT);
    ASSERT_TRUE(WaitForMainWindow(&next));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.WaitForExit(30000), 0) << next.Output();
}

// The display going away under the program (its X server ended) ends it
// with Qt's status 1 and sentence, and no crash: the program's statics were
// destroyed while its window and their controllers still lived, and it
// ended on SIGSEGV with a crash report.
TEST_F(TressoryLumeraProcessTest, ADisplayThatGoesEndsTheProgramWithoutACrash)
{
    auto own = std::make_unique<XvfbServer>();
    ASSERT_TRUE(own->Start());
    ::setenv("DISPLAY", own->Display().c_str(), 1);
    ProgramProcess program;
    const bool started = program.Start({});
    ::setenv("DISPLAY", Display().c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_TRUE(EventuallyTrue([&] { return program.HasExited() || OneMainWindow(Windows(own->Display())); }, 60000));
    ASSERT_FALSE(program.HasExited()) << program.Output();

    own.reset();
    EXPECT_EQ(program.WaitForExit(10000), 1) << program.Output() << "\n" << WhatItDoes(program);
    EXPECT_NE(program.Output().find("The X11 connection broke"), std::string::npos) << program.Output();
    EXPECT_TRUE(FmTestFolderNames(GCrashReportWriter::DefaultFolder()).empty())
        << testing::PrintToString(FmTestFolderNames(GCrashReportWriter::DefaultFolder()));
}

// A quit while the start waits for a stopped agent (its window says the
// agent does not answer) ends the program within 5 s, as the window's
// Quit does, and a start after it is a program of its own that shows its
// window.
TEST_F(TressoryLumeraProcessTest, AQuitDuringTheStartsWaitEndsItAndTheNextStartShowsItsWindow)
{
    ASSERT_TRUE(FmStopProcess(mAgent.GetPid()));
    ProgramProcess first;
    ASSERT_TRUE(first.Start({}));
    ASSERT_TRUE(EventuallyTrue([&] { return ProgramWindowsShown(Display(), first.Pid()) > 0; }, 30000))
        << WindowsOnScreen() << "\n" << WhatItDoes(first);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(5000), 0) << first.Output() << "\n" << WhatItDoes(first);

    ProgramProcess next;
    ASSERT_TRUE(next.Start({}));
    EXPECT_TRUE(
        EventuallyTrue([&] { return next.HasExited() || ProgramWindowsShown(Display(), next.Pid()) > 0; }, 30000))
        << WindowsOnScreen() << "\n" << WhatItDoes(next);
    EXPECT_FALSE(next.HasExited()) << "it handed over to the ended program and left: " << next.Output();
    mAgent.Signal(SIGCONT);
    ASSERT_TRUE(WaitForMainWindow(&next));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.WaitForExit(30000), 0) << next.Output();
}

namespace
{
// The hand-over's socket in the test's runtime folder.
std::string HandOverSocketPath()
{
    const fs::path folder = fs::path(::getenv("XDG_RUNTIME_DIR")) / "corvanta";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    return (folder / "TressoryLumera.socket").string();
}

ino_t InodeAt(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The test in the place of a program at the hand-over's socket: it listens
// there (the file made anew, as a program started since makes its own), and
// takes or closes as the program it stands for does.
class StandInProgram
{
public:
    StandInProgram() : mPath(HandOverSocketPath())
    {
        ::unlink(mPath.c_str());
        mListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (mPath.size() >= sizeof(address.sun_path))
            return;
        std::copy(mPath.begin(), mPath.end(), address.sun_path);
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(mListener, 8) != 0)
            Close();
    }
    ~StandInProgram()
    {
        Close();
        if (mPeer >= 0)
            ::close(mPeer);
    }
    bool Listening() const { return mListener >= 0; }
    const std::string& Path() const { return mPath; }

    // Whether a start connected in time; its connection waits unaccepted.
    bool WaitForStart(int timeoutMs)
    {
        pollfd ready{mListener, POLLIN, 0};
        return Listening() && ::poll(&ready, 1, timeoutMs) == 1;
    }
    // As a program's close does: the listener closed, its file removed, the
    // connections waiting unaccepted reset.
    void Close()
    {
        if (mListener < 0)
            return;
        ::close(mListener);
        mListener = -1;
        ::unlink(mPath.c_str());
    }
    // The start's connection accepted and read to its end, as an older
    // program does, which answers nothing: what came, "" when the start did
    // not close within the time or sent more than a message holds.
    std::string ReadUntilTheStartLeaves(int timeoutMs)
    {
        mPeer = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        std::string message;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char chunk[4096];
        while (mPeer >= 0 && message.size() < 65536)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd ready{mPeer, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) != 1)
                return "";
            const ssize_t got = ::read(mPeer, chunk, sizeof(chunk));
            if (got == 0)
                return message;
            if (got < 0)
                return "";
            message.append(chunk, size_t(got));
        }
        return "";
    }

private:
    std::string mPath;
    int mListener = -1;
    int mPeer = -1;
};
}  // namespace

// A start meeting a program that is ending (its socket still listens, but
// the program reads no more and then closes it): the start becomes the
// program and shows its window, whether the close comes as it connects or
// after its message is sent. It did take its message as handed over and
// leave, and the user had no window.
TEST_F(TressoryLumeraProcessTest, AStartMeetingAnEndingProgramShowsItsOwnWindow)
{
    for (const int closeAfterMs : {0, 300})
    {
        SCOPED_TRACE("closed " + std::to_string(closeAfterMs) + " ms after the connect");
        StandInProgram ending;
        ASSERT_TRUE(ending.Listening()) << ending.Path();
        ProgramProcess start;
        ASSERT_TRUE(start.Start({}));
        ASSERT_TRUE(ending.WaitForStart(30000)) << start.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(closeAfterMs));
        ending.Close();
        ASSERT_TRUE(WaitForMainWindow(&start));
        // It listens in its turn: the next start hands over to it.
        ProgramProcess next;
        ASSERT_TRUE(next.Start({}));
        EXPECT_EQ(next.WaitForExit(15000), 0) << next.Output();
        EXPECT_FALSE(start.HasExited());
        start.Signal(SIGTERM);
        EXPECT_EQ(start.WaitForExit(30000), 0) << start.Output();
    }
}

// A start meeting an older program, which reads the message to the start's
// leaving and answers nothing: the start sends the message as before and
// leaves with status 0 after its bounded wait, and shows no window.
TEST_F(TressoryLumeraProcessTest, AStartMeetingAnOlderProgramHandsOverAndLeaves)
{
    StandInProgram older;
    ASSERT_TRUE(older.Listening()) << older.Path();
    const std::string font = FmTestMakeTempFolder("opened") + "/Sample.otf";
    ProgramProcess start;
    ASSERT_TRUE(start.Start({font}));
    ASSERT_TRUE(older.WaitForStart(30000)) << start.Output();
    const auto connected = std::chrono::steady_clock::now();
    EXPECT_EQ(older.ReadUntilTheStartLeaves(10000), font + "\n\n") << start.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - connected, std::chrono::seconds(5));
    EXPECT_EQ(start.WaitForExit(5000), 0) << start.Output();
    EXPECT_EQ(ProgramWindowsShown(Display(), start.Pid()), 0u) << WindowsOnScreen();
    EXPECT_EQ(MainWindows(Display()), 0u) << WindowsOnScreen();
}

// A start handed to the running program leaves at the program's answer,
// well within the wait an unanswered start makes, with paths and without
// (the reopen event); the program's window stays the one on screen.
TEST_F(TressoryLumeraProcessTest, AStartHandedToTheRunningProgramLeavesAtItsAnswer)
{
    ProgramProcess running;
    ASSERT_TRUE(StartToMainWindow(running));
    const std::string font = FmTestMakeTempFolder("opened") + "/Missing.otf";
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, std::vector<std::string>{font}})
    {
        SCOPED_TRACE(words.empty() ? "the reopen event" : "a path");
        ProgramProcess start;
        const auto begun = std::chrono::steady_clock::now();
        ASSERT_TRUE(start.Start(words));
        EXPECT_EQ(start.WaitForExit(15000), 0) << start.Output();
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(2500));
        EXPECT_FALSE(running.HasExited()) << running.Output();
        EXPECT_EQ(MainWindowProcess(), running.Pid()) << WindowsOnScreen();
    }
    running.Signal(SIGTERM);
    EXPECT_EQ(running.WaitForExit(30000), 0) << running.Output();
}

// A program's quit removes its socket, but not one a program started since
// made in its place (as the ending program's quit did, so that no later
// start found the program running).
TEST_F(TressoryLumeraProcessTest, AQuitLeavesTheSocketOfAProgramStartedSince)
{
    for (const bool replaced : {false, true})
    {
        SCOPED_TRACE(replaced ? "a socket made since" : "its own socket");
        ProgramProcess program;
        ASSERT_TRUE(StartToMainWindow(program));
        const std::string path = HandOverSocketPath();
        ASSERT_NE(InodeAt(path), 0u);
        std::optional<StandInProgram> since;
        if (replaced)
            since.emplace();
        const ino_t before = InodeAt(path);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
        EXPECT_EQ(InodeAt(path), replaced ? before : 0) << path;
    }
}
