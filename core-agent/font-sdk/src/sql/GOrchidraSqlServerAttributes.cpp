// What replication writes and reads of attributes: records of deleted
// attributes and relations for the server, attribute ids by value and by
// server UUID, the assigned attributes of a face, and the relations that
// arrive from the server.

#include "GOrchidraSql.h"

#include "GDeletedAttributeBaseTableDef.h"
#include "GDeletedRelationshipBaseTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GDeletedAttributeBaseTableDef TDeletedAttribute;
typedef GDeletedRelationshipBaseTableDef TDeletedRelation;
// TUpload supplies the names of the uploaded flag and the update date, which the relation reads
// and writes below use for whichever link table they work on.
typedef GUploadedServerTableDef TUpload;
typedef GFontFaceTableDef TFace;
typedef GFontFaceWorkgroupTableDef TFaceWorkgroup;

// The name is fetched when a statement is built, so nothing in this namespace depends on the order
// in which static objects of other source files are initialized.
const std::string& FaceColumn()
{
    return TFaceWorkgroup::GetFontFaceFKColumnName();  // "FontFace_id" in every link table
}

// GetFontFaceAssignedAttributeUuids gives these aliases to its SELECTs and then reads the UUID by
// the same alias, so both uses must stay in step.
const char* const kClassificationColAlias = "classification_uuid";
const char* const kFoundryColAlias = "foundry_uuid";

// The one assigned classification or foundry of a face: its attribute id
// and date, or its attribute's server UUID (kNotFound for none, kError for
// several, both logged).
TUInt32 ReadOneAssignment(GOrchidraSql::TDatabasePtr& db, const std::string& sql, TUInt32 fontID,
                          GSqliteResultset& rs)
{
    // The font id is the one bound value, so a statement passed in must use ?1 for the face and no
    // other parameter. The result set stays with the caller because the two callers read different
    // columns from it.
    CHK_SQL(db->ExecQuery(&rs, sql, {fontID}));
    // Past this check row 0 exists, which is why callers go straight to GetValue(0, ...) without
    // looking at the row count.
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kError);
    return 0;
}

// One relation read: the link table's attribute ids of the face.
std::string AttributeIdsOf(const std::string& link, const std::string& attributeFK,
                           const std::string& extra)
{
    // The extra text lands directly between WHERE and the face test, so it must be empty or end in
    // " AND ". With "IsScanned = 0 AND " the condition becomes "IsScanned = 0 AND FontFace_id =
    // ?1".
    return "SELECT " + attributeFK + " FROM " + link + " WHERE " + extra + FaceColumn() + " = ?1 ;";
}

// The same as the attributes' server UUIDs, through an inner join.
std::string AttributeUuidsOf(const std::string& attribute, const std::string& link,
                             const std::string& attributeFK, const std::string& extra,
                             const std::string& alias)
{
    // Two tables take part, so columns are qualified to keep a name found in both from being
    // ambiguous. A link row whose attribute row is gone yields nothing, so its UUID is left out.
    // With an empty alias the column should be read by index, as the list loop of
    // GetFontFaceAssignedAttributeUuids does.
    return "SELECT " + Qualified(attribute, GOrchidraServerBaseTableDef::GetServerUuidColumnName()) +
           (alias.empty() ? std::string() : " AS " + alias) + " FROM " + link + " JOIN " + attribute +
           " ON " + Qualified(attribute, PK()) + " = " + Qualified(link, attributeFK) + " WHERE " +
           extra + Qualified(link, FaceColumn()) + " = ?1 ;";
}

// The faces whose relations a server write may remove: vault faces of
// font-server and team libraries.
TUInt32 GetSharedFontIDs(GOrchidraSql::TDatabasePtr& db, TUInt32Vector& sharedFontIDs)
{
    // Cleared before the first check that can fail, so after an error a caller holds no ids from
    // an earlier call.
    sharedFontIDs.clear();
    CHK_SQL_DB(db);
    TUInt32Vector sharedWorkgroups;
    // The library ids are looked up first and then written into the query as a list. If there is
    // no library of either type, the list matches nothing and no face counts as shared.
    CHK_SQL(GOrchidraSql::GetWorkgroupIDsByTypes(
        db, {kWorkgroupType_FontServer, kWorkgroupType_Cohortia}, sharedWorkgroups));
    const std::string& link = TFaceWorkgroup::GetTableName();
    // A face has a link row for every library it is in, hence DISTINCT: face 5 in shared libraries
    // 2 and 3 comes back once. The join to the face table is there for the location test, as the
    // link table is used here just for face and library.
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + Qualified(link, FaceColumn()) + " FROM " + link + " JOIN " +
                         TFace::GetTableName() + " ON " + Qualified(link, FaceColumn()) + " = " +
                         Qualified(TFace::GetTableName(), PK()) + " WHERE " +
                         Qualified(TFace::GetTableName(), TFace::GetFontLocationColumnName()) + " = '" +
                         EnumText(kLocationType_Vault) + "' AND " +
                         Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName()) +
                         IdInList(sharedWorkgroups) + ";",
                     {}, sharedFontIDs));
    return 0;
}

// The names of a relation write, checked against the schema.
TUInt32 CheckRelationNames(const std::string& lookupTableName, const std::string& attributeFKName,
                           const std::string& scannedColumnName, bool hasIsScannedColumn)
{
    // SQL parameters can stand for values but not for table or column names, so these names are
    // pasted into the statement text. That is why UpsertRelations and TrimRelations run this check
    // before they build any SQL.
    CHK_SQL(CheckSchemaNames(lookupTableName, {attributeFKName, FaceColumn(),
                                               TUpload::GetUploadedColumnName(),
                                               TUpload::GetDateUpdatedColumnName()}));
    // The scanned column belongs to the face table, not to the link table, so it is checked there.
    // An empty name means the attribute kind has no scanned value, and removal then deletes rows.
    if (!scannedColumnName.empty())
        CHK_SQL(CheckSchemaNames(TFace::GetTableName(), {scannedColumnName}));
    // The IsScanned name comes from the style link table definition but is checked against the
    // table actually passed in, because the flag says that this table has such a column.
    if (hasIsScannedColumn)
        CHK_SQL(CheckSchemaNames(lookupTableName, {GFontFaceStyleTableDef::GetIsScannedColumnName()}));
    return 0;
}

// "UPDATE ... SET uploaded = 1, <fk> = the face's scanned value" when there
// is a scanned column, else "DELETE FROM ..."; then " WHERE ".
std::string RemovalHead(const std::string& lookupTableName, const std::string& attributeFKName,
                        const std::string& scannedColumnName)
{
    // Without a scanned value there is nothing to fall back on, so the whole relation row goes.
    if (scannedColumnName.empty())
        return "DELETE FROM " + lookupTableName + " WHERE ";
    // The sub-query refers to the row being updated, so every row gets the value of its own face.
    // If face 5 has scanned value 9 and was assigned 7, its row stays and its attribute changes
    // from 7 to 9. The text ends in " WHERE ", and the caller must add a condition.
    return "UPDATE " + lookupTableName + " SET " + TUpload::GetUploadedColumnName() + " = 1, " +
           attributeFKName + " = ( SELECT " + Qualified(TFace::GetTableName(), scannedColumnName) +
           " FROM " + TFace::GetTableName() + " WHERE " + Qualified(TFace::GetTableName(), PK()) +
           " = " + Qualified(lookupTableName, FaceColumn()) + " ) WHERE ";
}

// " AND the row's face is shared[ AND IsScanned = 0]".
std::string SharedAssignedOnly(const std::string& lookupTableName, const TUInt32Vector& shared,
                               bool hasIsScannedColumn)
{
    // This starts with " AND ", so it can only follow a condition already written. An empty shared
    // list matches no face, and the statement then changes nothing.
    std::string sql = " AND " + Qualified(lookupTableName, FaceColumn()) + IdInList(shared);
    // Rows with IsScanned = 1 are kept out of the removal, so values scanned from the font survive
    // when the server drops an assignment.
    if (hasIsScannedColumn)
        sql += " AND " + GFontFaceStyleTableDef::GetIsScannedColumnName() + " = 0";
    return sql;
}
}  // namespace

// ---- Deletion records ----

TUInt32 GOrchidraSql::AddDeletedAttributes(TDatabasePtr& db, const std::string& tableName,
                                           const std::vector<GUuid>& uuids,
                                           const std::vector<std::string>& deletedDates)
{
    CHK_SQL_DB(db);
    // The two vectors are parallel: deletedDates[i] belongs to uuids[i]. Unequal lengths are
    // refused before anything is written, since the loop below indexes both with one counter.
    CHK_COND(kErr, kLogId, uuids.size() != deletedDates.size(), CoreErrorCodes::kInvalidParam);
    if (uuids.empty())
        return 0;
    CHK_SQL(CheckSchemaNames(tableName, {TDeletedAttribute::GetUUIDColumnName(),
                                         TDeletedAttribute::GetDateUpdatedColumnName()}));
    // OR IGNORE skips a row that would break a uniqueness rule of the table and reports no error,
    // so the record already stored keeps its date.
    const std::string sql = "INSERT OR IGNORE INTO " + tableName + " ( " +
                            TDeletedAttribute::GetUUIDColumnName() + ", " +
                            TDeletedAttribute::GetDateUpdatedColumnName() + " ) VALUES ( ?1, ?2 ) ;";
    // Rows are inserted one at a time and no transaction is opened here. If one insert fails, the
    // loop stops; a caller that needs all rows or none has to supply the transaction.
    for (size_t i = 0; i < uuids.size(); ++i)
        CHK_SQL(db->ExecNonQuery(sql, {uuids[i].GetString(), deletedDates[i]}));
    return 0;
}

// Reads the whole table into two parallel vectors, where index i of both comes from the same row.
// The UUIDs can later be passed to ClearAttributesPendingDeletion to remove exactly those records.
TUInt32 GOrchidraSql::GetAttributesPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                   std::vector<GUuid>& uuids,
                                                   std::vector<std::string>& deletedDates)
{
    CHK_SQL_DB(db);
    // Emptied here too, so an empty table never reads as the caller's old
    // entries.
    uuids.clear();
    deletedDates.clear();
    CHK_SQL(CheckSchemaNames(tableName, {TDeletedAttribute::GetUUIDColumnName(),
                                         TDeletedAttribute::GetDateUpdatedColumnName()}));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT * FROM " + tableName + " ;"));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_SQL(rs.GetColumnAsGUuidVector(TDeletedAttribute::GetUUIDColumnName(), uuids));
    CHK_SQL(rs.GetColumnAsTUTF8StringVector(TDeletedAttribute::GetDateUpdatedColumnName(), deletedDates));
    return 0;
}

// Removes the records with the given UUIDs and leaves others alone, so a record added after the
// caller's read stays pending. An empty list is a successful no-op.
TUInt32 GOrchidraSql::ClearAttributesPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                     const std::vector<GUuid>& uuids)
{
    CHK_SQL_DB(db);
    if (uuids.empty())
        return 0;
    CHK_SQL(CheckSchemaNames(tableName, {TDeletedAttribute::GetUUIDColumnName()}));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + tableName + " WHERE " +
                             TDeletedAttribute::GetUUIDColumnName() + UuidInList(uuids) + ";"));
    return 0;
}

// Fills four parallel vectors, one entry per row in each. The row ids identify the records for
// ClearRelationsPendingDeletion, so a caller should keep them until the records have been dealt
// with.
TUInt32 GOrchidraSql::GetRelationsPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                  TUInt32Vector& rowIDs,
                                                  std::vector<std::string>& fontIdentifiers,
                                                  std::vector<GUuid>& uuids,
                                                  std::vector<GDateTime>& deletedDates)
{
    CHK_SQL_DB(db);
    rowIDs.clear();
    fontIdentifiers.clear();
    uuids.clear();
    deletedDates.clear();
    const std::string& identifier = TDeletedRelation::GetFontIdentifierColumnName();
    const std::string& uuid = TDeletedRelation::GetUUIDColumnName();
    const std::string& date = TDeletedRelation::GetDateUpdatedColumnName();
    CHK_SQL(CheckSchemaNames(tableName, {identifier, uuid, date}));
    GSqliteResultset rs;
    // The alias fixes the result column's name. In SQLite rowid is another name for an INTEGER
    // PRIMARY KEY column, and without the alias the column could be reported under that key's
    // name, so the read by "rowid" below would miss it.
    CHK_SQL(db->ExecQuery(&rs, "SELECT rowid AS rowid, " + identifier + ", " + uuid + ", " + date +
                                   " FROM " + tableName + " ;"));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_SQL(rs.GetColumnAsTUInt32Vector(std::string("rowid"), rowIDs));
    CHK_SQL(rs.GetColumnAsTUTF8StringVector(identifier, fontIdentifiers));
    CHK_SQL(rs.GetColumnAsGUuidVector(uuid, uuids));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        // A default GDateTime holds the current time, so the value starts from the explicit empty
        // date instead.
        GDateTime value(GDateTime::kEmptyDateTime);
        CHK_SQL(rs.GetValue(row, date, value));
        deletedDates.push_back(value);
    }
    return 0;
}

// Deletes by primary key, using the row ids that GetRelationsPendingDeletion returned. Going by
// row rather than by font and UUID leaves newer records for the same pair in place.
TUInt32 GOrchidraSql::ClearRelationsPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                    const TUInt32Vector& rowIDs)
{
    CHK_SQL_DB(db);
    if (rowIDs.empty())
        return 0;
    // The sole column named in the statement is the key, so the check covers just that one.
    CHK_SQL(CheckSchemaNames(tableName, {PK()}));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + tableName + " WHERE " + PK() + IdInList(rowIDs) + ";"));
    return 0;
}

// ---- Attribute ids ----

TUInt32 GOrchidraSql::GetAttributeIDFromValue(TDatabasePtr& db, const std::string& tableName,
                                              const std::string& valueColumnName,
                                              const std::string& value, TUInt32& attributeID)
{
    // Passing PK() as the column to return makes the shared lookup answer with the attribute's row
    // id.
    return GetAttributeIDForCurrentUser(db, tableName, valueColumnName, PK(), value, attributeID);
}

// Adds every row of the table to the map, keyed by server UUID. The map is not emptied first, so
// entries the caller already had remain unless a row with the same UUID overwrites them.
TUInt32 GOrchidraSql::GetIDsByUUIDs(TDatabasePtr& db, const std::string& tableName,
                                    std::map<GUuid, TUInt32>& attributeIDsByUUID)
{
    CHK_SQL_DB(db);
    const std::string& uuidColumn = GOrchidraServerBaseTableDef::GetServerUuidColumnName();
    CHK_SQL(CheckSchemaNames(tableName, {PK(), uuidColumn}));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + PK() + ", " + uuidColumn + " FROM " + tableName + " ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        TUInt32 id = 0;
        CHK_SQL(rs.GetValue(row, uuidColumn, uuid));
        CHK_SQL(rs.GetValue(row, PK(), id));
        // Assignment overwrites: if two rows carry the same UUID, the one read later wins. SQLite
        // promises no order here, as the query has no ORDER BY.
        attributeIDsByUUID[uuid] = id;
    }
    return 0;
}

// ---- Assigned attributes of a face ----

TUInt32 GOrchidraSql::GetFontFaceAssignedAttributeIDs(TDatabasePtr& db, TUInt32 fontID,
                                                      TUInt32& assignedClassification,
                                                      GDateTime& assignedClassificationDate,
                                                      TUInt32& assignedFoundry,
                                                      GDateTime& assignedFoundryDate,
                                                      TUInt32Vector& assignedStyles,
                                                      TUInt32Vector& keywords, TUInt32Vector& licenses)
{
    CHK_SQL_DB(db);
    // The ids and lists are reset before any query, so after an early return they read as 0 or
    // empty. The two dates are not reset and have meaning only when the call succeeds.
    assignedClassification = 0;
    assignedFoundry = 0;
    assignedStyles.clear();
    keywords.clear();
    licenses.clear();
    typedef GFontFaceClassificationTableDef TClassification;
    typedef GFontFaceFoundryTableDef TFoundry;
    const std::string& date = TUpload::GetDateUpdatedColumnName();
    const std::string one[][3] = {
        {TClassification::GetTableName(), TClassification::GetFontClassificationFKColumnName(), ""},
        {TFoundry::GetTableName(), TFoundry::GetFontFoundryFKColumnName(), ""}};
    // These pointer arrays run parallel to the table above: index 0 is the classification and
    // index 1 the foundry. A change of order must be made in all three.
    TUInt32* const ids[] = {&assignedClassification, &assignedFoundry};
    GDateTime* const dates[] = {&assignedClassificationDate, &assignedFoundryDate};
    for (size_t kind = 0; kind < 2; ++kind)
    {
        const std::string& link = one[kind][0];
        GSqliteResultset rs;
        // A face must have exactly one row in both tables. With no classification row the call
        // ends here with kNotFound, and neither the foundry nor the three lists are read.
        CHK_SQL(ReadOneAssignment(db,
                                  "SELECT " + one[kind][1] + ", " + date + " FROM " + link +
                                      " WHERE " + Qualified(link, FaceColumn()) + " = ?1 ;",
                                  fontID, rs));
        CHK_SQL(rs.GetValue(0, one[kind][1], *ids[kind]));
        CHK_SQL(rs.GetValue(0, date, *dates[kind]));
    }
    // The style link table holds scanned and assigned styles alike, told apart by IsScanned; this
    // prefix keeps the assigned ones. Keywords and licenses are read below without such a filter.
    const std::string assignedOnly = GFontFaceStyleTableDef::GetIsScannedColumnName() + " = 0 AND ";
    CHK_SQL(QueryIds(db,
                     AttributeIdsOf(GFontFaceStyleTableDef::GetTableName(),
                                    GFontFaceStyleTableDef::GetStyleFKColumnName(), assignedOnly),
                     {fontID}, assignedStyles));
    CHK_SQL(QueryIds(db,
                     AttributeIdsOf(GFontFaceKeywordTableDef::GetTableName(),
                                    GFontFaceKeywordTableDef::GetKeywordFKColumnName(), ""),
                     {fontID}, keywords));
    CHK_SQL(QueryIds(db,
                     AttributeIdsOf(GFontFaceLicenseTableDef::GetTableName(),
                                    GFontFaceLicenseTableDef::GetLicenseFKColumnName(), ""),
                     {fontID}, licenses));
    return 0;
}

// Gives the same assignments as GetFontFaceAssignedAttributeIDs, but as server UUIDs and without
// dates. Here too a missing classification or foundry ends the call with kNotFound before the
// lists are read, and all outputs have been emptied by then.
TUInt32 GOrchidraSql::GetFontFaceAssignedAttributeUuids(TDatabasePtr& db, TUInt32 fontID,
                                                        GUuid& assignedClassification,
                                                        GUuid& assignedFoundry,
                                                        std::vector<GUuid>& assignedStyles,
                                                        std::vector<GUuid>& keywords,
                                                        std::vector<GUuid>& licenses)
{
    CHK_SQL_DB(db);
    assignedClassification.clear();
    assignedFoundry.clear();
    assignedStyles.clear();
    keywords.clear();
    licenses.clear();
    GSqliteResultset rs;
    CHK_SQL(ReadOneAssignment(
        db,
        AttributeUuidsOf(GFontClassificationTableDef::GetTableName(),
                         GFontFaceClassificationTableDef::GetTableName(),
                         GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(), "",
                         kClassificationColAlias),
        fontID, rs));
    CHK_SQL(rs.GetValue(0, kClassificationColAlias, assignedClassification));
    // The result set is used again for the foundry, so the classification has to be copied out
    // before this query runs.
    CHK_SQL(ReadOneAssignment(
        db,
        AttributeUuidsOf(GFontFoundryTableDef::GetTableName(), GFontFaceFoundryTableDef::GetTableName(),
                         GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(), "", kFoundryColAlias),
        fontID, rs));
    CHK_SQL(rs.GetValue(0, kFoundryColAlias, assignedFoundry));

    // Each entry describes one many-valued attribute kind: its table, its link table, the foreign
    // key, an optional filter and the vector to fill. Another kind needs just one more entry,
    // because the loop below has no special cases.
    const struct
    {
        std::string attribute, link, attributeFK, extra;
        std::vector<GUuid>* out;
    } kLists[] = {
        {GFontStyleTableDef::GetTableName(), GFontFaceStyleTableDef::GetTableName(),
         GFontFaceStyleTableDef::GetStyleFKColumnName(),
         Qualified(GFontFaceStyleTableDef::GetTableName(), GFontFaceStyleTableDef::GetIsScannedColumnName()) +
             " = 0 AND ",
         &assignedStyles},
        {GFontKeywordTableDef::GetTableName(), GFontFaceKeywordTableDef::GetTableName(),
         GFontFaceKeywordTableDef::GetKeywordFKColumnName(), "", &keywords},
        {GFontLicenseTableDef::GetTableName(), GFontFaceLicenseTableDef::GetTableName(),
         GFontFaceLicenseTableDef::GetLicenseFKColumnName(), "", &licenses},
    };
    for (const auto& list : kLists)
    {
        CHK_SQL(db->ExecQuery(&rs, AttributeUuidsOf(list.attribute, list.link, list.attributeFK,
                                                    list.extra, ""),
                              {fontID}));
        // A face without styles, keywords or licenses is normal, so an empty result leaves the
        // vector as cleared above. Column 0 is the UUID, the one column selected; it is read by
        // index because no alias was given.
        if (rs.GetRowCount() > 0)
            CHK_SQL(rs.GetColumnAsGUuidVector(0u, *list.out));
    }
    return 0;
}

// ---- Relations from the server ----

TUInt32 GOrchidraSql::UpsertRelations(TDatabasePtr& db, const std::string& lookupTableName,
                                      const std::string& attributeFKName,
                                      const std::string& scannedColumnName, TUInt32 attributeID,
                                      const TUInt32Vector& fontIDs,
                                      const std::vector<GDateTime>& datesUpdated,
                                      bool hasIsScannedColumn, bool removeMissing)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, fontIDs.size() != datesUpdated.size(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(CheckRelationNames(lookupTableName, attributeFKName, scannedColumnName, hasIsScannedColumn));
    // Faces outside this set keep their relations whatever the server's list says. The set limits
    // the removal only; the insert further down writes every font id it is given.
    TUInt32Vector shared;
    CHK_SQL(GetSharedFontIDs(db, shared));
    // An attribute listed with no font at all loses its relations to shared
    // fonts even without removeMissing, where a scanned value remains.
    if (removeMissing || (!scannedColumnName.empty() && fontIDs.empty()))
    {
        // With attribute 7, fonts {3, 4} and no scanned column this deletes the rows of attribute
        // 7 whose face is neither 3 nor 4, within the shared faces. With no fonts the NOT IN part
        // is left out and all shared faces of the attribute are hit.
        std::string sql = RemovalHead(lookupTableName, attributeFKName, scannedColumnName) +
                          Qualified(lookupTableName, attributeFKName) + " = ?1";
        if (!fontIDs.empty())
            sql += " AND " + Qualified(lookupTableName, FaceColumn()) + " NOT" + IdInList(fontIDs);
        CHK_SQL(db->ExecNonQuery(sql + SharedAssignedOnly(lookupTableName, shared, hasIsScannedColumn) +
                                     " ;",
                                 {attributeID}));
    }
    // The removal above must come before this return, since an empty font list can be the very
    // request to take the attribute off its faces.
    if (fontIDs.empty())
        return 0;
    // The column order here must match the order in which values are pushed into each row below,
    // with IsScanned last in both.
    std::string columns = attributeFKName + ", " + FaceColumn() + ", " +
                          TUpload::GetUploadedColumnName() + ", " + TUpload::GetDateUpdatedColumnName();
    if (hasIsScannedColumn)
        columns += ", " + GFontFaceStyleTableDef::GetIsScannedColumnName();
    std::vector<GSqliteBindValues> rows;
    for (size_t i = 0; i < fontIDs.size(); ++i)
    {
        // Rows that come from the server are stored as already uploaded, and where the table has
        // IsScanned they count as assigned, not scanned.
        rows.push_back({attributeID, fontIDs[i], true, DateText(datesUpdated[i])});
        if (hasIsScannedColumn)
            rows.back().push_back(false);
    }
    // On a uniqueness conflict SQLite deletes the old row and inserts the new one. It does not
    // merge them, so a column not listed here takes its default rather than its former value.
    CHK_SQL(InsertRows(db, "INSERT OR REPLACE INTO " + lookupTableName + " ( " + columns + " ) VALUES",
                       rows));
    return 0;
}

// Removes the relations of attributes that are not in attributeIDs, in one statement for the whole
// table. UpsertRelations works on a single attribute and so cannot reach these. With ids {1, 2}, a
// row for attribute 3 goes if its face is shared and stays if not.
TUInt32 GOrchidraSql::TrimRelations(TDatabasePtr& db, const std::string& lookupTableName,
                                    const std::string& attributeFKName,
                                    const std::string& scannedColumnName,
                                    const TUInt32Vector& attributeIDs, bool hasIsScannedColumn)
{
    CHK_SQL_DB(db);
    CHK_SQL(CheckRelationNames(lookupTableName, attributeFKName, scannedColumnName, hasIsScannedColumn));
    TUInt32Vector shared;
    CHK_SQL(GetSharedFontIDs(db, shared));
    // An empty list matches no attribute, so NOT IN takes every relation.
    CHK_SQL(db->ExecNonQuery(RemovalHead(lookupTableName, attributeFKName, scannedColumnName) +
                             Qualified(lookupTableName, attributeFKName) + " NOT" +
                             IdInList(attributeIDs) +
                             SharedAssignedOnly(lookupTableName, shared, hasIsScannedColumn) + " ;"));
    return 0;
}

// Narrows the given fonts and libraries to the link rows whose library is of type Personal or
// Global. Both inputs must be non-empty. The outputs are two separate lists, not pairs: links (5,
// 2) and (5, 3) give fonts {5} and libraries {2, 3}.
TUInt32 GOrchidraSql::ExtractServerFontsAndWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                      const TUInt32Vector& vWorkgroupIDs,
                                                      TUInt32Vector& serverFontIDs,
                                                      TUInt32Vector& serverWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string& library = GFontWorkgroupTableDef::GetTableName();
    const std::string face = Qualified(link, FaceColumn());
    const std::string workgroup = Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName());
    const std::string type = Qualified(library, GFontWorkgroupTableDef::GetTypeColumnName());
    GSqliteResultset rs;
    // The aliases give the two result columns plain names, by which they are read below. The OR is
    // in parentheses because AND binds tighter; without them the second type would match
    // regardless of the font and library lists.
    CHK_SQL(db->ExecQuery(
        &rs, "SELECT DISTINCT " + face + " AS " + FaceColumn() + ", " + workgroup + " AS " +
                 TFaceWorkgroup::GetWorkgroupFKColumnName() + " FROM " + link + " JOIN " + library +
                 " ON " + workgroup + " = " + Qualified(library, PK()) + " WHERE " + face +
                 IdInList(vFontIDs) + " AND " + workgroup + IdInList(vWorkgroupIDs) + " AND ( " + type +
                 " = ?1 OR " + type + " = ?2 ) ;",
        {EnumText(kWorkgroupType_Personal), EnumText(kWorkgroupType_Global)}));
    // The outputs are emptied only after the query has succeeded, so an error before this point
    // leaves the caller's vectors as they were.
    serverFontIDs.clear();
    serverWorkgroupIDs.clear();
    if (rs.GetRowCount() == 0)
        return 0;
    // Read into locals: a failed read leaves both outputs empty.
    TUInt32Set fonts, workgroups;
    CHK_SQL(rs.GetColumnAsTUInt32Set(FaceColumn(), fonts));
    CHK_SQL(rs.GetColumnAsTUInt32Set(TFaceWorkgroup::GetWorkgroupFKColumnName(), workgroups));
    serverFontIDs.assign(fonts.begin(), fonts.end());
    serverWorkgroupIDs.assign(workgroups.begin(), workgroups.end());
    return 0;
}
