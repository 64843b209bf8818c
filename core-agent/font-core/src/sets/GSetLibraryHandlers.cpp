/*
 * Turns key-value requests about font sets, smart sets, smart lists and libraries into data-layer
 * operations and answers them. Every HandleMessage passes one result code through its steps:
 * reading the keys sets it, the operation runs only while it is kSuccess, and Reply sends whatever
 * it ended as. Sets, smart sets and libraries go to two shared managers, while smart lists are
 * written through SQL calls inside InTransaction. RefuseRequest is the other way in, and ends in
 * Refuse instead of Reply. Handlers keep nothing between messages, since their working values are
 * locals.
 */
#include "GSetLibraryHandlers.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraWorkgroupManager.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSmartListQuery.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
typedef GOrchidraDataFacadeConstants K;

// The manager's result, logged when it failed.
TUInt32 Called(TUInt32 result)
{
    // The log call only reports. The code goes back unchanged, so a failed manager call still
    // reaches Reply instead of leaving the handler with no answer sent.
    CHK_ERR_LOG(kErr, kLogId, result);
    return result;
}

// "srcID" (the sets) and "destID" (a set or a library), in that order.
TUInt32 ReadSourcesAndDestination(const GKVMessage& msg, std::vector<unsigned int>& srcIDs, TUInt32& destID)
{
    // One Result() at the end covers both reads. On failure the caller must use neither output:
    // when "destID" is the key that cannot be read, srcIDs may already be filled while destID
    // still holds the 0 it started with.
    return GKVRequestReader(msg)
        .Read(K::GetOptionsKeyString_srcID(), srcIDs)
        .Read(K::GetOptionsKeyString_destID(), destID)
        .Result();
}

// Hands out the shared manager by reference. Handlers own no manager and must not delete or
// replace it.
GOrchidraSetManager& Sets()
{
    return GOrchidraSetManager::GetSharedInstance();
}

GOrchidraWorkgroupManager& Workgroups()
{
    return GOrchidraWorkgroupManager::GetSharedInstance();
}
}  // namespace

// ---- Sets ----

TUInt32 GKVMessageHandler_createTopLevelSet::HandleMessage(const GKVMessage& msg)
{
    std::string name, appIdentifier;
    // The type is read as a plain int and becomes an ESetType only in the manager call. The cast
    // checks nothing, so a rule about which types are allowed has to be kept elsewhere than in
    // this handler.
    int setType = 0;
    bool isServerPermActive = false;
    // newID must start at 0, because the reply carries it on failure too. When the name cannot be
    // read, for example, CreateTopLevelSet is not called and the reply holds the error together
    // with a set id of 0.
    TUInt32 workgroupID = 0, newID = 0;
    std::vector<unsigned int> fontIDs;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setName(), name)
                         .Read(K::GetOptionsKeyString_setType(), setType)
                         .Read(K::GetOptionsKeyString_setIsServerPermActive(), isServerPermActive)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Read(K::GetOptionsKeyString_appIdentifier(), appIdentifier)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Result();
    // The manager may only see values that were all read. Without this test a half-read request
    // would create a set from the defaults above, such as an empty name in library 0.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CreateTopLevelSet(workgroupID, name, static_cast<ESetType>(setType),
                                                 isServerPermActive, appIdentifier, fontIDs, newID));
    return Reply(msg, result, K::GetOptionsKeyString_setID(), GValue(newID));
}

// Answers under the same id key as HandleMessage, so a client can look for the set id in either
// kind of answer. The literal is unsigned to match the type of newID in the normal reply.
void GKVMessageHandler_createTopLevelSet::RefuseRequest(const GKVMessage& msg, TUInt32 code,
                                                       const std::string& sentence)
{
    Refuse(msg, code, sentence, K::GetOptionsKeyString_setID(), GValue(0u));
}

// The same key has two meanings here: in the request it names the parent, in the reply the new
// child. A request with set id 12 that creates set 57 is answered with 57.
TUInt32 GKVMessageHandler_createChildSet::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    TUInt32 parentID = 0, newID = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setName(), name)
                         .Read(K::GetOptionsKeyString_setID(), parentID)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CreateChildSet(name, parentID, newID));
    return Reply(msg, result, K::GetOptionsKeyString_setID(), GValue(newID));
}

// The id sent back is 0 and not the parent's id, although the request used the same key for the
// parent. Echoing the parent would look like a created set.
void GKVMessageHandler_createChildSet::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, K::GetOptionsKeyString_setID(), GValue(0u));
}

TUInt32 GKVMessageHandler_renameSet::HandleMessage(const GKVMessage& msg)
{
    TUInt32 setID = 0;
    std::string name;
    TUInt32 result =
        GKVRequestReader(msg).Read(K::GetOptionsKeyString_setID(), setID).Read(K::GetOptionsKeyString_setName(), name).Result();
    // The id and the name go to the manager as they were read. This handler neither trims the name
    // nor tests it for being empty.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RenameSet(setID, name));
    return Reply(msg, result);
}

// The whole list goes to the manager in one call, so there is one result for all the sets and the
// reply does not say which of them a failure belongs to. The deep-delete flag likewise applies to
// the list as a whole.
TUInt32 GKVMessageHandler_deleteSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    bool deepDelete = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().DeleteSets(setIDs, deepDelete));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_moveSetToSet::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> srcIDs;
    TUInt32 destID = 0;
    // The sources may be several although the action speaks of one set. They share the single
    // destination.
    TUInt32 result = ReadSourcesAndDestination(msg, srcIDs, destID);
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().MoveSetsToSet(srcIDs, destID));
    return Reply(msg, result);
}

// Reads its own keys for the sets and the library and not the source and destination pair, so
// ReadSourcesAndDestination cannot serve here. The matching copy action does use that pair; the
// two requests are not interchangeable.
TUInt32 GKVMessageHandler_moveSetToWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    TUInt32 workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().MoveSetsToWorkgroup(setIDs, workgroupID));
    return Reply(msg, result);
}

// Takes the same request as moveSetToSet and differs only in the manager operation, so a change to
// the shared reading helper affects both.
TUInt32 GKVMessageHandler_copySetToSet::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> srcIDs;
    TUInt32 destID = 0;
    TUInt32 result = ReadSourcesAndDestination(msg, srcIDs, destID);
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CopySetsToSet(srcIDs, destID));
    return Reply(msg, result);
}

// The destination is a library here, under the same key "destID".
TUInt32 GKVMessageHandler_copySetToWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> srcIDs;
    TUInt32 destID = 0;
    TUInt32 result = ReadSourcesAndDestination(msg, srcIDs, destID);
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CopySetsToWorkgroup(srcIDs, destID));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_addFontsToSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs, setIDs;
    // The order of the reads decides which key a bad request is blamed for: when both lists are
    // unreadable, the failure reported is that of the font list.
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Result();
    bool skipped = false;
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().AddFontsToSets(fontIDs, setIDs, skipped));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_removeFontsFromSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs, fontIDs;
    bool deepDelete = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    // The keys are read sets first, but the manager takes the fonts first. Both lists have the
    // same type, so swapped arguments would compile and treat font ids as set ids.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RemoveFontsFromSets(fontIDs, setIDs, deepDelete));
    return Reply(msg, result);
}

// Reads exactly what removeFontsFromSets reads; only the manager operation differs. The argument
// order is again fonts, then sets.
TUInt32 GKVMessageHandler_removeFontsFromSetAncestries::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs, fontIDs;
    bool deepDelete = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_isDeepDelete(), deepDelete)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RemoveFontsFromSetAncestries(fontIDs, setIDs, deepDelete));
    return Reply(msg, result);
}

// One type is applied to all the listed sets. As in createTopLevelSet, it is read as an int and
// cast only at the call.
TUInt32 GKVMessageHandler_setTopLevelSetType::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    int setType = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_setType(), setType)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().SetTopLevelSetType(setIDs, static_cast<ESetType>(setType)));
    return Reply(msg, result);
}

// ---- Smart sets ----

TUInt32 GKVMessageHandler_createSmartSet::HandleMessage(const GKVMessage& msg)
{
    // The query terms stay an opaque string in this handler: they are passed to the manager
    // without being parsed here.
    std::string name, queryTerms;
    TUInt32 workgroupID = 0, newID = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setName(), name)
                         .Read(K::GetOptionsKeyString_queryTerms(), queryTerms)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().CreateSmartSet(name, queryTerms, workgroupID, newID));
    return Reply(msg, result, K::GetOptionsKeyString_setID(), GValue(newID));
}

// Keeps the set id in a refused answer, as createTopLevelSet does, with 0 standing for no smart
// set made.
void GKVMessageHandler_createSmartSet::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, K::GetOptionsKeyString_setID(), GValue(0u));
}

// Smart sets have a delete operation of their own, and unlike deleteSets this request has no
// deep-delete flag.
TUInt32 GKVMessageHandler_deleteSmartSets::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> setIDs;
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_setIDs(), setIDs).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().DeleteSmartSets(setIDs));
    return Reply(msg, result);
}

// The request has the same keys as renameSet. Nothing in it tells a smart set from an ordinary
// one: the action alone picks the manager operation, so the sender must match the id to the
// action.
TUInt32 GKVMessageHandler_renameSmartSet::HandleMessage(const GKVMessage& msg)
{
    TUInt32 setID = 0;
    std::string name;
    TUInt32 result =
        GKVRequestReader(msg).Read(K::GetOptionsKeyString_setID(), setID).Read(K::GetOptionsKeyString_setName(), name).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().RenameSmartSet(setID, name));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_setSmartSetQuery::HandleMessage(const GKVMessage& msg)
{
    TUInt32 setID = 0;
    std::string queryTerms;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setID(), setID)
                         .Read(K::GetOptionsKeyString_queryTerms(), queryTerms)
                         .Result();
    // The new terms are handed over as a complete string. There is no step here that reads the old
    // query or merges it with the new one.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Sets().SetSmartSetQuery(setID, queryTerms));
    return Reply(msg, result);
}

// ---- Smart lists ----

namespace
{
// A missing or ill-typed key of a smart-list request.
TUInt32 MissingParam(TUInt32 readResult)
{
    // Folds each read failure into one code, so an absent name and a name of the wrong type are
    // both answered with kMissingParam. Success passes through unchanged.
    return readResult == CoreErrorCodes::kSuccess ? readResult : CoreErrorCodes::kMissingParam;
}

// The XML text of a smart list of these libraries, sets and smart sets.
TUInt32 SmartListXML(const std::set<unsigned int>& workgroupIDs, const std::set<unsigned int>& setIDs,
                     const std::set<unsigned int>& smartSetIDs, std::string& xml)
{
    // Used by both the create and the query-changing request, so the stored text has one form
    // whichever request wrote it. When writing fails the error is returned, and callers then skip
    // the database step.
    GSmartListQuery query(workgroupIDs, setIDs, smartSetIDs);
    CHK_ERR(kErr, kLogId, query.WriteToXMLString(xml));
    return CoreErrorCodes::kSuccess;
}

// Runs one smart-list change in its own notifying transaction.
template <typename TChange>
TUInt32 InTransaction(TChange change)
{
    // The connection is declared before the transaction on purpose: locals are destroyed in
    // reverse order, so the transaction ends while db is still held.
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, GScopedOrchidraSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    // An error from the change returns at once, so Commit is reached only after a successful
    // change. The code of the first failing step is what the handler puts into its reply.
    CHK_ERR(kErr, kLogId, change(db));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GKVMessageHandler_createSmartList::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    // Reading into sets removes duplicates and orders the ids: 7, 3, 7 becomes 3, 7. The query is
    // therefore built from the same ids however the request listed them.
    std::set<unsigned int> workgroupIDs, setIDs, smartSetIDs;
    TUInt32 newID = 0;
    TUInt32 result = MissingParam(GKVRequestReader(msg)
                                      .Read(K::GetOptionsKeyString_name(), name)
                                      .Read(K::GetOptionsKeyString_workgroupIDs(), workgroupIDs)
                                      .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                                      .Read(K::GetOptionsKeyString_smartSetIDs(), smartSetIDs)
                                      .Result());
    std::string xml;
    // The XML is finished before a transaction is opened, so a query that cannot be written never
    // touches the database.
    if (result == CoreErrorCodes::kSuccess)
        result = SmartListXML(workgroupIDs, setIDs, smartSetIDs, xml);
    if (result == CoreErrorCodes::kSuccess)
        result = InTransaction([&](GOrchidraSql::TDatabasePtr& db) {
            return GOrchidraSql::InsertSmartList(db, name, xml, newID, GUuid::kEmptyUuid,
                                                 GOrchidraServerBaseTableDef::kDefaultServerVersion);
        });
    // The insert can fill newID before a later step fails. If InsertSmartList yields 41 and Commit
    // then fails, the reply must not announce 41, so the id is set back to 0.
    if (result != CoreErrorCodes::kSuccess)
        newID = 0;
    return Reply(msg, result, K::GetOptionsKeyString_smartListID(), GValue(newID));
}

// The smart-list requests answer an ill-typed key as a missing one.
void GKVMessageHandler_createSmartList::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, K::GetOptionsKeyString_smartListID(), GValue(0u), CoreErrorCodes::kMissingParam);
}

// Deletes one list per request, unlike the set deletions, which take a list of ids.
TUInt32 GKVMessageHandler_deleteSmartList::HandleMessage(const GKVMessage& msg)
{
    TUInt32 smartListID = 0;
    TUInt32 result = MissingParam(GKVRequestReader(msg).Read(K::GetOptionsKeyString_smartListID(), smartListID).Result());
    if (result == CoreErrorCodes::kSuccess)
        result = InTransaction(
            [&](GOrchidraSql::TDatabasePtr& db) { return GOrchidraSql::DeleteSmartList(db, smartListID); });
    return Reply(msg, result);
}

// Names no id key, since the normal reply of this action carries none either. The two empty
// arguments are there to reach the last one, the error code.
void GKVMessageHandler_deleteSmartList::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, std::string(), GValue(), CoreErrorCodes::kMissingParam);
}

TUInt32 GKVMessageHandler_renameSmartList::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    TUInt32 smartListID = 0;
    TUInt32 result = MissingParam(GKVRequestReader(msg)
                                      .Read(K::GetOptionsKeyString_name(), name)
                                      .Read(K::GetOptionsKeyString_smartListID(), smartListID)
                                      .Result());
    // The lambda captures by reference, which is sound because InTransaction runs it before
    // returning and keeps no copy. A change that ran later would outlive smartListID and name.
    if (result == CoreErrorCodes::kSuccess)
        result = InTransaction(
            [&](GOrchidraSql::TDatabasePtr& db) { return GOrchidraSql::RenameSmartList(db, smartListID, name); });
    return Reply(msg, result);
}

void GKVMessageHandler_renameSmartList::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, std::string(), GValue(), CoreErrorCodes::kMissingParam);
}

TUInt32 GKVMessageHandler_setSmartListQuery::HandleMessage(const GKVMessage& msg)
{
    TUInt32 smartListID = 0;
    std::set<unsigned int> workgroupIDs, setIDs, smartSetIDs;
    TUInt32 result = MissingParam(GKVRequestReader(msg)
                                      .Read(K::GetOptionsKeyString_smartListID(), smartListID)
                                      .Read(K::GetOptionsKeyString_workgroupIDs(), workgroupIDs)
                                      .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                                      .Read(K::GetOptionsKeyString_smartSetIDs(), smartSetIDs)
                                      .Result());
    std::string xml;
    // The text is built from the three id sets of this request alone. A client that wants to add
    // one library has to send the ids it wants to keep as well.
    if (result == CoreErrorCodes::kSuccess)
        result = SmartListXML(workgroupIDs, setIDs, smartSetIDs, xml);
    if (result == CoreErrorCodes::kSuccess)
        result = InTransaction(
            [&](GOrchidraSql::TDatabasePtr& db) { return GOrchidraSql::SetSmartListQuery(db, smartListID, xml); });
    return Reply(msg, result);
}

// Answers with kMissingParam like the other smart-list refusals, so a client sees the same code
// whether the request was refused beforehand or failed while its keys were read.
void GKVMessageHandler_setSmartListQuery::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, std::string(), GValue(), CoreErrorCodes::kMissingParam);
}

// ---- Libraries ----

TUInt32 GKVMessageHandler_createWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::string name;
    int workgroupType = 0;
    TUInt32 newID = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_name(), name)
                         .Read(K::GetOptionsKeyString_workgroupType(), workgroupType)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
    {
        // Does not go through Called, which logs each failure as an error. An existing library of
        // that name is an expected answer, so it is logged at debug level; the reply still carries
        // kItemAlreadyExists as the result.
        result = Workgroups().CreateWorkgroup(name, static_cast<EWorkgroupType>(workgroupType), newID);
        CHK_ERR_LOG(result == CoreErrorCodes::kItemAlreadyExists ? GLogger::kLoggingLevel_Debug : kErr, kLogId,
                    result);
    }
    return Reply(msg, result, K::GetOptionsKeyString_workgroupID(), GValue(newID));
}

// Reads the id before the name, so a request that lacks both is answered for the library id.
TUInt32 GKVMessageHandler_renameWorkgroup::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    std::string name;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Read(K::GetOptionsKeyString_name(), name)
                         .Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().RenameWorkgroup(workgroupID, name));
    return Reply(msg, result);
}

// Takes a single library id, so deleting several libraries needs a request for each.
TUInt32 GKVMessageHandler_deleteWorkgroup::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().DeleteWorkgroup(workgroupID));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_AddFontsToWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs;
    TUInt32 workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_workgroupID(), workgroupID)
                         .Result();
    bool skipped = false;
    // Only the result code reaches the client. The fonts go to the library as one list, in one
    // manager call.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().AddFontsToWorkgroup(fontIDs, workgroupID, skipped));
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_deleteFontsFromWorkgroup::HandleMessage(const GKVMessage& msg)
{
    std::vector<unsigned int> fontIDs;
    TUInt32 workgroupID = 0;
    // The reader is a named object here, not a chain, because whether the second key is read
    // depends on what the first one gave.
    GKVRequestReader reader(msg);
    reader.Read(K::GetOptionsKeyString_fontIDs(), fontIDs);
    // An empty list needs no library: the manager refuses it.
    if (!fontIDs.empty())
        reader.Read(K::GetOptionsKeyString_workgroupID(), workgroupID);
    // Covers the one or two reads made above. For an empty font list that was read properly this
    // is success, and the manager is called with library id 0, which lets its own refusal become
    // the reply. A font list that could not be read shows up here as a failure.
    TUInt32 result = reader.Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Workgroups().DeleteFontsFromWorkgroup(fontIDs, workgroupID));
    return Reply(msg, result);
}
