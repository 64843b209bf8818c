/*
 * Reads sets from the database and turns changes to sets into messages. The reads by library go
 * through QueryForLibrarySets, which finds the set ids first and then fetches their rows with
 * GetSetDataByIDs. The changes build a request with an action name and keyed values; those that
 * create a set and need its id wait for a reply, while most others pass the caller's callback
 * along. Adding and copying fonts into a set is measured against the library that holds the set,
 * so these calls look up that library and run PreflightAllowedFontsInWorkgroup before anything is
 * sent.
 */
#include "GOrchidraDataFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSql.h"
#include "GKVMessage_AddFonts.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace DataFacadeInternal
{
// Collects the ids of the fonts in the given sets. The output vector is not cleared, and it is
// left as it was when the sets hold no fonts, so callers pass in an empty one.
TUInt32 GetFontsInSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs, std::vector<TUInt32>& fontIDs)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GFontQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FilterByFontsInSets(setIDs, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, rs));
    // No fonts is a regular result, not an error; returning here also avoids reading a column from
    // a result without rows.
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            rs.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetFontFaceIdColumnName(), fontIDs));
    return CoreErrorCodes::kSuccess;
}
}  // namespace DataFacadeInternal

namespace
{
// The set reads by library: select the visible set ids, then their rows.
TUInt32 QueryForLibrarySets(GOrchidraDataFacade& facade, GSqliteResultset& outResultset,
                            const std::vector<TUInt32>& workgroupIDs, bool appSets, bool topLevelOnly,
                            const GOrchidraDataFacade::TColumnSpecs& resultSpec)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    std::vector<TUInt32> setIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetWorkgroupSetIDs(db, workgroupIDs, appSets, topLevelOnly, setIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, facade.GetSetDataByIDs(outResultset, setIDs, resultSpec));
    return CoreErrorCodes::kSuccess;
}

// The library of a set, from its row.
TUInt32 GetSetWorkgroupID(TDatabasePtr& db, TUInt32 setID, TUInt32& workgroupID)
{
    GOrchidraDataFacade::TColumnSpecs spec(1);
    spec[0].strColumnId = GOrchidraColumnID::GetSetWorkgroupIdColumnName();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetSetDataByIDs(db, std::vector<TUInt32>(1, setID), spec, rs));
    // The condition names the failure: CHK_COND returns kNotFound when there is no row. Row 0 is
    // read right after, so this check has to come first.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            rs.GetValue(0, GOrchidraColumnID::GetSetWorkgroupIdColumnName(), workgroupID));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Adds the database connection to the function of the same name in GOrchidraSql, which takes its
// arguments in another order. The other set reads that return rows to a caller end up here.
TUInt32 GOrchidraDataFacade::GetSetDataByIDs(GSqliteResultset& outResultset, const TIdVector& vSetIDs,
                                             const TColumnSpecs& resultSpec)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetSetDataByIDs(db, vSetIDs, resultSpec, outResultset));
    return CoreErrorCodes::kSuccess;
}

// Application sets are part of this result; AddLibrarySets, which builds the panel tree from it,
// filters them out by their application identifier.
TUInt32 GOrchidraDataFacade::QueryForSetData(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                                             const TColumnSpecs& resultSpec)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryForLibrarySets(*this, outResultset, workgroupIDs, true, false, resultSpec));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetTopLevelSets(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                                             const TColumnSpecs& resultSpec)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryForLibrarySets(*this, outResultset, workgroupIDs, false, true, resultSpec));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetTopLevelAppSets(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                                                const TColumnSpecs& resultSpec)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryForLibrarySets(*this, outResultset, workgroupIDs, true, true, resultSpec));
    return CoreErrorCodes::kSuccess;
}

// Finds the direct children of a set, not those further down, in two queries: the first selects
// ids by the parent column, the second reads the requested columns for these ids.
TUInt32 GOrchidraDataFacade::GetChildSets(GSqliteResultset& outResultset, TUInt32 setID, const TColumnSpecs& resultSpec)
{
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetSetIdColumnName()));
    query.AddTableToFromClause(GFontSetTableDef::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> children = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            children->Init(GSqliteSimpleOperator::kOperator_Equals, GFontSetTableDef::GetTableName(),
                           GFontSetTableDef::GetParentSetFKColumnName(), setID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(children));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    // Without children the caller gets the empty result of the id query. Its columns are those of
    // that query, not the ones in resultSpec, so the row count has to be looked at first.
    if (outResultset.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    // The ids are copied out before the next call, because outResultset serves for both queries
    // and the second one replaces its rows.
    TIdVector childIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Database",
            outResultset.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetSetIdColumnName(), childIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetSetDataByIDs(outResultset, childIDs, resultSpec));
    return CoreErrorCodes::kSuccess;
}

// Reads the rows of all sets above the given ones. An ancestor shared by several of them appears
// once: for sets 8 and 9 that both lie in 3, which lies in 1, the rows for 3 and 1 come back one
// time each. The nesting is not kept, so a caller who needs it has to request the parent column.
TUInt32 GOrchidraDataFacade::GetAllParentSetsRecursively(GSqliteResultset& outResultset, const TIdVector& childSetIDs,
                                                         const TColumnSpecs& resultSpec)
{
    // Emptied first, so that the early return for sets without parents does not leave the rows of
    // an earlier query in the caller's result.
    outResultset.Release();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    TIdSet parents;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetUniqueParentSetIDsRecursively(db, childSetIDs, parents));
    if (parents.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetSetDataByIDs(outResultset, TIdVector(parents.begin(), parents.end()), resultSpec));
    return CoreErrorCodes::kSuccess;
}

// The overload that does the work for the other two. The callback chooses the mode: with one, the
// request goes out as a task and setID is not written; without one, the call sends the request for
// an id and fills setID from the reply.
TUInt32 GOrchidraDataFacade::CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName,
                                               ESetType eSetType, bool bIsServerPermActive, const TIdVector& fontIDs,
                                               const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createTopLevelSet());
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    // The set type travels as an integer, so the numbers of ESetType are part of the message
    // format.
    request.SetMessageDataValue(C::GetOptionsKeyString_setType(), GValue(static_cast<int>(eSetType)));
    request.SetMessageDataValue(C::GetOptionsKeyString_setIsServerPermActive(), GValue(bIsServerPermActive));
    // Ordinary and application sets are created by the same action. This one sends no application
    // identifier; CreateTopLevelAppSet fills the same key.
    request.SetMessageDataValue(C::GetOptionsKeyString_appIdentifier(), GValue(std::string()));
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(fontIDs));
    if (callback)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, callback));
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_setID(), setID));
    return CoreErrorCodes::kSuccess;
}

// The waiting form: the null callback steers the main overload into the branch that returns the
// new id. setID is zeroed first, so an id left over from earlier use cannot be mistaken for the
// new one.
TUInt32 GOrchidraDataFacade::CreateTopLevelSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName,
                                               ESetType eSetType, bool bIsServerPermActive, const TIdVector& fontIDs)
{
    setID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            CreateTopLevelSet(setID, workgroupID, strName, eSetType, bIsServerPermActive, fontIDs, TProxyPtr()));
    return CoreErrorCodes::kSuccess;
}

// The form with a callback. It insists on one, because a null callback would silently select the
// waiting branch, and the new id would end up in the variable that is thrown away here.
TUInt32 GOrchidraDataFacade::CreateTopLevelSet(TUInt32 workgroupID, const std::string& strName, ESetType eSetType,
                                               bool bIsServerPermActive, const TIdVector& fontIDs,
                                               const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback.get(), CoreErrorCodes::kInvalidParam);
    TUInt32 unused = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            CreateTopLevelSet(unused, workgroupID, strName, eSetType, bIsServerPermActive, fontIDs, callback));
    return CoreErrorCodes::kSuccess;
}

// Creates a set for an application with the same action and keys as CreateTopLevelSet. The
// remaining values are fixed: a private set, not permanently active on the server, with no fonts
// in it. There is no callback form; the call returns with the new id.
TUInt32 GOrchidraDataFacade::CreateTopLevelAppSet(TUInt32& setID, TUInt32 workgroupID, const std::string& strName,
                                                  const std::string& appIdentifier)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createTopLevelSet());
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    request.SetMessageDataValue(C::GetOptionsKeyString_setType(), GValue(static_cast<int>(kSetType_Private)));
    request.SetMessageDataValue(C::GetOptionsKeyString_setIsServerPermActive(), GValue(false));
    request.SetMessageDataValue(C::GetOptionsKeyString_appIdentifier(), GValue(appIdentifier));
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(TIdVector()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_setID(), setID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::CreateChildSet(TUInt32& setID, TUInt32 parentSetID, const std::string& strName)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createChildSet());
    // The same key has two meanings here: in the request it carries the parent's id, in the reply
    // the id of the new child.
    request.SetMessageDataValue(C::GetOptionsKeyString_setID(), GValue(parentSetID));
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_setID(), setID));
    return CoreErrorCodes::kSuccess;
}

// Adds fonts to sets that must share one library, since that library decides which fonts are
// allowed and whether they cross into or out of the local personal library. As with
// AddFontsToWorkgroup, the message carries the narrowed list.
TUInt32 GOrchidraDataFacade::AddFontsToSets(const TIdVector& fontIDs, const TIdVector& vSetIds, const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetOrchidraFacade().get(), CoreErrorCodes::kNullPointer);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !vSetIds.empty(), CoreErrorCodes::kInvalidParam);
    TIdVector allowed(fontIDs);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    TIdVector workgroupIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetWorkgroupIDsForSets(db, vSetIds, workgroupIDs));
    // Sets from libraries 4 and 6 give two ids and are refused. An empty result, with no library
    // found for the sets, fails the same check, which makes the access to element 0 valid.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, workgroupIDs.size() == 1, CoreErrorCodes::kNotSupported);
    const TUInt32 workgroupID = workgroupIDs[0];

    // The library's refusals, said of sets.
    const TUInt32 err = PreflightAllowedFontsInWorkgroup(allowed, workgroupID);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == kCannotAddSystemFontsToWorkgroup,
             kCannotAddSystemFontsToSet);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == kCannotAddNonGoogleFontsToWorkgroup,
             kCannotAddNonGoogleFontsToSet);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err == kCannotAddTypekitFontsToWorkgroup,
             kCannotAddTypekitFontsToSet);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, err);
    // None of the ids names a font: nothing to add.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !allowed.empty(), CoreErrorCodes::kNotFound);

    // Fonts crossing between the local personal library and the server's
    // libraries come into the sets' library first; the first font decides.
    bool intoLocal = false;
    bool outOfLocal = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetLocalPersonalCrossing(db, isClient, workgroupID, allowed[0], intoLocal, outOfLocal));
    const bool crossing = intoLocal || outOfLocal;
    if (crossing)
    {
        // One message covers both steps: it names the library and the sets, so the fonts can be
        // brought into the library and put into the sets by a single task.
        GKVMessage_AddFonts message(allowed, vSetIds, workgroupID, kAddFontLocation_Vault, false, false);
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(message, callback));
        return CoreErrorCodes::kSuccess;
    }
    GKVMessage kvMsg = MakeRequest(C::GetMessageActionString_addFontsToSets());
    kvMsg.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(vSetIds));
    kvMsg.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(allowed));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(kvMsg, callback));
    return CoreErrorCodes::kSuccess;
}

// The set ids and isDeepDelete are forwarded unread; no check is made here whether the sets exist
// or are empty.
TUInt32 GOrchidraDataFacade::DeleteSets(const TIdVector& setIDs, const TProxyPtr& callback, bool isDeepDelete)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_deleteSets());
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_isDeepDelete(), GValue(isDeepDelete));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

// Takes no callback: the call goes through SendAgentMessage and gets a reply. The content of the
// reply is not used, just the error code of the exchange.
TUInt32 GOrchidraDataFacade::RenameSet(TUInt32 setID, const std::string& strName)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_renameSet());
    request.SetMessageDataValue(C::GetOptionsKeyString_setID(), GValue(setID));
    request.SetMessageDataValue(C::GetOptionsKeyString_setName(), GValue(strName));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The common body of the two calls that take fonts out of sets. They differ in the action name
// alone, so a key added here reaches both requests.
TUInt32 SendRemoveFonts(GOrchidraDataFacade& facade, const std::string& action,
                        const GOrchidraDataFacade::TIdVector& fontIDs, const GOrchidraDataFacade::TIdVector& setIDs,
                        const GOrchidraDataFacade::TProxyPtr& callback, bool isDeepDelete)
{
    GKVMessage request = MakeRequest(action);
    request.SetMessageDataValue(C::GetOptionsKeyString_fontIDs(), GValue(fontIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_isDeepDelete(), GValue(isDeepDelete));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(facade, request, callback));
    return CoreErrorCodes::kSuccess;
}

// The common body for moving and copying sets. Whether destID is a set or a library follows from
// the action, so the two have to be chosen together.
TUInt32 SendSetsToContainer(GOrchidraDataFacade& facade, const std::string& action,
                            const GOrchidraDataFacade::TIdVector& srcSetIDs, TUInt32 destID,
                            const GOrchidraDataFacade::TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(action);
    // The key is named for a single id but holds the whole list of source sets.
    request.SetMessageDataValue(C::GetOptionsKeyString_srcID(), GValue(srcSetIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_destID(), GValue(destID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(facade, request, callback));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Same arguments and keys as RemoveFontsFromSets; the action name is what asks for the sets'
// ancestries as well.
TUInt32 GOrchidraDataFacade::RemoveFontsFromSetAncestries(const TIdVector& fontIDs, const TIdVector& setIDs,
                                                          const TProxyPtr& callback, bool isDeepDelete)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRemoveFonts(*this, C::GetMessageActionString_removeFontsFromSetAncestries(), fontIDs, setIDs, callback,
                            isDeepDelete));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RemoveFontsFromSets(const TIdVector& fontIDs, const TIdVector& setIDs,
                                                 const TProxyPtr& callback, bool isDeepDelete)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRemoveFonts(*this, C::GetMessageActionString_removeFontsFromSets(), fontIDs, setIDs, callback,
                            isDeepDelete));
    return CoreErrorCodes::kSuccess;
}

// Sends the move without a preflight, in contrast to the two copy calls below.
TUInt32 GOrchidraDataFacade::MoveSetsToSet(const TIdVector& srcSetIDs, TUInt32 destSetID, const TProxyPtr& callback)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendSetsToContainer(*this, C::GetMessageActionString_moveSetToSet(), srcSetIDs, destSetID, callback));
    return CoreErrorCodes::kSuccess;
}

// Checks before sending whether the fonts of the source sets may enter the library of the
// destination set. A refusal comes back with the code worded for libraries; the translation made
// in AddFontsToSets is not applied here.
TUInt32 GOrchidraDataFacade::CopySetsToSet(const TIdVector& srcSetIDs, TUInt32 destSetID, const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback.get(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    TUInt32 destWorkgroupID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetSetWorkgroupID(db, destSetID, destWorkgroupID));
    TIdVector srcFontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetFontsInSets(db, srcSetIDs, srcFontIDs));
    // Used for its error code alone. The narrowed list is not sent, as the message names sets and
    // not fonts. Source sets without fonts give an empty list, which passes, so empty sets can be
    // copied.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, PreflightAllowedFontsInWorkgroup(srcFontIDs, destWorkgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendSetsToContainer(*this, C::GetMessageActionString_copySetToSet(), srcSetIDs, destSetID, callback));
    return CoreErrorCodes::kSuccess;
}

// Same check as in CopySetsToSet, but the destination library is given, so no lookup through a set
// is needed.
TUInt32 GOrchidraDataFacade::CopySetsToWorkgroup(const TIdVector& srcSetIDs, TUInt32 destWorkgroupID,
                                                 const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback.get(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    TIdVector srcFontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetFontsInSets(db, srcSetIDs, srcFontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, PreflightAllowedFontsInWorkgroup(srcFontIDs, destWorkgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendSetsToContainer(*this, C::GetMessageActionString_copySetToWorkgroup(), srcSetIDs, destWorkgroupID,
                                callback));
    return CoreErrorCodes::kSuccess;
}

// Needs the Orchidra facade to exist and checks that before the request is built. The new type is
// sent for all listed sets in one message.
TUInt32 GOrchidraDataFacade::SetTopLevelSetType(const TIdVector& setIDs, ESetType eSetType, const TProxyPtr& callback)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetOrchidraFacade().get(), CoreErrorCodes::kNullPointer);
    GKVMessage request = MakeRequest(C::GetMessageActionString_setTopLevelSetType());
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_setType(), GValue(static_cast<int>(eSetType)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

// One value applies to the whole list; sets that need different values take separate calls.
TUInt32 GOrchidraDataFacade::SetIsServerPermActiveSet(const TIdVector& setIDs, bool bIsServerPermActive,
                                                      const TProxyPtr& callback)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_setIsServerPermActive());
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_setIsServerPermActive(), GValue(bIsServerPermActive));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendRequiredTask(*this, request, callback));
    return CoreErrorCodes::kSuccess;
}

// Reads whether the logged-in user has start-up sets switched off. The setting is stored per user,
// so the user id has to be found first.
TUInt32 GOrchidraDataFacade::ServerPermActiveSetsDisabled(bool& disabled)
{
    // Logged with the font manager's identifier, where the start-up sets
    // are served.
    static const char* const kLogId = "FontManagerFacade";
    // Set before the first step that can fail, so after a failed connection or user lookup the
    // caller sees the sets as not disabled.
    disabled = false;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    unsigned int userID = 0;
    // A failed user lookup is logged at debug level, lower than the other steps, but it still ends
    // the call with its error code.
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetDisableStartupSetsSetting(db, userID, disabled));
    return CoreErrorCodes::kSuccess;
}
