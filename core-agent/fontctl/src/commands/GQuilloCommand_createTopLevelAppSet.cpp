/*
 * Creates a top-level set tied to an application identifier and prints the new set's id. The
 * validator requires the workgroup, the name and the identifier, so Execute reads all three
 * without testing whether they exist. The set is made by a direct facade call, with no task to
 * wait for.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

// A top-level set bound to an application, whose fonts the agent activates for it.
class GQuilloCommand_createTopLevelAppSet : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "createTopLevelAppSet";
    static constexpr const char* kWorkgroupIdArg = "workgroupId";
    static constexpr const char* kNameArg = "name";
    static constexpr const char* kAppIdentifierArg = "appIdentifier";

    explicit GQuilloCommand_createTopLevelAppSet(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_createTopLevelAppSet(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        // Builds on the base class's validator, so any clauses the base puts there stay in force
        // beside these three.
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kWorkgroupIdArg, GCLICommandValidator::kPositiveNumber, GCLICommandValidator::kRequired);
        validator->AddClause(kNameArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        // Checked only as a string; whether such an application is installed is not tested in this
        // command.
        validator->AddClause(kAppIdentifierArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Creates a top level app set in an existing workgroup."; }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::string name = m_args.GetArgAsString(kNameArg);
        const TUInt32 workgroupID = m_args.GetArgAsUInt32(kWorkgroupIdArg);
        const std::string appIdentifier = m_args.GetArgAsString(kAppIdentifierArg);
        // Declared before spFacade and so destroyed after it, which lets the facade pointer go
        // first.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        TUInt32 setID = 0;
        // The name and the identifier stand side by side and are both strings, so swapping them
        // would compile and make a set with the two exchanged. setID is filled in by this call and
        // holds 0 until then.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->CreateTopLevelAppSet(setID, workgroupID, name, appIdentifier));
        out << "setId = " << setID << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_createTopLevelAppSet()
{
    GCLICommandRegistrar<GQuilloCommand_createTopLevelAppSet>();
}
