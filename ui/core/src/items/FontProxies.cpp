/*
 * Implements the proxies for fonts and font families that the UI reads, with their values guarded
 * by mItemLock. A proxy holds its source weakly and asks it for data on demand. A family gets its
 * fonts from the source or a caller through setFontsInFamily, then derives its own version,
 * location, favorite, availability and activation state from them. That step waits until the fonts
 * are cached, so a family can hold fonts while its derived values are still old; available() and
 * recalculateState() run it again later. The mutex is not recursive, so code that holds it must
 * not call the locking getters and setters.
 */
#include "FontProxies.h"

#include "ActivationImagesCache.h"
#include "FontListConstants.h"
#include "GFontManagerConstants.h"
#include "GFontPlatform.h"
#include "UIStateCompare.h"

namespace
{
// The column's 2, beside the schema's kinds 1 (required) and 3 (optional).
constexpr TSInt32 kSystemFontKind_AlsoRequired = 2;
const char* const kNotOverridden = "sub-class didn't override getBestDisplayName!";

// The family value rule of version, location and type: the first font
// with a value sets it; a later font without it or with another makes
// it "--" for good.
struct STextRule
{
    std::optional<std::string> value;
    bool mixed = false;
    // Empty texts before the first value are skipped, but one after it counts as a difference: "",
    // "1.0", "1.0" gives "1.0", while "1.0", "" gives "--". With no text at all, value stays
    // unset.
    void Add(const std::string& text)
    {
        if (mixed)
            return;
        if (!value)
        {
            if (!text.empty())
                value = text;
        }
        else if (text != *value)
        {
            value = "--";
            mixed = true;
        }
    }
};
}  // namespace

FontAndFamilyBaseProxy::FontAndFamilyBaseProxy(EItemKind kind, const std::weak_ptr<IItemSource>& source)
    : GItem(kind), mSource(source)
{
}

GDictionaryPtr FontAndFamilyBaseProxy::addedByValues() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    // A missing dictionary is created on first read and then kept, so callers share one object.
    // CopyBaseInto relies on this when it dereferences the result.
    if (!m_addedByValues)
        m_addedByValues = GDictionary::Make();
    return m_addedByValues;
}

void FontAndFamilyBaseProxy::setAddedByValues(const GDictionaryPtr& values)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    m_addedByValues = values;
    NoteChanged();
}

GDictionaryPtr FontAndFamilyBaseProxy::dateAddedValues() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    if (!m_dateAddedValues)
        m_dateAddedValues = GDictionary::Make();
    return m_dateAddedValues;
}

void FontAndFamilyBaseProxy::setDateAddedValues(const GDictionaryPtr& values)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    m_dateAddedValues = values;
    NoteChanged();
}

bool FontAndFamilyBaseProxy::available() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return m_available;
}

void FontAndFamilyBaseProxy::setAvailable(bool available)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    m_available = available;
    NoteChanged();
}

TSInt32 FontAndFamilyBaseProxy::locationType() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return m_locationType;
}

void FontAndFamilyBaseProxy::setLocationType(TSInt32 locationType)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    SetLocationTypeLocked(locationType);
}

// The caller must hold mItemLock. Zero is ignored: it neither clears a known location type nor
// marks the item as changed.
void FontAndFamilyBaseProxy::SetLocationTypeLocked(TSInt32 locationType)
{
    if (locationType != 0)
    {
        m_locationType = locationType;
        NoteChanged();
    }
}

void FontAndFamilyBaseProxy::coreAgentControllerChangingToCached()
{
    setNeedsRefresh(false);
    setCached(true);
}

void FontAndFamilyBaseProxy::proxyCacheControllerSetToNotCached()
{
    setCached(false);
}

void FontAndFamilyBaseProxy::cacheDataFromCoreAgent()
{
    // The source is held weakly; once it is gone this does nothing. The outcome of the fill is not
    // passed on to the caller.
    if (const std::shared_ptr<IItemSource> itemSource = source())
    {
        GCoreAgentError error;
        (void)itemSource->fillInProxy(*this, &error);
    }
}

// Shows the low 32 bits of the seal. No seal and a value of 0 both give an empty string, and so
// does 4294967296, whose low 32 bits are 0.
std::string FontAndFamilyBaseProxy::glyphSealString() const
{
    const std::optional<TUInt64> seal = glyphSeal();
    const TUInt32 value = seal ? static_cast<TUInt32>(*seal) : 0;
    return value == 0 ? std::string() : std::to_string(value);
}

bool FontAndFamilyBaseProxy::isInVault() const
{
    return locationType() == kLocationType_Vault;
}

bool FontAndFamilyBaseProxy::isInSystemFontLocation() const
{
    const TSInt32 type = locationType();
    return type >= 4 && type <= 8;
}

const char* FontAndFamilyBaseProxy::imageForCell() const
{
    return ActivationImagesCache::badgeForFontType(fontType(), locationType());
}

std::string FontAndFamilyBaseProxy::getBestDisplayName() const
{
    return kNotOverridden;
}

// The kind test must come before the cast. Identity is the core agent ID alone, so a copy equals
// its original, while a font and a family with the same ID differ.
bool FontAndFamilyBaseProxy::isEqual(const GItem& other) const
{
    if (other.kind() != kind())
        return false;
    return static_cast<const FontAndFamilyBaseProxy&>(other).coreAgentID() == coreAgentID();
}

// Goes through the getters, which lock on their own, so the caller must not hold this item's
// mItemLock.
void FontAndFamilyBaseProxy::CopyBaseInto(FontAndFamilyBaseProxy& copy) const
{
    copy.setCoreAgentID(coreAgentID());
    copy.setPostScriptName(postScriptName());
    copy.setFullName(fullName());
    copy.setMenuAKADisplayName(menuAKADisplayName());
    copy.setGlyphSeal(glyphSeal());
    copy.setLocation(location());
    copy.setType(type());
    copy.setFontType(fontType());
    copy.setVersion(version());
    copy.setWorkgroup(workgroup());
    copy.setClassificationID(classificationID());
    copy.setFoundryID(foundryID());
    copy.setStyleIDs(styleIDs());
    copy.setKeywordIDs(keywordIDs());
    copy.setLocationType(locationType());
    copy.setFamilyName(familyName());
    copy.setSystemFontKind(systemFontKind());
    // The qualified calls copy the stored flag. A virtual call to available() on a family could
    // recalculate its state in the middle of the copy.
    copy.FontAndFamilyBaseProxy::setAvailable(FontAndFamilyBaseProxy::available());
    copy.setDesignActivatable(designActivatable());
    copy.setServerAssignedUUID(serverAssignedUUID());
    copy.setCached(cached());
    copy.setNeedsRefresh(needsRefresh());
    // Copies of the dictionaries: they are mutable containers.
    copy.setAddedByValues(std::make_shared<GDictionary>(*addedByValues()));
    copy.setDateAddedValues(std::make_shared<GDictionary>(*dateAddedValues()));
    copy.setAddedBy(addedBy());
    copy.setDateAdded(dateAdded());
}

FontProxy::FontProxy(const std::weak_ptr<IItemSource>& source) : FontAndFamilyBaseProxy(kItem_FontProxy, source)
{
    // Unknown until the bridge fills it (0 would claim a Mac font).
    m_fontPlatformType = kPlatform_None;
}

// Updates a row under one lock; an absent value leaves the field as it was. The location goes
// through the Locked helper because setLocationType would lock the mutex a second time.
void FontProxy::setListRowValues(std::optional<TSInt32> activationMode, std::optional<bool> isFavorite,
                                 std::optional<TSInt32> locationType)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    if (activationMode)
        m_activationMode = *activationMode;
    if (isFavorite)
        m_isFavorite = *isFavorite;
    if (activationMode || isFavorite)
        NoteChanged();
    if (locationType)
        SetLocationTypeLocked(*locationType);
}

bool FontProxy::isOtherPlatformFont() const
{
    return GFontPlatform::IsOtherPlatformValue(fontPlatformType());
}

bool FontProxy::webPagesCanDraw() const
{
    return webPagesCanDrawType(fontType());
}

// Lists the drawable types explicitly, so a new font type is refused until it is added here.
bool FontProxy::webPagesCanDrawType(TSInt32 fontType)
{
    switch (fontType)
    {
        case kFontType_TrueType:
        case kFontType_OpenTypeTrueType:
        case kFontType_OpenTypePostscript:
        case kFontType_TrueTypeCollection:
            return true;
        default:
            return false;
    }
}

// Takes the first name that is not empty, in the order listed, under one lock. The result is empty
// only when the three names are.
std::string FontProxy::getBestDisplayName() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    for (const std::string* name : {&m_menuAKADisplayName, &m_postScriptName, &m_fullName})
        if (!name->empty())
            return *name;
    return std::string();
}

std::shared_ptr<FontProxy> FontProxy::copy() const
{
    auto copy = std::make_shared<FontProxy>(mSource);
    CopyBaseInto(*copy);
    copy->setFontPlatformType(fontPlatformType());
    copy->setActivationMode(activationMode());
    copy->setIsFavorite(isFavorite());
    copy->setCoveredCharacterSet(coveredCharacterSet());
    copy->setKinseekerRelevancy(kinseekerRelevancy());
    return copy;
}

FamilyProxy::FamilyProxy(const std::weak_ptr<IItemSource>& source) : FontAndFamilyBaseProxy(kItem_FamilyProxy, source)
{
}

std::string FamilyProxy::getBestDisplayName() const
{
    return familyName();
}

const char* FamilyProxy::imageForCell() const
{
    return "FontFamily";
}

const char* FamilyProxy::expandedImageForCell() const
{
    return "FontFamilyOpen";
}

// Stores its own copy of the UI state, so fontsInFamily can later tell which view the fonts belong
// to. An empty list still sets mHasFonts, which separates a loaded family without fonts from one
// that was never loaded.
void FamilyProxy::setFontsInFamily(const TFontProxyList& fonts, const GDictionary& uiState)
{
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        mFontsUIState = std::make_shared<const GDictionary>(uiState);
        mFonts = fonts;
        mHasFonts = true;
        NoteChanged();
    }
    // Must run after the block above has released mItemLock, because the setters used in the
    // calculation take it again.
    calculateFontDependentValues(&fonts);
}

// Copies the list under the lock and calculates after releasing it. Without loaded fonts it passes
// null, and the derived values stay as they are.
void FamilyProxy::recalculateState()
{
    std::optional<TFontProxyList> fonts;
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        if (mHasFonts)
            fonts = mFonts;
    }
    calculateFontDependentValues(fonts ? &*fonts : nullptr);
}

TFontProxyList FamilyProxy::fontsInFamily() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return mFonts;
}

bool FamilyProxy::hasFontsInFamily() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return mHasFonts;
}

std::shared_ptr<const GDictionary> FamilyProxy::cachedUIState() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    return mFontsUIState;
}

// Compares only the family view entry. If that entry is absent or not a dictionary on the given
// side, nothing matches and the caller treats the fonts as out of date.
bool FamilyProxy::uiStateMatches(const GDictionary& uiState) const
{
    const GDictValue* given = uiState.Get(FontList::kFamilyViewKey);
    if (given == nullptr || given->GetKind() != GDictValue::kKind_Dictionary)
        return false;
    const std::shared_ptr<const GDictionary> cached = cachedUIState();
    const GDictValue* stored = cached ? cached->Get(FontList::kFamilyViewKey) : nullptr;
    return stored != nullptr && UIStateValuesEqual(*given, *stored);
}

// Returns the stored fonts when the view matches and otherwise tries to load them for the new
// state. A null uiState never triggers a load.
TFontProxyList FamilyProxy::fontsInFamily(const GDictionary* uiState)
{
    if (uiState == nullptr)
        return fontsInFamily();
    if (hasFontsInFamily() && uiStateMatches(*uiState))
        return fontsInFamily();
    const std::shared_ptr<const GDictionary> cached = cachedUIState();
    // Loads only when no UI state is stored or the workgroup is unchanged. A request for another
    // workgroup gets the stored list until clearFontsInFamily drops the stored state.
    if (!cached || UIStateWorkgroupID(*uiState, FontList::kCurrentWorkgroupKey) ==
                       UIStateWorkgroupID(*cached, FontList::kCurrentWorkgroupKey))
    {
        if (const std::shared_ptr<IItemSource> itemSource = source())
        {
            TFontProxyList fonts;
            GCoreAgentError error;
            // The stored list is replaced only on success, so a failed request leaves the earlier
            // fonts and values in place.
            if (itemSource->fontsInFamily(*this, *uiState, fonts, &error))
                setFontsInFamily(fonts, *uiState);
        }
    }
    return fontsInFamily();
}

// A cached family marked unavailable is recalculated first, since its fonts may have been filled
// in meanwhile. The base calls are qualified because a plain available() would call this method
// again without end.
bool FamilyProxy::available() const
{
    if (FontAndFamilyBaseProxy::available() || !cached())
        return FontAndFamilyBaseProxy::available();
    const_cast<FamilyProxy*>(this)->recalculateState();
    return FontAndFamilyBaseProxy::available();
}

void FamilyProxy::proxyCacheControllerFlushingCacheClearingFonts(bool clear)
{
    setNeedsRefresh(true);
    // Besides hiding the family, this makes the next available() call recalculate it if it is
    // still cached.
    setAvailable(false);
    const std::shared_ptr<IItemSource> itemSource = source();
    // Fonts are kept while the source reports a bulk replication. A source that is gone counts as
    // not replicating, so the list is cleared.
    if (clear && !(itemSource && itemSource->bulkReplicationInProgress()))
        clearFontsInFamily();
}

// Drops the UI state together with the fonts, so the next fontsInFamily request may load for any
// workgroup. Derived values such as the version stay.
void FamilyProxy::clearFontsInFamily()
{
    std::lock_guard<std::mutex> guard(mItemLock);
    mFonts.clear();
    mFontsUIState.reset();
    mHasFonts = false;
    NoteChanged();
}

// Derives the family's values in locals and stores them at the end. If a font is not cached yet,
// it returns before changing anything, so half-loaded fonts never shape the result. Callers must
// not hold mItemLock.
void FamilyProxy::calculateFontDependentValues(const TFontProxyList* fonts)
{
    if (fonts == nullptr)
        return;
    for (const std::shared_ptr<FontProxy>& font : *fonts)
        if (!font->cached())
            return;

    const size_t n = fonts->size();
    bool available = true;
    bool someFavorite = false;
    bool someNotFavorite = false;
    TItemDate earliest;
    STextRule version;
    STextRule location;
    STextRule type;
    // The seal follows the text rule, but a difference leaves no seal instead of "--": none, 5, 5
    // gives 5, and 5, none gives none.
    std::optional<TUInt64> seal;
    bool sealSeen = false;
    bool sealMixed = false;
    std::optional<TSInt32> locationType;
    size_t other = 0, typekit = 0, inactive = 0, temporary = 0, permanent = 0, server = 0, system = 0, missing = 0;
    // Starts at the highest kind and falls to the lowest found in the loop; an empty family gets
    // 0.
    TSInt32 kind = n > 0 ? kSystemFontKind_Optional : 0;
    bool outsideSystem = false;

    for (const std::shared_ptr<FontProxy>& font : *fonts)
    {
        available = available && font->FontAndFamilyBaseProxy::available();
        (font->isFavorite() ? someFavorite : someNotFavorite) = true;
        const TItemDate added = font->dateAdded();
        // Fonts without a date are skipped, so the family takes the earliest known one.
        if (added && (!earliest || *added < *earliest))
            earliest = added;
        version.Add(font->version());
        location.Add(font->location());
        type.Add(font->type());
        const std::optional<TUInt64> fontSeal = font->glyphSeal();
        if (!sealMixed)
        {
            if (!sealSeen)
            {
                if (fontSeal)
                {
                    seal = fontSeal;
                    sealSeen = true;
                }
            }
            else if (fontSeal != seal)
            {
                seal.reset();
                sealMixed = true;
            }
        }
        const TSInt32 fontLocation = font->locationType();
        // The first font sets the type and a different one turns it to 0, which then sticks: 4, 5,
        // 4 ends as 0.
        if (!locationType)
            locationType = fontLocation;
        else if (*locationType != 0 && *locationType != fontLocation)
            locationType = 0;

        TSInt32 mode = font->activationMode();
        // Fonts from another platform and Typekit fonts are counted apart, whatever their mode.
        // Clearing the local mode also keeps them from passing as active system fonts in the kind
        // test below.
        if (font->isOtherPlatformFont())
        {
            ++other;
            mode = 0;
        }
        else if (fontLocation == kLocationType_Typekit)
        {
            ++typekit;
            mode = 0;
        }
        else
            switch (mode)
            {
                case 0:
                case 8:
                    ++inactive;
                    break;
                case 3:
                    ++temporary;
                    break;
                case 4:
                    ++permanent;
                    break;
                case 5:
                    ++server;
                    break;
                case 6:
                    ++system;
                    break;
                case 7:
                    ++missing;
                    break;
                // Other modes, such as 1 and 2, enter no count. One such font keeps the counts
                // below n, so the family ends as mixed.
                default:
                    break;
            }

        TSInt32 fontKind = font->systemFontKind();
        // Kinds 1 and 2 hold only while the font is active as a system font (mode 6). A font of
        // kind 1 in mode 0 counts as 3.
        if ((fontKind == kSystemFontKind_Required || fontKind == kSystemFontKind_AlsoRequired) && mode != 6)
            fontKind = kSystemFontKind_Optional;
        if (fontKind < kind)
            kind = fontKind;
        if (!font->isInSystemFontLocation())
            outsideSystem = true;
    }
    // A single font outside locations 4 to 8 takes the system kind away from the whole family.
    if (outsideSystem)
        kind = 0;

    // Gives 1 when the fonts are all favorites, -1 when only some are, and 0 when none is or the
    // family is empty.
    const TSInt64 favorite = someFavorite && someNotFavorite ? -1 : (someFavorite ? 1 : 0);
    // Stays 4, mixed, unless one count covers the whole family. Of three fonts, two permanent and
    // one system still give 4, since those counts are not added together.
    TSInt32 state = 4;
    // Must be tested first: in an empty family the counts equal n as 0 == 0, and the next test
    // would report state 2.
    if (n == 0)
        state = 0;
    else if (permanent == n || system == n)
        state = 2;
    else if (server == n)
        state = 5;
    else if (temporary == n)
        state = 3;
    else if (other == n)
        state = -101;
    else if (typekit == n)
        state = 6;
    else if (inactive == n)
        state = 0;
    else if (missing == n)
        state = 1;
    else if (other + missing == n)
        state = -10001;

    setFavoriteState(favorite);
    setSystemFontKind(kind);
    setFamilyActivationState(state);
    setAvailable(available);
    setDateAdded(earliest);
    setVersion(version.value.value_or(std::string()));
    setLocation(location.value.value_or(std::string()));
    setLocationType(locationType.value_or(0));
    setGlyphSeal(seal);
    setType(type.value.value_or(std::string()));
}

std::shared_ptr<FamilyProxy> FamilyProxy::copy() const
{
    auto copy = std::make_shared<FamilyProxy>(mSource);
    CopyBaseInto(*copy);
    copy->setFamilyGroupName(familyGroupName());
    copy->setFamilyActivationState(familyActivationState());
    copy->setFavoriteState(favoriteState());
    // Locked only now, because the getters above take the same mutex; the lock covers the three
    // members read directly below.
    std::lock_guard<std::mutex> guard(mItemLock);
    // The fonts and their state are shared with the original.
    copy->mFonts = mFonts;
    copy->mFontsUIState = mFontsUIState;
    copy->mHasFonts = mHasFonts;
    return copy;
}
