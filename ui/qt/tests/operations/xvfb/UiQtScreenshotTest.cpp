// The GUI's alerts as a user meets them, drawn by X (Xvfb) against the real
// Typewarden in the test's sandbox: the Try Again / Quit alert of an agent
// that cannot be started again, and the sheet for a name that exists. Each
// writes its picture into build/ui/screenshots/. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>

#include "CoreAgentController.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "UiQtScreenshotSupport.h"

// Raises two alerts against a live agent and answers them from a timer armed beforehand. The first
// test kills the agent, so its request blocks in a modal alert until Quit is clicked; the second
// adds one keyword twice and shows the resulting error as a sheet, which needs the test to pump
// events. The answers are recorded in locals through references, so a test must not return before
// its callback has run. The shared fixture supplies the application, the agent and the counting
// shell.
TEST_F(UiQtScreenshotTest, TryAgainOrQuitAlertOfAnAgentThatDoesNotComeBack)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    mAgent.Signal(SIGKILL);
    // Waiting for the exit makes sure that the agent is gone before the request, which could
    // otherwise still be answered.
    ASSERT_NE(-1, mAgent.WaitForExit());

    QStringList buttons;
    const QString file = ScreenshotFile("agent-relaunch-failed-alert.png");
    WhenShownSaveAndAct(
        file, [] { return QApplication::activeModalWidget(); },
        [&](QWidget& widget)
        {
            auto& box = static_cast<QMessageBox&>(widget);
            for (int i = 0; i < 2; ++i)
                if (auto* button = box.findChild<QAbstractButton*>(QString("alertButton%1").arg(i)))
                    buttons << button->text();
            box.findChild<QAbstractButton*>("alertButton1")->click();
        });
    TUInt32 version = 0;
    const TUInt32 err =
        controller->withFacade([&](GOrchidraFacade& facade) { return facade.GetAgentDatabaseSchemaVersion(version); });
    EXPECT_TRUE(CoreAgentController::isAgentNotRunningCode(err)) << err;
    EXPECT_EQ(QStringList({"Try Again", "Quit"}), buttons);
    // Quit reaches the shell once, which shows that the alert was not raised again after the
    // answer.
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
    // Gives the alert a window to attach to; the lookup by name below searches only the children
    // of that window.
    GMainWindowContext::Install(std::make_shared<GQtMainWindowContext>(&window));

    TUInt32 first = 0;
    ASSERT_EQ(0u,
              controller->withDataFacade([&](GOrchidraDataFacade& data) { return data.AddKeyword(first, "Serif"); }));
    TUInt32 second = 0;
    const TUInt32 err =
        controller->withDataFacade([&](GOrchidraDataFacade& data) { return data.AddKeyword(second, "Serif"); });
    // An assertion, because the same code is turned into the error that the sheet shows.
    ASSERT_EQ(0x09000000u, err);

    bool closed = false;
    const QString file = ScreenshotFile("duplicate-name-sheet.png");
    WhenShownSaveAndAct(
        file, [&] { return window.findChild<QMessageBox*>("alert"); },
        [&](QWidget& widget)
        {
            EXPECT_EQ(Qt::WindowModal, widget.windowModality());
            EXPECT_EQ("An item with that name already exists.", static_cast<QMessageBox&>(widget).text().toStdString());
            widget.findChild<QAbstractButton*>("alertButton0")->click();
            // Set last, so the wait below ends only after the checks and the click are done.
            closed = true;
        });
    // A sheet returns at once; the user answers later.
    EXPECT_FALSE(
        OrchidraErrors::sharedInstance()->shouldStopErrorAlert(OrchidraErrors::createCoreAgentErrorWithCode(err)));
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            QApplication::processEvents();
            return closed;
        },
        10000));
    EXPECT_TRUE(QFile::exists(file));
}
