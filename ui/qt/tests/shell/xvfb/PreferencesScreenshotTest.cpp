// The wizard's six pages, the login window with an error, both preference
// panes, the about box and the open menus, drawn by X (Xvfb) with the
// English texts; the pictures go to build/ui/screenshots/preferences/.
// Skipped without Xvfb.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "AppMenus.h"
#include "FirstLaunchWizardWindow.h"
#include "GLocalizedStrings.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GeneralPreferencesPane.h"
#include "ShellVaultPreferences.h"
#include "StandalonePreferencesWindow.h"
#include "TressoryLoginWindow.h"
#include "FmXvfbServer.h"
#include "VaultPreferencesView.h"

namespace
{
// Creates the folder on each call, because saving a pixmap makes no folders and the first picture
// may meet a fresh build tree. Picture("about-box.png") gives FM_UI_SCREENSHOTS followed by
// /preferences/about-box.png.
QString Picture(const QString& name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/preferences");
    return QString(FM_UI_SCREENSHOTS) + "/preferences/" + name;
}

// Twenty rounds, because handling one event can post others, such as a show that leads to layout
// and then to painting. It doesn't wait for timers that are not yet due; callers use QTest::qWait
// for those.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

void Save(QWidget& widget, const QString& name)
{
    widget.show();
    Settle();
    // A failed ASSERT returns from Save alone, so the test records the failure and goes on to the
    // next picture.
    ASSERT_TRUE(widget.grab().save(Picture(name))) << name.toStdString();
}

// A fixed pair of libraries, so the general pane has choices to list without an agent.
class Libraries : public IGeneralPaneLibraries
{
public:
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override
    {
        return std::vector<SLibraryChoice>{{3, "Local Fonts"}, {7, "Projects"}};
    }
};

TEST(PreferencesScreenshotTest, WizardLoginPanesAboutBoxAndMenus)
{
    // Declared ahead of the application and so destroyed after it: the display outlives its
    // client.
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    // Both variables must be set before QApplication is constructed, since its constructor loads
    // the platform plugin and connects to the display.
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "PreferencesScreenshotTest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
    // Kept in a local as well, because the end of the test calls Teardown() on it before clearing
    // the shared pointer.
    auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);

    // The wizard's pages one by one, without an agent.
    FirstLaunchWizardWindow::SHooks hooks;
    hooks.bridge = []() { return std::shared_ptr<CoreAgentController>(); };
    hooks.vaultControls = &ShellVaultPreferences::makeControls;
    auto* window = new FirstLaunchWizardWindow(hooks);
    std::shared_ptr<FirstLaunchWizardWindowController> wizard = window->makeController();
    wizard->windowDidLoad();
    wizard->showWindow();
    const char* const pages[] = {"wizard-1-login", "wizard-2-vault", "wizard-3-add-fonts",
                                 "wizard-4-plugins", "wizard-5-update", "wizard-6-finished"};
    // The names pair with pageFlow() by index, so their order must match the flow: index 0 is
    // saved as wizard-1-login.png, index 5 as wizard-6-finished.png. The flow needs at least as
    // many entries as there are names.
    for (size_t i = 0; i < std::size(pages); ++i)
    {
        // Pages are swapped in directly rather than by Continue, so none has to be completed
        // first.
        wizard->swapViewControllers(*wizard->pageFlow()[i]);
        Settle();
        QTest::qWait(50);
        Save(*window, QString(pages[i]) + ".png");
    }
    wizard.reset();

    // The login window with a failure shown.
    std::shared_ptr<TressoryLoginWindowController> login =
        TressoryLoginWindow::makeController([]() { return std::shared_ptr<CoreAgentController>(); });
    login->showWindowWithLoginState(2);
    // The window is found by its type among the top-level widgets; with several matches the last
    // one is kept.
    TressoryLoginWindow* loginWindow = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<TressoryLoginWindow*>(top))
            loginWindow = found;
    ASSERT_NE(loginWindow, nullptr);
    loginWindow->setUserName("ada@example.com");
    loginWindow->setErrorText(GLocalizedStrings::Get("TressoryLoginFailedInvalidCredentials"));
    // Waits out the error animation with 100 ms to spare, so the picture shows its end state and
    // not a frame on the way.
    QTest::qWait(TressoryLoginWindow::kErrorAnimationMs + 100);
    Save(*loginWindow, "login-window-error.png");
    login.reset();

    // Both panes of the preferences window.
    StandalonePreferencesWindow::setGeneralPaneMaker(
        [](QWidget* parent) { return new GeneralPreferencesPane(std::make_shared<Libraries>(), AppDesktopEntries::read(), parent); });
    ShellVaultPreferences::installInPreferencesWindow();
    StandalonePreferencesWindow* preferences = StandalonePreferencesWindow::showSharedWindow();
    preferences->generalPane()->controller().addAutoActivationApplicationPaths({"/usr/bin/gimp", "/usr/lib/libreoffice/program/soffice.bin"}, false);
    Save(*preferences, "preferences-general.png");
    // The general pane was drawn without a selection; index 1 is the activation pane.
    preferences->selectPane(1);
    Save(*preferences, "preferences-activation.png");
    StandalonePreferencesWindow::prepareToBeDeallocated();

    // The about box.
    QMessageBox about(QMessageBox::NoIcon, "Tressory Lumera", AppMenus::aboutBoxText(AppMenus::creditsText()));
    about.setTextFormat(Qt::RichText);
    Save(about, "about-box.png");
    about.hide();

    // Each menu open.
    QWidget host;
    host.resize(640, 420);
    auto* bar = new QMenuBar(&host);
    AppMenus::SHooks menuHooks;
    // A fixed state, so the menus look the same whatever is running on the machine.
    menuHooks.state = []()
    {
        SMenuState state;
        state.loggedIn = true;
        state.mainWindowLoaded = true;
        return state;
    };
    AppMenus menus(bar, menuHooks);
    // The host is shown before the loop, as mapToGlobal() needs its final place on the screen.
    host.show();
    Settle();
    for (QAction* action : bar->actions())
    {
        QMenu* menu = action->menu();
        ASSERT_NE(menu, nullptr);
        // popup() returns at once, where exec() would block in a loop of its own until the menu
        // closed.
        menu->popup(host.mapToGlobal(QPoint(10, 30)));
        Settle();
        QTest::qWait(30);
        // The mnemonic mark is dropped and the rest lowered, so an action "&File" is saved as
        // menu-file.png. EXPECT lets the remaining menus be drawn after a failure.
        EXPECT_TRUE(menu->grab().save(Picture("menu-" + action->text().remove('&').toLower() + ".png")));
        menu->hide();
    }
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
}
}  // namespace
