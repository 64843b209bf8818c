/*
 * Answers with the rows that tell which workgroups hold a given font. The validator makes fontID
 * required, and Execute, which can run more than once for one command, builds its facade, result
 * set and timing anew on each run. A failing step leaves Execute through CHK_ERR before a row is
 * written.
 */
#include <ostream>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloEnvironment.h"
#include "GQuilloRepeatableCommand.h"
#include "GSqliteResultset.h"
#include "GSystem.h"

// The libraries that hold one font.
class GQuilloCommand_getFontWorkgroupMembershipInfo : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "getFontWorkgroupMembershipInfo";
    static constexpr const char* kFontIDArg = "fontID";

    explicit GQuilloCommand_getFontWorkgroupMembershipInfo(GCLIArgumentMap args)
        : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_getFontWorkgroupMembershipInfo(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        validator->AddClause(kFontIDArg, GCLICommandValidator::kIdNumber, GCLICommandValidator::kRequired);
        // Execute logs its own profile message, so the flag set here and that call belong
        // together.
        SetCustomLogProfileHandling(true);
        return validator;
    }
    std::string GetDescription() override { return "Queries for font workgroup membership information."; }

    TUInt32 Execute(std::ostream& out) override
    {
        const TUInt32 fontID = m_args.GetArgAsUInt32(kFontIDArg);
        GSqliteResultset rs;
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        // The clock starts after the facade is obtained, so the logged time covers the query
        // alone; a failed query returns before the message.
        const double t0 = GSystem::OSTimeStamp();
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->GetFontWorkgroupMembershipInfo(rs, fontID, false));
        GQuilloEnvironment::Get().LogProfileMessage(m_identifier + " invocation", t0);
        WriteQuilloResultset(out, rs);
        out << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_getFontWorkgroupMembershipInfo()
{
    GCLICommandRegistrar<GQuilloCommand_getFontWorkgroupMembershipInfo>();
}
