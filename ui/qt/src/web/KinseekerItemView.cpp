/*
 * Draws the matched font's row, a preview cell inside rings, and turns mouse presses on it into
 * actions or drags. A press rebuilds the cell's hit areas, then acts through mDelegate or prepares
 * a picture and sets one of two drag flags. The first move starts the drag the flags call for, or
 * a font drag if neither is set. RunDrag carries it to the drop, after which draggedImageEndedAt
 * finishes the work and clears the flags; a release without a drag clears them through
 * EndDragStates. PreviewPaneItemDelegate passes its calls on to the pane.
 */
#include "KinseekerItemView.h"

#include <QCursor>
#include <QDrag>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <utility>

#include "CoreAgentController.h"
#include "FontManagerAlgorithms.h"
#include "FontOutlineTableView.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GQtActivationImages.h"
#include "PictureDragAlert.h"
#include "PreviewCellPainters.h"
#include "PreviewPictureMimeData.h"
#include "PreviewListControls.h"

namespace
{
constexpr double kRingInset = 2;
constexpr double kCellInset = 4;
constexpr double kPreviewImageMargin = 64;

// The right and bottom edges are outside: with x 10 and width 20, 10 is a hit and 30 is not.
bool Contains(const SPreviewRect& rect, const QPointF& point)
{
    return !rect.IsEmpty() && point.x() >= rect.x && point.x() < rect.MaxX() && point.y() >= rect.y &&
           point.y() < rect.MaxY();
}

QLineF Line(double x0, double y0, double x1, double y1)
{
    // Half a point in, so a 1-point line covers one row of pixels.
    return QLineF(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5);
}
}  // namespace

// ---- PreviewPaneItemDelegate ----

void PreviewPaneItemDelegate::activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode)
{
    mPane.activateDeactivateFontFromProxy(font, mode);
}

void PreviewPaneItemDelegate::setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite)
{
    mPane.setFontIsFavorite(font, favorite);
}

std::optional<SPreviewRect> PreviewPaneItemDelegate::minimalDraggingRectForFloatingPreview(
    const std::shared_ptr<FontProxy>& font)
{
    return mPane.getMinimalDraggingRectForFloatingPreviewDragOfRow(font);
}

void PreviewPaneItemDelegate::setFloatingTransparencyTransitionsLock(bool locked)
{
    mPane.setFloatingTransparencyTransitionsLock(locked);
}

void PreviewPaneItemDelegate::dragCreateFloatingPreviewImage(const SPreviewSize& imageSize,
                                                             const SPreviewPoint& topLeft,
                                                             const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    mPane.dragCreateFloatingPreviewImage(imageSize, topLeft, fonts);
}

// ---- KinseekerItemView ----

KinseekerItemView::KinseekerItemView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

KinseekerItemView::~KinseekerItemView() = default;

void KinseekerItemView::setFontProxy(const std::shared_ptr<FontProxy>& font)
{
    // A null font leaves the former one in place, so the row does not become empty again through
    // this call.
    if (!font)
        return;
    mFontProxy = font;
    mPreviewCell.setObjectValue(font);
    update();
}

// A view of 200 by 50 gives a cell of 192 by 42 at (4, 4); the max() stops a view smaller than the
// insets from giving negative sizes.
SPreviewRect KinseekerItemView::cellFrame() const
{
    return {kCellInset, kCellInset, std::max(0.0, width() - 2 * kCellInset), std::max(0.0, height() - 2 * kCellInset)};
}

void KinseekerItemView::PaintRings(QPainter& painter) const
{
    const QPalette& colours = palette();
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    // Two rings, y downwards: each edge in its own colour.
    const struct
    {
        double inset;
        QColor bottom, sides, top;
    } rings[] = {
        {kRingInset, colours.color(QPalette::Mid), colours.color(QPalette::Dark),
         colours.color(QPalette::Disabled, QPalette::Text)},
        {kRingInset + 1, colours.color(QPalette::Window), colours.color(QPalette::Light),
         colours.color(QPalette::Midlight)},
    };
    // At a width of 200 the first ring runs from 2 to 197 and the second from 3 to 196, just
    // outside the cell, which starts at 4. The lines share their end pixels, so their order
    // decides the corners: the sides cover the bottom line's ends, and the top line covers the
    // sides'.
    for (const auto& ring : rings)
    {
        const double x0 = ring.inset;
        const double y0 = ring.inset;
        const double x1 = width() - ring.inset - 1;
        const double y1 = height() - ring.inset - 1;
        painter.setPen(QPen(ring.bottom, 1.0));
        painter.drawLine(Line(x0, y1, x1, y1));
        painter.setPen(QPen(ring.sides, 1.0));
        painter.drawLine(Line(x0, y1, x0, y0));
        painter.drawLine(Line(x1, y1, x1, y0));
        painter.setPen(QPen(ring.top, 1.0));
        painter.drawLine(Line(x0, y0, x1, y0));
    }
}

void KinseekerItemView::paintEvent(QPaintEvent*)
{
    if (!mFontProxy)
        return;
    QPainter painter(this);
    PaintRings(painter);
    // The tool tip regions start over with a paint, but not while the button is down.
    if (!mButtonDown)
        mToolTips.clear();
    mPreviewCell.removeAllTrackingAreas();
    FontPreviewCellPainter::paint(mPreviewCell, painter, cellFrame(), this);
}

void KinseekerItemView::addToolTip(const QRectF& rect, const QString& text)
{
    mToolTips.emplace_back(rect, text);
}

SListPoint KinseekerItemView::mouseLocation() const
{
    const QPoint local = mapFromGlobal(QCursor::pos());
    return {static_cast<double>(local.x()), static_cast<double>(local.y())};
}

bool KinseekerItemView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The first region that holds the pointer wins, and its rectangle lets Qt hide the tip
        // once the pointer leaves it.
        for (const auto& [rect, text] : mToolTips)
            if (rect.contains(help->pos()))
            {
                QToolTip::showText(help->globalPos(), text, this, rect.toRect());
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void KinseekerItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // What an earlier press left has to go first: mDragStarted would block a new drag, and an old
    // reason would be told for the wrong one.
    mButtonDown = true;
    mDragStarted = false;
    mPictureNotWritten.clear();
    if (!mFontProxy)
        return;
    // The hit areas of the row as it is drawn now.
    mPreviewCell.buildRects(cellFrame());
    const QPointF point = event->position();
    // The first area that holds the point wins. A press that sets neither drag flag, whether on
    // the badge, on the favourite button or beside all the areas, leads to a font drag as soon as
    // the pointer moves.
    if (Contains(mPreviewCell.getActiveBadgeRect(), point))
    {
        const bool reverse = event->modifiers().testFlag(Qt::AltModifier);
        const TSInt32 next = FontManagerAlgorithms::nextActivationModeFromMode(mFontProxy->activationMode(), reverse,
                                                                               mFontProxy->locationType());
        if (mPreviewCell.canActivate(next != 0) && mDelegate)
            mDelegate->activateDeactivateFontFromProxy(mFontProxy, next);
    }
    else if (Contains(mPreviewCell.getFloatPreviewDragInitiateRect(), point))
    {
        mCurFloatingPreviewDragImage = getImageForDrag();
        mFloatingPreviewControlDragInProcess = true;
    }
    else if (Contains(mPreviewCell.getPreviewImageDragInitiateRect(), point))
        TakePreviewImage();
    else if (Contains(mPreviewCell.getFavoriteButtonDragRect(), point))
    {
        if (mDelegate)
            mDelegate->setFontIsFavorite(mFontProxy, !mFontProxy->isFavorite());
    }
}

// Makes the picture at the press, so the drag carries the image and name of the font that was
// pressed even if the row gets another one. The drag flag is set without a picture too; StartDrag
// then sends empty MIME data.
void KinseekerItemView::TakePreviewImage()
{
    IPreviewDelegate* delegate = mPreviewCell.previewDelegate();
    FontPreviewCachedInfo* layout = delegate ? delegate->getCachedInfoForFontProxy(mFontProxy, false) : nullptr;
    SPreviewRect rect{0, 0, kPreviewImageMargin, kPreviewImageMargin};
    float rememberedWidth = 0;
    if (layout != nullptr)
    {
        rememberedWidth = layout->textContainerWidth();
        const SPreviewRect used = layout->minimumBoundingRect();
        // A used area of 300 by 40 gives 364 by 104; without a layout the rectangle stays 64 by
        // 64.
        rect = {used.x, used.y, used.width + kPreviewImageMargin, used.height + kPreviewImageMargin};
        // The layout comes from the delegate and has the picture's width only while the picture is
        // made; the remembered width goes back at the end. An early return in between would leave
        // the wrong width behind.
        layout->setTextContainerWidth(static_cast<float>(rect.width));
    }
    mPreviewImage = QImage();
    if (const std::optional<SPreviewImage> picture =
            delegate ? delegate->imageForFontProxy(mFontProxy, rect) : std::nullopt)
    {
        // At least 1 by 1, as a QImage of size zero is null. A width of 120.2 becomes 121, so the
        // edge is not cut off.
        QImage image(std::max(1, static_cast<int>(std::ceil(picture->size.width))),
                     std::max(1, static_cast<int>(std::ceil(picture->size.height))), QImage::Format_ARGB32);
        image.fill(FontPreviewCellPainter::toQColor(picture->background));
        QPainter painter(&image);
        FontPreviewCellPainter::paintPreview(painter, picture->drawing);
        painter.end();
        mPreviewImage = image;
    }
    mPreviewFontName = mFontProxy->getBestDisplayName();
    mPreviewImageControlDragInProcess = true;
    if (layout != nullptr)
        layout->setTextContainerWidth(rememberedWidth);
}

// Draws the row on a transparent ground for the floating preview's drag. A missing font or
// delegate, a font of another platform or an empty rectangle gives a null pixmap, which StartDrag
// replaces with the launch pad picture.
QPixmap KinseekerItemView::getImageForDrag()
{
    if (!mFontProxy || mFontProxy->isOtherPlatformFont() || mDelegate == nullptr)
        return QPixmap();
    const std::optional<SPreviewRect> rect = mDelegate->minimalDraggingRectForFloatingPreview(mFontProxy);
    if (!rect || rect->IsEmpty())
        return QPixmap();
    QImage image(static_cast<int>(std::ceil(rect->width)), static_cast<int>(std::ceil(rect->height)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-rect->x, -rect->y);
    const bool controls = mPreviewCell.drawingPreviewControls();
    // The controls are left out of this picture only. The view paints the same cell, so its
    // setting has to go back afterwards.
    mPreviewCell.setDrawingPreviewControls(false);
    FontPreviewCellPainter::paint(mPreviewCell, painter, *rect, nullptr);
    mPreviewCell.setDrawingPreviewControls(controls);
    painter.end();
    // The painter laid the cell out for the picture: back to the view's.
    mPreviewCell.buildRects(cellFrame());
    return QPixmap::fromImage(image);
}

void KinseekerItemView::mouseMoveEvent(QMouseEvent* event)
{
    // The drag starts on the first move, with no minimum distance, and once per press. The
    // buttons() test also turns away a move after a release that did not reach the view.
    if (!mButtonDown || mDragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    mDragStarted = true;
    StartDrag(event->position().toPoint());
}

void KinseekerItemView::StartDrag(const QPoint&)
{
    if (mFloatingPreviewControlDragInProcess)
    {
        const QPixmap picture = mCurFloatingPreviewDragImage.isNull()
                                    ? GQtActivationImages::pixmap(ActivationImagesCache::floatingPreviewLaunchPad())
                                    : mCurFloatingPreviewDragImage;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(PreviewListControls::kFloatingPreviewMimeType), QByteArray());
        RunDrag(data, picture, QPoint(picture.width() / 2, picture.height() / 2));
        return;
    }
    if (mPreviewImageControlDragInProcess)
    {
        const QPixmap picture = GQtActivationImages::pixmap(ActivationImagesCache::floatingPreviewDragInsert());
        QMimeData* data =
            mPreviewImage.isNull() ? new QMimeData : new PreviewPictureMimeData(mPreviewImage, mPreviewFontName);
        RunDrag(data, picture, QPoint(picture.width() / 2, picture.height() / 2));
        return;
    }
    if (!mFontProxy)
        return;
    // The offset's y counts upwards: for a picture 48 high, an offset of (-16, 32) gives the hot
    // spot (16, 16).
    QPoint offset;
    const QPixmap picture = GQtActivationImages::dragImageForPreviews(1, &offset);
    // Only the number is captured, so the data stays right even if the row changes its font.
    const TUInt32 id = mFontProxy->coreAgentID();
    // The picture's top left corner 16 points up and left of the pointer.
    RunDrag(new FontsMimeData([id] { return std::vector<TUInt32>{id}; }), picture,
            QPoint(-offset.x(), picture.height() - offset.y()));
}

void KinseekerItemView::RunDrag(QMimeData* data, const QPixmap& picture, const QPoint& hotSpot)
{
    // The data is owned from here on. With mDragRunner it stays in mLastDragData after the run;
    // otherwise the QDrag takes it over.
    std::unique_ptr<QMimeData> owned(data);
    mLastDragPixmap = picture;
    if (mDragRunner)
    {
        mLastDragData = std::move(owned);
        mDragRunner(*mLastDragData, picture);
        SetPictureNotWritten(PictureDragAlert::reasonOf(mLastDragData.get()));
    }
    else
    {
        mLastDragData.reset();
        QDrag drag(this);
        drag.setMimeData(owned.release());
        drag.setPixmap(picture);
        drag.setHotSpot(hotSpot);
        (void)drag.exec(Qt::CopyAction);
        // Read while the QDrag, which owns the data, still exists, and before draggedImageEndedAt,
        // which tells the reason.
        SetPictureNotWritten(PictureDragAlert::reasonOf(drag.mimeData()));
    }
    draggedImageEndedAt(QCursor::pos());
}

void KinseekerItemView::draggedImageEndedAt(const QPoint& screenPoint)
{
    if (mFloatingPreviewControlDragInProcess)
    {
        if (mDelegate)
        {
            mDelegate->setFloatingTransparencyTransitionsLock(false);
            if (mFontProxy)
            {
                // Stored by RunDrag. Half its size is taken off so that the preview appears where
                // the picture hung: 200 by 80 dropped at (500, 300) gives the corner (400, 260).
                const QPixmap& picture = mLastDragPixmap;
                mDelegate->dragCreateFloatingPreviewImage(
                    {static_cast<double>(picture.width()), static_cast<double>(picture.height())},
                    {screenPoint.x() - picture.width() / 2.0, screenPoint.y() - picture.height() / 2.0}, {mFontProxy});
            }
        }
        mFloatingPreviewControlDragInProcess = false;
    }
    if (mPreviewImageControlDragInProcess)
    {
        if (mDelegate)
            mDelegate->setFloatingTransparencyTransitionsLock(false);
        mPreviewImageControlDragInProcess = false;
        mPreviewImage = QImage();
        // The drop is over: an alert now cannot break it.
        PictureDragAlert::tell(std::exchange(mPictureNotWritten, QString()), window());
    }
}

// An empty reason does not wipe an earlier one, because namesOfPromisedFilesDroppedAtDestination
// and RunDrag can both report on the same drag.
void KinseekerItemView::SetPictureNotWritten(const QString& reason)
{
    if (!reason.isEmpty())
        mPictureNotWritten = reason;
}

// Serves a press that ended without a drag. After a drag, draggedImageEndedAt has already cleared
// the flags, so the lock is not released a second time.
void KinseekerItemView::EndDragStates()
{
    if (mDelegate && (mFloatingPreviewControlDragInProcess || mPreviewImageControlDragInProcess))
        mDelegate->setFloatingTransparencyTransitionsLock(false);
    mFloatingPreviewControlDragInProcess = false;
    mPreviewImageControlDragInProcess = false;
    mPreviewImage = QImage();
    // No drag ran: nothing to tell.
    mPictureNotWritten.clear();
}

void KinseekerItemView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mButtonDown = false;
    EndDragStates();
    update();
}

// Tests the flags in StartDrag's order, so it names the drag that a move would start.
KinseekerItemView::EDrag KinseekerItemView::pendingDrag() const
{
    if (mFloatingPreviewControlDragInProcess)
        return kDrag_FloatingPreview;
    if (mPreviewImageControlDragInProcess)
        return kDrag_PreviewImage;
    return mFontProxy ? kDrag_Font : kDrag_None;
}

// For a picture this has to run before draggedImageEndedAt, which clears the flag and the image.
// The written picture's path is returned, while a font export is handed the folder and yields no
// names.
std::vector<std::string> KinseekerItemView::namesOfPromisedFilesDroppedAtDestination(const std::string& folder)
{
    if (mPreviewImageControlDragInProcess)
    {
        QString reason;
        const std::optional<std::string> path = writeFileToDestination(folder, reason);
        SetPictureNotWritten(reason);
        return path ? std::vector<std::string>{*path} : std::vector<std::string>{};
    }
    if (mFontProxy && mExport)
        mExport(mFontProxy->coreAgentID(), folder);
    return {};
}

std::optional<std::string> KinseekerItemView::writeFileToDestination(const std::string& folder, QString& reason)
{
    return PreviewPictureMimeData::writePicture(folder, mPreviewFontName,
                                                PreviewPictureMimeData::pngBytes(mPreviewImage), reason);
}
