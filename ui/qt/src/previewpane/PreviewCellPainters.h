#pragma once

// The painters of the preview list's two cells. FontPreviewCellPainter
// draws a row: the checkerboard under a translucent background, the
// background (the selected colour when highlighted), the header (badge,
// name in the small system font, the controls with their tool tips, the
// favourite button, the relevancy bar), the preview through the layout
// cache and GlyphRunPainter, and a grey border. ThumbnailPreviewCellPainter
// draws a tile: the background picture by font type, the activation image,
// the centred sample or the picture that says why there is none, and the
// name as a footer shortened in the middle, with the tool tip of name,
// foundry and version.
//
// "Draws to the screen" means a widget's painter: printing or drawing into
// an image skips the hover update, badge, tracking areas and controls.
// Tool tips and tracking areas go to the widget being painted (the list,
// or a single row's view).
// GUI thread only.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <functional>
#include <string>

#include "FontPreviewCell.h"
#include "NListViewWidget.h"

class FontPreviewCellPainter
{
public:
    // The header text: the application font at 11 px.
    static QFont headerFont();
    static QColor toQColor(const SColorComponents& color);
    // The 16 × 16 pattern of 8-point grey (0.8) and white squares.
    static const QPixmap& checkerboardPattern();

    // Paints the cell's row into frame. host is null when not drawing to
    // the screen (printing, images).
    static void paint(FontPreviewCell& cell, QPainter& painter, const SPreviewRect& frame, IPreviewPaintHost* host);
    static void paintHeader(FontPreviewCell& cell, QPainter& painter, IPreviewPaintHost* host, float alpha);
    static void paintCheckerboard(QPainter& painter, const SPreviewRect& rect, IPreviewPaintHost* host);
    // The preview's drawing from the delegate, painted.
    static void paintPreview(QPainter& painter, const SPreviewDrawing& drawing);
    // The list's drag picture (NListViewWidget::setDragPixmapProvider):
    // "DragFonts" with the count as a badge, or the application's icon.
    static QPixmap dragPixmapFor(const SListDragImage& image);
};

class ThumbnailPreviewCellPainter
{
public:
    // The foundry of an identifier, empty when unknown.
    typedef std::function<std::string(TUInt32 foundryID)> FFoundry;

    static QFont footerFont() { return FontPreviewCellPainter::headerFont(); }
    // "WebPreviewThumbnailTooltipFormat" with %1 name, %2 foundry, %3
    // version: QString::arg, so no translation can break it.
    static QString toolTipFor(const FontProxy& font, const std::string& foundry);

    static void paint(ThumbnailPreviewCell& cell, QPainter& painter, const SPreviewRect& frame, NListViewWidget* host,
                      const FFoundry& foundry);
};
