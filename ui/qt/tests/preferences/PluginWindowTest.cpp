// The plug-in manager on fixture hosts, offscreen: disabled rows for a
// missing host, a toggle that shows the state on disk, the restart alert
// for a running host, opening a visible window, and the offer alert.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "FmTestSandbox.h"
#include "GLocalizedStrings.h"
#include "GQtAlertPresenter.h"
#include "PluginWindowController.h"
#include "PreferencesQtTests.h"

namespace
{
namespace fs = std::filesystem;

// Creates the parent folders first, so a fixture path can be any depth, and truncates, so a second
// call with the same path replaces the content. The mode is set on each call too: 0755 for a
// program, 0644 otherwise.
void Write(const std::string& path, const std::string& text, bool executable = false)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before chmod and before a test reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Stands in for the message boxes: it keeps each alert as it was passed and answers 0, the first
// button, at once. No box opens and no event loop runs, so a test can look at the recorded alerts
// right after the call that raised them.
class RecordingAlerts : public IAlertPresenter
{
public:
    std::vector<SAlert> shown;
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        return 0;
    }
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        // The answer is given before BeginSheet returns, so whatever the caller does in done has
        // already happened when control comes back to it.
        shown.push_back(alert);
        if (done)
            done(0);
    }
};
}  // namespace

class PluginWindowTest : public QObject
{
    Q_OBJECT

private:
    std::string mRoot, mHost;
    PluginInstaller::SLocations mLocations;
    std::shared_ptr<RecordingAlerts> mAlerts;
    int mReports = 0;
    // Read through the runningPrograms hook when the controller asks, so a test may fill it after
    // the controller was made and launched.
    std::vector<std::string> mRunning;

    // One entry for a fixture host (a program identified by its bootstraprc)
    // with a plug-in in an absolute folder, one for a host nobody has.
    std::unique_ptr<PluginWindowController> MakeController()
    {
        // The paths come from mLocations, which init() fills for each test. The plist is written
        // anew on each call, before the installer is created on the same locations.
        const std::string files = mLocations.resourcesFolder + "/PluginFiles";
        // Both entries share version, executable and plug-in file and differ in identifier, name,
        // extension and folder. The name also ends the plug-in folder: "Office" installs below
        // mRoot/plugins/Office, which is where the tests look on disk.
        auto entry = [&](const std::string& id, const std::string& name, const std::string& ext)
        {
            return "<dict><key>shortName</key><string>" + name + "</string><key>hostAppBundleIdentifier</key><string>" +
                   id + "</string><key>hostAppVersion</key><string>7.4</string><key>hostAppDisplayName</key><string>" +
                   name + "</string><key>hostAppFileExtension</key><string>" + ext +
                   "</string><key>hostAppExecutable</key><string>soffice</string><key>pluginFolder</key><string>" +
                   mRoot + "/plugins/" + name +
                   "</string><key>pluginFiles</key><array><string>Plug.bundle</string>"
                   "</array></dict>";
        };
        Write(files + "/HostApp.plist",
              "<plist><dict><key>Present</key>" + entry("org.libreoffice.LibreOffice", "Office", "odt") +
                  "<key>Absent</key>" + entry("com.example.None", "Absent", "none") + "</dict></plist>");
        auto installer = PluginInstaller::create(mLocations);
        PluginWindowController::SHooks hooks;
        // The hooks capture this, so a controller must not outlive the test object; each test
        // holds its controller in a local pointer.
        hooks.reportInstalledPlugins = [this] { ++mReports; };
        hooks.runningPrograms = [this] { return mRunning; };
        return std::make_unique<PluginWindowController>(installer, hooks);
    }

    // Finds a row by its displayed short name, so no test depends on the order of the rows. It
    // answers -1 when the name is not listed, which gives an invalid model index if passed on
    // unchecked.
    int RowOf(PluginWindowController& controller, const QString& name)
    {
        QAbstractItemModel* model = controller.tableView()->model();
        const int column = controller.columnOf("shortName");
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == name)
                return row;
        return -1;
    }

private slots:
    void init()
    {
        mRoot = FmTestMakeTempFolder("manager");
        mLocations.resourcesFolder = mRoot + "/resources";
        mLocations.helpersFolder = mRoot + "/helpers";
        mLocations.agentPath = mRoot + "/Typewarden";
        mHost = mRoot + "/lo/program/soffice";
        // The fixture host is an executable script with a bootstraprc beside it. The product key
        // there carries 7.4, the same version as hostAppVersion in the plist entries.
        Write(mHost, "#!/bin/sh\n", true);
        Write(mRoot + "/lo/program/bootstraprc", "[Bootstrap]\nProductKey=LibreOffice 7.4\n");
        // These two files form a chain: *.odt leads to the OpenDocument text type, and the desktop
        // entry names mHost as the program for that type. The Office entry has the extension odt;
        // nothing here handles the extension "none" of the Absent entry.
        Write(mRoot + "/data/mime/globs2", "50:application/vnd.oasis.opendocument.text:*.odt\n");
        Write(mRoot + "/data/applications/office.desktop",
              "[Desktop Entry]\nExec=" + mHost + " %U\nMimeType=application/vnd.oasis.opendocument.text;\n");
        // The source bundle that an install copies. Its version 3.0 is what
        // aToggleShowsTheStateOnDisk expects in the pluginVersion column.
        Write(mLocations.resourcesFolder + "/PluginFiles/Plug.bundle/Info.plist",
              "<plist><dict><key>CFBundleShortVersionString</key><string>3.0</string></dict></plist>");
        // The last argument replaces an inherited value, so the folders searched are the fixture's
        // and not the desktop's.
        setenv("XDG_DATA_DIRS", (mRoot + "/data").c_str(), 1);
        // A new recorder for each test, so the counts of shown alerts start at zero.
        mAlerts = std::make_shared<RecordingAlerts>();
        GAlertPresenter::Install(mAlerts);
        mReports = 0;
        mRunning.clear();
    }
    void cleanup()
    {
        GAlertPresenter::Install(nullptr);
        // Further test classes run in this same process after this one, so the fixture's folder
        // must not stay in the environment.
        unsetenv("XDG_DATA_DIRS");
    }

    void rowsWithoutAHostAreDisabledAndGrey()
    {
        auto controller = MakeController();
        controller->launch();
        QAbstractItemModel* model = controller->tableView()->model();
        // A host that is not found still has its row; it is disabled, not left out.
        QCOMPARE(model->rowCount(), 2);
        const int absent = RowOf(*controller, "Absent"), present = RowOf(*controller, "Office");
        QVERIFY(absent >= 0 && present >= 0);
        const int state = controller->columnOf(PluginWindowController::kPluginState);
        QVERIFY(!(model->flags(model->index(absent, state)) & Qt::ItemIsEnabled));
        QCOMPARE(model->index(absent, state).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model->index(absent, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QVERIFY(model->flags(model->index(present, state)) & Qt::ItemIsEnabled);
        QCOMPARE(model->index(present, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // A click on the disabled box changes nothing.
        QVERIFY(!model->setData(model->index(absent, state), Qt::Checked, Qt::CheckStateRole));
        // The refused setData must also not reach the report hook, which runs after handled
        // toggles.
        QCOMPARE(mReports, 0);
    }

    void aToggleShowsTheStateOnDisk()
    {
        auto controller = MakeController();
        controller->launch();
        QAbstractItemModel* model = controller->tableView()->model();
        const int row = RowOf(*controller, "Office");
        const int state = controller->columnOf(PluginWindowController::kPluginState);
        QVERIFY(model->setData(model->index(row, state), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(mReports, 1);
        QVERIFY(fs::exists(mRoot + "/plugins/Office/Plug.bundle/Info.plist"));
        QCOMPARE(model->index(row, state).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(row, controller->columnOf("pluginVersion")).data().toString(), QString("3.0"));
        // With its source gone the install fails: the box shows the removal
        // the failed install left on disk.
        fs::remove_all(mLocations.resourcesFolder + "/PluginFiles/Plug.bundle");
        // The box is already checked here, so this asks for a second install over the first.
        // setData answers true and the report hook runs again although the install fails; neither
        // tells success, so the state has to be read back from the model.
        QVERIFY(model->setData(model->index(row, state), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(mReports, 2);
        QCOMPARE(model->index(row, state).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void closingWithARunningHostAsksForARestartOnce()
    {
        auto controller = MakeController();
        QAbstractItemModel* model = nullptr;
        // The check box column is taken as the first one here, where the other tests ask
        // columnOf(kPluginState).
        const int state = 0;
        controller->launch();
        model = controller->tableView()->model();
        const int row = RowOf(*controller, "Office");
        // soffice.bin is the binary the launcher starts.
        mRunning = {"/usr/bin/other", mHost + ".bin"};
        // The host counts as running through its ".bin" entry alone, as mHost itself is not in the
        // list; the other program must not disturb the match.
        model->setData(model->index(row, state), Qt::Checked, Qt::CheckStateRole);
        controller->doneButtonPressed();
        QCOMPARE(mAlerts->shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(mAlerts->shown[0].messageText), QString("HostAppsLaunchedErrorMsgText"));
        // Closing empties the set of hosts to restart. That is why the next opening and closing,
        // with no toggle between, adds no second alert though the host still runs.
        QVERIFY(controller->hostAppPathForInstalledPluginSet().empty());

        // Reopened and closed again: nothing was changed, nothing is shown.
        controller->launch();
        controller->doneButtonPressed();
        QCOMPARE(mAlerts->shown.size(), size_t(1));

        // Installed and removed again in one opening: nothing is shown.
        controller->launch();
        // The plug-in is still installed from the first opening, so it is removed first; the
        // install and removal after that cancel out. mRunning still names the host, so the silence
        // comes from the toggles and not from a host that ended.
        model->setData(model->index(row, state), Qt::Unchecked, Qt::CheckStateRole);
        model->setData(model->index(row, state), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(row, state), Qt::Unchecked, Qt::CheckStateRole);
        controller->doneButtonPressed();
        QCOMPARE(mAlerts->shown.size(), size_t(1));
    }

    void openingAVisibleWindowRunsNoInstallAll()
    {
        auto controller = MakeController();
        controller->launch();
        QVERIFY(!fs::exists(mRoot + "/plugins/Office"));
        controller->launchWithAutoInstall(true);
        // Still open: only brought forward, the flag kept for the next opening.
        QVERIFY(!fs::exists(mRoot + "/plugins/Office"));
        QVERIFY(controller->installPluginsAtLoadTime());
        // The window has to be closed first, since the kept flag takes effect in a launch() that
        // really opens it.
        controller->doneButtonPressed();
        controller->launch();
        QVERIFY(fs::exists(mRoot + "/plugins/Office/Plug.bundle"));
        // The flag is used up by that opening, so a later launch() does not install everything
        // again.
        QVERIFY(!controller->installPluginsAtLoadTime());
    }

    void theOfferAlertFollowsItsFlag()
    {
        const SAlert plugins = PluginWindowController::installOrUpdatePluginConfirmAlert(false);
        const SAlert components = PluginWindowController::installOrUpdatePluginConfirmAlert(true);
        QCOMPARE(QString::fromStdString(plugins.messageText), QString("InstallPlugInMesssageText"));
        QCOMPARE(QString::fromStdString(components.messageText), QString("InstallSDKMesssageText"));
        QCOMPARE(plugins.buttons, (std::vector<std::string>{"InstallEllipsis", "No"}));
        QCOMPARE(components.buttons, (std::vector<std::string>{"InstallEllipsis", "Quit"}));
        QVERIFY(plugins.informativeText.empty());
        QCOMPARE(int(plugins.style), int(SAlert::kStyle_Informational));

        // Escape is the second button's key, whichever its title, and
        // Return the first's.
        GQtAlertPresenter presenter;
        // Four runs on the real presenter, not the recording one installed by init(): each of the
        // two alerts is answered once with Escape and once with Return.
        for (const bool flag : {false, true})
            for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
            {
                QString escapeTitle;
                // RunModal blocks until the box is answered, so the key has to come from a timer
                // that fires inside its event loop. The timer is local to the round, so its
                // references to key and escapeTitle stay valid.
                QTimer poll;
                connect(&poll, &QTimer::timeout, this,
                        [&]
                        {
                            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                            if (box == nullptr || !box->isVisible())
                                return;
                            // Stopped before the key is sent, so one box gets one key. The escape
                            // button's title is read first as well, while the box is still open.
                            poll.stop();
                            escapeTitle = box->escapeButton()->text();
                            QTest::keyClick(box, key);
                        });
                poll.start(10);
                const int answer = presenter.RunModal(PluginWindowController::installOrUpdatePluginConfirmAlert(flag));
                // The answer is the button's index: Escape gives 1 whether that button reads No or
                // Quit, and Return gives 0.
                QCOMPARE(answer, key == Qt::Key_Escape ? 1 : 0);
                QCOMPARE(escapeTitle, QString(flag ? "Quit" : "No"));
            }
    }
};

int main(int argc, char** argv)
{
    // The sandbox is installed before anything else, so application and tests all start inside it.
    FmTestSandboxInstall();
    // Qt reads the platform when the application object is constructed, so this must come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PluginWindowTest test;
    // This class compares alert texts with their keys and installs no translations; the classes
    // that install them run after it.
    const int manager = QTest::qExec(&test, argc, argv);
    const int cleaner = RunFontCacheCleanerCommandTest(argc, argv);
    const int vault = RunVaultPreferencesViewTest(argc, argv);
    // Each result is a count of failures, and the bitwise or keeps the exit code nonzero if one
    // class failed: 0 | 2 | 0 | 0 gives 2. Unlike ||, it does not skip the last class after an
    // earlier failure.
    return manager | cleaner | vault | RunPrefsAutoActivationAppCellDelegateTest(argc, argv);
}

#include "PluginWindowTest.moc"
