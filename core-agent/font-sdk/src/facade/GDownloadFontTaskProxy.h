#pragma once

// GDownloadFontTaskProxy: waits for one "acquireFontFaceAssets" task of the
// preview PNG renderer. The finish handler stores the task's
// "TModuleErrorCode" (or the code of reading it) and then signals the
// condition, so a waiter that sees the signal reads the final result.

#include <atomic>

#include "GCondition.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GDownloadFontTaskProxy : public GTaskProxy
{
public:
    GDownloadFontTaskProxy() : mResult(0) {}

    void HandleTaskStarted() override {}
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo&) override {}
    void HandleError(const GErrorInfo&) override {}

    TUInt32 GetResult() const { return mResult.load(); }
    GCondition& GetCondition() { return mCondition; }

private:
    std::atomic<TUInt32> mResult;
    GCondition mCondition;
};
