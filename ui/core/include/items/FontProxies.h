#pragma once

// The font and family list items, one per font face and one per family
// group, and the separator row of the library pane. Items are made uncached
// by the item cache's list builders with the few values a list query
// returns; the agent bridge fills the rest in batches on the cache's worker
// (coreAgentControllerChangingToCached) and cacheDataFromCoreAgent asks it
// for one item at once. coreAgentID is the font's (or the family group's)
// database id and the item's identity (isEqual).
//
// Threads: items are built on the list-query thread, filled on the cache's
// worker and read on the main thread. Every field sits behind the item's
// lock and a getter hands out a copy, so a reader sees a value from before
// or after a concurrent fill, never a torn one; the cached and refresh
// flags are atomic. A family recalculates its derived values on whatever
// thread asks (available, setFontsInFamily); it never holds its own lock
// while it reads its fonts.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GCharacterSet.h"
#include "GDictionary.h"
#include "GItem.h"
#include "GTypes.h"
#include "IItemSource.h"

class FontProxy;

// Seconds since 1 January 1970; none when the date is not known.
typedef std::optional<TUInt64> TItemDate;
typedef std::vector<std::shared_ptr<FontProxy>> TFontProxyList;

class FontAndFamilyBaseProxy : public GItem
{
    FM_ITEM_FIELD(TUInt32, coreAgentID, setCoreAgentID)
    FM_ITEM_FIELD(std::string, postScriptName, setPostScriptName)
    FM_ITEM_FIELD(std::string, fullName, setFullName)
    FM_ITEM_FIELD(std::string, menuAKADisplayName, setMenuAKADisplayName)
    FM_ITEM_FIELD(std::optional<TUInt64>, glyphSeal, setGlyphSeal)
    FM_ITEM_FIELD(std::string, location, setLocation)
    FM_ITEM_FIELD(std::string, type, setType)
    FM_ITEM_FIELD(TSInt32, fontType, setFontType)
    FM_ITEM_FIELD(std::string, version, setVersion)
    FM_ITEM_FIELD(std::string, workgroup, setWorkgroup)
    FM_ITEM_FIELD(TUInt32, classificationID, setClassificationID)
    FM_ITEM_FIELD(TUInt32, foundryID, setFoundryID)
    FM_ITEM_FIELD(std::set<TUInt32>, styleIDs, setStyleIDs)
    FM_ITEM_FIELD(std::set<TUInt32>, keywordIDs, setKeywordIDs)
    FM_ITEM_FIELD(std::string, familyName, setFamilyName)
    FM_ITEM_FIELD(TSInt32, systemFontKind, setSystemFontKind)
    FM_ITEM_FIELD(bool, designActivatable, setDesignActivatable)
    FM_ITEM_FIELD(std::string, serverAssignedUUID, setServerAssignedUUID)
    FM_ITEM_FIELD(std::string, addedBy, setAddedBy)
    FM_ITEM_FIELD(TItemDate, dateAdded, setDateAdded)

public:
    static constexpr TSInt32 kLocationType_Vault = 1;
    static constexpr TSInt32 kLocationType_LeftInPlaceTemp = 3;
    static constexpr TSInt32 kLocationType_Typekit = 11;

    // Not cached; the added-by and date-added dictionaries start empty.
    FontAndFamilyBaseProxy(EItemKind kind, const std::weak_ptr<IItemSource>& source);

    // Never null: an item's own empty dictionary until one is set. Made on
    // first use, since most items never read them and a search answer makes
    // thousands of items at once.
    GDictionaryPtr addedByValues() const;
    void setAddedByValues(const GDictionaryPtr& values);
    GDictionaryPtr dateAddedValues() const;
    void setDateAddedValues(const GDictionaryPtr& values);

    bool cached() const { return mCached.load(); }
    void setCached(bool cached)
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        mCached.store(cached);
        NoteChanged();
    }
    bool needsRefresh() const { return mNeedsRefresh.load(); }
    void setNeedsRefresh(bool needsRefresh)
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        mNeedsRefresh.store(needsRefresh);
        NoteChanged();
    }
    void setNeedsRefresh() { setNeedsRefresh(true); }
    // Not cached, or marked for refresh: the next fill reads it.
    bool needsFill() const { return !cached() || needsRefresh(); }

    virtual bool available() const;
    void setAvailable(bool available);
    TSInt32 locationType() const;
    // 0 is ignored: a known location type is never reset to unknown.
    void setLocationType(TSInt32 locationType);

    void coreAgentControllerChangingToCached();
    void proxyCacheControllerSetToNotCached();
    // Result and error are ignored.
    void cacheDataFromCoreAgent();

    // Calls visit with each keyword (style) id under the item's lock,
    // without copying the set; visit must not touch the item.
    template <typename FVisit>
    void forEachKeywordID(FVisit&& visit) const
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        for (TUInt32 id : m_keywordIDs)
            visit(id);
    }
    template <typename FVisit>
    void forEachStyleID(FVisit&& visit) const
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        for (TUInt32 id : m_styleIDs)
            visit(id);
    }

    // The checksum taken as a 32-bit value in decimal; "" for none or 0.
    std::string glyphSealString() const;
    bool isInVault() const;
    bool isInSystemFontLocation() const;
    // The font-type badge's picture name, or null.
    virtual const char* imageForCell() const;
    virtual std::string getBestDisplayName() const;
    // Same kind (the exact class) and the same id.
    bool isEqual(const GItem& other) const;

    std::shared_ptr<IItemSource> source() const { return mSource.lock(); }

protected:
    // Every base field of this item into the copy, through the setters.
    void CopyBaseInto(FontAndFamilyBaseProxy& copy) const;
    // setLocationType for a caller that holds the item's lock.
    void SetLocationTypeLocked(TSInt32 locationType);

    const std::weak_ptr<IItemSource> mSource;

private:
    mutable GDictionaryPtr m_addedByValues;
    mutable GDictionaryPtr m_dateAddedValues;
    bool m_available = false;
    TSInt32 m_locationType = 0;
    std::atomic<bool> mCached{false};
    std::atomic<bool> mNeedsRefresh{false};
};

class FontProxy : public FontAndFamilyBaseProxy
{
    FM_ITEM_FIELD(TSInt32, fontPlatformType, setFontPlatformType)
    FM_ITEM_FIELD(TSInt32, activationMode, setActivationMode)
    FM_ITEM_FIELD(bool, isFavorite, setIsFavorite)
    FM_ITEM_FIELD(double, kinseekerRelevancy, setKinseekerRelevancy)
    // The characters the font covers; null until a preview activation fills it.
    FM_ITEM_FIELD(std::shared_ptr<const GCharacterSet>, coveredCharacterSet, setCoveredCharacterSet)

public:
    static constexpr TSInt32 kActivationMode_missing = 7;

    explicit FontProxy(const std::weak_ptr<IItemSource>& source = {});

    // The values of a list query's row under one lock, since a refresh
    // sets them on every item it lists: each one given is set, as its own
    // setter sets it (a location type of 0 is ignored).
    void setListRowValues(std::optional<TSInt32> activationMode, std::optional<bool> isFavorite,
                          std::optional<TSInt32> locationType);

    // The menu display name, else the PostScript name, else the full name
    // (the first that is not empty), else the empty text.
    std::string getBestDisplayName() const override;
    std::shared_ptr<FontProxy> copy() const;

    // Made for a platform whose fonts this system cannot use
    // (GFontPlatform): no preview, no activation, not in the similar-font
    // index. A Windows-format Type 1 face is no such font here.
    bool isOtherPlatformFont() const;
    // Whether a web page can load the face's file: OpenType and TrueType
    // (sfnt) files only, never Type 1, multiple master or CID-keyed ones.
    bool webPagesCanDraw() const;
    // The same for a font type (EFontType).
    static bool webPagesCanDrawType(TSInt32 fontType);
};

class FamilyProxy : public FontAndFamilyBaseProxy
{
    FM_ITEM_FIELD(std::string, familyGroupName, setFamilyGroupName)
    FM_ITEM_FIELD(TSInt32, familyActivationState, setFamilyActivationState)
    FM_ITEM_FIELD(TSInt64, favoriteState, setFavoriteState)

public:
    explicit FamilyProxy(const std::weak_ptr<IItemSource>& source = {});

    std::string getBestDisplayName() const override;
    const char* imageForCell() const override;
    const char* expandedImageForCell() const;
    std::string description() const { return familyGroupName(); }
    bool isFavorite() const { return favoriteState() == 1; }

    // Stores the fonts and the state they were fetched for, then derives
    // the family's values from them.
    void setFontsInFamily(const TFontProxyList& fonts, const GDictionary& uiState);
    void recalculateState();
    // The fonts for the state: the stored ones when they were fetched for
    // the same family view, else the source's for the same library
    // (stored on success); for another library nothing is fetched. With no
    // state, the stored fonts.
    TFontProxyList fontsInFamily(const GDictionary* uiState);
    TFontProxyList fontsInFamily(const GDictionary& uiState) { return fontsInFamily(&uiState); }
    // The stored fonts (empty when none).
    TFontProxyList fontsInFamily() const;
    bool hasFontsInFamily() const;
    std::shared_ptr<const GDictionary> cachedUIState() const;
    // The state's "kFamilyViewKey" equals the one the fonts were fetched for.
    bool uiStateMatches(const GDictionary& uiState) const;
    // The stored answer when YES or while not cached; else recalculated.
    bool available() const override;
    // Marked for re-reading and unavailable; with clear, outside a bulk
    // replication, the fonts and their state are dropped.
    void proxyCacheControllerFlushingCacheClearingFonts(bool clear);
    void clearFontsInFamily();
    // The derived values of the fonts; nothing changes while any is uncached.
    void calculateFontDependentValues(const TFontProxyList* fonts);

    std::shared_ptr<FamilyProxy> copy() const;

private:
    TFontProxyList mFonts;
    std::shared_ptr<const GDictionary> mFontsUIState;
    bool mHasFonts = false;
};

// The separator line between groups of rows in the library pane.
class LineSeparatorProxy : public GItem
{
public:
    LineSeparatorProxy() : GItem(kItem_LineSeparatorProxy) {}
    const char* title() const { return nullptr; }
    const char* name() const { return nullptr; }
    void setTitle(const std::string&) {}
    const char* imageForCell() const { return nullptr; }
    TUInt32 fontCount() const { return 0; }
    double rowHeight() const { return 3.0; }
    std::shared_ptr<LineSeparatorProxy> copy() const { return std::make_shared<LineSeparatorProxy>(); }
};
