/*
 * Turns typed characters into a selected, visible row of the font list. A key press first passes
 * the filter for usable keys, then the selector looks it up among cached row names, which are
 * rebuilt beforehand if the rows were marked as changed.
 */
#include "FontPaneTypeSelect.h"

#include "FontPaneItems.h"
#include "LibraryProxies.h"

using namespace FontPaneItems;

FontPaneTypeSelect::FontPaneTypeSelect(IFontPaneOwner& owner, IFontListView& view) : mOwner(owner), mView(view) {}

// True means the key is used up; false leaves it to the caller.
bool FontPaneTypeSelect::keyDown(const std::string& characters, TUInt32 modifiers, double timeStampSeconds,
                                 bool isDeleteKey)
{
    // The list already sent delete for these.
    if (isDeleteKey)
        return true;
    if (!TableTypeSelector::useTypeSelectForKeyString(characters, modifiers))
        return false;
    typeSelect(characters, timeStampSeconds);
    return true;
}

void FontPaneTypeSelect::typeSelect(const std::string& characters, double timeStampSeconds)
{
    if (mDirty)
        reloadTypeSelectData();
    const TSInt64 row = mTypeSelector.rowForNextCharacter(characters, timeStampSeconds);
    // A negative row means no match, and the present selection stays.
    if (row < 0)
        return;
    mView.selectRows({row});
    mView.scrollRowToVisible(row);
}

void FontPaneTypeSelect::reloadTypeSelectData()
{
    std::vector<std::shared_ptr<FontProxy>> fonts;
    const TSInt64 count = mView.numberOfRows();
    std::vector<TFontListItem> rows;
    rows.reserve(size_t(count));
    for (TSInt64 row = 0; row < count; ++row)
    {
        rows.push_back(mView.itemAtRow(row));
        if (auto font = AsFont(rows.back()))
            fonts.push_back(font);
    }
    // All fonts are filled in with one call before any PostScript name is read below.
    mOwner.fillInFontInformationForProxies(fonts);
    std::vector<std::string> strings;
    strings.reserve(rows.size());
    // Each row adds exactly one string, an empty one if it has no item, so that a string's index
    // is also its row number.
    for (const TFontListItem& item : rows)
    {
        if (auto family = AsFamily(item))
            strings.push_back(family->familyGroupName());
        else if (item && item->kind() == GItem::kItem_FontProxy)
            strings.push_back(item->postScriptName());
        else
            strings.emplace_back();
    }
    mTypeSelector.setAllRowStrings(strings);
    mDirty = false;
}
