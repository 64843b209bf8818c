#pragma once

// PluginWindowController: the plug-in manager, a dialog over a table with a
// row per plug-in description of the installer's catalogue. The check column
// ("pluginState") installs or removes the row's plug-in for its host copy;
// rows without a host copy are grey and disabled. Every other column shows
// the description field its identifier names.
//
// After each toggle the table is read again from the disk, so a failed
// change shows the state it left. Closing the window tells the user to
// restart a host whose plug-in was installed in this opening while one of
// this user's processes runs its program (or the binary its launcher starts,
// soffice.bin beside soffice).
//
// Main thread only; the table's first query waits for the catalogue and each
// toggle for its tools.

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "IAlertPresenter.h"
#include "LocalizeNibs.h"
#include "PluginInstaller.h"

class QDialog;
class QTableView;
class PluginTableModel;

class PluginWindowController : public QObject, public LocalizedWindowController
{
    Q_OBJECT

public:
    static const char* const kPluginState;        // "pluginState"
    static const char* const kFrameAutosaveName;  // "PluginManager_WindowFramePosition"

    struct SHooks
    {
        // The application's report of the installed plug-ins to the agent.
        std::function<void()> reportInstalledPlugins;
        // The executables of this user's running processes; the system's
        // list when unset.
        std::function<std::vector<std::string>()> runningPrograms;
    };

    PluginWindowController(std::shared_ptr<PluginInstaller> installer, SHooks hooks);
    ~PluginWindowController() override;

    void launch();
    void launchWithAutoInstall(bool install);
    void doneButtonPressed();
    // Installs (state true) or removes the row's plug-in, reports, reloads.
    void toggle(int row, bool wanted);

    bool areHostAppsLaunched();
    static SAlert hostAppsLaunchedErrorAlert();
    static SAlert installOrUpdatePluginConfirmAlert(bool componentsNeedInstalling);

    QTableView* tableView() const { return mTable; }
    const std::set<std::string>& hostAppPathForInstalledPluginSet() const { return mHostPaths; }
    bool installPluginsAtLoadTime() const { return mInstallAtLoad; }
    // The column of a field name, -1 when the table shows none.
    int columnOf(const std::string& identifier) const;

protected:
    QWidget* buildWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowShouldClose();

    std::shared_ptr<PluginInstaller> mInstaller;
    SHooks mHooks;
    QDialog* mDialog = nullptr;
    QTableView* mTable = nullptr;
    PluginTableModel* mModel = nullptr;
    std::set<std::string> mHostPaths;
    bool mInstallAtLoad = false;
};
