#include <ostream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontManagerFacade.h"
#include "GQuilloAgentCommand.h"
#include "GQuilloCommands.h"

// Starts the agent's asset recycling: downloads or purges asset files as the
// user's caching mode asks.
class GQuilloCommand_recycleAssets : public GQuilloAgentCommand
{
public:
    static constexpr const char* kCommandWord = "recycleAssets";

    explicit GQuilloCommand_recycleAssets(GCLIArgumentMap args) : GQuilloAgentCommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_recycleAssets(std::move(args)); }

    std::string GetDescription() override
    {
        return std::string("immediately") +
               "(optional) default is YES, NO will delay for a short but undefined period of time" +
               "Starts the asset recycle process in the asset manager. Asset " +
               "recycling will download or purge (delete or obfuscate) asset files " +
               "as needed based on the current caching mode setting for the user. " +
               "This command will not return until the recycling activity is complete.\n";
    }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause("immediately", GCLICommandValidator::kYesOrNo, GCLICommandValidator::kOptional);
        return validator;
    }

    TUInt32 ExecSendMessage(std::ostream&, GKVMessage&) override
    {
        GScopedOrchidraFacade facade;
        boost::shared_ptr<GOrchidraFacade> spOrchidraFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", facade.CreateInstance(spOrchidraFacade));
        CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade.get(), CoreErrorCodes::kNullPointer);
        boost::shared_ptr<GFontManagerFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spOrchidraFacade->GetFontManagerFacade(spFacade));
        CHK_NULL(GLogger::kLoggingLevel_Error, "Quillo", spFacade.get(), CoreErrorCodes::kNullPointer);
        const bool immediately = m_args.DoesArgExist("immediately") ? m_args.GetArgAsBool("immediately") : true;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->RecycleAssets(immediately));
        return 0;
    }
};

void RegisterQuilloCommand_recycleAssets()
{
    GCLICommandRegistrar<GQuilloCommand_recycleAssets>();
}
