#include "ILibraryPaneBridge.h"

// The renames and the refresh are handed on (handOnCommand): a stopped or
// busy agent holds no window. The names are read here, on the main thread;
// a refusal is shown once the agent gave it.
void CoreAgentLibraryPaneBridge::renameLibrary(const std::shared_ptr<WorkgroupProxy>& library)
{
    if (!library)
        return;
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller, workgroupID = library->workgroupID(), name = library->name()](
                                  TError* failure) { return controller->renameLibrary(workgroupID, name, failure); });
}

void CoreAgentLibraryPaneBridge::renameSet(const std::shared_ptr<SetProxy>& set)
{
    if (!set)
        return;
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller, setID = set->coreAgentID(), name = set->name()](TError* failure)
                              { return controller->renameSet(setID, name, failure); });
}

void CoreAgentLibraryPaneBridge::renameSmartSet(SmartSetProxy& smartSet)
{
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller, smartSetID = smartSet.coreAgentID(), name = smartSet.name()](
                                  TError* failure) { return controller->renameSmartSet(smartSetID, name, failure); });
}

bool CoreAgentLibraryPaneBridge::addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 type,
                                                TError* error)
{
    return mBridge->addANewLibrary(library, type, error);
}

bool CoreAgentLibraryPaneBridge::deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error)
{
    return mBridge->deleteLibrary(library, error);
}

bool CoreAgentLibraryPaneBridge::addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                                                       const std::vector<TUInt32>& fontIDs,
                                                       std::function<void()> finished, TError* error)
{
    CoreAgentController::FSetCallback callback;
    if (finished)
        callback = [finished](const std::shared_ptr<SetProxy>&) { finished(); };
    return mBridge->addAStaticTopLevelSet(set, workgroupID, fontIDs, callback, error);
}

void CoreAgentLibraryPaneBridge::addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID)
{
    mBridge->addAppSet(set, workgroupID);
}

bool CoreAgentLibraryPaneBridge::deleteSets(const TSets& sets, TError* error)
{
    return mBridge->deleteSets(sets, error);
}

bool CoreAgentLibraryPaneBridge::deepDeleteFontsAndSetsInSets(const TSets& sets, TUInt32 workgroupID, TError* error)
{
    return mBridge->deepDeleteFontsAndSetsInSets(sets, workgroupID, error);
}

std::shared_ptr<SetProxy> CoreAgentLibraryPaneBridge::getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID,
                                                                                 TError* error)
{
    return mBridge->getSetProxyWithCoreAgentID(setID, workgroupID, error);
}

bool CoreAgentLibraryPaneBridge::fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy& library, TError* error)
{
    TError failure;
    mBridge->fillInWorkgroupInformationForWorkgroupProxy(&library, &failure);
    if (failure && error)
        *error = failure;
    return !failure;
}

bool CoreAgentLibraryPaneBridge::refreshActivatedFontsWithError(TError* error)
{
    (void)error;
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller](TError* failure)
                              { return controller->refreshActivatedFontsWithError(failure); });
    return true;
}

std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> CoreAgentLibraryPaneBridge::getListOfSmartSetsWithError(
    TError* error)
{
    return mBridge->getListOfSmartSetsWithError(error);
}

bool CoreAgentLibraryPaneBridge::addANewSmartSet(SmartSetProxy& smartSet, TUInt32 workgroupID, TError* error)
{
    return mBridge->addANewSmartSet(smartSet, workgroupID, error);
}

bool CoreAgentLibraryPaneBridge::loadSmartSetDetails(SmartSetProxy& smartSet, TError* error)
{
    return mBridge->loadSmartSetDetails(smartSet, error);
}

GDictionaryPtr CoreAgentLibraryPaneBridge::getUserGlobalPermissionsWithError(TError* error)
{
    return mBridge->getUserGlobalPermissionsWithError(error);
}

bool CoreAgentLibraryPaneBridge::getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID,
                                                                  TError* error)
{
    return mBridge->getUserWorkgroupPermissionForKey(key, workgroupID, error);
}

bool CoreAgentLibraryPaneBridge::workgroupIsReadOnly(const WorkgroupProxy* library)
{
    return mBridge->workgroupIsReadOnly(library);
}

bool CoreAgentLibraryPaneBridge::workgroupCanCollectForOutput(const WorkgroupProxy* library)
{
    return mBridge->workgroupCanCollectForOutput(library);
}
