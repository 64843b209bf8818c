#pragma once

// GSqliteDatabaseConnMgr: gives every thread its own connection to one
// database (a file, or an in-memory database owned by one thread at a time).
//
// A thread's first GetDatabaseConnection creates a connection bound to the
// manager's schema definition, opens it and caches it for that thread; later
// requests of the thread get the same connection. A connection belongs to
// one live thread at a time: threads are told apart by an identifier that is
// never reused, and a thread that ends drops its cached connections from
// every manager, so no later thread inherits a dead thread's connection or
// its open transaction. The manager's lock guards only its fields; opening a
// connection, its schema-version check and the write-ahead switch run
// without it.
//
// Each connection holds its own parsed schema and kept statements (about
// half a megabyte for the font database), so a pool of threads must not
// keep one per thread: a thread that went idle hands its connections back
// (ReleaseCurrentThreadConnections) when nothing else holds them and they
// are at rest. Up to kMaxIdleConnections stay open, and the next thread
// without a connection takes the one most recently handed back instead of
// opening another; the rest are closed. An in-memory database, whose content
// lives in its one connection, is never handed back.
//
// Any thread may call any operation. A connection handed out must be used
// only on the thread that asked for it.

#include <cstddef>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GMutex.h"
#include "GSqliteDatabase.h"
#include "GTypes.h"

class GSqliteSchemaDef;

class GSqliteDatabaseConnMgr
{
public:
    static constexpr TUInt32 kDatabaseNotSet =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabaseConnMgr, kDatabaseNotSet);
    static constexpr TUInt32 kSchemaVersionMismatch =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabaseConnMgr, kSchemaVersionMismatch);
    static constexpr TUInt32 kCantUseInMemoryDBFromMultipleThreads =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabaseConnMgr, kCantUseInMemoryDBFromMultipleThreads);

    GSqliteDatabaseConnMgr();
    virtual ~GSqliteDatabaseConnMgr();

    // The process-wide manager of the font database; never destroyed.
    static GSqliteDatabaseConnMgr& GetSharedInstance();

    // Drops every cached connection and switches to file mode on that file.
    TUInt32 SetDatabase(const GFileSystemSpec& databaseSpec,
                        const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef);
    // Drops every cached connection and switches to in-memory mode.
    TUInt32 SetInMemoryDatabase(const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef);

    // The calling thread's connection, created and opened when needed, in
    // `eMode`. With kOpenMode_MustExist a connection at rest whose file has
    // been removed is opened again (answering GFileSystem::kFileNotFound
    // while there is no file). On failure `db` is left unchanged.
    TUInt32 GetDatabaseConnection(boost::shared_ptr<GSqliteDatabase>& db,
                                  bool bCheckSchemaVersion = true,
                                  bool bEnableWriteAheadLogging = false,
                                  GSqliteDatabase::EOpenMode eMode = GSqliteDatabase::kOpenMode_Normal);
    // Makes `db` the calling thread's connection, replacing any other.
    TUInt32 CacheDatabaseConnection(boost::shared_ptr<GSqliteDatabase>& db);
    // Drops the calling thread's connection; kNotFound when it has none.
    TUInt32 RemoveConnection();
    // Drops every connection and forgets the file and the schema definition.
    TUInt32 ClearDatabaseConnections();

    // The connections that threads hold now; the idle ones are counted by
    // GetIdleConnectionCount.
    TUInt32 GetTotalCachedConnections() const;
    bool IsConnectionCached() const;

    // The identifier under which the calling thread's connections are cached:
    // unique for the life of the process, never given to another thread.
    static TUInt64 GetCurrentThreadKey();

    // Open connections a manager keeps for threads to come: the one request
    // and the one timed task that usually run at a time; what a burst of
    // tasks opened beyond them is closed once its threads are idle.
    static constexpr size_t kMaxIdleConnections = 2;

    // Called when a thread ends: drops that thread's connection.
    void OnThreadExit(TUInt64 threadKey);
    // For a thread that finished its work for now: frees the page caches of
    // its connections of every manager (GSqliteDatabase::ReleaseCachedMemory)
    // and hands back to its manager each one that nothing else holds and that
    // is at rest (GSqliteDatabase::IsAtRest); the thread's next
    // GetDatabaseConnection may then give it another connection.
    static void ReleaseCurrentThreadConnections();
    // The connections handed back and kept open for the next thread.
    TUInt32 GetIdleConnectionCount() const;

private:
    GSqliteDatabaseConnMgr(const GSqliteDatabaseConnMgr&) = delete;
    GSqliteDatabaseConnMgr& operator=(const GSqliteDatabaseConnMgr&) = delete;

    // Hands the thread's connection back when it may go (see above); one
    // that must close goes to `closed`, to be released outside the lock.
    void TakeBackConnection(TUInt64 threadKey, std::vector<boost::shared_ptr<GSqliteDatabase> >& closed);

    boost::shared_ptr<GSqliteSchemaDef> m_spSchemaDef;
    bool m_bInMemory;
    GFileSystemSpec m_databaseSpec;
    std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> > m_connectionPool;
    // Handed back, open, most recently handed back last.
    std::vector<boost::shared_ptr<GSqliteDatabase> > m_idleConnections;
    mutable GRecursiveMutex m_mutex;
};
