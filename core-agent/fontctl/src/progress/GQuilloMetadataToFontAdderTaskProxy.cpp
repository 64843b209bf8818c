/*
 * Writes a task's events as plain text around one operation text, as in "Started" and "Finished"
 * followed by it. Progress reads are checked and logged on failure, while error and finished
 * records are read leniently, with missing parts left empty. RunQuilloDataTask waits on this
 * printer, so the finished handler stores the outcome and prints everything before it signals.
 */
#include "GQuilloMetadataToFontAdderTaskProxy.h"

#include <ostream>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GCheck.h"
#include "GKVTree.h"

namespace
{
const char* const kLogId = "Quillo";

// Logs a failed read of the progress record; true when it failed.
bool ReadFailed(TUInt32 err, const char* expression)
{
    if (err == 0)
        return false;
    // The file and line logged are those of this helper, so the expression text is what tells
    // which read failed.
    GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__, expression);
    return true;
}
} // namespace

GQuilloMetadataToFontAdderTaskProxy::GQuilloMetadataToFontAdderTaskProxy(std::ostream& out,
                                                                         const std::string& operation)
    : mOut(out), mOperation(operation)
{
}

void GQuilloMetadataToFontAdderTaskProxy::HandleTaskStarted()
{
    mOut << "Started " << mOperation << std::endl;
}

void GQuilloMetadataToFontAdderTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    std::string title;
    std::string message;
    bool isIndeterminate = false;
    // A step without a message (the agent's set tasks send none) prints an
    // empty one.
    const TUInt32 messageErr = progressInfo.GetMessage(message);
    // The chain stops at the first failure and the step then prints nothing. The message was read
    // earlier, but its error is judged after the title's, and kNotFound passes.
    if (ReadFailed(progressInfo.GetTitle(title), "progressInfo.GetTitle(title)") ||
        (messageErr != CoreErrorCodes::kNotFound && ReadFailed(messageErr, "progressInfo.GetMessage(message)")) ||
        ReadFailed(progressInfo.GetIndeterminate(isIndeterminate), "progressInfo.GetIndeterminate(isIndeterminate)"))
        return;
    GKVTree data;
    (void)progressInfo.GetData(data);
    // Title "Adding", message "Arial", step 2 and maximum 5 give "Adding - Arial - 2 of 5" after a
    // tab. With data, " =" follows "Arial", then comes the tree, and " - 2 of 5" starts a line of
    // its own.
    mOut << "\t" << title << " - " << message;
    if (data.begin() != data.end())
    {
        // The indented tree ends its own last line.
        mOut << " =\n";
        data.WriteToXMLStream(mOut, "", true, 0);
        mOut.flush();
    }
    // Such a step ends its line without counts, and its value and maximum are not read, so their
    // absence is not logged.
    if (isIndeterminate)
    {
        mOut << std::endl;
        return;
    }
    unsigned int stepNumber = 0;
    unsigned int maxSteps = 0;
    // A failed read leaves the line open, as the record gave no more.
    if (ReadFailed(progressInfo.GetValue(stepNumber), "progressInfo.GetValue(stepNumber)") ||
        ReadFailed(progressInfo.GetMaximum(maxSteps), "progressInfo.GetMaximum(maxSteps)"))
        return;
    mOut << " - " << stepNumber << " of " << maxSteps << std::endl;
}

void GQuilloMetadataToFontAdderTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // Comes before any printing and well before the signal, since the waiting thread reads the
    // result code and the fault text.
    RecordFinished(errorInfo);
    std::string code;
    std::string description;
    GKVTree data;
    ReadErrorRecord(errorInfo, code, description, data);
    mOut << "Finished " << mOperation << std::endl << "Error code = " << code << std::endl;
    // The description decides the layout: with one, the whole data tree is printed under its
    // heading; without one, each data entry gets a line of its own.
    if (!description.empty())
    {
        mOut << "Error description = " << description << std::endl << "Error data =" << std::endl;
        data.WriteToXMLStream(mOut, "", true, 0);
        mOut << std::endl;
    }
    else
    {
        for (const auto& entry : data)
        {
            // Just this short form skips the two code entries; the tree printed above keeps them.
            if (entry.first == GAgentConstants::kStrMsgData_TModuleErrorCode ||
                entry.first == GAgentConstants::kStrMsgData_ErrorCodeName)
                continue;
            mOut << entry.first << " = ";
            entry.second.WriteToXMLStream(mOut, "", true, 0);
            mOut << std::endl;
        }
    }
    // Last, because RunQuilloDataTask may write its failure line and let go of the printer once
    // the wait returns.
    mFinished.Signal();
}

void GQuilloMetadataToFontAdderTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    // Notes the failed item but leaves the task's result code alone, which comes from the finished
    // record.
    RecordFailedItem(errorInfo);
    std::string code;
    std::string description;
    GKVTree data;
    ReadErrorRecord(errorInfo, code, description, data);
    // One layout for every error: a missing description prints as empty text, and the heading for
    // the data stands even with no data.
    mOut << "Error occured while " << mOperation << std::endl
         << "Error code = " << code << std::endl
         << "Error description = " << description << std::endl
         << "Error data =" << std::endl;
    data.WriteToXMLStream(mOut, "", true, 0);
    mOut << std::endl;
}
