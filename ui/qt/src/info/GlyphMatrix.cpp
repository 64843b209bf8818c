/*
 * Shows one GlyphGrid in a scroll area, either as the main grid, which scrolls vertically, or as
 * the recent row, which scrolls horizontally; mTopRow chooses between them throughout. The scroll
 * bars hold the only record of the offset: visibleRect() turns it into grid coordinates, and
 * painting, hit testing and scrolling a cell into view all go through it. gridChanged() must run
 * after each change of the grid's geometry, since the bars' ranges are set there. A mouse press
 * remembers its cell, and a later move may turn that cell into a drag.
 */
#include "GlyphMatrix.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>
#include <utility>

#include "GlyphRunPainter.h"
#include "GlyphWindow.h"
#include "GlyphWindowController.h"

GlyphMatrix::GlyphMatrix(GlyphWindowController& controller, GlyphGrid& grid, bool topRow, QWidget* parent)
    : QAbstractScrollArea(parent), mController(controller), mGrid(grid), mTopRow(topRow)
{
    // The recent row takes focus by click only, so Tab passes it by, and input methods are left to
    // the main grid.
    setFocusPolicy(topRow ? Qt::ClickFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, !topRow);
    // Qt no longer clears the viewport before a paint, so paintEvent() has to cover all of it,
    // which its first fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    if (topRow)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    else
    {
        // Always shown: a scroll bar that came and went with the rows would
        // change the width the columns are computed from, and so the rows.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void GlyphMatrix::gridChanged()
{
    const QSize view = viewport()->size();
    if (mTopRow)
    {
        // The range is the part of the content that doesn't fit: 16 columns of 40 with a spacing
        // of 2 make 672, so a viewport 500 wide scrolls from 0 to 172. Rounding up keeps the last
        // fraction of a pixel reachable, and content that fits gives the range 0 to 0.
        const double width = mGrid.numberOfColumns() * (mGrid.cellSize().width + mGrid.intercellSpacing().width);
        horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
    }
    else
    {
        const double height = mGrid.numberOfRows() * (mGrid.cellSize().height + mGrid.intercellSpacing().height);
        verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(height)) - view.height()));
        verticalScrollBar()->setPageStep(view.height());
        // At least 1, as a cell height below one pixel would otherwise truncate to a step of 0 and
        // the arrows would do nothing.
        verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(mGrid.cellSize().height)));
    }
    viewport()->update();
}

void GlyphMatrix::fitHeightToRow()
{
    // With a row of 50, a frame of 1 and a bar of 14 the widget is fixed at 50 + 2 + 14 = 66.
    const double row = mGrid.cellSize().height + mGrid.intercellSpacing().height;
    setFixedHeight(static_cast<int>(std::ceil(row)) + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
}

// The part of the grid in view, in the grid's own coordinates. Adding its left and top to a
// viewport point gives a grid point; subtracting them goes back.
QRect GlyphMatrix::visibleRect() const
{
    return QRect(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                 viewport()->height());
}

// Moves the bar by the least that shows the cell, and not at all if it is already in view.
// setValue() clamps to the bar's range, so after a change of geometry gridChanged() must come
// first.
void GlyphMatrix::scrollCellToVisible(size_t row, size_t column)
{
    const SPreviewRect frame = mGrid.cellFrameAtRow(row, column);
    const QRect visible = visibleRect();
    if (mTopRow)
    {
        // A cell from 480 to 520 in a view of 500 at offset 0 scrolls to 20. The right edge is
        // taken as left plus width because QRect::right() is one less than that.
        if (frame.x < visible.left())
            horizontalScrollBar()->setValue(static_cast<int>(frame.x));
        else if (frame.MaxX() > visible.left() + visible.width())
            horizontalScrollBar()->setValue(static_cast<int>(std::ceil(frame.MaxX())) - visible.width());
        return;
    }
    if (frame.y < visible.top())
        verticalScrollBar()->setValue(static_cast<int>(frame.y));
    else if (frame.MaxY() > visible.top() + visible.height())
        verticalScrollBar()->setValue(static_cast<int>(std::ceil(frame.MaxY())) - visible.height());
}

// Moves the view by a viewport's height without touching the selection; the bar stops at its ends
// by itself.
void GlyphMatrix::scrollPage(bool up)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (up ? -bar->pageStep() : bar->pageStep()));
}

void GlyphMatrix::drawCell(QPainter& painter, const EFontGlyphCell& cell, const QRectF& frame, bool erase)
{
    if (erase)
        painter.fillRect(frame, Qt::white);
    // Glyph 0 or a missing font leaves the cell blank, though an erase asked for has been done by
    // then.
    const DrawableFont::TPtr& font = cell.fontForCell();
    if (cell.glyphForCell() == 0 || !font)
        return;
    // Centred on the glyph's ink; the box's own origin only places the pen.
    const SPreviewRect& ink = cell.inkBox();
    // For a frame at 100 that is 40 wide and ink 10 wide starting at 2, the pen goes to 100 + 15 -
    // 2 = 113, so the ink starts at 115 with 15 free on either side.
    const double x = frame.x() + (frame.width() - ink.width) / 2 - ink.x;
    // The ink box measures upwards from the baseline while the painter's y grows downwards. Ink
    // from -4 to 16 in a frame 40 high puts the baseline 10 + 16 = 26 below the frame's top, and
    // the ink then spans 10 to 30.
    const double baseline = frame.y() + (frame.height() - ink.height) / 2 + ink.MaxY();
    GlyphRunPainter::shared().drawGlyph(painter, *font, cell.glyphForCell(), QPointF(x, baseline),
                                        cell.isSelected() ? QColor(Qt::blue) : QColor(Qt::black));
}

QImage GlyphMatrix::drawIntoImage(const EFontGlyphCell& cell) const
{
    const SPreviewSize size = mGrid.cellSize();
    // At least one pixel each way, since a QImage with an empty size is null and can't be painted
    // on.
    QImage image(QSize(std::max(1, static_cast<int>(size.width)), std::max(1, static_cast<int>(size.height))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled even to be transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const DrawableFont::TPtr& font = cell.fontForCell();
    if (font && cell.glyphForCell() != 0)
    {
        const SPreviewRect& ink = cell.inkBox();
        const float x = static_cast<float>((image.width() - ink.width) / 2 - ink.x);
        const double baseline = (image.height() - ink.height) / 2 + ink.MaxY();
        GlyphRunPainter::shared().drawGlyph(painter, *font, cell.glyphForCell(), QPointF(x, baseline), Qt::black);
    }
    return image;
}

void GlyphMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const QRect visible = visibleRect();
    // From here on the painter works in grid coordinates, so cell frames are used as they are.
    painter.translate(-visible.left(), -visible.top());
    size_t first = 0, end = 0;
    mGrid.rowsInSpan(visible.top(), visible.top() + visible.height(), first, end);
    // Besides skipping an empty view, this keeps end - 1 from wrapping round, as the row numbers
    // are unsigned.
    if (first < end)
    {
        // One white fill under every cell in view, then the glyphs; the
        // spacing between cells is filled too, as the cells' own erase would
        // leave it in the window's colour only where no cell lies.
        const SPreviewRect top = mGrid.cellFrameAtRow(first, 0);
        const SPreviewRect bottom = mGrid.cellFrameAtRow(end - 1, mGrid.numberOfColumns() - 1);
        painter.fillRect(QRectF(top.x, top.y, bottom.MaxX() - top.x, bottom.MaxY() - top.y), Qt::white);
    }
    for (size_t row = first; row < end; ++row)
        for (size_t column = 0; column < mGrid.numberOfColumns(); ++column)
        {
            const SPreviewRect frame = mGrid.cellFrameAtRow(row, column);
            if (frame.MaxX() < visible.left() || frame.x > visible.left() + visible.width())
                continue;
            // No erase per cell: a glyph whose ink reaches beyond its frame would be cut by the
            // white of the next cell drawn.
            drawCell(painter, *mGrid.cellAtRow(row, column), QRectF(frame.x, frame.y, frame.width, frame.height),
                     false);
        }
}

void GlyphMatrix::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The controller hears of the new size before gridChanged() reads the grid, so the ranges come
    // from whatever layout it settles on. A closed controller is left alone, though resizes may
    // still arrive.
    if (!mTopRow && !mController.isClosed())
        mController.glyphWindowChangedSize();
    gridChanged();
}

void GlyphMatrix::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Takes a viewport point and gives null when the grid finds no cell there.
EFontGlyphCell::TPtr GlyphMatrix::cellAt(const QPoint& viewportPoint) const
{
    const QRect visible = visibleRect();
    size_t row = 0, column = 0;
    if (!mGrid.getRowColumnForPoint(viewportPoint.x() + visible.left(), viewportPoint.y() + visible.top(), row, column))
        return nullptr;
    return mGrid.cellAtRow(row, column);
}

void GlyphMatrix::press(QMouseEvent* event, int clickCount)
{
    if (event->button() != Qt::LeftButton)
        return;
    mPressPoint = event->position().toPoint();
    // A press outside the cells clears the remembered cell, so no drag can start from an earlier
    // one.
    mPressCell = cellAt(mPressPoint);
    if (mPressCell)
        mController.mouseDownInCell(mPressCell, mTopRow, clickCount);
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void GlyphMatrix::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

void GlyphMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends an ordinary press before the double click, so the controller sees a count of 1 and
    // then of 2 for the same cell.
    press(event, 2);
}

void GlyphMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mPressCell || mPressCell->glyphForCell() == 0 ||
        (event->position().toPoint() - mPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Taking the cell out lets one press start at most one drag. It must happen before exec(),
    // which runs an event loop of its own, and it also stops a cell without contents from being
    // asked again on each move.
    EFontGlyphCell::TPtr cell = std::exchange(mPressCell, nullptr);
    std::optional<EFontGlyphCell::SPasteboard> contents = cell->pasteboardContents();
    if (!contents)
        return;
    // Qt deletes the QDrag after the drop, and the drag owns its mime data, so neither is deleted
    // here.
    auto* drag = new QDrag(this);
    drag->setMimeData(GlyphWindow::mimeDataForPasteboard(*contents));
    const QImage image = drawIntoImage(*cell);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    drag->exec(Qt::CopyAction);
}

void GlyphMatrix::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    // 0 stands for "no navigation key", so none of the controller's key constants used below may
    // be 0.
    TUInt32 key = 0;
    switch (event->key())
    {
        case Qt::Key_Up:
            key = GlyphWindowController::kKey_UpArrow;
            break;
        case Qt::Key_Down:
            key = GlyphWindowController::kKey_DownArrow;
            break;
        case Qt::Key_Left:
            key = GlyphWindowController::kKey_LeftArrow;
            break;
        case Qt::Key_Right:
            key = GlyphWindowController::kKey_RightArrow;
            break;
        case Qt::Key_Home:
            key = GlyphWindowController::kKey_Home;
            break;
        case Qt::Key_End:
            key = GlyphWindowController::kKey_End;
            break;
        case Qt::Key_PageUp:
            key = GlyphWindowController::kKey_PageUp;
            break;
        case Qt::Key_PageDown:
            key = GlyphWindowController::kKey_PageDown;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = GlyphWindowController::kKey_Return;
            break;
        default:
            break;
    }
    if (key != 0 && !command)
    {
        mController.handleKeyboardSelection(key);
        return;
    }
    // Shortcuts, keys without text and control characters such as Escape or Backspace go to the
    // base class, so that a parent can still get them. A typed "a" passes on to insertText() as
    // UTF-8.
    if (command || event->text().isEmpty() || event->text().at(0).category() == QChar::Other_Control)
    {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    mController.insertText(event->text().toStdString());
}

void GlyphMatrix::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is inserted; the preedit text of a composition still under way is
    // ignored.
    if (!event->commitString().isEmpty())
        mController.insertText(event->commitString().toStdString());
    event->accept();
}

bool GlyphMatrix::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        auto* help = static_cast<QHelpEvent*>(event);
        EFontGlyphCell::TPtr cell = cellAt(help->pos());
        // No cell and an empty text are treated alike: a tip still showing from another cell is
        // hidden.
        const std::string text = cell ? mController.toolTipForCell(*cell) : std::string();
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
