// Settings, user settings, ETags, the cloud session, library permissions
// and smart lists.
#include "GOrchidraSettingsTableDefs.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraNameGetter.h"

namespace
{
// Short names for the two usual criteria. The exceptions, eNull and eUnique, are written out in
// full below, so they stand out in a column list.
const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;
}  // namespace

// ---- Settings ----
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetTableName, "Settings")
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetKeyColumnName, "key")
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetValueColumnName, "value")
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetScanForCorruptFontsKey, "ScanForCorruptFonts")
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetUserIdKey, "UserUUID")
ORCHIDRA_NAME_GETTER(GSettingsTableDef, GetUserNameKey, "UserName")

GSettingsTableDef::GSettingsTableDef() : GSqliteTableDef(GetTableName())
{
    // One row per setting: SQLite refuses a second insert of the same key unless the statement
    // says how to resolve the conflict. The getters ending in Key return values for this column,
    // not names of further columns.
    AddColumnDef(new GSqliteStringColumnDef(GetKeyColumnName(), kNotNull, GSqliteColumnDef::eUnique));
    // Null is refused, so a setting without a value has to be a missing row or an empty text.
    AddColumnDef(new GSqliteStringColumnDef(GetValueColumnName(), kNotNull, kNotUnique));
}
GSettingsTableDef::~GSettingsTableDef() {}

// ---- UserSettings ----
ORCHIDRA_NAME_GETTER(GUserSettingsTableDef, GetTableName, "UserSettings")
ORCHIDRA_NAME_GETTER(GUserSettingsTableDef, GetUserFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GUserSettingsTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GUserSettingsTableDef, GetKeyColumnName, "key")
ORCHIDRA_NAME_GETTER(GUserSettingsTableDef, GetValueColumnName, "value")

GUserSettingsTableDef::GUserSettingsTableDef() : GSqliteTableDef(GetTableName())
{
    // The column holds the primary key of a row in GServerUserTableDef's table, although its name
    // is derived from the name of this table. The target can't be read off the column name.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserFKColumnName(), GetTableName(),
                                                GServerUserTableDef::GetTableName(),
                                                GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                kNotNull, kNotUnique));
    // Not unique by itself, because several users may each hold a value for the same key.
    AddColumnDef(new GSqliteStringColumnDef(GetKeyColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetValueColumnName(), kNotNull, kNotUnique));
    // Uniqueness applies to the pair. Rows (1, "a") and (2, "a") can stand side by side, while a
    // second (1, "a") is refused. An insert that is meant to overwrite a user's setting has to
    // handle that conflict.
    AddClusteredUniqueConstraint(std::vector<std::string>{GetUserFKColumnName(), GetKeyColumnName()});
}
GUserSettingsTableDef::~GUserSettingsTableDef() {}

// ---- ReplicationETags ----
ORCHIDRA_NAME_GETTER(GReplicationETagsTableDef, GetTableName, "ReplicationETags")
ORCHIDRA_NAME_GETTER(GReplicationETagsTableDef, GetKeyColumnName, "key")
ORCHIDRA_NAME_GETTER(GReplicationETagsTableDef, GetValueColumnName, "value")

GReplicationETagsTableDef::GReplicationETagsTableDef() : GSqliteTableDef(GetTableName())
{
    // Unlike the key of Settings, this one may be null. SQLite treats nulls as distinct in a
    // unique column, so several rows without a key can exist, while a given non-null key occurs
    // once.
    AddColumnDef(new GSqliteStringColumnDef(GetKeyColumnName(), GSqliteColumnDef::eNull,
                                            GSqliteColumnDef::eUnique));
    // A key can be stored with a null value here, so a reader has to allow for a row that exists
    // but carries no text.
    AddColumnDef(new GSqliteStringColumnDef(GetValueColumnName(), GSqliteColumnDef::eNull, kNotUnique));
    // The index adds no rule of its own, since uniqueness comes from the column definition above.
    // Being one of the table's index definitions, it is also among those that AddMissingIndexes
    // creates in a file that lacks them.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetKeyColumnName(),
                                    GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));
}
GReplicationETagsTableDef::~GReplicationETagsTableDef() {}

// ---- TressoryServerSession ----
ORCHIDRA_NAME_GETTER(GTressoryServerSessionTableDef, GetTableName, "TressoryServerSession")
ORCHIDRA_NAME_GETTER(GTressoryServerSessionTableDef, GetSessionColumnName, "sinfo")

GTressoryServerSessionTableDef::GTressoryServerSessionTableDef() : GSqliteTableDef(GetTableName())
{
    // Unique stops the same text from being stored twice but does not limit the table to one row.
    // Code that replaces a session has to update or remove the earlier row itself.
    AddColumnDef(
        new GSqliteStringColumnDef(GetSessionColumnName(), kNotNull, GSqliteColumnDef::eUnique));
}
GTressoryServerSessionTableDef::~GTressoryServerSessionTableDef() {}

// ---- FontWorkgroupUserPermissions ----
#define ORCHIDRA_PERMISSION_COLUMNS(X)                                  \
    X(GetCanAddFontsColumnName, "canAddFonts", false)                   \
    X(GetCanDeleteFontsColumnName, "canDeleteFonts", false)             \
    X(GetCanExportFontsColumnName, "canExportFonts", false)             \
    X(GetCanCreateSharedSetsColumnName, "canCreateSharedSets", false)   \
    X(GetCanCreateServerPermActiveSetsColumnName, "canCreateServerPermActiveSets", false) \
    X(GetCanModifyAnySharedSetColumnName, "canModifyAnySharedSet", false) \
    X(GetCanRenameFamilyColumnName, "canRenameFamily", false)           \
    X(GetCanRegroupFamilyColumnName, "canRegroupFamily", false)         \
    X(GetCanModStylesListColumnName, "canModStylesList", false)         \
    X(GetCanModClassificationsListColumnName, "canModClassificationsList", false) \
    X(GetCanModKeywordsListColumnName, "canModKeywordsList", false)     \
    X(GetCanModFoundryListColumnName, "canModFoundryList", false)       \
    X(GetCanApplyStylesColumnName, "canApplyStyles", false)             \
    X(GetCanApplyClassificationsColumnName, "canApplyClassifications", false) \
    X(GetCanApplyKeywordsColumnName, "canApplyKeywords", false)         \
    X(GetCanApplyFoundriesColumnName, "canApplyFoundries", false)       \
    X(GetCanApplyLicensesColumnName, "canApplyLicenses", false)         \
    X(GetCanActivateFontsColumnName, "canActivateFonts", true)          \
    X(GetIsWorkgroupAdminColumnName, "isWorkgroupAdmin", false)

// The list above is expanded twice, here into name getters and in the constructor into columns, so
// one added line gives a permission both. This first expansion ignores the default value.
ORCHIDRA_NAME_GETTER(GFontWorkgroupUserPermissionsTableDef, GetTableName, "FontWorkgroupUserPermissions")
#define ORCHIDRA_PERMISSION_GETTER(getter, name, bDefault) \
    ORCHIDRA_NAME_GETTER(GFontWorkgroupUserPermissionsTableDef, getter, name)
ORCHIDRA_PERMISSION_COLUMNS(ORCHIDRA_PERMISSION_GETTER)
#undef ORCHIDRA_PERMISSION_GETTER

GFontWorkgroupUserPermissionsTableDef::GFontWorkgroupUserPermissionsTableDef()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
// The semicolon belongs inside the macro, because the entries of the list follow each other
// without a separator.
#define ORCHIDRA_PERMISSION_COLUMN(getter, name, bDefault) \
    AddColumnDef(new GSqliteBoolColumnDef(getter(), bDefault, kNotNull));
    // The columns are added in list order. canActivateFonts is the one entry with a default of
    // true, so a row inserted without naming permissions allows activating fonts and grants none
    // of the others. The constructor adds no column for a user or a library, so a row is
    // identified by its primary key.
    ORCHIDRA_PERMISSION_COLUMNS(ORCHIDRA_PERMISSION_COLUMN)
#undef ORCHIDRA_PERMISSION_COLUMN
}
GFontWorkgroupUserPermissionsTableDef::~GFontWorkgroupUserPermissionsTableDef() {}

// ---- FontSmartList ----
ORCHIDRA_NAME_GETTER(GFontSmartListTableDef, GetTableName, "FontSmartList")
ORCHIDRA_NAME_GETTER(GFontSmartListTableDef, GetNameColumnName, "name")
ORCHIDRA_NAME_GETTER(GFontSmartListTableDef, GetQueryTermsColumnName, "query_terms")
ORCHIDRA_NAME_GETTER(GFontSmartListTableDef, GetUserFKColumnName, "user_id")

GFontSmartListTableDef::GFontSmartListTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Names may repeat. Rows are told apart by the primary key, so a look-up by name can return
    // more than one list.
    AddColumnDef(new GSqliteStringColumnDef(GetNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetQueryTermsColumnName(), kNotNull, kNotUnique));
    // Null is allowed, so a list can exist without a user: SQLite does not check a foreign key
    // whose value is null. The column name is a fixed text here, not derived from a table name as
    // in UserSettings.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserFKColumnName(), GetTableName(),
                                                GServerUserTableDef::GetTableName(),
                                                GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                GSqliteColumnDef::eNull, kNotUnique));
    // Called last, so whatever it adds to this table comes after the list's own columns.
    AddServerColumnDefs(*this, false);
}
GFontSmartListTableDef::~GFontSmartListTableDef() {}
