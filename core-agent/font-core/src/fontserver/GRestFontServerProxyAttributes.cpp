// Attribute values (classifications, foundries, styles, tags): pending
// values sent in batches and the server's answer mirrored back, single
// values sent as they are made, and deletions sent with their tombstones.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraSql.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GRestFontServerProxy.h"
#include "GSqliteResultset.h"
#include "GUploadedServerTableDef.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// A deletion names only the value's UUID; the server wants some name.
const char* const kDeletedAttributeName = "attribute";
}  // namespace

std::string GRestFontServerProxy::GetAttributeCategory(EAttributeType kind)
{
    switch (kind)
    {
    case kAttributeType_Keyword:
        return GFontServerAttribute::kTagCategory;
    case kAttributeType_Style:
        return GFontServerAttribute::kStyleCategory;
    case kAttributeType_Foundry:
        return GFontServerAttribute::kFoundryCategory;
    case kAttributeType_Classification:
        return GFontServerAttribute::kClassificationCategory;
    default:
        return std::string();
    }
}

// ---- Model calls ----

TUInt32 GRestFontServerProxy::GFontServerAttributesCollection_Put(THTTPHeaders& headers, const std::string& category,
                                                                  GFontServerAttributesCollection& attributes)
{
    attributes.SetURLCategory(category);
    CHK_ERR(kError, kLogId, CallModel([&] { attributes.put(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerAttributesCollection_Patch(THTTPHeaders& headers,
                                                                    const std::string& category,
                                                                    GFontServerAttributesCollection& attributes)
{
    attributes.SetURLCategory(category);
    CHK_ERR(kError, kLogId, CallModel([&] { (void)attributes.patch("", headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerAttributesCollection_FindAll(THTTPHeaders& headers,
                                                                      const std::string& category,
                                                                      GFontServerAttributesCollection& attributes,
                                                                      THTTPHeaders& responseHeaders)
{
    GFontServerAttributesCollection model;
    model.SetURLCategory(category);
    const TUInt32 err = FindAll(headers, responseHeaders, model.url(), attributes);
    attributes.SetURLCategory(category);
    return err;
}

// ---- Rows ----

TUInt32 GRestFontServerProxy::GetAttributesPendingUpload(const std::string& tableName, GSqliteResultset& attributeRows)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::GetAttributesPendingUpload(db, tableName, attributeRows));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::MarkAttributesAsUploaded(const TIdSet& attributeIDs, const std::string& tableName)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::MarkAttributesAsUploaded(db, attributeIDs, tableName));
    return CoreErrorCodes::kSuccess;
}

// ---- Uploads ----

TUInt32 GRestFontServerProxy::UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                                      const std::string& valueColumn, bool lockable)
{
    GSqliteResultset attributeRows;
    CHK_ERR(kError, kLogId, GetAttributesPendingUpload(tableName, attributeRows));
    CHK_ERR(kError, kLogId, UploadAttributes(attributeRows, tableName, valueColumn, category, lockable));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadAttributes(const GSqliteResultset& attributeRows, const std::string& tableName,
                                               const std::string& valueColumn, const std::string& category,
                                               bool includeLockedColumn)
{
    const TUInt32 rowCount = attributeRows.GetRowCount();
    TUInt32 start = 0;
    while (start < rowCount)
    {
        GFontServerAttributesCollection attributesCollection;
        THTTPHeaders headers;
        TIdSet uploadAttributeIDs;
        TUInt32 i = 0;
        for (; start + i < rowCount && i < GetAttributesBatchUploadSize(); ++i)
        {
            const TUInt32 row = start + i;
            TUInt32 attributeID = 0;
            GUuid uuid(GUuid::kEmptyUuid);
            std::string name;
            GDateTime dateUpdated(GDateTime::kEmptyDateTime);
            bool isLocked = false;
            CHK_ERR(kError, kLogId, attributeRows.GetValue(row, GSqlitePrimaryKeyTableDef::GetPKColumnName(), attributeID));
            CHK_ERR(kError, kLogId,
                    attributeRows.GetValue(row, GOrchidraServerBaseTableDef::GetServerUuidColumnName(), uuid));
            CHK_ERR(kError, kLogId, attributeRows.GetValue(row, valueColumn, name));
            CHK_ERR(kError, kLogId,
                    attributeRows.GetValue(row, GUploadedServerTableDef::GetDateUpdatedColumnName(), dateUpdated));
            if (includeLockedColumn)
                CHK_ERR(kError, kLogId,
                        attributeRows.GetValue(row, GUploadedServerTableDef::GetIsLockedColumnName(), isLocked));
            GFontServerAttribute attribute;
            attribute.uuid = uuid.GetString();
            attribute.name = name;
            attribute.date_updated = dateUpdated.GetAsISO8601String(true);
            attribute.is_locked = isLocked;
            attributesCollection.attributes.push_back(attribute);
            uploadAttributeIDs.insert(attributeID);
        }
        if (!attributesCollection.attributes.empty())
        {
            CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
            CHK_ERR(kError, kLogId, GFontServerAttributesCollection_Put(headers, category, attributesCollection));
            CHK_ERR(kError, kLogId, ClearAttributeETag(category));
            // The answer carries the UUIDs the server gave new values.
            GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
            CHK_ERR(kError, kLogId,
                    replicationManager.SetAttributesFromCollection(attributesCollection, tableName, valueColumn,
                                                                   category != GFontServerAttribute::kTagCategory));
            CHK_ERR(kError, kLogId, MarkAttributesAsUploaded(uploadAttributeIDs, tableName));
        }
        start += i;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                                              const GUuid& serverID, bool locked, GFontServerAttribute& attribute)
{
    const std::string categoryText = GetAttributeCategory(category);
    CHK_COND(kError, kLogId, categoryText.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kError, kLogId, UploadAttribute(name, categoryText, date, serverID, locked, attribute));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadAttribute(const std::string& name, const std::string& category,
                                              const GDateTime& dateUpdated, const GUuid& uuid, bool isLocked,
                                              GFontServerAttribute& attribute)
{
    attribute = GFontServerAttribute();
    attribute.uuid = uuid.GetString();
    attribute.name = name;
    attribute.date_updated = dateUpdated.GetAsISO8601String(true);
    attribute.is_locked = isLocked;
    GFontServerAttributesCollection attributesCollection;
    attributesCollection.attributes.push_back(attribute);
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    CHK_ERR(kError, kLogId, GFontServerAttributesCollection_Put(headers, category, attributesCollection));
    CHK_ERR(kError, kLogId, ClearAttributeETag(category));
    CHK_COND(kError, kLogId, attributesCollection.attributes.size() != 1, CoreErrorCodes::kFatalError);
    attribute = attributesCollection.attributes[0];
    return CoreErrorCodes::kSuccess;
}

// ---- Deletions ----

TUInt32 GRestFontServerProxy::DeleteAttributes(EAttributeType category, const std::vector<GUuid>& serverIDs,
                                               const std::vector<std::string>& deletedDates)
{
    const std::string categoryText = GetAttributeCategory(category);
    CHK_COND(kError, kLogId, categoryText.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kError, kLogId, DeleteAttributes(categoryText, serverIDs, deletedDates));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteAttributes(const std::string& category, const std::vector<GUuid>& uuids,
                                               const std::vector<std::string>& datesDeleted)
{
    // One date for each UUID, or the batches would pair them wrongly.
    CHK_COND(kError, kLogId, uuids.size() != datesDeleted.size(), CoreErrorCodes::kInvalidParam);
    const size_t count = uuids.size();
    size_t start = 0;
    while (start < count)
    {
        GFontServerAttributesCollection attributesCollection;
        size_t i = 0;
        for (; start + i < count && i < GetAttributesBatchUploadSize(); ++i)
        {
            GFontServerAttribute attribute;
            attribute.uuid = uuids[start + i].GetString();
            attribute.date_updated = datesDeleted[start + i];
            attribute.name = kDeletedAttributeName;
            attribute.is_locked = false;
            attributesCollection.attributes.push_back(attribute);
        }
        start += i;
        THTTPHeaders headers;
        CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
        CHK_ERR(kError, kLogId, GFontServerAttributesCollection_Patch(headers, category, attributesCollection));
        CHK_ERR(kError, kLogId, ClearAttributeETag(category));
    }
    // The server dropped the values' links to fonts with them.
    if (count != 0)
        CHK_ERR(kError, kLogId, ClearAttributeFontRelationsETag(category));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteAttributesPendingDeletion(const std::string& deletedTableName,
                                                              const std::string& category)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::vector<GUuid> uuids;
    std::vector<std::string> datesDeleted;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetAttributesPendingDeletion(db, deletedTableName, uuids, datesDeleted));
    CHK_ERR(kError, kLogId, DeleteAttributes(category, uuids, datesDeleted));
    // Only the tombstones read: one written meanwhile waits for the next run.
    CHK_ERR(kError, kLogId, GOrchidraSql::ClearAttributesPendingDeletion(db, deletedTableName, uuids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteAllAttributesPendingDeletion()
{
    CHK_ERR(kError, kLogId, DeleteAttributesPendingDeletion(GDeletedClassificationTableDef::GetTableName(),
                                                            GFontServerAttribute::kClassificationCategory));
    CHK_ERR(kError, kLogId, DeleteAttributesPendingDeletion(GDeletedFoundryTableDef::GetTableName(),
                                                            GFontServerAttribute::kFoundryCategory));
    CHK_ERR(kError, kLogId, DeleteAttributesPendingDeletion(GDeletedKeywordTableDef::GetTableName(),
                                                            GFontServerAttribute::kTagCategory));
    CHK_ERR(kError, kLogId, DeleteAttributesPendingDeletion(GDeletedStyleTableDef::GetTableName(),
                                                            GFontServerAttribute::kStyleCategory));
    return CoreErrorCodes::kSuccess;
}
