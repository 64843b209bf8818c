// Attribute relations: the links of fonts to attribute values, sent per
// category (made or changed links by PUT, removed ones by PATCH) and marked
// uploaded once the server took the whole category.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteResultset.h"
#include "GUploadedServerTableDef.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// The local tables of one category's links, in the order the categories
// are sent.
struct SRelationCategory
{
    const std::string& category;
    const char* attributeTable;
    const char* linkTable;
    const char* linkColumn;    // the link's attribute column
    const char* scannedColumn; // "FontFace"'s column of the value read from the file; "" for none
    bool hasIsScanned;         // styles read from the file are never sent
    const char* tombstoneTable;
};

const SRelationCategory kRelationCategories[] = {
    {GFontServerAttribute::kClassificationCategory, "FontClassification", "FontFaceClassification",
     "FontClassification_id", "scanned_classification_id", false, "DeletedFontFaceClassification"},
    {GFontServerAttribute::kFoundryCategory, "FontFoundry", "FontFaceFoundry", "FontFoundry_id",
     "scanned_foundry_id", false, "DeletedFontFaceFoundry"},
    {GFontServerAttribute::kStyleCategory, "FontStyle", "FontFaceStyle", "FontStyle_id", "", true,
     "DeletedFontFaceStyle"},
    {GFontServerAttribute::kTagCategory, "FontKeyword", "FontFaceKeyword", "FontKeyword_id", "", false,
     "DeletedFontFaceTag"},
};

// Whether there is any library whose links the server keeps.
TUInt32 HasSharedLibrary(GRestFontServerProxy& proxy, bool& shared)
{
    GFontServerProxy::TDatabasePtr db;
    CHK_ERR(kError, kLogId, proxy.GetDatabase(db));
    shared = false;
    CHK_ERR(kError, kLogId, GOrchidraSql::AreAnySharedLibraries(db, shared));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Model calls ----

TUInt32 GRestFontServerProxy::GFontServerAttributeRelationsCollection_Put(
    THTTPHeaders& headers, const std::string& category, GFontServerAttributeRelationsCollection& relations)
{
    relations.SetURLCategory(category);
    CHK_ERR(kError, kLogId, CallModel([&] { relations.put(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerAttributeRelationsCollection_Patch(
    THTTPHeaders& headers, const std::string& category, GFontServerAttributeRelationsCollection& relations)
{
    relations.SetURLCategory(category);
    CHK_ERR(kError, kLogId, CallModel([&] { (void)relations.patch("", headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerAttributeRelationsCollection_FindAll(
    THTTPHeaders& headers, const std::string& category, GFontServerAttributeRelationsCollection& relations,
    THTTPHeaders& responseHeaders)
{
    GFontServerAttributeRelationsCollection model;
    model.SetURLCategory(category);
    const TUInt32 err = FindAll(headers, responseHeaders, model.url(), relations);
    relations.SetURLCategory(category);
    return err;
}

// ---- Uploads ----

TUInt32 GRestFontServerProxy::UploadAllPendingAttributeRelations()
{
    bool shared = false;
    CHK_ERR(kError, kLogId, HasSharedLibrary(*this, shared));
    if (!shared)
        return CoreErrorCodes::kSuccess;
    for (const SRelationCategory& row : kRelationCategories)
        CHK_ERR(kError, kLogId, UploadPendingAttributeRelations(row.category, row.attributeTable, row.linkTable,
                                                                row.linkColumn, row.scannedColumn, row.hasIsScanned));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadPendingAttributeRelations(const std::string& category,
                                                              const std::string& attributeTable,
                                                              const std::string& linkTable,
                                                              const std::string& linkColumn,
                                                              const std::string& scannedColumn, bool hasIsScanned)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteResultset rows;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::GetAllAttributeRelationsPendingUpload(db, linkTable, linkColumn, attributeTable,
                                                                hasIsScanned, rows));
    if (rows.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    GFontServerAttributeRelationsCollection relations;
    CHK_ERR(kError, kLogId, UploadAttributeRelations(rows, category, relations));
    TIdSet rowIDs;
    CHK_ERR(kError, kLogId, rows.GetColumnAsTUInt32Set(GOrchidraColumnID::GetRowIDColumnName(), rowIDs));
    // What was sent is what the server now holds; no local link is removed.
    GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
    CHK_ERR(kError, kLogId,
            replicationManager.SetAttributeRelationsFromCollection(relations, linkTable, attributeTable, linkColumn,
                                                                   scannedColumn, false, hasIsScanned));
    CHK_ERR(kError, kLogId, GOrchidraSql::MarkAttributeRelationsAsUploaded(db, rowIDs, linkTable));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadAttributeRelations(const GSqliteResultset& relationRows,
                                                       const std::string& category,
                                                       GFontServerAttributeRelationsCollection& relations)
{
    const TUInt32 rowCount = relationRows.GetRowCount();
    TUInt32 row = 0;
    while (row < rowCount)
    {
        GFontServerAttributeRelationsCollection batch;
        for (; row < rowCount && batch.relations.size() < GetAttributesBatchUploadSize(); ++row)
        {
            std::string fontIdentifier;
            CHK_ERR(kError, kLogId, GOrchidraSql::GetFontIdentifierFromResultset(relationRows, row, fontIdentifier));
            GUuid uuid(GUuid::kEmptyUuid);
            GDateTime dateUpdated(GDateTime::kEmptyDateTime);
            CHK_ERR(kError, kLogId, relationRows.GetValue(row, GOrchidraColumnID::GetServerUuidColumnName(), uuid));
            CHK_ERR(kError, kLogId,
                    relationRows.GetValue(row, GUploadedServerTableDef::GetDateUpdatedColumnName(), dateUpdated));
            GFontServerAttributeRelation relation;
            relation.font_identifier = fontIdentifier;
            relation.metadata_uuid = uuid.GetString();
            relation.date_updated = dateUpdated.GetAsISO8601String(true);
            batch.relations.push_back(relation);
            relations.relations.push_back(relation);
        }
        if (!batch.relations.empty())
        {
            THTTPHeaders headers;
            CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
            CHK_ERR(kError, kLogId, GFontServerAttributeRelationsCollection_Put(headers, category, batch));
        }
    }
    CHK_ERR(kError, kLogId, ClearAttributeFontRelationsETag(category));
    return CoreErrorCodes::kSuccess;
}

// ---- Removals ----

TUInt32 GRestFontServerProxy::DeleteAllAttributeRelationsPendingDeletion()
{
    bool shared = false;
    CHK_ERR(kError, kLogId, HasSharedLibrary(*this, shared));
    if (!shared)
        return CoreErrorCodes::kSuccess;
    for (const SRelationCategory& row : kRelationCategories)
        CHK_ERR(kError, kLogId, DeleteAttributeRelationsPendingDeletion(row.tombstoneTable, row.category));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::DeleteAttributeRelationsPendingDeletion(const std::string& tableName,
                                                                      const std::string& category)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector rowIDs;
    std::vector<std::string> fontIdentifiers;
    std::vector<GUuid> uuids;
    std::vector<GDateTime> datesDeleted;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::GetRelationsPendingDeletion(db, tableName, rowIDs, fontIdentifiers, uuids, datesDeleted));
    const size_t count = rowIDs.size();
    for (size_t start = 0; start < count;)
    {
        GFontServerAttributeRelationsCollection batch;
        for (; start < count && batch.relations.size() < GetAttributesBatchUploadSize(); ++start)
        {
            GFontServerAttributeRelation relation;
            relation.font_identifier = fontIdentifiers[start];
            relation.metadata_uuid = uuids[start].GetString();
            relation.date_updated = datesDeleted[start].GetAsISO8601String(true);
            batch.relations.push_back(relation);
        }
        THTTPHeaders headers;
        CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
        CHK_ERR(kError, kLogId, GFontServerAttributeRelationsCollection_Patch(headers, category, batch));
    }
    // A failed batch keeps every tombstone of the category, sent or not:
    // the next run sends them all again.
    CHK_ERR(kError, kLogId, GOrchidraSql::ClearRelationsPendingDeletion(db, tableName, rowIDs));
    return CoreErrorCodes::kSuccess;
}
