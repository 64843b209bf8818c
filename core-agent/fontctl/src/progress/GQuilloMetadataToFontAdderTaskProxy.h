#pragma once

// Prints a set, membership, move or attribute task as plain text lines named
// by an operation text. It owns the condition its finished event signals.
#include <iosfwd>
#include <string>

#include "GCondition.h"
#include "GQuilloTaskProxy.h"

class GQuilloMetadataToFontAdderTaskProxy : public GQuilloTaskProxy
{
public:
    GQuilloMetadataToFontAdderTaskProxy(std::ostream& out, const std::string& operation);

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }

private:
    std::ostream& mOut;
    std::string mOperation;
    GCondition mFinished;
};
