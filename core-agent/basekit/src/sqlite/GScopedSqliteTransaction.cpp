/*
 * Binds a database transaction to a scope and collects the row changes made in it. Begin registers
 * the object with the connection, Commit and Rollback both go through End, and the destructor
 * rolls back what is still pending. Transactions on one connection nest like a stack, and only the
 * innermost may record changes or end. Recorded changes can be appended to an enclosing
 * transaction or turned into trees with the help of the schema.
 */
#include "GScopedSqliteTransaction.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "Database";
}

GScopedSqliteTransaction::GScopedSqliteTransaction()
    : mIsTransactionPending(false), mIsRecordingChanges(false), mEndedByCommit(false)
{
}

GScopedSqliteTransaction::~GScopedSqliteTransaction()
{
    if (mIsTransactionPending && !mEndedByCommit)
    {
        // This fails, for example, when a nested transaction is still open on the same connection,
        // since End accepts only the innermost one.
        const TUInt32 err = Rollback();
        if (err != CoreErrorCodes::kSuccess)
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
            // The object is going away: its entry must not stay on the
            // connection's stack, where it would be a dangling pointer.
            if (mDatabase)
                mDatabase->ForgetTransaction(this);
            mIsTransactionPending = false;
        }
    }
    mChanges.clear();
    mDatabase.reset();
}

// An object can be used again after it has ended, but it holds one transaction at a time.
TUInt32 GScopedSqliteTransaction::Begin(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                                        ESqliteTransactionType transactionType,
                                        EChangeRecordingMode recordingMode)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, dbPtr != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
             (recordingMode >= kChangeRecordingMode_Never) &&
                 (recordingMode <= kChangeRecordingMode_InheritOrDontRecord),
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mIsTransactionPending,
             GSqliteDatabase::kTransactionAlreadyPending);

    // Must be read before BeginTransaction, which makes this object the current one; afterwards it
    // would find itself as its own enclosing transaction.
    GScopedSqliteTransaction* enclosing = dbPtr->GetCurrentTransaction();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, dbPtr->BeginTransaction(transactionType, this));

    // State changes only once the database has accepted the transaction. After a failed Begin
    // nothing is pending, and the destructor has nothing to roll back.
    mDatabase = dbPtr;
    mIsTransactionPending = true;
    mEndedByCommit = false;
    // The two inheriting modes differ only when there is no enclosing transaction: the first then
    // records, the second does not. Inside a transaction that is not recording, neither of them
    // records.
    switch (recordingMode)
    {
    case kChangeRecordingMode_Never:
        mIsRecordingChanges = false;
        break;
    case kChangeRecordingMode_InheritOrRecord:
        mIsRecordingChanges = enclosing ? enclosing->IsRecordingChanges() : true;
        break;
    case kChangeRecordingMode_InheritOrDontRecord:
        mIsRecordingChanges = enclosing ? enclosing->IsRecordingChanges() : false;
        break;
    }
    mChanges.clear();
    return CoreErrorCodes::kSuccess;
}

// Immediate is the default type: SQLite takes the write lock at the start, so a busy database
// shows up here and not at the first write.
TUInt32 GScopedSqliteTransaction::Begin(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                                        EChangeRecordingMode recordingMode)
{
    return Begin(dbPtr, kTransactionType_Immediate, recordingMode);
}

TUInt32 GScopedSqliteTransaction::BeginExclusive(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                                                 EChangeRecordingMode recordingMode)
{
    return Begin(dbPtr, kTransactionType_Exclusive, recordingMode);
}

TUInt32 GScopedSqliteTransaction::Commit()
{
    return End(true);
}

TUInt32 GScopedSqliteTransaction::Rollback()
{
    return End(false);
}

// Leaves the state untouched when a check or EndTransaction fails. The transaction then still
// counts as pending, so the caller can try again or leave the rollback to the destructor.
TUInt32 GScopedSqliteTransaction::End(bool commit)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mDatabase, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mIsTransactionPending,
             GSqliteDatabase::kTransactionNotPending);
    // With A open and B begun inside it, ending A first is refused; B has to end before A.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mDatabase->GetCurrentTransaction() != this,
             GSqliteDatabase::kCannotEndTransactionOutOfOrder);
    // The recorded changes are cleared only after this call, so they are still in place while the
    // database ends the transaction.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mDatabase->EndTransaction(commit));
    mIsTransactionPending = false;
    mIsRecordingChanges = false;
    mEndedByCommit = commit;
    mChanges.clear();
    return CoreErrorCodes::kSuccess;
}

void GScopedSqliteTransaction::ClearChanges()
{
    mChanges.clear();
}

TUInt32 GScopedSqliteTransaction::ProcessDatabaseChanges()
{
    return CoreErrorCodes::kSuccess;
}

// The number comes from the connection, so 2 gives "sp_2". Without a database the name is "sp_0".
std::string GScopedSqliteTransaction::GetSavepointName() const
{
    return GSqliteDatabase::FormatSql("sp_%u", mDatabase ? mDatabase->GetSavepointNumber(this) : 0u);
}

// Recording while IsRecordingChanges() is false is an error and not a silent skip, so callers must
// ask first.
TUInt32 GScopedSqliteTransaction::RecordDatabaseChange(
    ESqliteDatabaseChangeType changeType, const std::string& tableName,
    const std::vector<boost::shared_ptr<GValue> >& values)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mIsTransactionPending,
             GSqliteDatabase::kTransactionNotPending);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mDatabase, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mDatabase->GetCurrentTransaction() != this,
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsRecordingChanges(), CoreErrorCodes::kError);
    SqliteChange change;
    change.type = changeType;
    change.tableName = tableName;
    // This copies the pointers, not the GValue objects: altering one of those later would alter
    // the recorded change too.
    change.values = values;
    mChanges.push_back(change);
    return CoreErrorCodes::kSuccess;
}

// Keeps the order of events: outer changes a, b and a nested c become a, b, c. If this transaction
// is not recording, the nested changes are left out.
void GScopedSqliteTransaction::AppendChangesFromTransaction(const GScopedSqliteTransaction& nested)
{
    if (!IsRecordingChanges())
        return;
    mChanges.insert(mChanges.end(), nested.mChanges.begin(), nested.mChanges.end());
}

// Returns the first error but still fills the list. If the second of three changes fails,
// outChanges can hold the trees of the first and third while the result is the second's error, so
// callers should not discard the list on failure.
TUInt32 GScopedSqliteTransaction::TransformDatabaseChanges(GSqliteChangeTreeList& outChanges)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mDatabase, CoreErrorCodes::kNullPointer);
    boost::shared_ptr<GSqliteSchemaDef> schemaDef = mDatabase->GetSchemaDef();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, schemaDef, CoreErrorCodes::kNullPointer);
    outChanges.clear();

    // The data is already committed when this runs, so a change that cannot
    // be turned into a tree is logged and skipped: the others still go out.
    TUInt32 firstErr = CoreErrorCodes::kSuccess;
    for (std::list<SqliteChange>::const_iterator it = mChanges.begin(); it != mChanges.end(); ++it)
    {
        boost::shared_ptr<GKVTree> changeTree(new GKVTree());
        boost::shared_ptr<GSqliteTableDef> tableDef;
        const std::string& tableName = it->tableName;
        TUInt32 err = schemaDef->GetTableDefByName(tableName, tableDef);
        if (err != CoreErrorCodes::kSuccess)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        else
        {
            err = tableDef->TransformSqliteChange(*it, changeTree);
            if (err != CoreErrorCodes::kSuccess)
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        if (err != CoreErrorCodes::kSuccess)
        {
            if (firstErr == CoreErrorCodes::kSuccess)
                firstErr = err;
            continue;
        }
        std::vector<std::string> keys;
        if (changeTree)
            changeTree->GetKeys(keys);
        // A tree without keys has nothing to report; it is left out without counting as an error.
        if (!keys.empty())
            outChanges.push_back(changeTree);
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "Transformed %u database changes",
                                          static_cast<unsigned int>(outChanges.size()));
    return firstErr;
}
