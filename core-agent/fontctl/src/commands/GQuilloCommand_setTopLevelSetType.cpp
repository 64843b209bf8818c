#include <ostream>

#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloDataTask.h"
#include "GQuilloSetTypeWords.h"

// Makes top-level sets Private or Shared (with their descendants), as an agent task.
class GQuilloCommand_setTopLevelSetType : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "setTopLevelSetType";
    static constexpr const char* kSetIDsArg = "setIds";
    static constexpr const char* kTypeArg = "type";

    explicit GQuilloCommand_setTopLevelSetType(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_setTopLevelSetType(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kSetIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddWordClause(kTypeArg, QuilloSetTypeWords(), GCLICommandValidator::kRequired,
                                 GCLICommandValidator::kWordsInAnyCase);
        return validator;
    }
    std::string GetDescription() override { return "Sets the type value on a top-level set."; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        const std::vector<TUInt32> setIDs = m_args.GetArgAsTUInt32Vector(kSetIDsArg);
        ESetType type = kSetType_Private;
        if (!ReadQuilloSetType(m_args.GetArgAsString(kTypeArg), type, out))
        {
            interpreter.ReportCommandFailure();
            return;
        }
        TUInt32 taskResult = 0;
        const TUInt32 err = RunQuilloDataTask(
            out, "setting top level set types",
            [&](GOrchidraDataFacade& facade, const GTaskProxy::TProxyPtr& printer) {
                return facade.SetTopLevelSetType(setIDs, type, printer);
            },
            taskResult);
        // A task that failed is no success, though it was handed over.
        WriteQuilloOutcomeLine(interpreter, out, err != 0 ? err : taskResult);
    }
};

void RegisterQuilloCommand_setTopLevelSetType()
{
    GCLICommandRegistrar<GQuilloCommand_setTopLevelSetType>();
}
