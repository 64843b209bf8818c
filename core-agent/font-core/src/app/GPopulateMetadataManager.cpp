#include "GPopulateMetadataManager.h"

#include "GCheck.h"
#include "GMetadataConstants.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "PopulateMetadataManager";

typedef TUInt32 (*TInsertName)(GOrchidraSql::TDatabasePtr&, const std::string&);

// Every name in list order inside one transaction, which rolls back by
// itself when an insert fails.
TUInt32 InsertAll(const std::vector<std::string>& names, TInsertName insert)
{
    GScopedSqliteTransaction transaction;
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GPopulateMetadataManager::GetDatabase(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    for (const std::string& name : names)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, insert(db, name));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}
}  // namespace

TUInt32 GPopulateMetadataManager::GetDatabase(GOrchidraSql::TDatabasePtr& spDb)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(spDb, true, false));
    return 0;
}

TUInt32 GPopulateMetadataManager::InsertStyles()
{
    return InsertAll(GMetadataConstants::GetStyles(), &GOrchidraSql::InsertStyle);
}

TUInt32 GPopulateMetadataManager::InsertFoundries()
{
    return InsertAll(GMetadataConstants::GetFoundries(), &GOrchidraSql::InsertFontFoundry);
}

TUInt32 GPopulateMetadataManager::InsertClassifications()
{
    return InsertAll(GMetadataConstants::GetClassifications(), &GOrchidraSql::InsertClassification);
}
