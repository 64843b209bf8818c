/*
 * Keeps a matrix of glyph cells in one flat vector, row after row, and converts between cells, row
 * and column positions, and points. The cell at a given row and column sits at row * mColumns +
 * column, so the methods that reshape the grid keep the vector and both counts in step. They
 * change the cells but not the frame, which sizeToCells recomputes from the counts. The
 * GlyphGridGeometry functions work out cell sizes, column and row counts and a fitting font size
 * without touching a grid.
 */
#include "GlyphGrid.h"

#include <algorithm>
#include <cmath>

EFontGlyphCell::TPtr GlyphGrid::newCell() const
{
    // Cells copied from the prototype carry its controller; without a prototype they start with
    // none.
    return mPrototype ? mPrototype->copyFromPrototype() : std::make_shared<EFontGlyphCell>();
}

EFontGlyphCell::TPtr GlyphGrid::cellAtRow(size_t row, size_t column) const
{
    if (row >= mRows || column >= mColumns)
        return nullptr;
    return mCells[row * mColumns + column];
}

EFontGlyphCell::TPtr GlyphGrid::cellWithTag(TSInt64 tag) const
{
    // Filled cells carry their glyph numbers in ascending order.
    auto found = std::find_if(mCells.begin(), mCells.end(), [tag](const auto& cell) { return cell->tag() == tag; });
    return found == mCells.end() ? nullptr : *found;
}

bool GlyphGrid::getRowColumnOfCell(const EFontGlyphCell* cell, size_t& row, size_t& column) const
{
    auto found = std::find_if(mCells.begin(), mCells.end(), [cell](const auto& c) { return c.get() == cell; });
    // Without columns the division below would divide by zero. row and column are written only on
    // success.
    if (cell == nullptr || found == mCells.end() || mColumns == 0)
        return false;
    size_t index = static_cast<size_t>(found - mCells.begin());
    row = index / mColumns;
    column = index % mColumns;
    return true;
}

void GlyphGrid::renewRows(size_t rows, size_t columns)
{
    size_t count = rows * columns;
    // A grid without cells has neither rows nor columns: 3 rows of 0 columns is stored as 0 by 0.
    if (count == 0)
        rows = columns = 0;
    // Surviving cells keep their content and their place in the vector, not their row and column.
    // Going from 2 by 3 to 3 by 2, the cell at index 3 moves from row 1, column 0 to row 1, column
    // 1.
    if (mCells.size() > count)
        mCells.resize(count);
    while (mCells.size() < count)
        mCells.push_back(newCell());
    mRows = rows;
    mColumns = columns;
    // The selection must be a cell of the grid, so it is dropped if its cell was cut off.
    if (mSelected && std::find(mCells.begin(), mCells.end(), mSelected) == mCells.end())
        mSelected.reset();
}

void GlyphGrid::insertColumn(size_t column)
{
    // An empty grid gains a first row, so inserting column 0 into it gives a single cell.
    size_t rows = std::max<size_t>(mRows, 1);
    std::vector<EFontGlyphCell::TPtr> cells;
    cells.reserve(rows * (mColumns + 1));
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c <= mColumns; ++c)
        {
            if (c == column)
                cells.push_back(newCell());
            if (c < mColumns)
                cells.push_back(mCells[r * mColumns + c]);
        }
    if (column > mColumns)
        for (size_t r = 0; r < rows; ++r)
            cells.push_back(newCell());
    mCells = std::move(cells);
    mRows = rows;
    ++mColumns;
}

void GlyphGrid::removeColumn(size_t column)
{
    if (column >= mColumns)
        return;
    std::vector<EFontGlyphCell::TPtr> cells;
    for (size_t r = 0; r < mRows; ++r)
        for (size_t c = 0; c < mColumns; ++c)
            if (c != column)
                cells.push_back(mCells[r * mColumns + c]);
    mCells = std::move(cells);
    --mColumns;
    // Keeps the rule that no columns means no rows.
    if (mColumns == 0)
        mRows = 0;
    if (mSelected && std::find(mCells.begin(), mCells.end(), mSelected) == mCells.end())
        mSelected.reset();
}

void GlyphGrid::sizeToCells()
{
    // The gap after the last column counts too: 3 columns of 48 with a spacing of 2 make 150, not
    // 148.
    mFrame.width = mColumns * (mCellSize.width + mSpacing.width);
    mFrame.height = mRows * (mCellSize.height + mSpacing.height);
}

SPreviewRect GlyphGrid::cellFrameAtRow(size_t row, size_t column) const
{
    return SPreviewRect{column * (mCellSize.width + mSpacing.width), row * (mCellSize.height + mSpacing.height),
                        mCellSize.width, mCellSize.height};
}

bool GlyphGrid::getRowColumnForPoint(double x, double y, size_t& row, size_t& column) const
{
    double stepX = mCellSize.width + mSpacing.width;
    double stepY = mCellSize.height + mSpacing.height;
    // Negative values are refused before the casts below, since they cannot be represented in
    // size_t.
    if (x < 0 || y < 0 || stepX <= 0 || stepY <= 0)
        return false;
    size_t c = static_cast<size_t>(x / stepX);
    size_t r = static_cast<size_t>(y / stepY);
    // A point in the gap between cells hits nothing. With cells of 48 and a spacing of 2, x = 49
    // falls in column 0 but 49 >= 48, so it is refused; x = 100 is the left edge of column 2.
    if (r >= mRows || c >= mColumns || x - c * stepX >= mCellSize.width || y - r * stepY >= mCellSize.height)
        return false;
    row = r;
    column = c;
    return true;
}

void GlyphGrid::rowsInSpan(double top, double bottom, size_t& first, size_t& end) const
{
    double stepY = mCellSize.height + mSpacing.height;
    first = end = 0;
    if (stepY <= 0 || mRows == 0 || bottom <= 0)
        return;
    // The result is half-open, from first up to but not including end. With a step of 50, a span
    // from 120 to 260 gives 2 and 6, so rows 2 to 5; both ends are capped at mRows.
    first = std::min(mRows, static_cast<size_t>(std::max(0.0, top) / stepY));
    end = std::min(mRows, static_cast<size_t>(std::ceil(bottom / stepY)));
}

namespace GlyphGridGeometry
{
SPreviewSize cellSizeForBox(const SPreviewRect& box, double pointSize)
{
    // The lower limit for each side, so that narrow or flat boxes still get a usable cell.
    const float margin = static_cast<float>(pointSize) * kMarginFactor;
    return SPreviewSize{std::max(static_cast<float>(box.width), margin),
                        std::max(static_cast<float>(box.height), margin)};
}

size_t columnsForWidth(double clipWidth, double spacingWidth, double cellWidth)
{
    const float step = static_cast<float>(spacingWidth + cellWidth);
    if (step <= 0)
        return 1;
    const float columns = std::floor(static_cast<float>(clipWidth) / step);
    // At least one column, even when the clip is narrower than a cell. A width of 520 with a step
    // of 50 gives 10.
    return columns < 1 ? 1 : static_cast<size_t>(columns);
}

size_t rowsForCount(size_t count, size_t columns)
{
    if (columns == 0)
        return 0;
    // A part-filled last row counts: 10 cells in 4 columns need 3 rows.
    return static_cast<size_t>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
}

float automaticSize(const SPreviewRect& box, float width, float height)
{
    if (box.IsEmpty())
        return kBaseFontSize;
    const float sx = width / (static_cast<float>(box.width) * kMarginFactor);
    const float sy = height / (static_cast<float>(box.height) * kMarginFactor);
    // The tighter side decides. If the width allows 1.5 times the box and the height 2 times, the
    // result is 1.5 times kBaseFontSize, rounded down; the box must therefore be measured at that
    // base size.
    return std::floor(std::min(sx, sy) * kBaseFontSize);
}
}  // namespace GlyphGridGeometry
