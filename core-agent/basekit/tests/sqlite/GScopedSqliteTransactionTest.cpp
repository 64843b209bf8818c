/*
 * Runs scoped transactions against real database files, from nesting and refusals to waiting for
 * other connections. The outermost object opens a transaction and those inside it open savepoints;
 * the database keeps them on a stack, and only the top one may end. Triggers record row changes
 * while the current transaction is recording, a nested commit passes its changes outward, and the
 * outermost commit hands the whole list to ProcessDatabaseChanges. Small subclasses capture that
 * list or turn it into change trees. The last tests use a schema, whose recording triggers a
 * connection makes only at its first statement that can change rows.
 */
#include "GScopedSqliteTransaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GSqliteNoBusyWait.h"
#include "GSqliteResultset.h"
#include "GKVTree.h"
#include "GSqliteColumnDef.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"
#include "GValue.h"

namespace
{
// Keeps what the outermost commit hands over.
class GCapturingTransaction : public GScopedSqliteTransaction
{
public:
    // Called from within Commit. It notes whether the stack was already empty, takes a copy of the
    // changes for the test to look at afterwards, and returns whatever result the test has chosen.
    TUInt32 ProcessDatabaseChanges() override
    {
        ++mProcessed;
        mStackEmptyWhenProcessed = !GetDatabase()->IsTransactionPending();
        mCaptured = GetChanges();
        return mResult;
    }

    int mProcessed = 0;
    bool mStackEmptyWhenProcessed = false;
    TUInt32 mResult = 0;
    std::list<SqliteChange> mCaptured;
};

// Gives each test a new file with one table T and recording triggers for insert, update and
// delete. The order of the columns in each trigger's list is the order of the values in the
// recorded change.
class GScopedSqliteTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = FmTestMakeTempFolder("tx");
        mDb.reset(new GSqliteDatabase());
        ASSERT_EQ(0u, mDb->Open(GFileSystemSpec(mFolder + "/tx.db"), false));
        ASSERT_EQ(0u, mDb->ExecNonQuery("CREATE TABLE T (id INTEGER PRIMARY KEY, big INTEGER, "
                                        "name TEXT, r REAL)"));
        // Recording triggers straight from the trigger builder; no schema needed.
        const std::string triggers =
            GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Insert, "T",
                                                    {"new.big", "new.id", "new.name"}) +
            GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Update, "T",
                                                    {"new.id", "new.name", "old.name"}) +
            GSqliteDatabase::GetRecordingTriggerSql(kDatabaseChangeType_Delete, "T", {"old.id"});
        // An update records the name before and after, while a delete records just the id.
        ASSERT_EQ(0u, mDb->ExecNonQuery(triggers));
    }

    // Counts through mDb itself, so rows of a transaction still open on that connection are
    // included. The default condition "1" holds for each row.
    unsigned int Count(const std::string& where = "1")
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, "SELECT count(*) FROM T WHERE " + where));
        unsigned int n = 0;
        EXPECT_EQ(0u, rs.GetValue(0, 0u, n));
        return n;
    }

    std::string mFolder;
    boost::shared_ptr<GSqliteDatabase> mDb;
};

// Starts at -1, so a value that could not be read does not pass for a 0.
int LongOf(const boost::shared_ptr<GValue>& v)
{
    int n = -1;
    EXPECT_EQ(0u, v->GetLongValue(n, 0));
    return n;
}

std::string TextOf(const boost::shared_ptr<GValue>& v)
{
    std::string s;
    EXPECT_EQ(0u, v->GetUTF8StringValue(s, 0));
    return s;
}
}  // namespace

TEST_F(GScopedSqliteTransactionTest, NestedSavepointsCommitAndRollBackIndependently)
{
    GScopedSqliteTransaction outer;
    ASSERT_EQ(0u, outer.Begin(mDb));
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (1, 'outer')"));
    {
        GScopedSqliteTransaction inner;
        // Exclusive inside an open transaction only opens a savepoint.
        ASSERT_EQ(0u, inner.BeginExclusive(mDb));
        // The object begun last is the current one, and only it may commit or roll back.
        EXPECT_EQ(&inner, mDb->GetCurrentTransaction());
        ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (2, 'kept')"));
        {
            GScopedSqliteTransaction innermost;
            ASSERT_EQ(0u, innermost.Begin(mDb));
            ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (3, 'dropped')"));
            // Only the innermost may end.
            EXPECT_EQ(GSqliteDatabase::kCannotEndTransactionOutOfOrder, outer.Commit());
            // A refused commit changes nothing: both outer objects stay open and can end later, in
            // their turn.
            EXPECT_EQ(GSqliteDatabase::kCannotEndTransactionOutOfOrder, inner.Commit());
            EXPECT_TRUE(outer.IsTransactionPending());
            ASSERT_EQ(0u, innermost.Rollback());
        }
        // Rows 1 and 2 remain; row 3 went with the innermost savepoint.
        EXPECT_EQ(2u, Count());
        ASSERT_EQ(0u, inner.Commit());
        // Once ended, the object still knows its database, so the answer is "not pending". An
        // object that never began gives a null pointer error instead.
        EXPECT_EQ(GSqliteDatabase::kTransactionNotPending, inner.Commit());
    }
    EXPECT_EQ(&outer, mDb->GetCurrentTransaction());
    ASSERT_EQ(0u, outer.Commit());
    EXPECT_FALSE(mDb->IsTransactionPending());
    EXPECT_EQ(2u, Count());
    // The inner commit must not bring back what the innermost had undone.
    EXPECT_EQ(0u, Count("id = 3"));
}

TEST_F(GScopedSqliteTransactionTest, RefusalsLeaveTransactionsAsTheyWere)
{
    GScopedSqliteTransaction never;
    // No Begin has succeeded on this object, so it has no database to commit on.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, never.Commit());

    boost::shared_ptr<GSqliteDatabase> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, never.Begin(none));
    // 3 is not a recording mode and 7 below is not a transaction type. Both are refused before
    // anything is opened, so the same object can be used for one attempt after the other.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              never.Begin(mDb, kTransactionType_Immediate,
                          static_cast<GScopedSqliteTransaction::EChangeRecordingMode>(3)));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              never.Begin(mDb, static_cast<ESqliteTransactionType>(7),
                          GScopedSqliteTransaction::kChangeRecordingMode_Never));
    EXPECT_FALSE(mDb->IsTransactionPending());

    GScopedSqliteTransaction outer;
    ASSERT_EQ(0u, outer.Begin(mDb));
    // One object stands for one transaction; nesting needs a second object.
    EXPECT_EQ(GSqliteDatabase::kTransactionAlreadyPending, outer.Begin(mDb));
    GScopedSqliteTransaction nested;
    // The type is checked for a nested begin too, although a savepoint has no type of its own.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              nested.Begin(mDb, static_cast<ESqliteTransactionType>(7),
                           GScopedSqliteTransaction::kChangeRecordingMode_Never));
    EXPECT_EQ(&outer, mDb->GetCurrentTransaction());

    // The object exists but was never opened on a file, which is a different refusal from passing
    // no database at all.
    boost::shared_ptr<GSqliteDatabase> closed(new GSqliteDatabase());
    GScopedSqliteTransaction onClosed;
    EXPECT_EQ(GSqliteDatabase::kDatabaseNotAttached, onClosed.Begin(closed));
    // None of the refused attempts has disturbed the open transaction.
    EXPECT_EQ(0u, outer.Commit());
}

TEST_F(GScopedSqliteTransactionTest, DestructorRollsBackOpenTransactions)
{
    {
        GScopedSqliteTransaction outer;
        ASSERT_EQ(0u, outer.Begin(mDb));
        ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (1)"));
        {
            GScopedSqliteTransaction inner;
            ASSERT_EQ(0u, inner.Begin(mDb));
            ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (2)"));
        }
        // The inner object's end undid row 2 only and made the outer one current again.
        EXPECT_EQ(1u, Count());
        EXPECT_EQ(&outer, mDb->GetCurrentTransaction());
    }
    EXPECT_FALSE(mDb->IsTransactionPending());
    // Row 1 was never committed, so the end of the outer object removes it as well.
    EXPECT_EQ(0u, Count());
}

TEST_F(GScopedSqliteTransactionTest, FailedRollbackInDestructorLeavesNoDanglingEntry)
{
    GScopedSqliteTransaction outer;
    ASSERT_EQ(0u, outer.Begin(mDb));
    {
        // Held by pointer so that the test decides when its destructor runs.
        std::unique_ptr<GScopedSqliteTransaction> inner(new GScopedSqliteTransaction());
        ASSERT_EQ(0u, inner->Begin(mDb));
        // Someone releases the savepoint behind the object's back: its
        // ROLLBACK TO must fail.
        ASSERT_EQ(0u, mDb->ExecNonQuery("RELEASE SAVEPOINT '" + inner->GetSavepointName() + "';"));
        // The destructor cannot report an error, but it must still take the object off the stack;
        // otherwise the database would keep a pointer to a destroyed transaction.
        inner.reset();
    }
    EXPECT_EQ(&outer, mDb->GetCurrentTransaction());
    // RELEASE ended the savepoint and not the transaction around it, so the outer one can go on
    // and commit.
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (5)"));
    EXPECT_EQ(0u, outer.Commit());
    EXPECT_FALSE(mDb->IsTransactionPending());
    EXPECT_EQ(1u, Count());

    // The outermost transaction rolled back under it by SQLite itself: the
    // object's end still takes it off the stack.
    {
        GScopedSqliteTransaction lone;
        ASSERT_EQ(0u, lone.Begin(mDb));
        // Ends the transaction in SQLite while the object still believes that it is open.
        ASSERT_EQ(0u, mDb->ExecNonQuery("ROLLBACK"));
    }
    EXPECT_FALSE(mDb->IsTransactionPending());
    GScopedSqliteTransaction next;
    // A leftover entry would make this begin a nested one, asking for a savepoint, instead of a
    // new outermost transaction.
    EXPECT_EQ(0u, next.Begin(mDb));
    EXPECT_EQ(0u, next.Commit());
}

TEST_F(GScopedSqliteTransactionTest, RecordsChangesOfRecordingTransactionsOnly)
{
    // Outside any transaction nothing is recorded.
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (100, 'loose')"));

    GCapturingTransaction outer;
    // With no transaction around it there is nothing to inherit, so this mode turns recording on.
    ASSERT_EQ(0u, outer.Begin(mDb, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    EXPECT_TRUE(outer.IsRecordingChanges());
    // 4294967301 is 2^32 + 5, so a value cut to 32 bits would show up as 5.
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, big, name) VALUES (1, 4294967301, 'a')"));
    {
        GScopedSqliteTransaction committed;
        ASSERT_EQ(0u, committed.Begin(mDb));  // inherits recording
        EXPECT_TRUE(committed.IsRecordingChanges());
        ASSERT_EQ(0u, mDb->ExecNonQuery("UPDATE T SET name = 'b' WHERE id = 1"));
        ASSERT_EQ(0u, committed.Commit());
    }
    {
        GScopedSqliteTransaction rolledBack;
        ASSERT_EQ(0u, rolledBack.Begin(mDb));
        ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (2, 'gone')"));
        // The changes recorded inside go away with the rows, so row 2 does not appear in the list
        // below.
        ASSERT_EQ(0u, rolledBack.Rollback());
    }
    {
        GScopedSqliteTransaction silent;
        // This mode turns recording off for the nested part even though the outer transaction
        // records; the row itself is committed as usual.
        ASSERT_EQ(0u, silent.Begin(mDb, GScopedSqliteTransaction::kChangeRecordingMode_Never));
        EXPECT_FALSE(silent.IsRecordingChanges());
        ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (3, 'unrecorded')"));
        ASSERT_EQ(0u, silent.Commit());
    }
    // A blob makes its row's change disappear; the statement succeeds.
    ASSERT_EQ(0u, mDb->ExecNonQuery("UPDATE T SET name = x'00ff' WHERE id = 3"));
    // Leaves out big and name to see how missing values are recorded.
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (4)"));
    // Row 100 was inserted before the transaction, but its deletion happens inside and is
    // therefore recorded.
    ASSERT_EQ(0u, mDb->ExecNonQuery("DELETE FROM T WHERE id = 100"));
    ASSERT_EQ(0u, outer.Commit());

    EXPECT_EQ(1, outer.mProcessed);
    // Processing comes after the transaction has left the stack, so the handler finds the database
    // free of open transactions.
    EXPECT_TRUE(outer.mStackEmptyWhenProcessed);
    // Insert of 1, update of 1, insert of 4 and delete of 100, in the order they were made.
    // Missing are the rolled back insert of 2, the unrecorded insert of 3 and the update of 3 with
    // a blob.
    ASSERT_EQ(4u, outer.mCaptured.size());
    std::list<SqliteChange>::const_iterator it = outer.mCaptured.begin();

    // Insert of row 1: new.big, new.id, new.name; all 64 bits of big survive.
    EXPECT_EQ(kDatabaseChangeType_Insert, it->type);
    EXPECT_EQ("T", it->tableName);
    ASSERT_EQ(3u, it->values.size());
    unsigned long long big = 0;
    ASSERT_EQ(0u, it->values[0]->GetULongLongValue(big, 0));
    EXPECT_EQ(4294967301ull, big);
    EXPECT_EQ(1, LongOf(it->values[1]));
    EXPECT_EQ("a", TextOf(it->values[2]));

    // The nested commit's update, after the outer's own insert.
    ++it;
    EXPECT_EQ(kDatabaseChangeType_Update, it->type);
    ASSERT_EQ(3u, it->values.size());
    // The values follow the trigger's list: new.id is 1, new.name is "b", old.name is "a".
    EXPECT_EQ(1, LongOf(it->values[0]));
    EXPECT_EQ("b", TextOf(it->values[1]));
    EXPECT_EQ("a", TextOf(it->values[2]));

    // Insert of row 4: NULL big and name stay NULL.
    ++it;
    EXPECT_EQ(kDatabaseChangeType_Insert, it->type);
    // The value is there with type NULL rather than being dropped, so the positions of those after
    // it do not shift.
    EXPECT_EQ(GValue::kValueType_NULL, it->values[0]->GetValueType());
    EXPECT_EQ(4, LongOf(it->values[1]));
    EXPECT_EQ(GValue::kValueType_NULL, it->values[2]->GetValueType());

    ++it;
    EXPECT_EQ(kDatabaseChangeType_Delete, it->type);
    EXPECT_EQ(100, LongOf(it->values[0]));
}

TEST_F(GScopedSqliteTransactionTest, CommitSucceedsEvenWhenProcessingChangesFails)
{
    GCapturingTransaction tx;
    // Makes the handler report an error for the changes it is given.
    tx.mResult = CoreErrorCodes::kError;
    ASSERT_EQ(0u, tx.Begin(mDb, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (9)"));
    // The rows are already committed when the handler runs, so its error cannot undo them, and
    // Commit does not pass it on.
    EXPECT_EQ(0u, tx.Commit());
    EXPECT_EQ(1, tx.mProcessed);
    EXPECT_FALSE(mDb->IsTransactionPending());
    EXPECT_EQ(1u, Count("id = 9"));
}

TEST_F(GScopedSqliteTransactionTest, NonRecordingOutermostCommitDoesNotProcessChanges)
{
    GCapturingTransaction tx;
    // The default mode only inherits; an outermost transaction has nothing to inherit from and so
    // does not record.
    ASSERT_EQ(0u, tx.Begin(mDb));
    EXPECT_FALSE(tx.IsRecordingChanges());
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (1)"));
    ASSERT_EQ(0u, tx.Commit());
    // The handler is not called at all, not even with an empty list.
    EXPECT_EQ(0, tx.mProcessed);
}

// A transaction that is still open on one connection keeps other
// connections' writers waiting; they go on once it commits.
TEST_F(GScopedSqliteTransactionTest, SecondConnectionWaitsForCommit)
{
    GScopedSqliteTransaction tx;
    ASSERT_EQ(0u, tx.Begin(mDb));
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (1)"));
    // Starts as a failure, so the 0 expected at the end must come from the insert.
    TUInt32 otherResult = 1;
    std::thread other([&]() {
        // A database object of its own gives the thread a separate connection, which has to
        // compete for the write like any other.
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(mFolder + "/tx.db"), false));
        otherResult = db.ExecNonQuery("INSERT INTO T (id) VALUES (2)");
    });
    // Gives the thread time to reach its insert while this transaction still holds the write.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(0u, tx.Commit());
    // Joined before otherResult is read, as the thread writes it without a lock.
    other.join();
    EXPECT_EQ(0u, otherResult);
    EXPECT_EQ(2u, Count());
}

// A begin on a thread that must not wait long, while another connection
// (a stand-in for another process's: its own connection on the main thread)
// holds the write: refused with kDatabaseLocked once the guard's budget of
// waiting is used (none, or a quarter of a second), nothing left open. Once
// the guard is gone the thread's writes wait their turn again, and a begin
// under the guard with no other writer is taken as ever.
TEST_F(GScopedSqliteTransactionTest, ABeginThatMustNotWaitIsRefusedOnceItsBudgetIsUsed)
{
    GSqliteDatabase other;
    ASSERT_EQ(0u, other.Open(GFileSystemSpec(mFolder + "/tx.db"), false));
    // Begun by hand, which takes the write at once and keeps it until the COMMIT further down.
    ASSERT_EQ(0u, other.ExecNonQuery("BEGIN IMMEDIATE; INSERT INTO T (id) VALUES (1);"));
    const TUInt32 budgets[] = {0, 250};
    // Starts as success, and the times start at -1, so the checks at the end fail if the thread
    // never got as far as trying.
    TUInt32 results[2] = {0, 0};
    long long tookMs[2] = {-1, -1};
    bool pending = false;
    TUInt32 waited = 1;
    // Tells the main thread that both attempts are over. The other results need no such care,
    // since they are read after the join.
    std::atomic<bool> refused{false};
    std::thread trying(
        [&]()
        {
            auto db = boost::make_shared<GSqliteDatabase>();
            if (db->Open(GFileSystemSpec(mFolder + "/tx.db"), false) == 0)
            {
                for (size_t i = 0; i < 2; ++i)
                {
                    GScopedSqliteTransaction tx;
                    const auto start = std::chrono::steady_clock::now();
                    {
                        // The guard is made on the thread whose waiting it limits and covers just
                        // the begin; the time is taken after it is gone.
                        GSqliteNoBusyWait noWait(budgets[i]);
                        results[i] = tx.Begin(db);
                    }
                    tookMs[i] =
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count();
                    // Looks at the object before its destructor runs, so a transaction left open
                    // by a refused begin would be seen. One such case in either round is enough to
                    // set the flag.
                    pending = pending || tx.IsTransactionPending() || db->IsTransactionPending();
                }
            }
            // Set even when the file could not be opened, or the main thread would loop without
            // end.
            refused = true;
            if (db->IsClosed())
                return;
            // Runs without the guard, so it must wait for the other connection and not be refused
            // like the two attempts above.
            waited = db->ExecNonQuery("INSERT INTO T (id) VALUES (2)");
        });
    while (!refused.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The thread's insert now waits for this write to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Ends the write that the thread is waiting for, which lets its insert go through.
    ASSERT_EQ(0u, other.ExecNonQuery("COMMIT;"));
    trying.join();
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(budgets[i]);
        EXPECT_EQ(GSqliteDatabase::kDatabaseLocked, results[i]);
        EXPECT_GE(tookMs[i], static_cast<long long>(budgets[i]));
        // Allows half a second on top for a slow machine: a budget of 250 must take at least 250
        // and less than 750 milliseconds.
        EXPECT_LT(tookMs[i], static_cast<long long>(budgets[i]) + 500);
    }
    EXPECT_FALSE(pending);
    EXPECT_EQ(0u, waited) << "the thread's write after the guard did not wait its turn";

    GScopedSqliteTransaction free;
    {
        // Uses the default budget; with no other writer left there is nothing to wait for, so the
        // begin succeeds.
        GSqliteNoBusyWait noWait;
        ASSERT_EQ(0u, free.Begin(mDb));
    }
    ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id) VALUES (3)"));
    ASSERT_EQ(0u, free.Commit());
    // One row each from the other connection, the thread and this transaction.
    EXPECT_EQ(3u, Count());
}

// Savepoints are named by depth, not by object: a loop of nested
// transactions, the outer one recording, parses its texts once, and siblings
// at one depth (the same name one after the other) still keep or undo only
// their own rows.
TEST_F(GScopedSqliteTransactionTest, RepeatedNestedTransactionsParseTheirTextsOnce)
{
    GScopedSqliteTransaction outer;
    // Recording is on so that the statements around the recorded changes are part of what must not
    // be parsed again.
    ASSERT_EQ(0u, outer.Begin(mDb, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    // Once one face has been kept and one undone, every text has been seen.
    TUInt64 afterFirstTwo = 0;
    // Each face's object at an address of its own, as objects of a deeper
    // call or on the heap are.
    std::vector<std::unique_ptr<GScopedSqliteTransaction>> faces;
    for (int i = 1; i <= 50; ++i)
    {
        faces.push_back(std::make_unique<GScopedSqliteTransaction>());
        GScopedSqliteTransaction& face = *faces.back();
        ASSERT_EQ(0u, face.Begin(mDb));
        // The outermost transaction is depth 0, so each face is at depth 1 and each attribute
        // inside it at depth 2, whatever the round.
        EXPECT_EQ("sp_1", face.GetSavepointName());
        // The number is bound and not written into the text, so the statement's text is the same
        // in all 50 rounds.
        ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (?1, 'kept')", {GSqliteBindValue(i)}));
        for (const bool keep : {true, false})
        {
            // Round 1 inserts 1001 and keeps it, then inserts 1000 and undoes it, both under the
            // name sp_2. The second savepoint must not touch the first one's row.
            GScopedSqliteTransaction attribute;
            ASSERT_EQ(0u, attribute.Begin(mDb));
            EXPECT_EQ("sp_2", attribute.GetSavepointName());
            ASSERT_EQ(0u, mDb->ExecNonQuery("INSERT INTO T (id, name) VALUES (?1, ?2)",
                                            {GSqliteBindValue(1000 * i + keep), GSqliteBindValue(keep ? "kept" : "dropped")}));
            ASSERT_EQ(0u, keep ? attribute.Commit() : attribute.Rollback());
        }
        // Odd faces are kept and even ones undone. An undone face also takes along the attribute
        // row that was committed inside it, such as 2001 in round 2.
        ASSERT_EQ(0u, i % 2 ? face.Commit() : face.Rollback());
        if (i == 2)
            afterFirstTwo = mDb->GetPrepareCount();
    }
    // Compared before Count is called, because its queries are texts not used so far in this test.
    EXPECT_EQ(afterFirstTwo, mDb->GetPrepareCount());
    ASSERT_EQ(0u, outer.Commit());
    // 25 odd faces are left with two rows each: their own and the kept attribute, for example 1
    // and 1001.
    EXPECT_EQ(50u, Count());
    EXPECT_EQ(0u, Count("name = 'dropped'"));
    // Ids below 1000 are the faces' own rows, and none of an even round may remain.
    EXPECT_EQ(0u, Count("id % 2 = 0 AND id < 1000"));
}

namespace
{
class GPublishingTransaction : public GScopedSqliteTransaction
{
public:
    TUInt32 ProcessDatabaseChanges() override
    {
        // Turns the recorded changes into trees with the help of the schema's table definitions.
        // The result is stored for the test, since Commit returns 0 even when this fails.
        mTransformResult = TransformDatabaseChanges(mTrees);
        return mTransformResult;
    }

    // Starts as a failure, so a handler that never ran is not taken for one that succeeded.
    TUInt32 mTransformResult = 1;
    GSqliteChangeTreeList mTrees;
};
}  // namespace

namespace
{
// A schema of one table, "Item", whose inserts record their label.
boost::shared_ptr<GSqliteSchemaDef> ItemSchema()
{
    boost::shared_ptr<GSqliteSchemaDef> schema(new GSqliteSchemaDef());
    boost::shared_ptr<GSqliteTableDef> item(new GSqlitePrimaryKeyTableDef("Item"));
    boost::shared_ptr<GSqliteColumnDef> label(new GSqliteStringColumnDef(
        "label", GSqliteColumnDef::kNullCriteria_AllowNull, GSqliteColumnDef::kUniqueCriteria_NotUnique));
    item->AddColumnDef(label);
    // Only inserts are told to record the label. The primary key is recorded without being asked
    // for, and deletes are recorded too, as the tests below show.
    EXPECT_EQ(0u, item->AddInsertRecordingTriggerColumn(label));
    schema->AddTableDef(item);
    return schema;
}
}  // namespace

// A new file gets the schema and the recording triggers; the committed
// changes come out as change trees through the table definitions, and a
// change that cannot be transformed does not hold back the others.
TEST(GScopedSqliteTransactionSchemaTest, CommittedChangesBecomeChangeTrees)
{
    const boost::shared_ptr<GSqliteSchemaDef> schema = ItemSchema();

    const std::string path = FmTestMakeTempFolder("schema") + "/items.db";
    // The schema goes in before Open, which creates its tables in a new file.
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase(schema));
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(path), false));
    // A table outside the schema with a recording trigger of its own.
    ASSERT_EQ(0u, db->ExecNonQuery("CREATE TABLE Stray (id INTEGER)"));
    // The change will be recorded like the others, but the schema has no definition for "Stray" to
    // turn it into a tree.
    ASSERT_EQ(0u, db->ExecNonQuery(GSqliteDatabase::GetRecordingTriggerSql(
                      kDatabaseChangeType_Insert, "Stray", {"new.id"})));

    GPublishingTransaction tx;
    ASSERT_EQ(0u, tx.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (7, 'seven')"));
    ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Stray VALUES (1)"));
    ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (8, NULL)"));
    ASSERT_EQ(0u, db->ExecNonQuery("DELETE FROM Item WHERE id = 7"));
    // The commit succeeds although one change cannot be transformed; that failure shows only in
    // mTransformResult.
    EXPECT_EQ(0u, tx.Commit());

    EXPECT_EQ(CoreErrorCodes::kNotFound, tx.mTransformResult);
    // Four changes give three trees: the inserts of 7 and 8 and the deletion of 7. The stray
    // insert lies between them, so those after it were still handled.
    ASSERT_EQ(3u, tx.mTrees.size());
    GSqliteChangeTreeList::const_iterator it = tx.mTrees.begin();
    // Starts at 9, a value not expected below, so that the 0 for an insert must have been read.
    unsigned int type = 9;
    int id = 0;
    std::string text;
    ASSERT_TRUE((*it)->GetValuePtrForKey("type"));
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("type")->GetULongValue(type, 0));
    // An insert has type 0; the deletion further down has type 1.
    EXPECT_EQ(0u, type);
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("name")->GetUTF8StringValue(text, 0));
    EXPECT_EQ("Item", text);
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("primary")->GetLongValue(id, 0));
    EXPECT_EQ(7, id);
    // Recorded columns appear under the name used by the trigger, here "new." and the column's
    // name.
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("new.label")->GetUTF8StringValue(text, 0));
    EXPECT_EQ("seven", text);
    ++it;
    // A NULL label keeps its key in the tree, so a reader can tell it from a column that was not
    // recorded.
    ASSERT_TRUE((*it)->GetValuePtrForKey("new.label"));
    EXPECT_EQ(GValue::kValueType_NULL, (*it)->GetValuePtrForKey("new.label")->GetValueType());
    ++it;
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("type")->GetULongValue(type, 0));
    EXPECT_EQ(1u, type);
    EXPECT_EQ(0u, (*it)->GetValuePtrForKey("primary")->GetLongValue(id, 0));
    EXPECT_EQ(7, id);

    // Reopening the file applies nothing again and keeps the data.
    db.reset(new GSqliteDatabase(schema));
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(path), false));
    GSqliteResultset rs;
    ASSERT_EQ(0u, db->ExecQuery("SELECT id FROM Item", &rs));
    // Row 8 is left, as row 7 was deleted before the commit.
    EXPECT_EQ(1u, rs.GetRowCount());
}

// A connection makes its recording triggers only when it first needs them.
// Whatever its first statements were (reads, a transaction or savepoint of
// its first write that was rolled back, text begun by hand), a later
// recording commit on it records its change.
TEST(GScopedSqliteTransactionSchemaTest, ACommitAfterAnyFirstUseOfAConnectionIsRecorded)
{
    const boost::shared_ptr<GSqliteSchemaDef> schema = ItemSchema();
    const std::string path = FmTestMakeTempFolder("firstuse") + "/items.db";
    {
        // Creates the file first, so the connections under test open an existing one and have no
        // tables to make.
        GSqliteDatabase maker(schema);
        ASSERT_EQ(0u, maker.Open(GFileSystemSpec(path), false));
    }

    // A plain function pointer is enough because the cases below capture nothing and get their
    // database as a parameter.
    typedef void (*TFirstUse)(boost::shared_ptr<GSqliteDatabase>&);
    const struct
    {
        const char* name;
        TFirstUse firstUse;
    } kCases[] = {
        {"nothing", [](boost::shared_ptr<GSqliteDatabase>&) {}},
        {"reads",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             GSqliteResultset rs;
             ASSERT_EQ(0u, db->ExecQuery("SELECT count(*) FROM Item", &rs));
             ASSERT_EQ(0u, db->ExecQuery("PRAGMA user_version", &rs));
         }},
        {"settings changed",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             ASSERT_EQ(0u, db->ExecNonQuery("PRAGMA cache_size = 500"));
             // Lower case and a leading blank: the statement must still be recognized as a
             // setting.
             ASSERT_EQ(0u, db->ExecNonQuery(" pragma journal_mode = WAL ;"));
         }},
        {"a rolled back first write",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             GCapturingTransaction tx;
             ASSERT_EQ(0u, tx.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
             ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (1, 'gone')"));
             // SQLite undoes temporary triggers along with the transaction that made them. If they
             // were made by the insert above, the connection must not go on believing that it has
             // them.
             ASSERT_EQ(0u, tx.Rollback());
         }},
        {"a rolled back savepoint of the first write",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             GCapturingTransaction outer;
             // The outer transaction stays open and commits while the savepoint with the insert is
             // undone. Triggers made inside the savepoint would be lost even though the
             // transaction as a whole succeeds.
             ASSERT_EQ(0u, outer.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_Never));
             {
                 GScopedSqliteTransaction inner;
                 ASSERT_EQ(0u, inner.Begin(db));
                 ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (1, 'gone')"));
                 ASSERT_EQ(0u, inner.Rollback());
             }
             ASSERT_EQ(0u, outer.Commit());
         }},
        {"a transaction begun and rolled back by hand",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             // No transaction object is involved, so the begin can be noticed only from the text,
             // which hides it behind comments and writes it in lower case.
             ASSERT_EQ(0u, db->ExecNonQuery(" -- by hand\n /* deferred */ begin; "
                                            "INSERT INTO Item (id, label) VALUES (1, 'gone'); ROLLBACK;"));
         }},
        {"a savepoint opened and rolled back by hand",
         [](boost::shared_ptr<GSqliteDatabase>& db)
         {
             // The same for a savepoint opened as the first statement; outside a transaction,
             // SQLite starts one for it, and the last RELEASE commits it.
             ASSERT_EQ(0u, db->ExecNonQuery("Savepoint first; INSERT INTO Item (id, label) VALUES (1, 'gone'); "
                                            "ROLLBACK TO first; RELEASE first;"));
         }},
        {"a failed first write", [](boost::shared_ptr<GSqliteDatabase>& db)
         { EXPECT_NE(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES ('x', 'refused')")); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new connection for each case, since the triggers belong to the connection and not to
        // the file.
        boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase(schema));
        ASSERT_EQ(0u, db->Open(GFileSystemSpec(path), false));
        c.firstUse(db);
        // If the first use had left a transaction open, the next begin would be nested and its
        // commit would hand over no changes.
        ASSERT_FALSE(db->IsTransactionPending());

        GCapturingTransaction tx;
        ASSERT_EQ(0u, tx.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (2, 'kept')"));
        ASSERT_EQ(0u, tx.Commit());
        // Exactly one change: the insert is not missed, not recorded twice, and not joined by the
        // undone row from the first use.
        ASSERT_EQ(1u, tx.mCaptured.size());
        EXPECT_EQ(kDatabaseChangeType_Insert, tx.mCaptured.front().type);
        EXPECT_EQ("Item", tx.mCaptured.front().tableName);
        // The primary key comes first and the label second.
        ASSERT_EQ(2u, tx.mCaptured.front().values.size());
        EXPECT_EQ("kept", TextOf(tx.mCaptured.front().values[1]));
        // Empties the table so that the next case can insert id 2 again.
        ASSERT_EQ(0u, db->ExecNonQuery("DELETE FROM Item"));
    }
}

// Opening (which sets the journal mode), reading and changing settings (the
// version number a header write) make no recording trigger: only a
// statement that can change rows does.
TEST(GScopedSqliteTransactionSchemaTest, AConnectionThatOnlyReadsMakesNoRecordingTrigger)
{
    const boost::shared_ptr<GSqliteSchemaDef> schema = ItemSchema();
    const std::string path = FmTestMakeTempFolder("readonly") + "/items.db";
    {
        // Makes the file with a separate connection, so that creating the tables does not count as
        // a write of the connection under test.
        GSqliteDatabase maker(schema);
        ASSERT_EQ(0u, maker.Open(GFileSystemSpec(path), false));
    }
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase(schema));
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(path), false));
    // Counts the triggers in this connection's temporary schema, where its recording triggers are
    // kept; those of other connections do not show up there.
    const auto temporaryTriggers = [&]
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, db->ExecQuery("SELECT name FROM sqlite_temp_master WHERE type = 'trigger'", &rs));
        return rs.GetRowCount();
    };
    GSqliteResultset rs;
    ASSERT_EQ(0u, db->ExecQuery("SELECT count(*) FROM Item", &rs));
    ASSERT_EQ(0u, db->ExecNonQuery("PRAGMA cache_size = 500"));
    ASSERT_EQ(0u, db->ExecNonQuery("PRAGMA user_version = 7"));
    // The settings went through the same call as a write would, so it is the statement's text that
    // decides and not the method used.
    EXPECT_EQ(0u, temporaryTriggers());
    ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Item (id, label) VALUES (3, 'written')"));
    // A single insert outside any transaction is enough to make them, although nothing records it.
    EXPECT_NE(0u, temporaryTriggers());
}
