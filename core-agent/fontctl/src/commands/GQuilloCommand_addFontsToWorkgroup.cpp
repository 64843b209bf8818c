/*
 * Adds a list of fonts to one workgroup through an agent task. Execute reads the workgroup id and
 * the font ids, has both checked, and passes RunQuilloDataTask a lambda that sends the request. An
 * error in running the request is reported with its code, while a failed task only marks the
 * command failed.
 */
#include <ostream>

#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"

// Adds fonts of the database to a library, as an agent task.
class GQuilloCommand_addFontsToWorkgroup : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "addFontsToWorkgroup";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";
    static constexpr const char* kFontIdsArg = "fontIds";

    explicit GQuilloCommand_addFontsToWorkgroup(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_addFontsToWorkgroup(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        // One workgroup per command, unlike the fonts, which come as a list.
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kFontIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Adds fonts to a workgroup"; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const TUInt32 workgroupID = m_args.GetArgAsUInt32(kWorkgroupIdArg);
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIdsArg);
        // The check takes lists, so the single workgroup id is wrapped in one: workgroupId=4 is
        // checked as the library list {4}. On false nothing is sent.
        if (!RequireQuilloIDs(interpreter, {{kOrchidraID_Library, {workgroupID}}, {kOrchidraID_Font, fontIDs}}))
            return;
        TUInt32 taskResult = 0;
        const TUInt32 err = RunQuilloDataTask(
            out, "Adding fonts to a workgroup",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return facade.AddFontsToWorkgroup(fontIDs, workgroupID, printer);
            },
            taskResult);
        // The request's own error comes first, since taskResult tells something only once the task
        // has run.
        if (err != 0)
            ReportQuilloFailure(interpreter, err);
        else if (taskResult != 0)
            interpreter.ReportCommandFailure();
    }
};

void RegisterQuilloCommand_addFontsToWorkgroup()
{
    GCLICommandRegistrar<GQuilloCommand_addFontsToWorkgroup>();
}
