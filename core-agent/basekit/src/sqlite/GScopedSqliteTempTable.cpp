/*
 * Ties a scratch table to the lifetime of an object: the constructor creates the table and its
 * indexes, the destructor drops the table. Neither can return an error, so failures are only
 * logged and a constructed object does not prove that the table exists.
 */
#include "GScopedSqliteTempTable.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GSqliteTableDef.h"

namespace
{
const char* const kLogId = "Database";
}

GScopedSqliteTempTable::GScopedSqliteTempTable(boost::shared_ptr<GSqliteTableDef>& tableDef,
                                               boost::shared_ptr<GSqliteDatabase>& database)
    : mTableDef(tableDef), mDatabase(database)
{
    if (!mDatabase || !mTableDef)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, mDatabase, CoreErrorCodes::kNullPointer);
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, mTableDef, CoreErrorCodes::kNullPointer);
        return;
    }
    // The table comes first: if it cannot be created, there is nothing to index and the second
    // statement is skipped.
    const TUInt32 err = mDatabase->ExecNonQuery(mTableDef->GetCreateTableSql(true, true));
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        return;
    }
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                mDatabase->ExecNonQuery(mTableDef->GetCreateIndexSql()));
}

// The drop also runs after a failed creation, which IF EXISTS allows for. In the statement %w
// doubles quotes inside the name, so a"b becomes a""b and stays one identifier.
GScopedSqliteTempTable::~GScopedSqliteTempTable()
{
    if (!mDatabase || !mTableDef)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, mDatabase, CoreErrorCodes::kNullPointer);
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, mTableDef, CoreErrorCodes::kNullPointer);
    }
    else
    {
        // Only temp.: a scratch table must never drop a real table of that name.
        const std::string sql = GSqliteDatabase::FormatSql("DROP TABLE IF EXISTS temp.\"%w\"; ",
                                                           mTableDef->GetName().c_str());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, mDatabase->ExecNonQuery(sql));
    }
    mDatabase.reset();
    mTableDef.reset();
}
