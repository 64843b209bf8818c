#pragma once

// What the test host's end-to-end tests share: whole files read and
// written, the real agent laid out as an installed prefix keeps it (beside
// both libraries, the dialog library with its scripted program), the
// agent's pid file and launch-info file, its start and stop, fontctl run
// to its end, and the test host run on a script or fed it a line at a time. Only
// the agents of the test's own home are ever stopped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "FmAgentTaskLog.h"
#include "FmProcessFiles.h"
#include "FmTestWait.h"
#include "SfTestFonts.h"

extern char** environ;

namespace TestHostAgentLayout
{
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0600)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The first group of pattern in text, empty when it does not match.
inline std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? std::string(match[1]) : std::string();
}

// An agent folder: the agent with its font-analysis helper, the interface
// library's framework, and the dialog library's framework with the scripted
// dialog program in the real one's place. The dialog program's script is
// <folder>/script (empty), its log of requests <folder>/requests.
inline std::string MakeAgentFolder()
{
    const std::string folder = FmTestMakeTempFolder("prefix");
    const std::string agent = FM_TYPEWARDEN_PATH;
    const std::string bin = agent.substr(0, agent.rfind('/'));
    const std::string command = "cp '" + agent + "' '" + folder + "/Typewarden' && cp '" + bin + "/Shapeforge' '" +
                                folder + "/Shapeforge' && cp -r '" + bin + "/CorvantaPluginInterface.framework' '" +
                                folder + "/' && mkdir -p '" + folder + "/PluginFiles' && cp -r '" + bin +
                                "/PluginFiles/CorvantaPlugins.framework' '" + folder + "/PluginFiles/' && cp '" +
                                FM_PLUGINS_SCRIPTED_UI_PATH + "' '" + folder +
                                "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI'";
    EXPECT_EQ(0, system(command.c_str()));
    WriteFile(folder + "/script", "");
    setenv("CPF_SCRIPTED_UI_SCRIPT", (folder + "/script").c_str(), 1);
    setenv("CPF_SCRIPTED_UI_LOG", (folder + "/requests").c_str(), 1);
    return folder;
}

inline std::string AgentPidFile()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return std::string(runtime != nullptr ? runtime : "") + "/corvanta/Typewarden.pid";
}

// The agent of the pid file, 0 when it names none.
inline pid_t AgentPid()
{
    const std::string text = ReadFile(AgentPidFile());
    const size_t at = text.find("typewarden.pid");
    return at == std::string::npos ? 0 : static_cast<pid_t>(atol(text.c_str() + text.find('=', at) + 1));
}

// The folder's agent started standalone, as the test's child, once its
// start-up sequence has ended; -1 when it did not start.
inline pid_t StartAgent(const std::string& folder)
{
    // The start-up sequence and the refresh of the active fonts after it
    // record the system's faces, and the changes they announce would come in
    // the middle of a test's conversation: the agent logs the tasks it
    // completes, and the test begins once both have ended.
    FmLogStandaloneAgentTasks();
    const std::vector<size_t> before = FmAgentStartTaskCounts();
    const std::string agent = folder + "/Typewarden";
    char* argv[] = {const_cast<char*>(agent.c_str()), const_cast<char*>("-standalone"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, agent.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    EXPECT_TRUE(EventuallyTrue([] { return access(AgentPidFile().c_str(), F_OK) == 0; }, 30000));
    const std::string notEnded = FmAgentStartTasksEnded(before);
    EXPECT_EQ(notEnded, "") << " did not end";
    return pid;
}

// Stops the agents the pid file names and waits for them to end; child is
// the test's own agent process, reaped here.
inline void StopAgent(pid_t child = -1)
{
    for (int round = 0; round < 3; ++round)
    {
        const pid_t pid = AgentPid();
        if (pid <= 0 || kill(pid, SIGTERM) != 0)
            break;
        EXPECT_TRUE(EventuallyTrue(
            [&] { return pid == child ? waitpid(child, nullptr, WNOHANG) == child : kill(pid, 0) != 0; }, 30000))
            << "agent " << pid << " still runs";
    }
    if (child > 0 && kill(child, SIGTERM) == 0)
    {
        EXPECT_TRUE(EventuallyTrue([&] { return waitpid(child, nullptr, WNOHANG) == child; }, 30000));
    }
}

// fontctl's standard output and error, run to its end.
inline std::string Fontctl(const std::string& arguments)
{
    FILE* out = popen(("'" FM_FONTCTL_PATH "' -standalone " + arguments + " 2>&1").c_str(), "r");
    if (out == nullptr)
        return std::string();
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), out)) > 0;)
        text.append(buffer, n);
    const int status = pclose(out);
    EXPECT_EQ(0, status) << "fontctl " << arguments << ": " << text;
    return text;
}

// A face of DejaVu's source file under names of its own (family, full name
// and PostScript name), which no font of the system has.
inline std::string MakeFace(const std::string& source, const std::string& postScriptName, const std::u32string& family,
                            const std::u32string& fullName)
{
    const std::string face = FmTestMakeTempFolder("face") + "/" + postScriptName + ".ttf";
    const std::u32string name(postScriptName.begin(), postScriptName.end());
    SfWriteFile(face, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + source),
                                      {{1, family}, {16, family}, {4, fullName}, {6, name}}));
    return face;
}

// Waits until the agent has taken in the system's fonts, which it does
// after it starts: faces added meanwhile would get their ids and family
// groups before or after the system's by chance.
inline bool WaitForSystemFonts()
{
    std::string last;
    return EventuallyTrue(
        [&]
        {
            const std::string count =
                Field(Fontctl("-getWorkgroups"), "System Fonts[^<]*</column>[^@]*?FontWorkgroup__fontCount\">(\\d+)<");
            const bool settled = !count.empty() && count != "0" && count == last;
            last = count;
            if (!settled)
                usleep(200000);
            return settled;
        },
        60000);
}

// A new library's id, empty when fontctl did not make it.
inline std::string CreateLibrary(const std::string& name)
{
    const std::string out = Fontctl("-createWorkgroup 'name=" + name + "'");
    const std::string id = Field(out, "WorkgroupId = ([0-9]+)\n");
    EXPECT_FALSE(id.empty()) << out;
    return id;
}

// The ids of the faces added to the library, in the order fontctl answers.
inline std::vector<std::string> AddFonts(const std::string& paths, const std::string& libraryID)
{
    const std::string out = Fontctl("-addFonts 'paths=" + paths + "' targetWorkgroupID=" + libraryID);
    std::vector<std::string> ids;
    const size_t added = out.find("<kv key=\"fontIDs\">");
    EXPECT_NE(std::string::npos, added) << out;
    if (added == std::string::npos)
        return ids;
    const std::string reply = out.substr(added, out.find("</kv>", added) - added);
    const std::regex integer("<integer>([0-9]+)</integer>");
    for (std::sregex_iterator it(reply.begin(), reply.end(), integer), end; it != end; ++it)
        ids.push_back((*it)[1]);
    return ids;
}

inline std::string LaunchInfoFile()
{
    const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/corvanta";
    mkdir(folder.c_str(), 0700);
    return folder + "/com.corvanta.Typewarden-LaunchInfo.conf";
}

// The host run on script; its transcript.
inline std::string RunHost(const std::string& script)
{
    const std::string folder = FmTestMakeTempFolder("host");
    WriteFile(folder + "/script", script);
    const std::string transcript = folder + "/transcript";
    const std::string command = "'" FM_TESTHOST_PATH "' < '" + folder + "/script' > '" + transcript + "' 2>&1";
    EXPECT_EQ(0, system(command.c_str()));
    return ReadFile(transcript);
}

// The host running while the test feeds its script a line at a time; its
// transcript (standard output and error) in a file of the test's own. The
// foreign host runs the same way, given its program and its library.
class HostSession
{
public:
    explicit HostSession(const std::string& program = FM_TESTHOST_PATH, const std::string& argument = std::string())
        : mTranscript(FmTestMakeTempFolder("host") + "/transcript")
    {
        int input[2];
        if (pipe(input) != 0)
            return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, input[0], 0);
        posix_spawn_file_actions_addclose(&files, input[1]);
        posix_spawn_file_actions_addopen(&files, 1, mTranscript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        std::string path = program;
        std::string word = argument;
        char* argv[] = {path.data(), word.empty() ? nullptr : word.data(), nullptr};
        // Tests stop the host: a group of its own (FmOwnGroupSpawnAttributes).
        const FmOwnGroupSpawnAttributes group;
        if (posix_spawn(&mPid, path.c_str(), &files, group.Get(), argv, environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&files);
        close(input[0]);
        mInput = input[1];
    }
    ~HostSession() { (void)Finish(); }

    bool Started() const { return mPid > 0; }
    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(static_cast<ssize_t>(text.size()), write(mInput, text.data(), text.size())) << line;
    }
    // Whether the transcript comes to hold text within timeoutMs, on a line
    // the host has written to its end: a read can find the first part of a
    // line whose write has not yet copied the rest, as a line that crosses
    // a page of the file is copied page by page.
    bool WaitFor(const std::string& text, long long timeoutMs = 60000) const
    {
        return EventuallyTrue(
            [&]
            {
                const std::string transcript = Transcript();
                const size_t at = transcript.find(text);
                return at != std::string::npos && transcript.find('\n', at) != std::string::npos;
            },
            timeoutMs);
    }
    std::string Transcript() const { return ReadFile(mTranscript); }
    // Sends the host a signal; SIGKILL also reaps it, as a host that crashed.
    void Signal(int signal)
    {
        if (mPid <= 0)
            return;
        kill(mPid, signal);
        if (signal == SIGKILL)
        {
            (void)waitpid(mPid, nullptr, 0);
            mPid = -1;
            close(mInput);
            mInput = -1;
        }
    }
    // Ends the script; the whole transcript once the host has ended.
    std::string Finish()
    {
        if (mInput >= 0)
        {
            Send("quit");
            close(mInput);
            mInput = -1;
        }
        if (mPid > 0)
        {
            int status = 0;
            EXPECT_EQ(mPid, waitpid(mPid, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Transcript();
            mPid = -1;
        }
        return Transcript();
    }

private:
    std::string mTranscript;
    pid_t mPid = -1;
    int mInput = -1;
};
}  // namespace TestHostAgentLayout
