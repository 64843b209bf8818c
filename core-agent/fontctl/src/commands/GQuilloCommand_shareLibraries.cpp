#include <ostream>

#include "CoreErrorCodes.h"

#include "GOrchidraDataFacade.h"
#include "GQuilloLibrarySharingCommand.h"
#include "GTressoryServerFacade.h"

// Shares libraries with the font server, each after its left-in-place fonts
// have moved into the vault; a library whose move fails is skipped.
class GQuilloCommand_shareLibraries : public GQuilloLibrarySharingCommand
{
public:
    static constexpr const char* kCommandWord = "shareLibraries";

    explicit GQuilloCommand_shareLibraries(GCLIArgumentMap args)
        : GQuilloLibrarySharingCommand(std::move(args), kCommandWord)
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_shareLibraries(std::move(args));
    }
    std::string GetDescription() override { return "Shares the specified library IDs with the font server."; }

    TUInt32 Execute(std::ostream& out) override
    {
        static const STaskTexts kConversionTexts = {"Converting in-place fonts for library ID ",
                                                    "Finished in-place font conversion for library ID ",
                                                    "Failed place font conversion for library ID "};
        static const STaskTexts kSharingTexts = {"Sharing library ID ", "Finished sharing library ID ",
                                                 "Failed sharing library ID "};
        const std::vector<TUInt32> ids = GetLibraryIDs();
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
        boost::shared_ptr<GTressoryServerFacade> spServerFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetTressoryServerFacade(spServerFacade));
        CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", spServerFacade.get(), CoreErrorCodes::kNullPointer);
        boost::shared_ptr<GOrchidraDataFacade> spDataFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetDataFacade(spDataFacade));
        CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", spDataFacade.get(), CoreErrorCodes::kNullPointer);
        for (const TUInt32 id : ids)
        {
            bool failed = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RunTask(out, id, kConversionTexts,
                            [&](TUInt32 libraryID, const GTaskProxy::TProxyPtr& printer) {
                                return spDataFacade->MoveLeftInPlaceFontsIntoTheVault(libraryID, printer);
                            },
                            failed));
            if (failed)
            {
                out << "Skipping sharing of library ID " << id << " due to in-place font conversion failure.  "
                    << "Will continue with other libraries requested." << std::flush;
                continue;
            }
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    RunTask(out, id, kSharingTexts,
                            [&](TUInt32 libraryID, const GTaskProxy::TProxyPtr& printer) {
                                return spServerFacade->ShareWorkgroup(libraryID, printer);
                            },
                            failed));
        }
        return 0;
    }
};

void RegisterQuilloCommand_shareLibraries()
{
    GCLICommandRegistrar<GQuilloCommand_shareLibraries>();
}
