// The chain's steps from 1006 to 1010: names for empty attribute values,
// library type 11, the settings table and the repair of the date conditions
// of smart sets (its platform half beside this file).

#include "GOrchidraDatabaseUpgradeManager.h"

#include "1008/GHistoricTables_1008.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
// The attribute tables whose values must have a name, with their name
// column, in the order they are mended.
struct SAttributeTable
{
    const std::string& (*table)();
    const std::string& (*nameColumn)();
};
const SAttributeTable kAttributeTables[] = {
    {&GFontClassificationTableDef::GetTableName, &GFontClassificationTableDef::GetValueColumnName},
    {&GFontFoundryTableDef::GetTableName, &GFontFoundryTableDef::GetValueColumnName},
    {&GFontStyleTableDef::GetTableName, &GFontStyleTableDef::GetStyleColumnName},
    {&GFontKeywordTableDef::GetTableName, &GFontKeywordTableDef::GetKeywordColumnName},
};

// The names tried for an empty value: "-- 1" to "-- 999".
const unsigned int kLastEmptyNameNumber = 999;
const char* const kEmptyNamePrefix = "-- ";

// Gives the row the first "-- n" its table does not hold yet; all taken
// leaves it empty.
TUInt32 NameEmptyAttribute(GSqliteDatabase& db, const std::string& table, const std::string& column, TUInt32 id)
{
    const std::string pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    for (unsigned int n = 1; n <= kLastEmptyNameNumber; ++n)
    {
        const std::string newName = kEmptyNamePrefix + GStringUtils::AsciiStringFromUnsignedNumber(n);
        GSqliteResultset existanceRS;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db.ExecQuery(&existanceRS, "SELECT * FROM " + table + " WHERE " + column + " = ?1;", {newName}));
        if (existanceRS.GetRowCount() > 0)
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db.ExecNonQuery("UPDATE " + table + " SET " + column + " = ?1 WHERE " + pk + " = ?2;", {newName, id}));
        return CoreErrorCodes::kSuccess;
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraDatabaseUpgradeManager::RenameEmptyAttributes(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    const std::string pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    for (const SAttributeTable& attribute : kAttributeTables)
    {
        const std::string& table = attribute.table();
        const std::string& column = attribute.nameColumn();
        // Read whole before any row changes: each new name is then seen by
        // the lookups of the rows after it.
        GSqliteResultset rs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecQuery(&rs, "SELECT " + pk + ", " + column + " FROM " + table + " ORDER BY " + pk + ";"));
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            std::string name;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, column, name));
            if (!GStringUtils::StripWhitespace(name).empty())
                continue;
            TUInt32 id = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, pk, id));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, NameEmptyAttribute(*db, table, column, id));
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1006To1007(TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameEmptyAttributes(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1007));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1007To1008(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFontWorkgroupTableDef_1008 workgroupTable;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontWorkgroupTableDef::GetTableName(), workgroupTable, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1008));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1008To1010(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GSettingsTableDef newTable;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTable(db, newTable));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSCorrectSmartSetGreaterThenBug_1010(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1010));
    return CoreErrorCodes::kSuccess;
}
