// The agent wrapper against the stand-in interface library: its connection,
// notification callback, lookups and retry loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "CoreAgentInterface.h"
#include "FakePluginInterface.h"
#include "GFileSystemSpec.h"
#include "GIPCReceiver.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GlyphSealSupport.h"
#include "PluginCoreTestSupport.h"
#include "RecordingHostApp.h"
#include "TressoryGlobals.h"

namespace
{
// The tests expect this same value whether an event is queued, dropped during construction or sent
// when no wrapper is set, so the return value alone does not tell whether an event was kept.
constexpr uint32_t kCallbackResult = 0x15000000;

// A receiver under the agent's IPC name: it answers pings as a started agent
// does, so a relaunch need not wait.
class SPingingAgent : public GIPCDataHandler
{
public:
    // The receiver must be created before the loop thread starts. The constructor returns only
    // once the loop has been seen waiting or the limit of 5000 has passed, so a ping sent straight
    // afterwards finds a listener. The checks are EXPECTs because gtest's ASSERT macros cannot be
    // used in a constructor.
    SPingingAgent()
    {
        const std::string name =
            GOrchidraConfig::GetAgentIPCReceiverBaseName() + "." + GSystem::OSGetUserSessionIdentifier();
        EXPECT_EQ(mReceiver.Create(name, this), 0u);
        EXPECT_EQ(mReceiver.Create(), 0u);
        mLoop = std::thread([this] { (void)mReceiver.OSWaitForData(); });
        EXPECT_EQ(mReceiver.BlockUntilWaitingForData(5000), 0u);
    }
    ~SPingingAgent() override
    {
        (void)mReceiver.Destroy();
        // Destroy comes before the join because it is what ends the wait the loop thread sits in;
        // joined first, the thread would never finish. The join itself cannot be left out, since
        // destroying a joinable std::thread terminates the process.
        mLoop.join();
    }
    // The payload is ignored. This handler sends nothing back, so the answer to a ping comes from
    // the receiver and its running loop.
    void HandleData(const void*, unsigned long) override {}

private:
    GIPCReceiver mReceiver;
    std::thread mLoop;
};

// The launch-info file names a program that starts and ends at once.
void WriteLaunchInfoForTrue()
{
    // A failed ASSERT leaves only this helper. The calling test carries on and would then run
    // without the launch-info file.
    ASSERT_EQ(GOrchidraConfig::WriteAgentLaunchConfigFile(GFileSystemSpec("/bin/true"), GOrchidraConfig::eStandalone),
              0u);
}

// Counts matches that do not overlap, since the search resumes behind the whole match: "aa" is
// found twice in "aaaa". The part must not be empty, because the search moves on by its length.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class CoreAgentInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFakePluginInterface();
        // No launch-info file unless the test writes one.
        GFileSystemSpec machine;
        GFileSystemSpec user;
        ASSERT_EQ(GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(machine, user), 0u);
        // The removal may fail simply because there is no such file, which is the state wanted
        // here, so its result is ignored.
        user.AppendPathComponent(GOrchidraConfig::GetAgentLaunchConfigFileName());
        (void)std::remove(user.GetFullPath().c_str());
        // These flags are process-wide and would carry over from the test before. Starting from
        // false also means that a true seen later was set by the wrapper's own connection.
        for (auto set : {&TressoryGlobals::SetPluginServicesEnabled, &TressoryGlobals::SetConnectedToCore,
                         &TressoryGlobals::SetLoggedIn})
            set(false);
        TressoryGlobals::SetUserHasWorkgroups(true);
        // The recording host is a single shared object, and several tests compare its whole list
        // of calls, so entries left by an earlier test would make them fail.
        RecordingHostApp::Get().calls.clear();
        // The cached ids are reset through a static call because they belong to no single wrapper
        // and so outlive the one that filled them.
        CoreAgentInterface::ResetCachedWorkgroupIDs();
        // No idle check of the agent unless a test asks for one.
        CoreAgentInterface::SetLastAgentCheckTime(static_cast<long>(std::time(nullptr)) + 3600);
    }
    // A wrapper still published at the end goes through the same shutdown call as in a host, which
    // unregisters the callback and clears the pointer. The null check covers tests that never
    // published a wrapper, already shut it down or cleared it themselves.
    void TearDown() override
    {
        if (FontManagerInterface::GetFontManager() != nullptr)
            FontManagerInterface::OnHostAppShuttingDown(false);
    }
    // Construction connects and registers the callback, and only then is the wrapper published.
    // Tests that use this helper leave the cleanup to TearDown unless they clear the pointer
    // themselves.
    static CoreAgentInterface* MakeWrapper()
    {
        CoreAgentInterface* wrapper = new CoreAgentInterface();
        FontManagerInterface::SetFontManager(wrapper);
        return wrapper;
    }
    // Builds one mutable record for each id, all with the same PostScript name, so that tests can
    // tell them apart by database id alone. The caller owns the returned array and must release
    // it.
    static CFMutableArrayRef FontsWithIDs(std::initializer_list<long> ids)
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (long id : ids)
        {
            CFMutableDictionaryRef font = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("DejaVuSans"));
            (void)GlyphSealSupport::SetDecimalValue(font, kGM_DatabaseIDKey, id);
            CFArrayAppendValue(fonts, font);
            // An array made with kCFTypeArrayCallBacks retains what is appended, so the local
            // reference is given up here and the record lives as long as the array.
            CFRelease(font);
        }
        return fonts;
    }
};

TEST(FontManagerInterfaceTest, VersionsAreCompatibleByTheirFirstThreeParts)
{
    struct SCase
    {
        const char* a;
        const char* b;
        bool compatible;
    };
    const SCase cases[] = {
        {"4.2.1", "4.2.1", true},      {"4.2.1", "4.2.1.400", true},
        {"4.2.1.1", "4.2.1.2", true},  {"4.2.1", "4.2.2", false},
        {"4.3", "4.2.1.400", true},    {"4.2.1.400", "9", true},
        {"4.3", "4.3.0.77", true},     {"4.3.0.77", "4.3", true},
        {"4.3", "4.31", false},        {"4.2.1.7", "4.2.1", true},
        {"4.2.10", "4.2.1", false},    {"", "4.2.1", false},
        {"4.2.1", "", false},          {"", "", true},
        {"5.0.0.1", "4.0.0.1", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FontManagerInterface::VersionsAreCompatible(c.a, c.b), c.compatible) << c.a << " / " << c.b;
}

TEST(CoreAgentActivationStateTest, RawValuesMapToPluginStates)
{
    // The index is the raw value: raw 4 gives 2, raw 7 gives 0 and raw 9 gives 3. The loop below
    // ends at 13 to fit the 14 entries, so a new raw value needs both changed.
    const SInt16 expected[] = {1, 3, 3, 3, 2, 2, 2, 0, 0, 3, 3, 2, 0, 0};
    for (SInt32 raw = 0; raw <= 13; ++raw)
        EXPECT_EQ(ComputePluginActivationState(raw), expected[raw]) << raw;
    // Values on either side of the table fall back to state 0 instead of being passed through.
    EXPECT_EQ(ComputePluginActivationState(-1), 0);
    EXPECT_EQ(ComputePluginActivationState(99), 0);

    struct SCase
    {
        const char* raw;
        const char* state;
        const char* isTemp;
        const char* isActive;
        const char* isAutoActivated;
    };
    // The conversion overwrites the raw state in the record and adds three flags, all as text. Raw
    // "1" and raw "3" both become state "3" and both count as temporary and active; only the
    // auto-activated flag still tells them apart, so it must be derived before the raw value is
    // lost.
    const SCase cases[] = {
        {"0", "1", "0", "0", "0"}, {"1", "3", "1", "1", "1"}, {"2", "3", "1", "1", "1"},
        {"3", "3", "1", "1", "0"}, {"5", "2", "0", "1", "0"}, {"8", "0", "0", "0", "0"},
    };
    for (const SCase& c : cases)
    {
        CFMutableDictionaryRef font = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("A"));
        CFStringRef raw = CFStringCreateWithCString(nullptr, c.raw, kCFStringEncodingUTF8);
        CFDictionarySetValue(font, kGM_ActivationStateKey, raw);
        CFRelease(raw);
        ASSERT_EQ(ConvertActivationStateValues(font), 0);
        EXPECT_EQ(GlyphSealSupport::GetStringValue(font, kGM_ActivationStateKey), c.state) << c.raw;
        EXPECT_EQ(GlyphSealSupport::GetStringValue(font, kGM_IsTempKey), c.isTemp) << c.raw;
        EXPECT_EQ(GlyphSealSupport::GetStringValue(font, kGM_IsActiveKey), c.isActive) << c.raw;
        EXPECT_EQ(GlyphSealSupport::GetStringValue(font, kGM_IsAutoActivatedKey), c.isAutoActivated) << c.raw;
        CFRelease(font);
    }
    // A null record is reported as -1, not taken as an empty one.
    EXPECT_EQ(ConvertActivationStateValues(nullptr), -1);
}

TEST_F(CoreAgentInterfaceTest, ConnectionOutcomesSetServicesAndRegistration)
{
    struct SCase
    {
        const char* what;
        uint32_t initApp;
        uint32_t schemaInSync;
        uint32_t running;
        uint32_t initThread;
        bool servicesOn;
        int registrations;
        bool schemaErrorShown;
    };
    // The rows separate two steps. Once the SDK has started and the agent is running, the callback
    // is registered, even if the later thread start returns an error code; services go on only
    // when that step returns 0 too. The schema error is shown only where the SDK start failed and
    // the schemas are apart.
    const SCase cases[] = {
        {"connected", 0, 1, 1, 0, true, 1, false},
        {"agent not found", 0, 1, 1, CoreAgentInterface::kAgentNotFound, false, 1, false},
        {"agent in the wrong mode", 0, 1, 1, CoreAgentInterface::kAgentRunningInWrongMode, false, 1, false},
        {"vault in use", 0, 1, 1, CoreAgentInterface::kVaultInUse, false, 1, false},
        {"invalid vault", 0, 1, 1, CoreAgentInterface::kInvalidVault, false, 1, false},
        {"another SDK code", 0, 1, 1, 0x01000000, false, 1, false},
        {"agent not running", 0, 1, 0, 0, false, 0, false},
        {"SDK start failed, schemas in sync", 0x01000000, 1, 1, 0, false, 0, false},
        {"SDK start failed, schemas apart", 0x01000000, 0, 1, 0, false, 0, true},
    };
    for (const SCase& c : cases)
    {
        InstallFakePluginInterface();
        Fake().initApp = c.initApp;
        Fake().schemaInSync = c.schemaInSync;
        Fake().running = c.running;
        Fake().initThread = c.initThread;
        TressoryGlobals::SetPluginServicesEnabled(false);
        TressoryGlobals::SetConnectedToCore(false);
        // SetUp does not touch this flag, so it is cleared here; otherwise a schema error shown in
        // one row would still be seen in the rows after it.
        TressoryGlobals::SetDisplayedSchemaError(false);
        // The constructor does the connecting, so the checks can follow at once. This wrapper
        // lives on the stack and is never published, which leaves nothing for TearDown to shut
        // down.
        CoreAgentInterface wrapper;
        EXPECT_EQ(TressoryGlobals::ConnectedToCore(), c.servicesOn) << c.what;
        EXPECT_EQ(TressoryGlobals::ArePluginServicesEnabled(), c.servicesOn) << c.what;
        EXPECT_EQ(Fake().registerCalls, c.registrations) << c.what;
        EXPECT_EQ(TressoryGlobals::GetDisplayedSchemaError(), c.schemaErrorShown) << c.what;
        EXPECT_EQ(Fake().registered == &CoreAgentNotificationCallback, c.registrations == 1) << c.what;
    }
}

TEST_F(CoreAgentInterfaceTest, EventsWhileConstructingOrAfterUnregisteringAreDropped)
{
    // Three different ids make it plain which event got through: only 2 may reach the host.
    UInt32 early = 1;
    UInt32 kept = 2;
    UInt32 late = 3;
    // The wrapper registers while it is being made, before it is published.
    Fake().onRegister = [&] { EXPECT_EQ(Fake().registered(8, &early), kCallbackResult); };
    // The hook set above runs inside this constructor and sends its event through the pointer just
    // registered, at a moment when GetFontManager has nothing to return yet.
    CoreAgentInterface* wrapper = MakeWrapper();
    EXPECT_EQ(wrapper->ProcessNotifications(), 0) << "the event during construction is dropped";
    EXPECT_EQ(CoreAgentNotificationCallback(8, &kept), kCallbackResult);
    EXPECT_EQ(wrapper->ProcessNotifications(), 1);
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"FontActivated 2"}));

    // Shutting down unregisters the callback and clears the published pointer. The local wrapper
    // pointer is not used past this line.
    FontManagerInterface::OnHostAppShuttingDown(false);
    EXPECT_EQ(Fake().unregisterCalls, 1);
    EXPECT_EQ(FontManagerInterface::GetFontManager(), nullptr);
    // Capturing starts only now, so the warning checked below must come from the late callback and
    // not from the shutdown.
    ScopedTraceCapture trace;
    EXPECT_EQ(CoreAgentNotificationCallback(8, &late), kCallbackResult) << "after unregistering: no wrapper";
    EXPECT_TRUE(trace.Contains("WARNING:  CoreAgentInterface::GetFontManager() returned NULL."));
    // Still the single call for id 2, so the late event did not reach the host.
    EXPECT_EQ(RecordingHostApp::Get().calls.size(), 1u);
}

TEST_F(CoreAgentInterfaceTest, CallbacksFromEightThreadsReachTheMainThreadInTheirOrder)
{
    constexpr int kThreads = 8;
    constexpr UInt32 kPerThread = 10000;
    CoreAgentInterface* wrapper = MakeWrapper();
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &running]
            {
                for (UInt32 i = 0; i < kPerThread; ++i)
                {
                    // The id carries both sender and sequence: thread 3 and i = 42 give 3000042,
                    // which / and % by 1000000 split again below. This holds as long as kPerThread
                    // stays under 1000000. The variable dies with each turn of the loop, so the
                    // callback has to read the id before it returns.
                    UInt32 id = static_cast<UInt32>(t) * 1000000 + i;
                    (void)CoreAgentNotificationCallback(8, &id);
                }
                // Counted down after the thread's last callback, so once the main thread reads 0
                // each event has already been queued.
                running.fetch_sub(1);
            });
    SInt32 handled = 0;
    // Draining while the threads still send makes appending and processing really overlap; a
    // single pass after the joins would not test that.
    while (running.load() > 0)
        handled += wrapper->ProcessNotifications();
    for (std::thread& thread : threads)
        thread.join();
    // Events may have been queued between the last pass in the loop and the moment the counter was
    // read as 0. This pass collects them, and without it the total could fall short of 80000.
    handled += wrapper->ProcessNotifications();
    EXPECT_EQ(handled, kThreads * static_cast<SInt32>(kPerThread));
    // Each thread's events come out in the order it sent them.
    std::vector<long> next(kThreads, 0);
    for (const std::string& call : RecordingHostApp::Get().calls)
    {
        // A recorded call reads like "FontActivated 3000042", so the number starts just after the
        // space.
        const long id = std::stol(call.substr(call.find(' ') + 1));
        const long thread = id / 1000000;
        // An ASSERT stops at the first event out of order. With EXPECT, one lost event would make
        // each later one from that thread fail as well.
        ASSERT_EQ(id % 1000000, next[static_cast<size_t>(thread)]) << call;
        ++next[static_cast<size_t>(thread)];
    }
    EXPECT_EQ(RecordingHostApp::Get().calls.size(), static_cast<size_t>(kThreads) * kPerThread);
}

// The callback queues under the lock it holds the wrapper with: clearing the
// wrapper waits for it, and what it queued is still answered.
TEST_F(CoreAgentInterfaceTest, ClearingTheWrapperWaitsForACallbackThatHoldsIt)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    UInt32 id = 5;
    // From here until LeaveNotificationCallback this thread holds the wrapper as a running
    // callback would. The ASSERT stands before the second thread starts, because returning early
    // with a joinable std::thread would terminate the process.
    ASSERT_EQ(FontManagerInterface::EnterNotificationCallback(), wrapper);
    std::atomic<bool> cleared{false};
    std::thread clearing(
        [&]
        {
            FontManagerInterface::SetFontManager(nullptr);
            cleared.store(true);
        });
    // Gives the other thread time to reach SetFontManager and block there. If it is slow to start,
    // the flag is still false, so a slow machine cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared.load()) << "cleared while a callback holds the wrapper";
    EXPECT_TRUE(wrapper->AppendNotificationForCallback(8, &id));
    EXPECT_FALSE(wrapper->AppendNotificationForCallback(6, &id)) << "an ignored kind";
    // Must come before the join: the clearing thread waits for this release, and joining it first
    // would leave both threads waiting on each other.
    FontManagerInterface::LeaveNotificationCallback();
    clearing.join();
    EXPECT_EQ(FontManagerInterface::GetFontManager(), nullptr);
    // The same id is sent again with no wrapper set. The return value does not change, but the
    // event is dropped, which is why one event and not two is processed below.
    EXPECT_EQ(CoreAgentNotificationCallback(8, &id), kCallbackResult);
    EXPECT_EQ(wrapper->ProcessNotifications(), 1) << "only the event queued before the wrapper was cleared";
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"FontActivated 5"}));
    (void)wrapper->DisconnectFromFontManager();
    // Clearing the pointer did not destroy the wrapper, which was still used above. With nothing
    // published TearDown will not touch it, so the test disconnects and deletes it here.
    delete wrapper;
}

TEST_F(CoreAgentInterfaceTest, PostScriptLookupsSearchTheLibraryThenTheSystemLibrary)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    FontManagerInterface::TFontIDs ids;
    ASSERT_EQ(wrapper->FontIDsForPostScriptName("DejaVuSans", 5, ids), 0);
    EXPECT_EQ(ids, (FontManagerInterface::TFontIDs{11, 70})) << "the same name may come from both";
    EXPECT_EQ(Fake().lookupLibraries, (std::vector<std::vector<uint32_t>>{{5, 7}, {5}, {7}}))
        << "asked in both together, then in each for the order";

    // A name in one of them alone keeps its ids; one in neither is asked once.
    for (const bool inSystem : {false, true})
    {
        // Cleared for each turn so the size check counts one look-up. A name found in just one
        // library still costs three calls, because the joint answer does not say which library it
        // came from.
        Fake().lookupLibraries.clear();
        Fake().postScriptIDs = inSystem ? std::vector<uint32_t>{} : std::vector<uint32_t>{12};
        Fake().systemIDs = inSystem ? std::vector<uint32_t>{71} : std::vector<uint32_t>{};
        ASSERT_EQ(wrapper->FontIDsForPostScriptName(inSystem ? "InSystem" : "InLibrary", 5, ids), 0);
        EXPECT_EQ(ids, (FontManagerInterface::TFontIDs{inSystem ? 71u : 12u}));
        EXPECT_EQ(Fake().lookupLibraries.size(), 3u);
    }
    Fake().lookupLibraries.clear();
    Fake().postScriptIDs.clear();
    Fake().systemIDs.clear();
    // A leftover value that the look-up must clear: a name that is not found returns 0 with an
    // empty list, not an error.
    ids = {99};
    ASSERT_EQ(wrapper->FontIDsForPostScriptName("Nowhere", 5, ids), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(Fake().lookupLibraries, (std::vector<std::vector<uint32_t>>{{5, 7}})) << "a name in neither";
    // Puts the starting answers back for the checks that follow.
    Fake().postScriptIDs = {11};
    Fake().systemIDs = {70};

    Fake().lookupLibraries.clear();
    // Asking in all libraries takes a single call, with no second search of the system library, so
    // id 70 does not appear.
    ASSERT_EQ(wrapper->FontIDsForPostScriptName("DejaVuSans", kAllWorkgroupID, ids), 0);
    EXPECT_EQ(ids, (FontManagerInterface::TFontIDs{11}));
    EXPECT_EQ(Fake().lookupLibraries, (std::vector<std::vector<uint32_t>>{{0}})) << "all libraries as the marker 0";

    // With web fonts on, the web-font library is searched with the library.
    Fake().webFonts = 1;
    Fake().lookupLibraries.clear();
    // 1500 matches are more than one call's buffer holds. The library's share is cut to 1024 and
    // the system library adds its one id, 70, which makes 1025, and the look-up still returns 0.
    Fake().postScriptIDs.assign(1500, 3);
    ASSERT_EQ(wrapper->FontIDsForPostScriptName("DejaVuSans", 5, ids), 0);
    EXPECT_EQ(Fake().lookupLibraries, (std::vector<std::vector<uint32_t>>{{5, 9, 7}, {5, 9}, {7}}));
    EXPECT_EQ(ids.size(), 1024u + 1u) << "a full buffer keeps 1024 ids of a library";

    // Exactly one match is activated by name; two are not.
    Fake().webFonts = 0;
    Fake().systemIDs.clear();
    Fake().postScriptIDs = {11};
    // Starts at a value that no answer gives, so the checks show that the output is written: 11
    // for the single match, then 0 for two matches.
    UInt32 activated = 99;
    EXPECT_EQ(wrapper->ActivateFontByName("DejaVuSans", 5, "doc", &activated), 0);
    EXPECT_EQ(activated, 11u);
    EXPECT_EQ(Fake().activateCalls, 1);
    Fake().postScriptIDs = {11, 12};
    EXPECT_EQ(wrapper->ActivateFontByName("DejaVuSans", 5, "doc", &activated), 0);
    // An ambiguous name is not an error. The call returns 0 and activates nothing, so a caller has
    // to look at the id to learn whether a font was activated.
    EXPECT_EQ(activated, 0u);
    EXPECT_EQ(Fake().activateCalls, 1);
    // The output pointer is required, and a null one is refused with -50.
    EXPECT_EQ(wrapper->ActivateFontByName("DejaVuSans", 5, "doc", nullptr), -50);
}

TEST_F(CoreAgentInterfaceTest, ALookupPassAsksTheInterfaceLibraryOnceForEachNameItSucceedsWith)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    using TIDs = FontManagerInterface::TFontIDs;
    // Each step looks a PostScript name up in a library, with the stand-in's
    // answer changed first when change is set, and counts the interface
    // library's calls (for a name found, three: the library and the system
    // library together, then each).
    struct SStep
    {
        const char* name;
        SInt32 library;
        bool change;
        TIDs ids;
        size_t calls;
    };
    const struct
    {
        const char* label;
        bool pass;
        std::vector<SStep> steps;
    } cases[] = {
        {"in a pass, a name asked again is answered as the first time",
         true,
         {{"A", 5, false, {11, 70}, 3},
          {"A", 5, true, {11, 70}, 0},
          {"B", 5, false, {12, 70}, 3},
          {"A", 6, false, {12, 70}, 3}}},
        {"without a pass, every look-up asks", false, {{"A", 5, false, {11, 70}, 3}, {"A", 5, true, {12, 70}, 3}}},
    };
    for (const auto& c : cases)
    {
        Fake().postScriptIDs = {11};
        // The optional keeps the pass alive for the whole case when wanted and leaves it out
        // otherwise, so both cases run through the same steps. The pass works by scope and is
        // never handed to the wrapper.
        std::optional<FontLookupPass> pass;
        if (c.pass)
            pass.emplace();
        for (const SStep& step : c.steps)
        {
            if (step.change)
                Fake().postScriptIDs = {12};
            Fake().lookupLibraries.clear();
            TIDs ids;
            EXPECT_EQ(wrapper->FontIDsForPostScriptName(step.name, step.library, ids), 0) << c.label;
            EXPECT_EQ(ids, step.ids) << c.label << ": " << step.name << " in " << step.library;
            EXPECT_EQ(Fake().lookupLibraries.size(), step.calls) << c.label << ": " << step.name;
        }
    }

    // The pass's end forgets its answers, and a failure is never kept.
    Fake().postScriptIDs = {11};
    TIDs ids;
    {
        const FontLookupPass pass;
        ASSERT_EQ(wrapper->FontIDsForPostScriptName("C", 5, ids), 0);
        // 1500 ids from the system library make the look-up fail with -1, unlike 1500 from the
        // library itself, which were cut to 1024 in the test before. That gives a failure to try
        // the pass with.
        Fake().systemIDs.assign(1500, 3);
        EXPECT_EQ(wrapper->FontIDsForPostScriptName("D", 5, ids), -1);
        Fake().systemIDs = {70};
        Fake().lookupLibraries.clear();
        EXPECT_EQ(wrapper->FontIDsForPostScriptName("D", 5, ids), 0) << "asked again after failing";
        EXPECT_EQ(Fake().lookupLibraries.size(), 3u);
    }
    // "C" was answered with 11 inside the pass that has just ended, so getting 12 below shows that
    // nothing remembered outlived it.
    Fake().postScriptIDs = {12};
    Fake().lookupLibraries.clear();
    ASSERT_EQ(wrapper->FontIDsForPostScriptName("C", 5, ids), 0);
    EXPECT_EQ(ids, (TIDs{12, 70})) << "a new pass or none asks afresh";
    EXPECT_EQ(Fake().lookupLibraries.size(), 3u);

    // The web-font switch is read once per pass, as the pass first found it.
    for (const bool inPass : {true, false})
    {
        std::optional<FontLookupPass> pass;
        if (inPass)
            pass.emplace();
        // The switch is off for the first look-up, "E", and turned on for "F" and "G". Inside a
        // pass the value found for "E" must hold for all three.
        Fake().webFonts = 0;
        Fake().webFontsQueries = 0;
        Fake().lookupLibraries.clear();
        ASSERT_EQ(wrapper->FontIDsForPostScriptName("E", 5, ids), 0);
        Fake().webFonts = 1;
        ASSERT_EQ(wrapper->FontIDsForPostScriptName("F", 5, ids), 0);
        ASSERT_EQ(wrapper->FontIDsForPostScriptName("G", 6, ids), 0);
        EXPECT_EQ(Fake().webFontsQueries, inPass ? 1 : 3) << inPass;
        const std::vector<uint32_t> lastLibraries = inPass ? std::vector<uint32_t>{6} : std::vector<uint32_t>{6, 9};
        ASSERT_EQ(Fake().lookupLibraries.size(), 9u);
        // Three look-ups of three calls each make nine entries. Index 7 is the second call for
        // "G", the one that leaves out the system library: {6} while the pass still holds web
        // fonts as off, {6, 9} when the switch is read anew.
        EXPECT_EQ(Fake().lookupLibraries[7], lastLibraries) << inPass;
    }
    Fake().webFonts = 0;
    {
        const FontLookupPass pass;
        // Turned on after the pass was made but before its first look-up, and still seen. The
        // switch is therefore read at the first look-up that needs it, not when the pass begins.
        Fake().webFonts = 1;
        Fake().lookupLibraries.clear();
        ASSERT_EQ(wrapper->FontIDsForPostScriptName("H", 5, ids), 0);
        EXPECT_EQ(Fake().lookupLibraries.front(), (std::vector<uint32_t>{5, 9, 7})) << "a new pass reads it afresh";
    }
}

TEST_F(CoreAgentInterfaceTest, AFontsRecordIsReadOncePerLookupPassAndEachCallerGetsItsOwnCopy)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    Fake().postScriptIDs = {11};
    Fake().systemIDs = {};
    // Each successful read hands out a record that the caller must release.
    auto read = [&](const char* name, SInt32 library, FontOrSetInfoRec& info)
    { return wrapper->GetNamedFontInfo(name, kTypeOfFontName_PostScriptName, library, 1, nullptr, &info); };
    for (const bool inPass : {false, true})
    {
        Fake().fontInfoIDs.clear();
        std::optional<FontLookupPass> pass;
        if (inPass)
            pass.emplace();
        FontOrSetInfoRec first, second, other;
        ASSERT_EQ(read("A", 5, first), 0);
        // The first copy changed by its caller: the next sees the record as read.
        CFDictionarySetValue(first.fontInfo, kGM_PostScriptNameKey, CFSTR("Changed"));
        ASSERT_EQ(read("B", 5, second), 0) << "another name of the same font";
        ASSERT_EQ(read("A", 6, other), 0) << "the same font through another library";
        // The vector is 11 repeated two or three times: a pass saves one of the three reads, and
        // without a pass each read goes to the interface library.
        EXPECT_EQ(Fake().fontInfoIDs, (std::vector<uint32_t>(inPass ? 2 : 3, 11))) << inPass;
        ASSERT_NE(second.fontInfo, nullptr);
        EXPECT_NE(first.fontInfo, second.fontInfo);
        // The record as read carries no PostScript name, so a name found here would mean that the
        // first caller's change had leaked into the shared record.
        EXPECT_EQ(GlyphSealSupport::GetString(second.fontInfo, kGM_PostScriptNameKey), nullptr) << inPass;
        EXPECT_EQ(second.fontID, 11);
        EXPECT_EQ(second.activationState, first.activationState);
        for (FontOrSetInfoRec* info : {&first, &second, &other})
            CFRelease(info->fontInfo);

        // A failed read is not kept: the next asks again.
        Fake().fontInfoIDs.clear();
        // Name "C" through library 8 has not been asked yet, so the pass holds nothing for it and
        // the failure set here is really met.
        Fake().fontInfoResult = 0x0C000001;
        FontOrSetInfoRec failed;
        EXPECT_NE(read("C", 8, failed), 0);
        // A failed read leaves no record behind, so there is nothing to release before the same
        // variable is used again.
        EXPECT_EQ(failed.fontInfo, nullptr);
        Fake().fontInfoResult = 0;
        ASSERT_EQ(read("C", 8, failed), 0);
        // One failed read and one good one, in a pass as well as without: a remembered failure
        // would have left just one.
        EXPECT_EQ(Fake().fontInfoIDs.size(), 2u) << inPass;
        CFRelease(failed.fontInfo);
    }
}

TEST_F(CoreAgentInterfaceTest, TheRecordsOfANamesFontsAreReadInOneCall)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    Fake().postScriptIDs = {11, 12, 13};
    Fake().systemIDs = {70};
    auto ids = [](const std::vector<FontOrSetInfoRec>& infos)
    {
        std::vector<SInt32> found;
        for (const FontOrSetInfoRec& info : infos)
            found.push_back(info.fontID);
        return found;
    };
    // Emptying the list along with the release leaves no dangling records in it, so it can be
    // passed to the next call.
    auto release = [](std::vector<FontOrSetInfoRec>& infos)
    {
        for (FontOrSetInfoRec& info : infos)
            CFRelease(info.fontInfo);
        infos.clear();
    };
    for (const bool inPass : {false, true})
    {
        std::optional<FontLookupPass> pass;
        if (inPass)
            pass.emplace();
        Fake().fontInfoIDs.clear();
        Fake().fontInfosIDs.clear();
        std::vector<FontOrSetInfoRec> infos;
        // 512 is the most records wanted. It does not limit anything here with four fonts, while
        // the 2 passed further down keeps just the first two, in look-up order.
        ASSERT_EQ(wrapper->GetNamedFontInfos("A", kTypeOfFontName_PostScriptName, 5, 512, infos), 0);
        EXPECT_EQ(ids(infos), (std::vector<SInt32>{11, 12, 13, 70})) << inPass;
        EXPECT_EQ(Fake().fontInfosIDs, (std::vector<std::vector<uint32_t>>{{11, 12, 13, 70}})) << inPass;
        EXPECT_TRUE(Fake().fontInfoIDs.empty()) << "no record read alone";
        for (const FontOrSetInfoRec& info : infos)
        {
            EXPECT_EQ(info.found, 1u);
            EXPECT_EQ(info.activationState, ComputePluginActivationState(1)) << "the plug-in's state, as alone";
        }
        release(infos);

        // Again, fewer: the pass holds them all; without one they are read again.
        ASSERT_EQ(wrapper->GetNamedFontInfos("A", kTypeOfFontName_PostScriptName, 5, 2, infos), 0);
        EXPECT_EQ(ids(infos), (std::vector<SInt32>{11, 12})) << inPass;
        EXPECT_EQ(Fake().fontInfosIDs.size(), inPass ? 1u : 2u);
        release(infos);
    }

    // A record the call misses is read alone; one it still misses is left out.
    Fake().fontInfoIDs.clear();
    Fake().fontInfosIDs.clear();
    Fake().fontInfosMissing = {12};
    std::vector<FontOrSetInfoRec> infos;
    ASSERT_EQ(wrapper->GetNamedFontInfos("A", kTypeOfFontName_PostScriptName, 5, 512, infos), 0);
    EXPECT_EQ(ids(infos), (std::vector<SInt32>{11, 12, 13, 70}));
    EXPECT_EQ(Fake().fontInfoIDs, (std::vector<uint32_t>{12}));
    release(infos);
    // With single reads failing too, 12 cannot be had at all. The call still returns 0 with the
    // other three, so a caller may get fewer records than there are matching fonts.
    Fake().fontInfoResult = 0x0C000001;
    ASSERT_EQ(wrapper->GetNamedFontInfos("A", kTypeOfFontName_PostScriptName, 5, 512, infos), 0);
    EXPECT_EQ(ids(infos), (std::vector<SInt32>{11, 13, 70}));
    release(infos);
    Fake().fontInfoResult = 0;
    Fake().fontInfosMissing.clear();
}

TEST_F(CoreAgentInterfaceTest, LibraryListsAreLocalisedAndNameTheFonts)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    // Without the dialog library a localised text is its key.
    CFMutableArrayRef libraries = nullptr;
    ASSERT_EQ(wrapper->GetAllWorkgroupsForUser(&libraries, true, true, false), 0);
    std::vector<std::string> names;
    for (CFIndex i = 0; i < CFArrayGetCount(libraries); ++i)
        names.push_back(GlyphSealSupport::GetStringValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(libraries, i)), kGM_WorkgroupNameKey));
    EXPECT_EQ(names,
              (std::vector<std::string>{"ServerBasedPersonalWorkgroup", "MasterGoogleFontsLibrary", "SystemWorkgroup"}))
        << "no all-libraries entry without the permission";
    // The list belongs to the caller. It must be released before the next call stores a new list
    // in the same variable.
    CFRelease(libraries);
    // A library whose stored name is a key is shown by its localised name.
    ASSERT_EQ(wrapper->GetAllWorkgroupsForUser(&libraries, true, false, true), 0);
    ASSERT_EQ(CFArrayGetCount(libraries), 3);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(libraries, 2)),
                                               kGM_WorkgroupNameKey),
              "TypekitFontsLibrary");
    CFRelease(libraries);
    // The same ids that the look-up tests see: 7 is the library searched last, and 9 is the one
    // added while web fonts are on.
    EXPECT_EQ(wrapper->GetSystemWorkgroupID(), 7);
    EXPECT_EQ(wrapper->GetGoogleWebFontsLibraryID(), 9);

    EXPECT_FALSE(wrapper->IsValidWorkgroupForUser(0));
    EXPECT_FALSE(wrapper->IsValidWorkgroupForUser(kAllWorkgroupID)) << "no permission to activate from all";
    EXPECT_TRUE(wrapper->IsValidWorkgroupForUser(5));
    EXPECT_FALSE(wrapper->IsValidWorkgroupForUser(7)) << "the system library is not one of the plain list";
    SInt32 id = 0;
    EXPECT_EQ(wrapper->GetWorkgroupID(CFSTR("MasterGoogleFontsLibrary"), &id), 0);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(wrapper->GetWorkgroupID(CFSTR("Mine"), &id), -1) << "names compare after localisation";

    CFMutableArrayRef fonts = FontsWithIDs({1, 2, 3});
    // Together with the types below, this makes one font of the system library, one of a library
    // that is not in the user's list and one web-font face, which has type "8".
    const char* libraryOf[] = {"7", "99", "9"};
    const char* typeOf[] = {"4", "2", "8"};
    for (CFIndex i = 0; i < 3; ++i)
    {
        // Casting away const is allowed because FontsWithIDs created these records as mutable
        // dictionaries; the array access merely returns them as const pointers.
        auto font = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i)));
        CFStringRef library = CFStringCreateWithCString(nullptr, libraryOf[i], kCFStringEncodingUTF8);
        CFStringRef type = CFStringCreateWithCString(nullptr, typeOf[i], kCFStringEncodingUTF8);
        CFDictionarySetValue(font, kGM_WorkgroupIDKey, library);
        CFDictionarySetValue(font, kGM_WorkgroupTypeKey, type);
        CFRelease(library);
        CFRelease(type);
    }
    EXPECT_EQ(wrapper->AddWorkgroupNamesToFonts(fonts), 0);
    auto nameOf = [&](CFIndex i)
    {
        return GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i)),
                                                kGM_WorkgroupNameKey);
    };
    EXPECT_EQ(nameOf(0), "SystemWorkgroup");
    // An unknown library leaves the name empty without failing the call, which returned 0 for the
    // whole list.
    EXPECT_EQ(nameOf(1), "") << "a library the user does not have";
    // Web-font faces are dropped while web fonts are off.
    EXPECT_EQ(wrapper->RemoveRemoteFonts(fonts), 0);
    // The array is changed in place: the face of type "8" goes and the other two stay, including
    // the one whose library is unknown.
    EXPECT_EQ(CFArrayGetCount(fonts), 2);
    Fake().webFonts = 1;
    CFMutableArrayRef webFonts = FontsWithIDs({4});
    CFDictionarySetValue(
        const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(webFonts, 0))),
        kGM_WorkgroupTypeKey, CFSTR("8"));
    EXPECT_EQ(wrapper->RemoveRemoteFonts(webFonts), 0);
    EXPECT_EQ(CFArrayGetCount(webFonts), 1) << "kept while web fonts are on";
    CFRelease(fonts);
    CFRelease(webFonts);
}

TEST(FontManagerInterfaceTest, ActiveFontsAreFoundByTheirExactPostScriptName)
{
    // DejaVu is a system font of the test machine. A look-up pass reads the
    // view once and must answer the same.
    for (const bool inPass : {false, true})
    {
        std::optional<FontLookupPass> pass;
        if (inPass)
            pass.emplace();
        EXPECT_TRUE(FontManagerInterface::IsFontActive(std::string("DejaVuSans"))) << inPass;
        // PostScript names are matched byte for byte, so a name that differs only in case is not
        // taken for the active font.
        EXPECT_FALSE(FontManagerInterface::IsFontActive(std::string("dejavusans"))) << "case counts " << inPass;
        EXPECT_FALSE(FontManagerInterface::IsFontActive(std::string("DejaVuSans-NoSuchFace"))) << inPass;
        EXPECT_FALSE(FontManagerInterface::IsFontActive(std::string(""))) << inPass;
        // Past the 255 bytes a host name holds, and a name Mac Roman cannot
        // write: never active.
        EXPECT_FALSE(FontManagerInterface::IsFontActive("DejaVuSans" + std::string(250, 'x'))) << inPass;
        EXPECT_FALSE(FontManagerInterface::IsFontActive(std::string("DejaVuSans\xe4\xb8\xad"))) << inPass;
        // A Pascal string: the first byte is the length, 0x0a or 10, the number of letters in
        // DejaVuSans. The literal is split because a hex escape takes in each hex digit that
        // follows it, and the "D" and "e" of the name would become part of the number.
        const unsigned char pascal[] =
            "\x0a"
            "DejaVuSans";
        EXPECT_TRUE(FontManagerInterface::IsFontActive(pascal)) << inPass;
    }
}

TEST(FontManagerInterfaceTest, AHostIsToldOnceThatItDrawsNoType1Face)
{
    ScopedTraceCapture trace;
    const struct
    {
        const char* name;
        const char* format;  // empty: fontconfig's
        // A running total, not a count per row, because the trace is never cleared. The first four
        // names leave it at 0, URWGothic-Book raises it to 1 and URWGothic-Demi keeps it there, so
        // the message is given once for the host and not once for each face.
        size_t told;         // lines so far
    } cases[] = {
        {"DejaVuSans", "", 0},
        // Listed as Type 1 and as CFF: the host draws the CFF twin.
        {"NimbusSansNarrow-Regular", "", 0},
        {"Corvanta-Absent", "", 0},
        {"EBGaramond12-Regular", "CFF", 0},
        {"URWGothic-Book", "Type 1", 1},
        {"URWGothic-Demi", "Type 1", 1},
    };
    for (const auto& c : cases)
    {
        FontManagerInterface::TellOnceOfUndrawnType1Face("GIMP", c.name, c.format);
        EXPECT_EQ(Count(trace.Text(), "GIMP draws no Type 1 faces"), c.told) << c.name << "\n" << trace.Text();
    }
    EXPECT_TRUE(trace.Contains("'URWGothic-Book'")) << trace.Text();
}

TEST_F(CoreAgentInterfaceTest, ACallThatMeetsShutdownOnceRelaunchesWithoutAMessage)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    WriteLaunchInfoForTrue();
    // Already listening before the call below, so the relaunch finds its pings answered although
    // /bin/true ends at once.
    SPingingAgent agent;
    ScopedTraceCapture trace;
    Fake().activateResults = {CoreAgentInterface::kAgentShutdown};
    CFMutableArrayRef fonts = FontsWithIDs({11});
    CFMutableArrayRef activated = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    EXPECT_EQ(wrapper->ActivateFontsByID(fonts, "doc", nullptr, activated, nullptr, nullptr, nullptr), 0);
    // One entry after two calls, so the attempt that failed added nothing to the caller's list.
    EXPECT_EQ(CFArrayGetCount(activated), 1);
    EXPECT_EQ(Fake().activateCalls, 2);
    // The first start and the first registration come from MakeWrapper, the second ones from the
    // relaunch.
    EXPECT_EQ(Fake().initAppCalls, 2) << "the relaunch reconnects";
    EXPECT_EQ(Fake().registerCalls, 2);
    EXPECT_TRUE(TressoryGlobals::ArePluginServicesEnabled());
    const std::string text = trace.Text();
    EXPECT_EQ(Count(text, "Entering CoreAgentInterface::LaunchOrchidraAgentIfNeeded"), 1u);
    EXPECT_EQ(Count(text, "Agent not running, automatically relaunching agent and retrying command"), 1u);
    EXPECT_EQ(Count(text, "Agent not running, relaunching agent and retrying command"), 0u) << "no not-found box";
    CFRelease(fonts);
    CFRelease(activated);
}

TEST_F(CoreAgentInterfaceTest, AnAgentThatStartsButKeepsFailingIsLaunchedThreeTimes)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    WriteLaunchInfoForTrue();
    SPingingAgent agent;
    ScopedTraceCapture trace;
    // This is the answer once the queued results are used up. None are queued, so each activation
    // fails however often the agent is launched.
    Fake().activateResultAfter = CoreAgentInterface::kServiceUnavailable;
    CFMutableArrayRef fonts = FontsWithIDs({11});
    EXPECT_EQ(wrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Fake().activateCalls, 4) << "the first call and one after each launch";
    const std::string text = trace.Text();
    EXPECT_EQ(Count(text, "Entering CoreAgentInterface::LaunchOrchidraAgentIfNeeded"), 3u);
    EXPECT_TRUE(trace.Contains("Agent not running, done attempting to relaunch.  Disabling plugin functionality"));
    // Giving up turns off both flags, so the failure outlasts the call that met it.
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_FALSE(TressoryGlobals::ConnectedToCore());

    // The count is per call: the next call may launch again.
    Fake().activateResultAfter = 0;
    // One shutdown and then success again. The call works although the one before had switched
    // services off, so that state does not stop a new launch.
    Fake().activateResults = {CoreAgentInterface::kAgentShutdown};
    EXPECT_EQ(wrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The trace still holds the three launches from the first call, so one more makes four.
    EXPECT_EQ(Count(trace.Text(), "Entering CoreAgentInterface::LaunchOrchidraAgentIfNeeded"), 4u);
    CFRelease(fonts);
}

TEST_F(CoreAgentInterfaceTest, AnAgentThatCannotStartWithoutDialogLibraryEndsAfterOneAttempt)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    ScopedTraceCapture trace;
    // No launch-info file: nothing can be started; no dialog library to ask.
    Fake().activateResultAfter = CoreAgentInterface::kAgentShutdown;
    CFMutableArrayRef fonts = FontsWithIDs({11});
    EXPECT_EQ(wrapper->ActivateFontsByID(fonts, "doc", nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    // The command is not repeated when the launch itself fails. The three launches of the test
    // before apply to an agent that starts and then keeps failing.
    EXPECT_EQ(Fake().activateCalls, 1);
    EXPECT_EQ(Count(trace.Text(), "Entering CoreAgentInterface::LaunchOrchidraAgentIfNeeded"), 1u);
    EXPECT_TRUE(trace.Contains("Could not launch Typewarden"));
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    CFRelease(fonts);
}

TEST_F(CoreAgentInterfaceTest, TheIdleCheckTurnsServicesOffOnceWhenTheAgentIsGone)
{
    CoreAgentInterface* wrapper = MakeWrapper();
    // The idle check runs only while connected, so without this precondition the checks below
    // would prove nothing.
    ASSERT_TRUE(TressoryGlobals::ConnectedToCore());
    ScopedTraceCapture trace;
    const std::string line = "because Typewarden is no longer running.";
    // Within 5 s of the last check nothing is asked.
    CoreAgentInterface::SetLastAgentCheckTime(static_cast<long>(std::time(nullptr)));
    // The agent is gone from here on, but the time set just above is now, so the next pass must
    // not notice it yet.
    Fake().running = 0;
    (void)wrapper->ProcessNotifications();
    EXPECT_TRUE(TressoryGlobals::ConnectedToCore());
    // Time 0 puts the last check far in the past, so the next pass asks whether the agent is
    // running and turns services off.
    CoreAgentInterface::SetLastAgentCheckTime(0);
    (void)wrapper->ProcessNotifications();
    EXPECT_FALSE(TressoryGlobals::ConnectedToCore());
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_EQ(Count(trace.Text(), line), 1u);
    // While not connected the check does not run again.
    CoreAgentInterface::SetLastAgentCheckTime(0);
    (void)wrapper->ProcessNotifications();
    EXPECT_EQ(Count(trace.Text(), line), 1u);

    // A failing question counts as gone, after three tries.
    TressoryGlobals::SetConnectedToCore(true);
    Fake().running = 1;
    // The agent is marked as running again, so only the failing query itself can end the
    // connection in this last part.
    Fake().runningResult = 0x01000000;
    CoreAgentInterface::SetLastAgentCheckTime(0);
    (void)wrapper->ProcessNotifications();
    EXPECT_FALSE(TressoryGlobals::ConnectedToCore());
}
}  // namespace
