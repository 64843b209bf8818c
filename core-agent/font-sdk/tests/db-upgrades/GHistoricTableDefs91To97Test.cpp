// The frozen definitions of schemas 91 to 97: what their layouts accept, the
// set counters the activation triggers keep, the change records of the face
// tables and the column identifiers of 93, 94 and 97.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "91/GHistoricTables_91.h"
#include "93/GHistoricTables_93.h"
#include "93/GOrchidraColumnID_93.h"
#include "94/GHistoricTables_94.h"
#include "94/GOrchidraColumnID_94.h"
#include "97/GHistoricTables_97.h"
#include "97/GOrchidraColumnID_97.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GValue.h"
#include "HistoricLayoutCases.h"

namespace
{
using HistoricLayouts::SFixtureDb;

// A face insert with every column that has no default, as all layouts from
// 91 to 97 have them; a case replaces or adds one column.
std::string FaceInsert(const std::string& column, const std::string& value)
{
    // The map holds one value per column, so a column already listed gets its value replaced and a
    // new name adds a column. Values are SQL text pasted in as they stand, so a string brings its
    // own quotes and NULL is a null. RowsGetTheDefaultsOfTheirVersion needs this row accepted
    // unchanged by 91, 93, 94 and 97, so a refusal in another test comes from the replaced column.
    std::map<std::string, std::string> values{{"scanned_foundry_id", "1"},
                                              {"assigned_foundry_id", "1"},
                                              {"scanned_classification_id", "1"},
                                              {"assigned_classification_id", "1"},
                                              {"family_id", "1"},
                                              {"scanned_family_group_id", "1"},
                                              {"assigned_family_group_id", "1"},
                                              {"postscript_name", "'P'"},
                                              {"display_name", "'D'"},
                                              {"full_name", "'F'"},
                                              {"win_full_name", "'W'"},
                                              {"font_version", "'1.0'"},
                                              {"type", "'TrueType'"},
                                              {"kerning_chk", "0"},
                                              {"glyphseal_chk", "0"},
                                              {"legacyGlyphSeal_chk", "0"},
                                              {"fontLocation", "'1'"},
                                              {"platform", "'0'"},
                                              {"system_font_kind", "0"}};
    // An empty name asks for the unchanged row; the value is then ignored.
    if (!column.empty())
        values[column] = value;
    std::string names, list;
    // Names and values are built in one pass, so the nth value belongs to the nth name. The map
    // sorts by name: an added gwf lands between glyphseal_chk and kerning_chk, not at the end.
    for (const auto& [name, text] : values)
    {
        names += (names.empty() ? "" : ", ") + name;
        list += (list.empty() ? "" : ", ") + text;
    }
    return "INSERT INTO FontFace (" + names + ") VALUES (" + list + ")";
}
}  // namespace

// The cases sit on both sides of the edges of each list: fontLocation ends at '9' in 91 and at
// '10' in 93, and blacklist_scope takes 3 but neither 4 nor -1. Widening or narrowing a frozen
// layout fails the case next to the moved edge.
TEST(GHistoricTableDefs91To97, FaceValueListsMoveWithTheVersion)
{
    struct SCase
    {
        const char* layout;
        const char* column;
        const char* value;
        bool bAccepted;
    };
    // A default does not make NULL acceptable. font_price and blacklist_scope fall back to 0 when
    // they are left out of the insert, yet an explicit NULL is refused. gwf of 94 is the column
    // here that does take NULL.
    const SCase cases[] = {
        {"layouts/91/FontFace.sql", "fontLocation", "'9'", true},
        {"layouts/91/FontFace.sql", "fontLocation", "'10'", false},
        {"layouts/93/FontFace.sql", "fontLocation", "'10'", true},
        {"layouts/93/FontFace.sql", "fontLocation", "'11'", false},
        {"layouts/94/FontFace.sql", "fontLocation", "'10'", true},
        {"layouts/97/FontFace.sql", "fontLocation", "'10'", true},
        {"layouts/97/FontFace.sql", "fontLocation", "'0'", false},
        {"layouts/91/FontFace.sql", "type", "'TrueType Collection'", true},
        {"layouts/91/FontFace.sql", "platform", "'3'", false},
        {"layouts/91/FontFace.sql", "blacklist_scope", "3", true},
        {"layouts/91/FontFace.sql", "blacklist_scope", "4", false},
        {"layouts/91/FontFace.sql", "blacklist_scope", "-1", false},
        {"layouts/91/FontFace.sql", "blacklist_scope", "NULL", false},
        {"layouts/91/FontFace.sql", "win_full_name", "NULL", false},
        {"layouts/91/FontFace.sql", "font_price", "NULL", false},
        {"layouts/93/FontFace.sql", "da", "'any text'", true},
        {"layouts/93/FontFace.sql", "da", "NULL", false},
        {"layouts/94/FontFace.sql", "gwf", "NULL", true},
        {"layouts/97/FontFace.sql", "isFavorite", "1", true},
        {"layouts/97/FontFace.sql", "isFavorite", "2", false},
        {"layouts/97/FontFace.sql", "isFavorite", "NULL", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + " " + c.column + " = " + c.value);
        // A new database for every case, so that a row left by one case cannot trip a uniqueness
        // rule in the next.
        SFixtureDb db({c.layout});
        EXPECT_EQ(c.bAccepted, db.Run(FaceInsert(c.column, c.value))) << db.error;
    }
}

// The cases are whole statements because the tables need different columns. A refusal could have
// several causes, so it is best read beside its accepted twin: the Server row that fails with type
// 0 and type 4 passes with type 2.
TEST(GHistoricTableDefs91To97, OtherValueListsMoveWithTheVersion)
{
    struct SCase
    {
        const char* layout;
        const char* sql;
        bool bAccepted;
    };
    // Two rows in one INSERT test uniqueness: the path '/a' twice, or face 1 with user 2 twice,
    // fails on the second row and SQLite undoes the whole statement. The smart lists of 97 have no
    // such rule for names and take two empty ones.
    const SCase cases[] = {
        // Library types: 7 came at 91, 8 at 93.
        {"layouts/91/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '7')", true},
        {"layouts/91/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '8')", false},
        {"layouts/93/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '8')", true},
        {"layouts/93/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '9')", false},
        {"layouts/93/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', 'x')", false},
        {"layouts/91/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type, enabled) VALUES ('L', '1', 2)", false},
        // Activation modes: up to 8 at 91, up to 11 at 93, -1 at both.
        {"layouts/91/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'8', 1)",
         true},
        {"layouts/91/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'-1', 1)",
         true},
        {"layouts/91/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'9', 1)",
         false},
        {"layouts/93/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'11', 1)",
         true},
        {"layouts/93/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'12', 1)",
         false},
        {"layouts/93/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, "
         "'-2', 1)",
         false},
        // One row per face and user.
        {"layouts/91/FontActivation.sql",
         "INSERT INTO FontActivation (face_id, user_id, status, activationID) "
         "VALUES (1, 2, '3', 1), (1, 2, '4', 1)",
         false},
        {"layouts/91/AssetFile.sql",
         "INSERT INTO AssetFile (local_path, local_dir, file_size, "
         "isDizovariFile, compliance_status) VALUES ('/a', '/', 1, 0, 3)",
         false},
        {"layouts/91/AssetFile.sql",
         "INSERT INTO AssetFile (local_path, local_dir, file_size, "
         "isDizovariFile) VALUES ('/a', '/', 1, 0), ('/a', '/', 2, 0)",
         false},
        {"layouts/91/Server.sql",
         "INSERT INTO Server (address, port, server_uuid, type, cached) VALUES "
         "('h', 1, 'u', 0, 0)",
         false},
        {"layouts/91/Server.sql",
         "INSERT INTO Server (address, port, server_uuid, type, cached) VALUES "
         "('h', 1, 'u', 4, 0)",
         false},
        {"layouts/91/Server.sql",
         "INSERT INTO Server (address, port, server_uuid, type, cached) VALUES "
         "('h', 1, 'u', 2, 0)",
         true},
        {"layouts/91/User.sql",
         "INSERT INTO User (server_id, userId, password, auto_login, "
         "primary_user, systemFontManagementSetting) VALUES (1, 'u', 'p', 0, "
         "0, 3)",
         false},
        {"layouts/93/FontSmartSet.sql", "INSERT INTO FontSmartSet (name, query_terms) VALUES ('S', '<q/>')", true},
        {"layouts/97/FontSmartList.sql",
         "INSERT INTO FontSmartList (name, query_terms) VALUES ('', ''), ('', "
         "'')",
         true},
        {"layouts/97/FontSmartList.sql", "INSERT INTO FontSmartList (name, query_terms) VALUES ('L', NULL)", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.layout) + ": " + c.sql);
        // The activation triggers count in the sets' tables.
        std::vector<std::string> layouts{c.layout};
        // Matching on the path covers the activation layouts of both versions. Without the two
        // extra tables an insert with a valid status would fail on a missing table instead of
        // being accepted. The other layouts run alone.
        if (std::string(c.layout).find("FontActivation") != std::string::npos)
            layouts.insert(layouts.end(), {"layouts/80/FontSet.sql", "layouts/71/FontFaceSet.sql"});
        SFixtureDb db(layouts);
        EXPECT_EQ(c.bAccepted, db.Run(c.sql)) << db.error;
    }
}

// The inserts leave out the columns that the select reads, so what comes back is what the layout
// itself fills in.
TEST(GHistoricTableDefs91To97, RowsGetTheDefaultsOfTheirVersion)
{
    struct SCase
    {
        const char* layout;
        // A null insert stands for the unchanged row of FaceInsert.
        const char* insert;
        const char* select;
        const char* expected;
    };
    // Joining with || gives NULL as soon as one part is NULL, so one missing default would turn
    // the whole text into {null}. In "|0|0|1|1|0" sites is empty, price and usage are 0,
    // subsetting and enabled are 1, fontCount is 0. The permission flags are summed instead: 0
    // means that none of the listed ones is set. The brackets around da make an empty text visible
    // as [].
    const SCase cases[] = {
        {"layouts/91/FontWorkgroup.sql", "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '7')",
         "SELECT sites || '|' || price || '|' || usage || '|' || subsetting || "
         "'|' || enabled || '|' || fontCount FROM FontWorkgroup",
         "|0|0|1|1|0"},
        {"layouts/91/FontWorkgroupUserPermissions.sql", "INSERT INTO FontWorkgroupUserPermissions DEFAULT VALUES",
         "SELECT (canAddFonts + canDeleteFonts + canExportFonts + "
         "canCreateSharedSets + canCreateServerPermActiveSets + "
         "canModifyAnySharedSet + canRenameFamily + canRegroupFamily + "
         "canModStylesList + canModClassificationsList + canModKeywordsList + "
         "canModFoundryList + canApplyStyles + canApplyClassifications + "
         "canApplyKeywords + canApplyFoundries + canApplyLicenses + "
         "isWorkgroupAdmin) || '|' || canActivateFonts FROM "
         "FontWorkgroupUserPermissions",
         "0|1"},
        {"layouts/91/AssetFile.sql",
         "INSERT INTO AssetFile (local_path, local_dir, file_size, "
         "isDizovariFile) VALUES ('/a/b', '/a', 10, 0)",
         "SELECT fuid || '|' || isReady || '|' || deleted || '|' || mime_type "
         "|| '|' || compliance_status FROM AssetFile",
         "|0|0||0"},
        {"layouts/91/Server.sql",
         "INSERT INTO Server (address, port, server_uuid, type, cached) VALUES "
         "('h', 1, 'u', 1, 0)",
         "SELECT isFontLicensingEnabled FROM Server", "1"},
        {"layouts/91/User.sql",
         "INSERT INTO User (server_id, userId, password, auto_login, "
         "primary_user) VALUES (1, 'u', 'p', 0, 0)",
         "SELECT systemFontManagementSetting FROM User", "0"},
        {"layouts/91/FontFace.sql", nullptr,
         "SELECT font_price || '|' || blacklist_scope || '|' || fontIsLocal "
         "FROM FontFace",
         "0|0|0"},
        {"layouts/93/FontFace.sql", nullptr, "SELECT '[' || da || ']' FROM FontFace", "[]"},
        {"layouts/94/FontFace.sql", nullptr, "SELECT gwf FROM FontFace", "{null}"},
        {"layouts/97/FontFace.sql", nullptr, "SELECT isFavorite FROM FontFace", "0"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.layout);
        SFixtureDb db({c.layout});
        // Ends the test when the insert fails, as the select would then have no row to read.
        ASSERT_TRUE(db.Run(c.insert ? c.insert : FaceInsert("", ""))) << db.error;
        EXPECT_EQ(c.expected, db.One(c.select));
    }
}

// The steps share one database and build on each other, so their order matters. The accepted
// inserts become rows 1 to 4: 'roboto', 'Roboto' and two with NULL, which a unique index in SQLite
// does not treat as equal. Setting the NULL rows to 'roboto' collides with row 1, while row 4 is
// free to take 'lato'.
TEST(GHistoricTableDefs91To97, GoogleWebFontIdentifierIsUniqueFrom94)
{
    struct SStep
    {
        const char* sql;
        bool bAccepted;
    };
    const SStep steps[] = {
        {"INSERT INTO FontFace (%) VALUES (%, 'roboto')", true},
        {"INSERT INTO FontFace (%) VALUES (%, 'roboto')", false},
        // Case matters to the index: it has no collation of its own.
        {"INSERT INTO FontFace (%) VALUES (%, 'Roboto')", true},
        {"INSERT INTO FontFace (%) VALUES (%, NULL)", true},
        {"INSERT INTO FontFace (%) VALUES (%, NULL)", true},
        {"UPDATE FontFace SET gwf = 'roboto' WHERE gwf IS NULL", false},
        {"UPDATE FontFace SET gwf = 'lato' WHERE id = 4", true},
    };
    for (const char* layout : {"layouts/94/FontFace.sql", "layouts/97/FontFace.sql"})
    {
        SCOPED_TRACE(layout);
        SFixtureDb db({layout});
        const std::string insert = FaceInsert("", "");
        // The first pair of parentheses holds the names and the last pair the values. This works
        // as long as no value in the base row contains a parenthesis itself, as a function call
        // would.
        const std::string names = insert.substr(insert.find('(') + 1, insert.find(')') - insert.find('(') - 1);
        // The length leaves out both parentheses: for "(a, b)" they stand at 0 and 5, and 5 - 0 -
        // 1 = 4 characters remain.
        const std::string values = insert.substr(insert.rfind('(') + 1, insert.rfind(')') - insert.rfind('(') - 1);
        for (const SStep& step : steps)
        {
            std::string sql = step.sql;
            // The UPDATE steps have no placeholder and run as they stand.
            if (sql.find('%') != std::string::npos)
            {
                // gwf goes last among the names because the step carries its value after the
                // second placeholder. Once this one is replaced, the first % left is the one in
                // the value list, so the order of the two replacements must stay, and no column
                // name may contain a %.
                sql.replace(sql.find('%'), 1, names + ", gwf");
                sql.replace(sql.find('%'), 1, values);
            }
            SCOPED_TRACE(sql);
            EXPECT_EQ(step.bAccepted, db.Run(sql)) << db.error;
        }
        // The refused UPDATE changed nothing and the last step gave row 4 a value, so one of the
        // two NULL rows is left. A count of 2 would mean that the last step matched no row, which
        // SQLite also accepts without an error.
        EXPECT_EQ("1", db.One("SELECT COUNT(*) FROM FontFace WHERE gwf IS NULL"));
    }
    // Before 94 the column is not there.
    SFixtureDb db93({"layouts/93/FontFace.sql"});
    // The same row without gwf is accepted by 93 in the test of the defaults, so the unknown
    // column is what is refused here.
    EXPECT_FALSE(db93.Run(FaceInsert("gwf", "'roboto'")));
}

namespace
{
// The activation table of a version beside the sets of 80 and the set
// membership of 71: face 1 is in sets 1 and 2, face 2 in none.
struct SCounterDb : SFixtureDb
{
    // The rows below have to be there before a case inserts an activation, because the triggers
    // can only count in sets that they find through the membership rows.
    explicit SCounterDb(const char* activation)
        : SFixtureDb({activation, "layouts/80/FontSet.sql", "layouts/71/FontFaceSet.sql"})
    {
        // The new table numbers these sets 1 and 2, the ids that the membership rows refer to.
        Run("INSERT INTO FontSet (workgroup_id, name, lineage, type) VALUES (1, "
            "'A', '/', 0), (1, 'B', '/', 0)");
        // With two memberships for one face, a trigger that updates just one set is noticed.
        Run("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1), (1, "
            "2)");
    }
    // Gives "temporary/permanent" for both sets, separated by a blank, such as "1/0 1/0" after one
    // temporary activation of face 1.
    std::string Counters()
    {
        // The inner select does the sorting, as group_concat joins the rows in whatever order they
        // reach it.
        return One(
            "SELECT group_concat(tempActiveFontCount || '/' || "
            "permActiveFontCount, ' ') FROM (SELECT * FROM FontSet ORDER "
            "BY id)");
    }
};

// Left open after face 1 and user 1: the status, the activation id and the closing parenthesis are
// appended where it is used. Insert("'3', 7") thus ends in VALUES (1, 1, '3', 7).
const char* const kInsert1 =
    "INSERT INTO FontActivation (face_id, user_id, "
    "status, activationID) VALUES (1, 1, ";
std::string Insert(const char* values)
{
    return std::string(kInsert1) + values + ")";
}
// The numbers are the change made by the step alone, not the totals after it, since inserting the
// start row may already have counted.
struct SCounterCase
{
    const char* start;  // "status, activationID" of face 1's row, or none
    const char* step;
    int temp;  // the move of both sets' counters the step makes
    int perm;
};

// Runs every case in its own database: insert the start row, read the counters, run the step, then
// compare with the first reading plus the expected move. The function returns void because ASSERT
// leaves with a plain return; a failed one skips the remaining cases of this call.
void RunCounterCases(const char* layout, const std::vector<SCounterCase>& cases)
{
    for (const SCounterCase& c : cases)
    {
        SCOPED_TRACE(std::string(layout) + " from (" + (c.start ? c.start : "") + "): " + c.step);
        SCounterDb db(layout);
        if (c.start)
        {
            ASSERT_TRUE(db.Run(std::string(kInsert1) + c.start + ")")) << db.error;
        }
        // Has to be read between the start row and the step. At 91 the start "'3', 5" gives "1/0
        // 1/0"; the update to status '4' moves that by -1 and 1, so "0/1 0/1" is expected.
        const std::string before = db.Counters();
        // Parsing the first set is enough, as both sets hold the same face and begin with equal
        // counters.
        const int temp0 = std::stoi(before.substr(0, before.find('/')));
        // The text after the first slash still holds the second set, as in "0 1/0"; stoi stops at
        // the blank and gives 0.
        const int perm0 = std::stoi(before.substr(before.find('/') + 1));
        // The UPDATE and DELETE steps have no WHERE clause, which is fine as the start row is the
        // one row in the table.
        ASSERT_TRUE(db.Run(c.step)) << db.error;
        // A counter can go below zero. A row inserted as "'4', 0" is not counted, but its delete
        // lowers the permanent counter, so "0/-1 0/-1" is expected.
        const std::string one = std::to_string(temp0 + c.temp) + "/" + std::to_string(perm0 + c.perm);
        // Writing the same pair twice demands that both sets moved by the same amount.
        EXPECT_EQ(one + " " + one, db.Counters());
    }
}

}  // namespace

// At 91 statuses 1, 2 and 3 move the temporary counter and 4 and 5 the permanent one, while 0, 7,
// 8 and -1 count nothing when inserted, even with an id. Status 6 has rules of its own.
TEST(GHistoricTableDefs91To97, ActivationTriggersOf91CountAsWritten)
{
    // The cases keep pointers into these strings through c_str, so the strings must live until
    // RunCounterCases returns. The names give status and id: i3a7 inserts status '3' with id 7,
    // and im1 status '-1' with id 5.
    const std::string i3a0 = Insert("'3', 0"), i3a7 = Insert("'3', 7"), i1a7 = Insert("'1', 7"),
                      i6a0 = Insert("'6', 0"), i4a5 = Insert("'4', 5"), i5a5 = Insert("'5', 5"),
                      i4a0 = Insert("'4', 0"), i8a5 = Insert("'8', 5"), i7a5 = Insert("'7', 5"),
                      im1 = Insert("'-1', 5"), i0a5 = Insert("'0', 5");
    // Some updates change status and id together and must still move a counter once. Going from
    // "'4', 12" to status '8' with id 0, the row leaves the permanent mode and loses its id, yet
    // the result is -1 and not -2. Triggers whose conditions overlap would fail these cases.
    RunCounterCases("layouts/91/FontActivation.sql",
                    {
                        // Inserts count a temporary or permanent row only with an id.
                        {nullptr, i3a0.c_str(), 0, 0},
                        {nullptr, i3a7.c_str(), 1, 0},
                        {nullptr, i1a7.c_str(), 1, 0},
                        {nullptr, i4a5.c_str(), 0, 1},
                        {nullptr, i5a5.c_str(), 0, 1},
                        {nullptr, i4a0.c_str(), 0, 0},
                        // The system mode counts whatever its id.
                        {nullptr, i6a0.c_str(), 0, 1},
                        {nullptr, i0a5.c_str(), 0, 0},
                        {nullptr, i7a5.c_str(), 0, 0},
                        {nullptr, i8a5.c_str(), 0, 0},
                        {nullptr, im1.c_str(), 0, 0},
                        // A face in no set moves nothing.
                        {nullptr,
                         "INSERT INTO FontActivation (face_id, user_id, status, "
                         "activationID) VALUES (2, 1, '3', 7)",
                         0, 0},
                        // Temporary to permanent and back move one count in one update.
                        {"'3', 5", "UPDATE FontActivation SET status = '4'", -1, 1},
                        {"'4', 5", "UPDATE FontActivation SET status = '3'", 1, -1},
                        // A permanent row losing and regaining its id.
                        {"'4', 12", "UPDATE FontActivation SET activationID = 0", 0, -1},
                        {"'4', 0", "UPDATE FontActivation SET activationID = 12", 0, 1},
                        {"'4', 12", "UPDATE FontActivation SET status = '8', activationID = 0", 0, -1},
                        {"'8', 0", "UPDATE FontActivation SET status = '4', activationID = 5", 0, 1},
                        // An inactive-permanent row losing its id: not counted at 91.
                        {"'8', 5", "UPDATE FontActivation SET activationID = 0", 0, 0},
                        {"'4', 5", "UPDATE FontActivation SET status = '8'", 0, -1},
                        {"'5', 5", "UPDATE FontActivation SET status = '0'", 0, -1},
                        {"'3', 5", "UPDATE FontActivation SET status = '0'", -1, 0},
                        {"'0', 5", "UPDATE FontActivation SET status = '3'", 1, 0},
                        {"'8', 5", "UPDATE FontActivation SET status = '2'", 1, 0},
                        {"'8', 5", "UPDATE FontActivation SET status = '4'", 0, 1},
                        // No update looks at the system mode, into it or out of it.
                        {"'6', 0", "UPDATE FontActivation SET status = '4'", 0, 0},
                        {"'6', 3", "UPDATE FontActivation SET status = '0'", 0, 0},
                        {"'6', 3", "UPDATE FontActivation SET status = '3'", 0, 0},
                        {"'4', 3", "UPDATE FontActivation SET status = '6'", 0, 0},
                        {"'3', 3", "UPDATE FontActivation SET status = '6'", 0, 0},
                        // Deletes do not look at the id: a row that never counted still
                        // lowers its counter.
                        {"'6', 0", "DELETE FROM FontActivation", 0, -1},
                        {"'1', 0", "DELETE FROM FontActivation", -1, 0},
                        {"'3', 7", "DELETE FROM FontActivation", -1, 0},
                        {"'4', 0", "DELETE FROM FontActivation", 0, -1},
                        {"'0', 7", "DELETE FROM FontActivation", 0, 0},
                    });
}

// At 93 statuses 9 and 10 count as temporary and 11 as permanent. Insert, update and delete
// triggers all need to know them: if one did not, a row would be counted when it arrives and not
// when it leaves, or the other way round.
TEST(GHistoricTableDefs91To97, ActivationTriggersOf93CountTheDesignModes)
{
    // As at 91, these strings must outlive the cases. A name without an id part means id 5, except
    // for i6, which has id 0.
    const std::string i10 = Insert("'10', 5"), i9 = Insert("'9', 5"), i11 = Insert("'11', 5"),
                      i11a0 = Insert("'11', 0"), i6 = Insert("'6', 0"), i3a0 = Insert("'3', 0");
    // The start "'8', 5" losing its id gives -1 here and 0 at 91, so the triggers of the two
    // versions are not interchangeable. Status 6 is still passed over by updates: going from '11'
    // to '6' leaves the permanent count where it was, although the row is no longer in mode 11.
    RunCounterCases("layouts/93/FontActivation.sql",
                    {
                        {nullptr, i10.c_str(), 1, 0},
                        {nullptr, i9.c_str(), 1, 0},
                        {nullptr, i11.c_str(), 0, 1},
                        {nullptr, i11a0.c_str(), 0, 0},
                        {nullptr, i6.c_str(), 0, 1},
                        {nullptr, i3a0.c_str(), 0, 0},
                        {"'10', 5", "UPDATE FontActivation SET status = '11'", -1, 1},
                        {"'11', 5", "UPDATE FontActivation SET status = '9'", 1, -1},
                        // Losing the id leaves the count, for inactive-permanent rows too.
                        {"'8', 5", "UPDATE FontActivation SET activationID = 0", 0, -1},
                        {"'11', 5", "UPDATE FontActivation SET activationID = 0", 0, -1},
                        {"'11', 5", "UPDATE FontActivation SET status = '4', activationID = 0", 0, -1},
                        {"'11', 0", "UPDATE FontActivation SET activationID = 5", 0, 1},
                        {"'8', 0", "UPDATE FontActivation SET status = '11', activationID = 5", 0, 1},
                        {"'11', 5", "UPDATE FontActivation SET status = '8'", 0, -1},
                        {"'10', 5", "UPDATE FontActivation SET status = '0'", -1, 0},
                        {"'8', 5", "UPDATE FontActivation SET status = '9'", 1, 0},
                        {"'0', 5", "UPDATE FontActivation SET status = '11'", 0, 1},
                        {"'6', 0", "UPDATE FontActivation SET status = '11'", 0, 0},
                        {"'11', 5", "UPDATE FontActivation SET status = '6'", 0, 0},
                        {"'11', 0", "DELETE FROM FontActivation", 0, -1},
                        {"'10', 0", "DELETE FROM FontActivation", -1, 0},
                        {"'6', 0", "DELETE FROM FontActivation", 0, -1},
                    });
}

TEST(GHistoricTableDefs91To97, ActivationAndAssetTablesRecordNothing)
{
    struct SCase
    {
        const char* name;
        // Held through the base class, so that one loop can question definitions of different
        // types; the array owns them until the test ends.
        std::unique_ptr<GSqliteTableDef> def;
    };
    // A plain array builds its elements in place. A vector filled from a braced list would have to
    // copy the unique_ptr members, which does not compile.
    SCase cases[] = {
        {"asset files 91", std::make_unique<GAssetFileTableDef_91>()},
        {"activation 91", std::make_unique<GFontActivationTableDef_91>()},
        {"activation 93", std::make_unique<GFontActivationTableDef_93>()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.def->GetInsertRecordingTriggerColumns().empty());
        EXPECT_TRUE(c.def->GetUpdateRecordingTriggerColumns().empty());
        EXPECT_TRUE(c.def->GetDeleteRecordingTriggerColumns().empty());
    }
    // The smart sets of 93 name their library under "secondary".
    GFontSmartSetTableDef_93 smart;
    // Insert and update name columns of the new row, and delete those of the old one, the row that
    // a delete trigger in SQLite can see.
    const std::set<std::string> recorded{"new.id", "new.workgroup_id"};
    EXPECT_EQ(recorded, smart.GetInsertRecordingTriggerColumns());
    EXPECT_EQ(recorded, smart.GetUpdateRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"old.id", "old.workgroup_id"}), smart.GetDeleteRecordingTriggerColumns());
    // The prefix is lost on purpose of the mapping: the library id comes out as "secondary" from
    // the new row and from the old one, so a delete uses the same key as an insert.
    EXPECT_EQ("secondary", smart.ConvertRecordingTriggerColumnName("new.workgroup_id"));
    EXPECT_EQ("secondary", smart.ConvertRecordingTriggerColumnName("old.workgroup_id"));
    // The smart lists of 97 record their row alone.
    GFontSmartListTableDef_97 list;
    EXPECT_EQ((std::set<std::string>{"new.id"}), list.GetInsertRecordingTriggerColumns());
}

namespace
{
// The keys of the change tree of an update in which only the recorded
// columns whose name holds `changed` differ.
template <class T>
std::vector<std::string> KeysOfUpdate(const char* changed)
{
    // The change is put together by hand and given straight to the definition, so no database or
    // trigger takes part.
    T face;
    SqliteChange change;
    change.type = kDatabaseChangeType_Update;
    change.tableName = face.GetName();
    // The values carry no column names, so one is pushed for every recorded column in the order in
    // which the definition lists them. Leaving one out would shift all the values after it.
    for (const std::string& column : face.GetUpdateRecordingTriggerColumns())
    {
        // A substring match, so "font_price" picks both old.font_price and new.font_price. The dot
        // in ".da" ties the match to the start of the column's name.
        const bool bChanged = column.find(changed) != std::string::npos;
        const bool bOld = column.rfind("old.", 0) == 0;
        // A changed column gets 1 on its old side and 7 on its new side. Every other value is 7,
        // so those columns look the same before and after the update.
        change.values.push_back(boost::shared_ptr<GValue>(new GValue(bChanged && bOld ? 1 : 7)));
    }
    boost::shared_ptr<GKVTree> out;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(0u, face.TransformSqliteChange(change, out));
    std::vector<std::string> keys;
    // The tree can be left null, and the caller then gets an empty list, so an expected kNone does
    // not tell a missing tree from one without keys.
    if (out)
        out->GetKeys(keys);
    return keys;
}
}  // namespace

TEST(GHistoricTableDefs91To97, FaceChangesRecordUnderTheKeysOfTheirVersion)
{
    typedef std::vector<std::string> Keys;
    const Keys kNone;
    struct SCase
    {
        const char* name;
        Keys keys;
        Keys expected;
    };
    // A change to a column that the version does not record gives no keys at all, not even the
    // general ones such as "primary": this holds for font_price at 91 and display_name at 94. The
    // last case matches no column, so old and new are equal throughout.
    const SCase cases[] = {
        {"91 price", KeysOfUpdate<GFontFaceTableDef_91>("font_price"), kNone},
        {"93 price",
         KeysOfUpdate<GFontFaceTableDef_93>("font_price"),
         {"FontFace__font_price", "keys_changed", "name", "primary", "secondary", "type"}},
        {"93 da",
         KeysOfUpdate<GFontFaceTableDef_93>(".da"),
         {"FontFace__da", "keys_changed", "name", "primary", "secondary", "type"}},
        {"94 display name", KeysOfUpdate<GFontFaceTableDef_94>("display_name"), kNone},
        {"97 display name",
         KeysOfUpdate<GFontFaceTableDef_97>("display_name"),
         {"FontFace__display_name", "keys_changed", "name", "primary", "secondary", "type"}},
        {"97 favourite",
         KeysOfUpdate<GFontFaceTableDef_97>("isFavorite"),
         {"FontFace__isFavorite", "keys_changed", "name", "primary", "secondary", "type"}},
        {"91 local",
         KeysOfUpdate<GFontFaceTableDef_91>("fontIsLocal"),
         {"FontFace__fontIsLocal", "keys_changed", "name", "primary", "secondary", "type"}},
        {"97 nothing", KeysOfUpdate<GFontFaceTableDef_97>("no such column"), kNone},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Vectors compare in order, so the expected keys are written sorted, with the capital F
        // before the small letters.
        EXPECT_EQ(c.expected, c.keys);
    }

    struct SKey
    {
        // A reference to the base class lets definitions of several versions share the list; the
        // objects f91 to f97 must outlive it.
        const GSqliteTableDef& def;
        const char* column;
        const char* key;
    };
    const GFontFaceTableDef_91 f91;
    const GFontFaceTableDef_93 f93;
    const GFontFaceTableDef_94 f94;
    const GFontFaceTableDef_97 f97;
    // A foreign key is named after the table it points to: old.assigned_foundry_id becomes
    // old_FontFoundry__id. Old values carry old_ in front, with one exception in this list:
    // old.assigned_family_group_id gives FamilyGroup__id without it.
    const SKey keys[] = {
        {f91, "old.assigned_classification_id", "old_FontClassification__id"},
        {f93, "old.assigned_classification_id", "old_FontClassification__id"},
        {f93, "old.assigned_family_group_id", "FamilyGroup__id"},
        {f93, "old.font_price", "old_FontFace__font_price"},
        {f94, "new.da", "FontFace__da"},
        {f94, "old.assigned_foundry_id", "old_FontFoundry__id"},
        {f97, "old.isFavorite", "old_FontFace__isFavorite"},
        {f97, "new.display_name", "FontFace__display_name"},
    };
    for (const SKey& k : keys)
    {
        SCOPED_TRACE(k.column);
        EXPECT_EQ(k.key, k.def.ConvertRecordingTriggerColumnName(k.column));
    }
    // A column compared across an update takes two names, its old and its new one. The step from 9
    // to 13 fits font_price and da, 94 stays at 13, and the step to 17 fits display_name and
    // isFavorite.
    EXPECT_EQ(9u, f91.GetUpdateRecordingTriggerColumns().size());
    EXPECT_EQ(13u, f93.GetUpdateRecordingTriggerColumns().size());
    EXPECT_EQ(13u, f94.GetUpdateRecordingTriggerColumns().size());
    EXPECT_EQ(17u, f97.GetUpdateRecordingTriggerColumns().size());
}

// Words are found whatever their case, as "BASIC", "gOOgLE" and "MAC" show. Among the usage levels
// notset is 0, Personal 1 and Basic 2, and the location kLocationType_Cloud has the word "Web".
TEST(GHistoricTableDefs91To97, WordsOfTheLibraryLevelsAndFaceLocations)
{
    EXPECT_EQ(4, GFontWorkgroupTableDef_91::StringToWebFontPricingLevelEnum("premium"));
    EXPECT_EQ(2, GFontWorkgroupTableDef_91::StringToQuillchestUsageLevelEnum("BASIC"));
    EXPECT_EQ(1, GFontWorkgroupTableDef_93::StringToQuillchestUsageLevelEnum("Personal"));
    EXPECT_EQ(0, GFontWorkgroupTableDef_93::StringToQuillchestUsageLevelEnum("notset"));
    EXPECT_EQ(5, GFontWorkgroupTableDef_93::StringToWebFontPricingLevelEnum("Elite"));
    EXPECT_EQ("Web", GFontFaceTableDef_91::FontLocationTypeEnumToString(kLocationType_Cloud));
    EXPECT_EQ("Google", GFontFaceTableDef_93::FontLocationTypeEnumToString(kLocationType_Google));
    EXPECT_EQ("Web", GFontFaceTableDef_97::FontLocationTypeEnumToString(kLocationType_Cloud));
    EXPECT_EQ(kLocationType_Google, GFontFaceTableDef_94::StringToFontLocationTypeEnum("gOOgLE"));
    EXPECT_EQ(kPlatform_Mac, GFontFaceTableDef_91::StringToPlatformTypeEnum("MAC"));

    // Outside the tables: the fallback, logged, never a stop.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Error);
    // The definitions of 93 and 94 know Google, but 91 has its own table without it, so both the
    // value and the word miss there.
    EXPECT_EQ("Invalid", GFontFaceTableDef_91::FontLocationTypeEnumToString(kLocationType_Google));
    EXPECT_EQ(kLocationType_Invalid, GFontFaceTableDef_91::StringToFontLocationTypeEnum("Google"));
    // The caller gets a plain 0 for an unknown word and no error. The log message that contains
    // the word is the sign of the miss, and exactly one is expected.
    EXPECT_EQ(0, GFontWorkgroupTableDef_91::StringToWebFontPricingLevelEnum("Priceless"));
    EXPECT_EQ(1u, capture.CountContaining("Priceless"));
}

namespace
{
// The getters return references, which lets the tests compare addresses as well as texts.
typedef const std::string& (*IdGetter)();
struct SIdRow
{
    // The getter's name as the .def file spells it, used to match the rows of different versions.
    std::string getter;
    IdGetter get;
};

const std::vector<SIdRow>& Ids93()
{
    // Both kinds of .def lines become the same row, the getter's name as text and its address;
    // table, column and text are dropped. The macros must exist before the include and be
    // undefined after it, so that the next list can define them for its own class. The list is
    // built on the first call and then reused.
    static const std::vector<SIdRow> sRows{
#define HISTORIC_COLUMN_ID(getter, table, column) {#getter, &GOrchidraColumnID_93::getter},
#define HISTORIC_COLUMN_NAME(getter, text) {#getter, &GOrchidraColumnID_93::getter},
#include "93/GOrchidraColumnID_93.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
    };
    return sRows;
}

const std::vector<SIdRow>& Ids94()
{
    // The class in the macros must go with the .def file. As 93 and 94 have the same getter names,
    // the wrong class would still compile here, and the address check in
    // IdentifiersOf97AreThoseOf93AndTheFavourite would fail.
    static const std::vector<SIdRow> sRows{
#define HISTORIC_COLUMN_ID(getter, table, column) {#getter, &GOrchidraColumnID_94::getter},
#define HISTORIC_COLUMN_NAME(getter, text) {#getter, &GOrchidraColumnID_94::getter},
#include "94/GOrchidraColumnID_94.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
    };
    return sRows;
}

const std::vector<SIdRow>& Ids97()
{
    // Built in the same way for 97, whose list is one getter longer.
    static const std::vector<SIdRow> sRows{
#define HISTORIC_COLUMN_ID(getter, table, column) {#getter, &GOrchidraColumnID_97::getter},
#define HISTORIC_COLUMN_NAME(getter, text) {#getter, &GOrchidraColumnID_97::getter},
#include "97/GOrchidraColumnID_97.def"
#undef HISTORIC_COLUMN_ID
#undef HISTORIC_COLUMN_NAME
    };
    return sRows;
}

std::map<std::string, IdGetter> ByName(const std::vector<SIdRow>& rows)
{
    std::map<std::string, IdGetter> byName;
    // emplace keeps the first entry and reports false for a name seen before, so a getter listed
    // twice is shown by name and does not merely lower a count.
    for (const SIdRow& row : rows)
        EXPECT_TRUE(byName.emplace(row.getter, row.get).second) << row.getter;
    return byName;
}
}  // namespace

TEST(GHistoricTableDefs91To97, IdentifiersOf97AreThoseOf93AndTheFavourite)
{
    const std::map<std::string, IdGetter> ids93 = ByName(Ids93());
    const std::map<std::string, IdGetter> ids94 = ByName(Ids94());
    const std::map<std::string, IdGetter> ids97 = ByName(Ids97());
    // The sizes complete the loop below. The loop shows that 94 and 97 have every name of 93; with
    // 171 names in both, 94 can have no other, and 97 has 172 - 171 = 1 more. Adding a line to one
    // of the .def files changes these numbers.
    EXPECT_EQ(171u, ids93.size());
    EXPECT_EQ(171u, ids94.size());
    EXPECT_EQ(172u, ids97.size());
    for (const auto& [name, get93] : ids93)
    {
        SCOPED_TRACE(name);
        for (const auto* later : {&ids94, &ids97})
        {
            const auto it = later->find(name);
            // Stops the test before the lines below use the iterator, as end() must not be
            // dereferenced.
            ASSERT_NE(later->end(), it);
            // Equal texts, kept apart.
            EXPECT_EQ(get93(), it->second());
            // Compares addresses, so a later version that merely passed on the string of 93 would
            // fail.
            EXPECT_NE(&get93(), &it->second());
        }
    }
    // The one getter 97 adds.
    for (const auto& [name, get97] : ids97)
        if (!ids93.count(name))
        {
            // Given the sizes and names checked above, this is reached once. The loop alone would
            // pass without comparing anything if 97 had no additional name, so it depends on the
            // check for 172.
            EXPECT_EQ("GetFontIsFavoriteColumnName", name);
            EXPECT_EQ("FontFace__isFavorite", get97());
        }
}

TEST(GHistoricTableDefs91To97, IdentifierTexts)
{
    struct SCase
    {
        IdGetter get;
        const char* text;
    };
    // A double underscore joins a table and a column; the texts without one are aliases or bare
    // names. The getter's name does not settle the text: GetDateAddedColumnName leads to
    // FontFaceWorkgroup, GetCanModKeywordListColumnName to canModKeywordsList, and the state and
    // mode getters of 93 share FontActivation__status.
    const SCase cases[] = {
        {&GOrchidraColumnID_93::GetActivationStateColumnName, "FontActivation__status"},
        {&GOrchidraColumnID_93::GetActivationModeColumnName, "FontActivation__status"},
        {&GOrchidraColumnID_94::GetActivationModeColumnName, "FontActivation__status"},
        {&GOrchidraColumnID_93::GetFamilyGroupActivationStateVirtualColumnName, "activationState"},
        {&GOrchidraColumnID_94::GetFamilyGroupActivationStateColumnName, "FamilyGroup__activationState"},
        {&GOrchidraColumnID_93::GetLocalPathSubbingVaultColumnName, "AssetFile__local_pathSubbingVault"},
        {&GOrchidraColumnID_94::GetIsLicensedColumnName, "FontFaceLicense__FontFace_id"},
        {&GOrchidraColumnID_93::GetDateAddedColumnName, "FontFaceWorkgroup__date_added"},
        {&GOrchidraColumnID_93::GetFontAddedByColumnName, "FontFaceWorkgroup__addedBy"},
        {&GOrchidraColumnID_97::GetFamilyGroupNameColumnName, "FamilyGroup__assigned_name"},
        {&GOrchidraColumnID_93::GetSetImmediateChildSetCountColumnName, "FontSet__immediateChildSetCount"},
        {&GOrchidraColumnID_93::GetCanModKeywordListColumnName, "FontWorkgroupUserPermissions__canModKeywordsList"},
        {&GOrchidraColumnID_94::GetCanModifyAnySharedSetsColumnName,
         "FontWorkgroupUserPermissions__canModifyAnySharedSet"},
        {&GOrchidraColumnID_97::GetCanViewAllFontsWorkgroupColumnName, "User__canViewAllServerFontsWorkgroup"},
        {&GOrchidraColumnID_94::GetScannedFoundryColumnName, "FontFace__scanned_foundry_id"},
        {&GOrchidraColumnID_94::GetFontDesignEnabledColumnName, "FontFace__da"},
        {&GOrchidraColumnID_97::GetFontIsFavoriteColumnName, "FontFace__isFavorite"},
        {&GOrchidraColumnID_97::GetAttributeIDColumnAlias, "attrState_attributeID"},
        {&GOrchidraColumnID_93::GetChildSetCountColumnAlias, "childSetCountAlias"},
        {&GOrchidraColumnID_97::GetSmartListIDColumnName, "FontSmartList__id"},
        {&GOrchidraColumnID_93::GetSmartListNameColumnName, "FontSmartList__name"},
        {&GOrchidraColumnID_94::GetUserIdNameColumnName, "User__userId"},
        {&GOrchidraColumnID_93::GetReplicationIntervalColumnName, "User__serverReplicationInterval"},
        {&GOrchidraColumnID_93::GetSmartSetWorkgroupIdColumnName, "FontSmartSet__workgroup_id"},
        {&GOrchidraColumnID_94::GetWorkgroupSubsettingColumnName, "FontWorkgroup__subsetting"},
        {&GOrchidraColumnID_93::GetLicenseMaintenanceDueDateColumnName, "FontLicense__maintenanceDueDate"},
        {&GOrchidraColumnID_97::GetBlacklistScopeColumnName, "FontFace__blacklist_scope"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, c.get());
        // Made once: a second call hands out the same object.
        EXPECT_EQ(&c.get(), &c.get());
    }
}

TEST(GHistoricTableDefs91To97, GettersGiveOneObjectAlsoToThreadsStartingAtOnce)
{
    // The list mixes kinds of getters. Those of the table definitions give a bare column name such
    // as "status", a full identifier such as "AssetFile__mime_type" or a level word such as
    // "Basic"; those of the identifier classes give table and column together.
    const HistoricLayouts::TGetterCases getters{
        {&GAssetFileTableDef_91::GetMimeTypeColumnID, "AssetFile__mime_type"},
        {&GFontActivationTableDef_91::GetStatusColumnName, "status"},
        {&GFontWorkgroupTableDef_91::GetBasicUsageLevelString, "Basic"},
        {&GFontSmartSetTableDef_93::GetWorkgroupIDFKColumnName, "workgroup_id"},
        {&GFontFaceTableDef_94::GetGoogleWebFontIdentifierColumnName, "gwf"},
        {&GFontFaceTableDef_97::GetIsFavoriteColumnName, "isFavorite"},
        {&GOrchidraColumnID_93::GetFontPriceColumnName, "FontFace__font_price"},
        {&GOrchidraColumnID_97::GetFamilyGroupActivationStateColumnName, "FamilyGroup__activationState"},
    };
    // A caller may hold on to the returned reference, so a getter has to hand out one lasting
    // object whichever thread asks first. A static local variable gives this, as C++ runs its
    // initialisation once even when several threads arrive together.
    HistoricLayouts::ExpectOneObjectPerGetter(getters);
}
