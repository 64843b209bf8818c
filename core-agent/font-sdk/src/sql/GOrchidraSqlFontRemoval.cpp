// Taking faces out of the font database: which faces the user may delete,
// the faces with the rows that name them, faces no library holds, and the
// files and family groups no face uses any more.

#include "GOrchidraSqlInternal.h"

#include "GAssetFileTableDef.h"
#include "GFamilyGroupTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

namespace
{
typedef GFontFaceTableDef FF;
typedef GFontFaceWorkgroupTableDef FWG;

// The rows of a table whose face column names one of the faces.
TUInt32 DeleteRowsOfFaces(GOrchidraSql::TDatabasePtr& db, const std::string& strTable,
                          const std::string& strFaceColumn, const std::vector<TUInt32>& vFontIds)
{
    // Table and column names come from the table definitions and are joined into the text, while
    // the ids go in through IdInList. This is a single statement with no transaction of its own,
    // so a caller that clears several tables must hold one around the calls, as DeleteFontFaceRows
    // does.
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + strTable + " WHERE " + strFaceColumn +
                             IdInList(vFontIds) + " ;"));
    return CoreErrorCodes::kSuccess;
}

// " NOT IN (SELECT FontFace_id FROM FontFaceWorkgroup)": faces in no library.
std::string InNoLibrary()
{
    // NOT IN has two edge cases to keep in mind. With no rows in the link table the test holds for
    // every face, so all of them count as orphans. If the selected column held a single NULL, SQL
    // would make the test true for no row and nothing would be deleted.
    return " NOT IN (SELECT " + FWG::GetFontFaceFKColumnName() + " FROM " + FWG::GetTableName() +
           ")";
}
}  // namespace

// Narrows the requested faces to those with at least one link row to a library of the permitted
// kinds. One such membership is enough: a face that also sits in a library of another kind is
// still returned. Requested ids that do not qualify are simply left out, so callers compare the
// result with their request to see what was refused.
TUInt32 GOrchidraSql::GetFontsCanBeDeleted(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                           std::vector<TUInt32>& vDeletableFontIDs)
{
    vDeletableFontIDs.clear();
    CHK_SQL_DB(db);
    // An empty request is answered with an empty list and success before any query runs.
    if (vFontIds.empty())
        return CoreErrorCodes::kSuccess;
    // Only faces of these library kinds are the user's to delete.
    std::vector<TUInt32> vWorkgroups;
    CHK_SQL(GetWorkgroupIDsByTypes(db, {kWorkgroupType_FontServer, kWorkgroupType_LocalPersonal},
                                   vWorkgroups));
    // DISTINCT matters because the link table has a row per face and library: face 4 in two
    // matching libraries gives two rows but must be returned once.
    const std::string sql = "SELECT DISTINCT " + FWG::GetFontFaceFKColumnName() + " FROM " +
                            FWG::GetTableName() + " WHERE " + FWG::GetFontFaceFKColumnName() +
                            IdInList(vFontIds) + " AND " + FWG::GetWorkgroupFKColumnName() +
                            IdInList(vWorkgroups) + " ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    // No matching row is a normal answer, not an error: the output stays empty, as cleared at the
    // top, and the result is success.
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(0u, vDeletableFontIDs));
    return CoreErrorCodes::kSuccess;
}

// Removes the links between faces and asset files, not the asset-file rows themselves. A file
// whose last link goes this way is then reported by GetUnReferencedAssetFileIDs.
TUInt32 GOrchidraSql::DeleteFontFaceFileRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceFileTableDef::GetTableName(),
                              GFontFaceFileTableDef::GetFontFaceFKColumnName(), vFontIds));
    return CoreErrorCodes::kSuccess;
}

// The delete filters on the face alone, so it makes no difference between assigned and scanned
// style rows.
TUInt32 GOrchidraSql::DeleteFontFaceStyleRows(TDatabasePtr& db,
                                              const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceStyleTableDef::GetTableName(),
                              GFontFaceStyleTableDef::GetFontFaceFKColumnName(), vFontIds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteFontFaceKeywordRows(TDatabasePtr& db,
                                                const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceKeywordTableDef::GetTableName(),
                              GFontFaceKeywordTableDef::GetFontFaceFKColumnName(), vFontIds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteFontFaceLicenseRows(TDatabasePtr& db,
                                                const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceLicenseTableDef::GetTableName(),
                              GFontFaceLicenseTableDef::GetFontFaceFKColumnName(), vFontIds));
    return CoreErrorCodes::kSuccess;
}

// Only the links of the faces go; the classification values stay for other faces that use them.
TUInt32 GOrchidraSql::DeleteFontFaceClassificationRows(TDatabasePtr& db,
                                                       const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceClassificationTableDef::GetTableName(),
                              GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
                              vFontIds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteFontFaceFoundryRows(TDatabasePtr& db,
                                                const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(DeleteRowsOfFaces(db, GFontFaceFoundryTableDef::GetTableName(),
                              GFontFaceFoundryTableDef::GetFontFaceFKColumnName(), vFontIds));
    return CoreErrorCodes::kSuccess;
}

// Deletes the faces by id whether or not a library still holds them, unlike DeleteOrphanedFonts,
// which picks its own faces. The rows that name a face go first and the face row last, because the
// schema refuses to delete a row that is still named. Library, set and activation rows are not
// among those cleared here.
TUInt32 GOrchidraSql::DeleteFontFaceRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds)
{
    CHK_SQL_DB(db);
    // An empty list is refused rather than treated as nothing to do, so callers must check for it
    // first.
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    // A failing step returns before Commit, so a face is never left stored with only part of its
    // rows gone.
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    CHK_SQL(DeleteFontFaceClassificationRows(db, vFontIds));
    CHK_SQL(DeleteFontFaceFoundryRows(db, vFontIds));
    CHK_SQL(DeleteFontFaceKeywordRows(db, vFontIds));
    CHK_SQL(DeleteFontFaceLicenseRows(db, vFontIds));
    CHK_SQL(DeleteFontFaceStyleRows(db, vFontIds));
    CHK_SQL(DeleteAllFavoritesForFonts(db, vFontIds));
    CHK_SQL(DeleteFontFaceFileRows(db, vFontIds));
    // Must stay after the link deletes above: the face's primary key is what their rows refer to.
    CHK_SQL(DeleteRowsOfFaces(db, FF::GetTableName(), PK(), vFontIds));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Clears all faces without a library in one transaction. Each statement works out the orphans
// again with the same subquery, and they agree because no statement here changes the link table
// that the subquery reads. The order runs from rows that name others to rows that are named:
// activation files, activations, links, faces.
TUInt32 GOrchidraSql::DeleteOrphanedFonts(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));

    typedef GFontActivationTableDef FA;
    typedef GFontActivationFileTableDef FAF;
    // The files of the orphans' activation rows go first: they name those
    // rows, and the schema refuses to delete a row that is still named.
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + FAF::GetTableName() + " WHERE " +
                             FAF::GetFontActivationFKColumnName() + " IN (SELECT " + PK() +
                             " FROM " + FA::GetTableName() + " WHERE " +
                             FA::GetFaceIdFKColumnName() + InNoLibrary() + ");"));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + FA::GetTableName() + " WHERE " +
                             FA::GetFaceIdFKColumnName() + InNoLibrary() + ";"));
    // Each pair holds a table name and its face column. The addresses of the getters' results are
    // taken, which works only because the getters return references; one changed to return by
    // value would no longer compile here. A new table that names faces must be added to this list.
    const std::pair<const std::string*, const std::string*> links[] = {
        {&GFavoriteTableDef::GetTableName(), &GFavoriteTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceClassificationTableDef::GetTableName(),
         &GFontFaceClassificationTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceFoundryTableDef::GetTableName(),
         &GFontFaceFoundryTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceFileTableDef::GetTableName(), &GFontFaceFileTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceKeywordTableDef::GetTableName(),
         &GFontFaceKeywordTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceLicenseTableDef::GetTableName(),
         &GFontFaceLicenseTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceStyleTableDef::GetTableName(),
         &GFontFaceStyleTableDef::GetFontFaceFKColumnName()},
        {&GFontFaceSetTableDef::GetTableName(), &GFontFaceSetTableDef::GetFontFaceFKColumnName()},
    };
    for (const auto& link : links)
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + *link.first + " WHERE " + *link.second +
                                 InNoLibrary() + ";"));
    // The face table comes last, and here the primary key is tested, since in this table it is the
    // face id itself.
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + FF::GetTableName() + " WHERE " + PK() +
                             InNoLibrary() + ";"));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Collects the files of all given faces together, so a file shared by two faces appears once.
// kNotFound is returned only when none of the faces has a file; when some have files, those
// without add nothing and go unnoticed. GetFontFaceAssetIDsByFace keeps the faces apart.
TUInt32 GOrchidraSql::GetFontFaceAssetIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                          std::set<TUInt32>& setAssetIds)
{
    setAssetIds.clear();
    CHK_SQL_DB(db);
    typedef GFontFaceFileTableDef FFF;
    const std::string sql = "SELECT DISTINCT " + FFF::GetAssetFileFKColumnName() + " FROM " +
                            FFF::GetTableName() + " WHERE " + FFF::GetFontFaceFKColumnName() +
                            IdInList(vFontIds) + " ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    // Faces without files are an answer the callers tell apart.
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetColumnAsTUInt32Set(FFF::GetAssetFileFKColumnName(), setAssetIds));
    return CoreErrorCodes::kSuccess;
}

// Same answer as the set overload, in ascending id order because a std::set is walked in order.
// kNotFound is still returned, only logged more quietly, and the output is then empty.
TUInt32 GOrchidraSql::GetFontFaceAssetIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                          std::vector<TUInt32>& vAssetIds)
{
    vAssetIds.clear();
    std::set<TUInt32> setAssetIds;
    const TUInt32 err = GetFontFaceAssetIDs(db, vFontIds, setAssetIds);
    CHK_COND(err == CoreErrorCodes::kNotFound ? kDebug : kErr, kLogId,
             err != CoreErrorCodes::kSuccess, err);
    vAssetIds.assign(setAssetIds.begin(), setAssetIds.end());
    return CoreErrorCodes::kSuccess;
}

// Groups the files by face. A face without files gets no entry in the map, and the result is still
// success, so callers must look a face up rather than expect every id to be present.
TUInt32 GOrchidraSql::GetFontFaceAssetIDsByFace(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                                std::map<TUInt32, std::vector<TUInt32>>& assetsOfFaces)
{
    assetsOfFaces.clear();
    CHK_SQL_DB(db);
    if (vFontIds.empty())
        return CoreErrorCodes::kSuccess;
    typedef GFontFaceFileTableDef FFF;
    // The ids travel as one JSON array bound to ?1, so the statement text is the same for any
    // number of faces. Ordering by face and then file makes each face's list ascending.
    const std::string sql = "SELECT DISTINCT " + FFF::GetFontFaceFKColumnName() + ", " +
                            FFF::GetAssetFileFKColumnName() + " FROM " + FFF::GetTableName() + " WHERE " +
                            FFF::GetFontFaceFKColumnName() +
                            " IN ( SELECT value FROM json_each( ?1 ) ) ORDER BY 1, 2 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {IdJsonArray(vFontIds)}));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        TUInt32 assetID = 0;
        CHK_SQL(rs.GetValue(row, 0u, faceID));
        CHK_SQL(rs.GetValue(row, 1u, assetID));
        // The first row of a face creates its entry. Rows (3, 10), (3, 12), (5, 10) give 3 the
        // list 10, 12 and 5 the list 10.
        assetsOfFaces[faceID].push_back(assetID);
    }
    return CoreErrorCodes::kSuccess;
}

// Lists the asset files that no face links to; it deletes nothing. Face links have to be removed
// beforehand for their files to show up here. A NULL file id among the links would make NOT IN
// match nothing and the list come back empty.
TUInt32 GOrchidraSql::GetUnReferencedAssetFileIDs(TDatabasePtr& db,
                                                  std::vector<TUInt32>& vUnReferencedAssetIds)
{
    vUnReferencedAssetIds.clear();
    CHK_SQL_DB(db);
    typedef GFontFaceFileTableDef FFF;
    const std::string sql = "SELECT DISTINCT " + PK() + " FROM " +
                            GAssetFileTableDef::GetTableName() + " WHERE " + PK() +
                            " NOT IN ( SELECT " + FFF::GetAssetFileFKColumnName() + " FROM " +
                            FFF::GetTableName() + " ) ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(PK(), vUnReferencedAssetIds));
    return CoreErrorCodes::kSuccess;
}

// A group stays as long as one face names it as its scanned group, so this is useful only after
// faces have been deleted. With an empty face table every group goes.
TUInt32 GOrchidraSql::DeleteUnreferencedFamilyGroups(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    const std::string& group = GFamilyGroupTableDef::GetTableName();
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + group + " WHERE " + Qualified(group, PK()) +
                             " NOT IN ( SELECT " + FF::GetScannedFamilyGroupFKColumnName() +
                             " FROM " + FF::GetTableName() + " ) ;"));
    return CoreErrorCodes::kSuccess;
}

// ---- Moving faces between containers ----

TUInt32 GOrchidraSql::MoveFonts(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                const std::vector<TUInt32>& vSrcContainerIDs,
                                TUInt32 nDestContainerID, ETypeMoveFont eMoveType)
{
    CHK_SQL_DB(db);
    // In some moves a face is briefly in no library between the removal and the addition. The
    // transaction keeps that state from being stored, which would make the face an orphan for
    // DeleteOrphanedFonts.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // The set functions take a list of containers, so the single destination is wrapped in one.
    const std::vector<TUInt32> vIds(1, nDestContainerID);
    std::vector<SFontAddedInfo> vFonts;
    for (TUInt32 nFontID : vFontIds)
        vFonts.push_back(SFontAddedInfo(nFontID));

    switch (eMoveType)
    {
        // Both kinds of set move run the same steps; the case makes no use of whether the library
        // changes.
        case kTypeMoveFont_setToSetSameWorkgroup:
        case kTypeMoveFont_setToSetDifferentWorkgroup:
            CHK_SQL(RemoveFontsFromSets(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(AddFontsToSets(db, vFonts, vIds));
            break;
        // Only the set links are removed here; no library link of the face is touched before it is
        // added to the destination.
        case kTypeMoveFont_setToWorkgroup:
            CHK_SQL(RemoveFontsFromSets(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(AddFontsToWorkgroup(db, vFonts, nDestContainerID));
            break;
        // Leaving a library also means leaving the sets inside it, hence the second removal.
        case kTypeMoveFont_workgroupToWorkgroup:
            CHK_SQL(RemoveFontsFromWorkgroups(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(RemoveFontsFromSetsInWorkgroups(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(AddFontsToWorkgroup(db, vFonts, nDestContainerID));
            break;
        // Nothing is removed and vSrcContainerIDs is not used: the face stays in its library and
        // additionally joins the set.
        case kTypeMoveFont_workgroupToSetSameWorkgroup:
            CHK_SQL(AddFontsToSets(db, vFonts, vIds));
            break;
        case kTypeMoveFont_workgroupToSetDifferentWorkgroup:
            CHK_SQL(RemoveFontsFromWorkgroups(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(RemoveFontsFromSetsInWorkgroups(db, vFontIds, vSrcContainerIDs));
            CHK_SQL(AddFontsToSets(db, vFonts, vIds));
            break;
        // An unknown move type returns kError before Commit, with no row changed.
        default:
            CHK_SQL(CoreErrorCodes::kError);
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
