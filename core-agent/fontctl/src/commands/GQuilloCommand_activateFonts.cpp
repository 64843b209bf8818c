/*
 * Activates single font faces by id through the facade's ActivateFonts, while
 * GQuilloActivationCommand supplies the arguments, the connection and the waiting.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_activateFonts : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "activateFonts";
    // The recursive option is not declared, since face ids have nothing nested to descend into.
    explicit GQuilloCommand_activateFonts(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {kOption_mode, kOption_systemOverride, kOption_override}, "facade.ActivateFonts() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_activateFonts(std::move(args)); }

    std::string GetDescription() override
    {
        // kModeLine is wrapped in std::string because two character pointers can't be joined with
        // +; the pieces after it then append to that string.
        return "Sends an activateFonts message to Typewarden.\n"
               "ids (required): Comma-separated list of font face ids as found in the id column of the FontFace "
               "table of the database. Sent to Typewarden without verification.\n" +
               std::string(kModeLine) + "\tValid values are [mode=temporary | permanent | plugin | global | server | system].\n" +
               kOverrideLines;
    }

protected:
    // GetIDsKind is not overridden, so the ids arrive here without having been checked against the
    // database.
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        return facade.ActivateFonts(request.ids, printer, request.mode, request.systemOverride, request.overrideConflicts);
    }
};

void RegisterQuilloCommand_activateFonts()
{
    GCLICommandRegistrar<GQuilloCommand_activateFonts>();
}
