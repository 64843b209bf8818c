/*
 * Prints the workgroups with the given ids. Execute owns the ids, the column list and the result
 * set and passes them to Read, which opens the facade, settles the columns and runs the query.
 * With the work split this way, CHK_ERR can leave Read early while Execute still writes an error
 * line and returns the code.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GResultSpecVectorXMLParser.h"
#include "GSqliteResultset.h"

// Given libraries, in the default library columns or those of a result spec.
class GQuilloCommand_getWorkgroupDataByIDs : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "getWorkgroupDataByIDs";
    static constexpr const char* kWorkgroupIdsArg = "workgroupIds";
    static constexpr const char* kResultSpecFileArg = "result-spec-file";

    explicit GQuilloCommand_getWorkgroupDataByIDs(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getWorkgroupDataByIDs(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kWorkgroupIdsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kResultSpecFileArg, GCLICommandValidator::kString, GCLICommandValidator::kOptional);
        return validator;
    }
    std::string GetDescription() override { return "Returns the workgroups by ids"; }

    TUInt32 Execute(std::ostream& out) override
    {
        const std::vector<TUInt32> ids = m_args.GetArgAsTUInt32Vector(kWorkgroupIdsArg);
        // Not const, because Read hands the list to ReadQuilloResultSpecArg, which can put the
        // spec's columns in place of these.
        GResultSpecVectorXMLParser::TColumnSpecs columns = GResultSpecVectorXMLParser::GetDefaultWorkgroupColumnSpecs();
        GSqliteResultset rs;
        const TUInt32 err = Read(rs, ids, columns);
        if (err != 0)
        {
            WriteQuilloErrorLine(out, err);
            return err;
        }
        // No line break after the rows.
        WriteQuilloRows(out, rs);
        return 0;
    }

private:
    TUInt32 Read(GSqliteResultset& rs, const std::vector<TUInt32>& ids,
                 GResultSpecVectorXMLParser::TColumnSpecs& columns)
    {
        // Local to Read, so the scope and the facade pointer are gone by the time Execute writes
        // the rows; the result set has to hold up without them.
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // Has to run before the query, which takes its columns from this list.
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", ReadQuilloResultSpecArg(m_args, columns));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->GetWorkgroupDataByIDs(rs, ids, columns));
        return 0;
    }
};

void RegisterQuilloCommand_getWorkgroupDataByIDs()
{
    GCLICommandRegistrar<GQuilloCommand_getWorkgroupDataByIDs>();
}
