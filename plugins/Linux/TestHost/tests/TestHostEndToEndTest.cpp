// The test host end to end: CorvantaTestHost opens its adapter, whose
// plug-in core finds the interface library beside the agent it launches
// from the launch-info file (the real Typewarden, in the test's own home),
// binds it and starts up; an untrusted launch-info file starts nothing; an
// activation the host's script asks for reaches the host's own fontconfig
// view and comes back as the agent's notification; an agent killed is
// noticed by the core's next check, once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "SfTestFonts.h"

extern char** environ;

namespace
{
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const std::string& path, const std::string& text, mode_t mode = 0600)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), mode);
}

std::string Folder(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// An agent folder as an installed prefix lays it out: the agent with its
// font-analysis helper, the interface library's framework, and the dialog
// library's framework with the scripted dialog program in the real one's
// place.
std::string MakeAgentFolder()
{
    const std::string folder = FmTestMakeTempFolder("prefix");
    const std::string bin = Folder(FM_TYPEWARDEN_PATH);
    const std::string command = "cp '" FM_TYPEWARDEN_PATH "' '" + folder + "/Typewarden' && cp '" + bin +
                                "/Shapeforge' '" + folder + "/Shapeforge' && cp -r '" + bin +
                                "/CorvantaPluginInterface.framework' '" + folder + "/' && mkdir -p '" + folder +
                                "/PluginFiles' && cp -r '" + bin + "/PluginFiles/CorvantaPlugins.framework' '" +
                                folder + "/PluginFiles/' && cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + folder +
                                "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI'";
    EXPECT_EQ(0, system(command.c_str()));
    Write(folder + "/script", "");
    setenv("CPF_SCRIPTED_UI_SCRIPT", (folder + "/script").c_str(), 1);
    setenv("CPF_SCRIPTED_UI_LOG", (folder + "/requests").c_str(), 1);
    return folder;
}

std::string LaunchInfoFile()
{
    const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/corvanta";
    mkdir(folder.c_str(), 0700);
    return folder + "/com.corvanta.Typewarden-LaunchInfo.conf";
}

std::string PidFile()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return std::string(runtime != nullptr ? runtime : "") + "/corvanta/Typewarden.pid";
}

// The host run on script; its transcript.
std::string RunHost(const std::string& script)
{
    const std::string folder = FmTestMakeTempFolder("host");
    Write(folder + "/script", script);
    const std::string transcript = folder + "/transcript";
    const std::string command = "'" FM_TESTHOST_PATH "' < '" + folder + "/script' > '" + transcript + "' 2>&1";
    EXPECT_EQ(0, system(command.c_str()));
    return Read(transcript);
}

// The host running while the test feeds its script a line at a time; its
// transcript (standard output and error) in a file of the test's own.
class HostSession
{
public:
    HostSession() : mTranscript(FmTestMakeTempFolder("host") + "/transcript")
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
        char program[] = FM_TESTHOST_PATH;
        char* argv[] = {program, nullptr};
        if (posix_spawn(&mPid, program, &files, nullptr, argv, environ) != 0)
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
    // Whether the transcript comes to hold text within timeoutMs.
    bool WaitFor(const std::string& text, long long timeoutMs = 60000) const
    {
        return EventuallyTrue([&] { return Transcript().find(text) != std::string::npos; }, timeoutMs);
    }
    std::string Transcript() const { return Read(mTranscript); }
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

// fontctl's standard output and error, run to its end; empty when it failed.
std::string Fontctl(const std::string& arguments)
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

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Stops the agents the pid file names, and waits for them to end; child is
// the test's own agent process, reaped here.
void StopAgent(pid_t child = -1)
{
    for (int round = 0; round < 3; ++round)
    {
        const std::string text = Read(PidFile());
        const size_t at = text.find("typewarden.pid");
        if (at == std::string::npos)
            return;
        const pid_t pid = static_cast<pid_t>(atol(text.c_str() + text.find('=', at) + 1));
        if (pid <= 0 || kill(pid, SIGTERM) != 0)
            return;
        EXPECT_TRUE(EventuallyTrue(
            [&] { return pid == child ? waitpid(child, nullptr, WNOHANG) == child : kill(pid, 0) != 0; }, 30000))
            << "agent " << pid << " still runs";
    }
}
}  // namespace

TEST(TestHostEndToEnd, TheLoaderStartsTheAgentFromTheLaunchInfoFileAndBindsAllNames)
{
    const std::string folder = MakeAgentFolder();
    Write(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
    const std::string transcript = RunHost("wait 500\nidle\nquit\n");
    StopAgent();
    EXPECT_NE(std::string::npos, transcript.find("host: loaded plug-in CorvantaTestHostAdapter.plugin")) << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: interface library: loaded=1 path=" + folder +
                                                 "/CorvantaPluginInterface.framework"))
        << transcript;
    EXPECT_NE(std::string::npos, transcript.find(" missing=0")) << transcript;
    EXPECT_NE(std::string::npos,
              transcript.find("result CorvantaTestHostAdapter.plugin TestHostPluginMain(Startup) = 0"))
        << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: Shutdown() = -1")) << transcript;
    EXPECT_NE(std::string::npos, transcript.find("host: done")) << transcript;
}

TEST(TestHostEndToEnd, StartsUpWithServicesOnBesideARunningAgent)
{
    const std::string folder = MakeAgentFolder();
    const std::string agent = folder + "/Typewarden";
    const std::string mode = "-standalone";
    char* argv[] = {const_cast<char*>(agent.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, agent.c_str(), nullptr, nullptr, argv, environ));
    ASSERT_TRUE(EventuallyTrue([] { return access(PidFile().c_str(), F_OK) == 0; }, 30000));
    const std::string transcript = RunHost("wait 200\nidle\nquit\n");
    StopAgent(pid);
    EXPECT_NE(std::string::npos, transcript.find(" missing=0")) << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: InitializeCommonPreferences() = 1")) << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: Startup(true) = 0")) << transcript;
    EXPECT_NE(std::string::npos,
              transcript.find("adapter: after start-up: services=1 connected=1 loggedIn=1 hasLibraries=1"))
        << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: idle: agent running=1")) << transcript;
}

TEST(TestHostEndToEnd, ALaunchInfoFileWritableByOthersStartsNothing)
{
    const std::string folder = MakeAgentFolder();
    Write(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n", 0602);
    const std::string transcript = RunHost("idle\nquit\n");
    EXPECT_NE(std::string::npos, transcript.find("adapter: interface library: loaded=0 path= version= missing=80"))
        << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: after start-up: services=0 connected=0")) << transcript;
    // Nothing was started: no agent ever wrote its pid file.
    EXPECT_NE(0, access(PidFile().c_str(), F_OK));
    EXPECT_NE(0, access((folder + "/requests").c_str(), F_OK)) << "no dialog without a dialog library";
}

TEST(TestHostEndToEnd, AnActivationReachesTheHostsViewAndAKilledAgentIsNoticedOnce)
{
    const std::string folder = MakeAgentFolder();
    Write(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
    // A DejaVu face under a name of its own, which no font of the system has.
    const std::string face = FmTestMakeTempFolder("face") + "/CorvantaHostSans.ttf";
    SfWriteFile(face,
                SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                {{1, U"Corvanta Host Sans"}, {4, U"Corvanta Host Sans"}, {6, U"CorvantaHostSans"}}));

    // Whatever fails, no agent of this test outlives it.
    struct SStopsAgent
    {
        ~SStopsAgent() { StopAgent(); }
    } stopsAgent;
    HostSession host;
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitFor("adapter: after start-up: ")) << host.Transcript();
    EXPECT_NE(std::string::npos, host.Transcript().find(" missing=0")) << host.Transcript();
    EXPECT_NE(std::string::npos,
              host.Transcript().find("adapter: after start-up: services=1 connected=1 loggedIn=1 hasLibraries=1"))
        << host.Transcript();

    std::smatch match;
    std::string out = Fontctl("-createWorkgroup name=HostFonts");
    ASSERT_TRUE(std::regex_match(out, match, std::regex("WorkgroupId = ([0-9]+)\n"))) << out;
    out = Fontctl("-addFonts 'paths=" + face + "' targetWorkgroupID=" + match[1].str());
    const size_t added = out.find("<kv key=\"fontIDs\">");
    ASSERT_NE(std::string::npos, added) << out;
    const std::string reply = out.substr(added);
    ASSERT_TRUE(std::regex_search(reply, match, std::regex("<integer>([0-9]+)</integer>"))) << out;
    const std::string id = match[1].str();

    host.Send("font CorvantaHostSans");
    ASSERT_TRUE(host.WaitFor("host: font CorvantaHostSans in view: no")) << host.Transcript();
    host.Send("activate CorvantaHostSans");
    EXPECT_TRUE(host.WaitFor("adapter: ActivateFontByName(CorvantaHostSans) = 0, font id " + id + "\n"))
        << host.Transcript();
    // The agent's notification, answered on the host's timer.
    EXPECT_TRUE(host.WaitFor("adapter: FontActivated " + id + "\n")) << host.Transcript();
    host.Send("font CorvantaHostSans");
    EXPECT_TRUE(host.WaitFor("host: font CorvantaHostSans in view: yes")) << host.Transcript();

    // kill -9: the core's check, at most every 5 s, turns services off and
    // shows the not-found box; it does not check again while disconnected.
    const std::string pidText = Read(PidFile());
    const size_t at = pidText.find("typewarden.pid");
    ASSERT_NE(std::string::npos, at) << pidText;
    const pid_t agent = static_cast<pid_t>(atol(pidText.c_str() + pidText.find('=', at) + 1));
    ASSERT_GT(agent, 0);
    ASSERT_EQ(0, kill(agent, SIGKILL));
    const std::string requests = folder + "/requests";
    EXPECT_TRUE(EventuallyTrue([&] { return CountOf(Read(requests), "<string>MessageBox</string>") >= 1; }, 30000));
    host.Send("idle");
    EXPECT_TRUE(host.WaitFor("adapter: after idle: services=0 connected=0")) << host.Transcript();
    host.Send("wait 6000");
    EXPECT_TRUE(host.WaitFor("action wait 6000\nhost: timer calls")) << host.Transcript();
    EXPECT_EQ(1u, CountOf(Read(requests), "<string>MessageBox</string>")) << "shown once: " << Read(requests);
    const std::string transcript = host.Finish();
    EXPECT_NE(std::string::npos, transcript.find("host: done")) << transcript;
}
