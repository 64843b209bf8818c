// Smart-set commands of the smart-set pane, the find panel and the info
// pane: listing, creating, renaming, storing changed conditions as an agent
// task, loading the conditions, and the localized names of the built-in
// smart sets, which are stored renamed once (off the main thread) so later
// listings leave them.

#include "CoreAgentController.h"
#include "FindQueryOperation.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"

namespace
{
// Marks a stored name as a localization key. updateSmartSetNameToTheLocalizedNameIfNeeded acts
// only on locked sets whose name ends in it, so a name already replaced by its translation
// normally stays as it is.
const char* const kLocalizeSuffix = " (LOCALIZE ME)";

GSqliteQuery::SDataColumnSpec Column(const std::string& identifier)
{
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = identifier;
    return spec;
}

// The size test comes first because the subtraction is unsigned: a 5-character text against the
// 14-character suffix would wrap to a huge position and make compare throw.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// All or nothing: a failure in one row discards the sets already read and gives nullopt with the
// error set. No smart sets at all is a success with an empty vector, so callers must tell the two
// apart.
std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> CoreAgentController::getListOfSmartSetsWithError(
    TError* error)
{
    GSqliteResultset rows;
    const std::vector<GSqliteQuery::SDataColumnSpec> columns = {
        Column(GOrchidraColumnID::GetSmartSetNameColumnName()), Column(GOrchidraColumnID::GetSmartSetIdColumnName()),
        Column(GOrchidraColumnID::GetSmartSetIsLockedColumnName())};
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            // Released inside the lambda, next to the query it prepares for, so a repeated run
            // would not start on the rows of an earlier one.
            rows.Release();
            return data.GetSmartSets(rows, columns);
        });
    std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
    smartSets.reserve(rows.GetRowCount());
    // The facade's code is part of the loop condition: a failed query skips the loop and reaches
    // the same error exit as a failed cell.
    for (unsigned int row = 0; err == 0 && row < rows.GetRowCount(); ++row)
    {
        auto smartSet = std::make_shared<SmartSetProxy>();
        char* name = nullptr;
        char* id = nullptr;
        bool locked = false;
        TSInt32 number = 0;
        err = rows.GetRawValue(row, GOrchidraColumnID::GetSmartSetNameColumnName(), name);
        if (err == 0)
            err = rows.GetRawValue(row, GOrchidraColumnID::GetSmartSetIdColumnName(), id);
        // The id arrives as raw text and is parsed into a signed number. The cast to the unsigned
        // id type follows only once all reads of the row have succeeded.
        if (err == 0)
            err = GSqliteResultset::RawValueToSInt32(id, number);
        if (err == 0)
            err = rows.GetValue(row, GOrchidraColumnID::GetSmartSetIsLockedColumnName(), locked);
        if (err != 0)
            break;
        // A null name has to become empty text here, since a std::string must not be built from a
        // null pointer.
        smartSet->setName(name != nullptr ? name : "");
        smartSet->setCoreAgentID(static_cast<TUInt32>(number));
        smartSet->setIsLocked(locked);
        smartSet->setLoadedFromDatabase(true);
        // Has to come after the name, the id and the lock flag are set: it reads all three to
        // decide on the translation and to store it.
        updateSmartSetNameToTheLocalizedNameIfNeeded(*smartSet);
        smartSets.push_back(smartSet);
    }
    if (err != 0)
    {
        SetError(error, err);
        return std::nullopt;
    }
    return smartSets;
}

// Creates the set on the calling thread and returns when the facade has answered. The item gets
// its id, loaded flag and workgroup only after success, so a failed call leaves those three as
// they were.
bool CoreAgentController::addANewSmartSet(SmartSetProxy& smartSet, TUInt32 workgroupID, TError* error)
{
    const boost::shared_ptr<GSmartSetQuery> query = createSmartSetQueryWithSmartSet(smartSet, error);
    if (error != nullptr && *error)
        return false;
    TUInt32 smartSetID = 0;
    const std::string name = smartSet.name();
    const TUInt32 err = withDataFacade([&](GOrchidraDataFacade& data)
                                       { return data.CreateSmartSet(smartSetID, *query, name, workgroupID); });
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    smartSet.setCoreAgentID(smartSetID);
    smartSet.setLoadedFromDatabase(true);
    smartSet.setParentWorkgroupID(workgroupID);
    return true;
}

// The conditions and the name are taken from the item here, before the command is handed on, so a
// later edit of the item does not reach the command. An error in building the query is shown at
// once and no command is made.
void CoreAgentController::handOnNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32 workgroupID,
                                            std::function<void()> added)
{
    if (!smartSet)
        return;
    TError error;
    const boost::shared_ptr<GSmartSetQuery> query = createSmartSetQueryWithSmartSet(*smartSet, &error);
    if (error)
    {
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
        return;
    }
    const std::string name = smartSet->name();
    // The captured shared pointer keeps the item alive until its id has been set. On failure
    // neither the item is touched nor the callback run.
    handOnCommand(
        [this, query, name, workgroupID, smartSet, added](TError* failure)
        {
            TUInt32 smartSetID = 0;
            const TUInt32 err = withDataFacade([&](GOrchidraDataFacade& data)
                                               { return data.CreateSmartSet(smartSetID, *query, name, workgroupID); });
            if (err != 0)
            {
                SetError(failure, err);
                return false;
            }
            // The item is the window's: it takes its id on the main thread.
            const auto take = [smartSet, smartSetID, workgroupID, added]
            {
                smartSet->setCoreAgentID(smartSetID);
                smartSet->setLoadedFromDatabase(true);
                smartSet->setParentWorkgroupID(workgroupID);
                // The callback is optional, and calling an empty std::function would throw.
                if (added)
                    added();
            };
            OnTheMainThread(take);
            return true;
        },
        true, GLocalizedStrings::Get("CommandNewSmartSet"));
}

bool CoreAgentController::renameSmartSet(SmartSetProxy& smartSet, TError* error)
{
    return StoreSmartSetName(smartSet.coreAgentID(), smartSet.name(), error);
}

bool CoreAgentController::renameSmartSet(TUInt32 smartSetID, const std::string& name, TError* error)
{
    return StoreSmartSetName(smartSetID, name, error);
}

// Both renameSmartSet overloads and the background storing of translated names end here, so this
// is the one place in these commands that writes a name.
bool CoreAgentController::StoreSmartSetName(TUInt32 smartSetID, const std::string& name, TError* error)
{
    const TUInt32 err =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.RenameSmartSet(smartSetID, name); });
    SetError(error, err);
    return err == 0;
}

// A locked set counts as success although nothing is stored. The name and the conditions go in two
// separate calls, name first, so a name already stored is not taken back when the conditions fail.
bool CoreAgentController::updateSmartSet(SmartSetProxy& smartSet, bool doUpdateName, TError* error)
{
    if (smartSet.isLocked())
        return true;
    if (doUpdateName)
        (void)renameSmartSet(smartSet, error);
    if (error != nullptr && *error)
        return false;
    const boost::shared_ptr<GSmartSetQuery> query = createSmartSetQueryWithSmartSet(smartSet, error);
    if (error != nullptr && *error)
        return false;
    return SendSmartSetQuery(smartSet.coreAgentID(), query, error);
}

// Stores the conditions only, not the name. The command captures the id and the finished query, so
// the item passed by reference need not outlive this call.
void CoreAgentController::handOnUpdateOfSmartSet(const SmartSetProxy& smartSet)
{
    if (smartSet.isLocked())
        return;
    TError error;
    const boost::shared_ptr<GSmartSetQuery> query = createSmartSetQueryWithSmartSet(smartSet, &error);
    if (error)
    {
        (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
        return;
    }
    handOnCommand([this, smartSetID = smartSet.coreAgentID(), query](TError* failure)
                  { return SendSmartSetQuery(smartSetID, query, failure); },
                  true, GLocalizedStrings::Get("CommandEditSmartSet"));
}

// The facade gets a proxy tied to the operation, and the operation is queued only once the facade
// has accepted the query. True therefore means accepted and queued; a refused query leaves no
// operation behind in the queue.
bool CoreAgentController::SendSmartSetQuery(TUInt32 smartSetID, const boost::shared_ptr<GSmartSetQuery>& query,
                                            TError* error)
{
    const auto operation = std::make_shared<FindQueryOperation>();
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = createTaskProxyWithOperation(operation);
    const TUInt32 err =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.SetSmartSetQuery(smartSetID, *query, proxy); });
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    OperationQueue::sharedInstance()->addOperation(operation);
    return true;
}

bool CoreAgentController::loadSmartSetDetails(SmartSetProxy& smartSet, TError* error)
{
    GSmartSetQuery query(kFontMatchCriteria_All, true);
    const TUInt32 smartSetID = smartSet.coreAgentID();
    const TUInt32 err =
        withDataFacade([&](GOrchidraDataFacade& data) { return data.GetSmartSetQuery(query, smartSetID); });
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    // This overload takes the query just read and brings the item up to date; the one with the
    // bool parameter goes the other way and stores the item.
    updateSmartSet(smartSet, query);
    return true;
}

void CoreAgentController::updateSmartSetNameToTheLocalizedNameIfNeeded(SmartSetProxy& smartSet)
{
    const std::string name = smartSet.name();
    // The stored name of a built-in smart set is its localization key.
    if (!smartSet.isLocked() || !EndsWith(name, kLocalizeSuffix))
        return;
    const std::string localized = GLocalizedStrings::Get(name);
    // Without a translation the key stays both shown and stored, so a later listing tries again.
    if (localized == name)
        return;
    // The item shows the translation at once, while storing it follows in the background. The task
    // captures the id and the text rather than the item, which is only a reference and may be gone
    // by then.
    smartSet.setName(localized);
    const TUInt32 smartSetID = smartSet.coreAgentID();
    RunOffTheMainThread(
        [this, smartSetID, localized]
        {
            TError error;
            if (!StoreSmartSetName(smartSetID, localized, &error))
                (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
        });
}

// The item must already carry its id. Name and lock flag are set only after both reads succeed, so
// a failure leaves the item unchanged. The name is taken as stored, without the translation step
// of the listing.
bool CoreAgentController::fillInSmartSetProxy(SmartSetProxy& smartSet, TError* error)
{
    GSqliteResultset rows;
    const TUInt32 smartSetID = smartSet.coreAgentID();
    const std::vector<GSqliteQuery::SDataColumnSpec> columns = {
        Column(GOrchidraColumnID::GetSmartSetNameColumnName()),
        Column(GOrchidraColumnID::GetSmartSetIsLockedColumnName())};
    TUInt32 err = withDataFacade(
        [&](GOrchidraDataFacade& data)
        {
            rows.Release();
            return data.GetSmartSetDataByIDs(rows, {smartSetID}, columns);
        });
    std::string name;
    bool locked = false;
    if (err == 0)
        err = rows.GetValue(0, GOrchidraColumnID::GetSmartSetNameColumnName(), name);
    if (err == 0)
        err = rows.GetValue(0, GOrchidraColumnID::GetSmartSetIsLockedColumnName(), locked);
    if (err != 0)
    {
        SetError(error, err);
        return false;
    }
    smartSet.setName(name);
    smartSet.setIsLocked(locked);
    return true;
}
