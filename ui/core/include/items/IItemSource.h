#pragma once

// IItemSource: what the list items ask of the agent bridge: filling an item
// with its metadata, the fonts of a family in a view, and the bulk
// replication and online flags. The agent controller implements it; items
// hold it weakly. Any thread may call.

#include <memory>
#include <vector>

#include "GCoreAgentError.h"
#include "GDictionary.h"

class FontAndFamilyBaseProxy;
class FamilyProxy;
class FontProxy;

class IItemSource
{
public:
    virtual ~IItemSource() = default;

    // Fills the item's metadata; false with the error when it failed.
    virtual bool fillInProxy(FontAndFamilyBaseProxy& item, GCoreAgentError* error) = 0;
    // The family's fonts in the view that the UI-state dictionary describes;
    // false with the error when the query failed.
    virtual bool fontsInFamily(const FamilyProxy& family, const GDictionary& uiState,
                               std::vector<std::shared_ptr<FontProxy>>& fonts, GCoreAgentError* error) = 0;
    virtual bool bulkReplicationInProgress() const = 0;
    virtual bool isOnline() const = 0;
};
