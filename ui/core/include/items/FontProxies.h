#pragma once

// The font and family list items. Both start uncached; cacheDataFromCoreAgent
// asks their source to fill them. coreAgentID is the font's (or the family
// group's) database id.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GCharacterSet.h"
#include "GDictionary.h"
#include "GItem.h"
#include "GTypes.h"
#include "IItemSource.h"

class FontAndFamilyBaseProxy : public GItem
{
    FM_ITEM_FIELD(TUInt32, coreAgentID, setCoreAgentID)
    FM_ITEM_FIELD(bool, cached, setCached)
    FM_ITEM_FIELD(bool, needsRefresh, setNeedsRefresh)
    FM_ITEM_FIELD(bool, available, setAvailable)
    FM_ITEM_FIELD(std::string, fullName, setFullName)
    FM_ITEM_FIELD(std::string, menuAKADisplayName, setMenuAKADisplayName)
    FM_ITEM_FIELD(std::string, postScriptName, setPostScriptName)
    FM_ITEM_FIELD(std::string, version, setVersion)
    FM_ITEM_FIELD(std::string, location, setLocation)
    FM_ITEM_FIELD(std::string, type, setType)
    FM_ITEM_FIELD(std::string, familyName, setFamilyName)
    FM_ITEM_FIELD(std::string, workgroup, setWorkgroup)
    FM_ITEM_FIELD(std::string, serverAssignedUUID, setServerAssignedUUID)
    FM_ITEM_FIELD(TUInt64, glyphSeal, setGlyphSeal)
    FM_ITEM_FIELD(TUInt32, classificationID, setClassificationID)
    FM_ITEM_FIELD(TUInt32, foundryID, setFoundryID)
    FM_ITEM_FIELD(TSInt32, fontType, setFontType)
    FM_ITEM_FIELD(TSInt32, locationType, setLocationType)
    FM_ITEM_FIELD(TSInt32, systemFontKind, setSystemFontKind)
    FM_ITEM_FIELD(std::set<TUInt32>, keywordIDs, setKeywordIDs)
    FM_ITEM_FIELD(std::set<TUInt32>, styleIDs, setStyleIDs)
    FM_ITEM_FIELD(GDictionaryPtr, addedBy, setAddedBy)
    FM_ITEM_FIELD(GDictionaryPtr, dateAdded, setDateAdded)

public:
    // Empty added-by and date-added dictionaries, not cached.
    FontAndFamilyBaseProxy(EItemKind kind, const std::weak_ptr<IItemSource>& source);

    void coreAgentControllerChangingToCached();
    void proxyCacheControllerSetToNotCached();
    // Result and error are ignored.
    void cacheDataFromCoreAgent();

protected:
    std::shared_ptr<IItemSource> source() const { return mSource.lock(); }

private:
    const std::weak_ptr<IItemSource> mSource;
};

class FontProxy : public FontAndFamilyBaseProxy
{
    FM_ITEM_FIELD(TSInt32, activationMode, setActivationMode)
    FM_ITEM_FIELD(TSInt32, fontPlatformType, setFontPlatformType)
    FM_ITEM_FIELD(bool, isFavorite, setIsFavorite)
    FM_ITEM_FIELD(double, kinseekerRelevancy, setKinseekerRelevancy)
    // The characters the font covers; null until a preview activation fills it.
    FM_ITEM_FIELD(std::shared_ptr<const GCharacterSet>, coveredCharacterSet, setCoveredCharacterSet)

public:
    static constexpr TSInt32 kActivationMode_missing = 7;

    explicit FontProxy(const std::weak_ptr<IItemSource>& source = {});

    // The menu display name, else the PostScript name, else the full name
    // (the first that is not empty), else the empty text.
    std::string getBestDisplayName() const;
};

class FamilyProxy : public FontAndFamilyBaseProxy
{
    FM_ITEM_FIELD(std::string, familyGroupName, setFamilyGroupName)
    FM_ITEM_FIELD(TSInt32, familyActivationState, setFamilyActivationState)

public:
    explicit FamilyProxy(const std::weak_ptr<IItemSource>& source = {});

    // The fonts given for the view, else the source's.
    std::vector<std::shared_ptr<FontProxy>> fontsInFamily(const GDictionary& uiState) const;
    void setFontsInFamily(const std::vector<std::shared_ptr<FontProxy>>& fonts, const GDictionary& uiState);
    void clearFontsInFamily();

private:
    std::vector<std::shared_ptr<FontProxy>> mFonts;
    GDictionary mFontsUIState;
    bool mHasFonts = false;
};
