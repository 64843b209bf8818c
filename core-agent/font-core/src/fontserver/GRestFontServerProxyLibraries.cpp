// Server libraries and the local rows that mirror them.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerLibrary.h"
#include "GFontServerLibraryPermissions.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GReplicationPause.h"
#include "GRestFontServerProxy.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
}  // namespace

// Writes a library's type and server UUID in one transaction, then clears the marks that no longer
// hold. Type and UUID are judged separately. With a UUID and kWorkgroupType_FontServer, only the
// first two writes happen. With an empty UUID and kWorkgroupType_LocalPersonal, the sets lose
// their UUIDs and the uploaded marks are cleared. With an empty UUID and
// kWorkgroupType_FontServer, the sets lose their UUIDs but the marks stay.
TUInt32 GRestFontServerProxy::UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetWorkgroupType(db, workgroupID, type));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, workgroupID, "FontWorkgroup", libraryUuid));
    // A library that leaves the server must send its fonts again if it is
    // ever shared again.
    const bool isServerLibrary = type == kWorkgroupType_FontServer;
    if (!isServerLibrary)
        CHK_ERR(kError, kLogId, GOrchidraSql::SetUploadedColumnForWorkgroup(db, workgroupID, false));
    if (libraryUuid.empty())
    {
        // The sets give up their server UUIDs together with the library, so none keeps a server
        // identity under a library that has none.
        TUInt32Vector setIDs;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{workgroupID}, setIDs));
        for (TUInt32 setID : setIDs)
        {
            CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, setID, "FontSet", GUuid::kEmptyUuid));
            if (!isServerLibrary)
                CHK_ERR(kError, kLogId, GOrchidraSql::SetFontUploadedColumnForSet(db, setID, false));
        }
    }
    // Every failed step above returns before this line, so a partly updated library is never
    // committed here.
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Workgroup 0 yields success with an empty UUID and no row is read for it. A caller must therefore
// test for an empty UUID as well as for an error, as GetLibraryPermissions does.
TUInt32 GRestFontServerProxy::GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid)
{
    // Cleared first, so no early return leaves the caller holding the UUID of an earlier call.
    libraryUuid.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    if (workgroupID == 0)
        return CoreErrorCodes::kSuccess;
    TUInt32 version = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, version));
    return CoreErrorCodes::kSuccess;
}


// ---- Model calls ----

TUInt32 GRestFontServerProxy::GetLibrary(THTTPHeaders& headers, const GUuid& libraryUUID,
                                         GFontServerLibrary& library)
{
    // The model is read into a local and copied out only on success, so a failed request leaves
    // the caller's library as it was.
    GFontServerLibrary read;
    CHK_ERR(kError, kLogId, CallModel([&] {
                THTTPHeaders responseHeaders;
                read = GFontServerLibrary::find(libraryUUID.GetString(), headers, responseHeaders);
            }));
    library = read;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SaveLibrary(THTTPHeaders& headers, GFontServerLibrary& library)
{
    // The cleaned name is stored in the caller's object, which therefore may hold a different name
    // after the call than before it.
    library.name = SanitizeName(library.name.get());
    CHK_ERR(kError, kLogId, CallModel([&] { library.save(headers); }));
    CHK_ERR(kError, kLogId, ClearLibraryETag(GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteLibrary(THTTPHeaders& headers, GFontServerLibrary& library)
{
    GUuid libraryUUID;
    // The UUID is parsed before the request goes out. A malformed one fails here, while nothing
    // has been deleted and the ETags are untouched.
    CHK_ERR(kError, kLogId, libraryUUID.Set(library.uuid.get()));
    CHK_ERR(kError, kLogId, CallModel([&] { library.del(headers); }));
    CHK_ERR(kError, kLogId, ClearDeletedLibraryETags(libraryUUID));
    return CoreErrorCodes::kSuccess;
}

// ---- Library changes ----

TUInt32 GRestFontServerProxy::AddLibrary(TUInt32 workgroupID, const std::string& name)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    GFontServerLibrary library;
    library.name = name;
    library.id = workgroupID;
    THTTPHeaders headers;
    // Headers come before the pause, so a failure to get them returns without having touched
    // replication.
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());

    // The server record has to exist first: the UUID that links the local row to it is read back
    // from the saved library.
    CHK_ERR(kError, kLogId, SaveLibrary(headers, library));
    GUuid libraryUUID;
    CHK_ERR(kError, kLogId, libraryUUID.Set(library.uuid.get()));
    // The result is kept instead of being returned at once, because a failure here must first undo
    // the library just created on the server.
    const TUInt32 updateErr = UpdateWorkgroup(library.id, libraryUUID, kWorkgroupType_FontServer);
    if (updateErr != CoreErrorCodes::kSuccess)
    {
        // Left alone, replication would mirror it as a second, empty library.
        GFontServerLibrary created;
        created.uuid = libraryUUID.GetString();
        THTTPHeaders deleteHeaders;
        // The clean-up is best effort. Without fresh headers it is skipped, and a failed delete is
        // only logged, so the caller gets updateErr, the error that started it.
        if (GetAuthHeaders(deleteHeaders, false) == CoreErrorCodes::kSuccess)
            CHK_ERR_LOG(kError, kLogId, DeleteLibrary(deleteHeaders, created));
        CHK_ERR(kError, kLogId, updateErr);
    }
    // A stop at this point leaves the library created and linked, but with its sets not yet added.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping(),
             CoreErrorCodes::kStopped);
    CHK_ERR(kError, kLogId, AddSetsFromWorkgroup(library.id, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

// Changes the name on the server only; no local row is written here. Replication stays paused from
// before the read until after the save.
TUInt32 GRestFontServerProxy::RenameLibrary(const std::string& name, const GUuid& libraryUuid)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    // The whole record goes back, so the server keeps what it holds beside the name.
    GFontServerLibrary library;
    CHK_ERR(kError, kLogId, GetLibrary(headers, libraryUuid, library));
    library.name = name;
    CHK_ERR(kError, kLogId, SaveLibrary(headers, library));
    return CoreErrorCodes::kSuccess;
}

// Wraps the overload that takes a model: it checks the UUID, pauses replication and builds a
// library holding nothing but the UUID, which is all that overload reads itself.
TUInt32 GRestFontServerProxy::DeleteLibrary(const GUuid& libraryUuid)
{
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    GFontServerLibrary library;
    library.uuid = libraryUuid.GetString();
    const TUInt32 err = DeleteLibrary(headers, library);
    // Already gone counts as deleted.
    if (err == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// The error code is carried through the steps rather than returned at once, because kNotFound from
// either the local lookup or the server request gets the same answer further down.
TUInt32 GRestFontServerProxy::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    GUuid libraryUUID;
    TUInt32 err = GetLibraryUUID(workgroupID, libraryUUID);
    if (err == CoreErrorCodes::kSuccess && libraryUUID.empty())
    {
        // A library without a server UUID has no permissions to ask for, so this fixed answer is
        // given without a request. Workgroup 0 ends here too.
        permissions = SWorkgroupPermissions{false, true};
        return CoreErrorCodes::kSuccess;
    }
    GFontServerLibraryPermissions read;
    if (err == CoreErrorCodes::kSuccess)
    {
        read.SetBaseURL(libraryUUID);
        THTTPHeaders headers;
        err = GetAuthHeaders(headers, false);
        if (err == CoreErrorCodes::kSuccess)
            err = CallModel([&] {
                THTTPHeaders responseHeaders;
                read.get(headers, responseHeaders);
            });
    }
    if (err == CoreErrorCodes::kNotFound)
    {
        // The local database is behind the server.
        permissions = SWorkgroupPermissions{false, true};
        // Replication runs on its own thread, so the caller gets the fixed answer without waiting
        // for it. A failure to start it is logged and doesn't fail the call.
        CHK_ERR_LOG(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().RunReplicationInNewThread());
        return CoreErrorCodes::kSuccess;
    }
    // Only errors other than kNotFound are left by now; on these the caller's permissions stay
    // unchanged.
    CHK_ERR(kError, kLogId, err);
    permissions = read.GetPermissions();
    return CoreErrorCodes::kSuccess;
}
