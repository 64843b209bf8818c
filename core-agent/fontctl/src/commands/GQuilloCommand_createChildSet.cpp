/*
 * Creates one static set below a parent set and prints the new set's id. Execute reads the two
 * required arguments, gets the data facade and makes a direct call that fills in the id, with no
 * task to wait for.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

// A set under an existing set; the agent gives it its parent's library and type.
class GQuilloCommand_createChildSet : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "createChildSet";
    static constexpr const char* kParentSetIdArg = "parentSetId";
    static constexpr const char* kNameArg = "name";

    explicit GQuilloCommand_createChildSet(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_createChildSet(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        // Extends the base class's validator instead of making a new one, so any clauses the base
        // puts there stay in force.
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kParentSetIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kNameArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Creates a child static set under an existing parent static set."; }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::string name = m_args.GetArgAsString(kNameArg);
        // Passed on as given; this command does not look the parent up before the call.
        const TUInt32 parentSetID = m_args.GetArgAsUInt32(kParentSetIdArg);
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // Filled in by CreateChildSet, so it may be printed only after that call has been checked.
        // A new set with id 42 gives the line "setId = 42".
        TUInt32 setID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->CreateChildSet(setID, parentSetID, name));
        out << "setId = " << setID << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_createChildSet()
{
    GCLICommandRegistrar<GQuilloCommand_createChildSet>();
}
