/*
 * Creates, edits, reads and runs smart lists, which are selections of libraries, sets and smart
 * sets. Changes are packed into request messages and sent to the agent, while reads go straight to
 * the database. A stored list is held as XML: GetSmartListQuery parses it into a GSmartListQuery,
 * and QueryForSmartListFonts turns that into a font query limited to the libraries that
 * GetAllSmartListQueryWorkgroups returns. Built-in lists are matched by font location instead, and
 * the calls that rename, redefine, delete or read the definition of a list answer kNotSupported
 * for their ids.
 */
#include "GOrchidraDataFacade.h"

#include <algorithm>
#include <iterator>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GSmartListQuery.h"
#include "GSmartSetQuery.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GSqliteTableDef.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace
{
// The ids of the items (rows of the table) that lie in one of the
// libraries, in row order.
TUInt32 FilterItemsToWorkgroups(TDatabasePtr& db, const std::set<TUInt32>& itemIDs,
                                const std::set<TUInt32>& workgroupIDs, const std::string& tableName,
                                const std::string& workgroupIDFKColumnName, std::vector<TUInt32>& ids)
{
    // Cleared ahead of the checks, so a caller that reuses the vector never sees ids from an
    // earlier call when a parameter is rejected.
    ids.clear();
    CHK_NULL(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db.get(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !tableName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !workgroupIDFKColumnName.empty(),
             CoreErrorCodes::kInvalidParam);
    // With no items or no libraries nothing can match, so the answer is an empty list and success,
    // and no IN operator is built from an empty set.
    if (itemIDs.empty() || workgroupIDs.empty())
        return CoreErrorCodes::kSuccess;

    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string idColumn = GSqliteQuery::CreateColumnID(pk, tableName);
    GSqliteQuery query(false);
    query.AddTableToFromClause(tableName);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(idColumn));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetWorkgroupTypeColumnName()));
    // The outer join keeps an item's row even if its library has no row in the workgroup table.
    // The library filter below tests the item's own foreign key column, so it does not depend on
    // the join finding a match.
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(tableName, workgroupIDFKColumnName,
                                                       GFontWorkgroupTableDef::GetTableName(), pk,
                                                       GSqliteQuery::eLeftOuterJoin));
    boost::shared_ptr<GSqliteSimpleOperator> items = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            items->Init(GSqliteSimpleOperator::kOperator_In, tableName, pk, itemIDs));
    boost::shared_ptr<GSqliteSimpleOperator> libraries = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            libraries->Init(GSqliteSimpleOperator::kOperator_In, tableName, workgroupIDFKColumnName, workgroupIDs));
    // Both conditions must hold for a row. With items 3, 5 and 9 in libraries 1, 2 and 1, and
    // workgroupIDs holding just 1, the query yields 3 and 9.
    boost::shared_ptr<GSqliteCompoundOperator> both =
        boost::make_shared<GSqliteCompoundOperator>(GSqliteCompoundOperator::kOperator_And);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, both->Add(items));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, both->Add(libraries));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(both));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, rs));
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        // The value is looked up by the same table-qualified column id that was added to the
        // query, so the two uses must stay identical. A failure here returns at once and leaves
        // the ids read so far in the vector.
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetValue(row, idColumn, id));
        ids.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}

// The font-location words a built-in smart list matches; false for any
// other id.
bool BuiltinSmartListLocations(TUInt32 smartListID, std::vector<std::string>& words)
{
    // A match replaces the whole word list. The default case leaves it untouched, and its false
    // result sends QueryForSmartListFonts down the stored-list path.
    switch (smartListID)
    {
        case GOrchidraDataFacade::kBuiltinSmartList_VaultAndInPlace:
            words = {GSmartSetQuery::GetStrFont_Vault(), GSmartSetQuery::GetStrFont_LeftInPlace(),
                     GSmartSetQuery::GetStrFont_LeftInPlaceTemporary()};
            return true;
        case GOrchidraDataFacade::kBuiltinSmartList_Google:
            words = {GSmartSetQuery::GetStrFont_Google()};
            return true;
        case GOrchidraDataFacade::kBuiltinSmartList_SystemFonts:
            words = {GSmartSetQuery::GetStrSystemFont_AllSystemFonts()};
            return true;
        case GOrchidraDataFacade::kBuiltinSmartList_Typekit:
            words = {GSmartSetQuery::GetStrFont_Typekit()};
            return true;
        default:
            return false;
    }
}

// Shared by CreateSmartList and SetSmartListQuery, so both requests carry the selection under the
// same three keys. Empty sets are sent too, which means a request always states the complete
// selection and not a change to it.
void SetSmartListIDs(GKVMessage& request, const std::set<TUInt32>& workgroupIDs, const std::set<TUInt32>& setIDs,
                     const std::set<TUInt32>& smartSetIDs)
{
    request.SetMessageDataValue(C::GetOptionsKeyString_workgroupIDs(), GValue(workgroupIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_setIDs(), GValue(setIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_smartSetIDs(), GValue(smartSetIDs));
}
}  // namespace

bool GOrchidraDataFacade::IsBuiltinSmartListID(TUInt32 smartListID)
{
    // Built-in ids occupy the top of the unsigned range, from kBuiltinSmartList_SystemFonts
    // upward, with 0xFFFFFFFE cut out: 0xFFFFFFFF counts as built in, 0xFFFFFFFE does not. The
    // test is wider than the switch in BuiltinSmartListLocations, so an id can pass here and still
    // have no location words.
    return smartListID >= kBuiltinSmartList_SystemFonts && smartListID != 0xFFFFFFFE;
}

// Returns the id and name of the lists stored in the smart list table, sorted by name in ascending
// order. Built-in lists are not added to the rows here.
TUInt32 GOrchidraDataFacade::GetAllSmartLists(GSqliteResultset& smartLists)
{
    smartLists.Release();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    GSqliteQuery query(false);
    query.AddTableToFromClause(GFontSmartListTableDef::GetTableName());
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetSmartListIdColumnName()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            query.AddColumn(GOrchidraColumnID::GetSmartListNameColumnName(), GSqliteQuery::eAscending));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, smartLists));
    return CoreErrorCodes::kSuccess;
}

// The new list's id comes back through smartListID, which SendRequestForID fills using the
// smartListID key. The name is passed on as given, with no check for an empty or duplicate one at
// this point.
TUInt32 GOrchidraDataFacade::CreateSmartList(const std::string& name, const TIdSet& workgroupIDs, const TIdSet& setIDs,
                                             const TIdSet& smartSetIDs, TUInt32& smartListID)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_createSmartList());
    request.SetMessageDataValue(C::GetOptionsKeyString_name(), GValue(name));
    SetSmartListIDs(request, workgroupIDs, setIDs, smartSetIDs);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            SendRequestForID(*this, request, C::GetOptionsKeyString_smartListID(), smartListID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RenameSmartList(TUInt32 smartListID, const std::string& name)
{
    // CHK_COND returns its error when the condition is true, the reverse of CHK_TRUE. The refusal
    // therefore happens before any message is built, and the agent never hears about a built-in
    // id.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    GKVMessage request = MakeRequest(C::GetMessageActionString_renameSmartList());
    request.SetMessageDataValue(C::GetOptionsKeyString_name(), GValue(name));
    request.SetMessageDataValue(C::GetOptionsKeyString_smartListID(), GValue(smartListID));
    GKVMessage reply;
    // The reply's content is not read; the status returned by the send is what the caller gets.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

// Replaces the selection of a stored list. To add one set, a caller has to pass the existing ids
// along with the new one, for example those obtained from GetSmartList.
TUInt32 GOrchidraDataFacade::SetSmartListQuery(TUInt32 smartListID, const TIdSet& workgroupIDs, const TIdSet& setIDs,
                                               const TIdSet& smartSetIDs)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    GKVMessage request = MakeRequest(C::GetMessageActionString_setSmartListQuery());
    request.SetMessageDataValue(C::GetOptionsKeyString_smartListID(), GValue(smartListID));
    SetSmartListIDs(request, workgroupIDs, setIDs, smartSetIDs);
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::DeleteSmartList(TUInt32 smartListID)
{
    // Built-in ids are turned away before a delete request exists.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    GKVMessage request = MakeRequest(C::GetMessageActionString_deleteSmartList());
    request.SetMessageDataValue(C::GetOptionsKeyString_smartListID(), GValue(smartListID));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetSmartList(TUInt32 smartListID, std::string& name, TIdSet& workgroupIDs,
                                          TIdSet& setIDs, TIdSet& smartSetIDs)
{
    // All four outputs are emptied before the built-in check, so a refused or failed call does not
    // leave a previous list's ids behind.
    name.clear();
    workgroupIDs.clear();
    setIDs.clear();
    smartSetIDs.clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    std::string xml;
    // The lookup receives the caller's name directly, so the name can already be filled in if the
    // XML then fails to parse. The three id sets are assigned after a successful parse and stay
    // empty otherwise.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetSmartList(db, smartListID, name, xml));
    GSmartListQuery query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetFromXMLString(xml));
    workgroupIDs = query.GetQueryWorkgroups();
    setIDs = query.GetQuerySets();
    smartSetIDs = query.GetQuerySmartSets();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetSmartListQuery(TUInt32 smartListID, GSmartListQuery& query)
{
    // When this check refuses the id, the caller's query object has not been touched.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, IsBuiltinSmartListID(smartListID),
             CoreErrorCodes::kNotSupported);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    // The lookup delivers name and XML together; the name is dropped because the caller wants just
    // the query.
    std::string name;
    std::string xml;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetSmartList(db, smartListID, name, xml));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetFromXMLString(xml));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::QueryForSmartListFonts(const GSmartListQuery& query, const TColumnSpecs& columnSpecs,
                                                    GSqliteResultset& results)
{
    // Old rows are released first, so each early return below, whether an error or an empty
    // answer, leaves no stale results.
    results.Release();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !columnSpecs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    TIdSet allowed;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetAllSmartListQueryWorkgroups(allowed));
    // Without a permitted library the answer is empty. This comes before smart sets are
    // considered, so a list made up of smart sets alone also yields nothing here.
    if (allowed.empty())
        return CoreErrorCodes::kSuccess;

    // Libraries selected whole; the sets of the other allowed libraries;
    // every smart set, whatever library it draws on.
    const TIdSet& selected = query.GetQueryWorkgroups();
    TIdVector workgroupIDs;
    // The set algorithms need sorted input, which ordered sets provide. With selected 2 and 5 and
    // allowed 1, 2 and 3, this gives 2; library 5 is silently dropped.
    std::set_intersection(selected.begin(), selected.end(), allowed.begin(), allowed.end(),
                          std::back_inserter(workgroupIDs));
    TIdSet filterWorkgroupIDs;
    // In the same example this leaves 1 and 3. Sets in library 2 need no filter of their own
    // because the whole library is already included.
    std::set_difference(allowed.begin(), allowed.end(), selected.begin(), selected.end(),
                        std::inserter(filterWorkgroupIDs, filterWorkgroupIDs.end()));
    TIdVector setIDs;
    // Sets are kept if they lie in an allowed library that was not selected whole. Sets in
    // libraries outside the allowed ones disappear at this step.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            FilterItemsToWorkgroups(db, query.GetQuerySets(), filterWorkgroupIDs, GFontSetTableDef::GetTableName(),
                                    GFontSetTableDef::GetWorkgroupFKColumnName(), setIDs));
    const TIdVector smartSetIDs(query.GetQuerySmartSets().begin(), query.GetQuerySmartSets().end());
    // Reached when the list is empty or everything in it was filtered out. Returning here means
    // that a font query with three empty filters is never run.
    if (workgroupIDs.empty() && setIDs.empty() && smartSetIDs.empty())
        return CoreErrorCodes::kSuccess;

    GFontQuery fonts;
    fonts.SetIsSmartListQuery(true);
    fonts.SetFiltersToCurrentPlatform(true);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(fonts, columnSpecs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, fonts.FilterByFontsInWorkgroups(workgroupIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, fonts.FilterByFontsInSets(setIDs, false));
    // The second argument is the list of libraries selected whole, not the full allowed set.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, fonts.FilterByFontsInSmartSets(smartSetIDs, workgroupIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(fonts, results));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::QueryForSmartListFonts(TUInt32 smartListID, const TColumnSpecs& columnSpecs,
                                                    GSqliteResultset& results)
{
    results.Release();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kDataFacadeLogId, !columnSpecs.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<std::string> locations;
    // Ids without location words are treated as stored lists. A built-in id that the switch does
    // not know also comes this way, and GetSmartListQuery then refuses it with kNotSupported.
    if (!BuiltinSmartListLocations(smartListID, locations))
    {
        GSmartListQuery query;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetSmartListQuery(smartListID, query));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryForSmartListFonts(query, columnSpecs, results));
        return CoreErrorCodes::kSuccess;
    }

    // The Any criterion makes one matching location enough. The vault and in-place list has three
    // words, and a font would hardly satisfy all of them at once.
    boost::shared_ptr<GSmartSetQuery> byLocation =
        boost::make_shared<GSmartSetQuery>(kFontMatchCriteria_Any, true);
    for (const std::string& word : locations)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                byLocation->AddQueryTerm(kQueryTarget_FontLocation,
                                         kQueryOperator_Matches, word));
    }
    GFontQuery fonts;
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    // Just a client has its built-in lists narrowed to the allowed libraries. Otherwise the
    // location terms and the platform filter decide alone, whereas stored lists are narrowed in
    // both cases.
    if (isClient)
    {
        TIdSet allowed;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetAllSmartListQueryWorkgroups(allowed));
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                fonts.FilterByFontsInWorkgroups(TIdVector(allowed.begin(), allowed.end())));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(fonts, columnSpecs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, fonts.AddSmartSet(byLocation));
    fonts.SetFiltersToCurrentPlatform(true);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(fonts, results));
    return CoreErrorCodes::kSuccess;
}
