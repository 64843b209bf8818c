#pragma once

// Value equality of UI-state dictionaries. GDictionary's own equality
// never holds for object values, and a UI state holds items (the library,
// the selected sets, the find's smart set): here an item compares by its
// exact class and database id, so two states built from the same
// selection are equal. Other objects compare by nothing, as in GDictionary.

#include <optional>

#include "GDictionary.h"
#include "GTypes.h"

bool UIStateValuesEqual(const GDictValue& left, const GDictValue& right);
bool UIStatesEqual(const GDictionary& left, const GDictionary& right);
// The database id of the library item under the key, when there is one.
std::optional<TUInt32> UIStateWorkgroupID(const GDictionary& state, const char* key);
