#include "FloatingPreviewPainter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <optional>

#include "FloatingPreviewContent.h"
#include "FontProxies.h"
#include "GSystemBeep.h"
#include "PreviewCellPainters.h"
#include "PreviewListView.h"
#include "PreviewPaintHost.h"

namespace
{
SPreviewRect ToRect(const QRect& rect)
{
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

QRect ToQRect(const SPreviewRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect();
}

// The window as the header's painter sees it: the pointer over it,
// whether a button is held, and the window's own tool tips.
class WindowPaintHost : public IPreviewPaintHost
{
public:
    explicit WindowPaintHost(QtFloatingPreviewWindow& window) : mWindow(window) {}
    void addToolTip(const QRectF& rect, const QString& text) override { mWindow.addToolTip(rect, text); }
    SListPoint mouseLocation() const override
    {
        const QPoint local = mWindow.mapFromGlobal(QCursor::pos());
        return {double(local.x()), double(local.y())};
    }
    bool inEventTrackingMode() const override { return QGuiApplication::mouseButtons() != Qt::NoButton; }

private:
    QtFloatingPreviewWindow& mWindow;
};

SColorComponents PaneColor(FloatingPreviewContent& content, bool background)
{
    IPreviewLayoutCacheHost* host = content.masterController();
    if (host == nullptr)
        return background ? SColorComponents{1, 1, 1, 1} : SColorComponents{0, 0, 0, 1};
    return background ? host->previewBackgroundColor() : host->previewForegroundColor();
}

// The cell laid out for the window's font in rect.
FloatingPreviewCell& LaidOutCell(FloatingPreviewContent& content, const QRect& rect,
                                 const std::shared_ptr<FontProxy>& font)
{
    FloatingPreviewCell& cell = content.cell();
    cell.setObjectValue(font);
    cell.buildRects(ToRect(rect));
    return cell;
}
}  // namespace

QtFloatingPreviewWindow::SHooks FloatingPreviewPainter::hooksFor(FloatingPreviewContent& content)
{
    QtFloatingPreviewWindow::SHooks hooks;
    FloatingPreviewContent* shown = &content;
    hooks.paintPreview = [shown](QPainter& painter, const QRect& rect, FloatingPreviewWindowController& controller)
    { paint(*shown, painter, rect, controller); };
    // The window asks with its rectangle; the font does not move the badge
    // or the favourite button.
    hooks.activeBadgeRect = [shown](const QRect& rect)
    { return ToQRect(LaidOutCell(*shown, rect, nullptr).getActiveBadgeRect()); };
    hooks.favoriteButtonRect = [shown](const QRect& rect)
    { return ToQRect(LaidOutCell(*shown, rect, nullptr).getFavoriteButtonDragRect()); };
    hooks.previewTextMimeData = [shown](FloatingPreviewWindowController& controller) -> QMimeData*
    {
        if (!controller.fontProxy())
            return nullptr;
        const std::optional<PreviewAttributedString> text =
            shown->previewTextForDrag(controller.fontProxy()->coreAgentID());
        return text ? PreviewListView::mimeDataForPreviewText(*text, PaneColor(*shown, false)) : nullptr;
    };
    hooks.backgroundColor = [shown] { return FontPreviewCellPainter::toQColor(PaneColor(*shown, true)); };
    hooks.beep = [] { GSystemBeep::Beep(); };
    return hooks;
}

void FloatingPreviewPainter::paint(FloatingPreviewContent& content, QPainter& painter, const QRect& rect,
                                   FloatingPreviewWindowController& controller)
{
    const std::shared_ptr<FontProxy>& font = controller.fontProxy();
    if (!font)
        return;
    FloatingPreviewCell& cell = LaidOutCell(content, rect, font);
    const double alpha = controller.backgroundAlpha();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Over the window's own fill, the background shows at the pane's alpha.
    const SColorComponents background =
        FloatingPreviewCell::backgroundColorOverWindowFill(PaneColor(content, true), alpha);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect), FloatingPreviewCell::kCornerRadius, FloatingPreviewCell::kCornerRadius);
    painter.fillPath(rounded, FontPreviewCellPainter::toQColor(background));
    // Laid out before the header, whose name tells a substituted sample.
    const std::optional<SPreviewDrawing> drawing =
        content.drawPreviewForFont(font, cell.previewRect(), std::nullopt, false);
    if (alpha > 0)
    {
        // The badge and the favourite button are drawn for a window on the
        // screen; one cell serves every window, so no tracking area piles up.
        auto* window = dynamic_cast<QtFloatingPreviewWindow*>(controller.window());
        std::optional<WindowPaintHost> host;
        if (window != nullptr)
            host.emplace(*window);
        cell.removeAllTrackingAreas();
        painter.save();
        painter.setOpacity(alpha);
        FontPreviewCellPainter::paintHeader(cell, painter, host ? &*host : nullptr, static_cast<float>(alpha));
        painter.restore();
    }
    if (drawing)
        FontPreviewCellPainter::paintPreview(painter, *drawing);
    painter.restore();
}
