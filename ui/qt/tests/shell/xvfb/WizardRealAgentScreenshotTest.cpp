// The first-launch wizard run through with real clicks under Xvfb against
// the real Typewarden in the test's sandbox: the login page passed for the
// vault's owner, the add mode stored by the vault page's controls, a copy of
// the DejaVu folder chosen and added (left in place) to the local personal
// library, the plug-ins page on a catalogue without a host, the metrics box
// stored, Finish ending the wizard once for the application. Then the
// general pane stores a dropped desktop entry as the program it starts.
// Pictures of each page in build/ui/screenshots/preferences/.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMessageBox>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FirstLaunchWizardWindow.h"
#include "FmStderrCapture.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GOrchidraFacade.h"
#include "GeneralPreferencesPane.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "IAppDelegate.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "PluginInstaller.h"
#include "PluginWindowController.h"
#include "ShellVaultPreferences.h"
#include "FmXvfbServer.h"
#include "VaultPreferencesView.h"

namespace
{
namespace fs = std::filesystem;
// Fonts are copied from here and never added from it, so the installed ones stay out of the
// vault's reach.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Stands in for the application: it counts the calls the wizard makes and leaves the other actions
// empty. The counters are atomic, so a call from another thread can be counted while the test
// polls.
class RecordingDelegate : public IAppDelegate
{
public:
    void newMainWindow() override {}
    void forgetConnectionThenNewMainWindow() override {}
    void finishedFirstLaunchWizard() override { ++finished; }
    void reportInstalledPlugins() override { ++reports; }
    void closePluginManager() override
    {
        // The check is needed because calling an empty std::function throws, and the hook is empty
        // in the second test and again at the end of the first.
        if (closeManager)
            closeManager();
    }
    // Null here, since both tests hand the wizard its installer through
    // launchWithPluginInstaller().
    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return nullptr; }
    void restartApplication() override {}
    void tellAgentToDieDieDie() override {}
    void terminate() override { ++terminations; }
    void logOutTressory() override {}
    void syncFonts() override {}
    void archiveToFolder() override {}
    void restoreArchive() override {}
    std::atomic<int> finished{0}, reports{0}, terminations{0};
    // The application's plug-in manager window.
    std::function<void()> closeManager;
};

// Waits for a condition while keeping the application alive. The test never enters exec(), so
// queued calls, timers and painting advance only through the processEvents() made before each
// check. Returns false when the time runs out, which also makes it a plain pause: Turn with a
// condition that is always false and 200 ms handles events for that long.
bool Turn(const std::function<bool()>& done, int timeoutMs = 60000)
{
    return EventuallyTrue(
        [&]
        {
            QApplication::processEvents();
            return done();
        },
        timeoutMs);
}

// Doesn't show the window itself, so the caller must have done so. A picture that can't be saved
// is recorded as a failure without ending the walk.
void SavePage(QWidget& window, const char* name)
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/preferences");
    EXPECT_TRUE(window.grab().save(QString(FM_UI_SCREENSHOTS) + "/preferences/" + name)) << name;
}

// Offers the general pane the one library whose id the test found or made in the agent.
class OneLibrary : public IGeneralPaneLibraries
{
public:
    explicit OneLibrary(TUInt32 id) : mId(id) {}
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override
    {
        return std::vector<SLibraryChoice>{{mId, "Local Fonts"}};
    }

private:
    TUInt32 mId;
};

// The wizard's window once it shows; null when none does.
FirstLaunchWizardWindow* ShownWizard()
{
    // Remains null when the wait runs out, so callers check the pointer and the result of Turn can
    // be ignored.
    FirstLaunchWizardWindow* window = nullptr;
    (void)Turn(
        [&]
        {
            // Visibility is part of the test because a window can be among the top-level widgets
            // before it is shown.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<FirstLaunchWizardWindow*>(top); found && found->isVisible())
                    window = found;
            return window != nullptr;
        });
    return window;
}

// A catalogue whose one host nobody has.
std::shared_ptr<PluginInstaller> InstallerWithoutHosts()
{
    // Each call makes a folder of its own, so the plug-in manager and the wizard work on separate
    // catalogues.
    const std::string root = FmTestMakeTempFolder("wizard-installer");
    fs::create_directories(root + "/resources/PluginFiles");
    // The stream is a temporary that closes at the end of the statement, so the catalogue is
    // complete on disk before the installer is created.
    std::ofstream(root + "/resources/PluginFiles/HostApp.plist")
        << "<plist><dict><key>Absent</key><dict><key>shortName</key><string>Absent</string>"
           "<key>hostAppBundleIdentifier</key><string>com.example.None</string>"
           "<key>hostAppVersion</key><string>1.0</string><key>hostAppFileExtension</key><string>none</string>"
           "<key>hostAppExecutable</key><string>none</string><key>pluginFolder</key><string>"
        << root << "/plugins</string><key>pluginFiles</key><array/></dict></dict></plist>";
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = root + "/resources";
    locations.helpersFolder = root;
    return PluginInstaller::create(locations);
}
}  // namespace

// One long walk in which each step relies on the one before: a started agent, a library in it, a
// copied font folder, then the wizard page by page, and last the general pane. ASSERT guards what
// later steps need, while EXPECT marks checks the walk can go on without.
TEST(WizardRealAgentScreenshotTest, TheWizardRunsThroughOnTheRealAgent)
{
    if (!fs::is_directory(kDejaVu))
        GTEST_SKIP() << "no DejaVu fonts";
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    // Set ahead of QApplication, which reads both while it is being constructed.
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "WizardRealAgentScreenshotTest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
    auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_Generic, 0));
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    // The bridge is made once the service has started; the wizard's hook and the test's own font
    // count share it.
    std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    // An id of 0 means there is no library of this type yet. One is then added with the same type
    // and its id is read back by a second lookup, so both ways end with a usable id.
    TUInt32 library = bridge->getFirstWorkgroupForType(3);
    if (library == 0)
    {
        auto made = std::make_shared<WorkgroupProxy>();
        made->setName("Local Fonts");
        CoreAgentController::TError error;
        ASSERT_TRUE(bridge->addANewLibrary(made, 3, &error));
        library = bridge->getFirstWorkgroupForType(3);
    }
    ASSERT_NE(library, 0u);
    // A known start: the vault page must then show "copy into vault" as checked, and the true read
    // after the click can come only from that click.
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(false), 0u);
    const fs::path folder = fs::path(FmTestMakeTempFolder("wizard-fonts")) / "DejaVu";
    fs::create_directories(folder);
    // Counts the .ttf files copied, to be used later as the least number of fonts the library must
    // hold. The extension is compared with its case, so a file ending in .TTF is neither copied
    // nor counted.
    size_t copied = 0;
    for (const auto& entry : fs::directory_iterator(kDejaVu))
        if (entry.path().extension() == ".ttf")
        {
            fs::copy_file(entry.path(), folder / entry.path().filename());
            ++copied;
        }

    // The test keeps its own pointer, to read the counters and to set closeManager after the
    // delegate is installed.
    const auto delegate = std::make_shared<RecordingDelegate>();
    GAppDelegate::Install(delegate);
    (void)GUserDefaults::Standard().SetBool(FirstLaunchWizardWindowController::kShowFirstLaunchWizardKey, true);
    (void)GUserDefaults::Standard().Remove(FirstLaunchWizardWindowController::kWizardPageKey);
    FirstLaunchWizardWindow::SHooks hooks;
    hooks.bridge = [bridge]() { return bridge; };
    int cleanerRuns = 0;
    // Counts the runs without cleaning anything; the walk expects the count to be 0 at its end.
    hooks.fontCacheCleaner = [&cleanerRuns] { ++cleanerRuns; };
    // The program's vault controls on the vault page.
    QPointer<VaultPreferencesView> vaultControls;
    // The view is remembered and returned in one step. A QPointer turns null when its object is
    // deleted, which the check in refreshVaultDefaults below relies on if it is called after the
    // controls have gone.
    hooks.vaultControls = [&vaultControls](QWidget* parent)
    { return vaultControls = ShellVaultPreferences::makeControls(parent); };
    hooks.refreshVaultDefaults = [&vaultControls]
    {
        if (vaultControls)
            vaultControls->controller().refreshDefaults();
    };
    // The hooks are filled in before they are handed over, and the maker is in place before the
    // wizard is launched.
    FirstLaunchWizardWindow::installMaker(hooks);
    // The plug-in manager as start-up opens it when it offers an install,
    // before the wizard shows.
    PluginWindowController manager(InstallerWithoutHosts(), {});
    manager.launch();
    // The controller is asked for its table, and window() climbs from there to the top-level
    // widget.
    QWidget* managerWindow = manager.tableView()->window();
    // The manager has to be seen open first, otherwise the later check that it is hidden would
    // prove nothing.
    ASSERT_TRUE(Turn([&] { return managerWindow->isVisible(); }));
    // Holds the manager by reference, so it is cleared at the end of the test while the manager
    // still exists.
    delegate->closeManager = [&manager] { manager.doneButtonPressed(); };
    FirstLaunchWizardWindowController::launchWithPluginInstaller(InstallerWithoutHosts());
    FirstLaunchWizardWindow* window = ShownWizard();
    ASSERT_NE(window, nullptr);
    // Pages are told apart by object name; an empty name stands for no current page, so a wait can
    // poll without touching a null pointer.
    const auto page = [&]() { return window->currentPageWidget() ? window->currentPageWidget()->objectName() : ""; };
    // Checks the button first, because a click on a disabled button is ignored and would otherwise
    // show up only as a timeout on the next page.
    const auto pressContinue = [&]
    {
        EXPECT_TRUE(window->continueButton()->isEnabled());
        QTest::mouseClick(window->continueButton(), Qt::LeftButton);
    };

    // The vault's owner is logged in: the login page is passed.
    ASSERT_TRUE(Turn([&] { return page() == "WizardVaultView"; })) << page().toStdString();
    // The vault page shows the vault and stores the add mode by a click.
    ASSERT_TRUE(vaultControls);
    GFileSystemSpec vault;
    ASSERT_EQ(GOrchidraFacade::GetFontVaultPath(vault), 0u);
    // The field must show the same path the facade reports, not merely some path.
    EXPECT_EQ(vaultControls->vaultPathField()->text().toStdString(), vault.GetFullPath());
    EXPECT_TRUE(vaultControls->copyIntoVaultButton()->isChecked());
    QRadioButton* leave = vaultControls->leaveInPlaceButton();
    // Clicks 6 pixels from the left edge at half height, on the round indicator: for a button 20
    // high that is the point (6, 10). The default is the widget's centre, which can lie beyond the
    // label when the layout stretches the button, and a click there does nothing.
    QTest::mouseClick(leave, Qt::LeftButton, Qt::NoModifier, QPoint(6, leave->height() / 2));
    // Starts as false, so a getter that left it alone would fail the check below.
    bool inPlace = false;
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetAddFontsLeftInPlace(inPlace), 0u);
    EXPECT_TRUE(inPlace);
    SavePage(*window, "wizard-real-1-vault.png");
    pressContinue();
    ASSERT_TRUE(Turn([&] { return page() == "WizardAddFontsView"; })) << page().toStdString();

    // The folder through the panel, then added by Continue.
    QTimer::singleShot(0, window,
                       [&]
                       {
                           // Looks for the panel every 20 ms, as the moment it appears isn't
                           // known. The window owns the timer, so it can't outlive the wizard if
                           // no panel ever comes.
                           QTimer* poll = new QTimer(window);
                           // The timer's pointer is captured by value, since the enclosing lambda
                           // has returned by the time of the first tick; the folder lives until
                           // the end of the test.
                           QObject::connect(poll, &QTimer::timeout, poll,
                                            [poll, &folder]
                                            {
                                                for (QWidget* top : QApplication::topLevelWidgets())
                                                    if (auto* panel = qobject_cast<QFileDialog*>(top);
                                                        panel && panel->isVisible())
                                                    {
                                                        // Stopped before the panel is touched, so that
                                                        // events handled during the accept can't start a
                                                        // second round. It is deleted later and not at once
                                                        // because this code runs from the timer's own
                                                        // signal.
                                                        poll->stop();
                                                        poll->deleteLater();
                                                        panel->setDirectory(QString::fromStdString(folder.string()));
                                                        // Called by name through the meta-object, since
                                                        // QFileDialog declares accept() as protected.
                                                        QMetaObject::invokeMethod(panel, "accept");
                                                        return;
                                                    }
                                            });
                           poll->start(20);
                       });
    auto* add = window->findChild<QPushButton*>("addPathButton");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    // Both conditions matter: an enabled Continue shows that the page has something to add, and no
    // active modal widget means the panel is gone and the next click will reach the wizard.
    ASSERT_TRUE(
        Turn([&] { return window->continueButton()->isEnabled() && QApplication::activeModalWidget() == nullptr; }));
    SavePage(*window, "wizard-real-2-add-fonts-chosen.png");
    pressContinue();
    CoreAgentController::TError countError;
    // Added: the rows stay, the page waits for the next Continue.
    ASSERT_TRUE(Turn([&] { return bridge->getCountOfFontsInWorkgroupWithID(library, &countError) >= copied; }, 120000));
    // A separate wait, since the library can report the fonts before the page has finished and
    // enabled its button again. Both waits allow 120 seconds, twice the default, because fonts are
    // being added.
    ASSERT_TRUE(Turn([&] { return window->continueButton()->isEnabled(); }, 120000));
    EXPECT_EQ(page(), "WizardAddFontsView");
    auto* rows = window->findChild<QAbstractItemView*>("pathTableView");
    ASSERT_NE(rows, nullptr);
    // Searches the first column from the top row for one cell whose text is exactly the folder's
    // path.
    EXPECT_FALSE(rows->model()
                     ->match(rows->model()->index(0, 0), Qt::DisplayRole, QString::fromStdString(folder.string()), 1,
                             Qt::MatchExactly)
                     .isEmpty());
    SavePage(*window, "wizard-real-3-add-fonts-added.png");
    pressContinue();

    // No host: both boxes off and disabled; Continue installs nothing.
    ASSERT_TRUE(Turn([&] { return page() == "WizardPluginsView"; })) << page().toStdString();
    // Ready once the catalogue is read on the page's queue.
    ASSERT_TRUE(Turn([&] { return window->continueButton()->isEnabled(); }));
    // The boxes carry the host's identifier as their object name. Neither is the com.example.None
    // of the catalogue, so both must be off.
    for (const char* host : {"org.libreoffice.LibreOffice", "org.gimp.GIMP"})
    {
        auto* box = window->findChild<QCheckBox*>(host);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    SavePage(*window, "wizard-real-4-plugins.png");
    // Still open at this point, so its closing is tied to the Continue that follows.
    EXPECT_TRUE(managerWindow->isVisible());
    pressContinue();

    // The metrics box stores the choice at once.
    ASSERT_TRUE(Turn([&] { return page() == "WizardUpdateView"; })) << page().toStdString();
    // The plug-ins page is done, and the plug-in manager under the wizard with it.
    EXPECT_FALSE(managerWindow->isVisible());
    auto* share = window->findChild<QCheckBox*>("shareProfileCheckbox");
    ASSERT_NE(share, nullptr);
    // The stored choice is read instead of presumed, so the check holds whichever way the
    // preference starts.
    const bool before = share->isChecked();
    QTest::mouseClick(share, Qt::LeftButton);
    // Begins with the old value, so the check passes only if the getter delivers a changed one:
    // with before true, the click must store false and the getter must overwrite the true put
    // here.
    bool stored = before;
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetSendMetrics(stored), 0u);
    EXPECT_EQ(stored, !before);
    SavePage(*window, "wizard-real-5-update.png");
    pressContinue();

    ASSERT_TRUE(Turn([&] { return page() == "WizardFinishedView"; })) << page().toStdString();
    SavePage(*window, "wizard-real-6-finished.png");
    pressContinue();
    // The finish is seen through the delegate, which the last page's Continue reaches by way of
    // the application.
    ASSERT_TRUE(Turn([&] { return delegate->finished.load() == 1; }));
    EXPECT_FALSE(FirstLaunchWizardWindowController::showing());
    // The flag set before the launch must be cleared again, or the wizard would be asked for at
    // the next start.
    EXPECT_FALSE(GUserDefaults::Standard().GetBool(FirstLaunchWizardWindowController::kShowFirstLaunchWizardKey));
    EXPECT_EQ(cleanerRuns, 0);
    // Keeps handling events for another 200 ms so that a late second finish would be counted; the
    // false result is expected.
    Turn([] { return false; }, 200);
    EXPECT_EQ(delegate->finished.load(), 1);

    // A desktop entry dropped on the general pane's list is stored as the
    // program its Exec starts, and listed under its Name.
    const std::string apps = FmTestMakeTempFolder("pane-apps");
    const std::string editor = apps + "/bin/fixture-editor";
    fs::create_directories(apps + "/bin");
    // Gives the entry's Exec a program that exists, made executable by the next line.
    std::ofstream(editor) << "#!/bin/sh\n";
    fs::permissions(editor, fs::perms::owner_all);
    // The %F is a field code of the desktop entry format for the files to open. The stored value
    // must be the bare program path, without that code.
    std::ofstream(apps + "/editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fixture Editor\nExec=" << editor << " %F\n";
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAutoActivationEnabled(true), 0u);
    // Emptied first, so that after one drop exactly one stored path and one table row can be
    // expected.
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList({}), 0u);
    {
        // The inner block destroys the pane before the bridge, the queue and the agent are shut
        // down below.
        GeneralPreferencesPane pane(std::make_shared<OneLibrary>(library), AppDesktopEntries::readFolders({apps}));
        ASSERT_TRUE(pane.controller().acceptDrop({apps + "/editor.desktop"}));
        std::vector<std::string> stored;
        ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetAutoActivationWhiteList(stored), 0u);
        EXPECT_EQ(stored, std::vector<std::string>{editor});
        ASSERT_EQ(pane.applicationTable()->model()->rowCount(), 1);
        EXPECT_EQ(pane.applicationTable()->model()->index(0, 0).data().toString(), QString("Fixture Editor"));
        pane.show();
        SavePage(pane, "general-pane-desktop-entry.png");
    }

    (void)GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(false);
    // Taken down from the client's side inwards: the test's bridge pointer, the operation queue
    // and the delegate go first, and the agent is told to stop and waited for after that.
    bridge.reset();
    OperationQueue::prepareToBeDeallocated();
    // Drops the reference to the manager, a local of this test, which would dangle if the hook
    // were called after the manager is destroyed.
    delegate->closeManager = nullptr;
    GAppDelegate::Install(nullptr);
    agent.Signal(SIGTERM);
    (void)agent.WaitForExit();
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
}

// The plug-ins page on the program's own catalogue with the real
// LibreOffice, run by root alone: with LibreOffice unticked its installer's
// checks print nothing on the program's standard error; ticked, unopkg
// refuses root, and the wizard's alert says so, as the Plug-in Manager's
// does.
TEST(WizardRealAgentScreenshotTest, TheWizardSaysWhyLibreOfficesPlugInWasNotInstalled)
{
    const std::string resources = std::string(FM_UI_TRANSLATIONS) + "/../TressoryLumera-resources";
    // Needs an effective root user and no SUDO_USER, which sudo sets to the invoking account; with
    // that variable present the run doesn't count as root alone.
    if (geteuid() != 0 || getenv("SUDO_USER") != nullptr)
        GTEST_SKIP() << "unopkg refuses only root alone";
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    if (!fs::exists(resources + "/PluginFiles/CorvantaFontManagementLO74.oxt"))
        GTEST_SKIP() << "the program's resources hold no LibreOffice extension";
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    qputenv("DISPLAY", QByteArray::fromStdString(xvfb.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Root alone: no USER names an invoking account; put back at the end.
    struct SUserBack
    {
        // Copied into a string before the variable is removed, because a pointer from getenv()
        // need not survive a change of the environment. An unset and an empty USER look alike
        // here, and neither is put back.
        const std::string user = getenv("USER") != nullptr ? getenv("USER") : "";
        // Done in a destructor so that an ASSERT leaving the test early restores the variable too.
        ~SUserBack()
        {
            if (!user.empty())
                ::setenv("USER", user.c_str(), 1);
        }
    } userBack;
    ::unsetenv("USER");
    int argc = 1;
    char name[] = "WizardRealAgentScreenshotTest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
    auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);
    const auto delegate = std::make_shared<RecordingDelegate>();
    GAppDelegate::Install(delegate);
    (void)GUserDefaults::Standard().SetBool(FirstLaunchWizardWindowController::kShowFirstLaunchWizardKey, true);
    // From the add-fonts page, with nothing to add, on to the plug-ins page.
    (void)GUserDefaults::Standard().SetInteger(FirstLaunchWizardWindowController::kWizardPageKey, 2);
    // Default hooks are enough: the start page stored above is index 2, counted from 0, so the
    // login page (0) and the vault page (1) are skipped, and no agent is started here.
    FirstLaunchWizardWindow::installMaker(FirstLaunchWizardWindow::SHooks());
    PluginInstaller::SLocations locations;
    locations.resourcesFolder = resources;
    FirstLaunchWizardWindowController::launchWithPluginInstaller(PluginInstaller::create(locations));
    FirstLaunchWizardWindow* window = ShownWizard();
    ASSERT_NE(window, nullptr);
    const auto page = [&]() { return window->currentPageWidget() ? window->currentPageWidget()->objectName() : ""; };
    // The page and its button are awaited together, as a click before Continue is enabled would be
    // lost.
    ASSERT_TRUE(Turn([&] { return page() == "WizardAddFontsView" && window->continueButton()->isEnabled(); }))
        << page().toStdString();
    QTest::mouseClick(window->continueButton(), Qt::LeftButton);
    ASSERT_TRUE(Turn([&] { return page() == "WizardPluginsView"; })) << page().toStdString();

    // The program's standard error into a file while the page works.
    FmStderrCapture captured;
    // From here until Stop() results are kept in variables and not asserted, so no failure can
    // leave the test while standard error is still redirected.
    ASSERT_TRUE(captured.Capturing());
    const bool ready = Turn([&] { return window->continueButton()->isEnabled(); }, 120000);
    auto* libreOffice = window->findChild<QCheckBox*>("org.libreoffice.LibreOffice");
    auto* gimp = window->findChild<QCheckBox*>("org.gimp.GIMP");
    // The pointers are tested before use, so a missing box ends in the message below and not in a
    // crash.
    const bool found = ready && libreOffice && gimp && libreOffice->isEnabled();
    if (found)
    {
        // GIMP is unticked so that the later Continue concerns LibreOffice alone. A click toggles,
        // hence the look at the state first: an unticked box would be ticked by it.
        if (gimp->isChecked())
            QTest::mouseClick(gimp, Qt::LeftButton, Qt::NoModifier, QPoint(6, gimp->height() / 2));
        if (libreOffice->isChecked())
            QTest::mouseClick(libreOffice, Qt::LeftButton, Qt::NoModifier, QPoint(6, libreOffice->height() / 2));
        // Half a second of event handling gives the checks started by the clicks time to run and
        // print while the capture is still on.
        Turn([] { return false; }, 500);
    }
    const std::string unticked = captured.Stop();
    ASSERT_TRUE(found) << "LibreOffice was not found";
    // Other output is allowed; what must be absent is the word ERROR, and the whole text is
    // printed when it is found.
    EXPECT_EQ(std::string::npos, unticked.find("ERROR")) << unticked;

    // Ticked: Continue installs, unopkg refuses root, the alert says why.
    QTest::mouseClick(libreOffice, Qt::LeftButton, Qt::NoModifier, QPoint(6, libreOffice->height() / 2));
    // The box was left unticked above, so one click ticks it; confirmed here because Continue
    // would otherwise have nothing to install and no alert would come.
    ASSERT_TRUE(libreOffice->isChecked());
    QTest::mouseClick(window->continueButton(), Qt::LeftButton);
    QMessageBox* alert = nullptr;
    // The alert is looked up anew on each round, as it doesn't exist until the install has failed,
    // and the assignment keeps the pointer for the lines below. Up to 180 seconds, because an
    // outside program has to run first.
    ASSERT_TRUE(Turn(
        [&] { return (alert = window->findChild<QMessageBox*>("pluginInstallFailedAlert")) && alert->isVisible(); },
        180000));
    SavePage(*alert, "wizard-plugin-install-failed.png");
    // Looks for the localized reason within the text, which leaves room for other words around it.
    EXPECT_TRUE(alert->informativeText().contains(QString::fromStdString(GLocalizedStrings::Get("UnopkgRefusesRoot"))))
        << alert->informativeText().toStdString();
    // Closes the alert before the wizard behind it is cancelled; the pause that follows lets the
    // closing events run while the delegate is still installed.
    alert->accept();
    FirstLaunchWizardWindowController::sharedInstance()->cancelButtonPressed();
    Turn([] { return false; }, 300);
    GAppDelegate::Install(nullptr);
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
}
