/*
 * Makes one Logout call on the server facade and adds no arguments to those of the repeatable
 * base. Each run opens its own facade, and a failure in opening it or in Logout becomes the result
 * of Execute.
 */
#include <ostream>

#include "GCheck.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GTressoryServerFacade.h"

// Logs the user out of the font server through the agent.
class GQuilloCommand_logout : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "logout";

    explicit GQuilloCommand_logout(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_logout(std::move(args)); }

    std::string GetDescription() override { return "Logs a user out of the server"; }

    TUInt32 Execute(std::ostream&) override
    {
        // Declared before the facade pointer, so it is destroyed after it.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GTressoryServerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloTressoryServerFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->Logout());
        return 0;
    }
};

void RegisterQuilloCommand_logout()
{
    GCLICommandRegistrar<GQuilloCommand_logout>();
}
