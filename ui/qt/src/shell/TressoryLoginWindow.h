#pragma once

// TressoryLoginWindow: the account login window in Qt: a coloured header
// over the login form (user name, password, Log In, a spinner, an error
// label that opens and closes with an animation of its height and spacing,
// the forgot-password link and the account link). The toolkit-free
// controllers (TressoryLoginWindowController.h) drive it; makeController
// builds both over one window.
//
// Main thread only.

#include <QWidget>

#include <memory>

#include "TressoryLoginWindowController.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;

class TressoryLoginWindow : public QWidget, public ITressoryLoginView, public ITressoryLoginWindowView
{
public:
    static constexpr int kErrorAnimationMs = 200;

    explicit TressoryLoginWindow(QWidget* parent = nullptr);
    ~TressoryLoginWindow() override;

    // The window controller over this window (which it owns) and a login form
    // on the bridge.
    static std::shared_ptr<TressoryLoginWindowController> makeController(TressoryLoginViewController::FBridge bridge);
    TressoryLoginViewController* loginController() const { return mLogin; }
    void setLoginController(TressoryLoginViewController* login);

    QLineEdit* userNameField() const { return mUser; }
    QLineEdit* passwordField() const { return mPassword; }
    QPushButton* logInButton() const { return mLogIn; }
    QLabel* errorLabel() const { return mError; }
    QWidget* header() const { return mHeader; }

    // ITressoryLoginView
    std::string userName() const override;
    std::string password() const override;
    void setUserName(const std::string& name) override;
    void setPassword(const std::string& password) override;
    void setFieldsEnabled(bool enabled) override;
    void setLogInEnabled(bool enabled) override;
    void setSpinnerShown(bool shown) override;
    void setErrorText(const std::string& text) override;
    void focusUserNameField() override;
    void addLinks() override;

    // ITressoryLoginWindowView
    void show() override { QWidget::show(); }
    void setHeaderBackground(double red, double green, double blue, double alpha) override;
    bool hasContent() const override { return mPlaced; }
    void center() override;
    void placeLoginView() override;
    bool isMainWindow() const override { return isActiveWindow(); }
    void makeMainWindow() override;
    void orderOut() override { hide(); }
    bool isVisible() const override { return QWidget::isVisible(); }

private:
    TressoryLoginViewController* mLogin = nullptr;
    QWidget* mHeader = nullptr;
    QWidget* mForm = nullptr;
    QLineEdit* mUser = nullptr;
    QLineEdit* mPassword = nullptr;
    QPushButton* mLogIn = nullptr;
    QProgressBar* mSpinner = nullptr;
    QLabel* mError = nullptr;
    QWidget* mErrorSpacer = nullptr;
    QLabel* mForgot = nullptr;
    QLabel* mLinks = nullptr;
    QPropertyAnimation* mErrorHeight = nullptr;
    QPropertyAnimation* mErrorSpacing = nullptr;
    int mInterViewSpacing = 8;
    bool mPlaced = false;
};
