/*
 * Puts a Qt face on a list model: the widget turns Qt's mouse, key, focus, paint and drop events
 * into the model's own event types, and acts as the model's host for redraws, beeps, pointer
 * queries and drags. Selection and row geometry come from the model, while row contents and menus
 * come from callbacks. A drag starts with dragPasteboard, whose data object dragImage then takes
 * over and runs as a Qt drag or through a substitute runner. Hover state is found by comparing the
 * cell's tracking areas with those the pointer was in before.
 */
#include "NListViewWidget.h"

#include <chrono>

#include <QApplication>
#include <algorithm>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

#include "FontPreviewCell.h"
#include "FontProxies.h"
#include "GSystemBeep.h"

namespace
{
QRectF ToQt(const SPreviewRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

constexpr double kDropBoxLineWidth = 2;
constexpr double kStripSelectionRadius = 6;
}  // namespace

// ---- PreviewDragMimeData ----

void PreviewDragMimeData::declareTypes(const std::vector<std::string>& types, IListPasteboardOwner* owner)
{
    // Declaring only names the types and their owner. The bytes come from setData, or from the
    // owner at the first read that needs them.
    mTypes = types;
    mOwner = owner;
    mProvided = false;
}

void PreviewDragMimeData::setData(const std::string& data, const std::string& type)
{
    mData[type] = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    // A type that was not declared joins the list here, so formats and hasFormat agree with the
    // stored data.
    if (std::find(mTypes.begin(), mTypes.end(), type) == mTypes.end())
        mTypes.push_back(type);
}

QStringList PreviewDragMimeData::formats() const
{
    QStringList list;
    for (const std::string& type : mTypes)
        list << QString::fromStdString(type);
    return list;
}

bool PreviewDragMimeData::hasFormat(const QString& mimeType) const
{
    return std::find(mTypes.begin(), mTypes.end(), mimeType.toStdString()) != mTypes.end();
}

// Asks the owner at most once per declaration, and for the type read first, so the owner has to
// store at that moment whatever the other types should yield. An unknown type, or one without
// bytes, reads as an invalid QVariant.
QVariant PreviewDragMimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    const std::string type = mimeType.toStdString();
    if (!hasFormat(mimeType))
        return {};
    // A pasteboard keeps what its owner gave once; Qt asks per read.
    if (!mProvided && mOwner != nullptr)
    {
        // Set before the call, so a read made from inside the owner does not ask it again.
        mProvided = true;
        ++mProviderCalls;
        // Qt's hook is const, but the owner answers by writing into this object.
        mOwner->pasteboardProvideDataForType(const_cast<PreviewDragMimeData&>(*this), type);
    }
    const auto found = mData.find(type);
    return found != mData.end() ? QVariant(found->second) : QVariant();
}

// ---- NListViewWidget ----

NListViewWidget::NListViewWidget(std::unique_ptr<NListView> model, QWidget* parent)
    : QWidget(parent), mModel(model ? std::move(model) : std::make_unique<NListView>(SPreviewRect{}))
{
    mModel->setHost(this);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover areas could not
    // follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt then does not clear the background, so paintEvent must fill the whole dirty rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The model's interval is in seconds, the timer's in milliseconds.
    mAutoScrollTimer.setInterval(static_cast<int>(NListView::kAutoScrollInterval * 1000));
    QObject::connect(&mAutoScrollTimer, &QTimer::timeout, this, [this] { mModel->autoscrollTimerCallback(); });
}

// The timer goes first so that it cannot call into a model being taken down. The model prepares
// while it still has its host, and only then loses it.
NListViewWidget::~NListViewWidget()
{
    mAutoScrollTimer.stop();
    mModel->prepareToBeDeallocated();
    mModel->setHost(nullptr);
}

// Ctrl takes the role of the command key and Meta that of the control key, so Ctrl+Shift yields
// the command and shift masks.
TUInt64 NListViewWidget::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    TUInt64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= SListMouseEvent::kShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= SListMouseEvent::kCommandKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= SListMouseEvent::kAlternateKeyMask;
    if (modifiers & Qt::MetaModifier)
        flags |= SListMouseEvent::kControlKeyMask;
    return flags;
}

// Navigation and deletion keys become a single function-key character. Any other key carries its
// lower-cased text, which is empty for a bare modifier, together with its time.
SListKeyEvent NListViewWidget::keyEventFor(const QKeyEvent& event)
{
    SListKeyEvent key;
    key.modifierFlags = modifierFlags(event.modifiers());
    char32_t c = 0;
    switch (event.key())
    {
        case Qt::Key_Up:
            c = SListKeyEvent::kUpArrowFunctionKey;
            break;
        case Qt::Key_Down:
            c = SListKeyEvent::kDownArrowFunctionKey;
            break;
        case Qt::Key_Left:
            c = SListKeyEvent::kLeftArrowFunctionKey;
            break;
        case Qt::Key_Right:
            c = SListKeyEvent::kRightArrowFunctionKey;
            break;
        case Qt::Key_Home:
            c = SListKeyEvent::kHomeFunctionKey;
            break;
        case Qt::Key_End:
            c = SListKeyEvent::kEndFunctionKey;
            break;
        case Qt::Key_PageUp:
            c = SListKeyEvent::kPageUpFunctionKey;
            break;
        case Qt::Key_PageDown:
            c = SListKeyEvent::kPageDownFunctionKey;
            break;
        case Qt::Key_Backspace:
            c = SListKeyEvent::kBackspaceCharacter;
            break;
        case Qt::Key_Delete:
            c = SListKeyEvent::kDeleteFunctionKey;
            break;
        default:
        {
            const std::u32string text = event.text().toLower().toStdU32String();
            key.charactersIgnoringModifiers = text;
            // Type-select starts a new prefix after a pause: the key's time
            // in seconds (the event's, or now for a synthesized one).
            const quint64 ms = event.timestamp() != 0
                                   ? event.timestamp()
                                   : static_cast<quint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              std::chrono::steady_clock::now().time_since_epoch())
                                                              .count());
            // Milliseconds become seconds: 1500 is passed as 1.5.
            key.platformEvent = static_cast<double>(ms) / 1000.0;
            return key;
        }
    }
    key.charactersIgnoringModifiers = std::u32string(1, c);
    return key;
}

// The caller supplies the click count, because Qt reports a double click as its own event type and
// not as a number.
SListMouseEvent NListViewWidget::mouseEventFor(const QMouseEvent& event, SListMouseEvent::EType type,
                                               TSInt32 clicks) const
{
    SListMouseEvent mouse;
    mouse.location = {event.position().x(), event.position().y()};
    mouse.modifierFlags = modifierFlags(event.modifiers());
    mouse.clickCount = clicks;
    mouse.type = type;
    return mouse;
}

void NListViewWidget::addToolTip(const QRectF& rect, const QString& text)
{
    mToolTips.emplace_back(rect, text);
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    // With the pointer already inside the rectangle, the tip is shown or refreshed at once instead
    // of waiting for Qt's next tool tip event.
    if (underMouse() && rect.contains(pointer))
        QToolTip::showText(QCursor::pos(), text, this, rect.toAlignedRect());
}

QColor NListViewWidget::selectionColor(bool active) const
{
    return palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
}

void NListViewWidget::setNeedsDisplayInRect(const SPreviewRect& rect)
{
    // Rounds outwards so that partly covered pixels are redrawn too: a y of 10.4 with a height of
    // 20 updates the pixel rows 10 to 30.
    update(ToQt(rect).toAlignedRect());
}

void NListViewWidget::beep()
{
    GSystemBeep::Beep();
}

bool NListViewWidget::isShiftKeyDown() const
{
    return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

SListPoint NListViewWidget::mouseLocation() const
{
    // Also works with the pointer outside the widget, where the result is negative or larger than
    // the widget's size.
    const QPoint local = mapFromGlobal(QCursor::pos());
    return {static_cast<double>(local.x()), static_cast<double>(local.y())};
}

IListPasteboard& NListViewWidget::dragPasteboard()
{
    // Made on demand, and the same object is returned until dragImage takes it, so the model can
    // fill it over several calls.
    if (mPendingDragData == nullptr)
        mPendingDragData = new PreviewDragMimeData();
    return *mPendingDragData;
}

// Accepts only the pasteboard that dragPasteboard handed out. Taking it clears mPendingDragData,
// so the next drag begins with a fresh object.
void NListViewWidget::dragImage(const SListDragImage& image, SListPoint at, const SListMouseEvent& event,
                                IListPasteboard& pasteboard)
{
    PreviewDragMimeData* data = mPendingDragData;
    mPendingDragData = nullptr;
    if (data == nullptr || &pasteboard != data)
        return;
    mLastDragData = data;
    // The drag swallows the button's release, so mouseReleaseEvent cannot be relied on to clear
    // this.
    mButtonsDown = false;
    if (mDragRunner)
    {
        mDragRunner(data);
        mLastDragData = nullptr;
        // A runner only borrows the data, so it is deleted here; on the other path QDrag owns it
        // from setMimeData on.
        delete data;
    }
    else
    {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        if (mDragPixmap)
        {
            const QPixmap pixmap = mDragPixmap(image);
            drag->setPixmap(pixmap);
            // The image's point is its bottom-left corner, as in a flipped view.
            const double height = pixmap.deviceIndependentSize().height();
            // The hot spot is the pointer's place within the pixmap. With the pointer at (50, 40),
            // the image point at (30, 44) and a height of 20, the image's top is at 24 and the hot
            // spot is (20, 16).
            drag->setHotSpot(QPoint(static_cast<int>(event.location.x - at.x),
                                    static_cast<int>(event.location.y - (at.y - height))));
        }
        // Moving is offered only if the model allows some operation outside this application;
        // copying is offered in either case and is the default.
        const Qt::DropActions actions =
            mModel->draggingSourceOperationMaskForLocal(false) != 0 ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
        // Blocks in a nested event loop until the drop or the cancel, so the lines below run after
        // the drag is over.
        drag->exec(actions, Qt::CopyAction);
        mLastDragData = nullptr;
    }
    mModel->draggedImageEnded(at, 0);
}

bool NListViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Searched from the newest, so where rectangles overlap the one added last wins.
        for (auto it = mToolTips.rbegin(); it != mToolTips.rend(); ++it)
            if (it->first.contains(help->pos()))
            {
                QToolTip::showText(help->globalPos(), it->second, this, it->first.toAlignedRect());
                return true;
            }
        QToolTip::hideText();
        // An ignored tool tip event is offered to the parent widget, which may have a tip of its
        // own.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// Paints in layers: background, then for each row its selection and its contents, then the drop
// box over everything.
void NListViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const SPreviewRect dirtyRect{static_cast<double>(dirty.x()), static_cast<double>(dirty.y()),
                                 static_cast<double>(dirty.width()), static_cast<double>(dirty.height())};
    const SColorComponents background = mModel->backgroundColor();
    painter.fillRect(dirty,
                     QColor::fromRgbF(static_cast<float>(background.red), static_cast<float>(background.green),
                                      static_cast<float>(background.blue), static_cast<float>(background.alpha)));
    const NListView::SDrawing drawing = mModel->drawRect(
        dirtyRect,
        [&](const NListView::SDrawnRow& row)
        {
            painter.save();
            // An empty selection rectangle means there is no selection to fill behind this row.
            if (!row.selectionRect.IsEmpty())
            {
                // The active highlight needs both the list's focus and an active window; otherwise
                // the palette's inactive colour is used.
                const QColor color = selectionColor(mModel->isFirstResponder() && isKeyAndMain());
                if (row.roundedSelection)
                {
                    QPainterPath path;
                    path.addRoundedRect(ToQt(row.selectionRect), kStripSelectionRadius, kStripSelectionRadius);
                    painter.fillPath(path, color);
                }
                else
                    painter.fillRect(ToQt(row.selectionRect), color);
            }
            // Each row is painted between save and restore, so a painter's pen, clip or transform
            // does not leak into the next row.
            if (mRowPainter)
                mRowPainter(painter, *this, row);
            painter.restore();
        });
    if (drawing.drawDropBox)
    {
        QPen pen(selectionColor(true), kDropBoxLineWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so its width of 2 reaches one unit to either
        // side.
        painter.drawRect(ToQt(drawing.dropBox));
    }
}

void NListViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mModel->setFrame({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    update();
}

void NListViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
    {
        // The context menu event follows and opens the menu.
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    mButtonsDown = true;
    mModel->mouseDown(mouseEventFor(*event, SListMouseEvent::kType_LeftMouseDown, 1));
}

// Qt sends this in place of the second press, so the model gets its mouse down from here.
void NListViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mButtonsDown = true;
    // Remembered for the release that follows, so that mouseUp reports 2 as well;
    // mouseReleaseEvent then sets it back to 1.
    mLastClickCount = 2;
    mModel->mouseDown(mouseEventFor(*event, SListMouseEvent::kType_LeftMouseDown, 2));
}

void NListViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Both conditions matter: the button may be held from a press the model did not take or has
    // already finished with. While the model tracks a drag, the hover areas are left alone.
    if ((event->buttons() & Qt::LeftButton) && mModel->isMouseDown())
    {
        mCurrentDrag = mouseEventFor(*event, SListMouseEvent::kType_LeftMouseDragged, 1);
        mModel->mouseDragged(*mCurrentDrag);
        return;
    }
    followHoverAreas(event->position());
}

void NListViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag state is cleared before the model hears of the release, so anything mouseUp calls
    // back finds no drag in progress.
    mCurrentDrag.reset();
    mButtonsDown = false;
    mModel->mouseUp(mouseEventFor(*event, SListMouseEvent::kType_LeftMouseUp, mLastClickCount));
    mLastClickCount = 1;
}

void NListViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QPointF at = event->pos();
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard)
    {
        // The menu key names no point: its menu is for the selection, at its
        // first row in view (none in view: a point outside every row).
        at = QPointF(-1, -1);
        global = mapToGlobal(rect().center());
        for (TSInt64 selected : mModel->selectedRowIndexesRef())
        {
            const SPreviewRect row = mModel->rectForRow(selected, false);
            // An empty rectangle marks a row out of view, so the loop goes on to the next selected
            // one.
            if (row.IsEmpty())
                continue;
            // The row's centre stands in for the click: a row at y 40 with a height of 20 gives y
            // 50.
            at = QPointF(row.x + row.width / 2, row.y + row.height / 2);
            global = mapToGlobal(at.toPoint());
            break;
        }
    }
    SListMouseEvent mouse;
    mouse.location = {at.x(), at.y()};
    mouse.modifierFlags = modifierFlags(event->modifiers());
    mouse.type = SListMouseEvent::kType_RightMouseDown;
    // The model decides which row the point belongs to, and the callback gets that row with the
    // global position for the menu.
    const TSInt64 row = mModel->menuForEvent(mouse);
    if (mContextMenu)
        mContextMenu(row, global);
}

void NListViewWidget::keyPressEvent(QKeyEvent* event)
{
    // Ignoring the event sends it on to the parent, which is how the enclosing scroll view gets
    // the keys the list has no use for.
    if (!mModel->keyDown(keyEventFor(*event)))
        event->ignore();
}

void NListViewWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Keyboard focus stands for the model's first responder state, which paintEvent reads to
    // choose the selection colour.
    mModel->becomeFirstResponder();
}

void NListViewWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    mModel->resignFirstResponder();
}

void NListViewWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A point far outside every area makes those the pointer was in count as left.
    followHoverAreas({-1e9, -1e9});
}

// Compares the areas under the position with mInsideAreas and reports only the differences, so a
// move within one area calls nothing. A cell of another type has no hover areas, and the method
// does nothing.
void NListViewWidget::followHoverAreas(const QPointF& position)
{
    auto* cell = dynamic_cast<FontPreviewCell*>(mModel->cell().get());
    if (cell == nullptr)
        return;
    std::set<std::pair<std::string, TUInt32>> inside;
    std::vector<FontPreviewCell::STrackingArea> entered;
    std::vector<FontPreviewCell::STrackingArea> exited;
    for (const FontPreviewCell::STrackingArea& area : cell->hoverTrackingAreas())
    {
        // Areas are matched by name and font ID, not by rectangle, so an area that moved between
        // paints still counts as the same one. Without a font the ID is 0.
        const std::pair<std::string, TUInt32> key{area.key, area.font ? area.font->coreAgentID() : 0};
        const bool in = ToQt(area.rect).contains(position);
        if (in)
        {
            inside.insert(key);
            if (mInsideAreas.count(key) == 0)
                entered.push_back(area);
        }
        else if (mInsideAreas.count(key) != 0)
            exited.push_back(area);
    }
    // Stored before the cell is called, so a nested call would compare against the new state.
    // Exits are sent before entries, so the old area is left before the new one lights up.
    mInsideAreas = std::move(inside);
    for (const auto& area : exited)
        cell->mouseExited(area.key, area.font);
    for (const auto& area : entered)
        cell->mouseEntered(area.key, area.font);
}

SListDropInfo NListViewWidget::dropInfoFor(const QDropEvent& event)
{
    SListDropInfo info;
    const QMimeData* data = event.mimeData();
    if (data != nullptr)
    {
        // Only local files become file names; other URLs still show through the types collected
        // below.
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                info.fileNames.push_back(url.toLocalFile().toStdString());
        for (const QString& format : data->formats())
            info.types.push_back(format.toStdString());
    }
    info.location = {event.position().x(), event.position().y()};
    // Qt's own action bits are passed on unchanged: copy is 1 and move is 2, so both together are
    // 3.
    info.sourceOperationMask = static_cast<TUInt64>(event.possibleActions().toInt());
    // Points at the event being handled, so it must not be kept beyond that handler.
    info.platformInfo = &event;
    return info;
}

void NListViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // An operation of 0 is the model's refusal, and the drag is then ignored.
    const TUInt64 operation = mModel->draggingEntered(dropInfoFor(*event));
    if (operation != 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void NListViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Relies on the state left by draggingEntered instead of collecting the files and types again
    // on each move.
    if (mModel->highlighted())
        event->acceptProposedAction();
    else
        event->ignore();
}

void NListViewWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    mModel->draggingExited();
}

void NListViewWidget::dropEvent(QDropEvent* event)
{
    // A refusal to prepare skips the operation itself.
    const bool accepted = mModel->prepareForDragOperation() && mModel->performDragOperation(dropInfoFor(*event));
    // Called for accepted and refused drops alike, so the model's drag state ends either way.
    mModel->draggingEnded();
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}
