// The preferences, the login window and the menus in Qt on the offscreen
// platform, with real mouse and key events: the general pane's drops and
// boxes, the preferences window's panes, the row drawing, the login form
// against the fake agent's scripted logins, the menus' validation and the
// about box.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <map>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "AppMenus.h"
#include "CoreAgentController.h"
#include "FirstLaunchWizardWindowController.h"
#include "FmTestSandbox.h"
#include "GAgentConstants.h"
#include "GFakeAgent.h"
#include "GFontServerConstants.h"
#include "GIPCSettings.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GQtMainThread.h"
#include "GTressoryServerFacade.h"
#include "GUserDefaults.h"
#include "GeneralPreferencesPane.h"
#include "IAlertPresenter.h"
#include "IApplicationShell.h"
#include "OperationQueue.h"
#include "ShellQtTests.h"
#include "ShellVaultPreferences.h"
#include "StandalonePreferencesWindow.h"
#include "TressoryLoginWindow.h"
#include "VaultPreferencesView.h"

namespace fs = std::filesystem;
// Drives the preferences, the login window and the menus with synthetic mouse, key and drop
// events, then reads the outcome from widgets, stored preferences and recorded calls. initTestCase
// builds what the tests share: the SDK, a fake agent, scripted alerts and a counting shell, the
// last two installed for the whole process; cleanupTestCase takes them down again. ScriptLogin
// sets the agent's next reply before a form is submitted, and ScriptedAlerts supplies the button a
// user would have pressed. main runs this class first and the shell dialog tests after it, in one
// QApplication.
typedef GFontServerConstants F;

namespace
{
void Write(const std::string& path, const std::string& text, bool executable)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the mode changes.
    std::ofstream(path) << text;
    // Sets the mode outright, so the result doesn't depend on the umask.
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Records each alert and takes its answer from the front of the queue. With answers {2} the first
// alert gets 2 and the next gets 0, the value for an empty queue.
class ScriptedAlerts : public IAlertPresenter
{
public:
    std::vector<SAlert> shown;
    std::vector<int> answers;
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Calls done before returning, so code that opens a sheet sees its completion run inside its
    // own call.
    void BeginSheet(const SAlert& alert, void*, FDone done) override { done(RunModal(alert)); }
};

// Stands in for the application: requests to quit, restart or upgrade do nothing, and update
// checks are only counted, so a test can compare the count before and after.
class CountingShell : public IApplicationShell
{
public:
    void LaunchAgentIfNotRunning() override {}
    void Terminate() override {}
    void RestartApplication() override {}
    TUInt32 DoDBUpgrade() override { return 0; }
    void ContinueStartup() override {}
    void CheckForUpdates() override { ++updateChecks; }
    int updateChecks = 0;
};

class FixedLibraries : public IGeneralPaneLibraries
{
public:
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override
    {
        // Both libraries have the same name, so only the IDs 4 and 8 tell them apart; the popup
        // test reads 8 from the second entry.
        return std::vector<SLibraryChoice>{{4, "Fonts"}, {8, "Fonts"}};
    }
};

// A drag of file URLs onto a widget, as the window system delivers it.
bool Drop(QWidget* target, const QStringList& paths)
{
    // The events keep only a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag never becomes a drop, so the function stops here; false therefore covers a
    // refusal at either stage.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
}  // namespace

class UiQtPreferencesShellTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first test and cleanupTestCase after the last. The shared main
    // thread is set before the SDK is initialized.
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        QCOMPARE(GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                          GOrchidraSdk::kSDKHostType_Generic, 0),
                 0u);
        // Reads, changes and writes back the whole structure, so the other settings keep their
        // values. Three attempts 10 ms apart keep a failing connection short.
        SIPCSettings settings = GIPCSettings::Get();
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        QCOMPARE(mAgent.Start(), 0u);
        // The alerts and the shell are also kept as members, so tests can script and inspect the
        // very objects that were installed.
        mAlerts = std::make_shared<ScriptedAlerts>();
        GAlertPresenter::Install(mAlerts);
        mShell = std::make_shared<CountingShell>();
        GApplicationShell::Install(mShell);
        mRoot = FmTestMakeTempFolder("qt-preferences");
    }

    void cleanupTestCase()
    {
        // The window and the operation queue go first, while the shell, the alerts, the agent and
        // the main thread they may use still exist. The main thread goes last, having been set
        // first.
        StandalonePreferencesWindow::prepareToBeDeallocated();
        OperationQueue::prepareToBeDeallocated();
        GApplicationShell::Install(nullptr);
        GAlertPresenter::Install(nullptr);
        mAgent.Stop();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    void dropsTakeProgramsAndDesktopEntriesOnlyWhileOn()
    {
        // The preferences are stored, so the test begins by forcing a known state: activation on
        // and an empty list.
        QCOMPARE(GOrchidraPreferences::GetSharedInstance().SetAutoActivationEnabled(true), 0u);
        QCOMPARE(GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList({}), 0u);
        const std::string tool = mRoot + "/bin/fixture-tool";
        const std::string editor = mRoot + "/bin/fixture-editor";
        Write(tool, "#!/bin/sh\n", true);
        Write(editor, "#!/bin/sh\n", true);
        // The Exec line carries the field code %F after the program. The list checked below must
        // hold the bare path, without the code.
        Write(mRoot + "/apps/editor.desktop", "[Desktop Entry]\nName=Fixture Editor\nExec=" + editor + " %F\n", false);
        Write(mRoot + "/letter.txt", "text", false);
        GeneralPreferencesPane pane(std::make_shared<FixedLibraries>(),
                                    AppDesktopEntries::readFolders({mRoot + "/apps"}));
        pane.resize(480, 420);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(pane.checkForUpdatesBox()->isChecked() == false);
        QVERIFY(!pane.checkForUpdatesBox()->isEnabled());
        QCOMPARE(pane.librariesPopup()->count(), 2);
        // The entry's data holds the library ID, which is what separates two entries with equal
        // names.
        QCOMPARE(pane.librariesPopup()->itemData(1).toUInt(), 8u);

        // Item views receive drag and drop events on their viewport, so the events are sent there
        // and not to the table.
        QWidget* viewport = pane.applicationTable()->viewport();
        // Three files go in and two come out: the text file is neither executable nor a desktop
        // entry, yet it doesn't make the pane refuse the other two.
        QVERIFY(Drop(viewport, {QString::fromStdString(tool), QString::fromStdString(mRoot + "/letter.txt"),
                                QString::fromStdString(mRoot + "/apps/editor.desktop")}));
        QCOMPARE(pane.applicationTable()->model()->rowCount(), 2);
        // The editor was dropped last but stands in row 0, so the rows don't simply follow the
        // drop order. It shows the name from its desktop entry.
        QCOMPARE(pane.applicationTable()->model()->index(0, 0).data().toString(), QString("Fixture Editor"));
        QCOMPARE(pane.applicationTable()->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(tool));
        // Newly dropped rows are selected, which is why the remove button is enabled without a
        // click.
        QCOMPARE(pane.applicationTable()->selectionModel()->selectedRows().size(), 2);
        QVERIFY(pane.removeButton()->isEnabled());
        std::vector<std::string> stored;
        QCOMPARE(GOrchidraPreferences::GetSharedInstance().GetAutoActivationWhiteList(stored), 0u);
        // The store holds paths in the same order as the table's rows.
        QCOMPARE(stored, (std::vector<std::string>{editor, tool}));
        // A drop in which no file qualifies is refused as a whole.
        QVERIFY(!Drop(viewport, {QString::fromStdString(mRoot + "/letter.txt")}));

        // Off by a click: the list, add and remove are disabled and drops refused.
        QTest::mouseClick(pane.autoActivationBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, pane.autoActivationBox()->height() / 2));
        QVERIFY(!pane.autoActivationBox()->isChecked());
        QVERIFY(!pane.applicationTable()->isEnabled());
        QVERIFY(!pane.addButton()->isEnabled());
        QVERIFY(!pane.removeButton()->isEnabled());
        // The editor is acceptable in itself, so this refusal can only come from the switched-off
        // state.
        QVERIFY(!Drop(viewport, {QString::fromStdString(editor)}));

        // Back on, the remove button takes the selection out of the store.
        QTest::mouseClick(pane.autoActivationBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, pane.autoActivationBox()->height() / 2));
        // Row 0 is the editor, so the tool must be what remains in the store.
        pane.applicationTable()->selectRow(0);
        QTest::mouseClick(pane.removeButton(), Qt::LeftButton);
        QCOMPARE(GOrchidraPreferences::GetSharedInstance().GetAutoActivationWhiteList(stored), 0u);
        QCOMPARE(stored, std::vector<std::string>{tool});

        // The row draws its icon at 5 and scaled into the row.
        QPixmap picture(pane.applicationTable()->viewport()->size());
        picture.fill(Qt::white);
        // Paints the table's visible rows into the pixmap, so the row drawing code runs without a
        // real screen.
        pane.applicationTable()->viewport()->render(&picture);
        QVERIFY(!picture.isNull());
    }

    void thePreferencesWindowSwitchesItsPanes()
    {
        // The maker is set on the class and has to be in place before the shared window is first
        // shown, since that window is built from it.
        StandalonePreferencesWindow::setGeneralPaneMaker(
            [](QWidget* parent)
            { return new GeneralPreferencesPane(std::make_shared<FixedLibraries>(), AppDesktopEntries(), parent); });
        ShellVaultPreferences::installInPreferencesWindow();
        StandalonePreferencesWindow* window = StandalonePreferencesWindow::showSharedWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A second call hands back the existing window instead of making another.
        QCOMPARE(StandalonePreferencesWindow::showSharedWindow(), window);
        // The activation pane holds the program's vault controls, showing the SDK's vault.
        QVERIFY(window->vaultControls() != nullptr);
        QCOMPARE(window->vaultControls()->parentWidget(), window->activationPane());
        GFileSystemSpec vault;
        QCOMPARE(GOrchidraFacade::GetFontVaultPath(vault), 0u);
        QCOMPARE(window->vaultControls()->vaultPathField()->text(), QString::fromStdString(vault.GetFullPath()));
        const QList<QAction*> items = window->toolbar()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QString("General"));
        QCOMPARE(items[1]->text(), QString("Activation"));
        // Each pane gives the window its own height at once, no more than
        // its layout needs: the shorter activation pane's after the general
        // pane's, and back.
        const int generalHeight = window->height();
        // Equal height and minimum height mean that the window has no spare room around the pane.
        QCOMPARE(generalHeight, window->minimumHeight());
        items[1]->trigger();
        QCOMPARE(window->selectedPane(), 1);
        QVERIFY(window->height() < generalHeight);
        QCOMPARE(window->height(), window->minimumHeight());
        // Clicking temporary first makes the next click a real change, even if permanent was
        // already selected.
        window->temporaryActivationButton()->click();
        window->permanentActivationButton()->click();
        QCOMPARE(QString::fromStdString(GUserDefaults::Standard().GetString("defaultFontActivation")),
                 QString("permanentActivation"));
        items[0]->trigger();
        QCOMPARE(window->selectedPane(), 0);
        // Coming back restores the exact first height, so the shorter pane leaves no trace.
        QCOMPARE(window->height(), generalHeight);
        StandalonePreferencesWindow::prepareToBeDeallocated();
        QVERIFY(StandalonePreferencesWindow::sharedInstance() == nullptr);
        // The maker belongs to the class and outlives the window, so it is reset separately.
        StandalonePreferencesWindow::setVaultControlsMaker(nullptr);
    }

    void theLoginFormFollowsTheScriptedLogins()
    {
        std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
        QVERIFY(bridge);
        // Clears any remembered name, so that the form's content comes only from the keys typed
        // below.
        FirstLaunchWizardWindowController::saveUserName(std::nullopt);
        auto controller = TressoryLoginWindow::makeController([bridge]() { return bridge; });
        std::vector<std::string> created, selected;
        // Both operations are replaced by recorders that refer to local vectors; the controller is
        // reset before those vectors go.
        controller->loginViewController()->setVaultOperations(
            [&created](const std::string& path) { created.push_back(path); },
            [&selected](const std::string& path) { selected.push_back(path); });
        controller->showWindowWithLoginState(2);
        TressoryLoginWindow* window = nullptr;
        // The window is looked up among the top-level widgets, and only a visible one is taken, so
        // a hidden login window can't be picked by mistake.
        for (QWidget* top : QApplication::topLevelWidgets())
        {
            if (auto* login = dynamic_cast<TressoryLoginWindow*>(top); login && login->isVisible())
                window = login;
        }
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!window->logInButton()->isEnabled());

        // Typing into one field leaves the button off; both turn it on.
        QTest::keyClicks(window->userNameField(), "ada@example.com");
        QVERIFY(!window->logInButton()->isEnabled());
        QTest::keyClicks(window->passwordField(), "wrong");
        QVERIFY(window->logInButton()->isEnabled());
        // Backspace and g turn "wrong" into "wron" and back into "wrong", so the field is edited
        // but not emptied.
        QTest::keyClick(window->passwordField(), Qt::Key_Backspace);
        QTest::keyClicks(window->passwordField(), "g");

        struct SCase
        {
            const char* name;
            TUInt32 code;
            bool updatePrompt;
        };
        for (const SCase& c : {SCase{"invalid credentials", GTressoryServerFacade::kSignInFailed, false},
                               SCase{"incompatible client", GTressoryServerFacade::kIncompatibleClient, true}})
        {
            // The reply must be in place before Return is pressed, because pressing it submits the
            // form.
            ScriptLogin(c.code, "", "");
            // Taken anew in each round, so the comparison below sees only this round's update
            // checks.
            const int checks = mShell->updateChecks;
            // Assigned rather than appended, so an answer left unused by the previous round is
            // dropped.
            mAlerts->answers = {0};  // "Update Now"
            // The first round still has "wrong" in the field. The second finds it empty, because
            // the failed login cleared it.
            if (window->passwordField()->text().isEmpty())
                QTest::keyClicks(window->passwordField(), "pw");
            QTest::keyClick(window->passwordField(), Qt::Key_Return);
            // Checked without running the event loop in between: the form locks as soon as it is
            // submitted, before the reply is handled.
            QVERIFY2(!window->userNameField()->isEnabled(), c.name);
            // Keeps running the event loop until the form unlocks or five seconds pass; the reply
            // needs that loop to arrive.
            QTRY_VERIFY_WITH_TIMEOUT(window->userNameField()->isEnabled(), 5000);
            QCOMPARE(window->userNameField()->text(), QString("ada@example.com"));
            QVERIFY(window->passwordField()->text().isEmpty());
            // The name is kept but the password is cleared, so the button is off again by the
            // both-fields rule.
            QVERIFY(!window->logInButton()->isEnabled());
            QCOMPARE(window->errorLabel()->text().toStdString(),
                     bridge->getLocalizedErrorStringForLoginFailure(c.code, false));
            // The label's room may open after its text is set, so the height limit is polled and
            // not read once.
            QTRY_VERIFY_WITH_TIMEOUT(window->errorLabel()->maximumHeight() > 0, 2000);
            // Holds both ways: the incompatible client must raise the count, and invalid
            // credentials must leave it alone.
            QVERIFY2((mShell->updateChecks > checks) == c.updatePrompt, c.name);
        }

        // A mismatch with both identities: no text, the alert names them, select chosen.
        ScriptLogin(0x0D004019, "stored-identity", "server-identity");
        // Emptied so that the last recorded alert, read below, belongs to this login.
        mAlerts->shown.clear();
        // Answer 2 is the third of the three buttons and leads to the select operation, not the
        // create one.
        mAlerts->answers = {2};
        QTest::keyClicks(window->passwordField(), "pw");
        QTest::keyClick(window->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!selected.empty(), 5000);
        QVERIFY(created.empty());
        QVERIFY(window->errorLabel()->text().isEmpty());
        // The previous round left the label open, so this waits for it to close again.
        QTRY_COMPARE_WITH_TIMEOUT(window->errorLabel()->maximumHeight(), 0, 2000);
        QVERIFY(!mAlerts->shown.empty());
        QCOMPARE(mAlerts->shown.back().buttons.size(), size_t(3));

        // Success: the window goes.
        ScriptLogin(0, "", "");
        QTest::keyClicks(window->passwordField(), "right");
        // Submits with the button this time; the failing logins went through the Return key.
        QTest::mouseClick(window->logInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
        // The controller's callback holds its own reference to the bridge, so the controller is
        // let go first.
        controller.reset();
        bridge.reset();
    }

    void menusFollowTheStateAndTheAboutBoxFillsItsCredits()
    {
        QMenuBar bar;
        // A menu already on the bar: the loop below checks that building AppMenus leaves no menu
        // of this title.
        bar.addMenu("Debug");
        SMenuState state;
        std::vector<std::string> opened;
        AppMenus::SHooks hooks;
        // Returns a copy of the local state on each call, so a change made here shows in the menus
        // only after revalidate.
        hooks.state = [&state]() { return state; };
        hooks.openURL = [&opened](const std::string& url) { opened.push_back(url); };
        // Declared after the bar, the state and the hooks' targets, so it is destroyed before
        // them.
        AppMenus menus(&bar, hooks);
        for (QAction* action : bar.actions())
            QVERIFY(action->text() != "Debug");
        QAction* preferences = menus.actionFor(AppMenuValidation::kShowPreferences);
        QAction* logout = menus.actionFor(AppMenuValidation::kLogOutTressory);
        QVERIFY(preferences && logout);
        state.wizardShowing = true;
        menus.revalidate();
        QVERIFY(!preferences->isEnabled());
        QVERIFY(!logout->isEnabled());
        state.wizardShowing = false;
        state.loggedIn = true;
        state.accountName = "ada";
        menus.revalidate();
        QVERIFY(preferences->isEnabled());
        QVERIFY(logout->isEnabled());
        // The login flag stays true here: without an account name the logout item is disabled all
        // the same.
        state.accountName.reset();
        menus.revalidate();
        QVERIFY(!logout->isEnabled());
        QCOMPARE(logout->text(), QString("LogOut…"));

        menus.selectPreviewMenuWithTag(4);
        menus.actionFor(AppMenuValidation::kCheckForUpdates)->trigger();
        QCOMPARE(opened.size(), size_t(1));
        QVERIFY(QString::fromStdString(opened[0]).contains("platform=linux"));

        // The version first, then the credits with the patent text in place.
        QCOMPARE(AppMenus::aboutBoxText("<p>Plain credits</p>"), QString("<p>Version 4.2</p><p>Plain credits</p>"));
        // Only the first marker is replaced; the second stays in the text as written.
        QCOMPARE(AppMenus::aboutBoxText("<p><PATENT_INFO></p> <PATENT_INFO>"),
                 QString("<p>Version 4.2</p><p>AboutBoxPatentInfo</p> <PATENT_INFO>"));
    }

    // The floating previews' submenu sits in the Window menu; each item asks
    // the main window for its enabling and title, even while the wizard
    // shows, and runs its command there.
    void floatingPreviewItemsFollowTheMainWindow()
    {
        QMenuBar bar;
        SMenuState state;
        // Stays true for the whole test, so the items enabled further down show that the wizard
        // doesn't block them.
        state.wizardShowing = true;
        std::map<std::string, MenuValidation::SAnswer> answers;
        std::vector<std::string> ran;
        AppMenus::SHooks hooks;
        hooks.state = [&state]() { return state; };
        // Looking up an action that has no answer yet inserts a default one, and the first
        // revalidate below expects such items to be disabled.
        hooks.floatingPreviewItem = [&answers](const std::string& action) { return answers[action]; };
        hooks.floatingPreviewCommand = [&ran](const std::string& action) { ran.push_back(action); };
        AppMenus menus(&bar, hooks);
        QAction* parent = menus.actionFor("floatingPreviewsParentMenu:");
        QAction* show = menus.actionFor("showHideAllFloatingPreviews:");
        QAction* merge = menus.actionFor("mergeUnMergeFloatingPreviews:");
        QAction* next = menus.actionFor("nextMergedFloatingPreview:");
        QVERIFY(parent && parent->menu() && show && merge && next && menus.actionFor("closeAllFloatingPreviews:") &&
                menus.actionFor("previousMergedFloatingPreview:"));
        QVERIFY(parent->menu()->actions().contains(show));
        // Finds the menu by its contents, not its title, then confirms it by the main window item
        // it also holds.
        QMenu* window = nullptr;
        for (QAction* top : bar.actions())
            if (top->menu() && top->menu()->actions().contains(parent))
                window = top->menu();
        QVERIFY(window && window->actions().contains(menus.actionFor("showMainWindow:")));

        menus.revalidate();
        QVERIFY(!parent->isEnabled());
        QVERIFY(!show->isEnabled());
        answers["floatingPreviewsParentMenu:"].enabled = true;
        // The title in an answer is a key: the item must show the localized text for it.
        answers["showHideAllFloatingPreviews:"] = {true, "HideAll", std::nullopt, std::nullopt, std::nullopt};
        answers["mergeUnMergeFloatingPreviews:"] = {false, "Merge", std::nullopt, std::nullopt, std::nullopt};
        menus.revalidate();
        QVERIFY(parent->isEnabled());
        QVERIFY(show->isEnabled());
        QCOMPARE(show->text(), QString::fromStdString(GLocalizedStrings::Get("HideAll")));
        QVERIFY(!merge->isEnabled());
        // This action was given no answer, while merge was disabled explicitly; both end up
        // disabled.
        QVERIFY(!next->isEnabled());
        show->trigger();
        // The hook receives the action's own name, once for one trigger.
        QCOMPARE(ran, std::vector<std::string>{"showHideAllFloatingPreviews:"});
    }

private:
    void ScriptLogin(TUInt32 code, const std::string& stored, const std::string& server)
    {
        // Sets the handler for login requests. It runs later, after this call has returned, so it
        // captures its values by copy.
        mAgent.SetHandler(F::GetMessageActionString_login(),
                          [code, stored, server](GFakeAgent& agent, const GKVMessage& request)
                          {
                              GKVTree data;
                              data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
                              data.SetValueForKey(GValue(stored), F::GetOptionsKeyString_storedUUID());
                              data.SetValueForKey(GValue(server), F::GetOptionsKeyString_serverUUID());
                              // Code 0 replies with a success status, any other code with its
                              // fault string; the code and both identities travel along either
                              // way.
                              if (code == 0)
                                  (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
                              else
                                  (void)agent.SendReply(GKVReplyMessage(
                                      request, GAgentConstants::GetFaultStringForErrorCode(code), data));
                          });
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    GFakeAgent mAgent;
    std::shared_ptr<ScriptedAlerts> mAlerts;
    std::shared_ptr<CountingShell> mShell;
    std::string mRoot;
};

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtPreferencesShellTest test;
    const int preferences = QTest::qExec(&test, argc, argv);
    // The operator evaluates both sides, so the dialog tests run even after a failure here, and
    // the exit code is nonzero if either run failed: 1 | 2 gives 3.
    return preferences | RunShellDialogsTest(argc, argv);
}

#include "UiQtPreferencesShellTest.moc"
