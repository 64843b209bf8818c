// Smart searches: the server's copies of the local smart sets, created,
// changed field by field and deleted, with the rows' upload state.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerLibrary.h"
#include "GFontSetTableDef.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// A server that cannot be reached or is failing: the rows stay pending and
// the next replication sends them.
bool IsServerAway(TUInt32 err)
{
    return err == GFontServerProxy::kFailedToConnect || err == GFontServerProxy::kServerError ||
           err == GFontServerProxy::kServerUnavailable;
}

TUInt32 ForgiveServerAway(TUInt32 err)
{
    return IsServerAway(err) ? CoreErrorCodes::kSuccess : err;
}

// A smart search the server does not know counts as deleted too.
TUInt32 ForgiveServerAwayOrGone(TUInt32 err)
{
    return err == CoreErrorCodes::kNotFound ? CoreErrorCodes::kSuccess : ForgiveServerAway(err);
}

// The name, the query XML, the server UUID and the date of one smart set.
TUInt32 QuerySmartSet(TUInt32 smartSetID, GSqliteQuery& query)
{
    const std::string& table = GFontSmartSetTableDef::GetTableName();
    CHK_ERR(kError, kLogId, query.AddTableToFromClause(table));
    for (const std::string* column :
         {&GOrchidraColumnID::GetSmartSetNameColumnName(), &GOrchidraColumnID::GetSmartSetQueryXmlColumnName(),
          &GOrchidraColumnID::GetSmartSetUuidColumnName(), &GOrchidraColumnID::GetSmartSetDateUpdatedColumnName()})
        CHK_ERR(kError, kLogId, query.AddColumn(*column));
    boost::shared_ptr<GSqliteSimpleOperator> condition(new GSqliteSimpleOperator());
    CHK_ERR(kError, kLogId, condition->Init(GSqliteSimpleOperator::kOperator_Equals, table,
                                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), smartSetID));
    CHK_ERR(kError, kLogId, query.SetRootOperator(condition));
    return CoreErrorCodes::kSuccess;
}

// Reads the server's copy, changes it and sends it back whole; the local
// row is then marked uploaded.
template <typename TChange>
TUInt32 ChangeSmartSearch(GRestFontServerProxy& proxy, const GUuid& uuid, const TChange& change)
{
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, proxy.GetAuthHeaders(headers, false));
    GFontServerSmartSearch smartSearch;
    CHK_ERR(kError, kLogId, proxy.GetSmartSearch(headers, uuid, smartSearch));
    change(smartSearch);
    CHK_ERR(kError, kLogId, proxy.SaveSmartSearch(headers, smartSearch));
    CHK_ERR(kError, kLogId, proxy.SetSmartSearchUploaded(uuid));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Model calls ----

TUInt32 GRestFontServerProxy::GetSmartSearch(THTTPHeaders& headers, const GUuid& uuid,
                                             GFontServerSmartSearch& smartSearch)
{
    GFontServerSmartSearch read;
    CHK_ERR(kError, kLogId, CallModel([&] {
                THTTPHeaders responseHeaders;
                read = GFontServerSmartSearch::find(uuid.GetString(), headers, responseHeaders);
            }));
    smartSearch = read;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SaveSmartSearch(THTTPHeaders& headers, GFontServerSmartSearch& smartSearch)
{
    smartSearch.name = SanitizeName(smartSearch.name.get());
    const bool forcePut = !smartSearch.uuid.empty();
    CHK_ERR(kError, kLogId, CallModel([&] { smartSearch.save(headers, forcePut); }));
    CHK_ERR(kError, kLogId, ClearSmartSearchesETag());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteSmartSearch(THTTPHeaders& headers, GFontServerSmartSearch& smartSearch)
{
    CHK_ERR(kError, kLogId, CallModel([&] { smartSearch.del(headers); }));
    CHK_ERR(kError, kLogId, ClearSmartSearchesETag());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerSmartSearchCollection_FindAll(THTTPHeaders& headers,
                                                                       GFontServerSmartSearchCollection& smartSearches,
                                                                       THTTPHeaders& responseHeaders)
{
    return FindAll(headers, responseHeaders, "", smartSearches);
}

// ---- Smart searches ----

TUInt32 GRestFontServerProxy::AddSmartSearch(TUInt32 smartSetID)
{
    GUuid uuid(GUuid::kEmptyUuid);
    TUInt32 err = AddOrUpdateSmartSearch(smartSetID, uuid);
    if (err == CoreErrorCodes::kSuccess)
        err = SaveSmartSearchUUID(smartSetID, uuid);
    CHK_ERR(kError, kLogId, ForgiveServerAway(err));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddOrUpdateSmartSearch(TUInt32 smartSetID, GUuid& smartSearchUuid)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, QuerySmartSet(smartSetID, query));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    CHK_COND(kError, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);

    std::string smartSearchName;
    std::string smartSearchQuery;
    GDateTime dateUpdated(GDateTime::kEmptyDateTime);
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetSmartSetNameColumnName(), smartSearchName));
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetSmartSetQueryXmlColumnName(), smartSearchQuery));
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetSmartSetUuidColumnName(), smartSearchUuid));
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetSmartSetDateUpdatedColumnName(), dateUpdated));
    CHK_COND(kError, kLogId, smartSearchName.empty(), CoreErrorCodes::kNotFound);
    CHK_COND(kError, kLogId, smartSearchQuery.empty(), CoreErrorCodes::kNotFound);

    CHK_ERR(kError, kLogId, AddOrUpdateSmartSearch(smartSearchName, smartSearchQuery, dateUpdated, smartSearchUuid));
    // A smart set that had no UUID has none stored yet, so this marks
    // nothing: the next replication sends it once more, by PUT.
    CHK_ERR(kError, kLogId, SetSmartSearchUploaded(smartSearchUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddOrUpdateSmartSearch(const std::string& name, const std::string& queryXML,
                                                     const GDateTime& dateUpdated, GUuid& uuid)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, queryXML.empty(), CoreErrorCodes::kInvalidParam);
    GFontServerSmartSearch smartSearch;
    smartSearch.name = name;
    smartSearch.query = GStringUtils::EscapeRequiredXMLEntities(queryXML);
    smartSearch.date_updated = dateUpdated.GetAsISO8601String(true);
    if (!uuid.empty())
        smartSearch.uuid = uuid.GetString();
    THTTPHeaders headers;
    const TUInt32 headersErr = GetAuthHeaders(headers, false);
    CHK_ERR(headersErr == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Info : kError, kLogId,
            headersErr);
    CHK_ERR(kError, kLogId, SaveSmartSearch(headers, smartSearch));
    // An answer without a valid UUID leaves the one given.
    GUuid answered(GUuid::kEmptyUuid);
    if (answered.Set(smartSearch.uuid.get()) == CoreErrorCodes::kSuccess)
        uuid = answered;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::RenameSmartSearch(const std::string& name, const GUuid& smartSearchUuid,
                                                const GDateTime& dateUpdated)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, smartSearchUuid.empty(), CoreErrorCodes::kInvalidParam);
    const TUInt32 err = ChangeSmartSearch(*this, smartSearchUuid, [&](GFontServerSmartSearch& smartSearch) {
        smartSearch.name = name;
        smartSearch.date_updated = dateUpdated.GetAsISO8601String(true);
    });
    CHK_ERR(kError, kLogId, ForgiveServerAway(err));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SetSmartSearchQuery(const std::string& queryXML, const GUuid& smartSearchUuid,
                                                  const GDateTime& dateUpdated)
{
    CHK_COND(kError, kLogId, queryXML.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, smartSearchUuid.empty(), CoreErrorCodes::kInvalidParam);
    const TUInt32 err = ChangeSmartSearch(*this, smartSearchUuid, [&](GFontServerSmartSearch& smartSearch) {
        smartSearch.query = GStringUtils::EscapeRequiredXMLEntities(queryXML);
        smartSearch.date_updated = dateUpdated.GetAsISO8601String(true);
    });
    CHK_ERR(kError, kLogId, ForgiveServerAway(err));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SetSmartSearchUploaded(GUuid smartSearchUuid)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // The flag alone is no change the clients need to hear of.
    GScopedSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    TUInt32Vector smartSetIDs;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::GetSmartSetIDsFromUuids(db, std::vector<GUuid>{smartSearchUuid}, smartSetIDs));
    if (smartSetIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, GOrchidraSql::SetSmartSetIsUploaded(db, smartSetIDs[0], true));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteSmartSearch(const GUuid& smartSearchUuid)
{
    CHK_COND(kError, kLogId, smartSearchUuid.empty(), CoreErrorCodes::kInvalidParam);
    const auto remove = [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        THTTPHeaders headers;
        CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
        GFontServerSmartSearch smartSearch;
        smartSearch.uuid = smartSearchUuid.GetString();
        CHK_ERR(kError, kLogId, DeleteSmartSearch(headers, smartSearch));
        CHK_ERR(kError, kLogId, GOrchidraSql::ClearDeletedSmartSet(db, smartSearchUuid));
        CHK_ERR(kError, kLogId, ClearSmartSearchesETag());
        return CoreErrorCodes::kSuccess;
    };
    // Away or gone, the tombstone stays for replication to send again.
    CHK_ERR(kError, kLogId, ForgiveServerAwayOrGone(remove()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SaveSmartSearchUUID(TUInt32 smartSetID, const GUuid& uuid)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, smartSetID, GFontSmartSetTableDef::GetTableName(), uuid));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
