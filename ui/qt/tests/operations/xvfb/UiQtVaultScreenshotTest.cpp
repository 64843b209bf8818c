// The vault archive, the repair and the account as a user meets them, drawn
// by X (Xvfb) against the real Typewarden in the test's sandbox: the archive
// dialog while the archiver works, its Cancel while the agent is stopped,
// the alert of an archive that cannot be restored, the duplicate-font sheet of a repair, and the alert of a client
// the account service no longer accepts. Each writes its picture into
// build/ui/screenshots/. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>

#include "CoreAgentController.h"
#include "CoreAgentUtils.h"
#include "FmTestSandbox.h"
#include "GAgentIF.h"
#include "GErrorCodeTable.h"
#include "GLocalizedStrings.h"
#include "ProgressDialog.h"
#include "ProgressDialogViewMaker.h"
#include "RepairFontOperations.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;

class UiQtVaultScreenshotTest : public UiQtScreenshotTest
{
protected:
    void SetUp() override
    {
        UiQtScreenshotTest::SetUp();
        // The archiver asks the configuration whether the agent runs.
        GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
        GProgressDialogViewMaker::Install(std::make_shared<ProgressDialogViewMaker>());
    }
    void TearDown() override
    {
        GProgressDialogViewMaker::Install(nullptr);
        UiQtScreenshotTest::TearDown();
    }
    static bool Turn(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return EventuallyTrue(
            [&]
            {
                QApplication::processEvents();
                return done();
            },
            timeoutMs);
    }
};
}  // namespace

TEST_F(UiQtVaultScreenshotTest, TheArchiveDialogWhileTheArchiverWorks)
{
    const auto controller = CoreAgentController::createMinimumForBackup();
    const std::string archive = FmTestMakeTempFolder("archives") + "/vault.zip";
    QString title;
    const QString file = ScreenshotFile("vault-archive-dialog.png");
    WhenShownSaveAndAct(
        file, [] { return QApplication::activeModalWidget(); },
        [&](QWidget& widget) { title = widget.findChild<QLabel*>("titleLabel")->text(); });
    controller->archiveVaultToPath(archive, true);
    EXPECT_TRUE(Turn([&] { return !title.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 100000));
    EXPECT_EQ(QString::fromStdString(GLocalizedStrings::Get("VaultArchiveProgressTitle")), title);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(fs::exists(archive));
}

// An archive started while the agent is stopped (SIGSTOP): its dialog says
// it is stopping the agent, and its Cancel ends it at once (the dialog
// goes within a few seconds, long before the agent's answer would time
// out), with no archive written and no alert.
TEST_F(UiQtVaultScreenshotTest, TheArchiveDialogsCancelEndsTheWaitForAStoppedAgent)
{
    const auto controller = CoreAgentController::createMinimumForBackup();
    const std::string archive = FmTestMakeTempFolder("archives") + "/vault.zip";
    const QString stopping = QString::fromStdString(GLocalizedStrings::Get("GVaultArchiver_ShuttingDownCore"));
    auto sinceCancel = std::make_shared<QElapsedTimer>();
    WhenShownSaveAndAct(
        ScreenshotFile("vault-archive-stopping-a-stopped-agent.png"),
        [stopping]() -> QWidget*
        {
            QWidget* dialog = QApplication::activeModalWidget();
            const QLabel* message = dialog ? dialog->findChild<QLabel*>("messageLabel") : nullptr;
            return message && message->text() == stopping ? dialog : nullptr;
        },
        [sinceCancel](QWidget& dialog)
        {
            auto* cancel = dialog.findChild<QAbstractButton*>("cancelButton");
            ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
            sinceCancel->start();
            cancel->click();
        });
    // An alert, were one to come, is taken and closed: the archive returns.
    auto alerted = std::make_shared<QString>();
    WhenShownSaveAndAct(
        ScreenshotFile("vault-archive-stopped-agent-alert.png"),
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
        [alerted](QWidget& alert)
        {
            *alerted = static_cast<QMessageBox&>(alert).text();
            static_cast<QMessageBox&>(alert).accept();
        });
    mAgent.Signal(SIGSTOP);
    controller->archiveVaultToPath(archive, false);
    const bool ended =
        Turn([&] { return sinceCancel->isValid() && QApplication::activeModalWidget() == nullptr; }, 60000);
    const qint64 took = sinceCancel->isValid() ? sinceCancel->elapsed() : -1;
    mAgent.Signal(SIGCONT);
    ASSERT_GE(took, 0) << "no dialog said it was stopping the agent";
    EXPECT_TRUE(ended);
    EXPECT_LT(took, 5000) << "the dialog stayed after its Cancel";
    EXPECT_EQ(QString(), *alerted);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(UiQtVaultScreenshotTest, TheAlertOfAnArchiveThatCannotBeRestored)
{
    const auto controller = CoreAgentController::createMinimumForBackup();
    const std::string archive = FmTestMakeTempFolder("archives") + "/vault.zip";
    std::ofstream(archive, std::ios::binary) << "not an archive at all";
    std::string text;
    const QString file = ScreenshotFile("vault-restore-invalid-archive-alert.png");
    WhenShownSaveAndAct(
        file, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
        [&](QWidget& widget)
        {
            text = static_cast<QMessageBox&>(widget).text().toStdString();
            widget.findChild<QAbstractButton*>("alertButton0")->click();
        });
    controller->restoreArchive(archive);
    EXPECT_TRUE(Turn([&] { return !text.empty() && QApplication::activeModalWidget() == nullptr; }, 100000));
    EXPECT_EQ(GLocalizedStrings::Get("VaultRestoreInvalidArchive"), text);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(UiQtVaultScreenshotTest, TheDuplicateFontSheetOfARepair)
{
    QWidget window;
    window.setWindowTitle("Tressory Lumera");
    window.resize(720, 480);
    window.show();
    GMainWindowContext::Install(std::make_shared<GQtMainWindowContext>(&window));
    GDictionaryPtr data = GDictionary::Make();
    data->Set("TModuleErrorCode", GDictValue::UInt32(FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kConstraintViolation)));
    GDictionaryPtr error = GDictionary::Make();
    error->Set(CoreAgentUtils::kErrorCodeDataDictKey, GDictValue::Dictionary(data));

    bool closed = false;
    const QString file = ScreenshotFile("repair-duplicate-font-sheet.png");
    WhenShownSaveAndAct(
        file, [&] { return window.findChild<QMessageBox*>("alert"); },
        [&](QWidget& widget)
        {
            EXPECT_EQ(Qt::WindowModal, widget.windowModality());
            EXPECT_EQ(GLocalizedStrings::Get("DuplicateFontAlertTitle"),
                      static_cast<QMessageBox&>(widget).text().toStdString());
            widget.findChild<QAbstractButton*>("alertButton0")->click();
            closed = true;
        });
    std::make_shared<RepairFontOperation>()->taskErrorHappened(error);
    EXPECT_TRUE(Turn([&] { return closed; }, 10000));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(UiQtVaultScreenshotTest, TheUpdateAlertOfAClientTheServiceNoLongerAccepts)
{
    const auto controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    QStringList buttons;
    const QString file = ScreenshotFile("incompatible-client-update-alert.png");
    WhenShownSaveAndAct(
        file, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
        [&](QWidget& widget)
        {
            for (int i = 0; i < 2; ++i)
                if (auto* button = widget.findChild<QAbstractButton*>(QString("alertButton%1").arg(i)))
                    buttons << button->text();
            widget.findChild<QAbstractButton*>("alertButton0")->click();
        });
    controller->checkForUpdates(true);
    EXPECT_EQ(2, buttons.size());
    EXPECT_EQ(0, mShell->terminations);
    EXPECT_TRUE(QFile::exists(file));
}
