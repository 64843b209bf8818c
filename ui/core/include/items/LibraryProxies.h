#pragma once

// The library, set and smart-set items of the library pane.

#include <memory>
#include <string>
#include <vector>

#include "GDictionary.h"
#include "GItem.h"
#include "GTypes.h"

class SetProxy;

class WorkgroupProxy : public GItem
{
    FM_ITEM_FIELD(std::string, name, setName)
    FM_ITEM_FIELD(TUInt32, workgroupID, setWorkgroupID)
    FM_ITEM_FIELD(std::string, serverAssignedUUID, setServerAssignedUUID)
    FM_ITEM_FIELD(TSInt32, workgroupType, setWorkgroupType)
    FM_ITEM_FIELD(std::string, createdBy, setCreatedBy)
    FM_ITEM_FIELD(std::string, modifiedBy, setModifiedBy)
    FM_ITEM_FIELD(TUInt64, createdDate, setCreatedDate)
    FM_ITEM_FIELD(TUInt64, modifiedDate, setModifiedDate)
    FM_ITEM_FIELD(TUInt32, fontCount, setFontCount)
    FM_ITEM_FIELD(std::vector<std::shared_ptr<SetProxy>>, staticSetsInWorkgroup, setStaticSetsInWorkgroup)
    FM_ITEM_FIELD(std::vector<std::shared_ptr<SetProxy>>, appSetsInWorkgroup, setAppSetsInWorkgroup)

public:
    WorkgroupProxy() : GItem(kItem_WorkgroupProxy) {}
    TUInt32 coreAgentID() const { return workgroupID(); }
};

class SetProxy : public GItem
{
    FM_ITEM_FIELD(std::string, name, setName)
    FM_ITEM_FIELD(TUInt32, coreAgentID, setCoreAgentID)
    FM_ITEM_FIELD(TUInt32, parentWorkgroupID, setParentWorkgroupID)
    FM_ITEM_FIELD(bool, loadedFromDatabase, setLoadedFromDatabase)
    FM_ITEM_FIELD(TSInt32, setType, setSetType)
    FM_ITEM_FIELD(std::string, createdBy, setCreatedBy)
    FM_ITEM_FIELD(TUInt64, createdDate, setCreatedDate)
    FM_ITEM_FIELD(TUInt32, fontCount, setFontCount)
    FM_ITEM_FIELD(TUInt32, parentSetID, setParentSetID)
    FM_ITEM_FIELD(bool, serverPermActiveFlag, setServerPermActiveFlag)
    FM_ITEM_FIELD(TUInt32, permActive, setPermActive)
    FM_ITEM_FIELD(TUInt32, tempActive, setTempActive)
    FM_ITEM_FIELD(std::string, appIdentifier, setAppIdentifier)
    FM_ITEM_FIELD(TUInt32, activationState, setActivationState)

public:
    SetProxy() : SetProxy(kItem_SetProxy) {}

    bool isAppSet() const { return !appIdentifier().empty(); }
    void addChildSet(const std::shared_ptr<SetProxy>& child);
    std::vector<std::shared_ptr<SetProxy>> childSets() const;
    // From the font, permanently and temporarily active counts of the set
    // and its children: 2 all permanently active, 3 all temporarily active,
    // 0 none active, else 4.
    void calculateSetActivationState();

protected:
    explicit SetProxy(EItemKind kind) : GItem(kind) {}

private:
    void SumCounts(TUInt64& fonts, TUInt64& permanent, TUInt64& temporary) const;

    std::vector<std::shared_ptr<SetProxy>> mChildren;
};

class SmartSetProxy : public SetProxy
{
    FM_ITEM_FIELD(bool, isLocked, setIsLocked)
    FM_ITEM_FIELD(bool, matchesAllConditions, setMatchesAllConditions)
    FM_ITEM_FIELD(std::vector<GDictionaryPtr>, smartSetCriteriaArray, setSmartSetCriteriaArray)

public:
    SmartSetProxy() : SetProxy(kItem_SmartSetProxy) {}
};
