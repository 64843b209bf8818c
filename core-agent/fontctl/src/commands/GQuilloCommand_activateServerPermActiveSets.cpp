/*
 * Asks the font-manager facade to activate the logged-in user's server-permanent sets and waits
 * for the resulting task. The order is connect to the agent, open the facades, send the request,
 * then wait; a failure in one step reports it to the interpreter and skips the rest. The task's
 * reports go through a printer object, which also keeps the final result code that decides whether
 * the command counts as failed.
 */
#include <ostream>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GFontManagerFacade.h"
#include "GOrchidraFacade.h"
#include "GQuilloAgentCommand.h"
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
        // Only the agent activates, and only a running agent has logged a
        // user in: without one the answer is how to start it, not that no
        // user was found.
        GAgentIF agent;
        // The connection serves as a test that the agent can be reached; the request itself goes
        // through the facade below.
        TUInt32 err = GQuilloAgentCommand::ConnectToAgent(agent);
        if (err != 0)
        {
            ReportQuilloFailure(interpreter, err);
            return;
        }
        auto* printer = new GQuilloFontActivationTaskProxy(out);
        // The smart pointer owns the printer. The raw pointer is kept beside it for the calls on
        // the concrete type further down and is valid only as long as the owner is.
        const GFontManagerFacade::TTaskProxyPtr printerPtr(printer);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        boost::shared_ptr<GFontManagerFacade> spFacade;
        err = OpenFacade(scope, spOrchidraFacade, spFacade);
        if (err != 0)
        {
            ReportQuilloFailure(interpreter, err);
            return;
        }
        err = spFacade->ActivateServerPermActiveSets(printerPtr);
        if (err != 0)
        {
            // Logs the code first, then picks the wording: two codes have a sentence of their own,
            // and the others get the general error line.
            GCheckReportFailure(GLogger::kLoggingLevel_Error, "Quillo", err, __FILE__, __LINE__, "err");
            if (err == CoreErrorCodes::kNotFound)
                WriteQuilloFailureLine(err, "no user is logged in, so no set is active on the server for one");
            else if (err == GFontManagerFacade::kStartupSetsDisabled)
                WriteQuilloFailureLine(err, "the logged-in user has turned the server's start-up sets off");
            else
                WriteQuilloErrorLine(out, err);
            interpreter.ReportCommandFailure();
            return;
        }
        // Reached only when the request returned 0. The result code is read after the wait because
        // it is not final before the task has ended.
        printer->WaitUntilFinished();
        if (printer->GetTaskResultCode() != 0)
            interpreter.ReportCommandFailure();
    }

private:
    // Split off so that CHK_ERR can return a code, which it could not do from the void Execute.
    static TUInt32 OpenFacade(GScopedOrchidraFacade& scope, boost::shared_ptr<GOrchidraFacade>& spOrchidraFacade,
                              boost::shared_ptr<GFontManagerFacade>& spFacade);
};

TUInt32 GQuilloCommand_activateServerPermActiveSets::OpenFacade(GScopedOrchidraFacade& scope,
                                                                boost::shared_ptr<GOrchidraFacade>& spOrchidraFacade,
                                                                boost::shared_ptr<GFontManagerFacade>& spFacade)
{
    // The font-manager facade is obtained from the Orchidra facade, so that one has to be created
    // first.
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", scope.CreateInstance(spOrchidraFacade));
    CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetFontManagerFacade(spFacade));
    return 0;
}

void RegisterQuilloCommand_activateServerPermActiveSets()
{
    GCLICommandRegistrar<GQuilloCommand_activateServerPermActiveSets>();
}
