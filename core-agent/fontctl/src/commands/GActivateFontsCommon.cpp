/*
 * Turns one activation command line into a request for the font manager and reports how it ended.
 * A command is described by the list of options it declares: that list decides which clauses the
 * validator gets and which arguments Execute reads into the SRequest. Execute then obtains the
 * facades, hands the request and a printing proxy to SendRequest, waits on the proxy and derives
 * the command's success from what it collected. One table of mode words serves both the validator
 * and the later lookup.
 */
#include "GActivateFontsCommon.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLIArgumentMap.h"
#include "GCLICommandInterpreter.h"
#include "GErrorCodeRegistry.h"
#include "GFontManagerConstants.h"
#include "GOrchidraFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloFontActivationTaskProxy.h"
#include "GScopedFacade.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Quillo";

struct SModeWord
{
    const char* word;
    EActivationMode mode;
};
// A row added here is both accepted by the validator and translated by GetActivationMode, so the
// two cannot drift apart.
const SModeWord kModeWords[] = {
    {"system", kActivationMode_system},       {"server", kActivationMode_serverPermanent},
    {"permanent", kActivationMode_userPermanent}, {"temporary", kActivationMode_userTemporary},
    {"global", kActivationMode_globalAuto},   {"plugin", kActivationMode_pluginAuto},
};

std::string OptionName(GQuilloActivationCommand::EOptions option)
{
    switch (option)
    {
    case GQuilloActivationCommand::kOption_mode:
        return GFontManagerConstants::GetOptionsKeyString_mode();
    case GQuilloActivationCommand::kOption_systemOverride:
        return GFontManagerConstants::GetOptionsKeyString_systemOverride();
    case GQuilloActivationCommand::kOption_override:
        return GFontManagerConstants::GetOptionsKeyString_override();
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case GQuilloActivationCommand::kOption_recursive:
        break;
    }
    return GFontManagerConstants::GetOptionsKeyString_recursive();
}

// The comparison is exact and case-sensitive: "system" finds its row, "System" gives null. The
// pointer refers to the static table and stays valid.
const SModeWord* FindModeWord(const std::string& word)
{
    for (const SModeWord& entry : kModeWords)
        if (word == entry.word)
            return &entry;
    return nullptr;
}

} // namespace

// Returns 0 and sets mode on a match, so "server" gives kActivationMode_serverPermanent. For a
// word outside the table, mode is left as the caller had it.
TUInt32 GetActivationMode(const std::string& word, EActivationMode& mode)
{
    if (const SModeWord* entry = FindModeWord(word))
    {
        mode = entry->mode;
        return 0;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
}

GQuilloActivationCommand::GQuilloActivationCommand(GCLIArgumentMap args, const char* commandWord,
                                                   std::vector<EOptions> clauseOrder, const char* errorText)
    : GCLICommand(std::move(args)), m_clauseOrder(std::move(clauseOrder)), m_errorText(errorText)
{
    m_identifier = commandWord;
}

// CreateValidator and Execute both go by m_clauseOrder, so an option left out of it gets no clause
// and is not read.
bool GQuilloActivationCommand::Declares(EOptions option) const
{
    for (EOptions declared : m_clauseOrder)
        if (declared == option)
            return true;
    return false;
}

GCLICommandValidator* GQuilloActivationCommand::CreateValidator()
{
    GCLICommandValidator* validator = new GCLICommandValidator;
    // The ids clause comes first and is the one required clause; with a clause order of mode,
    // override the validator gets ids, mode, override.
    validator->AddClause(GFontManagerConstants::GetMessageDataKeyString_ids(), GCLICommandValidator::kIdList,
                         GCLICommandValidator::kRequired);
    // Mode words outside the table are refused before any command of the
    // line runs.
    std::vector<std::string> modeWords;
    for (const SModeWord& entry : kModeWords)
        modeWords.push_back(entry.word);
    for (EOptions option : m_clauseOrder)
    {
        if (option == kOption_mode)
            validator->AddWordClause(OptionName(option), modeWords, GCLICommandValidator::kOptional,
                                     GCLICommandValidator::kWordsExactly);
        else
            validator->AddClause(OptionName(option), GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
    }
    return validator;
}

void GQuilloActivationCommand::Execute(GCLICommandInterpreter& interpreter, std::ostream& out)
{
    const GCLIArgumentMap args = m_args;
    auto* printer = new GQuilloFontActivationTaskProxy(out);
    const GFontManagerFacade::TTaskProxyPtr printerPtr(printer);
    GQuilloEnvironment& environment = GQuilloEnvironment::Get();
    environment.PreProcessArgs(args);
    GOrchidraFacade::ClearLastAgentFault();

    // Set-up failures print nothing on the command's stream: the status and
    // one line on stderr tell them.
    GScopedOrchidraFacade scope;
    // Declared after scope, so on every return these pointers are released before scope is
    // destroyed.
    boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
    boost::shared_ptr<GFontManagerFacade> spFacade;
    TUInt32 err = scope.CreateInstance(spOrchidraFacade);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                            "facade.CreateInstance(spOrchidraFacade)");
        ReportQuilloFailure(interpreter, err);
        return;
    }
    err = spOrchidraFacade->GetFontManagerFacade(spFacade);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                            "spOrchidraFacade->GetFontManagerFacade(spFacade)");
        ReportQuilloFailure(interpreter, err);
        return;
    }
    SRequest request;
    request.ids = args.GetArgAsTUInt32Vector(GFontManagerConstants::GetMessageDataKeyString_ids());
    EOrchidraIDKind kind = kOrchidraID_Font;
    // When GetIDsKind returns false the ids go on unchecked. A failed check ends the command
    // before anything is sent.
    if (GetIDsKind(kind) && !RequireQuilloIDs(interpreter, {{kind, request.ids}}))
        return;
    const std::string modeName = OptionName(kOption_mode);
    if (Declares(kOption_mode) && args.DoesArgExist(modeName))
    {
        err = GetActivationMode(args.GetArgAsString(modeName), request.mode);
        if (err != 0)
        {
            GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                                "GetActivationMode(strMode, eMode)");
            ReportQuilloFailure(interpreter, err);
            return;
        }
    }
    // An option that is undeclared or absent from the line leaves the flag at its SRequest
    // default.
    const auto readFlag = [&](EOptions option, bool& flag) {
        if (Declares(option) && args.DoesArgExist(OptionName(option)))
            flag = args.GetArgAsBool(OptionName(option));
    };
    readFlag(kOption_systemOverride, request.systemOverride);
    readFlag(kOption_override, request.overrideConflicts);
    readFlag(kOption_recursive, request.recursive);
    // GetFontManagerFacade may have returned 0 with an empty pointer, and SendRequest dereferences
    // it below.
    if (!spFacade)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer, __FILE__, __LINE__,
                            "(spFacade) == NULL");
        ReportQuilloFailure(interpreter, CoreErrorCodes::kNullPointer);
        return;
    }

    // Taken just before the send, so the profiled time covers the request and the wait but not the
    // set-up.
    const double t0 = GSystem::OSTimeStamp();
    err = SendRequest(*spFacade, request, printerPtr);
    // A request that failed to go out is not waited for. Unlike the set-up failures, this one also
    // prints its error on the command's stream.
    if (err != 0)
    {
        environment.LogProfileMessage(m_identifier + " invocation", t0);
        out << "Error: " << GetNameForErrorCode(err) << " " << err << " (" << m_errorText << ")." << std::endl;
        WriteQuilloAgentHint(err);
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__, "err");
        interpreter.ReportCommandFailure();
        return;
    }
    printer->WaitUntilFinished();
    environment.LogProfileMessage(m_identifier + " invocation", t0);
    // A task's sentence that holds only its code's words says less than the
    // refusals of its faces, which the closing line names.
    const TUInt32 taskCode = printer->GetTaskResultCode();
    const std::string& finished = printer->GetFinishedDescription();
    // With a nonzero task code, one refused face and a finished text equal to the code's stock
    // sentence, this is true and no failure line is written, yet the command still fails below. A
    // finished text that differs from the stock sentence is written even when faces were refused.
    const bool facesSayMore =
        (printer->RefusedAnyFace() || printer->NamedUnknownFaces()) && finished == GetSentenceForErrorCode(taskCode);
    if (taskCode != 0 && !finished.empty() && !facesSayMore)
        WriteQuilloFailureLine(taskCode, finished);
    // A face refused (a system font's conflict, say) fails the command
    // though the task itself ended well and the other faces changed; so
    // does one id that names no face.
    if (printer->GetTaskResultCode() != 0 || printer->RefusedAnyFace() || printer->NamedUnknownFaces())
        interpreter.ReportCommandFailure();
}
