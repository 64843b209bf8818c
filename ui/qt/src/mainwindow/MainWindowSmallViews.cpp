/*
 * Paints the status strip, runs the text field's edit session and keeps the overlay placed over
 * the web page. An edit starts on focus or through startEditing and ends on focus loss, Return or
 * Escape; those endings meet in EndEditing, which acts once per edit. The overlay polls its
 * owner's frame callback from a timer and leaves the drawing to a second callback.
 */
#include "MainWindowSmallViews.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

StatusBackgroundView::StatusBackgroundView(QWidget* parent) : QWidget(parent)
{
    setObjectName("StatusBackgroundView");
}

void StatusBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // 0.93725490196 * 255 rounds to 239.
    const int grey = qRound(0.93725490196 * 255);
    painter.fillRect(rect(), QColor(grey, grey, grey));
    painter.setPen(QColor(Qt::darkGray));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

TableViewTextField::TableViewTextField(QWidget* parent) : QLineEdit(parent)
{
    setCursor(Qt::ArrowCursor);
}

void TableViewTextField::startEditing()
{
    mOriginalString = text();
    mEditing = true;
    if (mDelegate)
        mDelegate->textFieldBecameActive(this);
}

void TableViewTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus does not start an edit in a read-only field, and a field already in an edit keeps the
    // original text it stored first.
    if (!isReadOnly() && !mEditing)
        startEditing();
}

void TableViewTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    EndEditing();
}

void TableViewTextField::keyPressEvent(QKeyEvent* event)
{
    // Escape puts the old text back and ends the edit; outside an edit it
    // reaches the normal key handling.
    if (event->key() == Qt::Key_Escape && mEditing)
    {
        // The text goes back first: clearFocus can run focusOutEvent and so EndEditing, which
        // empties mOriginalString.
        setText(mOriginalString);
        clearFocus();
        EndEditing();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mEditing)
    {
        clearFocus();
        // Does nothing if clearFocus already ended the edit through focusOutEvent; needed when the
        // field had no focus to lose, as after a direct startEditing.
        EndEditing();
    }
}

bool TableViewTextField::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLineEdit::event(event);
}

void TableViewTextField::EndEditing()
{
    if (!mEditing)
        return;
    mEditing = false;
    mOriginalString.clear();
    // mDelegate is read when the timer fires, so a delegate cleared before then is not told.
    QPointer<TableViewTextField> self(this);
    // The delegate hears it on the next pass of the loop.
    QTimer::singleShot(0, this,
                       [self]
                       {
                           if (self && self->mDelegate)
                               self->mDelegate->textFieldBecameInactive(self);
                       });
}

SelectionBoxView::SelectionBoxView(QWidget* parent) : QWidget(parent)
{
    setObjectName("SelectionBoxView");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    mTimer.setInterval(kCheckIntervalMs);
    connect(&mTimer, &QTimer::timeout, this, &SelectionBoxView::checkFrame);
    startChecking();
}

SelectionBoxView::~SelectionBoxView()
{
    stopChecking();
}

void SelectionBoxView::setController(FContentFrame contentFrame, FDrawOverlay drawOverlay)
{
    // Both callbacks are kept and called later, so what they capture must stay valid until they
    // are replaced or the view is gone.
    mContentFrame = std::move(contentFrame);
    mDrawOverlay = std::move(drawOverlay);
}

void SelectionBoxView::startChecking()
{
    if (!mTimer.isActive())
        mTimer.start();
}

void SelectionBoxView::stopChecking()
{
    mTimer.stop();
}

void SelectionBoxView::checkFrame()
{
    // Without an inner page the view stays where it is.
    const QRect frame = mContentFrame ? mContentFrame() : QRect();
    // Before setController the frame is a null QRect, which counts as empty. An unchanged frame
    // also ends here, so the timer causes no repaint while the page stays put.
    if (frame.isEmpty() || frame == geometry())
        return;
    setGeometry(frame);
    raise();
    update();
}

void SelectionBoxView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (mDrawOverlay)
        mDrawOverlay(painter);
}
