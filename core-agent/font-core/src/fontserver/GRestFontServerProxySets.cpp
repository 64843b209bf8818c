// Set trees: a library's whole local tree goes to the server in one request,
// and the server's set UUIDs come back onto the local rows.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerSet.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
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

TUInt32 GRestFontServerProxy::GetFontServerSet(TUInt32 setID, GFontServerSet& set)
{
    set = GFontServerSet();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::string name;
    std::string appIdentifier;
    CHK_ERR(kError, kLogId, GetSetInfo(setID, name, appIdentifier));
    // The token ties the server's answer to this row; a UUID the row may
    // already have is never sent.
    set.setID = static_cast<std::int32_t>(setID);
    set.name = name;
    set.appIdentifier = appIdentifier;
    TUInt32Vector childSetIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetChildSetIDs(db, setID, false, childSetIDs));
    for (TUInt32 childSetID : childSetIDs)
    {
        GFontServerSet childSet;
        CHK_ERR(kError, kLogId, GetFontServerSet(childSetID, childSet));
        set.children.push_back(childSet);
    }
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

    GFontServerSetHierarchy hierarchy;
    for (TUInt32 setID : setIDs)
    {
        GFontServerSet set;
        CHK_ERR(kError, kLogId, GetFontServerSet(setID, set));
        hierarchy.children.push_back(set);
    }
    CHK_ERR(kError, kLogId, GFontServerSetHierarchy_Set(libraryUuid, hierarchy));
    CHK_ERR(kError, kLogId, SaveSetUUIDs(hierarchy));
    CHK_ERR(kError, kLogId, ClearSetETag(libraryUuid, GUuid::kEmptyUuid));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerSetHierarchy_Set(const GUuid& libraryUUID, GFontServerSetHierarchy& sets)
{
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    sets.SetBaseURL(GetLibraryURL(libraryUUID));
    CHK_ERR(kError, kLogId, CallModel([&] { sets.put(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SaveSetUUIDs(const GFontServerSetHierarchy& hierarchy)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // All UUIDs of the answer or none: a half-stored tree would pair rows
    // with the wrong server sets on the next upload.
    GScopedSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    for (const GFontServerSet& set : hierarchy.children)
        CHK_ERR(kError, kLogId, SaveChildSetUUIDs(set));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SaveChildSetUUIDs(const GFontServerSet& set)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GUuid uuid(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, uuid.Set(set.uuid.get()));
    // A set answered without its token names row 0, which is no set.
    CHK_ERR(kError, kLogId,
            GOrchidraSql::SetServerUUID(db, static_cast<TUInt32>(set.setID.get()), "FontSet", uuid));
    for (const GFontServerSet& child : set.children)
        CHK_ERR(kError, kLogId, SaveChildSetUUIDs(child));
    return CoreErrorCodes::kSuccess;
}
