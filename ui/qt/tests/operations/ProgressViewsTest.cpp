// The one-line progress and the activity window under Qt Test on the
// offscreen platform, following the real operation queue: which operation
// the line shows, its fade, the stop button's shift, when a new line
// pushes in, the activity rows, their stop buttons and the rows out of
// view.
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "ActivityWindowController.h"
#include "GNotificationCenter.h"
#include "GQtMainThread.h"
#include "OneLineProgressView.h"
#include "OperationQueue.h"

namespace
{
// Drives hand-fed operations through the shared OperationQueue and reads back what a
// OneLineProgressView and the shared ActivityWindowController make of them. The tests wait for an
// effect only where it depends on time or on a window being shown; other results are compared on
// the line after the call. init() gives each test a new view and controller, while the queue, the
// activity window and the main-thread object serve the whole run. A test must therefore leave the
// queue empty, and cleanup() finishes whatever is left over. RunProgressViewsTests() is the way in
// for the program's main().
class TestOperation : public Operation
{
public:
    explicit TestOperation(bool stoppable = true) : mStoppable(stoppable) {}
    bool shouldBeAllowedToStop() const override { return mStoppable; }
    // Only counts the request and does not finish the operation, so its row stays in the activity
    // window and can be clicked again.
    void stopOperation() override { ++stops; }
    void Update(const std::string& title, const std::string& message, TUInt32 current = 1, TUInt32 maximum = 4)
    {
        setTitleString(title);
        setMessageString(message);
        setInitialValue(0);
        setCurrentValue(current);
        setMaximumValue(maximum);
        setIsIndeterminate(false);
        // Sent after the setters, so an observer that reads the operation on this notification
        // finds the whole update.
        PostOwnNotification(kNotification_OperationValuesUpdated);
    }
    // The tests count on this taking the operation out of the queue before it returns.
    void Finish() { taskFinished(nullptr); }
    int stops = 0;

private:
    const bool mStoppable;
};

// The numbers start at -1, so one that was never set can be told from one set to 0.
class RecordingIndicator : public IProgressIndicatorView
{
public:
    void setMinIntValue(int value) override { minimum = value; }
    void setMaxIntValue(int value) override { maximum = value; }
    void setIntValue(int value) override { current = value; }
    void setIsIndeterminate(bool value) override { indeterminate = value; }
    int minimum = -1;
    int maximum = -1;
    int current = -1;
    bool indeterminate = false;
};

// The operation is both queued and handed back, so the test can go on updating and finishing it.
// The order of these calls matters: the line follows the operation added last.
std::shared_ptr<TestOperation> Queued(bool stoppable = true)
{
    auto operation = std::make_shared<TestOperation>(stoppable);
    OperationQueue::sharedInstance()->addOperation(operation);
    return operation;
}

// Gives an empty string when there is no line, so a test that must tell a missing line from an
// empty one asks textLine() itself.
QString LineText(const OneLineProgressView& view)
{
    return view.textLine() ? view.textLine()->text() : QString();
}
}  // namespace

class ProgressViewsTest : public QObject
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
        // The window and the queue go while the main-thread object is still at work; the shared
        // pointer to it is cleared last.
        ActivityWindowController::prepareToBeDeallocated();
        OperationQueue::prepareToBeDeallocated();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    void init()
    {
        mView = std::make_unique<OneLineProgressView>();
        mView->resize(300, 20);
        mController = std::make_unique<OneLineProgressController>(mView.get(), &mIndicator);
        // Comes after the controller has its view and indicator, and before a test queues its
        // first operation.
        mController->awakeFromNib();
    }
    void cleanup()
    {
        // The controller was given the view's raw pointer, so it goes first.
        mController.reset();
        mView.reset();
        // Loops over a copy, because finishing an operation removes it from the queue's own array.
        // This also clears up after a test that stopped at a failed check.
        for (const TOperationPtr& operation :
             std::vector<TOperationPtr>(OperationQueue::sharedInstance()->operationArray()))
            operation->taskFinished(nullptr);
    }

    void theLineShowsTheLastAddedThenTheOtherThenFadesHalfASecondLater()
    {
        auto first = Queued();
        auto second = Queued();
        QCOMPARE(mController->currentOperation(), TOperationPtr(second));
        first->Update("Adding", "one");
        // The first operation is not the current one, so its update shows nothing yet.
        QVERIFY(LineText(*mView).isEmpty());
        second->Update("Exporting", "two");
        QCOMPARE(LineText(*mView), QString("Exporting: two"));
        QCOMPARE(mView->textContainer()->toolTip(), QString("Exporting: two"));
        QCOMPARE(mView->targetOpacity(), 1.0);

        // The line falls back to the first operation and shows the texts it was given earlier,
        // with no new update from it.
        second->Finish();
        QCOMPARE(mController->currentOperation(), TOperationPtr(first));
        QCOMPARE(LineText(*mView), QString("Adding: one"));

        QElapsedTimer clock;
        first->Finish();
        // Started after Finish(), which has already set the delay going, so the clock may read a
        // little under 500 ms. Hence the bound of 450 below.
        clock.start();
        QVERIFY(!mController->currentOperation());
        // The target stays at 1.0 during the delay; only the wait on the next line sees it drop.
        QCOMPARE(mView->targetOpacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(mView->targetOpacity(), 0.0, 5000);
        QVERIFY(clock.elapsed() >= 450);
        QVERIFY(mView->textContainer()->toolTip().isEmpty());
    }

    void anOperationArrivingWithinTheHalfSecondKeepsTheLine()
    {
        Queued()->Finish();
        auto next = Queued();
        // 700 ms is well past the half second, so a fade still pending from the first operation
        // would have set the target to 0.0 by now.
        QTest::qWait(700);
        QCOMPARE(mView->targetOpacity(), 1.0);
        next->Finish();
    }

    void aNonStoppableOperationShiftsTheTextLeftByTheButtonsWidth()
    {
        // Taken with no operation queued: this is the resting place the text must return to at the
        // end.
        const int x = mView->textContainer()->x();
        const int width = mView->stopButtonWidth();
        QVERIFY(width > 0);
        auto fixed = Queued(false);
        // Asks isHidden() and not isVisible(), since the view itself is never shown here and its
        // children would count as invisible in either case.
        QVERIFY(mView->stopButton()->isHidden());
        QCOMPARE(mView->textContainer()->x(), x - width);
        // The newest operation becomes the current one, so the button and the text's place follow
        // it although the fixed one is still queued.
        auto stoppable = Queued(true);
        QVERIFY(!mView->stopButton()->isHidden());
        QCOMPARE(mView->textContainer()->x(), x);
        // Back to the fixed one: left again; then back when it leaves.
        stoppable->Finish();
        QCOMPARE(mView->textContainer()->x(), x - width);
        fixed->Finish();
        QCOMPARE(mView->textContainer()->x(), x);
    }

    void aNewLinePushesInUnlessElevenLeadingCharactersStayTheSame_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("same title, a longer message") << "Activating: Face 1"
                                                      << "Activating: Face 12" << false;
        // Ten letters and the colon make eleven equal characters, just enough for the text to
        // change in place. The next row has nine letters and the colon, ten in all, and is pushed.
        QTest::newRow("exactly eleven shared") << "Abcdefghij:x"
                                               << "Abcdefghij:y" << false;
        QTest::newRow("ten shared") << "Abcdefghi:x"
                                    << "Abcdefghi:y" << true;
        QTest::newRow("another title") << "Activating: Face 1"
                                       << "Exporting: Face 1" << true;
    }
    void aNewLinePushesInUnlessElevenLeadingCharactersStayTheSame()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, pushed);
        auto operation = Queued();
        // With an empty message the line is the title alone, without a separator, so the row's
        // text can be compared as it stands.
        operation->Update(before.toStdString(), "");
        // The first line has none before it to push out.
        QVERIFY(!mView->lastLineWasPushed());
        operation->Update(after.toStdString(), "");
        QCOMPARE(mView->lastLineWasPushed(), pushed);
        QCOMPARE(LineText(*mView), after);
        operation->Finish();
    }

    void emptyTextsShowNoLineButMoveTheIndicator()
    {
        auto operation = Queued();
        // 3 and 9 differ from Update()'s defaults of 1 and 4, and from the indicator's starting
        // -1.
        operation->Update("", "", 3, 9);
        // No label exists at all here, which LineText() could not tell from an empty one.
        QVERIFY(!mView->textLine());
        QVERIFY(!mController->progressText());
        QCOMPARE(mIndicator.maximum, 9);
        QCOMPARE(mIndicator.current, 3);
        operation->Finish();
    }

    void twoOperationsTwoRowsAndOneStopPerRow()
    {
        ActivityWindowController& window = ActivityWindowController::sharedInstance();
        window.resize(420, 300);
        window.show();
        // Lets the event loop run, so the window is up before rows are added.
        QTest::qWait(20);
        auto first = Queued();
        auto second = Queued();
        QCOMPARE(window.dataSource().numberOfRowsInTableView(), size_t(2));
        QCOMPARE(window.rowViewCount(), size_t(2));
        // Rows follow the order of adding, so row 1 belongs to the second operation. The cast
        // gives null if the row has no view.
        auto* row = dynamic_cast<ActivityRowWidget*>(window.existingViewForRow(1));
        QVERIFY(row);
        second->Update("Exporting", "Face 3");
        QCOMPARE(row->titleField()->text(), QString("Exporting"));
        row->stopButton()->click();
        // The second click on the same row view must not reach the operation: stops remains 1.
        row->stopButton()->click();
        QCOMPARE(second->stops, 1);
        QCOMPARE(first->stops, 0);
        // Row views are made anew, so the row is fetched again before use; its button works once
        // more and stops goes from 1 to 2.
        window.reloadData();
        row = dynamic_cast<ActivityRowWidget*>(window.existingViewForRow(1));
        QVERIFY(row);
        row->stopButton()->click();
        QCOMPARE(second->stops, 2);
        first->Finish();
        second->Finish();
        QCOMPARE(window.dataSource().numberOfRowsInTableView(), size_t(0));
        // The window is shared between tests, so it is hidden again for the next one.
        window.hide();
    }

    void anUpdateOfARowOutOfViewMakesNoView()
    {
        ActivityWindowController& window = ActivityWindowController::sharedInstance();
        // Room for two rows against the eight operations below, so the last ones are surely out of
        // view.
        window.resize(420, ActivityWindowController::kRowHeight * 2);
        window.show();
        QTest::qWait(20);
        std::vector<std::shared_ptr<TestOperation>> operations;
        for (int i = 0; i < 8; ++i)
            operations.push_back(Queued());
        // The count is remembered and not fixed in the test; it need only be above 0, below 8 and
        // unchanged by the update.
        const size_t views = window.rowViewCount();
        QVERIFY(views > 0);
        QVERIFY(views < operations.size());
        QVERIFY(!window.existingViewForRow(7));
        operations.back()->Update("Out of view", "no view");
        QVERIFY(!window.existingViewForRow(7));
        QCOMPARE(window.rowViewCount(), views);
        for (const auto& operation : operations)
            operation->Finish();
        window.hide();
    }

    void leavingTheMaximisedStateGivesBackTheFirstSize()
    {
        ActivityWindowController& window = ActivityWindowController::sharedInstance();
        // The proposed frame gives only its corner, (40, 50); its 900 by 700 is dropped for the
        // window's first size.
        const QRect frame = window.windowWillUseStandardFrame(QRect(40, 50, 900, 700));
        QCOMPARE(frame.topLeft(), QPoint(40, 50));
        QCOMPARE(frame.size(), window.nibGivenSize());
    }

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    // Not renewed by init(), so it keeps the numbers of an earlier test. Declared before the
    // controller that holds its address, and so destroyed after it.
    RecordingIndicator mIndicator;
    std::unique_ptr<OneLineProgressView> mView;
    std::unique_ptr<OneLineProgressController> mController;
};

// Needs a QApplication made by the caller, and returns qExec's result, 0 when all passed.
int RunProgressViewsTests(int argc, char** argv)
{
    ProgressViewsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProgressViewsTest.moc"
