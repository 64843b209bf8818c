/*
 * Gives a table an integer-style key column and registers it for change recording, so that a
 * recorded change can name its row. The two static name helpers fix the naming rule for keys,
 * which other table definitions use to name columns that refer to them.
 */
#include "GSqliteTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Database";
}

GSqlitePrimaryKeyTableDef::GSqlitePrimaryKeyTableDef(const std::string& strName)
    : GSqliteTableDef(strName)
{
    // Held by shared pointer, as the same column object goes to the column list and to the
    // recording setup.
    boost::shared_ptr<GSqliteColumnDef> spId(new GSqlitePrimaryKeyColumnDef(GetPKColumnName()));
    AddColumnDef(spId);
    // A failed registration is logged and construction goes on.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, AddInsertRecordingTriggerColumn(spId));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                AddUpdateRecordingTriggerColumn(spId, kSqliteColumnTriggerRef_New));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, AddDeleteRecordingTriggerColumn(spId));
    // Old and new values go under the same key name, so an insert (only NEW) and a delete (only
    // OLD) record the row id alike.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                AddRecordingTriggerColumnNameMapping(spId, kSqliteColumnTriggerRef_New,
                                                     GetSqliteChangePrimaryKey()));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                AddRecordingTriggerColumnNameMapping(spId, kSqliteColumnTriggerRef_Old,
                                                     GetSqliteChangePrimaryKey()));
}

GSqlitePrimaryKeyTableDef::~GSqlitePrimaryKeyTableDef() {}

const std::string& GSqlitePrimaryKeyTableDef::GetPKColumnName()
{
    // A local static is built on first use, so table definitions created during static start-up
    // can call this too.
    static const std::string sName("id");
    return sName;
}

std::string GSqlitePrimaryKeyTableDef::GetFKColumnName(const std::string& strTableName,
                                                      const std::string& strColumnName)
{
    // Table Font with column id gives "Font_id".
    return strTableName + "_" + strColumnName;
}
