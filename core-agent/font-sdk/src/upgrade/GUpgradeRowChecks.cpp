// The CHECK constraints of large tables held to their rows by one query.

#include "GUpgradeRowChecks.h"

#include <strings.h>

#include <cctype>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteResultset.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
// Whether a quoted name or literal ('...', "...", `...`, [...]) or a
// comment (-- or /* */) opens at pos: SQLite reads no bracket inside one.
bool OpensQuoteOrComment(const std::string& sql, std::string::size_type pos)
{
    const char c = sql[pos];
    if (c == '\'' || c == '"' || c == '`' || c == '[')
        return true;
    // The bound on pos + 1 makes a lone '-' or '/' at the text's end an ordinary character; a
    // single minus or division sign, as in a-1, opens nothing either.
    return pos + 1 < sql.size() && ((c == '-' && sql[pos + 1] == '-') || (c == '/' && sql[pos + 1] == '*'));
}

// The index just past the quoted text or comment that opens at `at` (quotes
// doubled inside), the text's end for a line comment; npos when a quote or
// block comment is not closed.
std::string::size_type SkipQuoteOrComment(const std::string& sql, std::string::size_type at)
{
    // The first character alone tells the kinds apart, because the caller has already established
    // through OpensQuoteOrComment that something opens here.
    if (sql[at] == '-')
    {
        const std::string::size_type end = sql.find('\n', at);
        return end == std::string::npos ? sql.size() : end + 1;
    }
    if (sql[at] == '/')
    {
        const std::string::size_type end = sql.find("*/", at + 2);
        return end == std::string::npos ? end : end + 2;
    }
    const char close = sql[at] == '[' ? ']' : sql[at];
    for (std::string::size_type pos = at + 1;;)
    {
        pos = sql.find(close, pos);
        if (pos == std::string::npos)
            return pos;
        // A doubled quote stands for one quote inside the text: in 'it''s' the quote at 3 is
        // followed by another, the search resumes at 5, finds the quote at 6 and the result is 7.
        // Square brackets have no such doubling, so the first ] ends them.
        if (close != ']' && pos + 1 < sql.size() && sql[pos + 1] == close)
        {
            pos += 2;
            continue;
        }
        return pos + 1;
    }
}

// Moves pos past the quoted text or comment that opens there, if one does:
// true when it did, pos then npos for one left open.
bool SkipsQuoteOrComment(const std::string& sql, std::string::size_type& pos)
{
    if (!OpensQuoteOrComment(sql, pos))
        return false;
    pos = SkipQuoteOrComment(sql, pos);
    return true;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char holding
// a byte above 127 can have.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

}  // namespace

// Walks the text word by word and steps over quotes and comments, so a column named "check" or a
// remark about a check is not read as a constraint. On false, expressions may already hold some
// entries; the callers here then leave the whole matter to SQLite.
bool GUpgradeRowChecks::ReadCheckExpressions(const std::string& sql, std::vector<std::string>& expressions)
{
    expressions.clear();
    std::string::size_type pos = 0;
    while (pos < sql.size())
    {
        if (SkipsQuoteOrComment(sql, pos))
        {
            if (pos == std::string::npos)
                return false;
            continue;
        }
        if (!IsWordChar(sql[pos]))
        {
            ++pos;
            continue;
        }
        // The word is consumed whole before it is compared, so that neither "checked" nor
        // "is_check" matches on a part of itself.
        const std::string::size_type wordStart = pos;
        while (pos < sql.size() && IsWordChar(sql[pos]))
            ++pos;
        if (pos - wordStart != 5 || strncasecmp(sql.c_str() + wordStart, "CHECK", 5) != 0)
            continue;
        // Only blanks may stand between the keyword and its parenthesis; a comment there gives
        // false, which costs speed but not correctness.
        pos = sql.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string::npos || sql[pos] != '(')
            return false;
        const std::string::size_type open = pos;
        int depth = 0;
        do
        {
            if (pos >= sql.size())
                return false;
            // Parentheses inside a literal such as ')' must not change the depth. The continue
            // jumps to the loop's condition, which holds because the first pass has already
            // counted the opening parenthesis.
            if (SkipsQuoteOrComment(sql, pos))
            {
                if (pos == std::string::npos)
                    return false;
                continue;
            }
            depth += sql[pos] == '(' ? 1 : sql[pos] == ')' ? -1 : 0;
            ++pos;
        } while (depth > 0);
        // Here pos is one past the closing parenthesis. For "CHECK (a>0)" open is 6 and pos 11, so
        // three characters from 7 are taken: a>0.
        expressions.push_back(sql.substr(open + 1, pos - open - 2));
    }
    return true;
}

namespace
{

// Whether a row of the table fails one of the expressions: CHECK's rule,
// false fails and NULL passes, is WHERE NOT's.
TUInt32 AnyRowFailsChecks(GSqliteDatabase& db, const std::string& table, const std::vector<std::string>& checks,
                          bool& fails)
{
    // Needs at least one expression, since an empty list would leave WHERE without a condition;
    // both callers see to that. The checks a>0 and b<9 become NOT ( a>0 ) OR NOT ( b<9 ).
    std::string condition;
    for (const std::string& check : checks)
        condition += (condition.empty() ? "NOT ( " : " OR NOT ( ") + check + " )";
    std::string quoted;
    for (const char c : table)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT 1 FROM \"" + quoted + "\" WHERE " + condition + " LIMIT 1;"));
    fails = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

// CHECK constraints off on the connection while the scope lasts.
class GScopedChecksOff
{
public:
    explicit GScopedChecksOff(GSqliteDatabase& db) : m_db(db) {}
    ~GScopedChecksOff()
    {
        // Reached with m_on set when a step between Begin and End returned early. A destructor
        // can't return a code, so a failure to restore the setting is only logged.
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
        // Cleared before the statement runs, so the destructor does not try again after an End
        // whose failure the caller already has.
        m_on = false;
        return m_db.ExecNonQuery("PRAGMA ignore_check_constraints = OFF;");
    }

private:
    GSqliteDatabase& m_db;
    bool m_on = false;
};

// The tables of the file with their statement texts.
TUInt32 ReadTables(GSqliteDatabase& db, std::vector<std::string>& names, std::vector<std::string>& texts)
{
    GSqliteResultset rs;
    // The escape makes the underscore literal; unescaped it would match any character, and a table
    // named like sqliteXdata would be left out as well. Names and texts are filled in step, so one
    // index serves both.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND sql IS NOT NULL AND "
                              "name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"));
    names.clear();
    texts.clear();
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string name, sql;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, name));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 1u, sql));
        names.push_back(name);
        texts.push_back(sql);
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GUpgradeRowChecks::CopyRowsChecked(GSqliteDatabase& db, const std::string& table, const std::string& createSql,
                        const std::string& insertSql)
{
    // A trigger of the table would write elsewhere unchecked too.
    GSqliteResultset triggers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&triggers, "SELECT 1 FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1;",
                         {GSqliteBindValue(table)}));
    std::vector<std::string> checks;
    // Without checks there is nothing to save, and the query afterwards would have no condition.
    if (triggers.GetRowCount() > 0 || !GUpgradeRowChecks::ReadCheckExpressions(createSql, checks) || checks.empty())
        return db.ExecNonQuery(insertSql);
    {
        // Only CHECK is suspended: NOT NULL and UNIQUE still fail the insert itself. The inner
        // scope ends before the verdict query and before any second copy, which must run with
        // checks on.
        GScopedChecksOff unchecked(db);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, unchecked.Begin());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery(insertSql));
        // Called explicitly so that a failure to switch the checks back on reaches the caller.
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

// Splits at commas of depth 1 only: "CREATE TABLE t (a INT, CHECK (a IN (1,2))) STRICT" gives "a
// INT", "CHECK (a IN (1,2))" and "STRICT".
bool GUpgradeRowChecks::ReadTableDefinitions(const std::string& sql, std::vector<std::string>& items)
{
    items.clear();
    auto trimmed = [](const std::string& text) {
        const std::string::size_type first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return std::string();
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    };
    std::string::size_type pos = 0;
    std::string::size_type itemStart = std::string::npos;
    int depth = 0;
    while (pos < sql.size())
    {
        if (SkipsQuoteOrComment(sql, pos))
        {
            if (pos == std::string::npos)
                return false;
            continue;
        }
        const char c = sql[pos];
        // The depth is raised for every opening parenthesis as part of this test, but only the
        // outermost one starts an item.
        if (c == '(' && ++depth == 1)
            itemStart = pos + 1;
        else if ((c == ',' && depth == 1) || (c == ')' && depth == 1))
        {
            items.push_back(trimmed(sql.substr(itemStart, pos - itemStart)));
            itemStart = pos + 1;
            if (c == ')')
            {
                // Added even when nothing follows, as an empty string, so after success the last
                // item is the options and never a definition.
                items.push_back(trimmed(sql.substr(pos + 1)));
                return true;
            }
        }
        // The parenthesis that closes the outer level has returned above; what arrives here closes
        // an inner one, or has no opening partner and ends the reading.
        if (c == ')' && --depth < 0)
            return false;
        ++pos;
    }
    return false;
}

TUInt32 GUpgradeRowChecks::CheckIntegrity(GSqliteDatabase& db)
{
    std::vector<std::string> tables;
    std::vector<std::string> texts;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTables(db, tables, texts));
    std::vector<std::vector<std::string>> checks(tables.size());
    // One text that can't be read sends the whole file to SQLite's full check, before any setting
    // has been changed.
    for (size_t idx = 0; idx < tables.size(); ++idx)
        if (!GUpgradeRowChecks::ReadCheckExpressions(texts[idx], checks[idx]))
            return db.CheckIntegrity();
    {
        GScopedChecksOff unchecked(db);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, unchecked.Begin());
        // The file's structure is judged first, so the queries below scan tables only after that
        // check has passed.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.CheckIntegrity());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, unchecked.End());
    }
    for (size_t idx = 0; idx < tables.size(); ++idx)
    {
        if (checks[idx].empty())
            continue;
        bool fails = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AnyRowFailsChecks(db, tables[idx], checks[idx], fails));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fails, GSqliteDatabase::kDatabaseCorrupted);
    }
    return CoreErrorCodes::kSuccess;
}
