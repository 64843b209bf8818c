/*
 * Paints a plain background and a button with its own icon and arrow, and keeps a text edit
 * exactly as tall as its text. The button computes its icon rectangle once per paint and hangs the
 * arrow on it. The text edit recomputes its height whenever its document's contents or laid-out
 * size change.
 */
#include "SmallViews.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTextDocument>

SolidBackgroundView::SolidBackgroundView(QWidget* parent)
    : QWidget(parent), mBackgroundColor(QColor::fromRgbF(0.93333333333f, 0.93333333333f, 0.93333333333f, 1.0f))
{
}

void SolidBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), mBackgroundColor);
}

QRect MenuPopupButton::imageRectForBounds(const QRect& bounds) const
{
    // Without an icon the size is 0 by 0, which still gives the arrow a place. Contents at (10,
    // 4), 60 by 24, with a 16 by 16 icon give x = 5 and y = 4 + 4 = 8.
    const QSize size = icon().isNull() ? QSize(0, 0) : iconSize();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QRect inside = contents.isValid() ? contents : bounds;
    return QRect(inside.x() - 5, inside.y() + (inside.height() - size.height()) / 2, size.width(), size.height());
}

void MenuPopupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame as the style draws it; the icon and arrow are ours.
    option.icon = QIcon();
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QRect r = imageRectForBounds(rect());
    if (!icon().isNull())
        painter.drawPixmap(r, icon().pixmap(r.size(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
    // For an icon rectangle at (5, 8) of 16 by 16 the corners are (20, 15), (26, 15) and (23, 19),
    // a triangle pointing down at the icon's lower right.
    QPainterPath arrow;
    arrow.moveTo(r.x() + r.width() - 1, r.y() + r.height() - 9);
    arrow.lineTo(r.x() + r.width() + 5, r.y() + r.height() - 9);
    arrow.lineTo(r.x() + r.width() + 2, r.y() + r.height() - 5);
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, QColor::fromRgbF(0.0784313725490196f, 0.0784313725490196f, 0.0784313725490196f, 0.9f));
}

AutoLayoutTextView::AutoLayoutTextView(QWidget* parent) : QTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateConstraints(); });
    // A change of width rewraps the text without changing its contents, so the layout's signal is
    // needed too.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateConstraints(); });
    updateConstraints();
}

int AutoLayoutTextView::heightForText() const
{
    // The frame and margins around the viewport; before the first layout
    // the viewport has no size yet and the frame alone is known.
    const int around = viewport()->height() > 0 ? height() - viewport()->height() : 2 * frameWidth();
    // Rounded up, as a fraction cut off would leave the last line short of room.
    return static_cast<int>(std::ceil(document()->size().height())) + around;
}

QSize AutoLayoutTextView::sizeHint() const
{
    return QSize(QTextEdit::sizeHint().width(), heightForText());
}

QSize AutoLayoutTextView::minimumSizeHint() const
{
    return QSize(QTextEdit::minimumSizeHint().width(), heightForText());
}

void AutoLayoutTextView::updateConstraints()
{
    const int wanted = heightForText();
    // Setting the height can lay out the document and come back here; the comparison ends that
    // round once the height fits.
    if (minimumHeight() != wanted || maximumHeight() != wanted)
        setFixedHeight(wanted);
}

QPainterPath bezierPathWithRoundRectInRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
