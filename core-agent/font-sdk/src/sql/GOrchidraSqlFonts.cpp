// Faces and family groups: storing a face from its metadata, the face and
// family-group rows, family-group reads, locations and corrupt marks, and
// the metadata of stored faces.

#include "GOrchidraSqlInternal.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFamilyGroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

namespace
{

typedef GFontFaceTableDef FF;
typedef GFamilyGroupTableDef FG;
typedef GOrchidraServerBaseTableDef ServerCols;

// The server a row with this server UUID belongs to: none (0) for a local
// row, else the logged-in server. A server row without a login session
// cannot be stored: kError, which callers expect and which is logged at
// Debug only.
TUInt32 ServerIdForUuid(GOrchidraSql::TDatabasePtr& db, const GUuid& uuid, TUInt32& nServerID)
{
    // The result is set before the test, so a local row gets the standalone value without asking
    // for a login.
    nServerID = static_cast<TUInt32>(ServerCols::kStandaloneServerFKValue);
    if (uuid == GUuid::kEmptyUuid)
        return CoreErrorCodes::kSuccess;
    CHK_SQL(GOrchidraSql::GetLoggedInServerID(db, nServerID));
    // A successful lookup is not enough: the id can still be the standalone value, and storing a
    // row with a server UUID under it would pass it off as local.
    CHK_COND(kDebug, kLogId,
             nServerID == static_cast<TUInt32>(ServerCols::kStandaloneServerFKValue),
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

// Wraps plain names so that the overload taking names can call the one taking fields. Order and
// duplicates are kept.
std::vector<SServerMetaDataField> FieldsFromNames(const std::vector<std::string>& vNames)
{
    std::vector<SServerMetaDataField> fields;
    fields.reserve(vNames.size());
    for (const std::string& name : vNames)
        fields.push_back(SServerMetaDataField(name));
    return fields;
}

// The ids of server UUIDs, in order; the empty UUID is refused.
template <typename TLookup>
TUInt32 IdsForUuids(GOrchidraSql::TDatabasePtr& db, const std::vector<GUuid>& vUuids,
                    TLookup lookup, std::vector<TUInt32>& vIds)
{
    // Ids are appended, one for each UUID, so vIds must come in empty if it is to match vUuids
    // position by position. A refused or failing UUID stops the loop and leaves the ids found
    // before it in the list.
    for (const GUuid& uuid : vUuids)
    {
        CHK_COND(kErr, kLogId, uuid == GUuid::kEmptyUuid, CoreErrorCodes::kInvalidParam);
        TUInt32 id = 0;
        CHK_SQL(lookup(db, uuid, id));
        vIds.push_back(id);
    }
    return CoreErrorCodes::kSuccess;
}

// One row of the metadata read into a fresh record; the first failing read
// is returned.
TUInt32 ReadFontMetaData(const GSqliteResultset& rs, unsigned int row, SFontMetaData& md)
{
    // Columns are read by name, and the last three by the aliases that the query in
    // GetFontMetaDataFromIDs gives them; renaming one side alone breaks the read. Fields of the
    // record that are not read here keep the values they were constructed with.
    std::string strType;
    CHK_SQL(rs.GetValue(row, GSqlitePrimaryKeyTableDef::GetPKColumnName(), md.databaseID));
    CHK_SQL(rs.GetValue(row, FF::GetGlyphSealChecksumColumnName(), md.nGlyphSeal));
    CHK_SQL(rs.GetValue(row, FF::GetFontVersionColumnName(), md.strVersion));
    CHK_SQL(rs.GetValue(row, FF::GetPostscriptNameColumnName(), md.strPostScriptName));
    CHK_SQL(rs.GetValue(row, FF::GetTypeColumnName(), strType));
    // The table stores the type as a word, written with GetStringForFontType when the face was
    // inserted, and this turns it back into the enum.
    md.eFontType = GFontManagerConstants::GetFontTypeForString(strType);
    CHK_SQL(
        GSqliteResultset::GetEnumValue(rs, row, FF::GetFontLocationColumnName(), md.fontLocation));
    // Only the text of foundry, classification and family is filled in. Their server UUIDs and
    // versions are not part of this query.
    CHK_SQL(
        rs.GetValue(row, GOrchidraColumnID::GetFoundryColumnName(), md.scannedFoundry.strValue));
    CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetClassificationColumnName(),
                        md.scannedClassification.strValue));
    CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetFamilyColumnName(), md.scannedFamily.strValue));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Reads a summary of the stored faces, with a record for each row found. The result follows
// ascending face id, not the order of vFontIds, and can be shorter than the request: an unknown id
// gives no row and a repeated id gives one. Asking for 9, 2, 2 yields the records of 2 and 9.
// Callers should match on databaseID, not on position.
TUInt32 GOrchidraSql::GetFontMetaDataFromIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                             std::vector<SFontMetaData>& vMetaData)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);

    const std::string& face = FF::GetTableName();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string& foundry = GFontFoundryTableDef::GetTableName();
    const std::string& classification = GFontClassificationTableDef::GetTableName();
    const std::string& family = GFontFamilyTableDef::GetTableName();
    // The joins are inner joins, so a face appears only if its scanned foundry, scanned
    // classification and family rows all exist. The aliases give the value columns of the joined
    // tables distinct names for ReadFontMetaData.
    const std::string sql =
        "SELECT " + Qualified(face, pk) + ", " +
        Qualified(face, FF::GetGlyphSealChecksumColumnName()) + ", " +
        Qualified(face, FF::GetFontVersionColumnName()) + ", " +
        Qualified(face, FF::GetPostscriptNameColumnName()) + ", " +
        Qualified(face, FF::GetTypeColumnName()) + ", " +
        Qualified(face, FF::GetFontLocationColumnName()) + ", " +
        Qualified(foundry, GFontFoundryTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetFoundryColumnName() + ", " +
        Qualified(family, GFontFamilyTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetFamilyColumnName() + ", " +
        Qualified(classification, GFontClassificationTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetClassificationColumnName() + " FROM " + face + " JOIN " + foundry +
        " ON " + Qualified(face, FF::GetScannedFoundryFKColumnName()) + " = " +
        Qualified(foundry, pk) + " JOIN " + classification + " ON " +
        Qualified(face, FF::GetScannedClassificationFKColumnName()) + " = " +
        Qualified(classification, pk) + " JOIN " + family + " ON " +
        Qualified(face, FF::GetFamilyFKColumnName()) + " = " + Qualified(family, pk) + " WHERE " +
        Qualified(face, pk) + IdInList(vFontIds) + " ORDER BY " + Qualified(face, pk) + " ASC ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    // kNotFound means that no requested face was found; a partial hit is a success. The caller's
    // list has not been touched at this point.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);

    // Cleared only once there are rows to deliver. If a row then fails to read, the list holds the
    // records before it, so it is valid only on success.
    vMetaData.clear();
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SFontMetaData md;
        CHK_SQL(ReadFontMetaData(rs, row, md));
        vMetaData.push_back(md);
    }
    return CoreErrorCodes::kSuccess;
}

// ---- Face and family-group rows ----

TUInt32 GOrchidraSql::InsertFamilyGroup(TDatabasePtr& db, const std::string& strScannedName,
                                        EFontType eFontType, TUInt32 nFamilyID, TUInt32 nFoundryID,
                                        TUInt32& nFamilyGroupID, const GUuid& uuidServerAssigned,
                                        TUInt32 nServerVersion)
{
    CHK_SQL_DB(db);
    // The lookup and the insert or update that follows from it belong together, so they share a
    // transaction.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // The type is stored and compared as a word, so the same string serves both the search and the
    // insert.
    const std::string strType = GFontManagerConstants::GetStringForFontType(eFontType);
    // The server id is part of what identifies a group, so it must be known before the search. A
    // server UUID without a login ends the call here with nothing written.
    TUInt32 nServerID = 0;
    CHK_ERR(kDebug, kLogId, ServerIdForUuid(db, uuidServerAssigned, nServerID));

    // A group is its family, foundry, type and server: most faces join one
    // that exists, so it is looked for before a row is tried.
    const std::string& table = FG::GetTableName();
    // The server id in the condition keeps local and server groups apart: family 7, foundry 3 and
    // the same type give one group under server 0 and another under server 2. The scanned name is
    // not compared, so a differing name still finds the existing group.
    const std::string select = "SELECT " + PK() + ", " + ServerCols::GetServerUuidColumnName() +
                               " FROM " + table + " WHERE " + FG::GetFamilyFKColumnName() +
                               " = ?1 AND " + FG::GetFoundryFKColumnName() + " = ?2 AND " +
                               FG::GetFontTypeColumnName() + " = ?3 AND " +
                               ServerCols::GetServerFKColumnName() + " = ?4 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, select, {nFamilyID, nFoundryID, strType, nServerID}));
    if (rs.GetRowCount() == 0)
    {
        // The scanned name and the server version are used only for a new row; a group that
        // already exists keeps its own.
        const std::string insert =
            "INSERT INTO " + table + " ( " + FG::GetScannedNameColumnName() + ", " +
            FG::GetFamilyFKColumnName() + ", " + FG::GetFoundryFKColumnName() + ", " +
            FG::GetFontTypeColumnName() + ", " + ServerCols::GetServerUuidColumnName() + ", " +
            ServerCols::GetServerVersionColumnName() + ", " + ServerCols::GetServerFKColumnName() +
            " ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7 ) ;";
        // The code is held in a variable rather than checked at once, so that a constraint
        // violation can be turned into kFatalError while other failures are passed on unchanged.
        const TUInt32 err =
            db->ExecNonQuery(insert, {strScannedName, nFamilyID, nFoundryID, strType,
                                      uuidServerAssigned.GetString(), nServerVersion, nServerID});
        // Refused by the schema (a type word it does not admit, a missing
        // family or foundry) while no such group exists.
        CHK_COND(kErr, kLogId, err == GSqliteDatabase::kConstraintViolation,
                 CoreErrorCodes::kFatalError);
        CHK_SQL(err);
        // Must be read directly after the insert, since the next insert on this connection would
        // replace the value.
        nFamilyGroupID = static_cast<TUInt32>(db->GetLastInsertRowID());
    }
    else
    {
        // The four searched values are meant to identify one group. Two matches mean the table is
        // inconsistent, and picking either would be arbitrary.
        CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
        std::string strStoredUuid;
        CHK_SQL(rs.GetValue(0, PK(), nFamilyGroupID));
        CHK_SQL(rs.GetValue(0, ServerCols::GetServerUuidColumnName(), strStoredUuid));
        // The given UUID wins, an empty one included.
        if (strStoredUuid != uuidServerAssigned.GetString())
            CHK_SQL(db->ExecNonQuery("UPDATE " + table + " SET " +
                                         ServerCols::GetServerUuidColumnName() + " = ?1 WHERE " +
                                         PK() + " = ?2 ;",
                                     {uuidServerAssigned.GetString(), nFamilyGroupID}));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Stores a server group together with the foundry and family it names. The insert calls hand back
// no id, so each value is inserted and its id then looked up by name, and the two ids are passed
// to the other overload, which finds or creates the group.
TUInt32 GOrchidraSql::InsertFamilyGroup(TDatabasePtr& db, const SServerFamilyGroupData& familyGroup,
                                        TUInt32& nFamilyGroupID)
{
    CHK_SQL_DB(db);
    // The foundry and family rows go with the group: all or nothing.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    TUInt32 nFoundryID = 0;
    TUInt32 nFamilyID = 0;
    // Foundry and family must exist before the group, whose row refers to both by id.
    CHK_SQL(InsertFontFoundry(db, familyGroup.foundry.strValue,
                              familyGroup.foundry.uuidServerAssigned,
                              familyGroup.foundry.nServerVersion, true));
    CHK_SQL(GetFoundryID(db, familyGroup.foundry.strValue, nFoundryID, false));
    CHK_SQL(InsertFontFamily(db, familyGroup.family.strValue, familyGroup.family.uuidServerAssigned,
                             familyGroup.family.nServerVersion));
    CHK_SQL(GetFamilyID(db, familyGroup.family.strValue, nFamilyID, false));
    // This call opens its own transaction scope in the same mode, inside the one begun above; the
    // Commit below completes the whole.
    CHK_SQL(InsertFamilyGroup(db, familyGroup.scannedName, familyGroup.eFontType, nFamilyID,
                              nFoundryID, nFamilyGroupID, familyGroup.uuidServerAssigned,
                              familyGroup.nServerVersion));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Meant for server groups only. Local groups share the text of the empty UUID, so with two of them
// stored an empty uuid matches both and ends in kFatalError. An unknown UUID gives kNotFound,
// logged at Debug because it is an ordinary answer.
TUInt32 GOrchidraSql::GetFamilyGroupIDForUUID(TDatabasePtr& db, const GUuid& uuid,
                                              TUInt32& nFamilyGroupID)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PK() + " FROM " + FG::GetTableName() + " WHERE " +
                              ServerCols::GetServerUuidColumnName() + " = ?1 ; ",
                          {uuid.GetString()}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // A server UUID should name one group, so a second match is treated as a damaged table and not
    // resolved by taking the first.
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, nFamilyGroupID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertFontFace(
    TDatabasePtr& db, TUInt32& nFontID, TUInt32 nScannedFamilyGroupID,
    TUInt32 nAssignedClassificationID, TUInt32 nScannedClassificationID,
    const std::string& strDisplayName, TUInt32 nFamilyID, TUInt32 nAssignedFoundryID,
    TUInt32 nScannedFoundryID, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
    TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
    TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
    EPlatformType ePlatformType, const std::vector<TUInt32>& vAssignedStyleIDs,
    const std::vector<TUInt32>& vScannedStyleIDs, const std::vector<TUInt32>& vWorkgroupIds,
    const std::string& strAddedBy, const GDateTime& addedDate, const GUuid& uuidServerAssigned,
    TUInt32 nServerAssignedVersion, const std::vector<TUInt32>& vKeywordIDs,
    const std::vector<TUInt32>& vLicenseIDs, EFontLocationType eFontLocationType,
    ESystemFontKind eSystemFontKind)
{
    // An assigned value that repeats the scanned one counts as uploaded long ago.
    const GDateTime epoch(static_cast<TUInt64>(0));
    CHK_SQL_DB(db);
    // The face row and its classification, foundry, style, keyword and library links are stored as
    // one unit. Any failure below returns before Commit, including the refusal of licences that
    // comes after several inserts.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    TUInt32 nServerID = 0;
    // A face with a server UUID needs a login session, just as a family group does; without one
    // the call ends before any row is written.
    CHK_ERR(kDebug, kLogId, ServerIdForUuid(db, uuidServerAssigned, nServerID));
    // The id is reset here and set again right after the insert, before the links are made. It
    // therefore counts only when the call returns success.
    nFontID = 0;
    // A caller that passes no date gets the current time as the date the face was added.
    const std::string strDate = DateText(
        addedDate == GDateTime::kEmptyDateTime ? GDateTime::OSGetCurrentDateTime() : addedDate);

    // Columns, placeholders and the values below are matched by position alone: ?7 is the
    // location, ?19 the font-is-local column, ?22 the server. Adding a column means extending all
    // three in the same place. The row holds only the scanned classification and foundry; the
    // assigned ones are attached afterwards as links.
    const std::string sql =
        "INSERT INTO " + FF::GetTableName() + " ( " + FF::GetPostscriptNameColumnName() + ", " +
        FF::GetDisplayNameColumnName() + ", " + FF::GetFullNameColumnName() + ", " +
        FF::GetWindowsFullNameColumnName() + ", " + FF::GetFontVersionColumnName() + ", " +
        FF::GetKerningChecksumColumnName() + ", " + FF::GetFontLocationColumnName() + ", " +
        FF::GetLegacyGlyphSealChecksumColumnName() + ", " + FF::GetGlyphSealChecksumColumnName() +
        ", " + FF::GetTypeColumnName() + ", " + FF::GetPlatformTypeColumnName() + ", " +
        FF::GetSystemFontKindColumnName() + ", " + FF::GetScannedClassificationFKColumnName() +
        ", " + FF::GetScannedFoundryFKColumnName() + ", " + FF::GetFamilyFKColumnName() + ", " +
        FF::GetScannedFamilyGroupFKColumnName() + ", " + ServerCols::GetServerUuidColumnName() +
        ", " + ServerCols::GetServerVersionColumnName() + ", " + FF::GetFontIsLocalColumnName() +
        ", " + FF::GetAddedByColumnName() + ", " + FF::GetDateAddedColumnName() + ", " +
        FF::GetServerFKColumnName() +
        " ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
        "?18, ?19, ?20, ?21, ?22 ) ;";
    CHK_SQL(db->ExecNonQuery(sql, {strPostScriptName,
                                   strDisplayName,
                                   strFullName,
                                   strWindowsFullName,
                                   strVersion,
                                   nKerningChecksum,
                                   static_cast<TSInt32>(eFontLocationType),
                                   nLegacyGlyphSeal,
                                   nGlyphSeal,
                                   GFontManagerConstants::GetStringForFontType(eFontType),
                                   static_cast<TSInt32>(ePlatformType),
                                   static_cast<TSInt32>(eSystemFontKind),
                                   nScannedClassificationID,
                                   nScannedFoundryID,
                                   nFamilyID,
                                   nScannedFamilyGroupID,
                                   uuidServerAssigned.GetString(),
                                   nServerAssignedVersion,
                                   GFontFaceTableDef::IsSystemFontLocation(eFontLocationType),
                                   strAddedBy,
                                   strDate,
                                   nServerID}));
    // Taken before the link inserts below, which would change the connection's last row id. The
    // links need this id to name the face.
    nFontID = static_cast<TUInt32>(db->GetLastInsertRowID());

    // The assign functions take a list of faces, so the new face is wrapped in one.
    const std::vector<TUInt32> vFace(1, nFontID);
    // The comparison decides both the flag and the date. Assigned 4 with scanned 4 passes true and
    // the epoch; assigned 4 with scanned 6 passes false and the empty date, which marks a value
    // that differs from the scanned one.
    const bool bSameClassification = nAssignedClassificationID == nScannedClassificationID;
    CHK_SQL(AssignClassificationToFonts(db, nAssignedClassificationID, vFace, bSameClassification,
                                        bSameClassification ? epoch : GDateTime::kEmptyDateTime));
    // Decided separately from the classification: a face can repeat its scanned foundry and still
    // have a classification of its own.
    const bool bSameFoundry = nAssignedFoundryID == nScannedFoundryID;
    CHK_SQL(AssignFoundryToFonts(db, nAssignedFoundryID, vFace, bSameFoundry,
                                 bSameFoundry ? epoch : GDateTime::kEmptyDateTime));
    // Assigned and scanned styles go through the same function and differ only in the last
    // argument, false for assigned and true for scanned. An empty list is skipped without a call.
    if (!vAssignedStyleIDs.empty())
        CHK_SQL(AddStylesToFont(db, vAssignedStyleIDs, nFontID, GDateTime::kEmptyDateTime, false));
    if (!vScannedStyleIDs.empty())
        CHK_SQL(AddStylesToFont(db, vScannedStyleIDs, nFontID, GDateTime::kEmptyDateTime, true));
    if (!vKeywordIDs.empty())
        CHK_SQL(AddKeywordsToFont(db, vKeywordIDs, nFontID, GDateTime::kEmptyDateTime));
    // Licences are attached by their own operations, never with the face.
    CHK_COND(kErr, kLogId, !vLicenseIDs.empty(), CoreErrorCodes::kNotImplemented);
    // With an empty list the face is stored but belongs to no library, and the next
    // DeleteOrphanedFonts would remove it. Callers that want to keep the face must name at least
    // one library or add it to one soon after.
    for (TUInt32 nWorkgroupID : vWorkgroupIds)
    {
        EWorkgroupType eType = kWorkgroupType_Unknown;
        CHK_SQL(GetWorkgroupType(db, nWorkgroupID, eType));
        CHK_SQL(AddFontsToWorkgroup(db, std::vector<SFontAddedInfo>(1, SFontAddedInfo(nFontID)),
                                    nWorkgroupID));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// For a server face whose related values are already stored. It turns each UUID into an id and
// hands over to the overload that takes ids; it creates no classification, foundry, family or
// style itself. The steps before that call only look things up, so no transaction is opened here.
TUInt32 GOrchidraSql::InsertFontFace(
    TDatabasePtr& db, TUInt32& nFontID, const GUuid& uuidScannedFamilyGroup,
    const GUuid& uuidAssignedClassification, const GUuid& uuidScannedClassification,
    const std::string& strDisplayName, const GUuid& uuidFamily, const GUuid& uuidAssignedFoundry,
    const GUuid& uuidScannedFoundry, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
    TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
    TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
    EPlatformType ePlatformType, const std::vector<GUuid>& vAssignedStyleUuids,
    const std::vector<GUuid>& vScannedStyleUuids, const std::vector<TUInt32>& vWorkgroupIds,
    const std::string& strAddedBy, const GDateTime& addedDate, const GUuid& uuidServerAssigned,
    TUInt32 nServerAssignedVersion, const std::vector<GUuid>& vKeywordUuids,
    EFontLocationType eFontLocationType, ESystemFontKind eSystemFontKind)
{
    CHK_SQL_DB(db);
    // The related values must all have a server UUID, since an empty one cannot identify a row.
    // The face's own uuidServerAssigned is not in this list, and the overload called below treats
    // an empty one as a local face. The loop goes over pointers, so no UUID is copied.
    for (const GUuid* uuid :
         {&uuidScannedFamilyGroup, &uuidAssignedClassification, &uuidScannedClassification,
          &uuidFamily, &uuidAssignedFoundry, &uuidScannedFoundry})
        CHK_COND(kErr, kLogId, *uuid == GUuid::kEmptyUuid, CoreErrorCodes::kInvalidParam);

    TUInt32 nFamilyGroupID = 0, nAssignedClassificationID = 0, nScannedClassificationID = 0;
    TUInt32 nAssignedFoundryID = 0, nScannedFoundryID = 0, nFamilyID = 0;
    // The scanned family group has to be stored beforehand: an unknown one gives kNotFound and the
    // face is not inserted.
    CHK_SQL(GetFamilyGroupIDForUUID(db, uuidScannedFamilyGroup, nFamilyGroupID));
    CHK_SQL(GetClassificationIDForUUID(db, uuidAssignedClassification, nAssignedClassificationID));
    CHK_SQL(GetClassificationIDForUUID(db, uuidScannedClassification, nScannedClassificationID));
    CHK_SQL(GetFoundryIDForUUID(db, uuidAssignedFoundry, nAssignedFoundryID));
    CHK_SQL(GetFoundryIDForUUID(db, uuidScannedFoundry, nScannedFoundryID));
    CHK_SQL(GetFamilyIDForUUID(db, uuidFamily, nFamilyID));
    // The lists start empty because IdsForUuids appends to them.
    std::vector<TUInt32> vAssignedStyleIDs, vScannedStyleIDs, vKeywordIDs;
    CHK_SQL(IdsForUuids(db, vAssignedStyleUuids, GetStyleIDForUUID, vAssignedStyleIDs));
    CHK_SQL(IdsForUuids(db, vScannedStyleUuids, GetStyleIDForUUID, vScannedStyleIDs));
    CHK_SQL(IdsForUuids(db, vKeywordUuids, GetKeywordIDForUUID, vKeywordIDs));
    // The licence list is passed empty on purpose, as the called overload refuses any other with
    // kNotImplemented.
    CHK_SQL(InsertFontFace(
        db, nFontID, nFamilyGroupID, nAssignedClassificationID, nScannedClassificationID,
        strDisplayName, nFamilyID, nAssignedFoundryID, nScannedFoundryID, strVersion,
        nLegacyGlyphSeal, nGlyphSeal, strFullName, strWindowsFullName, nKerningChecksum,
        strPostScriptName, eFontType, ePlatformType, vAssignedStyleIDs, vScannedStyleIDs,
        vWorkgroupIds, strAddedBy, addedDate, uuidServerAssigned, nServerAssignedVersion,
        vKeywordIDs, std::vector<TUInt32>(), eFontLocationType, eSystemFontKind));
    return CoreErrorCodes::kSuccess;
}

// ---- Storing a scanned or server face ----

TUInt32 GOrchidraSql::InsertFontFace(
    TDatabasePtr& db, TUInt32& nFontID, const SServerFamilyGroupData& scannedFamilyGroup,
    const std::string& strAssignedClassification, const GUuid& uuidAssignedClassification,
    TUInt32 nAssignedClassificationVersion, const std::string& strScannedClassification,
    const GUuid& uuidScannedClassification, TUInt32 nScannedClassificationVersion,
    const std::string& strDisplayName, const std::string& strFamily, const GUuid& uuidFamily,
    TUInt32 nFamilyVersion, const std::string& strAssignedFoundry, const GUuid& uuidAssignedFoundry,
    TUInt32 nAssignedFoundryVersion, const std::string& strScannedFoundry,
    const GUuid& uuidScannedFoundry, TUInt32 nScannedFoundryVersion, const std::string& strVersion,
    TUInt32 nLegacyGlyphSeal, TUInt32 nGlyphSeal, const std::string& strFullName,
    const std::string& strWindowsFullName, TUInt32 nKerningChecksum,
    const std::string& strPostScriptName, EFontType eFontType, EPlatformType ePlatformType,
    const std::vector<SServerMetaDataField>& vAssignedStyles,
    const std::vector<SServerMetaDataField>& vScannedStyles,
    const std::vector<TUInt32>& vWorkgroupIds, const std::string& strAddedBy,
    const GDateTime& addedDate, const GUuid& uuidServerAssigned, TUInt32 nServerAssignedVersion,
    const std::vector<SServerMetaDataField>& vKeywords, EFontLocationType eFontLocationType,
    ESystemFontKind eSystemFontKind)
{
    // The scanned classification stands for the whole face here: if it has a server UUID, the face
    // is taken as coming from the server. The flag only affects how assigned styles get their
    // UUIDs further down.
    const bool bFromServer = uuidScannedClassification != GUuid::kEmptyUuid;
    CHK_SQL_DB(db);
    // Names that are new to the database are stored along with the face. The transaction spans all
    // of it, so a face that fails at the end leaves no classification, foundry, family, style or
    // keyword behind.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));

    // An assigned value equal to the scanned one is that value, UUID included.
    TUInt32 nAssignedClassificationID = 0, nScannedClassificationID = 0;
    // If both names are "Serif", the assigned insert below already carries the scanned UUID.
    // Otherwise the same name would be offered first with one UUID and then with another. Both
    // branches are references, so nothing is copied.
    const GUuid& uuidAssignedClass = strAssignedClassification != strScannedClassification
                                         ? uuidAssignedClassification
                                         : uuidScannedClassification;
    CHK_SQL(InsertClassification(db, strAssignedClassification, uuidAssignedClass,
                                 nAssignedClassificationVersion, false));
    // The insert returns no id, so the id is fetched by name. The same pair of calls is repeated
    // for the foundries, the family, the styles and the keywords.
    CHK_SQL(GetClassificationID(db, strAssignedClassification, nAssignedClassificationID, false));
    CHK_SQL(InsertClassification(db, strScannedClassification, uuidScannedClassification,
                                 nScannedClassificationVersion, true));
    CHK_SQL(GetClassificationID(db, strScannedClassification, nScannedClassificationID, false));

    TUInt32 nAssignedFoundryID = 0, nScannedFoundryID = 0;
    // Same rule as for the classification: the assigned UUID is used only when the two names
    // differ.
    const GUuid& uuidAssignedFoundryToUse =
        strAssignedFoundry != strScannedFoundry ? uuidAssignedFoundry : uuidScannedFoundry;
    CHK_SQL(InsertFontFoundry(db, strAssignedFoundry, uuidAssignedFoundryToUse,
                              nAssignedFoundryVersion, false));
    CHK_SQL(GetFoundryID(db, strAssignedFoundry, nAssignedFoundryID, false));
    CHK_SQL(
        InsertFontFoundry(db, strScannedFoundry, uuidScannedFoundry, nScannedFoundryVersion, true));
    CHK_SQL(GetFoundryID(db, strScannedFoundry, nScannedFoundryID, false));

    // The family has no assigned counterpart, so a single insert and lookup are enough.
    TUInt32 nFamilyID = 0;
    CHK_SQL(InsertFontFamily(db, strFamily, uuidFamily, nFamilyVersion));
    CHK_SQL(GetFamilyID(db, strFamily, nFamilyID, false));

    TUInt32 nFamilyGroupID = 0;
    // A group with a server UUID brings its own family and foundry, which the called overload
    // stores. Otherwise a local group is found or made from this face's family, type and scanned
    // foundry. The scanned foundry is used rather than the assigned one, so a foundry chosen by
    // the user does not split a family into different groups.
    if (scannedFamilyGroup.uuidServerAssigned != GUuid::kEmptyUuid)
        CHK_SQL(InsertFamilyGroup(db, scannedFamilyGroup, nFamilyGroupID));
    else
        CHK_SQL(InsertFamilyGroup(db, strFamily, eFontType, nFamilyID, nScannedFoundryID,
                                  nFamilyGroupID, GUuid::kEmptyUuid,
                                  static_cast<TUInt32>(ServerCols::kDefaultServerVersion)));

    std::vector<TUInt32> vAssignedStyleIDs;
    for (const SServerMetaDataField& style : vAssignedStyles)
    {
        // The input is const, and the UUID may have to be filled in, so the work is done on a
        // copy.
        SServerMetaDataField copy(style);
        // An assigned style of a server face can arrive without a UUID. If a scanned style has the
        // same name, its UUID is borrowed: assigned "Bold" without one takes the UUID of scanned
        // "Bold". Without a match the UUID stays empty. For other faces the style is stored as
        // given.
        if (bFromServer && copy.uuidServerAssigned == GUuid::kEmptyUuid)
        {
            for (const SServerMetaDataField& scanned : vScannedStyles)
            {
                if (scanned.strValue == copy.strValue)
                {
                    // The first scanned style with that name decides; the comparison is exact, so
                    // "bold" does not match "Bold".
                    copy.uuidServerAssigned = scanned.uuidServerAssigned;
                    break;
                }
            }
        }
        TUInt32 nStyleID = 0;
        // Stored as an assigned style, hence false; the scanned loop below passes true. The copy
        // must be used here, as it may carry the borrowed UUID.
        CHK_SQL(InsertStyle(db, copy, false));
        CHK_SQL(GetStyleID(db, copy.strValue, nStyleID, false));
        vAssignedStyleIDs.push_back(nStyleID);
    }
    // Scanned styles are stored exactly as given, since they are the source from which the
    // assigned ones take their UUIDs.
    std::vector<TUInt32> vScannedStyleIDs;
    for (const SServerMetaDataField& style : vScannedStyles)
    {
        TUInt32 nStyleID = 0;
        CHK_SQL(InsertStyle(db, style, true));
        CHK_SQL(GetStyleID(db, style.strValue, nStyleID, false));
        vScannedStyleIDs.push_back(nStyleID);
    }
    // Keywords are not divided into scanned and assigned, so there is one list and no flag.
    std::vector<TUInt32> vKeywordIDs;
    for (const SServerMetaDataField& keyword : vKeywords)
    {
        TUInt32 nKeywordID = 0;
        CHK_SQL(InsertKeyword(db, keyword.strValue, keyword.uuidServerAssigned,
                              keyword.nServerVersion));
        CHK_SQL(GetKeywordID(db, keyword.strValue, nKeywordID, false));
        vKeywordIDs.push_back(nKeywordID);
    }

    // By now each related value has an id, and the overload that takes ids writes the face and its
    // links. It opens its own scope inside this transaction, and the Commit below finishes both.
    CHK_SQL(InsertFontFace(
        db, nFontID, nFamilyGroupID, nAssignedClassificationID, nScannedClassificationID,
        strDisplayName, nFamilyID, nAssignedFoundryID, nScannedFoundryID, strVersion,
        nLegacyGlyphSeal, nGlyphSeal, strFullName, strWindowsFullName, nKerningChecksum,
        strPostScriptName, eFontType, ePlatformType, vAssignedStyleIDs, vScannedStyleIDs,
        vWorkgroupIds, strAddedBy, addedDate, uuidServerAssigned, nServerAssignedVersion,
        vKeywordIDs, std::vector<TUInt32>(), eFontLocationType, eSystemFontKind));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// For callers that have styles and keywords as plain names. The names are wrapped as fields and
// everything else is passed on unchanged; the element type of the three vectors is what selects
// the overload, so the wrapping must stay or the call would resolve to this method again.
TUInt32 GOrchidraSql::InsertFontFace(
    TDatabasePtr& db, TUInt32& nFontID, const SServerFamilyGroupData& scannedFamilyGroup,
    const std::string& strAssignedClassification, const GUuid& uuidAssignedClassification,
    TUInt32 nAssignedClassificationVersion, const std::string& strScannedClassification,
    const GUuid& uuidScannedClassification, TUInt32 nScannedClassificationVersion,
    const std::string& strDisplayName, const std::string& strFamily, const GUuid& uuidFamily,
    TUInt32 nFamilyVersion, const std::string& strAssignedFoundry, const GUuid& uuidAssignedFoundry,
    TUInt32 nAssignedFoundryVersion, const std::string& strScannedFoundry,
    const GUuid& uuidScannedFoundry, TUInt32 nScannedFoundryVersion, const std::string& strVersion,
    TUInt32 nLegacyGlyphSeal, TUInt32 nGlyphSeal, const std::string& strFullName,
    const std::string& strWindowsFullName, TUInt32 nKerningChecksum,
    const std::string& strPostScriptName, EFontType eFontType, EPlatformType ePlatformType,
    const std::vector<std::string>& vAssignedStyles, const std::vector<std::string>& vScannedStyles,
    const std::vector<TUInt32>& vWorkgroupIds, const std::string& strAddedBy,
    const GDateTime& addedDate, const GUuid& uuidServerAssigned, TUInt32 nServerAssignedVersion,
    const std::vector<std::string>& vKeywords, EFontLocationType eFontLocationType,
    ESystemFontKind eSystemFontKind)
{
    CHK_SQL(InsertFontFace(
        db, nFontID, scannedFamilyGroup, strAssignedClassification, uuidAssignedClassification,
        nAssignedClassificationVersion, strScannedClassification, uuidScannedClassification,
        nScannedClassificationVersion, strDisplayName, strFamily, uuidFamily, nFamilyVersion,
        strAssignedFoundry, uuidAssignedFoundry, nAssignedFoundryVersion, strScannedFoundry,
        uuidScannedFoundry, nScannedFoundryVersion, strVersion, nLegacyGlyphSeal, nGlyphSeal,
        strFullName, strWindowsFullName, nKerningChecksum, strPostScriptName, eFontType,
        ePlatformType, FieldsFromNames(vAssignedStyles), FieldsFromNames(vScannedStyles),
        vWorkgroupIds, strAddedBy, addedDate, uuidServerAssigned, nServerAssignedVersion,
        FieldsFromNames(vKeywords), eFontLocationType, eSystemFontKind));
    return CoreErrorCodes::kSuccess;
}

// Spreads the metadata record over the long parameter list of the overload that takes fields.
// Location and system font kind come from the parameters; the location inside md is not consulted.
// The record has to be filled with names as well as ids: one returned by GetFontMetaDataFromIDs
// lacks the assigned values, styles and keywords that are passed on here.
TUInt32 GOrchidraSql::InsertFontFace(TDatabasePtr& db, TUInt32& nFontID, const SFontMetaData& md,
                                     const std::vector<TUInt32>& vWorkgroupIds,
                                     EFontLocationType eFontLocationType,
                                     ESystemFontKind eSystemFontKind)
{
    CHK_SQL(InsertFontFace(
        db, nFontID, md.scannedFamilyGroup, md.assignedClassification.strValue,
        md.assignedClassification.uuidServerAssigned, md.assignedClassification.nServerVersion,
        md.scannedClassification.strValue, md.scannedClassification.uuidServerAssigned,
        md.scannedClassification.nServerVersion, md.strDisplayName, md.scannedFamily.strValue,
        md.scannedFamily.uuidServerAssigned, md.scannedFamily.nServerVersion,
        md.assignedFoundry.strValue, md.assignedFoundry.uuidServerAssigned,
        md.assignedFoundry.nServerVersion, md.scannedFoundry.strValue,
        md.scannedFoundry.uuidServerAssigned, md.scannedFoundry.nServerVersion, md.strVersion,
        md.nLegacyGlyphSeal, md.nGlyphSeal, md.strFullName, md.strWindowsFullName,
        md.nKerningChecksum, md.strPostScriptName, md.eFontType, md.ePlatformType,
        md.vAssignedStyles, md.vScannedStyles, vWorkgroupIds, md.strAddedBy, md.addedDate,
        md.uuidFontFace, md.nFontFaceVersion, md.vKeywords, eFontLocationType, eSystemFontKind));
    return CoreErrorCodes::kSuccess;
}

// ---- Family-group values, locations and corrupt marks ----

TUInt32 GOrchidraSql::GetFamilyGroupValuesByID(TDatabasePtr& db, TUInt32 nFamilyGroupID,
                                               std::string& strScannedName, EFontType& eFontType,
                                               TUInt32& nFamilyID, TUInt32& nFoundryID,
                                               TUInt32& nVersion)
{
    CHK_SQL_DB(db);
    // The columns are read by position below, 0 for the scanned name up to 4 for the version, so
    // the order of this list and the reads must change together.
    const std::string sql = "SELECT " + FG::GetScannedNameColumnName() + ", " +
                            FG::GetFontTypeColumnName() + ", " + FG::GetFamilyFKColumnName() +
                            ", " + FG::GetFoundryFKColumnName() + ", " +
                            ServerCols::GetServerVersionColumnName() + " FROM " +
                            FG::GetTableName() + " WHERE " + PK() + " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nFamilyGroupID}));
    // The id is expected to come from an earlier lookup, so a missing group is a fatal error here,
    // not kNotFound as in the lookup by UUID.
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
    std::string strType;
    CHK_SQL(rs.GetValue(0, 0u, strScannedName));
    CHK_SQL(rs.GetValue(0, 1u, strType));
    // Turns the stored type word back into the enum, the reverse of what InsertFamilyGroup does
    // when it writes the row.
    eFontType = GFontManagerConstants::GetFontTypeForString(strType);
    CHK_SQL(rs.GetValue(0, 2u, nFamilyID));
    CHK_SQL(rs.GetValue(0, 3u, nFoundryID));
    CHK_SQL(rs.GetValue(0, 4u, nVersion));
    return CoreErrorCodes::kSuccess;
}

// Rebuilds the record that InsertFamilyGroup accepts: the UUID gives the group id, the group row
// gives the family and foundry ids, and each of those gives a name plus its server UUID and
// version. An unknown group returns kNotFound with the record untouched; a later failure leaves it
// partly filled.
TUInt32 GOrchidraSql::GetFamilyGroupEverythingForUUID(TDatabasePtr& db,
                                                      const GUuid& familyGroupUuid,
                                                      SServerFamilyGroupData& familyGroupData)
{
    TUInt32 nFamilyGroupID = 0;
    // Logged at Debug because a UUID that is not stored yet is an expected answer. This call also
    // checks the database pointer, so there is no separate check here.
    CHK_ERR(kDebug, kLogId, GetFamilyGroupIDForUUID(db, familyGroupUuid, nFamilyGroupID));
    familyGroupData.uuidServerAssigned = familyGroupUuid;
    TUInt32 nFamilyID = 0;
    TUInt32 nFoundryID = 0;
    CHK_SQL(GetFamilyGroupValuesByID(db, nFamilyGroupID, familyGroupData.scannedName,
                                     familyGroupData.eFontType, nFamilyID, nFoundryID,
                                     familyGroupData.nServerVersion));
    // The name and the server columns of a value are read by two calls, and both use the id found
    // in the group row.
    CHK_SQL(GetFamilyValueByID(db, familyGroupData.family.strValue, nFamilyID));
    CHK_SQL(QueryForServerColumnValues(db, GFontFamilyTableDef::GetTableName(), nFamilyID,
                                       familyGroupData.family.uuidServerAssigned,
                                       familyGroupData.family.nServerVersion));
    CHK_SQL(GetFoundryValueByID(db, familyGroupData.foundry.strValue, nFoundryID));
    CHK_SQL(QueryForServerColumnValues(db, GFontFoundryTableDef::GetTableName(), nFoundryID,
                                       familyGroupData.foundry.uuidServerAssigned,
                                       familyGroupData.foundry.nServerVersion));
    return CoreErrorCodes::kSuccess;
}

// Changes only the stored location; no file is moved. An id that matches no row is not an error in
// SQL, so success does not prove that the face exists.
TUInt32 GOrchidraSql::UpdateLocation(TDatabasePtr& db, TUInt32 nFontID, EFontLocationType eLocation)
{
    CHK_SQL_DB(db);
    // Stored rows get their ids from SQLite, and 0 is the value InsertFontFace uses before a row
    // exists, so a 0 here means the caller has no face.
    CHK_COND(kErr, kLogId, nFontID == 0, CoreErrorCodes::kInvalidParam);
    // The invalid location is a marker for code, not something a stored face may have, so it is
    // refused before it reaches the table.
    CHK_COND(kErr, kLogId, eLocation == kLocationType_Invalid, CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("UPDATE " + FF::GetTableName() + " SET " +
                                 FF::GetFontLocationColumnName() + " = ?1 WHERE " + PK() +
                                 " = ?2 ;",
                             {static_cast<TSInt32>(eLocation), nFontID}));
    return CoreErrorCodes::kSuccess;
}

// The corrupt mark is itself a location value and not a separate flag, so it replaces the location
// the face had. A caller that needs the earlier location must read it first, and a later
// UpdateLocation with another value removes the mark.
TUInt32 GOrchidraSql::SetFontCorrupt(TDatabasePtr& db, TUInt32 nFontID)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + FF::GetTableName() + " SET " +
                                 FF::GetFontLocationColumnName() + " = ?1 WHERE " + PK() +
                                 " = ?2 ;",
                             {static_cast<TSInt32>(kLocationType_LeftInPlaceCorrupt), nFontID}));
    return CoreErrorCodes::kSuccess;
}
