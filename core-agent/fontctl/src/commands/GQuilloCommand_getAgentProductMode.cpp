/*
 * Asks which product mode the running agent is in and prints it as text. It derives directly from
 * GCLICommand, so Execute returns nothing and has to report a failure itself before it leaves.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GQuilloCommands.h"

class GQuilloCommand_getAgentProductMode : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "getAgentProductMode";
    explicit GQuilloCommand_getAgentProductMode(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getAgentProductMode(std::move(args));
    }
    // An empty validator, as the command takes no arguments.
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        // Only a starting value: it is never printed when the query fails, so a failure cannot be
        // mistaken for standalone mode.
        GOrchidraConfig::EProductMode productMode = GOrchidraConfig::eStandalone;
        const TUInt32 err = GOrchidraConfig::GetRunningAgentProductMode(productMode);
        if (err != 0)
        {
            // With no return value to carry the code, the failure is recorded here and then
            // written for the user by the outcome line.
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__,
                                "GOrchidraConfig::GetRunningAgentProductMode(productMode)");
            WriteQuilloOutcomeLine(interpreter, out, err);
            return;
        }
        out << "Product mode = " << GOrchidraConfig::ProductModeToString(productMode) << std::endl;
    }
    std::string GetDescription() override { return "Determine the product mode of the running agent."; }
};

void RegisterQuilloCommand_getAgentProductMode()
{
    GCLICommandRegistrar<GQuilloCommand_getAgentProductMode>();
}
