#include "GOrchidraSqlInternal.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "GFileSystem.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteQuery.h"
#include "GSqliteColumnDef.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

namespace OrchidraSql
{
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
    for (const std::string& column : columns)
    {
        boost::shared_ptr<GSqliteColumnDef> spColumn;
        it->second->GetColumnDefByName(column, spColumn);
        if (!spColumn)
            return false;
    }
    return true;
}

bool HasParentComponent(const std::string& strPath)
{
    for (const std::string& component :
         GStringUtils::Split(strPath, GFileSystem::OSGetPathSeparator()))
    {
        if (component == "..")
            return true;
    }
    return false;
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
    const boost::shared_ptr<GSqliteForeignKeyColumnDef> spFKCol =
        boost::dynamic_pointer_cast<GSqliteForeignKeyColumnDef>(spColumn);
    const GSqliteForeignKeyColumnDef* pFKCol = spFKCol.get();
    CHK_NULL(kErr, kLogId, pFKCol, CoreErrorCodes::kNullPointer);
    strJoin = pFKCol->CreateJoinClause(eJoinType);
    return 0;
}

bool IsAcceptedColumnId(const std::string& strColumnId)
{
    if (strColumnId == GOrchidraColumnID::GetFamilyGroupActivationStateColumnName() ||
        strColumnId == GOrchidraColumnID::GetFontIsFavoriteColumnName() ||
        strColumnId == GOrchidraColumnID::GetLocalPathSubbingVaultColumnName())
        return true;
    std::string table;
    std::string column;
    return GSqliteQuery::SplitColumnID(strColumnId, table, column) == 0 &&
           SchemaHasColumns(table, {column});
}

TUInt32 CheckSchemaNames(const std::string& strTable, std::initializer_list<std::string> columns)
{
    CHK_TRUE(kErr, kLogId, SchemaHasColumns(strTable, columns), CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}

std::string DateText(const GDateTime& date)
{
    return date.GetAsISO8601String(true);
}

const GDateTime& DateOrNow(const GDateTime& date, const GDateTime& now)
{
    return date == GDateTime::kEmptyDateTime ? now : date;
}

std::string IdInList(const std::vector<TUInt32>& ids)
{
    return SequenceToInOperatorSql(ids.begin(), ids.end(), false);
}

std::string IntInList(const std::vector<int>& values)
{
    return SequenceToInOperatorSql(values.begin(), values.end(), false);
}

std::string UuidInList(const std::vector<GUuid>& uuids)
{
    return SequenceToInOperatorSql(uuids.begin(), uuids.end(), true);
}

TUInt32 QueryIds(TDatabasePtr& db, const std::string& strSql, const GSqliteBindValues& params,
                 std::vector<TUInt32>& ids)
{
    ids.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, strSql, params));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(0u, ids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 InsertRows(TDatabasePtr& db, const std::string& strHead,
                   const std::vector<GSqliteBindValues>& rows)
{
    CHK_SQL_DB(db);
    // Each statement is prepared anew, so many rows a statement save most of
    // the cost; 500 rows keep well below SQLite's limit on parameters.
    const size_t kRowsPerStatement = 500;
    for (size_t first = 0; first < rows.size(); first += kRowsPerStatement)
    {
        const size_t last = std::min(rows.size(), first + kRowsPerStatement);
        std::string sql = strHead;
        GSqliteBindValues params;
        for (size_t row = first; row < last; ++row)
        {
            sql += row == first ? " (" : ", (";
            for (size_t value = 0; value < rows[row].size(); ++value)
                sql += value == 0 ? " ?" : ", ?";
            sql += " )";
            params.insert(params.end(), rows[row].begin(), rows[row].end());
        }
        CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql + " ;", params));
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql
