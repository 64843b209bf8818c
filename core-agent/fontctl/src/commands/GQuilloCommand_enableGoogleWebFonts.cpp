/*
 * Serves as both setter and getter for one agent setting, and the presence of the enable argument
 * decides which. Setting runs as a task that is waited for, while getting is a plain call whose
 * answer is printed. Both paths use the same data facade, opened first.
 */
#include <ostream>

#include <boost/make_shared.hpp>

#include "GCheck.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloRepeatableCommand.h"
#include "GQuilloTaskWaiter.h"

// Switches the Google web fonts on or off (waiting until the agent has done
// so), or tells whether they are on.
class GQuilloCommand_enableGoogleWebFonts : public GQuilloRepeatableCommand
{
public:
    static constexpr const char* kCommandWord = "enableGoogleWebFonts";
    static constexpr const char* kEnableArg = "enable";

    explicit GQuilloCommand_enableGoogleWebFonts(GCLIArgumentMap args) : GQuilloRepeatableCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args)
    {
        return new GQuilloCommand_enableGoogleWebFonts(std::move(args));
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = GQuilloRepeatableCommand::CreateValidator();
        // Optional on purpose: a missing argument is the request to read the state, so making it
        // required would remove the getter.
        validator->AddClause(kEnableArg, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Sets or gets whether Google Web Fonts are enabled. Run this command without any arguments to have it "
               "report the current enable state.";
    }

    TUInt32 Execute(std::ostream& out) override
    {
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> dataFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, dataFacade));
        // Tests for presence, not value: enable given as no still takes this path and switches the
        // fonts off.
        if (m_args.DoesArgExist(kEnableArg))
        {
            // Shared ownership lets the facade hold the waiter too, while this function keeps it
            // to read the result.
            const boost::shared_ptr<GQuilloTaskWaiter> waiter = boost::make_shared<GQuilloTaskWaiter>();
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo",
                    dataFacade->SetGoogleWebFontsEnabled(m_args.GetArgAsBool(kEnableArg), waiter));
            CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", waiter->WaitUntilFinished());
            // The result code is read only after the wait. A failed task marks the outcome, and 0
            // is still returned because the calls themselves worked.
            if (waiter->GetTaskResultCode() != 0)
                SetOutcomeFailed();
            return 0;
        }
        bool enabled = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", dataFacade->GetIsGoogleWebFontsEnabled(enabled));
        out << "Enabled=" << (enabled ? "Yes" : "No") << std::endl;
        return 0;
    }
};

void RegisterQuilloCommand_enableGoogleWebFonts()
{
    GCLICommandRegistrar<GQuilloCommand_enableGoogleWebFonts>();
}
