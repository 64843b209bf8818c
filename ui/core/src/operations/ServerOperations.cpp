/*
 * Titles an upload once its task starts and announces the change; sets replication not to show
 * offline errors.
 */
#include "ServerOperations.h"

#include "GLocalizedStrings.h"

void UploadOperation::taskStarted()
{
    ProgressDialogOperation::taskStarted();
    setTitleString(GLocalizedStrings::Get("Library"));
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

ReplicationOperation::ReplicationOperation()
{
    setShowOfflineError(false);
}
