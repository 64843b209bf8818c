// Reads of the agent's set and library managers: one permission flag of a
// member, and the locations of faces for the rules of what a library takes.

#include "GOrchidraSql.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

namespace
{
// Answers two lookups against the agent's database, each filling an out parameter and returning 0
// or an error code. The permission lookup checks the column name against a fixed list, resolves
// user and library to the id of a permissions row, and reads the flag from that row. The location
// lookup reads a batch of faces in one statement and hands back pairs of id and location.
typedef GFontWorkgroupUserPermissionsTableDef TPermissions;

// The flag columns a caller may name.
bool IsPermissionColumn(const std::string& column)
{
    // The array holds addresses, so the name getters must return references to strings that
    // outlive the call. GetWorkgroupUserPermission refuses a flag column that is not listed here.
    static const std::string* const kColumns[] = {
        &TPermissions::GetCanAddFontsColumnName(),
        &TPermissions::GetCanDeleteFontsColumnName(),
        &TPermissions::GetCanExportFontsColumnName(),
        &TPermissions::GetCanCreateSharedSetsColumnName(),
        &TPermissions::GetCanCreateServerPermActiveSetsColumnName(),
        &TPermissions::GetCanModifyAnySharedSetColumnName(),
        &TPermissions::GetCanRenameFamilyColumnName(),
        &TPermissions::GetCanRegroupFamilyColumnName(),
        &TPermissions::GetCanModStylesListColumnName(),
        &TPermissions::GetCanModClassificationsListColumnName(),
        &TPermissions::GetCanModKeywordsListColumnName(),
        &TPermissions::GetCanModFoundryListColumnName(),
        &TPermissions::GetCanApplyStylesColumnName(),
        &TPermissions::GetCanApplyClassificationsColumnName(),
        &TPermissions::GetCanApplyKeywordsColumnName(),
        &TPermissions::GetCanApplyFoundriesColumnName(),
        &TPermissions::GetCanApplyLicensesColumnName(),
        &TPermissions::GetCanActivateFontsColumnName(),
        &TPermissions::GetIsWorkgroupAdminColumnName()};
    for (const std::string* known : kColumns)
    {
        if (*known == column)
            return true;
    }
    return false;
}
}  // namespace

TUInt32 GOrchidraSql::GetWorkgroupUserPermission(TDatabasePtr& db, unsigned int userID,
                                                 unsigned int workgroupID,
                                                 const std::string& strPermissionColumn, bool& bGranted)
{
    // Set first, so a return before the flag is read reports no permission.
    bGranted = false;
    CHK_SQL_DB(db);
    // A bound parameter can stand for a value but not for a column name, so the name is joined
    // into the SQL text below. This check must stay ahead of that.
    CHK_TRUE(kErr, kLogId, IsPermissionColumn(strPermissionColumn), CoreErrorCodes::kInvalidParam);
    unsigned int permissionsID = 0;
    CHK_ERR(kDebug, kLogId, GetWorkgroupUserPermissionsID(db, userID, workgroupID, permissionsID));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + strPermissionColumn + " FROM " + TPermissions::GetTableName() +
                              " WHERE " + PK() + " = ?1 ;",
                          {permissionsID}));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, strPermissionColumn, bGranted));
    return 0;
}

TUInt32 GOrchidraSql::GetFontLocations(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                       std::vector<std::pair<TUInt32, EFontLocationType> >& locations)
{
    locations.clear();
    CHK_SQL_DB(db);
    if (vFontIDs.empty())
        return 0;
    const std::string& location = GFontFaceTableDef::GetFontLocationColumnName();
    GSqliteResultset rs;
    // Rows come in ascending id order, not in the order asked for, and an id without a row gives
    // no entry, so callers must match by id and not by position. Asking for {9, 4, 9} with both
    // faces stored gives 4, then 9.
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + PK() + ", " + location + " FROM " +
                                   GFontFaceTableDef::GetTableName() + " WHERE " + PK() +
                                   IdInList(vFontIDs) + " ORDER BY " + PK() + " ;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 id = 0;
        EFontLocationType eLocation = kLocationType_Invalid;
        CHK_SQL(rs.GetValue(row, PK(), id));
        CHK_SQL(GSqliteResultset::GetEnumValue(rs, row, location, eLocation));
        locations.push_back(std::make_pair(id, eLocation));
    }
    return 0;
}
