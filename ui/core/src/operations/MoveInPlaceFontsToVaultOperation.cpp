/*
 * Marks a move of in-place fonts as stopped when asked to, and on a clean finish passes the
 * workgroup on to the controller for sharing.
 */
#include "MoveInPlaceFontsToVaultOperation.h"

#include "CoreAgentUtils.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"

void MoveInPlaceFontsToVaultOperation::taskStarted()
{
    ProgressDialogOperation::taskStarted();
    setTitleString(GLocalizedStrings::Get("MovingInPlaceFontsToVault"));
    PostOwnNotification(kNotification_OperationValuesUpdated);
}

void MoveInPlaceFontsToVaultOperation::stopOperation()
{
    ProgressDialogOperation::stopOperation();
    mStopped = true;
}

bool MoveInPlaceFontsToVaultOperation::shouldCloseOnFinish(ProgressDialogController&)
{
    return false;
}

void MoveInPlaceFontsToVaultOperation::taskFinished(const GDictionaryPtr& error)
{
    // OperationQueue drops its reference on the done notification; self keeps the members readable
    // after the base call.
    const TOperationPtr self = shared_from_this();
    ProgressDialogOperation::taskFinished(error);
    // A null dictionary is no success: stopAllOperationsInQueue finishes operations that way.
    if (!error || error->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey) != 0 || mStopped)
        return;
    if (orchidraTaskProxy())
        if (const std::shared_ptr<IOperationHost> controller = orchidraTaskProxy()->getCoreAgentController())
            controller->shareTressoryWorkgroup(mWorkgroupID, true);
}
