// The chain's steps from 94 to 107: the favourite flag and the smart lists
// with the display names read again, the web-font columns gone, then the
// favourites as rows of their own table, licence terms, owned smart lists
// and the font-access flags of users.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "107/GHistoricTables_107.h"
#include "97/GHistoricTables_97.h"
#include "98/GHistoricTables_98.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceTableDisplayNameUpdater.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteColumnDef.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"
#include "GUuid.h"

using GUpgradeInternal::kLogId;

namespace
{
// The first guard trigger the step to 107 makes carries this number.
const TUInt32 kFavoriteGuardSequenceNumber = 102;
}  // namespace

// No face is a favourite yet; names read again from the fonts replace
// stored ones that differ (a restore reads only its own vault).
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade94To97(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_97 fontFaceTableDef;
    GFontSmartListTableDef_97 smartlistTableDef;
    const std::map<std::string, std::string> newColumnDefaults = {
        {GFontFaceTableDef_97::GetIsFavoriteColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontFaceTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, smartlistTableDef));
    GFileSystemSpec vaultRoot;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVaultRoot(vaultRoot));
    {
        // The block ends the updater's life before the version is raised. Its last argument is
        // true when fonts outside the vault may not be read.
        GFontFaceTableDisplayNameUpdater nameUpdater(db, nullptr, vaultRoot, !MayReadFontsOutsideVault());
        // Has to be set before the scan: the face rows may still be held back for a later copy,
        // and the updater must find and change them there.
        nameUpdater.SetPendingRebuilds(m_rebuilds);
        std::vector<TUInt32> fontIds;
        std::vector<std::string> displayNames;
        // The scan fills two lists and the update takes them as they are. An id and its name
        // belong together by position, so neither list may be sorted or filtered alone.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, nameUpdater.ScanFontsForNewDisplayNames(fontIds, displayNames));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                nameUpdater.UpdateDatabaseWithNewDisplayNames(fontIds, displayNames));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(97));
    return CoreErrorCodes::kSuccess;
}

// Both rebuilds run without defaults. The copy lists only the columns of the 98 definitions, so a
// column of the old table that these no longer name is left behind with its data when the old
// table is dropped.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade97To98(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontFaceTableDef_98 fontTable;
    GFontWorkgroupTableDef_98 workgroupTable;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), workgroupTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(98));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade98To107(TDatabasePtr& db)
{
    // The counter is static and shared, so it is set before the definitions below are built and
    // before a trigger is made. Moving this line down could change the numbers the triggers of
    // this step carry.
    GSqliteForeignKeyColumnDef::sSequenceNum.store(kFavoriteGuardSequenceNumber);
    GFavoriteTableDef_107 favoriteTableDef;
    GFontFaceTableDef_107 fontFaceTableDef;
    GFontLicenseEULATableDef_107 eulaTableDef;
    GFontLicenseTableDef_107 fontLicenseTableDef;
    GFontLicenseTermsOfUseTableDef_107 fontLicenseTermsOfUseTableDef;
    GTermsOfUseTableDef_107 termsOfUseTableDef;
    GFontSmartListTableDef_107 smartListTableDef;
    GFontWorkgroupTableDef_107 fontWorkgroupTableDef;
    GServerUserTableDef_107 userTableDef;
    std::vector<TUInt32> favoriteFontIds;
    std::map<std::string, std::string> newColumnDefaults;

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, favoriteTableDef));
    // Must run before the face table is rebuilt, because the flag is a column of the 98 layout and
    // the copy takes only columns of the new definition. The ids wait in memory until the new face
    // table is in place.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAllFavoriteFontsFromSchema98(db, favoriteFontIds));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontFaceTableDef::GetTableName(), fontFaceTableDef, newColumnDefaults));
    // Relies on the rebuild having kept each face's primary key, since the ids were read from the
    // old rows.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetFavoriteFonts_107(db, favoriteFontIds));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, eulaTableDef));
    newColumnDefaults = {{GFontLicenseTableDef_107::GetEnforcementModeColumnName(), "0"}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontLicenseTableDef_107::GetTableName(), fontLicenseTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, termsOfUseTableDef));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, fontLicenseTermsOfUseTableDef));
    // Lists made before this step get no owner: the marker becomes an SQL NULL in the user column.
    // Their server version starts at 0.
    newColumnDefaults = {{GFontSmartListTableDef_107::GetUserFKColumnName(), kNULLColumnValueString},
                         {GOrchidraServerBaseTableDef::GetServerUuidColumnName(), GUuid::kEmptyUuid.GetString()},
                         {GOrchidraServerBaseTableDef::GetServerVersionColumnName(),
                          GStringUtils::AsciiStringFromUnsignedNumber(0)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontSmartListTableDef_107::GetTableName(), smartListTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), fontWorkgroupTableDef, {}));
    // Existing users start with neither access, unlike the permission to activate in the step to
    // 91, which starts as true.
    newColumnDefaults = {
        {GServerUserTableDef_107::GetCanAccessNimbraFontsColumnName(), GOrchidraSql::BoolToSqlString(false)},
        {GServerUserTableDef_107::GetCanAccessGoogleFontsColumnName(), GOrchidraSql::BoolToSqlString(false)}};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef::GetTableName(), userTableDef, newColumnDefaults));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(107));
    return CoreErrorCodes::kSuccess;
}

// Collects the primary keys of the faces whose flag is true, for SetFavoriteFonts_107 to store.
// The list is cleared first, so ids from an earlier call do not remain, even after an error.
TUInt32 GOrchidraDatabaseUpgradeManager::GetAllFavoriteFontsFromSchema98(TDatabasePtr& db,
                                                                         std::vector<TUInt32>& fontIds)
{
    fontIds.clear();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    // Only read: the rows waiting for their copy serve, as they are.
    const GPendingTableRebuilds::GScopedHeldRowsRead faces(m_rebuilds, GFontFaceTableDef_98::GetTableName());
    // The query names faces.Source() instead of the table, since the rows may sit elsewhere until
    // their copy. The reader stays in scope to the end of the method, past the last use of the
    // result.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, "SELECT " + GSqlitePrimaryKeyTableDef::GetPKColumnName() + "  FROM " +
                                   faces.Source() + " WHERE " +
                                   GFontFaceTableDef_98::GetIsFavoriteColumnName() + " = " +
                                   GOrchidraSql::BoolToSqlString(true) + "; "));
    if (rs.GetRowCount() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetColumnAsTUInt32Vector(GSqlitePrimaryKeyTableDef::GetPKColumnName(), fontIds));
    return CoreErrorCodes::kSuccess;
}

// Every favourite becomes one of no particular user; one already there is
// passed over by the pair's uniqueness.
TUInt32 GOrchidraDatabaseUpgradeManager::SetFavoriteFonts_107(TDatabasePtr& db, const std::vector<TUInt32>& fontIds)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    if (fontIds.empty())
        return CoreErrorCodes::kSuccess;
    // Parameter 1 is the face and 2 the user. For ids 4 and 9 the loop adds (4, kNoUserId) and (9,
    // kNoUserId); an id given twice leaves one row.
    const std::string statement = "INSERT OR IGNORE INTO " + GFavoriteTableDef_107::GetTableName() + " ( " +
                                  GFavoriteTableDef_107::GetFontFaceFKColumnName() + " , " +
                                  GFavoriteTableDef_107::GetUserIdFKColumnName() + " ) VALUES ( ?1, ?2 ) ";
    // One transaction holds all the inserts, so an error on a later id returns before Commit and
    // the earlier ones are not kept on their own. It also spares SQLite a commit per row.
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));
    for (const TUInt32 kFontID : fontIds)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(statement, {kFontID, GServerUserTableDef::kNoUserId}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
