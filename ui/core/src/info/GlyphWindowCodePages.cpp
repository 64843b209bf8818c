/*
 * Fills a glyph window's code-page pop-up and applies the page chosen in it. A choice travels from
 * the title index to a page object, then to the lookup, which supplies the glyph list that the
 * matrix layout draws. A null page stands for the entire font and matches index 0 of the titles.
 * These methods work on the window's own state through mPane, so the lookup has to be rebuilt for
 * a new font before the pop-up is filled from it.
 */
#include "GlyphWindowCodePages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GlyphWindowFontWatcher.h"
#include "GlyphWindowMatrixLayout.h"
#include "GlyphWindowRecentRow.h"
#include "GlyphWindowSelection.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

void GlyphWindowCodePages::fillInCodePagePopup()
{
    if (mPane.mGlyphsInFont.empty())
    {
        // Without glyphs there is nothing to size or page through, so the controls are disabled
        // and the old titles stay.
        mPane.mControls.sizeAndPageControlsEnabled = false;
        return;
    }
    mPane.mControls.sizeAndPageControlsEnabled = true;
    mPane.mControls.codePageTitles = {Formats().entireFont};
    std::vector<std::string> names;
    if (mPane.mCodePageLookup)
        for (const auto& [name, page] : mPane.mCodePageLookup->codePagesWithGlyphs())
            if (page && !page->glyphs().empty())
                names.push_back(name);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              {
                  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                      [](char x, char y) {
                                                          // Case is ignored, so "arabic" sorts before
                                                          // "Baltic". The cast matters because tolower is
                                                          // undefined for negative char values, which bytes
                                                          // outside ASCII can have.
                                                          return std::tolower(static_cast<unsigned char>(x)) <
                                                                 std::tolower(static_cast<unsigned char>(y));
                                                      });
              });
    mPane.mControls.codePageTitles.insert(mPane.mControls.codePageTitles.end(), names.begin(), names.end());
    mPane.mControls.codePageIndex = 0;
}

void GlyphWindowCodePages::popupCodePageButtonPressed(size_t index)
{
    CodePages::TPage page;
    if (index < mPane.mControls.codePageTitles.size())
    {
        mPane.mControls.codePageIndex = static_cast<int>(index);
        if (index != 0 && mPane.mCodePageLookup)
        {
            const auto& pages = mPane.mCodePageLookup->codePagesWithGlyphs();
            auto found = pages.find(mPane.mControls.codePageTitles[index]);
            if (found != pages.end())
                page = found->second;
        }
    }
    // page is still null for index 0, an index out of range or a title the lookup does not know,
    // and the entire font is selected. This comes before the redraw because it replaces the glyph
    // list.
    setSelectedCodePage(page);
    mPane.mMatrixLayout->displaySelectedFontInMatrix(false, true);
    mPane.controlsChanged();
}

bool GlyphWindowCodePages::selectCodePageWithTitle(const std::string& title)
{
    if (title.empty())
        return false;
    auto found = std::find(mPane.mControls.codePageTitles.begin(), mPane.mControls.codePageTitles.end(), title);
    bool ok = found != mPane.mControls.codePageTitles.end();
    // An unknown title falls back on the entire font and returns false, whereas an empty title
    // returned above without changing anything.
    popupCodePageButtonPressed(ok ? static_cast<size_t>(found - mPane.mControls.codePageTitles.begin()) : 0);
    return ok;
}

void GlyphWindowCodePages::setSelectedCodePage(const CodePages::TPage& page)
{
    mPane.mSelectedCodePage = page;
    if (mPane.mCodePageLookup)
    {
        // The lookup must know the page before it is asked for that page's glyphs.
        mPane.mCodePageLookup->setSelectedCodePage(page);
        mPane.mGlyphsInFont = mPane.mCodePageLookup->glyphsInSelectedCodePage();
    }
    else
        mPane.mGlyphsInFont.clear();
    // The selected codepoint survives if the new page covers it. With U+00E9 selected, a page
    // ending at U+007E passes 0 instead.
    bool keeps = !page || page->codepointIsInRange(mPane.mSelectedCodepoint);
    mPane.resetMatrixSelectionForCodepoint(keeps ? mPane.mSelectedCodepoint : 0, false);
}

void GlyphWindowCodePages::recalculateCodePageLookupUsingFont(const DrawableFont::TPtr& font,
                                                              const std::shared_ptr<FontProxy>& proxy)
{
    // Compared by pointer, so the same typeface at another size builds a new lookup.
    if (mPane.mCodePageLookup && mPane.mCodePageLookup->font() == font)
        return;
    mPane.mCodePageLookup = std::make_unique<CodePages>(font, proxy, mPane.mSelectedCodePage);
    // Cleared wherever the lookup is replaced or dropped, as in clearGlyphMatrix and
    // releaseEverything; keep the two together.
    mPane.mUnionBoxLookup = nullptr;
    mPane.mGlyphsInFont = mPane.mCodePageLookup->glyphsInSelectedCodePage();
}
