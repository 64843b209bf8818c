#pragma once

// GScopedOrchidraSqliteTransaction: the agent's transaction on the font
// database. Every change the agent makes runs inside one.
//
// It records row changes only when some client is registered for
// "notification.data-changed" at the moment it begins (with nobody
// listening the triggers' changes are not collected). After the outermost
// commit of a recording transaction it turns the recorded changes into one
// data-change notification:
//
//   { "changes": [ { "type": "add" | "delete" | "update", "name": <table>,
//                    "primary": id, "secondary": id, "keys_changed": [...],
//                    ... }, ... ] }
//
// one record per row change in the order the rows changed, as the changed
// table's definition builds it, and posts it to every registered client.
// Nested transactions (plain GScopedSqliteTransactions of the SQL layer
// too) run as savepoints and hand their changes up; rolled-back ones add
// nothing. The data is committed before the notification is built: a
// failure to build or post it is logged and Commit still succeeds.
//
// A local object of one thread, on that thread's connection; never shared
// or copied. Log lines go to "OrchidraSqliteTransaction".

#include "GScopedSqliteTransaction.h"

class GKVTree;

class GScopedOrchidraSqliteTransaction : public GScopedSqliteTransaction
{
public:
    GScopedOrchidraSqliteTransaction() = default;

    // The forms with a connection use that one, the others the calling
    // thread's connection (schema version checked). The recording mode
    // drops to kChangeRecordingMode_InheritOrDontRecord when nobody listens.
    TUInt32 Begin(boost::shared_ptr<GSqliteDatabase>& db, ESqliteTransactionType transactionType,
                  EChangeRecordingMode recordingMode);
    TUInt32 Begin(ESqliteTransactionType transactionType, EChangeRecordingMode recordingMode);
    TUInt32 Begin(boost::shared_ptr<GSqliteDatabase>& db, EChangeRecordingMode recordingMode);
    TUInt32 Begin(EChangeRecordingMode recordingMode);
    TUInt32 BeginExclusive(boost::shared_ptr<GSqliteDatabase>& db, EChangeRecordingMode recordingMode);
    TUInt32 BeginExclusive(EChangeRecordingMode recordingMode);

    // Whether a client is registered for the data-change notification; true
    // when the question itself fails, so changes are not lost.
    virtual bool WillSendChangeNotificationData();
    // Posts the notification data to every registered client.
    virtual TUInt32 PostChangeNotificationData(const GKVTree& notificationData);

    TUInt32 ProcessDatabaseChanges() override;

    // The change records of this transaction with their "type" as a word;
    // on failure the list is emptied.
    TUInt32 CreateChangeNotificationArray(GSqliteChangeTreeList& changes);
};
