// The GUI's alerts as a user meets them, drawn by X (Xvfb) against the real
// Typewarden in the test's sandbox: the Try Again / Quit alert of an agent
// that cannot be started again, and the sheet for a name that exists. Each
// writes its picture into build/ui/screenshots/. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "GIPCSettings.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GQtMainWindowContext.h"
#include "IApplicationShell.h"
#include "UiQtXvfb.h"

// Drives two alerts through a real CoreAgentController and agent process while a timer plays the
// user. The fixture first starts the X server and the QApplication, then installs the process-wide
// main thread, translations, alert presenter and shell, and last starts the agent; TearDown undoes
// this while the application still exists. Both tests arm WhenShownSaveAndAct before raising their
// alert, because the poll fires only when an event loop runs. The modal alert supplies that loop
// itself, while the sheet needs the test to pump events. Each test then checks what the callback
// recorded in its locals.
extern char** environ;

namespace
{
// Stands in for the application shell so that nothing outside the test reacts to the alert.
// Launching does nothing, so a killed agent stays dead, and Terminate only counts, so a Quit
// leaves the test process running to make its checks.
class NoLaunchShell : public IApplicationShell
{
public:
    int terminations = 0;
    void LaunchAgentIfNotRunning() override {}
    void Terminate() override { ++terminations; }
    void RestartApplication() override {}
    TUInt32 DoDBUpgrade() override { return 0; }
    void ContinueStartup() override {}
    void CheckForUpdates() override {}
};

// Saves a picture of the widget once it is drawn, then acts on it.
void WhenShownSaveAndAct(const QString& file, const std::function<QWidget*()>& find,
                         const std::function<void(QWidget&)>& act)
{
    // Returns at once and leaves the work to a timer, so it must be called before a call that
    // blocks in a modal loop. The lambda copies find and act, but whatever those capture by
    // reference must still be alive when the timer fires.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [=]
                     {
                         QWidget* widget = find();
                         // A widget that is absent or hidden is looked for again at the next 20 ms
                         // tick. The poll has no time limit of its own.
                         if (widget == nullptr || !widget->isVisible())
                             return;
                         // Stopped first, so act runs once and not again at the ticks that fall
                         // within the 200 ms wait. deleteLater is needed because this lambda
                         // belongs to a connection of the very timer being deleted.
                         poll->stop();
                         poll->deleteLater();
                         // One more turn so the window manager-less server has drawn it.
                         QTimer::singleShot(200, widget,
                                            [=]
                                            {
                                                // The picture comes before act, since act clicks a
                                                // button that closes the widget. The widget is also
                                                // the context of the single shot, so if it is
                                                // destroyed within the 200 ms this callback is
                                                // dropped.
                                                EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
                                                act(*widget);
                                            });
                     });
    poll->start(20);
}

// Creates the folder first because saving a pixmap does not create missing directories; mkpath
// also succeeds when the folder is already there.
QString ScreenshotFile(const char* name)
{
    QDir().mkpath(FM_UI_SCREENSHOTS);
    return QDir(FM_UI_SCREENSHOTS).filePath(name);
}

class UiQtScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mXvfb.Start())
            GTEST_SKIP() << "Xvfb is not available";
        ::setenv("DISPLAY", mXvfb.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals of SetUp. DISPLAY and the platform name are set above because the
        // constructor reads them.
        static int argc = 1;
        static char name[] = "uiqt_screenshot_tests";
        static char* argv[] = {name, nullptr};
        mApplication = std::make_unique<QApplication>(argc, argv);
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        mShell = std::make_shared<NoLaunchShell>();
        GApplicationShell::Install(mShell);
        ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                               GOrchidraSdk::kSDKHostType_Generic, 0));
        // A dead agent is found out after a few short connect tries.
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        ASSERT_TRUE(mAgent.StartService());
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown after a skip in SetUp too. Without Xvfb no application was made
        // and nothing was installed, so there is nothing to undo.
        if (!mApplication)
            return;
        // The relaunch test has already killed and reaped its agent; otherwise the agent is ended
        // and waited for here, so the next test does not overlap with it.
        if (!mAgent.HasExited())
        {
            mAgent.Signal(SIGTERM);
            (void)mAgent.WaitForExit();
        }
        GIPCSettings::Set(mSavedSettings);
        GMainWindowContext::Install(nullptr);
        GApplicationShell::Install(nullptr);
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
        mMainThread.reset();
        mApplication.reset();
    }

    // Declared first and so destroyed last: the X server has to outlive the application that is
    // connected to its display.
    XvfbServer mXvfb;
    std::unique_ptr<QApplication> mApplication;
    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<NoLaunchShell> mShell;
    FcAgentProcess mAgent;
    SIPCSettings mSavedSettings;
};
}  // namespace

TEST_F(UiQtScreenshotTest, TryAgainOrQuitAlertOfAnAgentThatDoesNotComeBack)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    // Killed only after the controller exists, and reaped before going on, so the request below
    // surely meets a dead agent.
    mAgent.Signal(SIGKILL);
    ASSERT_NE(-1, mAgent.WaitForExit());

    QStringList buttons;
    const QString file = ScreenshotFile("agent-relaunch-failed-alert.png");
    WhenShownSaveAndAct(
        file, [] { return QApplication::activeModalWidget(); },
        [&](QWidget& widget)
        {
            auto& box = static_cast<QMessageBox&>(widget);
            // A button that is missing is passed over, so it shows up as a shorter list in the
            // comparison with "Try Again" and "Quit" below.
            for (int i = 0; i < 2; ++i)
                if (auto* button = box.findChild<QAbstractButton*>(QString("alertButton%1").arg(i)))
                    buttons << button->text();
            box.findChild<QAbstractButton*>("alertButton1")->click();
        });
    TUInt32 version = 0;
    const TUInt32 err =
        controller->withFacade([&](GOrchidraFacade& facade) { return facade.GetAgentDatabaseSchemaVersion(version); });
    // The checks follow the call directly, so the alert has to be shown and answered inside
    // withFacade. After Quit the caller still gets an agent-not-running code.
    EXPECT_TRUE(CoreAgentController::isAgentNotRunningCode(err)) << err;
    EXPECT_EQ(QStringList({"Try Again", "Quit"}), buttons);
    EXPECT_EQ(1, mShell->terminations);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(UiQtScreenshotTest, DuplicateNameSheetOnTheMainWindow)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    QWidget window;
    window.setWindowTitle("Tressory Lumera");
    window.resize(720, 480);
    window.show();
    GMainWindowContext::Install(std::make_shared<GQtMainWindowContext>(&window));

    TUInt32 first = 0;
    // The first add must succeed, or the second would not meet an existing name.
    ASSERT_EQ(0u,
              controller->withDataFacade([&](GOrchidraDataFacade& data) { return data.AddKeyword(first, "Serif"); }));
    TUInt32 second = 0;
    const TUInt32 err =
        controller->withDataFacade([&](GOrchidraDataFacade& data) { return data.AddKeyword(second, "Serif"); });
    ASSERT_EQ(0x09000000u, err);

    bool closed = false;
    const QString file = ScreenshotFile("duplicate-name-sheet.png");
    // The sheet is looked up as a child of the window, so this also shows that the alert was
    // attached to the installed main window and not left free-standing.
    WhenShownSaveAndAct(
        file, [&] { return window.findChild<QMessageBox*>("alert"); },
        [&](QWidget& widget)
        {
            EXPECT_EQ(Qt::WindowModal, widget.windowModality());
            EXPECT_EQ("An item with that name already exists.", static_cast<QMessageBox&>(widget).text().toStdString());
            widget.findChild<QAbstractButton*>("alertButton0")->click();
            closed = true;
        });
    // A sheet returns at once; the user answers later.
    EXPECT_FALSE(
        OrchidraErrors::sharedInstance()->shouldStopErrorAlert(OrchidraErrors::createCoreAgentErrorWithCode(err)));
    // Nothing else runs an event loop here, so processEvents is what lets the poll, the 200 ms
    // shot and the click happen. Without it closed would stay false until the wait gave up.
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            QApplication::processEvents();
            return closed;
        },
        10000));
    EXPECT_TRUE(QFile::exists(file));
}
