#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabaseInternal.h"

// Outer transactions and the stack of scoped transactions (savepoints).

using GSqliteDatabaseInternal::kLogId;

namespace
{
const char* const kstrSqlBeginTrans = "BEGIN IMMEDIATE TRANSACTION;";
const char* const kstrSqlBeginExclusiveTrans = "BEGIN EXCLUSIVE TRANSACTION;";
const char* const kstrSqlCommitTrans = "COMMIT TRANSACTION;";
const char* const kstrSqlRollbackTrans = "ROLLBACK TRANSACTION;";
// How long a new write transaction waits for the writes already waiting to
// take the lock; past it, they are waiting on another process.
constexpr long kLetWaitersInMs = 50;
// Named by nesting depth, so the few texts of a loop's savepoints stay
// prepared; a name is unique on the stack, as the depth of the one below
// plus one.
constexpr const char* kstrSqlSavepointStmt = "SAVEPOINT 'sp_%u';";
constexpr const char* kStrSqlRollbackSavepointStmt = "ROLLBACK TO SAVEPOINT 'sp_%u';";
constexpr const char* kStrSqlReleaseSavepointStmt = "RELEASE SAVEPOINT 'sp_%u';";
}  // namespace

TUInt32 GSqliteDatabase::BeginOuterTransaction(ESqliteTransactionType transactionType)
{
    // A write of another thread that waits for this file's lock goes first,
    // else a run of back-to-back transactions here can keep it out for long.
    GSqliteWriteTurns::LetWaitersIn(m_pSqliteDb, std::chrono::milliseconds(kLetWaitersInMs));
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
// Scoped transactions

TUInt32 GSqliteDatabase::BeginTransaction(ESqliteTransactionType transactionType,
                                          GScopedSqliteTransaction* transaction)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, transaction != nullptr,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    unsigned int savepoint = 0;
    if (m_transactionStack.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, BeginOuterTransaction(transactionType));
    }
    else
    {
        if (transactionType != kTransactionType_Immediate &&
            transactionType != kTransactionType_Exclusive)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        savepoint = m_transactionStack.back().savepoint + 1;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                ExecNonQuery(FormatSql(kstrSqlSavepointStmt, savepoint)));
    }
    m_transactionStack.push_back(STransactionEntry{transaction, savepoint});
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::EndTransaction(bool bCommit)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsTransactionPending(), kTransactionNotPending);
    GScopedSqliteTransaction* transaction = m_transactionStack.back().transaction;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, transaction, CoreErrorCodes::kNullPointer);
    const unsigned int savepoint = m_transactionStack.back().savepoint;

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
    GScopedSqliteTransaction* newTopTransaction = m_transactionStack.back().transaction;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, newTopTransaction, CoreErrorCodes::kNullPointer);
    newTopTransaction->AppendChangesFromTransaction(*transaction);
    return CoreErrorCodes::kSuccess;
}

GScopedSqliteTransaction* GSqliteDatabase::GetCurrentTransaction() const
{
    return m_transactionStack.empty() ? nullptr : m_transactionStack.back().transaction;
}

unsigned int GSqliteDatabase::GetSavepointNumber(const GScopedSqliteTransaction* transaction) const
{
    for (const STransactionEntry& entry : m_transactionStack)
        if (entry.transaction == transaction)
            return entry.savepoint;
    return 0;
}

void GSqliteDatabase::ForgetTransaction(GScopedSqliteTransaction* transaction)
{
    for (std::vector<STransactionEntry>::iterator it = m_transactionStack.begin();
         it != m_transactionStack.end(); ++it)
    {
        if (it->transaction == transaction)
        {
            m_transactionStack.erase(it);
            break;
        }
    }
    // With no scoped transaction left, nothing may stay open in SQLite either.
    if (m_transactionStack.empty() && m_pSqliteDb && sqlite3_get_autocommit(m_pSqliteDb) == 0)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, EndOuterTransaction(false));
}
