#include <ostream>

#include <boost/make_shared.hpp>

#include "GCheck.h"
#include "GGenericQuilloTaskProxy.h"
#include "GOrchidraFacade.h"
#include "GOrchidraServerFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

namespace
{
// The replication's printer: the generic one with its texts.
class GReplicateWebFontDataTaskProxy : public GGenericQuilloTaskProxy
{
public:
    explicit GReplicateWebFontDataTaskProxy(std::ostream& out)
        : GGenericQuilloTaskProxy("Replication started", "Replication complete", "", out)
    {
    }
};
} // namespace

// Runs the web-font catalogue replication now and prints its progress.
class GQuilloCommand_replicateWebFontData : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "replicateWebFontData";
    explicit GQuilloCommand_replicateWebFontData(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_replicateWebFontData(std::move(args));
    }
    std::string GetDescription() override
    {
        return "Replicates web font data from the Corvanta web fonts service into the local database.";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        const boost::shared_ptr<GReplicateWebFontDataTaskProxy> printer =
            boost::make_shared<GReplicateWebFontDataTaskProxy>(out);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraFacade> facade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(facade));
        boost::shared_ptr<GOrchidraServerFacade> serverFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", facade->GetServerFacade(serverFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", serverFacade->ReplicateWebFontData(printer));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
        if (printer->GetTaskResultCode() != 0)
            SetOutcomeFailed();
        return 0;
    }
};

void RegisterQuilloCommand_replicateWebFontData()
{
    GCLICommandRegistrar<GQuilloCommand_replicateWebFontData>();
}
