#include "PreferencesShellWindows.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>

#include "AppDelegate.h"
#include "AppMenus.h"
#include "ShellWindowRightSide.h"
#include "FirstLaunchWizardWindow.h"
#include "FirstLaunchWizardWindowController.h"
#include "FontCacheCleanerCommand.h"
#include "MainWindowController.h"
#include "PreviewPrinter.h"
#include "ShellVaultPreferences.h"
#include "ShellWindowMenus.h"
#include "StandalonePreferencesWindow.h"
#include "TressoryLoginWindow.h"
#include "VaultPreferencesView.h"

namespace
{
class PreferencesWindow : public IPreferencesWindow
{
public:
    PreferencesWindow() { ShellVaultPreferences::installInPreferencesWindow(); }
    void showWindow() override { (void)StandalonePreferencesWindow::showSharedWindow(); }
    void close() override { StandalonePreferencesWindow::prepareToBeDeallocated(); }
};

class Wizard : public IFirstLaunchWizard
{
public:
    Wizard()
    {
        FirstLaunchWizardWindow::SHooks hooks;
        hooks.fontCacheCleaner = &FontCacheCleanerCommand::run;
        // The vault page's controls, made with its window.
        auto vault = std::make_shared<QPointer<VaultPreferencesView>>();
        hooks.vaultControls = [vault](QWidget* parent)
        {
            *vault = ShellVaultPreferences::makeControls(parent);
            return vault->data();
        };
        hooks.refreshVaultDefaults = [vault]
        {
            if (*vault)
                (*vault)->controller().refreshDefaults();
        };
        FirstLaunchWizardWindow::installMaker(hooks);
    }
    bool showing() const override { return FirstLaunchWizardWindowController::showing(); }
    bool showAtLaunch() const override { return FirstLaunchWizardWindowController::showAtLaunch(); }
    void launchWithPluginInstaller(const std::shared_ptr<PluginInstaller>& installer) override
    {
        FirstLaunchWizardWindowController::launchWithPluginInstaller(installer);
    }
};

std::shared_ptr<CoreAgentController> Bridge()
{
    const auto window = MainWindowController::sharedInstance();
    return window ? window->coreAgentController() : nullptr;
}
}  // namespace

std::shared_ptr<IPreferencesWindow> PreferencesShellWindows::preferencesWindow()
{
    static const std::shared_ptr<IPreferencesWindow> window = std::make_shared<PreferencesWindow>();
    return window;
}

std::shared_ptr<IFirstLaunchWizard> PreferencesShellWindows::firstLaunchWizard()
{
    static const std::shared_ptr<IFirstLaunchWizard> wizard = std::make_shared<Wizard>();
    return wizard;
}

std::shared_ptr<ILoginWindow> PreferencesShellWindows::makeLoginWindow()
{
    const std::shared_ptr<TressoryLoginWindowController> window = TressoryLoginWindow::makeController(&Bridge);
    // A session of another account's vault offers a new vault or another one.
    const std::shared_ptr<VaultPreferenceController> vault = ShellVaultPreferences::makeWindowlessController();
    window->loginViewController()->setVaultOperations(
        [vault](const std::string& path) { vault->handleCreateNewVault(path, nullptr); },
        [vault](const std::string& path) { vault->handleSelectVault(path, nullptr); });
    return window;
}

std::shared_ptr<IApplicationMenus> PreferencesShellWindows::makeApplicationMenus(QMenuBar* bar)
{
    const bool ownBar = bar == nullptr;
    if (ownBar)
        bar = new QMenuBar();
    AppMenus::SHooks hooks;
    hooks.showPreferences = []() { preferencesWindow()->showWindow(); };
    hooks.showMainWindow = []()
    {
        if (const auto window = MainWindowController::sharedInstanceNoCreate())
            window->showWindow();
    };
    hooks.fontCacheCleaner = &FontCacheCleanerCommand::run;
    hooks.managePlugins = []()
    {
        if (auto* delegate = dynamic_cast<AppDelegate*>(GAppDelegate::Get().get()))
            if (const auto manager = delegate->pluginInstallController())
                manager->launchWithAutoInstall(false);
    };
    hooks.print = []()
    {
        if (const auto window = MainWindowController::sharedInstanceNoCreate())
            if (const auto printer = window->previewPrinter())
                printer->print();
    };
    auto* menus = new AppMenus(bar, hooks);
    // Delete goes to the list with the focus; with Alt the fonts leave the library.
    if (QAction* remove = menus->actionFor("delete:"))
        QObject::connect(remove, &QAction::triggered, menus,
                         []
                         { RouteShellDeleteCommand((QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0); });
    ShellWindowMenus::applicationMenusMade();
    // The bar owns the menus. A bar of their own goes with the handle unless
    // the main window took it meanwhile; a window's bar may go first (with
    // its window).
    const QPointer<AppMenus> guard(menus);
    const QPointer<QMenuBar> ownedBar(ownBar ? bar : nullptr);
    return std::shared_ptr<IApplicationMenus>(menus,
                                              [guard, ownedBar](IApplicationMenus*)
                                              {
                                                  if (ownedBar && ownedBar->parent() == nullptr)
                                                      delete ownedBar.data();
                                                  else
                                                      delete guard.data();
                                              });
}
