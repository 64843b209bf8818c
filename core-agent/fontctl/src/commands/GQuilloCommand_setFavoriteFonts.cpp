#include <ostream>

#include <boost/make_shared.hpp>

#include "GCheck.h"
#include "GCLICommandInterpreter.h"
#include "GOrchidraDataFacade.h"
#include "GQuilloCommands.h"
#include "GQuilloTaskWaiter.h"

// Marks fonts as favourites or clears the mark; waits for the agent's task,
// so the line tells whether the change was made.
class GQuilloCommand_setFavoriteFonts : public GCLICommand
{
public:
    static constexpr const char* kCommandWord = "setFavoriteFonts";
    static constexpr const char* kFontIDsArg = "fontIDs";
    static constexpr const char* kIsFavoriteArg = "isFavorite";

    explicit GQuilloCommand_setFavoriteFonts(GCLIArgumentMap args) : GCLICommand(std::move(args))
    {
        m_identifier = kCommandWord;
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_setFavoriteFonts(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kFontIDsArg, GCLICommandValidator::kIdList, GCLICommandValidator::kRequired);
        validator->AddClause(kIsFavoriteArg, GCLICommandValidator::kYesOrNo, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override { return "Sets the \"Favorites\" flag on one or more fonts."; }

    void Execute(GCLICommandInterpreter& interpreter, std::ostream& out) override
    {
        // An unknown font has its own line instead of the database's refusal.
        if (RequireQuilloIDs(interpreter, {{kOrchidraID_Font, m_args.GetArgAsTUInt32Vector(kFontIDsArg)}}))
            WriteQuilloOutcomeLine(interpreter, out, SetFavorites());
    }

private:
    TUInt32 SetFavorites()
    {
        const std::vector<TUInt32> fontIDs = m_args.GetArgAsTUInt32Vector(kFontIDsArg);
        const bool isFavorite = m_args.GetArgAsBool(kIsFavoriteArg);
        const boost::shared_ptr<GQuilloTaskWaiter> waiter = boost::make_shared<GQuilloTaskWaiter>();
        GScopedOrchidraFacade scope;
        boost::shared_ptr<GOrchidraDataFacade> spFacade;
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", GetQuilloDataFacade(scope, spFacade));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", spFacade->SetFavoriteFonts(fontIDs, isFavorite, waiter));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", waiter->WaitUntilFinished());
        CHK_ERR(GLogger::kLoggingLevel_Error, "Quillo", waiter->GetTaskResultCode());
        return 0;
    }
};

void RegisterQuilloCommand_setFavoriteFonts()
{
    GCLICommandRegistrar<GQuilloCommand_setFavoriteFonts>();
}
