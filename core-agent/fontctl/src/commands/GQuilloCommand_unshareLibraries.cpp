#include <ostream>

#include "GQuilloLibrarySharingCommand.h"
#include "GTressoryServerFacade.h"

// Ends the sharing of libraries with the font server.
class GQuilloCommand_unshareLibraries : public GQuilloLibrarySharingCommand
{
public:
    static constexpr const char* kCommandWord = "unshareLibraries";

    explicit GQuilloCommand_unshareLibraries(GCLIArgumentMap args)
        : GQuilloLibrarySharingCommand(std::move(args), kCommandWord)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_unshareLibraries(std::move(args));
    }
    std::string GetDescription() override { return "Unshares the specified library IDs with the font server."; }

    TUInt32 Execute(std::ostream& out) override
    {
        static const STaskTexts kUnsharingTexts = {"Unsharing library ID ", "Finished unsharing library ID ",
                                                   "Failed unsharing library ID "};
        const std::vector<TUInt32> ids = GetLibraryIDs();
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GTressoryServerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloTressoryServerFacade(scope, spFacade));
        for (const TUInt32 id : ids)
        {
            bool failed = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RunTask(out, id, kUnsharingTexts,
                            [&](TUInt32 libraryID, const GTaskProxy::TProxyPtr& printer) {
                                return spFacade->UnshareWorkgroup(libraryID, printer);
                            },
                            failed));
        }
        return 0;
    }
};

void RegisterQuilloCommand_unshareLibraries()
{
    GCLICommandRegistrar<GQuilloCommand_unshareLibraries>();
}
