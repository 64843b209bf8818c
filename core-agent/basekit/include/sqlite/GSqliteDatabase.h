#pragma once

// GSqliteDatabase: one connection to one SQLite database (a file, or a
// private in-memory database).
//
// Contract:
// - A connection, its transaction stack and the scoped transactions begun on
//   it belong to one thread (take it from GSqliteDatabaseConnMgr). Nothing here
//   is locked; SQLite's file locks and the busy retry arbitrate between
//   connections and processes.
// - Statement texts are executed exactly as given; they are never used as a
//   printf format, so a "%" in a text is just a "%". Values from outside enter
//   a statement either bound as parameters (the GSqliteBindValue overloads,
//   "?1", "?2" ... in the text) or quoted with "%Q"/"%q" by FormatSql where the
//   statement is built from a constant format.
// - A statement that meets SQLITE_BUSY or SQLITE_LOCKED is retried alone after
//   a random 1..20 ms sleep, cut short when a write of another connection of
//   this process ends, until the waits add up to kDatabaseLockTimeout; the
//   statements of a multi-statement text that already ran are never run
//   again. While such a statement waits, a write transaction about to begin
//   on the same file in this process lets it go first (for at most 50 ms).
// - A text that holds one statement is kept prepared under its text (a
//   small cache per connection), so running it again parses nothing; kept
//   statements are reset after each run and dropped when the schema changes
//   and when the connection closes.
// - Logged statement texts (trace and error lines) show the statement shape:
//   bound values never appear and quoted literals are masked as '?'.
// - Databases from outside (restored archives) can be opened with
//   kOpenMode_Defensive: SQLITE_DBCONFIG_DEFENSIVE on, trusted_schema off.
// - A file that another process owns and removes (the name server's) is
//   opened with kOpenMode_MustExist: SQLite opens it without its create flag,
//   so a file removed at any moment before the open stays removed.
//
// All operations returning TUInt32 return 0 for success or an error code.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GLogger.h"
#include "GSqliteTypes.h"
#include "GTypes.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

class GFileSystemSpec;
class GSqliteSchemaDef;
class GSqliteCollationSequence;
class GSqliteQuery;
class GSqliteResultset;
class GScopedSqliteTransaction;
class GSqliteStatementCache;

class GSqliteBindValue;
// Rows bound as one parameter, for the table-valued function "bound_rows":
// "SELECT seq, c0, c1 FROM bound_rows( ?1 )" gives each row's index from 0
// and its cells as bound ("c0" to "c7"; NULL past a row's end). A batch
// that several statements join against is read in place, not parsed from a
// text. Empty when the parameter holds anything else. Only statements the
// program runs can call it, not schema text.
typedef std::vector<std::vector<GSqliteBindValue>> GSqliteRows;

// One value bound to a statement parameter.
class GSqliteBindValue
{
public:
    enum EType
    {
        kType_Null = 0,
        kType_Integer = 1,
        kType_Real = 2,
        kType_Text = 3,
        kType_Blob = 4,
        kType_Rows = 5
    };

    GSqliteBindValue() : mType(kType_Null), mInteger(0), mReal(0) {}
    GSqliteBindValue(int v) : mType(kType_Integer), mInteger(v), mReal(0) {}
    GSqliteBindValue(unsigned int v) : mType(kType_Integer), mInteger(v), mReal(0) {}
    GSqliteBindValue(long v) : mType(kType_Integer), mInteger(v), mReal(0) {}
    GSqliteBindValue(long long v) : mType(kType_Integer), mInteger(v), mReal(0) {}
    GSqliteBindValue(unsigned long v)
        : mType(kType_Integer), mInteger(static_cast<TSInt64>(v)), mReal(0) {}
    GSqliteBindValue(unsigned long long v)
        : mType(kType_Integer), mInteger(static_cast<TSInt64>(v)), mReal(0) {}
    GSqliteBindValue(bool v) : mType(kType_Integer), mInteger(v ? 1 : 0), mReal(0) {}
    GSqliteBindValue(double v) : mType(kType_Real), mInteger(0), mReal(v) {}
    GSqliteBindValue(const std::string& v) : mType(kType_Text), mInteger(0), mReal(0), mText(v) {}
    GSqliteBindValue(std::string&& v) : mType(kType_Text), mInteger(0), mReal(0), mText(std::move(v)) {}
    // A null pointer binds SQL NULL.
    GSqliteBindValue(const char* v)
        : mType(v ? kType_Text : kType_Null), mInteger(0), mReal(0), mText(v ? v : "") {}

    static GSqliteBindValue Null() { return GSqliteBindValue(); }
    static GSqliteBindValue Blob(const std::string& bytes)
    {
        GSqliteBindValue v(bytes);
        v.mType = kType_Blob;
        return v;
    }

    // The rows stay shared, unchanged, while the statement runs.
    static GSqliteBindValue Rows(std::shared_ptr<const GSqliteRows> rows)
    {
        GSqliteBindValue v;
        v.mType = kType_Rows;
        v.mRows = std::move(rows);
        return v;
    }

    EType GetType() const { return mType; }
    TSInt64 GetInteger() const { return mInteger; }
    double GetReal() const { return mReal; }
    const std::string& GetText() const { return mText; }
    // Null unless the type is kType_Rows.
    const GSqliteRows* GetRows() const { return mRows.get(); }

private:
    EType mType;
    TSInt64 mInteger;
    double mReal;
    std::string mText;
    std::shared_ptr<const GSqliteRows> mRows;
};

typedef std::vector<GSqliteBindValue> GSqliteBindValues;

// The format of GSqliteDatabase::FormatSql, checked when the program is
// built: it must be a constant (a literal, or a constexpr text), use only
// SQLite's conversions "%Q", "%q", "%w", "%s" (text), "%d", "%u" (32-bit
// integers), "%lld", "%llu", "%llx" (64-bit integers) and "%%", and match
// the arguments in number and kind. Text from outside can thus never become
// a format. A format that breaks a rule fails to compile at the call.
namespace GSqlFormatting
{
enum class EArgKind
{
    kText,
    kInt32,
    kInt64,
    kOther
};

template <typename T>
constexpr EArgKind KindOf()
{
    typedef std::remove_cv_t<T> U;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return EArgKind::kText;
    else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool> && sizeof(U) <= 4)
        return EArgKind::kInt32;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return EArgKind::kInt64;
    else
        return EArgKind::kOther;
}

// Never defined and not constexpr: reached while checking a format, it
// makes the call fail to compile.
void FormatDoesNotMatchItsArguments();
} // namespace GSqlFormatting

template <typename... TArgs>
class GSqlFormat
{
public:
    consteval GSqlFormat(const char* szFormat) : mFormat(szFormat)
    {
        using GSqlFormatting::EArgKind;
        constexpr EArgKind kinds[] = {GSqlFormatting::KindOf<TArgs>()..., EArgKind::kOther};
        size_t n = 0;
        for (size_t i = 0; szFormat[i] != '\0'; ++i)
        {
            if (szFormat[i] != '%')
                continue;
            const char c = szFormat[++i];
            if (c == '%')
                continue;
            EArgKind kind = EArgKind::kOther;
            if (c == 'Q' || c == 'q' || c == 'w' || c == 's')
                kind = EArgKind::kText;
            else if (c == 'd' || c == 'u')
                kind = EArgKind::kInt32;
            else if (c == 'l' && szFormat[i + 1] == 'l' &&
                     (szFormat[i + 2] == 'd' || szFormat[i + 2] == 'u' || szFormat[i + 2] == 'x'))
            {
                kind = EArgKind::kInt64;
                i += 2;
            }
            if (kind == EArgKind::kOther || n >= sizeof...(TArgs) || kinds[n] != kind)
                GSqlFormatting::FormatDoesNotMatchItsArguments();
            ++n;
        }
        if (n != sizeof...(TArgs))
            GSqlFormatting::FormatDoesNotMatchItsArguments();
    }

    const char* GetText() const { return mFormat; }

private:
    const char* mFormat;
};

class GSqliteDatabase : private boost::noncopyable
{
public:
    // Error codes (component 1, class 18).
    static constexpr TUInt32 kDatabaseNotAttached =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseNotAttached);
    static constexpr TUInt32 kTransactionNotPending =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kTransactionNotPending);
    static constexpr TUInt32 kTransactionAlreadyPending =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kTransactionAlreadyPending);
    static constexpr TUInt32 kSchemaDefNotAttached =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kSchemaDefNotAttached);
    static constexpr TUInt32 kDatabaseLocked = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseLocked);
    static constexpr TUInt32 kPermissionDenied = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kPermissionDenied);
    static constexpr TUInt32 kCallbackAborted = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kCallbackAborted);
    static constexpr TUInt32 kDatabaseReadonly = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseReadonly);
    static constexpr TUInt32 kOperationInterrupted =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kOperationInterrupted);
    static constexpr TUInt32 kDatabaseIOError = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseIOError);
    static constexpr TUInt32 kDatabaseCorrupted =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseCorrupted);
    static constexpr TUInt32 kDatabaseFull = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseFull);
    static constexpr TUInt32 kDatabaseOpenFailed =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseOpenFailed);
    static constexpr TUInt32 kLockProtocolError =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kLockProtocolError);
    static constexpr TUInt32 kDatabaseEmpty = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseEmpty);
    static constexpr TUInt32 kDatabaseSchemaChanged =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kDatabaseSchemaChanged);
    static constexpr TUInt32 kConstraintViolation =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kConstraintViolation);
    static constexpr TUInt32 kTypeMismatch = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kTypeMismatch);
    static constexpr TUInt32 kSqliteMisuse = FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kSqliteMisuse);
    static constexpr TUInt32 kAuthorizationDenied =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kAuthorizationDenied);
    static constexpr TUInt32 kInvalidDatabaseFile =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kInvalidDatabaseFile);
    static constexpr TUInt32 kCannotEndTransactionOutOfOrder =
        FM_REGISTERED_ERROR_CODE(GSqliteDatabase, kCannotEndTransactionOutOfOrder);

    // Budget of the busy retry, in milliseconds of sleep.
    static constexpr TUInt32 kDatabaseLockTimeout = 300000;

    enum EOpenMode
    {
        kOpenMode_Normal = 0,
        // For files that come from outside: no writes to the schema through
        // ordinary SQL, no functions or virtual tables run from schema text.
        kOpenMode_Defensive = 1,
        // Opens only a file that is there, making neither it nor its folder;
        // a missing one answers GFileSystem::kFileNotFound, logged at Debug
        // level only (see GetOpenFailureLevel): for a reader, no file is an
        // answer. An empty file is there, and receives the schema.
        kOpenMode_MustExist = 2
    };

    GSqliteDatabase();
    explicit GSqliteDatabase(const boost::shared_ptr<GSqliteSchemaDef>& spSchemaDef);
    // Closes as Close does.
    virtual ~GSqliteDatabase();

    // Opens the file at `spec` (creating its parent folder first when
    // bCreateFolder, unless kOpenMode_MustExist); a new file receives the
    // schema definition's schema.
    TUInt32 Open(const GFileSystemSpec& spec, bool bCreateFolder,
                 EOpenMode eMode = kOpenMode_Normal);
    // The level at which a caller logs the failure `err` of an open in
    // `eMode`: Debug for the missing file of kOpenMode_MustExist, Error for
    // any other.
    static GLogger::LoggingLevel GetOpenFailureLevel(EOpenMode eMode, TUInt32 err);
    TUInt32 OpenInMemoryDatabase();
    void Close();

    bool IsClosed() const;
    // Frees the cached pages no statement uses (they are read again when
    // needed); nothing when closed.
    void ReleaseCachedMemory();
    bool IsInMemoryDatabase() const;
    bool IsTransactionPending() const;
    // Whether the connection could pass to another thread as it stands:
    // open, no transaction begun (through this class or by a statement's
    // text) and no statement stopped between its steps.
    bool IsAtRest() const;
    // Whether the file the connection opened is no longer at its name
    // (removed, or another put in its place); false when closed.
    bool IsFileGone() const;
    boost::shared_ptr<GSqliteSchemaDef> GetSchemaDef() const;
    std::string GetDatabasePath() const;
    static const std::string& GetMainDatabaseName();
    // Turns SQLite's process-wide memory statistics off. Only a program of
    // our own calls it, first thing in main: the setting is the whole
    // process's, and SQLite takes it only before its first use. False when
    // it was refused.
    static bool TurnOffMemoryStatistics();
    // Whether a regular file with content stands at path that does not
    // begin as an SQLite database does (SQLite would refuse it as no
    // database). Read without waiting, and through SQLite's own file layer,
    // so that the locks this process's connections hold on the file stay
    // (closing a descriptor of one's own would drop them); false for
    // anything else.
    static bool IsForeignFile(const std::string& path);

    TUInt32 GetSchemaVersion(TUInt32& schemaVersion);
    TUInt32 SetSchemaVersion(TUInt32 schemaVersion);
    TUInt32 CheckIntegrity();
    TUInt32 EnableWriteAheadLogging();
    TUInt32 IsWriteAheadLoggingEnabled(bool& bEnabled);
    void DeleteStaleMasterJournalFiles();

    static TUInt32 SqliteErrorToGSqliteDatabaseError(int nSqliteErr);
    // SQLite's own words for the last call that failed on this thread, of any
    // connection ("near \"SELEC\": syntax error"); empty before any failed.
    // The code a caller got says which failure; these words say what it was.
    static std::string GetLastErrorText();

    TUInt32 BeginOuterTransaction(ESqliteTransactionType transactionType);
    TUInt32 EndOuterTransaction(bool bCommit);

    // --- Statement execution -------------------------------------------
    // The text runs as it stands; it may hold several statements, which run
    // in order until the first failure. Rows of ExecNonQuery are dropped.
    TUInt32 ExecNonQuery(const char* szSql);
    TUInt32 ExecNonQuery(const std::string& strSql);
    TUInt32 ExecNonQuery(std::stringstream* ss);
    // One statement with its parameters bound in order (?1, ?2, ... or ?).
    TUInt32 ExecNonQuery(const std::string& strSql, const GSqliteBindValues& params);

    // Queries replace the result set's rows on success and leave them on failure.
    TUInt32 ExecQuery(const char* szSql, GSqliteResultset* pResultSet);
    TUInt32 ExecQuery(GSqliteResultset* rs, const std::string& strSql);
    TUInt32 ExecQuery(GSqliteResultset* rs, std::stringstream* ss);
    TUInt32 ExecQuery(std::stringstream& ss, GSqliteResultset& resultset);
    TUInt32 ExecQuery(GSqliteQuery& query, GSqliteResultset& resultset);
    TUInt32 ExecQuery(GSqliteResultset* rs, const std::string& strSql,
                      const GSqliteBindValues& params);

    // Builds a statement text from a constant format with SQLite's printf
    // conversions (GSqlFormat: checked when built, so text from outside can
    // never be the format; it goes in quoted with %Q instead). Returns the
    // empty string when SQLite runs out of memory.
    template <typename... TArgs>
    static std::string FormatSql(GSqlFormat<std::type_identity_t<TArgs>...> format, TArgs... args)
    {
        return FormatSqlChecked(format.GetText(), args...);
    }

    // Attaches the existing file at dbSpec under dbName, which must be a plain
    // SQL identifier (letters, digits, '_', not starting with a digit).
    TUInt32 AttachDatabase(const GFileSystemSpec& dbSpec, const std::string& dbName);
    TUInt32 DetachDatabase(const std::string& dbName);
    // Copies the open database into a new file; never overwrites.
    TUInt32 BackupDatabase(const GFileSystemSpec& dstDBSpec);
    // The size of the file BackupDatabase would write now: the database's
    // page count times its page size, as this connection reads it (pages
    // still in a write-ahead log counted, its log files not).
    TUInt32 GetBackupSize(TUInt64& nBytes);

    // The text as an SQL string literal ('it''s 100%'), ready to be placed in a
    // statement text that is executed as it stands.
    static std::string EscapeString(const std::string& str);
    static std::string AttachedDatabaseTableName(const std::string& dbName,
                                                 const std::string& tableName);
    static std::string GenerateFullColumnName(const std::string& dbName,
                                              const std::string& tableName,
                                              const std::string& columnName);
    // True for a plain SQL identifier usable unquoted as a schema name.
    static bool IsPlainIdentifier(const std::string& name);
    // The text with every single-quoted literal replaced by '?': what log lines show.
    static std::string GetStatementShape(const std::string& strSql);

    // What the database holds as this connection sees it: another version
    // after any commit (by this connection or another) and after every
    // open, so that answers kept from the database stay true while the
    // version stays. Reading it starts and ends a read transaction.
    struct SContentVersion
    {
        TUInt64 open = 0;     // unique to each open in the process
        TSInt64 data = 0;     // changes with every other connection's commit
        TSInt64 changes = 0;  // rows this connection changed since its open

        bool operator==(const SContentVersion& other) const = default;
    };
    TUInt32 GetContentVersion(SContentVersion& version);

    // Row id of the last successful INSERT; -1 when closed.
    TSInt64 GetLastInsertRowID() const;
    // Statements this connection has parsed so far: the texts the statement
    // cache did not hold. For measuring how well the cache fits a workload.
    TUInt64 GetPrepareCount() const { return m_nPrepares; }

    // --- Transactions (used by GScopedSqliteTransaction) ----------------
    TUInt32 BeginTransaction(ESqliteTransactionType transactionType,
                             GScopedSqliteTransaction* transaction);
    TUInt32 EndTransaction(bool bCommit);
    GScopedSqliteTransaction* GetCurrentTransaction() const;
    // Takes `transaction` off the stack wherever it stands, without running any
    // statement. Used when a transaction object must go away after its
    // rollback failed, so that no dangling pointer stays behind.
    void ForgetTransaction(GScopedSqliteTransaction* transaction);
    // The number the transaction's savepoint is named by; 0 for the outer
    // transaction and for one not on the stack.
    unsigned int GetSavepointNumber(const GScopedSqliteTransaction* transaction) const;

    // --- Change recording ----------------------------------------------
    // The schema definition's recording triggers are made by the first
    // statement after the open that can change rows or begins a transaction,
    // outside any transaction (a rollback would take them away again). Most
    // connections only read and never pay for them.
    TUInt32 CreateRecordingTriggers();
    static std::string GetRecordingTriggerSql(ESqliteDatabaseChangeType changeType,
                                              const std::string& tableName,
                                              const std::set<std::string>& columnRefs);
    static std::string GetRecordingTriggerColumnName(const std::string& columnName,
                                                     ESqliteColumnTriggerRef ref);
    static std::string GetRecordingTriggerNewColumnName(const std::string& columnName);
    static std::string GetRecordingTriggerOldColumnName(const std::string& columnName);
    static const std::string& GetInsertHookName();
    static const std::string& GetDeleteHookName();
    static const std::string& GetUpdateHookName();

    static void SqliteDatabaseFunc_Insert(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void SqliteDatabaseFunc_Delete(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void SqliteDatabaseFunc_Update(sqlite3_context* context, int argc, sqlite3_value** argv);
    static TUInt32 RecordSqliteDatabaseChange(ESqliteDatabaseChangeType changeType,
                                              sqlite3_context* context, int argc,
                                              sqlite3_value** argv);

    // Commit bookkeeping of the scoped transactions.
    TSInt32 GetChangesAtLastCommit() const { return m_nChangesAtLastCommit; }

private:
    // FormatSql once its format has been checked.
    static std::string FormatSqlChecked(const char* szFormat, ...);

    TUInt32 OpenInternal(const std::string& databasePath, EOpenMode eMode);
    TUInt32 ApplySchema();
    // Whether the database is still blank: no schema object, version 0.
    TUInt32 IsDatabaseEmpty(bool& bEmpty);
    TUInt32 ApplyPragmas();
    TUInt32 OSApplyPragmas();
    TUInt32 ApplyOpenMode(EOpenMode eMode);
    TUInt32 RegisterFunctions();
    TUInt32 RegisterCollationSequence(const boost::shared_ptr<GSqliteCollationSequence>& spCollate);
    void CloseHandle();
    // Makes the recording triggers before a statement that needs them.
    TUInt32 CreateRecordingTriggersBefore(sqlite3_stmt* stmt);

    TUInt32 Execute(const std::string& strSql, const GSqliteBindValues* pParams,
                    GSqliteResultset* pResultSet);
    TUInt32 CheckSqliteResult(int nSqliteErr, const char* szExpression, int nLine);
    void LogSqlOnError(TUInt32 err, const std::string& strSql) const;

    static void OnTraceSql(void* pContext, const char* strSql);
    static int OnTraceV2(unsigned int uType, void* pContext, void* p, void* x);
    static int CollationHandler(void* pContext, int nLen1, const void* pStr1,
                                int nLen2, const void* pStr2);

    boost::shared_ptr<GSqliteSchemaDef> m_spSchemaDef;
    std::string m_strDatabasePath;
    sqlite3* m_pSqliteDb;
    TSInt32 m_nChangesAtLastCommit;
    TUInt64 m_nPrepares = 0;
    TUInt64 m_nOpenSerial = 0;
    // Whether the recording triggers are still to be made on this open.
    bool m_bRecordingTriggersPending = false;
    // A scoped transaction with the number its savepoint is named by (0 for
    // the outer transaction, which has none).
    struct STransactionEntry
    {
        GScopedSqliteTransaction* transaction;
        unsigned int savepoint;
    };
    std::vector<STransactionEntry> m_transactionStack;
    // Statements kept prepared by their text; finalized before the handle closes.
    std::unique_ptr<GSqliteStatementCache> m_spStatements;

    // The content version is asked before every use of a kept answer, and
    // reading it takes and frees a lock of the write-ahead log: four system
    // calls. The log's index begins with a header that every commit, by any
    // connection, rewrites, and SQLite itself reads it without a lock; while
    // it and this connection's changes are what they were at the last full
    // check, nothing was committed since and that check's answer stands.
    // Read only while the connection is known to use the log: a statement
    // that names the journal or locking mode makes it unknown again.
    enum class EWalIndex
    {
        eUnknown,
        eReadable,
        eUnreadable
    };
    typedef std::array<unsigned char, 48> TWalIndexHeader;
    bool ReadWalIndexHeader(TWalIndexHeader& header) const;
    void ForgetWalIndex();
    EWalIndex m_eWalIndex = EWalIndex::eUnknown;
    // The header read before the last full check, and that check's answer;
    // none after a check that could not read it, and none on a new open.
    std::optional<TWalIndexHeader> m_keptWalIndexHeader;
    SContentVersion m_keptVersion;

    friend class GScopedSqliteTransaction;
};
