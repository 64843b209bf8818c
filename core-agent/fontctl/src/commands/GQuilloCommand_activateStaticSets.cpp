/*
 * Activates the fonts of whole static sets through the facade's ActivateStaticSets, with argument
 * handling and waiting left to GQuilloActivationCommand.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_activateStaticSets : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "activateStaticSets";
    // Unlike activateFonts this declares the recursive option as well, placed before override; the
    // list order is the order in which the validator declares the clauses.
    explicit GQuilloCommand_activateStaticSets(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {kOption_mode, kOption_systemOverride, kOption_recursive, kOption_override}, "facade.ActivateFonts() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_activateStaticSets(std::move(args)); }

    std::string GetDescription() override
    {
        return "Activates all fonts in these static sets.\n"
               "ids (required): Comma-separated list of static set ids. An id that names no static set fails the command.\n" +
               std::string(kModeLine) + "\tValid values are [mode=temporary | permanent | plugin | global | system | server].\n" +
               kOverrideLines;
    }

protected:
    // Returning true makes the base check that each id names a set before anything is sent, so one
    // unknown id stops the request for the others too.
    bool GetIDsKind(EOrchidraIDKind& kind) const override
    {
        kind = kOrchidraID_Set;
        return true;
    }
    // The facade takes recursive straight after the ids and before the printer, a different order
    // from ActivateFonts.
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        bool someFontsNotAllowed = true;
        return facade.ActivateStaticSets(request.ids, request.recursive, printer, request.mode, request.systemOverride,
                                         request.overrideConflicts, someFontsNotAllowed);
    }
};

void RegisterQuilloCommand_activateStaticSets()
{
    GCLICommandRegistrar<GQuilloCommand_activateStaticSets>();
}
