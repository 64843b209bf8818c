#pragma once

// FindQueryOperation: the operation of the task that stores a smart set's
// changed conditions. It only tells the interface that the stored query is
// in place: when the task has finished it posts
// "Notification_FindQueryCompleted" (object: the operation), before the
// base's "Notification_OperationDone", without looking at the task's error,
// so a failed store reports no error of its own. Main thread.

#include "Operation.h"

class FindQueryOperation : public Operation
{
public:
    static const char* const kNotification_FindQueryCompleted;

    EOperationKind operationKind() const override { return kOperation_Other; }
    void taskFinishedProcessValuesFromDictionary(const GDictionaryPtr& error) override;
};
