#include "GOrchidraSql.h"

#include "GOrchidraSqlInternal.h"
#include "GSqliteDatabase.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"

const char* const OrchidraSql::kLogId = "Database";

const char* GOrchidraSql::BoolToSqlString(bool bValue)
{
    return bValue ? "1" : "0";
}

TUInt32 OrchidraSql::CheckSchemaName(const boost::shared_ptr<GSqliteDatabase>& db,
                                     const std::string& strTableName,
                                     const std::string& strColumnName)
{
    CHK_SQL_DB(db);
    const boost::shared_ptr<GSqliteSchemaDef> spSchema = db->GetSchemaDef();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, spSchema.get(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GSqliteTableDef> spTable;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             spSchema->GetTableDefByName(strTableName, spTable) != 0,
             CoreErrorCodes::kInvalidParam);
    if (strColumnName.empty())
        return 0;
    boost::shared_ptr<GSqliteColumnDef> spColumn;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             spTable->GetColumnDefByName(strColumnName, spColumn) != 0,
             CoreErrorCodes::kInvalidParam);
    return 0;
}
