#pragma once

// AddFontsToSetsOperation: follows the adding of catalogued fonts to a
// library or to a new or existing set. When the agent announces the new
// set's id (a progress item titled "setID") it fills in the set item; at
// the end it calls the caller back once with the set item; of the
// problem-font errors of one task only the first is shown. Main thread.

#include <functional>
#include <memory>

#include "Operation.h"

class SetProxy;

class AddFontsToSetsOperation : public Operation
{
public:
    typedef std::function<void(const std::shared_ptr<SetProxy>&)> FFinished;

    EOperationKind operationKind() const override { return kOperation_AddFontsToSets; }

    void setSetProxy(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID);
    const std::shared_ptr<SetProxy>& setProxy() const { return mSetProxy; }
    TUInt32 workgroupID() const { return mWorkgroupID; }
    const FFinished& finishedCallback() const { return mFinishedCallback; }
    void setFinishedCallback(FFinished callback) { mFinishedCallback = std::move(callback); }
    bool foundProblemFont() const { return mFoundProblemFont; }

    void taskStarted() override;
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override;
    void handleSetCreated(TUInt32 setID);
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;

private:
    bool mFoundProblemFont = false;
    std::shared_ptr<SetProxy> mSetProxy;
    TUInt32 mWorkgroupID = 0;
    FFinished mFinishedCallback;
};
