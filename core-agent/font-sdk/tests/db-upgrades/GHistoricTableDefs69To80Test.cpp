// The frozen definitions of schemas 69 to 80: the value lists that move
// with the version, the counter triggers of the sets and libraries, the
// defaults and uniques of the rebuilt tables, all as inserts on databases
// made from the hand-written layout files; and the definitions' own texts,
// change trees, conversions and getters.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "69/GHistoricTables_69.h"
#include "71/GFontCountTableDef_71.h"
#include "71/GHistoricTables_71.h"
#include "72/GHistoricTables_72.h"
#include "74/GHistoricTables_74.h"
#include "75/GHistoricTables_75.h"
#include "76/GHistoricTables_76.h"
#include "77/GHistoricTables_77.h"
#include "80/GHistoricTables_80.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GValue.h"
#include "HistoricLayoutCases.h"

namespace
{
using HistoricLayouts::Make;
using HistoricLayouts::SFixtureDb;
using HistoricLayouts::TableFactory;

// A face of the layouts of 71 to 80, given its type, location and platform.
std::string FaceInsert(const std::string& type, const std::string& location, const std::string& platform)
{
    return "INSERT INTO FontFace (scanned_foundry_id, assigned_foundry_id, "
           "scanned_classification_id, assigned_classification_id, family_id, "
           "scanned_family_group_id, assigned_family_group_id, postscript_name, "
           "display_name, full_name, font_version, type, kerning_chk, "
           "glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, "
           "system_font_kind) VALUES (1, 1, 1, 1, 1, 1, 1, 'P', 'D', 'F', '1.0', "
           "'" +
           type + "', 0, 0, 0, '" + location + "', '" + platform + "', 0)";
}

// "key=value" pairs of a change tree in key order; a list joined with ",".
std::string Render(const boost::shared_ptr<GKVTree>& tree)
{
    std::vector<std::string> keys;
    tree->GetKeys(keys);
    std::string text;
    for (const std::string& key : keys)
    {
        const GValue* pValue = tree->GetValuePtrForKey(key);
        std::string value;
        std::vector<std::string> items;
        if (key == "keys_changed" && pValue->GetUTF8StringVectorValue(items) == 0)
        {
            for (size_t i = 0; i < items.size(); ++i)
                value += (i ? "," : "") + items[i];
        }
        else
        {
            pValue->GetValueAsUTF8String(value);
        }
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}

// The change record of one row change: every recorded value 7, but those
// the case names ("old.x" or "new.x").
SqliteChange Change(const GSqliteTableDef& table, ESqliteDatabaseChangeType type,
                    const std::map<std::string, int>& values)
{
    SqliteChange change;
    change.type = type;
    change.tableName = table.GetName();
    const std::set<std::string> columns = type == kDatabaseChangeType_Insert ? table.GetInsertRecordingTriggerColumns()
                                          : type == kDatabaseChangeType_Delete
                                              ? table.GetDeleteRecordingTriggerColumns()
                                              : table.GetUpdateRecordingTriggerColumns();
    for (const std::string& column : columns)
    {
        const auto it = values.find(column);
        change.values.push_back(boost::shared_ptr<GValue>(new GValue(it == values.end() ? 7 : it->second)));
    }
    return change;
}
}  // namespace

TEST(GHistoricTableDefs69To80, FaceValueListsMoveWithTheVersion)
{
    struct SCase
    {
        const char* layout;
        const char* type;
        const char* location;
        const char* platform;
        bool bAccepted;
    };
    const SCase cases[] = {
        {"layouts/71/FontFace.sql", "--", "1", "0", true},
        {"layouts/71/FontFace.sql", "CID", "8", "2", true},
        {"layouts/71/FontFace.sql", "TrueType Collection", "1", "0", false},
        {"layouts/71/FontFace.sql", "TrueType", "9", "0", false},
        {"layouts/71/FontFace.sql", "TrueType", "0", "0", false},
        {"layouts/71/FontFace.sql", "TrueType", "1", "-1", false},
        {"layouts/72/FontFace.sql", "TrueType Collection", "1", "0", true},
        {"layouts/72/FontFace.sql", "TrueType", "8", "1", true},
        {"layouts/72/FontFace.sql", "TrueType", "9", "0", false},
        {"layouts/72/FontFace.sql", "TrueType", "1", "-1", false},
        {"layouts/72/FontFace.sql", "Type 42", "1", "0", false},
        {"layouts/75/FontFace.sql", "TrueType", "9", "0", true},
        {"layouts/75/FontFace.sql", "TrueType Collection", "9", "2", true},
        {"layouts/75/FontFace.sql", "TrueType", "10", "0", false},
        {"layouts/75/FontFace.sql", "TrueType", "0", "0", false},
        {"layouts/75/FontFace.sql", "TrueType", "1", "3", false},
        {"layouts/80/FontFace.sql", "TrueType", "9", "0", true},
        {"layouts/80/FontFace.sql", "TrueType Collection", "1", "0", true},
        {"layouts/80/FontFace.sql", "TrueType", "10", "0", false},
        {"layouts/80/FontFace.sql", "TrueType", "1", "-1", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " " + c.type + " at " + c.location + " on " + c.platform);
        SFixtureDb db({c.layout});
        EXPECT_EQ(c.bAccepted, db.Run(FaceInsert(c.type, c.location, c.platform))) << db.error;
    }
}

TEST(GHistoricTableDefs69To80, FacePriceComesAt80WithItsDefault)
{
    SFixtureDb db({"layouts/80/FontFace.sql"});
    ASSERT_TRUE(db.Run(FaceInsert("OCF", "9", "2"))) << db.error;
    EXPECT_EQ("0|0", db.One("SELECT font_price || '|' || fontIsLocal FROM "
                            "FontFace WHERE id = 1"));
    EXPECT_FALSE(db.Run("UPDATE FontFace SET font_price = NULL"));
    EXPECT_TRUE(db.Run("UPDATE FontFace SET font_price = 250")) << db.error;

    SFixtureDb older({"layouts/75/FontFace.sql"});
    EXPECT_FALSE(older.Run("SELECT font_price FROM FontFace"));
}

TEST(GHistoricTableDefs69To80, LibraryTypeListsMoveWithTheVersion)
{
    struct SCase
    {
        const char* layout;
        const char* type;  // as written into the statement
        bool bAccepted;
    };
    const SCase cases[] = {
        // An integer enumeration at 75.
        {"layouts/75/FontWorkgroup.sql", "0", true},
        {"layouts/75/FontWorkgroup.sql", "6", true},
        {"layouts/75/FontWorkgroup.sql", "7", false},
        {"layouts/75/FontWorkgroup.sql", "-1", false},
        // Text from 76 on.
        {"layouts/76/FontWorkgroup.sql", "'6'", true},
        {"layouts/76/FontWorkgroup.sql", "'0'", true},
        {"layouts/76/FontWorkgroup.sql", "'7'", false},
        {"layouts/76/FontWorkgroup.sql", "'x'", false},
        {"layouts/80/FontWorkgroup.sql", "'5'", true},
        {"layouts/80/FontWorkgroup.sql", "'7'", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " type " + c.type);
        SFixtureDb db({c.layout});
        EXPECT_EQ(c.bAccepted, db.Run(std::string("INSERT INTO FontWorkgroup (name, type) "
                                                  "VALUES ('L', ") +
                                      c.type + ")"))
            << db.error;
    }
}

TEST(GHistoricTableDefs69To80, OnlyOneSystemLibraryMayBeInserted)
{
    struct SLayout
    {
        const char* file;
        const char* system;  // type 4 as the version stores it
        const char* other;
    };
    const SLayout layouts[] = {
        {"layouts/75/FontWorkgroup.sql", "4", "1"},
        {"layouts/76/FontWorkgroup.sql", "'4'", "'1'"},
        {"layouts/80/FontWorkgroup.sql", "'4'", "'1'"},
    };
    for (const SLayout& l : layouts)
    {
        SCOPED_TRACE(l.file);
        SFixtureDb db({l.file});
        const std::string insert = "INSERT INTO FontWorkgroup (name, type) VALUES ";
        struct SStep
        {
            std::string sql;
            bool bAccepted;
        };
        const SStep steps[] = {
            {insert + "('System', " + l.system + ")", true},
            {insert + "('Other', " + l.other + ")", true},
            {insert + "('Other', " + l.other + ")", true},
            {insert + "('System', " + l.system + ")", false},
            // The trigger watches inserts only.
            {std::string("UPDATE FontWorkgroup SET type = ") + l.system + " WHERE id = 2", true},
            {insert + "('Third', " + l.other + ")", false},
        };
        for (const SStep& step : steps)
        {
            SCOPED_TRACE(step.sql);
            EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
        }
        EXPECT_EQ("3", db.One("SELECT COUNT(*) FROM FontWorkgroup"));
        db.Run(insert + "('S', " + l.system + ")");
        EXPECT_NE(std::string::npos, db.error.find("INSERT ON TABLE \"FontWorkgroup\" VIOLATES "
                                                   "single_systems_fonts_workgroup_constraint "
                                                   "CONSTRAINT"))
            << db.error;
    }
}

TEST(GHistoricTableDefs69To80, LibraryColumnsOf75To80TakeTheirDefaults)
{
    struct SCase
    {
        const char* layout;
        const char* type;
        const char* select;
        const char* values;
    };
    const SCase cases[] = {
        {"layouts/75/FontWorkgroup.sql", "1", "'[' || sites || ']' || fontCount || serverAssignedVersion", "[]00"},
        {"layouts/76/FontWorkgroup.sql", "'1'", "'[' || sites || ']' || typeof(type)", "[]text"},
        {"layouts/80/FontWorkgroup.sql", "'1'", "price || usage || subsetting || enabled || '[' || sites || ']'",
         "0011[]"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.layout);
        SFixtureDb db({c.layout});
        ASSERT_TRUE(db.Run(std::string("INSERT INTO FontWorkgroup (name, type) "
                                       "VALUES ('L', ") +
                           c.type + ")"))
            << db.error;
        EXPECT_EQ(c.values, db.One(std::string("SELECT ") + c.select + " FROM FontWorkgroup"));
    }
    SFixtureDb db({"layouts/80/FontWorkgroup.sql"});
    ASSERT_TRUE(db.Run("INSERT INTO FontWorkgroup (name, type) VALUES ('L', '1')"));
    EXPECT_FALSE(db.Run("UPDATE FontWorkgroup SET enabled = 2"));
    EXPECT_TRUE(db.Run("UPDATE FontWorkgroup SET enabled = 0")) << db.error;
    // Price, usage and subsetting are plain integers.
    EXPECT_TRUE(
        db.Run("UPDATE FontWorkgroup SET price = 99, usage = 99, "
               "subsetting = 99"))
        << db.error;
    EXPECT_FALSE(db.Run("UPDATE FontWorkgroup SET sites = NULL"));
}

// The counters of a set at 71, kept by the membership triggers and by the
// activation triggers; each step gives the set's counters after it as
// "fontCount/tempActiveFontCount/permActiveFontCount".
TEST(GHistoricTableDefs69To80, SetCountersFollowMembershipAndActivationAt71)
{
    SFixtureDb db({"layouts/71/FontSet.sql", "layouts/71/FontFaceSet.sql", "layouts/71/FontActivation.sql"});
    ASSERT_TRUE(
        db.Run("INSERT INTO FontSet (workgroup_id, name, lineage, type) "
               "VALUES (1, 'A', '/', 0);"
               "INSERT INTO FontSet (workgroup_id, name, lineage, type) "
               "VALUES (1, 'B', '/', 0)"))
        << db.error;
    const auto member = [](int face)
    { return "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" + std::to_string(face) + ", 1)"; };
    const auto activation = [](int face, int status, int activationId)
    {
        return "INSERT INTO FontActivation (face_id, user_id, status, "
               "activationID) VALUES (" +
               std::to_string(face) + ", NULL, " + std::to_string(status) + ", " + std::to_string(activationId) + ")";
    };
    const auto update = [](int face, const std::string& set)
    { return "UPDATE FontActivation SET " + set + " WHERE face_id = " + std::to_string(face); };
    struct SStep
    {
        std::string sql;
        const char* counters;
    };
    const SStep steps[] = {
        // A face's activation before it joins: nothing until it joins.
        {activation(1, 2, 0), "0/0/0"},
        {member(1), "1/1/0"},
        {activation(2, 6, 0), "1/1/0"},
        {member(2), "2/1/1"},
        // No activation row: the face count only.
        {member(3), "3/1/1"},
        // Leaving lowers what joining raised.
        {"DELETE FROM FontFaceSet WHERE FontFace_id = 1", "2/0/1"},
        // Permanent without an activation id counts nowhere, until it gets one.
        {activation(3, 4, 0), "2/0/1"},
        {update(3, "activationID = 12"), "2/0/2"},
        {update(3, "activationID = 0"), "2/0/1"},
        {update(3, "activationID = 12"), "2/0/2"},
        // The system's activation counts without an activation id.
        {member(4), "3/0/2"},
        {activation(4, 6, 0), "3/0/3"},
        // Temporary in and out, then over to permanent.
        {member(5), "4/0/3"},
        {activation(5, 2, 9), "4/1/3"},
        {update(5, "status = 0"), "4/0/3"},
        {update(5, "status = 3"), "4/1/3"},
        {update(5, "status = 5"), "4/0/4"},
        {update(5, "status = 2"), "4/1/3"},
        {update(5, "status = 4"), "4/0/4"},
        // An update of neither status nor activation id moves nothing.
        {update(5, "user_id = 3"), "4/0/4"},
        {update(3, "user_id = 3"), "4/0/4"},
        // Status 7 is allowed and counted by nothing.
        {activation(6, 7, 1), "4/0/4"},
        {member(6), "5/0/4"},
        {update(6, "status = 7, activationID = 2"), "5/0/4"},
        // Deactivations and deletes.
        {update(5, "status = 0"), "5/0/3"},
        {"DELETE FROM FontActivation WHERE face_id = 4", "5/0/2"},
        {"DELETE FROM FontActivation WHERE face_id = 5", "5/0/2"},
        {activation(7, 1, 3), "5/0/2"},
        {member(7), "6/1/2"},
        {"DELETE FROM FontActivation WHERE face_id = 7", "6/0/2"},
        {"DELETE FROM FontFaceSet WHERE FontFace_id = 2", "5/0/1"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        ASSERT_TRUE(db.Run(step.sql)) << db.error;
        EXPECT_EQ(step.counters, db.One("SELECT fontCount || '/' || tempActiveFontCount || '/' "
                                        "|| permActiveFontCount FROM FontSet WHERE id = 1"));
    }
    // The other set holds none of the faces.
    EXPECT_EQ("0/0/0", db.One("SELECT fontCount || '/' || tempActiveFontCount "
                              "|| '/' || permActiveFontCount FROM FontSet "
                              "WHERE id = 2"));
}

TEST(GHistoricTableDefs69To80, MembershipTriggerTextMakesTheSixSetTriggers)
{
    // The step to 71 runs the text on a stored membership table whose triggers
    // it has dropped.
    SFixtureDb db({"layouts/71/FontSet.sql", "layouts/71/FontActivation.sql"});
    GFontFaceSetTableDef_71 membership;
    ASSERT_TRUE(db.Run(membership.GetCreateTableSql(false, false))) << db.error;
    const std::string countTriggers =
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
        "tbl_name = 'FontFaceSet'";
    ASSERT_EQ("0", db.One(countTriggers));
    ASSERT_TRUE(db.Run(membership.GetCreateTriggerSql())) << db.error;
    EXPECT_EQ("6", db.One(countTriggers));
    for (const char* name : {"FontSet_fontCountIncrement_trigger", "FontSet_fontCountDecrement_trigger",
                             "setInsertTempActiveFontCount_trigger", "setInsertPermActiveFontCount_trigger",
                             "setDeletePermActiveCountDecrement_trigger", "setDeleteTempActiveCountDecrement_trigger"})
    {
        EXPECT_EQ("1", db.One(std::string("SELECT COUNT(*) FROM sqlite_master "
                                          "WHERE type = 'trigger' AND name = '") +
                              name + "'"))
            << name;
    }
}

TEST(GHistoricTableDefs69To80, ActivationTriggersComeInEventGroups)
{
    GFontActivationTableDef_71 activation;
    struct SGroup
    {
        std::string text;
        size_t count;
        const char* event;
    };
    const SGroup groups[] = {
        {activation.GetInsertTriggerSql(), 3, "AFTER INSERT ON FontActivation"},
        {activation.GetUpdateTriggerSql(), 8, "AFTER UPDATE ON FontActivation"},
        {activation.GetDeleteTriggerSql(), 2, "AFTER DELETE ON FontActivation"},
    };
    std::string all = " ";
    for (const SGroup& g : groups)
    {
        SCOPED_TRACE(g.event);
        size_t statements = 0, events = 0;
        for (size_t at = g.text.find("CREATE TRIGGER"); at != std::string::npos;
             at = g.text.find("CREATE TRIGGER", at + 1))
            ++statements;
        for (size_t at = g.text.find(g.event); at != std::string::npos; at = g.text.find(g.event, at + 1))
            ++events;
        EXPECT_EQ(g.count, statements);
        EXPECT_EQ(g.count, events);
        all += " " + g.text;
    }
    EXPECT_EQ(SchemaHistory::Normalise(all), SchemaHistory::Normalise(activation.GetCreateTriggerSql()));
    // The table records no changes.
    EXPECT_TRUE(activation.GetInsertRecordingTriggerColumns().empty());
    EXPECT_TRUE(activation.GetUpdateRecordingTriggerColumns().empty());
    EXPECT_TRUE(activation.GetDeleteRecordingTriggerColumns().empty());
}

TEST(GHistoricTableDefs69To80, UniquesAndDefaultsOfTheRebuiltTables)
{
    struct SStep
    {
        std::string sql;
        bool bAccepted;
    };
    struct SCase
    {
        std::vector<std::string> layouts;  // the first is the one tried
        std::vector<SStep> steps;
    };
    const char* const kUser =
        "INSERT INTO User (server_id, userId, password, auto_login, "
        "primary_user, serverAssignedUuid) VALUES ";
    const std::vector<SCase> cases = {
        {{"layouts/69/AllowedSystemFonts.sql"},
         {{"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES "
           "('Arial.ttf', 1)",
           true},
          {"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES "
           "('Arial.ttf', 1)",
           false},
          {"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES "
           "('Arial.ttf', 2)",
           true},
          // Without a server the row is the local one, 0.
          {"INSERT INTO AllowedSystemFonts (fileName) VALUES ('Arial.ttf')", true},
          {"INSERT INTO AllowedSystemFonts (fileName, server_id) VALUES "
           "('Arial.ttf', 0)",
           false}}},
        // With the tables its counter triggers update.
        {{"layouts/71/FontActivation.sql", "layouts/71/FontSet.sql", "layouts/71/FontFaceSet.sql"},
         {{"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (1, 1, 4, 1)",
           true},
          {"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (1, 1, 3, 2)",
           false},
          {"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (1, 2, 3, 2)",
           true},
          {"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (1, NULL, 7, 0)",
           true},
          {"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (2, NULL, 8, 0)",
           false},
          {"INSERT INTO FontActivation (face_id, user_id, status, activationID) "
           "VALUES (2, NULL, -1, 0)",
           false},
          {"INSERT INTO FontActivation (face_id, user_id, status) "
           "VALUES (2, NULL, 1)",
           false}}},
        {{"layouts/74/User.sql"},
         {{std::string(kUser) + "(1, 'a', '', 0, 1, 'u-1')", true},
          {std::string(kUser) + "(1, 'b', '', 0, 0, 'u-1')", false},
          {std::string(kUser) + "(2, 'b', '', 0, 0, 'u-1')", true}}},
        {{"layouts/75/Server.sql"},
         {{"INSERT INTO Server (address, port, server_uuid, type, cached) "
           "VALUES ('a', 1, 's-1', 2, 0)",
           true},
          {"INSERT INTO Server (address, port, server_uuid, type, cached) "
           "VALUES ('b', 2, 's-1', 1, 0)",
           false},
          {"INSERT INTO Server (address, port, server_uuid, type, cached) "
           "VALUES ('b', 2, 's-2', 4, 0)",
           false},
          {"INSERT INTO Server (address, port, server_uuid, type, cached) "
           "VALUES ('b', 2, 's-2', 3, 2)",
           false},
          {"INSERT INTO Server (address, port, server_uuid, type) "
           "VALUES ('b', 2, 's-2', 3)",
           false}}},
        {{"layouts/80/FontSet.sql"},
         {{"INSERT INTO FontSet (workgroup_id, name, lineage, type) VALUES "
           "(1, 'A', '/', 6)",
           true},
          {"INSERT INTO FontSet (workgroup_id, name, lineage, type, "
           "appIdentifier) VALUES (1, 'A', '/', 0, NULL)",
           false},
          {"INSERT INTO FontSet (workgroup_id, name, lineage, type) VALUES "
           "(1, 'A', '/', 7)",
           false}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.layouts[0]);
        SFixtureDb db(c.layouts);
        for (const SStep& step : c.steps)
        {
            SCOPED_TRACE(step.sql);
            EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
        }
    }
    SFixtureDb set({"layouts/80/FontSet.sql"});
    ASSERT_TRUE(
        set.Run("INSERT INTO FontSet (workgroup_id, name, lineage, "
                "type) VALUES (1, 'A', '/', 0)"));
    EXPECT_EQ("[]0", set.One("SELECT '[' || appIdentifier || ']' || "
                             "isServerPermActive FROM FontSet"));
}

TEST(GHistoricTableDefs69To80, UserRowsOf74And80)
{
    for (const char* layout : {"layouts/74/User.sql", "layouts/80/User.sql"})
    {
        SCOPED_TRACE(layout);
        SFixtureDb db({layout});
        const std::string insert =
            "INSERT INTO User (server_id, userId, password, auto_login, "
            "primary_user) VALUES ";
        ASSERT_TRUE(db.Run(insert + "(1, 'a', 'p', 1, 1)")) << db.error;
        EXPECT_EQ("300|0|1|0|0|0|0|0|0|0|0|||||", db.One("SELECT serverReplicationInterval || '|' || "
                                                         "serverGlobalChangeNumber || '|' || canChangePassword "
                                                         "|| '|' || isServerAdmin || '|' || "
                                                         "systemFontManagementEnabled || '|' || "
                                                         "canViewAllServerFontsWorkgroup || '|' || "
                                                         "canActivateAcrossWorkgroups || '|' || disableStartupSets "
                                                         "|| '|' || personalWorkgroupSetting || '|' || "
                                                         "vaultCacheMode || '|' || serverAssignedVersion || '|' || "
                                                         "serverDatastoreID || '|' || dateLastLoggedIn || '|' || "
                                                         "dateLastReplicated || '|' || serverAssignedUuid || '|' "
                                                         "FROM User"));
        // One server-assigned identifier per server.
        EXPECT_FALSE(db.Run(insert + "(1, 'b', 'p', 0, 0)"));
        EXPECT_TRUE(db.Run(insert + "(2, 'b', 'p', 0, 0)")) << db.error;
        EXPECT_TRUE(
            db.Run("INSERT INTO User (server_id, userId, password, "
                   "auto_login, primary_user, serverAssignedUuid) VALUES "
                   "(1, 'c', 'p', 0, 0, 'u-1')"))
            << db.error;
        EXPECT_FALSE(db.Run("UPDATE User SET vaultCacheMode = 3"));
        EXPECT_FALSE(db.Run("UPDATE User SET personalWorkgroupSetting = 3"));
        EXPECT_FALSE(db.Run("UPDATE User SET disableStartupSets = 2"));
        EXPECT_FALSE(db.Run("UPDATE User SET dateLastReplicated = NULL"));
    }
}

TEST(GHistoricTableDefs69To80, LibraryMembershipKeepsTheFaceCountAt77)
{
    SFixtureDb db({"layouts/80/FontWorkgroup.sql", "layouts/77/FontFaceWorkgroup.sql"});
    ASSERT_TRUE(
        db.Run("INSERT INTO FontWorkgroup (name, type) VALUES ('A', "
               "'1');"
               "INSERT INTO FontWorkgroup (name, type) VALUES ('B', '1')"))
        << db.error;
    struct SStep
    {
        const char* sql;
        bool bAccepted;
        const char* counts;  // of the two libraries
    };
    const SStep steps[] = {
        {"INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES "
         "(1, 1)",
         true, "1/0"},
        {"INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES "
         "(2, 1)",
         true, "2/0"},
        {"INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES "
         "(1, 1)",
         false, "2/0"},
        {"INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES "
         "(1, 2)",
         true, "2/1"},
        {"DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 1 AND "
         "FontWorkgroup_id = 1",
         true, "1/1"},
        {"DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 9", true, "1/1"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
        EXPECT_EQ(step.counts, db.One("SELECT group_concat(fontCount, '/') FROM (SELECT "
                                      "fontCount FROM FontWorkgroup ORDER BY id)"));
    }
    EXPECT_EQ("[][][]", db.One("SELECT '[' || date_added || '][' || addedBy || '][' || "
                               "webFontUUID || ']' FROM FontFaceWorkgroup WHERE "
                               "FontFace_id = 2"));
}

// The change trees of the face tables of 71 to 80, which are all alike.
TEST(GHistoricTableDefs69To80, FaceChangeTreesKeepOnlyWhatChanged)
{
    struct SCase
    {
        const char* what;
        ESqliteDatabaseChangeType type;
        std::map<std::string, int> values;
        const char* tree;  // empty: the tree is cleared
    };
    const SCase cases[] = {
        {"display name only (not recorded)", kDatabaseChangeType_Update, {}, ""},
        {"assigned foundry",
         kDatabaseChangeType_Update,
         {{"old.assigned_foundry_id", 3}},
         "FontFoundry__id=7 keys_changed=FontFoundry__id name=FontFace "
         "primary=7 secondary=7 type=2"},
        {"family group",
         kDatabaseChangeType_Update,
         {{"old.assigned_family_group_id", 2}, {"new.fontIsLocal", 1}},
         "FamilyGroup__id=2 FontFace__fontIsLocal=1 "
         "keys_changed=secondary,FontFace__fontIsLocal name=FontFace primary=7 "
         "secondary=7 type=2"},
        {"classification and foundry",
         kDatabaseChangeType_Update,
         {{"new.assigned_classification_id", 4}, {"new.assigned_foundry_id", 5}},
         "FontClassification__id=4 FontFoundry__id=5 "
         "keys_changed=FontClassification__id,FontFoundry__id name=FontFace "
         "primary=7 secondary=7 type=2"},
        {"insert", kDatabaseChangeType_Insert, {{"new.id", 1}}, "name=FontFace primary=1 secondary=7 type=0"},
        {"delete", kDatabaseChangeType_Delete, {{"old.id", 1}}, "FamilyGroup__id=7 name=FontFace primary=1 type=1"},
    };
    const TableFactory faces[] = {Make<GFontFaceTableDef_71>(), Make<GFontFaceTableDef_72>(),
                                  Make<GFontFaceTableDef_75>(), Make<GFontFaceTableDef_80>()};
    for (size_t f = 0; f < sizeof(faces) / sizeof(faces[0]); ++f)
    {
        SCOPED_TRACE(f);
        const std::unique_ptr<GSqliteTableDef> face = faces[f]();
        // The row id, then the new and the old value of four columns.
        EXPECT_EQ(9u, face->GetUpdateRecordingTriggerColumns().size());
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            boost::shared_ptr<GKVTree> out;
            ASSERT_EQ(0u, face->TransformSqliteChange(Change(*face, c.type, c.values), out));
            ASSERT_TRUE(out);
            EXPECT_EQ(c.tree, Render(out));
        }
    }
}

TEST(GHistoricTableDefs69To80, ConversionsOfTheVersionWords)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Error);
    // Locations: 1 to 8 up to 72, "Web" (9) from 75 on.
    EXPECT_EQ("Invalid", GFontFaceTableDef_71::FontLocationTypeEnumToString(kLocationType_Invalid));
    EXPECT_EQ("Invalid", GFontFaceTableDef_71::FontLocationTypeEnumToString(kLocationType_Cloud));
    EXPECT_EQ("Invalid", GFontFaceTableDef_72::FontLocationTypeEnumToString(kLocationType_Cloud));
    EXPECT_EQ("System", GFontFaceTableDef_72::FontLocationTypeEnumToString(kLocationType_System));
    EXPECT_EQ("Web", GFontFaceTableDef_75::FontLocationTypeEnumToString(kLocationType_Cloud));
    EXPECT_EQ("System", GFontFaceTableDef_75::FontLocationTypeEnumToString(kLocationType_System));
    EXPECT_EQ("Invalid", GFontFaceTableDef_75::FontLocationTypeEnumToString(kLocationType_Google));
    EXPECT_EQ("Web", GFontFaceTableDef_80::FontLocationTypeEnumToString(GOrchidraSdkTypes_80::kLocationType_Cloud));
    EXPECT_EQ(kLocationType_Vault, GFontFaceTableDef_71::StringToFontLocationTypeEnum("vault"));
    for (const char* web : {"Web", "web", "WEB", "wEb"})
    {
        EXPECT_EQ(kLocationType_Cloud, GFontFaceTableDef_75::StringToFontLocationTypeEnum(web)) << web;
        EXPECT_EQ(GOrchidraSdkTypes_80::kLocationType_Cloud, GFontFaceTableDef_80::StringToFontLocationTypeEnum(web))
            << web;
    }
    EXPECT_EQ(kPlatform_None, GFontFaceTableDef_71::StringToPlatformTypeEnum("NONE"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kPlatform_CrossPlatform,
              GFontFaceTableDef_80::StringToPlatformTypeEnum("CrossPlatform"));
    EXPECT_EQ("win", GFontFaceTableDef_72::PlatformTypeEnumToString(kPlatform_Win));
    EXPECT_EQ("none",
              GFontFaceTableDef_80::PlatformTypeEnumToString(static_cast<GOrchidraSdkTypes_80::EPlatformType>(5)));

    // Set types.
    EXPECT_EQ("Shared", GFontSetTableDef_71::SetTypeEnumToString(kSetType_Shared));
    EXPECT_EQ("Private", GFontSetTableDef_71::SetTypeEnumToString(kSetType_Private));
    EXPECT_EQ(kSetType_Shared, GFontSetTableDef_71::StringToSetTypeEnum("shared"));
    EXPECT_EQ(kSetType_Private, GFontSetTableDef_71::StringToSetTypeEnum("PRIVATE"));
    EXPECT_EQ("Shared", GFontSetTableDef_80::SetTypeEnumToString(GOrchidraSdkTypes_80::kSetType_Shared));
    EXPECT_EQ(GOrchidraSdkTypes_80::kSetType_Shared, GFontSetTableDef_80::StringToSetTypeEnum("SHARED"));

    // Library levels: usage "Basic" is 2 and "Personal" 1.
    EXPECT_EQ(GOrchidraSdkTypes_80::kWebFontPricingLevel_Premium,
              GFontWorkgroupTableDef_80::StringToWebFontPricingLevelEnum("premium"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kWebFontPricingLevel_Elite,
              GFontWorkgroupTableDef_80::StringToWebFontPricingLevelEnum("Elite"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kQuillchestUsageLevel_Basic,
              GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum("BASIC"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kQuillchestUsageLevel_Personal,
              GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum("Personal"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kQuillchestUsageLevel_NotSet,
              GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum("notset"));
    EXPECT_EQ(GOrchidraSdkTypes_80::kQuillchestUsageLevel_Enterprise,
              GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum("enterprise"));

    // What the version does not know falls back, logged, and goes on.
    struct SFallback
    {
        std::string result;
        const char* expected;
        const char* logged;
    };
    const SFallback fallbacks[] = {
        {GFontSetTableDef_71::SetTypeEnumToString(kSetType_System), "Private", "setType 6"},
        {std::to_string(GFontSetTableDef_80::StringToSetTypeEnum("Group")), "0", "\"Group\""},
        {std::to_string(GFontFaceTableDef_72::StringToFontLocationTypeEnum("Web")), "0", "\"Web\""},
        {std::to_string(GFontWorkgroupTableDef_80::StringToWebFontPricingLevelEnum("Luxury")), "0", "\"Luxury\""},
        {std::to_string(GFontWorkgroupTableDef_80::StringToQuillchestUsageLevelEnum("Team")), "0", "\"Team\""},
    };
    for (const SFallback& f : fallbacks)
    {
        SCOPED_TRACE(f.logged);
        EXPECT_EQ(f.expected, f.result);
        EXPECT_EQ(1u, capture.CountContaining(f.logged));
    }
}

TEST(GHistoricTableDefs69To80, CounterColumnsOf71)
{
    struct SCase
    {
        bool bActive;
        bool bTotal;
        std::vector<std::string> columns;
    };
    const SCase cases[] = {
        {false, false, {}},
        {false, true, {"fontCount"}},
        {true, false, {"permActiveFontCount", "tempActiveFontCount"}},
        {true, true, {"fontCount", "permActiveFontCount", "tempActiveFontCount"}},
    };
    for (const SCase& c : cases)
    {
        GSqliteTableDef table("Counted");
        GFontCountTableDef_71::AddColumnDefs(table, c.bActive, c.bTotal);
        std::vector<std::string> names;
        table.GetColumnNames(names);
        EXPECT_EQ(c.columns, names) << c.bActive << c.bTotal;
    }
    // The two triggers of the face count, with no trigger for a moved link.
    const std::string text = GFontCountTableDef_71::GetTotalFontCountTriggerSql("T", "K", "L", "C");
    EXPECT_EQ(SchemaHistory::Normalise("CREATE TRIGGER T_fontCountIncrement_trigger AFTER INSERT ON L "
                                       "FOR EACH ROW BEGIN UPDATE T SET fontCount = fontCount + 1 "
                                       "WHERE T.K = NEW.C; END ; CREATE TRIGGER "
                                       "T_fontCountDecrement_trigger AFTER DELETE ON L FOR EACH ROW "
                                       "BEGIN UPDATE T SET fontCount = fontCount - 1 WHERE T.K = "
                                       "OLD.C; END ;"),
              SchemaHistory::Normalise(text));
}

TEST(GHistoricTableDefs69To80, ComposedNamesAndRecordingKeys)
{
    EXPECT_EQ("FontFace_id", GFontFaceSetTableDef_71::GetFontFaceFKColumnName());
    EXPECT_EQ("FontSet_id", GFontFaceSetTableDef_71::GetSetFKColumnName());
    EXPECT_EQ("FontFace_id", GFontFaceWorkgroupTableDef_77::GetFontFaceFKColumnName());
    EXPECT_EQ("FontWorkgroup_id", GFontFaceWorkgroupTableDef_77::GetWorkgroupFKColumnName());

    const TableFactory sets[] = {Make<GFontSetTableDef_71>(), Make<GFontSetTableDef_80>()};
    for (const TableFactory& make : sets)
    {
        const std::unique_ptr<GSqliteTableDef> set = make();
        const std::set<std::string> recorded{"new.id", "new.parentSet_id", "new.workgroup_id"};
        EXPECT_EQ(recorded, set->GetInsertRecordingTriggerColumns());
        EXPECT_EQ(recorded, set->GetUpdateRecordingTriggerColumns());
        EXPECT_EQ((std::set<std::string>{"old.id", "old.parentSet_id", "old.workgroup_id"}),
                  set->GetDeleteRecordingTriggerColumns());
        EXPECT_EQ("secondary", set->ConvertRecordingTriggerColumnName("new.workgroup_id"));
        EXPECT_EQ("secondary", set->ConvertRecordingTriggerColumnName("old.workgroup_id"));
        EXPECT_EQ("FontSet__parentSet_id", set->ConvertRecordingTriggerColumnName("old.parentSet_id"));
        EXPECT_EQ("primary", set->ConvertRecordingTriggerColumnName("new.id"));
    }
}

// From 68 on a getter hands out one text for the process, made by whichever
// thread calls it first.
TEST(GHistoricTableDefs69To80, GettersGiveOneObjectAlsoToThreadsStartingAtOnce)
{
    const HistoricLayouts::TGetterCases getters{
        {&GAllowedSystemFontsTableDef_69::GetFileNameColumnName, "fileName"},
        {&GFontActivationTableDef_71::GetActivationIdColumnName, "activationID"},
        {&GFontCountTableDef_71::GetTempActiveFontCountColumnName, "tempActiveFontCount"},
        {&GFontFaceSetTableDef_71::GetSetFKColumnName, "FontSet_id"},
        {&GFontSetTableDef_71::GetLineageSeparator, "/"},
        {&GFontFaceTableDef_71::GetSystemFontKindColumnName, "system_font_kind"},
        {&GFontFaceTableDef_72::GetTypeColumnName, "type"},
        {&GServerUserTableDef_74::GetDisableStartupSetsColumnName, "disableStartupSets"},
        {&GServerTableDef_75::GetCachedColumnName, "cached"},
        {&GFontWorkgroupTableDef_75::GetSitesColumnName, "sites"},
        {&GFontFaceTableDef_75::GetFontLocationColumnName, "fontLocation"},
        {&GFontWorkgroupTableDef_76::GetTypeColumnName, "type"},
        {&GFontFaceWorkgroupTableDef_77::GetWebFontUUIDColumnName, "webFontUUID"},
        {&GFontFaceTableDef_80::GetFontPriceColumnName, "font_price"},
        {&GFontSetTableDef_80::GetAppIdentifierColumnName, "appIdentifier"},
        {&GFontWorkgroupTableDef_80::GetPersonalUsageLevelString, "Personal"},
        {&GFontWorkgroupTableDef_80::GetEnabledColumnName, "enabled"},
        {&GServerUserTableDef_80::GetDateLastReplicatedColumnName, "dateLastReplicated"},
    };
    HistoricLayouts::ExpectOneObjectPerGetter(getters);
}

// The steps of 71 to 80 rebuild a table from the previous layout by column
// name, giving the new columns their values: every other column of the new
// definition must be found in the old table, and the rows must pass the new
// checks.
TEST(GHistoricTableDefs69To80, DefinitionsTakeTheRowsOfThePreviousLayout)
{
    struct SCase
    {
        const char* oldLayout;
        TableFactory make;
        std::map<std::string, std::string> newColumns;
        const char* insert;  // a row of the old layout
        const char* check;   // read from the new table
        const char* value;
    };
    const std::string face72 = FaceInsert("CID", "8", "1");
    const SCase cases[] = {
        {"layouts/71/FontFace.sql",
         Make<GFontFaceTableDef_72>(),
         {},
         face72.c_str(),
         "type || fontLocation || platform",
         "CID81"},
        {"layouts/72/FontFace.sql",
         Make<GFontFaceTableDef_75>(),
         {},
         face72.c_str(),
         "display_name || kerning_chk",
         "D0"},
        {"layouts/75/FontFace.sql",
         Make<GFontFaceTableDef_80>(),
         {{"font_price", "0"}},
         face72.c_str(),
         "font_price || postscript_name",
         "0P"},
        {"layouts/75/FontWorkgroup.sql",
         Make<GFontWorkgroupTableDef_76>(),
         {},
         "INSERT INTO FontWorkgroup (name, type, sites) VALUES ('L', 3, 's')",
         "typeof(type) || type || sites",
         "text3s"},
        {"layouts/76/FontWorkgroup.sql",
         Make<GFontWorkgroupTableDef_80>(),
         {{"usage", "0"}, {"enabled", "0"}, {"price", "0"}, {"subsetting", "1"}},
         "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '4')",
         "type || price || usage || subsetting || enabled",
         "40010"},
        {"layouts/71/FontSet.sql",
         Make<GFontSetTableDef_80>(),
         {{"appIdentifier", ""}},
         "INSERT INTO FontSet (workgroup_id, name, lineage, type) VALUES (1, "
         "'A', '/', 2)",
         "'[' || appIdentifier || ']' || type",
         "[]2"},
        {"layouts/74/User.sql",
         Make<GServerUserTableDef_80>(),
         {},
         "INSERT INTO User (server_id, userId, password, auto_login, "
         "primary_user, disableStartupSets) VALUES (1, 'u', 'p', 1, 0, 1)",
         "userId || disableStartupSets",
         "u1"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.oldLayout);
        SFixtureDb db({c.oldLayout});
        const std::unique_ptr<GSqliteTableDef> def = c.make();
        const std::string table = def->GetName();
        ASSERT_TRUE(db.Run(c.insert)) << db.error;
        std::vector<std::string> columns;
        def->GetColumnNames(columns);
        std::string names, values;
        for (const std::string& column : columns)
        {
            const auto it = c.newColumns.find(column);
            names += (names.empty() ? "" : ", ") + column;
            values += (values.empty() ? "" : ", ") + (it == c.newColumns.end() ? column : "'" + it->second + "'");
        }
        ASSERT_TRUE(db.Run("ALTER TABLE " + table + " RENAME TO " + table + "_upgrade")) << db.error;
        ASSERT_TRUE(db.Run(def->GetCreateTableSql(false, false))) << db.error;
        ASSERT_TRUE(db.Run("INSERT INTO " + table + " ( " + names + " ) SELECT " + values + " FROM " + table +
                           "_upgrade; DROP TABLE " + table + "_upgrade"))
            << db.error;
        ASSERT_TRUE(db.Run(def->GetCreateTriggerSql())) << db.error;
        ASSERT_TRUE(db.Run(def->GetCreateIndexSql())) << db.error;
        EXPECT_EQ(c.value, db.One("SELECT " + std::string(c.check) + " FROM " + table + " WHERE id = 1"));
        EXPECT_EQ("ok", db.One("PRAGMA integrity_check"));
    }
}
