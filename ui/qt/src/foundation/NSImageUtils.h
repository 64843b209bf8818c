#pragma once

// NSImageUtils: a picture with a red count badge (the drag picture of
// previews). The canvas is wider and taller than the picture: width
// w × 0.95 + text width + 16, height h × 0.7 + text height + 8, the text
// measured in the bold system font at 11 points; the picture sits at the
// upper left, the badge (text size + 12 by + 4, corner radius 8) 4 points
// above the bottom at x = w × 0.95 − 4, the white text 6 points in and 6
// up. Main thread (it paints).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class NSImageUtils
{
public:
    // Where the parts go, in the canvas's top-left coordinates.
    struct SBadgeLayout
    {
        QSize canvas;
        QRect image;
        QRect badge;
        QRect text;
    };
    static SBadgeLayout badgeLayout(const QSize& image, const QSize& text);
    // The given image itself when it is null or the text empty.
    static QImage badgedImageFromImage(const QImage& image, const QString& text);
};
