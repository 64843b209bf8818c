/*
 * Adds change notifications to the SQLite transaction of the base class. Every Begin variant ends
 * in the first one, which asks whether any client listens for data changes and lowers the
 * recording mode if none does. ProcessDatabaseChanges then turns the recorded changes into one
 * list of records, with change types as words and without NULL columns, and posts it as a single
 * notification. A list that cannot be converted completely is not posted at all.
 */
#include "GScopedOrchidraSqliteTransaction.h"

#include <sstream>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GOrchidraFacadeConstants.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteTableDef.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "OrchidraSqliteTransaction";

TUInt32 ConvertChangeTypeToString(ESqliteDatabaseChangeType changeType, std::string& text)
{
    switch (changeType)
    {
    case kDatabaseChangeType_Insert:
        text = GOrchidraFacadeConstants::GetDataChangeValue_Add();
        return CoreErrorCodes::kSuccess;
    case kDatabaseChangeType_Delete:
        text = GOrchidraFacadeConstants::GetDataChangeValue_Delete();
        return CoreErrorCodes::kSuccess;
    case kDatabaseChangeType_Update:
        text = GOrchidraFacadeConstants::GetDataChangeValue_Update();
        return CoreErrorCodes::kSuccess;
    }
    // A value without a case leaves the text empty and fails, which makes
    // CreateChangeNotificationArray give up the whole list.
    text.clear();
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
}
// A column that held NULL (a top-level set's parent) is left out of its
// record: the message format has no NULL value, and one would make the
// whole notification unreadable for every client.
void DropNullValues(GKVTree& record)
{
    // The keys are collected first, so that clearing one does not disturb the walk over the tree.
    std::vector<std::string> keys;
    record.GetKeys(keys);
    for (const std::string& key : keys)
    {
        const GValue* value = record.GetValuePtrForKey(key);
        if (value != nullptr && value->GetValueType() == GValue::kValueType_NULL)
            record.ClearValueForKey(key);
    }
}
}  // namespace

TUInt32 GScopedOrchidraSqliteTransaction::Begin(boost::shared_ptr<GSqliteDatabase>& db,
                                                ESqliteTransactionType transactionType,
                                                EChangeRecordingMode recordingMode)
{
    // Recording serves the notification, so without a receiver this transaction does not ask for
    // it by itself. kChangeRecordingMode_Never is kept, as replacing it with the inheriting mode
    // could turn recording on.
    if (!WillSendChangeNotificationData() && recordingMode != kChangeRecordingMode_Never)
        recordingMode = kChangeRecordingMode_InheritOrDontRecord;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GScopedSqliteTransaction::Begin(db, transactionType, recordingMode));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GScopedOrchidraSqliteTransaction::Begin(ESqliteTransactionType transactionType,
                                                EChangeRecordingMode recordingMode)
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Begin(db, transactionType, recordingMode));
    return CoreErrorCodes::kSuccess;
}

// An immediate transaction takes SQLite's write lock at the start, so a competing writer shows up
// here and not at the first write.
TUInt32 GScopedOrchidraSqliteTransaction::Begin(boost::shared_ptr<GSqliteDatabase>& db,
                                                EChangeRecordingMode recordingMode)
{
    return Begin(db, kTransactionType_Immediate, recordingMode);
}

TUInt32 GScopedOrchidraSqliteTransaction::Begin(EChangeRecordingMode recordingMode)
{
    return Begin(kTransactionType_Immediate, recordingMode);
}

// An exclusive transaction also keeps other connections from reading, except in WAL mode, where
// SQLite treats it like an immediate one.
TUInt32 GScopedOrchidraSqliteTransaction::BeginExclusive(boost::shared_ptr<GSqliteDatabase>& db,
                                                         EChangeRecordingMode recordingMode)
{
    return Begin(db, kTransactionType_Exclusive, recordingMode);
}

TUInt32 GScopedOrchidraSqliteTransaction::BeginExclusive(EChangeRecordingMode recordingMode)
{
    return Begin(kTransactionType_Exclusive, recordingMode);
}

bool GScopedOrchidraSqliteTransaction::WillSendChangeNotificationData()
{
    // Starts as true and a failed query is only logged, so unless the query itself changed the
    // value, a failure counts as having a receiver and no change goes unreported.
    bool hasReceiver = true;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GAgentNotificationManager::GetSharedInstance().HasReceiverForNotificationName(
                    GOrchidraFacadeConstants::GetDataChangeNotificationName(), hasReceiver));
    return hasReceiver;
}

TUInt32 GScopedOrchidraSqliteTransaction::PostChangeNotificationData(const GKVTree& notificationData)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAgentNotificationManager::GetSharedInstance().PostNotification(
                GOrchidraFacadeConstants::GetDataChangeNotificationName(), &notificationData));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GScopedOrchidraSqliteTransaction::ProcessDatabaseChanges()
{
    GSqliteChangeTreeList changes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateChangeNotificationArray(changes));
    // Without changes nothing is posted, so clients do not get an empty notification.
    if (changes.empty())
        return CoreErrorCodes::kSuccess;

    // All changes go under one key as an array, so a transaction that changed 40 rows sends one
    // message and not 40.
    GKVTree notificationData;
    notificationData.SetValueForKey(
        GValue(std::vector<GValue::TreePtr>(changes.begin(), changes.end())),
        GOrchidraFacadeConstants::GetDataChangeArrayKey());
    GLogger& logger = GLogger::GetSharedInstance();
    logger.LogInfo(kLogId, "Data change notification KV-tree holds %u entries",
                   static_cast<unsigned int>(changes.size()));
    // The XML dump is costly: only when it will be written.
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
    {
        std::ostringstream dump;
        dump << "Data change notification KV-tree:" << std::endl;
        notificationData.WriteToXMLStream(dump, "", true, 0);
        logger.LogDebug(kLogId, "%s", dump.str().c_str());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PostChangeNotificationData(notificationData));
    return CoreErrorCodes::kSuccess;
}

// Gives either a fully converted list or an empty one with an error code; callers never see a mix
// of numeric and worded change types.
TUInt32 GScopedOrchidraSqliteTransaction::CreateChangeNotificationArray(GSqliteChangeTreeList& changes)
{
    // The code is held back from the check macro until the list is cleared, because the macro
    // returns at once.
    const TUInt32 err = TransformDatabaseChanges(changes);
    if (err != CoreErrorCodes::kSuccess)
        changes.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);

    const std::string& typeKey = GSqliteTableDef::GetSqliteChangeTypeKey();
    for (const GValue::TreePtr& change : changes)
    {
        // Starting from kNullPointer covers both a null record and a record without a change type;
        // only a type value that is present replaces the code.
        TUInt32 code = CoreErrorCodes::kNullPointer;
        const GValue* typeValue = change ? change->GetValuePtrForKey(typeKey) : nullptr;
        unsigned int changeType = 0;
        std::string word;
        if (typeValue != nullptr)
        {
            code = typeValue->GetULongValue(changeType, 0);
            if (code == CoreErrorCodes::kSuccess)
                code = ConvertChangeTypeToString(static_cast<ESqliteDatabaseChangeType>(changeType), word);
        }
        if (code != CoreErrorCodes::kSuccess)
        {
            // Clearing invalidates both the loop and the reference to the current record, so the
            // function has to leave right after it.
            changes.clear();
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, code);
        }
        // The word replaces the number under the same key. The list holds pointers, so the records
        // themselves are changed in place.
        change->SetValueForKey(GValue(word), typeKey);
        DropNullValues(*change);
    }
    return CoreErrorCodes::kSuccess;
}
