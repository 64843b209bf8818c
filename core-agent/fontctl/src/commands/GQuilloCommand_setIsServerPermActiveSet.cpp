#include <ostream>

#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"

// Marks sets as server-permanently-active, or clears the mark.
class GQuilloCommand_SetIsServerPermActiveSet : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "setIsServerPermActiveSet";
    static constexpr const char* kSetIDsArg = "setIds";
    static constexpr const char* kIsServerPermActiveArg = "serverPermActive";

    explicit GQuilloCommand_SetIsServerPermActiveSet(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_SetIsServerPermActiveSet(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kSetIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kIsServerPermActiveArg, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Sets the type value on a top-level set."; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const std::vector<TUInt32> setIDs = m_args.GetArgAsTUInt32Vector(kSetIDsArg);
        const bool isServerPermActive = m_args.GetArgAsBool(kIsServerPermActiveArg);
        TUInt32 taskResult = 0;
        const TUInt32 err = RunQuilloDataTask(
            out, "Set is server permanent active set",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return facade.SetIsServerPermActiveSet(setIDs, isServerPermActive, printer);
            },
            taskResult);
        // A task that failed is no success, though it was handed over.
        WriteQuilloOutcomeLine(interpreter, out, err != 0 ? err : taskResult);
    }
};

void RegisterQuilloCommand_setIsServerPermActiveSet()
{
    GCLICommandRegistrar<GQuilloCommand_SetIsServerPermActiveSet>();
}
