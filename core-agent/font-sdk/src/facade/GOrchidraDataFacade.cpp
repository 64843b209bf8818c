/*
 * Reads font and library rows from the metadata database and holds the helpers that send requests
 * to the agent. Queries pass through QueryMetadataCache, which fetches a connection for the one
 * query it runs. Listing libraries takes two steps: GetAllWorkgroups first selects ids under
 * conditions on the library type, then GetWorkgroupDataByIDs fetches the wanted columns for those
 * ids. GetAllSmartListQueryWorkgroups narrows that listing further when the product runs as a
 * client. A failing step ends the method and its error code goes up to the caller.
 */
#include "GOrchidraDataFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSql.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteTableDef.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GVaultArchiver.h"

using namespace DataFacadeInternal;

namespace DataFacadeInternal
{
const char* const kDataFacadeLogId = "DataFacade";

// A successful status from the connection manager is not taken as proof of a connection: the
// pointer is checked as well. Callers can therefore use db without a null check of their own once
// this returns kSuccess.
TUInt32 GetDatabaseConnection(TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db.get(), CoreErrorCodes::kNullPointer);
    return CoreErrorCodes::kSuccess;
}

TUInt32 QueryMetadataCache(GSqliteQuery& query, GSqliteResultset& outResultset)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

// Null ids means no condition, so the whole table is returned. A list, even an empty one, does set
// a condition. The query asks for no order, so callers must find rows by their id and not by the
// position of that id in the list.
TUInt32 QueryTableRowsByIDs(GSqliteResultset& outResultset, const std::string& tableName,
                            const std::vector<TUInt32>* ids, const GOrchidraDataFacade::TColumnSpecs& columns)
{
    GSqliteQuery query(false);
    // The primary key is selected whatever the caller's columns are, so that a row can be matched
    // to its id even if columns leaves it out. It is qualified with the table's name.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            query.AddColumn(GSqliteQuery::CreateColumnID(GSqlitePrimaryKeyTableDef::GetPKColumnName(), tableName)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    query.AddTableToFromClause(tableName);
    if (ids != nullptr)
    {
        // The ids become one IN condition on the primary key. A repeated id does not repeat its
        // row: ids 4, 4, 9 give at most two rows.
        boost::shared_ptr<GSqliteSimpleOperator> idCondition = boost::make_shared<GSqliteSimpleOperator>();
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                idCondition->Init(GSqliteSimpleOperator::kOperator_In, tableName,
                                  GSqlitePrimaryKeyTableDef::GetPKColumnName(), *ids));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(idCondition));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

GKVMessage MakeRequest(const std::string& action)
{
    GKVMessage request;
    request.SetMessageAction(action);
    return request;
}

// Sends the request, waits for the reply and takes the number stored in it under key. The number
// is read into a local first, so id keeps its old value if sending fails or the reply has no
// readable value for the key.
TUInt32 SendRequestForID(GOrchidraDataFacade& facade, GKVMessage& request, const std::string& key, TUInt32& id)
{
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, facade.SendAgentMessage(request, reply));
    unsigned int value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, reply.GetMessageDataValue(key, value));
    id = value;
    return CoreErrorCodes::kSuccess;
}

// For tasks that must have a callback: a null one is refused with kInvalidParam before anything is
// sent, so the agent does not start work whose outcome nobody would receive.
TUInt32 SendRequiredTask(GOrchidraDataFacade& facade, GKVMessage& request,
                         const GOrchidraDataFacade::TProxyPtr& callback)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, callback != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, facade.SendAgentTaskMessage(request, callback));
    return CoreErrorCodes::kSuccess;
}
}  // namespace DataFacadeInternal

GOrchidraDataFacade::GOrchidraDataFacade(const boost::shared_ptr<GOrchidraFacade>& facade)
    : GOrchidraSubFacade(facade), mPasteboardFilesCopied(false), mPasteboardPickerGenerated(false)
{
}

GOrchidraDataFacade::~GOrchidraDataFacade()
{
    // Through the release rule of DestroyVaultArchiver, so that a facade
    // dropped from its archiver's own completion report does not wait for
    // that very thread.
    if (mVaultArchiver)
        DestroyVaultArchiver();
}

TUInt32 GOrchidraDataFacade::GetFontDataByIDs(GSqliteResultset& outResultset, const TIdVector& fontIDs,
                                              const TColumnSpecs& columns)
{
    // A font query without ids would select every font: an empty list asks
    // for none.
    if (fontIDs.empty())
    {
        // The caller may pass a resultset still filled by an earlier query. It is released so that
        // those rows are not taken for the answer to this call.
        outResultset.Release();
        return CoreErrorCodes::kSuccess;
    }
    GFontQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FontsByIds(fontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

// Passes the address of the list, never null, so an empty list cannot turn into a request for the
// whole table.
TUInt32 GOrchidraDataFacade::GetWorkgroupDataByIDs(GSqliteResultset& outResultset, const TIdVector& workgroupIDs,
                                                   const TColumnSpecs& columns)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            QueryTableRowsByIDs(outResultset, GFontWorkgroupTableDef::GetTableName(), &workgroupIDs, columns));
    return CoreErrorCodes::kSuccess;
}

// Rewrites the query's root condition to let the Google master library in or keep it out. Call it
// after the query's other conditions are set, since it wraps the root it finds. The query must
// also select from the workgroup table, because the condition names that table's type column.
TUInt32 GOrchidraDataFacade::AddGoogleWebFontsQueryOp(GSqliteQuery& query, bool alwaysIncludeGoogleWorkgroups)
{
    const boost::shared_ptr<GSqliteQueryOperator> oldRoot = query.GetRootOperator();
    bool enabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsGoogleWebFontsEnabled(enabled));
    // The argument can only switch the library on. With the setting off and the argument true the
    // query is built as if the setting were on; with the argument false the setting decides.
    enabled = enabled || alwaysIncludeGoogleWorkgroups;

    boost::shared_ptr<GSqliteSimpleOperator> google = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            google->Init(enabled ? GSqliteSimpleOperator::kOperator_Equals : GSqliteSimpleOperator::kOperator_NotEquals,
                         GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetTypeColumnName(),
                         static_cast<TUInt32>(kWorkgroupType_MasterGoogle)));

    // On: the Google master joins whatever the old condition selects (no
    // condition: every library already matches). Off: it is taken out.
    boost::shared_ptr<GSqliteQueryOperator> newRoot;
    if (oldRoot)
    {
        // With an old condition X this gives "X or type = Google master" when on, and "X and type
        // <> Google master" when off. The operator and the comparison have to change together: "X
        // or type <> Google master" would let in nearly every library that X excludes.
        boost::shared_ptr<GSqliteCompoundOperator> both = boost::make_shared<GSqliteCompoundOperator>(
            enabled ? GSqliteCompoundOperator::kOperator_Or : GSqliteCompoundOperator::kOperator_And);
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, both->Add(oldRoot));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, both->Add(google));
        newRoot = both;
    }
    else if (!enabled)
    {
        newRoot = google;
    }
    // newRoot is still null when the library is on and there was no old condition. The query then
    // stays without a condition.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(newRoot));
    return CoreErrorCodes::kSuccess;
}

// Lists the libraries with the requested columns. The first query selects only ids, under the type
// conditions; the second fetches the columns for exactly those ids.
TUInt32 GOrchidraDataFacade::GetAllWorkgroups(GSqliteResultset& outResultset, const TColumnSpecs& columns,
                                              bool alwaysIncludeGoogleWorkgroups)
{
    outResultset.Release();
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetWorkgroupIdColumnName()));
    query.AddTableToFromClause(GFontWorkgroupTableDef::GetTableName());

    // Asked again by AddGoogleWebFontsQueryOp; here only a failing read stops
    // the listing early.
    bool googleEnabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsGoogleWebFontsEnabled(googleEnabled));

    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    // Only the status of the look-up matters here; the id itself is not used afterwards.
    unsigned int nimbraID = 0;
    if (GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_MasterNimbra, nimbraID) != CoreErrorCodes::kNotFound)
    {
        // While the retired web-font master exists it and the deprecated
        // libraries stay hidden.
        const std::vector<TUInt32> hidden = {static_cast<TUInt32>(kWorkgroupType_MasterNimbra),
                                             static_cast<TUInt32>(kWorkgroupType_QuillchestDeprecated)};
        boost::shared_ptr<GSqliteSimpleOperator> typeCondition = boost::make_shared<GSqliteSimpleOperator>();
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                typeCondition->Init(GSqliteSimpleOperator::kOperator_NotIn, GFontWorkgroupTableDef::GetTableName(),
                                    GFontWorkgroupTableDef::GetTypeColumnName(), hidden));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(typeCondition));
    }
    // Has to follow the type condition above, which it takes over as the old root. In the other
    // order, SetRootOperator would put the type condition in place of the Google one.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            AddGoogleWebFontsQueryOp(query, alwaysIncludeGoogleWorkgroups));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    // With no ids there is nothing to fetch, and the second query is skipped. The resultset
    // returned is then the one of the id query, so it has no rows and was not built from the
    // caller's columns.
    if (outResultset.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;

    // The ids are copied out before the next query, because outResultset serves as the target of
    // both.
    std::vector<TUInt32> ids;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Database",
            outResultset.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetWorkgroupIdColumnName(), ids));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetWorkgroupDataByIDs(outResultset, ids, columns));
    return CoreErrorCodes::kSuccess;
}

// Collects the ids of the libraries a smart list may search. Outside a client these are all the
// libraries GetAllWorkgroups lists; a client leaves some out by type and by permission. An error
// in the middle of the loop leaves the ids gathered so far in the set, so use it only after
// kSuccess.
TUInt32 GOrchidraDataFacade::GetAllSmartListQueryWorkgroups(TIdSet& workgroupIDs)
{
    workgroupIDs.clear();
    TColumnSpecs specs(2);
    specs[0].strColumnId = GOrchidraColumnID::GetWorkgroupIdColumnName();
    specs[1].strColumnId = GOrchidraColumnID::GetWorkgroupTypeColumnName();

    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    GSqliteResultset rs;
    // False leaves the Google library to the user's setting: it is searched only while web fonts
    // are enabled.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetAllWorkgroups(rs, specs, false));
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        TUInt32 id = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetWorkgroupTypeColumnName(), type));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                rs.GetValue(row, GOrchidraColumnID::GetWorkgroupIdColumnName(), id));
        // Example for a client with libraries 1 (AllServerFonts), 2 (Global) and 3 (another type,
        // not WorkgroupAdmin): 1 is skipped, 2 is kept only if the user may activate from it, and
        // 3 is kept.
        if (isClient)
        {
            if (type == kWorkgroupType_AllServerFonts || type == kWorkgroupType_WorkgroupAdmin)
                continue;
            if (type == kWorkgroupType_Global)
            {
                // Asked for this library's id, and only for the Global type, so other types cost
                // no permission look-up.
                bool canActivate = true;
                CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsUserAllowedToActivate(id, canActivate));
                if (!canActivate)
                    continue;
            }
        }
        workgroupIDs.insert(id);
    }
    return CoreErrorCodes::kSuccess;
}
