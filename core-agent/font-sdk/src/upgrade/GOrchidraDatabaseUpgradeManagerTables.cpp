// The table rebuild primitives the upgrade steps share.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <strings.h>

#include <cctype>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
const char* const kSqlColumnName = "sql";
const char* const kRenameSuffix = "_upgrade";

// Definitions give a single blank for "no triggers"; SQLite takes it, but
// the statement log need not show it.
TUInt32 ExecDefinitionText(GSqliteDatabase& db, const std::string& text)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return CoreErrorCodes::kSuccess;
    return db.ExecNonQuery(text);
}

// The index just past the quoted name or literal that opens at `at` ('...',
// "...", `...` with their doubled quotes, [...]); npos when it is not closed.
std::string::size_type SkipQuoted(const std::string& sql, std::string::size_type at)
{
    const char close = sql[at] == '[' ? ']' : sql[at];
    for (std::string::size_type pos = at + 1;;)
    {
        pos = sql.find(close, pos);
        if (pos == std::string::npos)
            return pos;
        if (close != ']' && pos + 1 < sql.size() && sql[pos + 1] == close)
        {
            pos += 2;
            continue;
        }
        return pos + 1;
    }
}

bool IsQuote(char c)
{
    return c == '\'' || c == '"' || c == '`' || c == '[';
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// The expressions of the CHECK constraints of a CREATE TABLE text, table
// and column ones alike; false when the text does not read as one (a quote
// or parenthesis left open, CHECK without its expression).
bool ReadCheckExpressions(const std::string& sql, std::vector<std::string>& expressions)
{
    expressions.clear();
    std::string::size_type pos = 0;
    while (pos < sql.size())
    {
        if (IsQuote(sql[pos]))
        {
            pos = SkipQuoted(sql, pos);
            if (pos == std::string::npos)
                return false;
            continue;
        }
        if (!IsWordChar(sql[pos]))
        {
            ++pos;
            continue;
        }
        const std::string::size_type wordStart = pos;
        while (pos < sql.size() && IsWordChar(sql[pos]))
            ++pos;
        if (pos - wordStart != 5 || strncasecmp(sql.c_str() + wordStart, "CHECK", 5) != 0)
            continue;
        pos = sql.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string::npos || sql[pos] != '(')
            return false;
        const std::string::size_type open = pos;
        int depth = 0;
        do
        {
            if (pos >= sql.size())
                return false;
            if (IsQuote(sql[pos]))
            {
                pos = SkipQuoted(sql, pos);
                if (pos == std::string::npos)
                    return false;
                continue;
            }
            depth += sql[pos] == '(' ? 1 : sql[pos] == ')' ? -1 : 0;
            ++pos;
        } while (depth > 0);
        expressions.push_back(sql.substr(open + 1, pos - open - 2));
    }
    return true;
}

// Whether a row of the table fails one of the expressions: CHECK's rule,
// false fails and NULL passes, is WHERE NOT's.
TUInt32 AnyRowFailsChecks(GSqliteDatabase& db, const std::string& table, const std::vector<std::string>& checks,
                          bool& fails)
{
    std::string condition;
    for (const std::string& check : checks)
        condition += (condition.empty() ? "NOT ( " : " OR NOT ( ") + check + " )";
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT 1 FROM " + table + " WHERE " + condition + " LIMIT 1;"));
    fails = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

// SQLite checks a row's CHECK constraints in INSERT with a fresh table per
// IN list, several times the cost of the copy itself for a large table; one
// query over the copied rows checks the same at the cost of a scan. The
// setting is a connection's; it ends with the scope.
class GScopedUncheckedInserts
{
public:
    explicit GScopedUncheckedInserts(GSqliteDatabase& db) : m_db(db) {}
    ~GScopedUncheckedInserts()
    {
        if (m_on)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, End());
    }
    TUInt32 Begin()
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db.ExecNonQuery("PRAGMA ignore_check_constraints = ON;"));
        m_on = true;
        return CoreErrorCodes::kSuccess;
    }
    TUInt32 End()
    {
        m_on = false;
        return m_db.ExecNonQuery("PRAGMA ignore_check_constraints = OFF;");
    }

private:
    GSqliteDatabase& m_db;
    bool m_on = false;
};

// Copies the rows; a row that fails a CHECK of the table fails the copy as
// SQLite's own check would, with its error.
TUInt32 CopyRowsChecked(GSqliteDatabase& db, const std::string& table, const std::string& createSql,
                        const std::string& insertSql)
{
    std::vector<std::string> checks;
    if (!ReadCheckExpressions(createSql, checks) || checks.empty())
        return db.ExecNonQuery(insertSql);
    {
        GScopedUncheckedInserts unchecked(db);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, unchecked.Begin());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery(insertSql));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, unchecked.End());
    }
    bool fails = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AnyRowFailsChecks(db, table, checks, fails));
    if (!fails)
        return CoreErrorCodes::kSuccess;
    // Copied again under SQLite's checks, for the failure they report.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery("DROP TABLE " + table + ";"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery(createSql));
    return db.ExecNonQuery(insertSql);
}
}  // namespace

TUInt32 GOrchidraDatabaseUpgradeManager::ReplaceTable(TDatabasePtr& db, const std::string& oldTableName,
                                                      const GSqliteTableDef& newTable,
                                                      const std::map<std::string, std::string>& newColumnDefaults)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));

    // The guard triggers on the old table itself; the blank after its name
    // keeps those of a table whose name it begins (FontFace, FontFaceSet) out.
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs,
                          std::string("SELECT ") + kSqlColumnName +
                              " FROM sqlite_master WHERE type = 'trigger' AND " + kSqlColumnName +
                              " LIKE ?1 AND name LIKE 'fkc_%';",
                          {GSqliteBindValue("% ON " + oldTableName + " %")}));
    std::vector<std::string> fkcTriggerSql;
    if (rs.GetRowCount() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetColumnAsTUTF8StringVector(kSqlColumnName, fkcTriggerSql));

    const std::string renamedTableName = oldTableName + kRenameSuffix;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery("ALTER TABLE " + oldTableName + " RENAME TO " + renamedTableName + "; "));
    const std::string createSql = newTable.GetCreateTableSql(false, false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(createSql));

    std::vector<std::string> columnNames;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, newTable.GetColumnNames(columnNames));
    std::string columnList;
    std::string valueList;
    auto append = [](std::string& list, const std::string& item) {
        if (!list.empty())
            list += ", ";
        list += item;
    };
    for (const std::string& column : columnNames)
    {
        if (newColumnDefaults.count(column) != 0)
            continue;
        append(columnList, column);
        append(valueList, column);
    }
    for (const auto& entry : newColumnDefaults)
    {
        append(columnList, entry.first);
        append(valueList, entry.second == kNULLColumnValueString ? std::string("NULL")
                                                                 : GSqliteDatabase::EscapeString(entry.second));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CopyRowsChecked(*db, newTable.GetName(), createSql,
                            "INSERT INTO " + newTable.GetName() + " ( " + columnList + " ) SELECT " + valueList +
                                " FROM " + renamedTableName + "; "));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery("DROP TABLE " + renamedTableName + "; "));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateIndexSql()));
    for (size_t idx = 0; idx < fkcTriggerSql.size(); ++idx)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(fkcTriggerSql[idx]));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::AddTable(TDatabasePtr& db, const GSqliteTableDef& newTable)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(newTable.GetCreateTableSql(false, false)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetFKCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateIndexSql()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::DropAllTriggersByPartialSqlMatch(TDatabasePtr& db,
                                                                          const std::string& pattern)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE ?1;",
                          {GSqliteBindValue(pattern)}));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    for (unsigned int idx = 0; idx < rs.GetRowCount(); ++idx)
    {
        std::string triggerName;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(idx, 0u, triggerName));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TRIGGER \"%w\";", triggerName.c_str())));
    }
    return CoreErrorCodes::kSuccess;
}
