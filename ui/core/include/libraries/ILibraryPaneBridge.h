#pragma once

// ILibraryPaneBridge: the agent bridge as the library and smart-set panes
// and the permission checks use it. CoreAgentLibraryPaneBridge forwards each
// call to the window's CoreAgentController; tests record the calls instead.
// Errors come back in the out-parameter only on failure. Main thread. The
// real bridge hands the renames, the refresh, New Set and New Smart Set,
// the deletions of sets and libraries and the adds of faces to a set on to
// the agent-writes queue (CoreAgentController::handOnCommand), answering
// YES at once; their refusal is shown when the agent gives it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "GDictionary.h"
#include "GTypes.h"
#include "LibraryProxies.h"

class ILibraryPaneBridge
{
public:
    typedef CoreAgentController::TError TError;
    typedef std::vector<std::shared_ptr<SetProxy>> TSets;

    virtual ~ILibraryPaneBridge() = default;

    // The sender of the bridge's notifications (the panes observe only it).
    virtual const void* notificationSender() const = 0;
    virtual bool isTressoryOnline() const = 0;
    // A replication progress notification that reports the end.
    virtual bool isReplicationFinished(const GDictionaryPtr& userInfo) = 0;

    // Store the item's name as it is now. Handed on: the bridge shows a
    // refusal itself, and afterHandedOnCommands follows the store.
    virtual void renameLibrary(const std::shared_ptr<WorkgroupProxy>& library) = 0;
    virtual void renameSet(const std::shared_ptr<SetProxy>& set) = 0;
    virtual void renameSmartSet(SmartSetProxy& smartSet) = 0;
    virtual bool addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 type, TError* error) = 0;
    virtual bool deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error) = 0;
    virtual bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                                       const std::vector<TUInt32>& fontIDs, std::function<void()> finished,
                                       TError* error) = 0;
    virtual void addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID) = 0;
    virtual bool deleteSets(const TSets& sets, TError* error) = 0;
    virtual bool deepDeleteFontsAndSetsInSets(const TSets& sets, TUInt32 workgroupID, TError* error) = 0;
    virtual std::shared_ptr<SetProxy> getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID, TError* error) = 0;
    virtual bool fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy& library, TError* error) = 0;
    virtual bool refreshActivatedFontsWithError(TError* error) = 0;
    // Runs then on the main thread once the commands handed on before it
    // have run; at once where nothing is handed on.
    virtual void afterHandedOnCommands(std::function<void()> then) { then(); }
    // Of the ids, those not active.
    virtual std::vector<TUInt32> getFontIDsNotActivated(const std::vector<TUInt32>& fontIDs, TError* error) = 0;
    virtual bool activateFontIDs(const std::vector<TUInt32>& fontIDs, TSInt32 mode, bool overrideSystem,
                                 bool overrideConflict, TError* error) = 0;
    virtual void startFillingInOfFontProxies() = 0;
    // Catalogued fonts into a set; an empty list answers NO with no error.
    virtual bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                                 TError* error) = 0;
    // Files and folders as one agent task; a refused add is shown by the bridge.
    virtual void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                              TSInt32 location, bool addCorrupt, bool createTopLevelSets) = 0;
    // Reads the library's static and application sets into the item.
    virtual bool updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy& library, TError* error) = 0;

    virtual std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> getListOfSmartSetsWithError(TError* error) = 0;
    // added runs on the main thread once the set is made, its id in the item.
    virtual bool addANewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32 workgroupID,
                                 std::function<void()> added, TError* error) = 0;
    virtual bool loadSmartSetDetails(SmartSetProxy& smartSet, TError* error) = 0;

    // Permissions; a failed read counts as not granted.
    virtual GDictionaryPtr getUserGlobalPermissionsWithError(TError* error) = 0;
    virtual bool getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID, TError* error) = 0;
    virtual bool workgroupIsReadOnly(const WorkgroupProxy* library) = 0;
    // nullopt while not known.
    virtual std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy* library) = 0;
};

class CoreAgentLibraryPaneBridge : public ILibraryPaneBridge
{
public:
    explicit CoreAgentLibraryPaneBridge(const std::shared_ptr<CoreAgentController>& bridge) : mBridge(bridge) {}

    const void* notificationSender() const override { return mBridge.get(); }
    bool isTressoryOnline() const override { return mBridge->isTressoryOnline(); }
    bool isReplicationFinished(const GDictionaryPtr& userInfo) override
    {
        return mBridge->isReplicationFinished(userInfo);
    }
    void renameLibrary(const std::shared_ptr<WorkgroupProxy>& library) override;
    void renameSet(const std::shared_ptr<SetProxy>& set) override;
    void renameSmartSet(SmartSetProxy& smartSet) override;
    bool addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 type, TError* error) override;
    bool deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error) override;
    bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                               const std::vector<TUInt32>& fontIDs, std::function<void()> finished,
                               TError* error) override;
    void addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID) override;
    bool deleteSets(const TSets& sets, TError* error) override;
    bool deepDeleteFontsAndSetsInSets(const TSets& sets, TUInt32 workgroupID, TError* error) override;
    std::shared_ptr<SetProxy> getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID, TError* error) override;
    bool fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy& library, TError* error) override;
    bool refreshActivatedFontsWithError(TError* error) override;
    void afterHandedOnCommands(std::function<void()> then) override { mBridge->afterHandedOnCommands(std::move(then)); }
    std::vector<TUInt32> getFontIDsNotActivated(const std::vector<TUInt32>& fontIDs, TError* error) override
    {
        return mBridge->getFontIDsNotActivated(fontIDs, error);
    }
    bool activateFontIDs(const std::vector<TUInt32>& fontIDs, TSInt32 mode, bool overrideSystem, bool overrideConflict,
                         TError*) override
    {
        mBridge->handOnActivationOfFonts(fontIDs, mode, overrideSystem, overrideConflict);
        return true;
    }
    void startFillingInOfFontProxies() override { mBridge->startFillingInOfFontProxies(); }
    bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                         TError* error) override;
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location, bool addCorrupt, bool createTopLevelSets) override
    {
        mBridge->addFontFiles(paths, workgroupID, setID, location, addCorrupt, createTopLevelSets);
    }
    bool updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy& library, TError* error) override
    {
        return mBridge->updateStaticSetsAppSetsInWorkgroup(library, error);
    }
    std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> getListOfSmartSetsWithError(TError* error) override;
    bool addANewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32 workgroupID,
                         std::function<void()> added, TError* error) override;
    bool loadSmartSetDetails(SmartSetProxy& smartSet, TError* error) override;
    GDictionaryPtr getUserGlobalPermissionsWithError(TError* error) override;
    bool getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID, TError* error) override;
    bool workgroupIsReadOnly(const WorkgroupProxy* library) override;
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy* library) override;

private:
    std::shared_ptr<CoreAgentController> mBridge;
};
