#include <ostream>

#include "GAgentIF.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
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
                WaitForAgentToEnd();
                return;
            }
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__,
                                "agent.ShutdownAgent(false, msgReply)");
        }
        GQuilloRepeatableCommand::WriteFailureReport(out, m_identifier, err);
        interpreter.ReportCommandFailure();
    }
private:
    // The agent ends after its reply, removing its pid file and then the name
    // server. Waiting for that (bounded: a crashed agent leaves the name
    // server behind) lets the next command or start find no agent, and this
    // process leave the name server to the agent instead of writing to a
    // file being removed.
    static void WaitForAgentToEnd()
    {
        GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
        std::string processName;
        GFileSystemSpec nameServer;
        if (GOrchidraConfig::GetRawProductMode(mode) != 0 ||
            GOrchidraConfig::GetProcessNameForProductMode(mode, processName) != 0 ||
            GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer) != 0)
            return;
        TUInt32 pid = 0;
        TUInt32 waitedAfterEnd = 0;
        for (TUInt32 waited = 0; waited < kEndWaitMS && waitedAfterEnd < kNameServerGraceMS; waited += kLookMS)
        {
            if (!GFileSystem::OSDoesFileExist(nameServer))
                return;
            if (GOrchidraConfig::OSGetRunningAgentProcessID(processName, pid) != 0)
                waitedAfterEnd += kLookMS;
            GSystem::OSSleep(kLookMS);
        }
    }

    static constexpr TUInt32 kLookMS = 20;
    // Long enough for an agent to finish its open tasks' stops.
    static constexpr TUInt32 kEndWaitMS = 20000;
    static constexpr TUInt32 kNameServerGraceMS = 1000;

public:
    std::string GetDescription() override
    {
        return "Sends a shutdown message to Typewarden requesting it to terminate execution";
    }
};

void RegisterQuilloCommand_shutdown()
{
    GCLICommandRegistrar<GQuilloCommand_shutdown>();
}
