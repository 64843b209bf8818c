/*
 * Prints three schema versions, for the local database, the SDK and the agent's database, and
 * still prints all three lines when a read fails. Execute starts each version at 0, has
 * ReadLocalVersions open the facade and fill the first two, and asks the agent through the same
 * facade only if that succeeded. Zero stands for unavailable throughout.
 */
#include <ostream>

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GQuilloCommands.h"
#include "GScopedFacade.h"

namespace
{
const char* const kLogId = "Quillo";

// One line per version: the number, or the unavailable text for 0.
void PrintVersion(std::ostream& out, const char* what, TUInt32 version)
{
    if (version != 0)
        out << what << " schema version = " << version << std::endl;
    else
        out << what << " schema version is unavailable" << std::endl;
}
} // namespace

class GQuilloCommand_getSchemaVersion : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "getSchemaVersion";
    explicit GQuilloCommand_getSchemaVersion(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getSchemaVersion(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }

    void Execute(GCLICommandInterpreter&, std::ostream& out) override
    {
        TUInt32 databaseVersion = 0;
        TUInt32 sdkVersion = 0;
        TUInt32 agentVersion = 0;
        // A failure before the SDK's own version leaves all three unavailable.
        if (ReadLocalVersions(databaseVersion, sdkVersion) == 0)
        {
            const TUInt32 err = m_facade->GetAgentDatabaseSchemaVersion(agentVersion);
            if (err != 0)
            {
                // Whatever the failed call wrote, a value other than 0 would be printed as a
                // version. With local versions 12 and 12 the output then has two numbers and an
                // unavailable line for the agent.
                agentVersion = 0;
                // CHK_ERR would leave the method before the lines below are printed.
                GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                                    "spOrchidraFacade->GetAgentDatabaseSchemaVersion(nAgentDatabaseVersion)");
            }
        }
        PrintVersion(out, "Database", databaseVersion);
        PrintVersion(out, "SDK database", sdkVersion);
        PrintVersion(out, "Agent database", agentVersion);
    }
    std::string GetDescription() override
    {
        return "Displays the current schema version for the local database, the SDK database, the agent database "
               "and the server font domain.";
    }

private:
    TUInt32 ReadLocalVersions(TUInt32& databaseVersion, TUInt32& sdkVersion)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_scope.CreateInstance(m_facade));
        bool isClient = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
        TUInt32 version = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_facade->GetDatabaseSchemaVersion(version));
        // Assigned only after the read succeeded, so an earlier return leaves the caller's 0.
        databaseVersion = version;
        GOrchidraFacade::GetSDKDatabaseSchemaVersion(sdkVersion);
        return 0;
    }

    // Members, since Execute goes on using the facade after ReadLocalVersions has returned;
    // declared in this order, the facade pointer is destroyed before the scope.
    GScopedOrchidraFacade m_scope;
    boost::shared_ptr<GOrchidraFacade> m_facade;
};

void RegisterQuilloCommand_getSchemaVersion()
{
    GCLICommandRegistrar<GQuilloCommand_getSchemaVersion>();
}
