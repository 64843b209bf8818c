// The start-up's dialogs and panels, and the windows the shell makes for the
// delegate, in Qt on the offscreen platform with real key and mouse events:
// the schema dialog's three answers, the archive save panel at start-up and
// after, the restore panel, the plug-in offer's answers as the delegate
// reads them, and the menus on the main window's bar.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "AppMenus.h"
#include "FmTestSandbox.h"
#include "GLocalizedStrings.h"
#include "IAlertPresenter.h"
#include "QtShellDialogs.h"
#include "QtShellWindows.h"
#include "ShellQtTests.h"

namespace
{
// Calls act with the modal widget of the type once it shows, from the loop.
template <typename T>
void WhenShown(const std::function<void(T&)>& act)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, act]
                     {
                         auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
                         if (widget == nullptr || !widget->isVisible())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         act(*widget);
                     });
    poll->start(10);
}

class AnsweringAlerts : public IAlertPresenter
{
public:
    int answer = 0;
    std::vector<SAlert> shown;
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        return answer;
    }
    void BeginSheet(const SAlert& alert, void*, FDone done) override { done(RunModal(alert)); }
};
}  // namespace

class ShellDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void theSchemaDialogAnswersUpgradeQuitOrBackUpFirst()
    {
        struct SCase
        {
            const char* name;
            std::function<void(QMessageBox&)> act;
            int expected;
        };
        const auto click = [](const char* button) {
            return [button](QMessageBox& box)
            { QTest::mouseClick(box.findChild<QPushButton*>(button), Qt::LeftButton); };
        };
        const SCase cases[] = {
            {"upgrade", click("upgradeButton"), 1},
            {"quit", click("quitButton"), 2},
            {"back up first", click("backUpButton"), 3},
            {"escape quits", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 2},
            {"return upgrades", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 1},
            {"closed quits", [](QMessageBox& box) { box.close(); }, 2},
        };
        QtShellDialogs dialogs;
        for (const SCase& c : cases)
        {
            WhenShown<QMessageBox>(c.act);
            QCOMPARE(dialogs.runSchemaMismatchDialog(), c.expected);
        }
    }

    void theArchivePanelProposesItsNameAndQuitsAtStartUp()
    {
        const std::string folder = FmTestMakeTempFolder("archive-panel");
        QtShellDialogs dialogs;
        for (const bool atStartUp : {true, false})
        {
            QString cancelTitle;
            WhenShown<QFileDialog>(
                [&](QFileDialog& panel)
                {
                    auto* buttons = panel.findChild<QDialogButtonBox*>();
                    cancelTitle = buttons->button(QDialogButtonBox::Cancel)->text();
                    QTest::keyClick(&panel, Qt::Key_Escape);
                });
            QVERIFY(!dialogs.runArchiveSavePanel(folder, "Archive", "Tressory-x.lumerabackup", atStartUp));
            if (atStartUp)
                QCOMPARE(cancelTitle, QString::fromStdString(GLocalizedStrings::Get("Quit")));
            else
                QVERIFY(cancelTitle != QString::fromStdString(GLocalizedStrings::Get("Quit")));
        }
        // The proposed name is taken as it stands; a typed one gets the suffix.
        WhenShown<QFileDialog>([](QFileDialog& panel) { QTest::keyClick(&panel, Qt::Key_Return); });
        QCOMPARE(QString::fromStdString(
                     dialogs.runArchiveSavePanel(folder, "Archive", "Tressory-2026-01-02T03-04-05.lumerabackup", false)
                         .value_or("")),
                 QString::fromStdString(folder + "/Tressory-2026-01-02T03-04-05.lumerabackup"));
        WhenShown<QFileDialog>(
            [](QFileDialog& panel)
            {
                auto* name = panel.findChild<QLineEdit*>("fileNameEdit");
                name->clear();
                QTest::keyClicks(name, "mine");
                QTest::keyClick(name, Qt::Key_Return);
            });
        QCOMPARE(QString::fromStdString(
                     dialogs.runArchiveSavePanel(folder, "Archive", "x.lumerabackup", false).value_or("")),
                 QString::fromStdString(folder + "/mine.lumerabackup"));
    }

    void theRestorePanelOpensOneArchive()
    {
        const std::string folder = FmTestMakeTempFolder("restore-panel");
        std::ofstream(folder + "/saved.lumerabackup") << "archive";
        std::ofstream(folder + "/other.txt") << "text";
        QtShellDialogs dialogs;
        QStringList filters;
        WhenShown<QFileDialog>(
            [&](QFileDialog& panel)
            {
                filters = panel.nameFilters();
                // Typed, since selectFile leaves a focused name field alone,
                // and accepted, since Open is enabled only once the panel's
                // own thread has listed the folder: under load a selected
                // name or a Return key could be lost.
                auto* name = panel.findChild<QLineEdit*>("fileNameEdit");
                name->setText("saved.lumerabackup");
                QMetaObject::invokeMethod(&panel, "accept");
            });
        QCOMPARE(QString::fromStdString(dialogs.runRestoreOpenPanel(folder, "Restore").value_or("")),
                 QString::fromStdString(folder + "/saved.lumerabackup"));
        QCOMPARE(filters, QStringList({"*.lumerabackup"}));
        WhenShown<QFileDialog>([](QFileDialog& panel) { QTest::keyClick(&panel, Qt::Key_Escape); });
        QVERIFY(!dialogs.runRestoreOpenPanel(folder, "Restore"));
    }

    // The delegate reads 1000 for Install and 1001 for the second button.
    void thePluginOfferAnswersAsTheDelegateReadsThem()
    {
        const auto alerts = std::make_shared<AnsweringAlerts>();
        const std::shared_ptr<IAlertPresenter> before = GAlertPresenter::Get();
        GAlertPresenter::Install(alerts);
        QtShellWindows windows;
        const auto manager = windows.makePluginManagerWindow(nullptr);
        QVERIFY(manager);
        QVERIFY(QtShellWindows::controllerOf(*manager) != nullptr);
        const std::pair<int, int> answers[] = {{0, 1000}, {1, 1001}, {2, 0}, {-1, 0}};
        for (const auto& [button, expected] : answers)
        {
            alerts->answer = button;
            QCOMPARE(manager->runInstallOrUpdatePluginConfirmAlert(button == 1), expected);
        }
        QCOMPARE(QString::fromStdString(alerts->shown[1].buttons[1]),
                 QString::fromStdString(GLocalizedStrings::Get("Quit")));
        QCOMPARE(QString::fromStdString(alerts->shown[0].buttons[1]),
                 QString::fromStdString(GLocalizedStrings::Get("No")));
        GAlertPresenter::Install(before);
    }

    // On the main window's bar; the window may go before the delegate's
    // handle, which then frees nothing twice.
    void theMenusGoOnTheMainWindowsBar()
    {
        QtShellWindows windows;
        auto* window = new QMainWindow;
        window->setObjectName("mainWindow");
        std::shared_ptr<IApplicationMenus> menus = windows.makeApplicationMenus();
        auto* onBar = dynamic_cast<AppMenus*>(menus.get());
        QVERIFY(onBar != nullptr);
        QCOMPARE(onBar->menuBar(), window->menuBar());
        QVERIFY(onBar->menuTitled("File") != nullptr);
        QPointer<QMenuBar> bar = window->menuBar();
        delete window;
        QVERIFY(bar.isNull());
        menus.reset();

        // Without a main window a bar of their own, kept by the handle.
        menus = windows.makeApplicationMenus();
        QPointer<QMenuBar> own = dynamic_cast<AppMenus*>(menus.get())->menuBar();
        QVERIFY(!own.isNull());
        menus.reset();
        QVERIFY(own.isNull());
    }
};

int RunShellDialogsTest(int argc, char** argv)
{
    ShellDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellDialogsTest.moc"
