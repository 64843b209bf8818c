#pragma once

// A task observer that prints nothing: it lets a command wait for the end of
// a task whose outcome it reports itself.
#include "GCondition.h"
#include "GQuilloTaskProxy.h"

class GQuilloTaskWaiter : public GQuilloTaskProxy
{
public:
    void HandleTaskFinished(const GErrorInfo& errorInfo) override
    {
        RecordFinished(errorInfo);
        mFinished.Signal();
    }
    void HandleTaskStarted() override {}
    void HandleProgressNotification(const GProgressInfo&) override {}
    void HandleError(const GErrorInfo&) override {}

    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }

private:
    GCondition mFinished;
};
