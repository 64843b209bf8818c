#pragma once

// What the right side's Xvfb tests share: pictures saved under
// build/ui/screenshots/<area>/, ink counted in a picture, and the fixture
// that posts a selection as the font list does.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>

#include "PreviewGeometry.h"
#include "UiQtFontListSelection.h"
#include "UiQtScreenshotSupport.h"

inline QString Picture(const char* area, const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/" + area;
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

inline QImage Save(QWidget& widget, const char* area, const char* name)
{
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(Picture(area, name))) << name;
    return image;
}

// How many pixels inside the rectangle differ from white.
inline int Ink(const QImage& image, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 200)
                ++ink;
    return ink;
}

inline QRect ToQt(const SPreviewRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect();
}

class UiQtWindowRightSideTest : public UiQtScreenshotTest
{
protected:
    // What the font list posts when its selection changes.
    void SelectInFontList(const TMainWindowItemList& fonts) { UiQtPostFontListSelection(fonts, &mFontListToken); }

    int mFontListToken = 0;
};
