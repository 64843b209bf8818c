// Smart sets: saved searches, changed here first and then pushed to the
// font server when it knows them (a push that cannot be made stays pending).

#include "GOrchidraSetManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GSetsInternal.h"
#include "GSmartSetQuery.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";
typedef GFontManagerConstants TTexts;

// The library id of a smart set of every library.
constexpr TUInt32 kAllLibrariesWorkgroupID = 0;

// The text must be a smart-set query: anything else would be stored as a
// search no client can run.
TUInt32 ParseQuery(const std::string& queryTerms, GSmartSetQuery& query)
{
    CHK_COND(kErr, kLogId, queryTerms.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, query.SetFromXMLString(queryTerms) == CoreErrorCodes::kSuccess,
             CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}

TUInt32 ReadServerUuid(GOrchidraSql::TDatabasePtr& db, TUInt32 smartSetID, GUuid& uuid)
{
    TUInt32 version = 0;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::QueryForServerColumnValues(db, GFontSmartSetTableDef::GetTableName(), smartSetID, uuid,
                                                     version));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSetManager::CreateSmartSet(const std::string& name, const std::string& queryTerms,
                                            TUInt32 workgroupID, TUInt32& smartSetID)
{
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    GSmartSetQuery query;
    CHK_ERR(kErr, kLogId, ParseQuery(queryTerms, query));
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    if (workgroupID != kAllLibrariesWorkgroupID)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        const TUInt32 err = GOrchidraSql::GetWorkgroupType(db, workgroupID, type);
        CHK_COND(kErr, kLogId, err == CoreErrorCodes::kNotFound, kWorkGroupIDDoesNotExist);
        CHK_ERR(kErr, kLogId, err);
    }
    query.AddWorkgroupID(workgroupID);
    TUInt32 newID = 0;
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::InsertSmartSetRow(db, query, name, false, newID, GUuid::kEmptyUuid,
                                                GOrchidraServerBaseTableDef::kDefaultServerVersion, GDateTime()));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    const TUInt32 shared = GetFontServerProxy().AddSmartSearch(newID);
    if (shared != CoreErrorCodes::kSuccess)
    {
        // Refused by the server: the request changes nothing here either.
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteSmartSets(db, TUInt32Vector{newID}, true));
        CHK_ERR(kErr, kLogId, transaction.Commit());
        CHK_FAIL(kErr, kLogId, shared);
    }
    smartSetID = newID;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::RenameSmartSet(TUInt32 smartSetID, const std::string& name)
{
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GUuid uuid(GUuid::kEmptyUuid);
    CHK_ERR(kErr, kLogId, ReadServerUuid(db, smartSetID, uuid));
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::RenameSmartSet(db, smartSetID, name, GDateTime()));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    if (!uuid.empty())
    {
        std::string storedName, queryXml;
        bool locked = false, uploaded = false;
        unsigned int userID = 0;
        GDateTime updated = GDateTime::kEmptyDateTime;
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::GetSmartSetInfo(db, smartSetID, storedName, queryXml, locked, userID, uploaded, updated));
        CHK_ERR(kErr, kLogId, GetFontServerProxy().RenameSmartSearch(name, uuid, updated));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::SetSmartSetQuery(TUInt32 smartSetID, const std::string& queryTerms)
{
    const TUInt32 result = RunSetSmartSetQuery(smartSetID, queryTerms);
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, TTexts::GetErrorMsg_SetSmartSetQueryGenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_SetSmartSetQueryString(),
                                                TTexts::GetProgressMsg_SetSmartSetQueryCompleteString(), 0, 0);
    return result;
}

TUInt32 GOrchidraSetManager::RunSetSmartSetQuery(TUInt32 smartSetID, const std::string& queryTerms)
{
    GSmartSetQuery query;
    CHK_ERR(kErr, kLogId, ParseQuery(queryTerms, query));
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_SetSmartSetQueryString(),
                                                TTexts::GetProgressMsg_SetSmartSetQueryProcessingString(), 0, 0);
    GUuid uuid(GUuid::kEmptyUuid);
    CHK_ERR(kErr, kLogId, ReadServerUuid(db, smartSetID, uuid));
    std::string name, storedQuery;
    bool locked = false, uploaded = false;
    unsigned int userID = 0;
    GDateTime updated = GDateTime::kEmptyDateTime;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::GetSmartSetInfo(db, smartSetID, name, storedQuery, locked, userID, uploaded, updated));
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetSmartSetQuery(db, smartSetID, queryTerms, GDateTime()));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    // A locked smart set kept its query: there is nothing to send.
    if (!uuid.empty() && !locked)
    {
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::GetSmartSetInfo(db, smartSetID, name, storedQuery, locked, userID, uploaded, updated));
        CHK_ERR(kErr, kLogId, GetFontServerProxy().SetSmartSearchQuery(queryTerms, uuid, updated));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::DeleteSmartSets(const TUInt32Vector& smartSetIDs)
{
    const TUInt32 count = static_cast<TUInt32>(smartSetIDs.size());
    const TUInt32 result = RunDeleteSmartSets(smartSetIDs);
    return FinishTask(result, TTexts::GetProgressTitle_DeleteSmartSetsString(),
                      TTexts::GetProgressMsg_DeleteSmartSetsCompleteString(),
                      TTexts::GetErrorMsg_DeleteSmartSetsGenericErrorString(), count);
}

TUInt32 GOrchidraSetManager::RunDeleteSmartSets(const TUInt32Vector& smartSetIDs)
{
    CHK_COND(kErr, kLogId, smartSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    const TUInt32 count = static_cast<TUInt32>(smartSetIDs.size());
    const std::string& title = TTexts::GetProgressTitle_DeleteSmartSetsString();
    const std::string& processing = TTexts::GetProgressMsg_DeleteSmartSetsProcessingString();
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 1, count);
    for (size_t p = 0; p < smartSetIDs.size(); ++p)
    {
        const TUInt32 smartSetID = smartSetIDs[p];
        CHK_ERR(kDebug, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
        GUuid uuid(GUuid::kEmptyUuid);
        TUInt32 version = 0;
        const TUInt32 lookup = GOrchidraSql::QueryForServerColumnValues(db, GFontSmartSetTableDef::GetTableName(),
                                                                        smartSetID, uuid, version);
        if (lookup == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kErr, kLogId, lookup);
        CHK_ERR(kDebug, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
        GBroadcastHelpers::ReportTaskThreadProgress(title, processing, static_cast<TUInt32>(p) + 1, count);
        if (!uuid.empty())
            CHK_ERR(kErr, kLogId, GetFontServerProxy().DeleteSmartSearch(uuid));
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteSmartSets(db, TUInt32Vector{smartSetID}, true));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    return CoreErrorCodes::kSuccess;
}
