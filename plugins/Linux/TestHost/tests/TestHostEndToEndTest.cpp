// The test host end to end: CorvantaTestHost opens its adapter, whose
// plug-in core finds the interface library beside the agent it launches
// from the launch-info file (the real Typewarden, in the test's own home),
// binds it and starts up; an untrusted launch-info file starts nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "FmTestSandbox.h"
#include "FmTestWait.h"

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

// An agent folder as an installed prefix lays it out: the agent, the
// interface library's framework, and the dialog library's framework with the
// scripted dialog program in the real one's place.
std::string MakeAgentFolder()
{
    const std::string folder = FmTestMakeTempFolder("prefix");
    const std::string bin = Folder(FM_TYPEWARDEN_PATH);
    const std::string command = "cp '" FM_TYPEWARDEN_PATH "' '" + folder + "/Typewarden' && cp -r '" + bin +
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
