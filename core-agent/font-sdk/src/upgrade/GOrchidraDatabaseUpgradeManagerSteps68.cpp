// The chain's steps from 68 to 75: the allowed system fonts as server data,
// the vault's short folder names (again, for a file that came from 62) and
// the system fonts counted as permanently active in sets; then the font
// type "TrueType Collection", the users' start-up sets and replication
// date, and font location 9, the servers' columns and the libraries' sites.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "1004/GHistoricTables_1004.h"
#include "68/GHistoricTables_68.h"
#include "69/GHistoricTables_69.h"
#include "71/GHistoricTables_71.h"
#include "72/GHistoricTables_72.h"
#include "74/GHistoricTables_74.h"
#include "75/GHistoricTables_75.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraSql.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"
#include "GUuid.h"

using GUpgradeInternal::ExecEach;
using GUpgradeInternal::kLogId;
using GUpgradeInternal::kSetCounterTriggerDrops;

namespace
{
typedef std::map<std::string, std::string> TDefaults;

// The server of an allowed system font may be NULL at 68 (a font allowed
// here, on no server) but not from 69 on, where no server is 0: such a row
// takes 0 before the copy, which would fail on it, and one that would then
// repeat an allowance of its name is dropped.
TUInt32 GiveAllowedSystemFontsWithoutServerServerZero(GSqliteDatabase& db)
{
    const std::string table = GAllowedSystemFontsTableDef_68::GetTableName();
    const std::string server = GAllowedSystemFontsTableDef_68::GetServerFKColumnName();
    const std::string fileName = GAllowedSystemFontsTableDef_68::GetFileNameColumnName();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecNonQuery("DELETE FROM " + table + " WHERE " + server + " IS NULL AND EXISTS ( SELECT 1 FROM " +
                            table + " AS other WHERE other." + fileName + " = " + table + "." + fileName +
                            " AND ( other." + server + " = 0 OR ( other." + server + " IS NULL AND other.rowid < " +
                            table + ".rowid ) ) );"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecNonQuery("UPDATE " + table + " SET " + server + " = 0 WHERE " + server + " IS NULL;"));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade68To71(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GAllowedSystemFontsTableDef_69 allowedSystemFontsTableDef;
    GFontFaceSetTableDef_71 fontFaceSetTableDef;

    const TDefaults newColumnDefaults = {
        {GOrchidraServerBaseTableDef::GetServerUuidColumnName(), GUuid::kEmptyUuid.GetString()},
        {GOrchidraServerBaseTableDef::GetServerVersionColumnName(), GStringUtils::AsciiStringFromUnsignedNumber(0)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GiveAllowedSystemFontsWithoutServerServerZero(*db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GAllowedSystemFontsTableDef_69::GetTableName(), allowedSystemFontsTableDef,
                         newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSPrepareToMoveFontsInVault(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpgradeShortenedVaultPathsInDb(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpgradeShortenedVaultPathsInVault(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecEach(*db, kSetCounterTriggerDrops));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(fontFaceSetTableDef.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RecalculateSystemFontSetActivationCounts(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(71));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade71To72(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFamilyGroupTableDef_1004 familyGroupTableDef;
    GFontFaceTableDef_72 fontFaceTableDef;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFamilyGroupTableDef_1004::GetTableName(), familyGroupTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef_72::GetTableName(), fontFaceTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(72));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade72To74(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GServerUserTableDef_74 serverUserTableDef;
    const TDefaults newColumnDefaults = {
        {GServerUserTableDef_74::GetDateLastReplicatedColumnName(), ""},
        {GServerUserTableDef_74::GetDisableStartupSetsColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef_74::GetTableName(), serverUserTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(74));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade74To75(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_75 fontFaceTableDef;
    GServerTableDef_75 serverTableDef;
    GFontWorkgroupTableDef_75 fontWorkgroupTableDef;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef_75::GetTableName(), fontFaceTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerTableDef_75::GetTableName(), serverTableDef, {}));
    const TDefaults newColumnDefaults = {{GFontWorkgroupTableDef_75::GetSitesColumnName(), ""}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef_75::GetTableName(), fontWorkgroupTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(75));
    return CoreErrorCodes::kSuccess;
}
