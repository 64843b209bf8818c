#pragma once

// The set tables: sets of fonts ("FontSet", trees inside one library, with
// three stored counters), saved smart sets ("FontSmartSet") and the link of
// faces to sets ("FontFaceSet"), whose triggers keep the counters of a set in
// step when a face joins or leaves it.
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

// The column admits 0 to 6; only the first two have text forms. Types 2 to 6
// are the system-font sets, one per system font location.
enum ESetType : TSInt32
{
    kSetType_Private = 0,
    kSetType_Shared = 1,
    kSetType_SystemUnknown = 2,
    kSetType_SystemUser = 3,
    kSetType_SystemLocal = 4,
    kSetType_SystemNetwork = 5,
    kSetType_System = 6
};

class GFontSetTableDef : public GSqlitePrimaryKeyTableDef,
                         public GOrchidraServerBaseTableDef,
                         public GOrchidraCreatedModifiedByDateBaseTableDef,
                         public GFontCountTableDef
{
public:
    GFontSetTableDef();
    ~GFontSetTableDef() override;

    // "Shared" for 1, "Private" for anything else.
    static std::string SetTypeEnumToString(ESetType eType);
    // kSetType_Shared for "Shared" in any case, kSetType_Private otherwise.
    static ESetType StringToSetTypeEnum(const std::string& strType);

    static const std::string& GetTableName();                     // "FontSet"
    static const std::string& GetNameColumnName();                // "name"
    static const std::string& GetParentSetFKColumnName();         // "parentSet_id"
    static const std::string& GetWorkgroupFKColumnName();         // "workgroup_id"
    static const std::string& GetUserFKColumnName();              // "user_id"
    static const std::string& GetTypeColumnName();                // "type"
    static const std::string& GetLineageColumnName();             // "lineage"
    static const std::string& GetIsServerPermActiveColumnName();  // "isServerPermActive"
    static const std::string& GetAppIdentifierColumnName();       // "appIdentifier"
    static const std::string& GetPrivateSetTypeString();          // "Private"
    static const std::string& GetSharedSetTypeString();           // "Shared"
    static const std::string& GetLineageSeparator();              // "/"
};

class GFontSmartSetTableDef : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontSmartSetTableDef();
    ~GFontSmartSetTableDef() override;

    static const std::string& GetTableName();              // "FontSmartSet"
    static const std::string& GetNameColumnName();         // "name"
    static const std::string& GetQueryTermsColumnName();   // "query_terms"
    static const std::string& GetUserFKColumnName();       // "user_id"
    static const std::string& GetIsLockedColumnName();     // "isLocked"
    static const std::string& GetIsUploadedColumnName();   // "is_uploaded"
    static const std::string& GetDateUpdatedColumnName();  // "date_updated"
};

class GFontFaceSetTableDef : public GSqliteLookupTableDef
{
public:
    GFontFaceSetTableDef();
    ~GFontFaceSetTableDef() override;

    // The base text, the total-count triggers, then the four active-count
    // triggers.
    std::string GetCreateTriggerSql() const override;

    static const std::string& GetTableName();             // "FontFaceSet"
    static const std::string& GetUploadedColumnName();    // "uploaded"
    static const std::string& GetFontFaceFKColumnName();  // "FontFace_id"
    static const std::string& GetSetFKColumnName();       // "FontSet_id"
};
