#pragma once

// The lists a selection's items are split into by kind before the bridge
// hands them to the agent: the ids of fonts, families, sets and smart sets,
// each list in the order of the items. A caller names only the lists it
// reads; an item of another kind is left to it.

#include <vector>

#include "GTypes.h"

class GItem;

struct ItemIDLists
{
    std::vector<TUInt32>* fonts = nullptr;
    std::vector<TUInt32>* families = nullptr;
    std::vector<TUInt32>* sets = nullptr;
    std::vector<TUInt32>* smartSets = nullptr;

    // Appends the item's id to the list of its kind: false when that kind
    // has no list here.
    bool add(const GItem& item) const;
};
