/*
 * Puts the floating preview controllers on screen as frameless Qt windows and answers their
 * questions about the pointer and the screens. A window keeps little state of its own: it sorts
 * each press into badge, close, resize, favourite or move, and passes it to its controller. Moves
 * and the release reach the controller only while mPressed is set. Hooks supply the preview
 * painting, the control rectangles and the text data, and each is tested before use because it may
 * be unset.
 */
#include "QtFloatingPreviews.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

namespace
{
QRect ToQRect(const SPreviewRect& rect)
{
    // Position and size are rounded separately, so the far edge can differ from the rounded true
    // edge: x 10.4 with width 20.4 gives 10 and 20, ending at 30, though 30.8 would round to 31.
    return QRect(qRound(rect.x), qRound(rect.y), qRound(rect.width), qRound(rect.height));
}

SPreviewRect ToRect(const QRect& rect)
{
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

SPreviewPoint ToPoint(const QPointF& point)
{
    return {point.x(), point.y()};
}
}  // namespace

QtFloatingPreviewWindow::QtFloatingPreviewWindow(FloatingPreviewWindowController& controller,
                                                 FloatingPreviewsManager& manager, const SPreviewRect& frame,
                                                 const SHooks& hooks)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), mController(controller),
      mManager(manager), mHooks(hooks)
{
    // Lets the corners outside the rounded clip show what is behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never activated, so Qt would show no tool tip over it otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Without tracking, Qt sends moves only while a button is held, and the hover state could not
    // follow the pointer.
    setMouseTracking(true);
    setMinimumSize(int(FloatingPreviewWindowController::kMinWindletWidth),
                   int(FloatingPreviewWindowController::kMinWindletHeight));
    setMaximumSize(int(FloatingPreviewWindowController::kMaxWindletSize),
                   int(FloatingPreviewWindowController::kMaxWindletSize));
    // Set after the size limits, so a frame outside them is already clamped here.
    setGeometry(ToQRect(frame));
}

QtFloatingPreviewWindow::~QtFloatingPreviewWindow() = default;

SPreviewRect QtFloatingPreviewWindow::frame()
{
    // While an animation runs this is the frame reached so far, not the one it is heading for.
    return ToRect(geometry());
}

void QtFloatingPreviewWindow::setFrame(const SPreviewRect& frame, bool animate)
{
    // A running animation would overwrite the new geometry at its next step, so it is stopped even
    // when the new frame is set directly.
    if (mAnimation)
        mAnimation->stop();
    if (!animate || !QWidget::isVisible())
    {
        setGeometry(ToQRect(frame));
        return;
    }
    if (!mAnimation)
        mAnimation = new QPropertyAnimation(this, "geometry", this);
    mAnimation->setDuration(kAnimationMs);
    // Starts from the present geometry, so a change that interrupts an animation goes on from
    // where that one stopped, without a jump.
    mAnimation->setStartValue(geometry());
    mAnimation->setEndValue(ToQRect(frame));
    mAnimation->start();
}

void QtFloatingPreviewWindow::orderFront()
{
    show();
    raise();
}

void QtFloatingPreviewWindow::paintEvent(QPaintEvent*)
{
    // A merged stack draws only the window it shows.
    if (mManager.merged() && mManager.topMergedController() != &mController)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    const float alpha = mController.backgroundAlpha();
    QColor background = mHooks.backgroundColor ? mHooks.backgroundColor() : QColor(Qt::white);
    // The colour's own alpha is scaled, not replaced: 0.5 in the colour and 0.5 from the
    // controller give 0.25.
    background.setAlphaF(background.alphaF() * alpha);
    painter.fillRect(rect(), background);
    // The header records its tool tips as it draws; while a button is held
    // the old ones stay, as the list's do.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
    {
        // The registered areas and their texts go together, since each area refers to its text by
        // index.
        ToolTipUtils::removeAllToolTips(*this);
        mToolTips.clear();
    }
    // Painted at full opacity, so the preview stays readable while the background fades. The close
    // cross and the grip below fade with the background.
    if (mHooks.paintPreview)
        mHooks.paintPreview(painter, rect(), mController);
    if (alpha > 0)
    {
        painter.setOpacity(alpha);
        painter.setPen(QPen(QColor(96, 96, 96), 1.2));
        const QRect close = closeControlRect().adjusted(4, 4, -4, -4);
        painter.drawLine(close.topLeft(), close.bottomRight());
        painter.drawLine(close.topRight(), close.bottomLeft());
        const QRect grip = windowResizeControlRect();
        // Parallel diagonals from the bottom edge to the right edge, 3 pixels apart, starting 3
        // pixels from the corner.
        for (int offset = 3; offset < kGripSize; offset += 3)
            painter.drawLine(grip.right() - offset, grip.bottom(), grip.right(), grip.bottom() - offset);
    }
}

// The order of the tests decides which control wins where areas overlap: badge, close, resize
// grip, favourite, and then the window body. The first, second and fourth act on the press and
// clear mPressed, so the moves and release that follow are ignored. Resizing and moving keep it
// set until the release.
void QtFloatingPreviewWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mPressed = true;
    const QPoint local = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alt = modifiers & Qt::AltModifier;
    if (mHooks.activeBadgeRect && mHooks.activeBadgeRect(rect()).contains(local))
    {
        mPressed = false;
        mController.handleActivationClick(alt);
        return;
    }
    if (closeControlRect().contains(local))
    {
        mPressed = false;
        mController.pressCloseControl(alt);
        return;
    }
    // Global coordinates, because the window moves or resizes under the pointer and local ones
    // would shift with it.
    const SPreviewPoint global = ToPoint(event->globalPosition());
    if (windowResizeControlRect().contains(local))
    {
        mController.beginResize(global);
        return;
    }
    if (mHooks.favoriteButtonRect && mHooks.favoriteButtonRect(rect()).contains(local))
    {
        mPressed = false;
        mController.pressFavoriteButton();
        return;
    }
    // The controller chooses between moving the window and dragging its text from the two
    // modifiers. A refusal is answered with the beep.
    if (!mController.beginMoveOrTextDrag(global, modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier) &&
        mHooks.beep)
        mHooks.beep();
}

// Qt sends this event in place of the second press, so it is handled as a press too. The first
// release has reported one click by then; the release after this one reports two.
void QtFloatingPreviewWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    mClickCount = 2;
    mousePressEvent(event);
}

void QtFloatingPreviewWindow::addToolTip(const QRectF& rect, const QString& text)
{
    mToolTips.push_back(text);
    // The text's index travels in the user-data pointer, 0 for the first and 1 for the second. A
    // pointer to the string itself could dangle when the vector grows.
    ToolTipUtils::addToolTipRectAndCheckMouseLocation(*this, rect.toAlignedRect(), this,
                                                      reinterpret_cast<void*>(mToolTips.size() - 1));
}

QString QtFloatingPreviewWindow::stringForToolTip(QWidget&, const QRect&, const QPoint&, void* userData)
{
    const auto index = reinterpret_cast<size_t>(userData);
    // An index past the end, from an area whose text has been cleared, gives an empty string.
    return index < mToolTips.size() ? mToolTips[index] : QString();
}

// Packs the hovered controls into bits, 1 for the badge and 2 for the favourite button, and
// repaints only when the value changes, not at each mouse move.
void QtFloatingPreviewWindow::FollowHover(const QPoint& local)
{
    int areas = 0;
    if (mHooks.activeBadgeRect && mHooks.activeBadgeRect(rect()).contains(local))
        areas |= 1;
    if (mHooks.favoriteButtonRect && mHooks.favoriteButtonRect(rect()).contains(local))
        areas |= 2;
    if (areas == mHoverAreas)
        return;
    mHoverAreas = areas;
    // The header checks the pointer again as it draws.
    update();
}

void QtFloatingPreviewWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A point outside the window, so leaving it clears the hover state.
    FollowHover(QPoint(-1, -1));
}

void QtFloatingPreviewWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!mPressed)
    {
        if (event->buttons() == Qt::NoButton)
            FollowHover(event->position().toPoint());
        return;
    }
    // Tested at each move, so a text drag begins with the first motion after the press, not with
    // the press itself.
    if (mController.isTextDragging())
    {
        StartTextDrag();
        return;
    }
    mController.mouseDragged(ToPoint(event->globalPosition()));
}

void QtFloatingPreviewWindow::StartTextDrag()
{
    QMimeData* data = mHooks.previewTextMimeData ? mHooks.previewTextMimeData(mController) : nullptr;
    // Cleared before the drag, because the system drag takes over the mouse and the button's
    // release may never arrive here.
    mPressed = false;
    if (!data)
    {
        mController.textDragEnded();
        return;
    }
    // The window steps aside so the drop lands on what is below it.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    hide();
    // Blocks until the drop or the cancellation. The controller is then told that the drag has
    // ended, whatever the outcome.
    drag->exec(Qt::CopyAction);
    mController.textDragEnded();
}

void QtFloatingPreviewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mPressed)
        return;
    // The press state and click count are reset before the call, so the controller's reaction
    // finds the window ready for a new press.
    mPressed = false;
    const int clicks = mClickCount;
    mClickCount = 1;
    mController.mouseUp(clicks);
}

void QtFloatingPreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Reached for the user's resizing and for setFrame alike, including the steps of an animation
    // that changes the size.
    mController.windowDidResize();
}

void QtFloatingPreviewWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (mClosed)
        return;
    // Set before the call, so a further close event, even one caused by the controller's own
    // reaction, does not notify it twice.
    mClosed = true;
    mController.windowWillClose();
}

std::shared_ptr<IFloatingPreviewWindow> QtFloatingPreviewPlatform::createWindow(
    FloatingPreviewWindowController& controller, const SPreviewRect& frame)
{
    if (!mManager)
        return nullptr;
    // The controller owns its window; deleteLater keeps a closing window
    // alive until its own event has returned.
    return std::shared_ptr<QtFloatingPreviewWindow>(new QtFloatingPreviewWindow(controller, *mManager, frame, mHooks),
                                                    [](QtFloatingPreviewWindow* window) { window->deleteLater(); });
}

SPreviewPoint QtFloatingPreviewPlatform::mouseLocation()
{
    return ToPoint(QCursor::pos());
}

const void* QtFloatingPreviewPlatform::topLevelWindowAt(const SPreviewPoint& point)
{
    return QApplication::topLevelAt(QPoint(qRound(point.x), qRound(point.y)));
}

const void* QtFloatingPreviewPlatform::windowToken(IFloatingPreviewWindow& window)
{
    // Goes through QWidget so the address can be compared with the one topLevelWindowAt returns.
    // With several base classes, the interface's own address may differ. The window must be one
    // made by createWindow.
    return static_cast<QWidget*>(static_cast<QtFloatingPreviewWindow*>(&window));
}

std::vector<SPreviewRect> QtFloatingPreviewPlatform::visibleScreenFrames()
{
    std::vector<SPreviewRect> frames;
    // The available geometry leaves out space reserved by panels and docks.
    for (QScreen* screen : QGuiApplication::screens())
        frames.push_back(ToRect(screen->availableGeometry()));
    return frames;
}

SPreviewRect QtFloatingPreviewPlatform::screenFrameFor(const SPreviewRect& rect)
{
    // The screen under the rectangle's centre is used. If the centre lies off every screen the
    // primary one serves, and with no screen at all a fixed 1024 by 768 frame.
    QScreen* screen = QGuiApplication::screenAt(ToQRect(rect).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->availableGeometry()) : SPreviewRect{0, 0, 1024, 768};
}
