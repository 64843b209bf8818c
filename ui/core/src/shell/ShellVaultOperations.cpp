#include "ShellVaultOperations.h"

#include "CoreAgentController.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "MainWindowController.h"

namespace
{
std::shared_ptr<CoreAgentController> Bridge()
{
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    return main ? main->coreAgentController() : nullptr;
}

class GShellVaultOperations : public IVaultOperations
{
public:
    bool shutdownAgentChangingVault(bool changingVault, bool waiting) override
    {
        const auto bridge = Bridge();
        return bridge && bridge->shutdownAgentChangingVault(changingVault, waiting);
    }
    bool createFontVault(const std::string& path) override
    {
        const auto bridge = Bridge();
        return bridge && bridge->createFontVault(path);
    }
    bool setFontVaultPath(const std::string& path) override
    {
        const auto bridge = Bridge();
        return bridge && bridge->setFontVaultPath(path);
    }
    std::optional<std::string> fontVaultPath() override
    {
        GFileSystemSpec vault;
        if (GOrchidraFacade::GetFontVaultPath(vault) != 0)
            return std::nullopt;
        return vault.GetFullPath();
    }
    std::optional<std::string> defaultVaultFolder() override
    {
        GFileSystemSpec folder;
        if (GOrchidraConfig::GetDefaultVaultDirectory(folder) != 0)
            return std::nullopt;
        return folder.GetFullPath();
    }
    std::optional<bool> addFontsLeftInPlace() override
    {
        bool inPlace = false;
        if (GOrchidraPreferences::GetSharedInstance().GetAddFontsLeftInPlace(inPlace) != 0)
            return std::nullopt;
        return inPlace;
    }
    void setAddFontsLeftInPlace(bool leftInPlace) override
    {
        (void)GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(leftInPlace);
    }
};
}  // namespace

std::shared_ptr<IVaultOperations> MakeShellVaultOperations()
{
    return std::make_shared<GShellVaultOperations>();
}
