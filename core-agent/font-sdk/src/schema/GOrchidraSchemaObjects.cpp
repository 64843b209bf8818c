/*
 * Reads the objects of a database into comparable tuples and creates indexes that the schema has
 * but the file lacks. Read takes each row of sqlite_master, skips SQLite's own objects, and gives
 * a table a body built from its columns and anything else a body of normalised statement text.
 * AddMissingIndexes works from the schema definitions instead and compares index names only. The
 * functions share no state beyond the log name, and a failing call ends Read or AddMissingIndexes
 * with its error code.
 */
#include "GOrchidraSchemaObjects.h"

#include <regex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"

namespace
{
const char* const kLogId = "Database";

// A null cell and a failed read both come back as an empty string, so a caller that has to tell
// null from empty must use GetRawValue itself.
std::string CellText(const GSqliteResultset& rs, unsigned int row, unsigned int column)
{
    char* raw = nullptr;
    if (rs.GetRawValue(row, column, raw) != CoreErrorCodes::kSuccess || raw == nullptr)
        return std::string();
    return std::string(raw);
}

// A table by its columns, in name order.
TUInt32 ReadTableSignature(GSqliteDatabase& database, const std::string& table, std::string& signature)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            database.ExecQuery(&rs, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1);",
                               {GSqliteBindValue(table)}));
    // The sorted set gives the name order: each entry starts with the column name, so the order in
    // which the columns were added drops out.
    std::set<std::string> columns;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string column;
        // The bound matches the six columns selected above. The separator keeps neighbouring cells
        // apart; without it "ab" and "c" would read the same as "a" and "bc".
        for (unsigned int col = 0; col < 6; ++col)
            column += CellText(rs, row, col) + "\x1f";
        columns.insert(column);
    }
    signature.clear();
    for (const std::string& column : columns)
        signature += column + "\x1e";
    return CoreErrorCodes::kSuccess;
}
}  // namespace

std::string GOrchidraSchemaObjects::NormaliseTriggerNumbers(const std::string& text)
{
    // The group keeps all but the digits: "fkc_Font_insert_17" becomes "fkc_Font_insert_#".
    static const std::regex sGuardName("(fkc_[A-Za-z0-9_]*_(insert|update|delete)_)[0-9]+");
    return std::regex_replace(text, sGuardName, "$1#");
}

std::string GOrchidraSchemaObjects::NormaliseSqlLayout(const std::string& text)
{
    std::string out;
    bool pendingBlank = false;
    for (const char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            // White space is only remembered here and written once a further character needs it,
            // so leading and trailing blanks vanish. "CREATE TABLE  t ( a INT , b )" becomes
            // "CREATE TABLE t(a INT,b)".
            pendingBlank = !out.empty();
            continue;
        }
        const bool tight = c == '(' || c == ')' || c == ',' || c == ';';
        if (pendingBlank && !tight && !out.empty() && out.back() != '(' && out.back() != ',')
            out += ' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

TUInt32 GOrchidraSchemaObjects::Read(GSqliteDatabase& database, std::multiset<TSchemaObject>& objects)
{
    objects.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            database.ExecQuery(&rs, "SELECT type, name, tbl_name, sql FROM main.sqlite_master;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        char* rawSql = nullptr;
        // Read as a raw pointer because the tests below must tell a null statement from an empty
        // one.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetRawValue(row, 3u, rawSql));
        const std::string type = CellText(rs, row, 0);
        const std::string name = CellText(rs, row, 1);
        // These tables appear once AUTOINCREMENT or ANALYZE is used, so their presence says
        // nothing about the schema itself.
        if (type == "table" && rawSql != nullptr &&
            (name == "sqlite_sequence" || name == "sqlite_stat1" || name == "sqlite_stat4"))
            continue;
        // SQLite makes these for UNIQUE and PRIMARY KEY constraints and stores no statement for
        // them.
        if (type == "index" && rawSql == nullptr && name.rfind("sqlite_autoindex_", 0) == 0)
            continue;
        std::string body;
        // A virtual table is stored as CREATE VIRTUAL TABLE, fails this prefix test and gets the
        // marker instead of a column signature.
        if (type == "table" && NormaliseSqlLayout(rawSql == nullptr ? "" : rawSql).rfind("CREATE TABLE", 0) != 0)
            body = "<not a plain table>";
        else if (type == "table")
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSignature(database, name, body));
        else
            body = rawSql == nullptr ? std::string("<null>") : NormaliseSqlLayout(NormaliseTriggerNumbers(rawSql));
        // Two guard triggers numbered 3 and 17 can become equal tuples here; the multiset keeps
        // both, so their count still takes part in a comparison.
        objects.emplace(type, NormaliseTriggerNumbers(name), CellText(rs, row, 2), body);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSchemaObjects::AddMissingIndexes(GSqliteDatabase& database)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            database.ExecQuery(&rs, "SELECT name FROM main.sqlite_master WHERE type = 'index' ;"));
    std::set<std::string> present;
    if (rs.GetRowCount() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetColumnAsTUTF8StringSet("name", present));
    const GOrchidraSchemaDef schema;
    // Indexes can belong to the schema itself or to a table, so both sources are gathered into one
    // list first.
    std::vector<boost::shared_ptr<GSqliteIndexDef> > indexes(schema.GetIndexDefs());
    for (const auto& table : schema.GetTableDefs())
        indexes.insert(indexes.end(), table.second->GetIndexDefs().begin(), table.second->GetIndexDefs().end());
    for (const boost::shared_ptr<GSqliteIndexDef>& index : indexes)
    {
        if (present.count(index->GetIndexName()) != 0)
            continue;
        // Another process starting on the same file may make it first.
        // SQLite stores the statement without the clause, so the stored text
        // is the schema's own.
        std::string sql = index->GetCreateIndexSql();
        // The search text is seven characters long, so at + 7 is the place right after it: "CREATE
        // UNIQUE INDEX i" becomes "CREATE UNIQUE INDEX IF NOT EXISTS i". Without the check, npos +
        // 7 would wrap round to 6 and put the clause directly behind the word CREATE.
        const std::string::size_type at = sql.find(" INDEX ");
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, at == std::string::npos, CoreErrorCodes::kInvalidParam);
        sql.insert(at + 7, "IF NOT EXISTS ");
        // No transaction is opened here. After a failure, indexes made earlier in the loop stay
        // unless the caller rolls back, and a later call finds them by name and goes on with the
        // rest.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, database.ExecNonQuery(sql));
    }
    return CoreErrorCodes::kSuccess;
}
