/*
 * Writes the SQL of per-table triggers, makes them on the connection just before its first
 * statement that may change rows, and turns each trigger call into typed values. OpenInternal sets
 * m_bRecordingTriggersPending when a schema definition is attached, CreateRecordingTriggersBefore
 * acts on it, and from then on each changed row of a table with such a trigger calls one of three
 * SQL functions. These share RecordSqliteDatabaseChange, which finds the connection object through
 * the function's user data and passes the row to the current transaction if that one is recording.
 * RegisterFunctions must have run on the connection before a trigger fires.
 */
#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteSchemaDef.h"
#include "GValue.h"

// Change recording: the temporary triggers and the functions they call, which
// hand each changed row to the current scoped transaction.

using GSqliteDatabaseInternal::kLogId;

namespace
{
// These strings are used twice, as the names RegisterFunctions gives SQLite and as the calls in
// the trigger text. Both must take them from here, or a firing trigger would name a function
// SQLite does not know.
const std::string kInsertHookName("SqliteDatabaseFunc_Insert");
const std::string kDeleteHookName("SqliteDatabaseFunc_Delete");
const std::string kUpdateHookName("SqliteDatabaseFunc_Update");

// A statement that can change rows, or that opens a transaction in which
// later statements can (SQLite calls BEGIN and SAVEPOINT read-only). A
// PRAGMA changes no row, though SQLite calls a setting's change a write: a
// connection that only opens and reads (the journal mode is set at every
// open) is spared the triggers' parse.
bool NeedsRecordingTriggers(sqlite3_stmt* stmt)
{
    const char* sql = sqlite3_sql(stmt);
    const char* end = sql ? sql + std::strlen(sql) : nullptr;
    if (!sqlite3_stmt_readonly(stmt))
        return !sql || !GSqliteDatabaseInternal::BeginsWithOneOf(sql, end, {"PRAGMA"});
    return !sql || GSqliteDatabaseInternal::BeginsWithOneOf(sql, end, {"BEGIN", "SAVEPOINT"});
}
}  // namespace

TUInt32 GSqliteDatabase::CreateRecordingTriggers()
{
    // Cleared before anything runs: the BEGIN below is itself a statement that needs the triggers,
    // and with the flag still set it would start this work again from
    // CreateRecordingTriggersBefore. With no schema definition or no trigger text it stays
    // cleared, so the question is settled once per open.
    m_bRecordingTriggersPending = false;
    if (!m_spSchemaDef)
        return CoreErrorCodes::kSuccess;
    const std::string triggerString = m_spSchemaDef->GetRecordingTriggerSql();
    if (triggerString.empty())
        return CoreErrorCodes::kSuccess;
    // All or none, so that a failure can be tried again.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery("BEGIN DEFERRED TRANSACTION;"));
    TUInt32 err = ExecNonQuery(triggerString);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    const TUInt32 endErr = EndOuterTransaction(err == CoreErrorCodes::kSuccess);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, endErr);
    // The first error wins: the result of ending the transaction counts only when the triggers
    // themselves were made.
    if (err == CoreErrorCodes::kSuccess)
        err = endErr;
    // Autocommit still off means the transaction survived the attempt to end it, for example after
    // a busy commit. It is rolled back so that the caller's statement does not run inside it; a
    // failure here is only logged.
    if (err != CoreErrorCodes::kSuccess && sqlite3_get_autocommit(m_pSqliteDb) == 0)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, EndOuterTransaction(false));
    return err;
}

// Must run before the statement is stepped, or its own rows would be missed. Once the triggers
// exist the flag alone answers, and the statement text is not looked at.
TUInt32 GSqliteDatabase::CreateRecordingTriggersBefore(sqlite3_stmt* stmt)
{
    if (!m_bRecordingTriggersPending || !NeedsRecordingTriggers(stmt))
        return CoreErrorCodes::kSuccess;
    // A transaction can only have been begun by a statement that came here
    // first; made inside one, a rollback would drop them and every later
    // change would go unrecorded.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, sqlite3_get_autocommit(m_pSqliteDb) == 0,
             kTransactionAlreadyPending);
    // A failure sets the flag again, so the next statement that needs the triggers makes another
    // attempt.
    const TUInt32 err = CreateRecordingTriggers();
    if (err != CoreErrorCodes::kSuccess)
        m_bRecordingTriggersPending = true;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

const std::string& GSqliteDatabase::GetInsertHookName()
{
    return kInsertHookName;
}

const std::string& GSqliteDatabase::GetDeleteHookName()
{
    return kDeleteHookName;
}

const std::string& GSqliteDatabase::GetUpdateHookName()
{
    return kUpdateHookName;
}

// For an insert into t with new.a and new.b the result is CREATE TEMPORARY TRIGGER
// t_insert_row_trigger AFTER INSERT ON t, whose body selects SqliteDatabaseFunc_Insert("t", new.a,
// new.b). Names go into the text as given, so they must already be valid SQL there. No columns
// means no trigger.
std::string GSqliteDatabase::GetRecordingTriggerSql(ESqliteDatabaseChangeType changeType,
                                                    const std::string& tableName,
                                                    const std::set<std::string>& columnRefs)
{
    if (columnRefs.empty())
        return std::string();
    const char* timing = nullptr;
    const char* suffix = nullptr;
    const std::string* function = nullptr;
    switch (changeType)
    {
    case kDatabaseChangeType_Insert:
        timing = "AFTER INSERT";
        suffix = "_insert_row_trigger";
        function = &kInsertHookName;
        break;
    case kDatabaseChangeType_Delete:
        // BEFORE, so the function is called while the row is still in the table.
        timing = "BEFORE DELETE";
        suffix = "_delete_row_trigger";
        function = &kDeleteHookName;
        break;
    case kDatabaseChangeType_Update:
        timing = "AFTER UPDATE";
        suffix = "_update_row_trigger";
        function = &kUpdateHookName;
        break;
    default:
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        return std::string();
    }
    std::string sql;
    // A temporary trigger belongs to this connection and ends with it, hence the new round after
    // each open. It also has to be temporary to call functions registered with SQLITE_DIRECTONLY,
    // which SQLite refuses to triggers stored in the database file.
    sql += "CREATE TEMPORARY TRIGGER ";
    sql += tableName;
    sql += suffix;
    sql += " ";
    sql += timing;
    sql += " ON ";
    sql += tableName;
    sql += "\n BEGIN \n  SELECT ";
    sql += *function;
    sql += "(\"";
    sql += tableName;
    sql += "\"";
    // The set fixes the argument order: sorted by text, without duplicates, whatever the table's
    // column order. An update with old.a, new.b and new.a passes new.a, new.b, old.a. The values
    // are recorded without names, so a reader has to count positions in this same order.
    for (std::set<std::string>::const_iterator it = columnRefs.begin(); it != columnRefs.end(); ++it)
    {
        sql += ", ";
        sql += *it;
    }
    sql += ");\n END ; \n";
    return sql;
}

// Gives the form GetRecordingTriggerSql expects in columnRefs: "title" becomes "old.title" or
// "new.title".
std::string GSqliteDatabase::GetRecordingTriggerColumnName(const std::string& columnName,
                                                           ESqliteColumnTriggerRef ref)
{
    switch (ref)
    {
    case kSqliteColumnTriggerRef_Old:
        return GetRecordingTriggerOldColumnName(columnName);
    case kSqliteColumnTriggerRef_New:
        return GetRecordingTriggerNewColumnName(columnName);
    default:
        return std::string();
    }
}

std::string GSqliteDatabase::GetRecordingTriggerNewColumnName(const std::string& columnName)
{
    return "new." + columnName;
}

std::string GSqliteDatabase::GetRecordingTriggerOldColumnName(const std::string& columnName)
{
    return "old." + columnName;
}

// Sets no result, so the trigger's SELECT yields NULL. An error is logged and not handed to
// SQLite, so the write that fired the trigger goes on; the same holds for the two functions below.
void GSqliteDatabase::SqliteDatabaseFunc_Insert(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Insert, context, argc, argv));
}

void GSqliteDatabase::SqliteDatabaseFunc_Delete(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Delete, context, argc, argv));
}

void GSqliteDatabase::SqliteDatabaseFunc_Update(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Update, context, argc, argv));
}

TUInt32 GSqliteDatabase::RecordSqliteDatabaseChange(ESqliteDatabaseChangeType changeType,
                                                    sqlite3_context* context, int argc,
                                                    sqlite3_value** argv)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, context != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, argv != nullptr, CoreErrorCodes::kInvalidParam);
    // This is the pointer RegisterFunctions gave SQLite, so the object must stay at its address
    // for as long as the connection is open.
    GSqliteDatabase* db = static_cast<GSqliteDatabase*>(sqlite3_user_data(context));
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, db, CoreErrorCodes::kNullPointer);

    // The triggers fire whether or not anyone is recording, so this comes before any value is
    // converted and unrecorded writes stay cheap.
    GScopedSqliteTransaction* transaction = db->GetCurrentTransaction();
    if (!transaction || !transaction->IsRecordingChanges())
        return CoreErrorCodes::kSuccess;

    // The table name and at least one column, which is the least GetRecordingTriggerSql ever
    // writes.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, argc < 2, CoreErrorCodes::kError);
    sqlite3_value* sqliteValue = argv[0];
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, sqliteValue, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, sqlite3_value_type(sqliteValue) != SQLITE_TEXT,
             CoreErrorCodes::kError);
    const unsigned char* namePtr = sqlite3_value_text(sqliteValue);
    const std::string tableName(namePtr ? reinterpret_cast<const char*>(namePtr) : "");
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, tableName.empty(), CoreErrorCodes::kError);

    std::vector<boost::shared_ptr<GValue> > values;
    values.reserve(static_cast<size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
    {
        sqliteValue = argv[i];
        CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, sqliteValue, CoreErrorCodes::kNullPointer);
        // Read before the value is fetched: fetching it as another type may convert it, and its
        // type is then no longer reliable.
        const int type = sqlite3_value_type(sqliteValue);
        switch (type)
        {
        case SQLITE_NULL:
            // NULL stays NULL: a value that holds nothing, not the number 0.
        {
            boost::shared_ptr<GValue> spNull(new GValue());
            spNull->Assign(0ULL, GValue::kValueType_NULL);
            values.push_back(spNull);
        }
            break;
        case SQLITE_TEXT:
        {
            const unsigned char* textPtr = sqlite3_value_text(sqliteValue);
            CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, textPtr, CoreErrorCodes::kNullPointer);
            // The length is asked for after the text, so it counts the bytes of that UTF-8 form,
            // and text with a zero byte inside is kept whole.
            values.push_back(boost::shared_ptr<GValue>(new GValue(std::string(
                reinterpret_cast<const char*>(textPtr),
                static_cast<size_t>(sqlite3_value_bytes(sqliteValue))))));
            break;
        }
        case SQLITE_INTEGER:
        {
            // A number that fits stays the signed 32-bit value readers expect;
            // a wider one keeps all 64 bits instead of losing the upper half.
            const TSInt64 n = sqlite3_value_int64(sqliteValue);
            // 2147483647 is stored as an int, 2147483648 as a 64-bit value. The wide form is
            // unsigned: -2147483649 is held as 18446744071562067967, and a reader gets the sign
            // back by converting to signed 64 bits.
            if (n >= INT32_MIN && n <= INT32_MAX)
                values.push_back(boost::shared_ptr<GValue>(new GValue(static_cast<int>(n))));
            else
                values.push_back(boost::shared_ptr<GValue>(
                    new GValue(static_cast<unsigned long long>(n))));
            break;
        }
        // REAL and BLOB values end here. The row is handed over only after the loop, so one such
        // value leaves the whole row unrecorded, never a part of it.
        default:
            GLogger::GetSharedInstance().LogError(kLogId, "Unsupported sqlite type being recorded: %d",
                                                  type);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
        }
    }
    transaction->RecordDatabaseChange(changeType, tableName, values);
    return CoreErrorCodes::kSuccess;
}
