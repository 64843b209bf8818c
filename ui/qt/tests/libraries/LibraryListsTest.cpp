// The library and smart-set lists under Qt Test on the offscreen platform,
// driven by real mouse and key events: activation clicks, renaming, the
// name limit, context menus and focus, Select All, disclosure triangles,
// drag pictures, type-select, the smart-set list's focus rules and the
// selection that clears it, and the empty list that stays quiet. Then the
// find bar's rows under real clicks and keys, and drops on the library list
// as sent drag-move and drop events (an offscreen drag returns at once).
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "FindAndSmartSetController.h"
#include "FindBarView.h"
#include "FmTestSandbox.h"
#include "FontsDragCodec.h"
#include "GNotificationCenter.h"
#include "GQtMainThread.h"
#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "LibraryDropController.h"
#include "LibraryOutlineView.h"
#include "OpenPanelRunner.h"
#include "PermissionsController.h"
#include "SetsDragCodec.h"
#include "SmartSetConditionView.h"
#include "SmartSetController.h"
#include "WorkgroupController.h"

namespace
{
// The bridge: answers nothing, records the requests.
class QuietBridge : public ILibraryPaneBridge
{
public:
    const void* notificationSender() const override { return this; }
    bool isTressoryOnline() const override { return true; }
    bool isReplicationFinished(const GDictionaryPtr&) override { return false; }
    // The three renames are the calls this bridge records. The name is read from the proxy at the
    // moment of the call, so the note shows the name the proxy carries by then: a set renamed from
    // "Beta" gives "renameSet:" followed by the new name.
    void renameLibrary(const std::shared_ptr<WorkgroupProxy>& w) override { Note("renameLibrary:" + w->name()); }
    void renameSet(const std::shared_ptr<SetProxy>& s) override { Note("renameSet:" + s->name()); }
    void renameSmartSet(SmartSetProxy& s) override { Note("renameSmartSet:" + s.name()); }
    // The changes below report success and leave the TError argument untouched. They add nothing
    // to the requests, so a test that finds the requests empty has proved that no rename was asked
    // for, not that the bridge went unused.
    bool addANewLibrary(const std::shared_ptr<WorkgroupProxy>&, TSInt32, TError*) override { return true; }
    bool deleteLibrary(const std::shared_ptr<WorkgroupProxy>&, TError*) override { return true; }
    // The callback is dropped here, whereas addANewSmartSet calls the one it is given. A test that
    // waits for a set's completion needs a bridge that calls it.
    bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>&, TUInt32, const std::vector<TUInt32>&,
                               std::function<void()>, TError*) override
    {
        return true;
    }
    void addAppSet(const std::shared_ptr<SetProxy>&, TUInt32) override {}
    bool deleteSets(const TSets&, TError*) override { return true; }
    bool deepDeleteFontsAndSetsInSets(const TSets&, TUInt32, TError*) override { return true; }
    std::shared_ptr<SetProxy> getSetProxyWithCoreAgentID(TUInt32, TUInt32, TError*) override { return nullptr; }
    bool fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy&, TError*) override { return true; }
    bool refreshActivatedFontsWithError(TError*) override { return true; }
    std::vector<TUInt32> getFontIDsNotActivated(const std::vector<TUInt32>&, TError*) override { return {}; }
    bool activateFontIDs(const std::vector<TUInt32>&, TSInt32, bool, bool, TError*) override { return true; }
    void startFillingInOfFontProxies() override {}
    bool addFontIdsToSet(const std::vector<TUInt32>&, const std::shared_ptr<SetProxy>&, TError*) override
    {
        return true;
    }
    void addFontFiles(const std::vector<std::string>&, TUInt32, std::optional<TUInt32>, TSInt32, bool, bool) override {}
    bool updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy&, TError*) override { return true; }
    // The optional is engaged even when the list is empty, so the caller sees "no smart sets" and
    // not a failed request. The vector is copied but the proxies are shared, so a lock set on a
    // proxy in the fixture shows in the list handed out.
    std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> getListOfSmartSetsWithError(TError*) override
    {
        return smartSets;
    }
    // The callback runs before the call returns, in the caller's own stack. It may be empty, and
    // calling an empty std::function throws, hence the test.
    bool addANewSmartSet(const std::shared_ptr<SmartSetProxy>&, TUInt32, std::function<void()> added, TError*) override
    {
        if (added)
            added();
        return true;
    }
    bool loadSmartSetDetails(SmartSetProxy&, TError*) override { return true; }
    GDictionaryPtr getUserGlobalPermissionsWithError(TError*) override { return GDictionary::Make(); }
    bool getUserWorkgroupPermissionForKey(const std::string&, TUInt32, TError*) override { return false; }
    bool workgroupIsReadOnly(const WorkgroupProxy*) override { return false; }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy*) override { return false; }

    // The text is "method:name", and tests compare it word for word. The order of the entries is
    // the order of the calls.
    bool Note(const std::string& request)
    {
        requests.push_back(request);
        return true;
    }
    // Grows for as long as the bridge lives. The fixture builds a new host, and with it a new
    // bridge, before each test, so the entries of one test do not reach the next.
    std::vector<std::string> requests;
    std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
};

// The pane host used by both test classes. It hands out the bridge, remembers which list was last
// in use, passes reloads on to the test and records activation changes; the remaining calls do
// nothing or give a fixed answer. The view pointers are borrowed, so the test keeps them in step
// with the widgets' lives.
class Host : public ILibraryPaneHost
{
public:
    std::shared_ptr<ILibraryPaneBridge> paneBridge() override { return bridge; }
    std::shared_ptr<PermissionsController> permissionsController() override { return permissions; }
    void* window() override { return nullptr; }
    const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() override { return mostRecent; }
    void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view) override { mostRecent = view; }
    ILibraryOutlineView* libraryOutlineView() override { return libraryList; }
    void saveApplicationState() override {}
    GDictionaryPtr fontPaneSelectionDictionary() override { return nullptr; }
    void restoreFontPaneSelection(const GDictionaryPtr&) override {}
    void clearFontSelectionInformation() override {}
    void updatePreviewPaneHeaderText() override {}
    void setDeleteMainMenuItemTitleToDelete() override {}
    // Without a callback a reload does nothing. A test that wants the lists refilled sets onReload
    // to a function that gives the pane its contents again.
    void reloadWorkgroupsAndSets() override
    {
        if (onReload)
            onReload();
    }
    void getFontListAndDisplay() override {}
    void addRequestToQueue(const QueryController::SRequest&) override {}
    void activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController&) override {}
    void deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController&) override {}
    // Records the first set's name and the mode number, as in "Beta:3". The vector must hold at
    // least one set, since front() of an empty one is undefined, and any further sets leave no
    // trace in the record.
    void changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode) override
    {
        toggles.push_back(sets.front()->name() + ":" + std::to_string(mode));
    }
    void handleAddFonts(bool, bool) override {}
    void overrideSystemOverrideConflict(bool*, bool*) override {}
    void runProblemFontsSheet(const GDictionaryPtr&) override {}
    void createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>&,
                                  std::function<void(const std::shared_ptr<SetProxy>&)>) override
    {
    }
    void editSmartSet(const std::shared_ptr<SmartSetProxy>&) override {}
    void setFindEditorListensForSelection(bool) override {}
    void exitFindMode() override {}
    void setInfoPaneObserving(bool) override {}

    // Members are built in the order they are declared. The bridge must stay above the permissions
    // controller, which receives this host while the host is still being built; the view pointers
    // and the lists below have no value yet at that moment.
    std::shared_ptr<QuietBridge> bridge = std::make_shared<QuietBridge>();
    std::shared_ptr<PermissionsController> permissions = std::make_shared<PermissionsController>(this);
    const ILibraryOutlineView* mostRecent = nullptr;
    // Set by the test once the list exists, and to be cleared before a test deletes that list, or
    // the host would hand out a dangling pointer.
    ILibraryOutlineView* libraryList = nullptr;
    std::function<void()> onReload;
    std::vector<std::string> toggles;
};

std::shared_ptr<WorkgroupProxy> Library(TUInt32 id, const std::string& name, TSInt32 type)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(id);
    library->setName(name);
    library->setWorkgroupType(type);
    return library;
}

// The parent library is given by number. That alone does not put the set in the library: the
// caller must also hand it over with setStaticSetsInWorkgroup, as Libraries() does.
std::shared_ptr<SetProxy> Set(TUInt32 id, const std::string& name, TUInt32 library)
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    set->setName(name);
    set->setParentWorkgroupID(library);
    set->setLoadedFromDatabase(true);
    return set;
}

// The default library 0 is used for the entries of the separate smart-set list; smart sets shown
// inside a library pass that library's number.
std::shared_ptr<SmartSetProxy> Smart(TUInt32 id, const std::string& name, TUInt32 library = 0)
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(id);
    smartSet->setName(name);
    smartSet->setParentWorkgroupID(library);
    return smartSet;
}

// Each call makes new proxies with the same numbers and names. A reload with this result therefore
// behaves like fresh data: whatever survives it, such as an expanded library or an open name
// editor, cannot have been matched by pointer.
std::vector<std::shared_ptr<WorkgroupProxy>> Libraries()
{
    auto local = Library(1, "Local", 3);
    local->setStaticSetsInWorkgroup({Set(10, "Alpha", 1), Set(11, "Beta", 1)});
    local->setSmartSetsInWorkgroup({Smart(12, "Found one", 1), Smart(13, "Found two", 1)});
    auto second = Library(2, "Second", 3);
    second->setStaticSetsInWorkgroup({Set(20, "Gamma", 2)});
    // These two libraries hold no sets. The type-select test uses them because their names start
    // with different letters.
    return {local, second, Library(4, "Google", 8), Library(5, "Typekit", 9)};
}
}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each one and around each
// row of a data-driven test. Every test so starts with its own host, panes, lists and window,
// libraries collapsed and the library list holding the focus. The main thread object is shared by
// the whole class.
class LibraryListsTest : public QObject
{
    Q_OBJECT

private slots:
    // Must come before the first pane is built: code that asks for the shared main thread finds
    // this object from here on.
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
    }
    void cleanupTestCase()
    {
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    // The order matters: stored settings go first, then the host, the panes that point to it, the
    // lists that refer to the panes, and the links between them. Only then are the panes woken and
    // filled, so that their first updates find lists to act on.
    void init()
    {
        // What an earlier test stored under these keys must not be there when the new panes start,
        // or the selection at the start would depend on the order of the tests.
        GUserDefaults::Standard().Remove(WorkgroupController::kSelectionStatePrefsKey);
        GUserDefaults::Standard().Remove(SmartSetController::kSelectionStatePrefsKey);
        mHost = std::make_unique<Host>();
        // Filled in before the smart-set pane is woken. The order gives the rows: "Built in",
        // which is locked, is row 0 and "Mine" is row 1.
        mHost->bridge->smartSets = {Smart(30, "Built in"), Smart(31, "Mine")};
        mHost->bridge->smartSets[0]->setIsLocked(true);
        mLibraryPane = std::make_unique<WorkgroupController>(mHost.get());
        mSmartSetPane = std::make_unique<SmartSetController>(mHost.get());
        mWindow = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(mWindow.get());
        // The lists are made without a parent. Adding them to the window's layout makes them
        // children of the window, which then owns them; the members are plain pointers that end
        // with the window.
        mLibraryList = new LibraryOutlineView(*mLibraryPane, LibraryOutlineView::kKind_Library);
        mSmartSetList = new LibraryOutlineView(*mSmartSetPane, LibraryOutlineView::kKind_SmartSet);
        mSmartSetList->setLibraryList(mLibraryList);
        layout->addWidget(mLibraryList);
        layout->addWidget(mSmartSetList);
        // Four empty menus, told apart by their address. In the library list they serve, in this
        // order, a library's row, a set's row, a smart set's row and the area below the rows.
        mMenus = {new QMenu(mWindow.get()), new QMenu(mWindow.get()), new QMenu(mWindow.get()),
                  new QMenu(mWindow.get())};
        mLibraryList->setMenus(mMenus[0], mMenus[1], mMenus[2], mMenus[3]);
        // This list gets a menu for its smart-set rows and none for the area below them, so a
        // point there must yield a null menu.
        mSmartSetList->setMenus(nullptr, nullptr, mMenus[2], nullptr);
        mHost->libraryList = mLibraryList;
        // Runs on each reload the host is asked for and so replaces all the proxies; items held
        // from before belong to the old contents.
        mHost->onReload = [this] { mLibraryPane->setWorkgroupContents(Libraries()); };
        mWindow->resize(600, 400);
        mLibraryPane->awakeFromNib();
        mSmartSetPane->awakeFromNib();
        mLibraryPane->setWorkgroupContents(Libraries());
        mWindow->show();
        // The tests work out click positions from the rectangles of rows and need the keyboard
        // focus, and both need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        mLibraryList->setFocus();
        QTRY_VERIFY(mLibraryList->hasFocus());
        // Having the focus is not enough. The tests start once the list has also been drawn since
        // it took the focus, and the short wait after it lets events still queued run out before
        // the first click.
        QTRY_VERIFY(mLibraryList->redrawnAfterBecomingFirstResponder());
        QTest::qWait(20);
    }
    // The panes are told to stop while their lists still exist. The window goes next and takes the
    // lists and menus with it, since the lists refer to the panes; the panes follow, and the host
    // they point to goes last.
    void cleanup()
    {
        mLibraryPane->prepareToBeDeallocated();
        mSmartSetPane->prepareToBeDeallocated();
        mWindow.reset();
        mSmartSetPane.reset();
        mLibraryPane.reset();
        mHost.reset();
    }

    void anActivationClickTogglesWithoutSelectingAndAltReverses()
    {
        Expand("Local");
        // Compared again at the end: both clicks land in column 0, and neither may move the
        // selection to Beta.
        const auto before = mLibraryList->selectedRowIndexes();
        ClickAt(mLibraryList, Row("Beta"), 0, Qt::NoModifier);
        // The whole vector is compared, so one click must give exactly one change. The plain click
        // asks for mode 3 and the click with Alt for mode 4, on the same row.
        QCOMPARE(mHost->toggles, std::vector<std::string>{"Beta:3"});
        ClickAt(mLibraryList, Row("Beta"), 0, Qt::AltModifier);
        QCOMPARE(mHost->toggles.back(), std::string("Beta:4"));
        QCOMPARE(mLibraryList->selectedRowIndexes(), before);
    }

    void renamingStartsByDoubleClickByClickOnTheSelectedRowAndByReturn()
    {
        Expand("Local");
        // A double click.
        QTest::mouseDClick(mLibraryList->viewport(), Qt::LeftButton, Qt::NoModifier,
                           NamePoint(mLibraryList, Row("Beta")));
        QTRY_VERIFY(mLibraryList->activeEditor());
        QTest::keyClick(mLibraryList->activeEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!mLibraryList->activeEditor());
        // A click on the only selected row of the focused list.
        ClickName(mLibraryList, Row("Alpha"));
        // The first click makes Alpha the selected row and must not open the editor. The wait
        // gives a late opening time to show itself before the check; the second click on the same
        // row is the one that starts the renaming.
        QTest::qWait(50);
        QVERIFY(!mLibraryList->activeEditor());
        ClickName(mLibraryList, Row("Alpha"));
        QTRY_VERIFY(mLibraryList->activeEditor());
        mLibraryList->cancelEditing();
        // Return.
        QTest::keyClick(mLibraryList, Qt::Key_Return);
        QTRY_VERIFY(mLibraryList->activeEditor());
        // Shows that Return edits the row selected by the clicks, Alpha, and not Beta, which was
        // edited first.
        QCOMPARE(mLibraryList->activeEditor()->text(), QString("Alpha"));
        mLibraryList->cancelEditing();
    }

    void escapeRestoresTheName()
    {
        Expand("Local");
        mLibraryList->selectRowIndexes({Row("Beta")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_Return);
        QTRY_VERIFY(mLibraryList->activeEditor());
        QTest::keyClicks(mLibraryList->activeEditor(), "Changed");
        QTest::keyClick(mLibraryList->activeEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!mLibraryList->activeEditor());
        // Escape must neither send a rename nor change the proxy. The next line reads the name
        // from the list's item, so it would catch a name changed there without a request.
        QVERIFY(mHost->bridge->requests.empty());
        QCOMPARE(Name(mLibraryList, Row("Beta")), std::string("Beta"));
    }

    void typing120CharactersKeeps100AndBeepsOnce()
    {
        Expand("Local");
        mLibraryList->selectRowIndexes({Row("Beta")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_Return);
        QTRY_VERIFY(mLibraryList->activeEditor());
        QLineEdit* editor = mLibraryList->activeEditor();
        // The inserted text must replace "Beta". Left in place, its four letters would count
        // towards the limit and the result would not be 100 times the letter x.
        editor->selectAll();
        // The counter belongs to the whole process, so the difference is checked and not the
        // total.
        const unsigned long beeps = GSystemBeep::GetCount();
        // One insertion of 120 characters, as a paste would make it: 20 are cut off, yet the beep
        // must sound once and not once for each lost character.
        editor->insert(QString(120, 'x'));
        QCOMPARE(editor->text().size(), 100);
        QCOMPARE(GSystemBeep::GetCount() - beeps, 1ul);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!mLibraryList->activeEditor());
        QCOMPARE(mHost->bridge->requests, std::vector<std::string>{"renameSet:" + std::string(100, 'x')});
    }

    // The host's reloads (an agent's notices reload the lists) read new
    // proxies and reset the model while a name is typed. The edit goes on
    // on the same set's row, with what was typed and the cursor, in its
    // library still expanded; Return, also pressed just before reloads
    // (the delegate commits it a turn later), renames with the whole name.
    void aNameTypedOrReturnedAcrossReloadsIsKept_data()
    {
        // The column names must match those in QFETCH below. Each number says how often the
        // contents are set again in that phase: 2 and 2 means two reloads with the editor open and
        // two more straight after Return.
        QTest::addColumn<int>("whileTyping");
        QTest::addColumn<int>("afterReturn");
        QTest::newRow("a reload while typing") << 1 << 0;
        QTest::newRow("a reload after Return") << 0 << 1;
        QTest::newRow("two reloads while typing, two after Return") << 2 << 2;
    }
    void aNameTypedOrReturnedAcrossReloadsIsKept()
    {
        QFETCH(int, whileTyping);
        QFETCH(int, afterReturn);
        Expand("Local");
        mLibraryList->selectRowIndexes({Row("Beta")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_Return);
        QTRY_VERIFY(mLibraryList->activeEditor() && mLibraryList->activeEditor()->hasFocus());
        QTest::keyClicks(mLibraryList->activeEditor(), "Changed");
        // A cursor away from the end makes its position visible in the result. After the reloads
        // an "h" is typed: at position 1 "Changed" becomes "Chhanged", at the end it would become
        // "Changedh".
        mLibraryList->activeEditor()->setCursorPosition(1);
        for (int reload = 0; reload < whileTyping; ++reload)
            mLibraryPane->setWorkgroupContents(Libraries());
        // Asked for again, because a reload may have put another editor in place of the one typed
        // into; a pointer taken before the loop could be stale.
        QLineEdit* editor = mLibraryList->activeEditor();
        QVERIFY(editor && !editor->isHidden());
        QCOMPARE(editor->text(), QString("Changed"));
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(mLibraryPane->isInInlineEditMode());
        QTest::keyClicks(editor, "h");
        QTest::keyClick(editor, Qt::Key_Return);
        // Nothing waits between Return and these reloads, so they arrive before the commit that
        // Return has put off.
        for (int reload = 0; reload < afterReturn; ++reload)
            mLibraryPane->setWorkgroupContents(Libraries());
        QTRY_VERIFY(!mLibraryList->activeEditor());
        // One request with the full name: neither a reload nor Return may send a second rename, or
        // one with the text as it stood earlier.
        QCOMPARE(mHost->bridge->requests, std::vector<std::string>{"renameSet:Chhanged"});
        QVERIFY(!mLibraryPane->isInInlineEditMode());
        // Both the row and the item are looked up afresh. After the reloads Local is a new proxy,
        // and its expanded state must have been carried over to it.
        QVERIFY(mLibraryList->isItemExpanded(mLibraryList->itemAtRow(Row("Local")).get()));
    }

    // A list that goes, as the window's end removes it, with its name editor
    // open and holding the focus leaves a guard on the editor sound: the
    // focus leaving the editor as it went released the list's own guard a
    // second time, which freed the guards' count under the others.
    void aListGoingWithItsEditorOpenLeavesTheEditorsGuardsSound()
    {
        Expand("Local");
        mLibraryList->selectRowIndexes({Row("Beta")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_Return);
        QTRY_VERIFY(mLibraryList->activeEditor() && mLibraryList->activeEditor()->hasFocus());
        // A QPointer keeps a reference to the count shared by all guards on the editor, so it sees
        // whether that count outlives the editor.
        const QPointer<QLineEdit> guard = mLibraryList->activeEditor();
        // The host must not hand out the list once it is gone, and deleting it can run code that
        // asks the host.
        mHost->libraryList = nullptr;
        delete mLibraryList;
        // The list has left its parent window on deletion, so the window will not delete it again
        // in cleanup. The next init sets a new list.
        mLibraryList = nullptr;
        // Blocks of the count's size, marked, take what was freed too early.
        std::vector<std::unique_ptr<int[]>> blocks;
        for (int i = 0; i < 4096; ++i)
        {
            blocks.emplace_back(new int[4]);
            // The mark is not zero on purpose. A QPointer takes its object as gone when the count
            // reads zero; if one of these blocks had taken over the count's memory, the guard
            // would read the mark, look alive and fail the check below. The blocks stay allocated
            // until the test ends.
            std::fill_n(blocks.back().get(), 4, 0x01010101);
        }
        QVERIFY(guard.isNull());
    }

    void rightClickMenusLeaveTheFocusWhereItWas()
    {
        Expand("Local");
        struct SCase
        {
            const char* row;
            QMenu* menu;
        };
        const SCase cases[] = {{"Local", mMenus[0]}, {"Beta", mMenus[1]}, {"Found one", mMenus[2]}};
        // The selection comes first because this list passes the focus on when nothing is selected
        // in it.
        mSmartSetList->selectRowIndexes({1}, false);
        mSmartSetList->setFocus();
        QTRY_VERIFY(mSmartSetList->hasFocus());
        for (const auto& c : cases)
        {
            const QPoint point = NamePoint(mLibraryList, Row(c.row));
            // Names the expected menu without opening it; the real press and release that follow
            // are there for their effect on the focus.
            QCOMPARE(mLibraryList->menuForPoint(point), c.menu);
            QTest::mousePress(mLibraryList->viewport(), Qt::RightButton, Qt::NoModifier, point);
            QTest::mouseRelease(mLibraryList->viewport(), Qt::RightButton, Qt::NoModifier, point);
            // A menu left open would take the next case's mouse events, so it is closed before the
            // loop goes on.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QVERIFY(mSmartSetList->hasFocus());
        }
        // Two pixels above the lower edge. The window is 400 high and the rows shown do not reach
        // that far, so the point lies on no row.
        const QPoint below(20, mLibraryList->viewport()->height() - 2);
        QCOMPARE(mLibraryList->menuForPoint(below), mMenus[3]);
        QCOMPARE(mSmartSetList->menuForPoint(QPoint(20, mSmartSetList->viewport()->height() - 2)),
                 static_cast<QMenu*>(nullptr));
        QCOMPARE(mSmartSetList->menuForPoint(NamePoint(mSmartSetList, 1)), mMenus[2]);
    }

    void selectAllSelectsTheSetsOfTheSelectedLibrary()
    {
        mLibraryList->selectRowIndexes({Row("Local")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_A, Qt::ControlModifier);
        // The library itself must stay selected while it is collapsed. Expanded, it gives up the
        // selection to its four sets, static ones before smart ones.
        QCOMPARE(SelectedNames(mLibraryList), std::vector<std::string>{"Local"});  // collapsed: no change
        Expand("Local");
        mLibraryList->selectRowIndexes({Row("Local")}, false);
        QTest::keyClick(mLibraryList, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedNames(mLibraryList), (std::vector<std::string>{"Alpha", "Beta", "Found one", "Found two"}));
    }

    void aDisclosureReleasedOutsideDoesNothing()
    {
        const TSInt64 row = Row("Local");
        const QRect name = mLibraryList->visualRect(mLibraryList->indexOfRow(row).siblingAtColumn(1));
        // The triangle sits in the indentation just left of the name, so half an indentation back
        // from the name's left edge meets its middle. With an indentation of 16, for example, a
        // name starting at 40 would give 32.
        const QPoint triangle(name.left() - LibraryOutlineView::kIndentation / 2, name.center().y());
        QTest::mousePress(mLibraryList->viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
        // The button comes up 60 pixels right of the name's centre, far from the triangle, so the
        // library must stay collapsed. The second pair presses and releases on the same point and
        // expands it.
        QTest::mouseRelease(mLibraryList->viewport(), Qt::LeftButton, Qt::NoModifier, name.center() + QPoint(60, 0));
        QVERIFY(!mLibraryList->isItemExpanded(mLibraryList->itemAtRow(row).get()));
        QTest::mousePress(mLibraryList->viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
        QTest::mouseRelease(mLibraryList->viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
        QVERIFY(mLibraryList->isItemExpanded(mLibraryList->itemAtRow(row).get()));
    }

    void twoDraggedSmartSetsShowTheSmartSetPictureWithABadgeOfTwo()
    {
        Expand("Local");
        const std::vector<TSInt64> rows = {Row("Found one"), Row("Found two")};
        QCOMPARE(mLibraryList->dragImageName(rows), QString("DragSmartSets"));
        // A library and a set together get the picture for sets; the smart-set picture is for a
        // drag like the one above, made of smart sets.
        QCOMPARE(mLibraryList->dragImageName({Row("Local"), Row("Beta")}), QString("DragSets"));
        QPoint offset;
        const QImage picture = mLibraryList->dragImageForRows(rows, &offset);
        // The picture must be larger than 32 pixels both ways, and its offset must point right and
        // up. Exact sizes are left open, as they may change with the font.
        QVERIFY(picture.width() > 32 && picture.height() > 32);
        QVERIFY(offset.x() > 0 && offset.y() < 0);
    }

    void typeSelectCrossesSeparators()
    {
        QTest::keyClicks(mLibraryList, "ty");
        QCOMPARE(SelectedNames(mLibraryList), std::vector<std::string>{"Typekit"});
        // Letters typed in quick succession count as one search. Without this pause "go" would be
        // added to "ty", and "tygo" matches no row.
        QTest::qWait(800);
        QTest::keyClicks(mLibraryList, "go");
        QCOMPARE(SelectedNames(mLibraryList), std::vector<std::string>{"Google"});
    }

    void anEmptySmartSetListRefusesTheFocus()
    {
        mSmartSetPane->setSmartSets({});
        // The pane's contents were replaced directly, so the list is told to read them again
        // before its focus policy is looked at.
        mSmartSetList->reloadData();
        QCOMPARE(mSmartSetList->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(mSmartSetList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(!mSmartSetList->hasFocus());
    }

    void aLibrarySelectionClearsTheSmartSetSelection()
    {
        // A list with nothing selected hands the focus on.
        mSmartSetList->setFocus();
        // The focus was offered to the smart-set list, but it has no selected row yet and so the
        // library list ends up with it. That is why a row is selected before the next attempt.
        QTRY_VERIFY(mLibraryList->hasFocus());
        mSmartSetList->selectRowIndexes({0}, false);
        mSmartSetList->setFocus();
        QTRY_VERIFY(mSmartSetList->hasFocus());
        ClickName(mSmartSetList, 1);
        QCOMPARE(SelectedNames(mSmartSetList), std::vector<std::string>{"Mine"});
        mLibraryList->setFocus();
        QTRY_VERIFY(mLibraryList->hasFocus());
        ClickName(mLibraryList, Row("Second"));
        QVERIFY(SelectedNames(mSmartSetList).empty());
    }

    void anEmptyLibraryListStaysQuiet()
    {
        // With no rows there is nothing to select, while the next line forbids an empty selection.
        // The list must settle with this contradiction and not try again and again.
        mLibraryPane->setWorkgroupContents(std::vector<std::shared_ptr<WorkgroupProxy>>{});
        mLibraryList->setAllowsEmptySelection(false);
        int saves = 0;
        GNotificationCenter::Default().AddObserver(this, "Notification_SaveApplicationState", nullptr,
                                                   [&saves](const GNotification&) { ++saves; });
        mLibraryPane->sendSelectionNotifications();
        // A second is long enough for repeated attempts to show: each would add to the count,
        // which must stop at one.
        QTest::qWait(1000);
        // The observer holds a reference to the local counter, so it must be removed before the
        // test returns.
        GNotificationCenter::Default().RemoveObserver(this);
        QCOMPARE(saves, 1);
        // -1 says that no delayed call is waiting, so nothing is scheduled to send the
        // notification later, after the test has stopped counting.
        QCOMPARE(mMainThread->GetMsUntilNextDelayed(), -1ll);
    }

private:
    TSInt64 Row(const std::string& name) { return RowIn(mLibraryList, name); }
    // Gives the first row with that name, or -1. The sets of a collapsed library have no rows, so
    // Row("Beta") is -1 until Local is expanded; this is why most tests begin with Expand.
    static TSInt64 RowIn(LibraryOutlineView* list, const std::string& name)
    {
        for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
            if (Name(list, row) == name)
                return row;
        return -1;
    }
    // An empty string stands for a missing row and for a separator. Every other kind that is not a
    // library is read as a SetProxy, smart sets included. The cast does no check, so an item kind
    // without that base needs its own branch above it.
    static std::string Name(LibraryOutlineView* list, TSInt64 row)
    {
        const auto item = list->itemAtRow(row);
        if (!item)
            return "";
        if (item->kind() == GItem::kItem_WorkgroupProxy)
            return std::static_pointer_cast<WorkgroupProxy>(item)->name();
        if (item->kind() == GItem::kItem_LineSeparatorProxy)
            return "";
        return std::static_pointer_cast<SetProxy>(item)->name();
    }
    // Keeps the order in which the list gives its selected rows, and the tests compare that order
    // too.
    static std::vector<std::string> SelectedNames(LibraryOutlineView* list)
    {
        std::vector<std::string> names;
        for (TSInt64 row : list->selectedRowIndexes())
            names.push_back(Name(list, row));
        return names;
    }
    void Expand(const std::string& name) { mLibraryList->expandItem(mLibraryList->itemAtRow(Row(name))); }
    // Asks the model for the name column, as the method serves both lists. The point is in the
    // viewport's coordinates, so events that use it must go to the viewport and not to the list
    // itself.
    static QPoint NamePoint(LibraryOutlineView* list, TSInt64 row)
    {
        const QModelIndex index = list->indexOfRow(row).siblingAtColumn(list->treeModel().nameColumn());
        return list->visualRect(index).center();
    }
    static void ClickName(LibraryOutlineView* list, TSInt64 row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(list, row));
    }
    // Takes the column from the caller, for clicks beside the name: column 0 is where a click
    // changes the activation.
    static void ClickAt(LibraryOutlineView* list, TSInt64 row, int column, Qt::KeyboardModifiers modifiers)
    {
        const QRect rect = list->visualRect(list->indexOfRow(row).siblingAtColumn(column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::unique_ptr<Host> mHost;
    std::unique_ptr<WorkgroupController> mLibraryPane;
    std::unique_ptr<SmartSetController> mSmartSetPane;
    std::unique_ptr<QWidget> mWindow;
    // Both lists belong to the window, so these pointers are valid between init and the end of the
    // window in cleanup.
    LibraryOutlineView* mLibraryList = nullptr;
    LibraryOutlineView* mSmartSetList = nullptr;
    std::vector<QMenu*> mMenus;
};

namespace
{
// The host behind the find bar. It offers one library as both the current and the most recent one,
// counts the requests for a new font list, and passes Escape to the controller.
class FindHost : public IFindEditorHost
{
public:
    bool isAnimatingOrDraggingViews() override { return false; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return library; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return library; }
    std::vector<std::shared_ptr<WorkgroupProxy>> workgroupContents() override { return {library}; }
    void selectWorkgroupWithID(TUInt32) override {}
    void makeLibraryListFirstResponder() override {}
    void cancelOperation() override {}
    void setQuickSearchIsEnabled(bool) override {}
    void showPreviewHeader() override {}
    void hidePreviewHeader() override {}
    bool showingPreviewConfigPanel() override { return false; }
    void respondToShowHidePreviewConfigButton() override {}
    void getFontListAndDisplay() override { ++queries; }
    bool isEditingInSearchHeader() override { return false; }
    void makeFontsTableFirstResponder() override {}
    // Closes the loop of an Escape press: the controller under test reports the key here and is
    // told to leave find mode. The pointer is null until init has built the controller.
    void handleEsc() override
    {
        if (controller)
            controller->exitFindMode();
    }
    std::vector<std::shared_ptr<SetProxy>> selectedSmartSets() override { return {}; }
    bool smartSetListHasFocus() override { return false; }
    void editSelectedSmartSet() override {}
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>&, bool) override { return false; }
    void incrementNumFinds() override {}
    bool updateSmartSet(SmartSetProxy&, TError*) override { return true; }
    CoreAgentController::TNameList namesForCriterion(TSInt64, TError*) override { return std::nullopt; }
    void presentError(const TError&) override {}

    std::shared_ptr<WorkgroupProxy> library = Library(1, "Local", 3);
    FindAndSmartSetController* controller = nullptr;
    // Counts without saying why a query was made, so tests take the value before a step and look
    // at the rise.
    int queries = 0;
};

// Records the requests that end a drop, so a test can tell a move from a copy and see that a
// refused drop asked for nothing. The calls that drops in these tests don't need give fixed
// answers and leave no record.
class DropBridge : public ILibraryCommandsBridge
{
public:
    bool Note(const std::string& request)
    {
        requests.push_back(request);
        return true;
    }
    // Shares its prefix with the set version below: fonts added to library 2 read
    // "addFontIds:library 2", fonts added to a set read "addFontIds:Alpha".
    bool addFontIdsToWorkgroup(const std::vector<TUInt32>&, TUInt32 id, TError*) override
    {
        return Note("addFontIds:library " + std::to_string(id));
    }
    bool addFontIdsToSet(const std::vector<TUInt32>&, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Note("addFontIds:" + set->name());
    }
    // The sets the fonts leave are not recorded; the note tells the target and that a move was
    // asked for.
    bool moveFontIds(const std::vector<TUInt32>&, const TSets&, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Note("moveFontIds:" + set->name());
    }
    bool moveStaticSetsToWorkgroup(const TSets&, TUInt32, TError*) override { return Note("moveStaticSets"); }
    bool moveSetsToSet(const TSets&, const std::shared_ptr<SetProxy>& set, TError*) override
    {
        return Note("moveSets:" + set->name());
    }
    // Both copy calls leave the same text, so a test that must tell a library target from a set
    // target would need to extend it.
    bool copySetsToWorkgroup(const TSets&, TUInt32, TError*) override { return Note("copySets"); }
    bool copySetsToSet(const TSets&, const std::shared_ptr<SetProxy>&, TError*) override { return Note("copySets"); }
    void addFontFiles(const std::vector<std::string>& paths, TUInt32, std::optional<TUInt32>, TSInt32, bool,
                      bool) override
    {
        Note("addFontFiles:" + std::to_string(paths.size()));
    }
    bool isVaultPrefAddInPlace() override { return false; }
    void exportThings(const ExportFontOperation::TThings&, const std::string&, TUInt32, bool) override {}
    bool deleteFontsFromSets(const TFonts&, const TSets&, TError*) override { return true; }
    bool deleteFontsFromWorkgroup(const TFonts&, TUInt32, TError*) override { return true; }
    bool deleteFontsFromAllWorkgroups(const TFonts&, TError*) override { return true; }
    bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32) override { return true; }
    void shareTressoryWorkgroup(TUInt32) override {}
    void unshareTressoryWorkgroup(TUInt32) override {}
    void setFontsFavorite(const TFonts&, bool) override {}
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32) override { return nullptr; }
    bool repairFontWithID(TUInt32, const std::string&, bool) override { return true; }
    bool repairAllFontsWithFilesInDirectory(const std::string&) override { return true; }
    bool removeAllTemporaryFonts(TError*) override { return true; }
    bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>&, std::optional<TUInt32>, TError*) override
    {
        return true;
    }
    std::vector<std::string> requests;
};

class DropHost : public ILibraryDropHost
{
public:
    bool isProblemFontsWindowVisible() override { return false; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return source; }
    bool isShowingKinseeker() override { return false; }
    std::shared_ptr<WorkgroupProxy> kinseekerWorkgroup(std::optional<TUInt32>) override { return nullptr; }
    void saveApplicationState() override {}
    void restoreApplicationState() override {}
    bool isCommandKeyDown() override { return false; }
    // The library a drag starts from, as the drop controller sees it. Null means that no library
    // is selected.
    std::shared_ptr<WorkgroupProxy> source;
};
}  // namespace

// Each test gets a new window with a closed find bar. The drop test and the locate panel test use
// little or nothing of it: the first builds its own pane, list and host on the stack, the second
// needs the window as a parent.
class FindBarAndDropsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
    }
    void cleanupTestCase()
    {
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    // The controller needs its host and its bar when it is built, so they come first. The host and
    // the bar then get their pointers back to it, and only after that is it woken.
    void init()
    {
        // Removes a value stored by an earlier run under this key, so that the number of condition
        // rows allowed does not depend on it.
        GUserDefaults::Standard().Remove(FindAndSmartSetController::kMaxFindCriteriaKey);
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(700, 500);
        auto* container = new QWidget(mWindow.get());
        mBar = new FindBarView(mWindow.get(), container);
        mFindHost = std::make_unique<FindHost>();
        mFind = std::make_unique<FindAndSmartSetController>(mFindHost.get(), mBar);
        mFindHost->controller = mFind.get();
        mBar->setController(mFind.get());
        mFind->awakeFromNib();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        mBar->layOutClosed();
    }
    // The controller goes first, while the bar and the host it points to still exist; the window
    // then takes the bar with it.
    void cleanup()
    {
        mFind.reset();
        mWindow.reset();
        mFindHost.reset();
    }

    void plusMinusAndTypingRequeryAndPlusDuringTheSlideAddsNothing()
    {
        mFind->enterFindModeEditingSmartSet(false);
        // The bar slides open, and clicks made during a slide may be ignored, so the test waits
        // for it to end.
        QTRY_VERIFY(!mFind->isAnimatingViews());
        QCOMPARE(mFind->conditionRows().size(), size_t(1));
        // With a single condition its remove button is off, so the find cannot be left without any
        // row.
        QVERIFY(!Row(0)->removeButton()->isEnabled());

        int queries = mFindHost->queries;
        QTest::mouseClick(Row(0)->addButton(), Qt::LeftButton);
        QCOMPARE(mFind->conditionRows().size(), size_t(2));
        QVERIFY(mFindHost->queries > queries);
        // A row below the one asking slides for 0.1 s: a click then adds nothing.
        QTest::mouseClick(Row(0)->addButton(), Qt::LeftButton);
        QCOMPARE(mFind->conditionRows().size(), size_t(3));
        QVERIFY(mFind->isAnimatingRows());
        // The third click comes while the row pushed down by the second is still moving. The count
        // must stay at three, which shows that the click was dropped and not merely put off: it is
        // still three when checked, and two once a row is removed below.
        QTest::mouseClick(Row(0)->addButton(), Qt::LeftButton);
        QCOMPARE(mFind->conditionRows().size(), size_t(3));
        QTRY_VERIFY(!mFind->isAnimatingRows());
        QTRY_VERIFY(!mFind->isAnimatingViews());

        queries = mFindHost->queries;
        QLineEdit* edit = Row(1)->comboBox()->lineEdit();
        QVERIFY(edit && edit->isVisible());
        QTest::keyClicks(edit, "Deja");
        // Four letters, so at least four new queries: each key must ask again, not just the end of
        // the typing.
        QVERIFY(mFindHost->queries >= queries + 4);
        QCOMPARE(mFind->conditionRows()[1]->contentString(), std::string("Deja"));

        queries = mFindHost->queries;
        QTest::mouseClick(Row(2)->removeButton(), Qt::LeftButton);
        QCOMPARE(mFind->conditionRows().size(), size_t(2));
        QVERIFY(mFindHost->queries > queries);
    }

    void escapeClosesTheFind()
    {
        mFind->enterFindModeEditingSmartSet(false);
        QTRY_VERIFY(!mFind->isAnimatingViews());
        QCOMPARE(mFind->currentFindAndSmartSetUIState(), 1);
        QTest::keyClick(mBar->searchHeader(), Qt::Key_Escape);
        // The state changes at once with the key. The bar is still sliding then, so the header
        // counts as hidden only after the wait.
        QCOMPARE(mFind->currentFindAndSmartSetUIState(), 0);
        QTRY_VERIFY(!mFind->isAnimatingViews());
        QVERIFY(mBar->searchHeader()->isHidden());
    }

    // Everything here lives on the stack and ends in reverse order: the drop controller first,
    // then the window with its list, then the pane and the host. The list must therefore let go of
    // the drop controller before the end.
    void fontsDroppedOnASetMoveWithAltCopyAndASetOntoItsChildIsRefused()
    {
        Host host;
        WorkgroupController pane(&host);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* list = new LibraryOutlineView(pane, LibraryOutlineView::kKind_Library);
        layout->addWidget(list);
        host.libraryList = list;
        host.mostRecent = list;
        auto libraries = Libraries();
        auto child = Set(15, "Alpha child", 1);
        // The child is tied to Alpha twice, by Alpha's number 10 and by the entry in Alpha's own
        // children. The list needs the second to show it as a row below Alpha.
        child->setParentSetID(10);
        libraries[0]->staticSetsInWorkgroup()[0]->addChildSet(child);
        // Hands back the same proxies on each reload. New ones from Libraries() would lack the
        // child set added above.
        host.onReload = [&] { pane.setWorkgroupContents(libraries); };
        pane.awakeFromNib();
        pane.setWorkgroupContents(libraries);
        auto bridge = std::make_shared<DropBridge>();
        DropHost dropHost;
        dropHost.source = libraries[0];
        LibraryDropController drop(pane, &dropHost, bridge);
        list->setDropController(&drop);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->expandAll();
        // Compares names of libraries and sets only, so separators and smart sets are passed over.
        // Gives -1 when no row matches.
        const auto rowOf = [&](const std::string& name)
        {
            for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
                if (const auto item = list->itemAtRow(row))
                    if ((item->kind() == GItem::kItem_SetProxy &&
                         std::static_pointer_cast<SetProxy>(item)->name() == name) ||
                        (item->kind() == GItem::kItem_WorkgroupProxy &&
                         std::static_pointer_cast<WorkgroupProxy>(item)->name() == name))
                        return row;
            return TSInt64(-1);
        };
        // Makes Beta the set the dragged fonts come from. That is what turns a drop on Alpha into
        // a move, and a drop on Beta into one onto its own source.
        list->selectRowIndexes({rowOf("Beta")}, false);
        // Works out the position at every use, because an accepted drop may reload the list and
        // shift its rows.
        const auto pointOf = [&](const std::string& name)
        { return QPointF(list->visualRect(list->indexOfRow(rowOf(name)).siblingAtColumn(1)).center()); };

        std::string fonts;
        QCOMPARE(FontsDragCodec::encode({1, 2}, fonts), 0u);
        QMimeData fontData;
        fontData.setData(QString::fromUtf8(FontsDragCodec::kFontsDragType), QByteArray::fromStdString(fonts));
        // Sends the enter event before the move, as a real drag does. The result folds two answers
        // into one: the action the list chose, or IgnoreAction when it refused the move.
        const auto hover = [&](const QMimeData& data, const std::string& target, Qt::KeyboardModifiers keys)
        {
            QDragEnterEvent enter(pointOf(target).toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                  keys);
            QApplication::sendEvent(list->viewport(), &enter);
            QDragMoveEvent move(pointOf(target).toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                keys);
            QApplication::sendEvent(list->viewport(), &move);
            return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        };
        // Tells whether the list took the drop. The action offered allows both copy and move, so
        // the choice is left to the list and the keys.
        const auto dropOn = [&](const QMimeData& data, const std::string& target, Qt::KeyboardModifiers keys)
        {
            QDropEvent event(pointOf(target), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
            QApplication::sendEvent(list->viewport(), &event);
            return event.isAccepted();
        };
        QCOMPARE(hover(fontData, "Alpha", Qt::NoModifier), Qt::MoveAction);
        QVERIFY(dropOn(fontData, "Alpha", Qt::NoModifier));
        QCOMPARE(hover(fontData, "Alpha", Qt::AltModifier), Qt::CopyAction);
        QVERIFY(dropOn(fontData, "Alpha", Qt::AltModifier));
        // The fonts already are in Beta. Hovering is refused, and so is a drop sent all the same,
        // which shows that the drop is checked again and does not rely on the hover.
        QCOMPARE(hover(fontData, "Beta", Qt::NoModifier), Qt::IgnoreAction);
        QVERIFY(!dropOn(fontData, "Beta", Qt::NoModifier));
        // Exactly two entries: the move, then the copy with Alt, which arrives as an addition of
        // fonts. The refused drop on Beta left none.
        QCOMPARE(bridge->requests, (std::vector<std::string>{"moveFontIds:Alpha", "addFontIds:Alpha"}));

        // The drag data comes from the controller itself, so the test covers both ends: writing
        // the dragged set and reading it at the drop.
        const auto sets = drop.writeItems({list->itemAtRow(rowOf("Alpha"))});
        QVERIFY(sets.has_value());
        QMimeData setData;
        setData.setData(QString::fromUtf8(SetsDragCodec::kSetDragType), QByteArray::fromStdString(*sets));
        // Alpha inside its own child would make a loop in the tree of sets. The same data is
        // accepted on Beta, which shows that the target is the reason and not the data.
        QCOMPARE(hover(setData, "Alpha child", Qt::NoModifier), Qt::IgnoreAction);
        QVERIFY(!dropOn(setData, "Alpha child", Qt::NoModifier));
        QCOMPARE(hover(setData, "Beta", Qt::NoModifier), Qt::MoveAction);
        QVERIFY(dropOn(setData, "Beta", Qt::NoModifier));
        QCOMPARE(bridge->requests.back(), std::string("moveSets:Beta"));
        // The drop controller ends before the list, so the list must not keep its address.
        list->setDropController(nullptr);
        pane.prepareToBeDeallocated();
    }

    void theLocatePanelsCheckBoxFollowsTheSelection()
    {
        const QString folder = QDir::homePath() + "/locate";
        QVERIFY(QDir().mkpath(folder + "/sub"));
        QFile file(folder + "/Found.ttf");
        // One byte is enough: the panel needs a file that exists, not a real font.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        SOpenPanel panel;
        panel.kind = SOpenPanel::kKind_Locate;
        panel.startFolder = folder.toStdString();
        panel.checkBoxTitle = "also the others";
        panel.checkBoxState = true;
        // The rule may give no answer for a path, and then the check box is off.
        panel.accessoryEnabledFor = [](const std::string& path)
        { return MainWindowFontCommands::locateCheckBoxEnabledFor(path).value_or(false); };
        auto* runner = new OpenPanelRunner(panel, mWindow.get());
        runner->show();
        QVERIFY(runner->width() >= 800);
        // Before anything is selected the box is off but still shows its tick: being enabled and
        // being checked are separate states.
        QVERIFY(runner->checkBox() && !runner->checkBox()->isEnabled());
        QVERIFY(runner->checkBox()->isChecked());
        runner->selectFile(folder + "/Found.ttf");
        QTRY_VERIFY(runner->checkBox()->isEnabled());
        // A folder turns the box off again, after the file had turned it on.
        runner->selectFile(folder + "/sub");
        QTRY_VERIFY(!runner->checkBox()->isEnabled());
        runner->accept();
        const SOpenPanelResult answer = runner->result();
        // The answer carries the folder chosen last, and the tick as it stood although the box was
        // off when the panel was accepted. Code that reads the state has to allow for that.
        QVERIFY(answer.ok);
        QCOMPARE(answer.paths, std::vector<std::string>{(folder + "/sub").toStdString()});
        QVERIFY(answer.checkBoxState);
        delete runner;
    }

private:
    // Looks up the view through the controller's condition rows, so the number follows additions
    // and removals. A number past the end throws from at() and does not yield a wrong row.
    SmartSetConditionView* Row(size_t i) { return mBar->rowView(*mFind->conditionRows().at(i)); }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::unique_ptr<QWidget> mWindow;
    FindBarView* mBar = nullptr;
    std::unique_ptr<FindHost> mFindHost;
    std::unique_ptr<FindAndSmartSetController> mFind;
};

int main(int argc, char** argv)
{
    // Comes before the application and any settings are touched, so that everything after it runs
    // inside the sandbox.
    FmTestSandboxInstall();
    // Qt reads this variable while the application object is built, so setting it later would have
    // no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    LibraryListsTest test;
    FindBarAndDropsTest findAndDrops;
    const int lists = QTest::qExec(&test, argc, argv);
    // Both classes run even when the first one fails. Each result is a number of failures, and
    // joining the bits keeps the exit code at zero only when both are zero: 2 and 1 give 3, 0 and
    // 0 give 0.
    return lists | QTest::qExec(&findAndDrops, argc, argv);
}

#include "LibraryListsTest.moc"
