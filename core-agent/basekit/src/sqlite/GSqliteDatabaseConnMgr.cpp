/*
 * Hands each calling thread its own SQLite connection to the configured database, keyed by a
 * per-thread number, and reuses it on later calls. A manager keeps two stores under its own lock:
 * connections in use by thread key, and idle ones that a thread gave back still open. A database
 * has to be set before a connection can be asked for. Connections then leave their thread when it
 * ends, when it releases or removes them, or when the database is changed or cleared. A
 * process-wide registry of managers lets one thread reach its connections in every manager.
 */
#include "GSqliteDatabaseConnMgr.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GSqliteDatabase.h"
#include "GSqliteSchemaDef.h"

namespace
{
const char* const kLogId = "Database";

// Every live manager, so that a thread that ends can drop its connections.
// Lock order: this registry lock, then a manager's own lock.
std::mutex& ManagerRegistryMutex()
{
    // Allocated once and not deleted, so the mutex is still valid for thread-end destructors and
    // manager destructors that run while statics are being torn down.
    static std::mutex* pMutex = new std::mutex;
    return *pMutex;
}

std::set<GSqliteDatabaseConnMgr*>& ManagerRegistry()
{
    // Not deleted, for the same reason as its mutex. Read or change the set only with that mutex
    // held.
    static std::set<GSqliteDatabaseConnMgr*>* pSet = new std::set<GSqliteDatabaseConnMgr*>;
    return *pSet;
}

// Keys count up from 1: the first thread to take one gets 1, the next 2. fetch_add makes each draw
// unique without a lock.
std::atomic<TUInt64> gNextThreadKey(1);

// One per thread: its key is never reused, and its end drops the thread's
// connections from every manager (POSIX thread handles are reused, so a key
// made from them would hand a dead thread's connection to a new thread).
struct SThreadConnectionOwner
{
    TUInt64 key;
    SThreadConnectionOwner() : key(gNextThreadKey.fetch_add(1)) {}
    // Holds the registry lock for the whole sweep. A manager's destructor needs the same lock to
    // unregister, so a manager reached by this loop cannot go away until the loop is done.
    ~SThreadConnectionOwner()
    {
        std::lock_guard<std::mutex> guard(ManagerRegistryMutex());
        for (GSqliteDatabaseConnMgr* pMgr : ManagerRegistry())
            pMgr->OnThreadExit(key);
    }
};

// Reading the key is what ties a thread to its owner object, whose destructor then runs as that
// thread ends.
thread_local SThreadConnectionOwner tlsConnectionOwner;
}  // namespace

GSqliteDatabaseConnMgr::GSqliteDatabaseConnMgr() : m_bInMemory(false)
{
    std::lock_guard<std::mutex> guard(ManagerRegistryMutex());
    ManagerRegistry().insert(this);
}

GSqliteDatabaseConnMgr::~GSqliteDatabaseConnMgr()
{
    // Waits for a sweep in progress, and unregisters before the members are destroyed, so that no
    // later sweep can reach a half-destroyed pool.
    std::lock_guard<std::mutex> guard(ManagerRegistryMutex());
    ManagerRegistry().erase(this);
}

GSqliteDatabaseConnMgr& GSqliteDatabaseConnMgr::GetSharedInstance()
{
    // Never destroyed: connections may still be dropped by ending threads
    // while the process shuts down.
    return GSingleton<GSqliteDatabaseConnMgr>::GetSharedInstance();
}

TUInt64 GSqliteDatabaseConnMgr::GetCurrentThreadKey()
{
    return tlsConnectionOwner.key;
}

// Runs on the ending thread with the registry lock held by the caller, which gives the lock order
// stated above. The connection is dropped, not moved to the idle list.
void GSqliteDatabaseConnMgr::OnThreadExit(TUInt64 threadKey)
{
    // Declared outside the inner block so that the last reference goes after m_mutex is released.
    // The registry lock is still held then, so closing a connection must not try to take it.
    boost::shared_ptr<GSqliteDatabase> dropped;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        if (!scopeLock.IsLocked())
        {
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
            return;
        }
        std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> >::iterator it =
            m_connectionPool.find(threadKey);
        if (it == m_connectionPool.end())
            return;
        dropped = it->second;
        m_connectionPool.erase(it);
    }
    // Released (and closed, when nobody else holds it) outside the lock.
}

// Works in two passes over the managers: first it trims the memory of this thread's connections,
// then it offers them for reuse by other threads. The connections that cannot be given back stay
// with the thread.
void GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections()
{
    const TUInt64 threadKey = GetCurrentThreadKey();
    // These copies keep the connections alive between the passes, when no lock is held and another
    // thread may empty a pool.
    std::vector<boost::shared_ptr<GSqliteDatabase> > connections;
    {
        std::lock_guard<std::mutex> guard(ManagerRegistryMutex());
        for (GSqliteDatabaseConnMgr* pMgr : ManagerRegistry())
        {
            GScopedLock scopeLock(pMgr->m_mutex, true, nullptr);
            if (!scopeLock.IsLocked())
                continue;
            const auto it = pMgr->m_connectionPool.find(threadKey);
            if (it != pMgr->m_connectionPool.end())
                connections.push_back(it->second);
        }
    }
    // Still this thread's own: used without the locks, and before another
    // thread can be given them.
    for (const boost::shared_ptr<GSqliteDatabase>& spConnection : connections)
        spConnection->ReleaseCachedMemory();
    // Must come before the second pass: TakeBackConnection wants a use count of exactly 1, the
    // pool's own reference. With the copy here the count would be 2 and nothing would be taken
    // back.
    connections.clear();

    // Collects the connections that find the idle list full. It outlives the guarded block, so
    // they close after both locks are released.
    std::vector<boost::shared_ptr<GSqliteDatabase> > closed;
    {
        std::lock_guard<std::mutex> guard(ManagerRegistryMutex());
        for (GSqliteDatabaseConnMgr* pMgr : ManagerRegistry())
            pMgr->TakeBackConnection(threadKey, closed);
    }
    // Closed here, outside the locks.
}

// Moves the thread's connection to the idle list, or to closed when that list is full. The caller
// holds the registry lock and must let closed go only after releasing it.
void GSqliteDatabaseConnMgr::TakeBackConnection(TUInt64 threadKey,
                                                std::vector<boost::shared_ptr<GSqliteDatabase> >& closed)
{
    GScopedLock scopeLock(m_mutex, true, nullptr);
    if (!scopeLock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        return;
    }
    const auto it = m_connectionPool.find(threadKey);
    if (it == m_connectionPool.end())
        return;
    // A reference held elsewhere may still be used on this thread; an open
    // transaction or a statement between steps is this thread's work.
    const boost::shared_ptr<GSqliteDatabase>& spConnection = it->second;
    // A count of 1 can be relied on here: new references are copied out of the pool under m_mutex,
    // which is held. In-memory connections stay with their thread.
    if (m_bInMemory || spConnection.use_count() != 1 || !spConnection->IsAtRest())
        return;
    if (m_idleConnections.size() < kMaxIdleConnections)
        m_idleConnections.push_back(spConnection);
    else
        closed.push_back(spConnection);
    // Comes last because spConnection refers to the pointer inside this map entry; erasing first
    // would leave it dangling.
    m_connectionPool.erase(it);
}

TUInt32 GSqliteDatabaseConnMgr::GetIdleConnectionCount() const
{
    GScopedLock scopeLock(m_mutex, true, nullptr);
    return static_cast<TUInt32>(m_idleConnections.size());
}

// Finds or creates the thread's connection under the lock, then opens it without the lock if it is
// closed. The caller's db is assigned only on success, so an error return leaves it as it was.
TUInt32 GSqliteDatabaseConnMgr::GetDatabaseConnection(boost::shared_ptr<GSqliteDatabase>& db,
                                                      bool bCheckSchemaVersion,
                                                      bool bEnableWriteAheadLogging,
                                                      GSqliteDatabase::EOpenMode eMode)
{
    const TUInt64 threadKey = GetCurrentThreadKey();
    boost::shared_ptr<GSqliteDatabase> spConnection;
    // Snapshots of the settings, taken under the lock and used after it, so that a SetDatabase on
    // another thread cannot change the file or schema halfway through the opening.
    boost::shared_ptr<GSqliteSchemaDef> spSchemaDef;
    bool bInMemory = false;
    GFileSystemSpec databaseSpec;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> >::iterator it =
            m_connectionPool.find(threadKey);
        if (it != m_connectionPool.end())
        {
            spConnection = it->second;
        }
        else if (!m_idleConnections.empty())
        {
            // Open already, its schema checked when it was opened.
            spConnection = m_idleConnections.back();
            // Taken from the back, so the connection given back last is reused first.
            m_idleConnections.pop_back();
            m_connectionPool[threadKey] = spConnection;
        }
        else
        {
            // In-memory mode allows one pooled connection. If thread 1 holds it, thread 2 finds no
            // entry of its own, no idle connection and a pool of size 1, and gets
            // kCantUseInMemoryDBFromMultipleThreads.
            if (!m_bInMemory)
                CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, m_databaseSpec.GetFullPath().empty(),
                         kDatabaseNotSet);
            else
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !m_connectionPool.empty(),
                         kCantUseInMemoryDBFromMultipleThreads);
            spConnection.reset(new GSqliteDatabase(m_spSchemaDef));
            // Pooled before it is opened. If the opening fails and leaves it closed, the entry
            // stays, and the thread's next call finds it and tries to open it again.
            m_connectionPool[threadKey] = spConnection;
        }
        spSchemaDef = m_spSchemaDef;
        bInMemory = m_bInMemory;
        databaseSpec = m_databaseSpec;
    }

    // A file that must be there may have been removed under the thread's
    // connection since it opened it (the name server's, as its agent ends):
    // the connection would read the removed file's rows, and its writes
    // fail. Unless it is in the middle of work, it is opened again, to the
    // file made since or to none.
    if (eMode == GSqliteDatabase::kOpenMode_MustExist && spConnection->IsAtRest() && spConnection->IsFileGone())
        spConnection->Close();

    // Opening may wait on the file and run the schema: other threads must
    // not wait for it, so it runs without the manager's lock. The connection
    // is this thread's alone.
    if (spConnection->IsClosed())
    {
        if (bInMemory)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spConnection->OpenInMemoryDatabase());
        else
        {
            const TUInt32 err = spConnection->Open(databaseSpec, true, eMode);
            CHK_ERR(GSqliteDatabase::GetOpenFailureLevel(eMode, err), kLogId, err);
        }

        // Checked only when this call opened the connection. One that was already open skips this,
        // even if the caller asks for the check.
        if (bCheckSchemaVersion && spSchemaDef)
        {
            TUInt32 schemaVersion = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spConnection->GetSchemaVersion(schemaVersion));
            const TUInt32 expected = spSchemaDef->GetSchemaVersion();
            if (schemaVersion != expected)
            {
                GLogger::GetSharedInstance().LogError(
                    kLogId,
                    "Schema version mismatch! The schema version on the database is %d; The "
                    "expected version is %d",
                    static_cast<int>(schemaVersion), static_cast<int>(expected));
                {
                    // The connection is open by now, so if left in the pool the next call would
                    // return it without checking its version. The lock was released for the
                    // opening, so the entry is looked up anew and erased only if it still holds
                    // this same connection.
                    GScopedLock scopeLock(m_mutex, true, nullptr);
                    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
                    std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> >::iterator it =
                        m_connectionPool.find(threadKey);
                    if (it != m_connectionPool.end() && it->second == spConnection)
                        m_connectionPool.erase(it);
                }
                CHK_COND(GLogger::kLoggingLevel_Error, kLogId, kSchemaVersionMismatch,
                         kSchemaVersionMismatch);
            }
        }
        if (bEnableWriteAheadLogging)
            spConnection->EnableWriteAheadLogging();
    }

    db = spConnection;
    GLogger::GetSharedInstance().LogDebug(kLogId, "Database connection manager connections cached: %u",
                                          GetTotalCachedConnections());
    return CoreErrorCodes::kSuccess;
}

// Puts a connection supplied by the caller in the current thread's slot, sharing ownership with
// the caller. An earlier connection in the slot is replaced, and its reference is dropped after
// the lock.
TUInt32 GSqliteDatabaseConnMgr::CacheDatabaseConnection(boost::shared_ptr<GSqliteDatabase>& db)
{
    boost::shared_ptr<GSqliteDatabase> replaced;
    unsigned int size = 0;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        // Must precede the lookup below, whose operator[] adds an empty slot when the thread has
        // none; a null db would otherwise leave a null entry in the pool.
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
        boost::shared_ptr<GSqliteDatabase>& slot = m_connectionPool[GetCurrentThreadKey()];
        replaced = slot;
        slot = db;
        size = static_cast<unsigned int>(m_connectionPool.size());
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "Database connection manager connections cached: %u",
                                          size);
    return CoreErrorCodes::kSuccess;
}

// Affects the calling thread only and bypasses the idle list. A caller that still holds the
// connection keeps it alive; otherwise it is destroyed on return, after the lock.
TUInt32 GSqliteDatabaseConnMgr::RemoveConnection()
{
    boost::shared_ptr<GSqliteDatabase> dropped;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> >::iterator it =
            m_connectionPool.find(GetCurrentThreadKey());
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, it == m_connectionPool.end(),
                 CoreErrorCodes::kNotFound);
        dropped = it->second;
        m_connectionPool.erase(it);
    }
    return CoreErrorCodes::kSuccess;
}

// Switches to a database file. The path is checked before anything changes, so an empty one leaves
// the current database and its connections in place.
TUInt32 GSqliteDatabaseConnMgr::SetDatabase(const GFileSystemSpec& databaseSpec,
                                            const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef)
{
    std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> > dropped;
    std::vector<boost::shared_ptr<GSqliteDatabase> > idle;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !databaseSpec.GetFullPath().empty(),
                 CoreErrorCodes::kInvalidParam);
        // Both stores have to be emptied: an idle connection left behind would later be handed out
        // for the new database while open on the old one. Threads that hold a reference keep the
        // old connection until they let it go.
        dropped.swap(m_connectionPool);
        idle.swap(m_idleConnections);
        m_bInMemory = false;
        m_databaseSpec = databaseSpec;
        m_spSchemaDef = spSchemaDef;
    }
    return CoreErrorCodes::kSuccess;
}

// Same swap as SetDatabase, so that no file connection is served in the new mode. It also empties
// the pool, which the one-connection rule of in-memory mode needs before a thread can open the new
// database.
TUInt32 GSqliteDatabaseConnMgr::SetInMemoryDatabase(
    const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef)
{
    std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> > dropped;
    std::vector<boost::shared_ptr<GSqliteDatabase> > idle;
    {
        GScopedLock scopedLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopedLock);
        dropped.swap(m_connectionPool);
        idle.swap(m_idleConnections);
        m_bInMemory = true;
        m_databaseSpec = GFileSystemSpec::GetEmptyFileSpec();
        m_spSchemaDef = spSchemaDef;
    }
    return CoreErrorCodes::kSuccess;
}

// In file mode, clearing the path makes later requests return kDatabaseNotSet until a database is
// set again.
TUInt32 GSqliteDatabaseConnMgr::ClearDatabaseConnections()
{
    std::map<TUInt64, boost::shared_ptr<GSqliteDatabase> > dropped;
    std::vector<boost::shared_ptr<GSqliteDatabase> > idle;
    {
        GScopedLock scopeLock(m_mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, scopeLock);
        dropped.swap(m_connectionPool);
        idle.swap(m_idleConnections);
        m_databaseSpec = GFileSystemSpec::GetEmptyFileSpec();
        m_spSchemaDef.reset();
    }
    return CoreErrorCodes::kSuccess;
}

// Counts the connections assigned to threads, open or not; idle ones are left out. It takes
// m_mutex itself, and GetDatabaseConnection calls it after its own locked block has ended.
TUInt32 GSqliteDatabaseConnMgr::GetTotalCachedConnections() const
{
    GScopedLock scopeLock(m_mutex, true, nullptr);
    return static_cast<TUInt32>(m_connectionPool.size());
}

// Tells whether the thread has a pool entry, not whether that connection is open: an entry can
// remain after a failed opening.
bool GSqliteDatabaseConnMgr::IsConnectionCached() const
{
    GScopedLock scopeLock(m_mutex, true, nullptr);
    return m_connectionPool.find(GetCurrentThreadKey()) != m_connectionPool.end();
}
