/*
 * Checks the SQL text that the condition and query classes write, blank for blank, and runs part
 * of it on in-memory SQLite databases to see that it finds the intended rows. Conditions are built
 * first, joined into trees where needed, hung on a query as its root and then written either as
 * literal text or as text with separate bind values. The database tests compare both forms on the
 * same rows and use the prepare count to see when a statement is reused. Error cases also look at
 * what the caller holds afterwards, since a refused call has to leave earlier state and output
 * strings as they were.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteDatabase.h"
#include "GSqliteInSubQueryOperator.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GUuid.h"

namespace
{
typedef GSqliteSimpleOperator S;
typedef boost::shared_ptr<GSqliteQueryOperator> OpPtr;

// Builds a one-value condition. A failed Init is recorded with EXPECT because googletest's ASSERT
// macros need a function that returns void; the pointer is handed back even then, so the test goes
// on and may report further mismatches.
boost::shared_ptr<GSqliteSimpleOperator> Op(S::EOperator op, const std::string& table,
                                            const std::string& column, const std::string& value,
                                            bool quote = true, bool localTime = false)
{
    boost::shared_ptr<GSqliteSimpleOperator> p(new GSqliteSimpleOperator());
    EXPECT_EQ(0u, p->Init(op, table, column, value, quote, localTime));
    return p;
}

// Writes a condition and returns the text, so that it can stand inside a table of cases. A failing
// write is recorded and whatever the string then holds is returned.
std::string Sql(GSqliteQueryOperator& op)
{
    std::string s;
    EXPECT_EQ(0u, op.GetSqlString(s));
    return s;
}

// A condition that always fails to write itself.
class GFailingOperator : public GSqliteQueryOperator
{
public:
    // Leaves the string alone and reports an error, so a test can see whether a caller passes the
    // code on and keeps its own output unchanged.
    TUInt32 GetSqlString(std::string&) override { return CoreErrorCodes::kError; }
    bool IsCompoundOperator() const override { return false; }
};
}  // namespace

// --- Simple conditions --------------------------------------------------------

TEST(GSqliteQueryTest, SimpleConditionTexts)
{
    GSqliteSimpleOperator typeIs2, isNull, notIn, uuidIn, emptyIn, bareColumn, setIn;
    ASSERT_EQ(0u, typeIs2.Init(S::kOperator_Equals, "FontFace", "type", 2u));
    ASSERT_EQ(0u, isNull.Init(S::kOperator_IsNull, "FontFace", "dateAdded"));
    ASSERT_EQ(0u, notIn.Init(S::kOperator_NotIn, "FontFace", "id", std::vector<TUInt32>{1, 2}));
    ASSERT_EQ(0u, emptyIn.Init(S::kOperator_In, "FontFace", "id", std::vector<TUInt32>{}));
    ASSERT_EQ(0u, bareColumn.Init(S::kOperator_NotEquals, "", "id", 7u));
    // The set is given out of order on purpose: std::set iterates in ascending order, so the list
    // is written as 3, 4294967295. The larger number also shows that the values are written as
    // unsigned.
    ASSERT_EQ(0u, setIn.Init(S::kOperator_In, "FontFace", "id", std::set<TUInt32>{4294967295u, 3}));
    // The test doesn't depend on which value a default GUuid holds, because the expected text is
    // put together from the same object's GetString.
    GUuid uuid;
    ASSERT_EQ(0u, uuidIn.Init(S::kOperator_In, "FontFace", "uuid", std::vector<GUuid>{uuid}));

    // In the LIKE cases each %, _ and ^ of the searched text gets a ^ in front, and the operator
    // then adds its own bare % signs: Contains with 50%_a^b becomes %50^%^_a^^b%. An empty value
    // has nothing to escape and is written as '%%' without an ESCAPE part. Equals escapes no
    // wildcards, so 100% stays as it is, and doubles only the quotes. Turning quoting off drops
    // the quotes around the pattern but not the escaping.
    struct
    {
        std::string actual;
        std::string expected;
    } cases[] = {
        {Sql(typeIs2), " ( FontFace.type = 2 ) "},
        {Sql(*Op(S::kOperator_Equals, "FontFace", "postscriptName", "O'Brien")),
         " ( FontFace.postscriptName = 'O''Brien' ) "},
        {Sql(*Op(S::kOperator_Equals, "FontFace", "postscriptName", "100%")),
         " ( FontFace.postscriptName = '100%' ) "},
        {Sql(isNull), " ( FontFace.dateAdded IS NULL  ) "},
        {Sql(notIn), " ( FontFace.id NOT  IN ( 1, 2 )  ) "},
        {Sql(emptyIn), " ( FontFace.id IN (  )  ) "},
        {Sql(bareColumn), " ( id != 7 ) "},
        {Sql(setIn), " ( FontFace.id IN ( 3, 4294967295 )  ) "},
        {Sql(uuidIn), " ( FontFace.uuid IN ( '" + uuid.GetString() + "' )  ) "},
        {Sql(*Op(S::kOperator_Contains, "FontFace", "postscriptName", "50%_a^b")),
         " ( FontFace.postscriptName LIKE '%50^%^_a^^b%' ESCAPE('^')  ) "},
        {Sql(*Op(S::kOperator_BeginsWith, "FontFace", "postscriptName", "Arial")),
         " ( FontFace.postscriptName LIKE 'Arial%' ESCAPE('^')  ) "},
        {Sql(*Op(S::kOperator_NotEndsWith, "FontFace", "postscriptName", "Bold")),
         " ( FontFace.postscriptName NOT LIKE '%Bold' ESCAPE('^')  ) "},
        {Sql(*Op(S::kOperator_NotLike, "FontFace", "postscriptName", "a_b")),
         " ( FontFace.postscriptName NOT LIKE 'a^_b' ESCAPE('^')  ) "},
        {Sql(*Op(S::kOperator_Contains, "FontFace", "postscriptName", "")),
         " ( FontFace.postscriptName LIKE '%%' ) "},
        {Sql(*Op(S::kOperator_BeginsWith, "FontFace", "postscriptName", "x_", false)),
         " ( FontFace.postscriptName LIKE x^_% ESCAPE('^')  ) "},
        {Sql(*Op(S::kOperator_GreaterThanOrEqual, "FontFace", "dateAdded", "2016-01-20", true, true)),
         " ( dateTime( FontFace.dateAdded, 'localtime' ) >= '2016-01-20' ) "},
        {Sql(*Op(S::kOperator_Equals, "FontFace", "name", "x' OR '1'='1")),
         " ( FontFace.name = 'x'' OR ''1''=''1' ) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual);

    // Each operand brings its own blanks and brackets, and the compound node adds another pair
    // around the whole, which keeps OR from mixing with a neighbouring AND when the node is
    // nested.
    GSqliteCompoundOperator orNode(GSqliteCompoundOperator::kOperator_Or);
    boost::shared_ptr<GSqliteSimpleOperator> in(new GSqliteSimpleOperator());
    ASSERT_EQ(0u, in->Init(S::kOperator_In, "FontFace", "id", std::vector<TUInt32>{1, 2, 3}));
    ASSERT_EQ(0u, orNode.Add(in));
    ASSERT_EQ(0u, orNode.Add(Op(S::kOperator_Contains, "FontFace", "postscriptName", "50%_a^b")));
    EXPECT_EQ(" (  ( FontFace.id IN ( 1, 2, 3 )  )  OR  ( FontFace.postscriptName LIKE '%50^%^_a^^b%' "
              "ESCAPE('^')  )  ) ",
              Sql(orNode));
}

TEST(GSqliteQueryTest, InitRefusesBadArgumentsAndLeavesConditionUnchanged)
{
    GSqliteSimpleOperator op;
    ASSERT_EQ(0u, op.Init(S::kOperator_Equals, "T", "c", 1u));
    // The text of the one good Init is kept so that the refusals below can be shown to have
    // changed nothing: a half-applied Init would show up as a different table, column, operator or
    // value.
    const std::string before = Sql(op);

    // The number of values has to suit the operator: Equals refuses a list of two, and IS NULL
    // refuses even a single value.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              op.Init(S::kOperator_Equals, "T", "c", std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              op.Init(S::kOperator_IsNull, "T", "c", std::vector<std::string>{"1"}));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, op.Init(static_cast<S::EOperator>(18), "T", "c"));
    // An empty column name is refused before the operator is looked at.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, op.Init(static_cast<S::EOperator>(18), "T", ""));
    // Names go into the statement as they stand, so only identifiers pass.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, op.Init(S::kOperator_Equals, "T", "c = 1 OR 1", 1u));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, op.Init(S::kOperator_Equals, "T; DROP TABLE T", "c", 1u));
    EXPECT_EQ(before, Sql(op));
    // A table name may carry a schema in front, so one dot between two identifiers passes.
    EXPECT_EQ(0u, op.Init(S::kOperator_Equals, "aux.T", "c", 1u));

    // Equality leaves out the quote and local time flags: a is quoted without local time, b is the
    // reverse, and they still compare equal. A different operator is enough to make them differ.
    // Code that uses == to find duplicates has to allow for this.
    GSqliteSimpleOperator a, b;
    ASSERT_EQ(0u, a.Init(S::kOperator_Equals, "T", "c", "v", true));
    ASSERT_EQ(0u, b.Init(S::kOperator_Equals, "T", "c", "v", false, true));
    EXPECT_TRUE(a == b);
    ASSERT_EQ(0u, b.Init(S::kOperator_NotEquals, "T", "c", "v", true));
    EXPECT_FALSE(a == b);
}

// Runs the literal text on a real SQLite connection, because matching text alone would not prove
// that SQLite reads the escapes as meant. The count comes back in a single row, so one step per
// statement is enough.
TEST(GSqliteQueryTest, LikePatternsMatchSearchedTextLiterally)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TABLE T (name TEXT);"
                                      "INSERT INTO T VALUES ('50%_a^b'), ('50xxa^b'), ('500_a^b'), ('x50%_a^bx'),"
                                      " ('it''s'), ('100% sure');",
                                      nullptr, nullptr, nullptr));
    // The rows are chosen so that a lost escape changes a count. Like with 50%_a^b has to find one
    // row; as a raw pattern it would also match 50xxa^b and 500_a^b and give 3. EndsWith _a^b
    // finds 50%_a^b and 500_a^b but not x50%_a^bx, which has an x after it.
    struct
    {
        S::EOperator op;
        const char* value;
        int expectedCount;
    } cases[] = {
        {S::kOperator_Contains, "50%_a^b", 2},  {S::kOperator_Like, "50%_a^b", 1},
        {S::kOperator_BeginsWith, "100%", 1},   {S::kOperator_EndsWith, "_a^b", 2},
        {S::kOperator_NotContains, "%", 3},     {S::kOperator_Equals, "it's", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        GSqliteQuery query;
        query.AddCountColumn("*", "n");
        query.AddTableToFromClause("T");
        query.SetRootOperator(Op(c.op, "T", "name", c.value));
        std::string sql;
        ASSERT_EQ(0u, query.GetSqlString(sql));
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr)) << sql;
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
        EXPECT_EQ(c.expectedCount, sqlite3_column_int(stmt, 0)) << sql;
        // SQLite refuses to close a connection that still has open statements, so each one is
        // finalized within its round, before sqlite3_close.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

// The bound form that the database runs must find exactly the rows of the
// literal form, for the values quoting and LIKE escaping are about, and one
// shape of query must be one kept statement whatever its values.
TEST(GSqliteQueryTest, BoundConditionsFindTheRowsOfLiteralOnesAndReuseOneStatement)
{
    // The names are all different, and the order matters: the insert loop gives names[i] the id i
    // + 1, so O'Brien is 2, the empty name is 10 and ÆRØ is 12. Conditions on id below rely on
    // these numbers, so new names belong at the end, and the row counts of 12 have to follow.
    const std::vector<std::string> names = {"it's",   "O'Brien", "50%_a^b", "50xxa^b", "a_b", "axb",
                                            "^caret", "Zürich",  "ZÜRICH",  "",        "%",   "ÆRØ"};
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT)"));
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO T VALUES (?1, ?2)", {static_cast<int>(i + 1), names[i]}));

    // The sizes match the case labels below: 64 values for the longest bound list, 65 for a padded
    // one and 5000 for a literal one. Each list covers ids 1 to 12 and goes on with ids that no
    // row has, so IN finds the whole table and NOT IN finds nothing.
    std::vector<TUInt32> first64, first65, upTo5000;
    for (TUInt32 n = 1; n <= 5000; ++n)
    {
        if (n <= 64)
            first64.push_back(n);
        if (n <= 65)
            first65.push_back(n);
        upTo5000.push_back(n);
    }
    // The last value of a padded list is repeated: one naming a face, after
    // ones naming none.
    std::vector<TUInt32> noneThenTwo(99, 1000);
    // Repeating 2 changes neither IN nor NOT IN, since membership ignores duplicates. If this last
    // value were dropped, or the padding used another existing id, the expected O'Brien would be
    // missing or have company.
    noneThenTwo.push_back(2);
    // Returns the base pointer type so that results of ids, id, both and Op fit the same case
    // table.
    auto ids = [](S::EOperator op, std::vector<TUInt32> values)
    {
        boost::shared_ptr<GSqliteSimpleOperator> p(new GSqliteSimpleOperator());
        EXPECT_EQ(0u, p->Init(op, "T", "id", values));
        return OpPtr(p);
    };
    auto id = [](S::EOperator op, TUInt32 value)
    {
        boost::shared_ptr<GSqliteSimpleOperator> p(new GSqliteSimpleOperator());
        EXPECT_EQ(0u, p->Init(op, "T", "id", value));
        return OpPtr(p);
    };
    // Joins two conditions with OR, which covers a tree whose leaves bind values of different
    // types, a text and a number.
    auto both = [](OpPtr a, OpPtr b)
    {
        boost::shared_ptr<GSqliteCompoundOperator> p(
            new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_Or));
        p->Add(a);
        p->Add(b);
        return OpPtr(p);
    };
    // The query has no ORDER BY, so results are compared as sets. As the names are unique, a set
    // of names identifies the rows exactly.
    const std::set<std::string> all(names.begin(), names.end());
    std::set<std::string> allButQuotes(all);
    allButQuotes.erase("it's");
    allButQuotes.erase("O'Brien");
    // Each case states the rows outright instead of only comparing the two forms, so a mistake
    // shared by both is still noticed. SQLite's LIKE folds case for ASCII letters only: zürich
    // finds Zürich, where just the Z differs, but not ZÜRICH, because ü and Ü are not folded. An
    // empty Like value matches the empty name alone, while an empty Contains matches every row.
    struct
    {
        const char* label;
        OpPtr condition;
        std::set<std::string> expected;
    } cases[] = {
        {"quote", Op(S::kOperator_Equals, "T", "name", "it's"), {"it's"}},
        {"injection", Op(S::kOperator_Equals, "T", "name", "'); DROP TABLE T; --"), {}},
        {"empty equals", Op(S::kOperator_Equals, "T", "name", ""), {""}},
        {"empty like", Op(S::kOperator_Like, "T", "name", ""), {""}},
        {"empty contains", Op(S::kOperator_Contains, "T", "name", ""), all},
        {"percent and underscore", Op(S::kOperator_Like, "T", "name", "50%_a^b"), {"50%_a^b"}},
        {"percent", Op(S::kOperator_Contains, "T", "name", "%"), {"50%_a^b", "%"}},
        {"underscore", Op(S::kOperator_Contains, "T", "name", "_"), {"50%_a^b", "a_b"}},
        {"caret", Op(S::kOperator_BeginsWith, "T", "name", "^"), {"^caret"}},
        {"quote at the end", Op(S::kOperator_EndsWith, "T", "name", "'Brien"), {"O'Brien"}},
        {"no quote", Op(S::kOperator_NotContains, "T", "name", "'"), allButQuotes},
        {"non-ASCII folds only ASCII", Op(S::kOperator_Like, "T", "name", "zürich"), {"Zürich"}},
        {"non-ASCII equals", Op(S::kOperator_Equals, "T", "name", "ÆRØ"), {"ÆRØ"}},
        {"number", id(S::kOperator_GreaterThan, 10), {"%", "ÆRØ"}},
        {"short list", ids(S::kOperator_In, {1, 10}), {"it's", ""}},
        {"longest bound list", ids(S::kOperator_NotIn, first64), {}},
        {"padded list", ids(S::kOperator_In, first65), all},
        {"padded list ending in its only match", ids(S::kOperator_In, noneThenTwo), {"O'Brien"}},
        {"padded list left out", ids(S::kOperator_NotIn, noneThenTwo),
         [&]
         {
             std::set<std::string> rest(all);
             rest.erase("O'Brien");
             return rest;
         }()},
        {"literal list", ids(S::kOperator_In, upTo5000), all},
        {"tree", both(Op(S::kOperator_Equals, "T", "name", "a_b"), id(S::kOperator_Equals, 2)), {"a_b", "O'Brien"}},
    };
    // Both statements come from the same query object: first its literal text is run as a plain
    // string, then the query itself is given to the database, which runs the bound form.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GSqliteQuery query;
        ASSERT_EQ(0u, query.AddColumn("T__name"));
        ASSERT_EQ(0u, query.AddTableToFromClause("T"));
        query.SetRootOperator(c.condition);
        std::string literal;
        ASSERT_EQ(0u, query.GetSqlString(literal));
        GSqliteResultset literalRows, boundRows;
        ASSERT_EQ(0u, db.ExecQuery(&literalRows, literal));
        ASSERT_EQ(0u, db.ExecQuery(query, boundRows));
        // The sets start empty and are filled only if there are rows, so a case that expects no
        // match compares empty with empty.
        std::set<std::string> fromLiteral, fromBound;
        if (literalRows.GetRowCount() > 0)
        {
            ASSERT_EQ(0u, literalRows.GetColumnAsTUTF8StringSet("T__name", fromLiteral));
        }
        if (boundRows.GetRowCount() > 0)
        {
            ASSERT_EQ(0u, boundRows.GetColumnAsTUTF8StringSet("T__name", fromBound));
        }
        EXPECT_EQ(c.expected, fromLiteral) << literal;
        EXPECT_EQ(c.expected, fromBound);
    }

    // The same shapes with other values: nothing is parsed again.
    auto run = [&](OpPtr condition)
    {
        GSqliteQuery query;
        EXPECT_EQ(0u, query.AddColumn("T__name"));
        EXPECT_EQ(0u, query.AddTableToFromClause("T"));
        query.SetRootOperator(condition);
        GSqliteResultset rows;
        EXPECT_EQ(0u, db.ExecQuery(query, rows));
        return rows.GetRowCount();
    };
    // One run per shape fills the statement cache before the count is taken: an equality, a LIKE
    // and a list of three. Without these runs the first use of each shape below would raise the
    // count.
    run(Op(S::kOperator_Equals, "T", "name", "warm"));
    run(Op(S::kOperator_Like, "T", "name", "warm"));
    run(ids(S::kOperator_In, {1, 2, 3}));
    const TUInt64 prepares = db.GetPrepareCount();
    EXPECT_EQ(1u, run(Op(S::kOperator_Equals, "T", "name", "O'Brien")));
    EXPECT_EQ(1u, run(Op(S::kOperator_Equals, "T", "name", "Zürich")));
    // The pattern travels as a bound value, so a_b and % need the same statement as warm although
    // their escaped patterns differ. One row each shows that the wildcards still stand for
    // themselves: a_b does not find axb, and % does not find the whole table.
    EXPECT_EQ(1u, run(Op(S::kOperator_Like, "T", "name", "a_b")));
    EXPECT_EQ(1u, run(Op(S::kOperator_Like, "T", "name", "%")));
    EXPECT_EQ(2u, run(ids(S::kOperator_In, {7, 8, 999})));
    EXPECT_EQ(prepares, db.GetPrepareCount());
    // Four values need one placeholder more than the three of the warm-up. Id 99 has no row, which
    // leaves 3 rows for 4, 5 and 6.
    EXPECT_EQ(3u, run(ids(S::kOperator_In, {4, 5, 99, 6})));
    EXPECT_LT(prepares, db.GetPrepareCount()) << "a list of another length is another shape";

    // Longer lists share the statement of their size class.
    auto firstN = [](TUInt32 n)
    {
        std::vector<TUInt32> values;
        for (TUInt32 i = 1; i <= n; ++i)
            values.push_back(i);
        return values;
    };
    // The run with 300 values prepares the statement of its class, so it has to come before the
    // count is read. Lists of 257, 299 and 512 values then reuse it, and 513 needs a new one. The
    // result stays at 12 rows throughout, as neither the ids without a row nor the repeated
    // padding value add any.
    EXPECT_EQ(12u, run(ids(S::kOperator_In, firstN(300))));
    const TUInt64 padded = db.GetPrepareCount();
    for (const TUInt32 n : {257u, 299u, 512u})
        EXPECT_EQ(12u, run(ids(S::kOperator_In, firstN(n)))) << n;
    EXPECT_EQ(padded, db.GetPrepareCount());
    EXPECT_EQ(12u, run(ids(S::kOperator_In, firstN(513))));
    EXPECT_LT(padded, db.GetPrepareCount()) << "the next size class is another shape";
}

// --- Compound conditions ------------------------------------------------------

TEST(GSqliteQueryTest, CompoundNodesByOperandCount)
{
    // Quoting is off, so the values appear as bare numbers and the expected texts show mainly the
    // brackets and blanks of the nodes.
    const OpPtr a = Op(S::kOperator_Equals, "T", "a", "1", false);
    const OpPtr b = Op(S::kOperator_Equals, "T", "b", "2", false);
    const OpPtr c = Op(S::kOperator_Equals, "T", "c", "3", false);

    // The value 5 is no joining word, but that matters only once something has to be joined. With
    // no operands the node writes a single blank, with one it writes that operand without brackets
    // of its own, and with two it returns kNotSupported and leaves the output alone.
    GSqliteCompoundOperator invalid(static_cast<GSqliteCompoundOperator::EOperator>(5));
    EXPECT_TRUE(invalid.IsCompoundOperator());
    EXPECT_EQ(" ", Sql(invalid));
    ASSERT_EQ(0u, invalid.Add(a));
    EXPECT_EQ(" ( T.a = 1 ) ", Sql(invalid));
    ASSERT_EQ(0u, invalid.Add(b));
    std::string out("unchanged");
    EXPECT_EQ(CoreErrorCodes::kNotSupported, invalid.GetSqlString(out));
    EXPECT_EQ("unchanged", out);

    boost::shared_ptr<GSqliteCompoundOperator> orNode(new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_Or));
    orNode->Add(b);
    orNode->Add(c);
    GSqliteCompoundOperator andNode(GSqliteCompoundOperator::kOperator_And);
    andNode.Add(a);
    andNode.Add(orNode);
    EXPECT_EQ(" (  ( T.a = 1 )  AND  (  ( T.b = 2 )  OR  ( T.c = 3 )  )  ) ", Sql(andNode));

    GSqliteCompoundOperator withEmpty(GSqliteCompoundOperator::kOperator_And);
    withEmpty.Add(a);
    withEmpty.Add(new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_Or));
    withEmpty.Add(a);
    EXPECT_EQ(" (  ( T.a = 1 )  AND   AND  ( T.a = 1 )  ) ", Sql(withEmpty));

    // The first operand can be written and the second cannot. The output must still read as
    // before, so a node has to collect its text separately and hand it over only after the last
    // operand has succeeded.
    GSqliteCompoundOperator failing(GSqliteCompoundOperator::kOperator_And);
    failing.Add(a);
    failing.Add(new GFailingOperator());
    out = "unchanged";
    EXPECT_EQ(CoreErrorCodes::kError, failing.GetSqlString(out));
    EXPECT_EQ("unchanged", out);

    // Both forms of Add refuse null, and the operand count stays at the 2 added above. A null in
    // the list would otherwise be met only later, when the tree is written.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, andNode.Add(OpPtr()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, andNode.Add(static_cast<GSqliteQueryOperator*>(nullptr)));
    EXPECT_EQ(2u, andNode.GetOperands().size());
}

// --- Query builder ----------------------------------------------------------------

TEST(GSqliteQueryTest, WritesTheWorkedExampleByteExact)
{
    GSqliteQuery query(false);
    ASSERT_EQ(0u, query.AddColumn(GSqliteQuery::CreateColumnID("id", "FontFace")));
    // The last two flags show in the expected text: the column is sorted on, so it appears in
    // ORDER BY, but it causes no GROUP BY.
    ASSERT_EQ(0u, query.AddColumn("FontFace__postscriptName", GSqliteQuery::eAscending, false, true));
    query.AddTableToFromClause("FontFace");
    query.AddJoinClause(GSqliteQuery::CreateJoinClause("FontFace", "id", "FontFaceStyle", "face_id",
                                                       GSqliteQuery::eLeftOuterJoin));
    boost::shared_ptr<GSqliteSimpleOperator> type(new GSqliteSimpleOperator());
    ASSERT_EQ(0u, type->Init(S::kOperator_Equals, "FontFace", "type", 2u));
    EXPECT_EQ(0u, query.SetRootOperator(type));
    // The offset comes first and the page size second, the reverse of the written order: 20, 10
    // becomes LIMIT 10 OFFSET 20.
    query.SetPagingOptions(20, 10);

    std::string sql;
    ASSERT_EQ(0u, query.GetSqlString(sql));
    EXPECT_EQ("SELECT FontFace.id AS FontFace__id , FontFace.postscriptName AS FontFace__postscriptName  FROM "
              "FontFace   LEFT OUTER JOIN FontFaceStyle ON FontFace.id = FontFaceStyle.face_id   WHERE  ( "
              "FontFace.type = 2 )  ORDER BY FontFace__postscriptName  ASC  LIMIT 10  OFFSET 20  ; ",
              sql);
    // Writing changes nothing.
    std::string again;
    // With false the closing blank, semicolon and blank are left off, which is why exactly 3
    // characters are cut from the first text. The second write also shows that the first one used
    // up nothing in the query.
    ASSERT_EQ(0u, query.GetSqlString(again, false));
    EXPECT_EQ(sql.substr(0, sql.size() - 3), again);
}

TEST(GSqliteQueryTest, ClauseShapes)
{
    std::string sql("untouched");
    GSqliteQuery query(true);
    // A query without columns is refused before the caller's string is touched.
    EXPECT_EQ(GSqliteQuery::kNoColumnsAdded, query.GetSqlString(sql));
    EXPECT_EQ("untouched", sql);

    ASSERT_EQ(0u, query.AddColumn("FontFace__id"));
    query.AddTableToFromClause("FontFace");
    ASSERT_EQ(0u, query.GetSqlString(sql));
    EXPECT_EQ("SELECT DISTINCT FontFace.id AS FontFace__id  FROM FontFace     ; ", sql);

    // Clear drops the columns but keeps the DISTINCT setting given to the constructor, so a query
    // reused after Clear still selects distinct rows.
    query.Clear();
    EXPECT_TRUE(query.IsDistinct());
    EXPECT_TRUE(query.GetColumnSpecs().empty());
    GSqliteQuery plain;
    ASSERT_EQ(0u, plain.AddColumn("FontFace__id"));
    // Unlike a missing column, a missing table does not stop the writing: the code is 0 and FROM
    // stands with nothing after it. Callers have to add the table themselves.
    ASSERT_EQ(0u, plain.GetSqlString(sql));
    EXPECT_EQ("SELECT FontFace.id AS FontFace__id  FROM     ; ", sql);

    std::string clause;
    plain.AddTableToFromClause("FontFace");
    plain.AddTableToFromClause("FontFaceStyle");
    // Adding a table a second time changes nothing; it is listed once, at its first place.
    plain.AddTableToFromClause("FontFace");
    plain.GetFromClause(clause);
    EXPECT_EQ(" FROM FontFace ,  FontFaceStyle ", clause);

    // A size of 0 means no limit. SQLite's grammar allows OFFSET only after LIMIT, and a negative
    // limit means unlimited there, so an offset of 5 alone is written as LIMIT -1 OFFSET 5. The
    // largest size has to stay unsigned, since read as signed it would turn into that same -1.
    struct
    {
        TUInt32 offset, size;
        const char* limit;
    } paging[] = {{0, 0, " "}, {0, 10, " LIMIT 10 "}, {5, 0, " LIMIT -1  OFFSET 5 "},
                  {0, 4294967295u, " LIMIT 4294967295 "}};
    for (const auto& p : paging)
    {
        plain.SetPagingOptions(p.offset, p.size);
        plain.GetLimitClause(clause);
        EXPECT_EQ(p.limit, clause);
    }

    plain.AddGroupByColumn("FontFace__id");
    plain.AddGroupByColumn("FontFace__type");
    plain.AddGroupByColumn("FontFace__id");
    plain.GetGroupByClause(clause);
    EXPECT_EQ(" GROUP BY FontFace__id, FontFace__type", clause);

    // A root that writes only blanks leaves WHERE without a condition.
    plain.SetRootOperator(OpPtr(new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And)));
    ASSERT_EQ(0u, plain.GetWhereClause(clause));
    EXPECT_EQ(" WHERE  ", clause);
    // Setting a root replaces the one before. The error of the new root comes out of GetSqlString
    // unchanged, through the WHERE clause.
    plain.SetRootOperator(OpPtr(new GFailingOperator()));
    EXPECT_EQ(CoreErrorCodes::kError, plain.GetSqlString(sql));
}

TEST(GSqliteQueryTest, ColumnsReplaceAndVirtualColumns)
{
    GSqliteQuery query;
    ASSERT_EQ(0u, query.AddColumn("FontFace__id"));
    ASSERT_EQ(0u, query.AddColumn("FontFace__name"));
    // An id that is already there replaces the earlier entry and goes to the end instead of
    // keeping its place. FontFace__name therefore moves up to index 0 and the aliased FontFace__id
    // becomes index 1, which also changes the order of the selected columns.
    ASSERT_EQ(0u, query.AddAliasColumn("FontFace__id", "faceId", GSqliteQuery::eDescending, true, true));
    ASSERT_EQ(2u, query.GetColumnSpecs().size());
    EXPECT_EQ("FontFace__id", query.GetColumnSpecs()[1].strColumnId);
    EXPECT_EQ("faceId", query.GetColumnSpecs()[1].strAlias);

    // Virtual columns carry SQL of their own instead of a table and column id. The first two write
    // the same COUNT(x), yet both stay in the list under their different aliases, so equal
    // expressions do not replace each other.
    query.AddCountColumn("x", "n");
    query.AddRawSqlColumn("COUNT(x)", "m");
    query.AddCoalesceColumn("a", "b", "c");
    // A CASE column needs both its condition and its ELSE value; an empty string in either place
    // is refused and no column is added.
    EXPECT_EQ(CoreErrorCodes::kMissingParam, query.AddCaseColumn("", "1", "0", "k"));
    EXPECT_EQ(CoreErrorCodes::kMissingParam, query.AddCaseColumn("w", "1", "", "k"));
    ASSERT_EQ(0u, query.AddCaseColumn("x > 1", "1", "0", "k"));
    std::string clause;
    ASSERT_EQ(0u, query.GetSelectClause(clause));
    EXPECT_EQ("SELECT FontFace.name AS FontFace__name , FontFace.id AS faceId , COUNT(x) AS n , COUNT(x) AS m , "
              "COALESCE(a, b) AS c , CASE WHEN x > 1 THEN 1 ELSE 0 END  AS k ",
              clause);

    // A plain column is sorted and grouped by its id, FontFace__id, even though it is selected
    // under the alias faceId.
    ASSERT_EQ(0u, query.GetOrderByClause(clause));
    EXPECT_EQ(" ORDER BY FontFace__id  DESC ", clause);
    query.GetGroupByClause(clause);
    EXPECT_EQ(" GROUP BY FontFace__id", clause);

    // Ordering terms come first; a virtual term is named by its alias.
    query.AddOrderByColumn(GSqliteQuery::SDataColumnSpec("COUNT(x)", "n", GSqliteQuery::eAscending, true, true));
    ASSERT_EQ(0u, query.GetOrderByClause(clause));
    EXPECT_EQ(" ORDER BY n  ASC  , FontFace__id  DESC ", clause);

    // A sort value outside the enum is accepted when the term is added and reported only when the
    // clause is written, so the error shows up away from the call that caused it.
    query.AddOrderByColumn(GSqliteQuery::SDataColumnSpec("FontFace__x", "", static_cast<GSqliteQuery::ESortOption>(3), false, true));
    EXPECT_EQ(CoreErrorCodes::kError, query.GetOrderByClause(clause));

    // Ids that do not split, or do not split into identifiers, are refused.
    for (const char* bad : {"id", "__id", "FontFace__", "FontFace__id; DROP TABLE x", "A+B"})
        EXPECT_NE(0u, query.AddColumn(bad)) << bad;
    EXPECT_EQ(0u, query.AddColumn("main.FontFace__id"));

    GSqliteQuery fromSpecs;
    // Specs come back as plain columns without alias: the virtual one does
    // not split and stops the copy after the two plain columns.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GSqliteQuery::AddColumnSpecsToQuery(fromSpecs, query.GetColumnSpecs()));
    // The columns copied before the error stay in the target, so after a failure the caller holds
    // a partly filled query. The empty alias shows that faceId was not carried over.
    ASSERT_EQ(2u, fromSpecs.GetColumnSpecs().size());
    EXPECT_EQ("", fromSpecs.GetColumnSpecs()[1].strAlias);
}

TEST(GSqliteQueryTest, ColumnIdsAndSortNames)
{
    EXPECT_EQ("FontFace__id", GSqliteQuery::CreateColumnID("id", "FontFace"));
    // The id is cut at its first double underscore, and the rest belongs to the column: A____B
    // gives A and __B. An id with a plus sign splits differently, with the table before the sign
    // and the whole text as the column. On a refusal both outputs keep their old value, here the
    // dash.
    struct
    {
        const char* id;
        TUInt32 code;
        const char* table;
        const char* column;
    } cases[] = {{"FontFace__id", 0, "FontFace", "id"}, {"A__B__C", 0, "A", "B__C"}, {"A____B", 0, "A", "__B"},
                 {"A+B", 0, "A", "A+B"},                {"id", CoreErrorCodes::kInvalidParam, "-", "-"},
                 {"__id", CoreErrorCodes::kInvalidParam, "-", "-"},
                 {"FontFace__", CoreErrorCodes::kInvalidParam, "-", "-"}};
    for (const auto& c : cases)
    {
        std::string table("-"), column("-");
        EXPECT_EQ(c.code, GSqliteQuery::SplitColumnID(c.id, table, column)) << c.id;
        EXPECT_EQ(c.table, table) << c.id;
        EXPECT_EQ(c.column, column) << c.id;
    }

    EXPECT_EQ("Descending", GSqliteQuery::SortOptionEnumToString(GSqliteQuery::eDescending));
    // Names are read without regard to case, and an unknown name means no sorting instead of an
    // error. In the other direction an unknown value gives an empty string.
    EXPECT_EQ(GSqliteQuery::eDescending, GSqliteQuery::StringToSortOptionEnum("dEsCeNdInG"));
    EXPECT_EQ(GSqliteQuery::eAscending, GSqliteQuery::StringToSortOptionEnum("ASCENDING"));
    EXPECT_EQ(GSqliteQuery::eNoSorting, GSqliteQuery::StringToSortOptionEnum("sideways"));
    EXPECT_EQ("", GSqliteQuery::SortOptionEnumToString(static_cast<GSqliteQuery::ESortOption>(9)));
    // COUNT skips NULL, so counting this expression counts just the rows whose status is 5; an
    // ELSE 0 would make it count them all.
    EXPECT_EQ(" CASE status WHEN 5 THEN 1 ELSE NULL END ", GSqliteQuery::CreateCountCaseSql("status", 5));
}

TEST(GSqliteQueryTest, SubQueryConditions)
{
    GSqliteQuery sub;
    ASSERT_EQ(0u, sub.AddColumn("FontSet__id"));
    sub.AddTableToFromClause("FontSet");
    std::string subSql;
    // The text is taken without its closing semicolon, as it has to fit inside the brackets of the
    // outer condition.
    ASSERT_EQ(0u, sub.GetSqlString(subSql, false));

    GSqliteSimpleOperator in, eq;
    ASSERT_EQ(0u, in.Init(S::kOperator_In, "FontFace", "set_id", sub));
    EXPECT_EQ(" ( FontFace.set_id IN ( " + subSql + " )  ) ", Sql(in));
    ASSERT_EQ(0u, eq.Init(S::kOperator_Equals, "FontFace", "set_id", sub));
    EXPECT_EQ(" ( FontFace.set_id =  ( " + subSql + " )  ) ", Sql(eq));

    GSqliteQuery empty;
    // The sub-query's own error code is returned by Init, so a sub-query without columns is
    // noticed when the condition is set up and not when the outer query is written.
    EXPECT_EQ(GSqliteQuery::kNoColumnsAdded, in.Init(S::kOperator_In, "FontFace", "set_id", empty));
}

// A sub-query condition whose bound form binds the sub-query's own values:
// one statement text for every value, the rows of the literal form, and
// quotes and wildcards in a value taken as themselves.
TEST(GSqliteQueryTest, BoundSubQueryConditionsBindTheSubQuerysValues)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE Family (id INTEGER PRIMARY KEY, name TEXT);"
                                  "CREATE TABLE Face (id INTEGER PRIMARY KEY, family_id INTEGER);"
                                  "INSERT INTO Family VALUES (1, 'Alpha'), (2, 'O''Brien'), (3, 'A_pha');"
                                  "INSERT INTO Face VALUES (10, 1), (11, 1), (12, 2), (13, 3);"));
    // Each name tests one reading of the value. The lower-case o'brien is found because LIKE folds
    // ASCII case, and its quote must not end the text. A_pha has to give face 13 alone; with _ as
    // a wildcard Alpha would match too and add 10 and 11. A bare % finds no family, and so no
    // face.
    const struct
    {
        const char* name;
        std::set<TUInt32> faces;
    } cases[] = {{"Alpha", {10, 11}}, {"o'brien", {12}}, {"A_pha", {13}}, {"%", {}}, {"Nobody", {}}};
    // Collects the bound text of each case. A set keeps equal texts once, so a size of 1 at the
    // end proves that no value found its way into the statement.
    std::set<std::string> texts;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSqliteQuery families;
        ASSERT_EQ(0u, families.AddColumn("Family__id"));
        ASSERT_EQ(0u, families.AddTableToFromClause("Family"));
        ASSERT_EQ(0u, families.SetRootOperator(Op(S::kOperator_Like, "Family", "name", c.name)));
        boost::shared_ptr<GSqliteInSubQueryOperator> in(new GSqliteInSubQueryOperator());
        ASSERT_EQ(0u, in->Init("Face", "family_id", families));
        GSqliteQuery faces;
        ASSERT_EQ(0u, faces.AddColumn("Face__id"));
        ASSERT_EQ(0u, faces.AddTableToFromClause("Face"));
        ASSERT_EQ(0u, faces.SetRootOperator(in));

        std::string literal;
        ASSERT_EQ(0u, faces.GetSqlString(literal));
        std::string bound;
        GSqliteBindValues values;
        // This form of GetSqlString returns the text and its values separately. The one value
        // belongs to the inner query, which shows that it is passed up through the sub-query
        // condition to the outer statement.
        ASSERT_EQ(0u, faces.GetSqlString(bound, values));
        EXPECT_EQ(1u, values.size()) << bound;
        texts.insert(bound);
        for (const bool bBound : {false, true})
        {
            GSqliteResultset rs;
            ASSERT_EQ(0u, bBound ? db.ExecQuery(&rs, bound, values) : db.ExecQuery(&rs, literal));
            std::set<TUInt32> found;
            if (rs.GetRowCount() > 0)
            {
                ASSERT_EQ(0u, rs.GetColumnAsTUInt32Set("Face__id", found));
            }
            EXPECT_EQ(c.faces, found) << (bBound ? bound : literal);
        }
    }
    EXPECT_EQ(1u, texts.size());

    GSqliteQuery empty;
    // After a refused Init the condition has no sub-query to write, so GetSqlString has to report
    // an error; a success here could put an incomplete condition into a statement.
    GSqliteInSubQueryOperator unset;
    EXPECT_EQ(GSqliteQuery::kNoColumnsAdded, unset.Init("Face", "family_id", empty));
    std::string text;
    EXPECT_NE(0u, unset.GetSqlString(text));
}

// --- Join clauses and IN lists --------------------------------------------------------

TEST(GSqliteQueryTest, JoinClauses)
{
    EXPECT_EQ(" LEFT OUTER JOIN FontFaceStyle ON FontFace.id = FontFaceStyle.face_id ",
              GSqliteQuery::CreateJoinClause("FontFace", "id", "FontFaceStyle", "face_id", GSqliteQuery::eLeftOuterJoin));
    EXPECT_EQ(" JOIN FontFaceStyle ON FontFace.id = FontFaceStyle.face_id ",
              GSqliteQuery::CreateJoinClause("FontFace", "id", "FontFaceStyle", "face_id", GSqliteQuery::eInnerJoin));
    // An unknown join type falls back to a plain JOIN; this function returns the text itself and
    // has no code to report an error with.
    EXPECT_EQ(" JOIN B ON A.x = B.y ",
              GSqliteQuery::CreateJoinClause("A", "x", "B", "y", static_cast<GSqliteQuery::EJoinType>(7)));

    std::string out;
    GSqliteQuery::CreateJoinClause("A", "x", "B", "y", GSqliteQuery::eInnerJoin, "x = 1", out);
    EXPECT_EQ(" JOIN B ON A.x = B.y AND ( x = 1 ) ", out);

    // A null condition means that there is nothing to add, so the join ends after its ON
    // comparison instead of with an empty AND ( ).
    ASSERT_EQ(0u, GSqliteQuery::CreateJoinClause("A", "x", "B", "y", GSqliteQuery::eInnerJoin, OpPtr(), out));
    EXPECT_EQ(" JOIN B ON A.x = B.y ", out);
    ASSERT_EQ(0u, GSqliteQuery::CreateJoinClause("A", "x", "B", "y", GSqliteQuery::eInnerJoin,
                                                 Op(S::kOperator_Equals, "B", "kind", "k"), out));
    EXPECT_EQ(" JOIN B ON A.x = B.y AND (  ( B.kind = 'k' )  ) ", out);
    // The condition can fail while the join is being written, and the caller's string must not be
    // left with the first half of a clause.
    out = "untouched";
    EXPECT_EQ(CoreErrorCodes::kError, GSqliteQuery::CreateJoinClause("A", "x", "B", "y", GSqliteQuery::eInnerJoin,
                                                                     OpPtr(new GFailingOperator()), out));
    EXPECT_EQ("untouched", out);
}

TEST(GSqliteQueryTest, InLists)
{
    const std::vector<int> none;
    const std::vector<int> numbers{1, 2, 3};
    const std::vector<std::string> texts{"a", "b"};
    const std::vector<std::string> tricky{"O'Brien", "50%"};
    const std::vector<unsigned int> big{4294967295u};
    // SQLite accepts an empty list, and IN is then false for each row, so an empty sequence needs
    // no special handling by the caller.
    EXPECT_EQ(" IN (  ) ", SequenceToInOperatorSql(none.begin(), none.end(), true));
    EXPECT_EQ(" IN ( 1, 2, 3 ) ", SequenceToInOperatorSql(numbers.begin(), numbers.end(), false));
    EXPECT_EQ(" IN ( 'a', 'b' ) ", SequenceToInOperatorSql(texts.begin(), texts.end(), true));
    EXPECT_EQ(" IN ( 'O''Brien', '50%' ) ", SequenceToInOperatorSql(tricky.begin(), tricky.end(), true));
    // The flag alone decides about quotes, not the element type: numbers are quoted too when it is
    // set, and texts would go in bare without it.
    EXPECT_EQ(" IN ( '1', '2', '3' ) ", SequenceToInOperatorSql(numbers.begin(), numbers.end(), true));
    EXPECT_EQ(" IN ( 4294967295 ) ", SequenceToInOperatorSql(big.begin(), big.end(), false));
}

TEST(GSqliteQueryTest, GroupByAndFromRefuseWhatIsNoIdentifier)
{
    // These texts would end up in the statement as names, where no quoting or binding applies, so
    // the check on their form has to stop them. The list covers separators, comments, brackets,
    // blanks, quote marks, more than one schema prefix and the empty string.
    const char* const hostile[] = {
        "FontFace__id; DROP TABLE FontFace",
        "FontFace__id--",
        "FontFace__(SELECT 1)",
        "Font Face__id",
        "\"FontFace\"__id",
        "x.y.z__id",
        "",
    };
    GSqliteQuery query;
    query.AddTableToFromClause("FontFace");
    ASSERT_EQ(0u, query.AddGroupByColumn("FontFace__id"));
    ASSERT_EQ(0u, query.AddGroupByColumn("aux.FontFace__type"));
    // Grouping takes a dotted table and column as well as a column id, and each is written exactly
    // as given.
    ASSERT_EQ(0u, query.AddGroupByColumn("FontFace.id"));
    for (const char* text : hostile)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.AddGroupByColumn(text));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.AddTableToFromClause(text));
    }
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.AddTableToFromClause("FontFace WHERE 1=1"));
    EXPECT_EQ(0u, query.AddTableToFromClause("aux.FontFace"));

    // Just the accepted names appear, in the order they were added, so a refused call has left
    // nothing behind in either clause.
    std::string clause;
    query.GetGroupByClause(clause);
    EXPECT_EQ(" GROUP BY FontFace__id, aux.FontFace__type, FontFace.id", clause);
    query.GetFromClause(clause);
    EXPECT_EQ(" FROM FontFace ,  aux.FontFace ", clause);
}
