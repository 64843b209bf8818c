/*
 * Compares the SQL that GSqliteSchemaDef generates with exact texts, then lets SQLite run it,
 * first over a raw sqlite3 handle and then through GSqliteDatabaseConnMgr. MakeShopSchema builds
 * the schema shared by the tests that need real tables. The last two tests check how GSqliteQuery
 * takes the collation for ORDER BY from a schema, found through the connection manager or given
 * directly. That manager is one shared instance for the whole process, so these tests clear its
 * connections to keep their state apart.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteSimpleOperator.h"

namespace
{
typedef GSqliteColumnDef C;

class GVersionedSchemaDef : public GSqliteSchemaDef
{
public:
    explicit GVersionedSchemaDef(TUInt32 version) : mVersion(version) {}
    TUInt32 GetSchemaVersion() const override { return mVersion; }

private:
    TUInt32 mVersion;
};

// Owner(id, name TEXT, active BOOL) <- Item(id, owner_id FK NOT NULL, kind ENUM, label
// with value list, added DATE) and the link table OwnerItem.
boost::shared_ptr<GSqliteSchemaDef> MakeShopSchema()
{
    boost::shared_ptr<GSqliteSchemaDef> schema(new GVersionedSchemaDef(7));
    // Nothing in this function deletes what new returns: each definition is handed over to the Add
    // call that receives it.
    GSqlitePrimaryKeyTableDef* owner = new GSqlitePrimaryKeyTableDef("Owner");
    owner->AddColumnDef(new GSqliteStringColumnDef("name", C::eNotNull, C::eNotUnique));
    owner->AddColumnDef(new GSqliteBoolColumnDef("active", false, C::eNotNull));
    schema->AddTableDef(owner);

    GSqlitePrimaryKeyTableDef* item = new GSqlitePrimaryKeyTableDef("Item");
    item->AddColumnDef(new GSqliteForeignKeyColumnDef("owner_id", "Item", "Owner", "id", C::eNotNull,
                                                      C::eNotUnique));
    // Allows 1 and 2 with 1 as default, so an insert that leaves kind out passes the check and one
    // with 3 fails.
    item->AddColumnDef(new GSqliteEnumColumnDef("kind", {1, 2}, C::eNotNull, C::eNotUnique, 1));
    // Both labels are awkward on purpose: the percent sign must reach the SQL unchanged, and the
    // apostrophe must be doubled.
    item->AddColumnDef(new GSqliteStringColumnDef("label", std::vector<std::string>{"50%", "it's"},
                                                  C::eNull, C::eNotUnique));
    item->AddColumnDef(new GSqliteDateTimeColumnDef("added", C::eNotNull,
                                                    GSqliteDateTimeColumnDef::kCurrentTimeStamp));
    item->AddIndexDef(new GSqliteIndexDef("Item", "owner_id", GSqliteIndexDef::eSortAscending,
                                          GSqliteIndexDef::eNonUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName));
    schema->AddTableDef(item);
    // The link table brings two foreign keys of its own, which count towards the triggers checked
    // below.
    schema->AddTableDef(new GSqliteLookupTableDef("OwnerItem", "Owner", "Item", "id", "id"));
    // The ordering tests rely on this collation, which appears in their SQL as StringNoCase.
    schema->AddCollationSequence(new GSqliteStringCollationSequence());
    return schema;
}

// Returns the first column of the first row. A statement that does not prepare, a result without
// rows and a NULL all give an empty string.
std::string QueryText(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The text belongs to the statement, so it has to be copied into result before this call.
    // Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
    return result;
}
}  // namespace

TEST(GSqliteSchemaDefTest, SchemaTextOfMinimalSchemas)
{
    // Even a schema without tables writes its version.
    EXPECT_EQ("PRAGMA user_version=0 ; ", GSqliteSchemaDef().GetSchemaSql());

    GVersionedSchemaDef schema(3);
    GSqliteTableDef* t = new GSqliteTableDef("T");
    t->AddColumnDef(new GSqliteIntColumnDef("c", C::eNull, C::eNotUnique));
    schema.AddTableDef(t);
    // The comparison covers every blank, so any change in the generator's spacing shows up here.
    EXPECT_EQ("PRAGMA user_version=3 ;  CREATE  TABLE IF NOT EXISTS T ( c INTEGER ) ;  ", schema.GetSchemaSql());
    // A plain table records no columns unless told to, so there is no trigger text.
    EXPECT_EQ("", schema.GetRecordingTriggerSql());
}

TEST(GSqliteSchemaDefTest, TablesInByteOrderAndIndexesLast)
{
    GSqliteSchemaDef schema;
    // Byte order puts capitals before small letters: added as Zeta, beta, Alpha, the tables must
    // come out as Alpha, Zeta, beta.
    for (const char* name : {"Zeta", "beta", "Alpha"})
    {
        GSqliteTableDef* t = new GSqliteTableDef(name);
        t->AddColumnDef(new GSqliteIntColumnDef("c", C::eNull, C::eNotUnique));
        t->AddIndexDef(new GSqliteIndexDef(name, "c", GSqliteIndexDef::eSortAscending,
                                           GSqliteIndexDef::eNonUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName));
        schema.AddTableDef(t);
    }
    // An index added to the schema itself is written after all tables but before the indexes that
    // belong to tables.
    schema.AddIndexDef(new GSqliteIndexDef("Zeta", "c", GSqliteIndexDef::eSortDescending,
                                           GSqliteIndexDef::eUniqueIndex, "schemaLevel"));
    const std::string sql = schema.GetSchemaSql();
    const size_t alpha = sql.find("EXISTS Alpha"), zeta = sql.find("EXISTS Zeta"), beta = sql.find("EXISTS beta");
    // Checking beta is enough: npos is the largest size_t, so a missing Alpha or Zeta fails one of
    // the comparisons that follow.
    ASSERT_NE(std::string::npos, beta);
    EXPECT_LT(alpha, zeta);
    EXPECT_LT(zeta, beta);
    const size_t schemaIndex = sql.find("INDEX schemaLevel");
    EXPECT_LT(beta, schemaIndex);
    EXPECT_LT(schemaIndex, sql.find("INDEX Alpha_c_idx"));
    EXPECT_LT(sql.find("INDEX Alpha_c_idx"), sql.find("INDEX beta_c_idx"));
}

TEST(GSqliteSchemaDefTest, LastTableOfANameWinsAndLookupIsCaseSensitive)
{
    GSqliteSchemaDef schema;
    schema.AddTableDef(new GSqliteTableDef("Item"));
    boost::shared_ptr<GSqliteTableDef> second(new GSqlitePrimaryKeyTableDef("Item"));
    // Replaces the plain table of the same name, so the recording triggers at the end of the test
    // come from the primary-key table.
    schema.AddTableDef(second);
    boost::shared_ptr<GSqliteTableDef> found;
    EXPECT_EQ(0u, schema.GetTableDefByName("Item", found));
    EXPECT_EQ(second, found);
    EXPECT_EQ(CoreErrorCodes::kNotFound, schema.GetTableDefByName("item", found));
    // A failed lookup leaves the output pointer as it was.
    EXPECT_EQ(second, found);
    EXPECT_EQ(1u, schema.GetTableDefs().size());

    // Recording triggers of the primary-key table, in insert, update, delete order.
    const std::string triggers = schema.GetRecordingTriggerSql();
    EXPECT_LT(triggers.find("Item_insert_row_trigger"), triggers.find("Item_update_row_trigger"));
    EXPECT_LT(triggers.find("Item_update_row_trigger"), triggers.find("Item_delete_row_trigger"));
}

TEST(GSqliteSchemaDefTest, CreatesDatabaseFileWithRawSqliteAndStoresTextsAsGenerated)
{
    const boost::shared_ptr<GSqliteSchemaDef> schema = MakeShopSchema();
    const std::string path = FmTestMakeTempFolder("schema") + "/raw.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    char* err = nullptr;
    const std::string sql = schema->GetSchemaSql();
    // On failure err holds SQLite's message for the test log; on success it stays null.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err)) << (err ? err : "");

    EXPECT_EQ("7", QueryText(db, "PRAGMA user_version"));
    // SQLite keeps the statement from the table name on, blanks included.
    EXPECT_EQ("CREATE TABLE Owner ( id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL , name TEXT NOT NULL , "
              "active INTEGER DEFAULT 0 NOT NULL ,  CONSTRAINT active_boolValue_constraint CHECK ( active "
              "IN ( 0, 1 )  )  )",
              QueryText(db, "SELECT sql FROM sqlite_master WHERE name = 'Owner'"));
    EXPECT_NE(std::string::npos,
              QueryText(db, "SELECT sql FROM sqlite_master WHERE name = 'Item'").find("IN ( '50%', 'it''s' )"));
    EXPECT_EQ("CREATE INDEX Item_owner_id_idx ON Item ( owner_id ASC ) ",
              QueryText(db, "SELECT sql FROM sqlite_master WHERE name = 'Item_owner_id_idx'"));
    // Three foreign keys, one in Item and two in OwnerItem, give nine triggers: one each for
    // insert, update and delete. The escape makes LIKE take the underscore literally instead of as
    // any character.
    EXPECT_EQ("9", QueryText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'fkc^_%' ESCAPE '^'"));

    // Value lists hold: "50%" is allowed as it stands, other texts are not.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "INSERT INTO Owner (name) VALUES ('o')", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_OK,
              sqlite3_exec(db, "INSERT INTO Item (owner_id, label) VALUES (1, '50%')", nullptr, nullptr, nullptr));
    // If the generator had doubled the percent sign in the value list, this insert would pass and
    // the one before it would fail.
    EXPECT_EQ(SQLITE_CONSTRAINT,
              sqlite3_exec(db, "INSERT INTO Item (owner_id, label) VALUES (1, '50%%')", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_CONSTRAINT,
              sqlite3_exec(db, "INSERT INTO Item (owner_id, kind) VALUES (1, 3)", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_CONSTRAINT, sqlite3_exec(db, "UPDATE Owner SET active = 2", nullptr, nullptr, nullptr));
    // Only one of the inserts above got through, so Item has exactly one row to read.
    const std::string added = QueryText(db, "SELECT added FROM Item");
    EXPECT_EQ(19u, added.size()) << added;  // YYYY-MM-DD HH:MM:SS

    // The generated triggers enforce the reference.
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "INSERT INTO Item (owner_id) VALUES (99)", nullptr, nullptr, &err));
    ASSERT_TRUE(err);
    // The trigger name ends in a running number that depends on what the process created before,
    // so the comparison stops in front of it.
    EXPECT_NE(std::string::npos, std::string(err).find("INSERT ON TABLE \"Item\" VIOLATES FOREIGN KEY CONSTRAINT \"fkc_Item_owner_id_insert_"));
    sqlite3_free(err);
    err = nullptr;
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "UPDATE Item SET owner_id = 42", nullptr, nullptr, nullptr));
    // Refused because an Item still points to this owner; the next line removes the items first,
    // and then the same delete succeeds.
    EXPECT_NE(SQLITE_OK, sqlite3_exec(db, "DELETE FROM Owner WHERE id = 1", nullptr, nullptr, nullptr));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "DELETE FROM Item; DELETE FROM Owner WHERE id = 1", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

TEST(GSqliteSchemaDefTest, DatabaseConnectionCreatesSchemaAndQueryOrdersByCollation)
{
    const boost::shared_ptr<GSqliteSchemaDef> schema = MakeShopSchema();
    const GFileSystemSpec spec(FmTestMakeTempFolder("schema") + "/shop.db");
    GSqliteDatabaseConnMgr& mgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    ASSERT_EQ(0u, mgr.SetDatabase(spec, schema));
    boost::shared_ptr<GSqliteDatabase> db;
    // Getting the connection also sets up the tables: the version read next is already 7 and the
    // inserts find Owner in place.
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(db, true, false));
    ASSERT_TRUE(db);

    TUInt32 version = 0;
    ASSERT_EQ(0u, db->GetSchemaVersion(version));
    EXPECT_EQ(7u, version);
    // Names that differ in case and carry '%' and quotes.
    for (const char* name : {"beta", "Alpha", "it's 100%", "GAMMA"})
        ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Owner (name) VALUES (?1)",
                                       GSqliteBindValues(1, GSqliteBindValue(name))));
    // There is no owner 12345. The refusal by a trigger and the failed CHECK below are reported
    // with the same code.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              db->ExecNonQuery("INSERT INTO Item (owner_id) VALUES (12345)"));
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, db->ExecNonQuery("UPDATE Owner SET active = 2"));

    GSqliteQuery query;
    ASSERT_EQ(0u, query.AddColumn(GSqliteQuery::CreateColumnID("name", "Owner"), GSqliteQuery::eAscending));
    query.AddTableToFromClause("Owner");
    boost::shared_ptr<GSqliteSimpleOperator> notQuoted(new GSqliteSimpleOperator());
    // Searches for a single apostrophe, which must appear doubled inside the LIKE pattern. It
    // filters out "it's 100%" and leaves three names.
    ASSERT_EQ(0u, notQuoted->Init(GSqliteSimpleOperator::kOperator_NotContains, "Owner", "name", "'", true));
    query.SetRootOperator(notQuoted);
    std::string sql;
    ASSERT_EQ(0u, query.GetSqlString(sql));
    EXPECT_EQ("SELECT Owner.name AS Owner__name  FROM Owner   WHERE  ( Owner.name NOT LIKE '%''%' ESCAPE('^')  )  "
              "ORDER BY Owner__name  COLLATE StringNoCase  ASC   ; ",
              sql);

    GSqliteResultset rs;
    ASSERT_EQ(0u, db->ExecQuery(query, rs));
    std::vector<std::string> names;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string value;
        ASSERT_EQ(0u, rs.GetValue(row, 0u, value));
        names.push_back(value);
    }
    // The order ignores case; plain byte order would put GAMMA before beta.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "GAMMA"}), names);

    // A table the schema does not define fails an ordering term on it.
    GSqliteQuery unknown;
    ASSERT_EQ(0u, unknown.AddColumn("Nowhere__x", GSqliteQuery::eAscending));
    EXPECT_EQ(GSqliteQuery::kColumnNotFoundInSchemaDef, unknown.GetSqlString(sql));
    // Adding the same ID again with other flags lets the query be written although the schema
    // still does not know the table, so the failing first entry no longer counts.
    ASSERT_EQ(0u, unknown.AddColumn("Nowhere__x", GSqliteQuery::eAscending, false, true));
    EXPECT_EQ(0u, unknown.GetSqlString(sql));

    // Gives up the test's own reference before the manager drops its connections.
    db.reset();
    mgr.ClearDatabaseConnections();
}

TEST(GSqliteSchemaDefTest, QueryGivenItsSchemaWritesCollationsWithoutAConnection)
{
    // No database is set: only the given schema can supply the collation.
    GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
    const boost::shared_ptr<GSqliteSchemaDef> schema = MakeShopSchema();
    GSqliteQuery query;
    ASSERT_EQ(0u, query.AddColumn(GSqliteQuery::CreateColumnID("name", "Owner"), GSqliteQuery::eDescending));
    query.AddTableToFromClause("Owner");
    // Without this the query would have to look for a schema through the connection manager, which
    // has none here.
    query.SetSchemaDef(schema);
    std::string sql;
    ASSERT_EQ(0u, query.GetSqlString(sql));
    EXPECT_EQ("SELECT Owner.name AS Owner__name  FROM Owner    ORDER BY Owner__name  COLLATE StringNoCase  DESC   ; ",
              sql);
    // Clear keeps the schema, as it keeps DISTINCT.
    query.Clear();
    ASSERT_EQ(0u, query.AddColumn(GSqliteQuery::CreateColumnID("kind", "Item"), GSqliteQuery::eAscending));
    ASSERT_EQ(0u, query.GetSqlString(sql, false));
    // The column kind is an enum, so no COLLATE stands between name and direction. Had Clear
    // dropped the schema, GetSqlString would have failed as it does for the unbound query below.
    EXPECT_NE(std::string::npos, sql.find("ORDER BY Item__kind  ASC"));

    std::string clause;
    // The static form takes the schema as an argument and reports an unknown table with the same
    // code as a whole query does.
    EXPECT_EQ(GSqliteQuery::kColumnNotFoundInSchemaDef,
              GSqliteQuery::GetOrderByClause({GSqliteQuery::SDataColumnSpec("Nowhere__x", "", GSqliteQuery::eAscending,
                                                                            false, false)},
                                             *schema, clause));
    ASSERT_EQ(0u, GSqliteQuery::GetOrderByClause({GSqliteQuery::SDataColumnSpec("Owner__name", "",
                                                                                GSqliteQuery::eAscending, false,
                                                                                false)},
                                                 *schema, clause));
    EXPECT_EQ(" ORDER BY Owner__name  COLLATE StringNoCase  ASC ", clause);

    // Without a schema and without a connection the same query cannot be written.
    GSqliteQuery unbound;
    ASSERT_EQ(0u, unbound.AddColumn(GSqliteQuery::CreateColumnID("name", "Owner"), GSqliteQuery::eDescending));
    EXPECT_NE(0u, unbound.GetSqlString(sql));
}
