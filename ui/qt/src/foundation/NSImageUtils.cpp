/*
 * Paints a count badge over the lower right of a picture. badgedImageFromImage measures the text,
 * has badgeLayout work out the rectangles from sizes alone, and paints picture, badge and text in
 * that order onto a new canvas.
 */
#include "NSImageUtils.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace
{
constexpr double kImageWidthShare = 0.95;
constexpr double kImageHeightShare = 0.7;
constexpr int kBadgeRadius = 8;

QFont BadgeFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(11);
    return font;
}
}  // namespace

NSImageUtils::SBadgeLayout NSImageUtils::badgeLayout(const QSize& image, const QSize& text)
{
    // For a 40 × 40 picture and 20 × 14 text, left is 38 and the canvas 74 × 50. The badge is 32 ×
    // 18 at (34, 28), which leaves 4 below it, and the text starts at (40, 30), 6 in from the
    // badge's left edge and 2 below its top.
    SBadgeLayout layout;
    const int left = qRound(image.width() * kImageWidthShare);
    layout.canvas = QSize(left + text.width() + 16, qRound(image.height() * kImageHeightShare) + text.height() + 8);
    layout.image = QRect(QPoint(0, 0), image);
    // The badge's offsets count from the bottom edge.
    const QSize badge(text.width() + 12, text.height() + 4);
    layout.badge = QRect(QPoint(left - 4, layout.canvas.height() - 4 - badge.height()), badge);
    layout.text = QRect(QPoint(layout.badge.left() + 6, layout.canvas.height() - 6 - text.height()), text);
    return layout;
}

QImage NSImageUtils::badgedImageFromImage(const QImage& image, const QString& text)
{
    if (image.isNull() || text.isEmpty())
        return image;
    const QFont font = BadgeFont();
    // Measured with the same font that paints the text below; another one would make the badge too
    // small or too large.
    const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, text);
    const SBadgeLayout layout = badgeLayout(image.size(), textSize);
    QImage canvas(layout.canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the parts that nothing paints over must be
    // cleared.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(layout.image, image);
    QPainterPath badge;
    badge.addRoundedRect(layout.badge, kBadgeRadius, kBadgeRadius);
    painter.fillPath(badge, QColor(Qt::red));
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(layout.text, Qt::AlignLeft | Qt::AlignVCenter, text);
    // The painter has to let go of the canvas before the image is handed out.
    painter.end();
    return canvas;
}
