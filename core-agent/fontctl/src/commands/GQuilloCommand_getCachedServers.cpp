/*
 * Reads the cached servers through the data facade and writes them as XML, using the default
 * server columns. There are no arguments of its own, so the base validator is used unchanged, and
 * Execute fills a result set before it writes anything.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"

// The servers the font database keeps as cached.
class GQuilloCommand_getCachedServers : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "getCachedServers";
    explicit GQuilloCommand_getCachedServers(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_getCachedServers(std::move(args)); }
    std::string GetDescription() override { return "Lists all of the servers cached in the local database."; }

    TUInt32 Execute(std::ostream& out) override
    {
        // Declared before the scope and the facade, so the result set is destroyed after both of
        // them.
        GSqliteResultset rs;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // The read is checked before the XML is written, so a failed query prints no partial list.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->GetCachedServers(rs, GResultSpecVectorXMLParser::GetDefaultServerColumnSpecs()));
        // No line break after the rows.
        rs.WriteToXMLStream(out, "", true, 0);
        return 0;
    }
};

void RegisterQuilloCommand_getCachedServers()
{
    GCLICommandRegistrar<GQuilloCommand_getCachedServers>();
}
