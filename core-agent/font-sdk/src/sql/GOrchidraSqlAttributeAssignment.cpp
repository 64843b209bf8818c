// The assigned foundry and classification of faces, and their scanned values.
#include "GOrchidraSqlInternal.h"

#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
// Keeps the single foundry and the single classification assigned to a face, and reads the values
// scanned for faces. Both attributes run through the same helpers, which take their table and
// column names from a descriptor, so a change to a helper affects both. Assigning walks the face
// list inside one transaction; for each face it compares dates, records the old relation as
// deleted, clears the deletion record of the new one and then writes the relation. The readers
// work on the face table: one groups faces by scanned value, the other compares the scanned value
// with the assigned one.
typedef GDeletedRelationshipBaseTableDef TombCols;

// The tables of one single-valued attribute: foundry or classification.
struct SAssignedAttribute
{
    // The members are references, so the struct copies no text and the strings they name must
    // outlive it. All six have the same type and are filled by position, so swapping two entries
    // in an initializer would still compile and would build SQL against the wrong table or column.
    const std::string& relationTable;
    const std::string& faceColumn;
    const std::string& attributeColumn;
    const std::string& attributeTable;
    const std::string& tombstoneTable;
    const std::string& scannedColumn;
};

const SAssignedAttribute& Foundry()
{
    // Built on the first call and shared by later ones, which lets callers hold the returned
    // reference.
    static const SAssignedAttribute kind{
        GFontFaceFoundryTableDef::GetTableName(),    GFontFaceFoundryTableDef::GetFontFaceFKColumnName(),
        GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(), GFontFoundryTableDef::GetTableName(),
        GDeletedFontFaceFoundryTableDef::GetTableName(), GFontFaceTableDef::GetScannedFoundryFKColumnName()};
    return kind;
}

const SAssignedAttribute& Classification()
{
    static const SAssignedAttribute kind{
        GFontFaceClassificationTableDef::GetTableName(),
        GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
        GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(),
        GFontClassificationTableDef::GetTableName(),
        GDeletedFontFaceClassificationTableDef::GetTableName(),
        GFontFaceTableDef::GetScannedClassificationFKColumnName()};
    return kind;
}

// The per-face step: replaces the face's relation unless it is newer.
TUInt32 SetFontAttribute(TDatabasePtr& db, const SAssignedAttribute& kind, TUInt32 faceID,
                         TUInt32 attributeID, bool isUploaded, const GDateTime& date)
{
    // Does several dependent writes without opening a transaction itself; AssignToFonts provides
    // the one that spans them.
    CHK_SQL_DB(db);
    // An empty date is refused because the date decides which relation wins and is then stored
    // with both the deletion record and the new relation.
    CHK_COND(kErr, kLogId, date == GDateTime::kEmptyDateTime, CoreErrorCodes::kInvalidParam);
    const std::string& dateColumn = GUploadedServerTableDef::GetDateUpdatedColumnName();
    // Table and column names have to be concatenated because SQLite binds only values; the face ID
    // goes in as ?1.
    const std::string read = "SELECT " + kind.attributeColumn + ", " + dateColumn + " FROM " +
                             kind.relationTable + " WHERE " + kind.faceColumn + " = ?1 ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, read, {faceID}));

    // Declared outside the branch because the tombstone insert and the tombstone removal are both
    // handed this string.
    std::string fontIdentifier;
    if (rs.GetRowCount() > 0)
    {
        GDateTime stored(GDateTime::kEmptyDateTime);
        CHK_ERR(kErr, kLogId, rs.GetValue(0, dateColumn, stored));
        // Only a strictly newer stored relation is kept. With 10:01 stored and 10:00 passed in,
        // the face is left untouched and the call still reports success; with 10:00 on both sides
        // the new value replaces the old one.
        if (stored > date)
            return CoreErrorCodes::kSuccess;
        // A relation without a value has nothing to record as deleted.
        char* rawOld = nullptr;
        CHK_ERR(kErr, kLogId, rs.GetRawValue(0, kind.attributeColumn, rawOld));
        if (rawOld)
        {
            TUInt32 oldID = 0;
            CHK_ERR(kErr, kLogId, GSqliteResultset::RawValueToTUInt32(rawOld, oldID));
            CHK_ERR(kErr, kLogId,
                    InsertDeletedAttributeRelations(db, faceID, {oldID}, date, kind.tombstoneTable,
                                                    kind.attributeTable,
                                                    TombCols::GetFontIdentifierColumnName(),
                                                    TombCols::GetUUIDColumnName(),
                                                    TombCols::GetDateUpdatedColumnName(),
                                                    fontIdentifier));
        }
    }

    GUuid uuid(GUuid::kEmptyUuid);
    // Deletion records are matched by UUID, not by numeric ID, so the new attribute's ID is
    // translated first. For a face moving from 5 to 8, a tombstone for 5 stays and one for 8 is
    // removed; moving back to 5 does the reverse.
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetUuidFromID(db, kind.attributeTable, attributeID, uuid));
    // Runs after the old relation's tombstone, so making the same relation
    // again leaves none behind.
    CHK_ERR(kErr, kLogId,
            RemoveDeletedAttributeRelations(db, fontIdentifier, {uuid}, kind.tombstoneTable,
                                            TombCols::GetFontIdentifierColumnName(),
                                            TombCols::GetUUIDColumnName()));
    // SQLite replaces a row here only when a uniqueness constraint conflicts, so holding one
    // relation per face depends on the table having such a constraint on the face column. The
    // bound values must follow the order of the column list.
    const std::string write = "INSERT OR REPLACE INTO " + kind.relationTable + " ( " +
                              kind.faceColumn + ", " + kind.attributeColumn + ", " +
                              GUploadedServerTableDef::GetUploadedColumnName() + ", " + dateColumn +
                              " ) VALUES ( ?1, ?2, ?3, ?4 ) ;";
    CHK_ERR(kDebug, kLogId,
            db->ExecNonQuery(write, {faceID, attributeID, isUploaded, DateText(date)}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 AssignToFonts(TDatabasePtr& db, const SAssignedAttribute& kind, TUInt32 attributeID,
                      const std::vector<TUInt32>& faceIDs, bool isUploaded,
                      const GDateTime& dateUpdated)
{
    // Declared before the date reference below, which may refer to it, so it has to live until the
    // loop is done.
    const GDateTime now;
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    // Chosen once before the loop, so all faces in one call carry the same date.
    const GDateTime& date = DateOrNow(dateUpdated, now);
    for (TUInt32 faceID : faceIDs)
        CHK_ERR(kErr, kLogId, SetFontAttribute(db, kind, faceID, attributeID, isUploaded, date));
    // Reached only when each face succeeded or was skipped for having a newer relation. An empty
    // list gets here with nothing written.
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Maps each scanned value to the faces that have it. If faces 4 and 7 were scanned as 2 and face 9
// as 3, the result is 2 with {4, 7} and 3 with {9}. Requested IDs without a row in the face table
// are simply absent.
TUInt32 GetScannedForFonts(TDatabasePtr& db, const std::string& strScannedColumn,
                           const std::vector<TUInt32>& faceIDs,
                           std::map<TUInt32, std::vector<TUInt32>>& groups)
{
    // Cleared before any check can fail, so results of an earlier call never survive. A failure
    // while reading rows can still leave some groups filled.
    groups.clear();
    CHK_SQL_DB(db);
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string sql = "SELECT " + id + ", " + strScannedColumn + " FROM " +
                            GFontFaceTableDef::GetTableName() + " WHERE " + id + IdInList(faceIDs) +
                            ";";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        TUInt32 scannedID = 0;
        // Columns are read by position, so 0 and 1 must match the order in the SELECT above. There
        // is no ORDER BY, so callers should not rely on the order of faces within a group.
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 0u, faceID));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 1u, scannedID));
        groups[scannedID].push_back(faceID);
    }
    return CoreErrorCodes::kSuccess;
}

// Tells whether the assigned value differs from the scanned one, not merely whether a relation
// exists. Assigned 5 with scanned 2 gives true; assigned 2 with scanned 2 gives false.
TUInt32 GetFontHasAssignedAttribute(TDatabasePtr& db, const std::string& strRelationTable,
                                    const std::string& strAttributeColumn,
                                    const std::string& strFaceColumn,
                                    const std::string& strScannedColumn, TUInt32 faceID,
                                    bool& bAssigned)
{
    CHK_SQL_DB(db);
    bAssigned = false;
    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // The inner join yields a row only if both the face and its relation exist, so a missing face
    // and a face without a relation both end in kNotFound, with the flag false.
    const std::string sql = "SELECT " + strRelationTable + "." + strAttributeColumn + ", " + face +
                            "." + strScannedColumn + " FROM " + face + " INNER JOIN " +
                            strRelationTable + " ON " + strRelationTable + "." + strFaceColumn +
                            " = " + face + "." + id + " WHERE " + face + "." + id + " = ?1 ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {faceID}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // The attribute is single-valued, so a second relation row for the face is treated as broken
    // data instead of picking one.
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    TUInt32 assignedID = 0;
    TUInt32 scannedID = 0;
    CHK_ERR(kErr, kLogId, rs.GetValue(0, strAttributeColumn, assignedID));
    CHK_ERR(kErr, kLogId, rs.GetValue(0, strScannedColumn, scannedID));
    bAssigned = assignedID != scannedID;
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Faces whose stored foundry relation is newer than the date used are skipped without being
// reported to the caller.
TUInt32 GOrchidraSql::AssignFoundryToFonts(TDatabasePtr& db, TUInt32 foundryID,
                                           const std::vector<TUInt32>& vFontIDs, bool isUploaded,
                                           const GDateTime& dateUpdated)
{
    return AssignToFonts(db, Foundry(), foundryID, vFontIDs, isUploaded, dateUpdated);
}

TUInt32 GOrchidraSql::AssignClassificationToFonts(TDatabasePtr& db, TUInt32 classificationID,
                                                  const std::vector<TUInt32>& vFontIDs,
                                                  bool isUploaded, const GDateTime& dateUpdated)
{
    return AssignToFonts(db, Classification(), classificationID, vFontIDs, isUploaded, dateUpdated);
}

// Reads the value held in the face table itself, so assignments made through the relation table do
// not change the groups.
TUInt32 GOrchidraSql::GetScannedFoundriesForFonts(TDatabasePtr& db,
                                                  const std::vector<TUInt32>& vFontIDs,
                                                  std::map<TUInt32, std::vector<TUInt32>>& groups)
{
    return GetScannedForFonts(db, Foundry().scannedColumn, vFontIDs, groups);
}

TUInt32 GOrchidraSql::GetScannedClassificationsForFonts(
    TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs,
    std::map<TUInt32, std::vector<TUInt32>>& groups)
{
    return GetScannedForFonts(db, Classification().scannedColumn, vFontIDs, groups);
}

// A face with no foundry relation gives kNotFound, not success with false, so callers need to
// handle that code separately.
TUInt32 GOrchidraSql::GetFontHasAssignedFoundry(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned)
{
    const SAssignedAttribute& kind = Foundry();
    return GetFontHasAssignedAttribute(db, kind.relationTable, kind.attributeColumn,
                                       kind.faceColumn, kind.scannedColumn, nFontID, bAssigned);
}

TUInt32 GOrchidraSql::GetFontHasAssignedClassification(TDatabasePtr& db, TUInt32 nFontID,
                                                       bool& bAssigned)
{
    const SAssignedAttribute& kind = Classification();
    return GetFontHasAssignedAttribute(db, kind.relationTable, kind.attributeColumn,
                                       kind.faceColumn, kind.scannedColumn, nFontID, bAssigned);
}
