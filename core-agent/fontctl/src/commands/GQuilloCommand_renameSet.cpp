#include <ostream>

#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GErrorCodeRegistry.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"

// Renames a static set through the agent; one line tells the outcome.
class GQuilloCommand_renameSet : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "renameSet";
    static constexpr const char* kSetIdArg = "setId";
    static constexpr const char* kNameArg = "name";

    explicit GQuilloCommand_renameSet(GCLIArgumentMap args) : GCLICommand(std::move(args)) { m_identifier = kCommandWord; }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_renameSet(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kSetIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kNameArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Renames a static set."; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        if (!RequireQuilloIDs(interpreter, {{kOrchidraID_Set, {m_args.GetArgAsUInt32(kSetIdArg)}}}))
            return;
        const TUInt32 err = Rename();
        WriteQuilloOutcomeLine(interpreter, out, err);
    }

private:
    TUInt32 Rename()
    {
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->RenameSet(m_args.GetArgAsUInt32(kSetIdArg), m_args.GetArgAsString(kNameArg)));
        return 0;
    }
};

void RegisterQuilloCommand_renameSet()
{
    GCLICommandRegistrar<GQuilloCommand_renameSet>();
}
