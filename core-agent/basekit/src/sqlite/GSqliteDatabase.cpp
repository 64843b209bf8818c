#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteColumnDef.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSchemaDef.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "Database";

const std::string kInMemoryDatabaseName(":memory:");
const std::string kMainDatabaseName("main");
const std::string kIntegrityCheckPassedResult("ok");

const char* const kstrSqlBeginTrans = "BEGIN IMMEDIATE TRANSACTION;";
const char* const kstrSqlBeginExclusiveTrans = "BEGIN EXCLUSIVE TRANSACTION;";
const char* const kstrSqlCommitTrans = "COMMIT TRANSACTION;";
const char* const kstrSqlRollbackTrans = "ROLLBACK TRANSACTION;";
constexpr const char* kstrSqlSavepointStmt = "SAVEPOINT 'sp_%llx';";
constexpr const char* kStrSqlRollbackSavepointStmt = "ROLLBACK TO SAVEPOINT 'sp_%llx';";
constexpr const char* kStrSqlReleaseSavepointStmt = "RELEASE SAVEPOINT 'sp_%llx';";
constexpr const char* kstrSqlAttachStmt = "ATTACH DATABASE ?1 AS \"%w\" ;";
constexpr const char* kstrSqlDetachStmt = "DETACH DATABASE \"%w\";";
const char* const kNameSeparator = ".";

const std::string kInsertHookName("SqliteDatabaseFunc_Insert");
const std::string kDeleteHookName("SqliteDatabaseFunc_Delete");
const std::string kUpdateHookName("SqliteDatabaseFunc_Update");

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

bool IsBusy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Builds a result table with the layout of sqlite3_get_table: the header row
// of column names (taken with the first row), then the data rows; NULL cells
// are null pointers.
class GResultTableBuilder
{
public:
    struct SMark
    {
        size_t offsets;
        size_t arena;
        unsigned int rows;
        bool haveHeader;
    };

    SMark Mark() const { return SMark{mOffsets.size(), mArena.size(), mRows, mHaveHeader}; }
    void Rewind(const SMark& mark)
    {
        mOffsets.resize(mark.offsets);
        mArena.resize(mark.arena);
        mRows = mark.rows;
        mHaveHeader = mark.haveHeader;
        if (!mHaveHeader)
            mCols = 0;
    }

    // False when the row does not fit the columns of earlier rows.
    bool AddRow(sqlite3_stmt* stmt)
    {
        const int nCols = sqlite3_column_count(stmt);
        if (!mHaveHeader)
        {
            mCols = static_cast<unsigned int>(nCols);
            for (int i = 0; i < nCols; ++i)
                AddText(sqlite3_column_name(stmt, i), -1);
            mHaveHeader = true;
        }
        else if (static_cast<unsigned int>(nCols) != mCols)
        {
            return false;
        }
        for (int i = 0; i < nCols; ++i)
        {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            AddText(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i));
        }
        ++mRows;
        return true;
    }

    void Finish(GSqliteResultset& rs, std::vector<char>& arena, std::vector<char*>& cells)
    {
        arena.swap(mArena);
        cells.resize(mOffsets.size());
        for (size_t i = 0; i < mOffsets.size(); ++i)
            cells[i] = mOffsets[i] < 0 ? nullptr : arena.data() + mOffsets[i];
        (void)rs;
    }

    unsigned int GetRows() const { return mRows; }
    unsigned int GetCols() const { return mCols; }

private:
    void AddText(const char* text, int nBytes)
    {
        if (!text)
        {
            mOffsets.push_back(-1);
            return;
        }
        const size_t len = nBytes < 0 ? std::strlen(text) : static_cast<size_t>(nBytes);
        mOffsets.push_back(static_cast<TSInt64>(mArena.size()));
        mArena.insert(mArena.end(), text, text + len);
        mArena.push_back('\0');
    }

    std::vector<char> mArena;
    std::vector<TSInt64> mOffsets;
    unsigned int mRows = 0;
    unsigned int mCols = 0;
    bool mHaveHeader = false;
};

TUInt32 BindParameters(sqlite3_stmt* stmt, const GSqliteBindValues& params, int& rc)
{
    rc = SQLITE_OK;
    const int nExpected = sqlite3_bind_parameter_count(stmt);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             static_cast<size_t>(nExpected) != params.size(), CoreErrorCodes::kInvalidParam);
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i)
    {
        const GSqliteBindValue& v = params[i];
        const int idx = static_cast<int>(i) + 1;
        switch (v.GetType())
        {
        case GSqliteBindValue::kType_Null:
            rc = sqlite3_bind_null(stmt, idx);
            break;
        case GSqliteBindValue::kType_Integer:
            rc = sqlite3_bind_int64(stmt, idx, v.GetInteger());
            break;
        case GSqliteBindValue::kType_Real:
            rc = sqlite3_bind_double(stmt, idx, v.GetReal());
            break;
        case GSqliteBindValue::kType_Text:
            rc = sqlite3_bind_text(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_TRANSIENT);
            break;
        case GSqliteBindValue::kType_Blob:
            rc = sqlite3_bind_blob(stmt, idx, v.GetText().data(),
                                   static_cast<int>(v.GetText().size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return 0;
}

// Collects the stale master journals of one database in its folder.
class GStaleMasterJournalFileEnumCallback : public GEnumFolderContentsCallback
{
public:
    explicit GStaleMasterJournalFileEnumCallback(const std::string& prefix) : mPrefix(prefix) {}

    bool OnFileFound(const GFileSystemSpec& fsFile) override
    {
        const std::string path = fsFile.GetFullPath();
        if (path.compare(0, mPrefix.size(), mPrefix) == 0)
            mFiles.push_back(fsFile);
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec&, bool& bSkip) override
    {
        bSkip = false;
        return true;
    }

    const std::vector<GFileSystemSpec>& GetFiles() const { return mFiles; }

private:
    std::string mPrefix;
    std::vector<GFileSystemSpec> mFiles;
};
}  // namespace

GSqliteDatabase::GSqliteDatabase()
    : m_pSqliteDb(nullptr), m_nChangesAtLastCommit(0)
{
}

GSqliteDatabase::GSqliteDatabase(const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef)
    : m_spSchemaDef(spSchemaDef), m_pSqliteDb(nullptr), m_nChangesAtLastCommit(0)
{
}

GSqliteDatabase::~GSqliteDatabase()
{
    Close();
}

void GSqliteDatabase::CloseHandle()
{
    if (m_pSqliteDb)
    {
        // sqlite3_close_v2 defers the close until no statement is left, so a
        // handle never stays open behind our back.
        sqlite3_close_v2(m_pSqliteDb);
        m_pSqliteDb = nullptr;
    }
    m_nChangesAtLastCommit = 0;
}

void GSqliteDatabase::Close()
{
    CloseHandle();
}

bool GSqliteDatabase::IsClosed() const
{
    return m_pSqliteDb == nullptr;
}

bool GSqliteDatabase::IsInMemoryDatabase() const
{
    return m_strDatabasePath == kInMemoryDatabaseName;
}

bool GSqliteDatabase::IsTransactionPending() const
{
    return !m_transactionStack.empty();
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
    const int _nErr = nSqliteErr;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GSqliteDatabase::SqliteErrorToGSqliteDatabaseError(_nErr));
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// Opening

TUInt32 GSqliteDatabase::Open(const GFileSystemSpec& spec, bool bCreateFolder, EOpenMode eMode)
{
    const std::string databasePath = spec.GetFullPath();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !databasePath.empty(),
             CoreErrorCodes::kInvalidParam);
    CloseHandle();
    if (bCreateFolder)
    {
        GFileSystemSpec folder(spec);
        folder.RemoveLastPathComponent();
        if (!folder.GetFullPath().empty() && !GFileSystem::OSDoesDirectoryExist(folder))
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSCreateDirectory(folder, true));
        }
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenInternal(databasePath, eMode));
    return CoreErrorCodes::kSuccess;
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

    const bool bIsNew = databasePath == kInMemoryDatabaseName ||
                        !GFileSystem::OSDoesFileExist(GFileSystemSpec(databasePath));

    // No busy handler: waiting for locks is the statement retry's job.
    const int rc = sqlite3_open_v2(databasePath.c_str(), &m_pSqliteDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return CheckSqliteResult(rc, "sqlite3_open(databasePath.c_str(), &m_pSqliteDb)", __LINE__);

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ApplyOpenMode(eMode));

    if (bIsNew)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Created db file: %s", databasePath.c_str());

    sqlite3_trace_v2(m_pSqliteDb, SQLITE_TRACE_STMT, &GSqliteDatabase::OnTraceV2, this);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, RegisterFunctions());

    m_strDatabasePath = databasePath;
    m_nChangesAtLastCommit = 0;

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
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateRecordingTriggers());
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
    const std::string* names[] = {&kInsertHookName, &kDeleteHookName, &kUpdateHookName};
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

void GSqliteDatabase::DeleteStaleMasterJournalFiles()
{
    const GFileSystemSpec databaseSpec(m_strDatabasePath);
    const std::string prefix = databaseSpec.GetFullPath() + "-mj";
    GFileSystemSpec databaseFolder(databaseSpec);
    databaseFolder.RemoveLastPathComponent();
    GStaleMasterJournalFileEnumCallback callback(prefix);
    const TUInt32 err = GFileSystem::OSEnumFolderContents(databaseFolder, callback, false);
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                    GFileSystem::OSEnumFolderContents(databaseFolder, callback, false));
        return;
    }
    for (std::vector<GFileSystemSpec>::const_iterator it = callback.GetFiles().begin();
         it != callback.GetFiles().end(); ++it)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GFileSystem::OSDeleteFile(*it));
}

// ---------------------------------------------------------------------------
// Outer transactions

TUInt32 GSqliteDatabase::BeginOuterTransaction(ESqliteTransactionType transactionType)
{
    if (transactionType == kTransactionType_Exclusive)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery(kstrSqlBeginExclusiveTrans));
    }
    else if (transactionType == kTransactionType_Immediate)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery(kstrSqlBeginTrans));
    }
    else
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::EndOuterTransaction(bool commit)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecNonQuery(commit ? kstrSqlCommitTrans : kstrSqlRollbackTrans));
    return CoreErrorCodes::kSuccess;
}

// ---------------------------------------------------------------------------
// Statement execution

std::string GSqliteDatabase::FormatSqlChecked(const char* szFormat, ...)
{
    if (!szFormat)
        return std::string();
    va_list args;
    va_start(args, szFormat);
    char* z = sqlite3_vmprintf(szFormat, args);
    va_end(args);
    if (!z)
        return std::string();
    std::string result(z);
    sqlite3_free(z);
    return result;
}

void GSqliteDatabase::LogSqlOnError(TUInt32 err, const std::string& strSql) const
{
    if (err != CoreErrorCodes::kSuccess && err != kConstraintViolation)
        GLogger::GetSharedInstance().LogError(kLogId, "%s", GetStatementShape(strSql).c_str());
}

std::string GSqliteDatabase::GetStatementShape(const std::string& strSql)
{
    std::string shape;
    shape.reserve(strSql.size());
    size_t i = 0;
    while (i < strSql.size())
    {
        const char c = strSql[i];
        if (c != '\'')
        {
            shape += c;
            ++i;
            continue;
        }
        // Skip the literal, with its doubled quotes.
        ++i;
        while (i < strSql.size())
        {
            if (strSql[i] == '\'')
            {
                if (i + 1 < strSql.size() && strSql[i + 1] == '\'')
                {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        shape += "'?'";
    }
    return shape;
}

TUInt32 GSqliteDatabase::Execute(const std::string& strSql, const GSqliteBindValues* pParams,
                                 GSqliteResultset* pResultSet)
{
    if (!m_pSqliteDb)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
        LogSqlOnError(kDatabaseNotAttached, strSql);
        return kDatabaseNotAttached;
    }

    GResultTableBuilder builder;
    TUInt32 _nTotalSleep = 0;
    TUInt32 err = CoreErrorCodes::kSuccess;
    bool bParamsUsed = false;
    const char* zTail = strSql.c_str();
    const char* const zEnd = zTail + strSql.size();
    int _nSqliteErr = SQLITE_OK;

    // A busy or locked answer sleeps and retries the one statement that met it.
    auto sleepForRetry = [&]() -> bool {
        const TUInt32 d = NextBusySleepMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
        _nTotalSleep += d;
        if (_nTotalSleep >= kDatabaseLockTimeout)
        {
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                         _nTotalSleep >= kDatabaseLockTimeout, kDatabaseLocked);
            err = kDatabaseLocked;
            return false;
        }
        return true;
    };

    while (err == CoreErrorCodes::kSuccess && zTail < zEnd && *zTail)
    {
        sqlite3_stmt* stmt = nullptr;
        const char* zNext = nullptr;
        _nSqliteErr = sqlite3_prepare_v2(m_pSqliteDb, zTail, static_cast<int>(zEnd - zTail), &stmt,
                                         &zNext);
        if (IsBusy(_nSqliteErr))
        {
            if (!sleepForRetry())
                break;
            continue;
        }
        if (_nSqliteErr != SQLITE_OK)
        {
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
            break;
        }
        if (!stmt)  // blanks or a comment
        {
            zTail = zNext;
            continue;
        }
        if (pParams)
        {
            // Parameters belong to one statement; a second one with its own
            // placeholders would silently run unbound.
            if (bParamsUsed && sqlite3_bind_parameter_count(stmt) > 0)
            {
                sqlite3_finalize(stmt);
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, bParamsUsed,
                             CoreErrorCodes::kInvalidParam);
                err = CoreErrorCodes::kInvalidParam;
                break;
            }
            if (!bParamsUsed)
            {
                int rcBind = SQLITE_OK;
                err = BindParameters(stmt, *pParams, rcBind);
                if (err == CoreErrorCodes::kSuccess && rcBind != SQLITE_OK)
                    err = CheckSqliteResult(rcBind, "_nSqliteErr", __LINE__);
                if (err != CoreErrorCodes::kSuccess)
                {
                    sqlite3_finalize(stmt);
                    break;
                }
                bParamsUsed = true;
            }
        }

        const GResultTableBuilder::SMark mark = builder.Mark();
        for (;;)
        {
            _nSqliteErr = sqlite3_step(stmt);
            if (_nSqliteErr == SQLITE_ROW)
            {
                if (pResultSet && !builder.AddRow(stmt))
                {
                    // As sqlite3_get_table: every statement must give the same columns.
                    const bool bIncompatibleQueries = true;
                    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, bIncompatibleQueries,
                                 CoreErrorCodes::kDatabaseError);
                    err = CoreErrorCodes::kDatabaseError;
                    break;
                }
                continue;
            }
            if (IsBusy(_nSqliteErr))
            {
                sqlite3_reset(stmt);
                builder.Rewind(mark);
                if (!sleepForRetry())
                    break;
                continue;
            }
            break;
        }
        if (err == CoreErrorCodes::kSuccess && _nSqliteErr != SQLITE_DONE)
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
        sqlite3_finalize(stmt);
        zTail = zNext;
    }

    if (err == CoreErrorCodes::kSuccess && pResultSet)
    {
        std::vector<char> arena;
        std::vector<char*> cells;
        builder.Finish(*pResultSet, arena, cells);
        pResultSet->InitializeOwned(arena, cells, builder.GetRows(), builder.GetCols());
    }
    LogSqlOnError(err, strSql);
    return err;
}

TUInt32 GSqliteDatabase::ExecNonQuery(const char* szSql)
{
    if (!szSql)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, szSql, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(szSql, nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(const std::string& strSql)
{
    return Execute(strSql, nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(std::stringstream* ss)
{
    if (!ss)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, ss, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(ss->str(), nullptr, nullptr);
}

TUInt32 GSqliteDatabase::ExecNonQuery(const std::string& strSql, const GSqliteBindValues& params)
{
    return Execute(strSql, &params, nullptr);
}

TUInt32 GSqliteDatabase::ExecQuery(const char* szSql, GSqliteResultset* pResultSet)
{
    if (!pResultSet || !szSql)
    {
        if (!pResultSet)
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, pResultSet,
                         CoreErrorCodes::kInvalidParam);
        else
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, szSql, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(szSql, nullptr, pResultSet);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, const std::string& strSql)
{
    if (!rs)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(strSql, nullptr, rs);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, std::stringstream* ss)
{
    if (!rs || !ss)
    {
        if (!rs)
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        else
            CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, ss, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(ss->str(), nullptr, rs);
}

TUInt32 GSqliteDatabase::ExecQuery(std::stringstream& ss, GSqliteResultset& resultset)
{
    return ExecQuery(&resultset, &ss);
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteQuery& query, GSqliteResultset& resultset)
{
    std::string strSql;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query.GetSqlString(strSql, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecQuery(strSql.c_str(), &resultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::ExecQuery(GSqliteResultset* rs, const std::string& strSql,
                                   const GSqliteBindValues& params)
{
    if (!rs)
    {
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, rs, CoreErrorCodes::kInvalidParam);
        LogSqlOnError(CoreErrorCodes::kInvalidParam, std::string());
        return CoreErrorCodes::kInvalidParam;
    }
    return Execute(strSql, &params, rs);
}

// ---------------------------------------------------------------------------
// Attach, detach, backup, text helpers

bool GSqliteDatabase::IsPlainIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool bLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool bDigit = c >= '0' && c <= '9';
        if (!bLetter && !(bDigit && i > 0))
            return false;
    }
    return true;
}

TUInt32 GSqliteDatabase::AttachDatabase(const GFileSystemSpec& dbSpec, const std::string& dbName)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !dbName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsPlainIdentifier(dbName),
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesFileExist(dbSpec),
             GFileSystem::kFileNotFound);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    const GSqliteBindValues params(1, GSqliteBindValue(dbSpec.GetFullPath()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecNonQuery(FormatSql(kstrSqlAttachStmt, dbName.c_str()), params));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::DetachDatabase(const std::string& dbName)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !dbName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecNonQuery(FormatSql(kstrSqlDetachStmt, dbName.c_str())));
    DeleteStaleMasterJournalFiles();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::BackupDatabase(const GFileSystemSpec& dstDBSpec)
{
    GSqliteDatabase dstDB;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GFileSystem::OSDoesFileExist(dstDBSpec) || GFileSystem::OSDoesDirectoryExist(dstDBSpec),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, dstDB.Open(dstDBSpec, true));

    sqlite3_backup* backup = sqlite3_backup_init(dstDB.m_pSqliteDb, kMainDatabaseName.c_str(),
                                                 m_pSqliteDb, kMainDatabaseName.c_str());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, backup, CoreErrorCodes::kNullPointer);

    TUInt32 err = CoreErrorCodes::kSuccess;
    TUInt32 _nTotalSleep = 0;
    for (;;)
    {
        const int _nSqliteErr = sqlite3_backup_step(backup, -1);
        if (IsBusy(_nSqliteErr))
        {
            const TUInt32 d = NextBusySleepMs();
            std::this_thread::sleep_for(std::chrono::milliseconds(d));
            _nTotalSleep += d;
            if (_nTotalSleep >= kDatabaseLockTimeout)
            {
                CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                             _nTotalSleep >= kDatabaseLockTimeout, kDatabaseLocked);
                err = kDatabaseLocked;
                break;
            }
            continue;
        }
        if (_nSqliteErr != SQLITE_DONE && _nSqliteErr != SQLITE_OK)
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
        break;
    }
    const int rcFinish = sqlite3_backup_finish(backup);
    if (rcFinish != SQLITE_OK)
        GLogger::GetSharedInstance().LogError(
            kLogId, "Database Error! Code: %d  Msg: %s Exp: %s Line: %d File: %s",
            sqlite3_errcode(dstDB.m_pSqliteDb), sqlite3_errmsg(dstDB.m_pSqliteDb),
            "sqlite3_backup_finish(backup)", __LINE__, __FILE__);
    return err;
}

std::string GSqliteDatabase::EscapeString(const std::string& str)
{
    // Texts run as they stand, so a quoted literal needs no "%" doubling.
    char* z = sqlite3_mprintf("%Q", str.c_str());
    if (!z)
        return std::string();
    std::string result(z);
    sqlite3_free(z);
    return result;
}

std::string GSqliteDatabase::AttachedDatabaseTableName(const std::string& dbName,
                                                       const std::string& tableName)
{
    return dbName + kNameSeparator + tableName;
}

std::string GSqliteDatabase::GenerateFullColumnName(const std::string& dbName,
                                                    const std::string& tableName,
                                                    const std::string& columnName)
{
    if (dbName.empty())
        return tableName + kNameSeparator + columnName;
    return dbName + kNameSeparator + tableName + kNameSeparator + columnName;
}

TSInt64 GSqliteDatabase::GetLastInsertRowID() const
{
    if (!m_pSqliteDb)
        return -1;
    return sqlite3_last_insert_rowid(m_pSqliteDb);
}

// ---------------------------------------------------------------------------
// Scoped transactions

TUInt32 GSqliteDatabase::BeginTransaction(ESqliteTransactionType transactionType,
                                          GScopedSqliteTransaction* transaction)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, transaction != nullptr,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    if (m_transactionStack.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, BeginOuterTransaction(transactionType));
    }
    else
    {
        if (transactionType != kTransactionType_Immediate &&
            transactionType != kTransactionType_Exclusive)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ExecNonQuery(FormatSql(kstrSqlSavepointStmt,
                                       static_cast<unsigned long long>(
                                           reinterpret_cast<uintptr_t>(transaction)))));
    }
    m_transactionStack.push_back(transaction);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::EndTransaction(bool bCommit)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsTransactionPending(), kTransactionNotPending);
    GScopedSqliteTransaction* transaction = m_transactionStack.back();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, transaction, CoreErrorCodes::kNullPointer);
    const unsigned long long savepoint =
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(transaction));

    if (m_transactionStack.size() == 1)
    {
        const TUInt32 err = EndOuterTransaction(bCommit);
        if (err != CoreErrorCodes::kSuccess)
        {
            // A rollback that finds no open transaction (SQLite already rolled
            // it back after an error) has nothing left to undo: the entry goes.
            if (bCommit || sqlite3_get_autocommit(m_pSqliteDb) == 0)
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        }
    }
    else if (!bCommit)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ExecNonQuery(FormatSql(kStrSqlRollbackSavepointStmt, savepoint)));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ExecNonQuery(FormatSql(kStrSqlReleaseSavepointStmt, savepoint)));
    }
    else
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ExecNonQuery(FormatSql(kStrSqlReleaseSavepointStmt, savepoint)));
    }

    if (!bCommit)
    {
        m_transactionStack.pop_back();
        return CoreErrorCodes::kSuccess;
    }

    const TSInt32 totalChanges = sqlite3_total_changes(m_pSqliteDb);
    if (totalChanges > m_nChangesAtLastCommit)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Total rows changed by last commit: %d",
                                             totalChanges - m_nChangesAtLastCommit);
    m_nChangesAtLastCommit = totalChanges;
    m_transactionStack.pop_back();

    if (m_transactionStack.empty())
    {
        // The data is committed: a failure to process the changes is logged
        // but does not turn the commit into a failure.
        if (transaction->IsRecordingChanges())
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, transaction->ProcessDatabaseChanges());
        return CoreErrorCodes::kSuccess;
    }
    GScopedSqliteTransaction* newTopTransaction = m_transactionStack.back();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, newTopTransaction, CoreErrorCodes::kNullPointer);
    newTopTransaction->AppendChangesFromTransaction(*transaction);
    return CoreErrorCodes::kSuccess;
}

GScopedSqliteTransaction* GSqliteDatabase::GetCurrentTransaction() const
{
    return m_transactionStack.empty() ? nullptr : m_transactionStack.back();
}

void GSqliteDatabase::ForgetTransaction(GScopedSqliteTransaction* transaction)
{
    for (std::vector<GScopedSqliteTransaction*>::iterator it = m_transactionStack.begin();
         it != m_transactionStack.end(); ++it)
    {
        if (*it == transaction)
        {
            m_transactionStack.erase(it);
            break;
        }
    }
    // With no scoped transaction left, nothing may stay open in SQLite either.
    if (m_transactionStack.empty() && m_pSqliteDb && sqlite3_get_autocommit(m_pSqliteDb) == 0)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, EndOuterTransaction(false));
}

// ---------------------------------------------------------------------------
// Change recording

TUInt32 GSqliteDatabase::CreateRecordingTriggers()
{
    if (!m_spSchemaDef)
        return CoreErrorCodes::kSuccess;
    const std::string triggerString = m_spSchemaDef->GetRecordingTriggerSql();
    if (triggerString.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecNonQuery(triggerString.c_str()));
    return CoreErrorCodes::kSuccess;
}

const std::string& GSqliteDatabase::GetInsertHookName()
{
    return kInsertHookName;
}

const std::string& GSqliteDatabase::GetDeleteHookName()
{
    return kDeleteHookName;
}

const std::string& GSqliteDatabase::GetUpdateHookName()
{
    return kUpdateHookName;
}

std::string GSqliteDatabase::GetRecordingTriggerSql(ESqliteDatabaseChangeType changeType,
                                                    const std::string& tableName,
                                                    const std::set<std::string>& columnRefs)
{
    if (columnRefs.empty())
        return std::string();
    const char* timing = nullptr;
    const char* suffix = nullptr;
    const std::string* function = nullptr;
    switch (changeType)
    {
    case kDatabaseChangeType_Insert:
        timing = "AFTER INSERT";
        suffix = "_insert_row_trigger";
        function = &kInsertHookName;
        break;
    case kDatabaseChangeType_Delete:
        timing = "BEFORE DELETE";
        suffix = "_delete_row_trigger";
        function = &kDeleteHookName;
        break;
    case kDatabaseChangeType_Update:
        timing = "AFTER UPDATE";
        suffix = "_update_row_trigger";
        function = &kUpdateHookName;
        break;
    default:
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        return std::string();
    }
    std::string sql;
    sql += "CREATE TEMPORARY TRIGGER ";
    sql += tableName;
    sql += suffix;
    sql += " ";
    sql += timing;
    sql += " ON ";
    sql += tableName;
    sql += "\n BEGIN \n  SELECT ";
    sql += *function;
    sql += "(\"";
    sql += tableName;
    sql += "\"";
    for (std::set<std::string>::const_iterator it = columnRefs.begin(); it != columnRefs.end(); ++it)
    {
        sql += ", ";
        sql += *it;
    }
    sql += ");\n END ; \n";
    return sql;
}

std::string GSqliteDatabase::GetRecordingTriggerColumnName(const std::string& columnName,
                                                           ESqliteColumnTriggerRef ref)
{
    switch (ref)
    {
    case kSqliteColumnTriggerRef_Old:
        return GetRecordingTriggerOldColumnName(columnName);
    case kSqliteColumnTriggerRef_New:
        return GetRecordingTriggerNewColumnName(columnName);
    default:
        return std::string();
    }
}

std::string GSqliteDatabase::GetRecordingTriggerNewColumnName(const std::string& columnName)
{
    return "new." + columnName;
}

std::string GSqliteDatabase::GetRecordingTriggerOldColumnName(const std::string& columnName)
{
    return "old." + columnName;
}

void GSqliteDatabase::SqliteDatabaseFunc_Insert(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Insert, context, argc, argv));
}

void GSqliteDatabase::SqliteDatabaseFunc_Delete(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Delete, context, argc, argv));
}

void GSqliteDatabase::SqliteDatabaseFunc_Update(sqlite3_context* context, int argc,
                                                sqlite3_value** argv)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                RecordSqliteDatabaseChange(kDatabaseChangeType_Update, context, argc, argv));
}

TUInt32 GSqliteDatabase::RecordSqliteDatabaseChange(ESqliteDatabaseChangeType changeType,
                                                    sqlite3_context* context, int argc,
                                                    sqlite3_value** argv)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, context != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, argv != nullptr, CoreErrorCodes::kInvalidParam);
    GSqliteDatabase* db = static_cast<GSqliteDatabase*>(sqlite3_user_data(context));
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, db, CoreErrorCodes::kNullPointer);

    GScopedSqliteTransaction* transaction = db->GetCurrentTransaction();
    if (!transaction || !transaction->IsRecordingChanges())
        return CoreErrorCodes::kSuccess;

    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, argc < 2, CoreErrorCodes::kError);
    sqlite3_value* sqliteValue = argv[0];
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, sqliteValue, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, sqlite3_value_type(sqliteValue) != SQLITE_TEXT,
             CoreErrorCodes::kError);
    const unsigned char* namePtr = sqlite3_value_text(sqliteValue);
    const std::string tableName(namePtr ? reinterpret_cast<const char*>(namePtr) : "");
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, tableName.empty(), CoreErrorCodes::kError);

    std::vector<boost::shared_ptr<GValue> > values;
    values.reserve(static_cast<size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
    {
        sqliteValue = argv[i];
        CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, sqliteValue, CoreErrorCodes::kNullPointer);
        const int type = sqlite3_value_type(sqliteValue);
        switch (type)
        {
        case SQLITE_NULL:
            // NULL stays NULL: a value that holds nothing, not the number 0.
        {
            boost::shared_ptr<GValue> spNull(new GValue());
            spNull->Assign(0ULL, GValue::kValueType_NULL);
            values.push_back(spNull);
        }
            break;
        case SQLITE_TEXT:
        {
            const unsigned char* textPtr = sqlite3_value_text(sqliteValue);
            CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, textPtr, CoreErrorCodes::kNullPointer);
            values.push_back(boost::shared_ptr<GValue>(new GValue(std::string(
                reinterpret_cast<const char*>(textPtr),
                static_cast<size_t>(sqlite3_value_bytes(sqliteValue))))));
            break;
        }
        case SQLITE_INTEGER:
        {
            // A number that fits stays the signed 32-bit value readers expect;
            // a wider one keeps all 64 bits instead of losing the upper half.
            const TSInt64 n = sqlite3_value_int64(sqliteValue);
            if (n >= INT32_MIN && n <= INT32_MAX)
                values.push_back(boost::shared_ptr<GValue>(new GValue(static_cast<int>(n))));
            else
                values.push_back(boost::shared_ptr<GValue>(
                    new GValue(static_cast<unsigned long long>(n))));
            break;
        }
        default:
            GLogger::GetSharedInstance().LogError(kLogId, "Unsupported sqlite type being recorded: %d",
                                                  type);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
        }
    }
    transaction->RecordDatabaseChange(changeType, tableName, values);
    return CoreErrorCodes::kSuccess;
}
