// What a floating preview window shows, on the offscreen platform with a
// face from its file: the pane's text at the pane's size sets the window's
// height, the preview is drawn in the pane's foreground over its
// background, the header shows only once the window has faded in, a new
// colour shows at the next paint, the header's hover pictures and the
// favourite button's tool tip follow the pointer after the fade has ended,
// and a Shift-drag carries the text with its font.

#include <QApplication>
#include <QMimeData>
#include <QToolTip>
#include <QtTest>

#include <map>
#include <memory>

#include "DrawableFont.h"
#include "FloatingPreviewContent.h"
#include "FloatingPreviewPainter.h"
#include "FloatingPreviews.h"
#include "FontProxies.h"
#include "GQtMainThread.h"
#include "QtFloatingPreviews.h"

namespace
{
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The floating layouts with faces straight from their files.
class FileFontsContent : public FloatingPreviewContent
{
public:
    std::map<TUInt32, std::string> files;
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override
    {
        drawable.reset();
        const auto file = files.find(font->coreAgentID());
        if (file == files.end())
            return 4;
        return DrawableFont::CreateFromFile(file->second, "", size == 0 ? previewTextSize() : size, drawable) == 0 ? 0
                                                                                                                   : 4;
    }
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override {}
};

class PaneColours : public IPreviewLayoutCacheHost
{
public:
    SColorComponents background{1, 0.95, 0.8, 1};
    SColorComponents foreground{0.1, 0.2, 0.7, 1};
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return nullptr; }
    std::vector<std::string> alternativePreviews() override { return {}; }
    SColorComponents previewBackgroundColor() override { return background; }
    SColorComponents previewForegroundColor() override { return foreground; }
    SColorComponents previewSelectedBackgroundColor() override { return {0.7, 0.8, 1, 1}; }
    SColorComponents selectedControlColor() override { return {0.2, 0.4, 0.8, 1}; }
};

// The pane as the windows' cell tells it of hover changes.
class HoverNotices : public IFontPreviewCellHost
{
public:
    std::vector<TUInt32> fonts;
    bool isShowingKinseeker() override { return false; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        fonts.push_back(font ? font->coreAgentID() : 0);
    }
};

QRect ToQt(const SPreviewRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect();
}

// Pixels inside the rectangle that match the test.
int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && matches(image.pixel(x, y)))
                ++count;
    return count;
}

bool Bluish(QRgb pixel)
{
    return qAlpha(pixel) > 200 && qBlue(pixel) > qRed(pixel) + 60;
}

bool Greyish(QRgb pixel)
{
    return qAlpha(pixel) > 100 && qGray(pixel) < 190 && std::abs(qRed(pixel) - qBlue(pixel)) < 40;
}
}  // namespace

class UiQtFloatingPreviewContentTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    std::unique_ptr<FileFontsContent> mContent;
    std::unique_ptr<QtFloatingPreviewPlatform> mPlatform;
    std::unique_ptr<FloatingPreviewsManager> mManager;
    PaneColours mColours;
    std::shared_ptr<FontProxy> mFont;

    QtFloatingPreviewWindow* Dropped()
    {
        mManager->dragCreateFloatingPreviewImage({200, 60}, {50, 60}, {mFont});
        FloatingPreviewWindowController* controller = mManager->windowControllerForFontID(1);
        return controller ? static_cast<QtFloatingPreviewWindow*>(controller->window()) : nullptr;
    }

private slots:
    void init()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        mContent = std::make_unique<FileFontsContent>();
        mContent->files[1] = kDejaVuSans;
        mPlatform = std::make_unique<QtFloatingPreviewPlatform>(FloatingPreviewPainter::hooksFor(*mContent));
        mManager = std::make_unique<FloatingPreviewsManager>(*mPlatform, *mContent);
        mPlatform->setManager(mManager.get());
        mContent->setManager(mManager.get());
        mManager->setMasterController(&mColours, nullptr);
        mManager->setPreviewSettings(3, "Sphinx 123", 30);
        mFont = std::make_shared<FontProxy>();
        mFont->setCoreAgentID(1);
        mFont->setMenuAKADisplayName("DejaVu Sans");
        // The pointer stays off every window.
        QCursor::setPos(900, 700);
        FloatingPreviewWindowController::setTransparentLock(false);
    }
    void cleanup()
    {
        mManager->close();
        mManager->setMasterController(nullptr, nullptr);
        QCoreApplication::processEvents();
        mMainThread->RunPending();
        mContent->setManager(nullptr);
        mManager.reset();
        mPlatform.reset();
        mContent.reset();
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    void theWindowShowsThePaneTextAtItsSizeInItsColours()
    {
        if (!QFile::exists(kDejaVuSans))
            QSKIP("DejaVu Sans is not installed");
        QtFloatingPreviewWindow* window = Dropped();
        QVERIFY(window && window->isVisible());
        FontPreviewCachedInfo* entry = mContent->infoForID(1);
        QVERIFY(entry && entry->cachedNSFont());
        QCOMPARE(entry->cachedNSFont()->GetPointSize(), 30.0);
        QCOMPARE(window->width(), 200);
        // One 30-point line plus the header and gaps.
        QCOMPARE(window->height(), qRound(entry->rowHeightNoGenerate()) + 24);
        QVERIFY(window->height() > 30 + 24);

        FloatingPreviewCell& cell = mContent->cell();
        cell.buildRects({0, 0, double(window->width()), double(window->height())});
        const QImage faded = window->grab().toImage();
        // The text in the foreground colour, the background in the pane's.
        QVERIFY(Count(faded, ToQt(cell.previewRect()), Bluish) > 80);
        const QRgb paper = faded.pixel(window->width() / 2, 8);
        QCOMPARE(qRed(paper), 255);
        QVERIFY(std::abs(qGreen(paper) - 242) <= 2 && std::abs(qBlue(paper) - 204) <= 2);
        // Faded out, the header shows nothing.
        QCOMPARE(Count(faded, ToQt(cell.fontNameRect()), Greyish), 0);

        // Faded in under the pointer: the name shows.
        FloatingPreviewWindowController* controller = mManager->windowControllerForFontID(1);
        controller->makeOpaque();
        for (int step = 0; step < 12; ++step)
            controller->fadeInOutWindowTimerProc();
        QCOMPARE(controller->backgroundAlpha(), 1.0f);
        const QImage opaque = window->grab().toImage();
        QVERIFY(Count(opaque, ToQt(cell.fontNameRect()), Greyish) > 10);
        // The name starts right of the close control and the badge.
        QVERIFY(cell.fontNameRect().x >=
                window->closeControlRect().right() + FontPreviewCell::kInternalPreviewTitleHeight);

        // A new pane colour shows at the next paint.
        mColours.background = {0.8, 1, 0.8, 1};
        const QRgb green = window->grab().toImage().pixel(window->width() - 27, 2);
        QVERIFY(qGreen(green) > qRed(green) + 30);

        // A longer paragraph wraps at the window's width and the window grows.
        const int oneLine = window->height();
        mManager->setPreviewSettings(2, "Sphinx 123 Sphinx 123 Sphinx 123", 30);
        QVERIFY(window->height() > oneLine + 25);
        QCOMPARE(window->y(), 60);
    }

    void theHeaderFollowsThePointerAfterTheFadeAndShowsTheFavouriteTip()
    {
        if (!QFile::exists(kDejaVuSans))
            QSKIP("DejaVu Sans is not installed");
        QtFloatingPreviewWindow* window = Dropped();
        QVERIFY(window);
        FloatingPreviewWindowController* controller = mManager->windowControllerForFontID(1);
        controller->makeOpaque();
        for (int step = 0; step < 12; ++step)
            controller->fadeInOutWindowTimerProc();
        QCOMPARE(controller->backgroundAlpha(), 1.0f);
        HoverNotices pane;
        FloatingPreviewCell& cell = mContent->cell();
        cell.setHost(&pane);
        // Every paint of the fade is over: only the pointer can redraw now.
        QCoreApplication::processEvents();
        cell.buildRects({0, 0, double(window->width()), double(window->height())});
        const QPoint badge = ToQt(cell.getActiveBadgeRect()).center();
        const QPoint favourite = ToQt(cell.getFavoriteButtonDragRect()).center();
        const auto moveTo = [&](const QPoint& local)
        {
            QCursor::setPos(window->mapToGlobal(local));
            QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(window->mapToGlobal(local)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(window, &move);
        };

        moveTo(badge);
        QTRY_VERIFY(cell.badgeHoverProxy() == mFont);
        QCOMPARE(pane.fonts, std::vector<TUInt32>{1});
        // Inside the same area again: no redraw is asked for, nothing changes.
        moveTo(badge + QPoint(1, 0));
        QCoreApplication::processEvents();
        QCOMPARE(pane.fonts.size(), size_t(1));

        moveTo(favourite);
        QTRY_VERIFY(cell.favoriteHoverProxy() == mFont);
        QVERIFY(!cell.badgeHoverProxy());
        const QString tip = QString::fromStdString(cell.favoriteToolTip());
        QVERIFY(!tip.isEmpty());
        QTRY_COMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
        // The tool-tip event of a resting pointer.
        QHelpEvent help(QEvent::ToolTip, favourite, window->mapToGlobal(favourite));
        QApplication::sendEvent(window, &help);
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();

        // Leaving the window clears the hover.
        QCursor::setPos(900, 700);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(window, &leave);
        QTRY_VERIFY(!cell.favoriteHoverProxy());
        QCOMPARE(pane.fonts, (std::vector<TUInt32>{1, 1, 1, 1}));
        cell.setHost(nullptr);
    }

    void aShiftDragCarriesThePreviewTextWithItsFont()
    {
        if (!QFile::exists(kDejaVuSans))
            QSKIP("DejaVu Sans is not installed");
        QVERIFY(Dropped());
        FloatingPreviewWindowController* controller = mManager->windowControllerForFontID(1);
        const QtFloatingPreviewWindow::SHooks hooks = FloatingPreviewPainter::hooksFor(*mContent);
        std::unique_ptr<QMimeData> data(hooks.previewTextMimeData(*controller));
        QVERIFY(data);
        QCOMPARE(data->text(), QString("Sphinx 123"));
        QVERIFY(QString::fromUtf8(data->data("text/rtf")).contains("DejaVu Sans"));
        QVERIFY(data->html().contains("Sphinx 123"));
        // A font without a layout has no text to drag.
        auto other = std::make_shared<FontProxy>();
        other->setCoreAgentID(2);
        FloatingPreviewWindowController stranger(*mManager, other);
        QVERIFY(!hooks.previewTextMimeData(stranger));
        QVERIFY(!mContent->hasPreviewText(2));
    }
};

int RunFloatingPreviewContentTests(int argc, char** argv)
{
    UiQtFloatingPreviewContentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtFloatingPreviewContentTest.moc"
