// Server libraries and the local rows that mirror them.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GFontServerReplicationManager.h"
#include "GScopedOrchidraSqliteTransaction.h"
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

TUInt32 GRestFontServerProxy::AddLibrary(TUInt32, const std::string&)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotSupported);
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
