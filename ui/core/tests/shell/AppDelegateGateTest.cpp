// The main-window gate, the logout paths and the files opened with the
// application, on a real agent bridge over the fake agent.
#include <gtest/gtest.h>

#include "GAgentConstants.h"
#include "GFontServerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "DialogSuppressionUtils.h"
#include "FmHoldClock.h"
#include "FmTestSandbox.h"
#include "GOrchidraPreferences.h"
#include "GUserDefaults.h"
#include "GWaitable.h"
#include "LibraryProxies.h"
#include "MainWindowController.h"
#include "PluginInstaller.h"
#include "ShellFakes.h"
#include "bridge/BridgeTestSupport.h"
#include "mainwindow/MainWindowTestSupport.h"
#include "preferences/InstallerFixtures.h"

namespace
{
typedef GFontServerConstants S;

// The alerts the delegate shows, answered with their first button.
struct SRecorder : IAlertPresenter
{
    std::vector<SAlert> shown;
    int RunModal(const SAlert& alert) override
    {
        // The alert is copied, so a test can read its texts after the call has returned. The 0
        // returned is the index of the first button.
        shown.push_back(alert);
        return 0;
    }
    // Sheets are neither recorded nor answered: the done callback is not called.
    void BeginSheet(const SAlert&, void*, FDone) override {}
};

// Stands in for the place opened fonts go to. The library is null until a test sets one, and each
// add is recorded as one list of paths, so the size of adds counts calls, not files.
class FakeDropTarget : public IFontDropTarget
{
public:
    std::shared_ptr<WorkgroupProxy> library;
    std::vector<std::vector<std::string>> adds;
    std::shared_ptr<WorkgroupProxy> temporaryFontsWorkgroup() override { return library; }
    void addFilesTemporarily(const std::vector<std::string>& paths, const std::shared_ptr<WorkgroupProxy>&) override
    {
        adds.push_back(paths);
    }
};

// Joins a real CoreAgentController and MainWindowController with fakes for the view, dialogs,
// process, windows and SDK. Tests script the agent's answers, bring the delegate to readiness with
// MakeReady, call newMainWindow (the gate) and then read the counters kept by the fakes.
class AppDelegateGateTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The stored wizard flag is cleared as well, so that a value left in the user defaults
        // cannot decide how a test's gate goes.
        DialogSuppressionUtils::Install();
        (void)GUserDefaults::Standard().Remove(AppDelegate::kShowFirstLaunchWizardKey);
        mSdk = std::make_shared<FakeStartupSdk>();
        mDialogs = std::make_shared<FakeShellDialogs>();
        mProcess = std::make_shared<FakeShellProcess>();
        mWindows = std::make_shared<FakeShellWindows>();
        mDrop = std::make_shared<FakeDropTarget>();
        // Order matters from here: the main window controller is made with the bridge, and the
        // delegate comes last, when the fakes that Services hands over exist.
        mBridge = CoreAgentController::create();
        ASSERT_TRUE(mBridge);
        mMain = MainWindowController::createSharedInstance(mBridge);
        ASSERT_TRUE(mMain);
        mView = std::make_shared<FakeMainWindowView>();
        mMain->setView(mView);
        mDelegate = AppDelegate::create(Services());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the delegate first, then the shared window
        // controller, then the bridge. Pending main-thread work is run after that, while the base
        // fixture is still up, so that nothing queued is left for the next test.
        mDelegate.reset();
        GAppDelegate::Install(nullptr);
        MainWindowController::prepareSharedInstanceToBeDeallocated();
        mMain.reset();
        mBridge.reset();
        mMainThread->RunPending();
        DialogSuppressionUtils::prepareToBeDeallocated();
        BridgeTest::TearDown();
    }

    // The agent's login state and account name.
    void AnswerLogin(int state, const std::string& account)
    {
        // Scripts two replies, each with error code 0: the login state and the user name. Tests
        // use state 1 for logged in, and an empty account for a local session. A later call
        // replaces the earlier answers, which lets a test change the state midway.
        GKVTree stateData;
        stateData.SetValueForKey(GValue(state), S::GetOptionsKeyString_loginState());
        stateData.SetValueForKey(GValue(0u), GAgentConstants::kStrMsgData_TModuleErrorCode);
        mAgent.ReplyWithData(S::GetMessageActionString_getLoginState(), stateData);
        GKVTree nameData;
        nameData.SetValueForKey(GValue(account), S::GetOptionsKeyString_username());
        nameData.SetValueForKey(GValue(0u), GAgentConstants::kStrMsgData_TModuleErrorCode);
        mAgent.ReplyWithData(S::GetMessageActionString_getLoggedInUserName(), nameData);
    }
    // Counts the replication requests the fake agent has received so far.
    size_t Replications() { return mAgent.GetReceivedWithAction(S::GetMessageActionString_replicateFonts()).size(); }

    // The fakes a delegate of this fixture is made of.
    AppDelegate::SServices Services() const
    {
        // The pointers are shared, so a second delegate made from these services reports to the
        // same fakes as mDelegate. Tests with two delegates therefore compare counters with a
        // value taken before.
        AppDelegate::SServices services;
        services.sdk = mSdk;
        services.dialogs = mDialogs;
        services.process = mProcess;
        services.windows = mWindows;
        services.dropTarget = mDrop;
        return services;
    }

    // Start-up up to the gate's readiness, without its own delayed call.
    void MakeReady(AppDelegate& delegate)
    {
        // The crash log check is the step that makes the gate ready. The delayed call it leaves
        // for the delegate is cancelled, as it would otherwise run beside the gates a test asks
        // for and upset the counts.
        delegate.checkForCrashLogs();
        mMainThread->CancelDelayed(&delegate);
    }
    void MakeReady() { MakeReady(*mDelegate); }

    std::shared_ptr<FakeStartupSdk> mSdk;
    std::shared_ptr<FakeShellDialogs> mDialogs;
    std::shared_ptr<FakeShellProcess> mProcess;
    std::shared_ptr<FakeShellWindows> mWindows;
    std::shared_ptr<FakeDropTarget> mDrop;
    std::shared_ptr<CoreAgentController> mBridge;
    std::shared_ptr<MainWindowController> mMain;
    std::shared_ptr<FakeMainWindowView> mView;
    std::shared_ptr<AppDelegate> mDelegate;
};
}  // namespace

TEST_F(AppDelegateGateTest, TheGateWaitsForStartupAndGivesTheWizardItsTurn)
{
    // The agent would answer "logged in" at once, so only the unfinished start-up can keep the
    // window closed.
    AnswerLogin(1, "ann");
    mDelegate->newMainWindow();
    EXPECT_FALSE(mDelegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(0, mView->showings) << "nothing before the launch sequence is ready";
    // The gate must stop before it even asks the agent.
    EXPECT_TRUE(mAgent.GetReceivedWithAction(S::GetMessageActionString_getLoginState()).empty());

    MakeReady();
    // A wizard already on screen blocks the gate and is not launched a second time.
    mWindows->wizard->isShowing = true;
    mDelegate->newMainWindow();
    EXPECT_EQ(0, mWindows->wizard->launches);
    mWindows->wizard->isShowing = false;
    // Now the wizard is due but not showing: the gate launches it and stops there, so the main
    // window stays closed and the agent's state 1 is not taken over as logged in.
    mWindows->wizard->atLaunch = true;
    mDelegate->newMainWindow();
    EXPECT_EQ(1, mWindows->wizard->launches);
    EXPECT_EQ(0, mView->showings);
    EXPECT_FALSE(mDelegate->loggedIn());
}

TEST_F(AppDelegateGateTest, LoggedInTheMainWindowShowsAndAnAccountReplicatesOnce)
{
    struct SCase
    {
        const char* name;
        std::string account;
        bool hidden;
        size_t replications;
        int showings;
    };
    // Each case passes the gate twice. With an account that means two showings but one
    // replication, as only the first pass replicates. A hidden application still replicates but
    // shows no window.
    const SCase cases[] = {
        {"an account", "ann", false, 1, 2},
        {"the local session names none", "", false, 0, 2},
        {"hidden", "ann", true, 1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so the counters start at zero. The test framework's own
        // SetUp and TearDown enclose the first and last case.
        TearDown();
        SetUp();
        AnswerLogin(1, c.account);
        mProcess->hidden = c.hidden;
        MakeReady();
        mDelegate->newMainWindow();
        mDelegate->newMainWindow();
        EXPECT_TRUE(mDelegate->loggedIn());
        EXPECT_EQ(c.replications, Replications());
        EXPECT_EQ(c.showings, mView->showings);
        // One when the login window is made plus one for each of the two gates.
        EXPECT_EQ(3, mWindows->login->orderOuts) << "hidden when made, then at each gate";
    }
}

// The gate's first read of the login state held as a stopped agent holds
// it: the gate returns within the answer watch's wait, shows neither the
// main window nor the login window on a default, and goes on once the
// answer comes, once for the two gates asked meanwhile.
TEST_F(AppDelegateGateTest, ALoginStateLeftUnansweredAtTheGateOpensTheWindowOnceItComes)
{
    AnswerLogin(1, "ann");
    // The hold is set after AnswerLogin because a scripted state put in later takes its place, as
    // happens further down. The user name is still answered at once.
    mAgent.Hold(S::GetMessageActionString_getLoginState());
    MakeReady();
    // Starts timing here, just before the call under test.
    const FmHoldClock held;
    mDelegate->newMainWindow();
    EXPECT_LT(held.ElapsedMs(), 1500) << "the gate held the window";
    mDelegate->newMainWindow();
    // Runs whatever the two gates queued, so that a window opened too early would show up in the
    // checks below.
    mMainThread->RunPending();
    EXPECT_EQ(0, mView->showings);
    EXPECT_TRUE(mWindows->login->states.empty()) << "the login window shown on a default";
    EXPECT_FALSE(mDelegate->loggedIn());

    GKVMessage request;
    ASSERT_TRUE(mAgent.WaitForHeld(S::GetMessageActionString_getLoginState(), 1, 5000));
    // A taken request belongs to the test, which must send the reply itself; the reply is built
    // from this request so that it reaches the waiting caller.
    ASSERT_TRUE(mAgent.TakeHeld(S::GetMessageActionString_getLoginState(), request));
    // From here on the state is read anew as it is known: a gate whose
    // schema check came late (a loaded machine) reads it again. Only a
    // second read before the answer is held, and would be the fault.
    AnswerLogin(1, "ann");
    GKVTree state;
    state.SetValueForKey(GValue(1), S::GetOptionsKeyString_loginState());
    state.SetValueForKey(GValue(0u), GAgentConstants::kStrMsgData_TModuleErrorCode);
    (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", state));
    // Keeps turning the main thread until the condition holds, as the reply arrives asynchronously
    // and the gate resumes later.
    EXPECT_TRUE(TurnUntil([&] { return mView->showings > 0; })) << "the window did not open once the state came";
    EXPECT_TRUE(mDelegate->loggedIn());
    EXPECT_TRUE(mAgent.WaitForAction(S::GetMessageActionString_replicateFonts(), 1, 5000)) << "no replication";
    EXPECT_TRUE(mWindows->login->states.empty());
    // Nothing may be left in the hold: the second gate had to join the first one's wait instead of
    // sending its own request.
    EXPECT_FALSE(mAgent.TakeHeld(S::GetMessageActionString_getLoginState(), request)) << "asked twice unanswered";
}

// The installed plug-ins are reported from a worker that holds the bridge
// and writes the preferences: the end waits for it, so the report (here of
// an empty catalogue) lands before the end, never after it.
TEST_F(AppDelegateGateTest, TheEndWaitsForThePluginReport)
{
    // An installer with an empty metadata dictionary finds no plug-ins, so its report is an empty
    // list.
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = FmTestMakeTempFolder("resources");
    InstallerFixtures::Write(
        locations.resourcesFolder + "/" + PluginInstaller::kPluginFolderName + "/" +
            PluginInstaller::kPluginMetadataFileName,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n");
    GOrchidraPreferences& preferences = GOrchidraPreferences::GetSharedInstance();
    // The marker tells the two outcomes apart: the list becomes empty only if the report was
    // written. If the end did not wait, "stale" could still be there.
    ASSERT_EQ(0u, preferences.SetInstalledPlugins({"stale"}));
    AppDelegate::SServices services = Services();
    // The lambda copies the locations, so it does not depend on the local variable. The new
    // delegate then replaces the one from SetUp and goes through the launch calls in their usual
    // order.
    services.makePluginInstaller = [locations] { return PluginInstaller::create(locations); };
    mDelegate = AppDelegate::create(services);
    mDelegate->applicationWillFinishLaunching();
    mDelegate->applicationDidFinishLaunching();
    ASSERT_TRUE(mDelegate->pluginInstaller());
    AnswerLogin(1, "ann");
    MakeReady();
    mDelegate->newMainWindow();
    ASSERT_TRUE(mDelegate->loggedIn());
    // Nothing between the gate and this call waits for the worker, so the waiting has to happen
    // inside it.
    mDelegate->applicationWillTerminate();
    std::vector<std::string> plugins;
    ASSERT_EQ(0u, preferences.GetInstalledPlugins(plugins));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(plugins.empty()) << plugins.front();
}

// The gate's schema check held as a stopped agent holds it: the gate and a
// reopen return within the answer watch's wait and take no default; once
// the answer comes the gate acts on it (one check for both), and a later
// gate asks anew, as an agent restarted meanwhile may be another version.
TEST_F(AppDelegateGateTest, ASchemaCheckLeftUnansweredAtTheGateIsActedOnOnceItComes)
{
    struct SCase
    {
        const char* name;
        TUInt32 agentVersion;
        int showings;
        const char* said;
    };
    // With the same version the window opens once and no alert comes. One version higher gives no
    // window, one alert with this text and one termination.
    const SCase cases[] = {
        {"the same version", kSchemaVersion, 1, nullptr},
        {"another version", kSchemaVersion + 1, 0, "TressoryLumeraDetectsIncompatableTypewardenInfoText"},
    };
    const std::string action = GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion();
    // Answers a single held check with the given version. It returns false if no check arrives
    // within the wait or the reply cannot be sent, so callers can assert on it.
    const auto answer = [&](TUInt32 version)
    {
        GKVMessage request;
        if (!mAgent.WaitForHeld(action, 1, 5000) || !mAgent.TakeHeld(action, request))
            return false;
        GKVTree data;
        data.SetValueForKey(GValue(version), GOrchidraFacadeConstants::GetOptionsKeyString_databaseSchemaVersion());
        data.SetValueForKey(GValue(0u), GAgentConstants::kStrMsgData_TModuleErrorCode);
        return mAgent.SendReply(GKVReplyMessage(request, "success.ok", data)) == 0;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto presenter = std::make_shared<SRecorder>();
        GAlertPresenter::Install(presenter);
        AnswerLogin(1, "ann");
        mAgent.Hold(action);
        MakeReady();
        // Compared as a difference below, so that only terminations caused by this gate count.
        const int terminations = mProcess->terminations;

        // One clock covers the gate and the reopen together, so neither may wait for the agent on
        // its own beyond the shared limit.
        const FmHoldClock held;
        mDelegate->newMainWindow();
        EXPECT_FALSE(mDelegate->applicationShouldHandleReopen(false));
        EXPECT_LT(held.ElapsedMs(), 1500) << "the gate held the window";
        mMainThread->RunPending();
        EXPECT_EQ(0, mView->showings);
        EXPECT_TRUE(presenter->shown.empty()) << "an alert on a default";
        EXPECT_EQ(terminations, mProcess->terminations);

        ASSERT_TRUE(answer(c.agentVersion));
        // Either outcome ends the wait: a window or an alert. The exact counts are checked
        // afterwards, once pending work has run.
        EXPECT_TRUE(TurnUntil([&] { return mView->showings > 0 || !presenter->shown.empty(); }))
            << "nothing done once the answer came";
        mMainThread->RunPending();
        EXPECT_EQ(c.showings, mView->showings);
        GKVMessage request;
        // The gate and the reopen had one check between them; a second one would still be sitting
        // in the hold.
        EXPECT_FALSE(mAgent.TakeHeld(action, request)) << "checked twice for one wait";
        if (c.said)
        {
            ASSERT_EQ(1u, presenter->shown.size());
            EXPECT_EQ("UnableToStartTressoryLumeraCore", presenter->shown[0].messageText);
            EXPECT_EQ(c.said, presenter->shown[0].informativeText);
            EXPECT_EQ(terminations + 1, mProcess->terminations);
        }
        else
        {
            EXPECT_TRUE(presenter->shown.empty());
            EXPECT_TRUE(mDelegate->loggedIn());
            // The action is still held, so this gate sends a new check that must be answered too.
            // If the earlier version were remembered, there would be no request and the answer
            // below would fail.
            mDelegate->newMainWindow();
            ASSERT_TRUE(answer(c.agentVersion)) << "a later gate not checked again";
            EXPECT_TRUE(TurnUntil([&] { return mView->showings > 1; }));
        }
        // Taken out again so that later alerts do not go to this case's recorder.
        GAlertPresenter::Install(nullptr);
    }
}

TEST_F(AppDelegateGateTest, AnyOtherLoginStateShowsTheLoginWindowAndNeverReplicates)
{
    AnswerLogin(2, "ann");
    MakeReady();
    mDelegate->newMainWindow();
    // The login window receives the state itself, here 2, while the main window is closed.
    EXPECT_EQ(std::vector<TUInt32>{2}, mWindows->login->states);
    EXPECT_EQ(1, mView->closes);
    AnswerLogin(1, "ann");
    mDelegate->newMainWindow();
    // The account is the same "ann" that replicates when the first gate finds state 1. Having
    // shown the login window is what suppresses it here, even though the state is now 1.
    EXPECT_EQ(0u, Replications()) << "a login window was shown first";
}

TEST_F(AppDelegateGateTest, AMissingBridgeShowsOneAlertAndANestedGateStops)
{
    // Removing the shared controller is what leaves the gate without a bridge, although the
    // fixture still holds its own pointers.
    MainWindowController::prepareSharedInstanceToBeDeallocated();
    MakeReady();
    int nested = 0;
    // Unlike SRecorder, this one runs a callback while the alert counts as open, which imitates
    // events handled during a modal alert.
    struct SNesting : IAlertPresenter
    {
        std::function<void()> during;
        std::vector<SAlert> shown;
        int RunModal(const SAlert& alert) override
        {
            shown.push_back(alert);
            if (during)
                during();
            return 0;
        }
        void BeginSheet(const SAlert&, void*, FDone) override {}
    };
    auto presenter = std::make_shared<SNesting>();
    // Asks for the gate again from inside the alert. If the delegate did not notice that it is
    // already showing the error, each alert would open another without end.
    presenter->during = [&]
    {
        ++nested;
        mDelegate->newMainWindow();
    };
    GAlertPresenter::Install(presenter);
    mDelegate->newMainWindow();
    ASSERT_EQ(1u, presenter->shown.size());
    EXPECT_EQ("UnableToStartTressoryLumeraCore", presenter->shown[0].messageText);
    // One nested call with one alert shown means the inner gate returned without an alert of its
    // own. It must not terminate a second time either.
    EXPECT_EQ(1, nested);
    EXPECT_EQ(1, mProcess->terminations);
    // The mark for an open error is cleared once the alert has returned.
    EXPECT_FALSE(mDelegate->displayingBadStateError());
}

TEST_F(AppDelegateGateTest, LogoutPathsShowTheLoginWindowOrOnlyForget)
{
    // Collects the login failure notifications from here on; the count distinguishes a logout by
    // the server from one by the user.
    auto failures = Observe(AppDelegate::kLoginFailedNotification);
    AnswerLogin(1, "");
    MakeReady();
    mDelegate->newMainWindow();
    ASSERT_TRUE(mDelegate->loggedIn());

    // From the server, login window hidden: windows close, failure posted,
    // login window shown.
    GNotification loggedOut;
    loggedOut.name = AppDelegate::kLoggedOutNotification;
    GNotificationCenter::Default().Post(loggedOut);
    // The effects are checked only after pending main-thread work has run, so the logout may be
    // handled later than the post.
    mMainThread->RunPending();
    EXPECT_FALSE(mDelegate->loggedIn());
    EXPECT_EQ(1u, failures->size());
    EXPECT_EQ(1, mWindows->login->shows);
    EXPECT_EQ(1, mWindows->logoutCloses);

    // With the login window already up: only forgotten.
    mDelegate->newMainWindow();
    mWindows->login->visible = true;
    GNotificationCenter::Default().Post(loggedOut);
    mMainThread->RunPending();
    EXPECT_FALSE(mDelegate->loggedIn());
    // Still one failure and one showing, both from the first logout: a visible login window is not
    // shown again.
    EXPECT_EQ(1u, failures->size());
    EXPECT_EQ(1, mWindows->login->shows);

    // Not logged in: nothing happens at all.
    const int closes = mWindows->logoutCloses;
    // Called directly, without a notification. The close count is compared with its value just
    // before, as earlier steps have already raised it.
    mDelegate->loggedOutOfTressory(false);
    EXPECT_EQ(closes, mWindows->logoutCloses);

    // The user's logout asks first; Cancel changes nothing.
    mWindows->login->visible = false;
    mDelegate->newMainWindow();
    // The number is the index of the button: 1 is Cancel and 0 goes on with the logout.
    mAlerts->Answer({1});
    mDelegate->logOutTressory();
    EXPECT_TRUE(mDelegate->loggedIn());
    mAlerts->Answer({0});
    mDelegate->logOutTressory();
    // The windows go once the agent took the logout.
    EXPECT_TRUE(TurnUntil([&] { return !mDelegate->loggedIn(); }));
    EXPECT_EQ(1u, failures->size()) << "the user's own logout posts no failure";
}

TEST_F(AppDelegateGateTest, OpenedFilesWaitForStartupAndGiveUpAfterSixtyTicks)
{
    mDelegate->applicationOpenFile("/f/A.ttf");
    mDelegate->applicationOpenFile("/f/B.otf");
    // No SDK yet: sixty ticks, then the timer stops with the paths queued.
    for (int tick = 0; tick < 60; ++tick)
    {
        // One tick of the clock, then the work it made due. Repeating this in single steps gives
        // the timer sixty separate ticks.
        mMainThread->Advance(AppDelegate::kIconDropTickMs);
        mMainThread->RunPending();
    }
    EXPECT_FALSE(mDelegate->addingFontsTimerRunning());
    // The counter is back at 0 after giving up, so it does not stand at sixty when the next file
    // is opened.
    EXPECT_EQ(0, mDelegate->iconDropFailsafeCount());
    EXPECT_EQ(2u, mDelegate->pathsOfFontsToAdd().size());
    // Ten more ticks show that the stopped timer does not come back by itself.
    mMainThread->Advance(10 * AppDelegate::kIconDropTickMs);
    mMainThread->RunPending();
    EXPECT_TRUE(mDrop->adds.empty()) << "no retry until another file is opened";
}

TEST_F(AppDelegateGateTest, OpenedFilesGoIntoTheTemporaryLibraryByItsType)
{
    struct SCase
    {
        const char* name;
        TSInt32 type;
        bool readOnly;
        int answer;  // of the cloud question
        size_t adds;
        size_t questions;
    };
    // Only the server library asks a question. Answer 0 adds the file and 1 does not; for the
    // local library the answer is not used, as no question is shown.
    const SCase cases[] = {
        {"a local library", kWorkgroupType_LocalPersonal, false, 0, 1, 0},
        {"a cloud library, user goes on", kWorkgroupType_FontServer, false, 0, 1, 1},
        {"a cloud library, user declines", kWorkgroupType_FontServer, false, 1, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A single start code of 0 lets the SDK start succeed, unlike the previous test, where the
        // SDK never starts.
        mSdk->initializeCodes = {0};
        mDelegate->applicationWillFinishLaunching();
        // Only the running flag of start-up matters here.
        mDelegate->applicationDidFinishLaunching();
        // Start-up may show alerts of its own, so the questions are counted from here.
        const size_t shownBefore = mAlerts->Shown().size();
        auto library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(101);
        library->setWorkgroupType(c.type);
        mDrop->library = library;
        mAlerts->Answer({c.answer});
        mDelegate->applicationOpenFile("/f/A.ttf");
        // A single tick is enough once start-up is running.
        mMainThread->Advance(AppDelegate::kIconDropTickMs);
        mMainThread->RunPending();
        EXPECT_EQ(c.adds, mDrop->adds.size());
        EXPECT_EQ(c.questions, mAlerts->Shown().size() - shownBefore);
        // The queue is emptied in each case, also when the user declines: the file is dropped, not
        // kept for a later try as after the sixty ticks.
        EXPECT_TRUE(mDelegate->pathsOfFontsToAdd().empty());
        EXPECT_FALSE(mDelegate->addingFontsTimerRunning());
    }
}

// The start's check of the schema versions tells a user why it stops: an
// agent that never answered the check is no other version.
TEST_F(AppDelegateGateTest, AStartsFailedVersionCheckSaysWhetherTheAgentDifferedOrNeverAnswered)
{
    struct SCase
    {
        const char* name;
        std::vector<TUInt32> failures;
        TUInt32 agentVersion;
        const char* said;
    };
    // In the second case the agent's version matches, so only the scripted timeouts can stop the
    // start, and the text must not speak of another version.
    const SCase cases[] = {
        {"another version", {}, kSchemaVersion + 1, "TressoryLumeraDetectsIncompatableTypewardenInfoText"},
        {"no answer in time", std::vector<TUInt32>(8, GTimedWaitable::kWaitTimedOutErr), kSchemaVersion,
         "StandaloneBadStateAtStartupInformation"},
    };
    for (const SCase& c : cases)
    {
        // Each case has its own delegate on the fixture's shared fakes. Terminations therefore add
        // up over the cases and are compared with the count taken before.
        const std::shared_ptr<AppDelegate> delegate = AppDelegate::create(Services());
        MakeReady(*delegate);
        auto presenter = std::make_shared<SRecorder>();
        GAlertPresenter::Install(presenter);
        const int terminations = mProcess->terminations;
        // Version and failures must be set before the gate, since its check reads them.
        SetAgentVersion(c.agentVersion);
        ScriptFailures(c.failures);

        delegate->newMainWindow();

        ASSERT_EQ(1u, presenter->shown.size()) << c.name;
        EXPECT_EQ("UnableToStartTressoryLumeraCore", presenter->shown[0].messageText) << c.name;
        EXPECT_EQ(c.said, presenter->shown[0].informativeText) << c.name;
        EXPECT_EQ(terminations + 1, mProcess->terminations) << c.name;
        // The fixture is not rebuilt between these cases, so the script, the version and the
        // presenter are put back by hand.
        ScriptFailures({});
        SetAgentVersion(kSchemaVersion);
        GAlertPresenter::Install(nullptr);
    }
}
