// Server libraries and the local rows that mirror them.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GFontServerReplicationManager.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GStringUtils.h"
#include "GTaskManager.h"
#include "RestfulMapperApi.h"
#include "RestfulMapperJson.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// An administrator may do everything, whatever the other two keys say;
// absent keys read as false.
SWorkgroupPermissions ReadPermissions(const std::string& body)
{
    restful_mapper::Json::Parser parser;
    parser.load(body);
    const restful_mapper::Json::Node root = parser.root();
    const auto flag = [&root](const char* key) {
        restful_mapper::Json::Node value;
        return root.find(key, value) && value.is_bool() && value.to_bool();
    };
    SWorkgroupPermissions permissions;
    if (flag("is_admin"))
    {
        permissions.isReadOnly = false;
        permissions.canCollect = true;
    }
    else
    {
        permissions.isReadOnly = flag("read_only");
        permissions.canCollect = flag("can_export_fonts");
    }
    return permissions;
}
}  // namespace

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
        TUInt32Vector setIDs;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{workgroupID}, setIDs));
        for (TUInt32 setID : setIDs)
        {
            CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, setID, "FontSet", GUuid::kEmptyUuid));
            if (!isServerLibrary)
                CHK_ERR(kError, kLogId, GOrchidraSql::SetFontUploadedColumnForSet(db, setID, false));
        }
    }
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid)
{
    libraryUuid.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    if (workgroupID == 0)
        return CoreErrorCodes::kSuccess;
    TUInt32 version = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, version));
    return CoreErrorCodes::kSuccess;
}

namespace
{
// A pause of replication held for the duration of one server change; the
// one Restart happens on every exit once Pause has succeeded.
class GReplicationPause
{
public:
    TUInt32 Take()
    {
        CHK_ERR(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().Pause());
        mTaken = true;
        return CoreErrorCodes::kSuccess;
    }
    ~GReplicationPause()
    {
        if (mTaken)
            CHK_ERR_LOG(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().Restart());
    }

private:
    bool mTaken = false;
};

// The body a new or changed library is sent with: every field of the
// library record, unset ones as null.
std::string LibraryBody(const std::string& name, const std::string& created, bool hasCohortia, bool isCohortia)
{
    return "{\"name\":\"" + GStringUtils::EscapeJSON(name) + "\",\"created\":" +
           (created.empty() ? std::string("null") : "\"" + GStringUtils::EscapeJSON(created) + "\"") +
           ",\"is_cohortia\":" + (hasCohortia ? (isCohortia ? "true" : "false") : "null") + "}";
}

std::string TextOf(const restful_mapper::Json::Node& root, const char* key)
{
    restful_mapper::Json::Node value;
    return root.find(key, value) && value.is_string() ? value.to_string() : std::string();
}
}  // namespace

TUInt32 GRestFontServerProxy::AddLibrary(TUInt32 workgroupID, const std::string& name)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());

    std::string uuidText;
    CHK_ERR(kError, kLogId, CallModel([&] {
                restful_mapper::Json::Parser parser;
                parser.load(restful_mapper::Api::post("libraries", headers,
                                                      LibraryBody(SanitizeName(name), "", false, false)));
                uuidText = TextOf(parser.root(), "uuid");
            }));
    CHK_ERR(kError, kLogId, ClearLibraryETag(GUuid::kEmptyUuid));
    GUuid libraryUUID;
    CHK_ERR(kError, kLogId, libraryUUID.Set(uuidText));
    const TUInt32 updateErr = UpdateWorkgroup(workgroupID, libraryUUID, kWorkgroupType_FontServer);
    if (updateErr != CoreErrorCodes::kSuccess)
    {
        // Left alone, replication would mirror it as a second, empty library.
        THTTPHeaders deleteHeaders;
        if (GetAuthHeaders(deleteHeaders, false) == CoreErrorCodes::kSuccess)
            CHK_ERR_LOG(kError, kLogId, CallModel([&] {
                            restful_mapper::Api::del(GetLibraryURL(libraryUUID), deleteHeaders);
                        }));
        CHK_ERR(kError, kLogId, updateErr);
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping(),
             CoreErrorCodes::kStopped);
    CHK_ERR(kError, kLogId, AddSetsFromWorkgroup(workgroupID, libraryUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::RenameLibrary(const std::string& name, const GUuid& libraryUuid)
{
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    const std::string url = GetLibraryURL(libraryUuid);
    std::string created;
    bool isCohortia = false;
    CHK_ERR(kError, kLogId, CallModel([&] {
                THTTPHeaders responseHeaders;
                restful_mapper::Json::Parser parser;
                parser.load(restful_mapper::Api::get(url, headers, responseHeaders));
                created = TextOf(parser.root(), "created");
                restful_mapper::Json::Node cohortia;
                isCohortia = parser.root().find("is_cohortia", cohortia) && cohortia.is_bool() && cohortia.to_bool();
            }));
    CHK_ERR(kError, kLogId, CallModel([&] {
                restful_mapper::Api::put(url, headers, LibraryBody(SanitizeName(name), created, true, isCohortia));
            }));
    CHK_ERR(kError, kLogId, ClearLibraryETag(GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteLibrary(const GUuid& libraryUuid)
{
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    TUInt32 err = CallModel([&] { restful_mapper::Api::del(GetLibraryURL(libraryUuid), headers); });
    if (err == CoreErrorCodes::kSuccess)
        err = ClearDeletedLibraryETags(libraryUuid);
    // Already gone counts as deleted.
    if (err == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    GUuid libraryUUID;
    TUInt32 err = GetLibraryUUID(workgroupID, libraryUUID);
    if (err == CoreErrorCodes::kSuccess && libraryUUID.empty())
    {
        permissions = SWorkgroupPermissions{false, true};
        return CoreErrorCodes::kSuccess;
    }
    SWorkgroupPermissions read;
    if (err == CoreErrorCodes::kSuccess)
    {
        THTTPHeaders headers;
        err = GetAuthHeaders(headers, false);
        if (err == CoreErrorCodes::kSuccess)
            err = CallModel([&] {
                THTTPHeaders responseHeaders;
                const std::string url = GetLibraryURL(libraryUUID) + "/permissions";
                read = ReadPermissions(restful_mapper::Api::get(url, headers, responseHeaders));
            });
    }
    if (err == CoreErrorCodes::kNotFound)
    {
        // The local database is behind the server.
        permissions = SWorkgroupPermissions{false, true};
        CHK_ERR_LOG(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().RunReplicationInNewThread());
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kError, kLogId, err);
    permissions = read;
    return CoreErrorCodes::kSuccess;
}
