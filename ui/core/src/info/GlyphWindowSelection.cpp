/*
 * Turns clicks, keys, typed text and the goto sheet into one selected cell. Requests by code point
 * are mapped to a glyph, requests by glyph to the grid cell with that tag, and both end in
 * setSelectedCell, which updates highlight, scrolling and the info texts. mSelectedCodepoint
 * remembers the character apart from the cell, so the selection can be found again after the grid
 * is rebuilt.
 */
#include "GlyphWindowSelection.h"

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
#include "GlyphWindowMatrixLayout.h"
#include "GlyphWindowRecentRow.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

void GlyphWindowSelection::setSelectedCell(const EFontGlyphCell::TPtr& cell)
{
    // A recent row cell may not replace a selected grid cell. mouseDownInCell relies on this: it
    // first selects the matching grid cell, then passes the clicked row cell here, where it is
    // refused.
    if (cell && mPane.mCurrentlySelectedCell && cell->isTopMatrixCell() &&
        !mPane.mCurrentlySelectedCell->isTopMatrixCell())
        return;
    // The old cell is unmarked before the new one is marked, so selecting the same cell twice
    // leaves it marked.
    if (mPane.mCurrentlySelectedCell)
        mPane.mCurrentlySelectedCell->setIsSelected(false);
    mPane.mCurrentlySelectedCell = cell;
    size_t row = 0, column = 0;
    if (cell)
    {
        cell->setIsSelected(true);
        // Clearing the selection skips this line, so the last code point is still remembered and
        // can be selected again on a later display.
        mPane.mSelectedCodepoint = cell->codepointForCell();
        // A recent row cell has no place in the grid, so the view scrolls to the first cell, as it
        // does for an empty selection.
        if (!mPane.mGlyphMatrix.getRowColumnOfCell(cell.get(), row, column))
            row = column = 0;
    }
    mPane.mGlyphMatrix.setSelectedCell(cell && !cell->isTopMatrixCell() ? cell : nullptr);
    if (mPane.mView)
    {
        if (mPane.mGlyphMatrix.numberOfRows() != 0)
            mPane.mView->scrollCellToVisible(row, column);
        mPane.mView->gridChanged();
    }
    displayInfoForCell(cell.get());
    saveMatrixSelection();
    mPane.controlsChanged();
}

void GlyphWindowSelection::saveMatrixSelection()
{
    // With no glyphs in the font, the remembered code point is left alone.
    if (mPane.mCurrentlySelectedCell && !mPane.mGlyphsInFont.empty())
        mPane.mSelectedCodepoint = mPane.mCurrentlySelectedCell->codepointForCell();
}

// Glyph 0 stands for no glyph and clears the selection, as does a glyph absent from the shown
// grid. The result tells whether a cell was found.
bool GlyphWindowSelection::resetMatrixSelectionForGlyph(TUInt32 glyph)
{
    EFontGlyphCell::TPtr cell = glyph != 0 ? mPane.mGlyphMatrix.cellWithTag(glyph) : nullptr;
    setSelectedCell(cell);
    return cell != nullptr;
}

// Selects a character, changing to its code page first unless this is a mere redraw. The lookup is
// read only after that change, because the glyphs then belong to the new page. Code point 0 clears
// the selection.
bool GlyphWindowSelection::resetMatrixSelectionForCodepoint(TUInt32 codepoint, bool justRedraw)
{
    if (codepoint == 0)
        return resetMatrixSelectionForGlyph(0);
    if (!justRedraw && mPane.mSelectedCodePage)
    {
        CodePages::TPage page = CodePages::codePageForCodePoint(codepoint);
        if (page && page->name() != mPane.mSelectedCodePage->name())
        {
            std::string previous = mPane.mSelectedCodePage->name();
            // The switch displays again and restores the selection itself;
            // the code point must survive it.
            mPane.mSelectedCodepoint = codepoint;
            // If the font cannot show the character's page, the previous page is chosen again and
            // the selection is cleared.
            if (!mPane.selectCodePageWithTitle(page->name()))
            {
                mPane.selectCodePageWithTitle(previous);
                resetMatrixSelectionForGlyph(0);
                return false;
            }
        }
    }
    if (!mPane.mCodePageLookup)
        return resetMatrixSelectionForGlyph(0);
    TUInt32 glyph = mPane.mCodePageLookup->glyphForCodepoint(codepoint);
    // The glyph must map back to the same code point. If, say, U+00A0 leads to glyph 3 but glyph 3
    // reports U+0020, nothing is selected rather than a cell labelled with another character.
    if (mPane.mCodePageLookup->codepointForGlyph(glyph) != codepoint)
        glyph = 0;
    return resetMatrixSelectionForGlyph(glyph);
}

void GlyphWindowSelection::handleKeyboardSelection(TUInt32 key)
{
    size_t row = 0, column = 0;
    // False for a selected recent row cell too, as it is not in the grid; arrows then start at the
    // first cell.
    bool selected = mPane.mCurrentlySelectedCell &&
                    mPane.mGlyphMatrix.getRowColumnOfCell(mPane.mCurrentlySelectedCell.get(), row, column);
    switch (key)
    {
        case GlyphWindowController::kKey_UpArrow:
        case GlyphWindowController::kKey_DownArrow:
        case GlyphWindowController::kKey_LeftArrow:
        case GlyphWindowController::kKey_RightArrow:
        {
            if (!selected)
            {
                // Nothing to move from: the first cell.
                if (EFontGlyphCell::TPtr first = mPane.mGlyphMatrix.cellAtRow(0, 0);
                    first && first->glyphForCell() != 0)
                    setSelectedCell(first);
                return;
            }
            // Signed copies let a step above row 0 or left of column 0 show up as -1 and be
            // refused; unsigned values would wrap to a huge index. The selection does not run on
            // to the next row at an edge.
            long r = static_cast<long>(row), c = static_cast<long>(column);
            if (key == GlyphWindowController::kKey_UpArrow)
                --r;
            else if (key == GlyphWindowController::kKey_DownArrow)
                ++r;
            else if (key == GlyphWindowController::kKey_LeftArrow)
                --c;
            else
                ++c;
            if (r < 0 || c < 0)
                return;
            EFontGlyphCell::TPtr next = mPane.mGlyphMatrix.cellAtRow(static_cast<size_t>(r), static_cast<size_t>(c));
            if (next)
                setSelectedCell(next);
            return;
        }
        case GlyphWindowController::kKey_Return:
            if (mPane.mCurrentlySelectedCell)
                mPane.glyphDoubleClicked(false);
            return;
        // Home, End and the page keys only scroll; the selection stays. The row check for End also
        // keeps 0 - 1 from wrapping.
        case GlyphWindowController::kKey_Home:
            if (mPane.mView && mPane.mGlyphMatrix.numberOfRows() != 0)
                mPane.mView->scrollCellToVisible(0, 0);
            return;
        case GlyphWindowController::kKey_End:
            if (mPane.mView && mPane.mGlyphMatrix.numberOfRows() != 0)
                mPane.mView->scrollCellToVisible(mPane.mGlyphMatrix.numberOfRows() - 1, 0);
            return;
        case GlyphWindowController::kKey_PageUp:
        case GlyphWindowController::kKey_PageDown:
            if (mPane.mView)
                mPane.mView->scrollPage(key == GlyphWindowController::kKey_PageUp);
            return;
        default:
            return;
    }
}

void GlyphWindowSelection::insertText(const std::string& text)
{
    if (text.empty())
        return;
    const std::u32string decoded = PreviewAttributedString::FromUTF8(text).string();
    if (decoded.empty())
        return;
    // The first UTF-16 unit: a character beyond the BMP gives its high
    // surrogate, which selects nothing.
    TUInt32 c = decoded[0];
    // U+1F600 minus 0x10000 is 0xF600, shifted right by 10 is 0x3D, giving 0xD83D.
    TUInt32 unit = c > 0xFFFF ? 0xD800 + ((c - 0x10000) >> 10) : c;
    resetMatrixSelectionForCodepoint(unit, false);
}

void GlyphWindowSelection::openGotoPanel()
{
    // The flag is set even without a view, so the controls' state does not depend on one being
    // attached.
    mPane.mControls.gotoSheetShown = true;
    if (mPane.mView)
        mPane.mView->showGotoSheet();
}

void GlyphWindowSelection::gotoPanelCancel()
{
    mPane.mControls.gotoSheetShown = false;
    if (mPane.mView)
        mPane.mView->endGotoSheet();
}

// Reads a code point as decimal first and as hexadecimal only if that yields 0. So 65 and U+0041
// both mean 65, while 41 means decimal 41. In glyph mode the number is a decimal glyph ID.
void GlyphWindowSelection::gotoPanelAction(const std::string& text, bool glyphMode)
{
    TUInt32 value = LeadingDecimal(text);
    if (!glyphMode)
    {
        if (value == 0 && !text.empty() && text != "0")
        {
            std::string rest = text;
            if (rest.size() >= 2 && (rest.compare(0, 2, "U+") == 0 || rest.compare(0, 2, "u+") == 0))
                rest = rest.substr(2);
            value = LeadingHex(rest);
        }
        resetMatrixSelectionForCodepoint(value, false);
    }
    else
    {
        // A glyph can be selected only if the grid has a cell for it, so the page with the entire
        // font is shown first.
        if (!mPane.selectCodePageWithTitle(Formats().entireFont))
        {
            GSystemBeep::Beep();
            return;
        }
        resetMatrixSelectionForGlyph(value);
    }
    // The sheet closes only if a cell is selected; otherwise it beeps and stays open for another
    // entry.
    if (mPane.mCurrentlySelectedCell)
        gotoPanelCancel();
    else
        GSystemBeep::Beep();
}

// Zero means no code point or no glyph, and its text stays empty, as all three do for a null cell.
// The glyph total is refreshed in every case.
void GlyphWindowSelection::displayInfoForCell(const EFontGlyphCell* cell)
{
    const SSharedState& formats = Formats();
    std::string name, codepoint, glyph;
    if (cell)
    {
        if (cell->codepointForCell() != 0)
        {
            if (mPane.mNameLookup)
                name = mPane.mNameLookup->nameGivenCodePoint(cell->codepointForCell());
            codepoint = mPane.codepointText(cell->codepointForCell());
        }
        if (cell->glyphForCell() != 0)
            glyph = std::to_string(cell->glyphForCell());
    }
    mPane.mControls.glyphName = Format(formats.nameFormat, name);
    mPane.mControls.codepointText = Format(formats.codePointFormat, codepoint);
    mPane.mControls.glyphIDText = Format(formats.glyphIDFormat, glyph);
    mPane.mControls.totalGlyphs = std::to_string(mPane.mGlyphsInFont.size());
}

// A click on a recent glyph looks for its counterpart in the grid. With a code point, the same
// character is sought in the window's font, even if the recent glyph came from another one.
// Without it, only the glyph ID is left, which means something just within the same font, hence
// the PostScript name comparison.
void GlyphWindowSelection::mouseDownInCell(const EFontGlyphCell::TPtr& cell, bool inTopRow, int clickCount)
{
    if (!cell)
        return;
    if (cell->glyphWindowController() == &mPane)
    {
        if (cell->isTopMatrixCell())
        {
            if (cell->codepointForCell() != 0)
                resetMatrixSelectionForCodepoint(cell->codepointForCell(), false);
            else if (mPane.mCodePageLookup && mPane.mCodePageLookup->font() && cell->fontForCell() &&
                     mPane.mCodePageLookup->font()->GetPostScriptName() == cell->fontForCell()->GetPostScriptName())
            {
                if (mPane.selectCodePageWithTitle(Formats().entireFont))
                    resetMatrixSelectionForGlyph(cell->glyphForCell());
            }
            else
                setSelectedCell(nullptr);
        }
        else
            setSelectedCell(cell);
    }
    GlyphGrid& matrix = inTopRow ? mPane.mTopMatrix : mPane.mGlyphMatrix;
    matrix.setSelectedCell(cell);
    // For a recent glyph this takes effect only if no grid cell was selected above; then the row's
    // own cell becomes the selection.
    setSelectedCell(cell);
    if (clickCount == 2 && !inTopRow)
        mPane.glyphDoubleClicked(true);
}

// Builds one line per known fact, starting with font name and glyph ID. Values that turn out empty
// are left out with their label, and a cell without a font or glyph has no tip.
std::string GlyphWindowSelection::toolTipForCell(const EFontGlyphCell& cell) const
{
    if (!cell.fontProxy() || cell.glyphForCell() == 0)
        return std::string();
    const SSharedState& formats = Formats();
    std::string text = cell.fontProxy()->getBestDisplayName() + "\n" +
                       Format(formats.glyphIDFormat, std::to_string(cell.glyphForCell()));
    if (cell.codepointForCell() != 0)
    {
        const TUInt32 codepoint = cell.codepointForCell();
        auto add = [&text](const std::string& format, const std::string& value)
        {
            if (!value.empty())
                text += "\n" + Format(format, value);
        };
        add(formats.codePointFormat, mPane.codepointText(codepoint));
        CodePages::TPage page = CodePages::codePageForCodePoint(codepoint);
        add(formats.codePageFormat, page ? page->name() : std::string());
        add(formats.glyphNameFormat,
            mPane.mNameLookup ? mPane.mNameLookup->nameGivenCodePoint(codepoint) : std::string());
        add(formats.keystrokeFormat,
            mPane.mKeystrokeLookup ? mPane.mKeystrokeLookup->codepointToKeystroke(codepoint) : std::string());
    }
    return text;
}
