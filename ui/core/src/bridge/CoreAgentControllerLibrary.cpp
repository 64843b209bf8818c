// The library and set editing commands of CoreAgentController: each turns
// its items into id lists, makes its few checks and makes one facade call
// under the agent-not-running rule. A task command queues its operation
// only once the agent has accepted the task.

#include "CoreAgentController.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "CorruptFontsCheckOperation.h"
#include "AddFontsToSetsOperation.h"
#include "FontProxies.h"
#include "GFontManagerFacade.h"
#include "GFontQuery.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "IMainWindowContext.h"
#include "ItemIDLists.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "OrchidraFacadeWrapper.h"
#include "RemoveFontsFromSetsOperation.h"

namespace
{
typedef std::vector<TUInt32> TIds;
typedef std::vector<std::shared_ptr<SetProxy>> TSets;

// Keeps the order and any duplicates but drops null items, so the result can be shorter than the
// input and must not be matched to it by index.
template <typename TItem>
TIds IdsOf(const std::vector<std::shared_ptr<TItem>>& items)
{
    TIds ids;
    ids.reserve(items.size());
    for (const std::shared_ptr<TItem>& item : items)
        if (item)
            ids.push_back(item->coreAgentID());
    return ids;
}

// The ids of the items that are exactly of the kind: a smart set never
// counts as a static set.
TIds IdsOfKind(const TSets& sets, GItem::EItemKind kind)
{
    // Null items and sets of other kinds are left out without notice, so an empty result does not
    // mean that nothing was passed in.
    TIds ids;
    for (const std::shared_ptr<SetProxy>& set : sets)
        if (set && set->kind() == kind)
            ids.push_back(set->coreAgentID());
    return ids;
}
}  // namespace

// Asks the main window's libraries, not the database. The answer 0 covers both no window and an
// unknown library; IsCloudWorkgroupType is false for 0, so mayCopySetsInto then allows the copy
// without a question.
TSInt32 CoreAgentController::WorkgroupTypeOf(TUInt32 workgroupID)
{
    const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get();
    const std::shared_ptr<WorkgroupProxy> library = context ? context->getWorkgroupWithID(workgroupID) : nullptr;
    return library ? library->workgroupType() : 0;
}

// mayCopySetsInto puts its question to the user for these two values only.
bool CoreAgentController::IsCloudWorkgroupType(TSInt32 workgroupType)
{
    return workgroupType == 10 || workgroupType == 11;
}

// First of the three steps of a task command: make the operation with its proxy, hand the proxy to
// a facade call, then let FinishTaskCommand queue the operation or not. The proxy comes back
// through the reference. The operation is returned as a TOperationPtr, so a caller that needs its
// derived type keeps its own pointer.
TOperationPtr CoreAgentController::MakeTaskOperation(const TOperationPtr& operation, bool offlineText,
                                                     boost::shared_ptr<GMacOrchidraTaskProxy>& proxy)
{
    proxy = createTaskProxyWithOperation(operation);
    // Set while the operation is being made, so the text is in place before the request goes out.
    if (offlineText)
        operation->setOfflineString(GLocalizedStrings::Get("CannotAddFontsOffline"));
    return operation;
}

// Last step of a task command. True means that the agent took the task and the operation is
// queued, not that the work is done. On a refusal the code goes into the error and nothing is
// queued.
bool CoreAgentController::FinishTaskCommand(TUInt32 code, const TOperationPtr& operation, TError* error)
{
    if (code != 0)
    {
        SetError(error, code);
        return false;
    }
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

// Deletes from one library; deleteFontsFromAllWorkgroups is the counterpart without a library id.
// Null fonts drop out in IdsOf.
bool CoreAgentController::deleteFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID,
                                      TError* error)
{
    return deleteFontsWithIDs(IdsOf(fonts), workgroupID, error);
}

// The lambda captures the proxy by reference, so a repeated run inside withDataFacade would reuse
// the same proxy and operation instead of making a second pair. The other task commands are built
// the same way.
bool CoreAgentController::deleteFontsWithIDs(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), true, proxy);
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.DeleteFontsFromWorkgroup(fontIDs, workgroupID, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Only a local personal library can be created; another type, a null library or a null error
// object gives false with no error set. No task or operation is involved, as the facade call
// returns the new id itself.
bool CoreAgentController::addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 typeToCreate,
                                         TError* error)
{
    if (!library || typeToCreate != kWorkgroupType_LocalPersonal || error == nullptr)
        return false;
    const std::string name = library->name();
    TUInt32 workgroupID = 0;
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data)
                       { return data.CreateWorkgroup(name, kWorkgroupType_LocalPersonal, workgroupID); });
    if (code != 0)
    {
        SetError(error, code);
        return false;
    }
    // The id is written to the item only on success, so after a failure the item is unchanged.
    library->setWorkgroupID(workgroupID);
    return true;
}

// Takes the new name from the item, so a caller sets it there first.
// updateWorkgroupNameToTheLocalizedNameIfNeeded passes a pointer that owns nothing, so this method
// must not keep the pointer beyond the call.
bool CoreAgentController::renameLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error)
{
    if (!library)
        return false;
    return renameLibrary(library->workgroupID(), library->name(), error);
}

// One direct call with no task to wait for. SetError gets the code even when it is 0, and the
// returned bool follows the same code.
bool CoreAgentController::renameLibrary(TUInt32 workgroupID, const std::string& name, TError* error)
{
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.RenameWorkgroup(name, workgroupID); });
    SetError(error, code);
    return code == 0;
}

// Only the id is sent. The item itself is not changed here, even when the agent accepts the task.
bool CoreAgentController::deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error)
{
    if (!library)
        return false;
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TUInt32 workgroupID = library->workgroupID();
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.DeleteWorkgroup(workgroupID, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Goes through the font manager facade, not the data facade, and passes no font ids.
bool CoreAgentController::removeAllTemporaryFonts(TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TUInt32 code =
        withFontManagerFacade([&](GFontManagerFacade& font) { return font.DeleteAllTemporaryFonts(proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Resolves a mixed selection to font ids in up to two queries, one for sets and smart sets
// together and one for families. New ids are added to what fontIDs already holds. On an error the
// list may be incomplete, so corruptFontsCheck discards it and sends nothing.
TUInt32 CoreAgentController::corruptFontsCheckIDs(const std::vector<std::shared_ptr<GItem>>& items,
                                                  std::vector<TUInt32>& fontIDs)
{
    TIds setIDs;
    TIds smartSetIDs;
    TIds familyIDs;
    // The four pointers have the same type, so a swap would compile unnoticed; the order is fonts,
    // families, sets, smart sets. Font ids are collected straight into the result, while the other
    // three lists wait for a query.
    const ItemIDLists lists{&fontIDs, &familyIDs, &setIDs, &smartSetIDs};
    for (const std::shared_ptr<GItem>& item : items)
        if (item)
            lists.add(*item);
    // The reads run once each, outside the agent-not-running rule.
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    // A missing facade is no error yet: a selection of fonts alone needs no query and succeeds
    // without one. appendIDs reports kNullPointer once a query turns out to be needed.
    const boost::shared_ptr<GOrchidraDataFacade> data = wrapper ? wrapper->data : nullptr;
    TUInt32 err = 0;
    GFontQuery query;
    // Captures the query by reference and so runs with whatever filters are set at the time of the
    // call. The rows are local, so the second run does not see those of the first.
    const auto appendIDs = [&]
    {
        GSqliteResultset rows;
        if (!data)
            return static_cast<TUInt32>(CoreErrorCodes::kNullPointer);
        TUInt32 code = data->QueryForFontData(rows, query);
        // The column is read only if there are rows; an empty set adds nothing and is no error.
        if (code == 0 && rows.GetRowCount() > 0)
        {
            TIds found;
            code = rows.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetFontFaceIdColumnName(), found);
            fontIDs.insert(fontIDs.end(), found.begin(), found.end());
        }
        return code;
    };
    // Sets and smart sets go into the same query, and each filter is added only when it has ids,
    // so neither is called with an empty list.
    if (!setIDs.empty() || !smartSetIDs.empty())
    {
        err = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
        if (err == 0 && !setIDs.empty())
            err = query.FilterByFontsInSets(setIDs, true);
        if (err == 0 && !smartSetIDs.empty())
            err = query.FilterByFontsInSmartSets(smartSetIDs, {});
        if (err == 0)
            err = appendIDs();
    }
    if (err == 0 && !familyIDs.empty())
    {
        // The query object is used a second time. Clearing it keeps the set filters from
        // restricting the family query too, and the id column is then asked for again.
        query.Clear();
        err = query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
        if (err == 0)
            err = query.FilterByFontsInFamilyGroups(familyIDs);
        if (err == 0)
            err = appendIDs();
    }
    // A font can be selected directly and also come from a set or a family. std::unique drops
    // neighbours only, hence the sort: 9, 4 from the selection and 4, 7 from a set become 4, 4, 7,
    // 9 and then 4, 7, 9.
    std::sort(fontIDs.begin(), fontIDs.end());
    fontIDs.erase(std::unique(fontIDs.begin(), fontIDs.end()), fontIDs.end());
    return err;
}

// Works in two stages: the ids are found first, and only a complete list is sent. A caller that
// already has font ids can go to sendCorruptFontsCheck directly.
bool CoreAgentController::corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items,
                                            std::optional<TUInt32> workgroupID, TError* error)
{
    TIds fontIDs;
    const TUInt32 err = corruptFontsCheckIDs(items, fontIDs);
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    return sendCorruptFontsCheck(fontIDs, workgroupID, error);
}

bool CoreAgentController::sendCorruptFontsCheck(const std::vector<TUInt32>& fontIDs, std::optional<TUInt32> workgroupID,
                                                TError* error)
{
    // Kept under its derived type for the setter below; the operation returned by
    // MakeTaskOperation is the same object.
    auto check = std::make_shared<CorruptFontsCheckOperation>();
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(check, false, proxy);
    // Stored before the request is sent, so the operation already has it when the task begins to
    // answer. An empty optional is passed on as it is.
    check->setWorkgroupIDToAddCorruptFontsTo(workgroupID);
    const TUInt32 code =
        withFontManagerFacade([&](GFontManagerFacade& font) { return font.GetCorruptFontsByIDs(fontIDs, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Creates the set and fills it with the fonts in one task. The facade call hands back no set id;
// instead the operation is given the set, its library id and the callback, all before the request
// goes out. A null set gives false with no error.
bool CoreAgentController::addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                                                const std::vector<TUInt32>& fontIDs, FSetCallback callback,
                                                TError* error)
{
    if (!set)
        return false;
    auto adding = std::make_shared<AddFontsToSetsOperation>();
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(adding, true, proxy);
    adding->setSetProxy(set, workgroupID);
    adding->setFinishedCallback(std::move(callback));
    const std::string name = set->name();
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data)
                       { return data.CreateTopLevelSet(workgroupID, name, kSetType_Private, false, fontIDs, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Wraps addAStaticTopLevelSet as a command for handOnCommand. The set, the ids and the callback
// are captured by value, so they stay available if the command runs after this method has
// returned; the controller is captured as a bare pointer and must still exist then.
void CoreAgentController::handOnNewSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                                       const std::vector<TUInt32>& fontIDs, FSetCallback callback)
{
    if (!set)
        return;
    handOnCommand([this, set, workgroupID, fontIDs, callback](TError* failure)
                  { return addAStaticTopLevelSet(set, workgroupID, fontIDs, callback, failure); },
                  true, GLocalizedStrings::Get("CommandNewSet"));
}

// Made in one direct call without a task, so the new id is known on return. As there is no error
// parameter, a failure is reported through OrchidraErrors and the item stays as it was.
void CoreAgentController::addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID)
{
    if (!set)
        return;
    const std::string name = set->name();
    const std::string appIdentifier = set->appIdentifier();
    TUInt32 setID = 0;
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.CreateTopLevelAppSet(setID, workgroupID, name, appIdentifier); });
    if (code != 0)
    {
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(
            OrchidraErrors::createCoreAgentErrorWithCode(code));
        return;
    }
    // Id, library and loaded flag are set together and only after the agent has created the set,
    // so a failed creation cannot leave an item marked as loaded.
    set->setCoreAgentID(setID);
    set->setParentWorkgroupID(workgroupID);
    set->setLoadedFromDatabase(true);
}

// The item must already carry the new name, which is sent along with its id.
bool CoreAgentController::renameSet(const std::shared_ptr<SetProxy>& set, TError* error)
{
    if (!set)
        return false;
    return renameSet(set->coreAgentID(), set->name(), error);
}

// Same course as renameLibrary: one direct call, whose code gives both the error and the returned
// bool.
bool CoreAgentController::renameSet(TUInt32 setID, const std::string& name, TError* error)
{
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data) { return data.RenameSet(setID, name); });
    SetError(error, code);
    return code == 0;
}

// Runs up to two tasks, static sets first. They are not undone together: if the static deletion is
// accepted and the smart one refused, the result is false although the first task is already
// queued. Sets of neither kind are ignored, and with nothing left to delete the result is true.
bool CoreAgentController::deleteSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error)
{
    const TIds staticSetIDs = IdsOfKind(sets, GItem::kItem_SetProxy);
    const TIds smartSetIDs = IdsOfKind(sets, GItem::kItem_SmartSetProxy);
    // A kind without ids is skipped, so no request with an empty list is sent.
    if (!staticSetIDs.empty())
    {
        boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
        const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
        const TUInt32 code =
            withDataFacade([&](GOrchidraDataFacade& data) { return data.DeleteSets(staticSetIDs, proxy, false); });
        // A refused static deletion leaves the smart sets alone.
        if (!FinishTaskCommand(code, operation, error))
            return false;
    }
    // Reached only if there were no static sets or their deletion was accepted. This task gets its
    // own proxy and operation, as the first pair is already in use.
    if (!smartSetIDs.empty())
    {
        boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
        const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
        const TUInt32 code =
            withDataFacade([&](GOrchidraDataFacade& data) { return data.DeleteSmartSets(smartSetIDs, proxy); });
        if (!FinishTaskCommand(code, operation, error))
            return false;
    }
    return true;
}

// The order of the tests matters, because the last one puts a question to the user: it is reached
// only for a cloud library and sets with temporary fonts. Type 10 with temporary fonts and a
// refusal gives false; type 10 without them, or a type other than 10 and 11, gives true unasked.
bool CoreAgentController::mayCopySetsInto(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                          TUInt32 destinationWorkgroupID)
{
    const TSInt32 type = WorkgroupTypeOf(destinationWorkgroupID);
    return !(IsCloudWorkgroupType(type) && setsContainTempFonts(sets) &&
             !askContinueForInPlaceAndTempFontUsageInTheCloud(type));
}

// Asks first, then sends. True therefore covers a declined copy too, with no operation queued, and
// callers cannot tell it from an accepted one by the result.
bool CoreAgentController::CopySets(
    const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 destinationWorkgroupID,
    const std::function<TUInt32(GOrchidraDataFacade&, const TIds&, const GTaskProxy::TProxyPtr&)>& copy, TError* error)
{
    // Declining the warning is no failure: nothing was sent.
    if (!mayCopySetsInto(sets, destinationWorkgroupID))
        return true;
    return SendCopyOfSets(sets, copy, error);
}

// Sends without asking; a caller that wants the warning calls mayCopySetsInto beforehand. The copy
// argument supplies the facade call, so copying into a set and copying into a library share
// everything else.
bool CoreAgentController::SendCopyOfSets(
    const std::vector<std::shared_ptr<SetProxy>>& sets,
    const std::function<TUInt32(GOrchidraDataFacade&, const TIds&, const GTaskProxy::TProxyPtr&)>& copy, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    // Collected with IdsOf and not IdsOfKind, so the ids of sets of every kind are sent.
    const TIds sourceIDs = IdsOf(sets);
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data) { return copy(data, sourceIDs, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// The warning depends on the library that holds the destination set, while the copy goes to the
// set itself. A null destination gives false with no error set.
bool CoreAgentController::copySets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                   const std::shared_ptr<SetProxy>& destination, TError* error)
{
    if (!destination)
        return false;
    return CopySets(sets, destination->parentWorkgroupID(), CopyIntoSet(destination->coreAgentID()), error);
}

// Here one id serves twice, for the warning and as the destination.
bool CoreAgentController::copySets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                                   TError* error)
{
    return CopySets(sets, workgroupID, CopyIntoWorkgroup(workgroupID), error);
}

// Skips the question that copySets asks; what is sent to the agent is the same.
bool CoreAgentController::sendCopyOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                         const std::shared_ptr<SetProxy>& destination, TError* error)
{
    if (!destination)
        return false;
    return SendCopyOfSets(sets, CopyIntoSet(destination->coreAgentID()), error);
}

bool CoreAgentController::sendCopyOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                                         TError* error)
{
    return SendCopyOfSets(sets, CopyIntoWorkgroup(workgroupID), error);
}

// The id is captured by value because the returned function runs later, from SendCopyOfSets, when
// this call and its parameter are gone.
CoreAgentController::FCopySets CoreAgentController::CopyIntoSet(TUInt32 destinationID)
{
    return [destinationID](GOrchidraDataFacade& data, const TIds& sourceIDs, const GTaskProxy::TProxyPtr& proxy)
    { return data.CopySetsToSet(sourceIDs, destinationID, proxy); };
}

CoreAgentController::FCopySets CoreAgentController::CopyIntoWorkgroup(TUInt32 workgroupID)
{
    return [workgroupID](GOrchidraDataFacade& data, const TIds& sourceIDs, const GTaskProxy::TProxyPtr& proxy)
    { return data.CopySetsToWorkgroup(sourceIDs, workgroupID, proxy); };
}

// Unlike copySets, this puts no question about temporary fonts, whatever library the destination
// is in.
bool CoreAgentController::moveSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                   const std::shared_ptr<SetProxy>& destination, TError* error)
{
    if (!destination)
        return false;
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TIds sourceIDs = IdsOf(sets);
    const TUInt32 destinationID = destination->coreAgentID();
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.MoveSetsToSet(sourceIDs, destinationID, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// The kind of the sets is not checked here: IdsOf passes on every set that is not null, so the
// choice of static sets lies with the caller.
bool CoreAgentController::moveStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                                         TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TIds sourceIDs = IdsOf(sets);
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.MoveSetsToWorkgroup(sourceIDs, workgroupID, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// The result folds several outcomes together: false for missing input or a refusal by the agent,
// true for an accepted task and also when the user declines the warning. Missing input sets no
// error.
bool CoreAgentController::addFontIds(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                                     TError* error)
{
    if (fontIDs.empty() || !set)
        return false;
    if (!mayAddFontIdsInto(fontIDs, set->parentWorkgroupID()))
        return true;
    return sendFontIdsToSet(fontIDs, set, error);
}

// The user is asked only after the first test has found temporary fonts on their way into such a
// library; otherwise the fonts may be added at once.
bool CoreAgentController::mayAddFontIdsInto(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID)
{
    return !(tempFontsAreGoingIntoFontServerWorkgroup(fontIDs, workgroupID) &&
             !askContinueForInPlaceAndTempFontUsageInTheCloud(WorkgroupTypeOf(workgroupID)));
}

// Repeats the input checks of addFontIds because it can also be called on its own, and asks the
// user nothing.
bool CoreAgentController::sendFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                                           TError* error)
{
    if (fontIDs.empty() || !set)
        return false;
    auto adding = std::make_shared<AddFontsToSetsOperation>();
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(adding, true, proxy);
    // Braces make a list holding this one id. With parentheses an id of 5 would be taken as a size
    // and give five zeros.
    const TIds setIDs{set->coreAgentID()};
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.AddFontsToSets(fontIDs, setIDs, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Source and destination are both sets, hence kContainerType_set twice in the call. Null source
// sets drop out, while a null destination ends the call before an operation is made.
bool CoreAgentController::moveFontIds(const std::vector<TUInt32>& fontIDs,
                                      const std::vector<std::shared_ptr<SetProxy>>& fromSets,
                                      const std::shared_ptr<SetProxy>& toSet, TError* error)
{
    if (!toSet)
        return false;
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), false, proxy);
    const TIds sourceIDs = IdsOf(fromSets);
    const TUInt32 destinationID = toSet->coreAgentID();
    const TUInt32 code = withDataFacade(
        [&](GOrchidraDataFacade& data)
        { return data.MoveFonts(fontIDs, sourceIDs, kContainerType_set, destinationID, kContainerType_set, proxy); });
    return FinishTaskCommand(code, operation, error);
}

bool CoreAgentController::deleteFontsFromAllWorkgroups(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                                       TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<RemoveFontsFromSetsOperation>(), true, proxy);
    const TIds fontIDs = IdsOf(fonts);
    // An empty list, also one left empty because it held only null fonts, counts as done: the
    // operation made above is not queued and no request goes out.
    if (fontIDs.empty())
        return true;
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data) { return data.DeleteFonts(fontIDs, proxy); });
    return FinishTaskCommand(code, operation, error);
}

// Removes the fonts from the given sets by way of RemoveFontsFromSets, with no library id, in
// contrast to the overload that deletes from a library.
bool CoreAgentController::deleteFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                                      const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<RemoveFontsFromSetsOperation>(), true, proxy);
    const TIds fontIDs = IdsOf(fonts);
    const TIds setIDs = IdsOfKind(sets, GItem::kItem_SetProxy);
    // Smart sets have been filtered out by now, so a selection of nothing but smart sets ends here
    // with true and no request.
    if (setIDs.empty())
        return true;
    const TUInt32 code = withDataFacade([&](GOrchidraDataFacade& data)
                                        { return data.RemoveFontsFromSets(fontIDs, setIDs, proxy, false); });
    return FinishTaskCommand(code, operation, error);
}

// Passes true as the last argument of DeleteSets where deleteSets passes false. Smart sets among
// the given sets are left out, not deleted by a second task as they are there.
bool CoreAgentController::deepDeleteFontsAndSetsInSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32,
                                                       TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr operation = MakeTaskOperation(std::make_shared<Operation>(), true, proxy);
    const TIds setIDs = IdsOfKind(sets, GItem::kItem_SetProxy);
    const TUInt32 code =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.DeleteSets(setIDs, proxy, true); });
    return FinishTaskCommand(code, operation, error);
}

// False can mean that there are no children or that the query failed; the error tells which. The
// answer comes from a query and not from the children attached to the proxy, so the proxy's tree
// need not be loaded.
bool CoreAgentController::setHasChildren(const std::shared_ptr<SetProxy>& set, TError* error)
{
    if (!set)
        return false;
    const TUInt32 setID = set->coreAgentID();
    GSqliteQuery::SDataColumnSpec name;
    name.strColumnId = GOrchidraColumnID::GetSetNameColumnName();
    GSqliteQuery::SDataColumnSpec id;
    id.strColumnId = GOrchidraColumnID::GetSetIdColumnName();
    std::unique_ptr<GSqliteResultset> rows;
    const TUInt32 code = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            // Each run of the lambda gets a new result. The pointer is set once the lambda has
            // run, which the dereference at the end depends on.
            rows = std::make_unique<GSqliteResultset>();
            return data.GetChildSets(*rows, setID, {name, id});
        });
    if (code != 0)
    {
        SetError(error, code);
        return false;
    }
    return rows->GetRowCount() > 0;
}

// Needs two queries in turn: the ids of all libraries, then the top-level app sets in them. App
// sets nested below others are not counted. As there is no error parameter, a failure is reported
// through OrchidraErrors and the count is 0.
TUInt32 CoreAgentController::appSetCountAcrossAllWorkgroups()
{
    GSqliteQuery::SDataColumnSpec workgroupColumn;
    workgroupColumn.strColumnId = GOrchidraColumnID::GetWorkgroupIdColumnName();
    std::unique_ptr<GSqliteResultset> workgroups;
    TUInt32 code = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            workgroups = std::make_unique<GSqliteResultset>();
            return data.GetAllWorkgroups(*workgroups, {workgroupColumn}, false);
        });
    // Stays null unless the second query runs. The row count at the end is reached only with code
    // 0, and by then that query has filled it.
    std::unique_ptr<GSqliteResultset> appSets;
    if (code == 0)
    {
        TIds workgroupIDs;
        for (unsigned int row = 0; row < workgroups->GetRowCount(); ++row)
        {
            unsigned int workgroupID = 0;
            // A library whose id cannot be read is left out, and the count goes on without its app
            // sets.
            if (workgroups->GetValue(row, workgroupColumn.strColumnId, workgroupID) == 0)
                workgroupIDs.push_back(workgroupID);
        }
        GSqliteQuery::SDataColumnSpec setColumn;
        setColumn.strColumnId = GOrchidraColumnID::GetSetIdColumnName();
        // Reuses the code of the first query, so the one check after the block covers both.
        code = withDataFacade(
            [&](GOrchidraDataFacade& data)
            {
                appSets = std::make_unique<GSqliteResultset>();
                return data.GetTopLevelAppSets(*appSets, workgroupIDs, {setColumn});
            });
    }
    if (code != 0)
    {
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(
            OrchidraErrors::createCoreAgentErrorWithCode(code));
        return 0;
    }
    return appSets->GetRowCount();
}
