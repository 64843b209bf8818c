/*
 * Provides the shared building blocks for statements: schema checks, table definitions,
 * foreign-key joins and small reads. The schema and the definitions are function-local statics,
 * created at first use and then handed out by const reference, so callers must not expect copies
 * of their own. Column ids are checked against that in-memory schema without touching a database,
 * while the two reads at the end run on the connection the caller passes in.
 */
#include "GOrchidraSqlCommon.h"

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "GOrchidraColumnID.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteColumnDef.h"
#include "GSqliteResultset.h"

namespace OrchidraSql
{
const char* const kLogId = "Database";

namespace
{
// The schema every font database of this build has; built once, read-only.
const GOrchidraSchemaDef& CurrentSchema()
{
    static const GOrchidraSchemaDef schema;
    return schema;
}
}  // namespace

bool SchemaHasColumns(const std::string& strTable, std::initializer_list<std::string> columns)
{
    const GSqliteSchemaDef::TableDefMap& tables = CurrentSchema().GetTableDefs();
    const GSqliteSchemaDef::TableDefMap::const_iterator it = tables.find(strTable);
    if (it == tables.end())
        return false;
    // One missing column is enough for false. With an empty list the answer depends on the table
    // alone.
    for (const std::string& column : columns)
    {
        boost::shared_ptr<GSqliteColumnDef> spColumn;
        it->second->GetColumnDefByName(column, spColumn);
        if (!spColumn)
            return false;
    }
    return true;
}

const GFontFaceTableDef& FaceTableDef()
{
    static const GFontFaceTableDef def;
    return def;
}

const GFontFaceWorkgroupTableDef& FaceWorkgroupTableDef()
{
    static const GFontFaceWorkgroupTableDef def;
    return def;
}

const GFontFaceFileTableDef& FaceFileTableDef()
{
    static const GFontFaceFileTableDef def;
    return def;
}

const GFontFaceKeywordTableDef& FaceKeywordTableDef()
{
    static const GFontFaceKeywordTableDef def;
    return def;
}

const GFontFaceLicenseTableDef& FaceLicenseTableDef()
{
    static const GFontFaceLicenseTableDef def;
    return def;
}

TUInt32 CreateFaceForeignKeyJoin(const std::string& strColumnName,
                                 GSqliteQuery::EJoinType eJoinType, std::string& strJoin)
{
    boost::shared_ptr<GSqliteColumnDef> spColumn;
    CHK_SQL(FaceTableDef().GetColumnDefByName(strColumnName, spColumn));
    // The cast gives null for a column that is not a foreign key, and the check below turns that
    // into an error before the pointer is used.
    const boost::shared_ptr<GSqliteForeignKeyColumnDef> spFKCol =
        boost::dynamic_pointer_cast<GSqliteForeignKeyColumnDef>(spColumn);
    const GSqliteForeignKeyColumnDef* pFKCol = spFKCol.get();
    CHK_NULL(kErr, kLogId, pFKCol, CoreErrorCodes::kNullPointer);
    strJoin = pFKCol->CreateJoinClause(eJoinType);
    return 0;
}

bool IsAcceptedColumnId(const std::string& strColumnId)
{
    // These ids are compared first because their values are computed by the queries and need not
    // exist as schema columns.
    if (strColumnId == GOrchidraColumnID::GetFamilyGroupActivationStateColumnName() ||
        strColumnId == GOrchidraColumnID::GetFontIsFavoriteColumnName() ||
        strColumnId == GOrchidraColumnID::GetLocalPathSubbingVaultColumnName())
        return true;
    std::string table;
    std::string column;
    // The order matters: table and column are filled by the split.
    // "FontFaceWorkgroup__FontFace_id" is looked up as column FontFace_id of table
    // FontFaceWorkgroup.
    return GSqliteQuery::SplitColumnID(strColumnId, table, column) == 0 &&
           SchemaHasColumns(table, {column});
}

TUInt32 QueryIds(TDatabasePtr& db, const std::string& strSql, const GSqliteBindValues& params,
                 std::vector<TUInt32>& ids)
{
    // Emptied before the connection is checked, so ids of an earlier call do not survive a failure
    // there.
    ids.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, strSql, params));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(0u, ids));
    return CoreErrorCodes::kSuccess;
}

// Counts the rows of the result, so a statement that selects COUNT(*) would give 1. The connection
// must not be null, and rows is written only on success.
TUInt32 CountRows(TDatabasePtr& db, const std::string& strSql, const GSqliteBindValues& params,
                  unsigned int& rows)
{
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, strSql, params));
    rows = rs.GetRowCount();
    return 0;
}
}  // namespace OrchidraSql
