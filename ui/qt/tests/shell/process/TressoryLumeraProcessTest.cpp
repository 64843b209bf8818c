// The program as a process under Xvfb, in the test's sandboxed home with
// the real Typewarden: start-up to the main window, a second launch that
// hands its paths to the running instance (whose temporary-fonts library
// takes the fonts) and leaves at its answer (a start that meets a program
// ending is the program itself; one that meets an older program, which
// does not answer, leaves after a bounded wait), and the quit request
// ending the program cleanly while the agent keeps running; a start that a folder or file of
// the user's stops shows the sentence that names it, and quits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FmHoldClock.h"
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

// Quits the program (SIGTERM, as the session's end does): its exit status
// once it ended within heldMs of its main thread's hold clock, else -1.
int QuitWithin(long long heldMs, ProgramProcess* program)
{
    const FmHoldClock sinceQuit(program->Pid());
    program->Signal(SIGTERM);
    return FmHeldEventuallyTrue(sinceQuit, heldMs, [&] { return program->HasExited(); }) ? program->WaitForExit(0)
                                                                                          : -1;
}
}  // namespace

// The agent stopped (SIGSTOP) for longer than a start waits: a program
// started meanwhile shows a window within 5 s, and its main window once the
// agent goes on; a quit during a stop ends the process within 5 s, and a
// start after it is a program of its own that shows its window (it did
// hand its paths to the ending one and leave). The 5 s are the program's
// own: its main thread's hold clock, which leaves out its waits for a
// processor on a loaded machine.
TEST_F(TressoryLumeraProcessTest, AStoppedAgentHoldsNeitherTheStartNorTheQuit)
{
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    ProgramProcess started;
    ASSERT_TRUE(started.Start({}));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(FmHeldEventuallyTrue(FmHoldClock(started.Pid()), 5000,
                                     [&] { return ProgramWindowsShown(Display(), started.Pid()) > 0; }))
        << "no window 5 s into a start with the agent stopped; windows:" << WindowsOnScreen() << "\n"
        << WhatItDoes(started);
    // Longer than any wait of the start for the agent: the window stays.
    std::this_thread::sleep_until(begun + std::chrono::seconds(8));
    EXPECT_GT(ProgramWindowsShown(Display(), started.Pid()), 0u) << WindowsOnScreen();
    EXPECT_FALSE(started.HasExited()) << started.Output();
    mAgent.Signal(SIGCONT);
    ASSERT_TRUE(WaitForMainWindow(&started));

    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    EXPECT_EQ(QuitWithin(5000, &started), 0) << started.Output() << "\n" << WhatItDoes(started);

    ProgramProcess next;
    ASSERT_TRUE(next.Start({}));
    EXPECT_TRUE(FmHeldEventuallyTrue(FmHoldClock(next.Pid()), 5000,
                                     [&] { return ProgramWindowsShown(Display(), next.Pid()) > 0; }))
        << "no window of the start after the quit; windows:" << WindowsOnScreen() << "\n"
        << (next.HasExited() ? "it ended: " + next.Output() : "it runs; " + WhatItDoes(next));
    mAgent.Signal(SIGCONT);
    ASSERT_TRUE(WaitForMainWindow(&next));
    EXPECT_EQ(QuitWithin(30000, &next), 0) << next.Output();
}

// Every thread of the program runs at the program's own priority, from its
// start through its end: a thread of a lower one that is still there as the
// process ends may be its last thread, the one that gives the process's
// memory and files back, and its window goes only then. On a busy machine
// the turn of such a thread held the end for many seconds.
TEST_F(TressoryLumeraProcessTest, EveryThreadRunsAtTheProgramsOwnPriority)
{
    ProgramProcess program;
    ASSERT_TRUE(program.Start({}));
    const int own = ::getpriority(PRIO_PROCESS, 0);
    std::set<std::string> lower;
    const auto look = [&]
    {
        for (const auto& [name, nice] : FmThreadNiceValues(program.Pid()))
            if (nice > own)
                lower.insert(name + " nice " + std::to_string(nice));
    };
    ASSERT_TRUE(EventuallyTrue(
        [&]
        {
            look();
            return program.HasExited() || MainWindows(Display()) == 1;
        },
        60000));
    ASSERT_FALSE(program.HasExited()) << program.Output();
    // What the start leaves running in the background.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < settled)
    {
        look();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    program.Signal(SIGTERM);
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            look();
            return program.HasExited();
        },
        30000));
    EXPECT_TRUE(lower.empty()) << testing::PrintToString(lower);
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
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    ProgramProcess first;
    ASSERT_TRUE(first.Start({}));
    ASSERT_TRUE(EventuallyTrue([&] { return ProgramWindowsShown(Display(), first.Pid()) > 0; }, 30000))
        << WindowsOnScreen() << "\n" << WhatItDoes(first);
    EXPECT_EQ(QuitWithin(5000, &first), 0) << first.Output() << "\n" << WhatItDoes(first);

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

using Clock = std::chrono::steady_clock;

// A hand-over message is whole at its empty line.
bool IsWholeMessage(const std::string& text)
{
    return text == "\n" || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0);
}

// All of the text to the peer; false when it has gone (no SIGPIPE).
bool SendTo(int peer, const std::string& text)
{
    return ::send(peer, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Whether the peer still holds its end of the connection.
bool StillThere(int peer)
{
    pollfd ready{peer, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, 0) == 0 || (!(ready.revents & POLLHUP) && ::recv(peer, &byte, 1, MSG_PEEK) > 0);
}

// What the peer sends until it closes (or, with untilWhole, until the
// message is whole); nullopt when neither comes in time, on an error, or
// past a size no message reaches.
std::optional<std::string> ReadFrom(int peer, int timeoutMs, bool untilWhole)
{
    std::string text;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (peer >= 0 && text.size() < 65536 && !(untilWhole && IsWholeMessage(text)))
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{peer, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) != 1)
            return std::nullopt;
        const ssize_t got = ::read(peer, chunk, sizeof(chunk));
        // A reset ends the connection as a close does (a program that ended
        // with it unread).
        if (got <= 0)
            return (got == 0 || errno == ECONNRESET) && !untilWhole ? std::optional<std::string>(text)
                                                                     : std::nullopt;
        text.append(chunk, size_t(got));
    }
    return untilWhole && IsWholeMessage(text) ? std::optional<std::string>(text) : std::nullopt;
}

class ScopedFd
{
public:
    explicit ScopedFd(int fd = -1) : mFd(fd) {}
    ~ScopedFd() { Reset(); }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int Get() const { return mFd; }
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd;
};

// A stream socket bound (listening) or connected to the path.
int UnixSocketAt(const std::string& path, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr* named = reinterpret_cast<const sockaddr*>(&address);
    const bool made = listening ? ::bind(fd.Get(), named, sizeof(address)) == 0 && ::listen(fd.Get(), 8) == 0
                                : ::connect(fd.Get(), named, sizeof(address)) == 0;
    if (!made)
        return -1;
    return fd.Release();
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
        mListener.Reset(UnixSocketAt(mPath, true));
    }
    ~StandInProgram() { Close(); }
    bool Listening() const { return mListener.Get() >= 0; }
    const std::string& Path() const { return mPath; }

    // Whether a start connected in time; its connection waits unaccepted.
    bool WaitForStart(int timeoutMs)
    {
        pollfd ready{mListener.Get(), POLLIN, 0};
        return Listening() && ::poll(&ready, 1, timeoutMs) == 1;
    }
    // As a program's close does: the listener closed, its file removed, the
    // connections waiting unaccepted reset.
    void Close()
    {
        if (!Listening())
            return;
        mListener.Reset();
        ::unlink(mPath.c_str());
    }
    // The start's connection accepted and read to its end, as an older
    // program does, which answers nothing: what came; nullopt when the start
    // did not leave in time.
    std::optional<std::string> ReadUntilTheStartLeaves(int timeoutMs)
    {
        mPeer.Reset(::accept4(mListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        return ReadFrom(mPeer.Get(), timeoutMs, false);
    }

    struct SPassedOn
    {
        std::optional<std::string> message;
        std::optional<std::string> answer;  // to the program's close
        bool startWaited = false;  // for the answer or the close
        bool startLeft = false;
        Clock::duration leftAfterTheAnswer{};
    };
    // Between the start and the program listening at `program`: the start's
    // message passed on (then `sent` runs), the program's answer passed back
    // (its close unanswered as a close), and how soon after the answer the
    // start closed.
    SPassedOn PassOn(const std::string& program, int timeoutMs, const std::function<void()>& sent = {})
    {
        SPassedOn passed;
        mPeer.Reset(::accept4(mListener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        passed.message = ReadFrom(mPeer.Get(), timeoutMs, true);
        const ScopedFd to(UnixSocketAt(program, false));
        if (!passed.message || to.Get() < 0 || !SendTo(to.Get(), *passed.message))
            return passed;
        if (sent)
            sent();
        passed.answer = ReadFrom(to.Get(), timeoutMs, false);
        // A start whose bound passed before the answer or the close came (a
        // program whose turn came that late) has left as handed over.
        passed.startWaited = StillThere(mPeer.Get());
        if (passed.answer && passed.answer->empty())
            mPeer.Reset();
        if (!passed.answer || passed.answer->empty() || !passed.startWaited ||
            !SendTo(mPeer.Get(), *passed.answer))
            return passed;
        const Clock::time_point answered = Clock::now();
        passed.startLeft = ReadFrom(mPeer.Get(), timeoutMs, false).has_value();
        passed.leftAfterTheAnswer = Clock::now() - answered;
        return passed;
    }

private:
    std::string mPath;
    ScopedFd mListener;
    ScopedFd mPeer;
};

// The running program's socket moved aside and the test listening in its
// place, to go between each start and the program.
struct SGoBetween
{
    SGoBetween() : moved(::rename(HandOverSocketPath().c_str(), Aside().c_str()) == 0) {}
    ~SGoBetween() { ::unlink(Aside().c_str()); }
    static std::string Aside() { return HandOverSocketPath() + ".aside"; }
    bool Ready() const { return moved && between.Listening(); }

    // Whether the program came through its start-up in time: a reopen of
    // the test's own, sent straight to it, answered at once. Its window
    // shows before its window's thread is done starting: that thread goes on
    // to reload the libraries the agent rebuilt (a synced commit for each
    // setting it keeps) and to start the inspiration tab's web engine,
    // about a second on an idle machine, far longer on a loaded one, and
    // answers a start handed over meanwhile only after that; the start has
    // left at its own bound by then. A reopen answered late is sent again
    // (its own work, which follows its answer, is short).
    static bool ProgramStarted(int timeoutMs)
    {
        constexpr Clock::duration kAtOnce = std::chrono::seconds(1);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            const ScopedFd to(UnixSocketAt(Aside(), false));
            const Clock::time_point sent = Clock::now();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - sent);
            if (to.Get() < 0 || left.count() <= 0 || !SendTo(to.Get(), "\n"))
                return false;
            const std::optional<std::string> answer = ReadFrom(to.Get(), int(left.count()), false);
            // Closed unanswered, or no answer in time.
            if (!answer || answer->empty())
                return false;
            if (Clock::now() - sent < kAtOnce)
                return true;
        }
    }

    const bool moved;  // before the stand-in makes its socket
    StandInProgram between;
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
    const FmHoldClock sinceConnected(start.Pid());
    EXPECT_EQ(older.ReadUntilTheStartLeaves(10000), std::optional<std::string>(font + "\n\n")) << start.Output();
    EXPECT_LT(sinceConnected.ElapsedMs(), 5000);
    EXPECT_TRUE(FmHeldEventuallyTrue(sinceConnected, 10000, [&] { return start.HasExited(); }));
    EXPECT_EQ(start.WaitForExit(0), 0) << start.Output();
    EXPECT_EQ(ProgramWindowsShown(Display(), start.Pid()), 0u) << WindowsOnScreen();
    EXPECT_EQ(MainWindows(Display()), 0u) << WindowsOnScreen();
}

// A start handed to the running program leaves at the program's answer,
// with paths and without (the reopen event), and the program's window
// stays the one on screen. The test passes the message and the answer
// between the two, to time the start's leave from the answer: one that
// did not take it would wait its whole bound.
TEST_F(TressoryLumeraProcessTest, AStartHandedToTheRunningProgramLeavesAtItsAnswer)
{
    ProgramProcess running;
    ASSERT_TRUE(StartToMainWindow(running));
    SGoBetween go;
    ASSERT_TRUE(go.Ready()) << go.between.Path();
    ASSERT_TRUE(SGoBetween::ProgramStarted(60000)) << running.Output();
    const std::string font = FmTestMakeTempFolder("opened") + "/Missing.otf";
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, std::vector<std::string>{font}})
    {
        SCOPED_TRACE(words.empty() ? "the reopen event" : "a path");
        ProgramProcess start;
        ASSERT_TRUE(start.Start(words));
        ASSERT_TRUE(go.between.WaitForStart(30000)) << start.Output();
        const StandInProgram::SPassedOn passed = go.between.PassOn(SGoBetween::Aside(), 10000);
        EXPECT_EQ(passed.message, std::optional<std::string>(words.empty() ? "\n" : font + "\n\n"));
        ASSERT_TRUE(passed.answer && !passed.answer->empty()) << running.Output();
        if (passed.startWaited)
        {
            EXPECT_TRUE(passed.startLeft) << start.Output();
            EXPECT_LT(passed.leftAfterTheAnswer, std::chrono::milliseconds(1500));
        }
        EXPECT_EQ(start.WaitForExit(15000), 0) << start.Output();
        EXPECT_FALSE(running.HasExited()) << running.Output();
        EXPECT_EQ(MainWindowProcess(), running.Pid()) << WindowsOnScreen();
    }
    running.Signal(SIGTERM);
    EXPECT_EQ(running.WaitForExit(30000), 0) << running.Output();
}

// A start during a quit: the program, stopped, is asked to quit and sent a
// start's message, then goes on. It closes the start's connection
// unanswered, and the start shows its own window; the program had answered
// (the quit's turn came after the message's) and ended, and the user had
// no window. On a machine so loaded that the program's turn comes after the
// start's bound, the start has left as handed over.
TEST_F(TressoryLumeraProcessTest, AStartDuringAQuitShowsItsOwnWindow)
{
    ProgramProcess quitting;
    ASSERT_TRUE(StartToMainWindow(quitting));
    SGoBetween go;
    ASSERT_TRUE(go.Ready()) << go.between.Path();
    ASSERT_TRUE(SGoBetween::ProgramStarted(60000)) << quitting.Output();
    ProgramProcess start;
    ASSERT_TRUE(start.Start({}));
    ASSERT_TRUE(go.between.WaitForStart(30000)) << start.Output();
    ASSERT_TRUE(FmStopProcess(quitting.Pid()));
    quitting.Signal(SIGTERM);
    const StandInProgram::SPassedOn passed =
        go.between.PassOn(SGoBetween::Aside(), 10000, [&] { quitting.Signal(SIGCONT); });
    EXPECT_EQ(passed.answer, std::optional<std::string>("")) << quitting.Output();
    EXPECT_EQ(quitting.WaitForExit(10000), 0) << quitting.Output();
    if (!passed.startWaited)
    {
        // Its bound passed before the program's turn came (a loaded machine).
        EXPECT_EQ(start.WaitForExit(15000), 0) << start.Output();
        return;
    }
    ASSERT_TRUE(WaitForMainWindow(&start));
    EXPECT_EQ(MainWindowProcess(), start.Pid()) << WindowsOnScreen();
    start.Signal(SIGTERM);
    EXPECT_EQ(start.WaitForExit(30000), 0) << start.Output();
}

// A program's quit removes its socket, but not one a program started since
// made in its place (it did, and no later start found the program running).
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
        const size_t logged = ProgramLog().size();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
        // An end the limit cut short (on a loaded machine) leaves its own
        // socket, which the next start's socket replaces.
        const bool cutShort = ProgramLog().find("The program's end waited", logged) != std::string::npos;
        if (replaced || !cutShort)
        {
            EXPECT_EQ(InodeAt(path), replaced ? before : 0) << path << "\n" << Tail(ProgramLog());
        }
    }
}

namespace
{
// A figure of the process's status in KiB ("RssAnon:"); -1 when it cannot
// be read.
long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

// A connection to the hand-over socket that sends without blocking.
int SendingPeer()
{
    const int fd = UnixSocketAt(HandOverSocketPath(), false);
    if (fd >= 0)
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}
}  // namespace

// Peers of the user's that send without end, more of them than the
// program reads at once and each one anew when it is cut off, 256 MiB in
// all: the program's memory grows by a bounded part of what they sent (it
// grew by all of it), and a real start made while
// they hold their connections is still taken, its font added, whether its
// connection was read at once or waited behind theirs.
TEST_F(TressoryLumeraProcessTest, PeersThatSendWithoutEndHoldLittleAndHoldNoStartBack)
{
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));
    const fs::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(source))
        GTEST_SKIP() << "no DejaVu fonts";
    const std::string font = FmTestMakeTempFolder("opened") + "/DejaVuSansMono.ttf";
    fs::copy_file(source, font);

    constexpr size_t kPeers = 48;
    std::vector<std::unique_ptr<ScopedFd>> peers;
    for (size_t i = 0; i < kPeers; ++i)
        peers.push_back(std::make_unique<ScopedFd>(SendingPeer()));
    const std::string chunk(64 * 1024, 'x');
    size_t sent = 0;
    size_t cutOff = 0;
    // The program's own memory, not the pages of its libraries that the
    // reads bring in.
    const long before = StatusKiB(program.Pid(), "RssAnon:");
    ASSERT_GT(before, 0);
    long peak = before;
    // Far more than the program holds: sent in the time the program takes
    // to read it, a few seconds, half a minute on a loaded machine.
    constexpr size_t kFlood = size_t(256) << 20;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (sent < kFlood && Clock::now() < end)
    {
        bool moved = false;
        for (std::unique_ptr<ScopedFd>& peer : peers)
        {
            if (peer->Get() < 0)
                peer->Reset(SendingPeer());
            const ssize_t n = ::send(peer->Get(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n > 0)
            {
                sent += size_t(n);
                moved = true;
            }
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
            {
                ++cutOff;
                peer->Reset();
            }
        }
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        peak = std::max(peak, StatusKiB(program.Pid(), "RssAnon:"));
    }
    const std::string figures = "sent " + std::to_string(sent >> 20) + " MiB, " + std::to_string(cutOff) +
                                " peers cut off, peak grew by " + std::to_string((peak - before) >> 10) + " MiB";
    ASSERT_GE(sent, kFlood) << figures;
    EXPECT_GT(cutOff, 0u) << figures;
    // Several times what it holds of them at once (16 MiB, and 64 KiB a
    // connection), for the allocator's own share; half of what was sent.
    // The address sanitizer's allocator keeps what was freed for a while.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peak - before, 128L * 1024) << figures;
#endif

    // The peers hold their connections, sending no more.
    ProgramProcess start;
    ASSERT_TRUE(start.Start({font}));
    EXPECT_EQ(start.WaitForExit(15000), 0) << start.Output();
    std::string faces;
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            faces = TemporaryFaces();
            return faces.find(">DejaVuSansMono<") != std::string::npos;
        },
        40000))
        << faces << "\n"
        << Tail(ProgramLog());
    peers.clear();
    EXPECT_FALSE(program.HasExited()) << program.Output();
    EXPECT_EQ(MainWindows(Display()), 1u) << WindowsOnScreen();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
}

// A quit while the shared name's lock is held elsewhere (a program moving
// its socket there, as it were): the quit does not wait long for it and
// leaves the name as it is, since it cannot look and remove with no move
// between; a start after it, finding no program listening there, shows its
// own window.
TEST_F(TressoryLumeraProcessTest, AQuitWhileTheNameIsLockedLeavesItAndTheNextStartShowsItsWindow)
{
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));
    const std::string path = HandOverSocketPath();
    const ino_t socket = InodeAt(path);
    ASSERT_NE(socket, 0u);
    {
        const ScopedFd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(::flock(lock.Get(), LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
        EXPECT_EQ(QuitWithin(5000, &program), 0) << program.Output();
        EXPECT_EQ(InodeAt(path), socket);
    }
    ProgramProcess next;
    ASSERT_TRUE(StartToMainWindow(next));
    EXPECT_NE(InodeAt(path), socket);
    next.Signal(SIGTERM);
    EXPECT_EQ(next.WaitForExit(30000), 0) << next.Output();
}
