/*
 * Gives the shared activation command its font form: the base class receives the command word and
 * the failure text, and SendRequest turns the finished request into a DeactivateFonts call.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_deactivateFonts : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "deactivateFonts";
    // The empty braces mean no extra options, so SendRequest has only the ids and the printer to
    // pass on.
    explicit GQuilloCommand_deactivateFonts(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {}, "facade.DeactivateFonts() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_deactivateFonts(std::move(args)); }

    std::string GetDescription() override
    {
        return std::string("Sends a deactivateFonts message to Typewarden. ") + kDeactivateText + "Typewarden.";
    }

protected:
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        return facade.DeactivateFonts(request.ids, printer);
    }
};

void RegisterQuilloCommand_deactivateFonts()
{
    GCLICommandRegistrar<GQuilloCommand_deactivateFonts>();
}
