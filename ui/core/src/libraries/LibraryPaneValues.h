/*
 * Small inline helpers: two read a value from a key-value tree and turn unusable data into false
 * or an empty result, and two wrap values for a notification's dictionary.
 */
#pragma once

// Reading the panes' saved state and building their notifications' values:
// shared by the library pane and the base of both panes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GDictionary.h"
#include "GItem.h"
#include "GKVTree.h"

namespace LibraryPaneValues
{
inline bool TreeBool(const GKVTree& tree, const std::string& key)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    bool flag = false;
    // GetBooleanValue returns 0 on success, so a missing key, a failed read and a stored false all
    // give false.
    return value && value->GetBooleanValue(flag, 0) == 0 && flag;
}

// The optional keeps a missing or unreadable ID apart from a stored 0.
inline std::optional<TUInt32> TreeID(const GKVTree& tree, const std::string& key)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    unsigned int id = 0;
    if (!value || value->GetULongValue(id, 0) != 0)
        return std::nullopt;
    return id;
}

inline GDictionaryPtr OneEntry(const std::string& key, GDictValue value)
{
    auto dictionary = GDictionary::Make();
    dictionary->Set(key, std::move(value));
    return dictionary;
}

// T must derive from GItem, or the cast does not compile. Order is kept, and an empty list gives
// an empty array.
template <typename T>
GDictValue ObjectArray(const std::vector<std::shared_ptr<T>>& items)
{
    std::vector<GDictValue> values;
    for (const auto& item : items)
        values.push_back(GDictValue::Object(std::static_pointer_cast<GItem>(item)));
    return GDictValue::Array(std::move(values));
}
}  // namespace LibraryPaneValues
