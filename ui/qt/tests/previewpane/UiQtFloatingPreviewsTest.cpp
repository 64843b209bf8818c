// The floating previews' windows under Qt Test on the offscreen platform,
// driven by real mouse events: the close control closes its own window,
// with Alt every window, and the grip resizes within the minimum size.

#include <QApplication>
#include <QtTest>

#include <memory>

#include "FloatingPreviews.h"
#include "FmTestSandbox.h"
#include "FontProxies.h"
#include "GQtMainThread.h"
#include "QtFloatingPreviews.h"

namespace
{
class FixedContent : public IFloatingPreviewContent
{
public:
    void addFont(const std::shared_ptr<FontProxy>&) override {}
    void removeFont(TUInt32) override {}
    std::optional<double> previewTextHeight(TUInt32, bool) override { return 40; }
    void setTextContainerWidth(TUInt32, double width) override { lastWidth = width; }
    bool hasPreviewText(TUInt32) override { return true; }
    double lastWidth = 0;
};

std::shared_ptr<FontProxy> Font(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}
}  // namespace

class UiQtFloatingPreviewsTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    std::unique_ptr<QtFloatingPreviewPlatform> mPlatform;
    // A plain member, so lastWidth carries over from one test function to the next. Declared
    // before the manager, it also outlives it.
    FixedContent mContent;
    std::unique_ptr<FloatingPreviewsManager> mManager;

    // Gives null when the font has no floating preview, for example after its window was closed.
    QtFloatingPreviewWindow* WindowOf(TUInt32 fontID)
    {
        FloatingPreviewWindowController* controller = mManager->windowControllerForFontID(fontID);
        return controller ? static_cast<QtFloatingPreviewWindow*>(controller->window()) : nullptr;
    }
    void DropThree()
    {
        // The first pair is the size and the second the position: ids 1, 2 and 3 land at x 100,
        // 200 and 300. At 200 wide they overlap, which does no harm because the tests send events
        // straight to a chosen window.
        for (TUInt32 id = 1; id <= 3; ++id)
            mManager->dragCreateFloatingPreviewImage({200, 60}, {100.0 * id, 100}, {Font(id)});
        QCoreApplication::processEvents();
    }

private slots:
    // Qt Test calls this before each test function and cleanup after it, so every test gets its
    // own manager and windows.
    void init()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        mPlatform = std::make_unique<QtFloatingPreviewPlatform>(QtFloatingPreviewWindow::SHooks());
        mManager = std::make_unique<FloatingPreviewsManager>(*mPlatform, mContent);
        mPlatform->setManager(mManager.get());
        // The lock is static and would otherwise keep its value from an earlier test.
        FloatingPreviewWindowController::setTransparentLock(false);
    }
    void cleanup()
    {
        // Windows close first, then queued events and pending main-thread work run while the
        // manager and platform still exist.
        mManager->close();
        QCoreApplication::processEvents();
        mMainThread->RunPending();
        mManager.reset();
        mPlatform.reset();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    void windowsAreFramelessToolsOnTopFittedToTheirPreview()
    {
        DropThree();
        QCOMPARE(mManager->countOfFloatingPreviews(), size_t(3));
        QtFloatingPreviewWindow* window = WindowOf(2);
        QVERIFY(window && window->isVisible());
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
        // The preview's 40 points plus the header and gaps.
        QCOMPARE(window->height(), 64);
        // The width stays that of the dropped image, while its height of 60 has given way to the
        // fitted 64.
        QCOMPARE(window->width(), 200);
    }

    void theCloseControlClosesItsOwnWindowAndAltClosesAll()
    {
        DropThree();
        QtFloatingPreviewWindow* window = WindowOf(2);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->closeControlRect().center());
        QCoreApplication::processEvents();
        QCOMPARE(mManager->countOfFloatingPreviews(), size_t(2));
        QVERIFY(!mManager->windowControllerForFontID(2));

        // Windows 1 and 3 are left, so a count of zero shows that the click on 1 closed 3 as well.
        QtFloatingPreviewWindow* other = WindowOf(1);
        QTest::mouseClick(other, Qt::LeftButton, Qt::AltModifier, other->closeControlRect().center());
        QCoreApplication::processEvents();
        QCOMPARE(mManager->countOfFloatingPreviews(), size_t(0));
    }

    void theGripResizesWithinTheMinimum()
    {
        DropThree();
        QtFloatingPreviewWindow* window = WindowOf(3);
        // A copy taken before the drag, since the window's own geometry changes below.
        const QRect before = window->geometry();
        const QPoint grip = window->windowResizeControlRect().center();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
        // A move event names no button of its own; the held left button goes in the buttons
        // argument, which makes this a drag.
        QMouseEvent wider(QEvent::MouseMove, QPointF(grip + QPoint(60, 0)),
                          QPointF(window->mapToGlobal(grip + QPoint(60, 0))), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &wider);
        // The top left corner stays put and only the size follows the grip: 200 + 60 gives 260,
        // and the content is told the same width.
        QCOMPARE(window->x(), before.x());
        QCOMPARE(window->y(), before.y());
        QCOMPARE(window->width(), before.width() + 60);
        QCOMPARE(mContent.lastWidth, double(before.width() + 60));
        // Moving 500 left of the grip would take the width below zero, so it stops at the minimum
        // of 80.
        QMouseEvent tiny(QEvent::MouseMove, QPointF(grip - QPoint(500, 500)),
                         QPointF(window->mapToGlobal(grip - QPoint(500, 500))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window, &tiny);
        QCOMPARE(window->width(), 80);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip - QPoint(500, 500));
        QVERIFY(!FloatingPreviewWindowController::transparentLock());
    }
};

// Defined beside the content tests, whose class is visible only in their own source.
int RunFloatingPreviewContentTests(int argc, char** argv);

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Must be set before QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UiQtFloatingPreviewsTest test;
    // qExec returns non-zero when a test fails. The result is kept so that the second suite runs
    // regardless, and the bitwise or makes the exit code non-zero if either failed: 0 | 2 gives 2.
    const int windows = QTest::qExec(&test, argc, argv);
    return RunFloatingPreviewContentTests(argc, argv) | windows;
}

#include "UiQtFloatingPreviewsTest.moc"
