#include "TressoryLoginWindowController.h"

#include "CoreAgentController.h"
#include "FirstLaunchWizardWindowController.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GOrchidraFacade.h"
#include "IAlertPresenter.h"
#include "IAppDelegate.h"
#include "LoginRequest.h"
#include "StringUtils.h"

namespace
{
const char* const kLogId = "LoginWindow";

// The mismatch alert's buttons.
enum
{
    kCreateNewVaultButton = 0,
    kCancelButton = 1,
    kSelectVaultButton = 2
};
}  // namespace

TressoryLoginViewController::TressoryLoginViewController(ITressoryLoginView& view, FBridge bridge)
    : mView(view), mBridge(bridge), mLogin(LoginRequest::ForForm(std::move(bridge), view, kPerformLoginDelayMs))
{
}

TressoryLoginViewController::~TressoryLoginViewController()
{
    GNotificationCenter::Default().RemoveObserver(this);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

void TressoryLoginViewController::setVaultOperations(FVaultOperation createNewVault, FVaultOperation selectVault)
{
    mCreateNewVault = std::move(createNewVault);
    mSelectVault = std::move(selectVault);
}

void TressoryLoginViewController::loadView()
{
    if (mLoaded)
        return;
    mLoaded = true;
    mView.setSpinnerShown(false);
    mView.setLogInEnabled(false);
    mView.setErrorText("");
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(
        this, CoreAgentController::kNotification_LoggedInTressory, nullptr,
        [this](const GNotification& n) { loginSuccessful(n); }, GNotificationCenter::kDelivery_MainThread);
    center.AddObserver(
        this, CoreAgentController::kNotification_LoginFailedTressory, nullptr,
        [this](const GNotification& n) { loginFailed(n); }, GNotificationCenter::kDelivery_MainThread);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        // Aimed at this controller, so that its end cancels it.
        mainThread->PostDelayed(0, this, [this]() { mView.addLinks(); });
}

void TressoryLoginViewController::restoreCachedUsername()
{
    if (!mView.userName().empty())
        return;
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    std::string name = bridge ? bridge->getCachedUserName() : std::string();
    if (name.empty())
        name = FirstLaunchWizardWindowController::loadUserName().value_or("");
    if (!name.empty())
        mView.setUserName(name);
}

void TressoryLoginViewController::resetUI()
{
    mView.setFieldsEnabled(true);
    mView.setPassword("");
    mView.setSpinnerShown(false);
}

void TressoryLoginViewController::logIn()
{
    logInWithUsername(mView.userName(), mView.password());
}

void TressoryLoginViewController::quit()
{
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->terminate();
}

void TressoryLoginViewController::logInWithUsername(const std::string& user, const std::string& password)
{
    mView.setErrorText("");
    mView.setFieldsEnabled(false);
    mView.setLogInEnabled(false);
    mView.setSpinnerShown(true);
    mView.setUserName(user);
    mView.setPassword(password);
    mLogin->start(user);
}

void TressoryLoginViewController::performLogin()
{
    mLogin->perform();
}

void TressoryLoginViewController::loginSuccessful(const GNotification&)
{
    if (FirstLaunchWizardWindowController::showing())
        return;
    if (mOrderOut)
        mOrderOut();
    resetUI();
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->newMainWindow();
}

void TressoryLoginViewController::loginFailed(const GNotification& notification)
{
    const TUInt32 code = LoginRequest::FailureCode(notification);
    const std::string text = code != kDatabaseSessionMismatch ? mLogin->failureText(code, true) : std::string();
    if (FirstLaunchWizardWindowController::showing())
        return;
    resetUI();
    mView.setErrorText(text);
    if (code == kDatabaseSessionMismatch)
    {
        const auto read = [&notification](const char* key)
        { return notification.userInfo ? notification.userInfo->GetString(key) : std::string(); };
        handleSessionMismatchWithStoredUUID(read(CoreAgentController::kNotification_LoginFailedStoredUUID),
                                            read(CoreAgentController::kNotification_LoginFailedServerUUID));
    }
}

void TressoryLoginViewController::handleSessionMismatchWithStoredUUID(const std::string& storedUUID,
                                                                      const std::string& serverUUID)
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    SAlert alert;
    alert.messageText = StringUtils::stringWithFormatPositional(GLocalizedStrings::Get("SessionMismatchError"),
                                                                bridge ? bridge->getCachedUserName() : std::string(),
                                                                storedUUID, serverUUID);
    alert.buttons = {GLocalizedStrings::Get("CreateNewVault"), GLocalizedStrings::Get("Cancel"),
                     GLocalizedStrings::Get("SelectVault")};
    const std::shared_ptr<IAlertPresenter> alerts = GAlertPresenter::Get();
    const int answer = alerts ? alerts->RunModal(alert) : kCancelButton;
    if (answer != kCreateNewVaultButton && answer != kSelectVaultButton)
        return;
    FirstLaunchWizardWindowController::saveUserName(mView.userName());
    GFileSystemSpec vault;
    const std::string path = GOrchidraFacade::GetFontVaultPath(vault) == 0 ? vault.GetFullPath() : std::string();
    if (answer == kCreateNewVaultButton && mCreateNewVault)
        mCreateNewVault(path);
    else if (answer == kSelectVaultButton && mSelectVault)
        mSelectVault(path);
}

void TressoryLoginViewController::controlTextDidChange()
{
    mView.setLogInEnabled(!mView.userName().empty() && !mView.password().empty());
}

TressoryLoginWindowController::TressoryLoginWindowController(std::shared_ptr<ITressoryLoginWindowView> window,
                                                             std::shared_ptr<TressoryLoginViewController> login,
                                                             TressoryLoginViewController::FBridge bridge)
    : mWindow(std::move(window)), mLogin(std::move(login)), mBridge(std::move(bridge))
{
    if (mLogin)
    {
        std::weak_ptr<ITressoryLoginWindowView> weak = mWindow;
        mLogin->setOrderOut(
            [weak]()
            {
                if (const std::shared_ptr<ITressoryLoginWindowView> held = weak.lock())
                    held->orderOut();
            });
    }
}

void TressoryLoginWindowController::showWindow()
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    if (!bridge)
    {
        showWindowWithLoginState(2);
        return;
    }
    // A login state not known yet: the form is shown for it once it comes.
    const std::weak_ptr<TressoryLoginWindowController> weak = weak_from_this();
    if (const std::optional<TUInt32> state = bridge->getLoginState(
            [weak]
            {
                if (const std::shared_ptr<TressoryLoginWindowController> self = weak.lock())
                    self->showWindow();
            }))
        showWindowWithLoginState(*state);
}

void TressoryLoginWindowController::showWindowWithLoginState(TUInt32 loginState)
{
    if (loginState == kLoginState_loggedIn)
    {
        GLogger::GetSharedInstance().LogError(kLogId,
                                              "Error: called TressoryLoginWindowController when kLoginState_loggedIn");
        return;
    }
    if (!mWindow || !mLogin)
        return;
    mWindow->show();
    mWindow->setHeaderBackground(0.25, 0.73, 0.85, 1.0);
    if (!mWindow->hasContent())
        mWindow->center();
    mLogin->loadView();
    mLogin->restoreCachedUsername();
    swapViewControllers();
    if (!mWindow->isMainWindow())
        mWindow->makeMainWindow();
}

void TressoryLoginWindowController::swapViewControllers()
{
    mWindow->placeLoginView();
    mLogin->focusRecommendedFirstResponder();
}

void TressoryLoginWindowController::orderOut()
{
    if (mWindow)
        mWindow->orderOut();
}

bool TressoryLoginWindowController::isVisible() const
{
    return mWindow && mWindow->isVisible();
}
