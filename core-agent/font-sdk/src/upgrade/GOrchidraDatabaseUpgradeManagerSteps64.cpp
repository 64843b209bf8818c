// The chain's step to 68, from 62 and from 64: the allowed system fonts and
// the user settings as tables of their own, the tables of files, users,
// sessions, permissions and memberships at their layouts of 68, and, from
// 64, the system-font kind of faces.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "68/GHistoricTables_68.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSqliteColumnDef.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
typedef std::map<std::string, std::string> TDefaults;

// The first guard trigger the step to 68 makes carries this number.
const TUInt32 kUserSettingsGuardSequenceNumber = 99;
// The one start version whose faces have no system-font kind yet; those of
// 62 have it.
const TUInt32 kFacesWithoutSystemFontKindVersion = 64;
}  // namespace

// Every stored session counts as offline since the upgrade; every permission
// row starts without the right to make permanently active server sets.
TUInt32 GOrchidraDatabaseUpgradeManager::UpgradeTo68(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GAllowedSystemFontsTableDef_68 allowedSysFontsTableDef;
    GAssetFileTableDef_68 assetFileTableDef;
    GUserSettingsTableDef_68 userSettingsTableDef;
    GServerUserTableDef_68 serverUserTableDef;
    GServerSessionTableDef_68 serverSessionTableDef;
    GFontWorkgroupUserTableDef_68 fontWorkgroupUserTableDef;
    GFontWorkgroupUserPermissionsTableDef_68 permissionsTableDef;
    GFontActivationTableDef_68 fontActivationTableDef;
    GFontActivationFileTableDef_68 fontActivationFileTableDef;
    GFontPreviewActivationFileTableDef_68 fontPreviewActivationFileTableDef;
    GFontFaceFileTableDef_68 fontFaceFileTableDef;
    GFontFaceSetTableDef_68 fontFaceSetTableDef;
    GFontFaceWorkgroupTableDef_68 fontFaceWorkgroupTableDef;
    GFontFaceStyleTableDef_68 fontFaceStyleTableDef;
    GFontFaceKeywordTableDef_68 fontFaceKeywordTableDef;
    GFontFaceLicenseTableDef_68 fontFaceLicenseTableDef;
    GFontFaceTableDef_68 fontFaceTableDef;
    TUInt32 currentSchemaVersion = 0;
    TDefaults newColumnDefaults;

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->GetSchemaVersion(currentSchemaVersion));
    GSqliteForeignKeyColumnDef::sSequenceNum.store(kUserSettingsGuardSequenceNumber);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, allowedSysFontsTableDef));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, userSettingsTableDef));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GAssetFileTableDef_68::GetTableName(), assetFileTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontActivationTableDef_68::GetTableName(), fontActivationTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef_68::GetTableName(), serverUserTableDef, {}));
    newColumnDefaults = {{GServerSessionTableDef_68::GetLastOfflineColumnName(), GDateTime().GetAsISO8601String(true)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerSessionTableDef_68::GetTableName(), serverSessionTableDef, newColumnDefaults));
    if (currentSchemaVersion == kFacesWithoutSystemFontKindVersion)
    {
        newColumnDefaults = {
            {GFontFaceTableDef_68::GetSystemFontKindColumnName(), GStringUtils::AsciiStringFromNumber(0)}};
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ReplaceTable(db, GFontFaceTableDef_68::GetTableName(), fontFaceTableDef, newColumnDefaults));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ResetSystemFontKindColumn(db));
    }
    newColumnDefaults = {{GFontWorkgroupUserPermissionsTableDef_68::GetCanCreateServerPermActiveSetsColumnName(),
                          GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupUserPermissionsTableDef_68::GetTableName(), permissionsTableDef,
                         newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontActivationFileTableDef_68::GetTableName(), fontActivationFileTableDef, {}));
    CHK_ERR(
        GLogger::kLoggingLevel_Error, kLogId,
        ReplaceTable(db, GFontPreviewActivationFileTableDef_68::GetTableName(), fontPreviewActivationFileTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceFileTableDef_68::GetTableName(), fontFaceFileTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceStyleTableDef_68::GetTableName(), fontFaceStyleTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceKeywordTableDef_68::GetTableName(), fontFaceKeywordTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceSetTableDef_68::GetTableName(), fontFaceSetTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceWorkgroupTableDef_68::GetTableName(), fontFaceWorkgroupTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupUserTableDef_68::GetTableName(), fontWorkgroupUserTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceLicenseTableDef_68::GetTableName(), fontFaceLicenseTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(68));
    return CoreErrorCodes::kSuccess;
}
