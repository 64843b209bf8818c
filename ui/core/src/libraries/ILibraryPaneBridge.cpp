/*
 * Passes the library pane's requests to the CoreAgentController behind mBridge, in two ways.
 * Requests that change something become lambdas or objects given to the controller, and the method
 * returns at once, so a true result means "handed over" and not "done". Questions such as
 * permissions, set lookups and smart set details are direct calls whose answer and error go
 * straight back to the caller. The lambdas hold the bare controller pointer and not this bridge,
 * so the controller has to outlive a command that has not run yet.
 */
#include "ILibraryPaneBridge.h"

#include "GLocalizedStrings.h"
#include "ILibraryCommandsBridge.h"

// The renames, the refresh and the editing commands are handed on
// (handOnCommand): a stopped or busy agent holds no window. What they need
// is read here, on the main thread; a refusal is shown once the agent gave
// it, and an editing command the agent left unanswered is named in an alert.
void CoreAgentLibraryPaneBridge::renameLibrary(const std::shared_ptr<WorkgroupProxy>& library)
{
    if (!library)
        return;
    CoreAgentController* controller = mBridge.get();
    // The ID and the name are read into the lambda now, so a later change to the proxy does not
    // alter the request.
    controller->handOnCommand([controller, workgroupID = library->workgroupID(), name = library->name()](
                                  TError* failure) { return controller->renameLibrary(workgroupID, name, failure); },
                              true, GLocalizedStrings::Get("CommandRenameLibrary"));
}

void CoreAgentLibraryPaneBridge::renameSet(const std::shared_ptr<SetProxy>& set)
{
    if (!set)
        return;
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller, setID = set->coreAgentID(), name = set->name()](TError* failure)
                              { return controller->renameSet(setID, name, failure); },
                              true, GLocalizedStrings::Get("CommandRenameSet"));
}

void CoreAgentLibraryPaneBridge::renameSmartSet(SmartSetProxy& smartSet)
{
    // The smart set comes by reference and may be gone when the command runs, so the lambda must
    // not capture it; it takes just the ID and the name.
    CoreAgentController* controller = mBridge.get();
    controller->handOnCommand([controller, smartSetID = smartSet.coreAgentID(), name = smartSet.name()](TError* failure)
                              { return controller->renameSmartSet(smartSetID, name, failure); },
                              true, GLocalizedStrings::Get("CommandRenameSmartSet"));
}

bool CoreAgentLibraryPaneBridge::addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 type, TError*)
{
    if (!library)
        return false;
    // The pane opens the new library for its name once it is listed.
    CoreAgentController* controller = mBridge.get();
    // Unlike the renames, this keeps the shared pointer: the proxy stays alive until the command
    // has run, and the controller works on that same object.
    controller->handOnCommand([controller, library, type](TError* failure)
                              { return controller->addANewLibrary(library, type, failure); },
                              true, GLocalizedStrings::Get("CommandNewLibrary"));
    // A later refusal goes to the lambda's failure; the unnamed error parameter is not written.
    return true;
}

bool CoreAgentLibraryPaneBridge::deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError*)
{
    if (!library)
        return false;
    CoreAgentController* controller = mBridge.get();
    // The captured pointer keeps the proxy alive even if the pane drops it from its list before
    // the command runs.
    controller->handOnCommand([controller, library](TError* failure)
                              { return controller->deleteLibrary(library, failure); },
                              true, GLocalizedStrings::Get("CommandDeleteLibrary"));
    return true;
}

bool CoreAgentLibraryPaneBridge::addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                                                       const std::vector<TUInt32>& fontIDs,
                                                       std::function<void()> finished, TError*)
{
    // On this early return finished is not called, so a caller must not wait for it after a false
    // result.
    if (!set)
        return false;
    CoreAgentController::FSetCallback callback;
    // An empty finished must not be wrapped: calling it later would throw std::bad_function_call.
    // The callback then stays empty.
    if (finished)
        callback = [finished](const std::shared_ptr<SetProxy>&) { finished(); };
    mBridge->handOnNewSet(set, workgroupID, fontIDs, callback);
    return true;
}

void CoreAgentLibraryPaneBridge::addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID)
{
    CoreAgentController* controller = mBridge.get();
    // The controller shows its own refusal.
    controller->handOnCommand(
        [controller, set, workgroupID](TError*)
        {
            // The result is fixed to true and the error ignored, so handOnCommand gets no second
            // refusal to show.
            controller->addAppSet(set, workgroupID);
            return true;
        },
        true, GLocalizedStrings::Get("CommandNewSet"));
}

bool CoreAgentLibraryPaneBridge::deleteSets(const TSets& sets, TError*)
{
    CoreAgentController* controller = mBridge.get();
    // The list is copied into the lambda, so the caller may change its own list afterwards.
    controller->handOnCommand([controller, sets](TError* failure) { return controller->deleteSets(sets, failure); },
                              true, GLocalizedStrings::Get("CommandDeleteSets"));
    return true;
}

bool CoreAgentLibraryPaneBridge::deepDeleteFontsAndSetsInSets(const TSets& sets, TUInt32 workgroupID, TError*)
{
    CoreAgentController* controller = mBridge.get();
    // This shares its command name with deleteSets, so an alert about an unanswered command reads
    // the same for both.
    controller->handOnCommand([controller, sets, workgroupID](TError* failure)
                              { return controller->deepDeleteFontsAndSetsInSets(sets, workgroupID, failure); },
                              true, GLocalizedStrings::Get("CommandDeleteSets"));
    return true;
}

bool CoreAgentLibraryPaneBridge::addFontIdsToSet(const std::vector<TUInt32>& fontIDs,
                                                 const std::shared_ptr<SetProxy>& set, TError* error)
{
    // A short-lived commands bridge over the same controller does the work, and here the caller's
    // error is passed along.
    return CoreAgentLibraryCommandsBridge(mBridge).addFontIdsToSet(fontIDs, set, error);
}

std::shared_ptr<SetProxy> CoreAgentLibraryPaneBridge::getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID,
                                                                                 TError* error)
{
    return mBridge->getSetProxyWithCoreAgentID(setID, workgroupID, error);
}

bool CoreAgentLibraryPaneBridge::fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy& library, TError* error)
{
    // The local error makes the result right even when the caller passes null. The caller's error
    // is written on failure alone, so after a success it keeps what it held.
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
                              { return controller->refreshActivatedFontsWithError(failure); },
                              true, GLocalizedStrings::Get("CommandRefreshActiveFonts"));
    return true;
}

std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> CoreAgentLibraryPaneBridge::getListOfSmartSetsWithError(
    TError* error)
{
    return mBridge->getListOfSmartSetsWithError(error);
}

bool CoreAgentLibraryPaneBridge::addANewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32 workgroupID,
                                                 std::function<void()> added, TError*)
{
    if (!smartSet)
        return false;
    // The controller takes over the added callback; with a null smart set it is dropped without
    // being called.
    mBridge->handOnNewSmartSet(smartSet, workgroupID, std::move(added));
    return true;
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

std::optional<bool> CoreAgentLibraryPaneBridge::workgroupCanCollectForOutput(const WorkgroupProxy* library)
{
    // The answer has three states: an empty optional means not known yet, which
    // LibraryDropController treats as allowed.
    return mBridge->workgroupCanCollectForOutput(library);
}
