/*
 * Writes a task's events to one stream as plain text: the started text, one line for each progress
 * step, a block for each error, then a closing text with the finished record. The finished handler
 * stores the outcome in the base class, prints, and signals last, so a thread back from
 * WaitUntilFinished finds the result code set and the output complete.
 */
#include "GGenericQuilloTaskProxy.h"

#include <ostream>

#include "GErrorInfo.h"
#include "GKVTree.h"
#include "GProgressInfo.h"

GGenericQuilloTaskProxy::GGenericQuilloTaskProxy(const std::string& startedText, const std::string& finishedText,
                                                 const std::string& errorText, std::ostream& out,
                                                 std::map<std::string, std::string> messageWords)
    : mStartedText(startedText), mFinishedText(finishedText), mErrorText(errorText), mOut(out),
      mMessageWords(std::move(messageWords))
{
}

void GGenericQuilloTaskProxy::HandleTaskStarted()
{
    mOut << mStartedText << std::endl;
}

void GGenericQuilloTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    // Missing texts print empty and missing numbers 0.
    std::string title;
    std::string message;
    unsigned int value = 0;
    unsigned int maximum = 0;
    (void)progressInfo.GetTitle(title);
    (void)progressInfo.GetMessage(message);
    (void)progressInfo.GetValue(value);
    (void)progressInfo.GetMaximum(maximum);
    // The lookup takes the whole message, and one without an entry prints as it came. Title
    // "Backup", a message mapped to "Compressing", value 3 and maximum 10 give "Backup -
    // Compressing - 3 of 10"; with maximum 0 the line ends at "3".
    const auto words = mMessageWords.find(message);
    if (words != mMessageWords.end())
        message = words->second;
    mOut << title << " - " << message << " - " << value;
    if (maximum != 0)
        mOut << " of " << maximum;
    mOut << std::endl;
}

void GGenericQuilloTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    mErrorOccurred = true;
    RecordFailedItem(errorInfo);
    mOut << mErrorText << std::endl;
    OutputErrorInfo(errorInfo);
}

void GGenericQuilloTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // Has to come before the closing text is chosen, as GetTaskResultCode reads what this stores.
    RecordFinished(errorInfo);
    // A task that failed (a restore refused while another runs) did not
    // finish its work: its line says so.
    mOut << (GetTaskResultCode() != 0 ? mErrorText : mFinishedText) << std::endl;
    OutputErrorInfo(errorInfo);
    mFinished.Signal();
}

void GGenericQuilloTaskProxy::OutputErrorInfo(const GErrorInfo& errorInfo)
{
    std::string code;
    std::string description;
    GKVTree data;
    ReadErrorRecord(errorInfo, code, description, data);
    mOut << "Error code = " << code << std::endl << "Error description = " << description << std::endl;
    mOut << "Error data = " << std::endl;
    // An empty tree prints nothing, leaving an empty line.
    if (data.begin() != data.end())
        data.WriteToXMLStream(mOut, "", true, 0);
    mOut << std::endl;
}
