/*
 * Sends one acquire message to the agent and blocks until the agent's task has ended. Execute
 * turns the hint word into its enum value, creates a task proxy bound to the output stream, sends
 * the message with it and waits on the proxy's condition. The proxy's callbacks print the start,
 * the progress and the end; the last one stores the result and then signals, which lets Execute go
 * on and read it. One table of hint words feeds both the validator and the translation, so a new
 * word is added in a single place.
 */
#include <ostream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GCondition.h"
#include "GErrorCodeRegistry.h"
#include "GKVControlMessages.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Quillo";

struct SHintWord
{
    // Must be written in lower case, because StringToHint compares it with lowered input.
    const char* word;
    EAcquireAssetHint hint;
};
// The export purpose travels as 4, which the agent knows by number only.
const SHintWord kHintWords[] = {{"recycle", kAcquireAssetHint_Recycle},
                                {"activate", kAcquireAssetHint_Activate},
                                {"previewactivate", kAcquireAssetHint_Preview},
                                {"export", static_cast<EAcquireAssetHint>(4)}};

// Looks the word up without regard to case: "Export" is lowered to "export" and yields the value
// 4. An unlisted word gives kInvalidParam and leaves hint as it was.
TUInt32 StringToHint(const std::string& text, EAcquireAssetHint& hint)
{
    const std::string lower = GStringUtils::OSToLowerCase(text);
    for (const SHintWord& entry : kHintWords)
    {
        if (lower == entry.word)
        {
            hint = entry.hint;
            return 0;
        }
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
}

// Prints the acquire task on the command's stream and keeps its result.
class GAcquireFontFaceFilesTaskProxy : public GTaskProxy
{
public:
    explicit GAcquireFontFaceFilesTaskProxy(std::ostream& out) : mOut(out) {}

    void HandleTaskStarted() override { mOut << "---" << std::endl << "Started acquiring font face files" << std::endl; }

    // A progress report that can't be read is printed as an error line and otherwise ignored; the
    // task's own result is not touched by it.
    void HandleProgressNotification(const GProgressInfo& progressInfo) override
    {
        const TUInt32 err = ReadProgress(progressInfo);
        if (err != 0)
            mOut << "Error processing progress notification: " << err << std::endl;
    }

    void HandleTaskFinished(const GErrorInfo& taskResult) override
    {
        const TUInt32 result = ResultOf(taskResult);
        mOut << "Done.  Error=" << GetNameForErrorCode(result) << std::endl;
        // The agent's wording is an extra, so a failure to fetch it is deliberately dropped and
        // the numeric result still stands.
        if (result != 0)
            (void)taskResult.GetErrorDescription(mTaskFault);
        mTaskFinishedError = result;
        // Has to come last: the waiting Execute reads the result and the text as soon as it wakes.
        mDoneCondition.Signal();
    }

    TUInt32 mTaskFinishedError = 0;
    // What the agent said of a failure, in words; written before the signal.
    std::string mTaskFault;
    GCondition mDoneCondition;

private:
    // Collects all the parts before printing, so a report that lacks one produces no half-written
    // line. With title "Copying", file "a.otf", index 2 and maximum 5 it prints "Copying: a.otf (2
    // of 5)".
    TUInt32 ReadProgress(const GProgressInfo& progressInfo)
    {
        unsigned int index = 0;
        unsigned int maxVal = 0;
        std::string title;
        GKVTree progressData;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, progressInfo.GetValue(index));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, progressInfo.GetMaximum(maxVal));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, progressInfo.GetTitle(title));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, progressInfo.GetData(progressData));
        const GValue* fileValue = progressData.GetValuePtrForKey("fontFile");
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, fileValue, CoreErrorCodes::kNullPointer);
        std::string fileName;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, fileValue->GetUTF8StringValue(fileName, 0));
        mOut << title << ": " << fileName << " (" << index << " of " << maxVal << ")" << std::endl;
        return 0;
    }

    // Reduces the agent's answer to one number: 0 for the success string, otherwise the module
    // error code carried in the error data. If the answer itself can't be read, the code of that
    // failure becomes the result; a missing entry, for instance, gives kNullPointer.
    static TUInt32 ResultOf(const GErrorInfo& taskResult)
    {
        std::string errorCode;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, taskResult.GetErrorCode(errorCode));
        if (errorCode == GAgentConstants::kStrFault_successOK)
            return 0;
        GKVTree data;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, taskResult.GetErrorData(data));
        const GValue* errValue = data.GetValuePtrForKey(GAgentConstants::kStrMsgData_TModuleErrorCode);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, errValue, CoreErrorCodes::kNullPointer);
        unsigned int errCode = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, errValue->GetULongValue(errCode, 0));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, errCode);
        return errCode;
    }

    // Borrowed, so the stream has to outlive the last callback.
    std::ostream& mOut;
};
} // namespace

// Asks the agent to make the asset files of one face local, for a purpose.
class GQuilloCommand_acquireFontFaceFiles : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "acquireFontFaceFiles";
    static constexpr const char* kIdArg = "id";
    static constexpr const char* kHintArg = "hint";

    explicit GQuilloCommand_acquireFontFaceFiles(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_acquireFontFaceFiles(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kIdArg, GCLICommandValidator::kIdNumber, GCLICommandValidator::kRequired);
        std::vector<std::string> hintWords;
        for (const SHintWord& entry : kHintWords)
            hintWords.push_back(entry.word);
        // Accepting words in any case matches the lowering done in StringToHint; the two have to
        // change together.
        validator->AddWordClause(kHintArg, hintWords, GCLICommandValidator::kRequired,
                                 GCLICommandValidator::kWordsInAnyCase);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Sends an acquireFontFaceFiles message to Typewarden to ensure that the asset files for the specified "
               "font face ID are available in the vault\n";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const TUInt32 id = m_args.GetArgAsUInt32(kIdArg);
        // Only a starting value: it is replaced when the lookup succeeds, and a failed lookup ends
        // the command before the message is built.
        EAcquireAssetHint hint = kAcquireAssetHint_Recycle;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, StringToHint(m_args.GetArgAsString(kHintArg), hint));
        const boost::shared_ptr<GAcquireFontFaceFilesTaskProxy> proxyObj =
            boost::make_shared<GAcquireFontFaceFilesTaskProxy>(out);
        GKVMessage_AcquireFontFaceFiles msg(id, hint);
        GAgentIF agentIF;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                agentIF.Initialize(GQuilloEnvironment::kStrQuillo, GAgentConstants::GetAgentIPCReceiverNameStem(),
                                   15000));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, agentIF.SendTaskMessage(msg, proxyObj));
        // The result fields belong to the callbacks until the condition is signalled, so they are
        // read only after this wait.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, proxyObj->mDoneCondition.Wait());
        // A face that does not exist: the agent's sentence.
        if (proxyObj->mTaskFinishedError == CoreErrorCodes::kNotFound && !proxyObj->mTaskFault.empty())
        {
            WriteQuilloFailureLine(proxyObj->mTaskFinishedError, proxyObj->mTaskFault);
            // The sentence has already been written, so the failure is recorded as the outcome and
            // 0 is returned in place of the code.
            SetOutcomeFailed();
            return 0;
        }
        // Takes the remaining failures, including kNotFound when the agent gave no text, and
        // returns them as plain codes.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, proxyObj->mTaskFinishedError);
        return 0;
    }
};

void RegisterQuilloCommand_acquireFontFaceFiles()
{
    GCLICommandRegistrar<GQuilloCommand_acquireFontFaceFiles>();
}
