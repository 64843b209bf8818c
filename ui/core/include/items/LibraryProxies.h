#pragma once

// The library, set and smart-set items of the library and smart-set panes.
// A set item owns its child sets (in the order added; a child knows its
// parent only by parentSetID); a library item owns its top-level static,
// smart and application sets. Copies share those arrays with the item they
// were made from: a child added to one is seen by both.
//
// Threads: the set refresh builds new set items off the main thread and
// hands them over whole; from then on only the main thread changes them.
// The fields sit behind the item's lock all the same (GItem).
//
// Pictures are resource names ("" for none), loaded by the toolkit half; an
// application set's picture is its desktop file's theme icon.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GDictionary.h"
#include "GItem.h"
#include "GTypes.h"

class IItemSource;
class SetProxy;

typedef std::shared_ptr<std::vector<std::shared_ptr<SetProxy>>> TSetArray;

// The names' order of the lists: case-insensitive in the current locale
// (< 0, 0, > 0). Any thread.
int LocalizedCaseInsensitiveCompare(const std::string& left, const std::string& right);

class SetProxy : public GItem
{
    FM_ITEM_FIELD(std::string, name, setName)
    FM_ITEM_FIELD(TSInt64, fontCount, setFontCount)
    FM_ITEM_FIELD(std::optional<TSInt32>, activationState, setActivationState)
    FM_ITEM_FIELD(TUInt32, coreAgentID, setCoreAgentID)
    FM_ITEM_FIELD(TUInt32, parentWorkgroupID, setParentWorkgroupID)
    FM_ITEM_FIELD(bool, serverPermActiveFlag, setServerPermActiveFlag)
    FM_ITEM_FIELD(bool, loadedFromDatabase, setLoadedFromDatabase)
    FM_ITEM_FIELD(TSInt32, setType, setSetType)
    FM_ITEM_FIELD(std::string, appIdentifier, setAppIdentifier)
    FM_ITEM_FIELD(std::string, createdBy, setCreatedBy)
    FM_ITEM_FIELD(std::string, modifiedBy, setModifiedBy)
    FM_ITEM_FIELD(TUInt64, createdDate, setCreatedDate)
    FM_ITEM_FIELD(TUInt64, modifiedDate, setModifiedDate)
    FM_ITEM_FIELD(TUInt32, parentSetID, setParentSetID)
    FM_ITEM_FIELD(TSInt64, permActive, setPermActive)
    FM_ITEM_FIELD(TSInt64, tempActive, setTempActive)

public:
    // Named by "NewSetName", not from the database, no children.
    SetProxy() : SetProxy(kItem_SetProxy) {}

    bool isAppSet() const { return !appIdentifier().empty(); }
    void addChildSet(const std::shared_ptr<SetProxy>& child);
    std::vector<std::shared_ptr<SetProxy>> childSets() const;
    std::vector<std::shared_ptr<SetProxy>> children() const { return childSets(); }
    bool isExandable() const;
    TSInt64 maxDepth() const;
    TSInt64 countOfThisSetAndDecendentSets() const;
    // Adds the counts of this set and its descendants; nothing when any
    // pointer is null.
    void addToCountsFonts(TSInt64* fonts, TSInt64* permFonts, TSInt64* tempFonts) const;
    // Over the set tree: 2 all permanently active, else 3 all temporarily
    // active, else 4 when any is active, else 0.
    void calculateSetActivationState();

    // The desktop file of the application (its desktop-file id in the XDG
    // applications folders), or none; its file name. A name there that holds
    // no readable entry (a FIFO, a file past an entry's bound) is passed over.
    std::optional<std::string> appIdentifierPath() const;
    std::string appName() const;
    virtual std::string imageForCell() const;
    std::string description() const;

    // Same exact class and id.
    bool isEqual(const SetProxy& other) const;
    size_t hash() const { return coreAgentID(); }
    virtual std::shared_ptr<SetProxy> copy() const;

    // Inserts in localized case-insensitive name order, after equal names;
    // nothing when an item of the id is already there.
    static void addSetProxyToSortedArray(const std::shared_ptr<SetProxy>& set,
                                         std::vector<std::shared_ptr<SetProxy>>& sorted);

protected:
    explicit SetProxy(EItemKind kind);
    void CopyInto(SetProxy& copy) const;

private:
    TSetArray mChildren;
};

class SmartSetProxy : public SetProxy
{
    FM_ITEM_FIELD(std::vector<GDictionaryPtr>, smartSetCriteriaArray, setSmartSetCriteriaArray)
    FM_ITEM_FIELD(bool, matchesAllConditions, setMatchesAllConditions)
    FM_ITEM_FIELD(bool, isLocked, setIsLocked)

public:
    // Named by "UntitledSmartSearch", no conditions.
    SmartSetProxy();
    std::string imageForCell() const override { return "SetPaneSetSmart"; }
    // Names case-insensitively with numbers in digit runs, then ids: < 0, 0, > 0.
    int compare(const SmartSetProxy& other) const;
    std::shared_ptr<SetProxy> copy() const override;
};

class WorkgroupProxy : public GItem
{
    FM_ITEM_FIELD(std::string, name, setName)
    FM_ITEM_FIELD(TUInt32, workgroupID, setWorkgroupID)
    FM_ITEM_FIELD(std::string, serverAssignedUUID, setServerAssignedUUID)
    FM_ITEM_FIELD(TSInt32, workgroupType, setWorkgroupType)
    FM_ITEM_FIELD(TSInt64, fontCount, setFontCount)
    FM_ITEM_FIELD(std::string, createdBy, setCreatedBy)
    FM_ITEM_FIELD(std::string, modifiedBy, setModifiedBy)
    FM_ITEM_FIELD(TUInt64, createdDate, setCreatedDate)
    FM_ITEM_FIELD(TUInt64, modifiedDate, setModifiedDate)

public:
    static const char* const kDeferredReleaseNotification;  // "Notification_WorkgroupTableDeferredRelease"

    WorkgroupProxy();
    TUInt32 coreAgentID() const { return workgroupID(); }

    std::vector<std::shared_ptr<SetProxy>> staticSetsInWorkgroup() const;
    std::vector<std::shared_ptr<SetProxy>> smartSetsInWorkgroup() const;
    std::vector<std::shared_ptr<SetProxy>> appSetsInWorkgroup() const;
    // Each stores the new array, then posts the deferred release of the
    // array it replaced (no object when there was none).
    void setStaticSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets);
    void setSmartSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets);
    void setAppSetsInWorkgroup(const std::vector<std::shared_ptr<SetProxy>>& sets);
    static void postDeferredReleaseOfObject(const TSetArray& array);

    bool isExandable() const;
    TSInt32 workgroupTypeSortOrder() const;
    // Sort rank, then name (case-insensitive, numeric), then id: < 0, 0, > 0.
    int compare(const WorkgroupProxy& other) const;
    bool isEqual(const WorkgroupProxy& other) const { return workgroupID() == other.workgroupID(); }
    size_t hash() const { return workgroupID(); }
    // The type's picture; cloud and team libraries follow the online state
    // of the installed source.
    std::string imageForCell() const;
    std::string description() const;
    std::shared_ptr<WorkgroupProxy> copy() const;

    // The bridge whose online state the pictures show (held weakly).
    static void setOnlineStateSource(const std::weak_ptr<IItemSource>& source);

private:
    void ReplaceSets(TSetArray WorkgroupProxy::*member, const std::vector<std::shared_ptr<SetProxy>>& sets);

    TSetArray mStaticSets;
    TSetArray mSmartSets;
    TSetArray mAppSets;
};
