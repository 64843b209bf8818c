// Changes of single server sets: create (with missing ancestors), rename,
// delete, move and copy, and the lookups between set ids and server UUIDs.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerReplicationManager.h"
#include "GFontServerSet.h"
#include "GFontSetTableDef.h"
#include "GLogger.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GReplicationPause.h"
#include "GRestFontServerProxy.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
}  // namespace

// ---- Model calls ----

TUInt32 GRestFontServerProxy::SaveSet(THTTPHeaders& headers, GFontServerSet& set)
{
    set.name = SanitizeName(set.name.get());
    // A set the server knows is addressed by its UUID, which never goes in the body.
    const bool forcePut = !set.uuid.empty();
    CHK_ERR(kError, kLogId, CallModel([&] { set.save(headers, forcePut); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteSet(THTTPHeaders& headers, GFontServerSet& set)
{
    CHK_ERR(kError, kLogId, CallModel([&] { set.del(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::PatchSet(THTTPHeaders& headers, GFontServerSetPatch& setPatch, std::string& resultJSON)
{
    resultJSON.clear();
    std::string answer;
    CHK_ERR(kError, kLogId, CallModel([&] { setPatch.send(headers, answer); }));
    resultJSON = answer;
    return CoreErrorCodes::kSuccess;
}

// ---- Lookups ----

TUInt32 GRestFontServerProxy::GetLibraryUUIDForSet(TUInt32 setID, GUuid& libraryUUID)
{
    libraryUUID.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32 libraryID = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, libraryID));
    CHK_ERR(kError, kLogId, GetLibraryUUID(libraryID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetSetUUID(TUInt32 setID, GUuid& setUUID)
{
    setUUID.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32 ignore = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, setUUID, ignore));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetSetID(const GUuid& setUUID, TUInt32& setID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector setIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIDsFromUuids(db, std::vector<GUuid>{setUUID}, setIDs));
    CHK_COND(kError, kLogId, setIDs.empty(), CoreErrorCodes::kNotFound);
    CHK_COND(kError, kLogId, setIDs.size() > 1, CoreErrorCodes::kFatalError);
    setID = setIDs[0];
    return CoreErrorCodes::kSuccess;
}

// ---- Set changes ----

TUInt32 GRestFontServerProxy::UpdateSet(GFontServerSet& set, const GUuid& libraryUUID)
{
    CHK_COND(kError, kLogId, set.uuid.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, set.name.empty(), CoreErrorCodes::kInvalidParam);
    GUuid setUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, setUUID.Set(set.uuid.get()));
    // Without the library's UUID the request would go to libraries//sets.
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    set.SetBaseURL(GetLibraryURL(libraryUUID), GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, SaveSet(headers, set));
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUUID, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::RenameSet(const std::string& name, const GUuid& setUuid, const GUuid& libraryUuid)
{
    TUInt32 setID = 0;
    CHK_ERR(kError, kLogId, GetSetID(setUuid, setID));
    std::string oldName;
    std::string appIdentifier;
    CHK_ERR(kError, kLogId, GetSetInfo(setID, oldName, appIdentifier));
    GFontServerSet set;
    set.name = name;
    set.appIdentifier = appIdentifier;
    set.uuid = setUuid.GetString();
    CHK_ERR(kError, kLogId, UpdateSet(set, libraryUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::CreateSet(const std::string& name, const std::string& appIdentifier,
                                        TUInt32 workgroupID, const GUuid& parentSetUuid, GUuid& setUuid)
{
    setUuid.clear();
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    GUuid libraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUID(workgroupID, libraryUUID));
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);

    GFontServerSet set;
    set.name = name;
    set.appIdentifier = appIdentifier;
    set.SetBaseURL(GetLibraryURL(libraryUUID), parentSetUuid);
    CHK_ERR(kError, kLogId, SaveSet(headers, set));
    // An answer without a valid UUID leaves the set without one; replication
    // finds it by its row later.
    GUuid answered(GUuid::kEmptyUuid);
    if (answered.Set(set.uuid.get()) == CoreErrorCodes::kSuccess)
        setUuid = answered;
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUUID, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::CreateSetRecursively(bool fromReplication, TUInt32 workgroupID, TUInt32 setID,
                                                   GUuid& setUuid)
{
    // Replication's own calls must not wait for themselves.
    GReplicationPause pause;
    if (!fromReplication)
        CHK_ERR(kError, kLogId, pause.Take());
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32 ignoreVersion = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, setUuid, ignoreVersion));
    if (!setUuid.empty())
        return CoreErrorCodes::kSuccess;

    std::string name;
    std::string appIdentifier;
    CHK_ERR(kError, kLogId, GetSetInfo(setID, name, appIdentifier));
    TUInt32Vector parentSetIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetUniqueParentSetIDs(db, TUInt32Vector{setID}, parentSetIDs));
    GUuid parentSetUUID(GUuid::kEmptyUuid);
    if (!parentSetIDs.empty())
    {
        CHK_ERR(kError, kLogId,
                GOrchidraSql::GetSetServerColumnValues(db, parentSetIDs[0], parentSetUUID, ignoreVersion));
        if (parentSetUUID.empty())
            CHK_ERR(kError, kLogId, CreateSetRecursively(false, workgroupID, parentSetIDs[0], parentSetUUID));
    }
    CHK_ERR(kError, kLogId, CreateSet(name, appIdentifier, workgroupID, parentSetUUID, setUuid));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, setID, GFontSetTableDef::GetTableName(), setUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteSet(const GUuid& libraryUuid, const GUuid& setUuid)
{
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, setUuid.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    GFontServerSet set;
    set.uuid = setUuid.GetString();
    set.SetBaseURL(GetLibraryURL(libraryUuid), GUuid::kEmptyUuid);
    const TUInt32 err = DeleteSet(headers, set);
    // A set the server no longer has is deleted; its tree's ETag stays.
    if (err == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, err);
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUuid, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::MoveSetToSet(TUInt32 setID, TUInt32 destSetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    GUuid libraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUIDForSet(setID, libraryUUID));
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    TUInt32 libraryID = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, libraryID));
    CHK_COND(kError, kLogId, libraryID == 0, CoreErrorCodes::kInvalidParam);
    GUuid srcSetUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetSetUUID(setID, srcSetUUID));
    // A set the server does not know yet goes up with its new place.
    if (!srcSetUUID.empty())
    {
        GUuid dstSetUUID(GUuid::kEmptyUuid);
        if (destSetID != 0)
        {
            CHK_ERR(kError, kLogId, GetSetUUID(destSetID, dstSetUUID));
            if (dstSetUUID.empty())
                CHK_ERR(kError, kLogId, CreateSetRecursively(false, libraryID, destSetID, dstSetUUID));
        }
        THTTPHeaders headers;
        CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
        GFontServerMoveSetPatch setPatch(libraryUUID, srcSetUUID, dstSetUUID);
        std::string resultJSON;
        CHK_ERR(kError, kLogId, PatchSet(headers, setPatch, resultJSON));
    }
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUUID, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::CopySetToSet(TUInt32 setID, TUInt32 destWorkgroupID, TUInt32 destSetID)
{
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    GUuid srcLibraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUIDForSet(setID, srcLibraryUUID));
    CHK_COND(kError, kLogId, srcLibraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GUuid srcSetUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetSetUUID(setID, srcSetUUID));
    CHK_COND(kError, kLogId, srcSetUUID.empty(), CoreErrorCodes::kInvalidParam);
    GUuid dstLibraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUID(destWorkgroupID, dstLibraryUUID));
    CHK_COND(kError, kLogId, dstLibraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GUuid dstSetUUID(GUuid::kEmptyUuid);
    if (destSetID != 0)
    {
        CHK_ERR(kError, kLogId, GetSetUUID(destSetID, dstSetUUID));
        CHK_COND(kError, kLogId, dstSetUUID.empty(), CoreErrorCodes::kInvalidParam);
    }
    THTTPHeaders headers;
    const TUInt32 headersErr = GetAuthHeaders(headers, false);
    CHK_ERR(headersErr == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Info : kError, kLogId,
            headersErr);
    GFontServerCopySetPatch setPatch(srcLibraryUUID, srcSetUUID, dstLibraryUUID, dstSetUUID);
    std::string resultJSON;
    CHK_ERR(kError, kLogId, PatchSet(headers, setPatch, resultJSON));
    CHK_ERR(kError, kLogId, ClearSetETag(dstLibraryUUID, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::ReplicateSetHierarchy(TUInt32 workgroupID, const GFontServerSetHierarchy& hierarchy)
{
    GUuid libraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUID(workgroupID, libraryUUID));
    CHK_COND(kError, kLogId, libraryUUID.empty(), CoreErrorCodes::kInvalidParam);
    GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
    CHK_ERR(kError, kLogId,
            replicationManager.ReplicateSetHierarchy(std::make_pair(libraryUUID, workgroupID), hierarchy, 0, 0));
    return CoreErrorCodes::kSuccess;
}
