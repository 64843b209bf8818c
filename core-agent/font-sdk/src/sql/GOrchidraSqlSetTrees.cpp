// Whole set trees: deleting, moving and copying a set with its subtree.
// Every operation runs in one scoped transaction, so a failure leaves the
// tree as it was.

#include "GOrchidraSql.h"

#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
typedef GFontSetTableDef TSet;
typedef GFontFaceSetTableDef TFaceSet;

// "( SELECT <column> FROM FontSet WHERE id = <id> )".
std::string ColumnOfSet(const std::string& column, unsigned int nSetId)
{
    return "( SELECT " + column + " FROM " + TSet::GetTableName() + " WHERE " + PK() + " = " +
           GStringUtils::AsciiStringFromUnsignedNumber(nSetId) + " )";
}

// The owner of rows written for the logged-in user and the creator name
// that goes with it: nobody (0) and "--" when nobody is logged in.
TUInt32 GetOwnerAndCreator(GOrchidraSql::TDatabasePtr& db, TUInt32& owner, std::string& creator)
{
    owner = GServerUserTableDef::kNoUserId;
    creator = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, owner);
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_SQL(err);
    CHK_SQL(GOrchidraSql::GetUserName(db, owner, creator));
    return 0;
}

// kNotFound unless the set exists.
TUInt32 RequireSet(GOrchidraSql::TDatabasePtr& db, unsigned int nSetId)
{
    bool bExists = false;
    CHK_SQL(GOrchidraSql::DoesSetExist(db, nSetId, bExists));
    CHK_TRUE(kErr, kLogId, bExists, CoreErrorCodes::kNotFound);
    return 0;
}

// Adds every font of the set and of its descendant sets to the library.
// (Read with one statement on the membership links; the font query of the
// fontquery layer gives the same faces.)
TUInt32 AddFontsFromSetToWorkgroup(GOrchidraSql::TDatabasePtr& db, unsigned int nDstWorkgroupId,
                                   unsigned int nSrcSetId)
{
    CHK_SQL_DB(db);
    TUInt32Vector vSetIds;
    CHK_SQL(GOrchidraSql::GetChildSetIDs(db, nSrcSetId, true, vSetIds));
    vSetIds.push_back(nSrcSetId);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT DISTINCT " + TFaceSet::GetFontFaceFKColumnName() + " FROM " +
                                   TFaceSet::GetTableName() + " WHERE " +
                                   TFaceSet::GetSetFKColumnName() + IdInList(vSetIds) + ";"));
    if (rs.GetRowCount() == 0)
        return 0;
    TUInt32Vector vFontIds;
    CHK_SQL(rs.GetColumnAsTUInt32Vector(0u, vFontIds));
    std::vector<SFontAddedInfo> vFonts;
    vFonts.reserve(vFontIds.size());
    for (TUInt32 fontID : vFontIds)
        vFonts.push_back(SFontAddedInfo(fontID));
    CHK_SQL(GOrchidraSql::AddFontsToWorkgroup(db, vFonts, nDstWorkgroupId));
    return 0;
}

// Recreates the children of nSrcParentSetId under nDestParentSetId, depth
// first, children in ascending order of their ids.
TUInt32 CreateChildSetsRecursively(GOrchidraSql::TDatabasePtr& db, unsigned int nSrcParentSetId,
                                   unsigned int nDestParentSetId, bool bAddFonts)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, nSrcParentSetId == nDestParentSetId, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetNameColumnName()));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetIdColumnName(), GSqliteQuery::eAscending));
    query.AddTableToFromClause(TSet::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> spParent(new GSqliteSimpleOperator());
    CHK_SQL(spParent->Init(GSqliteSimpleOperator::kOperator_Equals, TSet::GetTableName(),
                           TSet::GetParentSetFKColumnName(), nSrcParentSetId));
    CHK_SQL(query.SetRootOperator(spParent));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    std::string creator;
    CHK_SQL(GetOwnerAndCreator(db, owner, creator));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int nSrcChildId = 0;
        std::string name;
        CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetSetIdColumnName(), nSrcChildId));
        CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetSetNameColumnName(), name));
        unsigned int nChildCopyId = 0;
        CHK_SQL(GOrchidraSql::InsertChildSetRow(db, nDestParentSetId, name, creator, GDateTime(),
                                                nChildCopyId, GUuid::kEmptyUuid,
                                                GOrchidraServerBaseTableDef::kDefaultServerVersion));
        if (bAddFonts)
            CHK_SQL(GOrchidraSql::CopyFontsFromSetToSet(db, nSrcChildId, nChildCopyId));
        CHK_SQL(CreateChildSetsRecursively(db, nSrcChildId, nChildCopyId, bAddFonts));
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

// The copy row of a set: INSERT ... SELECT from the source row with the
// given SQL for parent, library and lineage, the owner, creator and date.
TUInt32 InsertCopyOfSet(GOrchidraSql::TDatabasePtr& db, unsigned int nSrcSetId,
                        const std::string& parentSql, const std::string& workgroupSql,
                        const std::string& lineageSql, TUInt32 owner, const std::string& creator,
                        unsigned int& nNewSetId)
{
    const std::string sql =
        "INSERT INTO " + TSet::GetTableName() + " ( " + TSet::GetParentSetFKColumnName() + ", " +
        TSet::GetWorkgroupFKColumnName() + ", " + TSet::GetUserFKColumnName() + ", " +
        TSet::GetNameColumnName() + ", " + TSet::GetTypeColumnName() + ", " +
        TSet::GetLineageColumnName() + ", " + TSet::GetIsServerPermActiveColumnName() + ", " +
        TSet::GetCreatedByColumnName() + ", " + TSet::GetCreationDateColumnName() + ", " +
        TSet::GetAppIdentifierColumnName() + " ) SELECT " + parentSql + ", " + workgroupSql +
        ", ?1 AS " + TSet::GetUserFKColumnName() + ", " + TSet::GetNameColumnName() + ", " +
        TSet::GetTypeColumnName() + ", " + lineageSql + ", " +
        TSet::GetIsServerPermActiveColumnName() + ", ?2 AS " + TSet::GetCreatedByColumnName() +
        ", ?3 AS " + TSet::GetCreationDateColumnName() + ", " + TSet::GetAppIdentifierColumnName() +
        " FROM " + TSet::GetTableName() + " WHERE " + PK() + " = ?4 ;";
    CHK_SQL(db->ExecNonQuery(sql, {owner, creator, DateText(GDateTime()), nSrcSetId}));
    nNewSetId = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}
}  // namespace

TUInt32 GOrchidraSql::DeleteSets(TDatabasePtr& db, const TUInt32Vector& vSetIds)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    for (unsigned int nSetId : vSetIds)
    {
        TUInt32Vector vTree;
        CHK_SQL(GetChildSetIDs(db, nSetId, true, vTree));
        vTree.push_back(nSetId);
        const std::string ids = IdInList(vTree);
        // Font links first: the schema refuses to delete a set that a link
        // still names.
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + TFaceSet::GetTableName() + " WHERE " +
                                 TFaceSet::GetSetFKColumnName() + ids + ";"));
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSet::GetTableName() + " WHERE " + PK() + ids + ";"));
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::MoveSetToSet(TDatabasePtr& db, unsigned int nSrcSetId, unsigned int nDestSetId)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, nSrcSetId == nDestSetId, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // A missing destination would leave the subtree without lineage, type
    // or library, and a destination inside the subtree would make a cycle
    // in the parent links.
    CHK_SQL(RequireSet(db, nDestSetId));
    bool bInsideSubtree = false;
    CHK_SQL(IsDescendantSet(db, nSrcSetId, nDestSetId, bInsideSubtree));
    CHK_COND(kErr, kLogId, bInsideSubtree, CoreErrorCodes::kInvalidParam);
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, owner));

    const std::string& lineage = TSet::GetLineageColumnName();
    const std::string& type = TSet::GetTypeColumnName();
    const std::string& workgroup = TSet::GetWorkgroupFKColumnName();
    const std::string& flag = TSet::GetIsServerPermActiveColumnName();
    const std::string& user = TSet::GetUserFKColumnName();
    CHK_SQL(db->ExecNonQuery(
        "UPDATE " + TSet::GetTableName() + " SET " + TSet::GetParentSetFKColumnName() + " = ?1, " +
            lineage + " = " + ColumnOfSet(lineage, nDestSetId) + " || ?1 || " +
            GSqliteDatabase::EscapeString(TSet::GetLineageSeparator()) + ", " + type + " = " +
            ColumnOfSet(type, nDestSetId) + ", " + workgroup + " = " +
            ColumnOfSet(workgroup, nDestSetId) + ", " + flag + " = " + ColumnOfSet(flag, nDestSetId) +
            ", " + user + " = ?2 WHERE " + PK() + " = ?3 ;",
        {nDestSetId, owner, nSrcSetId}));

    // The descendants still carry their old lineages here.
    GSqliteQuery query(false);
    CHK_SQL(GetQueryForDescendantSets(nSrcSetId, query));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetIdColumnName()));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetSetLineageColumnName()));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    const std::string segment = TSet::GetLineageSeparator() +
                                GStringUtils::AsciiStringFromUnsignedNumber(nSrcSetId) +
                                TSet::GetLineageSeparator();
    const std::string update =
        "UPDATE " + TSet::GetTableName() + " SET " + lineage + " = " +
        ColumnOfSet(lineage, nSrcSetId) + " || ?1, " + type + " = " + ColumnOfSet(type, nSrcSetId) +
        ", " + workgroup + " = " + ColumnOfSet(workgroup, nSrcSetId) + ", " + flag + " = " +
        ColumnOfSet(flag, nDestSetId) + ", " + user + " = ?2 WHERE " + PK() + " = ?3 ;";
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int nId = 0;
        char* raw = nullptr;
        CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetSetIdColumnName(), nId));
        CHK_SQL(rs.GetRawValue(row, GOrchidraColumnID::GetSetLineageColumnName(), raw));
        const std::string oldLineage = raw ? raw : "";
        // The part from the moved set's id on: "/12/40/77/" moving 40 keeps
        // "40/77/", which follows the moved set's new lineage.
        const std::string::size_type at = oldLineage.find(segment);
        CHK_COND(kErr, kLogId, at == std::string::npos, CoreErrorCodes::kFatalError);
        const std::string suffix = oldLineage.substr(at + TSet::GetLineageSeparator().size());
        CHK_SQL(db->ExecNonQuery(update, {suffix, owner, nId}));
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::MoveSetToWorkgroup(TDatabasePtr& db, unsigned int nSrcSetId,
                                         unsigned int nDestWorkgroupId)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserOrNoUser(db, owner));
    // A library id that names no library is refused by the schema's
    // foreign-key trigger.
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSet::GetTableName() + " SET " +
                                 TSet::GetParentSetFKColumnName() + " = NULL, " +
                                 TSet::GetLineageColumnName() + " = ?1, " +
                                 TSet::GetWorkgroupFKColumnName() + " = ?2, " +
                                 TSet::GetUserFKColumnName() + " = ?3 WHERE " + PK() + " = ?4 ;",
                             {TSet::GetLineageSeparator(), nDestWorkgroupId, owner, nSrcSetId}));
    // Each direct child moves back under it, taking the subtree along.
    TUInt32Vector vChildren;
    CHK_SQL(GetChildSetIDs(db, nSrcSetId, false, vChildren));
    for (unsigned int nChildId : vChildren)
        CHK_SQL(MoveSetToSet(db, nChildId, nSrcSetId));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::CopySetToSet(TDatabasePtr& db, unsigned int nSrcSetId, unsigned int nDestSetId,
                                   unsigned int& nNewSetId, bool bAddFonts)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, nSrcSetId == nDestSetId, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    CHK_SQL(RequireSet(db, nSrcSetId));
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    std::string creator;
    CHK_SQL(GetOwnerAndCreator(db, owner, creator));
    if (bAddFonts)
    {
        unsigned int srcWorkgroup = 0, destWorkgroup = 0;
        CHK_SQL(GetWorkgroupIDFromSetID(db, nSrcSetId, srcWorkgroup));
        CHK_SQL(GetWorkgroupIDFromSetID(db, nDestSetId, destWorkgroup));
        if (srcWorkgroup != destWorkgroup)
            CHK_SQL(AddFontsFromSetToWorkgroup(db, destWorkgroup, nSrcSetId));
    }
    // The copy first stands beside the source; the move at the end gives it
    // and its children the destination's library, type, flag and lineage.
    CHK_SQL(InsertCopyOfSet(db, nSrcSetId, TSet::GetParentSetFKColumnName(),
                            TSet::GetWorkgroupFKColumnName(), TSet::GetLineageColumnName(), owner,
                            creator, nNewSetId));
    if (bAddFonts)
        CHK_SQL(CopyFontsFromSetToSet(db, nSrcSetId, nNewSetId));
    CHK_SQL(CreateChildSetsRecursively(db, nSrcSetId, nNewSetId, bAddFonts));
    CHK_SQL(MoveSetToSet(db, nNewSetId, nDestSetId));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::CopySetToWorkgroup(TDatabasePtr& db, unsigned int nSrcSetId,
                                         unsigned int nDestWorkgroupId, unsigned int& nNewSetId,
                                         bool bAddFonts)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // Without its source the insert would add nothing and the steps after
    // it would act on whatever row was inserted last.
    CHK_SQL(RequireSet(db, nSrcSetId));
    if (bAddFonts)
        CHK_SQL(AddFontsFromSetToWorkgroup(db, nDestWorkgroupId, nSrcSetId));
    TUInt32 owner = GServerUserTableDef::kNoUserId;
    std::string creator;
    CHK_SQL(GetOwnerAndCreator(db, owner, creator));
    CHK_SQL(InsertCopyOfSet(db, nSrcSetId, "NULL",
                            GStringUtils::AsciiStringFromUnsignedNumber(nDestWorkgroupId),
                            GSqliteDatabase::EscapeString(TSet::GetLineageSeparator()), owner, creator,
                            nNewSetId));
    EWorkgroupType eType = kWorkgroupType_Unknown;
    CHK_SQL(GetWorkgroupType(db, nDestWorkgroupId, eType));
    // A local personal library holds private sets only; done before the
    // children are made, so they take the adjusted values.
    if (eType == kWorkgroupType_LocalPersonal)
    {
        CHK_SQL(SetTopLevelSetType(db, nNewSetId, kSetType_Private));
        CHK_SQL(SetIsServerPermActiveSet(db, nNewSetId, false));
    }
    if (bAddFonts)
        CHK_SQL(CopyFontsFromSetToSet(db, nSrcSetId, nNewSetId));
    CHK_SQL(CreateChildSetsRecursively(db, nSrcSetId, nNewSetId, bAddFonts));
    CHK_SQL(transaction.Commit());
    return 0;
}
