// The vault preferences: what the controls show, and every vault change:
// asked first, the agent stopped for it, the change, and the relaunch also
// after a failure; Cancel anywhere changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "IAppDelegate.h"
#include "UiTestSupport.h"
#include "VaultPreferenceController.h"

namespace
{
// Every call that stops the agent or changes the vault goes into one list, so a test compares the
// order along with the arguments. The getters and the in-place setter leave no entry and cannot
// disturb an expected sequence.
class FakeVaultOperations : public IVaultOperations
{
public:
    std::vector<std::string> calls;
    // The result of both create and select. Shutdown ignores it and returns true, so a failing
    // case fails after the agent has been stopped, which is the point where the relaunch matters.
    bool succeed = true;
    std::optional<std::string> vault = std::string("/v/Current.lumeravault");
    std::optional<std::string> defaultFolder;
    // Empty means that no choice was ever stored, which the controls must tell apart from a read
    // error and show as a mode of its own accord.
    std::optional<bool> inPlace;

    bool shutdownAgentChangingVault(bool changing, bool waiting) override
    {
        // The flags become digits in the order changing, waiting, so a call with both set is
        // logged as "shutdown 11".
        calls.push_back(std::string("shutdown ") + (changing ? "1" : "0") + (waiting ? "1" : "0"));
        return true;
    }
    bool createFontVault(const std::string& path) override
    {
        calls.push_back("create " + path);
        return succeed;
    }
    bool setFontVaultPath(const std::string& path) override
    {
        calls.push_back("select " + path);
        return succeed;
    }
    std::optional<std::string> fontVaultPath() override { return vault; }
    std::optional<std::string> defaultVaultFolder() override { return defaultFolder; }
    std::optional<bool> addFontsLeftInPlace() override { return inPlace; }
    void setAddFontsLeftInPlace(bool value) override { inPlace = value; }
};

class FakeVaultPanels : public IVaultPanels
{
public:
    // Handed to whichever panel opens next. An empty value is how a cancelled panel reports
    // itself.
    std::optional<std::string> answer;
    std::vector<std::string> opened;
    // The completion runs before this returns, so the steps behind a button press happen inside
    // the press and the test can check them on the next line.
    void beginNewVaultPanel(const std::string& folder, const std::string& name, void*, FDone done) override
    {
        opened.push_back("new " + folder + " " + name);
        done(answer);
    }
    void beginSelectVaultPanel(const std::string& folder, const std::string& name, void*, FDone done) override
    {
        opened.push_back("select " + folder + " " + name);
        done(answer);
    }
};

class FakeVaultView : public IVaultPreferenceView
{
public:
    int tag = 0;
    std::string path = "/v/Typed.lumeravault";
    void selectAddFontsModeTag(int t) override { tag = t; }
    int selectedAddFontsModeTag() override { return tag; }
    void setVaultPathText(const std::string& p) override { path = p; }
    std::string vaultPathText() override { return path; }
    // The pointer is not a real window, just a non-null one. With it the alerts are expected as
    // sheets; the last part of the Cancel test passes no view and expects the opposite.
    void* window() override { return this; }
};

// Records the three calls that end or restart something. The other members do nothing, so a call
// to one of them would not show up in a comparison.
class RecordingDelegate : public IAppDelegate
{
public:
    std::vector<std::string> calls;
    void newMainWindow() override {}
    void forgetConnectionThenNewMainWindow() override {}
    void finishedFirstLaunchWizard() override {}
    void reportInstalledPlugins() override {}
    void closePluginManager() override {}
    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return nullptr; }
    void restartApplication() override { calls.push_back("restart"); }
    void tellAgentToDieDieDie() override { calls.push_back("stop agent"); }
    void terminate() override { calls.push_back("terminate"); }
    void logOutTressory() override {}
    void syncFonts() override {}
    void archiveToFolder() override {}
    void restoreArchive() override {}
};

class VaultPreferenceControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mOperations = std::make_shared<FakeVaultOperations>();
        mPanels = std::make_shared<FakeVaultPanels>();
        mView = std::make_shared<FakeVaultView>();
        mDelegate = std::make_shared<RecordingDelegate>();
        // The delegate is installed globally, not handed to the controller, so TearDown has to
        // take it out again before the next test.
        GAppDelegate::Install(mDelegate);
        mController = std::make_unique<VaultPreferenceController>(mOperations, mPanels, mView);
    }
    void TearDown() override
    {
        GAppDelegate::Install(nullptr);
        UiServicesTest::TearDown();
    }

    std::shared_ptr<FakeVaultOperations> mOperations;
    std::shared_ptr<FakeVaultPanels> mPanels;
    std::shared_ptr<FakeVaultView> mView;
    std::shared_ptr<RecordingDelegate> mDelegate;
    std::unique_ptr<VaultPreferenceController> mController;
};
}  // namespace

TEST_F(VaultPreferenceControllerTest, TheControlsShowTheStoredModeAndTheVault)
{
    // An unset preference shows tag 1, the same as a stored false; a stored true shows tag 2.
    for (const auto& [stored, tag] :
         std::vector<std::pair<std::optional<bool>, int>>{{std::nullopt, 1}, {false, 1}, {true, 2}})
    {
        mOperations->inPlace = stored;
        mController->refreshDefaults();
        EXPECT_EQ(tag, mView->tag);
    }
    EXPECT_EQ("/v/Current.lumeravault", mView->path);
    mOperations->vault.reset();
    // A marker text that no vault path would produce, so an overwritten field is noticed even if
    // it were set to the former path.
    mView->path = "kept";
    mController->refreshDefaults();
    EXPECT_EQ("kept", mView->path) << "an unread vault path leaves the field";
    // The opposite direction: the tag picked in the view is written to the preference, 2 becoming
    // true.
    mView->tag = 2;
    mController->fontAddOptionsChanged();
    EXPECT_EQ(std::optional<bool>(true), mOperations->inPlace);
}

TEST_F(VaultPreferenceControllerTest, EveryChangeStopsTheAgentThenRelaunchesEvenAfterAFailure)
{
    // A folder that really exists, because the default button decides by the disk: an existing
    // default is selected, an absent one is created. The table uses a path under /nonexistent for
    // the second outcome.
    const std::string temp = std::filesystem::temp_directory_path() / "vault-default-exists";
    std::filesystem::create_directories(temp);
    struct SCase
    {
        const char* name;
        std::function<void(VaultPreferenceController&)> run;
        bool succeed;
        // The vault operations expected, in order. The question asked beforehand is checked
        // through the alerts and the relaunch through the delegate.
        std::vector<std::string> calls;
        const char* failure;  // the alert after the confirmation, "" for none
    };
    const SCase cases[] = {
        {"new vault",
         [](VaultPreferenceController& c) { c.handleNewButtonPressed(); },
         true,
         {"shutdown 11", "create /v/New.lumeravault"},
         ""},
        {"new vault fails",
         [](VaultPreferenceController& c) { c.handleNewButtonPressed(); },
         false,
         {"shutdown 11", "create /v/New.lumeravault"},
         "FailedToCreateVault"},
        {"not a usable vault",
         [](VaultPreferenceController& c) { c.handleSelectButtonPressed(); },
         false,
         {"shutdown 11", "select /v/New.lumeravault"},
         "InvalidVaultSelectionMsg"},
        {"default folder missing is made",
         [](VaultPreferenceController& c) { c.handleDefaultButtonPressed(); },
         true,
         {"shutdown 11", "create /nonexistent/Default.lumeravault"},
         ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // gtest sets the fixture up once per test, so each case rebuilds it by hand. Otherwise the
        // calls and alerts of the case before would be counted again.
        TearDown();
        SetUp();
        mPanels->answer = "/v/New.lumeravault";
        mOperations->succeed = c.succeed;
        // Set for every case, though the expected calls show it used by the default button alone;
        // the panel answer likewise serves just the other two buttons.
        mOperations->defaultFolder = "/nonexistent/Default.lumeravault";
        c.run(*mController);
        EXPECT_EQ(c.calls, mOperations->calls);
        const auto shown = mAlerts->Shown();
        // One alert is the question, a second one the failure. The check is fatal because the
        // lines below index into the list.
        ASSERT_EQ(std::string(c.failure).empty() ? 1u : 2u, shown.size());
        EXPECT_EQ("ChangeVaultConfirmationMessage", shown[0].alert.messageText);
        EXPECT_TRUE(shown[0].sheet);
        if (shown.size() == 2)
        {
            EXPECT_EQ(c.failure, shown[1].alert.messageText);
        }
        // Exactly one restart, whether the change succeeded or not: the agent is already stopped
        // by then, so a failure must relaunch too.
        EXPECT_EQ(std::vector<std::string>{"restart"}, mDelegate->calls);
    }

    // An existing default folder is selected as it is.
    TearDown();
    SetUp();
    mOperations->defaultFolder = temp;
    mController->handleDefaultButtonPressed();
    EXPECT_EQ((std::vector<std::string>{"shutdown 11", "select " + temp}), mOperations->calls);
    std::filesystem::remove_all(temp);
}

TEST_F(VaultPreferenceControllerTest, CancelAnywhereLeavesTheAgentAndTheVault)
{
    // With the panel cancelled there is no path to ask about, so not even the confirmation
    // appears.
    mPanels->answer.reset();
    mController->handleNewButtonPressed();
    mController->handleSelectButtonPressed();
    EXPECT_TRUE(mAlerts->Shown().empty());
    mPanels->answer = "/v/New.lumeravault";
    // One declining answer for each of the three handlers below. Where no answer is scripted, as
    // in the other tests, the question counts as accepted.
    mAlerts->Answer({1, 1, 1});
    mController->handleSelectButtonPressed();
    mController->handleDefaultButtonPressed();
    mController->handleStartStopChange();
    EXPECT_TRUE(mOperations->calls.empty());
    EXPECT_TRUE(mDelegate->calls.empty());
    // No window (the login view): application modal, same completions.
    mController = std::make_unique<VaultPreferenceController>(mOperations, mPanels, nullptr);
    // Takes the path directly, without a panel. The declines are used up, so this question is
    // accepted and the restart follows.
    mController->handleSelectVault("/v/Other.lumeravault", nullptr);
    EXPECT_FALSE(mAlerts->Shown().back().sheet);
    EXPECT_EQ(std::vector<std::string>{"restart"}, mDelegate->calls);
}

TEST_F(VaultPreferenceControllerTest, StoppingTheAgentTerminatesAMomentLater)
{
    mController->handleStartStopChange();
    // Right after the press the agent has been told to stop, but the application is still running;
    // terminating is left to a delayed main-thread task.
    EXPECT_EQ(std::vector<std::string>{"stop agent"}, mDelegate->calls);
    // Moves the test's clock to the moment the task is due; RunPending then runs it, so the test
    // does not really wait.
    mMainThread->Advance(VaultPreferenceController::kTerminateDelayMs);
    mMainThread->RunPending();
    EXPECT_EQ((std::vector<std::string>{"stop agent", "terminate"}), mDelegate->calls);
}
