// The table rebuild primitives the upgrade steps share.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUpgradeInternal.h"
#include "GUpgradeRowChecks.h"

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

// Whether an index definition's statement makes a unique index.
bool IsUniqueIndexSql(const std::string& sql)
{
    // Looks only at the second word, in capitals: "CREATE UNIQUE INDEX a" gives true, "CREATE
    // INDEX a" and a text without words give false.
    std::istringstream words(sql);
    std::string create, unique;
    words >> create >> unique;
    return unique == "UNIQUE";
}
}  // namespace

// Lists what each column of the new table is filled with: first the columns copied by name, marked
// true, then those with a default, marked false. A default for a column that exists in the old
// table wins over the copy. A new column without one makes the later SELECT fail, as the old table
// has no such column.
TUInt32 GOrchidraDatabaseUpgradeManager::GetRebuildValues(const GSqliteTableDef& newTable,
                                                          const std::map<std::string, std::string>& newColumnDefaults,
                                                          std::vector<GPendingTableRebuilds::SColumnValue>& values)
{
    std::vector<std::string> columnNames;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, newTable.GetColumnNames(columnNames));
    values.clear();
    for (const std::string& column : columnNames)
        if (newColumnDefaults.count(column) == 0)
            values.push_back({column, column, true});
    for (const auto& entry : newColumnDefaults)
        values.push_back({entry.first,
                          entry.second == kNULLColumnValueString ? std::string("NULL")
                                                                 : GSqliteDatabase::EscapeString(entry.second),
                          false});
    return CoreErrorCodes::kSuccess;
}

// Gives a table the layout of newTable and keeps its rows. With m_rebuilds off, RebuildTable does
// this at once; otherwise the work is described in full and handed to m_rebuilds, together with a
// way to do it at once.
TUInt32 GOrchidraDatabaseUpgradeManager::ReplaceTable(TDatabasePtr& db, const std::string& oldTableName,
                                                      const GSqliteTableDef& newTable,
                                                      const std::map<std::string, std::string>& newColumnDefaults)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // Holds its captures by reference, so it may be called only until this method returns. What
    // must last longer is copied into the rebuild description: callers reuse their defaults map
    // for the next table.
    auto rebuildNow = [&]() { return RebuildTable(db, oldTableName, newTable, newColumnDefaults); };
    if (!m_rebuilds.IsOn())
        return rebuildNow();
    GPendingTableRebuilds::SRebuild rebuild;
    rebuild.oldTable = oldTableName;
    rebuild.newTable = newTable.GetName();
    rebuild.createSql = newTable.GetCreateTableSql(false, false);
    // Of the indexes only the unique ones are passed along, as they alone can refuse a row.
    for (const boost::shared_ptr<GSqliteIndexDef>& index : newTable.GetIndexDefs())
        if (IsUniqueIndexSql(index->GetCreateIndexSql()))
            rebuild.uniqueIndexSql.push_back(index->GetCreateIndexSql());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRebuildValues(newTable, newColumnDefaults, rebuild.values));
    return m_rebuilds.Rebuild(rebuild, rebuildNow);
}

// Rename, create, copy, drop, then triggers and indexes, in one transaction. The order matters:
// triggers and indexes made before the copy would be at work for each row, and their names may
// still be taken while the old table exists, as SQLite keeps such names unique in the database.
TUInt32 GOrchidraDatabaseUpgradeManager::RebuildTable(TDatabasePtr& db, const std::string& oldTableName,
                                                      const GSqliteTableDef& newTable,
                                                      const std::map<std::string, std::string>& newColumnDefaults)
{
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));

    // The guard triggers on the old table itself; the blank after its name
    // keeps those of a table whose name it begins (FontFace, FontFaceSet) out.
    GSqliteResultset rs;
    // Read before the old table goes, since dropping a table drops its triggers. The text is also
    // saved before the rename, so it still carries the original table name.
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

    std::vector<GPendingTableRebuilds::SColumnValue> values;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRebuildValues(newTable, newColumnDefaults, values));
    std::string columnList;
    std::string valueList;
    for (const GPendingTableRebuilds::SColumnValue& value : values)
    {
        columnList += (columnList.empty() ? "" : ", ") + value.column;
        valueList += (valueList.empty() ? "" : ", ") + value.value;
    }
    // Has to succeed before the DROP below, which removes the old rows.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GUpgradeRowChecks::CopyRowsChecked(*db, newTable.GetName(), createSql,
                            "INSERT INTO " + newTable.GetName() + " ( " + columnList + " ) SELECT " + valueList +
                                " FROM " + renamedTableName + "; "));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery("DROP TABLE " + renamedTableName + "; "));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateTriggerSql()));
    // The old table's indexes went with it, those left for later too.
    std::vector<std::string> deferred;
    for (const boost::shared_ptr<GSqliteIndexDef>& index : newTable.GetIndexDefs())
    {
        // Unique indexes are made at once even when others wait, so that duplicates cannot get in
        // meanwhile.
        const std::string sql = index->GetCreateIndexSql();
        if (m_deferIndexes && !IsUniqueIndexSql(sql))
            deferred.push_back(sql);
        else
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(sql));
    }
    // The saved text names the old table, so the triggers reach the new one only when both have
    // the same name.
    for (size_t idx = 0; idx < fkcTriggerSql.size(); ++idx)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(fkcTriggerSql[idx]));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    // The notes change only after Commit, so a failed rebuild leaves them as they were. A later
    // rebuild of a table replaces its waiting indexes: with deferral on, after the steps to 93, 94
    // and 97 only the last set for the face table is left to create.
    m_deferredIndexSql.erase(oldTableName);
    m_deferredIndexSql.erase(newTable.GetName());
    if (!deferred.empty())
        m_deferredIndexSql[newTable.GetName()] = deferred;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::CreateDeferredIndexes(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    m_deferIndexes = false;
    std::map<std::string, std::vector<std::string>> pending;
    // Emptying the member first means a second call finds nothing and does not try to create the
    // same indexes again. With the flag off, a later RebuildTable makes all its indexes itself.
    pending.swap(m_deferredIndexSql);
    for (const auto& table : pending)
        for (const std::string& sql : table.second)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(sql));
    return CoreErrorCodes::kSuccess;
}

// For a table with no rows to carry over, so m_rebuilds has no part in it. The guard triggers come
// from the definition, as there is no old table to save them from, and the indexes are not
// deferred. The table comes first, since the other statements need it.
TUInt32 GOrchidraDatabaseUpgradeManager::AddTable(TDatabasePtr& db, const GSqliteTableDef& newTable)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(newTable.GetCreateTableSql(false, false)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetFKCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecDefinitionText(*db, newTable.GetCreateIndexSql()));
    return CoreErrorCodes::kSuccess;
}

// The pattern is matched with LIKE against each trigger's SQL, so the caller supplies the % signs.
// No match ends with kNotFound instead of success, and a caller that accepts none must allow for
// that.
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
        // A name cannot be bound as a parameter, so it is written into the statement; %w doubles
        // the double quotes inside it, and a"b becomes a""b within the outer quotes.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(GSqliteDatabase::FormatSql("DROP TRIGGER \"%w\";", triggerName.c_str())));
    }
    return CoreErrorCodes::kSuccess;
}
