/*
 * Mirrors the shared list of recent glyphs in this window's top matrix, newest at the left.
 * initializeMatricies builds the row from the whole list, while topRowGlyphsChanged adds just the
 * front entry, then drops its older duplicate and any surplus. Only the first open window retains
 * and releases fonts in the cache, so several windows showing one list do not count a font several
 * times.
 */
#include "GlyphWindowRecentRow.h"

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
#include "GlyphWindowSelection.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

bool GlyphWindowRecentRow::isFirstWindow() const
{
    const auto& windows = Shared().openWindows;
    return !windows.empty() && windows.front().get() == &mPane;
}

void GlyphWindowRecentRow::sizeTopRow()
{
    mPane.mTopMatrix.sizeToCells();
    if (mPane.mView)
        mPane.mView->topRowChanged();
}

void GlyphWindowRecentRow::initializeMatricies()
{
    for (const auto& cell : mPane.mTopMatrix.cells())
    {
        cell->setIsTopMatrixCell(true);
        cell->clear();
    }
    const auto list = mPane.topRowGlyphs();
    // Each insert goes to column 0, so the list is walked backwards: A, B, C is inserted as C, B,
    // A and reads A, B, C.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        insertGlyphCellInTopRow(*entry);
    sizeTopRow();
}

void GlyphWindowRecentRow::insertGlyphCellInTopRow(const EFontGlyphCell::TPtr& record)
{
    mPane.mTopMatrix.insertColumn(0);
    EFontGlyphCell::TPtr cell = mPane.mTopMatrix.cellAtRow(0, 0);
    cell->setGlyphWindowController(&mPane);
    // A glyph without a code point is given a valid one from the selected code page for drawing;
    // its own code point stays 0.
    if (record->codepointForCell() == 0)
        cell->setDrawingCodepointForTopMatrixCell(
            mPane.mCodePageLookup ? mPane.mCodePageLookup->validCodepointForSelectedCodepage() : 0);
    cell->setGlyphForCell(record->glyphForCell());
    cell->setCodepointForCell(record->codepointForCell());
    cell->setIsTopMatrixCell(true);
    cell->setFontForCell(record->fontForCell(), record->fontProxy(), mPane.mCache);
    cell->setTag(record->tag());
}

void GlyphWindowRecentRow::topRowGlyphsChanged()
{
    const auto& list = mPane.topRowGlyphs();
    if (list.empty())
        return;
    insertGlyphCellInTopRow(list.front());
    const bool first = isFirstWindow();
    // The new entry is retained before a duplicate is released, so a font used by both stays held
    // throughout.
    if (first && mPane.mCache && list.front()->fontProxy())
        mPane.mCache->retainGlyphWindowFont(list.front()->fontProxy());
    const std::string id = mPane.mTopMatrix.cellAtRow(0, 0)->uniqueID();
    // Column 0 is the new cell itself, so the search starts at 1. Using B again in A, B, C gives
    // B, A, B, C, and removing column 2 leaves B, A, C.
    for (size_t column = 1; column < mPane.mTopMatrix.numberOfColumns(); ++column)
    {
        EFontGlyphCell::TPtr cell = mPane.mTopMatrix.cellAtRow(0, column);
        if (cell->uniqueID() == id)
        {
            if (first && mPane.mCache && cell->fontProxy())
                mPane.mCache->releaseGlyphWindowFont(cell->fontProxy());
            mPane.mTopMatrix.removeColumn(column);
            break;
        }
    }
    while (mPane.mTopMatrix.numberOfColumns() > GlyphWindowController::kMaxTopRowGlyphs)
    {
        EFontGlyphCell::TPtr cell = mPane.mTopMatrix.cellAtRow(0, mPane.mTopMatrix.numberOfColumns() - 1);
        if (first && mPane.mCache && cell->fontProxy())
            mPane.mCache->releaseGlyphWindowFont(cell->fontProxy());
        mPane.mTopMatrix.removeColumn(mPane.mTopMatrix.numberOfColumns() - 1);
    }
    sizeTopRow();
}
