#pragma once

// IProxyCache: the cache of font and family items the agent controller owns
// (its worker fills items in batches). The controller makes it through the
// factory the item cache installs; without one it has none.
//
// The list query hands it the rows it read and receives the items: the
// cached item of a row's id, or a new one. Filling in the background waits
// while the pause count is above zero; pauses nest, and the last resume
// restarts the filling. Any thread may call.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "GCoreAgentError.h"
#include "GDictionary.h"
#include "GTypes.h"

class CoreAgentController;
class FamilyProxy;
class FontProxy;
class GSqliteResultset;

class IProxyCache
{
public:
    typedef std::function<std::shared_ptr<IProxyCache>(const std::shared_ptr<CoreAgentController>&)> FFactory;
    typedef std::optional<GCoreAgentError> TError;
    virtual ~IProxyCache() = default;

    // Stops the filling thread and drops the cached items.
    virtual void prepareToBeDeallocated() = 0;
    // Marks the cached items of the fonts not cached.
    virtual void flushFontCaches(const std::vector<TUInt32>& fontIDs) = 0;
    // Flushes the cached family item's data and clears its fonts.
    virtual void flushFamilyCache(TUInt32 familyGroupID) = 0;
    // The cached font item of the id, or null.
    virtual std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) = 0;

    virtual void pauseFillingInProxies() = 0;
    virtual void resumeFillingInProxies() = 0;

    // One font item per row, in row order ("FontFace__id"); with
    // buildFamilies, consecutive rows of one scanned family group become
    // that family item's fonts for the UI state. A read error sets the error
    // and ends the walk.
    virtual std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset& rows,
                                                                                  TUInt32 workgroupID,
                                                                                  bool buildFamilies,
                                                                                  const GDictionary& uiState,
                                                                                  TError* error) = 0;
    // One family item per row, in row order ("FamilyGroup__id").
    virtual std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset& rows,
                                                                                      TUInt32 workgroupID,
                                                                                      TError* error) = 0;

    // Fills the items in batches of 300; the last batch's error.
    virtual TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) = 0;
    // Asks the worker thread to fill the items that need it.
    virtual void fillInFontProxies() = 0;
    // True while filling or while the filling is paused.
    virtual bool fillingInFontProxies() = 0;

    // ---- The agent's changes (main thread; the attribute changes under
    // the controller's fill lock). Until the cache applies a change, it is
    // ignored (and reports no change). ----
    // Arrays of {"kFontActivation_FontIDKey", "kFontActivation_ActivationKey"}
    // and {"kFamilyActivation_FamilyIDKey", "kFamilyActivation_ActivationKey"}.
    virtual void fontsActivationStateChanged(const std::vector<GDictValue>& /*changes*/) {}
    virtual void familyActivationStateChanged(const std::vector<GDictValue>& /*changes*/) {}
    // A new, not yet filled item of the font, filled soon.
    virtual void fontAddedWithID(TUInt32 /*fontID*/) {}
    virtual void fontsDeletedWithIDs(const std::vector<TUInt32>& /*fontIDs*/) {}
    virtual void purgeFromFamiliesDeletedFonts(const std::set<TUInt32>& /*fontIDs*/) {}
    virtual void familiesUpdatedWithIDs(const std::vector<TUInt32>& /*familyIDs*/) {}
    // True when a cached item changed.
    virtual bool fontStylesUpdated(const std::vector<GDictValue>& /*changes*/) { return false; }
    virtual bool fontClassificationUpdated(const GDictionaryPtr& /*change*/) { return false; }
    virtual bool fontFoundryUpdated(const GDictionaryPtr& /*change*/) { return false; }
    virtual bool fontKeywordsUpdated(const GDictionaryPtr& /*change*/) { return false; }
    // False when no item of the font is cached.
    virtual bool fontUpdated(const GDictionaryPtr& /*update*/) { return false; }
};
