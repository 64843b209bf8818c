/*
 * Runs a command that sends its message to the agent and prints the reply, as often as the repeat
 * count asks. Execute connects the command's own link, calls the derived class's ExecSendMessage
 * in a loop, drops the link and then reports a failure if there was one. The code of a failed
 * connection is shared by the whole process, so one failure decides the later attempts too.
 */
#include "GQuilloAgentCommand.h"

#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GKVMessage.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloFailureWords.h"
#include "GQuilloRepeatableCommand.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Quillo";
// The code of the run's first failed connection; 0 until one fails.
TUInt32 gFailedConnectCode = 0;
} // namespace

GQuilloAgentCommand::GQuilloAgentCommand(GCLIArgumentMap args)
    : GCLICommand(std::move(args)), m_agentIF(std::make_unique<GAgentIF>())
{
}

// Defined here because the header only forward-declares GAgentIF, and unique_ptr needs the full
// type to delete it.
GQuilloAgentCommand::~GQuilloAgentCommand() = default;

GCLICommandValidator* GQuilloAgentCommand::CreateValidator()
{
    return new GCLICommandValidator;
}

TUInt32 GQuilloAgentCommand::ConnectToAgent(GAgentIF& agent)
{
    // Spares a run of many commands the wait for the same silent agent: with a ping limit of 15000
    // ms, five commands could otherwise wait 75 seconds in place of 15. A success is not
    // remembered, so the next link is still connected anew.
    if (gFailedConnectCode != 0)
        return gFailedConnectCode;
    const TUInt32 err = agent.Initialize(GQuilloEnvironment::kStrQuillo, GAgentConstants::GetAgentIPCReceiverNameStem(),
                                         kPingTimeoutMS);
    if (err != 0)
    {
        gFailedConnectCode = err;
        WriteQuilloAgentHint(err);
    }
    return err;
}

void GQuilloAgentCommand::Execute(GCLICommandInterpreter& interpreter, std::ostream& outStream)
{
    GQuilloEnvironment& environment = GQuilloEnvironment::Get();
    environment.PreProcessArgs(m_args);
    if (environment.IsVerbose())
        outStream << "[verbose] running \"" << m_identifier << "\" command..." << std::endl
                  << "[verbose] initializing agent IPC interface..." << std::endl;
    TUInt32 err = ConnectToAgent(*m_agentIF);
    if (err != 0)
    {
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                            "m_agentIF.Initialize(GQuilloEnvironment::kStrQuillo)");
    }
    else
    {
        if (environment.IsXMLLogOn())
            m_agentIF->SetIPCLogStream(&environment.GetXMLLogStream());
        // A count of 3 sends three messages; a count of 0 or less sends none and leaves err at 0,
        // which ends as a success.
        for (TSInt32 n = environment.GetRepeatCount(); n >= 1; --n)
        {
            GKVMessage reply;
            // Taken after the connection is made, so the profile message covers the exchange
            // alone.
            const double t0 = GSystem::OSTimeStamp();
            err = ExecSendMessage(outStream, reply);
            if (err != 0)
            {
                GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                                    "ExecSendMessage(outStream, msgReply)");
                // The first failure ends the repeats; replies printed by earlier rounds stay in
                // the output.
                break;
            }
            environment.LogProfileMessage(m_identifier + " invocation", t0);
            GQuilloFailureWords::NoteReply(reply);
            if (reply.begin() != reply.end())
                reply.WriteToXMLStream(outStream, "", true, 0);
        }
    }
    // The link's connection and receiver go with the command: a line of
    // many commands holds one link at a time, not one for each until it ends.
    m_agentIF.reset();
    if (err != 0)
    {
        GQuilloRepeatableCommand::WriteFailureReport(outStream, m_identifier, err);
        interpreter.ReportCommandFailure();
    }
}
