#pragma once

// VaultPreferenceController: where the font vault lives and how added fonts
// are stored. A vault is a folder "*.lumeravault": the panels pick one
// folder and the agent bridge judges it. Every change asks first
// ("Restart" / "Cancel"), then stops the agent for a vault change and waits
// for it, runs the change, and relaunches the application, also after a
// failed change (shown first), since the agent is already stopped. The
// stopped agent stays stopped (its unit restarts it only on failure); the
// relaunched program starts it again on the new vault.
//
// Alerts and panels are sheets on the controller's window, or application
// modal without one (the login view's use); both answer through the same
// completions. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GTypes.h"

// What a vault change needs of the agent bridge and the SDK.
class IVaultOperations
{
public:
    virtual ~IVaultOperations() = default;
    virtual bool shutdownAgentChangingVault(bool changingVault, bool waitingForShutdown) = 0;
    virtual bool createFontVault(const std::string& path) = 0;
    virtual bool setFontVaultPath(const std::string& path) = 0;
    // nullopt when it cannot be read.
    virtual std::optional<std::string> fontVaultPath() = 0;
    virtual std::optional<std::string> defaultVaultFolder() = 0;
    virtual std::optional<bool> addFontsLeftInPlace() = 0;
    virtual void setAddFontsLeftInPlace(bool leftInPlace) = 0;
};

// The two panels, as sheets on window (null: application modal); done gets
// the chosen path or nothing.
class IVaultPanels
{
public:
    typedef std::function<void(std::optional<std::string>)> FDone;
    virtual ~IVaultPanels() = default;
    // A new vault: a name in a folder, the suffix "lumeravault".
    virtual void beginNewVaultPanel(const std::string& folder, const std::string& name, void* window, FDone done) = 0;
    // An existing vault folder, one item.
    virtual void beginSelectVaultPanel(const std::string& folder, const std::string& name, void* window,
                                       FDone done) = 0;
};

// The controls the controller shows its settings in.
class IVaultPreferenceView
{
public:
    virtual ~IVaultPreferenceView() = default;
    // 1 copy into the vault, 2 leave in place.
    virtual void selectAddFontsModeTag(int tag) = 0;
    virtual int selectedAddFontsModeTag() = 0;
    virtual void setVaultPathText(const std::string& path) = 0;
    virtual std::string vaultPathText() = 0;
    // The window sheets go on; null for none.
    virtual void* window() = 0;
};

class VaultPreferenceController
{
public:
    static constexpr int kCopyIntoVaultTag = 1;
    static constexpr int kLeaveInPlaceTag = 2;
    static constexpr int kFirstButton = 1000;
    // The delayed terminate after stopping the agent.
    static constexpr unsigned kTerminateDelayMs = 100;
    static const char* const kVaultExtension;  // "lumeravault"

    VaultPreferenceController(std::shared_ptr<IVaultOperations> operations, std::shared_ptr<IVaultPanels> panels,
                              std::shared_ptr<IVaultPreferenceView> view);

    void refreshDefaults();
    void fontAddOptionsChanged();
    void handleNewButtonPressed();
    void handleSelectButtonPressed();
    void handleCreateNewVault(const std::string& path, void* window);
    void handleSelectVault(const std::string& path, void* window);
    void handleDefaultButtonPressed();
    void handleStartStopChange();
    // The application delegate's relaunch.
    void restartApplication();

private:
    enum EChange
    {
        kChange_Create,
        kChange_Select,
        kChange_Default
    };
    void confirmThen(void* window, std::function<void()> change);
    void runChange(EChange change, const std::string& path, void* window);

    std::shared_ptr<IVaultOperations> mOperations;
    std::shared_ptr<IVaultPanels> mPanels;
    std::shared_ptr<IVaultPreferenceView> mView;
};
