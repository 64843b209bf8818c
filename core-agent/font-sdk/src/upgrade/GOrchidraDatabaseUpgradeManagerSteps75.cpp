// The chain's steps from 75 to 94: the library type as text, the web-font
// columns of memberships, faces, sets and libraries, then the asset files'
// folder, the faces' Windows full name, the activation mode as text, the
// permission to activate, the system-font setting of users and the
// licensing flag of servers; then library type 8, activation modes 9 to 11
// and the design mark of faces, and their Google web-font identifier.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "68/GHistoricTables_68.h"
#include "71/GHistoricTables_71.h"
#include "75/GHistoricTables_75.h"
#include "76/GHistoricTables_76.h"
#include "77/GHistoricTables_77.h"
#include "80/GHistoricTables_80.h"
#include "91/GHistoricTables_91.h"
#include "93/GHistoricTables_93.h"
#include "94/GHistoricTables_94.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
// Keys are column names of the new table, values the text put into that column for each existing
// row. Numbers and booleans go in as text too. A column listed here is not copied, so its default
// wins even where the old table already holds a value.
typedef std::map<std::string, std::string> TDefaults;

// A table of the builds up to 80 that nothing reads any more.
const char* const kDropPragmaTableSql = "DROP TABLE Pragma ;";
}  // namespace

// The type keeps its value, now as text.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade75To76(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontWorkgroupTableDef_76 fontWorkgroupTableDef;
    // No defaults are given, so each column of the 76 definition is read by name from the old
    // table and must exist there. The copy itself does the conversion: SQLite turns an integer 2
    // into '2' when it lands in a column of text affinity.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef_75::GetTableName(), fontWorkgroupTableDef, {}));
    // The version goes up last. An error in the rebuild returns first, so 76 is not recorded for a
    // library table still in its old form.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(76));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade76To77(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // Holds the membership table that ties faces to libraries, although the other steps use this
    // variable name for the library table itself.
    GFontFaceWorkgroupTableDef_77 fontWorkgroupTableDef;
    const TDefaults newColumnDefaults = {{GFontFaceWorkgroupTableDef_77::GetWebFontUUIDColumnName(), ""}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceWorkgroupTableDef_68::GetTableName(), fontWorkgroupTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(77));
    return CoreErrorCodes::kSuccess;
}

// Existing libraries start as not offered for web use.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade77To80(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_80 fontFaceTableDef;
    GFontSetTableDef_80 fontSetTableDef;
    GFontWorkgroupTableDef_80 fontWorkgroupTableDef;

    // One map serves three rebuilds in turn. Each assignment replaces its whole content, which
    // matters: a default left over from the table before would be added to the next INSERT as a
    // column that table need not have, and the statement would fail.
    TDefaults newColumnDefaults = {
        {GFontFaceTableDef_80::GetFontPriceColumnName(), GStringUtils::AsciiStringFromNumber(0)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef_75::GetTableName(), fontFaceTableDef, newColumnDefaults));
    newColumnDefaults = {{GFontSetTableDef_80::GetAppIdentifierColumnName(), ""}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontSetTableDef_71::GetTableName(), fontSetTableDef, newColumnDefaults));
    newColumnDefaults = {
        {GFontWorkgroupTableDef_80::GetUsageColumnName(), GStringUtils::AsciiStringFromNumber(0)},
        {GFontWorkgroupTableDef_80::GetEnabledColumnName(), GOrchidraSql::BoolToSqlString(false)},
        {GFontWorkgroupTableDef_80::GetPriceColumnName(), GStringUtils::AsciiStringFromNumber(0)},
        {GFontWorkgroupTableDef_80::GetSubsettingColumnName(), GStringUtils::AsciiStringFromNumber(1)}};
    // The library table was last rebuilt in the step to 76, hence its name from there. The four
    // columns above take their defaults, with subsetting alone starting at 1, and the text type
    // made by that step is copied as it stands.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef_76::GetTableName(), fontWorkgroupTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(80));
    return CoreErrorCodes::kSuccess;
}

// Every user's system-font setting starts over at 0, and replication starts
// over from the servers' first change.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade80To91(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_91 fontFaceTableDef;
    GAssetFileTableDef_91 assetFileTableDef;
    GFontActivationTableDef_91 fontActivationTableDef;
    GFontWorkgroupUserPermissionsTableDef_91 workgroupPermissionsTableDef;
    GFontWorkgroupTableDef_91 workgroupTableDef;
    GServerUserTableDef_91 serverUserTableDef;
    GServerTableDef_91 serverTableDef;

    TDefaults newColumnDefaults = {
        {GAssetFileTableDef_91::GetComplianceStatusColumnName(), GStringUtils::AsciiStringFromNumber(0)},
        {GAssetFileTableDef_91::GetDirColumnName(), ""}};
    // Old name and new layout come from the same 91 class here and in the rebuilds below. That
    // works because RebuildTable renames the old table before it creates the new one, so the two
    // never hold one name at once.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GAssetFileTableDef_91::GetTableName(), assetFileTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PopulateLocalDirColumnInDb(db));
    newColumnDefaults = {{GFontFaceTableDef_91::GetWindowsFullNameColumnName(), ""},
                         {GFontFaceTableDef_91::GetBlacklistScopeColumnName(), GStringUtils::AsciiStringFromNumber(0)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef_91::GetTableName(), fontFaceTableDef, newColumnDefaults));
    // Copies the full name into the Windows full name, column to column within the row. It follows
    // the rebuild that adds the column, and goes through m_rebuilds because the face rows may
    // still be waiting for their copy.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_rebuilds.Update(*db, {GFontFaceTableDef_91::GetTableName(),
                                    GFontFaceTableDef_91::GetWindowsFullNameColumnName(),
                                    GFontFaceTableDef_91::GetFullNameColumnName(),
                                    "",
                                    {}}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef_91::GetTableName(), workgroupTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontActivationTableDef_91::GetTableName(), fontActivationTableDef, {}));
    newColumnDefaults = {{GFontWorkgroupUserPermissionsTableDef_91::GetCanActivateFontsColumnName(),
                          GOrchidraSql::BoolToSqlString(true)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupUserPermissionsTableDef_91::GetTableName(), workgroupPermissionsTableDef,
                         newColumnDefaults));
    // There is no IF EXISTS in this statement, so the table has to be there: without it the step
    // ends with an error and 91 is not recorded.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(kDropPragmaTableSql));
    // Naming the setting here keeps GetRebuildValues from copying it, which is how a value stored
    // before gives way to 0.
    newColumnDefaults = {
        {GServerUserTableDef_91::GetSystemFontManagementSettingColumnName(), GStringUtils::AsciiStringFromNumber(0)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef_91::GetTableName(), serverUserTableDef, newColumnDefaults));
    newColumnDefaults = {
        {GServerTableDef_91::GetIsFontLicensingEnabledColumnName(), GOrchidraSql::BoolToSqlString(true)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerTableDef_91::GetTableName(), serverTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::ClearAllServerReplicationStates(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(91));
    return CoreErrorCodes::kSuccess;
}

// The names of the old tables come from the current definitions, which holds as long as the tables
// are not renamed. The layouts must stay those of the 93 classes: a current definition can ask for
// columns that only later steps add, and copying those by name would fail.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade91To93(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontWorkgroupTableDef_93 fontWorkgroupTableDef;
    GFontFaceTableDef_93 fontFaceTableDef;
    GFontActivationTableDef_93 fontActivationTableDef;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), fontWorkgroupTableDef, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontActivationTableDef::GetTableName(), fontActivationTableDef, {}));
    const TDefaults newColumnDefaults = {{GFontFaceTableDef_93::GetDesignEnabledColumnName(), ""}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontFaceTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(93));
    return CoreErrorCodes::kSuccess;
}

// No existing face is a Google web font.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade93To94(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_94 fontFaceTableDef;
    // kNULLColumnValueString is a marker: GetRebuildValues turns it into an SQL NULL, while other
    // defaults go through EscapeString and arrive as text. The existing faces thus have no
    // identifier at all.
    const TDefaults newColumnDefaults = {
        {GFontFaceTableDef_94::GetGoogleWebFontIdentifierColumnName(), kNULLColumnValueString}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontFaceTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(94));
    return CoreErrorCodes::kSuccess;
}
