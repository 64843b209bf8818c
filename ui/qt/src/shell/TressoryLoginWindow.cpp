/*
 * Builds the account login window from Qt widgets and carries signals one way and state the other.
 * Typing, a click on the button and Return in the password field go to the login controller
 * through mLogin; the setters let the controllers enable fields, run the spinner and open the
 * error label. makeController ties the window and the form controller into one shared owner. The
 * form joins the window's layout only in placeLoginView, which also makes hasContent() true.
 */
#include "TressoryLoginWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "GLocalizedStrings.h"
#include "LocalizeNibs.h"

namespace
{
QString LinkHtml(const char* textKey, const char* urlKey)
{
    // Both values go in with one arg() call, so a "%" sequence inside the URL isn't read as a
    // place marker. Escaping keeps quotes and "&" in the strings from breaking the tag.
    return QString("<a href=\"%1\">%2</a>")
        .arg(QString::fromStdString(GLocalizedStrings::Get(urlKey)).toHtmlEscaped(),
             QString::fromStdString(GLocalizedStrings::Get(textKey)).toHtmlEscaped());
}
}  // namespace

TressoryLoginWindow::TressoryLoginWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("TressoryLoginWindow");
    setWindowTitle("Tressory Lumera");
    mHeader = new QWidget(this);
    mHeader->setObjectName("headerView");
    mHeader->setAutoFillBackground(true);
    mHeader->setMinimumHeight(56);
    auto* title = new QLabel("Tressory Lumera", mHeader);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    auto* headerLayout = new QHBoxLayout(mHeader);
    headerLayout->addWidget(title);

    mForm = new QWidget(this);
    mForm->setObjectName("TressoryLoginView");
    mUser = new QLineEdit(mForm);
    mUser->setObjectName("usernameTextField");
    mUser->setPlaceholderText("User name");
    mPassword = new QLineEdit(mForm);
    mPassword->setObjectName("passwordTextField");
    mPassword->setEchoMode(QLineEdit::Password);
    mPassword->setPlaceholderText("Password");
    mLogIn = new QPushButton("Log In", mForm);
    mLogIn->setObjectName("logInButton");
    mLogIn->setDefault(true);
    mSpinner = new QProgressBar(mForm);
    mSpinner->setObjectName("spinner");
    mSpinner->setRange(0, 0);
    mSpinner->setMaximumHeight(8);
    mErrorSpacer = new QWidget(mForm);
    mErrorSpacer->setFixedHeight(0);
    mError = new QLabel(mForm);
    mError->setObjectName("errorLabel");
    mError->setWordWrap(true);
    mError->setStyleSheet("color: #b00000;");
    // Closed by height instead of by hide(), so that setErrorText can open the label by animating
    // this same property.
    mError->setMaximumHeight(0);
    mForgot = new QLabel(mForm);
    mForgot->setObjectName("forgotPasswordLabel");
    mForgot->setOpenExternalLinks(true);
    mForgot->setText(" ");
    mLinks = new QLabel(mForm);
    mLinks->setObjectName("linksTextView");
    mLinks->setOpenExternalLinks(true);
    mLinks->setText(" ");
    auto* form = new QVBoxLayout(mForm);
    form->setSpacing(6);
    form->addWidget(mUser);
    form->addWidget(mPassword);
    form->addWidget(mErrorSpacer);
    form->addWidget(mError);
    form->addWidget(mSpinner);
    form->addWidget(mLogIn);
    form->addWidget(mForgot);
    form->addWidget(mLinks);
    form->addStretch();
    mErrorHeight = new QPropertyAnimation(mError, "maximumHeight", this);
    mErrorHeight->setDuration(kErrorAnimationMs);
    mErrorSpacing = new QPropertyAnimation(mErrorSpacer, "minimumHeight", this);
    mErrorSpacing->setDuration(kErrorAnimationMs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mHeader);
    resize(360, 360);
    LocalizeNibs::localizeStringsInObject(this);
}

TressoryLoginWindow::~TressoryLoginWindow() = default;

std::shared_ptr<TressoryLoginWindowController> TressoryLoginWindow::makeController(
    TressoryLoginViewController::FBridge bridge)
{
    struct SOwned
    {
        // Declared before the login controller, so it is destroyed after it: the controller holds
        // a reference to this window.
        std::unique_ptr<TressoryLoginWindow> window;
        std::shared_ptr<TressoryLoginViewController> login;
    };
    auto owned = std::make_shared<SOwned>();
    owned->window = std::make_unique<TressoryLoginWindow>();
    owned->login = std::make_shared<TressoryLoginViewController>(*owned->window, bridge);
    owned->window->setLoginController(owned->login.get());
    // The window view shares the owner's life; the login form outlives nothing it uses.
    std::shared_ptr<ITressoryLoginWindowView> view(owned, owned->window.get());
    // Like the view above, this pointer aims at one member but counts references on the whole
    // SOwned, so either one left keeps both window and form controller alive.
    std::shared_ptr<TressoryLoginViewController> login(owned, owned->login.get());
    return std::make_shared<TressoryLoginWindowController>(view, login, bridge);
}

void TressoryLoginWindow::setLoginController(TressoryLoginViewController* login)
{
    mLogin = login;
    // textChanged comes for setText too, not just for typing, so setUserName and setPassword also
    // reach controlTextDidChange. The connections are added at each call of this method, which is
    // why it is called once per window; the lambdas read mLogin when the signal arrives.
    for (QLineEdit* field : {mUser, mPassword})
        connect(field, &QLineEdit::textChanged, this,
                [this]()
                {
                    if (mLogin != nullptr)
                        mLogin->controlTextDidChange();
                });
    connect(mLogIn, &QPushButton::clicked, this,
            [this]()
            {
                if (mLogin != nullptr)
                    mLogin->logIn();
            });
    connect(mPassword, &QLineEdit::returnPressed, this,
            [this]()
            {
                // Return is signalled whatever the button's state, so the button's enabled flag is
                // tested here to keep the two ways in alike.
                if (mLogin != nullptr && mLogIn->isEnabled())
                    mLogin->logIn();
            });
}

std::string TressoryLoginWindow::userName() const
{
    return mUser->text().toStdString();
}

std::string TressoryLoginWindow::password() const
{
    return mPassword->text().toStdString();
}

void TressoryLoginWindow::setUserName(const std::string& name)
{
    mUser->setText(QString::fromStdString(name));
}

void TressoryLoginWindow::setPassword(const std::string& password)
{
    mPassword->setText(QString::fromStdString(password));
}

void TressoryLoginWindow::setFieldsEnabled(bool enabled)
{
    mUser->setEnabled(enabled);
    mPassword->setEnabled(enabled);
}

void TressoryLoginWindow::setLogInEnabled(bool enabled)
{
    mLogIn->setEnabled(enabled);
}

void TressoryLoginWindow::setSpinnerShown(bool shown)
{
    mSpinner->setVisible(shown);
}

void TressoryLoginWindow::setErrorText(const std::string& text)
{
    mError->setText(QString::fromStdString(text));
    const bool open = !text.empty();
    // The new text is already set, so this measures the right one. A form 360 wide measures at
    // 340, and one narrower than 220 at 200. The size hint's height serves as a lower bound below;
    // empty text brings both ends to 0.
    const int height = open ? mError->heightForWidth(std::max(mForm->width() - 20, 200)) : 0;
    for (auto [animation, end] : {std::pair{mErrorHeight, std::max(height, open ? mError->sizeHint().height() : 0)},
                                  std::pair{mErrorSpacing, open ? mInterViewSpacing : 0}})
    {
        // Starting from the property's present value lets a new message take over in mid-animation
        // without a jump.
        animation->stop();
        animation->setStartValue(animation->targetObject()->property(animation->propertyName()).toInt());
        animation->setEndValue(end);
        animation->start();
    }
}

void TressoryLoginWindow::focusUserNameField()
{
    mUser->setFocus();
}

void TressoryLoginWindow::addLinks()
{
    mLinks->setText(QString::fromStdString(GLocalizedStrings::Get("NeedACorvantaAccount")).toHtmlEscaped() + " " +
                    LinkHtml("ClickHere", "CreateCorvantaAccountURL"));
    mForgot->setText(LinkHtml("IForgotMyPassword", "ForgotCorvantaPasswordURL"));
}

void TressoryLoginWindow::setHeaderBackground(double red, double green, double blue, double alpha)
{
    QPalette palette = mHeader->palette();
    // The Window role is painted because the constructor turned on autoFillBackground for the
    // header. Components run from 0 to 1.
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)));
    mHeader->setPalette(palette);
}

void TressoryLoginWindow::center()
{
    // move() takes the top left corner, so half the window is subtracted: with 1920 by 1040
    // available at the origin, a 360 by 360 window goes to (959 - 179, 519 - 179) = (780, 340).
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TressoryLoginWindow::placeLoginView()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Removing first keeps a repeated call from entering the form twice. The stretch of 1 gives it
    // the room below the header.
    layout->removeWidget(mForm);
    layout->addWidget(mForm, 1);
    mForm->show();
    mPlaced = true;
}

void TressoryLoginWindow::makeMainWindow()
{
    // Activation is a request to the window system, so isMainWindow() may still be false right
    // after this.
    raise();
    activateWindow();
}
