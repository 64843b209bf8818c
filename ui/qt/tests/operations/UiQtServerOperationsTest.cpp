// The operations the main window makes from the agent's replication,
// web-font and download notifications, in the one-line progress view under
// Qt Test on the offscreen platform: replication and the web-font switch
// offer no stop button, a download offers one that changes nothing.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "GQtMainThread.h"
#include "OneLineProgressView.h"
#include "OperationQueue.h"
#include "ServerOperations.h"

namespace
{
class NoIndicator : public IProgressIndicatorView
{
public:
    void setMinIntValue(int) override {}
    void setMaxIntValue(int) override {}
    void setIntValue(int) override {}
    void setIsIndeterminate(bool) override {}
};
}  // namespace

class UiQtServerOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    void theStopButtonFollowsWhetherTheOperationMayStop()
    {
        struct SCase
        {
            const char* name;
            TOperationPtr operation;
            bool stopButton;
        };
        const SCase cases[] = {
            {"replication", std::make_shared<ReplicationOperation>(), false},
            {"web fonts switched off", std::make_shared<DisableGoogleFontsOperation>(), false},
            {"download", std::make_shared<DownloadFontsOperation>(), true},
        };
        for (const SCase& c : cases)
        {
            OneLineProgressView view;
            view.show();
            NoIndicator indicator;
            OneLineProgressController controller(&view, &indicator);
            view.setStopHandler([&controller] { controller.stopButtonClicked(); });
            controller.awakeFromNib();
            OperationQueue::sharedInstance()->addOperation(c.operation);
            QCOMPARE(controller.currentOperation(), c.operation);
            QVERIFY2(view.stopButton()->isVisible() == c.stopButton, c.name);
            if (c.stopButton)
            {
                // The download goes on: stopping it is not the user's to do.
                view.stopButton()->click();
                QCOMPARE(controller.currentOperation(), c.operation);
                QCOMPARE(OperationQueue::sharedInstance()->operationArray().size(), size_t(1));
                QVERIFY(!c.operation->finishDelivered());
            }
            controller.prepareToBeDeallocated();
            OperationQueue::prepareToBeDeallocated();
        }
    }

    void aReplicationReportsNoOfflineError()
    {
        QVERIFY(!ReplicationOperation().showOfflineError());
        QVERIFY(DownloadFontsOperation().showOfflineError());
    }
};

int RunServerOperationsTests(int argc, char** argv)
{
    UiQtServerOperationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtServerOperationsTest.moc"
