/*
 * Deletes one library by starting a facade task and waiting for it to end. Execute checks the ID,
 * creates the printer that follows the task, and turns the result into a report; Delete does the
 * facade work in between. Two results count: the error code of the calls and the result code of
 * the task.
 */
#include <ostream>

#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloMetadataToFontAdderTaskProxy.h"

// Deletes a library with its sets, smart sets and fonts, as an agent task.
class GQuilloCommand_deleteWorkgroup : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "deleteWorkgroup";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";

    explicit GQuilloCommand_deleteWorkgroup(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_deleteWorkgroup(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Deletes a workgroup from the local database.\n"
               "This includes removing all sets, smartsets and fonts in the workgroup.\n";
    }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        // An unknown library stops the command here, before a printer exists or a task is started.
        if (!RequireQuilloIDs(interpreter, {{kOrchidraID_Library, {m_args.GetArgAsUInt32(kWorkgroupIdArg)}}}))
            return;
        // The raw pointer is kept for the calls on the concrete class, while printerPtr holds the
        // object. printerPtr lives in Execute, not in Delete, because the result code is read
        // after Delete has returned.
        auto* printer = new GQuilloMetadataToFontAdderTaskProxy(out, "deleting workgroup");
        const GOrchidraDataFacade::TProxyPtr printerPtr(printer);
        const TUInt32 err = Delete(printer, printerPtr);
        // A failed call is reported with its code. If the calls worked but the task itself ended
        // with a nonzero code, only the command failure is reported.
        if (err != 0)
            ReportQuilloFailure(interpreter, err);
        else if (printer->GetTaskResultCode() != 0)
            interpreter.ReportCommandFailure();
    }

private:
    // Returns 0 when the task was started and waited for, which does not yet mean that it
    // succeeded; the caller must still ask the printer.
    TUInt32 Delete(GQuilloMetadataToFontAdderTaskProxy* printer, const GOrchidraDataFacade::TProxyPtr& printerPtr)
    {
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->DeleteWorkgroup(m_args.GetArgAsUInt32(kWorkgroupIdArg), printerPtr));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", printer->WaitUntilFinished());
        return 0;
    }
};

void RegisterQuilloCommand_deleteWorkgroup()
{
    GCLICommandRegistrar<GQuilloCommand_deleteWorkgroup>();
}
