#include <ostream>

#include "GAgentIF.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GKVMessage.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

// Runs the whole exchange itself: no per-run options, and it waits for the
// agent's shutdown signal after the reply.
class GQuilloCommand_shutdown : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "shutdown";
    explicit GQuilloCommand_shutdown(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_shutdown(std::move(args)); }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        GAgentIF agent;
        TUInt32 err = GQuilloAgentCommand::ConnectToAgent(agent);
        if (err != 0)
        {
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__,
                                "agent.Initialize(\"quillo\")");
        }
        else
        {
            GKVMessage reply;
            err = agent.ShutdownAgent(false, reply, GAgentIF::kDefaultReplyTimeoutMS);
            if (err == 0)
            {
                reply.WriteToXMLStream(out, "", true, 0);
                return;
            }
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__,
                                "agent.ShutdownAgent(false, msgReply)");
        }
        GQuilloRepeatableCommand::WriteFailureReport(out, m_identifier, err);
        interpreter.ReportCommandFailure();
    }
    std::string GetDescription() override
    {
        return "Sends a shutdown message to Typewarden requesting it to terminate execution";
    }
};

void RegisterQuilloCommand_shutdown()
{
    GCLICommandRegistrar<GQuilloCommand_shutdown>();
}
