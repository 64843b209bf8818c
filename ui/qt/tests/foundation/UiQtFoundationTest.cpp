// The Qt half of the GUI's foundation under Qt Test on the offscreen
// platform: alerts as message boxes, the main thread turned by the event
// loop (hand-overs and order inside a modal box's nested loop), and the
// texts from the English translation.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "FmTestSandbox.h"
#include "GQtAlertPresenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"

namespace
{
// Calls act with the open alert once one is shown, from the event loop.
void WhenAlertShows(const std::function<void(QMessageBox&)>& act)
{
    // Must be called before RunModal, which blocks its caller: the timer then fires inside the
    // box's nested event loop. The action is copied into the connection, since the caller's
    // temporary is gone by the time the timer fires.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, act]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (box == nullptr || !box->isVisible())
                             return;
                         // Stopped before the action runs, because the action may turn the event
                         // loop and a further tick would act on the box twice. The timer is
                         // deleted later, as this code still runs from its own signal.
                         poll->stop();
                         poll->deleteLater();
                         act(*box);
                     });
    poll->start(10);
}

QAbstractButton* Button(QMessageBox& box, int index)
{
    // Finds the button by the object name the presenter gives it; the index is the button's place
    // in the alert's list, from 0. Null when there is no such button.
    return box.findChild<QAbstractButton*>(QString("alertButton%1").arg(index));
}
}  // namespace

class UiQtFoundationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests share this main thread object and the installed English texts, so both are set
        // up before the first of them runs.
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        QVERIFY(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
    }

    void cleanupTestCase()
    {
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    void modalAlertShowsItsButtonsInOrderAndAnswersTheChosenOne()
    {
        SAlert alert;
        alert.style = SAlert::kStyle_Critical;
        alert.messageText = GLocalizedStrings::Get("WarnUserAgentRelaunchFailedTitleStandalone");
        alert.buttons = {GLocalizedStrings::Get("TryAgain"), GLocalizedStrings::Get("Quit")};
        // The action only records what it sees, and the checks follow once RunModal has returned.
        // A failed QCOMPARE inside the action would return from the lambda alone, before the click
        // that closes the box.
        QStringList texts;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                texts << Button(box, 0)->text() << Button(box, 1)->text();
                icon = box.icon();
                QTest::mouseClick(Button(box, 1), Qt::LeftButton);
            });
        GQtAlertPresenter presenter;
        QCOMPARE(presenter.RunModal(alert), 1);
        QCOMPARE(texts, QStringList({"Try Again", "Quit"}));
        QCOMPARE(icon, QMessageBox::Critical);

        // Escape answers with the last button.
        WhenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        // The last of two buttons has index 1.
        QCOMPARE(presenter.RunModal(alert), 1);
        // An alert without buttons gets "OK".
        SAlert bare;
        bare.messageText = "m";
        QString only;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                only = Button(box, 0)->text();
                QTest::mouseClick(Button(box, 0), Qt::LeftButton);
            });
        QCOMPARE(presenter.RunModal(bare), 0);
        QCOMPARE(only, QString("OK"));
    }

    // Escape and the close button choose the Cancel among acting buttons, or
    // the button the alert names; never an acting last button.
    void escapeChoosesTheCancelOrTheNamedButton()
    {
        // An escapeButton of -1 names no button, and expected is the index RunModal must return.
        // In the last case 5 lies outside the two buttons, so the answer falls back to the last
        // one, index 1.
        struct SCase
        {
            const char* name;
            std::vector<std::string> buttons;
            int escapeButton;
            bool closeInsteadOfEscape;
            int expected;
        };
        // Taken from the translation, so the button carries the same text a real alert's Cancel
        // would.
        const std::string cancel = GLocalizedStrings::Get("Cancel");
        const SCase cases[] = {
            {"cancel in the middle", {"&Restart", cancel, "&Learn More"}, -1, false, 1},
            {"cancel in the middle, closed", {"&Restart", cancel, "&Learn More"}, -1, true, 1},
            {"no cancel: the last", {"Install", "No"}, -1, false, 1},
            {"named first", {"Keep", "Discard", "Later"}, 0, false, 0},
            {"named out of range: the last", {"Keep", "Later"}, 5, false, 1},
        };
        GQtAlertPresenter presenter;
        for (const SCase& c : cases)
        {
            SAlert alert;
            alert.messageText = c.name;
            alert.buttons = c.buttons;
            alert.escapeButton = c.escapeButton;
            const bool close = c.closeInsteadOfEscape;
            WhenAlertShows(
                [close](QMessageBox& box)
                {
                    // Closing the window and pressing Escape are separate ways out of the box, and
                    // both must give the same answer.
                    if (close)
                        box.close();
                    else
                        QTest::keyClick(&box, Qt::Key_Escape);
                });
            QCOMPARE(presenter.RunModal(alert), c.expected);
        }
    }

    // An alert without a default button (the agent restart) must not act
    // on Return, even once its button box has been shown.
    void returnDoesNothingInAnAlertWithoutDefaultButton()
    {
        SAlert alert;
        alert.messageText = "restart?";
        alert.buttons = {"Restart", "Quit"};
        alert.noDefaultButton = true;
        // Both start at the value that fails the test, so an action that did not run cannot pass
        // for a good result.
        bool openAfterReturn = false;
        bool anyDefault = true;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                anyDefault = box.defaultButton() != nullptr;
                // Return and the keypad's Enter are separate keys to Qt, and both could trigger a
                // default button.
                QTest::keyClick(&box, Qt::Key_Return);
                QTest::keyClick(&box, Qt::Key_Enter);
                openAfterReturn = box.isVisible();
                QTest::mouseClick(Button(box, 1), Qt::LeftButton);
            });
        GQtAlertPresenter presenter;
        // The 1 comes from the mouse click; a key that had chosen the first button would have
        // given 0.
        QCOMPARE(presenter.RunModal(alert), 1);
        QVERIFY(openAfterReturn);
        QVERIFY(!anyDefault);

        // With a default button Return chooses the first.
        alert.noDefaultButton = false;
        WhenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QCOMPARE(presenter.RunModal(alert), 0);
    }

    // Qt Test calls the function with the _data suffix first and then runs the test once for each
    // row it adds. The modality is carried as an int and compared as one.
    void sheetBlocksItsWindowUnlessItOnlyTellsAndAnswersWhenClosed_data()
    {
        QTest::addColumn<bool>("leavesWindowWorking");
        QTest::addColumn<int>("modality");
        QTest::newRow("sheet") << false << int(Qt::WindowModal);
        // One that only tells leaves the window its input.
        QTest::newRow("telling sheet") << true << int(Qt::NonModal);
    }
    void sheetBlocksItsWindowUnlessItOnlyTellsAndAnswersWhenClosed()
    {
        QFETCH(bool, leavesWindowWorking);
        QFETCH(int, modality);
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SAlert alert;
        alert.messageText = "Sheet";
        alert.buttons = {"First", "Second"};
        alert.leavesWindowWorking = leavesWindowWorking;
        // No button has index -1, so it stands for a sheet not yet answered.
        int answer = -1;
        GQtAlertPresenter presenter;
        presenter.BeginSheet(alert, &window, [&](int chosen) { answer = chosen; });
        // BeginSheet returns while the sheet is open, so the box can be looked up among the
        // window's children by its object name.
        auto* box = window.findChild<QMessageBox*>("alert");
        QVERIFY(box != nullptr);
        QCOMPARE(int(box->windowModality()), modality);
        QCOMPARE(box->testAttribute(Qt::WA_ShowWithoutActivating), leavesWindowWorking);
        QTRY_VERIFY(box->isVisible());
        // Showing the sheet must not answer it.
        QCOMPARE(answer, -1);
        // Becomes null when the box is destroyed. After the click the plain pointer may dangle, so
        // the wait for the box's end uses this one.
        QPointer<QMessageBox> watched(box);
        QTest::mouseClick(Button(*box, 0), Qt::LeftButton);
        QTRY_COMPARE(answer, 0);
        QTRY_VERIFY(watched.isNull());
    }

    void aWorkersHandOverRunsWhileAModalBoxIsOpen()
    {
        // Atomic because the worker and the main thread both touch these flags.
        std::atomic<bool> handedOver{false};
        std::atomic<bool> boxOpenDuringHandOver{false};
        std::thread worker;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                // Started from inside the box's loop, so the main thread is already held in
                // RunModal when the hand-over comes. PerformAndWait can return to the worker only
                // if the nested loop runs the call.
                worker = std::thread(
                    [&]
                    {
                        const bool ran = mMainThread->PerformAndWait(
                            [&] { boxOpenDuringHandOver = QApplication::activeModalWidget() != nullptr; });
                        handedOver = ran;
                    });
                // The box owns the timer, so it goes with the box. It clicks only after the
                // hand-over is done; a click straight away could close the box before the call had
                // run.
                auto* wait = new QTimer(&box);
                QObject::connect(wait, &QTimer::timeout, &box,
                                 [&box, &handedOver]
                                 {
                                     if (handedOver.load())
                                         QTest::mouseClick(Button(box, 0), Qt::LeftButton);
                                 });
                wait->start(10);
            });
        SAlert alert;
        alert.messageText = "Modal";
        GQtAlertPresenter presenter;
        QCOMPARE(presenter.RunModal(alert), 0);
        // The worker set handedOver as its last step, so the join is short. It must come before
        // the thread object goes, since destroying a joinable thread ends the program.
        worker.join();
        QVERIFY(handedOver.load());
        QVERIFY(boxOpenDuringHandOver.load());
    }

    void callsBehindAModalBoxRunInOrderInsideItsLoop()
    {
        std::vector<std::string> order;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                auto* wait = new QTimer(&box);
                QObject::connect(wait, &QTimer::timeout, &box,
                                 [&box, &order]
                                 {
                                     // The three entries are "A opens", "B" and "C". The click
                                     // then lets RunModal return, and "A closed" becomes the
                                     // fourth. If B and C waited for A to finish, the count would
                                     // stay at 1 and the box would stay open.
                                     if (order.size() == 3)
                                         QTest::mouseClick(Button(box, 0), Qt::LeftButton);
                                 });
                wait->start(10);
            });
        // The list needs no lock: the worker only posts, and the posted calls and the timer run on
        // the main thread.
        std::thread worker(
            [&]
            {
                mMainThread->Post(
                    [&]
                    {
                        order.push_back("A opens");
                        SAlert alert;
                        alert.messageText = "Nested";
                        GQtAlertPresenter presenter;
                        presenter.RunModal(alert);
                        order.push_back("A closed");
                    });
                mMainThread->Post([&] { order.push_back("B"); });
                mMainThread->Post([&] { order.push_back("C"); });
            });
        // Post does not wait for its call, so the worker can end while the main thread stands
        // here. The three calls are therefore queued before the loop turns and the first one runs.
        worker.join();
        QTRY_COMPARE(order.size(), size_t(4));
        QCOMPARE(order, (std::vector<std::string>{"A opens", "B", "C", "A closed"}));
    }

    void textsComeFromTheEnglishTranslationAndMissingKeysShowThemselves()
    {
        QCOMPARE(QString::fromStdString(GLocalizedStrings::Get("TryAgain")), QString("Try Again"));
        // The second argument names the table the key is looked up in.
        QCOMPARE(QString::fromStdString(GLocalizedStrings::Get("ProgressTitle_ActivatingFonts", "ProgressStrings")),
                 QString("Activating fonts"));
        QCOMPARE(QString::fromStdString(GLocalizedStrings::Get("TressoryLumeraErrorDescription", "VDSErrors")),
                 QString("Tressory Lumera encountered an unexpected error:"));
        // The same key in another table is not translated there.
        QCOMPARE(QString::fromStdString(GLocalizedStrings::Get("TryAgain", "VDSErrors")), QString("TryAgain"));
        QCOMPARE(QString::fromStdString(GLocalizedStrings::Get("NoSuchKey")), QString("NoSuchKey"));
    }

    void delayedCallsRunFromTheEventLoopsTimer()
    {
        bool ran = false;
        // The test object serves as the key under which CancelDelayed finds the call again.
        mMainThread->PostDelayed(30, this, [&] { ran = true; });
        // The call must not run inside PostDelayed itself.
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
        bool cancelled = false;
        mMainThread->PostDelayed(30, this, [&] { cancelled = true; });
        mMainThread->CancelDelayed(this);
        // Waits well past the 30 ms delay, so a call that was still pending would have run by now.
        QTest::qWait(80);
        QVERIFY(!cancelled);
    }

private:
    std::shared_ptr<GQtMainThread> mMainThread;
};

int RunImageUtilsTest(int argc, char** argv);

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Must be set before the QApplication is built, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtFoundationTest test;
    const int status = QTest::qExec(&test, argc, argv);
    // Both suites run on the one application, the second even when the first failed. qExec returns
    // 0 when all passed, so the combined status is 0 only if both did: 0 | 2 gives 2.
    return status | RunImageUtilsTest(argc, argv);
}

#include "UiQtFoundationTest.moc"
