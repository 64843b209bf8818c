/*
 * Gives the commands their common services: words for error codes, access to the facades, printing
 * of result sets and checks of IDs. Failure words go to stderr through a few writers that end in
 * WriteQuilloAgentHint, which adds advice when the code points to the agent. Some writers also
 * report the failure to the interpreter and others leave that to the caller, so a caller must know
 * which kind it uses. The ID checks print their own sentence for an ID that is not found, and
 * RequireQuilloIDs relies on that to avoid a second message.
 */
#include "GQuilloCommands.h"

#include <iostream>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GBuiltInNames.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GIPCClient.h"
#include "GLibXMLSerializable.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GQuilloFailureWords.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GStartRefusal.h"
#include "GStringUtils.h"
#include "GTressoryServerFacade.h"

std::ostream& GQuilloCommandInterpreter::PrintHelpMessage(std::ostream& out)
{
    return GCLICommandInterpreter::PrintHelpMessage(out);
}

std::string GQuilloCommandInterpreter::GetAppName()
{
    return "quillo";
}

// Pairs with CommandEnded: GQuilloFailureWords is told of the start and the end of a command, and
// the codes and replies noted by other code fall between the two.
void GQuilloCommandInterpreter::CommandStarting(const GCLIRawCommandRequest&)
{
    GQuilloFailureWords::BeginCommand();
}

void GQuilloCommandInterpreter::CommandEnded(const GCLIRawCommandRequest& request, bool succeeded)
{
    // Where it failed: the file or folder it was given, as typed.
    std::string where;
    // The first argument with a non-empty value wins, in this order. With an empty "path" and a
    // "file" of a.zip, where becomes a.zip; with none of the three it stays empty.
    for (const char* name : {"path", "paths", "file"})
        if (where.empty() && request.GetArgs().DoesArgExist(name))
            where = request.GetArgs().GetArgAsString(name);
    GQuilloFailureWords::EndCommand(request.GetCommandName(), where, !succeeded);
}

// Does the whole job for a failed command: error line, agent hint and the interpreter's failure
// mark. Callers that have a better sentence of their own use WriteQuilloFailureLine and mark the
// failure themselves.
void ReportQuilloFailure(GCLICommandInterpreter& interpreter, TUInt32 code)
{
    // The code alone tells the user nothing: its words where there are no better.
    std::string fault = GetQuilloAgentFault(code);
    if (fault.empty())
        fault = GetWordsForErrorCode(code);
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << (fault.empty() ? "" : ": ") << fault
              << std::endl;
    WriteQuilloAgentHint(code);
    interpreter.ReportCommandFailure();
}

// Looks for a sentence in order: the agent's last fault, then the table below. An empty result
// means there is none, and callers test for that to choose their fallback.
std::string GetQuilloAgentFault(TUInt32 code)
{
    // This code takes the last fault without matching it to a code, and returns it even when
    // empty, so neither the matching call nor the table is reached.
    if (code == CoreErrorCodes::kNotFound)
        return GOrchidraFacade::GetLastAgentFault();
    // The agent's own words for the failure it answered (a full disk and
    // its folder), where it gave any.
    const std::string agentFault = GOrchidraFacade::GetLastAgentFault(code);
    if (!agentFault.empty())
        return agentFault;
    // The codes whose failure report would otherwise be the code alone.
    static const struct
    {
        TUInt32 code;
        const char* sentence;
    } kSentences[] = {
        {GLibXMLSerializable::kInvalidTextContent,
         "a value on the command line is not valid UTF-8 text (or holds a control character), which no request "
         "to Typewarden can carry"},
        {GTressoryServerFacade::kConnectionFailed,
         "no font server could be reached: none is set up for this product mode, or it does not answer"},
    };
    for (const auto& entry : kSentences)
        if (entry.code == code)
            return entry.sentence;
    return std::string();
}

// Writes only; it does not mark the command as failed.
void WriteQuilloFailureLine(TUInt32 code, const std::string& detail)
{
    std::cerr << "Error: " << GetNameForErrorCode(code) << " (" << code << "): " << detail << std::endl;
    WriteQuilloAgentHint(code);
}

namespace
{
// The agent's program name in the product mode of this run.
bool GetQuilloAgentName(std::string& agent)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    // The order matters: the first call fills mode, and the second runs only if that succeeded.
    return GOrchidraConfig::GetRawProductMode(mode) == 0 &&
           GOrchidraConfig::GetProcessNameForProductMode(mode, agent) == 0;
}
} // namespace

// May be called with any code, and for most it writes nothing. An ended connection is told each
// time; the advice for an unavailable service comes once per process.
void WriteQuilloAgentHint(TUInt32 code)
{
    // Commands run on the main thread, one after another.
    static bool sWritten = false;
    const std::string ended = GStartRefusal::DescribeEndedConnection(code);
    if (!ended.empty())
    {
        std::cerr << "Typewarden did not take the command: " << ended << "." << std::endl;
        return;
    }
    // If three commands in one run fail with kServiceUnavailable, the first gets the advice and
    // the other two just their error lines.
    if (code != GIPCClient::kServiceUnavailable || sWritten)
        return;
    // Set before the agent is looked at, so a live agent that did not answer uses up the one hint
    // as well.
    sWritten = true;
    // A live agent that did not answer is not to be started again.
    const std::string unanswered = GStartRefusal::DescribeUnansweredAgent(code);
    if (!unanswered.empty())
    {
        std::cerr << "Typewarden did not take the command: " << unanswered << "." << std::endl;
        return;
    }
    std::cerr << "Typewarden is not running; start it with 'systemctl --user start typewarden.service' "
                 "or run 'Typewarden -standalone'."
              << std::endl;
    // When a folder, file or disk of the user's stops the agent's start, the
    // hint alone would send the user to a start that fails: the sentence
    // that start would give says what to change first.
    std::string agent;
    // Without the agent's name there is nothing to ask Explain about; the general hint above has
    // already been given.
    if (!GetQuilloAgentName(agent))
        return;
    const GStartRefusal::SReason reason = GStartRefusal::Explain(agent, code, true);
    if (reason.userMustAct)
        std::cerr << reason.sentence << std::endl;
}

// Gives the sentence whether or not the user must act, unlike the hint. If the name cannot be
// read, "the agent" stands in for it, so the caller still has something to put after its own
// words.
std::string DescribeQuilloAgentStartFailure(TUInt32 code)
{
    std::string agent;
    if (!GetQuilloAgentName(agent))
        agent = "the agent";
    return GStartRefusal::Explain(agent, code, true).sentence;
}

// The error line goes to out, but the hint goes to stderr.
void WriteQuilloErrorLine(std::ostream& out, TUInt32 code)
{
    out << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
    GQuilloFailureWords::NoteCode(code);
    WriteQuilloAgentHint(code);
}

// For a path the caller has already found missing: it does not test for that, and each result of
// the read check other than kFileIsLocked is told as missing. The return value is an error code
// for the caller to pass on. With what "file" and path /a/b, detail is "no file at '/a/b'".
TUInt32 DescribeQuilloMissingPath(const GFileSystemSpec& spec, const std::string& path, const std::string& what,
                                  std::string& detail)
{
    // A closed folder on the way makes a file that exists look absent, so this is asked before
    // saying that nothing is there.
    if (GFileSystem::OSCheckCanRead(spec) == GFileSystem::kFileIsLocked)
    {
        detail = "permission denied: a folder on the way to '" + path + "' may not be entered";
        return GFileSystem::kFileIsLocked;
    }
    detail = "no " + what + " at '" + path + "'";
    return GFileSystem::kFileNotFound;
}

namespace
{
// A new facade, held by scope, and the sub-facade getter hands out.
template <class TSubFacade>
TUInt32 GetQuilloSubFacade(GScopedOrchidraFacade& scope,
                           TUInt32 (GOrchidraFacade::*getter)(boost::shared_ptr<TSubFacade>&),
                           boost::shared_ptr<TSubFacade>& subFacade)
{
    boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    // The getter's type also settles TSubFacade, so one body serves the different sub-facades.
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ((*spOrchidraFacade).*getter)(subFacade));
    // Catches a getter that returns 0 but leaves the pointer empty; callers may use the pointer
    // after a result of 0 without a test of their own.
    CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", subFacade.get(), CoreErrorCodes::kNullPointer);
    return 0;
}
} // namespace

TUInt32 GetQuilloDataFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraDataFacade>& dataFacade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetDataFacade, dataFacade);
}

TUInt32 GetQuilloTressoryServerFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GTressoryServerFacade>& facade)
{
    return GetQuilloSubFacade(scope, &GOrchidraFacade::GetTressoryServerFacade, facade);
}

void WriteQuilloRows(std::ostream& out, const GSqliteResultset& resultset)
{
    // The rows go to a string first because the built-in names are swapped in the finished XML,
    // not in the result set.
    std::ostringstream rows;
    resultset.WriteToXMLStream(rows, "", true, 0);
    std::string text = rows.str();
    for (const auto& [stored, shown] : GBuiltInNames::GetAll())
    {
        // The brackets around the name make it match at the end of a cell's text, so a longer name
        // that merely starts with a built-in one is left alone. The name is escaped as in the XML,
        // or one with an ampersand would not be found.
        const std::string cell = ">" + GStringUtils::EscapeRequiredXMLEntities(stored) + "</column>";
        const std::string replacement = ">" + GStringUtils::EscapeRequiredXMLEntities(shown) + "</column>";
        // The search goes on behind the replacement. If it started again at the same place, a pair
        // whose two names are equal would match forever.
        for (size_t at = text.find(cell); at != std::string::npos; at = text.find(cell, at + replacement.size()))
            text.replace(at, cell.size(), replacement);
    }
    out << text;
    out.flush();
}

void WriteQuilloResultset(std::ostream& out, const GSqliteResultset& resultset)
{
    WriteQuilloRows(out, resultset);
    out << std::endl;
}

// Prints the outcome to out in either case. A failure with known words also gets a full line on
// stderr, and both branches write the agent hint exactly once.
void WriteQuilloOutcomeLine(GCLICommandInterpreter& interpreter, std::ostream& out, TUInt32 code)
{
    if (code == 0)
    {
        out << "Success" << std::endl;
        return;
    }
    // The words, where there are any, go where the user looks.
    const std::string fault = GetQuilloAgentFault(code);
    if (fault.empty())
        WriteQuilloErrorLine(out, code);
    else
    {
        out << "Error: " << GetNameForErrorCode(code) << " (" << code << ")" << std::endl;
        WriteQuilloFailureLine(code, fault);
    }
    interpreter.ReportCommandFailure();
}

namespace
{
// The check's sentence on stderr as the failure line; its code, logged once.
TUInt32 ReportMissingQuilloIDs(TUInt32 err, const std::string& sentence)
{
    // The sentence is printed here, so a caller that gets kNotFound back should mark the failure
    // and not print another error. Other codes are logged but not shown to the user, which leaves
    // that to the caller.
    if (err == CoreErrorCodes::kNotFound)
    {
        WriteQuilloFailureLine(err, sentence);
        CHK_FAIL(GLogger::kLoggingLevel_Info, "Quillo", err);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", err);
    return 0;
}

TUInt32 GetQuilloDatabase(boost::shared_ptr<GSqliteDatabase>& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}
} // namespace

TUInt32 CheckQuilloIDsExist(const std::vector<SOrchidraIDs>& lists)
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDatabase(db));
    std::string sentence;
    // The check fills sentence while the arguments are being evaluated. That works because
    // ReportMissingQuilloIDs takes it by reference and reads it only once the check is done; taken
    // by value, it could be copied while still empty.
    return ReportMissingQuilloIDs(GOrchidraIDCheck::CheckIDsExist(db, lists, sentence), sentence);
}

// True means the command may go on. On false the failure has been shown and marked, so the caller
// has only to stop.
bool RequireQuilloIDs(GCLICommandInterpreter& interpreter, const std::vector<SOrchidraIDs>& lists)
{
    const TUInt32 err = CheckQuilloIDsExist(lists);
    // ReportQuilloFailure here would put a second error line under the sentence already printed.
    if (err == CoreErrorCodes::kNotFound)
        interpreter.ReportCommandFailure();
    else if (err != 0)
        ReportQuilloFailure(interpreter, err);
    return err == 0;
}

// Asks about one kind of ID within one library, and reports like CheckQuilloIDsExist: kNotFound
// comes back with its sentence already on stderr, other errors come back unprinted.
TUInt32 CheckQuilloIDsInLibrary(EOrchidraIDKind kind, TUInt32 workgroupID, const std::vector<TUInt32>& ids)
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDatabase(db));
    std::string sentence;
    return ReportMissingQuilloIDs(GOrchidraIDCheck::CheckIDsInLibrary(db, kind, workgroupID, ids, sentence),
                                  sentence);
}
