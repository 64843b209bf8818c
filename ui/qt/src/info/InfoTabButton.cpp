/*
 * Draws an image button whose background shows the checked and hover states and whose icon darkens
 * while the button is down. The mouse handlers only keep flags and ask for a repaint; paintEvent
 * reads them together with QAbstractButton's own state, and a checked button takes its background
 * before a hovered one.
 */
#include "InfoTabButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace
{
constexpr double kCornerRadius = 5;
const QColor kSelectedGrey = QColor::fromRgbF(0.64f, 0.64f, 0.64f, 1);
const QColor kHoverGrey = QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1);
constexpr double kPressedDarkening = 0.3;
}  // namespace

InfoTabButton::InfoTabButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(false);
    setAttribute(Qt::WA_Hover);
}

void InfoTabButton::mousePressEvent(QMouseEvent* event)
{
    mMouseIsDown = true;
    QAbstractButton::mousePressEvent(event);
}

void InfoTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first and sends clicked from here, so a slot still sees mouseIsDown() as
    // true.
    QAbstractButton::mouseReleaseEvent(event);
    mMouseIsDown = false;
    update();
}

void InfoTabButton::enterEvent(QEnterEvent* event)
{
    mHovered = true;
    QAbstractButton::enterEvent(event);
    update();
}

void InfoTabButton::leaveEvent(QEvent* event)
{
    mHovered = false;
    QAbstractButton::leaveEvent(event);
    update();
}

void InfoTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    if (isChecked())
        painter.fillPath(background, kSelectedGrey);
    else if (mHovered)
    {
        painter.fillPath(background, kHoverGrey);
        painter.strokePath(background, QPen(kHoverGrey));
    }
    const QSize size = iconSize();
    QImage image = icon().pixmap(size, isChecked() ? QIcon::Active : QIcon::Normal).toImage();
    if (image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (isHighlighted())
    {
        QPainter darken(&image);
        // SourceAtop keeps the icon's alpha, so its transparent surroundings are not darkened.
        darken.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        darken.fillRect(image.rect(), QColor::fromRgbF(0, 0, 0, kPressedDarkening));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // On a high-density screen the pixmap has more pixels than its logical size: 32 pixels at
    // ratio 2 are drawn 16 wide, and in a button 32 wide start at x 8.
    const QSizeF drawn = QSizeF(image.size()) / image.devicePixelRatio();
    const QPointF origin((width() - drawn.width()) * 0.5, (height() - drawn.height()) * 0.5);
    painter.drawImage(QRectF(origin, drawn), image);
}

QImage InfoTabButton::renderedImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image);
    return image;
}
