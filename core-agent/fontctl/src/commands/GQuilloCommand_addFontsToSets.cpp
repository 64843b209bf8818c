/*
 * Adds a list of fonts to a list of static sets through one agent task. Execute reads both id
 * lists, has them checked, then gives RunQuilloDataTask a lambda that sends the request. Two codes
 * come back, one for running the request and one for the task itself, and either of them can fail
 * the command.
 */
#include <ostream>

#include "CoreErrorCodes.h"
#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"

// Adds fonts to static sets of one library, as an agent task.
class GQuilloCommand_addFontsToSets : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "addFontsToSets";
    static constexpr const char* kSetIdsArg = "setIds";
    static constexpr const char* kFontIdsArg = "fontIds";

    explicit GQuilloCommand_addFontsToSets(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_addFontsToSets(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kSetIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kFontIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Adds fonts to static sets"; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const std::vector<TUInt32> setIDs = m_args.GetArgAsTUInt32Vector(kSetIdsArg);
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIdsArg);
        // Sets and fonts are checked in one call before any task is made; on false the command
        // ends with nothing sent.
        if (!RequireQuilloIDs(interpreter, {{kOrchidraID_Set, setIDs}, {kOrchidraID_Font, fontIDs}}))
            return;
        // Counts only when err is 0. With err 0 and a taskResult of 5, the last branch below marks
        // the command failed and writes no line of its own.
        TUInt32 taskResult = 0;
        const TUInt32 err = RunQuilloDataTask(
            out, "Adding fonts to sets",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                // Fonts go first and sets second. Both are vectors of the same type, so swapped
                // arguments would still compile.
                return facade.AddFontsToSets(fontIDs, setIDs, printer);
            },
            taskResult);
        // A refusal before sending shows nowhere else.
        if (err == CoreErrorCodes::kNotSupported)
        {
            WriteQuilloFailureLine(err, "the sets given belong to more than one library; fonts are added to the "
                                        "sets of one library at a time");
            // The failure line is written without the interpreter, so the command has to be marked
            // failed by a call of its own.
            interpreter.ReportCommandFailure();
        }
        else if (err != 0)
            ReportQuilloFailure(interpreter, err);
        else if (taskResult != 0)
            interpreter.ReportCommandFailure();
    }
};

void RegisterQuilloCommand_addFontsToSets()
{
    GCLICommandRegistrar<GQuilloCommand_addFontsToSets>();
}
