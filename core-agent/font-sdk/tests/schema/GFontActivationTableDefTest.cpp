/*
 * Checks that the counters stored in FontSet and FontWorkgroup follow every change to activation
 * rows, set links and library links. The tests change those tables by plain SQL and let the
 * triggers do the counting. They then compare the stored numbers with literal expectations through
 * Counters, or with a fresh recount through ExpectTrueCounts. The recount queries select the ids
 * of rows whose counter is off, so an empty result means success. Fixed tables of transitions pin
 * single cases, and a long random run covers their combinations.
 */
#include "GFontActivationTableDef.h"

#include <random>

#include "GSqliteDatabase.h"
#include "OrchidraSchemaTestSupport.h"

namespace
{
// These are also the upper bounds of the random ids. Six faces and four sets allow just 24
// different links, so the random run often meets rows that exist already.
const int kFaces = 6;
const int kSets = 4;
const int kLibraries = 2;

// The true counts, written independently of the triggers: a row is
// permanently active with a permanent status and a non-zero id, or with the
// system status; temporarily active with a temporary status and a non-zero id.
const char* const kMismatchedSets =
    "SELECT s.id FROM FontSet s WHERE "
    " s.fontCount != (SELECT COUNT(*) FROM FontFaceSet l WHERE l.FontSet_id = s.id) "
    " OR s.permActiveFontCount != (SELECT COUNT(*) FROM FontFaceSet l JOIN FontActivation a "
    "   ON a.face_id = l.FontFace_id WHERE l.FontSet_id = s.id AND "
    "   ((a.status IN ('4','5','11') AND a.activationID != 0) OR a.status = '6')) "
    " OR s.tempActiveFontCount != (SELECT COUNT(*) FROM FontFaceSet l JOIN FontActivation a "
    "   ON a.face_id = l.FontFace_id WHERE l.FontSet_id = s.id AND "
    "   a.status IN ('1','2','3','9','10') AND a.activationID != 0);";
// Libraries are checked for their total only; activation does not enter into it.
const char* const kMismatchedLibraries =
    "SELECT w.id FROM FontWorkgroup w WHERE w.fontCount != "
    "(SELECT COUNT(*) FROM FontFaceWorkgroup l WHERE l.FontWorkgroup_id = w.id);";
}  // namespace

class GFontActivationCountersTest : public OrchidraDatabaseTest
{
protected:
    // The order matters: the sets name library 1 as their workgroup_id, so the libraries are
    // inserted before them.
    void SetUp() override
    {
        OrchidraDatabaseTest::SetUp();
        // One thread on one connection: the time of these tests went to the
        // disk's flush of each of their many commits, which a loaded machine
        // stretched past the test's limit. The triggers run the same unflushed.
        Exec("PRAGMA synchronous = OFF;");
        AddFaceParents();
        for (int f = 1; f <= kFaces; ++f)
            AddFace(f);
        for (int w = 1; w <= kLibraries; ++w)
            Exec("INSERT INTO FontWorkgroup (id, name, type) VALUES (" + std::to_string(w) +
                 ", 'Library', '1');");
        for (int s = 1; s <= kSets; ++s)
            Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (" +
                 std::to_string(s) + ", 1, 'Set', '/', 0);");
    }

    // Reads the stored counters, not a recount, as "total/permanent/temporary". A set that does
    // not exist gives "{none}", so the comparison fails with a readable text instead of indexing
    // an empty result.
    std::string Counters(int set)
    {
        const TestRows rows = QueryRows(
            Db(), "SELECT fontCount, permActiveFontCount, tempActiveFontCount FROM FontSet "
                  "WHERE id = " + std::to_string(set) + ";");
        return rows.empty() ? "{none}" : rows[0][0] + "/" + rows[0][1] + "/" + rows[0][2];
    }

    void ExpectTrueCounts(const std::string& context)
    {
        EXPECT_TRUE(QueryRows(Db(), kMismatchedSets).empty()) << context;
        EXPECT_TRUE(QueryRows(Db(), kMismatchedLibraries).empty()) << context;
    }
};

// Single transitions, including those the counters used to miss or count
// twice.
TEST_F(GFontActivationCountersTest, EachTransitionMovesExactlyTheCountsItChanges)
{
    // Both `from` and `to` are SQL fragments with the status already quoted: `from` goes whole
    // into a VALUES list, `to` is cut at its comma for the SET clause.
    struct Case
    {
        const char* from;  // status, activation id
        const char* to;
        const char* afterInsert;  // fontCount/perm/temp of set 1
        const char* afterUpdate;
    } const kCases[] = {
        {"'3', 0", "'3', 0", "1/0/0", "1/0/0"},
        {"'3', 7", "'4', 7", "1/0/1", "1/1/0"},
        {"'3', 0", "'4', 0", "1/0/0", "1/0/0"},  // never counted: nothing to move
        {"'4', 7", "'4', 0", "1/1/0", "1/0/0"},
        {"'4', 0", "'4', 7", "1/0/0", "1/1/0"},
        {"'4', 7", "'0', 7", "1/1/0", "1/0/0"},
        {"'4', 7", "'0', 0", "1/1/0", "1/0/0"},  // once missed: stayed counted
        {"'3', 7", "'0', 7", "1/0/1", "1/0/0"},
        {"'3', 7", "'8', 7", "1/0/1", "1/0/0"},  // once missed
        {"'6', 0", "'0', 0", "1/1/0", "1/0/0"},  // once missed
        {"'8', 7", "'8', 0", "1/0/0", "1/0/0"},  // once decremented what was never counted
        {"'8', 0", "'11', 5", "1/0/0", "1/1/0"},
        {"'10', 3", "'11', 3", "1/0/1", "1/1/0"},
        {"'3', 7", "'3', 9", "1/0/1", "1/0/1"},
        {"'5', 1", "'2', 1", "1/1/0", "1/0/1"},
        {"'7', 1", "'-1', 1", "1/0/0", "1/0/0"},
    };
    // This one link stays for the whole loop, which is why the total is 1 in each expected string
    // and just the two active counts move.
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);");
    for (const Case& c : kCases)
    {
        const std::string context = std::string(c.from) + " -> " + c.to;
        Exec(std::string("INSERT INTO FontActivation (face_id, status, activationID) VALUES (1, ") +
             c.from + ");");
        EXPECT_EQ(c.afterInsert, Counters(1)) << context;
        const std::string to(c.to);
        // For "'4', 7" the comma is at index 3, giving "'4'" as the status and " 7" as the id.
        const size_t comma = to.find(',');
        // No WHERE is needed: each round ends by emptying the table, so it holds just the row
        // inserted above.
        Exec("UPDATE FontActivation SET status = " + to.substr(0, comma) +
             ", activationID = " + to.substr(comma + 1) + ";");
        EXPECT_EQ(c.afterUpdate, Counters(1)) << context;
        // Deleting must take back what the row counts for now, not what it counted for when
        // inserted: "'3', 7" to "'4', 7" reads 1/0/1, then 1/1/0, then 1/0/0.
        Exec("DELETE FROM FontActivation;");
        EXPECT_EQ("1/0/0", Counters(1)) << context;
        ExpectTrueCounts(context);
    }
}

TEST_F(GFontActivationCountersTest, MembershipBringsEveryActiveRowOfTheFace)
{
    // Two users' rows of one face, one permanent and one temporary (design
    // mode), and a row that counts for nothing.
    Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES "
         "(1, 1, '11', 4), (1, 2, '10', 4), (1, 3, '8', 4);");
    // The activation rows exist before the links here, so the link itself has to bring their
    // counts. Three rows of one face still add 1 to the total; status 11 adds the permanent 1,
    // status 10 the temporary 1, and status 8 nothing.
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1), (1, 2);");
    EXPECT_EQ("1/1/1", Counters(1));
    EXPECT_EQ("1/1/1", Counters(2));
    // A face with no activation row adds to the total only.
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (2, 1);");
    EXPECT_EQ("2/1/1", Counters(1));
    // Takes the face's active counts out of set 1 along with the link; face 2 remains there as the
    // total of 1, and set 2 is untouched.
    Exec("DELETE FROM FontFaceSet WHERE FontFace_id = 1 AND FontSet_id = 1;");
    EXPECT_EQ("1/0/0", Counters(1));
    EXPECT_EQ("1/1/1", Counters(2));
    // Rewriting a link in place changes nothing.
    Exec("UPDATE FontFaceSet SET uploaded = 1;");
    ExpectTrueCounts("update of uploaded");
}

TEST_F(GFontActivationCountersTest, InsertOrReplaceCountsTheRowsItReplaces)
{
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);");
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 1);");
    Exec("INSERT INTO FontActivation (id, face_id, user_id, status, activationID) "
         "VALUES (1, 1, 1, '4', 2);");
    // REPLACE removes the old row and inserts a new one, and SQLite fires delete triggers for such
    // removals only with recursive_triggers on. If the removals went uncounted, the set's total
    // would read 4 after three rounds instead of 1.
    for (int i = 0; i < 3; ++i)
    {
        Exec("INSERT OR REPLACE INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);");
        Exec("INSERT OR REPLACE INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) "
             "VALUES (1, 1);");
        // No id is given, so the conflict with the first row comes from its face and user pair.
        Exec("INSERT OR REPLACE INTO FontActivation (face_id, user_id, status, activationID) "
             "VALUES (1, 1, '4', 2);");
    }
    EXPECT_EQ("1/1/0", Counters(1));
    EXPECT_EQ(1, QueryNumber(Db(), "SELECT fontCount FROM FontWorkgroup WHERE id = 1;"));
    ExpectTrueCounts("replace");
}

TEST_F(GFontActivationCountersTest, RandomChangesKeepEveryCounterTrue)
{
    // The fixed seed repeats the same sequence on each run with one standard library;
    // uniform_int_distribution may map the same numbers differently in another.
    std::mt19937 rng(20261219);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* const kUsers[] = {"NULL", "1", "2"};
    // Zero makes most statuses count as inactive. The last value is 2 to the power 40, whose low
    // 32 bits are all zero, so code that cut the id to 32 bits would take an active row for an
    // inactive one.
    const char* const kIds[] = {"0", "1", "77", "1099511627776"};
    // On a conflict these fail, replace the old row, or skip the new one, and the counters have to
    // follow in each case.
    const char* const kInsertVerbs[] = {"INSERT", "INSERT OR REPLACE", "INSERT OR IGNORE"};
    // Covers -1 to 11; the last test of this suite shows that 12 is refused.
    auto status = [&]() { return "'" + std::to_string(pick(-1, 11)) + "'"; };

    long long maxActive = 0;
    for (int step = 0; step < 1500; ++step)
    {
        std::string sql;
        const std::string verb = kInsertVerbs[pick(0, 2)];
        // Both ends are included, so there are eleven outcomes: 0 and 1 share the activation
        // insert, giving it double weight, and 10 falls to the default branch.
        switch (pick(0, 10))
        {
        case 0:
        case 1:
            sql = verb + " INTO FontActivation (face_id, user_id, status, activationID) VALUES (" +
                  std::to_string(pick(1, kFaces)) + ", " + kUsers[pick(0, 2)] + ", " + status() +
                  ", " + kIds[pick(0, 3)] + ");";
            break;
        case 2:
            // Picks a row by its position in id order. An offset past the last row makes the
            // subquery NULL, so the update touches nothing.
            sql = "UPDATE FontActivation SET status = " + status() + ", activationID = " +
                  kIds[pick(0, 3)] + " WHERE id = (SELECT id FROM FontActivation ORDER BY id "
                  "LIMIT 1 OFFSET " + std::to_string(pick(0, 5)) + ");";
            break;
        case 3:
            // Moving a row to another face (or user, colliding with a row).
            sql = std::string(pick(0, 1) ? "UPDATE OR REPLACE" : "UPDATE") +
                  " FontActivation SET face_id = " + std::to_string(pick(1, kFaces)) +
                  ", user_id = " + kUsers[pick(0, 2)] + " WHERE id = (SELECT id FROM "
                  "FontActivation ORDER BY id LIMIT 1 OFFSET " + std::to_string(pick(0, 5)) + ");";
            break;
        case 4:
            // Removes the rows of all users for the face in one statement, so several counted rows
            // may go at once.
            sql = "DELETE FROM FontActivation WHERE face_id = " + std::to_string(pick(1, kFaces)) +
                  ";";
            break;
        case 5:
            sql = verb + " INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" +
                  std::to_string(pick(1, kFaces)) + ", " + std::to_string(pick(1, kSets)) + ");";
            break;
        case 6:
            // Half of the time the set condition is left out and the face leaves all its sets
            // together.
            sql = "DELETE FROM FontFaceSet WHERE FontFace_id = " + std::to_string(pick(1, kFaces)) +
                  (pick(0, 1) ? " AND FontSet_id = " + std::to_string(pick(1, kSets)) : "") + ";";
            break;
        case 7:
            sql = verb + " INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
                  std::to_string(pick(1, kFaces)) + ", " + std::to_string(pick(1, kLibraries)) +
                  ");";
            break;
        case 8:
            sql = "DELETE FROM FontFaceWorkgroup WHERE FontFace_id = " +
                  std::to_string(pick(1, kFaces)) + ";";
            break;
        case 9:
            // Re-pointing a set link to another face or set (or onto a link
            // that exists already).
            sql = std::string(pick(0, 1) ? "UPDATE OR REPLACE" : "UPDATE") + " FontFaceSet SET " +
                  (pick(0, 1) ? "FontFace_id = " + std::to_string(pick(1, kFaces))
                              : "FontSet_id = " + std::to_string(pick(1, kSets))) +
                  " WHERE rowid = (SELECT rowid FROM FontFaceSet ORDER BY rowid LIMIT 1 OFFSET " +
                  std::to_string(pick(0, 5)) + ");";
            break;
        default:
            // The new library may already hold the face; then the plain form can fail while OR
            // REPLACE drops the other link.
            sql = std::string(pick(0, 1) ? "UPDATE OR REPLACE" : "UPDATE") +
                  " FontFaceWorkgroup SET FontWorkgroup_id = " + std::to_string(pick(1, kLibraries)) +
                  " WHERE rowid = (SELECT rowid FROM FontFaceWorkgroup ORDER BY rowid LIMIT 1 OFFSET " +
                  std::to_string(pick(0, 5)) + ");";
            break;
        }
        // Statements that break a constraint fail as a whole; the counters
        // must stay true either way.
        Db().ExecNonQuery(sql);
        ExpectTrueCounts("step " + std::to_string(step) + ": " + sql);
        // A counter that has gone wrong tends to stay wrong, so stopping here keeps the report to
        // the statement that first broke it.
        if (::testing::Test::HasFailure())
            return;
        // Tracks the highest active count any one set reached. The final check wants more than 1,
        // since a run that never had two active rows in a set would prove little.
        maxActive = std::max(maxActive, QueryNumber(Db(), "SELECT MAX(permActiveFontCount + "
                                                          "tempActiveFontCount) FROM FontSet;"));
    }
    // The run reached the states it is meant to test.
    EXPECT_GT(maxActive, 1);
}

TEST_F(GFontActivationCountersTest, RejectsSecondRowForFaceAndUserAndUnknownStatus)
{
    Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (1, 1, '4', 1);");
    // Refused because face 1 and user 1 already have a row, even though the status differs.
    EXPECT_NE(0u, Db().ExecNonQuery("INSERT INTO FontActivation (face_id, user_id, status, "
                                    "activationID) VALUES (1, 1, '3', 1);"));
    // Refused for the status: face 2 exists and has no row yet.
    EXPECT_NE(0u, Db().ExecNonQuery("INSERT INTO FontActivation (face_id, user_id, status, "
                                    "activationID) VALUES (2, 1, '12', 1);"));
    // Refused for the face: the fixture creates faces 1 to 6 only.
    EXPECT_NE(0u, Db().ExecNonQuery("INSERT INTO FontActivation (face_id, user_id, status, "
                                    "activationID) VALUES (99, 1, '3', 1);"));
    EXPECT_EQ(1, QueryNumber(Db(), "SELECT COUNT(*) FROM FontActivation;"));
}
