#pragma once

// GScopedSqliteTransaction: a transaction on one connection that rolls back
// by itself when it is destroyed while still open.
//
// The first transaction begun on a connection runs BEGIN IMMEDIATE or BEGIN
// EXCLUSIVE; one begun while another is open runs a savepoint named after
// the object ("sp_" + its address in hex). Only the innermost transaction may
// end. Each transaction decides at Begin whether it collects the row changes
// reported by the recording triggers; a nested commit hands its changes to
// the enclosing transaction, a rollback drops them, and the outermost commit
// calls ProcessDatabaseChanges once (subclasses publish the changes there).
//
// Used on the thread that owns the connection; no locks.

#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteTypes.h"
#include "GTypes.h"

class GSqliteDatabase;
class GKVTree;

typedef std::list<boost::shared_ptr<GKVTree> > GSqliteChangeTreeList;

class GScopedSqliteTransaction
{
public:
    enum EChangeRecordingMode
    {
        kChangeRecordingMode_Never = 0,
        // The enclosing transaction's choice; records when outermost.
        kChangeRecordingMode_InheritOrRecord = 1,
        // The enclosing transaction's choice; does not record when outermost.
        kChangeRecordingMode_InheritOrDontRecord = 2
    };

    GScopedSqliteTransaction();
    // Rolls back a transaction still open. When that rollback fails the
    // object is taken off its connection's stack anyway (the connection's
    // outer transaction, if this was it, is left to SQLite to roll back when
    // the connection closes).
    virtual ~GScopedSqliteTransaction();

    TUInt32 Begin(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                  ESqliteTransactionType transactionType,
                  EChangeRecordingMode recordingMode);
    TUInt32 Begin(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                  EChangeRecordingMode recordingMode = kChangeRecordingMode_InheritOrDontRecord);
    TUInt32 BeginExclusive(boost::shared_ptr<GSqliteDatabase>& dbPtr,
                           EChangeRecordingMode recordingMode = kChangeRecordingMode_InheritOrDontRecord);

    virtual TUInt32 Commit();
    TUInt32 Rollback();
    // Ends the transaction; it must be the connection's innermost one.
    TUInt32 End(bool commit);

    // Called once after the outermost commit of a recording transaction.
    virtual TUInt32 ProcessDatabaseChanges();
    // One change tree per recorded change that its table definition keeps,
    // in the order the rows changed. Does not empty the change list.
    virtual TUInt32 TransformDatabaseChanges(GSqliteChangeTreeList& outChanges);

    TUInt32 RecordDatabaseChange(ESqliteDatabaseChangeType changeType,
                                 const std::string& tableName,
                                 const std::vector<boost::shared_ptr<GValue> >& values);
    void AppendChangesFromTransaction(const GScopedSqliteTransaction& nested);
    void ClearChanges();
    const std::list<SqliteChange>& GetChanges() const { return mChanges; }

    boost::shared_ptr<GSqliteDatabase> GetDatabase() const { return mDatabase; }
    bool IsTransactionPending() const { return mIsTransactionPending; }
    bool IsRecordingChanges() const { return mIsRecordingChanges; }

    // The savepoint name this object uses when nested: "sp_" and its depth
    // below the outer transaction ("sp_0" while it is not on a stack).
    std::string GetSavepointName() const;

private:
    GScopedSqliteTransaction(const GScopedSqliteTransaction&) = delete;
    GScopedSqliteTransaction& operator=(const GScopedSqliteTransaction&) = delete;

    bool mIsTransactionPending;
    bool mIsRecordingChanges;
    bool mEndedByCommit;
    boost::shared_ptr<GSqliteDatabase> mDatabase;
    std::list<SqliteChange> mChanges;
};
