#pragma once

// The six pages of the first-launch wizard, without their toolkit. Each
// page's controls are reached through its view interface; the agent bridge
// through a getter (by default the shared main window controller's).
//
// - Login: signs in through the bridge and moves on when the login
//   notification says it succeeded; passed over while the account is
//   logged in; Cancel ("Quit") ends the application, not the wizard.
// - Vault: the vault preferences' controls; Back hidden, so the wizard
//   never returns to the login page from here.
// - Add fonts: the system's font folders as fixed rows, the folders the
//   user chose as selectable rows until they are added to the local
//   personal library (copied into the vault, or left in place when
//   "font-adding.left-in-place" says so).
// - Plug-ins: one box per host the installer may know (LibreOffice, GIMP);
//   the scan and the installs run on the page's serial queue, every change
//   of the window on the main thread.
// - Update: the usage-metrics box ("send-metrics").
// - Finished: optionally deactivates the system-fonts library (waiting for
//   the end of any activation operation: the notification names no
//   sender) and runs the font-cache cleaner, then ends the wizard.
//
// Main thread only, except the plug-ins page's queue work.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FirstLaunchWizardWindowController.h"
#include "GDictionary.h"
#include "GTypes.h"

class CoreAgentController;
class GSerialWorkQueue;
class PlugIn;
class PluginInstaller;
struct GNotification;
class LoginRequest;

typedef std::function<std::shared_ptr<CoreAgentController>()> FBridgeGetter;
// The shared main window controller's bridge.
FBridgeGetter MainWindowBridgeGetter();

// ---- Login ----
class IWizardLoginView
{
public:
    virtual ~IWizardLoginView() = default;
    virtual std::string userName() const = 0;
    virtual std::string password() const = 0;
    virtual void setUserName(const std::string& name) = 0;
    virtual void setPassword(const std::string& password) = 0;
    virtual void setFieldsEnabled(bool enabled) = 0;
    // Shown with its animation running, or hidden and stopped.
    virtual void setProgressShown(bool shown) = 0;
    virtual void setErrorText(const std::string& text, bool isError) = 0;
    virtual void focusUserNameField() = 0;
    virtual void focusPasswordField() = 0;
    // Fills the instructions' placeholders and the forgot-password link.
    virtual void addLinks() = 0;
};

class WizardLoginViewController : public WizardViewController
{
public:
    static constexpr unsigned kPerformLoginDelayMs = 10;

    WizardLoginViewController(IWizardLoginView& view, FBridgeGetter bridge);
    ~WizardLoginViewController() override;

    void loadView();
    bool shouldSkip() override;
    void viewDidAppear() override;
    std::string headline() override;
    bool focusRecommendedFirstResponder() override;
    void cancelButtonPressed(FirstLaunchWizardWindowController& wizard) override;
    void continueButtonPressed(FirstLaunchWizardWindowController& wizard) override;

    void logInWithUsername(const std::string& user, const std::string& password);
    void performLogin();
    void loginSuccessful(const GNotification& notification);
    void loginFailed(const GNotification& notification);
    void controlTextDidChange();

private:
    IWizardLoginView& mView;
    FBridgeGetter mBridge;
    std::unique_ptr<LoginRequest> mLogin;
    // Gone with the page: a login state that comes later finds no page.
    const std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// ---- Vault ----
class WizardVaultViewController : public WizardViewController
{
public:
    // refreshVaultDefaults: the vault preferences showing their settings.
    explicit WizardVaultViewController(std::function<void()> refreshVaultDefaults);
    void loadView();
    void viewDidAppear() override;
    std::string headline() override;

private:
    std::function<void()> mRefreshVaultDefaults;
};

// ---- Add fonts ----
struct SWizardPathRow
{
    std::string path;
    bool selectable = false;
    bool operator==(const SWizardPathRow& other) const { return path == other.path && selectable == other.selectable; }
};

class IWizardAddFontsView
{
public:
    virtual ~IWizardAddFontsView() = default;
    virtual void reloadTable() = 0;
    virtual std::vector<size_t> selectedRows() const = 0;
    virtual void clearSelection() = 0;
    virtual void setAddEnabled(bool enabled) = 0;
    virtual void setRemoveEnabled(bool enabled) = 0;
    virtual void setTableEnabled(bool enabled) = 0;
    // Shown (bar animating, range 0 to 100, value 0) or hidden with the status text.
    virtual void showProgress(bool shown) = 0;
    virtual void setProgressRange(double minimum, double maximum, double value) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    // After an add: the files that were not added and why (empty: none).
    virtual void showNotAdded(const std::string& text) = 0;
};

class WizardAddFontsViewController : public WizardViewController
{
public:
    static const char* const kWizardEnableGoogleFontsKey;  // "WizardEnableGoogleFonts"

    WizardAddFontsViewController(IWizardAddFontsView& view, FBridgeGetter bridge);
    ~WizardAddFontsViewController() override;

    void loadView();
    void viewDidAppear() override;
    std::string headline() override;
    void continueButtonPressed(FirstLaunchWizardWindowController& wizard) override;

    // The folder panel's end: the chosen folders (none when cancelled).
    void openPanelDidEnd(const std::vector<std::string>& folders);
    void removePath();
    void updateContinueButton();
    void addSystemFontPaths();
    void addPaths(const std::vector<std::string>& paths, bool selectable);
    void setInterfaceEnabled(bool enabled);
    void addingFontsProgress(const GNotification& notification);
    // The add's report (the user info of its end) when there is one.
    void addingFontsFinished(const GDictionaryPtr& report = nullptr);
    // 0 (in place) when "font-adding.left-in-place" reads true, else 2.
    static TSInt32 getAddLocation();
    void addFontsToTressoryHandler();
    void addToTressory(const std::vector<std::string>& paths);

    const std::vector<SWizardPathRow>& paths() const { return mPaths; }
    bool hasFontsToAdd() const { return mHasFontsToAdd; }
    bool shouldSelectRow(size_t row) const { return row < mPaths.size() && mPaths[row].selectable; }
    void tableViewSelectionDidChange();

private:
    IWizardAddFontsView& mView;
    FBridgeGetter mBridge;
    std::vector<SWizardPathRow> mPaths;
    bool mHasFontsToAdd = false;
    bool mObserving = false;
};

// ---- Plug-ins ----
class IWizardPluginsView
{
public:
    virtual ~IWizardPluginsView() = default;
    // The boxes, by host identifier: 1 on, 0 off, -1 mixed.
    virtual void setCheckbox(const std::string& identifier, bool enabled, bool on) = 0;
    virtual int checkboxState(const std::string& identifier) const = 0;
    virtual void setProgressShown(bool shown) = 0;
    // After the installs: the hosts (their display names) whose plug-in
    // could not be installed, and why in words (empty when no reason is
    // known); the wizard goes on to its next page.
    virtual void showInstallFailures(const std::vector<std::string>& hosts, const std::string& reasons) = 0;
};

class WizardPluginsViewController : public WizardViewController
{
public:
    static const char* const kQueueName;            // "com.corvanta.WizardPluginsViewController"
    static const char* const kLibreOfficeBundleID;  // "org.libreoffice.LibreOffice"
    static const char* const kGimpBundleID;         // "org.gimp.GIMP"
    // The hosts with a box, in the order they are set.
    static const std::vector<const char*>& hostIdentifiers();

    typedef std::map<std::string, std::vector<std::shared_ptr<PlugIn>>> TPluginsByIdentifier;

    explicit WizardPluginsViewController(IWizardPluginsView& view);
    ~WizardPluginsViewController() override;

    void loadView();
    void viewDidAppear() override;
    std::string headline() override;
    bool setPluginInstaller(const std::shared_ptr<PluginInstaller>& installer) override;
    void continueButtonPressed(FirstLaunchWizardWindowController& wizard) override;
    void backButtonPressed(FirstLaunchWizardWindowController& wizard) override;

    void updateCheckbox(const std::string& identifier);
    std::map<std::string, int> checkboxState() const;
    void toggleCheckbox() { updateButtonText(); }
    void updateButtonText();

    // What the installer is asked, (tests replace it).
    struct SInstallerCalls
    {
        std::function<std::vector<std::shared_ptr<PlugIn>>()> allPlugins;
        // whyNot as PluginInstaller::installPlugin gives it.
        std::function<bool(const std::shared_ptr<PlugIn>&, std::string* whyNot)> installPlugin;
        std::function<bool(const std::shared_ptr<PlugIn>&)> uninstallPlugin;
        std::function<bool(const PlugIn&)> isInstalled;
        std::function<bool(const PlugIn&)> needsUpgrade;
    };
    void setInstallerCalls(SInstallerCalls calls) { mCalls = std::move(calls); }
    // The queue's map; read only while the queue is idle.
    const TPluginsByIdentifier& pluginsByIdentifier() const { return mPlugins; }
    GSerialWorkQueue& queue() { return *mQueue; }

private:
    // The page is left: a plug-in manager opened at start-up goes with it.
    static void ClosePluginManager();

    IWizardPluginsView& mView;
    std::shared_ptr<PluginInstaller> mInstaller;
    SInstallerCalls mCalls;
    TPluginsByIdentifier mPlugins;
    std::unique_ptr<GSerialWorkQueue> mQueue;
    std::shared_ptr<bool> mAlive;
};

// ---- Update ----
class WizardUpdateViewController : public WizardViewController
{
public:
    // The box's state from "send-metrics" (on when it cannot be read).
    static bool shareProfileInitialState();
    // 1 stores true, any other state false.
    static void shareProfileChanged(int state);
    std::string headline() override;
};

// ---- Finished ----
class IWizardFinishedView
{
public:
    virtual ~IWizardFinishedView() = default;
    virtual bool deactivateSystemFontsChecked() const = 0;
    virtual bool cleanFontCachesChecked() const = 0;
    virtual void setProgressShown(bool shown) = 0;
};

class WizardFinishedViewController : public WizardViewController
{
public:
    // deactivateSystemFonts requests the deactivation and answers whether
    // it went out; notStarted, called later on the main thread, says the
    // agent refused it or left it unanswered. deactivationThrough hands it
    // on through the bridge.
    typedef std::function<bool(std::function<void()> notStarted)> FDeactivation;
    WizardFinishedViewController(IWizardFinishedView& view, FDeactivation deactivateSystemFonts,
                                 std::function<void()> fontCacheCleaner);
    static FDeactivation deactivationThrough(FBridgeGetter bridge);
    ~WizardFinishedViewController() override;

    void loadView();
    void viewDidAppear() override;
    std::string headline() override;
    void continueButtonPressed(FirstLaunchWizardWindowController& wizard) override;
    void fontDeactivationFinished();
    void finish();
    bool waitingForDeactivation() const { return mWaiting; }

private:
    IWizardFinishedView& mView;
    FDeactivation mDeactivate;
    std::function<void()> mFontCacheCleaner;
    bool mWaiting = false;
    // Gone with the page: a late word of a deactivation not started finds
    // nothing to finish.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
