#pragma once

// GlyphMatrix: the glyph window's grid and its row of recent glyphs. A
// scroll area that paints the cells of a GlyphGrid (records, not widgets):
// only the rows in view are drawn, each cell's glyph through the shared
// GlyphRunPainter in its own font, centred on its ink box, blue when
// selected and black otherwise. Clicks go to the controller (a double click
// is the grid's only double action), keys and typed or composed text too;
// a drag from a filled cell carries the glyph as plain text, RTF and HTML,
// as a copy does; tooltips come from the controller. GUI thread.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include "GlyphGrid.h"

class GlyphWindowController;

class GlyphMatrix : public QAbstractScrollArea
{
public:
    GlyphMatrix(GlyphWindowController& controller, GlyphGrid& grid, bool topRow, QWidget* parent = nullptr);

    // The grid's geometry changed: scroll range and repaint.
    void gridChanged();
    QRect visibleRect() const;
    void scrollCellToVisible(size_t row, size_t column);
    void scrollPage(bool up);
    bool isTopRow() const { return mTopRow; }
    // The recent row: exactly one row of cells above room for its scroll
    // bar, kept whether the bar shows or not, so the row never moves.
    void fitHeightToRow();
    // The cell drawn alone, as a drag shows it.
    QImage drawIntoImage(const EFontGlyphCell& cell) const;
    // erase: fill the frame white first (a repaint fills all its cells at once).
    static void drawCell(QPainter& painter, const EFontGlyphCell& cell, const QRectF& frame, bool erase = true);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    EFontGlyphCell::TPtr cellAt(const QPoint& viewportPoint) const;
    void press(QMouseEvent* event, int clickCount);

    GlyphWindowController& mController;
    GlyphGrid& mGrid;
    bool mTopRow;
    QPoint mPressPoint;
    EFontGlyphCell::TPtr mPressCell;
};
