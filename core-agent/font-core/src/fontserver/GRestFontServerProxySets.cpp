// Set trees: a library's whole local tree goes to the server in one request,
// and the server's set UUIDs come back onto the local rows.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "RestfulMapperApi.h"
#include "RestfulMapperJson.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

using restful_mapper::Json::Node;

// Writes the set with its subtree: "name", "children" (when it has any),
// "token" (its local id) and "app_identifier" (for an application set).
TUInt32 AppendSetJSON(GRestFontServerProxy& proxy, GOrchidraSql::TDatabasePtr& db, TUInt32 setID, std::string& json)
{
    std::string name;
    std::string appIdentifier;
    CHK_ERR(kError, kLogId, proxy.GetSetInfo(setID, name, appIdentifier));
    json += "{\"name\":\"" + GStringUtils::EscapeJSON(name) + "\"";
    TUInt32Vector childSetIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetChildSetIDs(db, setID, false, childSetIDs));
    if (!childSetIDs.empty())
    {
        json += ",\"children\":[";
        for (size_t i = 0; i < childSetIDs.size(); ++i)
        {
            if (i > 0)
                json += ",";
            CHK_ERR(kError, kLogId, AppendSetJSON(proxy, db, childSetIDs[i], json));
        }
        json += "]";
    }
    json += ",\"token\":" + std::to_string(setID);
    if (!appIdentifier.empty())
        json += ",\"app_identifier\":\"" + GStringUtils::EscapeJSON(appIdentifier) + "\"";
    json += "}";
    return CoreErrorCodes::kSuccess;
}

// A set of the reply and its children, parents first: its "uuid" onto the
// row its "token" names (no token: row 0, which is no set).
TUInt32 SaveChildSetUUIDs(GOrchidraSql::TDatabasePtr& db, const Node& set)
{
    Node value;
    const std::string uuidText = set.find("uuid", value) && value.is_string() ? value.to_string() : "";
    GUuid uuid;
    CHK_ERR(kError, kLogId, uuid.Set(uuidText));
    const TUInt32 token = set.find("token", value) && value.is_int() ? static_cast<TUInt32>(value.to_int64()) : 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, token, "FontSet", uuid));
    Node children;
    if (set.find("children", children) && children.is_array())
        for (const Node& child : children.to_array())
            CHK_ERR(kError, kLogId, SaveChildSetUUIDs(db, child));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GRestFontServerProxy::GetSetInfo(TUInt32 setID, std::string& setName, std::string& appIdentifier)
{
    setName.clear();
    appIdentifier.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::vector<GSqliteQuery::SDataColumnSpec> columns(2);
    columns[0].strColumnId = GOrchidraColumnID::GetSetNameColumnName();
    columns[1].strColumnId = GOrchidraColumnID::GetAppIdentifierColumnName();
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetDataByIDs(db, TUInt32Vector{setID}, columns, rs));
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetSetNameColumnName(), setName));
    CHK_ERR(kError, kLogId, rs.GetValue(0, GOrchidraColumnID::GetAppIdentifierColumnName(), appIdentifier));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddSetsFromWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid)
{
    CHK_COND(kError, kLogId, libraryUuid.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector setIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupSetIDs(db, TUInt32Vector{workgroupID}, false, true, setIDs));
    TUInt32Vector appSetIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupSetIDs(db, TUInt32Vector{workgroupID}, true, true, appSetIDs));
    setIDs.insert(setIDs.end(), appSetIDs.begin(), appSetIDs.end());
    if (setIDs.empty())
        return CoreErrorCodes::kSuccess;

    std::string body = "{\"children\":[";
    for (size_t i = 0; i < setIDs.size(); ++i)
    {
        if (i > 0)
            body += ",";
        CHK_ERR(kError, kLogId, AppendSetJSON(*this, db, setIDs[i], body));
    }
    body += "]}";

    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    std::string reply;
    CHK_ERR(kError, kLogId,
            CallModel([&] { reply = restful_mapper::Api::put(GetSetHierarchyURL(libraryUuid), headers, body); }));

    {
        GScopedSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        TUInt32 err = CoreErrorCodes::kSuccess;
        try
        {
            restful_mapper::Json::Parser parser;
            parser.load(reply);
            Node children;
            if (parser.root().find("children", children) && children.is_array())
                for (const Node& set : children.to_array())
                    if (err == CoreErrorCodes::kSuccess)
                        err = SaveChildSetUUIDs(db, set);
        }
        catch (const std::runtime_error& e)
        {
            GLogger::GetSharedInstance().Log(kLogId, kError, "Font Metadata request error: '%s'", e.what());
            err = kServerError;
        }
        CHK_ERR(kError, kLogId, err);
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUuid, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}
