// The test host end to end: CorvantaTestHost opens its adapter, whose
// plug-in core finds the interface library beside the agent it launches
// from the launch-info file (the real Typewarden, in the test's own home),
// binds it and starts up; an untrusted launch-info file starts nothing; an
// activation the host's script asks for reaches the host's own fontconfig
// view and comes back as the agent's notification; an agent killed is
// noticed by the core's next check, once; with no dialog library to ask,
// a gone agent is never relaunched.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FmRealNamedFaces.h"
#include "TestHostAgentLayout.h"

using namespace TestHostAgentLayout;

TEST(TestHostEndToEnd, TheLoaderStartsTheAgentFromTheLaunchInfoFileAndBindsAllNames)
{
    const std::string folder = MakeAgentFolder();
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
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

// The plug-in's log is opened only once start-up has read the logging
// preference, after the agent was found, started and reached: those lines
// are kept and written first, each with its time.
TEST(TestHostEndToEnd, TheAgentsLaunchIsLoggedWithTimesBeforeTheLogOpens)
{
    const std::string folder = MakeAgentFolder();
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
    const std::string preferences = std::string(getenv("XDG_CONFIG_HOME")) + "/corvanta/plugins";
    ASSERT_EQ(0, system(("mkdir -p '" + preferences + "'").c_str()));
    WriteFile(preferences + "/com.corvanta.FontManagement.plugins.Other.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>EnableLogging</key>"
              "<true/></dict></plist>\n");
    const std::string transcript = RunHost("wait 200\nquit\n");
    StopAgent();
    ASSERT_NE(std::string::npos, transcript.find("adapter: Startup(true) = 0")) << transcript;
    const std::string log =
        ReadFile(std::string(getenv("XDG_STATE_HOME")) + "/corvanta/logs/CorvantaTestHost.log");
    const size_t finding = log.find("Entering FindAndLaunchTypewarden");
    const size_t started = log.find("Started '" + folder + "/Typewarden' with arguments '-standalone'");
    const size_t reached = log.find("The agent answered its ping");
    const size_t startup = log.find("Entering Startup(allowDialogs=1)");
    ASSERT_NE(std::string::npos, finding) << log;
    EXPECT_NE(std::string::npos, started) << log;
    EXPECT_NE(std::string::npos, reached) << log;
    ASSERT_NE(std::string::npos, startup) << log;
    EXPECT_LT(finding, started);
    EXPECT_LT(started, reached) << "the agent started is waited for";
    EXPECT_LT(finding, startup) << "the launch comes before start-up";
    std::istringstream lines(log);
    std::string line;
    const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z .*)");
    while (std::getline(lines, line))
        EXPECT_TRUE(std::regex_match(line, stamped)) << line;
}

TEST(TestHostEndToEnd, StartsUpWithServicesOnBesideARunningAgent)
{
    const std::string folder = MakeAgentFolder();
    const pid_t pid = StartAgent(folder);
    ASSERT_GT(pid, 0);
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
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n", 0602);
    const std::string transcript = RunHost("idle\nquit\n");
    // Every name the loader binds is missing (CPILoader::kNoLibraryMissCount).
    EXPECT_NE(std::string::npos, transcript.find("adapter: interface library: loaded=0 path= version= missing=81"))
        << transcript;
    EXPECT_NE(std::string::npos, transcript.find("adapter: after start-up: services=0 connected=0")) << transcript;
    // Nothing was started: no agent ever wrote its pid file.
    EXPECT_NE(0, access(AgentPidFile().c_str(), F_OK));
    EXPECT_NE(0, access((folder + "/requests").c_str(), F_OK)) << "no dialog without a dialog library";
}

TEST(TestHostEndToEnd, AnActivationReachesTheHostsViewAndAKilledAgentIsNoticedOnce)
{
    const std::string folder = MakeAgentFolder();
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
    const std::string face =
        MakeFace("DejaVuSans.ttf", "CorvantaHostSans", U"Corvanta Host Sans", U"Corvanta Host Sans");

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

    const std::vector<std::string> ids = AddFonts(face, CreateLibrary("HostFonts"));
    ASSERT_EQ(1u, ids.size());
    const std::string id = ids[0];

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
    const pid_t agent = AgentPid();
    ASSERT_GT(agent, 0);
    ASSERT_EQ(0, kill(agent, SIGKILL));
    const std::string requests = folder + "/requests";
    EXPECT_TRUE(EventuallyTrue([&] { return CountOf(ReadFile(requests), "<string>MessageBox</string>") >= 1; }, 30000));
    host.Send("idle");
    EXPECT_TRUE(host.WaitFor("adapter: after idle: services=0 connected=0")) << host.Transcript();
    host.Send("wait 6000");
    EXPECT_TRUE(host.WaitFor("action wait 6000\nhost: timer calls")) << host.Transcript();
    EXPECT_EQ(1u, CountOf(ReadFile(requests), "<string>MessageBox</string>")) << "shown once: " << ReadFile(requests);
    const std::string transcript = host.Finish();
    EXPECT_NE(std::string::npos, transcript.find("host: done")) << transcript;
}

// The script names real faces as a host does; the library resolves the
// names to the faces' own PostScript names.
TEST(TestHostEndToEnd, AFontNamedByFamilyAndStyleActivatesTheLibrarysFace)
{
    const std::string folder = MakeAgentFolder();
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Typewarden\ntypewarden.args = -standalone\n");
    struct SStopsAgent
    {
        ~SStopsAgent() { StopAgent(); }
    } stopsAgent;
    HostSession host;
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitFor("adapter: after start-up: services=1 connected=1")) << host.Transcript();
    std::string paths;
    for (const SFmRealNamedFace& face : FmRealNamedFaces())
        paths += (paths.empty() ? "" : ",") + std::string(face.path);
    ASSERT_EQ(FmRealNamedFaces().size(), AddFonts(paths, CreateLibrary("RealNames")).size());
    const struct
    {
        const char* named;
        const char* postScriptName;
    } kCases[] = {
        {"EB Garamond Italic", "EBGaramond12-Italic"},
        {"Latin Modern Roman 10 Bold", "LMRoman10-Bold"},
        {"TeX Gyre Heros Cn", "TeXGyreHerosCondensed-Regular"},
        {"InterDisplay-Bold", "InterDisplay-Bold"},
    };
    for (const auto& c : kCases)
    {
        host.Send(std::string("activate ") + c.named);
        EXPECT_TRUE(host.WaitFor(std::string("adapter: ActivateFontByName(") + c.postScriptName + ") = 0, font id "))
            << c.named << "\n"
            << host.Transcript();
    }
    EXPECT_NE(std::string::npos, host.Finish().find("host: done"));
}

TEST(TestHostEndToEnd, WithNoDialogLibraryAGoneAgentIsNeverRelaunchedAndTheCallEnds)
{
    // The real interface library beside the agent, and no dialog library:
    // start-up turns services off, as nobody could be asked about the agent.
    const std::string folder = MakeAgentFolder();
    ASSERT_EQ(0, system(("rm -rf '" + folder + "/PluginFiles'").c_str()));
    const pid_t agent = StartAgent(folder);
    ASSERT_GT(agent, 0);
    struct SStopsAgent
    {
        pid_t child;
        ~SStopsAgent() { StopAgent(child); }
    } stopsAgent{agent};
    HostSession host;
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitFor("adapter: after start-up: ")) << host.Transcript();
    EXPECT_NE(std::string::npos, host.Transcript().find(" missing=0")) << host.Transcript();
    EXPECT_NE(std::string::npos, host.Transcript().find("adapter: after start-up: services=0 connected=0"))
        << host.Transcript();

    // The agent goes; what the launch-info file names now would only count
    // its starts. A call that needs the agent ends without starting it.
    ASSERT_EQ(0, kill(agent, SIGKILL));
    ASSERT_EQ(agent, waitpid(agent, nullptr, 0));
    stopsAgent.child = -1;
    const std::string starts = folder + "/starts";
    WriteFile(folder + "/Counting", "#!/bin/sh\necho start >> '" + starts + "'\nexit 1\n", 0700);
    WriteFile(LaunchInfoFile(), "typewarden.path = " + folder + "/Counting\ntypewarden.args = -standalone\n");
    host.Send("activate CorvantaHostSans");
    EXPECT_TRUE(host.WaitFor("adapter: ActivateFontByName(CorvantaHostSans) = ")) << host.Transcript();
    host.Send("idle");
    EXPECT_TRUE(host.WaitFor("adapter: after idle: services=0 connected=0")) << host.Transcript();
    const std::string transcript = host.Finish();
    EXPECT_NE(std::string::npos, transcript.find("host: done")) << transcript;
    EXPECT_NE(0, access(starts.c_str(), F_OK)) << "nothing was launched";
    EXPECT_NE(0, access((folder + "/requests").c_str(), F_OK)) << "no dialog without a dialog library";
}

// Hosts whose notification receivers are lost when the agent stops (they
// crashed, or stopped and take nothing) do not hold the agent's stop: each
// would cost the IPC's connect retries (3 s) or its acknowledgement wait
// (30 s).
TEST(TestHostEndToEnd, AnAgentsStopWaitsOnNoLostNotificationReceiver)
{
    const struct
    {
        const char* title;
        int signal;
        int hosts;
    } cases[] = {{"hosts killed", SIGKILL, 3}, {"host stopped", SIGSTOP, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const std::string folder = MakeAgentFolder();
        const pid_t agent = StartAgent(folder);
        ASSERT_GT(agent, 0);
        std::vector<std::unique_ptr<HostSession>> hosts;
        for (int i = 0; i < c.hosts; ++i)
        {
            hosts.push_back(std::make_unique<HostSession>());
            ASSERT_TRUE(hosts.back()->Started());
            ASSERT_TRUE(hosts.back()->WaitFor("adapter: after start-up: services=1 connected=1"))
                << hosts.back()->Transcript();
        }
        for (const auto& host : hosts)
            host->Signal(c.signal);
        const auto start = std::chrono::steady_clock::now();
        StopAgent(agent);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& host : hosts)
            host->Signal(SIGKILL);
        EXPECT_LT(seconds, 5.0) << "the agent's stop";
    }
}
