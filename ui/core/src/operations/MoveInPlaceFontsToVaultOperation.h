#pragma once

// MoveInPlaceFontsToVaultOperation: follows the move of a library's
// in-place fonts into the vault and, when the move ended without error and
// was not stopped, has its agent controller go on sharing the library. A
// dialog bound to it stays open at the end. Main thread.

#include "ProgressDialogOperation.h"

class MoveInPlaceFontsToVaultOperation : public ProgressDialogOperation
{
public:
    EOperationKind operationKind() const override { return kOperation_MoveInPlaceFontsToVault; }

    TUInt32 workgroupID() const { return mWorkgroupID; }
    void setWorkgroupID(TUInt32 workgroupID) { mWorkgroupID = workgroupID; }
    bool stopped() const { return mStopped; }

    void taskStarted() override;
    void stopOperation() override;
    bool shouldCloseOnFinish(ProgressDialogController& dialog) override;
    void taskFinished(const GDictionaryPtr& error) override;

private:
    TUInt32 mWorkgroupID = 0;
    bool mStopped = false;
};
