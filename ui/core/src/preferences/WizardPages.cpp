/*
 * Runs the pages of a first-launch wizard: login, vault choice, adding fonts, installing plug-ins,
 * the metrics choice and the closing clean-up. Pages relabel and switch the wizard's shared
 * buttons, hand slow work to the core agent or a serial queue, and go on when a notification or a
 * posted call comes back on the main thread. The agent controller is fetched through a getter at
 * the time of use, so pages cope with there being none. Late callbacks test a liveness token
 * before they touch their page.
 */
#include "WizardPages.h"

#include <algorithm>
#include <set>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FontActivationChangeOperation.h"
#include "GAddFontLocation.h"
#include "GFileSystemSpec.h"
#include "GFileSystem_Mac.h"
#include "GFontWorkgroupTableDef.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GOrchidraPreferences.h"
#include "GSerialWorkQueue.h"
#include "GUserDefaults.h"
#include "IAppDelegate.h"
#include "LoginRequest.h"
#include "MainWindowController.h"
#include "Operation.h"
#include "PlugIn.h"
#include "PluginInstaller.h"

namespace
{
const char* const kLogId = "Wizard";

// Queue jobs use this to reach the view. Without a shared main thread the call is dropped.
void PostToMain(GMainThread::FCall call)
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        (void)mainThread->Post(std::move(call));
}
}  // namespace

// The returned getter looks the main window up at each call, so a page built before that window
// exists can still find the controller later. It returns null while there is no window.
FBridgeGetter MainWindowBridgeGetter()
{
    return []() -> std::shared_ptr<CoreAgentController>
    {
        const std::shared_ptr<MainWindowController> window = MainWindowController::sharedInstance();
        return window ? window->coreAgentController() : nullptr;
    };
}

// ---- Login ----

WizardLoginViewController::WizardLoginViewController(IWizardLoginView& view, FBridgeGetter bridge)
    : mView(view), mBridge(bridge), mLogin(LoginRequest::ForForm(std::move(bridge), view, kPerformLoginDelayMs))
{
}

// The observers added in loadView capture this, so they must be removed before the page goes away.
WizardLoginViewController::~WizardLoginViewController()
{
    GNotificationCenter::Default().RemoveObserver(this);
}

void WizardLoginViewController::loadView()
{
    if (const std::optional<std::string> saved = FirstLaunchWizardWindowController::loadUserName())
        mView.setUserName(*saved);
    mView.setProgressShown(false);
    // The button may be null while the page loads, so it is tested here. It starts disabled until
    // the text check finds both fields filled.
    if (continueButton() != nullptr)
        continueButton()->setEnabled(false);
    mView.setErrorText("", false);
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(
        this, CoreAgentController::kNotification_LoggedInTressory, nullptr,
        [this](const GNotification& n) { loginSuccessful(n); }, GNotificationCenter::kDelivery_MainThread);
    center.AddObserver(
        this, CoreAgentController::kNotification_LoginFailedTressory, nullptr,
        [this](const GNotification& n) { loginFailed(n); }, GNotificationCenter::kDelivery_MainThread);
}

// Answers at once when the login state is known. When it isn't, the answer is false and the
// callback below moves the wizard on later if the user turns out to be logged in.
bool WizardLoginViewController::shouldSkip()
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    if (!bridge)
        return false;
    // A login state not known yet: the page shows, and is passed over once
    // the state comes logged in while it is still the one on show.
    const std::weak_ptr<int> alive = mAlive;
    return bridge
        ->isLoggedInTressory(
            [this, alive, bridge = std::weak_ptr<CoreAgentController>(bridge)]
            {
                // The liveness token is tested first, because wizard() may not be called on a
                // destroyed page. The comparison with the current page matters too: if the user
                // has already moved on, going forward here would pass over a different page.
                const std::shared_ptr<CoreAgentController> held = bridge.lock();
                if (alive.expired() || !held || wizard() == nullptr || wizard()->getCurrentPage() != this)
                    return;
                // Reads the state again now that it has arrived. If it is still unknown it counts
                // as logged out, and the page stays.
                if (held->isLoggedInTressory().value_or(false))
                    wizard()->goForwardPage();
            })
        .value_or(false);
}

// The buttons are used here without a null test, so the page must be attached to a wizard that has
// them before it appears.
void WizardLoginViewController::viewDidAppear()
{
    WizardViewController::viewDidAppear();
    cancelButton()->setTitle(GLocalizedStrings::Get("Quit"));
    continueButton()->setTitle(GLocalizedStrings::Get("Login"));
    backButton()->setHidden(true);
    // Continue waits for both fields, also with a saved user name.
    controlTextDidChange();
}

std::string WizardLoginViewController::headline()
{
    return GLocalizedStrings::Get("WelcomeToTressoryLumera");
}

// With a saved user name the cursor goes straight to the password, the one field still to be
// filled.
bool WizardLoginViewController::focusRecommendedFirstResponder()
{
    mView.addLinks();
    if (!mView.userName().empty())
        mView.focusPasswordField();
    else
        mView.focusUserNameField();
    return true;
}

void WizardLoginViewController::cancelButtonPressed(FirstLaunchWizardWindowController&)
{
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->terminate();
}

void WizardLoginViewController::continueButtonPressed(FirstLaunchWizardWindowController&)
{
    logInWithUsername(mView.userName(), mView.password());
}

// Locks the form and starts the request, then waits for one of the two login notifications:
// success leaves the page, failure unlocks it. start receives only the user name; the password is
// written back to the view, which the request was also built with.
void WizardLoginViewController::logInWithUsername(const std::string& user, const std::string& password)
{
    mView.setErrorText(GLocalizedStrings::Get("ConnectingToServer"), false);
    mView.setFieldsEnabled(false);
    if (continueButton() != nullptr)
        continueButton()->setEnabled(false);
    mView.setProgressShown(true);
    mView.setUserName(user);
    mView.setPassword(password);
    mLogin->start(user);
}

void WizardLoginViewController::performLogin()
{
    mLogin->perform();
}

void WizardLoginViewController::loginSuccessful(const GNotification&)
{
    if (wizard() != nullptr)
        wizard()->goForwardPage();
}

// Undoes the lock set by logInWithUsername and empties the password. Continue is deliberately
// absent from the controls enabled here: it stays off until controlTextDidChange sees a password
// typed again.
void WizardLoginViewController::loginFailed(const GNotification& notification)
{
    const std::string text = mLogin->failureText(LoginRequest::FailureCode(notification), false);
    mView.setFieldsEnabled(true);
    mView.setPassword("");
    mView.setProgressShown(false);
    mView.setErrorText(text, true);
    if (backButton() != nullptr)
        backButton()->setHidden(true);
    mView.focusPasswordField();
}

void WizardLoginViewController::controlTextDidChange()
{
    if (continueButton() != nullptr)
        continueButton()->setEnabled(!mView.userName().empty() && !mView.password().empty());
}

// ---- Vault ----

WizardVaultViewController::WizardVaultViewController(std::function<void()> refreshVaultDefaults)
    : mRefreshVaultDefaults(std::move(refreshVaultDefaults))
{
}

// The vault controls are filled by the function passed to the constructor; the page itself holds
// no vault state, and an empty function leaves the controls as they are.
void WizardVaultViewController::loadView()
{
    if (mRefreshVaultDefaults)
        mRefreshVaultDefaults();
}

void WizardVaultViewController::viewDidAppear()
{
    WizardViewController::viewDidAppear();
    cancelButton()->setTitle(GLocalizedStrings::Get("Cancel"));
    backButton()->setHidden(true);
}

std::string WizardVaultViewController::headline()
{
    return GLocalizedStrings::Get("WizardOrganizeFonts");
}

// ---- Add fonts ----

const char* const WizardAddFontsViewController::kWizardEnableGoogleFontsKey = "WizardEnableGoogleFonts";

WizardAddFontsViewController::WizardAddFontsViewController(IWizardAddFontsView& view, FBridgeGetter bridge)
    : mView(view), mBridge(std::move(bridge))
{
}

// Both observers call back into this page, so they are removed before its members are destroyed.
WizardAddFontsViewController::~WizardAddFontsViewController()
{
    GNotificationCenter::Default().RemoveObserver(this);
    mPaths.clear();
}

void WizardAddFontsViewController::loadView()
{
    // Guards against a second registration if the view is loaded again, which would handle each
    // notification twice. The system folders are gathered again each time, and addPaths drops rows
    // it already holds.
    if (!mObserving)
    {
        mObserving = true;
        GNotificationCenter& center = GNotificationCenter::Default();
        center.AddObserver(
            this, Operation::kNotification_OperationValuesUpdated, nullptr,
            [this](const GNotification& n) { addingFontsProgress(n); }, GNotificationCenter::kDelivery_MainThread);
        center.AddObserver(
            this, AddFontOperation::kNotification_FontAddingDone, nullptr,
            [this](const GNotification& n) { addingFontsFinished(n.userInfo); },
            GNotificationCenter::kDelivery_MainThread);
    }
    addSystemFontPaths();
}

// Lists the font folders of the four domains as fixed rows. They are shown for information:
// removePath refuses them and addFontsToTressoryHandler leaves them out. A folder that isn't found
// is skipped and not created.
void WizardAddFontsViewController::addSystemFontPaths()
{
    for (TSInt16 domain : {GFileSystem_Mac::kSystemDomain, GFileSystem_Mac::kNetworkDomain,
                           GFileSystem_Mac::kLocalDomain, GFileSystem_Mac::kUserDomain})
    {
        GFileSystemSpec folder;
        if (GFileSystem_Mac::FSFindFolderToFileSystemSpec(domain, GFileSystem_Mac::kFontsFolderType,
                                                          GFileSystem_Mac::kDontCreateFolder, folder) == 0)
            addPaths({folder.GetFullPath()}, false);
    }
}

void WizardAddFontsViewController::addPaths(const std::vector<std::string>& paths, bool selectable)
{
    if (paths.empty())
        return;
    for (const std::string& path : paths)
    {
        const SWizardPathRow row{path, selectable};
        if (std::find(mPaths.begin(), mPaths.end(), row) == mPaths.end())
            mPaths.push_back(row);
    }
    // Fixed rows come first, then paths in ascending order within each group: a selectable "/b", a
    // selectable "/a" and a fixed "/z" end up as "/z", "/a", "/b". The table is reloaded after
    // sorting because removePath uses the view's row numbers as indexes into mPaths.
    std::sort(mPaths.begin(), mPaths.end(),
              [](const SWizardPathRow& a, const SWizardPathRow& b)
              { return a.selectable != b.selectable ? !a.selectable : a.path < b.path; });
    mView.reloadTable();
}

void WizardAddFontsViewController::openPanelDidEnd(const std::vector<std::string>& folders)
{
    if (folders.empty())
        return;
    // Folders picked by the user are selectable, which makes them removable and marks them for
    // adding.
    addPaths(folders, true);
    updateContinueButton();
}

void WizardAddFontsViewController::removePath()
{
    std::vector<size_t> rows = mView.selectedRows();
    if (rows.empty())
        return;
    // Erases from the highest index down. With rows 1 and 3 selected, erasing 1 first would move
    // row 3 to index 2, and the next erase would hit the wrong entry.
    std::sort(rows.rbegin(), rows.rend());
    for (size_t row : rows)
    {
        // Indexes past the end and fixed system rows are ignored, even when they are part of the
        // selection.
        if (row < mPaths.size() && mPaths[row].selectable)
            mPaths.erase(mPaths.begin() + static_cast<std::ptrdiff_t>(row));
    }
    updateContinueButton();
    mView.reloadTable();
}

// mHasFontsToAdd decides both the title of Continue and what a press does, so it must be
// recomputed after each change to the selectable rows.
void WizardAddFontsViewController::updateContinueButton()
{
    mHasFontsToAdd =
        std::any_of(mPaths.begin(), mPaths.end(), [](const SWizardPathRow& row) { return row.selectable; });
    if (continueButton() != nullptr)
        continueButton()->setTitle(GLocalizedStrings::Get(mHasFontsToAdd ? "WizardAddFonts" : "Continue"));
}

void WizardAddFontsViewController::viewDidAppear()
{
    WizardViewController::viewDidAppear();
    if (mHasFontsToAdd)
        continueButton()->setTitle(GLocalizedStrings::Get("WizardAddFonts"));
    GUserDefaults& defaults = GUserDefaults::Standard();
    // Written only while nothing is stored, so a choice of false made earlier survives another
    // visit to the page.
    if (!defaults.HasStoredValue(kWizardEnableGoogleFontsKey))
        (void)defaults.SetBool(kWizardEnableGoogleFontsKey, true);
}

std::string WizardAddFontsViewController::headline()
{
    return GLocalizedStrings::Get("AddFontsToTressoryLumera");
}

// With folders waiting, the first press adds them and stays on the page. The flag is then cleared,
// so the next press takes the base step forward.
void WizardAddFontsViewController::continueButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    if (!mHasFontsToAdd)
    {
        WizardViewController::continueButtonPressed(wizard);
        return;
    }
    addFontsToTressoryHandler();
    mHasFontsToAdd = false;
}

void WizardAddFontsViewController::addFontsToTressoryHandler()
{
    std::vector<std::string> paths;
    for (const SWizardPathRow& row : mPaths)
    {
        if (row.selectable)
            paths.push_back(row.path);
    }
    addToTressory(paths);
}

// Fonts stay in place only when the preference is read successfully and is true. A failed read
// falls back to copying into the vault.
TSInt32 WizardAddFontsViewController::getAddLocation()
{
    bool inPlace = false;
    if (GOrchidraPreferences::GetSharedInstance().GetAddFontsLeftInPlace(inPlace) == 0 && inPlace)
        return kAddFontLocation_InPlace;
    return kAddFontLocation_Vault;
}

void WizardAddFontsViewController::addToTressory(const std::vector<std::string>& paths)
{
    const std::shared_ptr<CoreAgentController> bridge = mBridge ? mBridge() : nullptr;
    // With no agent or nothing to add, no completion notification will come, so the finishing step
    // is called directly to reset the page.
    if (!bridge || paths.empty())
    {
        addingFontsFinished();
        return;
    }
    // The interface is locked before the request goes out and stays locked until
    // addingFontsFinished runs, which keeps a second press from starting the same work again.
    setInterfaceEnabled(false);
    mView.showProgress(true);
    const TUInt32 library = bridge->getFirstWorkgroupForType(kWorkgroupType_LocalPersonal);
    bridge->addFontFiles(paths, library, std::nullopt, getAddLocation(), false, true);
}

void WizardAddFontsViewController::setInterfaceEnabled(bool enabled)
{
    for (IWizardButton* button : {cancelButton(), backButton(), continueButton()})
    {
        if (button != nullptr)
            button->setEnabled(enabled);
    }
    mView.setAddEnabled(enabled);
    mView.setTableEnabled(enabled);
    // Remove needs a selection as well as an enabled interface, the same rule
    // tableViewSelectionDidChange applies.
    mView.setRemoveEnabled(enabled && !mView.selectedRows().empty());
}

void WizardAddFontsViewController::tableViewSelectionDidChange()
{
    mView.setRemoveEnabled(!mView.selectedRows().empty());
}

void WizardAddFontsViewController::addingFontsProgress(const GNotification& notification)
{
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // so notifications that carry no operation are ignored.
    const auto* operation = std::any_cast<TOperationPtr>(&notification.object);
    if (operation == nullptr || !*operation)
        return;
    std::string text = (*operation)->titleString().value_or("");
    const std::string message = (*operation)->messageString().value_or("");
    // Title and message are joined by one space: "Adding" and "Arial" give "Adding Arial". With
    // only one of them present no stray space appears.
    if (!message.empty())
        text += (text.empty() ? "" : " ") + message;
    mView.setStatusText(text);
    // An indeterminate operation leaves the progress range untouched. An operation that doesn't
    // say counts as determinate, and missing values count as 0.
    if (!(*operation)->isIndeterminate().value_or(false))
        mView.setProgressRange((*operation)->initialValue().value_or(0), (*operation)->maximumValue().value_or(0),
                               (*operation)->currentValue().value_or(0));
}

// Ends an adding run by turning all listed folders into fixed rows, so the same folders are not
// sent again on the next press. It also runs without a report, when addToTressory had nothing to
// start.
void WizardAddFontsViewController::addingFontsFinished(const GDictionaryPtr& report)
{
    if (continueButton() != nullptr)
        continueButton()->setTitle(GLocalizedStrings::Get("Continue"));
    std::vector<std::string> folders;
    for (const SWizardPathRow& row : mPaths)
    {
        if (row.path.empty())
        {
            GLogger::GetSharedInstance().LogError(kLogId, "error");
            continue;
        }
        folders.push_back(row.path);
    }
    // The paths were copied out first. Clearing before addPaths matters, since the old selectable
    // rows would otherwise remain beside the new fixed ones and still count as fonts to add.
    mPaths.clear();
    addPaths(folders, false);
    mHasFontsToAdd = false;
    // The selection is cleared before the interface is enabled, because setInterfaceEnabled reads
    // it to decide on Remove.
    mView.clearSelection();
    mView.showProgress(false);
    mView.showNotAdded(AddFontOperation::notAddedText(report));
    setInterfaceEnabled(true);
}

// ---- Plug-ins ----

const char* const WizardPluginsViewController::kQueueName = "com.corvanta.WizardPluginsViewController";
const char* const WizardPluginsViewController::kLibreOfficeBundleID = "org.libreoffice.LibreOffice";
const char* const WizardPluginsViewController::kGimpBundleID = "org.gimp.GIMP";

// The one list of supported hosts; checkboxes are updated and read by walking it. A plug-in for
// another host gets no checkbox, so it counts as unchecked.
const std::vector<const char*>& WizardPluginsViewController::hostIdentifiers()
{
    static const std::vector<const char*> identifiers = {kLibreOfficeBundleID, kGimpBundleID};
    return identifiers;
}

WizardPluginsViewController::WizardPluginsViewController(IWizardPluginsView& view)
    : mView(view), mAlive(std::make_shared<bool>(true))
{
}

// Clears the shared flag first, so that main-thread calls still pending return without touching
// the page. The queue is then torn down while the members its jobs use still exist.
WizardPluginsViewController::~WizardPluginsViewController()
{
    *mAlive = false;
    if (mQueue)
        mQueue->Teardown();
}

void WizardPluginsViewController::loadView()
{
    // The queue is created once and kept when the view loads again, while the plug-in list starts
    // empty.
    if (!mQueue)
        mQueue = std::make_unique<GSerialWorkQueue>(kQueueName);
    mView.setProgressShown(false);
    mPlugins.clear();
}

bool WizardPluginsViewController::setPluginInstaller(const std::shared_ptr<PluginInstaller>& installer)
{
    mInstaller = installer;
    // Calls supplied beforehand are kept, and the installer fills them in only when there is no
    // way yet to list plug-ins. The lambdas hold it weakly: once it is gone, listing gives nothing
    // and installing or uninstalling reports false. isInstalled and needsUpgrade are not set here,
    // so those questions go to the plug-in itself.
    if (!mCalls.allPlugins && installer)
    {
        std::weak_ptr<PluginInstaller> weak = installer;
        mCalls.allPlugins = [weak]()
        {
            const std::shared_ptr<PluginInstaller> held = weak.lock();
            return held ? held->allPlugins() : std::vector<std::shared_ptr<PlugIn>>();
        };
        mCalls.installPlugin = [weak](const std::shared_ptr<PlugIn>& plugin, std::string* whyNot)
        {
            const std::shared_ptr<PluginInstaller> held = weak.lock();
            return held && held->installPlugin(plugin, whyNot);
        };
        mCalls.uninstallPlugin = [weak](const std::shared_ptr<PlugIn>& plugin)
        {
            const std::shared_ptr<PluginInstaller> held = weak.lock();
            return held && held->uninstallPlugin(plugin);
        };
    }
    return true;
}

void WizardPluginsViewController::viewDidAppear()
{
    // No base step: the buttons keep what the page before left.
    if (continueButton() != nullptr)
        continueButton()->setEnabled(false);
    // The listing below needs the queue, which loadView creates, so a page that appears unloaded
    // is loaded here.
    if (!mQueue)
        loadView();
    // The job copies the shared pointer, so the flag can still be read after the page that cleared
    // it is gone.
    const std::shared_ptr<bool> alive = mAlive;
    const auto allPlugins = mCalls.allPlugins;
    mQueue->Post(
        [this, alive, allPlugins]()
        {
            // Appended, never emptied: a page shown again lists its plug-ins twice.
            for (const std::shared_ptr<PlugIn>& plugin :
                 allPlugins ? allPlugins() : std::vector<std::shared_ptr<PlugIn>>())
                mPlugins[plugin->hostAppBundleIdentifier()].push_back(plugin);
            // Posted after the map is filled, so the checkboxes reflect the full listing. Continue
            // is enabled last and can't be pressed before the hosts are known.
            PostToMain(
                [this, alive]()
                {
                    if (!*alive)
                        return;
                    for (const char* identifier : hostIdentifiers())
                        updateCheckbox(identifier);
                    if (continueButton() != nullptr)
                        continueButton()->setEnabled(true);
                });
        });
}

std::string WizardPluginsViewController::headline()
{
    return GLocalizedStrings::Get("WizardPluginTitle");
}

// A host with at least one listed plug-in gets true for both settings, one with none gets false
// for both.
void WizardPluginsViewController::updateCheckbox(const std::string& identifier)
{
    const auto it = mPlugins.find(identifier);
    const bool known = it != mPlugins.end() && !it->second.empty();
    mView.setCheckbox(identifier, known, known);
}

// Takes a snapshot of the boxes, which continueButtonPressed copies into its queue job so that the
// job never has to ask the view.
std::map<std::string, int> WizardPluginsViewController::checkboxState() const
{
    std::map<std::string, int> state;
    for (const char* identifier : hostIdentifiers())
        state[identifier] = mView.checkboxState(identifier);
    return state;
}

namespace
{
bool IsInstalled(const WizardPluginsViewController::SInstallerCalls& calls, const PlugIn& plugin)
{
    return calls.isInstalled ? calls.isInstalled(plugin) : plugin.isInstalled();
}

bool NeedsUpgrade(const WizardPluginsViewController::SInstallerCalls& calls, const PlugIn& plugin)
{
    return calls.needsUpgrade ? calls.needsUpgrade(plugin) : plugin.needsUpgrade();
}

// Only the value 1 counts as checked; a mixed state or a host without an entry does not.
bool Checked(const std::map<std::string, int>& state, const std::string& identifier)
{
    const auto it = state.find(identifier);
    return it != state.end() && it->second == 1;
}
}  // namespace

// The first plug-in of a checked host that needs work settles the title, and the search stops
// there. Unchecked hosts are passed over, so a pending uninstall alone leaves the title at
// "Continue".
void WizardPluginsViewController::updateButtonText()
{
    const std::map<std::string, int> state = checkboxState();
    bool install = false;
    bool upgrade = false;
    for (const auto& [identifier, plugins] : mPlugins)
    {
        if (!Checked(state, identifier))
            continue;
        for (const std::shared_ptr<PlugIn>& plugin : plugins)
        {
            const bool installed = IsInstalled(mCalls, *plugin);
            if (installed && NeedsUpgrade(mCalls, *plugin))
            {
                upgrade = true;
                break;
            }
            if (!installed)
            {
                install = true;
                break;
            }
        }
        if (install || upgrade)
            break;
    }
    if (continueButton() != nullptr)
        continueButton()->setTitle(GLocalizedStrings::Get(install   ? "UpdateInstallButton"
                                                          : upgrade ? "UpgradeInstallButton"
                                                                    : "Continue"));
}

void WizardPluginsViewController::continueButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    const std::map<std::string, int> state = checkboxState();
    bool work = false;
    for (const auto& [identifier, list] : mPlugins)
    {
        const bool checked = Checked(state, identifier);
        for (const std::shared_ptr<PlugIn>& plugin : list)
        {
            const bool installed = IsInstalled(mCalls, *plugin);
            // A checked host means work when a plug-in is absent or outdated, an unchecked one
            // when a plug-in is installed. Checked and current, or unchecked and absent, needs
            // nothing.
            if (checked ? (!installed || NeedsUpgrade(mCalls, *plugin)) : installed)
                work = true;
        }
    }
    // With nothing to do the page moves on at once and the queue isn't used.
    if (!work)
    {
        ClosePluginManager();
        WizardViewController::continueButtonPressed(wizard);
        return;
    }
    mView.setProgressShown(true);
    for (IWizardButton* button : {cancelButton(), backButton(), continueButton()})
    {
        if (button != nullptr)
            button->setEnabled(false);
    }
    // target is the wizard to advance afterwards. It is used only on the main thread, and only
    // once the flag shows that this page still exists.
    const std::shared_ptr<bool> alive = mAlive;
    FirstLaunchWizardWindowController* target = &wizard;
    mQueue->Post(
        [this, alive, state, target]()
        {
            std::vector<std::string> failed;
            // Each reason with the host it belongs to: a host whose later
            // copy installs takes its reasons out of the alert.
            std::vector<std::pair<std::string, std::string>> reasons;
            for (const auto& [identifier, list] : mPlugins)
            {
                const bool checked = Checked(state, identifier);
                for (const std::shared_ptr<PlugIn>& plugin : list)
                {
                    // The state is asked again per plug-in at the time of its turn, since work
                    // done earlier in this job may have changed it.
                    const bool installed = IsInstalled(mCalls, *plugin);
                    if (checked && (!installed || NeedsUpgrade(mCalls, *plugin)))
                    {
                        // A later copy of the same host's plug-in may still succeed.
                        std::string whyNot;
                        const std::string host = plugin->hostAppDisplayName();
                        if (mCalls.installPlugin && mCalls.installPlugin(plugin, &whyNot))
                        {
                            // If the first GIMP copy fails with "disk full" and the second
                            // installs, the host leaves both lists and no alert names it. In the
                            // opposite order the later failure stays listed.
                            failed.erase(std::remove(failed.begin(), failed.end(), host), failed.end());
                            reasons.erase(std::remove_if(reasons.begin(), reasons.end(),
                                                         [&host](const auto& entry) { return entry.first == host; }),
                                          reasons.end());
                        }
                        else
                        {
                            // A host is named once however many of its copies fail, while each
                            // non-empty reason is kept.
                            if (std::find(failed.begin(), failed.end(), host) == failed.end())
                                failed.push_back(host);
                            if (!whyNot.empty())
                                reasons.emplace_back(host, whyNot);
                        }
                    }
                    else if (!checked && installed)
                        (void)(mCalls.uninstallPlugin && mCalls.uninstallPlugin(plugin));
                }
            }
            std::string why;
            std::vector<std::string> said;
            // Equal reasons are shown once: "disk full" from two hosts gives a single paragraph.
            // Different reasons are separated by a blank line.
            for (const auto& entry : reasons)
            {
                if (std::find(said.begin(), said.end(), entry.second) != said.end())
                    continue;
                said.push_back(entry.second);
                why += (why.empty() ? "" : "\n\n") + entry.second;
            }
            // Failures are shown but don't hold the user back: the wizard goes on either way. The
            // buttons are enabled before the base step, so the next page doesn't inherit them
            // disabled, and the installed plug-ins are reported last, when the work is over.
            PostToMain(
                [this, alive, target, failed, why]()
                {
                    if (!*alive)
                        return;
                    mView.setProgressShown(false);
                    if (!failed.empty())
                        mView.showInstallFailures(failed, why);
                    for (IWizardButton* button : {cancelButton(), backButton(), continueButton()})
                    {
                        if (button != nullptr)
                            button->setEnabled(true);
                    }
                    ClosePluginManager();
                    WizardViewController::continueButtonPressed(*target);
                    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
                        delegate->reportInstalledPlugins();
                });
        });
}

void WizardPluginsViewController::backButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    // Leaving backwards closes the plug-in manager too, as both ways forward do.
    ClosePluginManager();
    WizardViewController::backButtonPressed(wizard);
}

void WizardPluginsViewController::ClosePluginManager()
{
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->closePluginManager();
}

// ---- Update ----

bool WizardUpdateViewController::shareProfileInitialState()
{
    bool value = true;
    // A failed read counts as consent to share, whatever the call may have left in value.
    if (GOrchidraPreferences::GetSharedInstance().GetSendMetrics(value) != 0)
        value = true;
    return value;
}

void WizardUpdateViewController::shareProfileChanged(int state)
{
    (void)GOrchidraPreferences::GetSharedInstance().SetSendMetrics(state == 1);
}

std::string WizardUpdateViewController::headline()
{
    return GLocalizedStrings::Get("WizardUpdatesTitle");
}

// ---- Finished ----

WizardFinishedViewController::WizardFinishedViewController(IWizardFinishedView& view,
                                                           FDeactivation deactivateSystemFonts,
                                                           std::function<void()> fontCacheCleaner)
    : mView(view), mDeactivate(std::move(deactivateSystemFonts)), mFontCacheCleaner(std::move(fontCacheCleaner))
{
}

// Builds the function that starts the deactivation. True means the request was handed to the
// agent, and the caller must wait for the completion notification or notStarted. False means there
// is no controller and neither will come, so the caller finishes by itself.
WizardFinishedViewController::FDeactivation WizardFinishedViewController::deactivationThrough(FBridgeGetter bridge)
{
    return [bridge](std::function<void()> notStarted)
    {
        const std::shared_ptr<CoreAgentController> controller = bridge ? bridge() : nullptr;
        if (!controller)
            return false;
        controller->handOnDeactivationOfSystemFonts(std::move(notStarted));
        return true;
    };
}

// The page can go away while a deactivation is still running, and the observer captures this.
WizardFinishedViewController::~WizardFinishedViewController()
{
    GNotificationCenter::Default().RemoveObserver(this);
}

void WizardFinishedViewController::loadView()
{
    mView.setProgressShown(false);
}

void WizardFinishedViewController::viewDidAppear()
{
    WizardViewController::viewDidAppear();
    continueButton()->setTitle(GLocalizedStrings::Get("Finish"));
    cancelButton()->setHidden(true);
}

std::string WizardFinishedViewController::headline()
{
    return GLocalizedStrings::Get("WizardFinishedTitle");
}

void WizardFinishedViewController::continueButtonPressed(FirstLaunchWizardWindowController&)
{
    if (!mView.deactivateSystemFontsChecked())
    {
        finish();
        return;
    }
    // The flag and the observer are in place before the deactivation is started, so an answer that
    // comes at once is not missed.
    mWaiting = true;
    GNotificationCenter::Default().AddObserver(
        this, FontActivationChangeOperation::kNotification_FontActivationChangeOperationDone, nullptr,
        [this](const GNotification&) { fontDeactivationFinished(); }, GNotificationCenter::kDelivery_MainThread);
    mView.setProgressShown(true);
    backButton()->setHidden(true);
    continueButton()->setHidden(true);
    const std::weak_ptr<bool> alive = mAlive;
    const auto notStarted = [this, alive]()
    {
        // A deactivation that never started sends the page on as well. mWaiting keeps this from
        // finishing a second time when the notification came first, and the token is tested before
        // the member is read.
        if (!alive.expired() && mWaiting)
            fontDeactivationFinished();
    };
    if (!mDeactivate || !mDeactivate(notStarted))
        fontDeactivationFinished();
}

void WizardFinishedViewController::fontDeactivationFinished()
{
    // Removed first, so that a later activation change elsewhere in the application can't finish
    // the wizard again.
    GNotificationCenter::Default().RemoveObserver(this);
    mWaiting = false;
    mView.setProgressShown(false);
    backButton()->setHidden(false);
    continueButton()->setHidden(false);
    finish();
}

void WizardFinishedViewController::finish()
{
    // Font caches are cleaned while the wizard is still open, if the box is checked and a cleaner
    // was supplied. cancelWizard comes last, so nothing of the page is used here after the wizard
    // closes.
    FirstLaunchWizardWindowController* controller = wizard();
    if (mView.cleanFontCachesChecked() && mFontCacheCleaner)
        mFontCacheCleaner();
    if (controller != nullptr)
        controller->cancelWizard();
}
