// Pictures of the library and smart-set lists under Xvfb against the real
// agent in the test's sandbox: libraries, nested sets and an application
// set made with fontctl and through the bridge, the built-in smart sets
// and one of the user's; the rename editor, a replication spinner and the
// delete alert. PNGs in build/ui/screenshots/libraries/.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <cstdlib>

#include "CoreAgentController.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "LibraryPaneWiring.h"
#include "UiQtScreenshotSupport.h"

namespace
{
// The main window as the panes need it here: the real bridge, nothing else.
class BridgeOnlyHost : public MainWindowLibraryPaneHost
{
public:
    // The base class gets an empty weak pointer, so code that locks it finds no main window
    // controller. The pane bridge and mController share one CoreAgentController, so the panes and
    // reloadWorkgroupsAndSets() talk to the same agent connection.
    explicit BridgeOnlyHost(const std::shared_ptr<CoreAgentController>& bridge)
        : MainWindowLibraryPaneHost(std::weak_ptr<MainWindowController>()),
          mBridge(std::make_shared<CoreAgentLibraryPaneBridge>(bridge)), mController(bridge)
    {
    }
    std::shared_ptr<ILibraryPaneBridge> paneBridge() override { return mBridge; }
    const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() override { return mMostRecent; }
    void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view) override { mMostRecent = view; }
    void reloadWorkgroupsAndSets() override
    {
        // A failed fetch or an unset pane leaves the present contents alone. The error is dropped,
        // so a failure shows up only later, as a timeout while the test waits for rows.
        CoreAgentController::TError error;
        if (auto libraries = mController->getListOfWorkgroupsWithError(&error); libraries && pane)
            pane->setWorkgroupContents(*libraries);
    }
    // Not owned. It starts null because the controller needs the host's address first; the test
    // fills it in once both exist.
    WorkgroupController* pane = nullptr;

private:
    std::shared_ptr<ILibraryPaneBridge> mBridge;
    std::shared_ptr<CoreAgentController> mController;
    const ILibraryOutlineView* mMostRecent = nullptr;
};

// Runs the tool to its end and returns true only for exit status 0. The shell splits the
// arguments, so a value with spaces needs its own quotes; output is discarded, leaving the status
// as the only sign of failure.
bool Fontctl(const std::string& arguments)
{
    const std::string command = std::string("'") + FM_FONTCTL_PATH + "' -standalone " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class UiQtLibraryPanesScreenshotTest : public UiQtScreenshotTest
{
protected:
    static QString File(const char* name)
    {
        QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/libraries");
        return QDir(QString(FM_UI_SCREENSHOTS) + "/libraries").filePath(name);
    }
    // Handles pending Qt events before each check. Without that, conditions that depend on queued
    // signals or widget updates could not come true while the test thread waits here.
    static bool Turn(const std::function<bool()>& done, int timeoutMs = 30000)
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

TEST_F(UiQtLibraryPanesScreenshotTest, TheLibraryAndSmartSetPanes)
{
    const auto bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    // Drops any stored selection before the controller is built, so the pictures don't depend on
    // an earlier run.
    GUserDefaults::Standard().Remove(WorkgroupController::kSelectionStatePrefsKey);
    BridgeOnlyHost host(bridge);
    WorkgroupController libraryPane(&host);
    SmartSetController smartSetPane(&host);
    host.pane = &libraryPane;

    // A second library through the bridge, sets in it with fontctl.
    auto studio = std::make_shared<WorkgroupProxy>();
    studio->setName("Studio");
    CoreAgentController::TError error;
    ASSERT_TRUE(bridge->addANewLibrary(studio, 3, &error));
    // Built after the library is added, from the ID the proxy then holds: an ID of 7 gives
    // "workgroupid=7".
    const std::string library = "workgroupid=" + std::to_string(studio->workgroupID());
    ASSERT_TRUE(Fontctl("-createTopLevelSet name=Posters type=private " + library));
    ASSERT_TRUE(Fontctl("-createTopLevelSet name=Books type=private " + library));
    ASSERT_TRUE(Fontctl("-createTopLevelAppSet appidentifier=org.gimp.GIMP.desktop name=GIMP " + library));
    CoreAgentController::TSetList sets;
    CoreAgentController::TSetList apps;
    // The sets were made by separate processes, so the bridge is asked until it reports both sets
    // and the application set. Both lists are emptied before each attempt so that the counts
    // belong to that attempt alone. The wait also makes sets[0] and sets[1] valid below.
    ASSERT_TRUE(Turn(
        [&]
        {
            sets.clear();
            apps.clear();
            bridge->getSetsInWorkgroup(studio->workgroupID(), &error, &sets, &apps, nullptr, nullptr);
            return sets.size() == 2 && apps.size() == 1;
        }));
    ASSERT_TRUE(Fontctl("-createChildSet name=Covers parentsetid=" + std::to_string(sets[0]->coreAgentID())));
    auto mine = std::make_shared<SmartSetProxy>();
    mine->setName("My recent fonts");
    EXPECT_TRUE(bridge->addANewSmartSet(*mine, 0, &error));

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Adding the lists to the layout gives them to the window. The window is declared after the
    // controllers and the host, so it is destroyed first, and the lists go while the controllers
    // they were built on still exist.
    auto* libraryList = new LibraryOutlineView(libraryPane, LibraryOutlineView::kKind_Library);
    auto* smartSetList = new LibraryOutlineView(smartSetPane, LibraryOutlineView::kKind_SmartSet);
    smartSetList->setLibraryList(libraryList);
    host.setLibraryOutlineView(libraryList);
    layout->addWidget(libraryList);
    layout->addWidget(smartSetList);
    window.resize(640, 420);
    libraryPane.awakeFromNib();
    smartSetPane.awakeFromNib();
    // Fills the library pane only, through host.pane.
    host.reloadWorkgroupsAndSets();
    window.show();
    ASSERT_TRUE(Turn([&] { return libraryList->numberOfRows() >= 2 && smartSetList->numberOfRows() >= 2; }));
    // Libraries are opened before the set inside one of them, so that its child Covers can show as
    // a nested row.
    for (const auto& each : libraryPane.workgroupContents())
        libraryList->expandItem(each);
    libraryList->expandItem(libraryPane.getSetWithID(sets[0]->coreAgentID()));
    libraryList->setFocus();
    // Keeps the event loop running so that expansion, focus and painting settle before the grab.
    QTest::qWait(300);
    EXPECT_TRUE(window.grab().save(File("library-and-smart-set-panes.png")));

    // The rename editor on a set.
    libraryList->selectRowIndexes({libraryList->rowForItem(libraryPane.getSetWithID(sets[1]->coreAgentID()).get())},
                                  false);
    QTest::keyClick(libraryList, Qt::Key_Return);
    // The key press only requests the editor; the picture has to wait until one is active.
    ASSERT_TRUE(Turn([&] { return libraryList->activeEditor() != nullptr; }));
    QTest::qWait(200);
    EXPECT_TRUE(window.grab().save(File("rename-editor.png")));
    libraryList->cancelEditing();

    // A spinner on the library being replicated.
    GNotification progress;
    progress.name = "Notification_ReplicationProgress";
    progress.userInfo = GDictionary::Make();
    progress.userInfo->Set("ReplicationLibraryIDKey", GDictValue::UInt32(studio->workgroupID()));
    progress.userInfo->Set("ReplicationLibraryStarting", GDictValue::Bool(true));
    // No replication runs: the notification is posted by hand. The check follows with no event
    // loop turn between, so the controller has to handle the post synchronously.
    GNotificationCenter::Default().Post(progress);
    EXPECT_EQ(libraryPane.replicatingWorkgroupID(), studio->workgroupID());
    QTest::qWait(300);
    EXPECT_TRUE(window.grab().save(File("replication-spinner.png")));

    smartSetList->setFocus();
    QTest::qWait(200);
    EXPECT_TRUE(smartSetList->grab().save(File("smart-set-pane.png")));

    // The delete alert of the library.
    libraryList->setFocus();
    libraryList->selectRowIndexes(
        {libraryList->rowForItem(libraryPane.getWorkgroupWithID(studio->workgroupID()).get())}, false);
    bool shown = false;
    // Set up before deleteSelection(), because a modal alert can hold that call until it is
    // answered. The finder gives null until the active modal widget is a message box; the handler
    // then clicks the button, which lets the test go on.
    WhenShownSaveAndAct(
        File("delete-library-alert.png"), [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
        [&](QWidget& alert)
        {
            shown = true;
            if (auto* cancel = alert.findChild<QAbstractButton*>("alertButton1"))
                cancel->click();
        });
    libraryPane.deleteSelection();
    EXPECT_TRUE(Turn([&] { return shown; }, 10000));

    // Both controllers are told to shut down while the window, lists and host are still alive.
    libraryPane.prepareToBeDeallocated();
    smartSetPane.prepareToBeDeallocated();
}
}  // namespace
