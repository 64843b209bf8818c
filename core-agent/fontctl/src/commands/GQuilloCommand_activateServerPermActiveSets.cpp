#include <ostream>

#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GErrorCodeRegistry.h"
#include "GFontManagerFacade.h"
#include "GOrchidraFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloFontActivationTaskProxy.h"

// Activates the fonts of the sets marked server-permanently-active for the
// logged-in user.
class GQuilloCommand_activateServerPermActiveSets : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "activateServerPermActiveSets";
    explicit GQuilloCommand_activateServerPermActiveSets(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_activateServerPermActiveSets(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override { return new GCLICommandValidator; }
    std::string GetDescription() override
    {
        return "Activates all fonts in any set marked server perm active for the currently logged-in user\n";
    }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        auto* printer = new GQuilloFontActivationTaskProxy(out);
        const GFontManagerFacade::TTaskProxyPtr printerPtr(printer);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        boost::shared_ptr<GFontManagerFacade> spFacade;
        TUInt32 err = OpenFacade(scope, spOrchidraFacade, spFacade);
        if (err != 0)
        {
            ReportQuilloFailure(interpreter, err);
            return;
        }
        err = spFacade->ActivateServerPermActiveSets(printerPtr);
        if (err != 0)
        {
            out << "Error: " << GetNameForErrorCode(err) << " " << err << std::endl;
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__, "err");
            interpreter.ReportCommandFailure();
            return;
        }
        printer->WaitUntilFinished();
        if (printer->GetTaskResultCode() != 0)
            interpreter.ReportCommandFailure();
    }

private:
    static TUInt32 OpenFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraFacade>& spOrchidraFacade,
                              boost::shared_ptr<GFontManagerFacade>& spFacade);
};

TUInt32 GQuilloCommand_activateServerPermActiveSets::OpenFacade(GScopedOrchidraFacade& scope,
                                                                boost::shared_ptr<GOrchidraFacade>& spOrchidraFacade,
                                                                boost::shared_ptr<GFontManagerFacade>& spFacade)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetFontManagerFacade(spFacade));
    return 0;
}

void RegisterQuilloCommand_activateServerPermActiveSets()
{
    GCLICommandRegistrar<GQuilloCommand_activateServerPermActiveSets>();
}
