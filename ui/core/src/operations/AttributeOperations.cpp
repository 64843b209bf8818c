/*
 * Lets two kinds of attribute task post their own done notification after the base class has
 * finished them.
 */
#include "AttributeOperations.h"

const char* const AddAttributeToFontOperation::kNotification_AddAttributeToFontsDone =
    "Notification_AddAttributeToFontsDone";
const char* const RemoveAttributeFromFontOperation::kNotification_RemoveAttributeFromFontsDone =
    "Notification_RemoveAttributeFromFontsDone";

void AddAttributeToFontOperation::taskFinished(const GDictionaryPtr& error)
{
    // Keeps the object alive in case the base class drops the last other reference, since the post
    // below still uses it.
    const TOperationPtr self = shared_from_this();
    Operation::taskFinished(error);
    PostOwnNotification(kNotification_AddAttributeToFontsDone);
}

void RemoveAttributeFromFontOperation::taskFinished(const GDictionaryPtr& error)
{
    const TOperationPtr self = shared_from_this();
    Operation::taskFinished(error);
    PostOwnNotification(kNotification_RemoveAttributeFromFontsDone);
}
