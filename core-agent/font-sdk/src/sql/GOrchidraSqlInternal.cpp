/*
 * Turns C++ values into the SQL text and bound parameters that the operations on libraries share,
 * and checks names and paths before use. The helpers keep no state of their own. The IN lists
 * become part of the statement text, while the JSON array is made to be bound as one parameter.
 * The bulk insert binds its values too and leaves the transaction to its caller.
 */
#include "GOrchidraSqlInternal.h"

#include <algorithm>

#include "GFileSystem.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

namespace OrchidraSql
{
bool HasParentComponent(const std::string& strPath)
{
    for (const std::string& component :
         GStringUtils::Split(strPath, GFileSystem::OSGetPathSeparator()))
    {
        // Whole components are compared, so a name such as "a..b" passes.
        if (component == "..")
            return true;
    }
    return false;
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

// Ids 3 and 7 give "[3,7]"; no ids give "[]", from which json_each yields no rows.
std::string IdJsonArray(const std::vector<TUInt32>& ids)
{
    std::string json = "[";
    for (TUInt32 id : ids)
    {
        if (json.size() > 1)
            json += ',';
        json += std::to_string(id);
    }
    return json + "]";
}

TUInt32 InsertRows(TDatabasePtr& db, const std::string& strHead,
                   const std::vector<GSqliteBindValues>& rows)
{
    CHK_SQL_DB(db);
    // Each statement is prepared anew, so many rows a statement save most of
    // the cost; 500 rows keep well below SQLite's limit on parameters.
    const size_t kRowsPerStatement = 500;
    // 1200 rows run as statements of 500, 500 and 200; no rows run none and succeed.
    for (size_t first = 0; first < rows.size(); first += kRowsPerStatement)
    {
        const size_t last = std::min(rows.size(), first + kRowsPerStatement);
        std::string sql = strHead;
        GSqliteBindValues params;
        for (size_t row = first; row < last; ++row)
        {
            // Two rows of two values extend the head by " ( ?, ? ), ( ?, ? )".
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
