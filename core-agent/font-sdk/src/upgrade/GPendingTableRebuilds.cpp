// The chain's table rebuilds with their row copies put off.

#include "GPendingTableRebuilds.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <list>
#include <regex>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteResultset.h"
#include "GSqliteStatementGate.h"
#include "GUpgradeInternal.h"
#include "GUpgradeRowChecks.h"

using GUpgradeInternal::kLogId;

namespace
{
// A table T whose copy waits keeps its rows as T_upgrade_rows, while an empty table stands under
// the name T. Copy drops the holding table once the rows are in place.
const char* const kHoldingSuffix = "_upgrade_rows";

// The pragmas that read rows: the file's checks.
const char* const kRowReadingPragmas[] = {"integrity_check", "quick_check", "foreign_key_check", "cell_size_check"};

// The statements of a rebuild or copy, which know what they touch, pass
// the gate unasked while the scope lasts.
class GScopedOwnStatements
{
public:
    // A count and not a flag, so that scopes can nest: BeforeStatement lets statements through
    // while the count is above zero, and the gate asks again only when the outermost scope has
    // ended.
    explicit GScopedOwnStatements(int& depth) : m_depth(depth) { ++m_depth; }
    ~GScopedOwnStatements() { --m_depth; }

private:
    int& m_depth;
};

bool IsSchemaTable(const char* table)
{
    return strncasecmp(table, "sqlite_", 7) == 0;
}

// An index text as the file stores it and as a definition gives it.
std::string NormalisedSql(const std::string& sql)
{
    // Only blanks at both ends and closing semicolons go. Blanks inside the text stay, so two
    // texts that differ there count as different; CheckLater then makes a check or a copy more
    // than needed.
    std::string text = sql;
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The one-column table in which StoredValue converts a value. It is dropped at the end of the
// call, since the next call creates it under the same name.
const char* const kValueTable = "upgrade_stored_value";
const char* const kFoldPrefix = "upgrade_fold_";

// A trigger's event, and the one form of trigger an update or an insert
// may pass: the guard that refuses a row whose key has no row in its
// parent table.
const std::regex kTriggerEvent(
    R"(^\s*CREATE\s+(?:TEMP\s+|TEMPORARY\s+)?TRIGGER\s+(?:IF\s+NOT\s+EXISTS\s+)?\S+\s+(?:BEFORE\s+|AFTER\s+|INSTEAD\s+OF\s+)?(DELETE|INSERT|UPDATE)\b)",
    std::regex::icase);
// The groups, which ReadGuards picks apart: 1 the trigger, 2 its event, 3 the table it guards, 4
// the column selected from the parent, 5 the parent, 6 the parent column compared, 7 the guarded
// table's key. Names are plain words: a guard with quoted names or a further statement does not
// match and is treated as an unknown trigger.
const std::regex kGuard(
    R"(^\s*CREATE\s+TRIGGER\s+(\w+)\s+BEFORE\s+(INSERT|UPDATE)\s+ON\s+(\w+)\s+FOR\s+EACH\s+ROW\s+BEGIN\s+SELECT\s+RAISE\s*\(\s*ABORT\s*,\s*'[^']*'\s*\)\s*WHERE\s*\(\s*SELECT\s+(\w+)\s+FROM\s+(\w+)\s+WHERE\s+(\w+)\s*=\s*NEW\.(\w+)\s*\)\s*IS\s+NULL\s*;\s*END\s*;?\s*$)",
    std::regex::icase);

// While it lasts, the gate lets a statement read the holding table as it is.
class GScopedHoldingRead
{
public:
    // Keeps the position of its own entry. Two scopes may read the same holding table, and each
    // then removes one entry, so the other's stays. An empty name may be entered too; it matches
    // no table.
    GScopedHoldingRead(std::multiset<std::string>& reads, const std::string& holding)
        : m_reads(reads), m_read(reads.insert(holding))
    {
    }
    ~GScopedHoldingRead() { m_reads.erase(m_read); }

private:
    std::multiset<std::string>& m_reads;
    std::multiset<std::string>::iterator m_read;
};

// A definition's words in upper case with a blank each side, its quoted
// names and texts blanked out, for finding keywords.
std::string UpperWordsOutsideQuotes(const std::string& item)
{
    // For example, "Name" varchar(20) NOT NULL gives _ VARCHAR 20 NOT NULL with one blank at each
    // end. Searching for a keyword with its blanks then finds whole words only, also at either end
    // of the definition.
    std::string words = " ";
    for (size_t pos = 0; pos < item.size(); ++pos)
    {
        const char c = item[pos];
        if (c == '\'' || c == '"' || c == '`' || c == '[')
        {
            const char close = c == '[' ? ']' : c;
            size_t end = item.find(close, pos + 1);
            pos = end == std::string::npos ? item.size() : end;
            words += " _ ";
            continue;
        }
        words += std::isalnum(static_cast<unsigned char>(c)) || c == '_'
                     ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : ' ';
    }
    std::string collapsed;
    for (const char c : words + " ")
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
            collapsed += c;
    return collapsed;
}

bool IsTableConstraint(const std::string& item)
{
    // Looks at the start alone, where a table constraint has its keyword. A CHECK later on belongs
    // to a column, and a column whose quoted name is a keyword starts with _ here.
    const std::string words = UpperWordsOutsideQuotes(item);
    for (const char* word : {" CONSTRAINT ", " PRIMARY ", " UNIQUE ", " CHECK ", " FOREIGN "})
        if (words.compare(0, strlen(word), word) == 0)
            return true;
    return false;
}

std::string ColumnName(const std::string& item)
{
    std::string name = item.substr(0, item.find_first_of(" \t\r\n"));
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '`' || name[0] == '['))
        name = name.substr(1, name.size() - 2);
    return name;
}

// The declared type: the words after the name up to the first constraint.
std::string ColumnType(const std::string& item)
{
    // The words are joined without blanks, which is enough for AffinityOf: price DOUBLE PRECISION
    // NOT NULL gives DOUBLEPRECISION, and size VARCHAR(20) gives VARCHAR20. A column without a
    // type gives an empty text.
    const std::string words = UpperWordsOutsideQuotes(item);
    std::string type;
    size_t pos = words.find(' ', 1);
    while (pos != std::string::npos && pos + 1 < words.size())
    {
        const size_t end = words.find(' ', pos + 1);
        const std::string word = words.substr(pos + 1, end - pos - 1);
        for (const char* keyword : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                                    "REFERENCES", "GENERATED", "AS"})
            if (word == keyword)
                return type;
        type += word;
        pos = end;
    }
    return type;
}

// SQLite's affinity of a declared type.
std::string AffinityOf(const std::string& declaredType)
{
    // The order of the tests decides where several match: FLOATING POINT contains INT and is
    // INTEGER, though it also contains FLOA. A type that matches nothing, such as DECIMAL(10,2) or
    // BOOLEAN, is NUMERIC.
    std::string type;
    for (const char c : declaredType)
        type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type.find("INT") != std::string::npos)
        return "INTEGER";
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return "TEXT";
    if (type.empty() || type.find("BLOB") != std::string::npos)
        return "BLOB";
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos)
        return "REAL";
    return "NUMERIC";
}

TUInt32 ReadTexts(GSqliteDatabase& db, const std::string& sql, const std::string& table,
                  std::vector<std::vector<std::string>>& rows)
{
    // Binds table as ?1 in whatever statement it is given, so one with no use for it has to
    // mention it anyway; that is why StoredValue and FoldSelect add "?1 IS NOT NULL". Values come
    // as text, so an index's partial flag is compared with "0".
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecQuery(&rs, sql, {GSqliteBindValue(table)}));
    rows.clear();
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::vector<std::string> values(rs.GetColumnCount());
        for (unsigned int column = 0; column < values.size(); ++column)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, column, values[column]));
        rows.push_back(values);
    }
    return CoreErrorCodes::kSuccess;
}

// Whether the SQL text names the table, as a word of its own in any case.
bool NamesTable(const std::string& sql, const std::string& table)
{
    // Whole words only, so FontSetID does not name FontSet. Words inside quotes and literals count
    // too: a false hit merely has the parent read through the gate.
    const auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = 0; (at = sql.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_", at)) !=
                        std::string::npos;)
    {
        size_t end = at;
        while (end < sql.size() && isNamePart(sql[end]))
            ++end;
        if (strcasecmp(sql.substr(at, end - at).c_str(), table.c_str()) == 0)
            return true;
        at = end;
    }
    return false;
}

// A guard's verdict on one row, whose key is the SQL value key: true when
// its parent rows hold no row of that key, as the trigger finds it.
std::string GuardRefuses(const std::vector<std::string>& guard, const std::string& parentRows, const std::string& key)
{
    // A NULL key equals nothing, so the inner SELECT finds no row and the guard refuses, as the
    // trigger would. guard[2] can stand in both places because ReadGuards accepts only guards that
    // select the column they compare.
    return "( SELECT " + guard[2] + " FROM " + parentRows + " WHERE " + guard[2] + " = " + key + " ) IS NULL";
}

std::string UpdateSql(const GPendingTableRebuilds::SUpdate& update)
{
    return "UPDATE " + update.table + " SET " + update.column + " = " + update.value +
           (update.where.empty() ? std::string() : " WHERE " + update.where) + ";";
}

// The insert's text over rows, which stand for its source.
std::string InsertSql(const GPendingTableRebuilds::SInsert& insert, const std::string& rows)
{
    std::string columns, values;
    for (const GPendingTableRebuilds::SColumnValue& column : insert.values)
    {
        columns += (columns.empty() ? "" : ", ") + column.column;
        values += (values.empty() ? "" : ", ") + column.value;
    }
    return "INSERT INTO " + insert.table + " ( " + columns + " ) SELECT " + values + " FROM " + rows + ";";
}

// The failure of a statement a guard refuses, as its trigger fails it.
TUInt32 RefusedByGuard(const char* event, const std::string& table, const std::vector<std::string>& guard)
{
    GLogger::GetSharedInstance().LogError(kLogId, "%s ON TABLE \"%s\" VIOLATES FOREIGN KEY CONSTRAINT \"%s\"", event,
                                          table.c_str(), guard[3].c_str());
    return GSqliteDatabase::kConstraintViolation;
}

// The name is compared with its case, as sqlite_master stores it. Anything but one row, a missing
// table included, is kNotFound, and sql is set only on success.
TUInt32 ReadTableSql(GSqliteDatabase& db, const std::string& table, std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(db, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1;", table, rows));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, rows.size() == 1, CoreErrorCodes::kNotFound);
    sql = rows[0][0];
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GPendingTableRebuilds::~GPendingTableRebuilds()
{
    End();
}

// Puts BeforeStatement at the gate of this database; it keeps statements that know nothing of
// waiting rows from finding an empty table. The callback holds this object's address, so the gate
// must be cleared before the object goes, which the destructor does through End.
void GPendingTableRebuilds::Begin(const boost::shared_ptr<GSqliteDatabase>& db)
{
    End();
    m_db = db;
    GSqliteStatementGate::Set(m_db.get(), [this](sqlite3_stmt* statement) { return BeforeStatement(statement); });
}

// Stops the gate and forgets what waits without copying it: CopyAll has to come first where the
// tables are to have their rows. The gate is cleared while m_db still holds the database, since
// Clear is given its pointer. m_folds runs on, so this object does not use a fold name twice.
void GPendingTableRebuilds::End()
{
    if (m_db)
        GSqliteStatementGate::Clear(m_db.get());
    m_db.reset();
    m_pending.clear();
    m_passedGuards.clear();
}

// Names compare in any case, as SQLite's do. The iterator lives only until m_pending changes, and
// a statement that passes the gate may copy a table and erase its entry, so the table is looked up
// again after one.
std::vector<GPendingTableRebuilds::SPending>::iterator GPendingTableRebuilds::FindWaiting(const std::string& table)
{
    return std::find_if(m_pending.begin(), m_pending.end(), [&](const SPending& pending)
                        { return strcasecmp(pending.table.c_str(), table.c_str()) == 0; });
}

// Runs a table's rebuild on an empty table and keeps its rows aside, so that a chain of rebuilds
// can move them once. What is kept up to date is values, which gives each column of the newest
// table as an expression over the holding table. With the gate off, or for a table whose rows
// cannot wait, rebuildNow does the whole work.
TUInt32 GPendingTableRebuilds::Rebuild(const SRebuild& rebuild, const std::function<TUInt32()>& rebuildNow)
{
    if (!IsOn())
        return rebuildNow();
    GScopedOwnStatements own(m_trusted);
    ForgetPassedGuards(rebuild.oldTable);
    ForgetPassedGuards(rebuild.newTable);
    auto waiting = FindWaiting(rebuild.oldTable);
    if (waiting != m_pending.end())
    {
        bool skips = false;
        // The next rebuild replaces the table in between, together with what it demands of the
        // rows. CheckLater finds that nothing is lost, or notes the demands as checks for the
        // copy, or leaves skips false, and the rows then go through the table now.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckLater(*waiting, rebuild, skips));
        if (!skips)
        {
            GLogger::GetSharedInstance().LogDebug(kLogId, "the rows of %s are copied before its next rebuild",
                                                  rebuild.oldTable.c_str());
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CopyTables({rebuild.oldTable}));
            // CopyTables has erased the entry, so the table counts as not waiting and its rows are
            // set aside afresh below.
            waiting = m_pending.end();
        }
    }
    if (waiting == m_pending.end())
    {
        // Only a table whose key is its rowid can wait, for then the copy carries the row ids
        // along as a column. A failed test counts as a no and leaves the work to the plain
        // rebuild.
        bool hasAlias = false;
        if (HasRowidAlias(rebuild.oldTable, hasAlias) != CoreErrorCodes::kSuccess || !hasAlias)
            return rebuildNow();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetRowsAside(rebuild.oldTable));
        waiting = m_pending.end() - 1;
    }
    // The table under the old name is empty here, so a row copy in the rebuild moves nothing and
    // only the definitions change.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rebuildNow());

    // Taken out as a copy and put back at the end under its new name. Thus m_pending, and with it
    // the order in which CopyTables works, follows the latest rebuild of each table.
    SPending pending = *waiting;
    m_pending.erase(waiting);
    std::map<std::string, std::string> values;
    for (const SColumnValue& column : rebuild.values)
    {
        // byName keeps what the column had before, which need not be a held column: if an earlier
        // step gave b the value 0, a later rebuild that takes b by name carries the 0 on. A step's
        // new value is first converted, so '5' for an INTEGER column is kept as 5.
        if (!column.byName)
        {
            // Stored as the new column stores it, as a later table reads it.
            std::string value = column.value;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, StoredValue(rebuild.newTable, column.column, value));
            values[column.column] = value;
            continue;
        }
        const auto held = pending.values.find(column.column);
        // The rebuild itself read the column, so the earlier table has it.
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, held != pending.values.end(), CoreErrorCodes::kFatalError);
        values[column.column] = held->second;
    }
    pending.table = rebuild.newTable;
    pending.values.swap(values);
    // Tells CheckLater that another table definition now lies between the rows and the next
    // rebuild; at 0 the table is still the one the rows came from.
    ++pending.rebuilds;
    m_pending.push_back(pending);

    bool hasAlias = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HasRowidAlias(rebuild.newTable, hasAlias));
    if (!hasAlias)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CopyTables({rebuild.newTable}));
    return CoreErrorCodes::kSuccess;
}

// Tries two ways that spare a copy, then the plain statement. FoldUpdate takes a table whose own
// rows wait; UpdatePastGuards takes a full table whose guards read a waiting parent. If neither
// applies, the statement goes through the gate. Another database than the one begun gets the plain
// statement.
TUInt32 GPendingTableRebuilds::Update(GSqliteDatabase& db, const SUpdate& update)
{
    bool folded = false;
    if (IsOn() && m_db.get() == &db)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FoldUpdate(update, folded));
    if (!folded && IsOn() && m_db.get() == &db)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpdatePastGuards(update, folded));
    if (folded)
        return CoreErrorCodes::kSuccess;
    return db.ExecNonQuery(UpdateSql(update), update.binds);
}

// Asks the guards about the rows before the update runs, in place of the triggers. rows is either
// the table's name or a SELECT over held rows with that name as alias, so the same key text fits
// both. With an empty holding no pass is looked up or remembered.
TUInt32 GPendingTableRebuilds::CheckUpdateGuards(const SUpdate& update, const std::string& rows,
                                                 const std::vector<std::vector<std::string>>& guards,
                                                 const std::string& holding,
                                                 const std::map<std::string, std::string>& typed)
{
    std::vector<std::vector<std::string>> asked;
    std::vector<SPassedGuard> passing;
    std::vector<std::string> parents, keys;
    // A list, since its scopes must not be copied or moved: each erases its entry when it ends.
    // They last until the function returns, so the query below may read the parents' holding
    // tables without a copy.
    std::list<GScopedHoldingRead> parentReads;
    for (const std::vector<std::string>& guard : guards)
    {
        // A parent the value or the selection reads by name is read through
        // the gate, as they read it.
        const bool namesParent = NamesTable(update.value + " " + update.where, guard[1]);
        std::string parentRows, parentHolding;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GuardParentRows(guard[1], guard[2], !namesParent, parentRows, parentHolding));
        const auto key = std::find_if(typed.begin(), typed.end(), [&](const auto& column)
                                      { return strcasecmp(column.first.c_str(), guard[0].c_str()) == 0; });
        if (!holding.empty() && key != typed.end())
        {
            // The guard's answer rests on the held rows, the key's expression and the parent's
            // rows. Once an update without a condition has passed, a second one over the same held
            // rows need not ask again. A parent copied in between has another parentRows text, so
            // its guard is asked anew.
            const SPassedGuard candidate = {holding, key->second, guard[1], guard[2], parentRows, parentHolding};
            const bool passed = std::any_of(m_passedGuards.begin(), m_passedGuards.end(),
                                            [&](const SPassedGuard& known)
                                            {
                                                return known.holding == candidate.holding && known.key == candidate.key &&
                                                       known.parent == candidate.parent &&
                                                       known.parentColumn == candidate.parentColumn &&
                                                       known.parentRows == candidate.parentRows;
                                            });
            if (passed)
                continue;
            passing.push_back(candidate);
        }
        parentReads.emplace_back(m_heldReads, parentHolding);
        asked.push_back(guard);
        parents.push_back(parentRows);
        // The key is qualified by the table's name, since inside the guard's SELECT a bare name
        // could mean a column of the parent.
        keys.push_back("\"" + update.table + "\"." + guard[0]);
    }
    const std::string selected = update.where.empty() ? std::string("1") : "( " + update.where + " )";
    int refusing = -1;
    // The value is read too, so that every bound value has its place.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            FindRefusingGuard(rows, selected, update.value, update.binds, asked, parents, keys, refusing));
    if (refusing >= 0)
        return RefusedByGuard("UPDATE", update.table, asked[refusing]);
    // Every held row was asked only where the update selects them all, and
    // only rows still held are known by their holding's name.
    const bool held = std::any_of(m_pending.begin(), m_pending.end(),
                                  [&](const SPending& pending) { return pending.holding == holding; });
    if (update.where.empty() && held)
        m_passedGuards.insert(m_passedGuards.end(), passing.begin(), passing.end());
    return CoreErrorCodes::kSuccess;
}

// A pass is void once a table it rests on changes: the holding table, the parent by name, or the
// parent's own holding table. Dropping too many only means asking again.
void GPendingTableRebuilds::ForgetPassedGuards(const std::string& table)
{
    const auto readsTable = [&](const SPassedGuard& known)
    {
        return strcasecmp(known.holding.c_str(), table.c_str()) == 0 ||
               strcasecmp(known.parent.c_str(), table.c_str()) == 0 ||
               strcasecmp(known.parentHolding.c_str(), table.c_str()) == 0;
    };
    m_passedGuards.erase(std::remove_if(m_passedGuards.begin(), m_passedGuards.end(), readsTable),
                         m_passedGuards.end());
}

// Runs one query for all the guards. For two of them it reads SELECT ( value ), ( r1 ), ( r2 )
// FROM rows WHERE selected AND ( r1 OR r2 ) LIMIT 1, where r1 and r2 are the refusals. No row
// means that none refuses, and refusing stays -1. The three lists must match entry by entry.
TUInt32 GPendingTableRebuilds::FindRefusingGuard(const std::string& rows, const std::string& selected,
                                                 const std::string& value, const GSqliteBindValues& binds,
                                                 const std::vector<std::vector<std::string>>& guards,
                                                 const std::vector<std::string>& parents,
                                                 const std::vector<std::string>& keys, int& refusing)
{
    refusing = -1;
    if (guards.empty())
        return CoreErrorCodes::kSuccess;
    std::string verdicts, anyRefuses;
    for (size_t guard = 0; guard < guards.size(); ++guard)
    {
        const std::string refuses = "( " + GuardRefuses(guards[guard], parents[guard], keys[guard]) + " )";
        verdicts += ", " + refuses;
        anyRefuses += (anyRefuses.empty() ? "" : " OR ") + refuses;
    }
    GSqliteResultset refused;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecQuery(&refused,
                            "SELECT ( " + value + " )" + verdicts + " FROM " + rows + " WHERE " + selected + " AND ( " +
                                anyRefuses + " ) LIMIT 1;",
                            binds));
    if (refused.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    // The row found is refused by some guard; the first in the list whose verdict is not 0 is
    // reported. Column 0 is the value, so guard n has column n + 1: verdicts 0 and 1 give refusing
    // = 1.
    refusing = 0;
    for (size_t guard = 0; guard < guards.size(); ++guard)
    {
        TUInt32 verdict = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                refused.GetValue(0, static_cast<unsigned int>(guard + 1), verdict));
        if (verdict != 0)
        {
            refusing = static_cast<int>(guard);
            break;
        }
    }
    return CoreErrorCodes::kSuccess;
}

// Updates a table that has its rows while a parent of it waits. Its guards would read that parent
// and so have the gate copy it; here they are asked beforehand, where possible over the held rows,
// and then put aside for the statement. updated = false is no failure: it sends Update on to the
// plain statement.
TUInt32 GPendingTableRebuilds::UpdatePastGuards(const SUpdate& update, bool& updated)
{
    updated = false;
    if (FindWaiting(update.table) != m_pending.end())
        return CoreErrorCodes::kSuccess;
    std::vector<std::vector<std::string>> guards;
    bool guardsOnly = false;
    {
        GScopedOwnStatements own(m_trusted);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadGuards(update.table, "UPDATE", guards, guardsOnly));
    }
    // Worth it only where a guard would copy a waiting parent; a guard of
    // the updated key, or of a key into the table itself, reads new values.
    bool readsWaiting = false;
    for (const std::vector<std::string>& guard : guards)
    {
        // RunPastGuards drops triggers in main only, so a temporary one rules this way out.
        if (guard[5] != "main" || strcasecmp(guard[0].c_str(), update.column.c_str()) == 0 ||
            strcasecmp(guard[1].c_str(), update.table.c_str()) == 0)
            return CoreErrorCodes::kSuccess;
        readsWaiting = readsWaiting || FindWaiting(guard[1]) != m_pending.end();
    }
    if (!guardsOnly || !readsWaiting)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckUpdateGuards(update, update.table, guards));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RunPastGuards(guards, UpdateSql(update), update.binds));
    updated = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPendingTableRebuilds::RunPastGuards(const std::vector<std::vector<std::string>>& guards,
                                             const std::string& sql, const GSqliteBindValues& binds)
{
    // The rows have passed every guard: set aside, they fire for none, and
    // the table's other checks run as the statement runs.
    {
        GScopedOwnStatements own(m_trusted);
        for (const std::vector<std::string>& guard : guards)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    m_db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TRIGGER main.\"%w\";", guard[3].c_str())));
    }
    // Runs outside the scopes on either side, so the gate still sees which waiting tables the
    // statement itself reads. Its error is held back until the triggers are made again from their
    // own text, so a refused statement does not leave the table without them.
    const TUInt32 err = m_db->ExecNonQuery(sql, binds);
    {
        GScopedOwnStatements own(m_trusted);
        for (const std::vector<std::string>& guard : guards)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db->ExecNonQuery(guard[4]));
    }
    return err;
}

// Leaves the held rows as they are and changes only what the copy will read for one column. The
// new values go into a temporary table keyed by the held row's id, and values names a look-up
// there: after UPDATE T SET c = c + 1 the copy takes c from upgrade_fold_1. folded = false hands
// the update back to Update.
TUInt32 GPendingTableRebuilds::FoldUpdate(const SUpdate& update, bool& folded)
{
    folded = false;
    if (FindWaiting(update.table) == m_pending.end())
        return CoreErrorCodes::kSuccess;
    std::vector<std::vector<std::string>> guards, columns;
    bool guardsOnly = false;
    std::string heldSelect;
    std::map<std::string, std::string> typedValues;
    {
        GScopedOwnStatements own(m_trusted);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadGuards(update.table, "UPDATE", guards, guardsOnly));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ReadTexts(*m_db, "SELECT name, type FROM pragma_table_info(?1);", update.table, columns));
        if (guardsOnly)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    FoldSelect(*FindWaiting(update.table), heldSelect, &typedValues));
    }
    const auto column = std::find_if(columns.begin(), columns.end(),
                                     [&](const std::vector<std::string>& row)
                                     { return strcasecmp(row[0].c_str(), update.column.c_str()) == 0; });
    if (!guardsOnly || column == columns.end() || heldSelect.empty())
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "the update of %s.%s runs on the copy: %s", update.table.c_str(),
                                              update.column.c_str(),
                                              !guardsOnly               ? "a trigger"
                                              : column == columns.end() ? "no such column"
                                                                        : "its held values differ");
        return CoreErrorCodes::kSuccess;
    }
    // A guard of the updated key, or of a key into the table itself, would
    // read the new values.
    for (const std::vector<std::string>& guard : guards)
        if (strcasecmp(guard[0].c_str(), update.column.c_str()) == 0 ||
            strcasecmp(guard[1].c_str(), update.table.c_str()) == 0)
            return CoreErrorCodes::kSuccess;

    const std::string selected = update.where.empty() ? std::string("1") : "( " + update.where + " )";
    // The alias is the table's own name, so a value or condition written as T.c still finds its
    // column.
    const std::string rows = "( " + heldSelect + " ) AS \"" + update.table + "\"";
    // Kept as a copy of the text: the checks below may erase entries of m_pending, and this name
    // then tells whether the table still waits with the same rows.
    const std::string holding = FindWaiting(update.table)->holding;
    {
        GScopedHoldingRead read(m_heldReads, holding);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckUpdateGuards(update, rows, guards, holding, typedValues));
    }

    // The guards' reads may have copied their parents: the table is found
    // again.
    auto waiting = FindWaiting(update.table);
    if (waiting == m_pending.end() || waiting->holding != holding)
        return CoreErrorCodes::kSuccess;
    // Every row taking another column's value needs no rows of its own where
    // that value is a held column stored as it is, of the column's affinity:
    // the copy reads the held column for both.
    const auto other = update.where.empty() && update.binds.empty()
                           ? std::find_if(typedValues.begin(), typedValues.end(),
                                          [&](const std::pair<const std::string, std::string>& typed)
                                          { return strcasecmp(typed.first.c_str(), update.value.c_str()) == 0; })
                           : typedValues.end();
    // For UPDATE T SET a = b, where b is read from a held column of a's affinity, a is pointed at
    // that column and no fold table is made.
    if (other != typedValues.end())
    {
        std::map<std::string, std::string> heldAffinities;
        std::vector<std::vector<std::string>> tableColumns;
        {
            GScopedOwnStatements own(m_trusted);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadHeldLayout(*waiting, heldAffinities, tableColumns));
        }
        // A typed value is a bare column name only where FoldSelect took the held value as it was.
        // A CAST or a look-up is not a name in the holding table and goes on to a fold table.
        const auto held = heldAffinities.find(other->second);
        if (held != heldAffinities.end() && held->second == AffinityOf((*column)[1]))
        {
            waiting->values[(*column)[0]] = other->second;
            folded = true;
            return CoreErrorCodes::kSuccess;
        }
    }
    const std::string fold = kFoldPrefix + std::to_string(++m_folds);
    {
        GScopedOwnStatements own(m_trusted);
        // Typed as the column, the value is converted as the column would.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                m_db->ExecNonQuery(GSqliteDatabase::FormatSql(
                    "CREATE TEMP TABLE \"%w\" ( upgrade_rowid INTEGER PRIMARY KEY, upgrade_value %s );", fold.c_str(),
                    (*column)[1].c_str())));
    }
    waiting->folds.push_back(fold);
    {
        // Other tables the value reads are copied first, by the gate.
        GScopedHoldingRead read(m_heldReads, holding);
        // Each held row gets an entry, also one the condition leaves out, which keeps its present
        // value through ELSE. That value may itself come from an older fold table, so a second
        // update of the column builds on the first.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                m_db->ExecNonQuery("INSERT INTO temp.\"" + fold + "\" ( upgrade_rowid, upgrade_value ) SELECT \"" +
                                       update.table + "\".upgrade_rowid, CASE WHEN " + selected + " THEN ( " +
                                       update.value + " ) ELSE \"" + update.table + "\".\"" + (*column)[0] +
                                       "\" END FROM " + rows + ";",
                                   update.binds));
    }
    waiting = FindWaiting(update.table);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, waiting != m_pending.end() && waiting->holding == holding,
             CoreErrorCodes::kFatalError);
    // Evaluated for each row of the holding table at the copy; upgrade_rowid is the fold table's
    // primary key, so it finds at most one value.
    const std::string value =
        "( SELECT upgrade_value FROM temp.\"" + fold + "\" WHERE upgrade_rowid = main.\"" + holding + "\".rowid )";
    waiting->values[(*column)[0]] = value;
    // Under the expression's text FoldSelect finds that it already has the column's affinity and
    // needs no CAST.
    waiting->foldAffinities[value] = AffinityOf((*column)[1]);
    folded = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPendingTableRebuilds::Insert(GSqliteDatabase& db, const SInsert& insert)
{
    bool inserted = false;
    if (IsOn() && m_db.get() == &db)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InsertPastGuards(insert, inserted));
    if (inserted)
        return CoreErrorCodes::kSuccess;
    return db.ExecNonQuery(InsertSql(insert, insert.source));
}

// Fills a table from a waiting source without copying the source. It first looks for a reason
// against that, and only when there is none asks the guards about all the rows at once and runs
// the insert with the guards set aside. inserted = false leaves the work to the plain statement in
// Insert.
TUInt32 GPendingTableRebuilds::InsertPastGuards(const SInsert& insert, bool& inserted)
{
    inserted = false;
    const auto source = FindWaiting(insert.source);
    // Rows put into a waiting table would meet its held rows at the copy.
    if (source == m_pending.end() || FindWaiting(insert.table) != m_pending.end())
        return CoreErrorCodes::kSuccess;
    std::vector<std::vector<std::string>> guards, columns, sourceColumns;
    bool guardsOnly = false;
    std::string heldSelect, tableSql;
    std::map<std::string, std::string> heldAffinities;
    {
        GScopedOwnStatements own(m_trusted);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadGuards(insert.table, "INSERT", guards, guardsOnly));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ReadTexts(*m_db, "SELECT name, type FROM pragma_table_info(?1);", insert.table, columns));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HeldRowsSelect(*source, heldSelect));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadHeldLayout(*source, heldAffinities, sourceColumns));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, insert.table, tableSql));
    }
    const auto named = [](const std::vector<std::vector<std::string>>& rows, const std::string& name)
    {
        return std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& row)
                            { return strcasecmp(row[0].c_str(), name.c_str()) == 0; });
    };
    const char* reason = nullptr;
    if (!guardsOnly)
        reason = "a trigger";
    else if (heldSelect.empty())
        reason = "its held values differ";
    // An id counter's row would make the gate copy every waiting table.
    else if (UpperWordsOutsideQuotes(tableSql).find(" AUTOINCREMENT ") != std::string::npos)
        reason = "its id counter";
    // Each guard's key, a held column of the source that the table stores
    // as it is, and its parent's rows; no parent is copied by the checks,
    // which read the source's held rows.
    std::vector<std::string> keys, parents, parentHoldings;
    for (const std::vector<std::string>& guard : guards)
    {
        if (reason != nullptr)
            break;
        const auto value = std::find_if(insert.values.begin(), insert.values.end(), [&](const SColumnValue& column)
                                        { return strcasecmp(column.column.c_str(), guard[0].c_str()) == 0; });
        const auto target = named(columns, guard[0]);
        // The key must come straight from a source column, and that one from a held column; a
        // computed key would need the table's conversion before a parent could be sought by it.
        const auto sourceColumn =
            value == insert.values.end() || !value->byName ? sourceColumns.end() : named(sourceColumns, value->value);
        const auto held = sourceColumn == sourceColumns.end() ? source->values.end()
                                                              : source->values.find((*sourceColumn)[0]);
        // Where the parent is the table itself, rows of one insert may be each other's parents,
        // which a check made beforehand cannot see.
        if (guard[5] != "main" || strcasecmp(guard[1].c_str(), insert.table.c_str()) == 0)
            reason = "a guard of its own rows";
        else if (target == columns.end() || held == source->values.end() || heldAffinities.count(held->second) == 0 ||
                 AffinityOf((*target)[1]) != AffinityOf((*sourceColumn)[1]))
            reason = "a key the table would convert";
        if (reason != nullptr)
            break;
        std::string parentRows, parentHolding;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GuardParentRows(guard[1], guard[2], true, parentRows, parentHolding));
        // The parent waits but GuardParentRows could not offer its held rows. A check by its name
        // would have it copied, which erases an entry of m_pending while source still points into
        // it.
        if (parentHolding.empty() && FindWaiting(guard[1]) != m_pending.end())
            reason = "a parent read from its copy";
        keys.push_back("\"upgrade_new\".\"" + (*sourceColumn)[0] + "\"");
        parents.push_back(parentRows);
        parentHoldings.push_back(parentHolding);
    }
    if (reason != nullptr)
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "the insert into %s reads the copy of %s: %s",
                                              insert.table.c_str(), insert.source.c_str(), reason);
        return CoreErrorCodes::kSuccess;
    }

    // From here the gate lets the holding tables of the source and the parents be read. Another
    // waiting table that the insert's values read still counts as touched.
    GScopedHoldingRead read(m_heldReads, source->holding);
    std::list<GScopedHoldingRead> parentReads;
    for (const std::string& parentHolding : parentHoldings)
        parentReads.emplace_back(m_heldReads, parentHolding);
    int refusing = -1;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            FindRefusingGuard("( " + heldSelect + " ) AS \"upgrade_new\"", "1", "1", {}, guards, parents, keys,
                              refusing));
    if (refusing >= 0)
        return RefusedByGuard("INSERT", insert.table, guards[refusing]);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RunPastGuards(guards, InsertSql(insert, "( " + heldSelect + " ) AS \"" + insert.source + "\""), {}));
    inserted = true;
    return CoreErrorCodes::kSuccess;
}

// Gives the held rows as the table would show them, each column with its affinity, so that an
// update's condition and value compare as on the table. It converts in some cases where
// HeldRowsSelect gives up, and adds the held row id. An empty select with success means that some
// column cannot be given faithfully; typedValues is filled only along with a select.
TUInt32 GPendingTableRebuilds::FoldSelect(const SPending& pending, std::string& select,
                                          std::map<std::string, std::string>* typedValues)
{
    select.clear();
    std::map<std::string, std::string> typedOf;
    std::map<std::string, std::string> heldAffinities;
    std::vector<std::vector<std::string>> columns;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadHeldLayout(pending, heldAffinities, columns));
    std::string tableSql, heldSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, pending.table, tableSql));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, pending.holding, heldSql));
    // A collation would compare the held values otherwise.
    if (UpperWordsOutsideQuotes(tableSql + " " + heldSql).find(" COLLATE ") != std::string::npos)
        return CoreErrorCodes::kSuccess;

    // Each value as the copy would store it, with the column's affinity, so
    // that a comparison converts as it would on the table.
    std::string selectList = "rowid AS \"upgrade_rowid\"";
    for (const std::vector<std::string>& column : columns)
    {
        const auto found = pending.values.find(column[0]);
        if (found == pending.values.end())
            return CoreErrorCodes::kSuccess;
        const std::string& value = found->second;
        const std::string affinity = AffinityOf(column[1]);
        const auto held = heldAffinities.find(value);
        const auto folded = pending.foldAffinities.find(value);
        std::string typed;
        if ((held != heldAffinities.end() && held->second == affinity) ||
            (folded != pending.foldAffinities.end() && folded->second == affinity))
            typed = value;
        else if (held != heldAffinities.end() && affinity == "TEXT")
        {
            // A number takes the text CAST gives it, as the column's own
            // conversion does; a blob keeps its bytes, which CAST would not.
            std::vector<std::vector<std::string>> blobs;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    ReadTexts(*m_db,
                              GSqliteDatabase::FormatSql(
                                  "SELECT 1 FROM main.\"%w\" WHERE typeof(\"%w\") = 'blob' AND ?1 IS NOT NULL LIMIT 1;",
                                  pending.holding.c_str(), value.c_str()),
                              value, blobs));
            if (!blobs.empty())
                return CoreErrorCodes::kSuccess;
            // A held INTEGER 42 for a TEXT column becomes '42', which is what the copy would
            // store.
            typed = "CAST ( " + value + " AS TEXT )";
        }
        else if (held == heldAffinities.end() && folded == pending.foldAffinities.end())
        {
            // A step's value, a literal as the column stores it: the CAST to
            // the column's affinity keeps it where its kind is that affinity's.
            const bool isNull = strcasecmp(value.c_str(), "NULL") == 0;
            // The literal has the form quote() gives: NULL, 'text', 5, 1.5 or X'00'. With these
            // tests 5 passes for INTEGER, 1.5 for REAL and 'a' for TEXT. X'00' passes only for a
            // BLOB column, and 1.5 for a NUMERIC one leaves select empty.
            const bool isText = !value.empty() && value[0] == '\'';
            const bool isNumber = !value.empty() && value.find_first_not_of("+-0123456789.eE") == std::string::npos;
            const bool isInteger = isNumber && value.find_first_of(".eE") == std::string::npos;
            if (affinity == "BLOB")
                typed = value;
            else if (isNull || (affinity == "TEXT" && isText) ||
                     ((affinity == "INTEGER" || affinity == "NUMERIC") && isInteger) ||
                     (affinity == "REAL" && isNumber && !isInteger))
                typed = "CAST ( " + value + " AS " + affinity + " )";
            else
                return CoreErrorCodes::kSuccess;
        }
        else
            return CoreErrorCodes::kSuccess;
        selectList += ", " + typed + " AS \"" + column[0] + "\"";
        typedOf[column[0]] = typed;
    }
    select = "SELECT " + selectList + " FROM main.\"" + pending.holding + "\"";
    if (typedValues != nullptr)
        typedValues->swap(typedOf);
    return CoreErrorCodes::kSuccess;
}

// Chooses what a guard's check reads for a parent: its name, which sends the read through the
// gate, or its held rows. A filled holding tells the caller to open a GScopedHoldingRead for it,
// without which the gate would count the parent as touched. With mayHold false the name is given
// back.
TUInt32 GPendingTableRebuilds::GuardParentRows(const std::string& parent, const std::string& key, bool mayHold,
                                               std::string& rows, std::string& holding)
{
    rows = parent;
    holding.clear();
    const auto waiting = FindWaiting(parent);
    if (!mayHold || waiting == m_pending.end())
        return CoreErrorCodes::kSuccess;
    GScopedOwnStatements own(m_trusted);
    std::string heldSelect;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HeldRowsSelect(*waiting, heldSelect));
    // The key compares as the trigger compares it only where it is a held
    // column that keeps its affinity.
    std::map<std::string, std::string> heldAffinities;
    std::vector<std::vector<std::string>> columns;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadHeldLayout(*waiting, heldAffinities, columns));
    const auto value = waiting->values.find(key);
    // A step's value or a fold look-up is no column of the holding table and fails this test, so
    // the parent is then read by its name.
    if (heldSelect.empty() || value == waiting->values.end() || heldAffinities.count(value->second) == 0)
        return CoreErrorCodes::kSuccess;
    rows = "( " + heldSelect + " ) AS \"upgrade_parent\"";
    holding = waiting->holding;
    return CoreErrorCodes::kSuccess;
}

// Each guard comes as six texts that the other methods use by position: the table's key column,
// the parent, the parent's column, the trigger's name, its full text, and main or temp. guardsOnly
// is true also for a table without triggers, with an empty list. It stays false from the first
// trigger that is not understood, and guards is then incomplete.
TUInt32 GPendingTableRebuilds::ReadGuards(const std::string& table, const char* event,
                                          std::vector<std::vector<std::string>>& guards, bool& guardsOnly)
{
    guards.clear();
    guardsOnly = false;
    std::vector<std::vector<std::string>> triggers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db,
                      "SELECT sql, 'main' FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE "
                      "NOCASE UNION ALL SELECT sql, 'temp' FROM temp.sqlite_master WHERE type = 'trigger' AND "
                      "tbl_name = ?1 COLLATE NOCASE;",
                      table, triggers));
    for (const std::vector<std::string>& trigger : triggers)
    {
        std::smatch fires, guard;
        if (!std::regex_search(trigger[0], fires, kTriggerEvent))
            return CoreErrorCodes::kSuccess;
        if (strcasecmp(fires[1].str().c_str(), event) != 0)
            continue;
        // Groups 4 and 6 have to be the same column. Selecting another one could give NULL for a
        // parent that does exist, and GuardRefuses builds its condition from a single name.
        if (!std::regex_match(trigger[0], guard, kGuard) || strcasecmp(guard[2].str().c_str(), event) != 0 ||
            strcasecmp(guard[3].str().c_str(), table.c_str()) != 0 ||
            strcasecmp(guard[4].str().c_str(), guard[6].str().c_str()) != 0)
            return CoreErrorCodes::kSuccess;
        guards.push_back({guard[7].str(), guard[5].str(), guard[4].str(), guard[1].str(), trigger[0], trigger[1]});
    }
    guardsOnly = true;
    return CoreErrorCodes::kSuccess;
}

// The names are gathered first, since CopyTables erases from m_pending while it goes. To be called
// before End where the rows are to reach their tables.
TUInt32 GPendingTableRebuilds::CopyAll()
{
    GScopedOwnStatements own(m_trusted);
    std::set<std::string> tables;
    for (const SPending& pending : m_pending)
        tables.insert(pending.table);
    return CopyTables(tables);
}

// Copies in the order of m_pending. If one copy fails, those before it are done and no longer
// wait, while the failed one keeps its entry, as do those after it.
TUInt32 GPendingTableRebuilds::CopyTables(const std::set<std::string>& tables)
{
    for (auto pending = m_pending.begin(); pending != m_pending.end();)
    {
        if (tables.count(pending->table) == 0)
        {
            ++pending;
            continue;
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Copy(*pending));
        pending = m_pending.erase(pending);
    }
    return CoreErrorCodes::kSuccess;
}

// While such a scope lasts, reading sqlite_master does not count as a look at the schema in
// Authorize, which would otherwise mark all waiting tables for copying. It is for readers of
// trigger texts: SetRowsAside has given those to the empty tables already.
GPendingTableRebuilds::GScopedTriggerTextReads::GScopedTriggerTextReads(GPendingTableRebuilds& rebuilds)
    : m_rebuilds(rebuilds)
{
    ++m_rebuilds.m_triggerTextReads;
}

GPendingTableRebuilds::GScopedTriggerTextReads::~GScopedTriggerTextReads()
{
    --m_rebuilds.m_triggerTextReads;
}

// m_source is what the reader puts after FROM: the SELECT over held rows with the table's name as
// alias, or the plain name if the table does not wait or its rows need converting. The SELECT is
// to be used only while this scope lasts, since outside it a read of the holding table counts as
// touching the waiting table.
GPendingTableRebuilds::GScopedHeldRowsRead::GScopedHeldRowsRead(GPendingTableRebuilds& rebuilds,
                                                                const std::string& table)
    : m_rebuilds(rebuilds), m_source(table)
{
    const auto waiting = m_rebuilds.FindWaiting(table);
    if (!m_rebuilds.IsOn() || waiting == m_rebuilds.m_pending.end())
        return;
    std::string select;
    {
        GScopedOwnStatements own(m_rebuilds.m_trusted);
        // A failure to compose leaves the read to the copy.
        if (m_rebuilds.HeldRowsSelect(*waiting, select) != CoreErrorCodes::kSuccess || select.empty())
            return;
    }
    m_holding = waiting->holding;
    m_source = "( " + select + " ) AS \"" + waiting->table + "\"";
    m_rebuilds.m_heldReads.insert(m_holding);
}

GPendingTableRebuilds::GScopedHeldRowsRead::~GScopedHeldRowsRead()
{
    const auto held = m_rebuilds.m_heldReads.find(m_holding);
    if (!m_holding.empty() && held != m_rebuilds.m_heldReads.end())
        m_rebuilds.m_heldReads.erase(held);
}

// heldAffinities is also how the callers tell what an entry of values is: a name found in it is a
// held column, anything else is a step's literal or a fold look-up.
TUInt32 GPendingTableRebuilds::ReadHeldLayout(const SPending& pending,
                                              std::map<std::string, std::string>& heldAffinities,
                                              std::vector<std::vector<std::string>>& columns)
{
    std::vector<std::vector<std::string>> heldColumns;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT name, type FROM pragma_table_info(?1);", pending.holding, heldColumns));
    heldAffinities.clear();
    for (const std::vector<std::string>& column : heldColumns)
        heldAffinities[column[0]] = AffinityOf(column[1]);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT name, type FROM pragma_table_info(?1);", pending.table, columns));
    return CoreErrorCodes::kSuccess;
}

// Gives the rows as the copy would store them, as long as that takes no conversion. With a held
// and b set to 0 by a step it is SELECT a AS "a", 0 AS "b" from the holding table. An empty select
// with success means that the rows must be read from the copy.
TUInt32 GPendingTableRebuilds::HeldRowsSelect(const SPending& pending, std::string& select)
{
    select.clear();
    std::map<std::string, std::string> heldAffinities;
    std::vector<std::vector<std::string>> columns;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadHeldLayout(pending, heldAffinities, columns));
    std::string selectList;
    for (const std::vector<std::string>& column : columns)
    {
        // A column the copy leaves to its default, or one whose held values
        // the copy would convert, is read from the copy.
        const auto value = pending.values.find(column[0]);
        if (value == pending.values.end())
            return CoreErrorCodes::kSuccess;
        // Only held columns are compared: a step's value went through StoredValue and a fold
        // through a typed table, so both are converted already.
        const auto held = heldAffinities.find(value->second);
        if (held != heldAffinities.end() && held->second != AffinityOf(column[1]))
            return CoreErrorCodes::kSuccess;
        selectList += (selectList.empty() ? "" : ", ") + value->second + " AS \"" + column[0] + "\"";
    }
    select = "SELECT " + selectList + " FROM main.\"" + pending.holding + "\"";
    return CoreErrorCodes::kSuccess;
}

// Decides whether the rows may pass over the waiting table and go into the next one directly. The
// two definitions are compared item by item: what the next table repeats it enforces itself, and
// what it gives up becomes a query in pending.checks, run by Copy. A case it cannot judge returns
// with skips false, which has the rows copied first.
TUInt32 GPendingTableRebuilds::CheckLater(SPending& pending, const SRebuild& rebuild, bool& skips)
{
    skips = false;
    // The table as its rows came aside: the copy holds them to nothing new.
    if (pending.rebuilds == 0)
    {
        skips = true;
        return CoreErrorCodes::kSuccess;
    }
    std::string earlierSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, pending.table, earlierSql));
    std::vector<std::string> earlier, later;
    if (!GUpgradeRowChecks::ReadTableDefinitions(earlierSql, earlier) ||
        !GUpgradeRowChecks::ReadTableDefinitions(rebuild.createSql, later))
        return CoreErrorCodes::kSuccess;
    // The options after the parentheses (WITHOUT ROWID, STRICT) too.
    if (NormalisedSql(earlier.back()) != NormalisedSql(later.back()))
        return CoreErrorCodes::kSuccess;
    earlier.pop_back();
    later.pop_back();
    const std::set<std::string> laterItems(later.begin(), later.end());
    std::map<std::string, std::string> laterAffinities;
    for (const std::string& item : later)
        if (!IsTableConstraint(item))
            laterAffinities[ColumnName(item)] = AffinityOf(ColumnType(item));
    std::set<std::string> byName;
    for (const SColumnValue& column : rebuild.values)
        if (column.byName)
            byName.insert(column.column);
    // A constraint the new table repeats holds the rows to the same verdict
    // only where every column both tables have keeps its earlier values: one
    // given a step's value or its default is judged on that value instead.
    bool bKeepsShared = true;
    // Example: CHECK ( a < b ) stands in both tables, but the new one gives b the value 9. Its
    // check then judges a against 9, so the earlier check on the former b has to be kept as a
    // condition.
    for (const std::string& item : earlier)
        if (!IsTableConstraint(item) && laterAffinities.count(ColumnName(item)) != 0 &&
            byName.count(ColumnName(item)) == 0)
            bKeepsShared = false;

    // What the new table does not hold for itself, as conditions on the
    // earlier table's rows.
    std::vector<std::string> conditions;
    std::vector<std::vector<std::string>> uniqueColumns;
    for (const std::string& item : earlier)
    {
        const bool constraint = IsTableConstraint(item);
        const std::string name = constraint ? std::string() : ColumnName(item);
        // A column that keeps its name keeps its affinity: its values are
        // those the earlier table stored.
        if (!constraint && byName.count(name) != 0 && laterAffinities.count(name) != 0 &&
            laterAffinities[name] != AffinityOf(ColumnType(item)))
            return CoreErrorCodes::kSuccess;
        const std::string words = UpperWordsOutsideQuotes(item);
        // Repeated word for word and fed with the same values, the item is enforced by the new
        // table. A column of the same text that is given a step's value is not skipped, as its
        // earlier values would escape their checks.
        if (laterItems.count(item) != 0 && (constraint || byName.count(name) != 0) &&
            (bKeepsShared || words.find(" CHECK ") == std::string::npos))
            continue;
        // Uniqueness, conflict clauses, generated columns and collations are
        // left to a copy.
        for (const char* word : {" UNIQUE ", " PRIMARY ", " CONFLICT ", " GENERATED ", " AS ", " COLLATE "})
            if (words.find(word) != std::string::npos)
                return CoreErrorCodes::kSuccess;
        if (!constraint && words.find(" NOT NULL ") != std::string::npos)
            conditions.push_back("\"" + name + "\" IS NOT NULL");
        std::vector<std::string> checks;
        if (!GUpgradeRowChecks::ReadCheckExpressions(item, checks))
            return CoreErrorCodes::kSuccess;
        for (const std::string& check : checks)
            conditions.push_back("( " + check + " )");
    }

    std::set<std::string> laterUnique;
    for (const std::string& sql : rebuild.uniqueIndexSql)
        laterUnique.insert(NormalisedSql(sql));
    std::vector<std::vector<std::string>> rows;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db,
                      "SELECT object.sql, made.name, made.partial FROM pragma_index_list(?1) AS made JOIN "
                      "main.sqlite_master AS object ON object.name = made.name WHERE made.\"unique\" = 1 AND "
                      "made.origin = 'c';",
                      pending.table, rows));
    for (const std::vector<std::string>& row : rows)
    {
        // An index the rebuild makes again refuses duplicates itself. One that goes is kept as a
        // query, but only if it covers all rows and has plain columns with the BINARY collation,
        // whose verdict a GROUP BY can repeat.
        if (laterUnique.count(NormalisedSql(row[0])) != 0)
            continue;
        if (row[2] != "0")
            return CoreErrorCodes::kSuccess;
        std::vector<std::vector<std::string>> keys;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ReadTexts(*m_db, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1;", row[1], keys));
        std::vector<std::string> columns;
        for (const std::vector<std::string>& key : keys)
        {
            // An expression's key has no name.
            if (key[0].empty() || strcasecmp(key[1].c_str(), "BINARY") != 0)
                return CoreErrorCodes::kSuccess;
            columns.push_back("\"" + key[0] + "\"");
        }
        uniqueColumns.push_back(columns);
    }
    if (conditions.empty() && uniqueColumns.empty())
    {
        skips = true;
        return CoreErrorCodes::kSuccess;
    }

    // The rows as the earlier table would hold them.
    std::string heldSelect;
    // The queries read the holding table through values as they are now. Later rebuilds and
    // updates change values but not these texts, so each goes on judging the rows as the skipped
    // table would have had them. A fold table named in them must last until Copy has run them.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HeldRowsSelect(pending, heldSelect));
    if (heldSelect.empty())
        return CoreErrorCodes::kSuccess;
    const std::string rowsSql = "( " + heldSelect + " )";
    // The conditions in one pass over the rows: a row that breaks any.
    std::string broken;
    // For "a" IS NOT NULL and ( b > 0 ) this gives NOT ( "a" IS NOT NULL ) OR NOT ( ( b > 0 ) ). A
    // CHECK lets NULL pass, and so does this: NOT of NULL is NULL, which selects no row.
    for (const std::string& condition : conditions)
        broken += (broken.empty() ? "NOT ( " : " OR NOT ( ") + condition + " )";
    if (!broken.empty())
        pending.checks.push_back("SELECT 1 FROM " + rowsSql + " WHERE " + broken + " LIMIT 1;");
    for (const std::vector<std::string>& columns : uniqueColumns)
    {
        std::string keyList, notNull;
        for (const std::string& column : columns)
        {
            // A unique index admits any number of rows with NULL in a key column, so those rows
            // are left out before the groups are counted.
            keyList += (keyList.empty() ? "" : ", ") + column;
            notNull += (notNull.empty() ? "" : " AND ") + column + " IS NOT NULL";
        }
        pending.checks.push_back("SELECT 1 FROM " + rowsSql + " WHERE " + notNull + " GROUP BY " + keyList +
                                 " HAVING COUNT(*) > 1 LIMIT 1;");
    }
    skips = true;
    return CoreErrorCodes::kSuccess;
}

// Turns value into the literal that the column would store: '5' gives 5 for an INTEGER column, and
// 1 gives 1.0 for a REAL one. The text can then stand in a SELECT in place of the column.
TUInt32 GPendingTableRebuilds::StoredValue(const std::string& table, const std::string& column, std::string& value)
{
    std::vector<std::vector<std::string>> rows;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT name, type FROM pragma_table_info(?1);", table, rows));
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const std::vector<std::string>& row) { return row[0] == column; });
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, found != rows.end(), CoreErrorCodes::kNotFound);
    // The column's own conversion, by SQLite, in a table of that one column.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecNonQuery(GSqliteDatabase::FormatSql("CREATE TEMP TABLE \"%w\" ( v %s );", kValueTable,
                                                          (*found)[1].c_str())));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecNonQuery("INSERT INTO temp.\"" + std::string(kValueTable) + "\" VALUES ( " + value + " );"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT quote(v) FROM temp.\"" + std::string(kValueTable) + "\" WHERE ?1 IS NOT NULL;",
                      column, rows));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecNonQuery("DROP TABLE temp.\"" + std::string(kValueTable) + "\";"));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, rows.size() == 1, CoreErrorCodes::kNotFound);
    value = rows[0][0];
    return CoreErrorCodes::kSuccess;
}

// True for a table whose key is one column declared as INTEGER PRIMARY KEY, whose values are the
// row ids themselves. A key of two columns gives two rows here, and a type such as INT does not
// match; both give false.
TUInt32 GPendingTableRebuilds::HasRowidAlias(const std::string& table, bool& hasAlias)
{
    hasAlias = false;
    std::vector<std::vector<std::string>> rows;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT upper(type) FROM pragma_table_info(?1) WHERE pk > 0;", table, rows));
    std::string sql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, table, sql));
    std::vector<std::string> items;
    // In upper case the searches find DESC and WITHOUT in any spelling. DESC is sought anywhere,
    // so a column named Description gives false too; the table is then rebuilt at once instead of
    // waiting.
    for (char& c : sql)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "INTEGER PRIMARY KEY DESC" keeps no ids; such a text is left alone.
    hasAlias = rows.size() == 1 && rows[0][0] == "INTEGER" && GUpgradeRowChecks::ReadTableDefinitions(sql, items) &&
               sql.find("DESC") == std::string::npos && items.back().find("WITHOUT") == std::string::npos;
    return CoreErrorCodes::kSuccess;
}

// Renames the table to its holding name and puts an empty one of the same definition in its place,
// with its indexes and triggers. The definitions are read before the rename, which changes them in
// the schema.
TUInt32 GPendingTableRebuilds::SetRowsAside(const std::string& table)
{
    SPending pending;
    pending.table = table;
    pending.holding = table + kHoldingSuffix;
    std::string tableSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, table, tableSql));
    std::vector<std::vector<std::string>> objects;
    // The texts run again in the order they are read here. Indexes that SQLite makes for a table's
    // own constraints have no text; they come back with the CREATE TABLE.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db,
                      "SELECT type, name, sql FROM main.sqlite_master WHERE tbl_name = ?1 AND type IN ('index', "
                      "'trigger') AND sql IS NOT NULL ORDER BY rowid;",
                      table, objects));
    std::vector<std::vector<std::string>> columns;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db, "SELECT name FROM pragma_table_info(?1);", table, columns));
    for (const std::vector<std::string>& column : columns)
        pending.values[column[0]] = column[0];

    // The renamed table's own indexes and triggers go, as they went with
    // the old table; the empty table of the name gets them again.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecNonQuery(
                GSqliteDatabase::FormatSql("ALTER TABLE \"%w\" RENAME TO \"%w\";", table.c_str(), pending.holding.c_str())));
    // These must go before the texts run again, since an index or trigger name can stand only once
    // in a database.
    for (const std::vector<std::string>& object : objects)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                m_db->ExecNonQuery(object[0] == "index"
                                       ? GSqliteDatabase::FormatSql("DROP INDEX \"%w\";", object[1].c_str())
                                       : GSqliteDatabase::FormatSql("DROP TRIGGER \"%w\";", object[1].c_str())));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db->ExecNonQuery(tableSql));
    for (const std::vector<std::string>& object : objects)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db->ExecNonQuery(object[2]));
    m_pending.push_back(pending);
    return CoreErrorCodes::kSuccess;
}

// Moves the held rows into the table in one INSERT and then removes the holding table and its
// folds. The order counts: checks, triggers away, rows, tables dropped, triggers back. The entry
// in m_pending is left for the caller to erase.
TUInt32 GPendingTableRebuilds::Copy(const SPending& pending)
{
    ForgetPassedGuards(pending.table);
    ForgetPassedGuards(pending.holding);
    // The tables the copy skips hold the rows to what the last does not;
    // checked first, so that a refused copy leaves the table as it was.
    for (const std::string& check : pending.checks)
    {
        GSqliteResultset failing;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db->ExecQuery(&failing, check));
        if (failing.GetRowCount() > 0)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "A row of %s breaks a constraint of an earlier version of it: %s",
                                                  pending.table.c_str(), check.c_str());
            return GSqliteDatabase::kConstraintViolation;
        }
    }
    std::string createSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTableSql(*m_db, pending.table, createSql));
    // The table's triggers came after its copy in each rebuild: none fires.
    std::vector<std::vector<std::string>> triggers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReadTexts(*m_db,
                      "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 AND sql IS "
                      "NOT NULL ORDER BY rowid;",
                      pending.table, triggers));
    for (const std::vector<std::string>& trigger : triggers)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                m_db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TRIGGER \"%w\";", trigger[0].c_str())));
    std::string columns, values;
    // One pass over the map fills both lists, so column and expression stay paired: a from a and b
    // from 0 give ( a, b ) SELECT a, 0. A column without an entry is not named and takes its
    // default.
    for (const auto& column : pending.values)
    {
        columns += (columns.empty() ? "" : ", ") + column.first;
        values += (values.empty() ? "" : ", ") + column.second;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GUpgradeRowChecks::CopyRowsChecked(*m_db, pending.table, createSql,
                                               "INSERT INTO " + pending.table + " ( " + columns + " ) SELECT " +
                                                   values + " FROM " + pending.holding + ";"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TABLE \"%w\";", pending.holding.c_str())));
    // Only now, since both the checks and the INSERT may read the fold tables.
    for (const std::string& fold : pending.folds)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                m_db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TABLE temp.\"%w\";", fold.c_str())));
    for (const std::vector<std::string>& trigger : triggers)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_db->ExecNonQuery(trigger[1]));
    return CoreErrorCodes::kSuccess;
}

// Finds out which waiting tables a statement will touch before it runs. The statement is compiled
// already, so its text is prepared a second time, with an authorizer that notes the tables, and
// that second statement is thrown away without a step.
TUInt32 GPendingTableRebuilds::BeforeStatement(sqlite3_stmt* statement)
{
    if (m_pending.empty() || m_trusted > 0)
        return CoreErrorCodes::kSuccess;
    SAccess access;
    access.owner = this;
    sqlite3* handle = sqlite3_db_handle(statement);
    sqlite3_stmt* probe = nullptr;
    // The authorizer holds the address of a local, so it has to be taken off again before this
    // method returns.
    sqlite3_set_authorizer(handle, &GPendingTableRebuilds::Authorize, &access);
    // A text that fails to prepare fails as itself when it runs.
    sqlite3_prepare_v2(handle, sqlite3_sql(statement), -1, &probe, nullptr);
    sqlite3_finalize(probe);
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    // Worked out only after the whole text is prepared, since a schema read may be reported before
    // the action that changes the schema.
    access.everything = access.everything || (access.readsSchema && !access.changesSchema);
    // A schema change, a rollback or an attached database may alter what a name stands for, so all
    // passes are void; a statement that writes rows voids only those that rest on its tables.
    if (access.forgetsGuards || access.changesSchema)
        m_passedGuards.clear();
    for (const std::string& written : access.written)
        ForgetPassedGuards(written);
    std::set<std::string> tables;
    for (const SPending& pending : m_pending)
        if (access.everything || access.tables.count(pending.table) != 0)
            tables.insert(pending.table);
    if (tables.empty())
        return CoreErrorCodes::kSuccess;
    // Which statement made which copies run, for the one who tunes the steps.
    std::string names;
    for (const std::string& table : tables)
        names += (names.empty() ? "" : ", ") + table;
    GLogger::GetSharedInstance().LogDebug(kLogId, "the waiting copies of %s run before: %.200s", names.c_str(),
                                          sqlite3_sql(statement));
    return CopyTables(tables);
}

void GPendingTableRebuilds::NoteTable(SAccess& access, const char* table) const
{
    if (table == nullptr)
        return;
    // The holding name counts as the table's, and what is noted is the name as m_pending has it,
    // which BeforeStatement looks up with its case.
    for (const SPending& pending : m_pending)
        if (strcasecmp(table, pending.table.c_str()) == 0 || strcasecmp(table, pending.holding.c_str()) == 0)
            access.tables.insert(pending.table);
}

// Only takes notes: it returns SQLITE_OK for each action and so does not stop a statement. SQLite
// passes the table in first for reads, writes and table drops, but in second for indexes, triggers
// and ALTER TABLE, where first is the object or the database.
int GPendingTableRebuilds::Authorize(void* context, int action, const char* first, const char* second,
                                     const char* /*database*/, const char* /*trigger*/)
{
    SAccess& access = *static_cast<SAccess*>(context);
    const GPendingTableRebuilds& self = *access.owner;
    switch (action)
    {
    case SQLITE_READ:
        // The schema tables name the holding tables; a statement that
        // changes the schema reads them itself, which is no reader's.
        if (first != nullptr && IsSchemaTable(first))
        {
            const bool schemaText = strcasecmp(first, "sqlite_master") == 0 || strcasecmp(first, "sqlite_schema") == 0;
            access.readsSchema = access.readsSchema || !schemaText || self.m_triggerTextReads == 0;
            break;
        }
        if (first != nullptr && self.m_heldReads.count(first) != 0)
            break;
        self.NoteTable(access, first);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (first != nullptr && IsSchemaTable(first))
        {
            // The id counters hold a row for each holding table; a table's
            // drop deletes only its own.
            access.everything = access.everything || (strcasecmp(first, "sqlite_sequence") == 0 && !access.dropsTable);
            break;
        }
        // Noted for any table, waiting or not, since a full parent may be what a guard's pass
        // rests on.
        if (first != nullptr)
            access.written.insert(first);
        self.NoteTable(access, first);
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        access.dropsTable = true;
        access.changesSchema = true;
        if (first != nullptr)
            access.written.insert(first);
        self.NoteTable(access, first);
        break;
    case SQLITE_ANALYZE:
        access.changesSchema = true;
        self.NoteTable(access, first);
        break;
    // Indexes and triggers on the empty table are those the rebuilds made;
    // a temporary trigger would fire at the copy.
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TRIGGER:
        access.changesSchema = true;
        if (action == SQLITE_ALTER_TABLE && second != nullptr)
            access.written.insert(second);
        self.NoteTable(access, second);
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
        access.changesSchema = true;
        // Made on the empty table, an index is filled by the copy and a trigger does not fire, as
        // Copy takes the triggers off; so only one on a holding table counts here.
        for (const SPending& pending : self.m_pending)
            if (second != nullptr && strcasecmp(second, pending.holding.c_str()) == 0)
                access.everything = true;
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        access.changesSchema = true;
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // A rollback may take back rows that a guard's pass rests on; BEGIN and COMMIT leave them
        // as they are.
        access.forgetsGuards = access.forgetsGuards || (first != nullptr && strcasecmp(first, "ROLLBACK") == 0);
        break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        access.forgetsGuards = true;
        break;
    case SQLITE_PRAGMA:
        for (const char* pragma : kRowReadingPragmas)
            if (first != nullptr && strcasecmp(first, pragma) == 0)
                access.everything = true;
        for (const SPending& pending : self.m_pending)
            if (second != nullptr && strcasecmp(second, pending.holding.c_str()) == 0)
                access.everything = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}
