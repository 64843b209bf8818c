#include "FontProxies.h"

FontAndFamilyBaseProxy::FontAndFamilyBaseProxy(EItemKind kind, const std::weak_ptr<IItemSource>& source)
    : GItem(kind), mSource(source)
{
    m_addedBy = GDictionary::Make();
    m_dateAdded = GDictionary::Make();
}

void FontAndFamilyBaseProxy::coreAgentControllerChangingToCached()
{
    std::lock_guard<std::mutex> guard(mItemLock);
    m_needsRefresh = false;
    m_cached = true;
}

void FontAndFamilyBaseProxy::proxyCacheControllerSetToNotCached()
{
    setCached(false);
}

void FontAndFamilyBaseProxy::cacheDataFromCoreAgent()
{
    if (const std::shared_ptr<IItemSource> itemSource = source())
    {
        GCoreAgentError error;
        (void)itemSource->fillInProxy(*this, &error);
    }
}

FontProxy::FontProxy(const std::weak_ptr<IItemSource>& source) : FontAndFamilyBaseProxy(kItem_FontProxy, source) {}

std::string FontProxy::getBestDisplayName() const
{
    std::lock_guard<std::mutex> guard(mItemLock);
    for (const std::string* name : {&m_menuAKADisplayName, &m_postScriptName, &m_fullName})
        if (!name->empty())
            return *name;
    return std::string();
}

FamilyProxy::FamilyProxy(const std::weak_ptr<IItemSource>& source) : FontAndFamilyBaseProxy(kItem_FamilyProxy, source)
{
}

std::vector<std::shared_ptr<FontProxy>> FamilyProxy::fontsInFamily(const GDictionary& uiState) const
{
    {
        std::lock_guard<std::mutex> guard(mItemLock);
        if (mHasFonts && mFontsUIState == uiState)
            return mFonts;
    }
    if (const std::shared_ptr<IItemSource> itemSource = source())
        return itemSource->fontsInFamily(*this, uiState);
    return {};
}

void FamilyProxy::setFontsInFamily(const std::vector<std::shared_ptr<FontProxy>>& fonts, const GDictionary& uiState)
{
    std::lock_guard<std::mutex> guard(mItemLock);
    mFonts = fonts;
    mFontsUIState = uiState;
    mHasFonts = true;
}

void FamilyProxy::clearFontsInFamily()
{
    std::lock_guard<std::mutex> guard(mItemLock);
    mFonts.clear();
    mHasFonts = false;
}
