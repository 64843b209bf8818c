// The account login window against the fake agent's scripted logins: the
// form's busy and editable states, the failure texts, the session mismatch
// with its three answers, and the wizard's precedence.
#include <gtest/gtest.h>

#include "FirstLaunchWizardWindowController.h"
#include "GAgentConstants.h"
#include "GFontServerConstants.h"
#include "GTressoryServerFacade.h"
#include "GUserDefaults.h"
#include "IAppDelegate.h"
#include "TressoryLoginWindowController.h"
#include "bridge/BridgeTestSupport.h"

namespace
{
typedef GFontServerConstants F;

class RecordingLoginForm : public ITressoryLoginView
{
public:
    std::string userName() const override { return user; }
    std::string password() const override { return pass; }
    void setUserName(const std::string& name) override { user = name; }
    void setPassword(const std::string& password) override { pass = password; }
    void setFieldsEnabled(bool enabled) override { fieldsEnabled = enabled; }
    void setLogInEnabled(bool enabled) override { logInEnabled = enabled; }
    void setSpinnerShown(bool shown) override { spinner = shown; }
    void setErrorText(const std::string& text) override { error = text; }
    void focusUserNameField() override { ++userFocus; }
    void addLinks() override { ++links; }
    // The starting values are the reverse of what showing the window should leave: an error text,
    // a running spinner and an enabled button. A setter that was not called therefore shows up in
    // the checks.
    std::string user, pass, error = "unset";
    bool fieldsEnabled = true, logInEnabled = true, spinner = true;
    int userFocus = 0, links = 0;
};

class RecordingLoginWindow : public ITressoryLoginWindowView
{
public:
    void show() override
    {
        visible = true;
        ++shows;
    }
    void setHeaderBackground(double r, double g, double b, double a) override { header = {r, g, b, a}; }
    // Answers from what placeLoginView recorded, so the double remembers between two shows that
    // the form is in place.
    bool hasContent() const override { return placed; }
    void center() override { ++centers; }
    void placeLoginView() override { placed = true; }
    bool isMainWindow() const override { return main; }
    void makeMainWindow() override { main = true; }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool visible = false, placed = false, main = false;
    int shows = 0, centers = 0;
    std::vector<double> header;
};

// Counts the calls that open a main window or end the program; the rest do nothing, so a login can
// finish without starting any other part of the application.
class CountingDelegate : public IAppDelegate
{
public:
    void newMainWindow() override { ++mainWindows; }
    void forgetConnectionThenNewMainWindow() override {}
    void finishedFirstLaunchWizard() override {}
    void reportInstalledPlugins() override {}
    void closePluginManager() override {}
    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return nullptr; }
    void restartApplication() override {}
    void tellAgentToDieDieDie() override {}
    void terminate() override { ++terminations; }
    void logOutTressory() override {}
    void syncFonts() override {}
    void archiveToFolder() override {}
    void restoreArchive() override {}
    int mainWindows = 0, terminations = 0;
};

class LoginWindowTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the delegate is installed before the controller and
        // the windows that may call it.
        BridgeTest::SetUp();
        mDelegate = std::make_shared<CountingDelegate>();
        GAppDelegate::Install(mDelegate);
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        // The user name is stored outside the fixture, and a login attempt saves it. Without this,
        // a name from an earlier test would turn up in a form expected to be empty.
        FirstLaunchWizardWindowController::saveUserName(std::nullopt);
        // The lambdas below copy this pointer, so the controller stays alive as long as one of
        // them does, whatever happens to the member.
        std::shared_ptr<CoreAgentController> bridge = mController;
        mLogin = std::make_shared<TressoryLoginViewController>(mForm, [bridge]() { return bridge; });
        // The two operations just note the folder they were given, so a test can tell which one
        // was chosen without touching a vault.
        mLogin->setVaultOperations([this](const std::string& path) { created.push_back(path); },
                                   [this](const std::string& path) { selected.push_back(path); });
        mWindowView = std::make_shared<RecordingLoginWindow>();
        mWindow = std::make_shared<TressoryLoginWindowController>(mWindowView, mLogin, [bridge]() { return bridge; });
    }
    void TearDown() override
    {
        // The window and the login go first, so work still queued runs after the fixture has let
        // go of them but while the delegate and the controller still exist. The base fixture is
        // taken down last because the rest is built on it.
        mWindow.reset();
        mLogin.reset();
        mMainThread->RunPending();
        GAppDelegate::Install(nullptr);
        mController.reset();
        BridgeTest::TearDown();
    }
    // The agent's answer to "TressoryLogin": success, or a failure with the two identities.
    void ScriptLogin(TUInt32 code, const std::string& stored = "", const std::string& server = "")
    {
        // The handler runs after this function has returned, so it captures its three values by
        // copy.
        mAgent.SetHandler(F::GetMessageActionString_login(),
                          [code, stored, server](GFakeAgent& agent, const GKVMessage& request)
                          {
                              GKVTree data;
                              data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
                              data.SetValueForKey(GValue(stored), F::GetOptionsKeyString_storedUUID());
                              data.SetValueForKey(GValue(server), F::GetOptionsKeyString_serverUUID());
                              // Code 0 sends the success reply. Any other code sends the fault
                              // string for that code, with the number itself in the data as well.
                              if (code == 0)
                                  (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
                              else
                                  (void)agent.SendReply(GKVReplyMessage(
                                      request, GAgentConstants::GetFaultStringForErrorCode(code), data));
                          });
    }
    void LogInAndWait(const std::string& user, const std::string& password)
    {
        mForm.user = user;
        mForm.pass = password;
        // Setting the form's fields directly tells nobody, so the controller is notified as it
        // would be after typing.
        mLogin->controlTextDidChange();
        mLogin->logIn();
        // The form must be locked as soon as logIn returns, before the delay has passed, so that a
        // second login cannot be started.
        EXPECT_FALSE(mForm.fieldsEnabled);
        EXPECT_FALSE(mForm.logInEnabled);
        EXPECT_TRUE(mForm.spinner);
        // The login starts after a delay, which the test's main thread skips instead of waiting
        // for it.
        mMainThread->Advance(TressoryLoginViewController::kPerformLoginDelayMs);
        // A failure stops the spinner and a success opens a main window, so either one ends the
        // wait. The window count is not reset, so after a success a further call in the same test
        // would return without waiting.
        ASSERT_TRUE(TurnUntil([this]() { return !mForm.spinner || mDelegate->mainWindows > 0; }));
    }

    std::shared_ptr<CountingDelegate> mDelegate;
    std::shared_ptr<CoreAgentController> mController;
    RecordingLoginForm mForm;
    std::shared_ptr<TressoryLoginViewController> mLogin;
    std::shared_ptr<RecordingLoginWindow> mWindowView;
    std::shared_ptr<TressoryLoginWindowController> mWindow;
    std::vector<std::string> created, selected;
};

TEST_F(LoginWindowTest, ShowingCentresOnceRefusesTheLoggedInStateAndKeepsATypedName)
{
    // State 1 is the logged-in one and shows nothing, while state 2 brings up the window.
    mWindow->showWindowWithLoginState(1);
    EXPECT_EQ(mWindowView->shows, 0);

    FirstLaunchWizardWindowController::saveUserName(std::string("saved@example.com"));
    mWindow->showWindowWithLoginState(2);
    EXPECT_EQ(mWindowView->shows, 1);
    EXPECT_EQ(mWindowView->centers, 1);
    EXPECT_TRUE(mWindowView->main);
    EXPECT_EQ(mWindowView->header, (std::vector<double>{0.25, 0.73, 0.85, 1.0}));
    // The field was empty, so the saved name was filled in. The button stays off because there is
    // no password yet.
    EXPECT_EQ(mForm.user, "saved@example.com");
    EXPECT_FALSE(mForm.spinner);
    EXPECT_FALSE(mForm.logInEnabled);
    EXPECT_EQ(mForm.error, "");
    EXPECT_EQ(mForm.userFocus, 1);
    // The links are checked after the queued main-thread work has run.
    mMainThread->RunPending();
    EXPECT_EQ(mForm.links, 1);

    mForm.user = "typed@example.com";
    mWindow->showWindowWithLoginState(2);
    EXPECT_EQ(mWindowView->centers, 1);
    EXPECT_EQ(mForm.user, "typed@example.com");
}

TEST_F(LoginWindowTest, TheButtonNeedsBothFields)
{
    mWindow->showWindowWithLoginState(2);
    EXPECT_EQ(mForm.user, "");
    // The last row repeats an earlier one right after the enabled pair, which shows that the
    // button is switched off again and not just left off.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"", "", false}, {"ada", "", false}, {"", "pw", false}, {"ada", "pw", true}, {"", "pw", false}};
    for (const auto& [user, password, enabled] : cases)
    {
        mForm.user = user;
        mForm.pass = password;
        mLogin->controlTextDidChange();
        EXPECT_EQ(mForm.logInEnabled, enabled) << user << "/" << password;
    }
}

TEST_F(LoginWindowTest, AFailureKeepsTheNameEmptiesThePasswordAndShowsTheBridgesText)
{
    mWindow->showWindowWithLoginState(2);
    const TUInt32 codes[] = {GTressoryServerFacade::kSignInFailed, GTressoryServerFacade::kIncompatibleClient};
    // Both codes go through the same window, so the second round also proves that the form can be
    // used again after a failure.
    for (TUInt32 code : codes)
    {
        ScriptLogin(code);
        LogInAndWait("ada@example.com", "wrong");
        EXPECT_EQ(mForm.user, "ada@example.com");
        EXPECT_EQ(mForm.pass, "");
        EXPECT_TRUE(mForm.fieldsEnabled);
        // The password was emptied, so the button waits for a new one although the fields can be
        // edited again.
        EXPECT_FALSE(mForm.logInEnabled);
        EXPECT_FALSE(mForm.error.empty());
        // The expected text is asked from the controller, so its wording can change without
        // touching this test.
        EXPECT_EQ(mForm.error, mController->getLocalizedErrorStringForLoginFailure(code, false));
        // The name is saved although the login failed, so the next show can fill it in.
        EXPECT_EQ(FirstLaunchWizardWindowController::loadUserName(), "ada@example.com");
        EXPECT_EQ(mDelegate->mainWindows, 0);
    }
}

TEST_F(LoginWindowTest, ASuccessOrdersTheWindowOutForTheMainWindow)
{
    mWindow->showWindowWithLoginState(2);
    ScriptLogin(0);
    LogInAndWait("ada@example.com", "right");
    EXPECT_EQ(mDelegate->mainWindows, 1);
    EXPECT_FALSE(mWindowView->visible);
    // The password does not stay in the form after a success either.
    EXPECT_EQ(mForm.pass, "");
}

TEST_F(LoginWindowTest, ASessionMismatchOffersTheVaultsWithoutAnErrorText)
{
    mWindow->showWindowWithLoginState(2);
    struct SCase
    {
        const char* name;
        int answer;
        size_t creates, selects;
    };
    // The two lists are not cleared between rows, so the counts are running totals: 0 and 0 after
    // cancel, 1 and 0 after create, 1 and 1 after select. Reordering the rows means working them
    // out anew.
    for (const SCase& c : {SCase{"cancel", 1, 0, 0}, SCase{"create", 0, 1, 0}, SCase{"select", 2, 1, 1}})
    {
        ScriptLogin(TressoryLoginViewController::kDatabaseSessionMismatch, "stored-id", "server-id");
        // The answer is the index of a button, 0 for CreateNewVault and 2 for SelectVault, and is
        // queued before the login that raises the alert.
        mAlerts->Answer({c.answer});
        LogInAndWait("ada@example.com", "pw");
        EXPECT_EQ(mForm.error, "") << c.name;
        EXPECT_TRUE(mForm.fieldsEnabled) << c.name;
        EXPECT_EQ(created.size(), c.creates) << c.name;
        EXPECT_EQ(selected.size(), c.selects) << c.name;
    }
    ASSERT_FALSE(mAlerts->Shown().empty());
    // The last alert shown belongs to the select row.
    const SAlert alert = mAlerts->Shown().back().alert;
    ASSERT_EQ(alert.buttons.size(), 3u);
    EXPECT_EQ(alert.buttons[0], "CreateNewVault");
    EXPECT_EQ(alert.buttons[2], "SelectVault");
    EXPECT_EQ(created.front(), selected.front());  // the current vault folder
}

TEST_F(LoginWindowTest, OutcomesWhileTheWizardShowsChangeNothingHere)
{
    // A view that does nothing; its three buttons share one state, as no button matters here.
    class NoView : public IFirstLaunchWizardView
    {
    public:
        void setHeadline(const std::string&) override {}
        void placePageView(WizardViewController&) override {}
        void focusContinueButton() override {}
        void showCentered() override {}
        void close() override {}
        IWizardButton& cancelButton() override { return b; }
        IWizardButton& backButton() override { return b; }
        IWizardButton& continueButton() override { return b; }
        GWizardButtonState b;
    };
    // Constructing the controller is enough to make showing() true, with no pages and nothing put
    // on screen.
    auto wizard = std::make_unique<FirstLaunchWizardWindowController>(
        std::make_shared<NoView>(), std::vector<std::shared_ptr<WizardViewController>>{});
    ASSERT_TRUE(FirstLaunchWizardWindowController::showing());
    mWindow->showWindowWithLoginState(2);
    // The marks are set after the window is shown, because showing it clears the error text.
    mForm.error = "before";
    mForm.pass = "kept";
    // Both outcomes are posted straight to the notification centre, so no agent or delay is
    // involved and the checks can follow at once.
    GNotification failed{CoreAgentController::kNotification_LoginFailedTressory, nullptr,
                         TUInt32(GTressoryServerFacade::kSignInFailed), nullptr};
    GNotificationCenter::Default().Post(failed);
    GNotificationCenter::Default().Post({CoreAgentController::kNotification_LoggedInTressory, nullptr, {}, nullptr});
    EXPECT_EQ(mForm.error, "before");
    EXPECT_EQ(mForm.pass, "kept");
    EXPECT_EQ(mDelegate->mainWindows, 0);
    // The success did not order the window out, because the wizard takes precedence.
    EXPECT_TRUE(mWindowView->visible);
    // showing() is static and outlives this test's objects, so the wizard has to be gone before
    // another test runs.
    wizard.reset();
    EXPECT_FALSE(FirstLaunchWizardWindowController::showing());
}
}  // namespace
