#include <ostream>

#include "GAgentIF.h"
#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"
#include "GSystem.h"

// Every library of the font database, read in this process once the agent
// answers.
class GQuilloCommand_getWorkgroups : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "getWorkgroups";
    explicit GQuilloCommand_getWorkgroups(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_getWorkgroups(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        SetCustomLogProfileHandling(true);
        return validator;
    }
    std::string GetDescription() override { return "Prints a list of all workgroups"; }

    TUInt32 Execute(std::ostream& out) override
    {
        const double t0 = GSystem::OSTimeStamp();
        // The libraries are the agent's: without it, a new home's list would
        // be an empty library this read made, given as if it were the user's.
        GAgentIF agent;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GQuilloAgentCommand::ConnectToAgent(agent));
        GSqliteResultset rs;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        const TUInt32 err =
            spFacade->GetAllWorkgroups(rs, GResultSpecVectorXMLParser::GetDefaultWorkgroupColumnSpecs(), false);
        GQuilloEnvironment::Get().LogProfileMessage(m_identifier + " invocation", t0);
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", err);
        WriteQuilloResultset(out, rs);
        return 0;
    }
};

void RegisterQuilloCommand_getWorkgroups()
{
    GCLICommandRegistrar<GQuilloCommand_getWorkgroups>();
}
