#pragma once

// Which values of a column the change records of a table carry, and under
// which keys: one call per column instead of one registration per value.
#include <string>

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GSqliteColumnDef.h"
#include "GSqliteTableDef.h"

enum ERecordedValues
{
    kRecordOnInsert = 1,
    kRecordNewOnUpdate = 2,
    kRecordOldOnUpdate = 4,
    kRecordOnDelete = 8
};

// Registers the column for the changes named in values (or-ed
// ERecordedValues) and maps its new and old values to the keys given (an
// empty key maps nothing). Failures are logged under "Database".
inline void RecordColumn(GSqliteTableDef& table, const boost::shared_ptr<GSqliteColumnDef>& column, int values,
                         const std::string& newKey, const std::string& oldKey = std::string())
{
    const char* const kLogId = "Database";
    const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
    if (values & kRecordOnInsert)
        CHK_ERR_LOG(kLevel, kLogId, table.AddInsertRecordingTriggerColumn(column));
    if (values & kRecordNewOnUpdate)
        CHK_ERR_LOG(kLevel, kLogId, table.AddUpdateRecordingTriggerColumn(column, kSqliteColumnTriggerRef_New));
    if (values & kRecordOldOnUpdate)
        CHK_ERR_LOG(kLevel, kLogId, table.AddUpdateRecordingTriggerColumn(column, kSqliteColumnTriggerRef_Old));
    if (values & kRecordOnDelete)
        CHK_ERR_LOG(kLevel, kLogId, table.AddDeleteRecordingTriggerColumn(column));
    if (!newKey.empty())
        CHK_ERR_LOG(kLevel, kLogId,
                    table.AddRecordingTriggerColumnNameMapping(column, kSqliteColumnTriggerRef_New, newKey));
    if (!oldKey.empty())
        CHK_ERR_LOG(kLevel, kLogId,
                    table.AddRecordingTriggerColumnNameMapping(column, kSqliteColumnTriggerRef_Old, oldKey));
}
