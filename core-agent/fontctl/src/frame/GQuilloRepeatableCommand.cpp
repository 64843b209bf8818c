/*
 * Runs a command as options, Startup, the repeated work, then Cleanup and the failure report. A
 * step fails in one of two ways: a nonzero code ends the passes and is reported by
 * WriteFailureReport, while SetOutcomeFailed marks a failure whose words are already out and lets
 * the step return 0. Both end in ReportCommandFailure.
 */
#include "GQuilloRepeatableCommand.h"

#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GErrorCodeRegistry.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloFailureWords.h"
#include "GScopedManagedMemory.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Quillo";
}

GQuilloRepeatableCommand::GQuilloRepeatableCommand(GCLIArgumentMap args) : GCLICommand(std::move(args)) {}

GCLICommandValidator* GQuilloRepeatableCommand::CreateValidator()
{
    return new GCLICommandValidator;
}

TUInt32 GQuilloRepeatableCommand::Startup(std::ostream&)
{
    return 0;
}

TUInt32 GQuilloRepeatableCommand::RequireKnownIDs(const std::vector<SOrchidraIDs>& lists, bool& known)
{
    return RequireFound(CheckQuilloIDsExist(lists), known);
}

TUInt32 GQuilloRepeatableCommand::RequireFound(TUInt32 err, bool& known)
{
    // False for a failed read as well, so a caller can stop on known alone and return the result:
    // 0 after kNotFound, whose line is already on stderr, or the read's code.
    known = err == 0;
    if (err == CoreErrorCodes::kNotFound)
    {
        SetOutcomeFailed();
        return 0;
    }
    return err;
}

void GQuilloRepeatableCommand::SetTaskOutcome(TUInt32 code, const std::string& fault)
{
    if (code == 0)
        return;
    SetOutcomeFailed();
    // A fault that is just the code's name would add nothing to the line.
    if (!fault.empty() && fault != GetNameForErrorCode(code))
        WriteQuilloFailureLine(code, fault);
}

void GQuilloRepeatableCommand::Cleanup(std::ostream&) {}

void GQuilloRepeatableCommand::WriteFailureReport(std::ostream& out, const std::string& identifier, TUInt32 code)
{
    // An id that named nothing is said as fontctl's own checks say it.
    const std::string fault = GetQuilloAgentFault(code);
    // With a sentence from the agent, the block on out, the note and the hint are all skipped.
    if (!fault.empty())
    {
        WriteQuilloFailureLine(code, fault);
        return;
    }
    out << "An error occurred executing command: " << identifier << std::endl
        << std::endl
        << "Error code: '" << GetNameForErrorCode(code) << "' (" << code << ")" << std::endl;
    // Describe falls back on this code when no item or outcome was noted.
    GQuilloFailureWords::NoteCode(code);
    WriteQuilloAgentHint(code);
}

void GQuilloRepeatableCommand::Execute(GCLICommandInterpreter& interpreter, std::ostream& outStream)
{
    GQuilloEnvironment& environment = GQuilloEnvironment::Get();
    environment.PreProcessArgs(m_args);
    TUInt32 err = Startup(outStream);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__, "Startup(outStream)");
    }
    else
    {
        for (TSInt32 n = environment.GetRepeatCount(); n >= 1; --n)
        {
            // Declared inside the loop, so its scope ends with each pass and not with the command.
            GScopedManagedMemory iterationMemory;
            const double t0 = GSystem::OSTimeStamp();
            // A sentence left from an earlier pass must not explain a failure of this one.
            GOrchidraFacade::ClearLastAgentFault();
            err = Execute(outStream);
            if (err != 0)
            {
                GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                                    "Execute(outStream)");
                break;
            }
            if (!m_customProfile)
                environment.LogProfileMessage(m_identifier + " invocation", t0);
        }
    }
    // Runs after a failed Startup too, so an override must cope with a start-up that was only
    // partly done.
    Cleanup(outStream);
    if (err != 0)
    {
        WriteFailureReport(outStream, m_identifier, err);
        interpreter.ReportCommandFailure();
    }
    else if (m_outcomeFailed)
    {
        // The flag is not reset between passes: with repeat=3, a first pass that sets it and
        // returns 0 lets the other two run, and the command still fails.
        interpreter.ReportCommandFailure();
    }
}
