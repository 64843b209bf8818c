// The chain's steps from 107 to 1004: location 11 and library type 9, the
// asset files' folder filled again, then the face identifier of asset
// files, the cloud login table, locked smart sets without their library,
// library type 10, and servers of types 1 and 3 only.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "1004/GHistoricTables_1004.h"
#include "110/GHistoricTables_110.h"
#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade107To108(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(108));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade108To110(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_110 fontTable;
    GFontWorkgroupTableDef_110 workgroupTable;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), workgroupTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(110));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade110To111(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PopulateLocalDirColumnInDb(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(111));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade111To112(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(112));
    return CoreErrorCodes::kSuccess;
}

// A server row of type 2 fits no longer: its copy fails, and the step with it.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade112To1004(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GAssetFileTableDef_1004 assetFileTable;
    GFontFaceTableDef_1004 fontTable;
    GFontSmartSetTableDef_1004 smartSetTable;
    GFontWorkgroupTableDef_1004 workgroupTable;
    GServerTableDef_1004 serverTable;
    GServerUserTableDef_1004 userTable;
    GTressoryServerSessionTableDef_1004 serverSessionTable;

    std::map<std::string, std::string> newColumnDefaults = {
        {GAssetFileTableDef_1004::GetFontIdentifierColumnName(), kNULLColumnValueString}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GAssetFileTableDef::GetTableName(), assetFileTable, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef::GetTableName(), userTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), workgroupTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceTable(db, GServerTableDef::GetTableName(), serverTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, serverSessionTable));
    newColumnDefaults = {{GFontSmartSetTableDef_1004::GetIsLockedColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontSmartSetTableDef::GetTableName(), smartSetTable, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1004));
    return CoreErrorCodes::kSuccess;
}
