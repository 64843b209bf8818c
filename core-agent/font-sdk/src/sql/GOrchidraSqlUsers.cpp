// Servers and users known to this client, the settings kept in the user
// rows, the key/value settings stores and the cached cloud session.
//
// The hashed password and the session texts are bound as parameters, so no
// statement text (which the SQLite layer may log) ever holds them.

#include "GOrchidraSql.h"

#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
typedef GServerTableDef TServer;
typedef GServerUserTableDef TUser;
typedef GSettingsTableDef TSettings;
typedef GUserSettingsTableDef TUserSettings;
typedef GTressoryServerSessionTableDef TCloudSession;

// The nine setting columns of "User" that the generic pair may name.
bool IsUserSettingColumn(const std::string& column)
{
    static const std::string* const kColumns[] = {
        &TUser::GetVaultCacheModeColumnName(),
        &TUser::GetPersonalWorkgroupSettingColumnName(),
        &TUser::GetSystemFontManagementSettingColumnName(),
        &TUser::GetServerReplicationIntervalColumnName(),
        &TUser::GetIsServerAdminColumnName(),
        &TUser::GetCanChangePasswordColumnName(),
        &TUser::GetCanViewAllServerFontsWorkgroupColumnName(),
        &TUser::GetCanActivateAcrossWorkgroupsColumnName(),
        &TUser::GetCanAccessGoogleFontsColumnName(),
    };
    for (const std::string* name : kColumns)
        if (*name == column)
            return true;
    return false;
}

// Marks one user in a boolean column and clears it on every other.
TUInt32 MarkOneUser(GOrchidraSql::TDatabasePtr& db, unsigned int userID, const std::string& column,
                    bool bClearOthers, bool bMark)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    if (bClearOthers)
        CHK_SQL(db->ExecNonQuery("UPDATE " + TUser::GetTableName() + " SET " + column + " = 0 ;"));
    CHK_SQL(UpdateUserColumn(db, userID, column, bMark));
    CHK_SQL(transaction.Commit());
    return 0;
}

// Every "UserSettings" operation works on the logged-in user only.
TUInt32 GetSettingsUser(GOrchidraSql::TDatabasePtr& db, const std::string& strKey, bool bNeedsKey,
                        unsigned int& userID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, bNeedsKey && strKey.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(GOrchidraSql::GetLoggedInUserID(db, userID));
    return 0;
}
}  // namespace

TUInt32 OrchidraSql::UpdateUserColumn(TDatabasePtr& db, TUInt32 userID, const std::string& strColumn,
                                      const GSqliteBindValue& value)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TUser::GetTableName() + " SET " + strColumn +
                                 " = ?1 WHERE " + PK() + " = ?2 ;",
                             {value, userID}));
    return 0;
}

TUInt32 OrchidraSql::ReadUserColumn(TDatabasePtr& db, TUInt32 userID, const std::string& strColumn,
                                    GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + strColumn + " FROM " + TUser::GetTableName() + " WHERE " + PK() +
                              " = ?1 ;",
                          {userID}));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    return 0;
}

// ---- Servers ----

TUInt32 GOrchidraSql::InsertUniqueServer(TDatabasePtr& db, const std::string& strAddress,
                                         TUInt16 nPort, const GUuid& serverUuid,
                                         EServerType eServerType, bool bRemembered,
                                         unsigned int& serverID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    serverID = 0;
    const std::string& uuidColumn = TServer::GetServerUuidColumnName();
    CHK_SQL(db->ExecNonQuery("INSERT OR IGNORE INTO " + TServer::GetTableName() + " ( " +
                                 TServer::GetAddressColumnName() + ", " + TServer::GetPortColumnName() +
                                 ", " + uuidColumn + ", " + TServer::GetTypeColumnName() + ", " +
                                 TServer::GetCachedColumnName() + " ) VALUES ( ?, ?, ?, ?, 0 ) ;",
                             {strAddress, static_cast<unsigned int>(nPort), serverUuid.GetString(),
                              static_cast<int>(eServerType)}));
    // A known server keeps the port it was first recorded with.
    CHK_SQL(db->ExecNonQuery("UPDATE " + TServer::GetTableName() + " SET " +
                                 TServer::GetCachedColumnName() + " = ?1, " +
                                 TServer::GetAddressColumnName() + " = ?2, " +
                                 TServer::GetTypeColumnName() + " = ?3 WHERE " + uuidColumn +
                                 " = ?4 ;",
                             {bRemembered, strAddress, static_cast<int>(eServerType),
                              serverUuid.GetString()}));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PK() + " FROM " + TServer::GetTableName() + " WHERE " +
                              uuidColumn + " = ?1 ;",
                          {serverUuid.GetString()}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, serverID));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::ClearCachedServers(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TServer::GetTableName() + " SET " +
                             TServer::GetCachedColumnName() + " = 0 ;"));
    return 0;
}

TUInt32 GOrchidraSql::DeleteCachedServer(TDatabasePtr& db, unsigned int serverID)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TServer::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                             {serverID}));
    return 0;
}

TUInt32 GOrchidraSql::GetServerAddress(TDatabasePtr& db, unsigned int serverID,
                                       std::string& strAddress, TUInt16& nPort,
                                       EServerType& eServerType)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TServer::GetAddressColumnName() + ", " +
                              TServer::GetPortColumnName() + ", " + TServer::GetTypeColumnName() +
                              " FROM " + TServer::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                          {serverID}));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_SQL(rs.GetValue(0, 0u, strAddress));
    CHK_SQL(rs.GetValue(0, 1u, nPort));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, 2u, eServerType));
    return 0;
}

TUInt32 GOrchidraSql::SetIsFontLicensingEnabled(TDatabasePtr& db, const GUuid& serverUuid,
                                                bool bEnabled)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TServer::GetTableName() + " SET " +
                                 TServer::GetIsFontLicensingEnabledColumnName() + " = ?1 WHERE " +
                                 TServer::GetServerUuidColumnName() + " = ?2 ;",
                             {bEnabled, serverUuid.GetString()}));
    return 0;
}

TUInt32 GOrchidraSql::GetIsFontLicensingEnabled(TDatabasePtr& db, bool& bEnabled)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TServer::GetIsFontLicensingEnabledColumnName() + " FROM " +
                                   TServer::GetTableName() + " WHERE " + PK() + " = ( " +
                                   GetLoggedInServerIdQuery() + " ) ;"));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, bEnabled));
    return 0;
}

// ---- Users ----

TUInt32 GOrchidraSql::InsertUniqueUser(TDatabasePtr& db, const std::string& strUserName,
                                       const std::string& strHashedPassword, unsigned int serverID,
                                       const GUuid& userUuid, unsigned int serverVersion,
                                       unsigned int& userID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    userID = 0;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PK() + " FROM " + TServer::GetTableName() + " WHERE " + PK() +
                              " = ?1 ;",
                          {serverID}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);

    const std::string& uuidColumn = TUser::GetServerUuidColumnName();
    const std::string& serverColumn = TUser::GetServerFKColumnName();
    const TUInt32 err = db->ExecNonQuery(
        "INSERT INTO " + TUser::GetTableName() + " ( " + TUser::GetUserIdColumnName() + ", " +
            TUser::GetPasswordColumnName() + ", " + TUser::GetAutoLoginColumnName() + ", " +
            TUser::GetPrimaryUserColumnName() + ", " + serverColumn + ", " + uuidColumn + ", " +
            TUser::GetServerVersionColumnName() + " ) VALUES ( ?, ?, 0, 0, ?, ?, ? ) ;",
        {strUserName, strHashedPassword, serverID, userUuid.GetString(), serverVersion});
    if (err == 0)
    {
        userID = static_cast<unsigned int>(db->GetLastInsertRowID());
        CHK_SQL(transaction.Commit());
        return 0;
    }
    CHK_COND(kErr, kLogId, err != GSqliteDatabase::kConstraintViolation, err);

    // The user exists: the same UUID on the same server (a user of another
    // server with that UUID is somebody else). Without a UUID only the same
    // login name is the same user; any other user keeps its row.
    std::string sql = "SELECT " + PK() + " FROM " + TUser::GetTableName() + " WHERE " + uuidColumn +
                      " = ?1 AND " + serverColumn + " = ?2";
    GSqliteBindValues params = {userUuid.GetString(), serverID};
    if (userUuid.empty())
    {
        sql += " AND " + TUser::GetUserIdColumnName() + " = ?3";
        params.push_back(strUserName);
    }
    CHK_SQL(db->ExecQuery(&rs, sql + " ;", params));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, GSqliteDatabase::kConstraintViolation);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    unsigned int existing = 0;
    CHK_SQL(rs.GetValue(0, 0u, existing));
    userID = existing;
    CHK_SQL(db->ExecNonQuery("UPDATE " + TUser::GetTableName() + " SET " +
                                 TUser::GetUserIdColumnName() + " = ?1, " +
                                 TUser::GetPasswordColumnName() + " = ?2, " +
                                 TUser::GetServerVersionColumnName() + " = ?3 WHERE " + PK() +
                                 " = ?4 ;",
                             {strUserName, strHashedPassword, serverVersion, existing}));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::UpdatePassword(TDatabasePtr& db, const std::string& strHashedPassword)
{
    CHK_SQL_DB(db);
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserID(db, userID));
    CHK_SQL(UpdateUserColumn(db, userID, TUser::GetPasswordColumnName(), strHashedPassword));
    return 0;
}

TUInt32 GOrchidraSql::MarkUserAutoLogin(TDatabasePtr& db, unsigned int userID, bool bAutoLogin)
{
    CHK_SQL(MarkOneUser(db, userID, TUser::GetAutoLoginColumnName(), bAutoLogin, bAutoLogin));
    return 0;
}

TUInt32 GOrchidraSql::MarkPrimaryUser(TDatabasePtr& db, unsigned int userID)
{
    CHK_SQL(MarkOneUser(db, userID, TUser::GetPrimaryUserColumnName(), true, true));
    return 0;
}

TUInt32 GOrchidraSql::GetAutoLoginInfo(TDatabasePtr& db, std::string& strUserName,
                                       std::string& strHashedPassword, unsigned int& userID,
                                       std::string& strServerAddress, TUInt16& nPort,
                                       EServerType& eServerType, unsigned int& serverID)
{
    CHK_SQL_DB(db);
    const std::string& user = TUser::GetTableName();
    const std::string& server = TServer::GetTableName();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(
        &rs, "SELECT " + Qualified(user, PK()) + " AS user__id, " +
                 Qualified(user, TUser::GetUserIdColumnName()) + " AS " + TUser::GetUserIdColumnName() +
                 ", " + Qualified(user, TUser::GetPasswordColumnName()) + " AS " +
                 TUser::GetPasswordColumnName() + ", " + Qualified(server, PK()) + " AS server__id, " +
                 Qualified(server, TServer::GetAddressColumnName()) + " AS " +
                 TServer::GetAddressColumnName() + ", " + Qualified(server, TServer::GetPortColumnName()) +
                 " AS " + TServer::GetPortColumnName() + ", " +
                 Qualified(server, TServer::GetTypeColumnName()) + " AS " + TServer::GetTypeColumnName() +
                 " FROM " + user + " JOIN " + server + " ON " + Qualified(server, PK()) + " = " +
                 Qualified(user, TUser::GetServerFKColumnName()) + " WHERE " +
                 Qualified(user, TUser::GetAutoLoginColumnName()) + " = 1 ;"));
    CHK_SQL_ONE_ROW(rs, kQuiet, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, "user__id", userID));
    CHK_SQL(rs.GetValue(0, TUser::GetUserIdColumnName(), strUserName));
    CHK_SQL(rs.GetValue(0, TUser::GetPasswordColumnName(), strHashedPassword));
    CHK_SQL(rs.GetValue(0, "server__id", serverID));
    CHK_SQL(rs.GetValue(0, TServer::GetAddressColumnName(), strServerAddress));
    CHK_SQL(rs.GetValue(0, TServer::GetPortColumnName(), nPort));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, TServer::GetTypeColumnName(), eServerType));
    return 0;
}

TUInt32 GOrchidraSql::GetLastLoggedInServerForUserName(TDatabasePtr& db,
                                                       const std::string& strUserName,
                                                       unsigned int& serverID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strUserName.empty(), CoreErrorCodes::kInvalidParam);
    // Fixed-width time texts sort as their times; a user never logged in
    // (the empty text) comes last.
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TUser::GetServerFKColumnName() + " FROM " + TUser::GetTableName() +
                              " WHERE " + TUser::GetUserIdColumnName() + " = ?1 ORDER BY " +
                              TUser::GetDateLastLoggedInColumnName() + " DESC LIMIT 1 ;",
                          {strUserName}));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_SQL(rs.GetValue(0, 0u, serverID));
    return 0;
}

TUInt32 GOrchidraSql::GetFromCurrentServerAllUsersNotCurrentlyLoggedIn(TDatabasePtr& db,
                                                                       TUInt32Vector& vUserIDs)
{
    vUserIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT " + PK() + " FROM " + TUser::GetTableName() + " WHERE " + PK() + " != ( " +
                         GetLoggedInUserIdQuery() + " ) AND " + TUser::GetServerFKColumnName() +
                         " = ( " + GetLoggedInServerFKSubQuery() + " ) ;",
                     {}, vUserIDs));
    return 0;
}

// ---- Per-user settings ----

TUInt32 GOrchidraSql::GetUserSetting(const std::string& strColumnName, TDatabasePtr& db,
                                     unsigned int userID, unsigned int& value)
{
    CHK_SQL_DB(db);
    // The name goes into the statement: only the setting columns pass.
    CHK_TRUE(kErr, kLogId, IsUserSettingColumn(strColumnName), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_SQL(ReadUserColumn(db, userID, strColumnName, rs));
    CHK_SQL(rs.GetValue(0, strColumnName, value));
    return 0;
}

TUInt32 GOrchidraSql::SetUserSetting(const std::string& strColumnName, TDatabasePtr& db,
                                     unsigned int userID, unsigned int value)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, IsUserSettingColumn(strColumnName), CoreErrorCodes::kInvalidParam);
    CHK_SQL(UpdateUserColumn(db, userID, strColumnName, value));
    return 0;
}

TUInt32 GOrchidraSql::GetVaultCacheSetting(TDatabasePtr& db, unsigned int userID,
                                           GServerUserTableDef::EVaultCacheMode& eMode)
{
    GSqliteResultset rs;
    CHK_SQL(ReadUserColumn(db, userID, TUser::GetVaultCacheModeColumnName(), rs));
    int value = 0;
    CHK_SQL(rs.GetValue(0, 0u, value));
    eMode = static_cast<GServerUserTableDef::EVaultCacheMode>(value);
    return 0;
}

TUInt32 GOrchidraSql::SetVaultCacheSetting(TDatabasePtr& db, unsigned int userID,
                                           GServerUserTableDef::EVaultCacheMode eMode)
{
    CHK_SQL(UpdateUserColumn(db, userID, TUser::GetVaultCacheModeColumnName(), static_cast<int>(eMode)));
    return 0;
}

TUInt32 GOrchidraSql::GetVaultCacheSettingForAllUsers(TDatabasePtr& db, bool bExcludeLoggedInUser,
                                                      TUInt32Vector& vModes)
{
    vModes.clear();
    CHK_SQL_DB(db);
    std::string sql = "SELECT DISTINCT " + TUser::GetVaultCacheModeColumnName() + " FROM " +
                      TUser::GetTableName();
    if (bExcludeLoggedInUser)
        sql += " WHERE " + PK() + " != " + GetLoggedInUserIdOrNoUserIdQuery();
    CHK_SQL(QueryIds(db, sql + " ;", {}, vModes));
    return 0;
}

TUInt32 GOrchidraSql::GetUserWorkgroupSetting(TDatabasePtr& db, unsigned int userID,
                                              GServerUserTableDef::EPersonalWorkgroupSetting& eSetting)
{
    GSqliteResultset rs;
    CHK_SQL(ReadUserColumn(db, userID, TUser::GetPersonalWorkgroupSettingColumnName(), rs));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, TUser::GetPersonalWorkgroupSettingColumnName(),
                                           eSetting));
    return 0;
}

TUInt32 GOrchidraSql::SetPersonalWorkgroupSetting(TDatabasePtr& db, unsigned int userID,
                                                  GServerUserTableDef::EPersonalWorkgroupSetting eSetting)
{
    CHK_SQL(UpdateUserColumn(db, userID, TUser::GetPersonalWorkgroupSettingColumnName(),
                             static_cast<int>(eSetting)));
    return 0;
}

TUInt32 GOrchidraSql::GetSystemFontManagementSetting(
    TDatabasePtr& db, unsigned int userID, GServerUserTableDef::ESystemFontManagementSetting& eSetting)
{
    unsigned int value = 0;
    CHK_SQL(GetUserSetting(TUser::GetSystemFontManagementSettingColumnName(), db, userID, value));
    eSetting = static_cast<GServerUserTableDef::ESystemFontManagementSetting>(value);
    return 0;
}

TUInt32 GOrchidraSql::SetSystemFontManagementSetting(
    TDatabasePtr& db, unsigned int userID, GServerUserTableDef::ESystemFontManagementSetting eSetting)
{
    CHK_SQL(SetUserSetting(TUser::GetSystemFontManagementSettingColumnName(), db, userID,
                           static_cast<unsigned int>(eSetting)));
    return 0;
}

TUInt32 GOrchidraSql::GetServerReplicationIntervalSetting(TDatabasePtr& db, unsigned int userID,
                                                          unsigned int& interval)
{
    return GetUserSetting(TUser::GetServerReplicationIntervalColumnName(), db, userID, interval);
}

TUInt32 GOrchidraSql::SetServerReplicationIntervalSetting(TDatabasePtr& db, unsigned int userID,
                                                          unsigned int interval)
{
    return SetUserSetting(TUser::GetServerReplicationIntervalColumnName(), db, userID, interval);
}

TUInt32 GOrchidraSql::SetUserPermissions(TDatabasePtr& db, unsigned int userID, bool bIsServerAdmin,
                                         bool bCanChangePassword,
                                         bool bCanViewAllServerFontsWorkgroup,
                                         bool bCanActivateAcrossWorkgroups,
                                         bool bCanAccessGoogleFonts)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery(
        "UPDATE " + TUser::GetTableName() + " SET " + TUser::GetIsServerAdminColumnName() + " = ?1, " +
            TUser::GetCanChangePasswordColumnName() + " = ?2, " +
            TUser::GetCanViewAllServerFontsWorkgroupColumnName() + " = ?3, " +
            TUser::GetCanActivateAcrossWorkgroupsColumnName() + " = ?4, " +
            TUser::GetCanAccessGoogleFontsColumnName() + " = ?5 WHERE " + PK() + " = ?6 ;",
        {bIsServerAdmin, bCanChangePassword, bCanViewAllServerFontsWorkgroup,
         bCanActivateAcrossWorkgroups, bCanAccessGoogleFonts, userID}));
    return 0;
}

// ---- The global settings store ----

TUInt32 GOrchidraSql::SetSettingsValue(TDatabasePtr& db, const std::string& strKey,
                                       const std::string& strValue)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strKey.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("INSERT OR REPLACE INTO " + TSettings::GetTableName() + " ( " +
                                 TSettings::GetKeyColumnName() + ", " + TSettings::GetValueColumnName() +
                                 " ) VALUES ( ?1, ?2 ) ;",
                             {strKey, strValue}));
    return 0;
}

TUInt32 GOrchidraSql::GetSettingsValue(TDatabasePtr& db, const std::string& strKey,
                                       std::string& strValue)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strKey.empty(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TSettings::GetValueColumnName() + " FROM " +
                              TSettings::GetTableName() + " WHERE " + TSettings::GetKeyColumnName() +
                              " = ?1 ;",
                          {strKey}));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_SQL(rs.GetValue(0, 0u, strValue));
    return 0;
}

TUInt32 GOrchidraSql::DeleteSettingsValue(TDatabasePtr& db, const std::string& strKey)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, strKey.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSettings::GetTableName() + " WHERE " +
                                 TSettings::GetKeyColumnName() + " = ?1 ;",
                             {strKey}));
    return 0;
}

TUInt32 GOrchidraSql::GetCachedUser(TDatabasePtr& db, std::string& strUserUuid)
{
    strUserUuid.clear();
    CHK_SQL_DB(db);
    CHK_ERR(kDebug, kLogId, GetSettingsValue(db, TSettings::GetUserIdKey(), strUserUuid));
    return 0;
}

// ---- The per-user settings store ----

TUInt32 GOrchidraSql::GetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                          GSqliteResultset& rs)
{
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetSettingsUser(db, strKey, true, userID));
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TUserSettings::GetValueColumnName() + " FROM " +
                              TUserSettings::GetTableName() + " WHERE " +
                              TUserSettings::GetKeyColumnName() + " = ?1 AND " +
                              TUserSettings::GetUserFKColumnName() + " = ?2 ;",
                          {strKey, userID}));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    return 0;
}

TUInt32 GOrchidraSql::SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                          const std::string& strValue)
{
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetSettingsUser(db, strKey, true, userID));
    CHK_SQL(db->ExecNonQuery("INSERT OR REPLACE INTO " + TUserSettings::GetTableName() + " ( " +
                                 TUserSettings::GetUserFKColumnName() + ", " +
                                 TUserSettings::GetKeyColumnName() + ", " +
                                 TUserSettings::GetValueColumnName() + " ) VALUES ( ?1, ?2, ?3 ) ;",
                             {userID, strKey, strValue}));
    return 0;
}

TUInt32 GOrchidraSql::SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                          const char* szValue)
{
    return SetUserSettingValue(db, strKey, std::string(szValue ? szValue : ""));
}

TUInt32 GOrchidraSql::SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                          unsigned int value)
{
    return SetUserSettingValue(db, strKey, GStringUtils::AsciiStringFromUnsignedNumber(value));
}

TUInt32 GOrchidraSql::SetUserSettingValue(TDatabasePtr& db, const std::string& strKey, int value)
{
    return SetUserSettingValue(db, strKey, GStringUtils::AsciiStringFromNumber(value));
}

TUInt32 GOrchidraSql::SetUserSettingValue(TDatabasePtr& db, const std::string& strKey, bool value)
{
    return SetUserSettingValue(db, strKey, std::string(BoolToSqlString(value)));
}

TUInt32 GOrchidraSql::DeleteUserSetting(TDatabasePtr& db, const std::string& strKey)
{
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetSettingsUser(db, strKey, true, userID));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TUserSettings::GetTableName() + " WHERE " +
                                 TUserSettings::GetKeyColumnName() + " = ?1 AND " +
                                 TUserSettings::GetUserFKColumnName() + " = ?2 ;",
                             {strKey, userID}));
    return 0;
}

TUInt32 GOrchidraSql::DeleteUserSettingsForCurrentUser(TDatabasePtr& db)
{
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetSettingsUser(db, std::string(), false, userID));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TUserSettings::GetTableName() + " WHERE " +
                                 TUserSettings::GetUserFKColumnName() + " = ?1 ;",
                             {userID}));
    return 0;
}

// ---- The cached cloud session ----

TUInt32 GOrchidraSql::GetTressoryServerSessionInfo(TDatabasePtr& db, std::string& strSessionInfo)
{
    CHK_SQL_DB(db);
    strSessionInfo.clear();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TCloudSession::GetSessionColumnName() + " FROM " +
                                   TCloudSession::GetTableName() + " ;"));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_SQL(rs.GetValue(0, 0u, strSessionInfo));
    return 0;
}

TUInt32 GOrchidraSql::SetTressoryServerSessionInfo(TDatabasePtr& db,
                                                   const std::string& strSessionInfo)
{
    CHK_SQL_DB(db);
    // Delete and insert together: a reader sees the old text or the new one.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    CHK_SQL(DeleteTressoryServerSessionInfo(db));
    CHK_SQL(db->ExecNonQuery("INSERT INTO " + TCloudSession::GetTableName() + " ( " +
                                 TCloudSession::GetSessionColumnName() + " ) VALUES ( ?1 ) ;",
                             {strSessionInfo}));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::DeleteTressoryServerSessionInfo(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TCloudSession::GetTableName() + " ;"));
    return 0;
}
