#include "GQuilloVaultArchiveCommand.h"

// Writes the vault into an archive file; a running agent is stopped
// meanwhile and started again afterwards.
class GQuilloCommand_archiveVault : public GQuilloVaultArchiveCommand
{
public:
    static constexpr const char* kCommandWord = "archiveVault";
    explicit GQuilloCommand_archiveVault(GCLIArgumentMap args)
        : GQuilloVaultArchiveCommand(std::move(args), kCommandWord, "archiving", "archived")
    {
    }
    static GCLICommand* CreateInstance(GCLIArgumentMap args) { return new GQuilloCommand_archiveVault(std::move(args)); }
    GCLICommandValidator* CreateValidator() override
    {
        GCLICommandValidator* validator = new GCLICommandValidator;
        validator->AddClause(kPathArg, GCLICommandValidator::kString, GCLICommandValidator::kRequired);
        return validator;
    }
    std::string GetDescription() override
    {
        return "Archives the current vault to the specified location.  If the agent is running, it will be shutdown "
               "first.";
    }

protected:
    TUInt32 Start(GOrchidraDataFacade& facade, const GFileSystemSpec& fileSpec,
                  const GTaskProxy::TProxyPtr& printer, bool agentWasRunning) override
    {
        // An agent that did not run is not started.
        return facade.ArchiveVault(fileSpec, !agentWasRunning, printer);
    }
};

void RegisterQuilloCommand_archiveVault()
{
    GCLICommandRegistrar<GQuilloCommand_archiveVault>();
}
