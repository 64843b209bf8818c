#pragma once

// Prints a task's events as plain text lines with the caller's started,
// finished and error texts. A progress message the caller gave words for
// (a task's own key, such as "GVaultArchiver_Compressing") prints as those
// words; a step of no known count prints without one. It owns the condition
// its finished event signals, so a late signal never touches a caller's
// stack.
#include <iosfwd>
#include <map>
#include <string>

#include "GCondition.h"
#include "GQuilloTaskProxy.h"

class GGenericQuilloTaskProxy : public GQuilloTaskProxy
{
public:
    GGenericQuilloTaskProxy(const std::string& startedText, const std::string& finishedText,
                            const std::string& errorText, std::ostream& out,
                            std::map<std::string, std::string> messageWords = {});

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    void OutputErrorInfo(const GErrorInfo& errorInfo);
    // Blocks until the finished event has been printed.
    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }

    // Read after the wait, which orders it.
    bool mErrorOccurred = false;

private:
    std::string mStartedText;
    std::string mFinishedText;
    std::string mErrorText;
    std::ostream& mOut;
    std::map<std::string, std::string> mMessageWords;
    GCondition mFinished;
};
