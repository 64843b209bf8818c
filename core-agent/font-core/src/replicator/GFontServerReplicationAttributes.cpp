// Steps three and six of a pass: attribute values (foundries,
// classifications, tags, styles) both ways, then the server's relations of
// those values to the shared fonts.
//
// Local changes travel first: pending deletions and uploads are sent before
// a list is fetched, so that the server's list, once applied, already holds
// them. A value list is applied under a date rule (a newer local value
// keeps its content); a relation list replaces the shared fonts' relations
// outright.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GErrorCodeRegistry.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GLogger.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraSql.h"
#include "GReplicationProgressTexts.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
using namespace FontServerReplication;
// Values written per transaction: a long list neither holds one transaction
// for its whole length nor commits each value.
constexpr size_t kValuesPerTransaction = 100;


// The value lists, in the order a pass replicates them.
struct SAttributeCategory
{
    TUInt32 stage;
    const std::string& category;
    const std::string& (*table)();
    const std::string& (*valueColumn)();
    bool lockable;
    TUInt32 (*deleteFromLocal)(TDatabasePtr&, const std::vector<TUInt32>&);
};

const SAttributeCategory kAttributeCategories[] = {
    {1, GFontServerAttribute::kFoundryCategory, &GFontFoundryTableDef::GetTableName,
     &GFontFoundryTableDef::GetValueColumnName, true, &GOrchidraSql::DeleteCustomFoundries},
    {2, GFontServerAttribute::kClassificationCategory, &GFontClassificationTableDef::GetTableName,
     &GFontClassificationTableDef::GetValueColumnName, true, &GOrchidraSql::DeleteCustomClassifications},
    {3, GFontServerAttribute::kTagCategory, &GFontKeywordTableDef::GetTableName,
     &GFontKeywordTableDef::GetKeywordColumnName, false, &GOrchidraSql::DeleteKeywords},
    {4, GFontServerAttribute::kStyleCategory, &GFontStyleTableDef::GetTableName,
     &GFontStyleTableDef::GetStyleColumnName, true, &GOrchidraSql::DeleteCustomStyles},
};

// The relation lists, in the order a pass replicates them (styles before
// tags). Foundries and classifications fall back to the face's scanned value
// where the server drops a relation; styles and tags are deleted.
struct SRelationCategory
{
    TUInt32 stage;
    const char* message;
    const std::string& category;
    const char* lookupTable;
    const char* attributeTable;
    const char* attributeColumn;
    const char* scannedColumn;
    bool hasIsScanned;
};

const SRelationCategory kRelationCategories[] = {
    {7, GReplicationProgressTexts::kReplicatingFoundryRelations, GFontServerAttribute::kFoundryCategory,
     "FontFaceFoundry", "FontFoundry", "FontFoundry_id", "scanned_foundry_id", false},
    {8, GReplicationProgressTexts::kReplicatingClassificationRelations, GFontServerAttribute::kClassificationCategory,
     "FontFaceClassification", "FontClassification", "FontClassification_id", "scanned_classification_id", false},
    {9, GReplicationProgressTexts::kReplicatingStyleRelations, GFontServerAttribute::kStyleCategory, "FontFaceStyle",
     "FontStyle", "FontStyle_id", "", true},
    {10, GReplicationProgressTexts::kReplicatingTagRelations, GFontServerAttribute::kTagCategory, "FontFaceKeyword",
     "FontKeyword", "FontKeyword_id", "", false},
};
// The locked rows of a lockable value table: the delete functions would
// still take their faces' links, so they are never handed one.
TUInt32 GetLockedIDs(TDatabasePtr& db, const std::string& tableName, GFontServerReplicationEngine::TIdSet& ids)
{
    ids.clear();
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(&rs, "SELECT id FROM " + tableName + " WHERE isLocked = 1 ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        CHK_ERR(kError, kLogId, rs.GetValue(row, 0u, id));
        ids.insert(id);
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Attribute values ----

TUInt32 GFontServerReplicationEngine::ReplicateAllAttributes()
{
    CHK_ERR(kError, kLogId, GetFontServerProxy().DeleteAllAttributesPendingDeletion());
    for (const SAttributeCategory& row : kAttributeCategories)
    {
        PostReplicationStageProgress(GReplicationProgressTexts::kReplicatingAttributes, GetReplicationID(), row.stage,
                                     0, 1);
        CHK_ERR(kError, kLogId,
                ReplicateAttributes(row.category, row.table(), row.valueColumn(), row.lockable, row.deleteFromLocal));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::ReplicateAttributes(const std::string& category, const std::string& tableName,
                                                          const std::string& valueColumn, bool lockable,
                                                          const TDeleteAttributes& deleteFromLocal)
{
    GLogger& log = GLogger::GetSharedInstance();
    TDatabasePtr db;
    TUInt32 result = GetDatabase(db);
    if (result == CoreErrorCodes::kSuccess)
    {
        log.Log(kLogId, kInfo, "Uploading pending attributes");
        result = UploadPendingAttributes(category, tableName, valueColumn, lockable);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        log.Log(kLogId, kInfo, "Retrieving server attributes");
        GFontServerAttributesCollection collection;
        std::string etag;
        const TUInt32 fetchErr = GetFontServerProxy().GetAttributes(category, collection, etag);
        bool fetched = false;
        result = TakeFetchedList(fetchErr, collection.attributes.was_read(), fetched);
        if (fetched)
        {
            log.Log(kLogId, kInfo, "Replicating %u attributes", static_cast<unsigned>(collection.attributes.size()));
            result = SetAttributesFromCollection(collection, tableName, valueColumn, lockable, deleteFromLocal);
            CHK_ERR_LOG(kError, kLogId, result);
            if (result == CoreErrorCodes::kSuccess && !etag.empty())
            {
                result = GOrchidraSql::SetETagForURL(db, collection.url(), etag);
                CHK_ERR_LOG(kError, kLogId, result);
            }
        }
    }
    log.Log(kLogId, kInfo, "Finished replicating attributes with error: %s (%u)", GetNameForErrorCode(result).c_str(),
            result);
    return result;
}

TUInt32 GFontServerReplicationEngine::UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                                              const std::string& valueColumn, bool lockable)
{
    return GetFontServerProxy().UploadPendingAttributes(category, tableName, valueColumn, lockable);
}

TUInt32 GFontServerReplicationEngine::SetAttributesFromCollection(const GFontServerAttributesCollection& collection,
                                                                  const std::string& tableName,
                                                                  const std::string& valueColumn, bool lockable)
{
    return SetAttributesFromCollection(collection, tableName, valueColumn, lockable, TDeleteAttributes());
}

TUInt32 GFontServerReplicationEngine::SetAttributesFromCollection(const GFontServerAttributesCollection& collection,
                                                                  const std::string& tableName,
                                                                  const std::string& valueColumn, bool lockable,
                                                                  const TDeleteAttributes& deleteFromLocal)
{
    GLogger& log = GLogger::GetSharedInstance();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // Every UUID parses before anything is deleted or written.
    std::set<GUuid> listed;
    for (const GFontServerAttribute& attribute : collection.attributes)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        CHK_ERR(kError, kLogId, uuid.Set(attribute.uuid.get()));
        listed.insert(uuid);
    }

    if (deleteFromLocal)
    {
        std::map<GUuid, TUInt32> idsByUUID;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetIDsByUUIDs(db, tableName, idsByUUID));
        TIdSet locked;
        if (lockable)
            CHK_ERR(kError, kLogId, GetLockedIDs(db, tableName, locked));
        std::vector<TUInt32> toDelete;
        for (const auto& entry : idsByUUID)
        {
            // A value the server never saw is the user's, not the server's;
            // a locked one stays whatever the server lists.
            if (entry.first.empty() || listed.count(entry.first) != 0 || locked.count(entry.second) != 0)
                continue;
            log.Log(kLogId, kInfo, "Adding %s with ID %d to attributesToDelete for %s", entry.first.GetString().c_str(),
                    static_cast<int>(entry.second), tableName.c_str());
            toDelete.push_back(entry.second);
        }
        if (toDelete.empty())
            log.Log(kLogId, kInfo, "attributeIDsToDelete is empty");
        else
        {
            GScopedOrchidraSqliteTransaction transaction;
            log.Log(kLogId, kInfo, "Beginning transaction");
            CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
            CHK_ERR(kError, kLogId, deleteFromLocal(db, toDelete));
            log.Log(kLogId, kInfo, "Committing transaction");
            CHK_ERR(kError, kLogId, transaction.Commit());
        }
    }

    const size_t count = collection.attributes.size();
    for (size_t start = 0; start < count; start += kValuesPerTransaction)
    {
        GScopedOrchidraSqliteTransaction transaction;
        log.Log(kLogId, kInfo, "Beginning transaction");
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        for (size_t i = start; i < count && i < start + kValuesPerTransaction; ++i)
        {
            const GFontServerAttribute& attribute = collection.attributes[i];
            GUuid uuid(GUuid::kEmptyUuid);
            CHK_ERR(kError, kLogId, uuid.Set(attribute.uuid.get()));
            GDateTime date(GDateTime::kEmptyDateTime);
            CHK_ERR(kError, kLogId, date.SetFromISO8601String(attribute.date_updated.get()));
            log.Log(kLogId, kInfo, "Upserting %s", uuid.GetString().c_str());
            CHK_ERR(kError, kLogId,
                    UpsertAttribute(tableName, valueColumn, lockable, uuid, attribute.name.get(), date,
                                    attribute.is_locked.get()));
        }
        log.Log(kLogId, kInfo, "Committing transaction");
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::UpsertAttribute(const std::string& tableName, const std::string& valueColumn,
                                                      bool lockable, const GUuid& uuid, const std::string& name,
                                                      const GDateTime& dateUpdated, bool isLocked)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId,
            GOrchidraSql::UpsertAttribute(db, tableName, valueColumn, lockable, uuid, name, dateUpdated, isLocked, true,
                                          false));
    return CoreErrorCodes::kSuccess;
}

// ---- Attribute relations ----

TUInt32 GFontServerReplicationEngine::ReplicateAllAttributeRelations()
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    bool shared = false;
    CHK_ERR(kError, kLogId, GOrchidraSql::AreAnySharedLibraries(db, shared));
    // The server keeps relations of shared fonts only.
    if (!shared)
        return CoreErrorCodes::kSuccess;
    GFontServerProxy& proxy = GetFontServerProxy();
    CHK_ERR(kError, kLogId, proxy.DeleteAllAttributeRelationsPendingDeletion());
    CHK_ERR(kError, kLogId, proxy.UploadAllPendingAttributeRelations());
    for (const SRelationCategory& row : kRelationCategories)
    {
        PostReplicationStageProgress(row.message, GetReplicationID(), row.stage, 0, 1);
        CHK_ERR(kError, kLogId,
                ReplicateAttributeRelations(row.category, row.lookupTable, row.attributeTable, row.attributeColumn,
                                            row.scannedColumn, row.hasIsScanned));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::ReplicateAttributeRelations(const std::string& category,
                                                                  const std::string& lookupTable,
                                                                  const std::string& attributeTable,
                                                                  const std::string& attributeColumn,
                                                                  const std::string& scannedColumn, bool hasIsScanned)
{
    GFontServerAttributeRelationsCollection collection;
    std::string etag;
    const TUInt32 fetchErr = GetFontServerProxy().GetAttributeRelations(category, collection, etag);
    bool fetched = false;
    // Logged where it was found.
    CHK_ERR(kDebug, kLogId, TakeFetchedList(fetchErr, collection.relations.was_read(), fetched));
    if (!fetched)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId,
            SetAttributeRelationsFromCollection(collection, lookupTable, attributeTable, attributeColumn, scannedColumn,
                                                true, hasIsScanned));
    if (etag.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetETagForURL(db, collection.url(), etag));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::SetAttributeRelationsFromCollection(
    const GFontServerAttributeRelationsCollection& collection, const std::string& lookupTable,
    const std::string& attributeTable, const std::string& attributeColumn, const std::string& scannedColumn, bool trim,
    bool hasIsScanned)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::map<GUuid, TUInt32> idsByUUID;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetIDsByUUIDs(db, attributeTable, idsByUUID));
    TIdVector attributeIDs;
    for (const auto& entry : idsByUUID)
        attributeIDs.push_back(entry.second);
    if (trim)
        CHK_ERR(
            kError, kLogId,
            GOrchidraSql::TrimRelations(db, lookupTable, attributeColumn, scannedColumn, attributeIDs, hasIsScanned));

    std::map<TUInt32, TIdVector> fontIDsByAttribute;
    std::map<TUInt32, std::vector<GDateTime>> datesByAttribute;
    for (const GFontServerAttributeRelation& relation : collection.relations)
    {
        // An unknown value (or a UUID that does not parse) collects under 0,
        // which is never written.
        TUInt32 attributeID = 0;
        GUuid uuid(GUuid::kEmptyUuid);
        if (uuid.Set(relation.metadata_uuid.get()) == CoreErrorCodes::kSuccess)
        {
            const auto found = idsByUUID.find(uuid);
            if (found != idsByUUID.end())
                attributeID = found->second;
        }
        TUInt32 fontID = 0;
        if (GetFontIDFromFontIdentifier(relation.font_identifier.get(), fontID) != CoreErrorCodes::kSuccess ||
            fontID == 0)
            continue;
        GDateTime date(GDateTime::kEmptyDateTime);
        CHK_ERR(kError, kLogId, date.SetFromISO8601String(relation.date_updated.get()));
        fontIDsByAttribute[attributeID].push_back(fontID);
        datesByAttribute[attributeID].push_back(date);
    }

    for (TUInt32 attributeID : attributeIDs)
    {
        const TIdVector& fontIDs = fontIDsByAttribute[attributeID];
        // Without trim an attribute the list does not name keeps what it has.
        if (!trim && fontIDs.empty())
            continue;
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kError, kLogId,
                GOrchidraSql::UpsertRelations(db, lookupTable, attributeColumn, scannedColumn, attributeID, fontIDs,
                                              datesByAttribute[attributeID], hasIsScanned, trim));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    return CoreErrorCodes::kSuccess;
}
