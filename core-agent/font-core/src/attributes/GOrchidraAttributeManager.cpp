/*
 * Adds, renames and deletes the values of four attribute lists through three shared operations;
 * thin wrappers supply what differs per kind. Adding and renaming commit the local row first,
 * upload it, then store what the server sends back in a second transaction. Deleting asks the
 * server first, id by id, because the identifier it needs sits in the row about to go; tombstones
 * and the local deletion then commit together. The checks for permission and locks run before the
 * first write. Nothing is kept in the object between calls.
 */
#include "GOrchidraAttributeManager.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GFontServerProxy.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "AttributeManager";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GFontManagerConstants C;
typedef GOrchidraSql S;

// A type outside these four, kWorkgroupType_Unknown among them, counts as not held by a server.
bool IsServerLibraryType(EWorkgroupType type)
{
    return type == kWorkgroupType_AllServerFonts || type == kWorkgroupType_Global ||
           type == kWorkgroupType_Personal || type == kWorkgroupType_WorkgroupAdmin;
}
}  // namespace

GOrchidraAttributeManager& GOrchidraAttributeManager::GetSharedInstance()
{
    return GSingleton<GOrchidraAttributeManager>::GetSharedInstance();
}

// ---- Seams ----

TUInt32 GOrchidraAttributeManager::GetProductMode(GOrchidraConfig::EProductMode& mode)
{
    return GOrchidraConfig::GetProductMode(mode);
}

TUInt32 GOrchidraAttributeManager::GetIsClient(bool& isClient)
{
    return GOrchidraConfig::GetIsClient(isClient);
}

TUInt32 GOrchidraAttributeManager::GetDatabase(TDatabasePtr& db)
{
    return GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false);
}

GFontServerProxy& GOrchidraAttributeManager::GetFontServerProxy()
{
    return GFontServerProxy::GetSharedInstance();
}

TUInt32 GOrchidraAttributeManager::CheckListPermission(TDatabasePtr& db, EWorkgroupPermission permission)
{
    bool isClient = false;
    CHK_ERR(kError, kLogId, GetIsClient(isClient));
    // The values are shared by every library; standalone, nothing restricts them.
    if (!isClient)
        return CoreErrorCodes::kSuccess;
    // In the client modes the user's own library carries the list rights.
    unsigned int personalID = 0;
    // The code is kept instead of checked at once, since kNotFound has a meaning of its own here:
    // a client without a personal library has nothing that could grant the right and is refused
    // with kRestrictedWorkgroup. Other failures go back as they are. With the two checks below
    // swapped, the caller would get kNotFound, which on a rename stands for an id without a row.
    const TUInt32 err = S::GetWorkgroupID(db, kWorkgroupType_Personal, personalID);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == CoreErrorCodes::kNotFound,
             GPermissionGate::kRestrictedWorkgroup);
    CHK_ERR(kError, kLogId, err);
    GPermissionGate gate(db);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, gate.CheckWorkgroup(permission, personalID));
    return CoreErrorCodes::kSuccess;
}

// ---- The kinds ----

const GOrchidraAttributeManager::SAttributeKind& GOrchidraAttributeManager::ClassificationKind()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The fields are filled by position: table and valueColumn are both strings, as
    // are tombstoneTable and errorDataKey, so a swapped pair would still compile.
    static const SAttributeKind kKind{GFontClassificationTableDef::GetTableName(),
                                      GFontClassificationTableDef::GetValueColumnName(),
                                      true,
                                      kAttributeType_Classification,
                                      GDeletedClassificationTableDef::GetTableName(),
                                      C::GetNotificationDataKey_ClassificationID(),
                                      kWorkgroupPermission_ModClassificationsList};
    return kKind;
}

const GOrchidraAttributeManager::SAttributeKind& GOrchidraAttributeManager::FoundryKind()
{
    static const SAttributeKind kKind{GFontFoundryTableDef::GetTableName(),
                                      GFontFoundryTableDef::GetValueColumnName(),
                                      true,
                                      kAttributeType_Foundry,
                                      GDeletedFoundryTableDef::GetTableName(),
                                      C::GetNotificationDataKey_FoundryID(),
                                      kWorkgroupPermission_ModFoundryList};
    return kKind;
}

const GOrchidraAttributeManager::SAttributeKind& GOrchidraAttributeManager::StyleKind()
{
    static const SAttributeKind kKind{GFontStyleTableDef::GetTableName(),
                                      GFontStyleTableDef::GetStyleColumnName(),
                                      true,
                                      kAttributeType_Style,
                                      GDeletedStyleTableDef::GetTableName(),
                                      C::GetNotificationDataKey_StyleID(),
                                      kWorkgroupPermission_ModStylesList};
    return kKind;
}

const GOrchidraAttributeManager::SAttributeKind& GOrchidraAttributeManager::KeywordKind()
{
    // hasLockedColumn is false for keywords alone. It has to agree with EditKeyword and
    // DeleteKeywords, which pass empty lock queries: without the column there is no lock to ask
    // about.
    static const SAttributeKind kKind{GFontKeywordTableDef::GetTableName(),
                                      GFontKeywordTableDef::GetKeywordColumnName(),
                                      false,
                                      kAttributeType_Keyword,
                                      GDeletedKeywordTableDef::GetTableName(),
                                      C::GetNotificationDataKey_KeywordID(),
                                      kWorkgroupPermission_ModKeywordsList};
    return kKind;
}

// ---- Wrappers ----

TUInt32 GOrchidraAttributeManager::AddCustomClassification(const std::string& value, TUInt32& attributeID)
{
    return AddAttribute(value, ClassificationKind(), attributeID);
}

TUInt32 GOrchidraAttributeManager::AddCustomFoundry(const std::string& value, TUInt32& attributeID)
{
    return AddAttribute(value, FoundryKind(), attributeID);
}

TUInt32 GOrchidraAttributeManager::AddCustomStyle(const std::string& value, TUInt32& attributeID)
{
    return AddAttribute(value, StyleKind(), attributeID);
}

TUInt32 GOrchidraAttributeManager::AddKeyword(const std::string& value, TUInt32& attributeID)
{
    return AddAttribute(value, KeywordKind(), attributeID);
}

TUInt32 GOrchidraAttributeManager::EditCustomClassification(TUInt32 attributeID, const std::string& value)
{
    return EditAttribute(attributeID, value, &S::GetIsClassificationLocked, ClassificationKind());
}

TUInt32 GOrchidraAttributeManager::EditCustomFoundry(TUInt32 attributeID, const std::string& value)
{
    return EditAttribute(attributeID, value, &S::GetIsFoundryLocked, FoundryKind());
}

TUInt32 GOrchidraAttributeManager::EditCustomStyle(TUInt32 attributeID, const std::string& value)
{
    return EditAttribute(attributeID, value, &S::GetIsStyleLocked, StyleKind());
}

TUInt32 GOrchidraAttributeManager::EditKeyword(TUInt32 attributeID, const std::string& value)
{
    // A default-built TLockQuery tests false, so EditAttribute skips the lock check.
    return EditAttribute(attributeID, value, TLockQuery(), KeywordKind());
}

TUInt32 GOrchidraAttributeManager::DeleteCustomClassifications(const std::vector<TUInt32>& attributeIDs)
{
    // SDeleteTexts holds references, not strings, so it is built as a local that is used up when
    // DeleteAttributes returns; do not store it beyond the call.
    const SDeleteTexts texts{C::GetProgressTitle_DeleteCustomClassificationsString(),
                             C::GetProgressMsg_DeleteCustomClassificationsProcessingString(),
                             C::GetProgressMsg_DeleteCustomClassificationsCompleteString(),
                             C::GetErrorMsg_DeleteCustomClassificationsServerErrorString()};
    return DeleteAttributes(attributeIDs, texts, ClassificationKind(), &S::AreAnyClassificationsLocked,
                            &S::DeleteCustomClassifications);
}

TUInt32 GOrchidraAttributeManager::DeleteCustomFoundries(const std::vector<TUInt32>& attributeIDs)
{
    const SDeleteTexts texts{C::GetProgressTitle_DeleteCustomFoundriesString(),
                             C::GetProgressMsg_DeleteCustomFoundriesProcessingString(),
                             C::GetProgressMsg_DeleteCustomFoundriesCompleteString(),
                             C::GetErrorMsg_DeleteCustomFoundriesServerErrorString()};
    return DeleteAttributes(attributeIDs, texts, FoundryKind(), &S::AreAnyFoundriesLocked,
                            &S::DeleteCustomFoundries);
}

TUInt32 GOrchidraAttributeManager::DeleteCustomStyles(const std::vector<TUInt32>& attributeIDs)
{
    const SDeleteTexts texts{C::GetProgressTitle_DeleteCustomStylesString(),
                             C::GetProgressMsg_DeleteCustomStylesProcessingString(),
                             C::GetProgressMsg_DeleteCustomStylesCompleteString(),
                             C::GetErrorMsg_DeleteCustomStylesServerErrorString()};
    return DeleteAttributes(attributeIDs, texts, StyleKind(), &S::AreAnyStylesLocked, &S::DeleteCustomStyles);
}

TUInt32 GOrchidraAttributeManager::DeleteKeywords(const std::vector<TUInt32>& attributeIDs)
{
    const SDeleteTexts texts{C::GetProgressTitle_DeleteKeywordsString(),
                             C::GetProgressMsg_DeleteKeywordsProcessingString(),
                             C::GetProgressMsg_DeleteKeywordsCompleteString(),
                             C::GetErrorMsg_DeleteKeywordsServerErrorString()};
    return DeleteAttributes(attributeIDs, texts, KeywordKind(), TListLockQuery(), &S::DeleteKeywords);
}

// ---- Shared operations ----

TUInt32 GOrchidraAttributeManager::StoreServerAnswer(TDatabasePtr& db, const SAttributeKind& kind,
                                                     TUInt32 attributeID, const GFontServerAttribute& answer)
{
    // The server's texts, checked before anything is stored.
    GUuid uuid(GUuid::kEmptyUuid);
    // A malformed text ends the call before a transaction has begun, so the row stays as the
    // caller committed it and is not marked uploaded.
    CHK_ERR(kError, kLogId, uuid.Set(answer.uuid.get()));
    GDateTime dateUpdated(GDateTime::kEmptyDateTime);
    CHK_ERR(kError, kLogId, dateUpdated.SetFromISO8601String(answer.date_updated.get()));

    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    // Name, date and lock flag are the server's, so the stored value may differ from the one
    // typed: if "serif" was uploaded and the answer says "Serif", the row ends as "Serif".
    // attributeID ties the write to the row the caller already has.
    CHK_ERR(kError, kLogId,
            S::UpsertAttribute(db, kind.table, kind.valueColumn, kind.hasLockedColumn, uuid, answer.name.get(),
                               dateUpdated, answer.is_locked.get(), true, true, attributeID));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Looks for the exact value, inserts and commits it, then uploads it. attributeID is written when
// the value already exists or once the insert has committed; a failure before that leaves the
// caller's variable alone.
TUInt32 GOrchidraAttributeManager::AddAttribute(const std::string& value, const SAttributeKind& kind,
                                                TUInt32& attributeID)
{
    CHK_COND(kError, kLogId, value.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckListPermission(db, kind.listPermission));

    TUInt32 existingID = 0;
    // Two outcomes are ordinary: success means a duplicate and ends the call, kNotFound lets the
    // add go on. Another code has to stop it, since inserting without knowing could make a second
    // row with the same value.
    const TUInt32 lookup = S::GetAttributeIDFromValue(db, kind.table, kind.valueColumn, value, existingID);
    if (lookup == CoreErrorCodes::kSuccess)
    {
        // The client learns which row holds the value.
        attributeID = existingID;
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kItemAlreadyExists);
    }
    CHK_COND(kError, kLogId, lookup != CoreErrorCodes::kNotFound, lookup);

    const GDateTime now;
    TUInt32 newID = 0;
    {
        // The enclosing braces end the transaction before the upload, so none stays open while the
        // server takes its time to answer.
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        // The empty identifier says that the server has not yet named this value. RunDelete later
        // tests for it to decide whether there is a server copy to delete.
        CHK_ERR(kError, kLogId,
                S::InsertAttribute(db, kind.table, kind.valueColumn, kind.hasLockedColumn, GUuid::kEmptyUuid, value,
                                   now, false));
        // Taken before the server may rename the value.
        CHK_ERR(kError, kLogId, S::GetAttributeIDFromValue(db, kind.table, kind.valueColumn, value, newID));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    // Set after the commit, so the caller does not get the id of a row that was rolled back. From
    // here on the value exists locally whatever the server says.
    attributeID = newID;

    GFontServerAttribute answer;
    const TUInt32 uploaded =
        GetFontServerProxy().UploadAttribute(value, kind.category, now, GUuid::kEmptyUuid, false, answer);
    if (uploaded != CoreErrorCodes::kSuccess)
    {
        // Stays local; replication uploads it later.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, uploaded);
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(kError, kLogId, answer.uuid.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kError, kLogId, StoreServerAnswer(db, kind, newID, answer));
    return CoreErrorCodes::kSuccess;
}

// Goes through permission, lock, identifier, local commit, upload and answer in that order. The
// first three only read, so a refusal there leaves the row as it was.
TUInt32 GOrchidraAttributeManager::EditAttribute(TUInt32 attributeID, const std::string& value,
                                                 const TLockQuery& isLocked, const SAttributeKind& kind)
{
    CHK_COND(kError, kLogId, value.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckListPermission(db, kind.listPermission));
    if (isLocked)
    {
        bool locked = false;
        // A failed query ends the edit with its own code, so a lock that could not be read does
        // not pass for an open one.
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, isLocked(db, attributeID, locked));
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, locked, kCannotEditLockedAttribute);
    }
    // The read also tells whether the row exists: a rename never makes one.
    GUuid uuid(GUuid::kEmptyUuid);
    // uuid may come back empty for a value the server has not taken yet; the upload then goes out
    // without one and the answer supplies it.
    CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, S::GetUuidFromID(db, kind.table, attributeID, uuid));

    const GDateTime now;
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        // The identifier just read is written back unchanged, which keeps the row tied to its
        // server copy. The flags differ from those in StoreServerAnswer, because the new name has
        // yet to be sent.
        CHK_ERR(kError, kLogId,
                S::UpsertAttribute(db, kind.table, kind.valueColumn, kind.hasLockedColumn, uuid, value, now, false,
                                   false, false, attributeID));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }

    GFontServerAttribute answer;
    const TUInt32 uploaded = GetFontServerProxy().UploadAttribute(value, kind.category, now, uuid, false, answer);
    if (uploaded != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, uploaded);
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(kError, kLogId, answer.uuid.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kError, kLogId, StoreServerAnswer(db, kind, attributeID, answer));
    return CoreErrorCodes::kSuccess;
}

// Carries a result from step to step instead of returning early, because the closing progress
// report has to go out on failure too; the _LOG checks log and go on. Each step is guarded by
// result still being kSuccess, and a new step needs the same guard.
TUInt32 GOrchidraAttributeManager::DeleteAttributes(const std::vector<TUInt32>& attributeIDs,
                                                    const SDeleteTexts& texts, const SAttributeKind& kind,
                                                    const TListLockQuery& anyLocked, const TLocalDelete& localDelete)
{
    // The total for a call that fails before the work starts; the closing report then reads 2 of
    // 2.
    TUInt32 maximum = 2;
    TUInt32 result = CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    if (attributeIDs.empty() || kind.table.empty() || !localDelete)
    {
        CHK_FAIL_LOG(kError, kLogId, CoreErrorCodes::kInvalidParam);
        result = CoreErrorCodes::kInvalidParam;
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GetDatabase(db);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        result = CheckListPermission(db, kind.listPermission);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess && anyLocked)
    {
        bool locked = false;
        result = anyLocked(db, attributeIDs, locked);
        CHK_ERR_LOG(kError, kLogId, result);
        if (result == CoreErrorCodes::kSuccess && locked)
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Info, kLogId, kCannotDeleteLockedAttribute);
            result = kCannotDeleteLockedAttribute;
        }
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        // One step for the start, one per id and one for the end. For three ids maximum is 5:
        // RunDelete reports 1, then 2, 3 and 4, and the report below gives 5 of 5.
        maximum = static_cast<TUInt32>(attributeIDs.size()) + 2;
        result = RunDelete(db, attributeIDs, texts, kind, localDelete, maximum);
    }
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.complete, maximum, maximum);
    return result;
}

// The loop talks to the server and collects what it did not confirm; a single transaction then
// writes the tombstones and removes the rows. A server refusal is broadcast for its id but does
// not change the return value, which is kSuccess, kStopped or a database error.
TUInt32 GOrchidraAttributeManager::RunDelete(TDatabasePtr& db, const std::vector<TUInt32>& attributeIDs,
                                             const SDeleteTexts& texts, const SAttributeKind& kind,
                                             const TLocalDelete& localDelete, TUInt32 maximum)
{
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, maximum);
    std::vector<GUuid> tombstones;
    std::vector<std::string> tombstoneDates;
    bool stopped = false;
    // A stop ends the server calls, not the loop. With ids 7, 8 and 9 and a stop seen before 8,
    // value 7 goes to the server, 8 and 9 become tombstones if they have an identifier, the local
    // deletion still gets all three, and the result is kStopped.
    for (size_t i = 0; i < attributeIDs.size(); ++i)
    {
        // After a stop the server hears of the rest through replication.
        stopped = stopped || GBroadcastHelpers::CheckTaskThreadStopping() == CoreErrorCodes::kStopped;
        GUuid uuid(GUuid::kEmptyUuid);
        // Used for the request and for the tombstone alike, so a deletion sent later still carries
        // the time it was made.
        const std::string now = GDateTime().GetAsISO8601String(true);
        const TUInt32 read = S::GetUuidFromID(db, kind.table, attributeIDs[i], uuid);
        // A row that cannot be read is deleted all the same; only its server copy is left.
        CHK_COND_LOG(kError, kLogId, read != CoreErrorCodes::kSuccess && read != CoreErrorCodes::kNotFound, read);
        // Without an identifier there is nothing to name to the server, so neither a request nor a
        // tombstone is made.
        if (read == CoreErrorCodes::kSuccess && !uuid.empty())
        {
            // kStopped takes the place of an answer when the call is skipped, so the test below
            // files a tombstone for it just as for a refusal.
            const TUInt32 sent =
                stopped ? CoreErrorCodes::kStopped : GetFontServerProxy().DeleteAttributes(kind.category, {uuid}, {now});
            if (sent != CoreErrorCodes::kSuccess)
            {
                tombstones.push_back(uuid);
                tombstoneDates.push_back(now);
            }
            if (sent != CoreErrorCodes::kSuccess && !stopped)
            {
                CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, sent);
                GBroadcastHelpers::NotifyTaskThreadError(sent, texts.serverError, attributeIDs[i], kind.errorDataKey);
            }
        }
        if (!stopped)
            GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, static_cast<TUInt32>(i) + 2,
                                                        maximum);
    }
    // Opened after the loop, so no transaction begun here spans the server calls. Tombstones and
    // row removal have to share it: a removal without its tombstone would lose the identifier, and
    // replication could no longer pass the deletion on.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    if (!tombstones.empty())
        CHK_ERR(kError, kLogId, S::AddDeletedAttributes(db, kind.tombstoneTable, tombstones, tombstoneDates));
    CHK_ERR(kError, kLogId, localDelete(db, attributeIDs));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return stopped ? CoreErrorCodes::kStopped : CoreErrorCodes::kSuccess;
}

// isServer is written only when the type was read; after a failure the caller's value is
// unchanged.
TUInt32 GOrchidraAttributeManager::GetIsServerWorkgroup(TUInt32 workgroupID, bool& isServer)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kError, kLogId, S::GetWorkgroupType(db, workgroupID, type));
    isServer = IsServerLibraryType(type);
    return CoreErrorCodes::kSuccess;
}
