#pragma once

// Settings of the database and of each user, the ETags the font-server
// client remembers per URL, and the cached cloud login session.
//
// Threads: like every table definition (GSqliteTableDef.h), the ones here
// are filled by their constructors and read-only afterwards, so the
// connections of every thread share them; the name getters make their texts
// once (thread-safe) and any thread may call them.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GSettingsTableDef : public GSqliteTableDef
{
public:
    GSettingsTableDef();
    ~GSettingsTableDef() override;

    static const std::string& GetTableName();        // "Settings"
    static const std::string& GetKeyColumnName();    // "key"
    static const std::string& GetValueColumnName();  // "value"

    static const std::string& GetScanForCorruptFontsKey();  // "ScanForCorruptFonts"
    static const std::string& GetUserIdKey();               // "UserUUID"
    static const std::string& GetUserNameKey();             // "UserName"
};

class GUserSettingsTableDef : public GSqliteTableDef
{
public:
    GUserSettingsTableDef();
    ~GUserSettingsTableDef() override;

    static const std::string& GetTableName();         // "UserSettings"
    static const std::string& GetUserFKColumnName();  // "UserSettings_id"
    static const std::string& GetKeyColumnName();     // "key"
    static const std::string& GetValueColumnName();   // "value"
};

class GReplicationETagsTableDef : public GSqliteTableDef
{
public:
    GReplicationETagsTableDef();
    ~GReplicationETagsTableDef() override;

    static const std::string& GetTableName();        // "ReplicationETags"
    static const std::string& GetKeyColumnName();    // "key"
    static const std::string& GetValueColumnName();  // "value"
};

class GTressoryServerSessionTableDef : public GSqliteTableDef
{
public:
    GTressoryServerSessionTableDef();
    ~GTressoryServerSessionTableDef() override;

    static const std::string& GetTableName();          // "TressoryServerSession"
    static const std::string& GetSessionColumnName();  // "sinfo"
};

// "FontWorkgroupUserPermissions": what a user may do in a library.
class GFontWorkgroupUserPermissionsTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    GFontWorkgroupUserPermissionsTableDef();
    ~GFontWorkgroupUserPermissionsTableDef() override;

    static const std::string& GetTableName();  // "FontWorkgroupUserPermissions"
    static const std::string& GetCanAddFontsColumnName();
    static const std::string& GetCanDeleteFontsColumnName();
    static const std::string& GetCanExportFontsColumnName();
    static const std::string& GetCanCreateSharedSetsColumnName();
    static const std::string& GetCanCreateServerPermActiveSetsColumnName();
    static const std::string& GetCanModifyAnySharedSetColumnName();
    static const std::string& GetCanRenameFamilyColumnName();
    static const std::string& GetCanRegroupFamilyColumnName();
    static const std::string& GetCanModStylesListColumnName();
    static const std::string& GetCanModClassificationsListColumnName();
    static const std::string& GetCanModKeywordsListColumnName();
    static const std::string& GetCanModFoundryListColumnName();
    static const std::string& GetCanApplyStylesColumnName();
    static const std::string& GetCanApplyClassificationsColumnName();
    static const std::string& GetCanApplyKeywordsColumnName();
    static const std::string& GetCanApplyFoundriesColumnName();
    static const std::string& GetCanApplyLicensesColumnName();
    static const std::string& GetCanActivateFontsColumnName();
    static const std::string& GetIsWorkgroupAdminColumnName();
};

// "FontSmartList": saved lists of libraries, sets and smart sets.
class GFontSmartListTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontSmartListTableDef();
    ~GFontSmartListTableDef() override;

    static const std::string& GetTableName();             // "FontSmartList"
    static const std::string& GetNameColumnName();        // "name"
    static const std::string& GetQueryTermsColumnName();  // "query_terms"
    static const std::string& GetUserFKColumnName();      // "user_id"
};
