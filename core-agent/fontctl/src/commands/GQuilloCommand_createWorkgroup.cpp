/*
 * Asks the agent's data facade for a new library of the local personal type under the given name
 * and prints the ID that comes back. The validator demands the name, and Execute then makes one
 * straight pass: open the facade, create, print. The function at the end hands the class to the
 * command registrar.
 */
#include <ostream>

#include "GCheck.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"

// A new local personal library, made by the agent.
class GQuilloCommand_createWorkgroup : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "createWorkgroup";
    static constexpr const char* kWorkgroupNameArg = "name";

    explicit GQuilloCommand_createWorkgroup(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_createWorkgroup(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        // Starts from the base validator, so the clauses of a repeatable command stay in force
        // beside the name.
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kWorkgroupNameArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Creates a local personal workgroup.\n"; }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::string name = m_args.GetArgAsString(kWorkgroupNameArg);
        // Declared before the facade pointer, so the pointer is released first and the scope goes
        // last.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // Set by CreateWorkgroup; it is printed only after that call has been checked.
        TUInt32 workgroupID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                spFacade->CreateWorkgroup(name, kWorkgroupType_LocalPersonal, workgroupID));
        out << "WorkgroupId = " << workgroupID << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_createWorkgroup()
{
    GCLICommandRegistrar<GQuilloCommand_createWorkgroup>();
}
