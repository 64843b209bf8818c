#pragma once

// The font list's rows by kind, for the font pane's parts: a row is a font
// or a family; the casts give null for a row of the other kind.

#include <memory>
#include <set>
#include <utility>

#include "FontPaneController.h"
#include "GDictionary.h"

namespace FontPaneItems
{
inline std::shared_ptr<FamilyProxy> AsFamily(const TFontListItem& item)
{
    if (!item || item->kind() != GItem::kItem_FamilyProxy)
        return nullptr;
    return std::static_pointer_cast<FamilyProxy>(item);
}

inline std::shared_ptr<FontProxy> AsFont(const TFontListItem& item)
{
    if (!item || item->kind() != GItem::kItem_FontProxy)
        return nullptr;
    return std::static_pointer_cast<FontProxy>(item);
}

// Rows in a notification's user info.
inline GDictValue ItemsValue(const TFontListItems& items)
{
    return GDictValue::Object(std::make_shared<const TFontListItems>(items));
}

inline TFontListItems FontsAsItems(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    return TFontListItems(fonts.begin(), fonts.end());
}

// The rows of some that all holds as well (the same kind and agent id: the
// proxies of one row may be new ones), in some's order.
inline TFontListItems ItemsAmong(const TFontListItems& some, const TFontListItems& all)
{
    std::set<std::pair<GItem::EItemKind, TUInt32>> held;
    for (const TFontListItem& item : all)
        if (item)
            held.emplace(item->kind(), item->coreAgentID());
    TFontListItems among;
    for (const TFontListItem& item : some)
        if (item && held.count({item->kind(), item->coreAgentID()}) != 0)
            among.push_back(item);
    return among;
}
}  // namespace FontPaneItems
