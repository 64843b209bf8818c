/*
 * Files an item's id in the caller's list for its kind; each downcast relies on kind() naming the
 * real type.
 */
#include "ItemIDLists.h"

#include "FontProxies.h"
#include "LibraryProxies.h"

bool ItemIDLists::add(const GItem& item) const
{
    std::vector<TUInt32>* list = nullptr;
    TUInt32 id = 0;
    switch (item.kind())
    {
        case GItem::kItem_FontProxy:
            list = fonts;
            id = static_cast<const FontProxy&>(item).coreAgentID();
            break;
        case GItem::kItem_FamilyProxy:
            list = families;
            id = static_cast<const FamilyProxy&>(item).coreAgentID();
            break;
        case GItem::kItem_SetProxy:
            list = sets;
            id = static_cast<const SetProxy&>(item).coreAgentID();
            break;
        case GItem::kItem_SmartSetProxy:
            list = smartSets;
            // Smart sets are read through SetProxy as well; only the target list differs.
            id = static_cast<const SetProxy&>(item).coreAgentID();
            break;
        default:
            break;
    }
    // Null for an unhandled kind and for a list the caller left out; any id read is discarded.
    if (list == nullptr)
        return false;
    list->push_back(id);
    return true;
}
