/*
 * Drives one connection manager from several threads and checks which connection each thread is
 * given, and when it is cached, closed or passed on. A manager is first told its database, a file
 * or memory, and then asked for connections: the same thread gets the same object again, another
 * thread a different one. The tests read the pool through its cached and idle counts, and follow
 * lifetimes with weak pointers, which do not keep a connection open themselves. What a worker
 * thread finds comes back through captured variables, read after join(), through an atomic or
 * under a mutex.
 */
#include "GSqliteDatabaseConnMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include <boost/weak_ptr.hpp>
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteSchemaDef.h"

namespace
{
// Overrides the version alone, so a test can make it differ from the file's (8 against 7) or agree
// with a file whose version was never set (0).
class GVersionedSchemaDef : public GSqliteSchemaDef
{
public:
    explicit GVersionedSchemaDef(TUInt32 version) : mVersion(version) {}
    TUInt32 GetSchemaVersion() const override { return mVersion; }

private:
    TUInt32 mVersion;
};

GFileSystemSpec NewDbSpec(const std::string& name)
{
    // Each call asks for a temporary folder of its own, so a test that reaches one file by two
    // routes keeps the returned spec and passes it to both.
    return GFileSystemSpec(FmTestMakeTempFolder("mgr") + "/" + name);
}
}  // namespace

TEST(GSqliteDatabaseConnMgrTest, EachThreadGetsItsOwnCachedConnection)
{
    GSqliteDatabaseConnMgr mgr;
    boost::shared_ptr<GSqliteDatabase> db;
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, mgr.GetDatabaseConnection(db));
    EXPECT_FALSE(db);
    // The empty spec is what gets refused here: the next call passes the same null schema pointer
    // with a real path and succeeds.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mgr.SetDatabase(GFileSystemSpec(), boost::shared_ptr<GSqliteSchemaDef>()));

    // Nothing in the test makes the folder "sub", so the file can be opened only if the manager's
    // side creates it.
    ASSERT_EQ(0u, mgr.SetDatabase(NewDbSpec("sub/pool.db"), boost::shared_ptr<GSqliteSchemaDef>()));
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
    boost::shared_ptr<GSqliteDatabase> again;
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(again));
    EXPECT_EQ(db.get(), again.get());
    EXPECT_TRUE(mgr.IsConnectionCached());

    GSqliteDatabase* otherThreads = nullptr;
    std::thread t([&]() {
        boost::shared_ptr<GSqliteDatabase> mine;
        ASSERT_EQ(0u, mgr.GetDatabaseConnection(mine));
        // Only the address is kept, to be compared and never dereferenced once the thread has
        // ended. As db stays held throughout, a second live connection cannot share its address,
        // so the comparison below is sound.
        otherThreads = mine.get();
        EXPECT_EQ(2u, mgr.GetTotalCachedConnections());
        // The INSERT that the main thread runs further down needs this table, which shows that
        // both connections work on the same file.
        EXPECT_EQ(0u, mine->ExecNonQuery("CREATE TABLE IF NOT EXISTS t (v INTEGER)"));
    });
    t.join();
    EXPECT_NE(db.get(), otherThreads);
    // The ended thread's connection left the pool with it.
    EXPECT_EQ(1u, mgr.GetTotalCachedConnections());

    EXPECT_EQ(0u, mgr.RemoveConnection());
    // The thread has no entry left after the first removal, so a second one reports that instead
    // of succeeding quietly.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mgr.RemoveConnection());
    EXPECT_FALSE(mgr.IsConnectionCached());
    // A connection still held keeps working.
    EXPECT_EQ(0u, db->ExecNonQuery("INSERT INTO t VALUES (1)"));

    // Clearing forgets the database as well as the connections: the next request fails as it did
    // before SetDatabase was called.
    EXPECT_EQ(0u, mgr.ClearDatabaseConnections());
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, mgr.GetDatabaseConnection(again));
}

// Thread handles are reused by the system; a new thread must never be handed
// the connection (or an open transaction) of one that has ended: the ended
// thread's connection leaves the pool and is closed.
TEST(GSqliteDatabaseConnMgrTest, LaterThreadNeverInheritsDeadThreadsConnection)
{
    GSqliteDatabaseConnMgr mgr;
    ASSERT_EQ(0u, mgr.SetDatabase(NewDbSpec("inherit.db"), boost::shared_ptr<GSqliteSchemaDef>()));
    // Whether a handle is reused is up to the system, so one round might prove nothing; eight in a
    // row make reuse likely.
    for (int i = 0; i < 8; ++i)
    {
        // Watches the connection without owning it: if it has expired after the join, neither the
        // pool nor anything else still holds it.
        boost::weak_ptr<GSqliteDatabase> weak;
        std::thread t([&]() {
            boost::shared_ptr<GSqliteDatabase> db;
            ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
            EXPECT_FALSE(db->IsTransactionPending());
            EXPECT_EQ(1u, mgr.GetTotalCachedConnections());
            weak = db;
        });
        t.join();
        EXPECT_EQ(0u, mgr.GetTotalCachedConnections());
        EXPECT_TRUE(weak.expired());
    }
}

TEST(GSqliteDatabaseConnMgrTest, InMemoryDatabaseBelongsToOneThreadAtATime)
{
    GSqliteDatabaseConnMgr mgr;
    ASSERT_EQ(0u, mgr.SetInMemoryDatabase(boost::shared_ptr<GSqliteSchemaDef>()));
    boost::shared_ptr<GSqliteDatabase> db;
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
    EXPECT_TRUE(db->IsInMemoryDatabase());

    // Starts as the success code, which is not the expected answer, so a thread that never stored
    // its result fails the check. `accepted` below starts at 1 for the same reason.
    TUInt32 refused = 0;
    std::thread t1([&]() {
        boost::shared_ptr<GSqliteDatabase> mine;
        refused = mgr.GetDatabaseConnection(mine);
    });
    t1.join();
    EXPECT_EQ(GSqliteDatabaseConnMgr::kCantUseInMemoryDBFromMultipleThreads, refused);

    // Removing the entry is enough to free the database for another thread, even though this
    // thread's db pointer is still held.
    ASSERT_EQ(0u, mgr.RemoveConnection());
    TUInt32 accepted = 1;
    std::thread t2([&]() {
        boost::shared_ptr<GSqliteDatabase> mine;
        accepted = mgr.GetDatabaseConnection(mine);
    });
    t2.join();
    EXPECT_EQ(0u, accepted);
}

TEST(GSqliteDatabaseConnMgrTest, RefusesFileWithOtherSchemaVersion)
{
    const GFileSystemSpec spec = NewDbSpec("versioned.db");
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, db.SetSchemaVersion(7));
    }
    GSqliteDatabaseConnMgr mgr;
    boost::shared_ptr<GSqliteSchemaDef> schema(new GVersionedSchemaDef(8));
    ASSERT_EQ(0u, mgr.SetDatabase(spec, schema));
    boost::shared_ptr<GSqliteDatabase> db;
    // SetDatabase accepted the pair; the versions are compared only when a connection is opened.
    // The file says 7 and the definition 8, so the request fails, the pointer stays empty and
    // nothing is cached.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kSchemaVersionMismatch, mgr.GetDatabaseConnection(db));
    EXPECT_FALSE(db);
    EXPECT_FALSE(mgr.IsConnectionCached());
    // With these extra arguments the same file is let through in spite of 7 against 8. The test
    // never switched write-ahead logging on, so finding it enabled below shows that the manager
    // does so when it opens a connection.
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(db, false, true));
    bool wal = false;
    ASSERT_EQ(0u, db->IsWriteAheadLoggingEnabled(wal));
    EXPECT_TRUE(wal);
}

// While one thread's open waits for a locked file, another thread's request
// for its cached connection is answered at once.
TEST(GSqliteDatabaseConnMgrTest, OpeningAConnectionDoesNotBlockOtherThreads)
{
    const GFileSystemSpec spec = NewDbSpec("slow.db");
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(spec, false));
        ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t (v INTEGER)"));
    }
    GSqliteDatabaseConnMgr mgr;
    // A file whose version was never set reads as 0, so this definition matches. It has to be
    // there all the same: with a definition the manager reads the version from the file, and that
    // read is what the lock holds up.
    boost::shared_ptr<GSqliteSchemaDef> schema(new GVersionedSchemaDef(0));
    ASSERT_EQ(0u, mgr.SetDatabase(spec, schema));
    boost::shared_ptr<GSqliteDatabase> mine;
    // Has to come before the lock is taken: a thread without a cached connection would need an
    // open of its own below and would wait as well.
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(mine));

    // An exclusive lock keeps the version check of a new connection waiting.
    GSqliteDatabase locker;
    ASSERT_EQ(0u, locker.Open(spec, false));
    ASSERT_EQ(0u, locker.BeginOuterTransaction(kTransactionType_Exclusive));

    // Atomic because it is read while the other thread still runs; openResult can be a plain
    // integer since it is read only after the join.
    std::atomic<bool> opened(false);
    TUInt32 openResult = 1;
    std::thread slow([&]() {
        boost::shared_ptr<GSqliteDatabase> db;
        openResult = mgr.GetDatabaseConnection(db);
        opened = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Proves that the other open is really waiting. Had it finished already, the timing below
    // would say nothing about blocking.
    EXPECT_FALSE(opened);
    const auto start = std::chrono::steady_clock::now();
    boost::shared_ptr<GSqliteDatabase> again;
    ASSERT_EQ(0u, mgr.GetDatabaseConnection(again));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(mine.get(), again.get());

    // Must come before the join: the slow thread waits for this lock, and joining first would wait
    // for a thread that cannot get on.
    ASSERT_EQ(0u, locker.EndOuterTransaction(true));
    slow.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(0u, openResult);
}

// A pool of threads that went idle keeps no connection per thread: six
// threads that each used one at the same time, and still live, hand them
// back; a few stay open for the threads to come, the rest are closed, and
// the next thread that asks is given the one handed back last.
TEST(GSqliteDatabaseConnMgrTest, IdleThreadsHandTheirConnectionsBackAndAFewStayOpen)
{
    constexpr size_t kThreads = 6;
    static_assert(kThreads > GSqliteDatabaseConnMgr::kMaxIdleConnections, "some connections must close");
    GSqliteDatabaseConnMgr mgr;
    ASSERT_EQ(0u, mgr.SetDatabase(NewDbSpec("idle.db"), boost::shared_ptr<GSqliteSchemaDef>()));

    // Guards the two counters and the finish flag. One condition variable serves all three
    // conditions, so each change wakes everyone and each waiter checks its own predicate.
    std::mutex lock;
    std::condition_variable changed;
    size_t holding = 0;
    size_t handedBack = 0;
    bool finish = false;
    std::vector<boost::weak_ptr<GSqliteDatabase> > used(kThreads);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i]() {
            {
                boost::shared_ptr<GSqliteDatabase> db;
                ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
                ASSERT_EQ(0u, db->ExecNonQuery("CREATE TABLE IF NOT EXISTS t (v INTEGER)"));
                // Each thread writes only its own slot, before it takes the mutex. The main thread
                // reads the slots after it has seen handedBack reach six under that mutex, so the
                // writes are visible to it.
                used[i] = db;
                std::unique_lock<std::mutex> guard(lock);
                ++holding;
                changed.notify_all();
                // All at once, so that each needs a connection of its own.
                changed.wait(guard, [&] { return holding == kThreads; });
            }
            // The block above has ended, and with it this thread's shared pointer; a reference
            // still held would keep the connection with the thread.
            GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections();
            std::unique_lock<std::mutex> guard(lock);
            ++handedBack;
            changed.notify_all();
            // The thread stays alive while the counts are read, so they show the effect of handing
            // back and not of a thread ending.
            changed.wait(guard, [&] { return finish; });
        });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return handedBack == kThreads; });
    }
    EXPECT_EQ(0u, mgr.GetTotalCachedConnections());
    EXPECT_EQ(GSqliteDatabaseConnMgr::kMaxIdleConnections, mgr.GetIdleConnectionCount());
    std::set<GSqliteDatabase*> open;
    for (const boost::weak_ptr<GSqliteDatabase>& weak : used)
        if (const boost::shared_ptr<GSqliteDatabase> db = weak.lock())
            open.insert(db.get());
    EXPECT_EQ(GSqliteDatabaseConnMgr::kMaxIdleConnections, open.size());

    GSqliteDatabase* given = nullptr;
    std::thread next([&]() {
        boost::shared_ptr<GSqliteDatabase> db;
        ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
        given = db.get();
        EXPECT_FALSE(db->IsClosed());
        EXPECT_EQ(0u, db->ExecNonQuery("INSERT INTO t VALUES (1)"));
    });
    next.join();
    // The connections kept open are still alive, so an equal address means the same object, not a
    // new one placed where a closed one was.
    EXPECT_EQ(1u, open.count(given));
    // One connection left the idle ones for the new thread and did not return to them when that
    // thread ended without handing it back.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kMaxIdleConnections - 1, mgr.GetIdleConnectionCount());

    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the mutex, so that a thread which has just found it false cannot miss the
        // notification before it goes to sleep.
        finish = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
}

// What the thread may still use, or what is its own work, keeps the
// connection with the thread: handing it back would give another thread a
// connection in use, or an open transaction.
TEST(GSqliteDatabaseConnMgrTest, ConnectionStaysWithItsThreadWhileInUse)
{
    // One way in which a thread can still need its connection. `leave` runs while the thread holds
    // it; what it puts into `held` lives on after the thread's own pointer is gone.
    struct SCase
    {
        const char* name;
        bool inMemory;
        // Leaves the connection in the state of the case; may keep what it
        // needs in `held`.
        std::function<void(boost::shared_ptr<GSqliteDatabase>&, std::shared_ptr<void>& held)> leave;
    };
    const SCase cases[] = {
        {"a reference held elsewhere", false,
         [](boost::shared_ptr<GSqliteDatabase>& db, std::shared_ptr<void>& held) {
             held = std::make_shared<boost::shared_ptr<GSqliteDatabase> >(db);
         }},
        {"a scoped transaction", false,
         [](boost::shared_ptr<GSqliteDatabase>& db, std::shared_ptr<void>& held) {
             // A shared_ptr<void> remembers how to destroy what it was made from, so resetting
             // `held` later runs the real destructor of the transaction.
             auto transaction = std::make_shared<GScopedSqliteTransaction>();
             ASSERT_EQ(0u, transaction->Begin(db));
             held = transaction;
         }},
        {"a transaction begun by a statement's text", false,
         [](boost::shared_ptr<GSqliteDatabase>& db, std::shared_ptr<void>&) {
             // Nothing goes into `held` here: the open transaction alone has to keep the
             // connection, although no transaction method was called to begin it.
             ASSERT_EQ(0u, db->ExecNonQuery("BEGIN IMMEDIATE"));
         }},
        {"an in-memory database", true, [](boost::shared_ptr<GSqliteDatabase>&, std::shared_ptr<void>&) {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSqliteDatabaseConnMgr mgr;
        if (c.inMemory)
            ASSERT_EQ(0u, mgr.SetInMemoryDatabase(boost::shared_ptr<GSqliteSchemaDef>()));
        else
            ASSERT_EQ(0u, mgr.SetDatabase(NewDbSpec("kept.db"), boost::shared_ptr<GSqliteSchemaDef>()));
        std::thread t([&]() {
            std::shared_ptr<void> held;
            GSqliteDatabase* first = nullptr;
            {
                boost::shared_ptr<GSqliteDatabase> db;
                ASSERT_EQ(0u, mgr.GetDatabaseConnection(db));
                ASSERT_EQ(0u, db->ExecNonQuery("CREATE TABLE IF NOT EXISTS t (v INTEGER)"));
                // A raw pointer adds no reference, so what the case left behind is all that can
                // keep the connection with the thread.
                first = db.get();
                c.leave(db, held);
            }
            GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections();
            EXPECT_TRUE(mgr.IsConnectionCached());
            EXPECT_EQ(0u, mgr.GetIdleConnectionCount());
            boost::shared_ptr<GSqliteDatabase> again;
            ASSERT_EQ(0u, mgr.GetDatabaseConnection(again));
            EXPECT_EQ(first, again.get());
            // Lets go of the reference or ends the scoped transaction on the thread that began it,
            // while `again` still holds the connection.
            held.reset();
        });
        t.join();
    }
}
