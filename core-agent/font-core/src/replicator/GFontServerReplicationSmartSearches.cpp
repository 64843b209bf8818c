// Step eight of a pass: smart sets kept on the server as smart searches, in
// five phases: local deletions sent, local changes sent, the server's list
// applied, smart sets made here created on the server, and smart sets the
// server no longer lists deleted here. Locked (built-in) smart sets never
// take part.
//
// The server's query text carries the XML characters as entities; it is
// turned back before it is compared or stored.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GErrorCodeRegistry.h"
#include "GFontServerLibrary.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GLogger.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GReplicationProgressTexts.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"

namespace
{
using namespace FontServerReplication;
constexpr TUInt32 kSmartSearchesStage = 12;


// The local smart sets the step knows by server UUID.
struct SSharedSmartSets
{
    std::map<GUuid, TUInt32> ids;
    std::map<GUuid, std::string> names;
    std::map<GUuid, std::string> queries;
};

// A shared smart set takes the server's name and query where its row is not
// newer. It is marked uploaded only when its row then holds the server's
// name and query: a change the user made since the changed ones were sent
// stays pending for the next pass.
TUInt32 ApplyKnownSmartSearch(TDatabasePtr& db, TUInt32 id, const std::string& localName, const std::string& localQuery,
                              const std::string& serverName, const std::string& serverQuery, const GDateTime& date)
{
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    if (localName != serverName)
        CHK_ERR(kError, kLogId, GOrchidraSql::RenameSmartSet(db, id, serverName, date));
    if (localQuery != serverQuery)
        CHK_ERR(kError, kLogId, GOrchidraSql::SetSmartSetQuery(db, id, serverQuery, date));
    std::string storedName, storedQuery;
    bool locked = false, uploaded = false;
    unsigned int user = 0;
    GDateTime storedDate(GDateTime::kEmptyDateTime);
    CHK_ERR(kError, kLogId,
            GOrchidraSql::GetSmartSetInfo(db, id, storedName, storedQuery, locked, user, uploaded, storedDate));
    if (storedName == serverName && storedQuery == serverQuery)
        CHK_ERR(kError, kLogId, GOrchidraSql::SetSmartSetIsUploaded(db, id, true));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 InsertNewSmartSearch(TDatabasePtr& db, const GUuid& uuid, const std::string& name, const std::string& query,
                             const GDateTime& date)
{
    GSmartSetQuery parsed;
    // A query that does not parse still makes its smart set (an empty one).
    (void)parsed.SetFromXMLString(query);
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    unsigned int id = 0;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::InsertSmartSetRow(db, parsed, name, false, id, uuid,
                                            GOrchidraServerBaseTableDef::kDefaultServerVersion, date));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetSmartSetIsUploaded(db, id, true));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Applies the fetched list, in its order; listed receives every UUID read.
TUInt32 ApplySmartSearches(TDatabasePtr& db, const GFontServerSmartSearchCollection& searches,
                           const SSharedSmartSets& shared, std::set<GUuid>& listed)
{
    for (const GFontServerSmartSearch& search : searches.smartsearches)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        if (uuid.Set(search.uuid.get()) != CoreErrorCodes::kSuccess)
            continue;
        listed.insert(uuid);
        // Without a readable date the server's record counts as new.
        GDateTime date;
        GDateTime read(GDateTime::kEmptyDateTime);
        if (!search.date_updated.get().empty() &&
            read.SetFromISO8601String(search.date_updated.get()) == CoreErrorCodes::kSuccess)
            date = read;
        const std::string query = GStringUtils::UnescapeRequiredXMLEntities(search.query.get());
        const auto known = shared.ids.find(uuid);
        if (known != shared.ids.end())
            CHK_ERR(kError, kLogId,
                    ApplyKnownSmartSearch(db, known->second, shared.names.at(uuid), shared.queries.at(uuid),
                                          search.name.get(), query, date));
        else
            CHK_ERR(kError, kLogId, InsertNewSmartSearch(db, uuid, search.name.get(), query, date));
    }
    return CoreErrorCodes::kSuccess;
}

// Deletes, without tombstones, the shared smart sets the list lacks.
TUInt32 DeleteUnlistedSmartSets(TDatabasePtr& db, const SSharedSmartSets& shared, const std::set<GUuid>& listed)
{
    TUInt32Vector toDelete;
    for (const auto& entry : shared.ids)
        if (listed.count(entry.first) == 0)
            toDelete.push_back(entry.second);
    if (toDelete.empty())
        return CoreErrorCodes::kSuccess;
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::DeleteSmartSets(db, toDelete, false));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontServerReplicationEngine::ReplicateSmartSearches()
{
    GLogger& log = GLogger::GetSharedInstance();
    GFontServerProxy& proxy = GetFontServerProxy();
    TDatabasePtr db;
    TUInt32 result = GetDatabase(db);
    SSharedSmartSets shared;
    GFontServerSmartSearchCollection searches;
    std::string etag;
    bool fetched = false;
    std::set<GUuid> listed;
    if (result == CoreErrorCodes::kSuccess)
    {
        PostReplicationStageProgress(GReplicationProgressTexts::kReplicatingSmartSets, GetReplicationID(),
                                     kSmartSearchesStage, 0, 1);
        std::vector<GUuid> deleted;
        result = GetDeletedSmartSearches(db, deleted);
        // The first failure ends the phase; the deletions after it stay
        // recorded for the next pass.
        for (size_t i = 0; result == CoreErrorCodes::kSuccess && i < deleted.size(); ++i)
            result = proxy.DeleteSmartSearch(deleted[i]);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        TUInt32Vector changed;
        result = GOrchidraSql::GetUnuploadedSmartSets(db, changed);
        for (size_t i = 0; result == CoreErrorCodes::kSuccess && i < changed.size(); ++i)
        {
            GUuid unused(GUuid::kEmptyUuid);
            result = proxy.AddOrUpdateSmartSearch(changed[i], unused);
        }
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GetSharedSmartSearchInfo(shared.ids, shared.names, shared.queries);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        log.Log(kLogId, kInfo, "Retrieving server smart searches");
        const TUInt32 fetchErr = proxy.GetSmartSearches(searches, etag);
        result = TakeFetchedList(fetchErr, searches.smartsearches.was_read(), fetched);
    }
    if (result == CoreErrorCodes::kSuccess && fetched)
    {
        log.Log(kLogId, kInfo, "Replicating %u smart searches", static_cast<unsigned>(searches.smartsearches.size()));
        result = ApplySmartSearches(db, searches, shared, listed);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        TIdVector unAdded;
        result = GetUnAddedSmartSearches(unAdded);
        CHK_ERR_LOG(kError, kLogId, result);
        if (result == CoreErrorCodes::kSuccess)
            log.Log(kLogId, kInfo, "Uploading %u new smart searches", static_cast<unsigned>(unAdded.size()));
        for (size_t i = 0; result == CoreErrorCodes::kSuccess && i < unAdded.size(); ++i)
        {
            result = proxy.AddSmartSearch(unAdded[i]);
            CHK_ERR_LOG(result == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError, kLogId, result);
        }
    }
    // Only a fetched list, applied in full, may delete.
    if (result == CoreErrorCodes::kSuccess && fetched)
    {
        result = DeleteUnlistedSmartSets(db, shared, listed);
        if (result == CoreErrorCodes::kSuccess && !etag.empty())
        {
            result = GOrchidraSql::SetETagForURL(db, searches.url(), etag);
            CHK_ERR_LOG(kError, kLogId, result);
        }
    }
    log.Log(kLogId, kInfo, "Finished replicating smart searches with error: %s (%u)",
            GetNameForErrorCode(result).c_str(), result);
    return result;
}

TUInt32 GFontServerReplicationEngine::GetDeletedSmartSearches(TDatabasePtr& db, std::vector<GUuid>& deleted)
{
    deleted.clear();
    CHK_NULL(kError, kLogId, db, CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(&rs, "SELECT uuid FROM DeletedSmartSets ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        CHK_ERR(kError, kLogId, rs.GetValue(row, 0u, uuid));
        deleted.push_back(uuid);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::GetSharedSmartSearchInfo(std::map<GUuid, TUInt32>& ids,
                                                               std::map<GUuid, std::string>& names,
                                                               std::map<GUuid, std::string>& queries)
{
    ids.clear();
    names.clear();
    queries.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId,
            db->ExecQuery(&rs,
                          "SELECT id, name, IFNULL(query_terms, ''), serverAssignedUuid FROM FontSmartSet WHERE "
                          "isLocked = 0 AND IFNULL(serverAssignedUuid, '') != '' ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        std::string name, query;
        GUuid uuid(GUuid::kEmptyUuid);
        CHK_ERR(kError, kLogId, rs.GetValue(row, 0u, id));
        CHK_ERR(kError, kLogId, rs.GetValue(row, 1u, name));
        CHK_ERR(kError, kLogId, rs.GetValue(row, 2u, query));
        CHK_ERR(kError, kLogId, rs.GetValue(row, 3u, uuid));
        ids[uuid] = id;
        names[uuid] = name;
        queries[uuid] = query;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::GetUnAddedSmartSearches(TIdVector& smartSetIDs)
{
    smartSetIDs.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId,
            db->ExecQuery(&rs,
                          "SELECT id FROM FontSmartSet WHERE isLocked = 0 AND IFNULL(serverAssignedUuid, '') = '' "
                          "ORDER BY id ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        CHK_ERR(kError, kLogId, rs.GetValue(row, 0u, id));
        smartSetIDs.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}
