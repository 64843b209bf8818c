/*
 * Connects a task that adds fonts to a set with the set item the caller already holds. The new
 * set's id arrives among the progress values and is written into the proxy, so setSetProxy must be
 * called before then or the id is dropped. At the end the proxy goes to the caller's callback
 * before the base class finishes the task.
 */
#include "AddFontsToSetsOperation.h"

#include "CoreAgentUtils.h"
#include "GFontManagerConstants.h"
#include "LibraryProxies.h"
#include "OperationResults.h"

void AddFontsToSetsOperation::setSetProxy(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID)
{
    mSetProxy = set;
    mWorkgroupID = workgroupID;
}

void AddFontsToSetsOperation::taskStarted()
{
    Operation::taskStarted();
    mFoundProblemFont = false;
}

void AddFontsToSetsOperation::taskContinuesWithCurrentValues(const GDictionaryPtr& values)
{
    // Titles reach this method already localized by CoreAgentUtils, so the key must go through the
    // same translation before the two are compared.
    const std::string setCreated =
        CoreAgentUtils::localizedStringFromCAProgressKey(GFontManagerConstants::GetNotificationDataKey_SetID());
    if (values && values->Contains(CoreAgentUtils::kProgressTitleKey) &&
        values->GetString(CoreAgentUtils::kProgressTitleKey) == setCreated)
    {
        handleSetCreated(values->GetUInt32(CoreAgentUtils::kProgressValueKey));
        // The announcement is not passed on, so the id never shows up as a title and progress
        // value.
        return;
    }
    Operation::taskContinuesWithCurrentValues(values);
}

void AddFontsToSetsOperation::handleSetCreated(TUInt32 setID)
{
    if (!mSetProxy)
        return;
    mSetProxy->setCoreAgentID(setID);
    mSetProxy->setParentWorkgroupID(mWorkgroupID);
    mSetProxy->setLoadedFromDatabase(true);
}

void AddFontsToSetsOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    TUInt32 code = 0;
    // Later corrupt-font errors of the same run are swallowed; an error with another code, or
    // without a readable one, still goes through.
    if (OperationResults::ReadDataCode(error, code) && OperationResults::IsCorruptFontCode(code))
    {
        if (mFoundProblemFont)
            return;
        mFoundProblemFont = true;
    }
    Operation::taskErrorHappened(error);
}

void AddFontsToSetsOperation::taskFinished(const GDictionaryPtr& error)
{
    const TOperationPtr self = shared_from_this();
    // Once, even when a stop at quit finished the operation before.
    const FFinished callback = std::move(mFinishedCallback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. The
    // callback is used up even when there is no proxy to hand over.
    mFinishedCallback = nullptr;
    if (mSetProxy && callback)
        callback(mSetProxy);
    Operation::taskFinished(error);
}
