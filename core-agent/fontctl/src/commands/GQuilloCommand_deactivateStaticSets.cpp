/*
 * Gives the shared activation command its static set form, which adds an option for recursion and
 * declares that its ids are set ids.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_deactivateStaticSets : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "deactivateStaticSets";
    // The recursive option has to be listed here for this command, because SendRequest passes
    // request.recursive on to the facade.
    explicit GQuilloCommand_deactivateStaticSets(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {kOption_recursive}, "facade.DeactivateStaticSets() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_deactivateStaticSets(std::move(args)); }

    std::string GetDescription() override
    {
        return std::string("Deactivates all fonts in the static sets. ") + kDeactivateText + "Typewarden.";
    }

protected:
    // Fills kind and returns true, marking the request's ids as set ids, not font ids.
    bool GetIDsKind(EOrchidraIDKind& kind) const override
    {
        kind = kOrchidraID_Set;
        return true;
    }
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        return facade.DeactivateStaticSets(request.ids, request.recursive, printer);
    }
};

void RegisterQuilloCommand_deactivateStaticSets()
{
    GCLICommandRegistrar<GQuilloCommand_deactivateStaticSets>();
}
