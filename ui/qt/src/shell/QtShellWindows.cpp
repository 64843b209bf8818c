#include "QtShellWindows.h"

#include <QApplication>
#include <QMainWindow>

#include "IAlertPresenter.h"
#include "GlyphWindowController.h"
#include "IAppDelegate.h"
#include "PluginWindowController.h"
#include "PreferencesShellWindows.h"

namespace
{
class PluginManagerWindow : public IPluginManagerWindow
{
public:
    explicit PluginManagerWindow(const std::shared_ptr<PluginInstaller>& installer) : mController(installer, Hooks()) {}

    int runInstallOrUpdatePluginConfirmAlert(bool componentsNeedUpdate) override
    {
        const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
        if (!presenter)
            return 0;
        const int answer =
            presenter->RunModal(PluginWindowController::installOrUpdatePluginConfirmAlert(componentsNeedUpdate));
        if (answer == 0)
            return QtShellWindows::kInstallAnswer;
        return answer == 1 ? QtShellWindows::kSecondButtonAnswer : 0;
    }
    void launchWithAutoInstall(bool install) override { mController.launchWithAutoInstall(install); }
    void close() override { mController.doneButtonPressed(); }

    PluginWindowController mController;

private:
    static PluginWindowController::SHooks Hooks()
    {
        PluginWindowController::SHooks hooks;
        hooks.reportInstalledPlugins = []
        {
            if (const auto delegate = GAppDelegate::Get())
                delegate->reportInstalledPlugins();
        };
        return hooks;
    }
};

QMainWindow* MainWindowWidget()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->objectName() == "mainWindow")
            return window;
    return nullptr;
}
}  // namespace

std::shared_ptr<ILoginWindow> QtShellWindows::makeLoginWindow()
{
    return PreferencesShellWindows::makeLoginWindow();
}

std::shared_ptr<IPluginManagerWindow> QtShellWindows::makePluginManagerWindow(
    const std::shared_ptr<PluginInstaller>& installer)
{
    return std::make_shared<PluginManagerWindow>(installer);
}

std::shared_ptr<IFirstLaunchWizard> QtShellWindows::firstLaunchWizard()
{
    return PreferencesShellWindows::firstLaunchWizard();
}

std::shared_ptr<IPreferencesWindow> QtShellWindows::preferencesWindow()
{
    return PreferencesShellWindows::preferencesWindow();
}

std::shared_ptr<IApplicationMenus> QtShellWindows::makeApplicationMenus()
{
    QMainWindow* window = MainWindowWidget();
    return PreferencesShellWindows::makeApplicationMenus(window ? window->menuBar() : nullptr);
}

void QtShellWindows::closeWindowsForLogout()
{
    // The floating previews close with the preview pane, which the main
    // window's controller ends.
    GlyphWindowController::closeAllGlyphWindows();
}

PluginWindowController* QtShellWindows::controllerOf(IPluginManagerWindow& window)
{
    auto* manager = dynamic_cast<PluginManagerWindow*>(&window);
    return manager ? &manager->mController : nullptr;
}
