#pragma once

// Libraries (called workgroups in names), their users, the users and
// servers known to this installation, and the one login session. Rules that
// constraints cannot state are triggers that abort the insert with
// INSERT ON TABLE "<table>" VIOLATES <rule> CONSTRAINT .
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GFontCountTableDef.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

// Stored as decimal text.
enum EWorkgroupType
{
    kWorkgroupType_Unknown = -1,
    kWorkgroupType_AllServerFonts = 0,
    kWorkgroupType_Global = 1,
    kWorkgroupType_Personal = 2,
    kWorkgroupType_LocalPersonal = 3,
    kWorkgroupType_System = 4,
    // The retired web-font service's master library; the agent removes it.
    kWorkgroupType_MasterNimbra = 5,
    kWorkgroupType_QuillchestDeprecated = 6,
    kWorkgroupType_WorkgroupAdmin = 7,
    kWorkgroupType_MasterGoogle = 8,
    kWorkgroupType_Typekit = 9,
    kWorkgroupType_FontServer = 10,
    kWorkgroupType_Cohortia = 11
};

// "FontWorkgroup": at most one library of the system-fonts type.
class GFontWorkgroupTableDef : public GSqlitePrimaryKeyTableDef,
                               public GOrchidraServerBaseTableDef,
                               public GOrchidraCreatedModifiedByDateBaseTableDef,
                               public GFontCountTableDef
{
public:
    GFontWorkgroupTableDef();
    ~GFontWorkgroupTableDef() override;

    std::string GetCreateTriggerSql() const override;

    static const std::string& GetTableName();       // "FontWorkgroup"
    static const std::string& GetNameColumnName();  // "name"
    static const std::string& GetTypeColumnName();  // "type"
};

// "FontWorkgroupUser": a personal or local personal library has one user.
class GFontWorkgroupUserTableDef : public GSqliteLookupTableDef
{
public:
    GFontWorkgroupUserTableDef();
    ~GFontWorkgroupUserTableDef() override;

    std::string GetCreateTriggerSql() const override;

    static const std::string& GetTableName();  // "FontWorkgroupUser"
    static const std::string& GetFontWorkgroupUserPermissionsFKColumnName();  // "workgroup_user_permissions_fk"
    static const std::string& GetWorkgroupFKColumnName();  // "FontWorkgroup_id"
    static const std::string& GetUserFKColumnName();       // "User_id"
};

// "User".
class GServerUserTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    // The user id that stands for no user (nobody logged in).
    static const TUInt32 kNoUserId = 0;
    // The library id that stands for no particular library: a smart set
    // bound to no library is a global smart set.
    static const TUInt32 kGlobalSmartSetWorkgroupId = 0;

    // "vaultCacheMode": what the vault keeps of the files of the user's
    // libraries.
    enum EVaultCacheMode
    {
        eVaultCache_KeepAvailable = 0,  // fetch files not yet local
        eVaultCache_KeepCached = 1,     // keep what is cached
        eVaultCache_Recycle = 2
    };
    // "personalWorkgroupSetting": 1 keeps a local personal library.
    enum EPersonalWorkgroupSetting
    {
        ePersonalWorkgroup_None = 0,
        ePersonalWorkgroup_Keep = 1,
        ePersonalWorkgroup_Remove = 2
    };
    // "systemFontManagementSetting": what becomes of the system fonts the
    // server does not allow.
    enum ESystemFontManagementSetting
    {
        eLeaveAlone = 0,
        eMoveToDesktop = 1,
        eDelete = 2
    };

    GServerUserTableDef();
    ~GServerUserTableDef() override;

    static const std::string& GetTableName();  // "User"
    static const std::string& GetServerFKColumnName();
    static const std::string& GetUserIdColumnName();
    static const std::string& GetPasswordColumnName();
    static const std::string& GetAutoLoginColumnName();
    static const std::string& GetPrimaryUserColumnName();
    static const std::string& GetIsServerAdminColumnName();
    static const std::string& GetCanChangePasswordColumnName();
    static const std::string& GetCanViewAllServerFontsWorkgroupColumnName();
    static const std::string& GetCanActivateAcrossWorkgroupsColumnName();
    static const std::string& GetDisableStartupSetsColumnName();
    static const std::string& GetServerReplicationIntervalColumnName();
    static const std::string& GetServerGlobalChangeNumberColumnName();
    static const std::string& GetServerDatastoreIDColumnName();
    static const std::string& GetSystemFontManagementSettingColumnName();
    static const std::string& GetPersonalWorkgroupSettingColumnName();
    static const std::string& GetVaultCacheModeColumnName();
    static const std::string& GetDateLastLoggedInColumnName();
    static const std::string& GetDateLastReplicatedColumnName();
    static const std::string& GetCanAccessGoogleFontsColumnName();
};

// "Server".
class GServerTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    GServerTableDef();
    ~GServerTableDef() override;

    static const std::string& GetTableName();  // "Server"
    static const std::string& GetAddressColumnName();
    static const std::string& GetPortColumnName();
    static const std::string& GetServerUuidColumnName();
    static const std::string& GetTypeColumnName();
    static const std::string& GetCachedColumnName();
    static const std::string& GetIsFontLicensingEnabledColumnName();
};

// "online_state" of the session: 1 online; 2 and 3 are the two states that
// are not online, which the SQL operations treat alike.
enum EOnlineState
{
    kOnlineState_online = 1,
    kOnlineState_offline = 2,
    kOnlineState_offlineByUser = 3
};

// "type" of a server: a font server of the client/server editions, or the
// cloud service of the standalone edition.
enum EServerType
{
    kServerType_FontServer = 1,
    kServerType_CloudService = 3
};

// "ServerSession": at most one row; changes are not recorded.
class GServerSessionTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    GServerSessionTableDef();
    ~GServerSessionTableDef() override;

    std::string GetCreateTriggerSql() const override;

    static const std::string& GetTableName();  // "ServerSession"
    static const std::string& GetUserFKColumnName();
    static const std::string& GetServerFKColumnName();
    static const std::string& GetSessionUuidColumnName();
    static const std::string& GetOnlineStateColumnName();
    static const std::string& GetLastOfflineColumnName();
};
