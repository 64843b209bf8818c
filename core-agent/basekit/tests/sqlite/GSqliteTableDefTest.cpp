/*
 * Checks the SQL written by GSqliteTableDef and its primary-key and lookup variants, then how a
 * raw SqliteChange becomes a GKVTree record. The two halves meet in the recording columns: a table
 * keeps a sorted set of references such as new.id for each kind of change, the trigger passes
 * their values in that order, and the transform pairs the values with the set by position. A name
 * mapping then turns a reference into the key used in the record. The changes are built by hand
 * with Change, so no database is opened.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GKVTree.h"
#include "GSqliteTableDef.h"
#include "GValue.h"

namespace
{
typedef GSqliteColumnDef C;

boost::shared_ptr<GSqliteTableDef> OneColumnTable()
{
    boost::shared_ptr<GSqliteTableDef> table(new GSqliteTableDef("T"));
    table->AddColumnDef(new GSqliteIntColumnDef("c", C::eNull, C::eNotUnique));
    return table;
}

// A change holds its values through shared pointers, so each one is copied to the heap.
boost::shared_ptr<GValue> Value(const GValue& v)
{
    return boost::shared_ptr<GValue>(new GValue(v));
}

// The values must come in the sorted order of the table's recording set for this type, because
// nothing in the change says which column a value belongs to.
SqliteChange Change(ESqliteDatabaseChangeType type, const std::string& table,
                    const std::vector<GValue>& values)
{
    SqliteChange change;
    change.type = type;
    change.tableName = table;
    for (const GValue& v : values)
        change.values.push_back(Value(v));
    return change;
}

}  // namespace

TEST(GSqliteTableDefTest, CreateTableTextForEachFlagPair)
{
    // A word that is left out still leaves its blank behind, hence the two blanks after CREATE for
    // a table that is not temporary.
    const boost::shared_ptr<GSqliteTableDef> table = OneColumnTable();
    struct
    {
        bool ifNotExists, temporary;
        const char* sql;
    } cases[] = {
        {true, false, " CREATE  TABLE IF NOT EXISTS T ( c INTEGER ) ; "},
        {false, true, " CREATE TEMPORARY TABLE T ( c INTEGER ) ; "},
        {true, true, " CREATE TEMPORARY TABLE IF NOT EXISTS T ( c INTEGER ) ; "},
        {false, false, " CREATE  TABLE T ( c INTEGER ) ; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, table->GetCreateTableSql(c.ifNotExists, c.temporary));
}

TEST(GSqliteTableDefTest, CreateTableOrdersColumnsUniqueAndCheckConstraints)
{
    GSqlitePrimaryKeyTableDef item("Item");
    item.AddColumnDef(new GSqliteIntColumnDef("a", C::eNull, C::eNotUnique));
    item.AddColumnDef(new GSqliteIntColumnDef("b", C::eNull, C::eNotUnique));
    // A constraint over several columns is written after the column list, not beside a column.
    item.AddClusteredUniqueConstraint({"a", "b"});
    EXPECT_EQ(" CREATE  TABLE IF NOT EXISTS Item ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , a "
              "INTEGER, b INTEGER, UNIQUE( a, b )  ) ; ",
              item.GetCreateTableSql(true, false));

    // One name is ignored; three are written; table checks precede column checks.
    GSqliteTableDef t("T");
    t.AddColumnDef(new GSqliteBoolColumnDef("f", C::eNotNull));
    t.AddColumnDef(new GSqliteIntColumnDef("g", C::eNull, C::eNotUnique));
    // A null column is ignored and does not show up in the SQL or in the names. The cast picks the
    // raw pointer overload, since nullptr alone would also fit the shared pointer one.
    t.AddColumnDef(static_cast<GSqliteColumnDef*>(nullptr));
    t.AddClusteredUniqueConstraint({"f"});
    // The name h is no column of this table and is written all the same: the names are not
    // compared with the columns.
    t.AddClusteredUniqueConstraint({"f", "g", "h"});
    t.AddCheckConstraint(GSqliteCheckConstraint("positive", "g > 0"));
    EXPECT_EQ(" CREATE  TABLE T ( f INTEGER NOT NULL , g INTEGER, UNIQUE( f, g, h ) ,  CONSTRAINT "
              "positive CHECK ( g > 0 ) ,  CONSTRAINT f_boolValue_constraint CHECK ( f IN ( 0, 1 )  )  ) ; ",
              t.GetCreateTableSql(false, false));
    // Removes only the unique constraints; columns and checks stay.
    t.ClearClusteredUniqueConstraint();
    EXPECT_EQ(std::string::npos, t.GetCreateTableSql(false, false).find("UNIQUE"));

    std::vector<std::string> names;
    EXPECT_EQ(0u, t.GetColumnNames(names));
    EXPECT_EQ((std::vector<std::string>{"f", "g"}), names);
}

TEST(GSqliteTableDefTest, FindsColumnsByExactName)
{
    GSqlitePrimaryKeyTableDef item("Item");
    // Starts with a real column, so the last line of this test proves that a failed lookup clears
    // the pointer.
    boost::shared_ptr<GSqliteColumnDef> column(new GSqliteIntColumnDef("x", C::eNull, C::eNotUnique));
    EXPECT_EQ(0u, item.GetColumnDefByName("id", column));
    ASSERT_TRUE(column);
    EXPECT_EQ("id", column->GetColumnName());
    EXPECT_EQ(CoreErrorCodes::kNotFound, item.GetColumnDefByName("ID", column));
    EXPECT_FALSE(column);
}

TEST(GSqliteTableDefTest, TriggerAndIndexTexts)
{
    GSqliteTableDef t("Item");
    // With nothing defined, this text is a single blank, while the other two are empty.
    EXPECT_EQ(" ", t.GetCreateTriggerSql());
    EXPECT_EQ("", t.GetFKCreateTriggerSql());
    EXPECT_EQ("", t.GetCreateIndexSql());
    t.AddIndexDef(new GSqliteIndexDef("Item", "owner_id", GSqliteIndexDef::eSortAscending,
                                      GSqliteIndexDef::eNonUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName));
    // A null index is skipped, so the text below holds two statements.
    t.AddIndexDef(boost::shared_ptr<GSqliteIndexDef>());
    t.AddIndexDef(new GSqliteIndexDef("Item", "code", GSqliteIndexDef::eSortDescending,
                                      GSqliteIndexDef::eUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName));
    EXPECT_EQ("CREATE  INDEX Item_owner_id_idx ON Item ( owner_id ASC ) ;  \n"
              "CREATE  UNIQUE  INDEX Item_code_idx ON Item ( code DESC ) ;  \n",
              t.GetCreateIndexSql());
}

TEST(GSqliteTableDefTest, RecordingSetsAndMappings)
{
    GSqlitePrimaryKeyTableDef item("Item");
    // The primary-key table sets these references up itself. Deletion uses old.id, because a
    // deleted row has no new values in an SQLite trigger.
    EXPECT_EQ((std::set<std::string>{"new.id"}), item.GetInsertRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"new.id"}), item.GetUpdateRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"old.id"}), item.GetDeleteRecordingTriggerColumns());
    EXPECT_EQ("primary", item.ConvertRecordingTriggerColumnName("new.id"));
    EXPECT_EQ("primary", item.ConvertRecordingTriggerColumnName("old.id"));
    // A reference without a mapping comes back unchanged.
    EXPECT_EQ("new.other", item.ConvertRecordingTriggerColumnName("new.other"));

    boost::shared_ptr<GSqliteColumnDef> id;
    ASSERT_EQ(0u, item.GetColumnDefByName("id", id));
    // The first mapping wins; a reference is held once.
    EXPECT_EQ(0u, item.AddRecordingTriggerColumnNameMapping(id, kSqliteColumnTriggerRef_New, "other"));
    // The second mapping for new.id was answered with success but had no effect.
    EXPECT_EQ("primary", item.ConvertRecordingTriggerColumnName("new.id"));
    EXPECT_EQ(0u, item.AddInsertRecordingTriggerColumn(id));
    EXPECT_EQ(1u, item.GetInsertRecordingTriggerColumns().size());
    // An update has values from before and after, so both references to one column can be recorded
    // side by side.
    EXPECT_EQ(0u, item.AddUpdateRecordingTriggerColumn(id, kSqliteColumnTriggerRef_Old));
    EXPECT_EQ((std::set<std::string>{"new.id", "old.id"}), item.GetUpdateRecordingTriggerColumns());

    const boost::shared_ptr<GSqliteColumnDef> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, item.AddInsertRecordingTriggerColumn(none));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, item.AddUpdateRecordingTriggerColumn(none, kSqliteColumnTriggerRef_New));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, item.AddDeleteRecordingTriggerColumn(none));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              item.AddRecordingTriggerColumnNameMapping(none, kSqliteColumnTriggerRef_New, "k"));

    // 3 is none of the known change types; the answer is an empty set, not an error.
    EXPECT_TRUE(item.GetRecordingTriggerColumns(static_cast<ESqliteDatabaseChangeType>(3)).empty());

    // Clears the recorded columns of all three kinds and the name mappings with them.
    item.ClearAllRecordingTriggers();
    EXPECT_EQ("", item.GetRecordingTriggerSql());
    EXPECT_TRUE(item.GetRecordingTriggerColumnNameMap().empty());
}

TEST(GSqliteTableDefTest, RecordingTriggerTextForInsertSet)
{
    GSqliteTableDef item("Item");
    boost::shared_ptr<GSqliteColumnDef> id(new GSqlitePrimaryKeyColumnDef("id"));
    item.AddColumnDef(id);
    // A plain table starts without recorded columns, so the insert set holds just this one.
    ASSERT_EQ(0u, item.AddInsertRecordingTriggerColumn(id));
    // The trigger passes the table name and the recorded references to an SQL function. A
    // temporary trigger exists only in the connection that creates it, so the text has to be run
    // again for each connection.
    const std::string expected =
        "CREATE TEMPORARY TRIGGER Item_insert_row_trigger AFTER INSERT ON Item\n"
        " BEGIN \n"
        "  SELECT SqliteDatabaseFunc_Insert(\"Item\", new.id);\n"
        " END ; \n";
    EXPECT_EQ(expected, item.GetRecordingTriggerSql(kDatabaseChangeType_Insert));
    EXPECT_EQ("", item.GetRecordingTriggerSql(kDatabaseChangeType_Update));
    // Without a type the texts of all kinds are joined; update and delete add nothing here.
    EXPECT_EQ(expected, item.GetRecordingTriggerSql());
}

TEST(GSqliteTableDefTest, LookupTableColumnsConstraintIndexAndJoins)
{
    // Trigger names carry a number from a counter shared by the whole process, so it is read
    // before the table is made. Fixed numbers would depend on which tests ran earlier. Each
    // foreign key uses three: n to n + 2 for Face_id, n + 3 to n + 5 for Keyword_id.
    const TUInt32 n = GSqliteForeignKeyColumnDef::sSequenceNum.load();
    GSqliteLookupTableDef link("FaceKeyword", "Face", "Keyword", "id", "id");
    EXPECT_EQ("Face_id", link.GetLeftLookupColumnName());
    EXPECT_EQ("Keyword_id", link.GetRightLookupColumnName());
    EXPECT_EQ(" CREATE  TABLE IF NOT EXISTS FaceKeyword ( Face_id INTEGER NOT NULL  REFERENCES Face ( id ) , "
              "Keyword_id INTEGER NOT NULL  REFERENCES Keyword ( id ) , UNIQUE( Face_id, Keyword_id )  ) ; ",
              link.GetCreateTableSql(true, false));
    // Only the right column gets an index of its own. SQLite backs the UNIQUE constraint with an
    // index that starts with Face_id, which already serves lookups by the left column.
    EXPECT_EQ("CREATE  INDEX FaceKeyword_Keyword_id_idx ON FaceKeyword ( Keyword_id ASC ) ;  \n",
              link.GetCreateIndexSql());

    const std::string triggers = link.GetFKCreateTriggerSql();
    for (const std::string& name :
         {"fkc_FaceKeyword_Face_id_insert_" + std::to_string(n), "fkc_FaceKeyword_Face_id_update_" + std::to_string(n + 1),
          "fkc_Face_id_delete_" + std::to_string(n + 2), "fkc_FaceKeyword_Keyword_id_insert_" + std::to_string(n + 3),
          "fkc_Keyword_id_delete_" + std::to_string(n + 5)})
        EXPECT_NE(std::string::npos, triggers.find("CREATE TRIGGER " + name + " ")) << name;

    EXPECT_EQ((std::set<std::string>{"old.Face_id", "old.Keyword_id"}), link.GetDeleteRecordingTriggerColumns());
    EXPECT_EQ((std::set<std::string>{"new.Face_id", "new.Keyword_id"}), link.GetUpdateRecordingTriggerColumns());
    // The left column is always reported as primary and the right one as secondary, for old and
    // new values alike.
    EXPECT_EQ("primary", link.ConvertRecordingTriggerColumnName("old.Face_id"));
    EXPECT_EQ("secondary", link.ConvertRecordingTriggerColumnName("new.Keyword_id"));

    const std::vector<std::string> joins = link.CreateJoinClauses(GSqliteQuery::eInnerJoin);
    ASSERT_EQ(2u, joins.size());
    // The first clause starts from Face and the second from the link table, so the order matters
    // and Face itself has to be in the FROM clause.
    EXPECT_EQ(" JOIN FaceKeyword ON Face.id = FaceKeyword.Face_id ", joins[0]);
    EXPECT_EQ(" JOIN Keyword ON FaceKeyword.Keyword_id = Keyword.id ", joins[1]);
}

// --- Change records ---------------------------------------------------------

TEST(GSqliteTableDefTest, TransformsInsertIntoPrimaryKeyRecord)
{
    GSqlitePrimaryKeyTableDef item("Item");
    boost::shared_ptr<GKVTree> out(new GKVTree());
    // An entry left from earlier use must not survive into the new record.
    out->SetValueForKey(GValue("stale"), "stale");
    ASSERT_EQ(0u, item.TransformSqliteChange(Change(kDatabaseChangeType_Insert, "Item", {GValue(7)}), out));
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->GetValuePtrForKey("stale"));
    ASSERT_TRUE(out->GetValuePtrForKey("type"));
    // An insert is recorded as type 0 and the delete in the next test as type 1.
    EXPECT_TRUE(*out->GetValuePtrForKey("type") == GValue(0u));
    EXPECT_TRUE(*out->GetValuePtrForKey("name") == GValue("Item"));
    ASSERT_TRUE(out->GetValuePtrForKey("primary"));
    EXPECT_TRUE(*out->GetValuePtrForKey("primary") == GValue(7));
}

TEST(GSqliteTableDefTest, TransformsLinkDeleteAndUnmappedReferences)
{
    GSqliteLookupTableDef link("FaceKeyword", "Face", "Keyword", "id", "id");
    // Starts out null: the transform creates the tree itself.
    boost::shared_ptr<GKVTree> out;
    // The delete set is old.Face_id, old.Keyword_id in this order, so 3 becomes primary and 9
    // becomes secondary.
    ASSERT_EQ(0u, link.TransformSqliteChange(
                      Change(kDatabaseChangeType_Delete, "FaceKeyword", {GValue(3), GValue(9)}), out));
    EXPECT_TRUE(*out->GetValuePtrForKey("type") == GValue(1u));
    EXPECT_TRUE(*out->GetValuePtrForKey("primary") == GValue(3));
    EXPECT_TRUE(*out->GetValuePtrForKey("secondary") == GValue(9));

    GSqliteTableDef t("T");
    boost::shared_ptr<GSqliteColumnDef> label(new GSqliteStringColumnDef("label", C::eNull, C::eNotUnique));
    t.AddColumnDef(label);
    t.AddInsertRecordingTriggerColumn(label);
    ASSERT_EQ(0u, t.TransformSqliteChange(Change(kDatabaseChangeType_Insert, "T", {GValue("x")}), out));
    // The column has no mapping, so the reference itself serves as the key.
    ASSERT_TRUE(out->GetValuePtrForKey("new.label"));
    EXPECT_TRUE(*out->GetValuePtrForKey("new.label") == GValue("x"));
}

TEST(GSqliteTableDefTest, TransformRefusesCountMismatchAndEmptyValue)
{
    GSqliteLookupTableDef link("L", "A", "B", "id", "id");
    // Raises the update set to three references, so a change with two values no longer matches.
    // The column does not have to belong to the table.
    link.AddUpdateRecordingTriggerColumn(
        boost::shared_ptr<GSqliteColumnDef>(new GSqliteIntColumnDef("extra", C::eNull, C::eNotUnique)),
        kSqliteColumnTriggerRef_Old);
    boost::shared_ptr<GKVTree> out;
    EXPECT_EQ(CoreErrorCodes::kError,
              link.TransformSqliteChange(Change(kDatabaseChangeType_Update, "L", {GValue(1), GValue(2)}), out));
    ASSERT_TRUE(out);
    std::vector<std::string> keys;
    out->GetKeys(keys);
    // Name and type are written before the values are counted, so they are in the tree even though
    // the call fails; no value is.
    EXPECT_EQ((std::vector<std::string>{"name", "type"}), keys);

    SqliteChange change = Change(kDatabaseChangeType_Delete, "L", {GValue(1), GValue(2)});
    change.values[1].reset();
    EXPECT_EQ(CoreErrorCodes::kNullPointer, link.TransformSqliteChange(change, out));
    // The first value was stored before the empty second one stopped the call. After an error the
    // record may be incomplete, so the code has to be checked before it is used.
    EXPECT_TRUE(out->GetValuePtrForKey("primary"));

    boost::shared_ptr<GKVTree> none;
    // The two single steps need an existing tree, unlike the whole transform, which makes one.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, link.TransformSqliteChangeInfo(change, none));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, link.TransformSqliteChangeValues(change, none));
}

TEST(GSqliteTableDefTest, ProcessChangedColumnValuesForEachFlagPair)
{
    // The eight cases follow three rules: the new value stays if the values differ or keep is set,
    // the old value stays only if they differ and drop is not set, and the column is listed
    // exactly when they differ. With keep and drop both false, equal values therefore vanish
    // completely.
    struct
    {
        bool keep, drop, differ;
        bool newStays, oldStays, listed;
    } cases[] = {
        {false, true, true, true, false, true},   {false, true, false, false, false, false},
        {true, false, true, true, true, true},    {true, false, false, true, false, false},
        {true, true, true, true, false, true},    {true, true, false, true, false, false},
        {false, false, true, true, true, true},   {false, false, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keep << c.drop << c.differ);
        boost::shared_ptr<GKVTree> tree(new GKVTree());
        tree->SetValueForKey(GValue("a"), "new");
        tree->SetValueForKey(GValue(c.differ ? "b" : "a"), "old");
        std::vector<std::string> changed;
        ASSERT_EQ(0u, GSqliteTableDef::ProcessChangedColumnValues("new", "old", c.keep, c.drop, tree, changed));
        EXPECT_EQ(c.newStays, tree->GetValuePtrForKey("new") != nullptr);
        EXPECT_EQ(c.oldStays, tree->GetValuePtrForKey("old") != nullptr);
        // The changed column is listed under the key of its new value.
        EXPECT_EQ(c.listed ? std::vector<std::string>{"new"} : std::vector<std::string>{}, changed);
    }

    boost::shared_ptr<GKVTree> tree(new GKVTree());
    tree->SetValueForKey(GValue("a"), "new");
    std::vector<std::string> changed;
    // There is no old value to compare with. The call fails before it removes anything, so the new
    // value is still there.
    EXPECT_EQ(CoreErrorCodes::kNullPointer,
              GSqliteTableDef::ProcessChangedColumnValues("new", "old", false, true, tree, changed));
    EXPECT_TRUE(tree->GetValuePtrForKey("new"));
    boost::shared_ptr<GKVTree> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              GSqliteTableDef::ProcessChangedColumnValues("new", "old", false, true, none, changed));
}

namespace
{
// Reports an update only when "label" changed.
class GWatchedTableDef : public GSqlitePrimaryKeyTableDef
{
public:
    // Records the new and the old value of both columns for updates. The separate key names let
    // the transform below find the two halves of each pair; the id comes from the base class.
    GWatchedTableDef() : GSqlitePrimaryKeyTableDef("Watched")
    {
        for (const char* name : {"label", "note"})
        {
            boost::shared_ptr<GSqliteColumnDef> column(new GSqliteStringColumnDef(name, C::eNull, C::eNotUnique));
            AddColumnDef(column);
            AddUpdateRecordingTriggerColumn(column, kSqliteColumnTriggerRef_New);
            AddUpdateRecordingTriggerColumn(column, kSqliteColumnTriggerRef_Old);
            AddRecordingTriggerColumnNameMapping(column, kSqliteColumnTriggerRef_New, std::string("Watched__") + name);
            AddRecordingTriggerColumnNameMapping(column, kSqliteColumnTriggerRef_Old, std::string("old_Watched__") + name);
        }
    }

    TUInt32 TransformSqliteChange(const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData) const override
    {
        // The base class fills the record first, since the comparison needs both values under
        // their mapped keys. Inserts and deletes are returned as they are.
        TUInt32 err = GSqliteTableDef::TransformSqliteChange(rawChange, outData);
        if (err || rawChange.type != kDatabaseChangeType_Update)
            return err;
        std::vector<std::string> changed;
        for (const char* name : {"label", "note"})
        {
            // With keep false and drop true, an unchanged column disappears and a changed one
            // leaves only its new value.
            err = ProcessChangedColumnValues(std::string("Watched__") + name, std::string("old_Watched__") + name,
                                             false, true, outData, changed);
            if (err)
                return err;
        }
        // Adds the list of changed keys to the record, or empties the record when the list is
        // empty.
        return CompleteTransformSqliteChange(changed, outData);
    }
};

// Update set order: new.id, new.label, new.note, old.label, old.note.
SqliteChange WatchedUpdate(const char* newLabel, const char* oldLabel)
{
    // The note is "n" on both sides, so only the label can count as changed.
    return Change(kDatabaseChangeType_Update, "Watched",
                  {GValue(5), GValue(newLabel), GValue("n"), GValue(oldLabel), GValue("n")});
}
}  // namespace

TEST(GSqliteTableDefTest, PrunedUpdateKeepsOnlyChangedColumns)
{
    GWatchedTableDef table;
    boost::shared_ptr<GKVTree> out;
    ASSERT_EQ(0u, table.TransformSqliteChange(WatchedUpdate("b", "a"), out));
    std::vector<std::string> keys;
    out->GetKeys(keys);
    // The note and both old values are gone; the label stays because it went from "a" to "b". The
    // id is not compared and stays as primary.
    EXPECT_EQ((std::vector<std::string>{"Watched__label", "keys_changed", "name", "primary", "type"}), keys);
    EXPECT_TRUE(*out->GetValuePtrForKey("keys_changed") == GValue(std::vector<std::string>{"Watched__label"}));

    // Nothing changed, so even type, name and primary are removed. The call still succeeds: an
    // empty tree, not an error code, tells the caller that there is nothing to report.
    ASSERT_EQ(0u, table.TransformSqliteChange(WatchedUpdate("a", "a"), out));
    keys.clear();
    out->GetKeys(keys);
    EXPECT_TRUE(keys.empty());

    boost::shared_ptr<GKVTree> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GSqliteTableDef::CompleteTransformSqliteChange({"x"}, none));
}
