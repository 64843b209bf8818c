#pragma once

// IProxyCache: the cache of font and family items the agent controller owns
// (its worker fills items in batches). The controller makes it through the
// factory the item cache installs; without one it has none.

#include <functional>
#include <memory>
#include <vector>

#include "GTypes.h"

class CoreAgentController;
class FontProxy;

class IProxyCache
{
public:
    typedef std::function<std::shared_ptr<IProxyCache>(const std::shared_ptr<CoreAgentController>&)> FFactory;
    virtual ~IProxyCache() = default;

    // Stops the filling thread and drops the cached items.
    virtual void prepareToBeDeallocated() = 0;
    // Marks the cached items of the fonts not cached.
    virtual void flushFontCaches(const std::vector<TUInt32>& fontIDs) = 0;
    // The cached font item of the id, or null.
    virtual std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) = 0;
};
