// The frozen definitions of schemas 59 to 68: their getters, the guard
// numbers of the step to 68, and the behaviour of their layouts (value
// lists, uniques, counter and constraint triggers) in plain SQLite
// databases made from the hand-written layout files alone.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "59/GHistoricTables_59.h"
#include "63/GHistoricTables_63.h"
#include "63/GFontFaceTableDef_63.h"
#include "68/GHistoricTables_68.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GValue.h"
#include "HistoricLayoutCases.h"
#include "SchemaHistoryFixture.h"

namespace
{
using HistoricLayouts::SFixtureDb;

// One statement and whether SQLite must take it. The flag says nothing about the reason for a
// refusal, so a refused row should break one rule and no other.
struct SStep
{
    std::string sql;
    bool bAccepted;
};

// Runs the statements in order on one database. An accepted row stays for the steps after it, and
// a refused statement leaves nothing behind, so later steps may depend on earlier ones. A mismatch
// is reported with its statement and the run goes on. After the call db.error still holds the
// message of a refused last step, which the guard test reads.
void RunSteps(SFixtureDb& db, const std::vector<SStep>& steps)
{
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
    }
}

// A face of the layouts of 63 (location a number) and 68 (a text, and the
// system-font kind); the columns after the family group are given.
std::string Face63(const std::string& tail)
{
    // The tail must hold 13 values as SQL literals, with quotes where a text is meant. In "1, 1,
    // 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, 8, '1'" these are server 1, both groups 1, three
    // names, version, type, three checksums, location 8 and platform '1'. With another count
    // SQLite refuses the statement whatever the values, so a test of a refusal would pass for the
    // wrong reason.
    return "INSERT INTO FontFace (scanned_foundry_id, assigned_foundry_id, "
           "scanned_classification_id, assigned_classification_id, family_id, "
           "server_id, scanned_family_group_id, assigned_family_group_id, "
           "postscript_name, display_name, full_name, font_version, type, "
           "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
           "platform) VALUES (1, 1, 1, 1, 1, " +
           tail + ")";
}
std::string Face68(const std::string& tail)
{
    // Takes 14 values: those of Face63 and the system-font kind at the end. The tail is pasted in
    // as it is, so a caller can choose between the number 8 and the text '8' for the location.
    return "INSERT INTO FontFace (scanned_foundry_id, assigned_foundry_id, "
           "scanned_classification_id, assigned_classification_id, family_id, "
           "server_id, scanned_family_group_id, assigned_family_group_id, "
           "postscript_name, display_name, full_name, font_version, type, "
           "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
           "platform, system_font_kind) VALUES (1, 1, 1, 1, 1, " +
           tail + ")";
}
}  // namespace

TEST(GHistoricTableDefs59To68, TheTablesTheStepTo68AddsNumberTheirGuardsFrom99)
{
    // The step sets the counter to 99, then adds AllowedSystemFonts (whose
    // server key may be NULL, so has no guards) and UserSettings.
    GSqliteForeignKeyColumnDef::sSequenceNum = 99;
    // No guard is built, so no number is used and the next table starts at 99.
    EXPECT_EQ("", GAllowedSystemFontsTableDef_68().GetFKCreateTriggerSql());
    EXPECT_EQ(99u, GSqliteForeignKeyColumnDef::sSequenceNum.load());

    const std::string guards = GUserSettingsTableDef_68().GetFKCreateTriggerSql();
    // Three guards take 99, 100 and 101 and leave the counter at 102. The counter is static and
    // shared between definitions, so the numbers depend on which definitions were asked before,
    // and in what order. That is why the test sets it first.
    EXPECT_EQ(102u, GSqliteForeignKeyColumnDef::sSequenceNum.load());
    for (const char* name : {"fkc_UserSettings_UserSettings_id_insert_99",
                             "fkc_UserSettings_UserSettings_id_update_100", "fkc_User_id_delete_101"})
    {
        // The space after the name makes the match end there, so a number such as 990 is not taken
        // for 99.
        EXPECT_NE(std::string::npos, guards.find(std::string("CREATE TRIGGER ") + name + " ")) << name;
    }
    // Asked again, the same definition numbers on.
    GUserSettingsTableDef_68 settings;
    // Each call builds three guards again: the first uses 102 to 104, the second 105 to 107, and
    // the delete guard comes last. The text therefore differs from call to call, and the
    // comparisons below use the copy kept in guards from the first call.
    EXPECT_NE(std::string::npos, settings.GetFKCreateTriggerSql().find("fkc_User_id_delete_104"));
    EXPECT_NE(std::string::npos, settings.GetFKCreateTriggerSql().find("fkc_User_id_delete_107"));
    SchemaHistory::SLayout layout;
    std::string error;
    ASSERT_TRUE(SchemaHistory::ReadLayout("layouts/68/UserSettings.sql", layout, error)) << error;
    // GuardTriggerSql derives the guards from the layout file and must start at 99 too, or the
    // names would differ. Both sides go through Normalise, so the raw texts need not be equal.
    EXPECT_EQ(SchemaHistory::Normalise(SchemaHistory::GuardTriggerSql(layout, 99)), SchemaHistory::Normalise(guards));

    // The guards stop a setting of a missing user, and a user's delete while
    // a setting names it.
    SFixtureDb db({"layouts/68/User.sql", "layouts/68/UserSettings.sql"});
    // The guards come last because SQLite creates a trigger just on a table that exists. The user
    // inserted here gets id 1, which the steps rely on.
    ASSERT_TRUE(
        db.Run("CREATE TABLE Server ( id INTEGER PRIMARY KEY ); "
               "INSERT INTO User (server_id, userId, password, "
               "auto_login, primary_user) VALUES (1, 'u', 'p', 0, 1);" +
               guards))
        << db.error;
    // User 2 does not exist, so its setting is refused; user 1 does. The refused update leaves the
    // setting with user 1, and this is what makes the delete of that user fail. The delete must
    // stay last, as its message is read afterwards.
    RunSteps(db, {
                     {"INSERT INTO UserSettings VALUES (2, 'k', 'v')", false},
                     {"INSERT INTO UserSettings VALUES (1, 'k', 'v')", true},
                     {"UPDATE UserSettings SET UserSettings_id = 3", false},
                     {"DELETE FROM User WHERE id = 1", false},
                 });
    EXPECT_NE(std::string::npos, db.error.find("VIOLATES FOREIGN KEY CONSTRAINT "
                                               "\"fkc_User_id_delete_101\""))
        << db.error;
}

TEST(GHistoricTableDefs59To68, GettersOf59And63GiveANewStringOnEveryCall)
{
    // The getters return by value: each call makes its own string.
    typedef std::string (*NewStringGetter)();
    struct SCase
    {
        // Returns a string by value. A getter that returned a reference would not convert to this
        // pointer type, so the table of cases would not compile.
        NewStringGetter getter;
        const char* text;
    };
    const SCase cases[] = {
        {&GFamilyGroupTableDef_59::GetTableName, "FamilyGroup"},
        {&GFamilyGroupTableDef_59::GetAssignedNameColumnName, "assigned_name"},
        {&GFamilyGroupTableDef_59::GetFamilyFKColumnName, "family_id"},
        {&GFamilyGroupTableDef_63::GetTableName, "FamilyGroup"},
        {&GFamilyGroupTableDef_63::GetAssignedNameColumnName, "assigned_name"},
        {&GFamilyGroupTableDef_63::GetFamilyFKColumnName, "family_id"},
        {&GFamilyGroupTableDef_63::GetFontTypeColumnName, "font_type"},
        {&GFamilyGroupTableDef_63::GetFoundryFKColumnName, "foundry_id"},
        {&GFamilyGroupTableDef_63::GetScannedNameColumnName, "scanned_name"},
        {&GFontActivationTableDef_59::GetActivationIdColumnName, "activationID"},
        {&GFontActivationTableDef_63::GetStatusColumnName, "status"},
        {&GFontFaceSetTableDef_59::GetSetFKColumnName, "FontSet_id"},
        {&GFontFaceSetTableDef_59::GetFontFaceFKColumnName, "FontFace_id"},
        {&GServerUserTableDef_59::GetSystemFontManagementIntervalColumnName, "systemFontManagementInterval"},
        {&GServerUserTableDef_59::GetSystemFontManagementFilenamesColumnName, "systemFontManagementFilenames"},
        {&GFontFaceTableDef_63::GetFontLocationColumnName, "fontLocation"},
        {&GFontFaceTableDef_63::GetAssignedFamilyGroupFKColumnName, "assigned_family_group_id"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Binding a returned string to a const reference keeps it alive to the end of the block.
        // Both strings exist together, so their addresses must differ; if the first had died at
        // once, the second could reuse its place.
        const std::string& first = c.getter();
        const std::string& second = c.getter();
        EXPECT_EQ(c.text, first);
        EXPECT_EQ(c.text, second);
        EXPECT_NE(&first, &second);
    }
    static_assert(std::is_same<decltype(GFontFaceTableDef_63::GetTableName()), std::string>::value,
                  "a getter of 63 returns a string of its own");
}

TEST(GHistoricTableDefs59To68, GettersOf68GiveOneObjectAlsoToThreadsStartingAtOnce)
{
    const HistoricLayouts::TGetterCases getters{
        {&GFontFaceTableDef_68::GetTableName, "FontFace"},
        {&GFontFaceTableDef_68::GetSystemFontKindColumnName, "system_font_kind"},
        {&GFontActivationTableDef_68::GetFaceIdFKColumnName, "face_id"},
        {&GFontFaceSetTableDef_68::GetSetFKColumnName, "FontSet_id"},
        {&GFontFaceWorkgroupTableDef_68::GetTableName, "FontFaceWorkgroup"},
        {&GFontFaceWorkgroupTableDef_68::GetWorkgroupFKColumnName, "FontWorkgroup_id"},
        {&GFontFaceWorkgroupTableDef_68::GetAddedByColumnName, "addedBy"},
        {&GFontActivationFileTableDef_68::GetFontActivationFKColumnName, "FontActivation_id"},
        {&GFontPreviewActivationFileTableDef_68::GetFontPreviewActivationFKColumnName, "FontPreviewActivation_id"},
        {&GFontFaceFileTableDef_68::GetAssetFileFKColumnName, "AssetFile_id"},
        {&GFontFaceStyleTableDef_68::GetIsScannedColumnName, "IsScanned"},
        {&GFontFaceLicenseTableDef_68::GetLicenseFKColumnName, "FontLicense_id"},
        {&GFontFaceKeywordTableDef_68::GetKeywordFKColumnName, "FontKeyword_id"},
        {&GServerSessionTableDef_68::GetLastOfflineColumnName, "last_offline"},
        {&GUserSettingsTableDef_68::GetUserFKColumnName, "UserSettings_id"},
        {&GFontWorkgroupUserTableDef_68::GetFontWorkgroupUserPermissionsFKColumnName, "workgroup_user_permissions_fk"},
        {&GFontWorkgroupUserPermissionsTableDef_68::GetCanCreateServerPermActiveSetsColumnName,
         "canCreateServerPermActiveSets"},
        {&GServerUserTableDef_68::GetTableName, "User"},
        {&GAssetFileTableDef_68::GetFuidColumnID, "AssetFile__fuid"},
        {&GAssetFileTableDef_68::GetMimeTypeColumnID, "AssetFile__mime_type"},
        {&GAssetFileTableDef_68::GetMimeTypeAppleSingle, "applesingle"},
        {&GAssetFileTableDef_68::GetMimeTypeBase64, "base64"},
        {&GAllowedSystemFontsTableDef_68::GetServerFKColumnName, "Server_id"},
    };
    // The opposite of the getters of 59 and 63: here repeated calls must give the same string
    // object, and the helper checks that for the whole list.
    HistoricLayouts::ExpectOneObjectPerGetter(getters);
}

TEST(GHistoricTableDefs59To68, LinkColumnGettersNameTheBuiltColumns)
{
    // The columns are compared as a vector, so order counts as well as names. Other tests rely on
    // that order when they insert without naming columns: in FontFaceSet VALUES (1, 2) means face
    // 1 in set 2, and in FontWorkgroupUser VALUES (4, 1, 1) means library 4, user 1, permissions
    // 1.
    struct SCase
    {
        std::unique_ptr<GSqliteTableDef> def;
        std::vector<std::string> columns;
    };
    SCase cases[] = {
        {std::make_unique<GFontActivationFileTableDef_68>(),
         {GFontActivationFileTableDef_68::GetFontActivationFKColumnName(),
          GFontActivationFileTableDef_68::GetAssetFileFKColumnName()}},
        {std::make_unique<GFontFaceFileTableDef_68>(),
         {GFontFaceFileTableDef_68::GetFontFaceFKColumnName(), GFontFaceFileTableDef_68::GetAssetFileFKColumnName()}},
        {std::make_unique<GFontPreviewActivationFileTableDef_68>(),
         {GFontPreviewActivationFileTableDef_68::GetFontPreviewActivationFKColumnName(),
          GFontPreviewActivationFileTableDef_68::GetAssetFileFKColumnName()}},
        {std::make_unique<GFontFaceSetTableDef_59>(),
         {GFontFaceSetTableDef_59::GetFontFaceFKColumnName(), GFontFaceSetTableDef_59::GetSetFKColumnName()}},
        {std::make_unique<GFontFaceWorkgroupTableDef_68>(),
         {GFontFaceWorkgroupTableDef_68::GetFontFaceFKColumnName(),
          GFontFaceWorkgroupTableDef_68::GetWorkgroupFKColumnName(),
          GFontFaceWorkgroupTableDef_68::GetDateAddedColumnName(),
          GFontFaceWorkgroupTableDef_68::GetAddedByColumnName()}},
        {std::make_unique<GFontWorkgroupUserTableDef_68>(),
         {GFontWorkgroupUserTableDef_68::GetWorkgroupFKColumnName(),
          GFontWorkgroupUserTableDef_68::GetUserFKColumnName(),
          GFontWorkgroupUserTableDef_68::GetFontWorkgroupUserPermissionsFKColumnName()}},
        {std::make_unique<GFontFaceStyleTableDef_68>(),
         {GFontFaceStyleTableDef_68::GetFontFaceFKColumnName(), GFontFaceStyleTableDef_68::GetStyleFKColumnName(),
          GFontFaceStyleTableDef_68::GetIsScannedColumnName()}},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.def->GetName());
        std::vector<std::string> names;
        c.def->GetColumnNames(names);
        EXPECT_EQ(c.columns, names);
    }
}

TEST(GHistoricTableDefs59To68, RecordingTravelsOnlyWhereTheTableHadIt)
{
    struct SCase
    {
        std::unique_ptr<GSqliteTableDef> def;
        std::set<std::string> inserted;
        // Number of columns in the update recording; their names are not compared. An empty set
        // with 0 stands for a table whose changes are not recorded.
        size_t updated;
    };
    SCase cases[] = {
        {std::make_unique<GFontActivationTableDef_59>(), {}, 0},
        {std::make_unique<GFontActivationTableDef_68>(), {}, 0},
        {std::make_unique<GAssetFileTableDef_68>(), {}, 0},
        {std::make_unique<GServerSessionTableDef_68>(), {}, 0},
        {std::make_unique<GFontFaceFileTableDef_68>(), {}, 0},
        {std::make_unique<GUserSettingsTableDef_68>(), {}, 0},
        {std::make_unique<GFamilyGroupTableDef_59>(), {"new.id"}, 1},
        {std::make_unique<GServerUserTableDef_68>(), {"new.id"}, 1},
        {std::make_unique<GFontFaceTableDef_63>(), {"new.id", "new.assigned_family_group_id"}, 3},
        {std::make_unique<GFontFaceTableDef_68>(), {"new.id", "new.assigned_family_group_id"}, 9},
        {std::make_unique<GFontFaceWorkgroupTableDef_68>(), {"new.FontFace_id", "new.FontWorkgroup_id"}, 2},
        {std::make_unique<GFontWorkgroupUserTableDef_68>(), {"new.FontWorkgroup_id", "new.User_id"}, 2},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.def->GetName());
        EXPECT_EQ(c.inserted, c.def->GetInsertRecordingTriggerColumns());
        EXPECT_EQ(c.updated, c.def->GetUpdateRecordingTriggerColumns().size());
    }
    // The old and new value of one column can get unrelated names. The new family group becomes
    // "secondary" and the old one "FamilyGroup__id", while the old foundry gets the prefix "old_".
    // The next test meets the first two names as keys of the finished record.
    GFontFaceTableDef_68 face;
    EXPECT_EQ("secondary", face.ConvertRecordingTriggerColumnName("new.assigned_family_group_id"));
    EXPECT_EQ("FamilyGroup__id", face.ConvertRecordingTriggerColumnName("old.assigned_family_group_id"));
    EXPECT_EQ("old_FontFoundry__id", face.ConvertRecordingTriggerColumnName("old.assigned_foundry_id"));
    EXPECT_EQ("FontFace__fontIsLocal", face.ConvertRecordingTriggerColumnName("new.fontIsLocal"));
}

namespace
{
// A face update record of 68 with the given old and new values of the
// recorded columns; the rest keep one value.
boost::shared_ptr<GKVTree> FaceUpdate(const GFontFaceTableDef_68& face, const std::set<std::string>& changed,
                                      TUInt32& result)
{
    SqliteChange change;
    change.type = kDatabaseChangeType_Update;
    change.tableName = face.GetName();
    // The change carries values without names, so they must be added in the order of the recording
    // columns; that order is the one link between a value and its column.
    for (const std::string& column : face.GetUpdateRecordingTriggerColumns())
    {
        const bool bOld = column.rfind("old.", 0) == 0;
        // Both prefixes, "old." and "new.", are four characters long.
        const std::string name = column.substr(4);
        // Reads as (changed and old) ? 1 : 2. For a changed fontIsLocal the old value is 1 and the
        // new one 2; an unchanged column gets 2 twice and so shows no difference. A name outside
        // the recorded columns, such as display_name, has no effect.
        const int value = changed.count(name) && bOld ? 1 : 2;
        change.values.push_back(boost::shared_ptr<GValue>(new GValue(value)));
    }
    boost::shared_ptr<GKVTree> out;
    result = face.TransformSqliteChange(change, out);
    return out;
}
}  // namespace

TEST(GHistoricTableDefs59To68, FaceUpdateRecordOf68KeepsOnlyWhatChanged)
{
    struct SCase
    {
        std::set<std::string> changed;
        std::vector<std::string> keys;  // of the record, sorted
        // In the order the record lists them, which is not sorted: for a changed foundry and
        // fontIsLocal the foundry comes first, although FontFace__fontIsLocal sorts before it.
        std::vector<std::string> keysChanged;
    };
    const SCase cases[] = {
        // A display name is not recorded: nothing to publish.
        {{"display_name"}, {}, {}},
        {{}, {}, {}},
        {{"assigned_family_group_id"},
         {"FamilyGroup__id", "keys_changed", "name", "primary", "secondary", "type"},
         {"secondary"}},
        {{"assigned_foundry_id", "fontIsLocal"},
         {"FontFace__fontIsLocal", "FontFoundry__id", "keys_changed", "name", "primary", "secondary", "type"},
         {"FontFoundry__id", "FontFace__fontIsLocal"}},
        {{"fontIsLocal", "assigned_classification_id", "assigned_family_group_id"},
         {"FamilyGroup__id", "FontClassification__id", "FontFace__fontIsLocal", "keys_changed", "name", "primary",
          "secondary", "type"},
         {"secondary", "FontClassification__id", "FontFace__fontIsLocal"}},
    };
    GFontFaceTableDef_68 face;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.changed));
        TUInt32 result = 1;
        boost::shared_ptr<GKVTree> out = FaceUpdate(face, c.changed, result);
        ASSERT_EQ(0u, result);
        // Even when nothing changed the result is a tree with no keys, not a null pointer. In the
        // cases with a change the record has name, primary, secondary and type too, whichever
        // column changed.
        ASSERT_TRUE(out);
        std::vector<std::string> keys;
        out->GetKeys(keys);
        EXPECT_EQ(c.keys, keys);
        // An unchanged face has no keys_changed entry to look at.
        if (c.keysChanged.empty())
            continue;
        const GValue* list = out->GetValuePtrForKey("keys_changed");
        ASSERT_TRUE(list);
        std::vector<std::string> changedKeys;
        ASSERT_EQ(0u, list->GetUTF8StringVectorValue(changedKeys));
        EXPECT_EQ(c.keysChanged, changedKeys);
    }
}

TEST(GHistoricTableDefs59To68, LocationAndPlatformWordsOf63And68)
{
    // Started before the conversions so that the message about the unknown platform is caught; the
    // last line counts it.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Error);
    typedef std::string (*ToWord)(EFontLocationType);
    typedef EFontLocationType (*ToLocation)(const std::string&);
    const std::pair<ToWord, ToLocation> versions[] = {
        {&GFontFaceTableDef_63::FontLocationTypeEnumToString, &GFontFaceTableDef_63::StringToFontLocationTypeEnum},
        {&GFontFaceTableDef_68::FontLocationTypeEnumToString, &GFontFaceTableDef_68::StringToFontLocationTypeEnum},
    };
    for (const auto& v : versions)
    {
        // 0 and 9 lie just below 1 and just above 8, which the value lists of FontFace accept as
        // locations. Both give a word instead of an error.
        EXPECT_EQ("Invalid", v.first(static_cast<EFontLocationType>(0)));
        EXPECT_EQ("Invalid", v.first(static_cast<EFontLocationType>(9)));
        EXPECT_EQ("System", v.first(kLocationType_System));
        EXPECT_EQ("LeftInPlaceTemp", v.first(kLocationType_LeftInPlaceTemporary));
        // Words are matched without regard to case, and an unknown one gives the invalid kind.
        // Platforms differ: an unknown number or word gives none, and the unknown word is logged
        // as an error once.
        EXPECT_EQ(kLocationType_Vault, v.second("vault"));
        EXPECT_EQ(kLocationType_SystemNetwork, v.second("SYSTEMNETWORK"));
        // Words of later versions are not known here.
        EXPECT_EQ(kLocationType_Invalid, v.second("Web"));
    }
    EXPECT_EQ("none", GFontFaceTableDef_63::PlatformTypeEnumToString(kPlatform_None));
    EXPECT_EQ("none", GFontFaceTableDef_68::PlatformTypeEnumToString(static_cast<EPlatformType>(5)));
    EXPECT_EQ("win", GFontFaceTableDef_68::PlatformTypeEnumToString(kPlatform_Win));
    EXPECT_EQ(kPlatform_CrossPlatform, GFontFaceTableDef_63::StringToPlatformTypeEnum("CrossPlatform"));
    EXPECT_EQ(kPlatform_None, GFontFaceTableDef_68::StringToPlatformTypeEnum("amiga"));
    EXPECT_EQ(1u, capture.CountContaining("amiga"));
}

TEST(GHistoricTableDefs59To68, FaceValueListsAndUniquesOf63And68)
{
    // Columns after the first five: server, groups, names, version, type,
    // checksums, location, platform (and at 68 the system-font kind).
    SFixtureDb db63({"layouts/63/FontFace.sql"});
    // The refused rows for type, location and platform have checksum 6 or 7 in place of 5, so they
    // cannot collide with the first row and the value list alone is the reason. The sixth row
    // shows what the unique ignores: groups, display and full name, the other two checksums and
    // the platform differ, yet it is refused. Without a server nothing collides, as SQLite treats
    // NULLs in a unique index as distinct.
    RunSteps(db63, {
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, 8, '1'"), true},
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'TrueType Collection', "
                               "0, 6, 0, 1, '1'"),
                        false},
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 7, 0, 9, '1'"), false},
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 7, 0, 0, '1'"), false},
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 7, 0, 1, '-1'"), false},
                       // Same server, type, foundry, name, version, checksum and
                       // location as the first: refused; with no server, accepted.
                       {Face63("1, 2, 2, 'P', 'E', 'G', '1', 'CID', 9, 5, 9, 8, '0'"), false},
                       {Face63("NULL, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, 8, "
                               "'1'"),
                        true},
                       {Face63("NULL, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, 8, "
                               "'1'"),
                        true},
                       {Face63("1, 1, 1, 'P', 'D', 'F', '2', 'CID', 0, 5, 0, 8, '1'"), true},
                   });
    // Neither column was given, so these are the defaults, 0 and an empty text. A NULL would make
    // the whole joined result NULL, so the bar also shows that the second is not NULL.
    EXPECT_EQ("0|", db63.One("SELECT fontIsLocal || '|' || serverAssignedUuid "
                             "FROM FontFace WHERE id = 1"));

    SFixtureDb db68({"layouts/68/FontFace.sql"});
    // Three rows are accepted: the first, the second and the fourth. The fourth gives the location
    // as a number and gets id 3, because the refused third row uses no id; the check after the
    // steps reads that row.
    RunSteps(db68, {
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '8', '1', "
                               "3"),
                        true},
                       // The unique of 63 is gone.
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '8', '1', "
                               "3"),
                        true},
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '9', '1', "
                               "0"),
                        false},
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, 8, '1', "
                               "0"),
                        true},
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '1', "
                               "'-1', 0"),
                        false},
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '1', '2', "
                               "4"),
                        false},
                       {Face68("1, 1, 1, 'P', 'D', 'F', '1', 'TrueType Collection', 0, "
                               "5, 0, '1', '2', 0"),
                        false},
                       // The system-font kind has no default.
                       {Face63("1, 1, 1, 'P', 'D', 'F', '1', 'CID', 0, 5, 0, '1', '2'"), false},
                   });
    // The location is a text; the number 8 went in as the text "8".
    EXPECT_EQ("text|text", db68.One("SELECT typeof(fontLocation) || '|' || "
                                    "typeof(platform) FROM FontFace WHERE id = 3"));

    // Locations sort with their own handler at 68; a number had none at 63.
    boost::shared_ptr<GSqliteColumnDef> column;
    // The definition is a temporary and dies at the end of this line; the shared pointer keeps the
    // column.
    ASSERT_EQ(0u, GFontFaceTableDef_68().GetColumnDefByName("fontLocation", column));
    ASSERT_TRUE(column->GetCollationSequencePtr());
    EXPECT_EQ("FontLocationTypeSort", column->GetCollationSequencePtr()->GetName());
    ASSERT_EQ(0u, GFontFaceTableDef_63().GetColumnDefByName("fontLocation", column));
    EXPECT_FALSE(column->GetCollationSequencePtr());

    // Texts compare without case, but not those with a value list; the local
    // path of an asset file has its own order.
    struct SCollation
    {
        std::unique_ptr<GSqliteTableDef> def;
        const char* column;
        // Name of the handler, or an empty text where the column has none.
        const char* collation;
    };
    SCollation collations[] = {
        {std::make_unique<GFamilyGroupTableDef_59>(), "assigned_name", "StringNoCase"},
        {std::make_unique<GFamilyGroupTableDef_59>(), "font_type", ""},
        {std::make_unique<GFontFaceTableDef_63>(), "platform", "PlatformCompatibilitySort"},
        {std::make_unique<GFontFaceTableDef_68>(), "type", ""},
        {std::make_unique<GAssetFileTableDef_68>(), "local_path", "LocalPath"},
        {std::make_unique<GAssetFileTableDef_68>(), "fuid", "StringNoCase"},
        {std::make_unique<GFontFaceWorkgroupTableDef_68>(), "addedBy", "StringNoCase"},
    };
    for (SCollation& c : collations)
    {
        SCOPED_TRACE(c.column);
        ASSERT_EQ(0u, c.def->GetColumnDefByName(c.column, column));
        const auto handler = column->GetCollationSequencePtr();
        EXPECT_EQ(c.collation, handler ? handler->GetName() : std::string());
    }
}

namespace
{
// Face 1 (family group 1) in sets 1 and 2, face 2 (group 2) in set 2, face
// 3 (group 1) in no set; no activation rows yet.
const char* const kActivationSetup =
    "CREATE TABLE FontSet ( id INTEGER PRIMARY KEY, fontCount INTEGER "
    "DEFAULT 0, tempActiveFontCount INTEGER DEFAULT 0, permActiveFontCount "
    "INTEGER DEFAULT 0 ); INSERT INTO FontSet (id) VALUES (1), (2); "
    "INSERT INTO FontFaceSet VALUES (1, 1), (1, 2), (2, 2);";

// Gives temporary/permanent counts in id order, sets first: "-1/1 -1/1 | -1/1 0/0" is -1 and 1 for
// both sets and for group 1, and zeros for group 2. The inner SELECT sorts the rows before they
// are joined. Groups are asked for at 59 alone; the databases of the later versions in the next
// test have no FamilyGroup table.
std::string Counters(SFixtureDb& db, bool bGroups)
{
    const char* const kSets =
        "SELECT group_concat(tempActiveFontCount || '/' || permActiveFontCount, "
        "' ') FROM (SELECT * FROM FontSet ORDER BY id)";
    const char* const kGroups =
        "SELECT group_concat(tempActiveFontCount || '/' || permActiveFontCount, "
        "' ') FROM (SELECT * FROM FamilyGroup ORDER BY id)";
    return db.One(kSets) + (bGroups ? " | " + db.One(kGroups) : "");
}
}  // namespace

TEST(GHistoricTableDefs59To68, ActivationTriggersKeepTheActiveCounts)
{
    // The counters of sets 1 and 2 ("temp/perm"), and at 59 of family groups
    // 1 and 2, after each statement. A face's row moves the counters of every
    // set that holds it, and at 59 of its family group.
    struct SStepCounts
    {
        const char* at59;  // sets | groups
        // Null means that the version before gives the same counts, so a row states a later
        // version just where it differs. No row does so for 63.
        const char* at63;  // sets, when they differ from those of 59
        const char* at68;  // sets, when they differ from those of 63
    };
    const char* const kInsert =
        "INSERT INTO FontActivation (face_id, user_id, status, activationID) "
        "VALUES ";
    const std::string i = kInsert;
    // The steps run on one database and the counters are not reset, so each line of counts
    // includes the effect of those before it. The first row goes in with activation id 0 and is
    // not counted, but its delete takes 1 off: the sets then stand at -1/0. The next row, with id
    // 7, brings them to 0/0, and status 4 moves that count to permanent, giving -1/1. Adding,
    // dropping or moving a step shifts the counts after it.
    const std::vector<std::pair<std::string, SStepCounts>> steps{
        // A temporary row without an activation id counts only when it goes.
        {i + "(1, 1, 3, 0)", {"0/0 0/0 | 0/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET activationID = 4", {"0/0 0/0 | 0/0 0/0", nullptr, nullptr}},
        {"DELETE FROM FontActivation", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        // Between the classes and back to inactive.
        {i + "(1, 1, 2, 7)", {"0/0 0/0 | 0/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 4", {"-1/1 -1/1 | -1/1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 1", {"0/0 0/0 | 0/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 0", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 3", {"0/0 0/0 | 0/0 0/0", nullptr, nullptr}},
        {"DELETE FROM FontActivation", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        // A permanent row counts while it has an activation id; a mode-5 row
        // keeps its count when the id goes.
        {i + "(1, 1, 4, 0)", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET activationID = 5", {"-1/1 -1/1 | -1/1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET activationID = 0", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 5", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET activationID = 6", {"-1/1 -1/1 | -1/1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET activationID = 0", {"-1/1 -1/1 | -1/1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 4", {"-1/1 -1/1 | -1/1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 0", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        // From inactive without an id to permanent: not counted.
        {"UPDATE FontActivation SET status = 4, activationID = 9", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 0", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET status = 5", {"-1/0 -1/0 | -1/0 0/0", nullptr, nullptr}},
        {"DELETE FROM FontActivation", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, nullptr}},
        // System fonts count at 68 only, on insert and delete alone.
        {i + "(1, 1, 6, 0)", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, "-1/0 -1/0"}},
        {"UPDATE FontActivation SET status = 4", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, "-1/0 -1/0"}},
        {"UPDATE FontActivation SET status = 6", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, "-1/0 -1/0"}},
        {"DELETE FROM FontActivation", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, nullptr}},
        {i + "(1, 1, 7, 3)", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, nullptr}},
        {"DELETE FROM FontActivation", {"-1/-1 -1/-1 | -1/-1 0/0", nullptr, nullptr}},
        // A face in no set moves no set; an update finds its targets through
        // the new face.
        {i + "(3, 1, 3, 1)", {"-1/-1 -1/-1 | 0/-1 0/0", nullptr, nullptr}},
        {"UPDATE FontActivation SET face_id = 2, status = 4", {"-1/-1 -2/0 | 0/-1 -1/1", nullptr, nullptr}},
    };
    struct SVersion
    {
        int version;
        std::vector<std::string> files;
    };
    // 63 uses the FontFaceSet file of 59. Only 59 loads FamilyGroup and FontFace, because its
    // triggers also move the counters of a group, which they find through the face.
    const SVersion versions[] = {
        {59,
         {"layouts/59/FontActivation.sql", "layouts/59/FontFaceSet.sql", "layouts/59/FamilyGroup.sql",
          "layouts/63/FontFace.sql"}},
        {63, {"layouts/63/FontActivation.sql", "layouts/59/FontFaceSet.sql"}},
        {68, {"layouts/68/FontActivation.sql", "layouts/68/FontFaceSet.sql"}},
    };
    for (const SVersion& v : versions)
    {
        SCOPED_TRACE(v.version);
        SFixtureDb db(v.files);
        ASSERT_TRUE(db.Run(kActivationSetup)) << db.error;
        if (v.version == 59)
        {
            // Faces 1 and 3 go into group 1 and face 2 into group 2, which the expected group
            // counts rely on. Their checksums 1, 2 and 3 help to keep them apart under the unique
            // of FontFace.
            ASSERT_TRUE(
                db.Run("INSERT INTO FamilyGroup (foundry_id, family_id, assigned_name, "
                       "scanned_name, font_type) VALUES (1, 1, 'A', 'A', 'CID'), (1, 2, "
                       "'B', 'B', 'CID'); " +
                       Face63("1, 1, 1, 'A', 'A', 'A', '1', 'CID', 0, 1, 0, 1, '0'") + ";" +
                       Face63("1, 2, 2, 'B', 'B', 'B', '1', 'CID', 0, 2, 0, 1, '0'") + ";" +
                       Face63("1, 1, 1, 'C', 'C', 'C', '1', 'CID', 0, 3, 0, 1, '0'")))
                << db.error;
        }
        std::string sets = "0/0 0/0";
        // In the last step the row of face 3, temporary and in no set, becomes a permanent row of
        // face 2. Both changes are booked on face 2: set 2 goes from -1/-1 to -2/0 and group 2
        // from 0/0 to -1/1, while group 1 keeps the 1 that face 3 had added.
        for (const auto& step : steps)
        {
            SCOPED_TRACE(step.first);
            ASSERT_TRUE(db.Run(step.first)) << db.error;
            const std::string all59 = step.second.at59;
            // Cuts the groups off: "-1/0 -1/0 | -1/0 0/0" becomes "-1/0 -1/0".
            const std::string sets59 = all59.substr(0, all59.find(" | "));
            std::string expected = sets59;
            if (v.version >= 63 && step.second.at63)
                expected = step.second.at63;
            // The newest version that has a value wins. On the insert of status 6 this turns
            // "-1/-1 -1/-1" into "-1/0 -1/0" at 68, since a system font adds to the permanent
            // count there.
            if (v.version >= 68 && step.second.at68)
                expected = step.second.at68;
            EXPECT_EQ(v.version == 59 ? all59 : expected, Counters(db, v.version == 59));
        }
        // No mode above 7, and rows without a user never collide.
        EXPECT_FALSE(db.Run(i + "(1, 1, 8, 1)"));
        EXPECT_TRUE(db.Run(i + "(1, NULL, 0, 0), (1, NULL, 0, 0)")) << db.error;
        // The last step left a row for face 2 and user 1, so this pair exists already.
        EXPECT_FALSE(db.Run(i + "(2, 1, 0, 0)"));
    }
}

TEST(GHistoricTableDefs59To68, FamilyGroupsOf59CountTheirFacesAsTheyMove)
{
    SFixtureDb db({"layouts/59/FamilyGroup.sql", "layouts/63/FontFace.sql"});
    // FontActivation is a bare table without triggers, so the triggers on FontFace alone move the
    // counts. Its rows are there before the faces, whose ids 1 to 5 follow the order of the
    // inserts below.
    ASSERT_TRUE(
        db.Run("CREATE TABLE FontActivation ( face_id INTEGER, user_id INTEGER, "
               "status INTEGER, activationID INTEGER ); "
               "INSERT INTO FamilyGroup (foundry_id, family_id, assigned_name, "
               "scanned_name, font_type) VALUES (1, 1, 'A', 'A', 'CID'), (1, 2, 'B', "
               "'B', 'CID'); "
               "INSERT INTO FontActivation (face_id, user_id, status, activationID) "
               "VALUES (2, 1, 3, 1), (3, 1, 5, 1), (4, 1, 6, 1), (5, 1, 0, 1);"))
        << db.error;
    struct SStepCounts
    {
        std::string sql;
        const char* groups;  // fontCount/temp/perm of groups 1 and 2
    };
    const auto move = [](int face, int group)
    {
        return "UPDATE FontFace SET assigned_family_group_id = " + std::to_string(group) +
               " WHERE id = " + std::to_string(face);
    };
    // An insert raises the face count alone, though faces 2 and 3 have active rows. Moving them
    // then takes from group 1 what was not added there: after face 2 it stands at 3/-1/0 and group
    // 2 at 2/1/0. Faces 4 and 5 move the face count and nothing else. The delete of face 2 leaves
    // its temporary count of 1 in group 2.
    const SStepCounts steps[] = {
        // Face 1 has no activation row, 2 is temporary, 3 permanent, 4 a
        // system font, 5 inactive.
        {Face63("1, 1, 1, 'A', 'A', 'A', '1', 'CID', 0, 1, 0, 1, '0'"), "1/0/0 0/0/0"},
        {Face63("1, 1, 1, 'B', 'B', 'B', '1', 'CID', 0, 2, 0, 1, '0'"), "2/0/0 0/0/0"},
        {Face63("1, 1, 1, 'C', 'C', 'C', '1', 'CID', 0, 3, 0, 1, '0'"), "3/0/0 0/0/0"},
        {Face63("1, 1, 1, 'D', 'D', 'D', '1', 'CID', 0, 4, 0, 1, '0'"), "4/0/0 0/0/0"},
        {Face63("1, 1, 1, 'E', 'E', 'E', '1', 'CID', 0, 5, 0, 1, '0'"), "5/0/0 0/0/0"},
        {move(1, 2), "4/0/0 1/0/0"},
        {move(2, 2), "3/-1/0 2/1/0"},
        {move(3, 2), "2/-1/-1 3/1/1"},
        {move(4, 2), "1/-1/-1 4/1/1"},
        {move(5, 2), "0/-1/-1 5/1/1"},
        // Named again with its own value, the column still fires the triggers
        // and the counts end where they were.
        {move(3, 2), "0/-1/-1 5/1/1"},
        // A group that does not exist takes nothing.
        {move(3, 9), "0/-1/-1 4/1/0"},
        // A delete lowers only the face count.
        {"DELETE FROM FontFace WHERE id = 2", "0/-1/-1 3/1/0"},
    };
    for (const SStepCounts& step : steps)
    {
        SCOPED_TRACE(step.sql);
        ASSERT_TRUE(db.Run(step.sql)) << db.error;
        EXPECT_EQ(step.groups, db.One("SELECT group_concat(fontCount || '/' || "
                                      "tempActiveFontCount || '/' || permActiveFontCount, ' ') "
                                      "FROM (SELECT * FROM FamilyGroup ORDER BY id)"));
    }
}

TEST(GHistoricTableDefs59To68, FamilyGroupsAreUniquePerTypeFamilyFoundryAndServer)
{
    for (const char* layout : {"layouts/59/FamilyGroup.sql", "layouts/63/FamilyGroup.sql"})
    {
        SCOPED_TRACE(layout);
        // The triggers of 59 are on the faces.
        SFixtureDb db({layout, "layouts/63/FontFace.sql"});
        const std::string group =
            "INSERT INTO FamilyGroup (foundry_id, "
            "family_id, assigned_name, scanned_name, "
            "font_type, server_id) VALUES ";
        // Names are no part of the unique: 'B' collides with 'A' when foundry, family, type and
        // server agree. Changing type, server or foundry alone is enough for a new group. The last
        // two rows fail on the list of types; 'cid' shows that this list compares case.
        RunSteps(db, {
                         {group + "(1, 1, 'A', 'A', 'CID', 0)", true},
                         {group + "(1, 1, 'B', 'B', 'CID', 0)", false},
                         {group + "(1, 1, 'A', 'A', 'OCF', 0)", true},
                         {group + "(1, 1, 'A', 'A', 'CID', 1)", true},
                         {group + "(2, 1, 'A', 'A', 'CID', 0)", true},
                         {group + "(1, 1, 'A', 'A', 'TrueType Collection', 0)", false},
                         {group + "(1, 1, 'A', 'A', 'cid', 0)", false},
                     });
    }
    // At 63 the counts and the triggers are gone.
    std::vector<std::string> names;
    GFamilyGroupTableDef_63().GetColumnNames(names);
    EXPECT_EQ(9u, names.size());
    // A definition without triggers gives a single space and not an empty text.
    EXPECT_EQ(" ", GFamilyGroupTableDef_63().GetCreateTriggerSql());
    // Position 0 means that the text starts like this, so the three leading spaces are checked as
    // well.
    EXPECT_EQ(0u, GFamilyGroupTableDef_59().GetCreateTriggerSql().find(
                      "   CREATE TRIGGER familyGroupFontCountIncrement_trigger "));
}

TEST(GHistoricTableDefs59To68, SetMembershipCountsFacesAndTheirActivationOnLinkAndUnlink)
{
    for (const char* layout : {"layouts/59/FontFaceSet.sql", "layouts/68/FontFaceSet.sql"})
    {
        SCOPED_TRACE(layout);
        SFixtureDb db({layout});
        // FontSet and FontActivation are bare tables here, so any change of a count comes from the
        // triggers on FontFaceSet.
        ASSERT_TRUE(
            db.Run("CREATE TABLE FontSet ( id INTEGER PRIMARY KEY, fontCount INTEGER "
                   "DEFAULT 0, tempActiveFontCount INTEGER DEFAULT 0, "
                   "permActiveFontCount INTEGER DEFAULT 0 ); "
                   "CREATE TABLE FontActivation ( face_id INTEGER, status INTEGER ); "
                   "INSERT INTO FontSet (id) VALUES (1), (2); "
                   "INSERT INTO FontActivation VALUES (2, 1), (3, 5), (4, 0), (5, 6), "
                   "(6, -1), (7, 2), (7, 4);"))
            << db.error;
        struct SStepCounts
        {
            const char* sql;
            const char* set1;  // fontCount/temp/perm
        };
        // Linking face 2, status 1, adds a temporary count, and face 3, status 5, a permanent one.
        // Face 7 has rows with status 2 and 4 and adds just the temporary. At the end set 1 stands
        // at 2/1/1 although face 7 is its one link, as face 3 left by an update that no trigger
        // saw.
        const SStepCounts steps[] = {
            // Face 1 has no activation row; 4, 5 and 6 are inactive, system and
            // invalid: only the face count moves.
            {"INSERT INTO FontFaceSet VALUES (1, 1)", "1/0/0"},
            {"INSERT INTO FontFaceSet VALUES (2, 1)", "2/1/0"},
            {"INSERT INTO FontFaceSet VALUES (3, 1)", "3/1/1"},
            {"INSERT INTO FontFaceSet VALUES (4, 1)", "4/1/1"},
            {"INSERT INTO FontFaceSet VALUES (5, 1)", "5/1/1"},
            {"INSERT INTO FontFaceSet VALUES (6, 1)", "6/1/1"},
            // Two activation rows: the first the query finds decides.
            {"INSERT INTO FontFaceSet VALUES (7, 1)", "7/2/1"},
            // Moved in place: no trigger fires, for either set.
            {"UPDATE FontFaceSet SET FontSet_id = 2 WHERE FontFace_id = 3", "7/2/1"},
            {"DELETE FROM FontFaceSet WHERE FontFace_id = 2", "6/1/1"},
            // Set 1 no longer holds face 3, set 2 pays for it; no lower bound.
            {"DELETE FROM FontFaceSet WHERE FontFace_id = 3", "6/1/1"},
            {"DELETE FROM FontFaceSet WHERE FontFace_id IN (1, 4, 5, 6)", "2/1/1"},
        };
        for (const SStepCounts& step : steps)
        {
            SCOPED_TRACE(step.sql);
            ASSERT_TRUE(db.Run(step.sql)) << db.error;
            EXPECT_EQ(step.set1, db.One("SELECT fontCount || '/' || "
                                        "tempActiveFontCount || '/' || "
                                        "permActiveFontCount FROM FontSet WHERE id "
                                        "= 1"));
        }
        // The delete of face 3 takes 1 from the face count and the permanent count of set 2, which
        // the update had not raised.
        EXPECT_EQ("-1/0/-1", db.One("SELECT fontCount || '/' || "
                                    "tempActiveFontCount || '/' || "
                                    "permActiveFontCount FROM FontSet WHERE id = 2"));
        // Face 7 is still in set 1, so the pair would be there twice.
        EXPECT_FALSE(db.Run("INSERT INTO FontFaceSet VALUES (7, 1)"));
    }
    // The trigger texts are equal at 59 and 68, which is why the loop can hold both layouts to one
    // list of counts.
    EXPECT_EQ(GFontFaceSetTableDef_59().GetCreateTriggerSql(), GFontFaceSetTableDef_68().GetCreateTriggerSql());
}

TEST(GHistoricTableDefs59To68, LibraryMembershipOf68CountsFacesAndDatesEmpty)
{
    SFixtureDb db({"layouts/68/FontFaceWorkgroup.sql"});
    ASSERT_TRUE(
        db.Run("CREATE TABLE FontWorkgroup ( id INTEGER PRIMARY KEY, "
               "fontCount INTEGER DEFAULT 0 ); INSERT INTO FontWorkgroup "
               "(id) VALUES (1);"))
        << db.error;
    // The pair of face and library must be unique, whoever added it, so the second row is refused
    // in spite of its addedBy. The counter goes from 1 to 2 with face 2 and back to 1 with its
    // delete.
    RunSteps(db, {
                     {"INSERT INTO FontFaceWorkgroup (FontFace_id, "
                      "FontWorkgroup_id) VALUES (1, 1)",
                      true},
                     {"INSERT INTO FontFaceWorkgroup (FontFace_id, "
                      "FontWorkgroup_id, addedBy) VALUES (1, 1, 'x')",
                      false},
                     {"INSERT INTO FontFaceWorkgroup (FontFace_id, "
                      "FontWorkgroup_id) VALUES (2, 1)",
                      true},
                     {"DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 2", true},
                 });
    // The count is 1 and both columns left out of the insert are empty texts; with a NULL in
    // either the whole result would be NULL.
    EXPECT_EQ("1||", db.One("SELECT (SELECT fontCount FROM FontWorkgroup) || "
                            "'|' || date_added || '|' || addedBy FROM "
                            "FontFaceWorkgroup"));
}

TEST(GHistoricTableDefs59To68, ActivationTriggerTextsJoinTheirBuildersInOrder)
{
    struct SCase
    {
        std::string all, insert, update, remove;
        size_t inserts;
        bool bGroups;
    };
    const GFontActivationTableDef_59 a59;
    const GFontActivationTableDef_63 a63;
    const GFontActivationTableDef_68 a68;
    const SCase cases[] = {
        {a59.GetCreateTriggerSql(), a59.GetInsertTriggerSql(), a59.GetUpdateTriggerSql(), a59.GetDeleteTriggerSql(), 2,
         true},
        {a63.GetCreateTriggerSql(), a63.GetInsertTriggerSql(), a63.GetUpdateTriggerSql(), a63.GetDeleteTriggerSql(), 2,
         false},
        {a68.GetCreateTriggerSql(), a68.GetInsertTriggerSql(), a68.GetUpdateTriggerSql(), a68.GetDeleteTriggerSql(), 3,
         false},
    };
    const auto count = [](const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // Goes on one character after the last match, so the loop ends when nothing more is found,
        // and a text without a match gives 0.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (const SCase& c : cases)
    {
        // The join is compared exactly: two spaces in front and one between the parts. A
        // definition that adds a builder or changes the order fails here.
        EXPECT_EQ("  " + c.insert + " " + c.update + " " + c.remove, c.all);
        EXPECT_EQ(c.inserts, count(c.insert, "AFTER INSERT ON FontActivation"));
        EXPECT_EQ(8u, count(c.update, "AFTER UPDATE ON FontActivation"));
        EXPECT_EQ(2u, count(c.remove, "AFTER DELETE ON FontActivation"));
        // Besides the insert triggers there are 8 for updates and 2 for deletes, so 59 and 63 come
        // to 12 and 68 to 13. At 59 there are as many group updates as triggers; later the groups
        // are not touched.
        EXPECT_EQ(c.inserts + 10, count(c.all, "CREATE TRIGGER "));
        EXPECT_EQ(c.bGroups ? c.inserts + 10 : 0u, count(c.all, "UPDATE FamilyGroup"));
    }
    // The update triggers are the same at 63 and 68, which fits the counts above: a status changed
    // to or from 6 by an update moves nothing at 68.
    EXPECT_EQ(a63.GetUpdateTriggerSql(), a68.GetUpdateTriggerSql());
    // The index on the face went at 68.
    EXPECT_EQ("", a68.GetCreateIndexSql());
    EXPECT_NE(std::string::npos, a63.GetCreateIndexSql().find("FontActivation_face_id_idx"));
}

TEST(GHistoricTableDefs59To68, UsersSessionsAndLibraryMembersOf59And68)
{
    const std::string user59 =
        "INSERT INTO User (server_id, userId, password, "
        "auto_login, primary_user) VALUES ";
    SFixtureDb db59({"layouts/59/User.sql"});
    // User 'v' fails with primary_user 2, then again with a valid 0, because server 1 already has
    // a row whose server identifier was left empty. On server 2 the same values are accepted. The
    // last row leaves out auto_login, which has no default.
    RunSteps(db59, {
                       {user59 + "(1, 'u', 'p', 0, 1)", true},
                       {user59 + "(1, 'v', 'p', 0, 2)", false},
                       // One empty server identifier per server.
                       {user59 + "(1, 'v', 'p', 0, 0)", false},
                       {user59 + "(2, 'v', 'p', 0, 0)", true},
                       {"INSERT INTO User (server_id, userId, password, "
                        "primary_user) VALUES (3, 'w', 'p', 1)",
                        false},
                   });
    // The defaults in the order of the SELECT, with nothing between two bars for an empty text:
    // for example 300 for serverReplicationInterval and 3600 for systemFontManagementInterval.
    EXPECT_EQ("1|300|3600|0||0|0||", db59.One("SELECT canChangePassword || '|' || "
                                              "serverReplicationInterval || '|' || "
                                              "systemFontManagementInterval || '|' || isServerAdmin || "
                                              "'|' || systemFontManagementFilenames || '|' || "
                                              "vaultCacheMode || '|' || serverGlobalChangeNumber || "
                                              "'|' || dateLastLoggedIn || '|' || serverDatastoreID "
                                              "FROM User WHERE id = 1"));

    SFixtureDb db68({"layouts/68/User.sql", "layouts/68/ServerSession.sql", "layouts/68/UserSettings.sql",
                     "layouts/68/FontWorkgroupUser.sql", "layouts/68/FontWorkgroupUserPermissions.sql"});
    // The values are id and type, and they differ: library 1 has type 2, library 2 type 3, library
    // 3 type 1 and library 4 type 4. The limit to one user goes by the type.
    ASSERT_TRUE(
        db68.Run("CREATE TABLE FontWorkgroup ( id INTEGER PRIMARY KEY, "
                 "type INTEGER ); INSERT INTO FontWorkgroup VALUES (1, "
                 "2), (2, 3), (3, 1), (4, 4);"))
        << db68.error;
    const std::string session =
        "INSERT INTO ServerSession (user_id, "
        "server_id, session_uuid, online_state, "
        "last_offline) VALUES ";
    const std::string member = "INSERT INTO FontWorkgroupUser VALUES ";
    // A SELECT that must fail shows that the column is gone at 68, since SQLite refuses an unknown
    // column. The session table is emptied before online_state 4 is tried, so that the state is
    // the reason and not the session already there. A setting for user 2 passes without such a
    // user, because no guards are added to this database. A member pair is unique without regard
    // to its permissions, hence the refused (4, 2, 2).
    RunSteps(db68, {
                       {"INSERT INTO User (server_id, userId, password, auto_login, "
                        "primary_user) VALUES (1, 'u', 'p', 0, 1)",
                        true},
                       {"SELECT systemFontManagementInterval FROM User", false},
                       {session + "(1, 1, 's1', 1, '')", true},
                       // One session, whoever it is for.
                       {session + "(2, 2, 's2', 2, '')", false},
                       {"DELETE FROM ServerSession", true},
                       {session + "(2, 2, 's2', 4, '')", false},
                       {session + "(2, 2, 's2', 3, '')", true},
                       {"INSERT INTO UserSettings VALUES (1, 'k', 'v')", true},
                       {"INSERT INTO UserSettings VALUES (1, 'k', 'w')", false},
                       {"INSERT INTO UserSettings VALUES (2, 'k', 'w')", true},
                       // One user in a personal (2) and a local personal (3)
                       // library; any number elsewhere.
                       {member + "(1, 1, 1)", true},
                       {member + "(1, 2, 1)", false},
                       {member + "(2, 1, 1)", true},
                       {member + "(2, 2, 1)", false},
                       {member + "(3, 1, 1)", true},
                       {member + "(3, 2, 1)", true},
                       {member + "(4, 1, 1)", true},
                       {member + "(4, 2, 1)", true},
                       {member + "(4, 2, 2)", false},
                       {"INSERT INTO FontWorkgroupUserPermissions DEFAULT VALUES", true},
                   });
    // The result is not looked at; the call is made for its message. Library 1 has type 2 and
    // already holds user 1.
    db68.Run(member + "(1, 3, 1)");
    EXPECT_NE(std::string::npos, db68.error.find("INSERT ON TABLE \"FontWorkgroupUser\" VIOLATES "
                                                 "single_user_personal_workgroup_constraint "
                                                 "CONSTRAINT"))
        << db68.error;
    db68.Run(session + "(2, 2, 's3', 3, '')");
    EXPECT_NE(std::string::npos, db68.error.find("INSERT ON TABLE \"ServerSession\" VIOLATES "
                                                 "single_session_constraint CONSTRAINT"))
        << db68.error;
    // A second session with the same identifier is refused by the column
    // alone, trigger or not.
    ASSERT_TRUE(db68.Run("DROP TRIGGER single_session_constraint"));
    // User and server differ from the stored session, so 's2' is the value that collides.
    EXPECT_FALSE(db68.Run(session + "(1, 1, 's2', 1, '')"));
    // The row was made with DEFAULT VALUES, so the sum adds up defaults: a right that started at 1
    // would raise it, and a NULL would make it NULL instead of 0.
    EXPECT_EQ("0", db68.One("SELECT canAddFonts + canDeleteFonts + "
                            "canExportFonts + canCreateSharedSets + "
                            "canCreateServerPermActiveSets + "
                            "canModifyAnySharedSet + canRenameFamily + "
                            "canRegroupFamily + canModStylesList + "
                            "canModClassificationsList + canModKeywordsList + "
                            "canModFoundryList + canModLicenses + "
                            "canApplyStyles + canApplyClassifications + "
                            "canApplyKeywords + canApplyFoundries + "
                            "canApplyLicenses + isWorkgroupAdmin FROM "
                            "FontWorkgroupUserPermissions"));
}

TEST(GHistoricTableDefs59To68, AssetFilesAndAllowedSystemFontsOf68)
{
    SFixtureDb db({"layouts/68/AssetFile.sql", "layouts/68/AllowedSystemFonts.sql", "layouts/68/FontFaceFile.sql",
                   "layouts/68/FontFaceStyle.sql", "layouts/68/FontFaceKeyword.sql", "layouts/68/FontFaceLicense.sql"});
    const std::string file = "INSERT INTO AssetFile (local_path, file_size, isDizovariFile) VALUES ";
    // The path alone is unique, so another size and flag do not help the second row. Path, size
    // and isDizovariFile must be given. Two rows of AllowedSystemFonts without a server may share
    // a file name, as NULLs are distinct, while server 1 takes 'H.ttc' once. IsScanned is 1 when
    // left out, so the first style row is the scanned one, (1, 1, 0) the assigned one and (1, 1,
    // 1) a repeat; 2 is outside the value list.
    RunSteps(db, {
                     {file + "('/v/a.otf', 1, 0)", true},
                     {file + "('/v/a.otf', 2, 1)", false},
                     // Plain comparison: another case is another path.
                     {file + "('/v/A.otf', 2, 1)", true},
                     {"INSERT INTO AssetFile (file_size, isDizovariFile) VALUES "
                      "(1, 0)",
                      false},
                     {"INSERT INTO AssetFile (local_path, isDizovariFile) VALUES "
                      "('/v/b', 0)",
                      false},
                     {"INSERT INTO AssetFile (local_path, file_size) VALUES "
                      "('/v/b', 1)",
                      false},
                     {"SELECT local_dir FROM AssetFile", false},
                     {"INSERT INTO AllowedSystemFonts (fileName) VALUES ('H.ttc')", true},
                     {"INSERT INTO AllowedSystemFonts (fileName) VALUES ('H.ttc')", true},
                     {"INSERT INTO AllowedSystemFonts VALUES (1, 'H.ttc')", true},
                     {"INSERT INTO AllowedSystemFonts VALUES (1, 'H.ttc')", false},
                     {"INSERT INTO AllowedSystemFonts VALUES (2, 'H.ttc')", true},
                     {"INSERT INTO AllowedSystemFonts (Server_id) VALUES (3)", false},
                     // One file for many faces and many files for one face.
                     {"INSERT INTO FontFaceFile VALUES (1, 1), (2, 1), (1, 2)", true},
                     {"INSERT INTO FontFaceFile VALUES (2, 1)", false},
                     // A style once scanned and once assigned, not a third time.
                     {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id) VALUES "
                      "(1, 1)",
                      true},
                     {"INSERT INTO FontFaceStyle VALUES (1, 1, 0)", true},
                     {"INSERT INTO FontFaceStyle VALUES (1, 1, 1)", false},
                     {"INSERT INTO FontFaceStyle VALUES (1, 1, 2)", false},
                     {"INSERT INTO FontFaceKeyword VALUES (1, 1), (1, 2)", true},
                     {"INSERT INTO FontFaceKeyword VALUES (1, 1)", false},
                     {"INSERT INTO FontFaceLicense VALUES (1, 1)", true},
                     {"INSERT INTO FontFaceLicense VALUES (1, 1)", false},
                 });
    // The defaults are empty texts for fuid, mime_type and serverAssignedUuid, and 0 for the other
    // three.
    EXPECT_EQ("|0|0|||0", db.One("SELECT fuid || '|' || isReady || '|' || "
                                 "deleted || '|' || mime_type || '|' || "
                                 "serverAssignedUuid || '|' || "
                                 "serverAssignedVersion FROM AssetFile WHERE id "
                                 "= 1"));
    // Row 1 is the insert that left IsScanned out.
    EXPECT_EQ("1", db.One("SELECT IsScanned FROM FontFaceStyle WHERE rowid = 1"));

    // The link tables of files and attributes have no triggers and one index.
    std::unique_ptr<GSqliteTableDef> links[] = {
        std::make_unique<GFontActivationFileTableDef_68>(),        std::make_unique<GFontFaceFileTableDef_68>(),
        std::make_unique<GFontPreviewActivationFileTableDef_68>(), std::make_unique<GFontFaceKeywordTableDef_68>(),
        std::make_unique<GFontFaceLicenseTableDef_68>(),           std::make_unique<GFontFaceStyleTableDef_68>(),
    };
    for (const auto& link : links)
    {
        SCOPED_TRACE(link->GetName());
        EXPECT_EQ(" ", link->GetCreateTriggerSql());
        const std::string indexes = link->GetCreateIndexSql();
        EXPECT_NE(std::string::npos, indexes.find("CREATE "));
        // The first and the last match are at one place, so there is exactly one index.
        EXPECT_EQ(indexes.find("CREATE "), indexes.rfind("CREATE "));
    }
}
