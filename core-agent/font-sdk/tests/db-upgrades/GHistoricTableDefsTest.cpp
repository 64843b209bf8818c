// The frozen table definitions against the hand-written layout files of
// tests/data/schema-history, and the behaviour of those layouts in plain
// SQLite databases made from the files alone.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <memory>
#include <thread>
#include <vector>

#include "98/GHistoricTables_98.h"
#include "107/GHistoricTables_107.h"
#include "110/GHistoricTables_110.h"
#include "1004/GHistoricTables_1004.h"
#include "1004/GOrchidraColumnID_1004.h"
#include "1005/GHistoricTables_1005.h"
#include "1006/GHistoricTables_1006.h"
#include "1008/GHistoricTables_1008.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GValue.h"
#include "HistoricLayoutCases.h"
#include "SchemaHistoryFixture.h"

namespace
{
using HistoricLayouts::Make;
using HistoricLayouts::SFixtureDb;
using HistoricLayouts::SLayoutCase;
using HistoricLayouts::TableFactory;

// The definitions of schemas 98 to 1008.
const HistoricLayouts::SRegistrar sCases98To1008{
    {"layouts/98/FontFace.sql", Make<GFontFaceTableDef_98>()},
    {"layouts/98/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_98>()},
    {"layouts/107/Favorite.sql", Make<GFavoriteTableDef_107>()},
    {"layouts/107/FontFace.sql", Make<GFontFaceTableDef_107>()},
    {"layouts/107/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_107>()},
    {"layouts/107/User.sql", Make<GServerUserTableDef_107>()},
    {"layouts/107/FontSmartList.sql", Make<GFontSmartListTableDef_107>()},
    {"layouts/107/FontLicense.sql", Make<GFontLicenseTableDef_107>()},
    {"layouts/107/FontLicenseEULA.sql", Make<GFontLicenseEULATableDef_107>()},
    {"layouts/107/TermsOfUse.sql", Make<GTermsOfUseTableDef_107>()},
    {"layouts/107/FontLicenseTermsOfUse.sql", Make<GFontLicenseTermsOfUseTableDef_107>()},
    {"layouts/110/FontFace.sql", Make<GFontFaceTableDef_110>()},
    {"layouts/110/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_110>()},
    {"layouts/1004/AssetFile.sql", Make<GAssetFileTableDef_1004>()},
    {"layouts/1004/FamilyGroup.sql", Make<GFamilyGroupTableDef_1004>()},
    {"layouts/1004/FontSmartSet.sql", Make<GFontSmartSetTableDef_1004>()},
    {"layouts/1004/FontFace.sql", Make<GFontFaceTableDef_1004>()},
    {"layouts/1004/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_1004>()},
    {"layouts/1004/Server.sql", Make<GServerTableDef_1004>()},
    {"layouts/1004/User.sql", Make<GServerUserTableDef_1004>()},
    {"layouts/1004/TressoryServerSession.sql", Make<GTressoryServerSessionTableDef_1004>()},
    {"layouts/1005/FontFace.sql", Make<GFontFaceTableDef_1005>()},
    {"layouts/1005/FamilyGroup.sql", Make<GFamilyGroupTableDef_1005>()},
    {"layouts/1005/FontFaceSet.sql", Make<GFontFaceSetTableDef_1005>()},
    {"layouts/1005/FontFaceWorkgroup.sql", Make<GFontFaceWorkgroupTableDef_1005>()},
    {"layouts/1006/FontFace.sql", Make<GFontFaceTableDef_1006>()},
    {"layouts/1006/FontClassification.sql", Make<GFontClassificationTableDef_1006>()},
    {"layouts/1006/FontFoundry.sql", Make<GFontFoundryTableDef_1006>()},
    {"layouts/1006/FontStyle.sql", Make<GFontStyleTableDef_1006>()},
    {"layouts/1006/FontKeyword.sql", Make<GFontKeywordTableDef_1006>()},
    {"layouts/1006/FontFaceClassification.sql", Make<GFontFaceClassificationTableDef_1006>()},
    {"layouts/1006/FontFaceFoundry.sql", Make<GFontFaceFoundryTableDef_1006>()},
    {"layouts/1006/FontFaceStyle.sql", Make<GFontFaceStyleTableDef_1006>()},
    {"layouts/1006/FontFaceKeyword.sql", Make<GFontFaceKeywordTableDef_1006>()},
    {"layouts/1006/Favorite.sql", Make<GFavoriteTableDef_1006>()},
    {"layouts/1006/FontSmartSet.sql", Make<GFontSmartSetTableDef_1006>()},
    {"layouts/1006/ReplicationETags.sql", Make<GReplicationETagsTableDef_1006>()},
    {"layouts/1006/DeletedFontFaceClassification.sql", Make<GDeletedFontFaceClassificationTableDef_1006>()},
    {"layouts/1006/DeletedFontFaceFoundry.sql", Make<GDeletedFontFaceFoundryTableDef_1006>()},
    {"layouts/1006/DeletedFontFaceStyle.sql", Make<GDeletedFontFaceStyleTableDef_1006>()},
    {"layouts/1006/DeletedFontFaceTag.sql", Make<GDeletedFontFaceTagTableDef_1006>()},
    {"layouts/1006/DeletedFontClassification.sql", Make<GDeletedClassificationTableDef_1006>()},
    {"layouts/1006/DeletedFontFoundry.sql", Make<GDeletedFoundryTableDef_1006>()},
    {"layouts/1006/DeletedFontStyle.sql", Make<GDeletedStyleTableDef_1006>()},
    {"layouts/1006/DeletedFontKeyword.sql", Make<GDeletedKeywordTableDef_1006>()},
    {"layouts/1006/DeletedSmartSets.sql", Make<GDeletedSmartSetTableDef_1006>()},
    {"layouts/1008/FontWorkgroup.sql", Make<GFontWorkgroupTableDef_1008>()},
};

// Each statement is followed by one space, the last one included, so the end of one can't run into
// the start of the next. An empty list gives an empty string, which is what a layout without
// indexes is compared with.
std::string Joined(const std::vector<std::string>& statements)
{
    std::string all;
    for (const std::string& s : statements)
        all += s + " ";
    return all;
}

// The text stops in the middle of the VALUES list. Twelve of the twenty columns are filled here,
// and the caller appends the other eight, gwf to system_font_kind in that order, with the closing
// bracket. It names all three assigned columns, so it only fits a FontFace layout that still has
// them, as those of 98 and 1004 do.
const char* const kFaceColumns =
    "INSERT INTO FontFace (scanned_foundry_id, assigned_foundry_id, scanned_classification_id, "
    "assigned_classification_id, family_id, scanned_family_group_id, assigned_family_group_id, "
    "postscript_name, display_name, full_name, win_full_name, font_version, gwf, type, kerning_chk, "
    "glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
    "(1, 1, 1, 1, 1, 1, 1, 'P', 'D', 'F', 'W', '1.0', ";
}  // namespace

TEST(GHistoricTableDefs, EveryDefinitionYieldsItsLayoutFile)
{
    for (const SLayoutCase& c : HistoricLayouts::Cases())
    {
        // The comparisons below look alike for every layout, so the trace is what tells which file
        // a failure belongs to.
        SCOPED_TRACE(c.layoutFile);
        SchemaHistory::SLayout layout;
        std::string error;
        // An unreadable layout ends the whole test here, since the comparisons that follow would
        // only measure an empty or half-filled layout.
        ASSERT_TRUE(SchemaHistory::ReadLayout(c.layoutFile, layout, error)) << error;

        // Guard trigger names carry numbers from this process-wide counter, which other tests and
        // earlier rounds of this loop move on. It goes back to 0 before the definition is built
        // because the expected text below is rendered with 0 as its first number.
        GSqliteForeignKeyColumnDef::sSequenceNum = 0;
        std::unique_ptr<GSqliteTableDef> def = c.make();
        EXPECT_EQ(layout.table, def->GetName());
        EXPECT_EQ(SchemaHistory::Normalise(layout.createTable),
                  SchemaHistory::Normalise(def->GetCreateTableSql(false, false)));
        EXPECT_EQ(SchemaHistory::Normalise(layout.triggers), SchemaHistory::Normalise(def->GetCreateTriggerSql()));
        // The layout file holds the guards without fixed numbers, and the second argument is the
        // number to start from. It has to equal the value the counter was set to above.
        EXPECT_EQ(SchemaHistory::Normalise(SchemaHistory::GuardTriggerSql(layout, 0)),
                  SchemaHistory::Normalise(def->GetFKCreateTriggerSql()));
        EXPECT_EQ(SchemaHistory::Normalise(Joined(layout.indexes)), SchemaHistory::Normalise(def->GetCreateIndexSql()));

        std::vector<std::string> names;
        def->GetColumnNames(names);
        // Both sides are vectors, so the order of the columns is compared as well as their names.
        EXPECT_EQ(SchemaHistory::ColumnNames(layout.createTable), names);

        // A second definition built after the first says the same.
        std::unique_ptr<GSqliteTableDef> again = c.make();
        // The guard trigger text is left out of this second comparison on purpose. The counter has
        // not been set back since the first definition, so for a table with foreign keys the
        // second one would carry higher numbers. The three texts compared here must not depend on
        // the counter.
        EXPECT_EQ(def->GetCreateTableSql(false, false), again->GetCreateTableSql(false, false));
        EXPECT_EQ(def->GetCreateTriggerSql(), again->GetCreateTriggerSql());
        EXPECT_EQ(def->GetCreateIndexSql(), again->GetCreateIndexSql());
    }
}

TEST(GHistoricTableDefs, GuardTriggersTakeTheirNumbersFromTheProcessCounter)
{
    // The step to 107 sets the counter to 102 before it builds its tables.
    GSqliteForeignKeyColumnDef::sSequenceNum = 102;
    // The counter has to be set before this point, as the definition and its guard text take their
    // numbers from it. No test relies on the value a previous one left behind.
    GFontFaceTableDef_98 face;
    const std::string guards = face.GetFKCreateTriggerSql();
    EXPECT_NE(std::string::npos, guards.find("CREATE TRIGGER fkc_FontFace_scanned_foundry_id_insert_102 "));
    EXPECT_NE(std::string::npos, guards.find("CREATE TRIGGER fkc_FontFoundry_id_delete_104 "));
    EXPECT_NE(std::string::npos, guards.find("fkc_FamilyGroup_id_delete_122"));
    // Each reference uses three numbers, the first for its insert guard and the third for its
    // delete guard. FontFace at 98 has seven references, so 7 * 3 = 21 numbers are taken, 102 to
    // 122, and the counter stands at 123. The first reference shows the pattern with insert 102
    // and delete 104.
    EXPECT_EQ(123u, GSqliteForeignKeyColumnDef::sSequenceNum.load());

    SchemaHistory::SLayout layout;
    std::string error;
    ASSERT_TRUE(SchemaHistory::ReadLayout("layouts/98/FontFace.sql", layout, error)) << error;
    // The three names looked up above only sample the text. Here all of it is compared, with the
    // layout rendered from the same first number.
    EXPECT_EQ(SchemaHistory::Normalise(SchemaHistory::GuardTriggerSql(layout, 102)), SchemaHistory::Normalise(guards));

    // The tables the step to 107 adds, numbered on from 102 in its order.
    GSqliteForeignKeyColumnDef::sSequenceNum = 102;
    // The order of the cases is part of the test, because each first number follows from the
    // references of the tables before it. A table put in between or moved would shift all later
    // numbers.
    struct SCase
    {
        TableFactory make;
        const char* firstGuard;
    };
    // Favorite has one reference and takes 102 to 104, FontLicenseEULA has one and takes 105 to
    // 107, and FontLicenseTermsOfUse has two and takes 108 to 113. That leaves the counter at the
    // 114 checked after the loop.
    const SCase cases[] = {
        {Make<GFavoriteTableDef_107>(), "CREATE TRIGGER fkc_Favorite_FontFace_id_insert_102 "},
        {Make<GFontLicenseEULATableDef_107>(), "CREATE TRIGGER fkc_FontLicenseEULA_fontLicense_id_insert_105 "},
        {Make<GFontLicenseTermsOfUseTableDef_107>(), "CREATE TRIGGER fkc_FontLicenseTermsOfUse_FontLicense_id_insert_108 "},
    };
    for (const SCase& c : cases)
    {
        const std::string text = c.make()->GetFKCreateTriggerSql();
        // Position 0 is asked for, not just any match, so the guard must open the text with
        // nothing before it. On failure only the first 120 characters are printed, enough to show
        // the number that was really used.
        EXPECT_EQ(0u, text.find(c.firstGuard)) << text.substr(0, 120);
    }
    EXPECT_EQ(114u, GSqliteForeignKeyColumnDef::sSequenceNum.load());
}

TEST(GHistoricTableDefs, LibraryTypeListsMoveWithTheVersion)
{
    struct SCase
    {
        const char* layout;
        const char* type;
        bool bAccepted;
    };
    // For each version the highest accepted type stands next to the first refused one: 8 and 9 at
    // 98, 9 and 10 at 110, 10 and 11 at 1004, 11 and 12 at 1008. When a list grows, both sides of
    // its edge have to move. The 0 and the x show that the list holds at its lower end and against
    // text that is no number.
    const SCase cases[] = {
        {"layouts/98/FontWorkgroup.sql", "8", true},    {"layouts/98/FontWorkgroup.sql", "9", false},
        {"layouts/110/FontWorkgroup.sql", "9", true},   {"layouts/110/FontWorkgroup.sql", "10", false},
        {"layouts/110/FontWorkgroup.sql", "11", false}, {"layouts/1004/FontWorkgroup.sql", "10", true},
        {"layouts/1004/FontWorkgroup.sql", "11", false}, {"layouts/1008/FontWorkgroup.sql", "10", true},
        {"layouts/1008/FontWorkgroup.sql", "11", true}, {"layouts/1008/FontWorkgroup.sql", "12", false},
        {"layouts/1008/FontWorkgroup.sql", "0", true},  {"layouts/1008/FontWorkgroup.sql", "x", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " type " + c.type);
        // Every case inserts the same name, so each gets a new database. A row left by an earlier
        // case could otherwise cause a refusal that has nothing to do with the type.
        SFixtureDb db({c.layout});
        EXPECT_EQ(c.bAccepted, db.Run(std::string("INSERT INTO FontWorkgroup (name, type) VALUES ('L', '") +
                                      c.type + "')"))
            << db.error;
    }
}

TEST(GHistoricTableDefs, OnlyOneSystemLibraryMayBeInserted)
{
    for (const char* layout : {"layouts/98/FontWorkgroup.sql", "layouts/110/FontWorkgroup.sql",
                               "layouts/1004/FontWorkgroup.sql", "layouts/1008/FontWorkgroup.sql"})
    {
        SCOPED_TRACE(layout);
        SFixtureDb db({layout});
        struct SStep
        {
            const char* sql;
            bool bAccepted;
        };
        // The steps share one database and build on each other. The first insert of type 4 finds
        // no such row and passes, while the third step finds it and is refused. The update then
        // gives the table a second row of type 4, which an insert could not have done.
        const SStep steps[] = {
            {"INSERT INTO FontWorkgroup (name, type) VALUES ('System', '4')", true},
            {"INSERT INTO FontWorkgroup (name, type) VALUES ('Other', '1')", true},
            {"INSERT INTO FontWorkgroup (name, type) VALUES ('System', '4')", false},
            // The trigger watches inserts only.
            {"UPDATE FontWorkgroup SET type = '4' WHERE name = 'Other'", true},
            {"INSERT INTO FontWorkgroup (name, type) VALUES ('Other', '2')", false},
        };
        for (const SStep& step : steps)
        {
            SCOPED_TRACE(step.sql);
            EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
        }
        // Of the five steps two inserts got through and the update turned the second row into type
        // 4, so both counts are 2. Equal counts also show that the refused inserts left no row
        // behind.
        EXPECT_EQ("2", db.One("SELECT COUNT(*) FROM FontWorkgroup WHERE type = '4'"));
        EXPECT_EQ("2", db.One("SELECT COUNT(*) FROM FontWorkgroup"));
        // What the refusal says.
        db.Run("INSERT INTO FontWorkgroup (name, type) VALUES ('S', '4')");
        // The insert just before uses a name that no row has, so the message has to come from the
        // trigger and not from a clash of names.
        EXPECT_NE(std::string::npos,
                  db.error.find("INSERT ON TABLE \"FontWorkgroup\" VIOLATES single_systems_fonts_workgroup_constraint "
                                "CONSTRAINT "));
        // The defaults of a row given only its name and type.
        EXPECT_EQ("0||||||0", db.One("SELECT fontCount || '|' || createdBy || '|' || creation_date || '|' || "
                                     "modifiedBy || '|' || modification_date || '|' || serverAssignedUuid || '|' || "
                                     "serverAssignedVersion FROM FontWorkgroup WHERE id = 1"));
    }
}

TEST(GHistoricTableDefs, LibraryTriggerTextIsTheSameAtEveryVersion)
{
    // The text is compared exactly, without Normalise, so spacing counts too: the two leading
    // spaces and the double space after TRIGGER belong to it. The length of 303 catches a change
    // made to all versions at once, which the comparisons between them would let through.
    const std::string text = GFontWorkgroupTableDef_110().GetCreateTriggerSql();
    EXPECT_EQ(303u, text.size());
    EXPECT_EQ(text, GFontWorkgroupTableDef_1008().GetCreateTriggerSql());
    EXPECT_EQ(text, GFontWorkgroupTableDef_98().GetCreateTriggerSql());
    EXPECT_EQ(text, GFontWorkgroupTableDef_1004().GetCreateTriggerSql());
    EXPECT_EQ(0u, text.find("  CREATE TRIGGER  single_systems_fonts_workgroup_constraint "));
}

TEST(GHistoricTableDefs, FaceValueListsAt98)
{
    struct SCase
    {
        const char* values;  // gwf, type, kerning, glyphseal, legacy, location, platform, kind
        bool bAccepted;
    };
    // The refused rows up to 'g' each break one rule and have a gwf of their own, so the unique
    // index can't be what stops them. 'c' and 'd' step just outside the locations 1 to 10, 'e' has
    // an unlisted type, 'f' a platform past 2 and 'g' a kind past 3. The row 'b' sits on the upper
    // edge of all three number ranges and passes.
    const SCase cases[] = {
        {"'a', 'TrueType', 0, 0, 0, '1', '0', 0)", true},
        {"'b', 'TrueType Collection', 0, 0, 0, '10', '2', 3)", true},
        {"'c', 'TrueType', 0, 0, 0, '11', '0', 0)", false},
        {"'d', 'TrueType', 0, 0, 0, '0', '0', 0)", false},
        {"'e', 'Type 42', 0, 0, 0, '1', '0', 0)", false},
        {"'f', 'TrueType', 0, 0, 0, '1', '3', 0)", false},
        {"'g', 'TrueType', 0, 0, 0, '1', '0', 4)", false},
        // The unique "gwf" index: one face per text, any number without one.
        {"'a', 'TrueType', 0, 0, 0, '1', '0', 0)", false},
        {"NULL, 'TrueType', 0, 0, 0, '1', '0', 0)", true},
        {"NULL, 'TrueType', 0, 0, 0, '1', '0', 0)", true},
    };
    // One database serves all cases, because the repeated 'a' is refused only while the first 'a'
    // is still in the table.
    SFixtureDb db({"layouts/98/FontFace.sql"});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.values);
        EXPECT_EQ(c.bAccepted, db.Run(std::string(kFaceColumns) + c.values)) << db.error;
    }
    // Joining with || gives NULL as soon as one part is NULL. The text ending in a bar therefore
    // shows that da defaults to an empty string and not to NULL. The same holds for the other
    // joined defaults read in these tests.
    EXPECT_EQ("0|0|0|", db.One("SELECT blacklist_scope || '|' || fontIsLocal || '|' || isFavorite || '|' || da "
                               "FROM FontFace WHERE id = 1"));
}

TEST(GHistoricTableDefs, FaceLocationListsMoveWithTheVersion)
{
    // The assigned links each version still has, on top of what all share.
    const char* const kAssigned3 = ", assigned_foundry_id, assigned_classification_id, assigned_family_group_id";
    // Both strings start with a comma, so they can be put straight behind the last shared column,
    // and they have exactly one comma for each column. The loop that builds the values counts on
    // that. Version 1005 has lost the assigned family group, and 1006 has none of the three, hence
    // its empty string.
    const char* const kAssigned2 = ", assigned_foundry_id, assigned_classification_id";
    struct SCase
    {
        const char* layout;
        const char* assigned;
        const char* location;
        bool bAccepted;
    };
    // Again the last accepted value and the first refused one are paired: 10 and 11 at 98 and 107,
    // 11 and 12 from 110 to 1005, 12 and 13 at 1006.
    const SCase cases[] = {
        {"layouts/98/FontFace.sql", kAssigned3, "10", true},   {"layouts/98/FontFace.sql", kAssigned3, "11", false},
        {"layouts/107/FontFace.sql", kAssigned3, "10", true},  {"layouts/107/FontFace.sql", kAssigned3, "11", false},
        {"layouts/110/FontFace.sql", kAssigned3, "11", true},  {"layouts/110/FontFace.sql", kAssigned3, "12", false},
        {"layouts/110/FontFace.sql", kAssigned3, "0", false},  {"layouts/1004/FontFace.sql", kAssigned3, "11", true},
        {"layouts/1004/FontFace.sql", kAssigned3, "12", false}, {"layouts/1005/FontFace.sql", kAssigned2, "11", true},
        {"layouts/1005/FontFace.sql", kAssigned2, "12", false}, {"layouts/1006/FontFace.sql", "", "12", true},
        {"layouts/1006/FontFace.sql", "", "13", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " location " + c.location);
        // A new database for each case also means that each insert meets the layout of its own
        // version and an empty table.
        SFixtureDb db({c.layout});
        std::string values;
        // One more value is added for each comma in the column string. With three assigned columns
        // this gives ", 1, 1, 1", with two ", 1, 1", and with the empty string nothing, so the
        // number of values always matches the number of columns. Without that match SQLite would
        // refuse the insert, and the cases expecting a refusal would pass for the wrong reason.
        for (const char* p = c.assigned; *p; ++p)
            values += *p == ',' ? ", 1" : "";
        // The assigned columns come last in the column list and their values last in the VALUES
        // list. Sixteen columns are shared, so the statement has 19, 18 or 16 values depending on
        // the version.
        const std::string sql =
            std::string("INSERT INTO FontFace (scanned_foundry_id, scanned_classification_id, family_id, "
                        "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                        "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                        "platform, system_font_kind") +
            c.assigned + ") VALUES (1, 1, 1, 1, 'P', 'D', 'F', 'W', '1', 'TrueType', 0, 0, 0, '" + c.location +
            "', '0', 0" + values + ")";
        EXPECT_EQ(c.bAccepted, db.Run(sql)) << db.error;
    }
}

TEST(GHistoricTableDefs, FaceValueListsAt1004)
{
    // Typekit (11) came at 1004; the favourite, design and scope columns went.
    struct SCase
    {
        // These are the same eight closing values that the 98 cases append to kFaceColumns, in the
        // same order.
        const char* values;
        bool bAccepted;
    };
    // The type has to match a listed text as a whole: 'OpenType - PS' is accepted, but 'OpenType'
    // alone is not. The last row differs from the first in type and location, so only the repeated
    // gwf can refuse it.
    const SCase cases[] = {
        {"'a', 'OpenType - PS', 0, 0, 0, '11', '0', 0)", true},
        {"'b', 'OpenType', 0, 0, 0, '1', '0', 0)", false},
        {"'c', 'TrueType', 0, 0, 0, '12', '0', 0)", false},
        {"'d', 'TrueType', 0, 0, 0, '1', '0', 4)", false},
        {"'a', 'TrueType', 0, 0, 0, '1', '0', 0)", false},
    };
    SFixtureDb db({"layouts/1004/FontFace.sql"});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.values);
        EXPECT_EQ(c.bAccepted, db.Run(std::string(kFaceColumns) + c.values)) << db.error;
    }
    // The server link is NULL for a row that doesn't set it. Without ifnull that one NULL would
    // swallow the whole joined text and hide the other two defaults.
    EXPECT_EQ("0|{null}|", db.One("SELECT fontIsLocal || '|' || ifnull(server_id, '{null}') || '|' || "
                                  "serverAssignedUuid FROM FontFace WHERE id = 1"));
    // SQLite can't prepare a query on a column that doesn't exist, so a failing SELECT is the
    // proof that the column is gone.
    EXPECT_FALSE(db.Run("SELECT isFavorite FROM FontFace"));
}

TEST(GHistoricTableDefs, ServerTablesAt1004)
{
    SFixtureDb db({"layouts/1004/Server.sql", "layouts/1004/User.sql", "layouts/1004/TressoryServerSession.sql"});
    struct SStep
    {
        const char* sql;
        bool bAccepted;
    };
    // Most refused rows are followed by a near copy that passes, which pins the reason. Server 'b'
    // fails with the uuid of 'a', with type 2 and without cached, then passes with 'u2', 3 and 1.
    // User 'v' fails under server 1 and passes under server 2 with nothing else changed, so that
    // clash only exists within one server.
    const SStep steps[] = {
        {"INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('a', 1, 'u1', 1, 0)", true},
        {"INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('b', 1, 'u1', 3, 0)", false},
        {"INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('b', 1, 'u2', 2, 0)", false},
        {"INSERT INTO Server (address, port, server_uuid, type) VALUES ('b', 1, 'u2', 3)", false},
        {"INSERT INTO Server (address, port, server_uuid, type, cached) VALUES ('b', 1, 'u2', 3, 1)", true},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user, serverAssignedUuid) "
         "VALUES (1, 'u', 'p', 0, 1, 'x')",
         true},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user, serverAssignedUuid) "
         "VALUES (1, 'v', 'p', 0, 1, 'x')",
         false},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user, serverAssignedUuid) "
         "VALUES (2, 'v', 'p', 0, 1, 'x')",
         true},
        {"INSERT INTO User (server_id, userId, password, primary_user) VALUES (1, 'w', 'p', 1)", false},
        {"INSERT INTO User (server_id, userId, password, auto_login, primary_user, vaultCacheMode) "
         "VALUES (1, 'w', 'p', 0, 0, 3)",
         false},
        {"INSERT INTO TressoryServerSession (sinfo) VALUES ('s')", true},
        {"INSERT INTO TressoryServerSession (sinfo) VALUES ('s')", false},
        {"INSERT INTO TressoryServerSession (sinfo) VALUES (NULL)", false},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
    }
    // The insert did not name this column, so the 1 is its default. The User row below is read for
    // its defaults in the same way.
    EXPECT_EQ("1", db.One("SELECT isFontLicensingEnabled FROM Server WHERE id = 1"));
    EXPECT_EQ("300|1|0", db.One("SELECT serverReplicationInterval || '|' || canChangePassword || '|' || "
                                "isServerAdmin FROM User WHERE id = 1"));
    // The session table has no id column of its own, and SQLite doesn't offer its hidden row
    // number under that name.
    EXPECT_FALSE(db.Run("SELECT id FROM TressoryServerSession"));
}

TEST(GHistoricTableDefs, AssetFilesRecordNothingAt1004)
{
    GAssetFileTableDef_1004 files;
    // With no columns for any of the three kinds of change, a change to an asset file has nothing
    // to be recorded from.
    EXPECT_TRUE(files.GetInsertRecordingTriggerColumns().empty());
    EXPECT_TRUE(files.GetUpdateRecordingTriggerColumns().empty());
    EXPECT_TRUE(files.GetDeleteRecordingTriggerColumns().empty());
    EXPECT_EQ("AssetFile__font_identifier", GAssetFileTableDef_1004::GetFontIdentifierColumnID());
    EXPECT_EQ("applesingle", GAssetFileTableDef_1004::GetMimeTypeAppleSingle());

    SFixtureDb db({"layouts/1004/AssetFile.sql"});
    // The statement ends after VALUES, and each use below adds its own bracketed row.
    const char* const kFile = "INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) VALUES ";
    EXPECT_TRUE(db.Run(std::string(kFile) + "('/v/a.otf', '/v', 1, 0)")) << db.error;
    // The directory and size differ from the first row, so the path alone has to be unique.
    EXPECT_FALSE(db.Run(std::string(kFile) + "('/v/a.otf', '/w', 2, 0)"));
    EXPECT_TRUE(db.Run(std::string(kFile) + "('/v/b.otf', '/v', 2, 0)")) << db.error;
    // An UPDATE that matches no row succeeds in SQLite, so this check needs row 2 to exist. It
    // does, because the refused insert used up no id and b.otf got the next one after 1.
    EXPECT_FALSE(db.Run("UPDATE AssetFile SET compliance_status = 3 WHERE id = 2"));
    EXPECT_EQ("{null}|0|", db.One("SELECT ifnull(font_identifier, '{null}') || '|' || compliance_status || '|' || "
                                  "fuid FROM AssetFile WHERE id = 1"));
}

TEST(GHistoricTableDefs, ColumnIdentifiersOf1004)
{
    // The getters are kept as plain function pointers returning a reference. That lets the loop
    // compare the text and also the address of what they return.
    struct SCase
    {
        const std::string& (*getter)();
        const char* text;
    };
    // The identifiers can't be worked out from the names of the getters. State and mode of an
    // activation share one column, the virtual family group column has no table prefix, and the
    // licensed flag is read from a face id. Most others follow the pattern of table, two
    // underscores and column.
    const SCase cases[] = {
        {&GOrchidraColumnID_1004::GetActivationStateColumnName, "FontActivation__status"},
        {&GOrchidraColumnID_1004::GetActivationModeColumnName, "FontActivation__status"},
        {&GOrchidraColumnID_1004::GetFamilyGroupActivationStateVirtualColumnName, "activationState"},
        {&GOrchidraColumnID_1004::GetFamilyGroupActivationStateColumnName, "FamilyGroup__activationState"},
        {&GOrchidraColumnID_1004::GetLocalPathSubbingVaultColumnName, "AssetFile__local_pathSubbingVault"},
        {&GOrchidraColumnID_1004::GetIsLicensedColumnName, "FontFaceLicense__FontFace_id"},
        {&GOrchidraColumnID_1004::GetFontIsFavoriteColumnName, "Favorite__isFavorite"},
        {&GOrchidraColumnID_1004::GetSetActivationStateColumnName, "FontSetActivationState__activationState"},
        {&GOrchidraColumnID_1004::GetScannedFoundryColumnName, "FontFace__scanned_foundry_id"},
        {&GOrchidraColumnID_1004::GetCanViewAllFontsWorkgroupColumnName, "User__canViewAllServerFontsWorkgroup"},
        {&GOrchidraColumnID_1004::GetCanModKeywordListColumnName, "FontWorkgroupUserPermissions__canModKeywordsList"},
        {&GOrchidraColumnID_1004::GetCanModifyAnySharedSetsColumnName,
         "FontWorkgroupUserPermissions__canModifyAnySharedSet"},
        {&GOrchidraColumnID_1004::GetReplicationIntervalColumnName, "User__serverReplicationInterval"},
        {&GOrchidraColumnID_1004::GetAssignedFamilyGroupIDColumnName, "FontFace__assigned_family_group_id"},
        {&GOrchidraColumnID_1004::GetChildSetCountColumnAlias, "childSetCountAlias"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.text, c.getter());
        // Two calls must give the same address, so callers may hold on to the reference. A getter
        // that built a new string for each call would pass the text check but fail here.
        EXPECT_EQ(&c.getter(), &c.getter());
    }
}

TEST(GHistoricTableDefs, FaceValueListsAt1006)
{
    // LeftInPlaceCorrupt (12) came at 1006, with the assigned columns gone.
    const char* const kFace =
        "INSERT INTO FontFace (scanned_foundry_id, scanned_classification_id, family_id, scanned_family_group_id, "
        "postscript_name, display_name, full_name, win_full_name, font_version, gwf, type, kerning_chk, "
        "glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
        "(1, 1, 1, 1, 'P', 'D', 'F', 'W', '1.0', ";
    // The values go behind kFace and not behind kFaceColumns, which names assigned columns this
    // layout lacks. With those every insert would fail, and the three refusals below would prove
    // nothing.
    struct SCase
    {
        const char* values;
        bool bAccepted;
    };
    // Locations are stored as number texts, so the word 'Vault' is refused although the location
    // it names exists. The numbers 13 and 0 lie just outside the accepted range.
    const SCase cases[] = {
        {"'a', 'TrueType', 0, 0, 0, '12', '0', 0)", true},
        {"'b', 'TrueType', 0, 0, 0, '13', '0', 0)", false},
        {"'c', 'TrueType', 0, 0, 0, 'Vault', '0', 0)", false},
        {"'d', 'TrueType', 0, 0, 0, '0', '0', 0)", false},
    };
    SFixtureDb db({"layouts/1006/FontFace.sql"});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.values);
        EXPECT_EQ(c.bAccepted, db.Run(std::string(kFace) + c.values)) << db.error;
    }
    // Only the first case was accepted, so the table has a single row and the query needs no
    // WHERE.
    EXPECT_EQ("|", db.One("SELECT date_added || '|' || addedBy FROM FontFace"));
    EXPECT_FALSE(db.Run("SELECT assigned_foundry_id FROM FontFace"));
}

TEST(GHistoricTableDefs, AttributeLinksAt1006)
{
    // Only the two link tables, listed with a plus, have their references checked in the steps
    // below. The faces name foundry 1 and family 1, and no such tables exist in this database.
    SFixtureDb db({"layouts/1006/FontFace.sql", "layouts/1006/FontClassification.sql", "layouts/1006/FontStyle.sql",
                   "+layouts/1006/FontFaceClassification.sql", "+layouts/1006/FontFaceStyle.sql"});
    // No id is given, so the same text can be run four times and yields faces 1 to 4. No gwf is
    // given either, as a fixed one would make the second insert clash with the unique index.
    const std::string face =
        "INSERT INTO FontFace (scanned_foundry_id, scanned_classification_id, family_id, scanned_family_group_id, "
        "postscript_name, display_name, full_name, win_full_name, font_version, type, kerning_chk, glyphseal_chk, "
        "legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES "
        "(1, 1, 1, 1, 'P', 'D', 'F', 'W', '1.0', 'TrueType', 0, 0, 0, '1', '0', 0)";
    struct SStep
    {
        std::string sql;
        bool bAccepted;
    };
    // Each face has its part. Face 1 gets a classification and styles, so it can't be deleted.
    // Face 2 points to a classification that doesn't exist, face 3 to none, and face 4 stays
    // without links so that its deletion passes. In the style steps the row without IsScanned
    // counts as scanned: a row with 0 fits beside it, but one with 1 is a duplicate. Style 2 was
    // never added, so its link is refused.
    const SStep steps[] = {
        {face, true},
        {face, true},
        {face, true},
        {face, true},
        {"INSERT INTO FontClassification (value) VALUES ('Serif')", true},
        {"INSERT INTO FontStyle (style) VALUES ('Bold')", true},
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 1)", true},
        // One classification row per face.
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, NULL)", false},
        // The classification reference is not guarded, and may be empty.
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (2, 999)", true},
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (3, NULL)", true},
        {"INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (99, 1)", false},
        {"UPDATE FontFaceClassification SET FontFace_id = 98 WHERE FontFace_id = 3", false},
        {"DELETE FROM FontFace WHERE id = 1", false},
        {"DELETE FROM FontFace WHERE id = 4", true},
        // A face and style twice only as scanned and not.
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id) VALUES (1, 1)", true},
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 0)", true},
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1)", false},
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 0)", false},
        {"INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 2, 0)", false},
        {"DELETE FROM FontStyle WHERE id = 1", false},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
    }
    db.Run("DELETE FROM FontFace WHERE id = 2");
    // Face 2 is held by its classification row alone, so just that one guard can answer. Its name
    // ends in 2 because the first reference takes 0 for insert and 2 for delete when the numbers
    // start at 0, as 102 and 104 do in the counter test.
    EXPECT_NE(std::string::npos, db.error.find("DELETE ON TABLE \"FontFace\" VIOLATES FOREIGN KEY CONSTRAINT \"fkc_FontFace_id_delete_2\""))
        << db.error;
    // The rows of faces 1, 2 and 3 are left. The refused update and deletes have neither changed
    // nor removed any of them.
    EXPECT_EQ("3", db.One("SELECT COUNT(*) FROM FontFaceClassification"));
    EXPECT_EQ("0|", db.One("SELECT uploaded || '|' || date_updated FROM FontFaceClassification WHERE FontFace_id = 1"));
}

TEST(GHistoricTableDefs, FavouritesAndTagsAt1006)
{
    // None of the files has a plus here, so the favourites may name faces and users for which
    // there are no tables.
    SFixtureDb db({"layouts/1006/Favorite.sql", "layouts/1006/ReplicationETags.sql", "layouts/1006/FontSmartSet.sql"});
    struct SStep
    {
        const char* sql;
        bool bAccepted;
    };
    // A user can favour a face once, and another user can favour the same face. A favourite
    // without a face is refused, while one without a user is not. ReplicationETags treats its key
    // alike: 'k' can't be used twice, but rows without a key can be repeated because NULLs don't
    // equal each other.
    const SStep steps[] = {
        {"INSERT INTO Favorite (FontFace_id, User_id) VALUES (1, 1)", true},
        {"INSERT INTO Favorite (FontFace_id, User_id) VALUES (1, 1)", false},
        {"INSERT INTO Favorite (FontFace_id, User_id) VALUES (1, 2)", true},
        // NULL users are distinct to the unique constraint.
        {"INSERT INTO Favorite (FontFace_id) VALUES (2)", true},
        {"INSERT INTO Favorite (FontFace_id) VALUES (2)", true},
        {"INSERT INTO Favorite (User_id) VALUES (3)", false},
        {"INSERT INTO ReplicationETags (key, value) VALUES ('k', 'v')", true},
        {"INSERT INTO ReplicationETags (key, value) VALUES ('k', 'w')", false},
        {"INSERT INTO ReplicationETags (value) VALUES ('x')", true},
        {"INSERT INTO ReplicationETags (value) VALUES ('y')", true},
        {"INSERT INTO FontSmartSet (name, query_terms) VALUES ('S', 'q')", true},
        {"INSERT INTO FontSmartSet (name) VALUES ('S')", false},
        {"INSERT INTO FontSmartSet (query_terms) VALUES ('q')", false},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
    }
    // Two rows match face 2, but both were inserted with the same defaults, so it doesn't matter
    // which of them is read.
    EXPECT_EQ("0|0|", db.One("SELECT is_favorite || '|' || uploaded || '|' || date_updated FROM Favorite "
                             "WHERE FontFace_id = 2"));
    // One reports a NULL result as {null}, so a single column needs no ifnull. Joined columns do,
    // because there the NULL would spread to the whole text.
    EXPECT_EQ("{null}", db.One("SELECT user_id FROM FontSmartSet"));
}

TEST(GHistoricTableDefs, FavouriteRecordsUnderThe1004Identifier)
{
    GFavoriteTableDef_1006 favourite;
    // Unlike the face definition at 98, this one asks for no old values on an update, just the new
    // ones. A delete has only old values to offer, and the face id is enough there.
    EXPECT_EQ((std::set<std::string>{"new.FontFace_id", "new.is_favorite"}), favourite.GetInsertRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"new.FontFace_id", "new.is_favorite"}), favourite.GetUpdateRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"old.FontFace_id"}), favourite.GetDeleteRecordingTriggerColumns());
    // The column is called is_favorite at 1006, but it is reported under the identifier that
    // GOrchidraColumnID_1004 gives for favourites. Whoever reads the records would miss it under a
    // name derived from the column.
    EXPECT_EQ("Favorite__isFavorite", favourite.ConvertRecordingTriggerColumnName("new.is_favorite"));
    EXPECT_EQ("primary", favourite.ConvertRecordingTriggerColumnName("old.FontFace_id"));
}

TEST(GHistoricTableDefs, LicenceTablesAt107)
{
    // All four files carry a plus, so the references between them are checked. The two tables that
    // are referred to come before the two that refer to them.
    SFixtureDb db({"+layouts/107/FontLicense.sql", "+layouts/107/TermsOfUse.sql",
                   "+layouts/107/FontLicenseTermsOfUse.sql", "+layouts/107/FontLicenseEULA.sql"});
    struct SStep
    {
        const char* sql;
        bool bAccepted;
    };
    // Licence names are unique for each server, and two rows that both leave out server_id count
    // as being on the same one. The refused second row uses up no id, so the licence of server 2
    // gets id 2. Nothing refers to it and it can be deleted, while licence 1 is held by its terms
    // and its EULA.
    const SStep steps[] = {
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('Desktop', 5, 'V', 1)", true},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('Desktop', 1, 'W', 0)", false},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode, server_id) VALUES ('Desktop', 1, 'W', 0, 2)",
         true},
        {"INSERT INTO FontLicense (name, seats, vendor, enforcement_mode) VALUES ('Web', 1, 'W', 2)", false},
        {"INSERT INTO TermsOfUse (display_name) VALUES ('Print')", true},
        {"INSERT INTO TermsOfUse (display_name) VALUES ('Print')", false},
        {"INSERT INTO FontLicenseTermsOfUse (FontLicense_id, TermsOfUse_id) VALUES (1, 1)", true},
        {"INSERT INTO FontLicenseTermsOfUse (FontLicense_id, TermsOfUse_id) VALUES (1, 1)", false},
        {"INSERT INTO FontLicenseTermsOfUse (FontLicense_id, TermsOfUse_id) VALUES (1, 9)", false},
        {"INSERT INTO FontLicenseEULA (display_name, url, fontLicense_id) VALUES ('EULA', 'u', 1)", true},
        {"INSERT INTO FontLicenseEULA (display_name, url, fontLicense_id) VALUES ('EULA', 'u', 9)", false},
        {"DELETE FROM FontLicense WHERE id = 1", false},
        {"DELETE FROM FontLicense WHERE id = 2", true},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(step.bAccepted, db.Run(step.sql)) << db.error;
    }
}

TEST(GHistoricTableDefs, MembershipCountersAt1005)
{
    SFixtureDb db({"layouts/1005/FontFaceSet.sql", "layouts/1005/FontFaceWorkgroup.sql", "layouts/1004/FontWorkgroup.sql"});
    // The counters of a set are kept by triggers of the membership table, which need FontSet and
    // FontActivation to exist. Both are made by hand with just the columns used here. Face 1 has
    // status 3, face 2 status 5 and face 3 status 0, and face 4 has no activation row at all.
    ASSERT_TRUE(db.Run("CREATE TABLE FontSet ( id INTEGER PRIMARY KEY, fontCount INTEGER DEFAULT 0, "
                       "permActiveFontCount INTEGER DEFAULT 0, tempActiveFontCount INTEGER DEFAULT 0 ); "
                       "CREATE TABLE FontActivation ( face_id INTEGER, status INTEGER ); "
                       "INSERT INTO FontSet (id) VALUES (1); INSERT INTO FontWorkgroup (name, type) VALUES ('L', '1'); "
                       "INSERT INTO FontActivation VALUES (1, 3), (2, 5), (3, 0);"))
        << db.error;
    struct SStep
    {
        const char* sql;
        const char* setCounts;  // fontCount|perm|temp of set 1 afterwards
    };
    // Status 3 counts as temporary and 5 as permanent, while 0 or a missing row only raises the
    // total. So face 1 gives 1|0|1, face 2 gives 2|1|1, and faces 3 and 4 bring the total to 4.
    // Moving face 4 to the set it is already in takes one off and adds one, for no change.
    // Deleting faces 1 and 2 lowers the total and the counter that each had raised.
    const SStep steps[] = {
        {"INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1)", "1|0|1"},
        {"INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (2, 1)", "2|1|1"},
        {"INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (3, 1)", "3|1|1"},
        {"INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (4, 1)", "4|1|1"},
        {"UPDATE FontFaceSet SET FontSet_id = 1 WHERE FontFace_id = 4", "4|1|1"},
        {"DELETE FROM FontFaceSet WHERE FontFace_id = 1", "3|1|0"},
        {"DELETE FROM FontFaceSet WHERE FontFace_id = 2", "2|0|0"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        EXPECT_TRUE(db.Run(step.sql)) << db.error;
        // The counts are read after every step and not just at the end, where an error in an
        // insert could be cancelled out by the same error in the delete.
        EXPECT_EQ(step.setCounts, db.One("SELECT fontCount || '|' || permActiveFontCount || '|' || tempActiveFontCount "
                                          "FROM FontSet WHERE id = 1"));
    }
    // Face 3 was never removed from set 1, so the pair is still there and can't be added again.
    EXPECT_FALSE(db.Run("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (3, 1)"));
    EXPECT_TRUE(db.Run("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 1)"));
    EXPECT_FALSE(db.Run("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 1)"));
    // The library count is 1 after one accepted and one refused insert. A refused statement is
    // undone as a whole, so it can't leave the counter raised without a row to match.
    EXPECT_EQ("1||0", db.One("SELECT (SELECT fontCount FROM FontWorkgroup) || '|' || webFontUUID || '|' || uploaded "
                             "FROM FontFaceWorkgroup"));
}

TEST(GHistoricTableDefs, LocationAndPlatformWordsAt98)
{
    // The capture has to exist before the first conversion, or a message logged by one of the
    // calls below would be missed.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Error);
    EXPECT_EQ("Invalid", GFontFaceTableDef_98::FontLocationTypeEnumToString(kLocationType_Invalid));
    // The enumeration is shared by all versions and knows Typekit, but the words of 98 do not, so
    // the value comes out as Invalid.
    EXPECT_EQ("Invalid", GFontFaceTableDef_98::FontLocationTypeEnumToString(kLocationType_Typekit));
    EXPECT_EQ("Google", GFontFaceTableDef_98::FontLocationTypeEnumToString(kLocationType_Google));
    EXPECT_EQ("Web", GFontFaceTableDef_98::FontLocationTypeEnumToString(kLocationType_Cloud));
    // Words are read without regard to case, as the lower-case, upper-case and mixed spellings
    // here show. Writing always uses one fixed spelling.
    EXPECT_EQ(kLocationType_Vault, GFontFaceTableDef_98::StringToFontLocationTypeEnum("vault"));
    EXPECT_EQ(kLocationType_LeftInPlaceTemporary, GFontFaceTableDef_98::StringToFontLocationTypeEnum("LEFTINPLACETEMP"));
    EXPECT_EQ(kPlatform_None, GFontFaceTableDef_98::StringToPlatformTypeEnum("NONE"));
    EXPECT_EQ(kPlatform_Win, GFontFaceTableDef_98::StringToPlatformTypeEnum("Win"));
    // A number without a word of its own falls back to "none" instead of failing.
    EXPECT_EQ("none", GFontFaceTableDef_98::PlatformTypeEnumToString(static_cast<EPlatformType>(7)));
    EXPECT_EQ("crossplatform", GFontFaceTableDef_98::PlatformTypeEnumToString(kPlatform_CrossPlatform));
    // Turning the Typekit value into a word above must not have logged that name. Only reading an
    // unknown word does, which the second half checks.
    EXPECT_EQ(0u, capture.CountContaining("Typekit"));

    // A word the version does not know falls back, logged, and goes on.
    capture.Clear();
    EXPECT_EQ(kLocationType_Invalid, GFontFaceTableDef_98::StringToFontLocationTypeEnum("Typekit"));
    EXPECT_EQ(kPlatform_None, GFontFaceTableDef_98::StringToPlatformTypeEnum("amiga"));
    // Exactly one message is expected for each unknown word, so a fallback that logs twice would
    // fail as well.
    EXPECT_EQ(1u, capture.CountContaining("Typekit"));
    EXPECT_EQ(1u, capture.CountContaining("amiga"));
}

TEST(GHistoricTableDefs, FaceUpdateRecordKeepsOnlyChangedKeys)
{
    GFontFaceTableDef_98 face;
    SqliteChange change;
    change.type = kDatabaseChangeType_Update;
    change.tableName = face.GetName();
    // The change carries values without column names, so they are matched by position. They have
    // to be pushed in the order in which the definition lists its columns, one for each column.
    for (const std::string& column : face.GetUpdateRecordingTriggerColumns())
    {
        const bool bDisplayName = column.find("display_name") != std::string::npos;
        // The prefix tells the value before the update from the one after it. Searching backwards
        // from position 0 can only match at the very start of the name.
        const bool bOld = column.rfind("old.", 0) == 0;
        // Only the display name differs between old and new. Every other column has 7 on both
        // sides and so counts as unchanged.
        change.values.push_back(boost::shared_ptr<GValue>(
            bDisplayName ? new GValue(std::string(bOld ? "Old Name" : "New Name")) : new GValue(7)));
    }
    boost::shared_ptr<GKVTree> out;
    ASSERT_EQ(0u, face.TransformSqliteChange(change, out));
    // The tree is used right below, so a missing one has to stop the test here.
    ASSERT_TRUE(out);
    std::vector<std::string> keys;
    out->GetKeys(keys);
    // Of the columns that can change, only the display name is left. The other keys describe the
    // record itself, and they stay although their values did not change. The vector fixes the
    // order of the keys too.
    EXPECT_EQ((std::vector<std::string>{"FontFace__display_name", "keys_changed", "name", "primary", "secondary", "type"}),
              keys);

    // An update that changed nothing is emptied.
    for (auto& value : change.values)
        value.reset(new GValue(7));
    // The same pointer is passed in again while it still holds the first record, so this also
    // shows that nothing of that record survives. Even the keys that describe the record are gone
    // when there is no change to report.
    ASSERT_EQ(0u, face.TransformSqliteChange(change, out));
    keys.clear();
    out->GetKeys(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(GHistoricTableDefs, FaceRecordsItsColumnsUnderTheVersionKeys)
{
    GFontFaceTableDef_98 face;
    const std::set<std::string> inserted{"new.assigned_family_group_id", "new.id"};
    EXPECT_EQ(inserted, face.GetInsertRecordingTriggerColumns());
    // An update records old values next to new ones, so this number counts prefixed names and not
    // columns.
    EXPECT_EQ(15u, face.GetUpdateRecordingTriggerColumns().size());
    // The key depends on the prefix as well as on the column. The new family group is the record's
    // "secondary", while the old one is reported as FamilyGroup__id. An old value can also keep
    // its prefix in the key, as da does, but the id is "primary" even when it is the old one.
    EXPECT_EQ("secondary", face.ConvertRecordingTriggerColumnName("new.assigned_family_group_id"));
    EXPECT_EQ("FamilyGroup__id", face.ConvertRecordingTriggerColumnName("old.assigned_family_group_id"));
    EXPECT_EQ("old_FontFace__da", face.ConvertRecordingTriggerColumnName("old.da"));
    EXPECT_EQ("FontFace__isFavorite", face.ConvertRecordingTriggerColumnName("new.isFavorite"));
    EXPECT_EQ("primary", face.ConvertRecordingTriggerColumnName("old.id"));
}

TEST(GHistoricTableDefs, GettersGiveOneObjectAlsoToThreadsStartingAtOnce)
{
    // The list holds the getters themselves, so none of them is called while it is built and the
    // calls are left to the helper. It takes column and table names from several versions, and one
    // identifier from the column class of 1004.
    const HistoricLayouts::TGetterCases getters{
        {&GFontFaceTableDef_98::GetTableName, "FontFace"},
        {&GFontFaceTableDef_98::GetIsFavoriteColumnName, "isFavorite"},
        {&GFontFaceTableDef_98::GetDesignEnabledColumnName, "da"},
        {&GFontFaceTableDef_98::GetGoogleWebFontIdentifierColumnName, "gwf"},
        {&GFontWorkgroupTableDef_98::GetTypeColumnName, "type"},
        {&GFontWorkgroupTableDef_110::GetNameColumnName, "name"},
        {&GFontWorkgroupTableDef_1008::GetTableName, "FontWorkgroup"},
        {&GFontFaceTableDef_1004::GetAssignedFamilyGroupFKColumnName, "assigned_family_group_id"},
        {&GServerUserTableDef_1004::GetTableName, "User"},
        {&GOrchidraColumnID_1004::GetFontIsFavoriteColumnName, "Favorite__isFavorite"},
    };
    HistoricLayouts::ExpectOneObjectPerGetter(getters);
}
