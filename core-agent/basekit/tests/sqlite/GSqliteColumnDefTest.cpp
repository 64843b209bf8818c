#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "GSqliteColumnDef.h"

namespace
{
typedef GSqliteColumnDef C;

struct SDeclarationCase
{
    const char* label;
    std::shared_ptr<GSqliteColumnDef> column;
    const char* declaration;
    const char* checkConstraint;
};

std::vector<SDeclarationCase> DeclarationCases()
{
    return {
        {"default column", std::make_shared<GSqliteColumnDef>(), " ", ""},
        {"int not null", std::make_shared<GSqliteIntColumnDef>("count", C::eNotNull, C::eNotUnique),
         "count INTEGER NOT NULL ", ""},
        {"int nullable", std::make_shared<GSqliteIntColumnDef>("code", C::eNull, C::eNotUnique),
         "code INTEGER", ""},
        {"int not null unique", std::make_shared<GSqliteIntColumnDef>("code", C::eNotNull, C::eUnique),
         "code INTEGER NOT NULL  UNIQUE ", ""},
        {"null rule 2 acts as not null, unique rule 2 as not unique",
         std::make_shared<GSqliteIntColumnDef>("x", static_cast<C::ENullCriteria>(2),
                                               static_cast<C::EUniqueCriteria>(2)),
         "x INTEGER NOT NULL ", ""},
        {"int negative default",
         std::make_shared<GSqliteIntColumnDef>("flags", -1, C::eNotNull, C::eNotUnique),
         "flags INTEGER DEFAULT -1 NOT NULL ", ""},
        {"int verbatim type",
         std::make_shared<GSqliteIntColumnDef>("n", std::string("INTEGER DEFAULT 7"), C::eNull,
                                               C::eNotUnique),
         "n INTEGER DEFAULT 7", ""},
        {"text", std::make_shared<GSqliteStringColumnDef>("key", C::kNullCriteria_NotNull,
                                                          C::kUniqueCriteria_Unique),
         "key TEXT NOT NULL  UNIQUE ", ""},
        {"text default", std::make_shared<GSqliteStringColumnDef>("label", "none"),
         "label TEXT DEFAULT 'none' NOT NULL ", ""},
        {"text default with a quote stays one literal",
         std::make_shared<GSqliteStringColumnDef>("label", "it's"),
         "label TEXT DEFAULT 'it''s' NOT NULL ", ""},
        {"text value list",
         std::make_shared<GSqliteStringColumnDef>("mode", std::vector<std::string>{"a", "b"},
                                                  C::eNotNull, C::eNotUnique),
         "mode TEXT NOT NULL ",
         " CONSTRAINT mode_stringValue_constraint CHECK ( mode IN ( 'a', 'b' )  ) "},
        {"text value list keeps a percent sign single",
         std::make_shared<GSqliteStringColumnDef>("pct", std::vector<std::string>{"50%", "O'Brien"},
                                                  C::eNull, C::eNotUnique),
         "pct TEXT",
         " CONSTRAINT pct_stringValue_constraint CHECK ( pct IN ( '50%', 'O''Brien' )  ) "},
        {"enum", std::make_shared<GSqliteEnumColumnDef>("kind", std::vector<TSInt32>{1, 2}, C::eNotNull,
                                                        C::eNotUnique),
         "kind INTEGER NOT NULL ", " CONSTRAINT kind_enumValue_constraint CHECK ( kind IN ( 1, 2 )  ) "},
        {"enum with default and negative values",
         std::make_shared<GSqliteEnumColumnDef>("status", std::vector<TSInt32>{-1, 0, 4}, C::eNotNull,
                                                C::eNotUnique, 0),
         "status INTEGER DEFAULT 0 NOT NULL ",
         " CONSTRAINT status_enumValue_constraint CHECK ( status IN ( -1, 0, 4 )  ) "},
        {"enum with empty list",
         std::make_shared<GSqliteEnumColumnDef>("e", std::vector<TSInt32>{}, C::eNull, C::eNotUnique),
         "e INTEGER", " CONSTRAINT e_enumValue_constraint CHECK ( e IN (  )  ) "},
        {"bool default false",
         std::make_shared<GSqliteBoolColumnDef>("fontIsLocal", false, C::kNullCriteria_NotNull),
         "fontIsLocal INTEGER DEFAULT 0 NOT NULL ",
         " CONSTRAINT fontIsLocal_boolValue_constraint CHECK ( fontIsLocal IN ( 0, 1 )  ) "},
        {"bool default true", std::make_shared<GSqliteBoolColumnDef>("isLocked", true, C::eNotNull),
         "isLocked INTEGER DEFAULT 1 NOT NULL ",
         " CONSTRAINT isLocked_boolValue_constraint CHECK ( isLocked IN ( 0, 1 )  ) "},
        {"bool without default", std::make_shared<GSqliteBoolColumnDef>("b", C::eNull), "b INTEGER",
         " CONSTRAINT b_boolValue_constraint CHECK ( b IN ( 0, 1 )  ) "},
        {"date-time", std::make_shared<GSqliteDateTimeColumnDef>("d", C::eNotNull), "d TEXT NOT NULL ",
         ""},
        {"date-time empty default", std::make_shared<GSqliteDateTimeColumnDef>("added", C::eNull, ""),
         "added TEXT DEFAULT ''", ""},
        {"date-time current time",
         std::make_shared<GSqliteDateTimeColumnDef>("added", C::eNotNull,
                                                    GSqliteDateTimeColumnDef::kCurrentTimeStamp),
         "added TEXT DEFAULT CURRENT_TIMESTAMP NOT NULL ", ""},
        {"date-time other default",
         std::make_shared<GSqliteDateTimeColumnDef>("added", C::eNull, "2000-01-01 00:00:00"),
         "added TEXT DEFAULT '2000-01-01 00:00:00'", ""},
        {"primary key", std::make_shared<GSqlitePrimaryKeyColumnDef>("id"),
         "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL ", ""},
        {"foreign key",
         std::make_shared<GSqliteForeignKeyColumnDef>("owner_id", "Item", "Owner", "id", C::eNotNull,
                                                      C::eNotUnique),
         "owner_id INTEGER NOT NULL  REFERENCES Owner ( id ) ", ""},
        {"nullable foreign key",
         std::make_shared<GSqliteForeignKeyColumnDef>("owner_id", "Item", "Owner", "id", C::eNull,
                                                      C::eNotUnique),
         "owner_id INTEGER REFERENCES Owner ( id ) ", ""},
    };
}
}  // namespace

TEST(GSqliteColumnDefTest, DeclaresEachColumnKindByteExact)
{
    for (const SDeclarationCase& c : DeclarationCases())
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.declaration, c.column->GetDeclarationSql());
        EXPECT_EQ(c.checkConstraint, c.column->GetCheckConstraintSql());
    }
}

TEST(GSqliteColumnDefTest, OnlyTextColumnsWithoutValueListGetStringNoCaseCollation)
{
    GSqliteStringColumnDef text("t", C::eNull, C::eNotUnique);
    GSqliteStringColumnDef withDefault("t", "x");
    GSqliteStringColumnDef valueList("t", std::vector<std::string>{"a"}, C::eNull, C::eNotUnique);
    GSqliteIntColumnDef integer("i", C::eNull, C::eNotUnique);
    ASSERT_TRUE(text.GetCollationSequencePtr());
    EXPECT_EQ("StringNoCase", text.GetCollationSequencePtr()->GetName());
    ASSERT_TRUE(withDefault.GetCollationSequencePtr());
    EXPECT_FALSE(valueList.GetCollationSequencePtr());
    EXPECT_FALSE(integer.GetCollationSequencePtr());
    // Each text column has its own handler.
    EXPECT_NE(text.GetCollationSequencePtr(), withDefault.GetCollationSequencePtr());

    text.SetCollationSequenceHandler(boost::shared_ptr<GSqliteCollationSequence>());
    EXPECT_FALSE(text.GetCollationSequencePtr());
}

TEST(GSqliteColumnDefTest, CheckConstraintNeedsNameAndExpressionAndIsReplaced)
{
    EXPECT_EQ(" CONSTRAINT c CHECK ( x > 0 ) ", GSqliteCheckConstraint("c", "x > 0").GetDeclarationSql());
    EXPECT_EQ("", GSqliteCheckConstraint("", "x > 0").GetDeclarationSql());
    EXPECT_EQ("", GSqliteCheckConstraint("c", "").GetDeclarationSql());
    EXPECT_EQ("", GSqliteCheckConstraint().GetDeclarationSql());

    GSqliteIntColumnDef column("x", C::eNull, C::eNotUnique);
    column.SetCheckConstraint(GSqliteCheckConstraint("first", "x > 0"));
    column.SetCheckConstraint(GSqliteInCheckConstraint("second", "x", std::vector<TSInt32>{3}));
    EXPECT_EQ(" CONSTRAINT second CHECK ( x IN ( 3 )  ) ", column.GetCheckConstraintSql());
    // The constraint stays outside the declaration.
    EXPECT_EQ("x INTEGER", column.GetDeclarationSql());
    column.SetCheckConstraint(GSqliteCheckConstraint("", "x > 0"));
    EXPECT_EQ("", column.GetCheckConstraintSql());
}

TEST(GSqliteColumnDefTest, CopyCarriesNameTypeAndRulesOnly)
{
    GSqliteBoolColumnDef original("flag", true, C::eNotNull);
    original.SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GSqliteStringCollationSequence()));

    GSqliteColumnDef copy(original);
    EXPECT_EQ(original.GetDeclarationSql(), copy.GetDeclarationSql());
    EXPECT_EQ("", copy.GetCheckConstraintSql());
    EXPECT_FALSE(copy.GetCollationSequencePtr());

    GSqliteStringColumnDef assigned("other", std::vector<std::string>{"z"}, C::eNull, C::eUnique);
    const std::string keptCheck = assigned.GetCheckConstraintSql();
    static_cast<GSqliteColumnDef&>(assigned) = original;
    EXPECT_EQ("flag INTEGER DEFAULT 1 NOT NULL ", assigned.GetDeclarationSql());
    EXPECT_EQ(keptCheck, assigned.GetCheckConstraintSql());
}

TEST(GSqliteColumnDefTest, ForeignKeyTriggersTakeThreeConsecutiveNumbers)
{
    GSqliteForeignKeyColumnDef column("owner_id", "Item", "Owner", "id", C::eNotNull, C::eNotUnique);
    const TUInt32 n = GSqliteForeignKeyColumnDef::sSequenceNum.load();
    const std::string N0 = std::to_string(n), N1 = std::to_string(n + 1), N2 = std::to_string(n + 2);
    const std::string expected =
        "CREATE TRIGGER fkc_Item_owner_id_insert_" + N0 +
        " BEFORE INSERT ON Item FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'INSERT ON TABLE \"Item\" "
        "VIOLATES FOREIGN KEY CONSTRAINT \"fkc_Item_owner_id_insert_" + N0 +
        "\" ') WHERE ( SELECT id FROM Owner WHERE id = NEW.owner_id ) IS NULL ; END ; "
        "CREATE TRIGGER fkc_Item_owner_id_update_" + N1 +
        " BEFORE UPDATE ON Item FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'UPDATE ON TABLE \"Item\" "
        "VIOLATES FOREIGN KEY CONSTRAINT \"fkc_Item_owner_id_update_" + N1 +
        "\" ') WHERE ( SELECT id FROM Owner WHERE id = NEW.owner_id ) IS NULL ; END ; "
        "CREATE TRIGGER fkc_Owner_id_delete_" + N2 +
        " BEFORE DELETE ON Owner FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'DELETE ON TABLE \"Owner\" "
        "VIOLATES FOREIGN KEY CONSTRAINT \"fkc_Owner_id_delete_" + N2 +
        "\" ' ) WHERE ( SELECT owner_id FROM Item WHERE owner_id = OLD.id ) IS NOT NULL ; END ; ";
    EXPECT_EQ(expected, column.GetTriggerSql());
    EXPECT_EQ(n + 3, GSqliteForeignKeyColumnDef::sSequenceNum.load());

    // A second column continues the numbering; a nullable one uses none.
    GSqliteForeignKeyColumnDef second("b_id", "Item", "B", "id", C::eNotNull, C::eNotUnique);
    EXPECT_NE(std::string::npos, second.GetTriggerSql().find("fkc_Item_b_id_insert_" + std::to_string(n + 3) + " "));
    GSqliteForeignKeyColumnDef nullable("c_id", "Item", "C", "id", C::eNull, C::eNotUnique);
    EXPECT_EQ("", nullable.GetTriggerSql());
    EXPECT_EQ(n + 6, GSqliteForeignKeyColumnDef::sSequenceNum.load());

    EXPECT_EQ(" LEFT OUTER JOIN Owner ON Item.owner_id = Owner.id ",
              column.CreateJoinClause(GSqliteQuery::eLeftOuterJoin));
    EXPECT_EQ("Owner", column.GetForeignTableName());
    EXPECT_EQ("id", column.GetForeignColumnName());
}

TEST(GSqliteColumnDefTest, OtherColumnKindsHaveNoTriggerText)
{
    EXPECT_EQ("", GSqliteIntColumnDef("a", C::eNotNull, C::eNotUnique).GetTriggerSql());
    EXPECT_EQ("", GSqlitePrimaryKeyColumnDef("id").GetTriggerSql());
    EXPECT_EQ("", GSqliteBoolColumnDef("b", C::eNotNull).GetTriggerSql());
}

TEST(GSqliteColumnDefTest, IndexStatementsByteExact)
{
    struct
    {
        GSqliteIndexDef index;
        const char* sql;
    } cases[] = {
        {GSqliteIndexDef("Item", "owner_id", GSqliteIndexDef::eSortAscending,
                         GSqliteIndexDef::eNonUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName),
         "CREATE  INDEX Item_owner_id_idx ON Item ( owner_id ASC ) ; "},
        {GSqliteIndexDef("Item", "code", GSqliteIndexDef::eSortDescending, GSqliteIndexDef::eUniqueIndex,
                         GSqliteIndexDef::kUseDefaultIndexName),
         "CREATE  UNIQUE  INDEX Item_code_idx ON Item ( code DESC ) ; "},
        {GSqliteIndexDef("Item", "code", GSqliteIndexDef::eSortAscending,
                         GSqliteIndexDef::eNonUniqueIndex, "byCode"),
         "CREATE  INDEX byCode ON Item ( code ASC ) ; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.index.GetCreateIndexSql());
}

TEST(GSqliteColumnDefTest, StringNoCaseOrdersWithoutRegardToLetterCase)
{
    GSqliteStringCollationSequence collation;
    EXPECT_EQ("StringNoCase", collation.GetName());
    EXPECT_EQ("Other", GSqliteStringCollationSequence("Other").GetName());

    char abc[] = "abc";
    char ABD[] = "ABD";
    char ABC[] = "ABC";
    char* const pAbc = abc;
    char* const pABD = ABD;
    char* const pABC = ABC;
    // Case never decides against the letters: abc before ABD, ABC before abd.
    EXPECT_LT(collation.Compare(pAbc, pABD), 0);
    EXPECT_GT(collation.Compare(pABD, pAbc), 0);
    EXPECT_LT(collation.Compare(pAbc, 3, pABD, 3), 0);
    EXPECT_LT(collation.Compare(pABC, 3, pABD, 3), 0);
    // The counted form honours the lengths: "AB" sorts before "abc".
    EXPECT_LT(collation.Compare(pABD, 2, pAbc, 3), 0);
    EXPECT_EQ(0, collation.Compare(pAbc, pAbc));
}

TEST(GSqliteColumnDefTest, ConcurrentSchemaTextNeverRepeatsATriggerName)
{
    const int kPerThread = 200;
    std::vector<std::string> texts[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t, &texts] {
            GSqliteForeignKeyColumnDef column("owner_id", "Item", "Owner", "id", C::eNotNull, C::eNotUnique);
            for (int i = 0; i < kPerThread; ++i)
                texts[t].push_back(column.GetTriggerSql());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::string> names;
    const std::regex createTrigger("CREATE TRIGGER (\\S+) ");
    size_t total = 0;
    for (const auto& list : texts)
    {
        for (const std::string& text : list)
        {
            for (std::sregex_iterator it(text.begin(), text.end(), createTrigger), end; it != end; ++it)
            {
                names.insert((*it)[1].str());
                ++total;
            }
        }
    }
    EXPECT_EQ(4u * kPerThread * 3, total);
    EXPECT_EQ(total, names.size());
}
