// The progress dialog and the spinners under Qt Test on the offscreen
// platform: a dialog started by one worker thread, held in its modal loop,
// updated and ended by another; the window without Cancel; spinners in
// step and their one timer.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

#include "FmTestSandbox.h"
#include "GQtMainThread.h"
#include "ProgressDialog.h"
#include "SpinnerView.h"

// The progress views' tests, beside these in the one program.
int RunProgressViewsTests(int argc, char** argv);

// Runs ProgressDialog and SpinnerView with a real event loop and a GQtMainThread installed for the
// whole run. The dialog tests turn on who blocks whom: start() returns only once the dialog has
// ended, so the end must come from another thread or from a timer set beforehand. The spinner test
// checks that the shared timer runs just as long as a spinner is shown.
class UiQtOperationsTest : public QObject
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

    void aWorkerStaysInTheModalLoopUntilAnotherEndsIt()
    {
        const std::shared_ptr<ProgressDialogController> controller = ProgressDialog::MakeController();
        auto* dialog = static_cast<ProgressDialog*>(controller->view().get());
        // These flags are written by the worker threads and read from others, hence atomic.
        std::atomic<bool> startReturned{false};
        std::atomic<bool> endCalled{false};
        std::atomic<bool> returnedBeforeEnd{false};
        std::atomic<bool> shownToUpdater{false};
        std::thread starter(
            [&]
            {
                controller->start();
                // Stored before startReturned, so the main thread finds it settled once it sees
                // that start() has returned.
                returnedBeforeEnd = !endCalled.load();
                startReturned = true;
            });
        std::thread updater(
            [&]
            {
                // Waits until the dialog is up, asking the main thread.
                for (int i = 0; i < 500 && !shownToUpdater; ++i)
                {
                    bool visible = false;
                    (void)mMainThread->PerformAndWait([&] { visible = dialog->isVisible(); });
                    shownToUpdater = visible;
                    if (!visible)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                controller->setWindowTitle("Adding fonts");
                controller->setTitle("Adding DejaVu");
                controller->setMessage("DejaVuSans.ttf");
                // Set before end(), because start() may return in the other thread while end() is
                // still running; set afterwards, it could make a right return look too early.
                endCalled = true;
                controller->end();
            });
        // The main thread must keep handling events here, as the dialog and the updater's
        // questions run on it. Joining first would block them both.
        QTRY_VERIFY_WITH_TIMEOUT(startReturned.load(), 10000);
        starter.join();
        updater.join();
        QVERIFY(shownToUpdater.load());
        QVERIFY(!returnedBeforeEnd.load());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Adding fonts"));
        QCOMPARE(dialog->titleLabel()->text(), QString("Adding DejaVu"));
        QCOMPARE(dialog->messageLabel()->text(), QString("DejaVuSans.ttf"));
    }

    void withoutCancelTheWindowIsShorterByTheButton()
    {
        ProgressDialog full;
        ProgressDialog bare;
        bare.HideCancelButton();
        full.show();
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&full));
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        QVERIFY(!bare.cancelButton()->isVisible());
        // Compared with the button's size hint, so the test holds for whatever font and style are
        // in use.
        QCOMPARE(full.height() - bare.height(), full.cancelButton()->sizeHint().height());
        // Hidden while the window shows, the window is as short at once.
        ProgressDialog later;
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        later.HideCancelButton();
        QCOMPARE(later.height(), bare.height());
    }

    void theCancelButtonShowsCancellingAndAsksTheController()
    {
        const std::shared_ptr<ProgressDialogController> controller = ProgressDialog::MakeController();
        auto* dialog = static_cast<ProgressDialog*>(controller->view().get());
        // Set before start(), which blocks this thread; the timer then fires inside the dialog's
        // modal loop.
        QTimer::singleShot(50, dialog,
                           [&]
                           {
                               // Gives the message a text first, so that "Cancelling" is seen to
                               // replace it.
                               controller->setMessage("DejaVuSans.ttf");
                               QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                           });
        controller->start();
        // Without a delegate, Cancel ends the dialog.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->messageLabel()->text(), QString("Cancelling"));
    }

    void spinnersTurnInStepOnOneTimer()
    {
        QWidget window;
        auto* first = new SpinnerView(&window);
        auto* second = new SpinnerView(&window);
        second->move(20, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(SpinnerView::isTimerRunning());
        QCOMPARE(SpinnerView::registeredCount(), 2);
        // The frames move on, and the two never part.
        const int shown = first->frameIndex();
        // Shown spinners have a frame of 0 or above; the number is kept to see the animation move
        // on from it.
        QVERIFY(shown >= 0);
        QCOMPARE(first->frameIndex(), second->frameIndex());
        QTRY_VERIFY_WITH_TIMEOUT(first->frameIndex() != shown, 5000);
        QCOMPARE(first->frameIndex(), second->frameIndex());
        // One spinner still shown keeps the timer going; hiding the second takes the count from 1
        // to 0 and stops it.
        first->hide();
        QVERIFY(SpinnerView::isTimerRunning());
        second->hide();
        QVERIFY(!SpinnerView::isTimerRunning());
        QCOMPARE(SpinnerView::registeredCount(), 0);
        second->show();
        QVERIFY(SpinnerView::isTimerRunning());
        // Deleted while shown and with the first still hidden, so destruction alone must take it
        // off the timer. Qt also takes it out of its parent, so the window does not delete it
        // again.
        delete second;
        QVERIFY(!SpinnerView::isTimerRunning());
    }

private:
    std::shared_ptr<GQtMainThread> mMainThread;
};

// The one-line view's tests of the server operations (UiQtServerOperationsTest.cpp).
int RunServerOperationsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Must be set before the QApplication is made, which picks its platform while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtOperationsTest test;
    int failed = QTest::qExec(&test, argc, argv);
    // Each suite runs even if an earlier one failed. The results are joined bit by bit, so the
    // exit code is 0 only when all are 0, but it is no count: 1 and 1 give 1, not 2.
    failed |= RunProgressViewsTests(argc, argv);
    failed |= RunServerOperationsTests(argc, argv);
    return failed;
}

#include "UiQtOperationsTest.moc"
