// System-font repairs of the upgrade: system-font kinds, the active-font
// counters of the system-font sets, the protected local system fonts.
// The tables and columns they name have kept their names since schema 71.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationTableDef.h"
#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
// Log id for the two calls that fetch the protected fonts; the other checks here log under kLogId.
const char* const kDataFacadeLogId = "DataFacade";

// The activation rows of a set's faces in the given modes.
std::string ActiveRowCount(const std::string& modes)
{
    const std::string fa = GFontActivationTableDef::GetTableName();
    const std::string ffs = GFontFaceSetTableDef::GetTableName();
    // Built to stand as a value in an UPDATE, hence the brackets. It counts activation rows, not
    // faces: a face of the set with two matching rows adds 2, and a row with activation id 0 adds
    // nothing. The set's id comes from ?1 of the statement around it, and the modes are spliced in
    // as text because one parameter cannot stand for a list.
    return "( SELECT COUNT(*) FROM " + fa + " JOIN " + ffs + " ON " + fa + "." +
           GFontActivationTableDef::GetFaceIdFKColumnName() + " = " + ffs + "." +
           GFontFaceSetTableDef::GetFontFaceFKColumnName() + " WHERE " + ffs + "." +
           GFontFaceSetTableDef::GetSetFKColumnName() + " = ?1 AND " + fa + "." +
           GFontActivationTableDef::GetStatusColumnName() + " IN ( " + modes + " ) AND " + fa + "." +
           GFontActivationTableDef::GetActivationIdColumnName() + " <> 0 )";
}
}  // namespace

// Sets the faces in the five system locations to optional. Run it before ProtectLocalSystemFonts:
// local system fonts are among those locations, so a reset afterwards would turn the required ones
// back to optional.
TUInt32 GOrchidraDatabaseUpgradeManager::ResetSystemFontKindColumn(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // One value list serves both parts: ?1 is the new kind, ?2 to ?6 are the locations, in the
    // order given at the end.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_rebuilds.Update(
                *db, {GFontFaceTableDef::GetTableName(),
                      GFontFaceTableDef::GetSystemFontKindColumnName(),
                      "?1",
                      GFontFaceTableDef::GetFontLocationColumnName() + " IN ( ?2, ?3, ?4, ?5, ?6 )",
                      {static_cast<int>(kSystemFontKind_Optional), static_cast<int>(kLocationType_SystemUnknown),
                       static_cast<int>(kLocationType_SystemUser), static_cast<int>(kLocationType_SystemLocal),
                       static_cast<int>(kLocationType_SystemNetwork), static_cast<int>(kLocationType_System)}}));
    return CoreErrorCodes::kSuccess;
}

// Counts afresh from the activation rows instead of adjusting the stored counters, so running it
// twice gives the same result. One transaction covers all the sets, and an error returns before
// Commit.
TUInt32 GOrchidraDatabaseUpgradeManager::RecalculateSystemFontSetActivationCounts(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, "SELECT " + GSqlitePrimaryKeyTableDef::GetPKColumnName() + " FROM " +
                                   GFontSetTableDef::GetTableName() + " WHERE " + GFontSetTableDef::GetTypeColumnName() +
                                   " IN ( 2, 3, 4, 5, 6 );"));
    if (rs.GetRowCount() > 0)
    {
        // Permanent: user, server and system; temporary: user, plug-in and
        // global auto-activation.
        const std::string update = "UPDATE " + GFontSetTableDef::GetTableName() + " SET " +
                                   GFontCountTableDef::GetPermActiveFontCountColumnName() + " = " +
                                   ActiveRowCount("4, 5, 6") + ", " +
                                   GFontCountTableDef::GetTempActiveFontCountColumnName() + " = " +
                                   ActiveRowCount("3, 1, 2") + " WHERE " +
                                   GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = ?1;";
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            TUInt32 setID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, setID));
            // The single bound id fills ?1 in both counts and in the WHERE. A set whose faces have
            // rows in modes 4, 4 and 3, with activation ids other than 0, gets 2 permanent and 1
            // temporary; one without matching rows gets 0 and 0.
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(update, {setID}));
        }
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::GetProtectedSystemFonts(std::set<std::string>& vPostscriptNames)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraConfig::OSGetProtectedSystemFonts(vPostscriptNames));
    return CoreErrorCodes::kSuccess;
}

// Marks as required those local system fonts whose PostScript name is on the protected list. A
// face with such a name in another location keeps its kind.
TUInt32 GOrchidraDatabaseUpgradeManager::ProtectLocalSystemFonts(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    std::set<std::string> vPostscriptNames;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetProtectedSystemFonts(vPostscriptNames));
    if (vPostscriptNames.empty())
        return CoreErrorCodes::kSuccess;
    GSqliteBindValues values = {static_cast<int>(kSystemFontKind_Required),
                                static_cast<int>(kLocationType_SystemLocal)};
    std::string placeholders;
    for (const std::string& name : vPostscriptNames)
    {
        // The name is added first, so the size of the list is its parameter number. The two fixed
        // values take ?1 and ?2; two names then give "?3, ?4".
        values.push_back(name);
        placeholders += (placeholders.empty() ? "?" : ", ?") + std::to_string(values.size());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery("UPDATE " + GFontFaceTableDef::GetTableName() + " SET " +
                                 GFontFaceTableDef::GetSystemFontKindColumnName() + " = ?1 WHERE " +
                                 GFontFaceTableDef::GetFontLocationColumnName() + " = ?2 AND " +
                                 GFontFaceTableDef::GetPostscriptNameColumnName() + " IN ( " + placeholders + " );",
                             values));
    return CoreErrorCodes::kSuccess;
}

// Hands back the result of the shared query unchanged, an error included, with no log entry of its
// own.
TUInt32 GOrchidraDatabaseUpgradeManager::GetActiveFonts(TDatabasePtr& db, GSqliteResultset& rs)
{
    return GOrchidraSql::GetActiveFontsInVault(db, rs);
}
