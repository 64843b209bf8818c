#pragma once

// The font list's rows by kind, for the font pane's parts: a row is a font
// or a family; the casts give null for a row of the other kind.

#include <memory>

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
}  // namespace FontPaneItems
