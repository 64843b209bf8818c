#pragma once

// GlyphGrid: the cells of a glyph matrix (the window's grid or its row of
// recent glyphs) and their geometry, as the platform's matrix keeps them:
// cells in row order, all of one size, spacing between them, a flipped
// coordinate system (y grows downwards). Renewing to other dimensions keeps
// the existing cells in their order and copies new ones from the
// prototype, so the cell at a position of the order shows the same glyph
// across size changes. A font's 65,000 glyphs are 65,000 of these records,
// not widgets: hit tests and painting are arithmetic on the cell size.
//
// GlyphGridGeometry: the sizing rules of the glyph window, in the single
// precision the window computes them in. Main thread only.

#include <optional>
#include <vector>

#include "EFontGlyphCell.h"
#include "PreviewGeometry.h"

class GlyphGrid
{
public:
    void setPrototype(const EFontGlyphCell::TPtr& prototype) { mPrototype = prototype; }
    const EFontGlyphCell::TPtr& prototype() const { return mPrototype; }

    size_t numberOfRows() const { return mRows; }
    size_t numberOfColumns() const { return mColumns; }
    const std::vector<EFontGlyphCell::TPtr>& cells() const { return mCells; }
    // None outside the grid.
    EFontGlyphCell::TPtr cellAtRow(size_t row, size_t column) const;
    EFontGlyphCell::TPtr cellWithTag(TSInt64 tag) const;
    // The cell's row and column; false when it is not in this grid.
    bool getRowColumnOfCell(const EFontGlyphCell* cell, size_t& row, size_t& column) const;

    // Keeps the cells in order, makes new ones from the prototype, drops
    // those beyond the new count.
    void renewRows(size_t rows, size_t columns);
    void insertColumn(size_t column);
    void removeColumn(size_t column);

    SPreviewSize cellSize() const { return mCellSize; }
    void setCellSize(SPreviewSize size) { mCellSize = size; }
    SPreviewSize intercellSpacing() const { return mSpacing; }
    void setIntercellSpacing(SPreviewSize spacing) { mSpacing = spacing; }
    // The matrix's frame as the window sets it (height follows the rows).
    SPreviewRect frame() const { return mFrame; }
    void setFrame(SPreviewRect frame) { mFrame = frame; }
    // Width and height of rows and columns of cells with their spacing.
    void sizeToCells();

    SPreviewRect cellFrameAtRow(size_t row, size_t column) const;
    // The row and column under a point of the matrix; false between cells
    // or outside them.
    bool getRowColumnForPoint(double x, double y, size_t& row, size_t& column) const;
    // The rows that a vertical span meets (for painting only what shows).
    void rowsInSpan(double top, double bottom, size_t& first, size_t& end) const;

    // The selected cell as the matrix itself keeps it (the double action
    // reads it).
    const EFontGlyphCell::TPtr& selectedCell() const { return mSelected; }
    void setSelectedCell(const EFontGlyphCell::TPtr& cell) { mSelected = cell; }

private:
    EFontGlyphCell::TPtr newCell() const;

    EFontGlyphCell::TPtr mPrototype;
    std::vector<EFontGlyphCell::TPtr> mCells;
    size_t mRows = 0;
    size_t mColumns = 0;
    SPreviewSize mCellSize{40, 40};
    SPreviewSize mSpacing;
    SPreviewRect mFrame;
    EFontGlyphCell::TPtr mSelected;
};

namespace GlyphGridGeometry
{
// Margin around glyph boxes and point sizes.
constexpr float kMarginFactor = 1.1f;
// The displayed font is obtained at this size first; boxes are measured on it.
constexpr float kBaseFontSize = 40;
// The automatic size fits the union box of all glyphs into this square.
constexpr float kAutomaticBox = 160;
// The slider-maximum search starts here.
constexpr float kSliderSearchStart = 999;

// Larger of the box and the size with its margin, each way.
SPreviewSize cellSizeForBox(const SPreviewRect& box, double pointSize);
// At least 1.
size_t columnsForWidth(double clipWidth, double spacingWidth, double cellWidth);
size_t rowsForCount(size_t count, size_t columns);
// floor(min(W / (w × 1.1), H / (h × 1.1)) × 40); 40 for an empty box.
float automaticSize(const SPreviewRect& box, float width, float height);
}  // namespace GlyphGridGeometry
