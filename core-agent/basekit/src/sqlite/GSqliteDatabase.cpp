#include "GSqliteDatabase.h"
#include "GSqliteNoBusyWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <random>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteResultset.h"
#include "GSqliteStatementCache.h"

// The class is written in one file per section: GSqliteDatabaseOpen.cpp
// (opening and modes), GSqliteDatabaseExecute.cpp (statements),
// GSqliteDatabaseAttach.cpp (attach, detach, backup, names),
// GSqliteDatabaseTransactions.cpp and GSqliteDatabaseRecording.cpp.

using GSqliteDatabaseInternal::kLogId;

namespace
{
const std::string kMainDatabaseName("main");

// Random 1..20 ms: spreads the retries of competing connections apart. One
// generator per thread, so the retry needs no shared state.
TUInt32 NextBusySleepMs()
{
    thread_local std::minstd_rand generator(static_cast<unsigned int>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        std::hash<std::thread::id>()(std::this_thread::get_id())));
    std::uniform_int_distribution<TUInt32> dist(1, 20);
    return dist(generator);
}
// Per thread: each caller reads the words of its own failure.
thread_local std::string tLastErrorText;
}  // namespace

bool GSqliteDatabaseInternal::BeginsWithOneOf(const char* zSql, const char* zEnd,
                                              std::initializer_list<const char*> words)
{
    for (;;)
    {
        while (zSql < zEnd && (*zSql == ' ' || (*zSql >= '\t' && *zSql <= '\r')))
            ++zSql;
        if (zEnd - zSql >= 2 && zSql[0] == '-' && zSql[1] == '-')
        {
            while (zSql < zEnd && *zSql != '\n')
                ++zSql;
        }
        else if (zEnd - zSql >= 2 && zSql[0] == '/' && zSql[1] == '*')
        {
            zSql += 2;
            while (zEnd - zSql >= 2 && !(zSql[0] == '*' && zSql[1] == '/'))
                ++zSql;
            zSql = zEnd - zSql >= 2 ? zSql + 2 : zEnd;
        }
        else
            break;
    }
    for (const char* word : words)
    {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(zEnd - zSql) < n || sqlite3_strnicmp(zSql, word, static_cast<int>(n)) != 0)
            continue;
        const unsigned char after = zSql + n < zEnd ? static_cast<unsigned char>(zSql[n]) : ' ';
        if (!(std::isalnum(after) || after == '_' || after == '$' || after >= 0x80))
            return true;
    }
    return false;
}

namespace
{
thread_local std::optional<TUInt32> tNoBusyWaitBudgetMs;
}  // namespace

GSqliteNoBusyWait::GSqliteNoBusyWait(TUInt32 budgetMs) : mOuterBudget(tNoBusyWaitBudgetMs)
{
    tNoBusyWaitBudgetMs = budgetMs;
}

GSqliteNoBusyWait::~GSqliteNoBusyWait()
{
    tNoBusyWaitBudgetMs = mOuterBudget;
}

std::optional<TUInt32> GSqliteNoBusyWait::BudgetMs()
{
    return tNoBusyWaitBudgetMs;
}

bool GSqliteDatabaseInternal::SleepBeforeRetry(TUInt32& totalSleepMs, GSqliteWriteTurnsWaiter* waiter)
{
    const std::optional<TUInt32> budgetMs = GSqliteNoBusyWait::BudgetMs();
    if (budgetMs && totalSleepMs >= *budgetMs)
        return false;
    TUInt32 d = NextBusySleepMs();
    if (budgetMs)
        d = std::min(d, *budgetMs - totalSleepMs);
    if (waiter)
    {
        const auto start = std::chrono::steady_clock::now();
        waiter->WaitForAWriteToEnd(std::chrono::milliseconds(d));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // At least a millisecond a try, so that the budget always runs out.
        totalSleepMs += std::max<TUInt32>(1, static_cast<TUInt32>(waited.count()));
    }
    else
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
        totalSleepMs += d;
    }
    if (totalSleepMs >= GSqliteDatabase::kDatabaseLockTimeout)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                     totalSleepMs >= GSqliteDatabase::kDatabaseLockTimeout,
                     GSqliteDatabase::kDatabaseLocked);
        return false;
    }
    return true;
}

GSqliteDatabase::GSqliteDatabase()
    : m_pSqliteDb(nullptr), m_nChangesAtLastCommit(0), m_spStatements(new GSqliteStatementCache)
{
}

GSqliteDatabase::GSqliteDatabase(const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef)
    : m_spSchemaDef(spSchemaDef), m_pSqliteDb(nullptr), m_nChangesAtLastCommit(0),
      m_spStatements(new GSqliteStatementCache)
{
}

GSqliteDatabase::~GSqliteDatabase()
{
    Close();
}

void GSqliteDatabase::CloseHandle()
{
    m_spStatements->Clear();
    if (m_pSqliteDb)
    {
        // sqlite3_close_v2 defers the close until no statement is left, so a
        // handle never stays open behind our back.
        sqlite3_close_v2(m_pSqliteDb);
        m_pSqliteDb = nullptr;
    }
    m_nChangesAtLastCommit = 0;
    m_nOpenSerial = 0;
    m_bRecordingTriggersPending = false;
    ForgetWalIndex();
}

bool GSqliteDatabase::ReadWalIndexHeader(TWalIndexHeader& header) const
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(m_pSqliteDb, kMainDatabaseName.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
        file->pMethods->xShmMap == nullptr)
        return false;
    // The index's first region, as SQLite maps it (32 KiB); not made when
    // missing.
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || region == nullptr)
        return false;
    // Two copies of the header: a writer writes the second, then the first,
    // so a reader that takes the first, then the second, and finds them
    // equal has one that was whole.
    const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(region);
    TWalIndexHeader second;
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = bytes[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = bytes[header.size() + i];
    // Byte 12 says the header was made (a new index is zeros).
    return header == second && header[12] != 0;
}

void GSqliteDatabase::ForgetWalIndex()
{
    m_eWalIndex = EWalIndex::eUnknown;
    m_keptWalIndexHeader.reset();
}

TUInt32 GSqliteDatabase::GetContentVersion(SContentVersion& version)
{
    version = SContentVersion();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pSqliteDb, CoreErrorCodes::kNullPointer);
    // The log's index, read before the full check: a commit after it shows
    // at the next check, which is then a full one.
    TWalIndexHeader header{};
    const bool headerRead = m_eWalIndex == EWalIndex::eReadable && ReadWalIndexHeader(header);
    const TSInt64 changes = sqlite3_total_changes64(m_pSqliteDb);
    if (headerRead && m_keptWalIndexHeader == header && changes == m_keptVersion.changes)
    {
        version = m_keptVersion;
        return CoreErrorCodes::kSuccess;
    }
    // The connection's kept statement is stepped directly, without the
    // result table of a query. Anything but a row (busy, an error) goes the
    // query's way, which waits and reports as every statement does.
    static const std::string kDataVersionSql("PRAGMA data_version");
    unsigned long long data = 0;
    sqlite3_stmt* stmt = m_spStatements->Acquire(kDataVersionSql);
    if (stmt == nullptr)
    {
        ++m_nPrepares;
        if (sqlite3_prepare_v2(m_pSqliteDb, kDataVersionSql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    const bool read = stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW;
    if (read)
        data = static_cast<unsigned long long>(sqlite3_column_int64(stmt, 0));
    if (stmt != nullptr)  // reset, which ends the read
        m_spStatements->Release(kDataVersionSql, stmt, true);
    if (!read)
    {
        GSqliteResultset rs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery("PRAGMA data_version", &rs));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, data));
    }
    version.open = m_nOpenSerial;
    version.data = static_cast<TSInt64>(data);
    version.changes = sqlite3_total_changes64(m_pSqliteDb);
    // Whether the connection uses the log is known once it has read: asked
    // here, after the check's read, once per open or mode statement. Asked
    // directly: through a query it would be a mode statement itself, and
    // would make the connection's recording triggers.
    if (m_eWalIndex == EWalIndex::eUnknown)
    {
        m_eWalIndex = EWalIndex::eUnreadable;
        sqlite3_stmt* mode = nullptr;
        ++m_nPrepares;
        if (sqlite3_prepare_v2(m_pSqliteDb, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
            sqlite3_step(mode) == SQLITE_ROW)
        {
            const unsigned char* text = sqlite3_column_text(mode, 0);
            if (text != nullptr && sqlite3_stricmp(reinterpret_cast<const char*>(text), "wal") == 0)
                m_eWalIndex = EWalIndex::eReadable;
        }
        sqlite3_finalize(mode);
    }
    if (headerRead)
        m_keptWalIndexHeader = header;
    else
        m_keptWalIndexHeader.reset();
    m_keptVersion = version;
    return CoreErrorCodes::kSuccess;
}

void GSqliteDatabase::Close()
{
    CloseHandle();
}

bool GSqliteDatabase::IsClosed() const
{
    return m_pSqliteDb == nullptr;
}

void GSqliteDatabase::ReleaseCachedMemory()
{
    if (m_pSqliteDb != nullptr)
        (void)sqlite3_db_release_memory(m_pSqliteDb);
}

bool GSqliteDatabase::IsTransactionPending() const
{
    return !m_transactionStack.empty();
}

bool GSqliteDatabase::IsAtRest() const
{
    if (m_pSqliteDb == nullptr || IsTransactionPending() || sqlite3_get_autocommit(m_pSqliteDb) == 0)
        return false;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_pSqliteDb, nullptr); stmt != nullptr;
         stmt = sqlite3_next_stmt(m_pSqliteDb, stmt))
        if (sqlite3_stmt_busy(stmt))
            return false;
    return true;
}

bool GSqliteDatabase::IsFileGone() const
{
    // SQLite compares the file at the name with the one it holds open; an
    // in-memory database answers that it cannot tell.
    int bMoved = 0;
    return m_pSqliteDb != nullptr &&
           sqlite3_file_control(m_pSqliteDb, kMainDatabaseName.c_str(), SQLITE_FCNTL_HAS_MOVED, &bMoved) == SQLITE_OK &&
           bMoved != 0;
}

boost::shared_ptr<GSqliteSchemaDef> GSqliteDatabase::GetSchemaDef() const
{
    return m_spSchemaDef;
}

std::string GSqliteDatabase::GetDatabasePath() const
{
    return m_strDatabasePath;
}

const std::string& GSqliteDatabase::GetMainDatabaseName()
{
    return kMainDatabaseName;
}

TUInt32 GSqliteDatabase::SqliteErrorToGSqliteDatabaseError(int nSqliteErr)
{
    switch (nSqliteErr)
    {
    case SQLITE_OK:
    case SQLITE_DONE:
        return CoreErrorCodes::kSuccess;
    case SQLITE_PERM:
        return kPermissionDenied;
    case SQLITE_ABORT:
        return kCallbackAborted;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kDatabaseLocked;
    case SQLITE_NOMEM:
        return CoreErrorCodes::kOutOfMemory;
    case SQLITE_READONLY:
        return kDatabaseReadonly;
    case SQLITE_INTERRUPT:
        return kOperationInterrupted;
    case SQLITE_IOERR:
        return kDatabaseIOError;
    case SQLITE_CORRUPT:
        return kDatabaseCorrupted;
    case SQLITE_FULL:
        return kDatabaseFull;
    case SQLITE_CANTOPEN:
        return kDatabaseOpenFailed;
    case SQLITE_PROTOCOL:
        return kLockProtocolError;
    case SQLITE_EMPTY:
        return kDatabaseEmpty;
    case SQLITE_SCHEMA:
        return kDatabaseSchemaChanged;
    case SQLITE_CONSTRAINT:
        return kConstraintViolation;
    case SQLITE_MISMATCH:
        return kTypeMismatch;
    case SQLITE_MISUSE:
        return kSqliteMisuse;
    case SQLITE_AUTH:
        return kAuthorizationDenied;
    case SQLITE_FORMAT:
    case SQLITE_NOTADB:
        return kInvalidDatabaseFile;
    default:
        return CoreErrorCodes::kDatabaseError;
    }
}

TUInt32 GSqliteDatabase::CheckSqliteResult(int nSqliteErr, const char* szExpression, int nLine)
{
    if (nSqliteErr == SQLITE_OK || nSqliteErr == SQLITE_DONE)
        return CoreErrorCodes::kSuccess;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pSqliteDb, CoreErrorCodes::kNullPointer);
    GLogger::GetSharedInstance().Log(
        kLogId,
        nSqliteErr == SQLITE_CONSTRAINT ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error,
        "Database Error! Code: %d  Msg: %s Exp: %s Line: %d File: %s", sqlite3_errcode(m_pSqliteDb),
        sqlite3_errmsg(m_pSqliteDb), szExpression, nLine, __FILE__);
    tLastErrorText = sqlite3_errmsg(m_pSqliteDb);
    const int _nErr = nSqliteErr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GSqliteDatabase::SqliteErrorToGSqliteDatabaseError(_nErr));
    return CoreErrorCodes::kSuccess;
}

std::string GSqliteDatabase::GetLastErrorText()
{
    return tLastErrorText;
}

TSInt64 GSqliteDatabase::GetLastInsertRowID() const
{
    if (!m_pSqliteDb)
        return -1;
    return sqlite3_last_insert_rowid(m_pSqliteDb);
}
