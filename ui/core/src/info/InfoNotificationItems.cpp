/*
 * Turns the loosely typed value under a user info key into a list of fonts or library items. The
 * two functions share no state, and both return an empty list for null user info, an absent key or
 * a value of another shape, so a caller can loop over the result without testing for these. Array
 * entries keep their order, and null ones are dropped.
 */
#include "InfoNotificationItems.h"

namespace InfoNotificationItems
{
TMainWindowItemList FontItems(const GDictionaryPtr& userInfo, const std::string& key)
{
    TMainWindowItemList items;
    const GDictValue* value = userInfo ? userInfo->Get(key) : nullptr;
    if (value == nullptr)
        return items;
    // The list object is tried before the array form and is copied whole, with no look at its
    // entries. A held null pointer gives the empty list.
    if (const auto* list = value->GetObjectAs<std::shared_ptr<const TMainWindowItemList>>())
        return *list ? **list : items;
    if (const std::vector<GDictValue>* array = value->GetArray())
        for (const GDictValue& item : *array)
        {
            // A non-null base pointer settles the entry: a GItem that is neither font nor family
            // is dropped by the cast below, not tried as another type.
            if (const auto* base = item.GetObjectAs<std::shared_ptr<GItem>>(); base && *base)
            {
                if (auto font = std::dynamic_pointer_cast<FontAndFamilyBaseProxy>(*base))
                    items.push_back(font);
            }
            else if (const auto* font = item.GetObjectAs<std::shared_ptr<FontProxy>>(); font && *font)
                items.push_back(*font);
            else if (const auto* family = item.GetObjectAs<std::shared_ptr<FamilyProxy>>(); family && *family)
                items.push_back(*family);
            else if (const auto* any = item.GetObjectAs<std::shared_ptr<FontAndFamilyBaseProxy>>(); any && *any)
                items.push_back(*any);
        }
    return items;
}

std::vector<std::shared_ptr<GItem>> LibraryItems(const GDictionaryPtr& userInfo, const std::string& key)
{
    std::vector<std::shared_ptr<GItem>> items;
    const GDictValue* value = userInfo ? userInfo->Get(key) : nullptr;
    const std::vector<GDictValue>* array = value ? value->GetArray() : nullptr;
    if (array == nullptr)
        return items;
    for (const GDictValue& item : *array)
    {
        // Unlike in FontItems, an entry held as a plain GItem passes whatever its kind, so the
        // caller has to tell the kinds apart.
        if (const auto* base = item.GetObjectAs<std::shared_ptr<GItem>>(); base && *base)
            items.push_back(*base);
        else if (const auto* library = item.GetObjectAs<std::shared_ptr<WorkgroupProxy>>(); library && *library)
            items.push_back(*library);
        else if (const auto* smart = item.GetObjectAs<std::shared_ptr<SmartSetProxy>>(); smart && *smart)
            items.push_back(*smart);
        else if (const auto* set = item.GetObjectAs<std::shared_ptr<SetProxy>>(); set && *set)
            items.push_back(*set);
    }
    return items;
}
}  // namespace InfoNotificationItems
