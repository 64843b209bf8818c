#pragma once

// The account login window without its toolkit: the window controller
// (ILoginWindow, which the application delegate shows for a login state
// other than 1) and its one view, the login form.
//
// The form signs in through the agent bridge; the outcome arrives as the
// bridge's login notifications. A success orders the window out and asks
// the delegate for the main window; a failure shows the bridge's text for
// its code under the fields (asked with the update prompt, so a client too
// old also starts the update check). A session mismatch, a vault of another
// account, shows no text but offers to create a new vault or select
// another one, handed the current vault folder and no window. While the
// first-launch wizard shows, the outcomes change nothing here: its login
// page answers them.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GTypes.h"
#include "ShellWindows.h"

class CoreAgentController;
struct GNotification;
class LoginRequest;

// The login form's controls.
class ITressoryLoginView
{
public:
    virtual ~ITressoryLoginView() = default;
    virtual std::string userName() const = 0;
    virtual std::string password() const = 0;
    virtual void setUserName(const std::string& name) = 0;
    virtual void setPassword(const std::string& password) = 0;
    virtual void setFieldsEnabled(bool enabled) = 0;
    virtual void setLogInEnabled(bool enabled) = 0;
    virtual void setSpinnerShown(bool shown) = 0;
    // Opens the error label to the text's height, or closes it for "", animated.
    virtual void setErrorText(const std::string& text) = 0;
    virtual void focusUserNameField() = 0;
    // The account link and the forgot-password link.
    virtual void addLinks() = 0;
};

class TressoryLoginViewController
{
public:
    typedef std::function<std::shared_ptr<CoreAgentController>()> FBridge;
    // A vault operation on a folder, with no window.
    typedef std::function<void(const std::string&)> FVaultOperation;

    static constexpr TUInt32 kDatabaseSessionMismatch = 0x0D004019;
    static constexpr unsigned kPerformLoginDelayMs = 10;

    TressoryLoginViewController(ITressoryLoginView& view, FBridge bridge);
    ~TressoryLoginViewController();
    TressoryLoginViewController(const TressoryLoginViewController&) = delete;
    TressoryLoginViewController& operator=(const TressoryLoginViewController&) = delete;

    // The vault controller's create and select operations.
    void setVaultOperations(FVaultOperation createNewVault, FVaultOperation selectVault);
    // The order-out of the form's window.
    void setOrderOut(std::function<void()> orderOut) { mOrderOut = std::move(orderOut); }

    void loadView();
    void restoreCachedUsername();
    void resetUI();
    void logIn();
    void quit();
    void logInWithUsername(const std::string& user, const std::string& password);
    void performLogin();
    void loginSuccessful(const GNotification& notification);
    void loginFailed(const GNotification& notification);
    void handleSessionMismatchWithStoredUUID(const std::string& storedUUID, const std::string& serverUUID);
    void controlTextDidChange();
    void focusRecommendedFirstResponder() { mView.focusUserNameField(); }

private:
    ITressoryLoginView& mView;
    FBridge mBridge;
    std::unique_ptr<LoginRequest> mLogin;
    FVaultOperation mCreateNewVault;
    FVaultOperation mSelectVault;
    std::function<void()> mOrderOut;
    bool mLoaded = false;
};

// The window as the controller drives it.
class ITressoryLoginWindowView
{
public:
    virtual ~ITressoryLoginWindowView() = default;
    virtual void show() = 0;
    virtual void setHeaderBackground(double red, double green, double blue, double alpha) = 0;
    // YES once the form was placed (after the first showing).
    virtual bool hasContent() const = 0;
    virtual void center() = 0;
    // Empties the container, then pins the form to its four edges.
    virtual void placeLoginView() = 0;
    virtual bool isMainWindow() const = 0;
    virtual void makeMainWindow() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};

class TressoryLoginWindowController : public ILoginWindow,
                                      public std::enable_shared_from_this<TressoryLoginWindowController>
{
public:
    static constexpr TUInt32 kLoginState_loggedIn = 1;

    TressoryLoginWindowController(std::shared_ptr<ITressoryLoginWindowView> window,
                                  std::shared_ptr<TressoryLoginViewController> login,
                                  TressoryLoginViewController::FBridge bridge);

    void showWindow() override;
    void showWindowWithLoginState(TUInt32 loginState) override;
    void orderOut() override;
    bool isVisible() const override;
    void swapViewControllers();
    const std::shared_ptr<TressoryLoginViewController>& loginViewController() const { return mLogin; }

private:
    std::shared_ptr<ITressoryLoginWindowView> mWindow;
    std::shared_ptr<TressoryLoginViewController> mLogin;
    TressoryLoginViewController::FBridge mBridge;
};
