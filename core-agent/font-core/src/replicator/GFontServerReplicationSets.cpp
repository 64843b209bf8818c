// The set tree of a server library mirrored into local sets, then the fonts
// of each set. The walk is depth first: a set takes the server's name and
// place in a transaction of its own, before its children are visited.

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GFontServerSet.h"
#include "GLogger.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabase.h"
#include "GScopedOrchidraSqliteTransaction.h"

namespace
{
using namespace FontServerReplication;

// One server set and, after it, its children; the local ids visited leave
// workgroupSetIDs, so what remains there the server no longer lists.
TUInt32 AddSetToLibrary(GFontServerReplicationEngine& engine, const GFontServerSet& set, TUInt32 workgroupID,
                        const GUuid& parentUUID, TUInt32 parentSetID, TUInt32Vector& workgroupSetIDs)
{
    CHK_ERR(kDebug, kLogId, engine.CheckTaskThreadStoppingOrPaused());
    GUuid uuid;
    CHK_ERR(kError, kLogId, uuid.Set(set.uuid.get()));
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, engine.GetDatabase(db));
    TUInt32Vector found;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIDsFromUuids(db, std::vector<GUuid>{uuid}, found));
    CHK_COND(kError, kLogId, found.size() > 1, CoreErrorCodes::kIndexOutOfRange);
    unsigned int setID = 0;
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        if (found.size() == 1)
        {
            setID = found[0];
            CHK_ERR(kError, kLogId, GOrchidraSql::RenameSet(db, setID, set.name.get()));
            CHK_ERR(kError, kLogId, GOrchidraSql::SetAppSetIdentifier(db, setID, set.appIdentifier.get()));
        }
        else
        {
            EWorkgroupType type = kWorkgroupType_Unknown;
            CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
            const ESetType setType = type == kWorkgroupType_Cohortia ? kSetType_Shared : kSetType_Private;
            CHK_ERR(kError, kLogId,
                    GOrchidraSql::InsertTopLevelSetRow(db, workgroupID, set.name.get(), setType, false,
                                                       GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString(),
                                                       GDateTime(), setID, set.appIdentifier.get(), uuid, 0));
        }
        if (parentUUID.empty())
            CHK_ERR(kError, kLogId, GOrchidraSql::MoveSetToWorkgroup(db, setID, workgroupID));
        else
            CHK_ERR(kError, kLogId, GOrchidraSql::MoveSetToSet(db, setID, parentSetID));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    workgroupSetIDs.erase(std::remove(workgroupSetIDs.begin(), workgroupSetIDs.end(), setID), workgroupSetIDs.end());
    for (const GFontServerSet& child : set.children)
        CHK_ERR(kError, kLogId, AddSetToLibrary(engine, child, workgroupID, uuid, setID, workgroupSetIDs));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontServerReplicationEngine::ReplicateSetsForLibrary(const TLibrary& library, TUInt32 libraryIndex,
                                                              TUInt32 numLibraries)
{
    const std::string uuid = library.first.GetString();
    TUInt32 result = CoreErrorCodes::kSuccess;
    [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, result = GetDatabase(db));
        PostLibraryReplicationStarted(library.second);
        PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
        CHK_ERR(kDebug, kLogId, result = CheckTaskThreadStoppingOrPaused());
        GLogger::GetSharedInstance().Log(kLogId, kInfo, "Retrieving server sets for library: %s", uuid.c_str());
        GFontServerSetHierarchy tree;
        std::string etag;
        const TUInt32 fetched = GetFontServerProxy().GetSetsForLibrary(library.first, tree, etag);
        if (fetched == CoreErrorCodes::kSuccess)
        {
            // No list is not an empty list: nothing may be deleted on it.
            CHK_COND(kError, kLogId, !tree.children.was_read(), result = GFontServerProxy::kServerError);
            GLogger::GetSharedInstance().Log(kLogId, kInfo, "Replicating set hierarchy for library: %s", uuid.c_str());
            CHK_ERR(kError, kLogId, result = ReplicateSetHierarchy(library, tree, libraryIndex, numLibraries));
            if (!etag.empty())
                CHK_ERR(kError, kLogId,
                        result = GOrchidraSql::SetETagForURL(
                            db, GRestFontServerProxy::GetSetHierarchyURL(library.first), etag));
        }
        else if (fetched != GFontServerProxy::kServerDataNotChanged)
            CHK_ERR(fetched == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError, kLogId, result = fetched);
        CHK_ERR(kDebug, kLogId, result = CheckTaskThreadStoppingOrPaused());
        TUInt32Vector setIDs;
        CHK_ERR(kError, kLogId, result = GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{library.second}, setIDs));
        for (TUInt32 setID : setIDs)
        {
            if (numLibraries != 0)
                PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
            const TUInt32 err = ReplicateFontMetadataForSet(library, setID, libraryIndex, numLibraries);
            if (err == GOrchidraServerFacade::kNotLoggedIn)
                CHK_ERR(kDebug, kLogId, result = err);
            if (err != CoreErrorCodes::kSuccess)
                GLogger::GetSharedInstance().Log(kLogId, kError,
                                                 "FontServer Library ID=%u, Set ID=%u, Replication Error: %u",
                                                 library.second, setID, err);
            CHK_ERR(kDebug, kLogId, result = CheckTaskThreadStoppingOrPaused());
        }
        return result = CoreErrorCodes::kSuccess;
    }();
    GLogger::GetSharedInstance().Log(kLogId, kInfo, "Finished replicating sets for library: %s, with error: %s (%u)",
                                     uuid.c_str(), GetNameForErrorCode(result).c_str(), result);
    return result;
}

TUInt32 GFontServerReplicationEngine::ReplicateSetHierarchy(const std::pair<GUuid, TUInt32>& library,
                                                            const GFontServerSetHierarchy& hierarchy, TUInt32, TUInt32)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector workgroupSetIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{library.second}, workgroupSetIDs));
    for (const GFontServerSet& set : hierarchy.children)
        CHK_ERR(kError, kLogId, AddSetToLibrary(*this, set, library.second, GUuid::kEmptyUuid, 0, workgroupSetIDs));
    if (workgroupSetIDs.empty())
        return CoreErrorCodes::kSuccess;
    std::sort(workgroupSetIDs.begin(), workgroupSetIDs.end());
    // Sets still waiting for their upload have no server UUID and stay.
    TUInt32Vector setsToDelete;
    for (TUInt32 setID : workgroupSetIDs)
    {
        GUuid uuid;
        TUInt32 version = 0;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, uuid, version));
        if (uuid.empty())
            continue;
        GLogger::GetSharedInstance().Log(kLogId, kInfo, "Adding Set with UUID %s, ID %d to delete",
                                         uuid.GetString().c_str(), setID);
        setsToDelete.push_back(setID);
    }
    GLogger::GetSharedInstance().Log(kLogId, kInfo, "Deleting %d sets", static_cast<int>(setsToDelete.size()));
    CHK_ERR(kError, kLogId, GOrchidraSetManager::GetSharedInstance().DeleteSetsFromLocalDB(setsToDelete));
    return CoreErrorCodes::kSuccess;
}
