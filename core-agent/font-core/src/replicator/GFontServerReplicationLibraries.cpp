// Steps four and five of a pass: the server's library list mirrored into
// local library rows, then the fonts and sets of every server library.

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFontQuery.h"
#include "GFontServerLibrary.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GOrchidraWorkgroupManager.h"
#include "GReplicationProgressTexts.h"
#include "GRestFontServerProxy.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

namespace
{
using namespace FontServerReplication;

// A column that may be NULL, read as text (NULL reads as empty).
TUInt32 ReadText(const GSqliteResultset& rs, unsigned int row, const std::string& column, std::string& text)
{
    text.clear();
    const TUInt32 err = rs.GetValue(row, column, text);
    if (err == CoreErrorCodes::kNullPointer)
    {
        text.clear();
        return CoreErrorCodes::kSuccess;
    }
    return err;
}

// The libraries whose unshare left its marker: their server library is
// being deleted while they become local again.
TUInt32 ReadPendingUnshares(GFontServerReplicationEngine::TDatabasePtr& db, const std::map<GUuid, TUInt32>& current,
                            std::set<GUuid>& pending)
{
    pending.clear();
    for (const auto& library : current)
    {
        std::string value;
        const TUInt32 err = GOrchidraSql::GetSettingsValue(
            db, GRestFontServerProxy::GetPendingUnshareSettingsKey(library.second), value);
        if (err == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kError, kLogId, err);
        pending.insert(library.first);
    }
    return CoreErrorCodes::kSuccess;
}

// The conversion of a pending unshare finished here: the library keeps its fonts.
TUInt32 FinishPendingUnshare(GFontServerReplicationEngine& engine, GFontServerReplicationEngine::TDatabasePtr& db,
                             TUInt32 workgroupID)
{
    GLogger::GetSharedInstance().Log(kLogId, kInfo, "Finishing the unsharing of library %u", workgroupID);
    CHK_ERR(kError, kLogId,
            engine.GetFontServerProxy().UpdateWorkgroup(workgroupID, GUuid::kEmptyUuid, kWorkgroupType_LocalPersonal));
    CHK_ERR(kError, kLogId,
            GOrchidraSql::DeleteSettingsValue(db, GRestFontServerProxy::GetPendingUnshareSettingsKey(workgroupID)));
    return CoreErrorCodes::kSuccess;
}

// pausesTaken: noted by BeginServerRead before the list was read.
TUInt32 ApplyLibraryList(GFontServerReplicationEngine& engine, GFontServerReplicationEngine::TDatabasePtr& db,
                         const GFontServerLibraryCollection& collection, TUInt64 pausesTaken)
{
    std::map<GUuid, TUInt32> current;
    std::map<GUuid, std::string> names;
    CHK_ERR(kError, kLogId, engine.GetSharedLibraryInfo(current, names));
    std::set<GUuid> unshared;
    CHK_ERR(kError, kLogId, ReadPendingUnshares(db, current, unshared));
    // A share under way between the reads would show as a second row of its
    // library, or as a library the server lacks and whose fonts go; so would
    // an unshare that switched its row back after the rows were read and
    // took its marker away before the markers were (it holds its pause
    // until then). A marker seen here with no pause since is one an unshare
    // left unfinished.
    CHK_ERR(kDebug, kLogId, engine.CheckNoPauseSince(pausesTaken));
    for (const GUuid& uuid : unshared)
    {
        CHK_ERR(kError, kLogId, FinishPendingUnshare(engine, db, current[uuid]));
        names.erase(uuid);
        current.erase(uuid);
    }

    std::set<GUuid> listed;
    for (const GFontServerLibrary& library : collection.libraries)
    {
        GUuid uuid;
        CHK_ERR(kError, kLogId, uuid.Set(library.uuid.get()));
        listed.insert(uuid);
        if (unshared.count(uuid) != 0)
            continue;
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        const auto found = current.find(uuid);
        if (found != current.end())
        {
            if (names[uuid] != library.name.get())
                CHK_ERR(kError, kLogId, GOrchidraSql::RenameWorkgroup(db, found->second, library.name.get()));
        }
        else
        {
            GDateTime created = GDateTime::kEmptyDateTime;
            CHK_ERR(kError, kLogId, created.SetFromISO8601String(library.created.get()));
            const std::string& dash = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
            const EWorkgroupType type =
                library.isCohortiaLib.get() ? kWorkgroupType_Cohortia : kWorkgroupType_FontServer;
            unsigned int workgroupID = 0;
            CHK_ERR(kError, kLogId,
                    GOrchidraSql::InsertWorkgroupRow(db, library.name.get(), type, dash, created, dash, created, uuid,
                                                     0, workgroupID));
        }
        CHK_ERR(kError, kLogId, transaction.Commit());
    }

    std::vector<TUInt32> removed;
    std::vector<GUuid> removedUUIDs;
    for (const auto& library : current)
        if (listed.count(library.first) == 0)
        {
            removed.push_back(library.second);
            removedUUIDs.push_back(library.first);
        }
    if (removed.empty())
        return CoreErrorCodes::kSuccess;
    // All or nothing: the fonts, stored ETags and rows of every vanished library.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    for (size_t i = 0; i < removed.size(); ++i)
    {
        CHK_ERR(kError, kLogId, engine.RemoveAllFontsFromLibraryLocalDB(removed[i]));
        CHK_ERR(kError, kLogId, GRestFontServerProxy::ClearDeletedLibraryETags(removedUUIDs[i]));
    }
    CHK_ERR(kError, kLogId, GOrchidraSql::DeleteWorkgroups(db, removed));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontServerReplicationEngine::GetSharedLibraryInfo(std::map<GUuid, TUInt32>& libraries,
                                                           std::map<GUuid, std::string>& names)
{
    libraries.clear();
    names.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    const std::string table = GFontWorkgroupTableDef::GetTableName();
    const std::string& idColumn = GOrchidraColumnID::GetWorkgroupIdColumnName();
    const std::string& nameColumn = GOrchidraColumnID::GetWorkgroupNameColumnName();
    const std::string& uuidColumn = GOrchidraColumnID::GetWorkgroupUuidColumnName();
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, query.AddTableToFromClause(table));
    for (const std::string* column : {&idColumn, &nameColumn, &uuidColumn})
        CHK_ERR(kError, kLogId, query.AddColumn(*column));
    boost::shared_ptr<GSqliteSimpleOperator> types(new GSqliteSimpleOperator());
    CHK_ERR(kError, kLogId,
            types->Init(GSqliteSimpleOperator::kOperator_In, table, GFontWorkgroupTableDef::GetTypeColumnName(),
                        std::vector<TUInt32>{kWorkgroupType_LocalPersonal, kWorkgroupType_FontServer,
                                             kWorkgroupType_Cohortia}));
    CHK_ERR(kError, kLogId, query.SetRootOperator(types));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        std::string name, uuidText;
        CHK_ERR(kError, kLogId, rs.GetValue(row, idColumn, id));
        CHK_ERR(kError, kLogId, ReadText(rs, row, nameColumn, name));
        CHK_ERR(kError, kLogId, ReadText(rs, row, uuidColumn, uuidText));
        if (uuidText.empty())
            continue;
        GUuid uuid;
        CHK_ERR(kError, kLogId, uuid.Set(uuidText));
        libraries[uuid] = id;
        names[uuid] = name;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::ReplicateLibraries()
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    TUInt64 pausesTaken = 0;
    result = GetDatabase(db);
    if (result == CoreErrorCodes::kSuccess)
        result = BeginServerRead(pausesTaken);
    if (result == CoreErrorCodes::kSuccess)
    {
        PostReplicationStageProgress(GReplicationProgressTexts::kReplicatingLibraries, GetReplicationID(), 5, 0, 1);
        GLogger::GetSharedInstance().Log(kLogId, kInfo, "Retrieving server libraries");
        GFontServerLibraryCollection collection;
        std::string etag;
        const TUInt32 fetchErr = GetFontServerProxy().GetLibraries(collection, etag);
        bool fetched = false;
        result = TakeFetchedList(fetchErr, collection.libraries.was_read(), fetched);
        if (fetched)
        {
            GLogger::GetSharedInstance().Log(kLogId, kInfo, "Replicating %u libraries",
                                             static_cast<unsigned>(collection.libraries.size()));
            result = ApplyLibraryList(*this, db, collection, pausesTaken);
            if (result == CoreErrorCodes::kSuccess && !etag.empty())
            {
                result = GOrchidraSql::SetETagForURL(db, collection.url(), etag);
                CHK_ERR_LOG(kError, kLogId, result);
            }
        }
    }
    GLogger::GetSharedInstance().Log(kLogId, kInfo, "Finished replicating libraries with error: %s (%u)",
                                     GetNameForErrorCode(result).c_str(), result);
    return result;
}

TUInt32 GFontServerReplicationEngine::ReplicateFontsAndSetsForLibraries()
{
    std::map<GUuid, TUInt32> libraries;
    std::map<GUuid, std::string> names;
    CHK_ERR(kError, kLogId, GetSharedLibraryInfo(libraries, names));
    CHK_ERR(kDebug, kLogId, CheckTaskThreadStoppingOrPaused());
    const TUInt32 count = static_cast<TUInt32>(libraries.size());
    TUInt32 index = 0;
    for (const auto& entry : libraries)
    {
        const TLibrary library(entry.first, entry.second);
        PostLibraryReplicationStarted(library.second);
        TUInt32 err = ReplicateFontMetadataForLibrary(library, index, count);
        if (err == CoreErrorCodes::kSuccess)
            err = ReplicateSetsForLibrary(library, index, count);
        PostLibraryReplicationFinished(library.second);
        if (err == GOrchidraServerFacade::kNotLoggedIn)
            CHK_ERR(kDebug, kLogId, err);
        if (err != CoreErrorCodes::kSuccess)
            GLogger::GetSharedInstance().Log(kLogId, kError, "FontServer LibraryID=%ul ReplicationError: %ul",
                                             library.second, err);
        CHK_ERR(kDebug, kLogId, CheckTaskThreadStoppingOrPaused());
        ++index;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::RemoveAllFontsFromLibraryLocalDB(TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GFontQuery query(db);
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    CHK_ERR(kError, kLogId, query.AddColumn(idColumn));
    CHK_ERR(kError, kLogId, query.AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    CHK_ERR(kError, kLogId, query.FilterByFontsInWorkgroups(std::vector<TUInt32>{workgroupID}));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    TIdVector fontIDs;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        CHK_ERR(kError, kLogId, rs.GetValue(row, idColumn, id));
        fontIDs.push_back(id);
    }
    CHK_ERR(kError, kLogId, RemoveFontsFromLibraryLocalDB(workgroupID, fontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::RemoveFontsFromLibraryLocalDB(TUInt32 workgroupID, const TIdVector& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GOrchidraWorkgroupManager& workgroups = GOrchidraWorkgroupManager::GetSharedInstance();
    const TUInt32Vector libraries{workgroupID};
    CHK_ERR(kError, kLogId, workgroups.PrepareToDeleteFonts(fontIDs, libraries));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, workgroups.DeleteFontsFromWorkgroupsInLocalDB(fontIDs, libraries));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

void GFontServerReplicationEngine::PostLibraryReplicationStarted(TUInt32 workgroupID)
{
    GBroadcastHelpers::PostLibraryReplicationProgressNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeFontServer), GetReplicationID(), true,
        workgroupID);
}

void GFontServerReplicationEngine::PostLibraryReplicationFinished(TUInt32 workgroupID)
{
    GBroadcastHelpers::PostLibraryReplicationProgressNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeFontServer), GetReplicationID(), false,
        workgroupID);
}

void GFontServerReplicationEngine::PostReplicatingFontServerDataProgress(TUInt32 libraryIndex, TUInt32 numLibraries)
{
    PostReplicationStageProgress(GReplicationProgressTexts::kReplicatingFontServerData, GetReplicationID(), 6,
                                 libraryIndex, numLibraries);
}
