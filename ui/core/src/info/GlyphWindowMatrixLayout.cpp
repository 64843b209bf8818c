/*
 * Turns the selected font into a filled grid of glyph cells and keeps the cell size in step with
 * the window and the size controls. The size handlers first store their result in mControls and
 * the automatic mode flag, then call displaySelectedFontInMatrix, which reads them back, so that
 * order matters. Cell size and automatic size both rest on unionBoxForFont, which measures the
 * font once per code page lookup and scales the result.
 */
#include "GlyphWindowMatrixLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GlyphWindowCodePages.h"
#include "GlyphWindowFontWatcher.h"
#include "GlyphWindowRecentRow.h"
#include "GlyphWindowSelection.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

// Rebuilds the grid in fixed order: glyph list, display font, cell size, columns, rows, cells,
// selection. Each step uses the one before it. With justRedraw the existing glyph list is reused
// unless it is empty; resetCodePages forces the popup to be filled again.
void GlyphWindowMatrixLayout::displaySelectedFontInMatrix(bool resetCodePages, bool justRedraw)
{
    if (mPane.mClosed)
        return;
    std::shared_ptr<FontProxy> proxy = mPane.selectedFontProxy();
    DrawableFont::TPtr base = mPane.font(proxy, GlyphGridGeometry::kBaseFontSize);
    // Without a font the old glyphs must go, so the grid and the glyph list are emptied before the
    // popup and controls are brought up to date.
    if (!base)
    {
        mPane.clearGlyphMatrix();
        mPane.mGlyphsInFont.clear();
        mPane.mCodePages->fillInCodePagePopup();
        mPane.activateAndDisplayCurrentFont(resetCodePages, justRedraw);
        mPane.controlsChanged();
        return;
    }
    const SPreviewRect clip = mPane.mView ? mPane.mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    const SPreviewSize spacing = mPane.mGlyphMatrix.intercellSpacing();
    if (!justRedraw || mPane.mGlyphsInFont.empty())
        mPane.mCodePages->recalculateCodePageLookupUsingFont(base, proxy);
    if (resetCodePages || (!mPane.mGlyphsInFont.empty() && !mPane.mControls.sizeAndPageControlsEnabled))
        mPane.mCodePages->fillInCodePagePopup();

    DrawableFont::TPtr display;
    if (mPane.mAutoFontSizeMode)
    {
        // Glyph 0 asks for a size that suits the whole font. The slider gets the whole number
        // below it, so a 36.7 point font shows as 36 while the cells keep 36.7.
        display = sizeFontForGlyph(0, SPreviewSize{GlyphGridGeometry::kAutomaticBox, GlyphGridGeometry::kAutomaticBox});
        if (display)
            mPane.mControls.sliderValue = std::floor(display->GetPointSize());
    }
    else
    {
        display = mPane.font(proxy, static_cast<float>(mPane.mControls.sliderValue));
        mPane.mControls.comboText = std::to_string(static_cast<int>(mPane.mControls.sliderValue));
    }
    mPane.mControls.unavailableShown = false;
    mPane.mControls.loadingShown = false;
    // Returning here leaves the grid as it was, since the cell size cannot be worked out without a
    // font.
    if (!display || mPane.mGlyphsInFont.empty())
    {
        mPane.controlsChanged();
        return;
    }

    const SPreviewRect box = unionBoxForFont(display);
    const SPreviewSize cell = GlyphGridGeometry::cellSizeForBox(box, display->GetPointSize());
    mPane.mGlyphMatrix.setCellSize(cell);
    // Columns depend on the new cell width and rows on the columns. There must be at least as many
    // cells as glyphs, because the loop below indexes cells without a bounds check. For example,
    // 100 glyphs in 9 rows of 12 columns fill 100 of 108 cells and leave 8 to clear.
    const size_t columns = GlyphGridGeometry::columnsForWidth(clip.width, spacing.width, cell.width);
    const size_t rows = GlyphGridGeometry::rowsForCount(mPane.mGlyphsInFont.size(), columns);
    mPane.mGlyphMatrix.renewRows(rows, columns);
    size_t k = 0;
    const auto& cells = mPane.mGlyphMatrix.cells();
    for (TUInt32 glyph : mPane.mGlyphsInFont)
    {
        const auto& target = cells[k++];
        // The tag is the glyph ID, and resetMatrixSelectionForGlyph later finds the cell by it.
        target->setTag(glyph);
        target->setGlyphForCell(glyph);
        target->setCodepointForCell(mPane.mCodePageLookup->codepointForGlyph(glyph));
        target->setFontForCell(display, proxy, mPane.mCache);
    }
    for (; k < cells.size(); ++k)
        cells[k]->clear();
    mPane.mGlyphMatrix.setFrame(SPreviewRect{clip.x, 0, clip.width, rows * (cell.height + spacing.height)});
    // Selection comes back by code point, not by cell, as the same character may now sit in
    // another cell. It has to follow the loop above, which sets the tags it searches. Passing
    // justRedraw as true also keeps this call from switching the code page.
    mPane.resetMatrixSelectionForCodepoint(mPane.mSelectedCodepoint, justRedraw);
    if (mPane.mView)
        mPane.mView->gridChanged();
    mPane.controlsChanged();
}

// Measures one glyph, or the whole font for glyph 0, at the base size and derives the size that
// suits the given box. The result is held within the slider's limits, both rounded down: a range
// of 9.5 to 120.8 allows 9 to 120. Returns null when the base font cannot be made.
DrawableFont::TPtr GlyphWindowMatrixLayout::sizeFontForGlyph(TUInt32 glyph, SPreviewSize max)
{
    std::shared_ptr<FontProxy> proxy = mPane.selectedFontProxy();
    DrawableFont::TPtr base = mPane.font(proxy, GlyphGridGeometry::kBaseFontSize);
    if (!base)
        return nullptr;
    SPreviewRect box;
    if (mPane.mCodePageLookup)
        box = glyph == 0 ? unionBoxForFont(base) : mPane.mCodePageLookup->boundingRectForFont(base, glyph);
    float size = GlyphGridGeometry::automaticSize(box, static_cast<float>(max.width), static_cast<float>(max.height));
    size = std::clamp(size, std::floor(static_cast<float>(mPane.mControls.sliderMinimum)),
                      std::floor(static_cast<float>(mPane.mControls.sliderMaximum)));
    return mPane.font(proxy, size);
}

// The box is stored at the base size and scaled for each request. If the stored width is 30 and
// the font is twice the base size, toBase is 0.5, scale is 2 and the width returned is 60. A point
// size of zero or less is turned away because it is a divisor.
SPreviewRect GlyphWindowMatrixLayout::unionBoxForFont(const DrawableFont::TPtr& font)
{
    if (!mPane.mCodePageLookup || !font || font->GetPointSize() <= 0)
        return SPreviewRect{};
    const double toBase = GlyphGridGeometry::kBaseFontSize / font->GetPointSize();
    if (mPane.mUnionBoxLookup != mPane.mCodePageLookup.get())
    {
        // Outlines scale linearly, so one walk over the glyphs serves every
        // size. The walk is over the lookup's own font, whose boxes its setup
        // has already loaded (a CJK face has 65,000 of them).
        const DrawableFont::TPtr& own = mPane.mCodePageLookup->font();
        const DrawableFont::TPtr& walked = own && own->GetPointSize() > 0 ? own : font;
        // Normalised by the size of the font that was walked, which need not be the size of the
        // font passed in.
        const double walkedToBase = GlyphGridGeometry::kBaseFontSize / walked->GetPointSize();
        const SPreviewRect box = mPane.mCodePageLookup->boundingRectForFont(walked, 0);
        mPane.mUnionBoxAtBase = SPreviewRect{box.x * walkedToBase, box.y * walkedToBase, box.width * walkedToBase,
                                             box.height * walkedToBase};
        mPane.mUnionBoxLookup = mPane.mCodePageLookup.get();
    }
    const double scale = 1 / toBase;
    return SPreviewRect{mPane.mUnionBoxAtBase.x * scale, mPane.mUnionBoxAtBase.y * scale,
                        mPane.mUnionBoxAtBase.width * scale, mPane.mUnionBoxAtBase.height * scale};
}

// Finds the largest slider value at which the font's own bounding box fits the visible area. Each
// round shrinks by the ratio of one overflowing side, width first, then measures again. At size
// 200 with a box 800 wide and room for 600, the next size is 150. If no font can be made at the
// start, the limits stay unchanged.
void GlyphWindowMatrixLayout::resetSliderMaxBasedOnWindowSize()
{
    const SPreviewRect clip = mPane.mView ? mPane.mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    const SPreviewSize spacing = mPane.mGlyphMatrix.intercellSpacing();
    const double width = clip.width + spacing.width;
    const double height = clip.height + spacing.height;
    float size = GlyphGridGeometry::kSliderSearchStart;
    const float minimum = static_cast<float>(mPane.mControls.sliderMinimum);
    DrawableFont::TPtr probe = mPane.font(mPane.selectedFontProxy(), size);
    if (!probe)
        return;
    while (size > minimum)
    {
        SPreviewRect box = probe->GetBoundingRectForFont();
        float next = size;
        if (box.width > width)
            next = std::floor(size * static_cast<float>(width / box.width));
        else if (box.height > height)
            next = std::floor(size * static_cast<float>(height / box.height));
        else
            break;
        // The search ends at the slider's minimum: a window smaller than the
        // font's box at every size would otherwise never stop.
        size = std::max(next < size ? next : size - 1, minimum);
        probe = mPane.font(mPane.selectedFontProxy(), size);
        if (!probe)
            break;
    }
    mPane.mControls.sliderMaximum = size;
    // The current value is only ever lowered to the new limit, not raised with it.
    mPane.mControls.sliderValue = std::min(mPane.mControls.sliderValue, mPane.mControls.sliderMaximum);
}

void GlyphWindowMatrixLayout::glyphWindowChangedSize()
{
    // The limit comes first, because the display below takes its size from the slider value or
    // clamps to the slider maximum.
    resetSliderMaxBasedOnWindowSize();
    displaySelectedFontInMatrix(false, true);
}

// Keeps one cell, the pivot, in view while the grid is laid out anew. The pivot is the selected
// grid cell, else the previous pivot if still visible, else the first cell hit going down the left
// edge of the visible area.
void GlyphWindowMatrixLayout::glyphSizeSliderChanged(double value)
{
    if (mPane.mGlyphMatrix.numberOfRows() == 0 || mPane.mGlyphMatrix.numberOfColumns() == 0)
        return;
    mPane.mControls.sliderValue = std::clamp(value, mPane.mControls.sliderMinimum, mPane.mControls.sliderMaximum);
    // Automatic mode must be off before the display call, which would otherwise compute its own
    // size and overwrite the slider value.
    mPane.setAutoFontSizeMode(false);
    mPane.mControls.comboIndex = -1;
    const SPreviewRect visible = mPane.mView ? mPane.mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    if (mPane.mCurrentlySelectedCell && !mPane.mCurrentlySelectedCell->isTopMatrixCell())
        mPane.mPivotCell = mPane.mCurrentlySelectedCell;
    else if (mPane.mPivotCell)
    {
        size_t row = 0, column = 0;
        if (!mPane.mGlyphMatrix.getRowColumnOfCell(mPane.mPivotCell.get(), row, column))
            mPane.mPivotCell.reset();
        else
        {
            SPreviewRect frame = mPane.mGlyphMatrix.cellFrameAtRow(row, column);
            if (visible.y > frame.MaxY() || frame.y > visible.MaxY())
                mPane.mPivotCell.reset();
        }
    }
    if (!mPane.mPivotCell)
    {
        // The probe stops at the visible area's bottom: below the last row
        // no cell would ever be hit.
        for (double y = visible.y; y <= visible.MaxY(); y += 1)
        {
            size_t row = 0, column = 0;
            if (mPane.mGlyphMatrix.getRowColumnForPoint(visible.x, y, row, column))
            {
                mPane.mPivotCell = mPane.mGlyphMatrix.cellAtRow(row, column);
                break;
            }
        }
    }
    mPane.mControls.comboText = std::to_string(static_cast<int>(mPane.mControls.sliderValue));
    displaySelectedFontInMatrix(false, true);
    // The position is looked up again after the display, since a new column count moves cells.
    // Counting along rows, cell 25 is at row 2, column 5 with 10 columns, but at row 3, column 1
    // with 8.
    size_t row = 0, column = 0;
    if (mPane.mPivotCell && mPane.mView && mPane.mGlyphMatrix.getRowColumnOfCell(mPane.mPivotCell.get(), row, column))
        mPane.mView->scrollCellToVisible(row, column);
}

void GlyphWindowMatrixLayout::glyphSizeComboBoxChanged(int index, double value)
{
    // Index 0 is the automatic size, for which the value is ignored; other indexes take the value
    // rounded down and clamped.
    if (index != 0)
    {
        mPane.setAutoFontSizeMode(false);
        mPane.mControls.comboIndex = index;
        mPane.mControls.sliderValue =
            std::clamp(std::floor(value), mPane.mControls.sliderMinimum, mPane.mControls.sliderMaximum);
    }
    else
    {
        mPane.setAutoFontSizeMode(true);
        mPane.mControls.comboIndex = 0;
    }
    displaySelectedFontInMatrix(false, true);
}
