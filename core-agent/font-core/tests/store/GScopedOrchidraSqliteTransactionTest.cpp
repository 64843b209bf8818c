// The agent's transaction: recording only with a listener, one data-change
// notification per outermost commit, nested commits and rollbacks.

#include "FcStoreTestSupport.h"

#include "CoreErrorCodes.h"
#include "GFontSetTableDef.h"
#include "GScopedOrchidraSqliteTransaction.h"

typedef GScopedOrchidraSqliteTransaction TTransaction;
typedef GFontSetTableDef TSet;

namespace
{
// Asks for recording, but does not force it: the first test begins with this mode and, having no
// listener, must find that nothing is recorded.
const TTransaction::EChangeRecordingMode kRecord = TTransaction::kChangeRecordingMode_InheritOrRecord;

// Library 1 exists in every test because NewSet puts its sets there.
class GScopedOrchidraSqliteTransactionTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
    }

    // Makes one tracked change, a new FontSet row in library 1, and returns its id for comparison
    // with the notification. It checks with EXPECT because googletest's ASSERT macros cannot be
    // used in a function that returns a value.
    TUInt32 NewSet(const std::string& name)
    {
        unsigned int id = 0;
        EXPECT_EQ(0u, GOrchidraSql::InsertTopLevelSetRow(m_db, 1, name, kSetType_Private, false, "--",
                                                         GDateTime(), id, "", GUuid::kEmptyUuid, 0));
        return id;
    }
};

// Counts the posts instead of sending them.
class CountingTransaction : public TTransaction
{
public:
    // Replaces the sending step, so with this class no listener receives anything. The data is
    // kept for inspection, and the return value lets a test play a failed post.
    TUInt32 PostChangeNotificationData(const GKVTree& data) override
    {
        ++posts;
        last = data;
        return postResult;
    }
    int posts = 0;
    GKVTree last;
    TUInt32 postResult = 0;
};
}  // namespace

TEST_F(GScopedOrchidraSqliteTransactionTest, WithoutAListenerNothingIsRecordedOrPosted)
{
    CountingTransaction tx;
    ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
    EXPECT_FALSE(tx.IsRecordingChanges());
    NewSet("A");
    EXPECT_TRUE(tx.GetChanges().empty());
    ASSERT_EQ(0u, tx.Commit());
    EXPECT_EQ(0, tx.posts);
    // The row is there all the same: recording affects the notification, not the commit.
    EXPECT_EQ(1, Count("FontSet"));
}

TEST_F(GScopedOrchidraSqliteTransactionTest, CommitPostsOneNotificationToEachListenerWithItsOwnId)
{
    // Both listeners exist before Begin, as in every test here that expects recording.
    FcDataChangeListener first;
    FcDataChangeListener second;
    TUInt32 id = 0;
    {
        // The thread's connection, as the managers begin.
        TTransaction tx;
        ASSERT_EQ(0u, tx.Begin(kRecord));
        EXPECT_TRUE(tx.IsRecordingChanges());
        id = NewSet("A");
        ASSERT_EQ(0u, tx.Commit());
    }
    std::vector<GKVTree> changes;
    ASSERT_TRUE(first.WaitForChanges(changes));
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ("add", RecordText(changes[0], "type"));
    EXPECT_EQ(TSet::GetTableName(), RecordText(changes[0], "name"));
    EXPECT_EQ(id, RecordNumber(changes[0], "primary"));
    // The record carries the id of the library beside the set's own id.
    EXPECT_EQ(1, RecordNumber(changes[0], "secondary")) << "the set's library";
    // A top-level set has no parent: the NULL column is left out, so that
    // the notification stays readable.
    EXPECT_EQ(nullptr, changes[0].GetValuePtrForKey("FontSet__parentSet_id"));
    ASSERT_TRUE(second.WaitForChanges(changes));
    EXPECT_EQ(1u, changes.size());
    // Both listeners get the same change, but each as a message of its own.
    EXPECT_NE(first.LastMessageID(), second.LastMessageID());
    EXPECT_TRUE(first.NothingArrives()) << "one notification per commit";
}

TEST_F(GScopedOrchidraSqliteTransactionTest, NestedCommitsJoinTheOuterNotificationAndRollbacksDrop)
{
    FcDataChangeListener listener;
    // Five sets follow: A and E directly in this transaction, B in a nested one that commits, C in
    // one that is rolled back, D in one that is merely destroyed. Only A, B and E may remain.
    CountingTransaction outer;
    ASSERT_EQ(0u, outer.Begin(m_db, kRecord));
    const TUInt32 a = NewSet("A");
    TUInt32 b = 0;
    {
        CountingTransaction nested;
        ASSERT_EQ(0u, nested.Begin(m_db, kRecord));
        b = NewSet("B");
        ASSERT_EQ(0u, nested.Commit());
        EXPECT_EQ(0, nested.posts) << "a nested commit posts nothing";
    }
    {
        // The SQL layer's own savepoints take the outer setting.
        GScopedSqliteTransaction nested;
        // This mode records only if an enclosing transaction does, which is the case here. C is
        // thus recorded at first, and the rollback has to take it out of the outer list again.
        ASSERT_EQ(0u, nested.Begin(m_db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        NewSet("C");
        ASSERT_EQ(0u, nested.Rollback());
    }
    {
        // Goes out of scope with neither Commit nor Rollback, which must count as a rollback: D
        // may appear neither in the list nor in the table.
        TTransaction destroyed;
        ASSERT_EQ(0u, destroyed.Begin(m_db, kRecord));
        NewSet("D");
    }
    const TUInt32 e = NewSet("E");
    ASSERT_EQ(0u, outer.Commit());
    ASSERT_EQ(1, outer.posts);

    const GValue* list = outer.last.GetValuePtrForKey("changes");
    ASSERT_NE(nullptr, list);
    std::vector<TUInt32> primaries;
    // The changes are one value with many entries, each a tree of its own that is read by index.
    for (unsigned int i = 0; i < list->GetCount(); ++i)
    {
        GValue::TreePtr record;
        ASSERT_EQ(0u, list->GetKVTreeValuePtr(record, i));
        EXPECT_EQ("add", RecordText(*record, "type"));
        primaries.push_back(static_cast<TUInt32>(RecordNumber(*record, "primary")));
    }
    // Compares the order as well: records stand in the order of the inserts, with the nested B
    // between A and E.
    EXPECT_EQ((std::vector<TUInt32>{a, b, e}), primaries);
    EXPECT_EQ(3, Count("FontSet"));
}

TEST_F(GScopedOrchidraSqliteTransactionTest, UpdatesOfUntrackedColumnsAndRollbacksPostNothing)
{
    // The face is added before the listener exists, so only the transactions below could send it
    // anything.
    AddFaces(1, 1);
    FcDataChangeListener listener;
    {
        TTransaction tx;
        ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
        // The row does change, but this column is not tracked, so the commit has nothing to report
        // and posts nothing at all.
        Exec("UPDATE FontFace SET font_version = 'Version 3' WHERE id = 1;");
        ASSERT_EQ(0u, tx.Commit());
    }
    {
        TTransaction tx;
        ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
        NewSet("rolled back");
    }
    // One check covers both blocks above: the untracked update and the set whose transaction ended
    // without a commit.
    EXPECT_TRUE(listener.NothingArrives());
    EXPECT_EQ(0, Count("FontSet"));

    // A tracked column does reach the listener, as an update naming it.
    {
        TTransaction tx;
        ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
        Exec("UPDATE FontFace SET display_name = 'New' WHERE id = 1;");
        ASSERT_EQ(0u, tx.Commit());
    }
    std::vector<GKVTree> changes;
    ASSERT_TRUE(listener.WaitForChanges(changes));
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ("update", RecordText(changes[0], "type"));
    EXPECT_EQ("FontFace", RecordText(changes[0], "name"));
    EXPECT_EQ(1, RecordNumber(changes[0], "primary"));
    EXPECT_NE(nullptr, changes[0].GetValuePtrForKey("keys_changed"));
}

TEST_F(GScopedOrchidraSqliteTransactionTest, AFailureAfterTheCommitIsLoggedAndTheCommitSucceeds)
{
    FcDataChangeListener listener;
    // An unknown change type: the rows stay committed, nothing is posted.
    {
        CountingTransaction tx;
        ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
        NewSet("A");
        ASSERT_EQ(1u, tx.GetChanges().size());
        // A copy, since the next call adds to the list this element comes from. Reusing its table
        // and values leaves the change type as the only thing wrong with the new record.
        const SqliteChange recorded = tx.GetChanges().front();
        ASSERT_EQ(0u, tx.RecordDatabaseChange(static_cast<ESqliteDatabaseChangeType>(7), recorded.tableName,
                                              recorded.values));
        // Commit must still answer 0: the row is already in the database, and an error would tell
        // the caller otherwise.
        EXPECT_EQ(0u, tx.Commit());
        EXPECT_EQ(0, tx.posts);
    }
    // A failed post.
    {
        CountingTransaction tx;
        tx.postResult = CoreErrorCodes::kError;
        ASSERT_EQ(0u, tx.Begin(m_db, kRecord));
        NewSet("B");
        EXPECT_EQ(0u, tx.Commit());
        // The post was tried once and its error was not passed on.
        EXPECT_EQ(1, tx.posts);
    }
    EXPECT_EQ(2, Count("FontSet"));

    GKVTree none;
    CountingTransaction notBegun;
    GSqliteChangeTreeList changes;
    // Without a Begin there is no database to work with, so the call fails with an error code.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, notBegun.CreateChangeNotificationArray(changes));
    TTransaction twice;
    ASSERT_EQ(0u, twice.Begin(m_db, kRecord));
    // A second Begin on the same object is refused. Nesting, as in the tests above, takes a second
    // object.
    EXPECT_EQ(GSqliteDatabase::kTransactionAlreadyPending, twice.Begin(m_db, kRecord));
}
