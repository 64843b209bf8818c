/*
 * Clears the cached servers with a direct facade call and prints a line of confirmation. No task
 * proxy is involved, so there is nothing to wait for once the call returns.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

// Clears the cached mark of every server, in one transaction.
class GQuilloCommand_clearCachedServers : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "clearCachedServers";
    explicit GQuilloCommand_clearCachedServers(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_clearCachedServers(std::move(args));
    }
    std::string GetDescription() override
    {
        return "Clears the list of cached servers that are returned by getCachedServers";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        // Declared before spFacade, so it is destroyed after it: the data facade's pointer is let
        // go while the scope still stands. Keep this order.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->ClearCachedServers());
        // Written after both checked calls, so it confirms the clearing and not just the request.
        out << "Success" << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_clearCachedServers()
{
    GCLICommandRegistrar<GQuilloCommand_clearCachedServers>();
}
