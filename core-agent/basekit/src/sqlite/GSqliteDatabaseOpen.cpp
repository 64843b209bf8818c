#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GSqliteBoundRows.h"
#include "GSqliteCaseFolding.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabaseFiles.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteResultset.h"
#include "GSqliteSchemaDef.h"

// Opening, open modes, schema creation, pragmas, collations and the trace.

using GSqliteDatabaseInternal::kLogId;

namespace
{
const std::string kInMemoryDatabaseName(":memory:");
const std::string kIntegrityCheckPassedResult("ok");

// Held while a new database file is made and its descriptor closed (see
// OpenInternal).
std::mutex& NewDatabaseFileLock()
{
    static std::mutex lock;
    return lock;
}
}  // namespace

bool GSqliteDatabase::TurnOffMemoryStatistics()
{
    // SQLite counts every allocation under one process-wide mutex for
    // statistics that nothing of ours reads; without them a write through
    // the activation table's triggers, which build and free small temporary
    // b-trees for every row, takes about 15% less.
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

bool GSqliteDatabase::IsForeignFile(const std::string& path)
{
    // Read through SQLite's own file layer, never a descriptor of ours:
    // SQLite's locks on a database are the process's record locks, which
    // closing any descriptor of the file drops, and another process would
    // then take this one's connections for gone (and end the write-ahead
    // log under them). SQLite's layer keeps a descriptor it opened of a file
    // this process has locked until those locks end. Only a regular file is
    // opened at all: a pipe would be waited at.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    const sqlite3_filename name = vfs != nullptr ? sqlite3_create_filename(path.c_str(), "", "", 0, nullptr) : nullptr;
    if (name == nullptr)
        return false;
    std::vector<char> storage(static_cast<size_t>(vfs->szOsFile));
    sqlite3_file* const file = reinterpret_cast<sqlite3_file*>(storage.data());
    int outFlags = 0;
    const int opened = vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
    char header[16] = {};
    // A file shorter than the header reads as zeros beyond its end.
    const int read = opened == SQLITE_OK ? file->pMethods->xRead(file, header, sizeof(header), 0) : SQLITE_ERROR;
    if (file->pMethods != nullptr)
        file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return (read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ) && std::memcmp(header, kHeader, sizeof(header)) != 0;
}

bool GSqliteDatabase::IsInMemoryDatabase() const
{
    return m_strDatabasePath == kInMemoryDatabaseName;
}

TUInt32 GSqliteDatabase::Open(const GFileSystemSpec& spec, bool bCreateFolder, EOpenMode eMode)
{
    const std::string databasePath = spec.GetFullPath();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !databasePath.empty(),
             CoreErrorCodes::kInvalidParam);
    CloseHandle();
    // A file that must be there has its folder already; a missing folder
    // is a missing file.
    if (bCreateFolder && eMode != kOpenMode_MustExist)
    {
        GFileSystemSpec folder(spec);
        folder.RemoveLastPathComponent();
        if (!folder.GetFullPath().empty())
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(folder));
    }
    const TUInt32 err = OpenInternal(databasePath, eMode);
    CHK_ERR(GetOpenFailureLevel(eMode, err), kLogId, err);
    return CoreErrorCodes::kSuccess;
}

GLogger::LoggingLevel GSqliteDatabase::GetOpenFailureLevel(EOpenMode eMode, TUInt32 err)
{
    return eMode == kOpenMode_MustExist && err == GFileSystem::kFileNotFound ? GLogger::kLoggingLevel_Debug
                                                                             : GLogger::kLoggingLevel_Error;
}

TUInt32 GSqliteDatabase::OpenInMemoryDatabase()
{
    return OpenInternal(kInMemoryDatabaseName, kOpenMode_Normal);
}

TUInt32 GSqliteDatabase::OpenInternal(const std::string& databasePath, EOpenMode eMode)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !databasePath.empty(),
             CoreErrorCodes::kInvalidParam);
    CloseHandle();

    // SQLite opens whatever stands at the name and waits on a FIFO or
    // reads a device; a database is a regular file. A link there (one that
    // leads nowhere too, through which SQLite would make the file where it
    // leads) is refused in words here; SQLite itself refuses one put there
    // after this look.
    struct stat st;
    const bool bMissing = databasePath == kInMemoryDatabaseName || ::lstat(databasePath.c_str(), &st) != 0;
    // A file that must be there is never made here; SQLite tells whether it
    // is there still when it opens it (it may have been removed since).
    const bool bIsNew = bMissing && eMode != kOpenMode_MustExist;
    if (!bMissing && S_ISLNK(st.st_mode))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Database path is a symbolic link: %s", databasePath.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kDatabaseOpenFailed);
    }
    if (!bMissing && !S_ISREG(st.st_mode))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Database path is not a plain file: %s", databasePath.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kDatabaseOpenFailed);
    }

    // SQLite opens its journal, write-ahead log and index itself, beside the
    // file a link leads to, and would wait on a FIFO there as well.
    if (databasePath != kInMemoryDatabaseName)
    {
        const std::string companion = GSqliteDatabaseInternal::FindOddCompanionFile(databasePath);
        if (!companion.empty())
        {
            GLogger::GetSharedInstance().LogError(kLogId, "Database companion file is not a plain file: %s",
                                                  companion.c_str());
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kDatabaseOpenFailed);
        }
    }

    // Databases hold the user's library, sessions and settings: a new file is
    // made owner-only before SQLite opens it (its -wal and -shm files take
    // the database file's mode). Another connection may have made it first.
    // SQLite's locks are the process's POSIX record locks, which closing
    // any descriptor on the file drops: another thread of this process
    // that found the file made a moment ago waits here until that
    // descriptor is closed, so that it holds no lock the close could drop
    // (another process would take the journal of its write for one left
    // by a crash and roll it back under it).
    if (databasePath != kInMemoryDatabaseName)
    {
        std::lock_guard<std::mutex> guard(NewDatabaseFileLock());
        if (bIsNew)
        {
            const int fd = ::open(databasePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, fd >= 0 || errno == EEXIST, kDatabaseOpenFailed);
            if (fd >= 0)
                ::close(fd);
        }
    }

    if (!bIsNew)
        GSqliteDatabaseInternal::OSTakeOverCompanionFiles(databasePath);

    // No busy handler: waiting for locks is the statement retry's job.
    const std::string pathToOpen =
        databasePath == kInMemoryDatabaseName ? databasePath : GSqliteDatabaseInternal::OSPathToOpen(databasePath);
    // Without the create flag SQLite makes no file, whenever the one there
    // is removed: a check beforehand would leave a moment for that.
    const int flags = eMode == kOpenMode_MustExist ? GSqliteDatabaseInternal::OSOpenFlags() & ~SQLITE_OPEN_CREATE
                                                   : GSqliteDatabaseInternal::OSOpenFlags();
    const int rc = sqlite3_open_v2(pathToOpen.c_str(), &m_pSqliteDb, flags, nullptr);
    if (rc != SQLITE_OK)
    {
        const bool bGone = eMode == kOpenMode_MustExist && (rc & 0xff) == SQLITE_CANTOPEN &&
                           ::lstat(databasePath.c_str(), &st) != 0 && errno == ENOENT;
        const TUInt32 err =
            bGone ? CoreErrorCodes::kSuccess
                  : CheckSqliteResult(rc, "sqlite3_open(databasePath.c_str(), &m_pSqliteDb)", __LINE__);
        // SQLite hands out a handle even when its open fails: closed, the
        // connection reads as closed, and its next use opens it again.
        CloseHandle();
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, bGone, GFileSystem::kFileNotFound);
        return err;
    }
    // From now on this process holds SQLite's locks on the file.
    if (databasePath != kInMemoryDatabaseName)
        GSqliteDatabaseFiles::NoteOpened(databasePath);
    // SQLite falls back to reading a file it may not write; its first read
    // would then make the write-ahead log and index with the file's
    // read-only mode, and every later connection would be read-only too.
    // Nothing here only reads, so such a file is refused before any read.
    if (!bIsNew && sqlite3_db_readonly(m_pSqliteDb, "main") == 1)
    {
        CloseHandle();
        GLogger::GetSharedInstance().LogError(kLogId, "Database file cannot be written: %s", databasePath.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kDatabaseReadonly);
    }

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ApplyOpenMode(eMode));
    // Without it SQLite prepares a kept statement again whenever the value
    // bound to a LIKE pattern changes, in case the pattern's prefix could
    // use an index: the kept statement would save nothing. Look-ups that
    // need an index reach it through an equality instead.
    int nQpsg = 0;
    const int rcQpsg = sqlite3_db_config(m_pSqliteDb, SQLITE_DBCONFIG_ENABLE_QPSG, 1, &nQpsg);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CheckSqliteResult(rcQpsg, "sqlite3_db_config(SQLITE_DBCONFIG_ENABLE_QPSG)", __LINE__));

    if (bIsNew)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Created db file: %s", databasePath.c_str());

    sqlite3_trace_v2(m_pSqliteDb, SQLITE_TRACE_STMT, &GSqliteDatabase::OnTraceV2, this);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, RegisterFunctions());

    m_strDatabasePath = databasePath;
    m_nChangesAtLastCommit = 0;
    static std::atomic<TUInt64> sOpens{0};
    m_nOpenSerial = ++sOpens;

    if (m_spSchemaDef)
    {
        const std::vector<boost::shared_ptr<GSqliteCollationSequence> > handlers =
            m_spSchemaDef->GetCollationHandlers();
        for (size_t i = 0; i < handlers.size(); ++i)
        {
            const boost::shared_ptr<GSqliteCollationSequence>& spHandler = handlers[i];
            if (!spHandler)
                continue;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RegisterCollationSequence(spHandler));
        }
    }
    // Whether the schema is still to be made is decided by the file's
    // content, not by whether the file existed: another connection may have
    // created the file a moment ago and be making the schema right now.
    if (m_spSchemaDef)
    {
        bool bEmpty = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, IsDatabaseEmpty(bEmpty));
        if (bEmpty)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ApplySchema());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ApplyPragmas());
    if (m_spSchemaDef)
    {
        const std::string setup = m_spSchemaDef->GetConnectionSetupSql();
        if (!setup.empty())
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery(setup));
    }
    m_bRecordingTriggersPending = m_spSchemaDef != nullptr;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::ApplyOpenMode(EOpenMode eMode)
{
    if (eMode != kOpenMode_Defensive)
        return CoreErrorCodes::kSuccess;
    int nSet = 0;
    int rc = sqlite3_db_config(m_pSqliteDb, SQLITE_DBCONFIG_DEFENSIVE, 1, &nSet);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CheckSqliteResult(rc, "sqlite3_db_config(SQLITE_DBCONFIG_DEFENSIVE)", __LINE__));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nSet != 1, CoreErrorCodes::kNotSupported);
    rc = sqlite3_db_config(m_pSqliteDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &nSet);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CheckSqliteResult(rc, "sqlite3_db_config(SQLITE_DBCONFIG_TRUSTED_SCHEMA)", __LINE__));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nSet != 0, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::RegisterFunctions()
{
    const std::string* names[] = {&GetInsertHookName(), &GetDeleteHookName(),
                                  &GetUpdateHookName()};
    void (*funcs[])(sqlite3_context*, int, sqlite3_value**) = {
        &GSqliteDatabase::SqliteDatabaseFunc_Insert, &GSqliteDatabase::SqliteDatabaseFunc_Delete,
        &GSqliteDatabase::SqliteDatabaseFunc_Update};
    for (int i = 0; i < 3; ++i)
    {
        // SQLITE_DIRECTONLY: schema text of a foreign file cannot call them.
        const int rc = sqlite3_create_function(m_pSqliteDb, names[i]->c_str(), -1,
                                               SQLITE_UTF8 | SQLITE_DIRECTONLY, this, funcs[i],
                                               nullptr, nullptr);
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rc != SQLITE_OK, CoreErrorCodes::kError);
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GSqliteBoundRows::Register(m_pSqliteDb) != SQLITE_OK,
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GSqliteCaseFolding::Register(m_pSqliteDb) != SQLITE_OK,
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::IsDatabaseEmpty(bool& bEmpty)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecQuery("SELECT count(*) FROM sqlite_master;", &rs));
    unsigned int nObjects = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, nObjects));
    TUInt32 nVersion = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetSchemaVersion(nVersion));
    bEmpty = nObjects == 0 && nVersion == 0;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::ApplySchema()
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, IsTransactionPending(),
             kTransactionAlreadyPending);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, BeginOuterTransaction(kTransactionType_Exclusive));
    TUInt32 err = CoreErrorCodes::kSuccess;
    if (!m_spSchemaDef)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Debug, kLogId, !m_spSchemaDef, kSchemaDefNotAttached);
        err = kSchemaDefNotAttached;
    }
    else
    {
        // Checked again under the exclusive lock: a connection that opened
        // the new file at the same time may have made the schema first.
        bool bEmpty = false;
        err = IsDatabaseEmpty(bEmpty);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (err == CoreErrorCodes::kSuccess && bEmpty)
        {
            err = ExecNonQuery(m_spSchemaDef->GetSchemaSql().c_str());
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        }
    }
    TUInt32 endErr = EndOuterTransaction(err == CoreErrorCodes::kSuccess);
    if (endErr != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, endErr);
        err = endErr;
        if (sqlite3_get_autocommit(m_pSqliteDb) == 0)
        {
            endErr = EndOuterTransaction(false);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, endErr);
            if (endErr != CoreErrorCodes::kSuccess)
                err = endErr;
        }
    }
    return err;
}

TUInt32 GSqliteDatabase::ApplyPragmas()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery("PRAGMA temp_store = MEMORY ; "));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSApplyPragmas());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::RegisterCollationSequence(
    const boost::shared_ptr<GSqliteCollationSequence>& spCollate)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, spCollate, CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    const int rc = sqlite3_create_collation(m_pSqliteDb, spCollate->GetName().c_str(), SQLITE_UTF8,
                                            spCollate.get(), &GSqliteDatabase::CollationHandler);
    return CheckSqliteResult(rc, "sqlite3_create_collation", __LINE__);
}

int GSqliteDatabase::CollationHandler(void* pContext, int nLen1, const void* pStr1, int nLen2,
                                      const void* pStr2)
{
    const GSqliteCollationSequence* pCollate = static_cast<const GSqliteCollationSequence*>(pContext);
    char* const s1 = const_cast<char*>(static_cast<const char*>(pStr1));
    char* const s2 = const_cast<char*>(static_cast<const char*>(pStr2));
    return pCollate->Compare(s1, static_cast<unsigned int>(nLen1), s2,
                             static_cast<unsigned int>(nLen2));
}

void GSqliteDatabase::OnTraceSql(void* /*pContext*/, const char* strSql)
{
    if (!strSql)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, strSql, CoreErrorCodes::kInvalidParam);
        return;
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "[SQL Trace] '%s'",
                                          GetStatementShape(strSql).c_str());
}

int GSqliteDatabase::OnTraceV2(unsigned int uType, void* pContext, void* /*p*/, void* x)
{
    // The unexpanded statement text: bound values never reach the log.
    if (uType == SQLITE_TRACE_STMT &&
        GLogger::GetSharedInstance().ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        OnTraceSql(pContext, static_cast<const char*>(x));
    return 0;
}

// ---------------------------------------------------------------------------
// Schema version, integrity, journal

TUInt32 GSqliteDatabase::GetSchemaVersion(TUInt32& schemaVersion)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery("PRAGMA user_version;", &rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0, schemaVersion));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::SetSchemaVersion(TUInt32 schemaVersion)
{
    return ExecNonQuery(FormatSql("PRAGMA user_version=%u;", schemaVersion));
}

TUInt32 GSqliteDatabase::CheckIntegrity()
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery("PRAGMA integrity_check;", &rs));
    // The check read every page once: kept, they would hold a copy of the
    // database in this connection's cache.
    ReleaseCachedMemory();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() != 1, kDatabaseCorrupted);
    std::string result;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0, result));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, result != kIntegrityCheckPassedResult,
             kDatabaseCorrupted);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::EnableWriteAheadLogging()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery("PRAGMA journal_mode = WAL ;      "));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::IsWriteAheadLoggingEnabled(bool& bEnabled)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery("PRAGMA journal_mode;", &rs));
    std::string mode;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0, mode));
    bEnabled = sqlite3_stricmp(mode.c_str(), "wal") == 0;
    return CoreErrorCodes::kSuccess;
}
