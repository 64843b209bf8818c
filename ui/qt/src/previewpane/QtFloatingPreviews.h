#pragma once

// The floating previews' Qt half: each one a frameless, translucent tool
// window that stays on top (QtFloatingPreviewWindow), and the platform the
// manager walks (QtFloatingPreviewPlatform): the pointer (QCursor::pos),
// the real stacking (QApplication::topLevelAt) and the screens' available
// geometry. Placement, stacking and moving a group need global coordinates:
// they work on xcb; under Wayland windows open where the compositor puts
// them, opaque, and move alone.
//
// What a window draws inside its rounded background (the font's preview
// and its header) comes from the assembly's painter; the view's hit areas
// (badge, favourite) from the cell. The close control sits at the header's
// left, the resize grip at the bottom-right corner.
//
// The window follows the pointer while no button is held: crossing into or
// out of the badge or the favourite button redraws it, so the header's
// hover pictures follow after a fade has ended too, and the tool tips the
// header records while it draws show over an inactive window.
//
// Keys: Alt on the close control closes every window, Alt on the badge
// reverses; Ctrl-drag moves all windows together; Shift-drag drags the
// preview text (Meta-drags move windows on common desktops). Main thread.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "FloatingPreviews.h"
#include "ShellTextHelpers.h"

class QMimeData;
class QPropertyAnimation;

class QtFloatingPreviewWindow : public QWidget, public IFloatingPreviewWindow, public IToolTipOwner
{
public:
    // What the assembly gives every window.
    struct SHooks
    {
        // Paints the font's preview in the rectangle at the background alpha.
        std::function<void(QPainter&, const QRect&, FloatingPreviewWindowController&)> paintPreview;
        // The hit areas of the badge and the favourite button (window coordinates).
        std::function<QRect(const QRect&)> activeBadgeRect;
        std::function<QRect(const QRect&)> favoriteButtonRect;
        // The dragged preview text (text/rtf, text/html, text/plain), or null.
        std::function<QMimeData*(FloatingPreviewWindowController&)> previewTextMimeData;
        // The pane's background colour.
        std::function<QColor()> backgroundColor;
        std::function<void()> beep;
    };
    static constexpr int kHeaderHeight = 17;
    static constexpr int kGripSize = 12;
    static constexpr int kCornerRadius = 6;
    static constexpr int kAnimationMs = 200;

    QtFloatingPreviewWindow(FloatingPreviewWindowController& controller, FloatingPreviewsManager& manager,
                            const SPreviewRect& frame, const SHooks& hooks);
    ~QtFloatingPreviewWindow() override;

    // IFloatingPreviewWindow
    SPreviewRect frame() override;
    void setFrame(const SPreviewRect& frame, bool animate) override;
    bool isVisible() override { return QWidget::isVisible(); }
    void orderFront() override;
    void orderOut() override { hide(); }
    void close() override { QWidget::close(); }
    void redisplay() override { update(); }

    // A tool tip over the rectangle until the next paint.
    void addToolTip(const QRectF& rect, const QString& text);
    // IToolTipOwner
    QString stringForToolTip(QWidget& view, const QRect& rect, const QPoint& point, void* userData) override;

    QRect closeControlRect() const { return QRect(0, 0, kHeaderHeight, kHeaderHeight); }
    QRect windowResizeControlRect() const
    {
        return QRect(width() - kGripSize, height() - kGripSize, kGripSize, kGripSize);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void StartTextDrag();
    // Redraws when the point entered or left the badge or the favourite button.
    void FollowHover(const QPoint& local);

    FloatingPreviewWindowController& mController;
    FloatingPreviewsManager& mManager;
    SHooks mHooks;
    QPropertyAnimation* mAnimation = nullptr;
    std::vector<QString> mToolTips;
    // Bit 0: the pointer is over the badge, bit 1: over the favourite button.
    int mHoverAreas = 0;
    int mClickCount = 1;
    bool mPressed = false;
    bool mClosed = false;
};

class QtFloatingPreviewPlatform : public IFloatingPreviewPlatform
{
public:
    explicit QtFloatingPreviewPlatform(QtFloatingPreviewWindow::SHooks hooks) : mHooks(std::move(hooks)) {}
    void setManager(FloatingPreviewsManager* manager) { mManager = manager; }

    std::shared_ptr<IFloatingPreviewWindow> createWindow(FloatingPreviewWindowController& controller,
                                                         const SPreviewRect& frame) override;
    SPreviewPoint mouseLocation() override;
    const void* topLevelWindowAt(const SPreviewPoint& point) override;
    const void* windowToken(IFloatingPreviewWindow& window) override;
    std::vector<SPreviewRect> visibleScreenFrames() override;
    SPreviewRect screenFrameFor(const SPreviewRect& rect) override;

private:
    QtFloatingPreviewWindow::SHooks mHooks;
    FloatingPreviewsManager* mManager = nullptr;
};
