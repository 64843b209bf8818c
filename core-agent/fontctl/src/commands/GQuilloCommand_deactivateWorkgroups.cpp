/*
 * Gives the shared activation command its workgroup form: the ids are declared as library ids, and
 * the request goes to DeactivateWorkgroups without any extra option.
 */
#include "GActivateFontsCommon.h"
#include "GActivationTexts.h"
#include "GQuilloCommands.h"

class GQuilloCommand_deactivateWorkgroups : public GQuilloActivationCommand
{
public:
    static constexpr const char* kCommandWord = "deactivateWorkgroups";
    explicit GQuilloCommand_deactivateWorkgroups(GCLIArgumentMap args)
        : GQuilloActivationCommand(std::move(args), kCommandWord, {}, "facade.DeactivateWorkgroups() returned an error")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_deactivateWorkgroups(std::move(args)); }

    std::string GetDescription() override
    {
        return std::string("Deactivates all fonts in the given workgroups. ") + kDeactivateText + "the agent.";
    }

protected:
    // Workgroup is the word the user sees; the matching ID kind is kOrchidraID_Library, and
    // returning true says that kind has been set.
    bool GetIDsKind(EOrchidraIDKind& kind) const override
    {
        kind = kOrchidraID_Library;
        return true;
    }
    // Passes on only the ids and the printer, since the constructor lists no options.
    TUInt32 SendRequest(GFontManagerFacade& facade, const SRequest& request,
                        const GFontManagerFacade::TTaskProxyPtr& printer) override
    {
        return facade.DeactivateWorkgroups(request.ids, printer);
    }
};

void RegisterQuilloCommand_deactivateWorkgroups()
{
    GCLICommandRegistrar<GQuilloCommand_deactivateWorkgroups>();
}
