// The web-page preview drawn by X (Xvfb) against a page server on
// 127.0.0.1: the overlay's dashed frame over a selected element at its
// document place and 120 pixels higher after a 120-pixel scroll, clicks
// passing the overlay to the page, the strip, and the page printed to PDF on
// a shared printer with zero margins, without the selection. Pictures go to
// build/ui/screenshots/web/. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "GMainThread.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "MainWindowSmallViews.h"
#include "UiQtPrintSupport.h"
#include "UiQtWebPreviewSupport.h"
#include "WebPreviewController.h"
#include "WebPreviewSelectionInfoView.h"
#include "WebPreviewView.h"

using namespace WebPreviewQt;

namespace
{
QString ScreenshotPath(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/web";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

bool IsFrameBlue(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 110 && qGreen(pixel) < 110;
}

class UiQtWebPreviewXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!UiQtStartWebEngineApplication())
            GTEST_SKIP() << "Xvfb is not available";
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        mAlerts = std::make_shared<RecordingAlerts>();
        GAlertPresenter::Install(mAlerts);
        mServer = std::make_unique<PageServer>(1);
        mBridge = std::make_shared<FaceBridge>();
        mActivations = PreviewActivationManager::create(mBridge);
        mView = std::make_unique<WebPreviewView>();
        mView->resize(900, 700);
        mController = WebPreviewController::create(mActivations, &mHost, mView.get());
        mView->setController(mController);
        QObject::connect(mView.get(), &WebPreviewView::pageLoaded, [this](bool) { ++mLoads; });
        mView->show();
        (void)GUserDefaults::Standard().Remove(WebPreviewController::kRecentURLsKey);
        mController->addComboBoxURL(mServer->Url("/page.html"));
    }
    void TearDown() override
    {
        if (!mMainThread)
            return;
        mController->prepareToBeDeallocated();
        mView.reset();
        mController.reset();
        mActivations->prepareToBeDeallocated();
        mServer.reset();
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    bool EnterAndWait()
    {
        mController->showWithMode(WebPreviewController::kPreviewMode_WebPage);
        return UiQtTurn([&] { return mLoads >= 1; }) &&
               UiQtTurn([&]
                        { return RunScript(*mView->webView(), "!!(window.__webPreviewEngine||{}).ready").toBool(); });
    }
    // The window as X shows it.
    QImage Screen()
    {
        QApplication::processEvents();
        return mView->screen()->grabWindow(mView->winId()).toImage();
    }
    // Blue pixels between two columns on the row, or on a row next to it,
    // where the one-pixel line falls.
    int BlueOnRow(const QImage& image, int y, int fromX, int toX)
    {
        int most = 0;
        for (int row = y - 1; row <= y + 1; ++row)
        {
            int count = 0;
            for (int x = fromX; x < toX && row >= 0 && row < image.height(); ++x)
                count += IsFrameBlue(image.pixel(x, row)) ? 1 : 0;
            most = std::max(most, count);
        }
        return most;
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<RecordingAlerts> mAlerts;
    std::unique_ptr<PageServer> mServer;
    std::shared_ptr<FaceBridge> mBridge;
    std::shared_ptr<PreviewActivationManager> mActivations;
    RecordingHost mHost;
    std::unique_ptr<WebPreviewView> mView;
    std::shared_ptr<WebPreviewController> mController;
    int mLoads = 0;
};
}  // namespace

TEST_F(UiQtWebPreviewXvfbTest, TheSelectionFrameSitsOnItsElementAndFollowsTheScroll)
{
    ASSERT_TRUE(EnterAndWait());
    QWebEngineView& web = *mView->webView();
    // A click the page's way: the engine selects the element.
    RunScript(web, "document.getElementById('far').click()");
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return mController->overlay().selectionRects().size() == 1 &&
                   !mController->overlay().selectionRects()[0].isZero();
        }));
    ASSERT_TRUE(UiQtTurn([&] { return mView->selectionInfoView()->strings().size() >= 2; }));
    EXPECT_EQ("ID: far", mView->selectionInfoView()->strings()[1]);
    const SOverlayRect rect = mController->overlay().selectionRects()[0];
    EXPECT_EQ(20, static_cast<int>(rect.x));
    EXPECT_EQ(400, static_cast<int>(rect.y));
    QTest::qWait(100);

    SelectionBoxView* overlay = mView->selectionBoxView();
    ASSERT_TRUE(UiQtTurn([&] { return overlay->geometry() == web.geometry(); }));
    const int top = web.geometry().top();
    QImage before = Screen();
    before.save(ScreenshotPath("web-preview-frames.png"));
    // The top edge is dashed: blue along part of the row, not all of it.
    const int dashes = BlueOnRow(before, top + 400, 30, 310);
    EXPECT_GT(dashes, 80);
    EXPECT_LT(dashes, 220);
    EXPECT_LT(BlueOnRow(before, top + 280, 30, 310), 10);

    // Scrolled 120 down, the same frame is 120 higher.
    RunScript(web, "window.scrollTo(0,120)");
    ASSERT_TRUE(UiQtTurn([&] { return RunScript(web, "window.scrollY").toInt() == 120; }));
    // Mesa's GL under Xvfb brings no scroll notice: hand the view its position.
    mView->pageScrolled(QPointF(0, 120));
    QTest::qWait(100);
    const QImage after = Screen();
    after.save(ScreenshotPath("web-preview-frames-scrolled.png"));
    EXPECT_GT(BlueOnRow(after, top + 280, 30, 310), 80);
    EXPECT_LT(BlueOnRow(after, top + 400, 30, 310), 10);

    // Clicks pass the overlay to the page.
    const QPoint inside = mView->mapToGlobal(QPoint(100, top + 300));
    QWidget* hit = QApplication::widgetAt(inside);
    ASSERT_NE(nullptr, hit);
    EXPECT_NE(overlay, hit);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(overlay->isWindow());
}

TEST_F(UiQtWebPreviewXvfbTest, ThePagePrintsToPDFWithZeroMargins)
{
    ASSERT_TRUE(EnterAndWait());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("page.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Point);
    mView->setPrinter(&printer);
    bool done = false;
    bool ok = false;
    // The fixture's view outlives this body: the handler ends with it.
    QObject printing;
    QObject::connect(mView.get(), &WebPreviewView::printed, &printing,
                     [&](bool success)
                     {
                         done = true;
                         ok = success;
                     });
    RunScript(*mView->webView(), "document.getElementById('para').click()");
    mController->print();
    ASSERT_TRUE(UiQtAcceptPrintDialog());
    ASSERT_TRUE(UiQtTurn([&] { return done; }, 30000));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QMarginsF(0, 0, 0, 0), printer.pageLayout().margins(QPageLayout::Point));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The selection was cleared before printing.
    EXPECT_EQ(0, RunScript(*mView->webView(), "window.__webPreviewEngine.selection().length").toInt());
    // At least one page, with something on it.
    if (::access("/usr/bin/pdfinfo", X_OK) == 0)
    {
        EXPECT_GE(UiQtPdfPages(file), 1);
    }
    EXPECT_GT(QFileInfo(file).size(), 10000);
}
