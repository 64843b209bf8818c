// The start-up sequence against scripted SDK codes, dialogs and process:
// what each code leads to, the retry while the agent's service is missing,
// the schema dialog's three answers, the wizard flags, the plug-in prompt,
// the metrics migration, and the end: teardown once in order, relaunch
// arguments, archive names and the remembered folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "FmTestSandbox.h"
#include "GTeardownTable.h"
#include "IProgressDialogViewMaker.h"
#include "ProgressDialogController.h"
#include "GUserDefaults.h"
#include "ShellFakes.h"
#include "StandalonePreferencesDefaults.h"
#include "UiTestSupport.h"

namespace
{
// Fixture for the start-up tests. The fakes are shared with the delegate, so a test scripts them
// before the start and reads their counters after it. The delegate is made lazily: a test that
// needs its own services or upgrade work makes one first, and Launch then uses that one.
class AppDelegateStartupTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The defaults are reached through one shared object and outlive a fixture, so a value
        // left by an earlier case would steer the next start. kRestoreDirKey is not in this list;
        // the test that stores it removes it itself.
        for (const char* key :
             {AppDelegate::kShowFirstLaunchWizardKey, AppDelegate::kWizardPageKey, AppDelegate::kPluginInstallerKey,
              AppDelegate::kOpenPluginManagerKey, AppDelegate::kOldSendProfileInfoKey, AppDelegate::kBackupDirKey})
            (void)GUserDefaults::Standard().Remove(key);
        // New fakes are made on each SetUp, so whatever was scripted on the old ones is gone.
        // Script a case after Reset, not before it.
        mSdk = std::make_shared<FakeStartupSdk>();
        mDialogs = std::make_shared<FakeShellDialogs>();
        mProcess = std::make_shared<FakeShellProcess>();
        mWindows = std::make_shared<FakeShellWindows>();
        GTeardownTable::ResetForTesting();
    }
    void TearDown() override
    {
        // The delegate goes first, while the fakes and the base fixture's services still exist;
        // the base TearDown comes last because SetUp called its counterpart first.
        mDelegate.reset();
        GAppDelegate::Install(nullptr);
        GTeardownTable::ResetForTesting();
        UiServicesTest::TearDown();
    }

    // A fresh delegate and world for the next case of a table.
    void Reset()
    {
        // Runs the full pair, so gtest's own final TearDown still meets a world that was set up.
        // References from Make or Launch do not survive this call.
        TearDown();
        SetUp();
    }

    // With no upgradeWork the upgrade goes through the fake SDK's second initialise call; with
    // one, the function's result takes the place of that call. The returned reference holds until
    // the next Make or Reset.
    AppDelegate& Make(std::function<std::optional<TUInt32>()> upgradeWork = {})
    {
        AppDelegate::SServices services;
        services.sdk = mSdk;
        services.dialogs = mDialogs;
        services.process = mProcess;
        services.windows = mWindows;
        services.upgradeWork = std::move(upgradeWork);
        mDelegate = AppDelegate::create(services);
        return *mDelegate;
    }
    // Runs the two launch callbacks in the order the application gets them. A delegate that is
    // already there is reused, which is how work passed to Make reaches the start.
    AppDelegate& Launch()
    {
        AppDelegate& delegate = mDelegate ? *mDelegate : Make();
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        return delegate;
    }
    // Joins both parts of an alert with a bar so that one comparison covers them: an alert with a
    // title only reads "InvalidHostsError|", one with only an informative text starts with the
    // bar.
    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const auto& shown : mAlerts->Shown())
            texts.push_back(shown.alert.messageText + "|" + shown.alert.informativeText);
        return texts;
    }

    std::shared_ptr<FakeStartupSdk> mSdk;
    std::shared_ptr<FakeShellDialogs> mDialogs;
    std::shared_ptr<FakeShellProcess> mProcess;
    std::shared_ptr<FakeShellWindows> mWindows;
    // Null until Make or Launch, so a test that calls it directly must have run one of them.
    std::shared_ptr<AppDelegate> mDelegate;
};
}  // namespace

// Runs one start per row and checks which alert it leads to, how the program ends, and that the
// agent was neither launched nor marked as running.
TEST_F(AppDelegateStartupTest, EachFatalStartupCodeEndsInItsOneAlert)
{
    struct SCase
    {
        const char* name;
        // Handed out one for each initialise call; a single entry is enough here because none of
        // these codes is retried.
        std::vector<TUInt32> codes;
        std::string vaultPath;
        std::string alert;  // message|informative of the first alert
        // The two ways to end are counted apart: exits holds the codes of immediate exits,
        // terminations counts the ordinary ends. Only the missing host takes the first way.
        std::vector<int> exits;
        int terminations;
    };
    // The vault path decides the text. With a path, code 0x02000001 gives the sentence that names
    // the vault; without one it uses a different key, CouldNotOpenVaultLaunchPrefsNoPath.
    const SCase cases[] = {
        {"missing host exits at once", {AppDelegate::kMissingHost}, "", "InvalidHostsError|", {0}, 0},
        {"cannot upgrade, with vault",
         {AppDelegate::kCannotUpgrade},
         "/v/My.lumeravault",
         "|Cannot upgrade /v/My.lumeravault",
         {},
         1},
        {"cannot upgrade, no vault", {AppDelegate::kCannotUpgrade}, "", "|Cannot upgrade {0}", {}, 1},
        {"vault in use", {AppDelegate::kVaultInUse}, "", "|CouldNotOpenVaultInUseLaunchPrefs", {}, 1},
        {"other code, with vault", {0x02000001}, "/v/A.lumeravault", "|Cannot open /v/A.lumeravault", {}, 1},
        {"other code, no vault", {0x02000001}, "", "|CouldNotOpenVaultLaunchPrefsNoPath", {}, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        // Only the two texts with a {0} are set, to show what is put into them. A key with no text
        // comes back as itself, so the other rows name the key that was looked up.
        mStrings->Set("Localizable", "CouldNotUpgradeDatabase", "Cannot upgrade {0}");
        mStrings->Set("Localizable", "CouldNotOpenVaultLaunchPrefs", "Cannot open {0}");
        mSdk->initializeCodes.assign(c.codes.begin(), c.codes.end());
        mSdk->vaultPath = c.vaultPath;
        Launch();
        const auto texts = AlertTexts();
        // Must stop the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(c.alert, texts.front());
        EXPECT_EQ(1u, texts.size());
        EXPECT_EQ(c.exits, mProcess->exits);
        EXPECT_EQ(c.terminations, mProcess->terminations);
        EXPECT_EQ(0, mSdk->launches) << "no agent launch after a fatal code";
        EXPECT_FALSE(mDelegate->coreAgentRunning());
    }
    Reset();
}

// A folder of the user's at fault: its sentence is the alert, whatever the
// code, in place of the generic texts.
TEST_F(AppDelegateStartupTest, ARefusedStartShowsTheSentenceThatNamesTheFolder)
{
    const std::string sentence =
        "Tressory Lumera cannot start: the data folder /h/d is a file, not a folder; move the "
        "file away, then start it again.";
    // The casts give the braced list one element type, which the loop needs to deduce it. The last
    // two codes have texts of their own in the test above, and the vault path is set as well, so
    // the refusal has to win over both.
    for (const TUInt32 code : {TUInt32(0x01002008), TUInt32(AppDelegate::kCannotUpgrade), TUInt32(0x02000001)})
    {
        SCOPED_TRACE(code);
        Reset();
        mSdk->initializeCodes.assign(1, code);
        mSdk->vaultPath = "/v/A.lumeravault";
        mSdk->refusal = sentence;
        Launch();
        // Comparing the whole list also rules out a second, generic alert after the sentence.
        EXPECT_EQ(std::vector<std::string>{"|" + sentence}, AlertTexts());
        EXPECT_EQ(1, mProcess->terminations);
        EXPECT_EQ(0, mSdk->launches);
    }
    Reset();
}

// The delegate retries only on kServiceUnavailable and gives up after 30 calls, then treats the
// start like any other failed opening of the vault.
TEST_F(AppDelegateStartupTest, AnUnavailableServiceIsTriedThirtyTimesOneSecondApartThenTheVaultAlert)
{
    // More codes than the 30 tries, so that the stop comes from the delegate's limit and not from
    // the script running out.
    mSdk->initializeCodes.assign(40, AppDelegate::kServiceUnavailable);
    Launch();
    EXPECT_EQ(30u, mSdk->initializeCalls.size());
    // As many waits as calls: the wait follows each failed try, the thirtieth included. They go
    // through the process service, in milliseconds.
    EXPECT_EQ(std::vector<unsigned>(30, 1000u), mProcess->sleeps);
    ASSERT_EQ(1u, AlertTexts().size());
    EXPECT_EQ("|CouldNotOpenVaultLaunchPrefsNoPath", AlertTexts().front());
    EXPECT_EQ(1, mProcess->terminations);

    // A service that comes up in time goes on without an alert of its own.
    Reset();
    // Two failures and a success make three calls but two waits, since nothing is waited for after
    // the code 0.
    mSdk->initializeCodes = {AppDelegate::kServiceUnavailable, AppDelegate::kServiceUnavailable, 0};
    Launch();
    EXPECT_EQ(3u, mSdk->initializeCalls.size());
    EXPECT_EQ(2u, mProcess->sleeps.size());
    EXPECT_TRUE(mDelegate->coreAgentRunning());
    EXPECT_EQ(1, mSdk->launches);
}

// The main window's bridge links to the agent as it is made: a start that
// finds the agent stopped (as a relaunch does) launches it first, once.
TEST_F(AppDelegateStartupTest, TheAgentIsLaunchedBeforeTheMainWindowLinksToIt)
{
    mSdk->initializeCodes = {0};
    // Starts at -1 to tell the outcomes apart: -1 means the window was never made, 0 that it was
    // made before the agent's launch, 1 that the launch came first.
    int launchesWhenMade = -1;
    AppDelegate::SServices services;
    services.sdk = mSdk;
    services.dialogs = mDialogs;
    services.process = mProcess;
    services.windows = mWindows;
    // Make has no argument for this callback, so the services are filled in by hand. It captures a
    // local by reference and may therefore run only during this test's body, which Launch sees to.
    services.makeMainWindow = [&] { launchesWhenMade = mSdk->launches; };
    mDelegate = AppDelegate::create(services);
    Launch();
    EXPECT_EQ(1, launchesWhenMade);
    EXPECT_EQ(1, mSdk->launches);
}

// The answer decides whether the start goes on: 1 upgrades, 3 archives first, and anything else
// leaves the program. Each part starts from a fresh world because a start leaves flags and
// counters behind.
TEST_F(AppDelegateStartupTest, TheSchemaDialogsAnswersUpgradeQuitOrBackUpFirst)
{
    // Upgrade: the upgrading initialisation runs, the wizard is off.
    mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch, 0};
    mDialogs->schemaAnswer = 1;
    Launch();
    // Each entry says whether that call was allowed to upgrade. The first, plain call reports the
    // mismatch; only after the user's consent does a second one run with true.
    EXPECT_EQ((std::vector<bool>{false, true}), mSdk->initializeCalls);
    EXPECT_TRUE(mDelegate->coreAgentRunning());
    EXPECT_FALSE(GUserDefaults::Standard().GetBool(AppDelegate::kShowFirstLaunchWizardKey));
    EXPECT_EQ(1, mSdk->launches);

    // Quit, or a dialog closed any other way: exit 0 at once.
    for (const int answer : {2, 0, 1002})
    {
        SCOPED_TRACE(answer);
        Reset();
        mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch};
        mDialogs->schemaAnswer = answer;
        Launch();
        EXPECT_EQ(std::vector<int>{0}, mProcess->exits);
        EXPECT_EQ(0, mSdk->launches);
    }

    // Back up first: the Quit panel, no agent launch, no prompt, no wizard.
    Reset();
    mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch};
    mDialogs->schemaAnswer = 3;
    // The panel needs a folder that exists to open in. Without one the user would get the refusal
    // alert instead and no save panel would be recorded.
    mProcess->documents = std::filesystem::temp_directory_path().string();
    Launch();
    ASSERT_EQ(1u, mDialogs->savePanels.size());
    EXPECT_TRUE(mDialogs->savePanels[0].quit);
    EXPECT_EQ(1, mProcess->terminations) << "cancelling the Quit panel quits";
    EXPECT_EQ(0, mSdk->launches);
    EXPECT_TRUE(mWindows->plugins->alerts.empty());
    // The mark that this archive came from the schema dialog is still set after the panel was
    // cancelled.
    EXPECT_TRUE(mDelegate->isArchivingFromDatabaseUpgradeDialog());
    EXPECT_FALSE(GUserDefaults::Standard().GetBool(AppDelegate::kShowFirstLaunchWizardKey));
}

// Covers the two ways an upgrade can fail: its work ends without a result, or it returns an error
// code of its own.
TEST_F(AppDelegateStartupTest, AnUpgradeThatStoresNoResultCountsAsFatal)
{
    mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch};
    mDialogs->schemaAnswer = 1;
    // An empty optional means the work ended without storing a code. It is read as kFatalError,
    // never as 0, which would count as success.
    Make([] { return std::optional<TUInt32>(); });
    EXPECT_EQ(AppDelegate::kFatalError, mDelegate->databaseUpgradeWithIndeterminateProgress());
    // Uses the delegate made above, so the same empty result now comes through the schema dialog.
    // One scripted code is enough because the work stands in for the second initialise call.
    Launch();
    ASSERT_EQ(1u, AlertTexts().size());
    EXPECT_EQ("|CouldNotOpenVaultLaunchPrefsNoPath", AlertTexts().front());

    Reset();
    // Here the second code is the upgrade's own result. It is handled like a code from the first
    // call, so kCannotUpgrade leads to its own text and not to the generic one.
    mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch, AppDelegate::kCannotUpgrade};
    mDialogs->schemaAnswer = 1;
    mSdk->vaultPath = "/v/Old.lumeravault";
    mStrings->Set("Localizable", "CouldNotUpgradeDatabase", "Cannot upgrade {0}");
    Launch();
    ASSERT_EQ(1u, AlertTexts().size());
    EXPECT_EQ("|Cannot upgrade /v/Old.lumeravault", AlertTexts().front());
}

// The upgrade's window runs modally as the real one does; the upgrade's end
// closes it whether it comes before the window runs or while it does.
TEST_F(AppDelegateStartupTest, TheUpgradesEndClosesItsProgressWindow)
{
    // Stands in for a modal window: RunModal blocks its caller until the view is hidden, as a real
    // modal loop would.
    class ModalView : public IProgressDialogView
    {
    public:
        explicit ModalView(GManualMainThread& mainThread) : mainThread(mainThread) {}
        void RunModal() override
        {
            // Set on entry, so a hide that came before this line is wiped out. A close that is not
            // delivered once the window runs would therefore leave it up until the time limit.
            visible = true;
            // The limit of 3000 ms keeps a missed close from hanging the test; endedByHide then
            // stays false and the check after the upgrade reports it.
            endedByHide = mainThread.RunUntil([this] { return !visible; }, 3000);
        }
        void StopModalAndHide() override { visible = false; }
        bool IsVisible() const override { return visible; }
        void SetBarAnimating(bool) override {}
        void SetCancelEnabled(bool) override {}
        void HideCancelButton() override {}
        void SetWindowTitle(const std::string&) override {}
        void SetTitle(const std::string&) override {}
        void SetMessage(const std::string&) override {}
        GManualMainThread& mainThread;
        bool visible = false;
        bool endedByHide = false;
    };
    // Keeps the view it hands out, so that the test can read how the window ended after the dialog
    // is done with it.
    class Maker : public IProgressDialogViewMaker
    {
    public:
        explicit Maker(GManualMainThread& mainThread) : mainThread(mainThread) {}
        std::shared_ptr<IProgressDialogView> MakeView(const std::shared_ptr<ProgressDialogController>&) override
        {
            view = std::make_shared<ModalView>(mainThread);
            return view;
        }
        GManualMainThread& mainThread;
        std::shared_ptr<ModalView> view;
    };
    // With 0 ms the work can be over before the window runs; with 200 ms it ends while the window
    // is up. Both orders must close it.
    for (const unsigned upgradeMs : {0u, 200u})
    {
        SCOPED_TRACE(upgradeMs);
        Reset();
        // Built after Reset because it keeps a reference to the main thread object, which has to
        // be the one this round uses.
        const auto maker = std::make_shared<Maker>(*mMainThread);
        GProgressDialogViewMaker::Install(maker);
        Make(
            [upgradeMs]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(upgradeMs));
                return std::optional<TUInt32>(0);
            });
        // The value is the upgrade work's own 0, passed through the dialog unchanged.
        EXPECT_EQ(0u, mDelegate->databaseUpgradeWithIndeterminateProgress());
        ASSERT_TRUE(maker->view);
        EXPECT_TRUE(maker->view->endedByHide) << "the window stayed up";
        // The installed maker is global and refers to this round's main thread, so it is taken out
        // before the next Reset.
        GProgressDialogViewMaker::Install(nullptr);
    }
}

// A wrong agent is found in two ways: by the check ahead of initialising, or by the code
// kAgentRunningInWrongMode from the initialise call. Both lead to the restart alert.
TEST_F(AppDelegateStartupTest, AnAgentInTheWrongModeOrAtTheWrongPathIsOfferedARestart)
{
    mStrings->Set("Localizable", "IncompatibleCoreRunningInfoFormat", "{0} at {1}");
    mStrings->Set("Localizable", "TressoryLumeraNoVersion", "Lumera");
    mSdk->wrongAgent = true;
    mSdk->runningPath = "/Apps/Other.app/Contents/MacOS/Typewarden";
    mAlerts->Answer({1});
    Launch();
    ASSERT_EQ(1u, mAlerts->Shown().size());
    // The format's {0} takes the product name and {1} the shown path, which is cut back to the
    // application bundle.
    EXPECT_EQ("Lumera at /Apps/Other.app", mAlerts->Shown()[0].alert.informativeText);
    EXPECT_TRUE(mAlerts->Shown()[0].alert.noDefaultButton);
    EXPECT_EQ(1, mProcess->terminations);
    EXPECT_TRUE(mSdk->initializeCalls.empty()) << "nothing below the wrong-agent check runs";

    Reset();
    // The check ahead passes this time, so the start gets as far as initialising and the code
    // itself brings up the alert.
    mSdk->initializeCodes = {AppDelegate::kAgentRunningInWrongMode};
    mAlerts->Answer({1});
    Launch();
    ASSERT_FALSE(mAlerts->Shown().empty());
    EXPECT_EQ("RestartTypewarden", mAlerts->Shown()[0].alert.buttons.at(0));

    // A path inside a bundle is cut after ".app"; one with no bundle in it is shown whole.
    EXPECT_EQ("/Apps/Other.app", AppDelegate::displayPathOfAgent("/Apps/Other.app/Contents/MacOS/Typewarden"));
    EXPECT_EQ("/opt/corvanta/bin/Typewarden", AppDelegate::displayPathOfAgent("/opt/corvanta/bin/Typewarden"));
}

// The start may turn a stored wizard flag off, but it does not turn one on: a stored false stays
// false.
TEST_F(AppDelegateStartupTest, TheWizardStaysOffAfterAnUpgradeOrWhenTheConfigurationHidesIt)
{
    struct SCase
    {
        bool upgraded, hidden, stored, expected;
    };
    // Of the rows with the flag stored as true, only the first keeps it, as it has neither an
    // upgrade nor a configuration that hides the wizard. The last row has both reasons at once.
    const SCase cases[] = {
        {false, false, true, true}, {false, false, false, false}, {true, false, true, false},
        {false, true, true, false}, {true, true, true, false},
    };
    for (const SCase& c : cases)
    {
        // Three digits in the order upgraded, hidden, stored: "101" is a start that upgraded with
        // the flag stored as true.
        SCOPED_TRACE(std::to_string(c.upgraded) + std::to_string(c.hidden) + std::to_string(c.stored));
        Reset();
        (void)GUserDefaults::Standard().SetBool(AppDelegate::kShowFirstLaunchWizardKey, c.stored);
        (void)GUserDefaults::Standard().SetInteger(AppDelegate::kWizardPageKey, 3);
        mSdk->wizardHidden = c.hidden;
        // Matters only in the upgraded rows; without the mismatch code no schema dialog asks.
        mDialogs->schemaAnswer = 1;
        if (c.upgraded)
            mSdk->initializeCodes = {AppDelegate::kSchemaVersionMismatch, 0};
        Launch();
        EXPECT_EQ(c.expected, GUserDefaults::Standard().GetBool(AppDelegate::kShowFirstLaunchWizardKey));
        // The stored page 3 goes back to 0 only when the start itself turns the wizard off. It
        // stays 3 when the wizard is kept, and also when the flag was already false: the second
        // row expects false and page 3.
        EXPECT_EQ(c.expected || !c.stored ? 3 : 0, GUserDefaults::Standard().GetInteger(AppDelegate::kWizardPageKey));
    }
    Reset();
}

// The stored flag brings up the prompt once, and the answer decides three things: the remembered
// installer choice, whether the automatic install opens, and whether the program ends.
TEST_F(AppDelegateStartupTest, ThePluginPromptAfterAnUpdateRestartInstallsQuitsOrDeclines)
{
    struct SCase
    {
        int answer;
        TSInt64 stored;
        bool autoInstall;
        int terminations;
    };
    // The standalone set-up finds no main window here and ends in its own
    // termination; the prompt's is counted beside it.
    const SCase cases[] = {{1000, 1, true, 1}, {1001, 0, false, 2}, {0, 0, false, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.answer);
        Reset();
        (void)GUserDefaults::Standard().SetBool(AppDelegate::kOpenPluginManagerKey, true);
        mWindows->plugins->answer = c.answer;
        Launch();
        EXPECT_EQ(1u, mWindows->plugins->alerts.size()) << "shown though nothing needs an update";
        // The flag is used up by the prompt whatever the answer, so the next start does not ask
        // again.
        EXPECT_FALSE(GUserDefaults::Standard().GetBool(AppDelegate::kOpenPluginManagerKey));
        EXPECT_EQ(c.stored, GUserDefaults::Standard().GetInteger(AppDelegate::kPluginInstallerKey));
        EXPECT_EQ(c.autoInstall, !mWindows->plugins->autoInstalls.empty());
        // One termination is the set-up's in every row. Only the answer 1001 adds the prompt's
        // own, which makes 2.
        EXPECT_EQ(c.terminations, mProcess->terminations);
    }
    Reset();
    // Without the flag and with nothing to install no prompt shows.
    Launch();
    EXPECT_TRUE(mWindows->plugins->alerts.empty());
    EXPECT_EQ(0, GUserDefaults::Standard().GetInteger(AppDelegate::kPluginInstallerKey));
}

// Install chosen while the first-start wizard is to show: no plug-in
// manager window opens behind the wizard.
TEST_F(AppDelegateStartupTest, ThePluginPromptsInstallOpensNoWindowBehindTheWizard)
{
    (void)GUserDefaults::Standard().SetBool(AppDelegate::kOpenPluginManagerKey, true);
    mWindows->plugins->answer = 1000;
    mWindows->wizard->atLaunch = true;
    Launch();
    EXPECT_EQ(1u, mWindows->plugins->alerts.size());
    EXPECT_TRUE(mWindows->plugins->autoInstalls.empty()) << "the plug-in manager opened behind the wizard";
    // The choice to install is still stored, as it is without the wizard; only the opening of the
    // window is held back.
    EXPECT_EQ(1, GUserDefaults::Standard().GetInteger(AppDelegate::kPluginInstallerKey));
}

// The old choice is copied only while no metrics preference exists, and is then removed so that it
// cannot be moved a second time.
TEST_F(AppDelegateStartupTest, TheOldSendProfileChoiceMovesOnceIntoTheMetricsPreference)
{
    struct SCase
    {
        bool metricsExist;
        // Optional because an old choice of false has to be carried over as false and must not be
        // taken for no choice. In stored, nullopt means the start wrote nothing.
        std::optional<bool> old;
        std::optional<bool> stored;
        bool oldKept;
    };
    // In the third row the metrics preference exists already: the old value is neither copied over
    // it nor removed.
    const SCase cases[] = {{false, true, true, false},
                           {false, false, false, false},
                           {true, true, std::nullopt, true},
                           {false, std::nullopt, std::nullopt, false}};
    for (const SCase& c : cases)
    {
        Reset();
        if (c.old)
            (void)GUserDefaults::Standard().SetBool(AppDelegate::kOldSendProfileInfoKey, *c.old);
        mSdk->metricsExist = c.metricsExist;
        Launch();
        EXPECT_EQ(c.stored, mSdk->storedMetrics);
        EXPECT_EQ(c.oldKept, GUserDefaults::Standard().HasStoredValue(AppDelegate::kOldSendProfileInfoKey));
    }
    Reset();
}

// Asks for the teardown by four routes in a row and expects each step once, in the table's order
// whatever the order of registration.
TEST_F(AppDelegateStartupTest, TheTeardownRunsOnceInTableOrderAndLeavesTheAgentRunning)
{
    std::vector<std::string> order;
    // Registered in another order than the one expected below, so that the result can only come
    // from the table.
    for (const char* name : {"FontPreviewCachedInfo", "GlyphWindowController", "MainWindowController", "CodePages",
                             "StandalonePreferencesWindowController"})
        EXPECT_TRUE(GTeardownTable::Register(name, [&order, name] { order.push_back(name); }));
    // A name the table does not know is refused, so a new step needs its place in the table before
    // it can register.
    EXPECT_FALSE(GTeardownTable::Register("SomethingElse", [] {}));
    // The SDK writes into the same list, which shows that the database and the thread instance are
    // released after the last table step.
    mSdk->order = &order;
    Make();
    mDelegate->applicationWillTerminate();
    mDelegate->prepareToBeDeallocated();
    // Dropped here and not left to TearDown: by then the local list would be gone, while the fake
    // SDK still holds a pointer to it.
    mDelegate.reset();
    GTeardownTable::Run();
    EXPECT_EQ((std::vector<std::string>{"GlyphWindowController", "CodePages", "StandalonePreferencesWindowController",
                                        "MainWindowController", "FontPreviewCachedInfo", "releaseDatabase",
                                        "destroyThreadInstance"}),
              order);
    // The agent is a separate process that the program leaves running when it ends, so no shutdown
    // may be asked for.
    EXPECT_EQ(0, mSdk->shutdowns);
}

// The helper has to be started before this process ends, and it gets the program's path and the
// process number as arguments.
TEST_F(AppDelegateStartupTest, ARelaunchHandsTheHelperTheProgramAndThisProcessThenTerminates)
{
    std::vector<std::string> order;
    mProcess->order = &order;
    Make().restartApplication();
    ASSERT_EQ(1u, mProcess->launches.size());
    EXPECT_EQ("/opt/corvanta/bin/TressoryRelaunch", mProcess->launches[0].program);
    EXPECT_EQ((std::vector<std::string>{"/opt/corvanta/bin/TressoryLumera", "4242"}), mProcess->launches[0].arguments);
    // Both entries come from the one process fake, so the list proves the order and not just that
    // both happened.
    EXPECT_EQ((std::vector<std::string>{"launch", "terminate"}), order);
    EXPECT_TRUE(mAlerts->Shown().empty());

    // A helper that could not be started is said before the program ends.
    order.clear();
    mProcess->launchSucceeds = false;
    // Called again on the same delegate: a relaunch is not limited to once, and a failed launch
    // still ends in the termination.
    mDelegate->restartApplication();
    EXPECT_EQ((std::vector<std::string>{"launch", "terminate"}), order);
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ("RelaunchFailedTitle", mAlerts->Shown()[0].alert.messageText);
}

TEST_F(AppDelegateStartupTest, ArchiveNamesUseHyphensAndTheTwentyFourHourClockInEveryLocale)
{
    const char* savedTZ = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell an unset TZ from an empty one.
    const std::string saved = savedTZ ? savedTZ : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t when = 1488722829;  // 2017-03-05 14:07:09 UTC
    for (const char* locale : {"C", "de_DE.UTF-8", "ja_JP.UTF-8"})
    {
        SCOPED_TRACE(locale);
        // Returns null when the system lacks the locale, and the previous one then stays in force.
        // The name must be the same either way, so the result is ignored.
        const char* set = std::setlocale(LC_ALL, locale);
        (void)set;
        // The hour 14 would be 02 on a twelve-hour clock, and hyphens stand where a time normally
        // has colons.
        EXPECT_EQ("Tressory-2017-03-05T14-07-09.lumerabackup", AppDelegate::defaultArchiveName(when));
    }
    // Locale and time zone belong to the whole process, so both are put back for the tests that
    // follow; "C" is the locale a program starts in.
    std::setlocale(LC_ALL, "C");
    if (savedTZ)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(AppDelegateStartupTest, AFolderIsInsideACandidateOnlyByWholePathComponents)
{
    struct SCase
    {
        const char* folder;
        const char* candidate;
        bool inside;
    };
    // "/data/fonts-old" begins with the candidate's text but is a different component, so a plain
    // prefix test would be wrong. A trailing slash on either side changes nothing, and ".." is
    // resolved first: "/data/fonts/../other" is "/data/other".
    const SCase cases[] = {
        {"/data/fonts", "/data/fonts", true},           {"/data/fonts/2026", "/data/fonts", true},
        {"/data/fonts-old", "/data/fonts", false},      {"/data/fonts/", "/data/fonts", true},
        {"/data/fonts", "/data/fonts/", true},          {"/data", "/data/fonts", false},
        {"/data/fonts/../other", "/data/fonts", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.inside, AppDelegate::isFolderInside(c.folder, c.candidate)) << c.folder << " in " << c.candidate;
}

// The archive and restore panels open in a folder that exists: the one
// remembered, else Documents, else the home; the restore panel also where
// the last archive went. With none of them the user is told why.
TEST_F(AppDelegateStartupTest, ArchiveAndRestorePanelsOpenInAnExistingFolderOrSayWhyNot)
{
    namespace fs = std::filesystem;
    const std::string root = FmTestMakeTempFolder("archive-folders");
    for (const char* name : {"docs", "home", "backups", "restores"})
        fs::create_directories(root + "/" + name);
    // Never created, so it stands for a folder that was remembered or named and has since
    // disappeared.
    const std::string gone = root + "/gone";
    struct SCase
    {
        const char* name;
        // An empty string means the key is not stored, or that the process reports no such folder.
        std::string backupDir, restoreDir, documents, home;
        std::string archiveFolder, restoreFolder;  // "" when the user is told why instead
    };
    const std::string docs = root + "/docs", home = root + "/home", backups = root + "/backups",
                      restores = root + "/restores";
    const SCase cases[] = {
        {"nothing remembered", "", "", docs, home, docs, docs},
        {"no Documents folder", "", "", "", home, home, home},
        {"Documents folder named but gone", "", "", gone, home, home, home},
        {"remembered folders gone", gone, gone, "", home, home, home},
        {"restore starts where the last archive went", backups, "", "", home, backups, backups},
        {"restore starts where the last restore came from", backups, restores, docs, home, backups, restores},
        {"no folder at all", "", "", "", "", "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        (void)GUserDefaults::Standard().Remove(AppDelegate::kRestoreDirKey);
        // Stored only when the row names a folder, so that "nothing remembered" means a missing
        // key and not an empty value.
        if (!c.backupDir.empty())
            (void)GUserDefaults::Standard().SetString(AppDelegate::kBackupDirKey, c.backupDir);
        if (!c.restoreDir.empty())
            (void)GUserDefaults::Standard().SetString(AppDelegate::kRestoreDirKey, c.restoreDir);
        mProcess->documents = c.documents;
        mProcess->home = c.home;
        AppDelegate& delegate = Make();
        delegate.archiveToFolder();
        delegate.restoreArchive();
        const std::vector<std::string> alerts = AlertTexts();
        const std::string refusal = "ArchiveRefusedTitle|ArchiveNoFolderMessage";
        if (c.archiveFolder.empty())
        {
            EXPECT_TRUE(mDialogs->savePanels.empty());
            EXPECT_TRUE(mDialogs->openPanels.empty());
            // Two, because the archive and the restore are each refused with their own alert.
            EXPECT_EQ(2, std::count(alerts.begin(), alerts.end(), refusal));
            continue;
        }
        ASSERT_EQ(1u, mDialogs->savePanels.size());
        EXPECT_EQ(c.archiveFolder, mDialogs->savePanels[0].folder);
        ASSERT_EQ(1u, mDialogs->openPanels.size());
        EXPECT_EQ(c.restoreFolder, mDialogs->openPanels[0].folder);
        // Counts just this refusal, so the check does not depend on what other alerts the two
        // calls may show.
        EXPECT_EQ(0, std::count(alerts.begin(), alerts.end(), refusal));
    }
    (void)GUserDefaults::Standard().Remove(AppDelegate::kRestoreDirKey);
}

// Only the defaults are involved, so no delegate is made and the rows clear their two keys
// themselves in place of a Reset.
TEST_F(AppDelegateStartupTest, DefaultsMigrateTheOldConflictKeyOnce)
{
    const char* kNew = StandalonePreferencesDefaults::kFontActivationConflictOverrideKey;
    const char* kOld = StandalonePreferencesDefaults::kOldConflictKey;
    struct SCase
    {
        std::optional<std::string> old;
        std::optional<bool> stored;
        bool read;
    };
    // The old text becomes a flag: kOldKeepCurrentActive is stored as false, another value as
    // true. With no old value nothing is stored, and the read gives true from the registered
    // default.
    const SCase cases[] = {{std::string(StandalonePreferencesDefaults::kOldKeepCurrentActive), false, false},
                           {std::string("kFontActivationConflict_Other"), true, true},
                           {std::nullopt, std::nullopt, true}};
    for (const SCase& c : cases)
    {
        (void)GUserDefaults::Standard().Remove(kNew);
        (void)GUserDefaults::Standard().Remove(kOld);
        if (c.old)
            (void)GUserDefaults::Standard().SetString(kOld, *c.old);
        StandalonePreferencesDefaults::registerDefaults();
        // GetBool alone cannot tell a stored true from the registered default; this check
        // separates the second row from the third.
        EXPECT_EQ(c.stored.has_value(), GUserDefaults::Standard().HasStoredValue(kNew));
        EXPECT_EQ(c.read, GUserDefaults::Standard().GetBool(kNew));
        EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(kOld));
    }
    (void)GUserDefaults::Standard().Remove(AppDelegate::kWizardPageKey);
    (void)GUserDefaults::Standard().Remove(AppDelegate::kShowFirstLaunchWizardKey);
    // With both stored values removed, these reads show the registered defaults: the wizard is on
    // and starts at page 0.
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(AppDelegate::kShowFirstLaunchWizardKey));
    EXPECT_EQ(0, GUserDefaults::Standard().GetInteger(AppDelegate::kWizardPageKey));
}

// Runs each path with the English texts loaded and collects the keys that had none. An alert whose
// key lacks a text would otherwise show the bare key to the user.
TEST_F(AppDelegateStartupTest, EveryTextTheStartAndEndLookUpHasItsEnglishText)
{
    mStrings->LoadEnglish();
    (void)mStrings->TakeMissing();
    // The paths are only stored here and run later, after a Reset. They reach the fakes through
    // the fixture's members, so each one scripts the new fakes and not those of the round before.
    const std::vector<std::function<void()>> paths = {
        [&]
        {
            mSdk->initializeCodes = {AppDelegate::kCannotUpgrade};
            mSdk->vaultPath = "/v/A.lumeravault";
            Launch();
        },
        [&]
        {
            mSdk->initializeCodes = {AppDelegate::kVaultInUse};
            Launch();
        },
        [&]
        {
            mSdk->initializeCodes = {0x02000001};
            Launch();
        },
        [&]
        {
            mSdk->initializeCodes = {AppDelegate::kMissingHost};
            Launch();
        },
        [&]
        {
            mSdk->wrongAgent = true;
            mAlerts->Answer({0});
            Launch();
        },
        [&] { Make().archiveToFolder(); },
        [&] { Make().restoreArchive(); },
        [&] { Make().logOutTressory(); },
        [&] { (void)Make().databaseUpgradeWithIndeterminateProgress(); },
    };
    for (size_t i = 0; i < paths.size(); ++i)
    {
        Reset();
        // Loaded again after Reset, ahead of the path, so that its lookups are made against the
        // English table.
        mStrings->LoadEnglish();
        paths[i]();
        // Compared with an empty set so that a failure prints the missing keys themselves; the
        // path number counts from 0 in the list above.
        EXPECT_EQ(std::set<std::string>{}, mStrings->TakeMissing()) << "path " << i;
    }
}
