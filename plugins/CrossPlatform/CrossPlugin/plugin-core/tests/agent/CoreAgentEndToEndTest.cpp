// The agent wrapper against the real agent: Typewarden started in the test's
// sandbox, DejaVu faces added with fontctl, the plug-in interface library and
// the dialog library (with the scripted dialog program) in the private
// Frameworks folder of a plug-in bundle of the test's own.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <future>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AgentAnswerCheck.h"
#include "BoundedAgentCall.h"
#include "CPFInterface.h"
#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystemSpec.h"
#include "GIPCClient.h"
#include "GIPCSettings.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GlyphSealSupport.h"
#include "PluginCoreAgentSandbox.h"
#include "PluginCoreTestSupport.h"
#include "RecordingHostApp.h"
#include "TressoryGlobals.h"

using namespace PluginCoreAgentSandbox;

namespace
{
const char* const kPluginBundleID = "com.corvanta.TestPlugin";

int CountFacesNamed(const char* postScriptName)
{
    // A view of its own, made now.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    const int count = fonts != nullptr ? fonts->nfont : -1;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return count;
}

// The bounded calls below: a call that runs until released, and a count of
// the calls that started.
std::atomic<bool> sReleaseCall{false};
std::atomic<int> sCallsStarted{0};

struct SCallData
{
    int value = 0;
};

UInt32 CallUntilReleased(SCallData& data)
{
    ++sCallsStarted;
    while (!sReleaseCall)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    data.value = 7;
    return 5;
}

class CoreAgentEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One of these scenarios at a time: three agents starting at once
        // on a loaded machine leave fontctl without a receiver.
        mLock = ::open(FM_AGENT_TESTS_LOCK, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(mLock, 0);
        ASSERT_EQ(::flock(mLock, LOCK_EX), 0);
        // The agent of the sandbox, and a library holding a DejaVu face.
        mAgent = Spawn({FM_TYPEWARDEN_PATH, "-standalone"});
        ASSERT_GT(mAgent, 0);
        ASSERT_TRUE(AgentAnswers(30000)) << "the agent serves";
        mFolder = FmTestMakeTempFolder("e2e");
        mFace = mFolder + "/PluginCoreSans.ttf";
        ASSERT_EQ(RunProgram({"/bin/cp", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", mFace}), 0);
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=PluginCore"}), 0);

        // The plug-in bundle with both libraries in its private Frameworks.
        const std::string bundle = mFolder + "/TestPlugin.plugin";
        const std::string frameworks = bundle + "/Frameworks";
        const std::string interface = frameworks + "/CorvantaPluginInterface.framework";
        const std::string library = FM_PLUGIN_LIBRARY_PATH;
        const std::string libraryFolder = library.substr(0, library.rfind('/'));
        ASSERT_EQ(RunProgram({"/bin/mkdir", "-p", interface}), 0);
        WriteWholeFile(bundle + "/Info.plist", InfoPlist(kPluginBundleID, ""));
        WriteWholeFile(interface + "/Info.plist",
                       InfoPlist("com.corvanta.FontManagement.plugin-interface", "libCorvantaPluginInterface.so"));
        ASSERT_EQ(::symlink(library.c_str(), (interface + "/libCorvantaPluginInterface.so").c_str()), 0);
        ASSERT_EQ(::symlink((libraryFolder + "/corvanta-sdk-resources").c_str(),
                            (interface + "/corvanta-sdk-resources").c_str()),
                  0);
        mDialogs = frameworks + "/CorvantaPlugins.framework";
        ASSERT_EQ(RunProgram({"/bin/cp", "-r", FM_PLUGINS_FRAMEWORK_PATH, mDialogs}), 0);
        ASSERT_EQ(RunProgram({"/bin/cp", FM_PLUGINS_SCRIPTED_UI_PATH, mDialogs + "/CorvantaPluginsUI"}), 0);
        mScript = mFolder + "/script";
        mRequests = mFolder + "/requests";
        WriteWholeFile(mScript, "MessageBox button 1\n");
        ::setenv("CPF_SCRIPTED_UI_SCRIPT", mScript.c_str(), 1);
        ::setenv("CPF_SCRIPTED_UI_LOG", mRequests.c_str(), 1);

        CFStringRef bundlePath = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, bundlePath, kCFURLPOSIXPathStyle, true);
        mBundle = CFBundleCreate(nullptr, url);
        ASSERT_NE(mBundle, nullptr);
        CFRelease(url);
        CFRelease(bundlePath);

        // Start-up's identification, then the wrapper.
        TressoryGlobals::IdentifyPluginBundleID(CFSTR("com.corvanta.TestPlugin"));
        CFStringRef interfaceVersion = CPILoader::GetSharedInstance()->VersionStringRef();
        TressoryGlobals::IdentifyPluginInterfaceVersion(interfaceVersion);
        CFRelease(interfaceVersion);
        TressoryGlobals::IdentifyPluginHostApp(CFSTR("InDesign"));
        TressoryGlobals::IdentifyPluginVersion(CFSTR("1.0"));
        ASSERT_TRUE(TressoryGlobals::GetSharedCPFInterface()->IsValid());
        ASSERT_TRUE(FontManagerInterface::CompatibleFontManagerIsRunning()) << "connects to the agent";
        mWrapper = FontManagerInterface::EnterNotificationCallback();
        FontManagerInterface::LeaveNotificationCallback();
        ASSERT_NE(mWrapper, nullptr);
        ASSERT_TRUE(TressoryGlobals::ConnectedToCore());
        // The idle check runs only when a test asks for it.
        CoreAgentInterface::SetLastAgentCheckTime(static_cast<long>(std::time(nullptr)) + 3600);
    }

    void TearDown() override
    {
        if (FontManagerInterface::GetFontManager() != nullptr)
            FontManagerInterface::OnHostAppShuttingDown(false);
        // The agent started here, and one a relaunch started.
        for (pid_t pid : AgentPids(FM_TYPEWARDEN_PATH))
            ::kill(pid, SIGKILL);
        if (mAgent > 0)
            ::waitpid(mAgent, nullptr, 0);
        if (mLock >= 0)
            ::close(mLock);
    }

    // The id of the library fontctl made.
    SInt32 LibraryID() { return PluginCoreAgentSandbox::LibraryID(mWrapper, "PluginCore"); }

    // The face added to the library; its id.
    UInt32 AddFace()
    {
        const SInt32 library = LibraryID();
        EXPECT_GT(library, 0);
        EXPECT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + mFace,
                              "targetworkgroupid=" + std::to_string(library)}),
                  0);
        FontManagerInterface::TFontIDs ids;
        EXPECT_EQ(mWrapper->FontIDsForPostScriptName("DejaVuSans", library, ids), 0);
        EXPECT_FALSE(ids.empty());
        return ids.empty() ? 0 : static_cast<UInt32>(ids.front());
    }

    // The agent shuts down as fontctl asks it to, and is gone.
    void ShutDownTheAgent()
    {
        ASSERT_EQ(RunProgram({FM_FONTCTL_PATH, "-standalone", "-shutdown"}), 0);
        ::waitpid(mAgent, nullptr, 0);
        mAgent = -1;
    }

    CFMutableArrayRef FontRecords(UInt32 id)
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFMutableDictionaryRef font = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("DejaVuSans"));
        (void)GlyphSealSupport::SetDecimalValue(font, kGM_DatabaseIDKey, id);
        CFArrayAppendValue(fonts, font);
        CFRelease(font);
        return fonts;
    }

    // How often the host heard call, answering the notifications queued
    // until then; waits up to 20 s for the first.
    size_t HostHeard(const std::string& call)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        size_t count = 0;
        for (;;)
        {
            (void)mWrapper->ProcessNotifications();
            count = 0;
            for (const std::string& heard : RecordingHostApp::Get().calls)
                count += heard == call ? 1 : 0;
            if (count > 0 || std::chrono::steady_clock::now() >= deadline)
                return count;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Asks until the agent answers, 20 s at most: one just resumed, or held
    // by a loaded machine, may miss the first checks.
    static bool AgentAnswersWithin20s()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool answers = false;
        while (!answers && std::chrono::steady_clock::now() < deadline)
            answers = AgentAnswerCheck::AgentAnswers();
        return answers;
    }

    // Stops the agent once the answer it gave last no longer stands.
    void StopTheAgentPastItsAnswer()
    {
        ASSERT_TRUE(AgentAnswersWithin20s()) << "the agent serves";
        ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent));
        std::this_thread::sleep_for(std::chrono::milliseconds(AgentAnswerCheck::kStillAnsweringMs + 50));
    }

    // The message boxes the dialog program was asked to show.
    size_t MessageBoxesShown()
    {
        const std::string key = "<string>MessageBox</string>";
        const std::string requests = ReadWholeFile(mRequests);
        size_t count = 0;
        for (size_t at = requests.find(key); at != std::string::npos; at = requests.find(key, at + key.size()))
            ++count;
        return count;
    }

    int mLock = -1;
    pid_t mAgent = -1;
    std::string mFolder;
    std::string mFace;
    std::string mDialogs;
    std::string mScript;
    std::string mRequests;
    CFBundleRef mBundle = nullptr;
    CoreAgentInterface* mWrapper = nullptr;
};

TEST_F(CoreAgentEndToEndTest, AnActivationPutsTheFaceIntoFontconfigAndReachesTheHost)
{
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    const int before = CountFacesNamed("DejaVuSans");
    CFMutableArrayRef fonts = FontRecords(id);
    CFMutableArrayRef activated = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(mWrapper->ActivateFontsByID(fonts, "doc", nullptr, activated, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CFArrayGetCount(activated), 1);
    EXPECT_EQ(CountFacesNamed("DejaVuSans"), before + 1) << "a fresh fontconfig view lists the activated face";
    EXPECT_TRUE(FontManagerInterface::IsFontActive(std::string("DejaVuSans")));
    EXPECT_FALSE(FontManagerInterface::IsFontActive(std::string("dejavusans"))) << "the name is compared exactly";

    // The agent's notification reaches the host on an idle call.
    const std::string expected = "FontActivated " + std::to_string(id);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < deadline)
    {
        (void)mWrapper->ProcessNotifications();
        for (const std::string& call : RecordingHostApp::Get().calls)
            heard = heard || call == expected;
        if (!heard)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(heard) << "the host heard " << expected;
    CFRelease(fonts);
    CFRelease(activated);
}

// The steps of one opening each ask whether the agent answers: an answer,
// a ping's or an activation's, stands for the next ones that come within
// kStillAnsweringMs, so they do not ask again; a stopped agent is caught by
// the first check after that, within its bounded wait, and one resumed
// answers again.
TEST_F(CoreAgentEndToEndTest, AnAnswerStandsForTheNextChecksOfAnOpeningAndAStoppedAgentIsCaughtOnceItIsOld)
{
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    struct SResumes
    {
        pid_t agent;
        ~SResumes() { ::kill(agent, SIGCONT); }
    } resumes{mAgent};
    const struct
    {
        const char* answer;
        bool bActivate;
    } cases[] = {{"a ping", false}, {"an activation", true}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.answer);
        // A loaded machine may hold this thread past the answer's standing
        // between the answer and the check; such a round proves nothing and
        // is taken again, with the agent resumed. Only a check that ended
        // within the standing of the moment the answer was asked for surely
        // came while the answer stood.
        bool bStood = false;
        for (int round = 0; round < 10 && !bStood; ++round)
        {
            ASSERT_EQ(::kill(mAgent, SIGCONT), 0);
            bool bAnswers = false;
            const Clock::time_point resumed = Clock::now();
            Clock::time_point asked = resumed;
            while (!bAnswers && msSince(resumed) < 20000)
            {
                asked = Clock::now();
                // A ping of its own: an earlier answer that stood would be older.
                bAnswers = AgentAnswerCheck::AgentAnswersNow();
            }
            ASSERT_TRUE(bAnswers);
            if (each.bActivate)
            {
                CFMutableArrayRef fonts = FontRecords(id);
                CFMutableArrayRef activated = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
                // Past the ping's answer: only the activation's can stand now.
                std::this_thread::sleep_for(std::chrono::milliseconds(AgentAnswerCheck::kStillAnsweringMs + 50));
                asked = Clock::now();
                ASSERT_EQ(
                    mWrapper->ActivateFontsByID(fonts, "answered", nullptr, activated, nullptr, nullptr, nullptr), 0);
                EXPECT_EQ(CFArrayGetCount(activated), 1);
                CFRelease(fonts);
                CFRelease(activated);
            }
            const ScopedTraceCapture trace("standing.log");
            // At once, inside a write or not: the check must come while the
            // answer stands, and it looks nothing up (the activation's
            // writes went on for longer than the standing on a busy machine).
            ASSERT_TRUE(FmStopProcess(mAgent));
            // A check that pinged the stopped agent would say no.
            const bool bStands = AgentAnswerCheck::AgentAnswers();
            if (msSince(asked) >= AgentAnswerCheck::kStillAnsweringMs)
                continue;
            EXPECT_TRUE(bStands) << "the answer just given stands";
            EXPECT_FALSE(trace.Contains("GetPathToRunningProcessExe"))
                << "no need to look for the agent's process\n"
                << trace.Text();
            bStood = true;
        }
        ASSERT_TRUE(bStood) << "no round reached the check within the answer's standing";

        std::this_thread::sleep_for(std::chrono::milliseconds(AgentAnswerCheck::kStillAnsweringMs + 50));
        Clock::time_point start = Clock::now();
        EXPECT_FALSE(AgentAnswerCheck::AgentAnswers());
        EXPECT_LT(msSince(start), AgentAnswerCheck::kAnswerTimeoutMs + 1000) << "the wait is bounded";

        ASSERT_EQ(::kill(mAgent, SIGCONT), 0);
        EXPECT_TRUE(AgentAnswersWithin20s()) << "the resumed agent answers";
    }
}

// An agent stopped for longer than the IPC waits on a ping costs the long
// wait once: the IPC ends each ping of the stopped agent unanswered, and a
// check after that, which sends the next one, still waits the short time.
// The agent once resumed answers again.
TEST_F(CoreAgentEndToEndTest, AnAgentStoppedPastItsPingsCostsTheLongWaitOnce)
{
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    // The acknowledgement wait that ends a ping of a stopped agent, 30 s
    // out of tests, cut so that several pings end within the test.
    const SIPCSettings saved = GIPCSettings::Get();
    SIPCSettings settings = saved;
    settings.ackTimeoutMs = 2000;
    GIPCSettings::Set(settings);
    struct SRestores
    {
        pid_t agent;
        SIPCSettings settings;
        ~SRestores()
        {
            ::kill(agent, SIGCONT);
            GIPCSettings::Set(settings);
        }
    } restores{mAgent, saved};
    ASSERT_NO_FATAL_FAILURE(StopTheAgentPastItsAnswer());
    EXPECT_FALSE(AgentAnswerCheck::AgentAnswers()) << "the first check waits its whole time";
    for (int ping = 2; ping <= 4; ++ping)
    {
        SCOPED_TRACE(ping);
        // The ping out has ended unanswered by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(settings.ackTimeoutMs + 500));
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(AgentAnswerCheck::AgentAnswers());
        EXPECT_LT(msSince(start), AgentAnswerCheck::kAnswerTimeoutMs) << "a later check waits the short time";
    }

    ASSERT_EQ(::kill(mAgent, SIGCONT), 0);
    EXPECT_TRUE(AgentAnswersWithin20s()) << "the resumed agent answers";
}

// An agent stopped past its ping's time takes the ping only once resumed,
// when its answer no longer counts: the first check after the resumption
// still finds it answering, within the short wait that check gets.
TEST_F(CoreAgentEndToEndTest, AnAgentResumedAfterItsPingsTimeAnswersTheFirstCheck)
{
    struct SResumes
    {
        pid_t agent;
        ~SResumes() { ::kill(agent, SIGCONT); }
    } resumes{mAgent};
    ASSERT_NO_FATAL_FAILURE(StopTheAgentPastItsAnswer());
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_FALSE(AgentAnswerCheck::AgentAnswers());
    std::this_thread::sleep_until(sent + std::chrono::milliseconds(AgentAnswerCheck::kPingTimeoutMs + 1000));
    ASSERT_EQ(::kill(mAgent, SIGCONT), 0);
    EXPECT_TRUE(AgentAnswerCheck::AgentAnswers()) << "the first check after the resumption";
}

// A call the agent takes long over is waited for while the agent answers
// pings; with the agent stopped it is given up within the ping's wait, its
// late end never reaches the caller's data, and a call queued behind it
// meanwhile never runs.
TEST_F(CoreAgentEndToEndTest, ALongCallIsWaitedForWhileTheAgentAnswersAndGivenUpWhenItIsStopped)
{
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
    struct SResumes
    {
        pid_t agent;
        ~SResumes()
        {
            ::kill(agent, SIGCONT);
            sReleaseCall = true;
        }
    } resumes{mAgent};

    // Busy: released after two of the check's waits.
    sReleaseCall = false;
    sCallsStarted = 0;
    std::thread releaser(
        []
        {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(BoundedAgentCall::kQuietMs + 2 * AgentAnswerCheck::kAnswerTimeoutMs));
            sReleaseCall = true;
        });
    SCallData busy;
    EXPECT_EQ(BoundedAgentCall::Run(busy, &CallUntilReleased), 5u) << "the answering agent's call is waited for";
    EXPECT_EQ(busy.value, 7);
    releaser.join();

    // Stopped: given up; the one queued behind it as well.
    sReleaseCall = false;
    sCallsStarted = 0;
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent));
    SCallData stuck;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(BoundedAgentCall::Run(stuck, &CallUntilReleased), BoundedAgentCall::kAgentNotResponding);
    EXPECT_LT(msSince(start), 2500);
    SCallData queued;
    start = Clock::now();
    EXPECT_EQ(BoundedAgentCall::Run(queued, &CallUntilReleased), BoundedAgentCall::kAgentNotResponding);
    EXPECT_LT(msSince(start), 2500);
    ASSERT_EQ(::kill(mAgent, SIGCONT), 0);
    sReleaseCall = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sCallsStarted.load(), 1) << "the call given up before it started never runs";
    EXPECT_EQ(stuck.value, 0) << "the late end wrote its own copy";
    EXPECT_EQ(queued.value, 0);

    // Resumed: the next call runs again.
    SCallData next;
    EXPECT_EQ(BoundedAgentCall::Run(next, &CallUntilReleased), 5u);
    EXPECT_EQ(next.value, 7);
}

// An agent killed while a check's ping waits for it, as one killed with an
// opening's request in flight, no longer runs: the check says so, so that
// the call's failure relaunches it, and tells of no agent not responding.
TEST_F(CoreAgentEndToEndTest, AnAgentKilledWhileTheChecksPingWaitsCountsAsNotRunning)
{
    ASSERT_NO_FATAL_FAILURE(StopTheAgentPastItsAnswer());
    const ScopedTraceCapture trace("killed.log");
    std::future<AgentAnswerCheck::EAnswer> asked =
        std::async(std::launch::async, [] { return AgentAnswerCheck::AskNow(); });
    // The check found the stopped agent's process and pings it.
    EXPECT_TRUE(EventuallyTrue([&] { return trace.Contains("Exiting GetPathToRunningProcessExe"); }, 20000));
    ::kill(mAgent, SIGKILL);
    ::waitpid(mAgent, nullptr, 0);
    mAgent = -1;
    EXPECT_EQ(asked.get(), AgentAnswerCheck::EAnswer::kNotRunning) << trace.Text();
    EXPECT_EQ(MessageBoxesShown(), 0u) << "no agent that does not respond";
}

TEST_F(CoreAgentEndToEndTest, AnAgentKilledIsNoticedByTheNextIdleCheckOnce)
{
    ::kill(mAgent, SIGKILL);
    ::waitpid(mAgent, nullptr, 0);
    mAgent = -1;
    CoreAgentInterface::SetLastAgentCheckTime(0);
    (void)mWrapper->ProcessNotifications();
    EXPECT_FALSE(TressoryGlobals::ConnectedToCore());
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_EQ(MessageBoxesShown(), 1u);
    CoreAgentInterface::SetLastAgentCheckTime(0);
    (void)mWrapper->ProcessNotifications();
    EXPECT_EQ(MessageBoxesShown(), 1u) << "shown once";
}

TEST_F(CoreAgentEndToEndTest, ACallMeetingAnAgentThatShutDownRelaunchesItWithoutAMessage)
{
    // The retry after the relaunch goes through the new agent: the interface
    // library's re-initialisation drops the link to the one that shut down.
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    ASSERT_NO_FATAL_FAILURE(ShutDownTheAgent());
    CFMutableArrayRef fonts = FontRecords(id);
    EXPECT_EQ(mWrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(TressoryGlobals::ConnectedToCore());
    EXPECT_EQ(AgentPids(FM_TYPEWARDEN_PATH).size(), 1u) << "the agent runs again, started from its launch-info file";
    EXPECT_EQ(MessageBoxesShown(), 0u) << "no message";
    CFRelease(fonts);
}
}  // namespace

namespace
{
// The names of this process's threads.
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (const dirent* task = ::readdir(tasks))
    {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    ::closedir(tasks);
    return names;
}

// The names of the agent link's threads that run.
std::string LinkThreads()
{
    std::string names;
    for (const std::string& name : ThreadNames())
        if (name.rfind("IPCClient", 0) == 0 || name.rfind("Agent IF", 0) == 0 || name.rfind("IPCDataHandler", 0) == 0)
            names += (names.empty() ? "" : ", ") + name;
    return names;
}

// A host's shutdown after a relaunch stops the agent link's threads before
// the process exits: none is left reading the agent while statics go.
TEST_F(CoreAgentEndToEndTest, AHostsShutdownAfterARelaunchStopsTheAgentLink)
{
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    ASSERT_NO_FATAL_FAILURE(ShutDownTheAgent());
    CFMutableArrayRef fonts = FontRecords(id);
    ASSERT_EQ(mWrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    CFRelease(fonts);
    EXPECT_NE(LinkThreads(), "") << "the relaunched agent's link runs";
    FontManagerInterface::OnHostAppShuttingDown(false);
    TressoryGlobals::CleanUpOnShutdown();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!LinkThreads().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(LinkThreads(), "");
}

TEST_F(CoreAgentEndToEndTest, AfterARelaunchTheHostHearsEachActivationOnce)
{
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    ASSERT_NO_FATAL_FAILURE(ShutDownTheAgent());
    RecordingHostApp::Get().calls.clear();
    CFMutableArrayRef fonts = FontRecords(id);
    // The call relaunches the agent and registers the callback again before
    // it is retried; its notification then comes from the new agent.
    ASSERT_EQ(mWrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    const std::string activated = "FontActivated " + std::to_string(id);
    EXPECT_EQ(HostHeard(activated), 1u);
    // The agent's notifications come in order: once the deactivation's has
    // been answered, every delivery of the activation's has too.
    ASSERT_EQ(mWrapper->DeactivateFonts(fonts, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(HostHeard("FontDeactivated " + std::to_string(id)), 1u);
    EXPECT_EQ(HostHeard(activated), 1u) << "heard once, not once per registration";
    CFRelease(fonts);
}

TEST_F(CoreAgentEndToEndTest, CollectingADocumentsFontsCopiesThemIntoTheFolderTheUserSaved)
{
    const UInt32 id = AddFace();
    ASSERT_NE(id, 0u);
    const std::string folder = mFolder + "/collected/Report's fonts";
    ASSERT_EQ(RunProgram({"/bin/mkdir", "-p", mFolder + "/collected"}), 0);
    const std::string answer = mFolder + "/save-answer.plist";
    WriteWholeFile(answer,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Button</key>"
              "<integer>1</integer><key>Path</key><string>" +
                  folder + "</string></dict></plist>\n");
    WriteWholeFile(mScript, "SaveFolder answer " + answer + "\n");
    CFMutableArrayRef fonts = FontRecords(id);
    EXPECT_EQ(mWrapper->CollectFontsUsedByCurrentDocument("Report", "doc", fonts), 0);
    CFRelease(fonts);
    const std::string requests = ReadWholeFile(mRequests);
    EXPECT_NE(requests.find("<string>Report's fonts</string>"), std::string::npos)
        << "the panel suggests the document's folder name: " << requests;
    size_t files = 0;
    if (DIR* collected = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(collected))
            files += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(collected);
    }
    EXPECT_GE(files, 1u) << "the face's file was copied into " << folder;

    // Cancelled, nothing is collected.
    const std::string other = mFolder + "/collected/Other";
    WriteWholeFile(mScript, "SaveFolder button 0\n");
    fonts = FontRecords(id);
    EXPECT_EQ(mWrapper->CollectFontsUsedByCurrentDocument("Other", "doc", fonts), 0);
    CFRelease(fonts);
    EXPECT_NE(::access(other.c_str(), F_OK), 0);
}
}  // namespace
