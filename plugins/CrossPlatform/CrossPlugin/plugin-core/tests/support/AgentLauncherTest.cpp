// Finding the running agent through its pid file, launching it from the
// launch-info file, and the small helpers beside them.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AgentLauncher.h"
#include "CPFDialogChannel.h"
#include "CoreErrorCodes.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "PluginCoreAgentFixtures.h"
#include "PluginCoreTestSupport.h"
#include "PlatformStringUtils.h"

// The pid and launch-info files a test writes go with it: later tests of
// the same process must not find an agent to launch.
class AgentLauncher : public testing::Test
{
protected:
    // Clearing beforehand as well keeps files left by other tests of the process from being found
    // by the first test here.
    void SetUp() override { ForgetAgent(); }
    void TearDown() override { ForgetAgent(); }
};

namespace
{
// The folder with its symbolic links resolved and a slash at the end, or an empty string when it
// cannot be resolved. Paths read from /proc are resolved too, so a temporary folder reached
// through a link would otherwise compare unequal.
std::string RealFolder(const std::string& folder)
{
    char real[4096];
    return realpath(folder.c_str(), real) != nullptr ? std::string(real) + "/" : std::string();
}
}  // namespace

TEST_F(AgentLauncher, TheRunningAgentsFolderComesFromItsCheckedPidFile)
{
    const std::string folder = FmTestMakeTempFolder("agent");
    FakeRunningAgent agent(folder);
    ASSERT_EQ(agent.Exe(), agent.ReadLink());
    // The start time goes into the pid file beside the id, because the kernel reuses ids and the
    // number alone does not name one process.
    const std::string start = ProcessStartTimeOf(agent.Pid());

    std::string found = "unchanged";
    WritePidFile(agent.Pid(), start, agent.Exe());
    ASSERT_EQ(0u, GetPathToRunningProcessExe("Typewarden", found));
    // The answer is the folder with its closing slash, not the path of the program.
    EXPECT_EQ(RealFolder(folder), found);

    // A real copy of the program, so its line in the table is refused for not being what the
    // process runs, not for naming a file that does not exist.
    const std::string other = FmTestMakeTempFolder("other") + "/Typewarden";
    system(("cp /bin/sleep '" + other + "'").c_str());
    // Each row spoils one thing in a pid file that is otherwise right. The start time is text, so
    // adding "1" turns, say, 5000 into 50001; mode 0622 lets the group and others write.
    const struct
    {
        const char* name;
        std::string startTime;
        std::string exe;
        mode_t mode;
    } refused[] = {
        {"another start time (a reused id)", start + "1", agent.Exe(), 0600},
        {"another executable", start, other, 0600},
        {"a pid file others may write", start, agent.Exe(), 0622},
    };
    for (const auto& c : refused)
    {
        WritePidFile(agent.Pid(), c.startTime, c.exe, c.mode);
        // Set again for each row, since a refusal must leave the caller's string as it was.
        found = "unchanged";
        EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found)) << c.name;
        EXPECT_EQ("unchanged", found) << c.name;
    }

    // Stale: the process is gone.
    WritePidFile(agent.Pid(), start, agent.Exe());
    // The pid file was right when written, and only the process goes away. The file alone must not
    // be enough for an answer.
    agent.Stop();
    found = "unchanged";
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
    EXPECT_EQ("unchanged", found);
    // With no pid file at all the error is the same as for a stale one.
    unlink((RuntimeFolder() + "/Typewarden.pid").c_str());
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
}

TEST_F(AgentLauncher, APidFileNamingAnotherUsersProcessIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process of another user";
    // The other user must reach the program: a folder outside the 0700 sandbox.
    char folder[] = "/tmp/plugincore-nobody-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    // mkdtemp makes the folder with mode 0700, which would keep user 65534 from reaching the
    // program inside.
    chmod(folder, 0755);
    {
        FakeRunningAgent agent(folder, 65534, true);
        ASSERT_EQ(agent.Exe(), agent.ReadLink());
        // Start time and executable are both right here, which leaves the owner of the process as
        // the only ground for refusal.
        WritePidFile(agent.Pid(), ProcessStartTimeOf(agent.Pid()), agent.Exe());
        std::string found = "unchanged";
        EXPECT_EQ(CoreErrorCodes::kUnknownError, GetPathToRunningProcessExe("Typewarden", found));
        EXPECT_EQ("unchanged", found);
    }
    system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST_F(AgentLauncher, LaunchesTheProgramOfTheLaunchInfoFileWithItsOneArgument)
{
    // The recording program writes the number of its arguments, then the argument, then a last
    // word. "-client server" must still count as 1: the blank in it does not split it in two.
    const struct
    {
        const char* args;
        std::string recorded;
    } cases[] = {
        {"-standalone", "1\n-standalone\nleader\n"},
        {"-client server", "1\n-client server\nleader\n"},
    };
    for (const auto& c : cases)
    {
        const std::string folder = FmTestMakeTempFolder("launch");
        WriteLaunchInfo(WriteRecordingAgent(folder), c.args);
        std::string launchedFrom;
        ASSERT_EQ(0, FindAndLaunchTypewarden(&launchedFrom)) << c.args;
        // Unlike the folder of a running agent, this one is compared as the launch-info file
        // spells it, with no links resolved.
        EXPECT_EQ(folder + "/", launchedFrom);
        const std::string record = folder + "/launched";
        // The launch does not wait for the program to do its work, so the record may appear only
        // after the call has returned.
        ASSERT_TRUE(EventuallyTrue([&] { return access(record.c_str(), F_OK) == 0; })) << c.args;
        EXPECT_EQ(c.recorded, ReadWholeFile(record)) << c.args;
    }
}

namespace
{
// The processes whose executable is program, by /proc.
std::vector<pid_t> ProcessesOf(const std::string& program)
{
    // The caller must pass a resolved path, as it is compared byte for byte with the target of
    // each exe link. Processes that end during the walk, or whose link may not be read, are left
    // out.
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    // When /proc cannot be opened the entry is null at once and the result is empty.
    while (dirent* entry = proc != nullptr ? readdir(proc) : nullptr)
    {
        // atoi gives 0 for names that are not numbers, such as "self" or "meminfo", and the test
        // for pid > 0 drops them.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        // readlink writes no terminator. The buffer starts as zeros and one byte is held back, so
        // the text is always ended.
        char exe[4096] = {};
        if (pid > 0 && readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof(exe) - 1) > 0 &&
            program == exe)
            pids.push_back(pid);
    }
    if (proc != nullptr)
        closedir(proc);
    return pids;
}

// What each of the process's descriptors names, by number.
std::map<int, std::string> DescriptorsOf(pid_t pid)
{
    // Empty when the process is gone or its folder cannot be read, which looks the same as holding
    // nothing. The caller therefore compares with the full expected map and not with an empty one.
    std::map<int, std::string> open;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    while (dirent* entry = fds != nullptr ? readdir(fds) : nullptr)
    {
        char target[4096] = {};
        // Skips "." and "..", which atoi would otherwise turn into descriptor 0. A descriptor
        // closed during the walk fails in readlink and is left out.
        if (entry->d_name[0] != '.' &&
            readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target) - 1) >= 0)
            open[std::atoi(entry->d_name)] = target;
    }
    if (fds != nullptr)
        closedir(fds);
    return open;
}
}  // namespace

// A host hands its plug-in the pipes it talks through without close-on-exec
// (GIMP does): an agent holding one would keep the host waiting on a
// plug-in that has ended, for as long as the agent runs.
TEST_F(AgentLauncher, TheStartedAgentHoldsNoneOfTheHostsDescriptors)
{
    // Resolved, because ProcessesOf compares with what /proc shows.
    const std::string folder = RealFolder(FmTestMakeTempFolder("descriptors"));
    const std::string program = folder + "Typewarden";
    // A copy of a real binary and not a script: for a script the exe link would name the
    // interpreter, and ProcessesOf would not find it.
    ASSERT_EQ(0, system(("cp /bin/sleep '" + program + "'").c_str()));
    WriteLaunchInfo(program, "60");
    // Neither the pipe nor the file below is opened with close-on-exec, so a plain fork and exec
    // would pass all three on to the agent.
    int host[2];
    ASSERT_EQ(0, pipe(host));
    const int file = open("/dev/zero", O_RDONLY);
    ASSERT_GE(file, 0);
    // All three descriptors have to be open during this call. They are closed before the result is
    // asserted, so a failed launch does not leave them open for later tests.
    const int launched = FindAndLaunchTypewarden(nullptr);
    close(host[0]);
    close(host[1]);
    close(file);
    ASSERT_EQ(0, launched);
    std::vector<pid_t> agents;
    // The lambda also fills agents, so front() is valid from here on. A child that has forked but
    // not yet executed the program still shows the test's own executable and is not counted.
    ASSERT_TRUE(EventuallyTrue([&] { return (agents = ProcessesOf(program)).size() == 1; }));
    // Read once the stand-in sleeps: its own start (the C library reading
    // its locale) holds files of its own for a moment.
    EXPECT_TRUE(EventuallyTrue(
        [&] { return FmReadProcessFile(agents.front(), "wchan").find("nanosleep") != std::string::npos; }))
        << "the stand-in agent never slept";
    // Read while the agent is alive, since a killed process has no descriptors left to list.
    const std::map<int, std::string> held = DescriptorsOf(agents.front());
    kill(agents.front(), SIGKILL);
    // The whole map is compared, so one descriptor too many fails the test, and so does a standard
    // stream that still leads to the host's.
    EXPECT_EQ(held, (std::map<int, std::string>{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}}));
    // Signal 0 still succeeds on a zombie, so the call fails only once the ended agent has been
    // reaped.
    EXPECT_TRUE(EventuallyTrue([&] { return kill(agents.front(), 0) != 0; })) << "the agent that ended is reaped";
}

TEST_F(AgentLauncher, StartsNothingFromAnUntrustedOrUselessLaunchInfoFile)
{
    const std::string folder = FmTestMakeTempFolder("refuse");
    const std::string program = WriteRecordingAgent(folder);
    // Apart from the one that names no existing program, the rows use a program that could run.
    // The two modes each add one write bit, 0602 for others and 0620 for the group, and that alone
    // must stop the launch.
    const struct
    {
        const char* name;
        std::string program;
        mode_t mode;
        bool write;
    } cases[] = {
        {"writable by others", program, 0602, true},
        {"writable by the group", program, 0620, true},
        {"program missing", folder + "/NoSuchProgram", 0600, true},
        {"no file", program, 0600, false},
    };
    for (const auto& c : cases)
    {
        // Removed before every case, so that no row meets the file of the row before and the last
        // one really has none.
        unlink(LaunchInfoFile().c_str());
        if (c.write)
            WriteLaunchInfo(c.program, "-standalone", c.mode);
        std::string launchedFrom = "unchanged";
        // Declared inside the loop, so each row is checked against a capture of its own.
        ScopedTraceCapture trace;
        EXPECT_EQ(-1, FindAndLaunchTypewarden(&launchedFrom)) << c.name;
        EXPECT_EQ("unchanged", launchedFrom) << c.name;
        EXPECT_TRUE(trace.Contains("Could not launch Typewarden")) << c.name;
        EXPECT_TRUE(trace.Contains("FindAndLaunchTypewarden returning -1")) << c.name;
        // The two sides must be equal: the message about the file appears when there is none, and
        // must not appear for a file that exists but is refused.
        EXPECT_EQ(!c.write, trace.Contains("Could not find Typewarden-LaunchInfo.conf")) << c.name;
    }
    // Refused before anything was spawned: no program ever ran.
    EXPECT_NE(0, access((folder + "/launched").c_str(), F_OK));
}

TEST_F(AgentLauncher, ValueAtEndOfLine)
{
    // The first equals sign divides the line, so "key=a=b" gives "a=b". The value ends before a
    // carriage return or line feed and keeps its leading blank. An equals sign after the end of
    // the line does not count, and "key=" is found with an empty value, unlike a line that has
    // none.
    const struct
    {
        const char* line;
        bool found;
        const char* value;
    } cases[] = {
        {"key = value", true, " value"},
        {"key=value\r\nnext=line", true, "value"},
        {"key=value\nnext", true, "value"},
        {"key=a=b", true, "a=b"},
        {"key=", true, ""},
        {"no equals here", false, "unchanged"},
        {"key\r=value", false, "unchanged"},
        {"key\n=value", false, "unchanged"},
    };
    for (const auto& c : cases)
    {
        std::string value = "unchanged";
        EXPECT_EQ(c.found, GetValueAtEndOfThisLine(c.line, value)) << c.line;
        EXPECT_EQ(c.value, value) << c.line;
    }
    std::string value;
    // A null line is answered with false, like a line without a value.
    EXPECT_FALSE(GetValueAtEndOfThisLine(nullptr, value));
}

TEST_F(AgentLauncher, ConfiguredPathReadsTheFirstMatchingLineOfTheUsersLibrary)
{
    std::string library;
    GetUsersAppDataDirectory(library);
    // The folder comes back without a slash at the end. The variable has to be set for this test,
    // as a std::string cannot be built from null.
    EXPECT_EQ(std::string(getenv("XDG_DATA_HOME")), library);
    system(("mkdir -p '" + library + "/Corvanta'").c_str());
    // The key stands on two lines, and the first, "/first", wins. fonts.bare is there but has no
    // equals sign, which counts as an error just as a missing file does.
    WriteWholeFile(library + "/Corvanta/paths.conf", "other=1\nfonts.path=/first\nfonts.path=/second\nfonts.bare\n");
    std::string value;
    EXPECT_EQ(0u, GetConfiguredPath("Corvanta", "paths.conf", "fonts.path", value));
    EXPECT_EQ("/first", value);
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetConfiguredPath("Corvanta", "paths.conf", "fonts.bare", value));
    EXPECT_EQ(CoreErrorCodes::kUnknownError, GetConfiguredPath("Corvanta", "missing.conf", "x", value));
}

TEST_F(AgentLauncher, VersionResourceOfABundleFolder)
{
    const std::string folder = FmTestMakeTempFolder("version") + "/Plugin.bundle";
    system(("mkdir -p '" + folder + "'").c_str());
    WriteWholeFile(folder + "/Info.plist",
                   "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>7.1.2</string>"
                   "<key>InternalName</key><string>InDesign</string></dict></plist>");
    // Five bytes hold four characters and the terminator, so "7.1.2" is cut to "7.1." and the call
    // still succeeds.
    char buffer[5] = "XXXX";
    EXPECT_TRUE(ReadVersionResource(folder.c_str(), sizeof(buffer), buffer));
    EXPECT_STREQ("7.1.", buffer);
    char name[32] = "kept";
    // A key that is not in the file is no failure: the call returns true and leaves the buffer
    // alone. A caller must fill the buffer beforehand to notice it.
    EXPECT_TRUE(ReadFieldFromVersionResource(folder.c_str(), "NoSuchKey", sizeof(name), name));
    EXPECT_STREQ("kept", name);
    EXPECT_TRUE(ReadFieldFromVersionResource(folder.c_str(), "InternalName", sizeof(name), name));
    EXPECT_STREQ("InDesign", name);
    // Only here, where the bundle folder itself does not exist, is the answer false.
    EXPECT_FALSE(ReadVersionResource((folder + "/missing").c_str(), sizeof(name), name));
}

TEST_F(AgentLauncher, ProcessQuestionsOfLinux)
{
    // The test program's own command name, cut to 15 bytes by the kernel.
    const std::string comm = ReadWholeFile("/proc/self/comm");
    ASSERT_FALSE(comm.empty());
    // The kernel ends comm with a line feed, which is dropped before the name is looked up.
    EXPECT_TRUE(appIsRunning(comm.substr(0, comm.size() - 1).c_str()));
    EXPECT_FALSE(appIsRunning("NoSuchProcess42"));
    EXPECT_FALSE(appIsRunning(nullptr));
    int32_t pid = 1234;
    // An application identifier finds no process here, and the caller's number must stay 1234.
    EXPECT_EQ(kProcessNotFound, GetProcessID(CFSTR("com.apple.dock"), pid));
    EXPECT_EQ(1234, pid);
    EXPECT_EQ(0, SetFrontApplication(1));
}

namespace
{
// The scripted dialog program as the core's dialog program, answering from a
// script of the test's own; the requests it got, read back as dictionaries.
class ScriptedDialogs
{
public:
    // Both paths go into the environment before any dialog is shown, because the dialog program is
    // a process of its own and inherits them when it starts.
    ScriptedDialogs() : mFolder(FmTestMakeTempFolder("dialogs"))
    {
        setenv("CPF_SCRIPTED_UI_SCRIPT", (mFolder + "/script").c_str(), 1);
        setenv("CPF_SCRIPTED_UI_LOG", (mFolder + "/requests").c_str(), 1);
        SetDialogProgramPath(FM_PLUGINS_SCRIPTED_UI_PATH);
    }
    ~ScriptedDialogs()
    {
        // The program path and the two variables belong to the whole process, so they are undone
        // here and do not reach later tests.
        SetDialogProgramPath("");
        unsetenv("CPF_SCRIPTED_UI_SCRIPT");
        unsetenv("CPF_SCRIPTED_UI_LOG");
    }
    // Sets the answer for the next dialog. The old request log is removed too, so Requests()
    // afterwards returns only what was sent since this call.
    void Script(const std::string& line)
    {
        WriteWholeFile(mFolder + "/script", line + "\n");
        unlink((mFolder + "/requests").c_str());
    }
    // A script line answering with a dictionary of these keys and values.
    std::string AnswerWith(const std::string& dialog, const std::string& body)
    {
        // Numbered because a table of cases builds all its answers before the first is used. A
        // single file name would leave every row with the last answer.
        const std::string file = mFolder + "/answer" + std::to_string(++mAnswers) + ".plist";
        WriteWholeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
                                 "</dict></plist>\n");
        return dialog + " answer " + file;
    }
    // The requests in the order sent (the caller releases them).
    std::vector<CFDictionaryRef> Requests() const
    {
        // The log is a run of frames with line feeds between them. DecodeFrame takes one frame off
        // the front of the text at a time, so the line feeds are dropped before the first frame
        // and again after each. The loop ends at the first piece that does not decode.
        std::string log = ReadWholeFile(mFolder + "/requests");
        std::vector<CFDictionaryRef> requests;
        CFDictionaryRef request = nullptr;
        while (!log.empty() && log.front() == '\n')
            log.erase(0, 1);
        while (!log.empty() && CPF::DecodeFrame(log, request))
        {
            if (request != nullptr)
                requests.push_back(request);
            while (!log.empty() && log.front() == '\n')
                log.erase(0, 1);
        }
        return requests;
    }

private:
    std::string mFolder;
    int mAnswers = 0;
};

std::string TextOf(CFDictionaryRef dictionary, CFStringRef key)
{
    const void* value = dictionary != nullptr ? CFDictionaryGetValue(dictionary, key) : nullptr;
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? GetStdString(static_cast<CFStringRef>(value))
                                                                         : std::string("<none>");
}

void Release(std::vector<CFDictionaryRef>& requests)
{
    for (CFDictionaryRef request : requests)
        CFRelease(request);
    // Cleared, so the vector keeps no pointers to released dictionaries.
    requests.clear();
}
}  // namespace

TEST_F(AgentLauncher, TheSavePanelAnswersOnlyAFolderTheUserSaved)
{
    ScriptedDialogs dialogs;
    // Result 0 needs both button 1 and a path; either one alone gives -1 and leaves the caller's
    // path unchanged. The suggested name puts "Report" in place of %@ or %s. "100% fonts" must
    // come through as it is, although printf would read its "% f" as a number to print.
    const struct
    {
        const char* name;
        std::string script;
        const char* format;
        const char* shownName;
        int32_t result;
        const char* path;  // after the call
    } cases[] = {
        {"saved",
         dialogs.AnswerWith("SaveFolder",
                            "<key>Button</key><integer>1</integer>"
                            "<key>Path</key><string>/collected/Report's fonts</string>"),
         "%@'s fonts", "Report's fonts", 0, "/collected/Report's fonts"},
        {"saved, a C-style format",
         dialogs.AnswerWith("SaveFolder",
                            "<key>Button</key><integer>1</integer>"
                            "<key>Path</key><string>/f</string>"),
         "Fonts of %s", "Fonts of Report", 0, "/f"},
        {"a format without an argument", "SaveFolder button 0", "100% fonts", "100% fonts", -1, "unchanged"},
        {"cancelled", "SaveFolder button 0", "%@'s fonts", "Report's fonts", -1, "unchanged"},
        {"saved without a path", "SaveFolder button 1", "%@'s fonts", "Report's fonts", -1, "unchanged"},
        {"a path, not saved",
         dialogs.AnswerWith("SaveFolder",
                            "<key>Button</key><integer>0</integer>"
                            "<key>Path</key><string>/f</string>"),
         "%@'s fonts", "Report's fonts", -1, "unchanged"},
        {"no answer", "SaveFolder silent", "%@'s fonts", "Report's fonts", -1, "unchanged"},
        {"the program dies", "SaveFolder kill", "%@'s fonts", "Report's fonts", -1, "unchanged"},
    };
    for (const auto& c : cases)
    {
        dialogs.Script(c.script);
        std::string path = "unchanged";
        CFStringRef format = CFStringCreateWithCString(nullptr, c.format, kCFStringEncodingUTF8);
        EXPECT_EQ(c.result, ShowSaveFolderDialog("Report", path, CFSTR("Collect Fonts"),
                                                 CFSTR("Enter name of new folder."), format))
            << c.name;
        CFRelease(format);
        EXPECT_EQ(c.path, path) << c.name;
        // One request is expected in every case, also when the program dies or stays silent: the
        // question is not put a second time.
        std::vector<CFDictionaryRef> requests = dialogs.Requests();
        ASSERT_EQ(1u, requests.size()) << c.name;
        EXPECT_EQ("SaveFolder", TextOf(requests[0], CFSTR("Dialog"))) << c.name;
        EXPECT_EQ("Collect Fonts", TextOf(requests[0], CFSTR("Title"))) << c.name;
        EXPECT_EQ("Enter name of new folder.", TextOf(requests[0], CFSTR("Message"))) << c.name;
        EXPECT_EQ(c.shownName, TextOf(requests[0], CFSTR("Name"))) << c.name;
        Release(requests);
    }
}

TEST_F(AgentLauncher, ThePlainAlertShowsItsTextUnchangedWithOneOKButton)
{
    ScriptedDialogs dialogs;
    // Holds format marks and XML characters together. It would come out changed if it were used as
    // a format or written to the request without escaping.
    const char* const text = "100% of %@ <fonts> & %s";
    // Button 0 is the alert's single button. All three scripts must give 1, so a caller cannot
    // tell a click from a program that never answered.
    for (const char* script : {"MessageBox button 0", "MessageBox silent", "MessageBox kill"})
    {
        dialogs.Script(script);
        CFStringRef message = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        EXPECT_EQ(1, ShowMessage(message)) << script;
        CFRelease(message);
        std::vector<CFDictionaryRef> requests = dialogs.Requests();
        ASSERT_EQ(1u, requests.size()) << script;
        EXPECT_EQ("MessageBox", TextOf(requests[0], CFSTR("Dialog")));
        EXPECT_EQ("", TextOf(requests[0], CFSTR("Header")));
        EXPECT_EQ(text, TextOf(requests[0], CFSTR("Description")));
        auto buttons = static_cast<CFArrayRef>(CFDictionaryGetValue(requests[0], CFSTR("Buttons")));
        // Asserted before the count, as CFArrayGetCount may not be given null.
        ASSERT_NE(nullptr, buttons);
        ASSERT_EQ(1, CFArrayGetCount(buttons));
        EXPECT_EQ("OK", GetStdString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(buttons, 0))));
        Release(requests);
    }
}

TEST_F(AgentLauncher, WithoutADialogProgramTheDialogsAnswerTheirFallbacksAndSayWhy)
{
    ScriptedDialogs dialogs;
    dialogs.Script("SaveFolder button 1");
    SetDialogProgramPath("");
    ScopedTraceCapture trace("dialogs.log");
    std::string path = "unchanged";
    EXPECT_EQ(-1, ShowSaveFolderDialog("Report", path, CFSTR("T"), CFSTR("M"), CFSTR("%@")));
    EXPECT_EQ("unchanged", path);
    EXPECT_EQ(1, ShowMessage(CFSTR("text")));
    // No request was logged, so the fallback answers came without the scripted program being
    // asked.
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_TRUE(trace.Contains("ShowSaveFolderDialog: no dialog program, the dialog library was not found"))
        << trace.Text();
    EXPECT_TRUE(trace.Contains("ShowMessage: no dialog program, the dialog library was not found")) << trace.Text();

    // A program that cannot be started is a program that gave no answer.
    SetDialogProgramPath("/nonexistent/CorvantaPluginsUI");
    EXPECT_EQ(-1, ShowSaveFolderDialog("Report", path, CFSTR("T"), CFSTR("M"), CFSTR("%@")));
    EXPECT_EQ("unchanged", path);
    EXPECT_TRUE(
        trace.Contains("ShowSaveFolderDialog: the dialog program '/nonexistent/CorvantaPluginsUI' gave no answer"))
        << trace.Text();
}
