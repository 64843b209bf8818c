/*
 * Gives the shared activation command the parts that belong to workgroups: its command word, the
 * options it accepts, the error text, the kind of id it takes and the facade call that carries the
 * request. The base class is given these through its constructor and the two protected overrides,
 * and SendRequest hands back the facade's result code unchanged.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_activateWorkgroups : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "activateWorkgroups";
    explicit GQuilloCommand_activateWorkgroups(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {kOption_mode, kOption_systemOverride, kOption_override}, "facade.ActivateFonts() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_activateWorkgroups(std::move(args)); }

    std::string GetDescription() override
    {
        return "Activates all fonts in these workgroups.\n"
               "ids (required): Comma-separated list of workgroup ids. An id that names no workgroup fails the command.\n" +
               std::string(kModeLine) +
               "\tValid values are [mode=temporary-or-permanent-or-plugin-or-global-or-system-or-server].\n" +
               kOverrideLines;
    }

protected:
    // Workgroup ids are library ids in the database, so kind is set to the library kind.
    bool GetIDsKind(EOrchidraIDKind& kind) const override
    {
        kind = kOrchidraID_Library;
        return true;
    }
    // The ids, mode and both override settings come ready in the request; none of them is read
    // from the arguments here.
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        bool someFontsNotAllowed = true;
        return facade.ActivateWorkgroups(request.ids, printer, request.mode, request.systemOverride,
                                         request.overrideConflicts, someFontsNotAllowed);
    }
};

void RegisterQuilloCommand_activateWorkgroups()
{
    GCLICommandRegistrar<GQuilloCommand_activateWorkgroups>();
}
