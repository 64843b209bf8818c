// The main window's widgets under Qt Test on the offscreen platform, with
// real events, on the fake agent: assembly and teardown run once, the
// panel's animation and Shift, the panel button during a splitter drag,
// collapsing and expanding the preview pane, quick searches counted at
// focus-in, problem reports in turn (one under an error dialog), revealing
// a file through a FileManager1 stand-in on a private bus, copying
// can't-activate rows, and printing (500 rows to PDF, 501 refused, a stuck
// sheet cancelled).
#include <cstring>
#include <memory>
#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSplitterHandle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "AddFontOperation.h"
#include "CantActivateFontsWindow.h"
#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GFontServerConstants.h"
#include "GIPCSettings.h"
#include "GLocalizedStrings.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GQtActivationImages.h"
#include "GQtAlertPresenter.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowSmallViews.h"
#include "MainWindowSplitView.h"
#include "MainWindowToolbar.h"
#include "OperationQueue.h"
#include "PreviewPrintView.h"
#include "ProblemFontsWindow.h"

namespace
{
// Builds a real MainWindow and MainWindowController around stub panes, an alert recorder and a
// fake agent, drives them with synthetic events and checks the state they end in. What lasts for
// the whole run (main thread hook, SDK, agent) is set up in initTestCase, while init and cleanup
// make and drop the window, the controller and the recorder around every test. The stubs answer
// just enough for the controller to run, and some count or store calls for a test to read
// afterwards. Work that ends later, such as animations, sheets and handed-on commands, is awaited
// with the QTRY macros, which keep the event loop turning. The sandbox, the platform and the bus
// address are settled in main before QApplication exists.
class CountingFontPane : public IFontPane
{
public:
    void setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>&,
                                     const std::shared_ptr<const GDictionary>&) override
    {
    }
    void saveSelectionInformation() override {}
    void restoreSelectionInformation() override {}
    void resetSelectionInformation() override {}
    TMainWindowItemList itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>&) override { return {}; }
    void updateSelectedAndTotalItemCounts() override {}
    void redrawFontTable() override {}
    // The stub's own address serves as the token, so no table view has to exist.
    TListViewToken tableViewToken() override { return this; }
    bool showingDateAdded() override { return false; }
    bool showingAddedBy() override { return false; }
    bool showingLocation() override { return false; }
    bool showingFoundry() override { return false; }
    bool showingClassification() override { return false; }
    bool sortingByFoundry() override { return false; }
    bool sortingByClassification() override { return false; }
    void prepareToBeDeallocated() override { ++teardowns; }
    // Counts teardown calls, so a test can tear the controller down twice and still expect exactly
    // 1 here.
    int teardowns = 0;
};

// Library pane without any workgroup that keeps the return codes of the problem sheet in the order
// they arrive, so a test can match each answer to its report.
class AnsweringLibraryPane : public ILibraryPane
{
public:
    TListViewToken tableViewToken() override { return this; }
    TMainWindowWorkgroupList selectedWorkgroups() override { return {}; }
    // The optional holds an empty list, which is a different answer from std::nullopt: there is a
    // selection to ask for, and it is empty.
    std::optional<TMainWindowSetList> selectedSets() override { return TMainWindowSetList(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    void setWorkgroupContents(const TMainWindowWorkgroupList&) override {}
    void setWorkgroupFontCount(TSInt64, TUInt32) override {}
    void setSetActivationState(TSInt32, TUInt32) override {}
    void processSetActivationChanges(const GDictionaryPtr&) override {}
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool) override {}
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState() override {}
    void restoreSelectionInformation() override {}
    void errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr&) override
    {
        answers.push_back(returnCode);
    }
    void prepareToBeDeallocated() override { ++teardowns; }
    std::vector<int> answers;
    int teardowns = 0;
};

// Smart set pane with nothing selected; like the library stub it returns an empty list inside the
// optional, not std::nullopt.
class NoSmartSets : public ISmartSetPane
{
public:
    TListViewToken tableViewToken() override { return this; }
    std::optional<TMainWindowSetList> selectedSmartSets() override { return TMainWindowSetList(); }
};

// Preview settings with fixed answers: mode 0, no web preview, a header, no animation. Since
// isAnimatingViews is false here, this stub is never the reason when a test sees
// isAnimatingOrDraggingViews return true.
class ModeConfig : public IPreviewConfig
{
public:
    TSInt32 currentPreviewMode() override { return 0; }
    bool currentModeIsWebPreview() override { return false; }
    bool currentModeUsesThumbnails() override { return false; }
    bool currentModeShowsPreviewHeader() override { return true; }
    bool isAnimatingViews() override { return false; }
    void switchPreviewModesTo(TSInt32) override {}
    std::optional<double> heightForControllerMainView() override { return 120.0; }
    bool canPrintWebPreview() override { return false; }
    void printWebPreview() override {}
    void prepareToBeDeallocated() override {}
};

// A preview list of text rows whose first fonts were never requested:
// each becomes ready when asked, or stays pending for good.
class RowsSource : public IPreviewPrintSource, public IQtPreviewPrintPainter
{
public:
    // With 3 rows and the default of 2 unrequested, rows 0 and 1 start as kStatus_NotRequested and
    // row 2 starts at 0, which means ready.
    RowsSource(size_t rows, bool stuck, size_t unrequested = 2)
        : mStatus(rows, 0), mStuck(stuck), mUnrequested(unrequested)
    {
        // The smaller of the two counts bounds the loop, so a source with fewer rows than
        // unrequested fonts does not write past the vector.
        for (size_t row = 0; row < std::min(rows, unrequested); ++row)
            mStatus[row] = kStatus_NotRequested;
    }
    size_t displayedFontCount() override { return mStatus.size(); }
    std::shared_ptr<IPreviewPrintSource> copyForPrinting() override
    {
        // The copy is built from the constructor arguments, not from the current statuses. Fonts
        // already requested on this object are unrequested again in the copy, and requests made on
        // the copy do not change this object.
        return std::make_shared<RowsSource>(mStatus.size(), mStuck, mUnrequested);
    }
    TSInt32 lastFontRequestStatus(size_t row) override { return mStatus[row]; }
    // A stuck row goes to pending and nothing in this class moves it on, so asking again does not
    // help. Any other row is ready by the next status query.
    void requestFont(size_t row) override { mStatus[row] = mStuck ? kStatus_Pending : 0; }
    void setPageSize(double, double) override {}
    void paintRows(QPainter& painter, const QRectF& page, const std::function<void()>& newPage) override
    {
        double y = page.top();
        for (size_t row = 0; row < mStatus.size(); ++row)
        {
            // A row is 20 units high and has to fit whole. On a page from 0 to 100 the fifth row
            // starts at 80 and ends at exactly 100, so it stays; the sixth would end at 120 and
            // opens a new page.
            if (y + 20 > page.bottom())
            {
                // The page is advanced before y goes back to the top, otherwise the next row would
                // be drawn over the first row of the old page. The same rectangle is used for
                // every page.
                newPage();
                y = page.top();
            }
            // drawText with a point takes the text's baseline, not its top edge, hence the 14
            // units below the start of the row.
            painter.drawText(QPointF(page.left(), y + 14), QString("Preview row %1").arg(row + 1));
            y += 20;
        }
    }

private:
    std::vector<TSInt32> mStatus;
    bool mStuck;
    size_t mUnrequested;
};

// Records alerts; modal ones answer at once.
class RecordingAlerts : public IAlertPresenter
{
public:
    // Returns 0 without opening a dialog, so a modal alert cannot hold up the run.
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        return 0;
    }
    // The alert is recorded first and then handed to the real presenter, so a sheet still opens
    // and done is left to that presenter to call.
    void BeginSheet(const SAlert& alert, void* window, FDone done) override
    {
        shown.push_back(alert);
        GQtAlertPresenter().BeginSheet(alert, window, std::move(done));
    }
    std::vector<SAlert> shown;
};

// The file manager's reveal call, answered on a bus of the test's own.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    // Has to stay a public slot, because the object is registered with ExportAllSlots. The URIs
    // are appended, so a second call would show up as an extra entry instead of replacing the
    // first.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// Builds the dictionary that runProblemFontsSheetWithContextInfo takes: an array with one
// dictionary per pair, the first string being the reason and the second the font's path. A pair of
// "Corrupt" and "/f/a.ttf" gives one row marked as addable in place; any other reason gives a row
// that is not.
GDictionaryPtr Report(const std::vector<std::pair<std::string, std::string>>& rows)
{
    auto info = GDictionary::Make();
    std::vector<GDictValue> values;
    for (const auto& row : rows)
    {
        auto dictionary = GDictionary::Make();
        dictionary->Set("reason", GDictValue::String(row.first));
        dictionary->Set("OriginalFont", GDictValue::String(row.second));
        // A damaged font whose face was read can still be added where it is.
        dictionary->Set(AddFontOperation::kCanAddInPlaceKey, GDictValue::Bool(row.first == "Corrupt"));
        values.push_back(GDictValue::Dictionary(dictionary));
    }
    info->Set(AddFontOperation::kNotification_CorruptFonts, GDictValue::Array(values));
    return info;
}
}  // namespace

// Qt Test treats the private slots with names of their own as tests and runs init before and
// cleanup after each. A failed QVERIFY or QCOMPARE only returns from the slot it stands in, so
// cleanup still runs and the next test gets a new window. The agent, the SDK and stored
// preferences carry over from test to test.
class UiQtMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shared main thread is set before the SDK starts, so that startup code asking for it
        // finds the Qt one.
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        QCOMPARE(started, 0u);
        // Reading the current settings first leaves the other fields as they were. Three attempts
        // with 10 ms between them let a failing connection give up quickly.
        SIPCSettings settings = GIPCSettings::Get();
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        QCOMPARE(mAgent.Start(), 0u);
        // The canned login reply is registered here, before any init creates a
        // CoreAgentController, so a query made during its creation already finds an answer.
        GKVTree state;
        state.SetValueForKey(GValue(1), GFontServerConstants::GetOptionsKeyString_loginState());
        state.SetValueForKey(GValue(0u), "TModuleErrorCode");
        mAgent.ReplyWithData(GFontServerConstants::GetMessageActionString_getLoginState(), state);
    }

    void init()
    {
        // The recorder is installed before the controller exists, so an alert raised while the
        // controller is being built is recorded as well.
        mAlerts = std::make_shared<RecordingAlerts>();
        GAlertPresenter::Install(mAlerts);
        // User defaults outlive a single test. Without this, a panel state stored by one test
        // could decide how the next one starts.
        GUserDefaults::Standard().Remove(MainWindowController::kPreviewConfigButtonKey);
        mController = MainWindowController::createSharedInstance(CoreAgentController::create());
        QVERIFY(mController && mController->coreAgentController());
        mFonts = std::make_shared<CountingFontPane>();
        mLibraries = std::make_shared<AnsweringLibraryPane>();
        mController->setFontPane(mFonts);
        mController->setLibraryPane(mLibraries);
        mController->setSmartSetPane(std::make_shared<NoSmartSets>());
        mController->setPreviewConfig(std::make_shared<ModeConfig>());
        mWindow = std::make_unique<MainWindow>(mController);
        // mWindow owns the window, so the pointer handed to the controller has a deleter that does
        // nothing. With the normal deleter the window would be deleted twice.
        mController->setView(std::shared_ptr<IMainWindowView>(mWindow.get(), [](IMainWindowView*) {}));
        mWindow->resize(1100, 700);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        // Comes last, when the panes, the preview settings and the view are all in place for the
        // controller to connect.
        mController->awakeFromNib();
    }

    // Takes things down in the reverse sense of init. The recorder stays installed until the end,
    // so alerts raised during teardown still go to it.
    void cleanup()
    {
        // This has to run while the window is alive: the controller's view pointer does not own it
        // and would dangle after mWindow.reset().
        MainWindowController::prepareSharedInstanceToBeDeallocated();
        mWindow.reset();
        mController.reset();
        OperationQueue::prepareToBeDeallocated();
        GAlertPresenter::Install(nullptr);
    }

    // Undoes initTestCase. The main thread object is torn down before the shared pointer to it is
    // cleared.
    void cleanupTestCase()
    {
        mAgent.Stop();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    void assemblyRunsOnceAndTwoTeardownsOne()
    {
        // init has already made this call once, so this is the second one and must not register
        // anything again.
        mController->awakeFromNib();
        // Observers registered twice would repost twice.
        int reposts = 0;
        // Only the address of token matters: it identifies the observer when it is removed.
        int token = 0;
        GNotificationCenter::Default().AddObserver(&token, "Notification_KeywordAttributeListChanged", nullptr,
                                                   [&](const GNotification& n)
                                                   {
                                                       // The observer also hears the original post, whose
                                                       // sender is the agent controller. Leaving that one
                                                       // out counts the reposts alone.
                                                       if (n.sender != mController->coreAgentController().get())
                                                           ++reposts;
                                                   });
        GNotification change;
        change.name = "Notification_KeywordAttributeListChanged";
        change.sender = mController->coreAgentController().get();
        GNotificationCenter::Default().Post(change);
        QTRY_COMPARE(reposts, 1);
        // QTRY_COMPARE is content as soon as the first repost arrives. The extra 50 ms give a
        // second one time to come in before the count is compared again.
        QTest::qWait(50);
        QCOMPARE(reposts, 1);
        // The observer refers to the local counter, so it has to be removed before this function
        // returns.
        GNotificationCenter::Default().RemoveObserver(&token);

        // The panes must hear of the teardown once, however often the controller is told, so both
        // counters stay at 1 after two calls.
        mController->prepareToBeDeallocated();
        mController->prepareToBeDeallocated();
        QCOMPARE(mFonts->teardowns, 1);
        QCOMPARE(mLibraries->teardowns, 1);
        QVERIFY(!mWindow->isVisible());
    }

    // Checks the size first, then that the segments work: the second one collapses the font list
    // and the first one brings it back.
    void theViewControlFitsItsLabelsAndIs25PointsHigh()
    {
        QWidget* control = mWindow->toolbar()->viewControlWidget();
        QCOMPARE(control->height(), MainWindowToolbar::kViewControlHeight);
        // Equal minimum and maximum sizes mean a fixed size, so a layout can neither stretch nor
        // squeeze the control.
        QCOMPARE(control->minimumSize(), control->maximumSize());
        for (QAbstractButton* button : mWindow->toolbar()->viewToolbarItemSegmentedControl()->buttons())
        {
            QCOMPARE(button->height(), MainWindowToolbar::kViewControlHeight);
            QVERIFY(button->width() >= button->sizeHint().width());
        }
        // The segments are exclusive and drive the panes.
        QTest::mouseClick(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(1), Qt::LeftButton);
        QTRY_VERIFY(mWindow->fontSplitView()->isFontListCollapsed());
        QVERIFY(!mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(0)->isChecked());
        QTest::mouseClick(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(0), Qt::LeftButton);
        QTRY_VERIFY(!mWindow->fontSplitView()->isFontListCollapsed());
    }

    // Opens the panel with Shift held and closes it without: 1500 ms against 250 ms. The animation
    // is read right after each click, before the event loop turns again, because panelAnimation()
    // is null once it has ended.
    void shiftStretchesThePanelAnimation()
    {
        QToolButton* button = mWindow->previewConfigButton();
        QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(mWindow->panelAnimation() != nullptr);
        QCOMPARE(mWindow->panelAnimation()->duration(), 1500);
        // The next click has to wait for the null pointer, so that the animation found after it is
        // a new one and not the rest of this one.
        QTRY_VERIFY(mWindow->panelAnimation() == nullptr);
        QVERIFY(mController->showingPreviewConfigPanel());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(mWindow->panelAnimation() != nullptr);
        QCOMPARE(mWindow->panelAnimation()->duration(), 250);
        QTRY_VERIFY(mWindow->panelAnimation() == nullptr);
        QVERIFY(!mController->showingPreviewConfigPanel());
        // The closed panel has to be really hidden; the controller's flag alone would not show
        // that.
        QVERIFY(!mWindow->previewConfigPanel()->isVisible());
    }

    void thePanelButtonPressedInASplitterDragActsAtRelease()
    {
        // QSplitter keeps handle 0 hidden, so handle 1, between the first two widgets, is the
        // first one that can be dragged.
        QSplitterHandle* handle = mWindow->fontSplitView()->handle(1);
        QVERIFY(handle != nullptr);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
        QVERIFY(mController->isAnimatingOrDraggingViews());
        // The controller is called directly, because the mouse is still held down on the splitter
        // handle and cannot click the button.
        mController->respondToShowHidePreviewConfigButton(mWindow->previewConfigButton());
        // Gives a request that acts too early 60 ms to show itself; the panel must still be closed
        // after that.
        QTest::qWait(60);
        QVERIFY(!mController->showingPreviewConfigPanel());
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
        QTRY_VERIFY(mController->showingPreviewConfigPanel());
    }

    // Follows the collapsing, collapsed and animating flags through one round trip of the preview
    // pane. Checks without QTRY look at the moment right after a call, those with QTRY at the end
    // of the animation.
    void collapsingAndExpandingThePreviewPane()
    {
        MainWindowFontSplitView* split = mWindow->fontSplitView();
        split->collapsePreviewPane();
        QVERIFY(split->isPreviewPaneCollapsing());
        QVERIFY(!split->isFontListCollapsing());
        QVERIFY(mController->isAnimatingOrDraggingViews());
        QTRY_VERIFY(split->isPreviewPaneCollapsed());
        QVERIFY(!split->isPreviewPaneCollapsing());
        QVERIFY(!split->isAnimatingViews());
        // The view control shows the list only.
        QTRY_VERIFY(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(2)->isChecked());
        split->expandPreviewPane();
        // The pane stops counting as collapsed as soon as expanding starts, whereas in the other
        // direction it counts as collapsed only after a wait.
        QVERIFY(!split->isPreviewPaneCollapsed());
        QTRY_VERIFY(!split->isAnimatingViews());
        // The font list must have kept a usable width of at least 100 pixels after the preview
        // pane came back beside it.
        QVERIFY(split->paneSize(0) >= 100);
        QVERIFY(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(0)->isChecked());
        // Collapsing without animation hides at once.
        split->collapseFontListWithoutAnimation();
        QVERIFY(split->isFontListCollapsed());
        QVERIFY(!split->isAnimatingViews());
    }

    // Focus on an empty field counts as one use, focus on a field with text as none. Starting from
    // n, the first click gives n + 1; after "Gar" is typed, leaving and clicking again still gives
    // n + 1.
    void focusOnTheEmptySearchFieldCountsAQuickSearch()
    {
        auto uses = []
        {
            unsigned int value = 0;
            (void)GOrchidraPreferences::GetSharedInstance().GetPrefsValueForKey<unsigned int>(
                GOrchidraPreferences::kNumQuickSearchUses, value, 0u);
            return value;
        };
        // The count is handed on: read once what was handed on before has run.
        auto settled = [&]
        {
            // The flag is shared with the callback instead of captured by reference, because the
            // callback may still run after the 10 second wait has given up and this lambda has
            // returned.
            auto ran = std::make_shared<bool>(false);
            mController->coreAgentController()->afterHandedOnCommands([ran] { *ran = true; });
            return QTest::qWaitFor([ran] { return *ran; }, 10000);
        };
        QLineEdit* field = mWindow->toolbar()->searchField();
        mWindow->activateWindow();
        // A widget receives keyboard focus only in an active window, so the clicks below would
        // have no effect on focus without this.
        QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
        const unsigned int before = uses();
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(settled());
        QCOMPARE(uses(), before + 1);
        QTest::keyClicks(field, "Gar");
        // The field has to lose focus first. A click into a field that already has it brings no
        // focus-in event, and the second count would prove nothing.
        field->clearFocus();
        QTRY_VERIFY(!field->hasFocus());
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(settled());
        QCOMPARE(uses(), before + 1);
        QCOMPARE(mController->quickSearchStringValue().value_or(""), std::string("Gar"));
    }

    // Sends a report with one row and, while it is open, one with two rows. The row count tells
    // which of them the sheet is showing.
    void twoProblemReportsShowInTurn()
    {
        ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
        const auto problems = mController->problemFontsWindowController();
        problems->runProblemFontsSheetWithContextInfo(Report({{"Corrupt", "/f/a.ttf"}}));
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->tableView()->rowCount(), 1);
        QVERIFY(sheet->addButton()->isVisible());
        problems->runProblemFontsSheetWithContextInfo(Report({{"Corrupt", "/f/b.ttf"}, {"Corrupt", "/f/c.ttf"}}));
        // Still 1 row: the second report waits in the queue and must not replace the one on
        // screen.
        QCOMPARE(sheet->tableView()->rowCount(), 1);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // The answer is checked without waiting, so the click has to deliver it to the library
        // pane before it returns.
        QCOMPARE(mLibraries->answers.size(), size_t(1));
        QCOMPARE(mLibraries->answers[0], ProblemFontsWindowController::kAddInPlaceReturnCode);
        // The same sheet object is used for the queued report, now with 2 rows.
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->tableView()->rowCount(), 2);
        QTest::mouseClick(sheet->doNotAddButton(), Qt::LeftButton);
        QCOMPARE(mLibraries->answers.size(), size_t(2));
        QCOMPARE(mLibraries->answers[1], ProblemFontsWindowController::kStopReturnCode);
        QVERIFY(!sheet->isVisible());
    }

    void aReportArrivingUnderAnErrorDialogWaitsForIt()
    {
        ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
        const auto problems = mController->problemFontsWindowController();
        bool errorAnswered = false;
        SAlert alert;
        alert.messageText = "Server unavailable";
        // The real presenter is used directly to get a true QMessageBox on the window. The
        // recorder has no part in this and its list does not grow.
        GQtAlertPresenter().BeginSheet(alert, mWindow.get(), [&](int) { errorAnswered = true; });
        QTRY_VERIFY(mWindow->findChild<QMessageBox*>() != nullptr);
        problems->runProblemFontsSheetWithContextInfo(Report({{"Corrupt", "/f/d.ttf"}}));
        // Time for the report to appear wrongly. It must instead be found in the queue, with a
        // count of 1.
        QTest::qWait(50);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(problems->queuedReportCount(), size_t(1));
        mWindow->findChild<QMessageBox*>()->accept();
        QTRY_VERIFY(errorAnswered);
        QTRY_VERIFY(sheet->isVisible());
        // Answers the sheet so that none is left open when cleanup tears the window down.
        QTest::mouseClick(sheet->doNotAddButton(), Qt::LeftButton);
    }

    void aDoubleClickRevealsTheFileThroughTheFileManager()
    {
        // main leaves the address empty when no daemon could be started, and there is then no bus
        // to answer on.
        if (mBusAddress.isEmpty())
            QSKIP("no private dbus-daemon");
        QDBusConnection standIn = QDBusConnection::connectToBus(mBusAddress, "standin");
        QVERIFY(standIn.isConnected());
        FileManagerStandIn manager;
        // The object is registered before the service name, so whoever sees the name finds the
        // object already there.
        QVERIFY(standIn.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(standIn.registerService("org.freedesktop.FileManager1"));

        ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
        mController->problemFontsWindowController()->runProblemFontsSheetWithContextInfo(
            Report({{"Corrupt", "/f/shown.ttf"}}));
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTableWidget* table = sheet->tableView();
        // visualItemRect gives viewport coordinates, which is why the clicks go to the viewport
        // and not to the table itself.
        const QRect cell = table->visualItemRect(table->item(0, 0));
        QSignalSpy clicks(table, &QTableWidget::cellDoubleClicked);
        // A double click is a press, a release, then the double press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Separates the two ways to fail: a count of 0 means the double click was not recognised,
        // while a failure on the next line means the call did not arrive.
        QCOMPARE(clicks.count(), 1);
        // The path "/f/shown.ttf" arrives as a file URI with three slashes. It is awaited because
        // the message comes in through the event loop.
        QTRY_COMPARE(manager.shown, QStringList{"file:///f/shown.ttf"});
        QTest::mouseClick(sheet->doNotAddButton(), Qt::LeftButton);
        standIn.unregisterService("org.freedesktop.FileManager1");
        QDBusConnection::disconnectFromBus("standin");
    }

    void copyingTwoCantActivateRows()
    {
        const std::map<TUInt32, std::string> names = {{1, "Garamond Regular"}, {2, "Garamond Bold"}};
        auto rows = std::make_shared<CantActivateFontsController>(
            [&](TUInt32 id)
            {
                const auto it = names.find(id);
                return it == names.end() ? std::string() : it->second;
            });
        // Two lists with one and two IDs make three rows in the order 1, 2, 99. The lookup does
        // not know 99, so the third row exists but has an empty name.
        rows->setConflicts({1}, {2, 99});
        CantActivateFontsWindow window(rows);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget* table = window.fontTableView();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(2, 0)->text(), QString());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(0, 0)).center());
        // Control adds the second row to the selection; a plain click would replace the first.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          table->visualItemRect(table->item(1, 0)).center());
        window.copy();
        // Each name is followed by a carriage return, the last one included, and the unselected
        // third row adds nothing.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Garamond Regular\rGaramond Bold\r"));
        window.accept();
    }

    void fiveHundredRowsPrintToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("previews.pdf");
        QPrinter* printer = mWindow->printView()->printer();
        // Format and file name are set before printing starts, so accepting the dialog below
        // writes a file and needs no real printer.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        const auto print = mController->previewPrinter();
        // The largest count that is still accepted; one row more gives the alert in
        // fiveHundredAndOneRowsGiveTheAlert.
        print->setSource(std::make_shared<RowsSource>(PreviewPrinter::kMaxPrintedFonts, false));
        print->print();
        QVERIFY(mWindow->printView()->preparingSheet()->isVisible());
        // Two fonts never requested: two more attempts before the dialog.
        QTest::qWait(50);
        QVERIFY(mWindow->findChild<QPrintDialog*>() == nullptr);
        QPrintDialog* dialog = nullptr;
        // The assignment inside the macro keeps the pointer from the last attempt, so the dialog
        // need not be looked up again.
        QTRY_VERIFY((dialog = mWindow->findChild<QPrintDialog*>()) != nullptr);
        QVERIFY(!mWindow->printView()->preparingSheet()->isVisible());
        dialog->accept();
        QTRY_VERIFY(!print->printingInProgress());
        // QFile::size is 0 for a file that does not exist, so this fails for a missing file as
        // well as for an almost empty one.
        QVERIFY(QFile(pdf).size() > 1000);
        QCOMPARE(mWindow->printView()->maxRowHeight(), PreviewPrinter::kUnlimitedRowHeight);
    }

    // On the application's printer the preview keeps its page choice and
    // puts its own margins back after another print path set others.
    void thePreviewPrintsOnTheSharedPrinterWithItsMargins()
    {
        QWidget window;
        PreviewPrintView view(&window, [] {});
        QPrinter shared(QPrinter::HighResolution);
        shared.setPageSize(QPageSize(QPageSize::A5));
        shared.setPageOrientation(QPageLayout::Landscape);
        view.usePrinter(shared);
        QCOMPARE(view.printer(), &shared);
        // Plays the other print path: it sets the margins to zero after usePrinter, and the page
        // sizes below must still come out with the preview's own margins.
        shared.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
        // QPageSize gives the upright size, about 420 by 595 points for A5. In landscape the long
        // side is the width, so the width is 595 less the left and right margins.
        QCOMPARE(view.pageWidth(), a5.height() - PreviewPrinter::kLeftMargin - PreviewPrinter::kRightMargin);
        QCOMPARE(view.pageHeight(), a5.width() - PreviewPrinter::kTopMargin - PreviewPrinter::kBottomMargin);
        QCOMPARE(shared.pageLayout().orientation(), QPageLayout::Landscape);
    }

    void fiveHundredAndOneRowsGiveTheAlert()
    {
        // Gives one format with a place for the number and returns every other key unchanged, so
        // the expected text does not depend on installed translations.
        class Texts : public ILocalizedStrings
        {
        public:
            std::string Lookup(const std::string&, const std::string& key) const override
            {
                return key == "TooManyFontsToPrintFormat" ? "At most %1 fonts print at a time." : key;
            }
        };
        GLocalizedStrings::Install(std::make_shared<Texts>());
        const auto print = mController->previewPrinter();
        print->setSource(std::make_shared<RowsSource>(PreviewPrinter::kMaxPrintedFonts + 1, false));
        // The count is taken relative to what was recorded before, so alerts from building the
        // window do not matter.
        const size_t before = mAlerts->shown.size();
        print->print();
        QCOMPARE(mAlerts->shown.size(), before + 1);
        QCOMPARE(QString::fromStdString(mAlerts->shown.back().messageText),
                 QString("At most 500 fonts print at a time."));
        // The strings are global, so they are taken out again here and later tests do not read
        // them.
        GLocalizedStrings::Install(nullptr);
        QVERIFY(!print->printingInProgress());
        QVERIFY(!mWindow->printView()->preparingSheet()->isVisible());
    }

    void cancelEndsAStuckPreparingSheet()
    {
        const auto print = mController->previewPrinter();
        // The first two of the three rows become pending and stay so, which keeps the preparing
        // sheet waiting until it is cancelled.
        print->setSource(std::make_shared<RowsSource>(3, true));
        print->print();
        QDialog* sheet = mWindow->printView()->preparingSheet();
        QVERIFY(sheet->isVisible());
        QTest::qWait(350);
        QVERIFY(sheet->isVisible());
        // The object name belongs to the button box, not to the button, so the button is then
        // asked for by its standard role.
        auto* cancel = sheet->findChild<QDialogButtonBox*>("cancelPrintingButton")->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QVERIFY(!print->printingInProgress());
        // An attempt still scheduled at the moment of cancelling could open the print dialog
        // afterwards; 150 ms give it the chance to show up.
        QTest::qWait(150);
        QVERIFY(mWindow->findChild<QPrintDialog*>() == nullptr);
    }

    void escapeInARowEditorPutsTheOldNameBack()
    {
        // Counts how often editing began and keeps the text the field had when editing ended.
        class Delegate : public ITableViewTextFieldDelegate
        {
        public:
            void textFieldBecameActive(TableViewTextField*) override { ++active; }
            void textFieldBecameInactive(TableViewTextField* field) override { seen = field->text(); }
            int active = 0;
            QString seen;
        };
        QWidget host;
        auto* field = new TableViewTextField(&host);
        Delegate delegate;
        field->setDelegate(&delegate);
        field->setText("Library");
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Escape outside an edit is the normal key handling.
        field->clearFocus();
        QTRY_VERIFY(!field->editing());
        // The count is a baseline, because an edit may already have begun when the window was
        // shown.
        const int activations = delegate.active;
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->editing());
        field->setFocus();
        QTRY_VERIFY(field->editing());
        QCOMPARE(delegate.active, activations + 1);
        // With everything selected, the typed text replaces "Library" instead of being added to
        // it.
        field->selectAll();
        QTest::keyClicks(field, "Renamed");
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString("Library"));
        QVERIFY(!field->editing());
        // The delegate must see the restored name when the edit ends. With "Renamed" here, a
        // cancelled edit would look like a real change.
        QTRY_COMPARE(delegate.seen, QString("Library"));
        // The event is sent by hand, so the check needs neither a resting pointer nor the usual
        // delay.
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(field, &tip);
        QTRY_COMPARE(QToolTip::text(), QString("Library"));
    }

    void theSelectionBoxFollowsTheWebPage()
    {
        QWidget web;
        web.resize(400, 300);
        auto* box = new SelectionBoxView(&web);
        QRect page(10, 20, 200, 100);
        // The lambda reads page by reference, so assigning to the variable below is all it takes
        // to move the page.
        box->setController([&] { return page; }, nullptr);
        web.show();
        QVERIFY(QTest::qWaitForWindowExposed(&web));
        // Nothing tells the box that the page has moved; it has to notice by its own checking,
        // within 200 ms.
        QTRY_COMPARE_WITH_TIMEOUT(box->geometry(), page, 200);
        page = QRect(30, 40, 250, 120);
        QTRY_COMPARE_WITH_TIMEOUT(box->geometry(), page, 200);
        // Without an inner page it stays.
        page = QRect();
        QTest::qWait(50);
        QCOMPARE(box->geometry(), QRect(30, 40, 250, 120));
        box->stopChecking();
        QVERIFY(!box->isChecking());
    }

    // Rows hand their picture names over in short-lived strings: a buffer
    // naming another picture later gets that picture, not the first one.
    void aPictureNameInAReusedBufferGetsItsOwnPicture()
    {
        char name[32];
        std::strcpy(name, "ActivationPerm");
        const QImage permanent = GQtActivationImages::pixmap(name).toImage();
        // The address stays the same and only the text changes. A cache keyed by the pointer would
        // return the first picture again.
        std::strcpy(name, "FontMissing");
        const QImage missing = GQtActivationImages::pixmap(name).toImage();
        QVERIFY(!permanent.isNull());
        QVERIFY(!missing.isNull());
        QVERIFY(permanent != missing);
        // The other way round: the same name at a different address has to give the same picture.
        QCOMPARE(GQtActivationImages::pixmap("FontMissing").toImage(), missing);
    }

    // Without installed pictures the library list's rows still show what
    // they are: libraries, sets, smart sets and locked smart sets differ.
    void libraryAndSetRowsHavePicturesOfTheirOwn()
    {
        const char* const names[] = {"SetPaneLibraryPersonal", "SetPaneGoogleWebFonts", "SetPaneSet", "SetPaneSetSmart",
                                     "LockedSmartSet"};
        std::vector<QImage> pictures;
        for (const char* name : names)
        {
            pictures.push_back(GQtActivationImages::pixmap(name).toImage());
            QVERIFY2(!pictures.back().isNull(), name);
            // Compares the newest picture with those before it, which makes 10 pairs for the 5
            // names. Writing i + 1 < size leaves the newest itself out, so the first picture has
            // nothing to be compared with.
            for (size_t i = 0; i + 1 < pictures.size(); ++i)
                QVERIFY2(pictures[i] != pictures.back(), name);
        }
    }

    // A drag of fonts shows a picture of fonts, not a grey square.
    void theFontsDragHasAPictureOfItsOwn()
    {
        const QImage drag = GQtActivationImages::pixmap("DragFonts").toImage();
        QVERIFY(!drag.isNull());
        // Collects the distinct pixel values; a single flat colour would leave one entry, and more
        // than three are required.
        QSet<QRgb> colours;
        for (int y = 0; y < drag.height(); ++y)
            for (int x = 0; x < drag.width(); ++x)
                colours.insert(drag.pixel(x, y));
        QVERIFY2(colours.size() > 3, "one flat colour");
        // Its corner is see-through: a picture, not a filled square.
        QCOMPARE(drag.pixelColor(0, 0).alpha(), 0);
    }

public:
    // Public because main fills it in before the tests run. Empty means there is no private bus.
    QString mBusAddress;

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    GFakeAgent mAgent;
    std::shared_ptr<RecordingAlerts> mAlerts;
    std::shared_ptr<MainWindowController> mController;
    std::shared_ptr<CountingFontPane> mFonts;
    std::shared_ptr<AnsweringLibraryPane> mLibraries;
    // The only owner of the window; the controller's pointer to it does not keep it alive.
    std::unique_ptr<MainWindow> mWindow;
};

int main(int argc, char** argv)
{
    // Comes first, before Qt or the SDK gets a chance to look up the user's own folders.
    FmTestSandboxInstall();
    // Qt reads this variable while QApplication is being constructed, so it has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A session bus of the test's own, so the reveal never reaches the
    // user's file manager.
    QProcess bus;
    QString address;
    if (QFile::exists("/usr/bin/dbus-daemon"))
    {
        // With --nofork the daemon stays a direct child of this process, so terminate reaches it
        // at the end. The address is printed on standard output, from where it is read below.
        bus.start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
            address = QString::fromUtf8(bus.readLine()).trimmed();
    }
    // Without a daemon the variable gets a path that leads nowhere instead of being left alone,
    // since D-Bus would otherwise use the address of the user's session.
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-test-bus");
    int failed = 0;
    {
        // The inner block destroys the test object and QApplication before the daemon is stopped,
        // so they do not lose their bus while still in use.
        QApplication application(argc, argv);
        UiQtMainWindowTest test;
        test.mBusAddress = address;
        failed = QTest::qExec(&test, argc, argv);
    }
    if (bus.state() != QProcess::NotRunning)
    {
        bus.terminate();
        bus.waitForFinished(3000);
    }
    return failed;
}

#include "UiQtMainWindowTest.moc"
