// "FontWorkgroup", "FontWorkgroupUser", "User", "Server" and "ServerSession".
#include "GFontWorkgroupTableDef.h"

#include "GOrchidraCollationSequences.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GStringUtils.h"

namespace
{
const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;

// A trigger that aborts an insert breaking a single-row rule; the message
// is INSERT ON TABLE "<table>" VIOLATES <name> CONSTRAINT .
std::string SingleRowTrigger(const std::string& name, const char* timing, const std::string& table,
                             const std::string& countQuery, const char* comparison)
{
    // The caller's countQuery leaves the bracket of the inner SELECT open, and comparison has to
    // close it, as " ) > 1" does. RAISE is reached only if the WHERE holds; otherwise the SELECT
    // yields no row and the insert stands. ABORT undoes the failing statement but keeps earlier
    // work of the same transaction. The names land inside a single-quoted SQL string, so they must
    // not contain a single quote.
    return "CREATE TRIGGER  " + name + " " + timing + table +
           " FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE \"" + table +
           "\" VIOLATES " + name + " CONSTRAINT ') WHERE ( SELECT COUNT(*) " + countQuery +
           comparison + " ; END ; ";
}

// Limits a workgroup of the given type to one user. It doesn't limit how many such workgroups a
// user can have, because the query counts by workgroup and never looks at the user column.
std::string UserOfTypeTrigger(const std::string& name, int type)
{
    const std::string& wg = GFontWorkgroupTableDef::GetTableName();
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string& wgFK = GFontWorkgroupUserTableDef::GetWorkgroupFKColumnName();
    // Counts the links to the workgroup named in the new row, provided that workgroup has the
    // given type; for any other type the count is 0. The type column and the link column in the ON
    // clause carry no table name, which works only while just one of the two joined tables has a
    // column of that name.
    const std::string count = "  FROM " + GFontWorkgroupUserTableDef::GetTableName() + "  JOIN " +
                              wg + " ON " + wg + "." + id + " = " + wgFK + " WHERE NEW." + wgFK +
                              " = " + wg + "." + id + " AND " +
                              GFontWorkgroupTableDef::GetTypeColumnName() + " = " +
                              GStringUtils::AsciiStringFromNumber(type);
    // An AFTER trigger already sees the new row, so the first user of a workgroup gives a count of
    // 1 and passes, while the second gives 2 and is aborted.
    return SingleRowTrigger(name, "AFTER INSERT ON ", GFontWorkgroupUserTableDef::GetTableName(),
                            count, " ) > 1");
}
}  // namespace

// ---- FontWorkgroup ----
ORCHIDRA_NAME_GETTER(GFontWorkgroupTableDef, GetTableName, "FontWorkgroup")
ORCHIDRA_NAME_GETTER(GFontWorkgroupTableDef, GetNameColumnName, "name")
ORCHIDRA_NAME_GETTER(GFontWorkgroupTableDef, GetTypeColumnName, "type")

GFontWorkgroupTableDef::GFontWorkgroupTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    AddColumnDef(new GSqliteStringColumnDef(GetNameColumnName(), kNotNull, kNotUnique));
    // The type numbers are kept as text. In plain text order "10" and "11" would come before "2",
    // which is why the column gets a collation of its own.
    const std::vector<std::string> types{"4", "3", "2", "1", "0", "5",
                                         "6", "7", "8", "9", "10", "11"};
    // Held in a variable, unlike the other columns, so that the collation can be set before the
    // definition is added to the table.
    boost::shared_ptr<GSqliteColumnDef> spType(
        new GSqliteStringColumnDef(GetTypeColumnName(), types, kNotNull, kNotUnique));
    spType->SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GFontWorkgroupTypeCollationSequence()));
    AddColumnDef(spType);
    GFontCountTableDef::AddColumnDefs(*this, false, true);
    AddCreatedModifiedByDateColumnDefs(*this);
    AddServerColumnDefs(*this, false);
}
GFontWorkgroupTableDef::~GFontWorkgroupTableDef() {}

// Adds to the base class triggers the rule that the table holds at most one workgroup of the
// system type.
std::string GFontWorkgroupTableDef::GetCreateTriggerSql() const
{
    // The count covers the whole table and includes the new row: the first system workgroup gives
    // 1 and stays, a second gives 2 and is undone. Inserting a workgroup of another type doesn't
    // raise the count and passes.
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " +
           SingleRowTrigger("single_systems_fonts_workgroup_constraint", "AFTER INSERT ON ",
                            GetTableName(),
                            "  FROM " + GetTableName() + " WHERE " + GetTypeColumnName() + " = " +
                                GStringUtils::AsciiStringFromNumber(kWorkgroupType_System),
                            " ) > 1");
}

// ---- FontWorkgroupUser ----
ORCHIDRA_NAME_GETTER(GFontWorkgroupUserTableDef, GetTableName, "FontWorkgroupUser")
ORCHIDRA_NAME_GETTER(GFontWorkgroupUserTableDef, GetFontWorkgroupUserPermissionsFKColumnName,
                     "workgroup_user_permissions_fk")
ORCHIDRA_NAME_GETTER(GFontWorkgroupUserTableDef, GetWorkgroupFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GFontWorkgroupTableDef::GetTableName()))
ORCHIDRA_NAME_GETTER(GFontWorkgroupUserTableDef, GetUserFKColumnName,
                     GSqlitePrimaryKeyTableDef::GetFKColumnName(GServerUserTableDef::GetTableName()))

GFontWorkgroupUserTableDef::GFontWorkgroupUserTableDef()
    : GSqliteLookupTableDef(GetTableName(), GFontWorkgroupTableDef::GetTableName(),
                            GServerUserTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // The permissions key may not be null, so a user can't be linked to a workgroup without naming
    // a permissions row. It isn't unique, so several links can point at the same permissions.
    AddColumnDef(new GSqliteForeignKeyColumnDef(
        GetFontWorkgroupUserPermissionsFKColumnName(), GetTableName(),
        GFontWorkgroupUserPermissionsTableDef::GetTableName(),
        GSqlitePrimaryKeyTableDef::GetPKColumnName(), kNotNull, kNotUnique));
}
GFontWorkgroupUserTableDef::~GFontWorkgroupUserTableDef() {}

// Applies the one-user rule to personal and local personal workgroups; links to workgroups of
// other types are not limited.
std::string GFontWorkgroupUserTableDef::GetCreateTriggerSql() const
{
    // The two triggers differ only in name and type. The name also appears in the abort message,
    // which tells the two rules apart when an insert fails.
    return GSqliteLookupTableDef::GetCreateTriggerSql() + " " +
           UserOfTypeTrigger("single_user_personal_workgroup_constraint", kWorkgroupType_Personal) +
           UserOfTypeTrigger("single_user_local_personal_workgroup_constraint",
                             kWorkgroupType_LocalPersonal);
}

// ---- User ----
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetTableName, "User")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetServerFKColumnName, "server_id")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetUserIdColumnName, "userId")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetPasswordColumnName, "password")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetAutoLoginColumnName, "auto_login")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetPrimaryUserColumnName, "primary_user")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetIsServerAdminColumnName, "isServerAdmin")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetCanChangePasswordColumnName, "canChangePassword")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetCanViewAllServerFontsWorkgroupColumnName, "canViewAllServerFontsWorkgroup")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetCanActivateAcrossWorkgroupsColumnName, "canActivateAcrossWorkgroups")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetDisableStartupSetsColumnName, "disableStartupSets")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetServerReplicationIntervalColumnName, "serverReplicationInterval")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetServerGlobalChangeNumberColumnName, "serverGlobalChangeNumber")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetServerDatastoreIDColumnName, "serverDatastoreID")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetSystemFontManagementSettingColumnName, "systemFontManagementSetting")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetPersonalWorkgroupSettingColumnName, "personalWorkgroupSetting")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetVaultCacheModeColumnName, "vaultCacheMode")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetDateLastLoggedInColumnName, "dateLastLoggedIn")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetDateLastReplicatedColumnName, "dateLastReplicated")
ORCHIDRA_NAME_GETTER(GServerUserTableDef, GetCanAccessGoogleFontsColumnName, "canAccessGoogleFonts")

GServerUserTableDef::GServerUserTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // One list serves the three enum columns further down, so a number added here becomes valid
    // for all three at once.
    const std::vector<TSInt32> settings{0, 1, 2};
    // A user row belongs to exactly one server, so an account on two servers takes two rows.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetServerFKColumnName(), GetTableName(), "Server",
                                                GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                                kNotNull, kNotUnique));
    // The user id alone is not unique, since the same id can occur on different servers.
    AddColumnDef(new GSqliteStringColumnDef(GetUserIdColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetPasswordColumnName(), kNotNull, kNotUnique));
    // This flag and the next are defined without a starting value and may not be null, so an
    // insert has to supply both. The flags after them bring their own.
    AddColumnDef(new GSqliteBoolColumnDef(GetAutoLoginColumnName(), kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetPrimaryUserColumnName(), kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetIsServerAdminColumnName(), false, kNotNull));
    // Among the flags with a starting value in this table, this is the one that begins as true.
    AddColumnDef(new GSqliteBoolColumnDef(GetCanChangePasswordColumnName(), true, kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetCanViewAllServerFontsWorkgroupColumnName(), false, kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetCanActivateAcrossWorkgroupsColumnName(), false, kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetDisableStartupSetsColumnName(), false, kNotNull));
    AddColumnDef(new GSqliteIntColumnDef(GetServerReplicationIntervalColumnName(), 300, kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetServerGlobalChangeNumberColumnName(), 0, kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetServerDatastoreIDColumnName(), ""));
    AddColumnDef(new GSqliteEnumColumnDef(GetSystemFontManagementSettingColumnName(), settings,
                                          kNotNull, kNotUnique, 0));
    AddColumnDef(new GSqliteEnumColumnDef(GetPersonalWorkgroupSettingColumnName(), settings,
                                          kNotNull, kNotUnique, 0));
    AddColumnDef(new GSqliteEnumColumnDef(GetVaultCacheModeColumnName(), settings, kNotNull,
                                          kNotUnique, 0));
    AddColumnDef(new GSqliteDateTimeColumnDef(GetDateLastLoggedInColumnName(), kNotNull, ""));
    AddColumnDef(new GSqliteDateTimeColumnDef(GetDateLastReplicatedColumnName(), kNotNull, ""));
    AddColumnDef(new GSqliteBoolColumnDef(GetCanAccessGoogleFontsColumnName(), false, kNotNull));
    AddServerColumnDefs(*this, false);
    // Only the pair has to be unique: the same uuid may appear under server 1 and server 2, but a
    // second row with that uuid under server 1 is refused. The uuid column isn't added by name in
    // this constructor; it comes with the server columns of the call just above, which therefore
    // has to stay.
    AddClusteredUniqueConstraint(
        std::vector<std::string>{GetServerUuidColumnName(), GetServerFKColumnName()});
}
GServerUserTableDef::~GServerUserTableDef() {}

// ---- Server ----
ORCHIDRA_NAME_GETTER(GServerTableDef, GetTableName, "Server")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetAddressColumnName, "address")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetPortColumnName, "port")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetServerUuidColumnName, "server_uuid")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetTypeColumnName, "type")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetCachedColumnName, "cached")
ORCHIDRA_NAME_GETTER(GServerTableDef, GetIsFontLicensingEnabledColumnName, "isFontLicensingEnabled")

GServerTableDef::GServerTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    // Neither address nor port is unique, so two rows may hold the same pair. What identifies a
    // server is its uuid, the column declared unique below.
    AddColumnDef(new GSqliteStringColumnDef(GetAddressColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetPortColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetServerUuidColumnName(), kNotNull,
                                            GSqliteColumnDef::eUnique));
    // The accepted numbers have a gap: 1 and 3 are listed, 2 is not, so this is not a range.
    AddColumnDef(new GSqliteEnumColumnDef(GetTypeColumnName(), std::vector<TSInt32>{1, 3}, kNotNull,
                                          kNotUnique));
    // Has no starting value and may not be null, so an insert has to state it, unlike the
    // licensing flag below, which starts as true.
    AddColumnDef(new GSqliteBoolColumnDef(GetCachedColumnName(), kNotNull));
    AddColumnDef(new GSqliteBoolColumnDef(GetIsFontLicensingEnabledColumnName(), true, kNotNull));
}
GServerTableDef::~GServerTableDef() {}

// ---- ServerSession ----
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetTableName, "ServerSession")
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetUserFKColumnName, "user_id")
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetServerFKColumnName, "server_id")
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetSessionUuidColumnName, "session_uuid")
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetOnlineStateColumnName, "online_state")
ORCHIDRA_NAME_GETTER(GServerSessionTableDef, GetLastOfflineColumnName, "last_offline")

GServerSessionTableDef::GServerSessionTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // A session names both its user and its server, and neither may be null, although the user row
    // already refers to a server of its own.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetUserFKColumnName(), GetTableName(),
                                                GServerUserTableDef::GetTableName(), id, kNotNull,
                                                kNotUnique));
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetServerFKColumnName(), GetTableName(),
                                                GServerTableDef::GetTableName(), id, kNotNull,
                                                kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetSessionUuidColumnName(), kNotNull,
                                            GSqliteColumnDef::eUnique));
    AddColumnDef(new GSqliteEnumColumnDef(GetOnlineStateColumnName(), std::vector<TSInt32>{1, 2, 3},
                                          kNotNull, kNotUnique));
    AddColumnDef(new GSqliteDateTimeColumnDef(GetLastOfflineColumnName(), kNotNull));
    // Comes after the columns so that it covers what the calls above have set up. Session rows are
    // thereby kept out of the change recording.
    ClearAllRecordingTriggers();
}
GServerSessionTableDef::~GServerSessionTableDef() {}

// Allows a single row in the whole table. The count has no WHERE clause, so a session of one user
// also blocks a session of another user or on another server.
std::string GServerSessionTableDef::GetCreateTriggerSql() const
{
    // This trigger runs before the insert, when the new row isn't counted yet, hence > 0 here
    // where the AFTER triggers use > 1. An empty table gives 0 and lets the row in; with one row
    // present the count is 1 and the insert is aborted. The old session has to be deleted before a
    // new one can be stored.
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " +
           SingleRowTrigger("single_session_constraint", "BEFORE INSERT ON ", GetTableName(),
                            " FROM " + GetTableName(), " ) > 0");
}
