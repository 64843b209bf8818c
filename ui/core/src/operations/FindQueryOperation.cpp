/*
 * Posts its own notification at the finish step and ignores the result passed in.
 */
#include "FindQueryOperation.h"

const char* const FindQueryOperation::kNotification_FindQueryCompleted = "Notification_FindQueryCompleted";

void FindQueryOperation::taskFinishedProcessValuesFromDictionary(const GDictionaryPtr&)
{
    PostOwnNotification(kNotification_FindQueryCompleted);
}
