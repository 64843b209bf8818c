/*
 * Shows the installer's plug-in descriptions in a table whose check boxes install or remove them.
 * An edit goes from the model's setData to toggle in the controller, which calls the installer and
 * then refills the model, so the boxes follow the descriptions rather than the click. Host paths
 * collected by toggle last for one opening: launch empties them, and closing compares them with
 * the running programs before emptying them again. The window frame travels through the user
 * defaults as Base64 text, written on close or minimise and read on launch.
 */
#include "PluginWindowController.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "FolderUtils.h"
#include "GLocalizedStrings.h"
#include "GUserDefaults.h"

const char* const PluginWindowController::kPluginState = "pluginState";
const char* const PluginWindowController::kFrameAutosaveName = "PluginManager_WindowFramePosition";

namespace
{
// One table column: the key that selects a cell's value, and the title shown until setHeaderData
// replaces it.
struct SColumn
{
    const char* identifier;
    const char* title;
};
// The state column first; the others name description fields.
const SColumn kColumns[] = {
    {PluginWindowController::kPluginState, "Installed"},
    {"hostAppDisplayName", "Application"},
    {"shortName", "Plug-in"},
    {"pluginVersion", "Version"},
    {"hostApplicationFullPath", "Location"},
};
}  // namespace

// Flat model over the descriptions it was last handed. It changes no plug-in itself: a check
// change is passed to the owner, which calls reload in return.
class PluginTableModel : public QAbstractTableModel
{
public:
    PluginTableModel(PluginWindowController& owner, QObject* parent) : QAbstractTableModel(parent), mOwner(owner) {}

    // The swap has to sit between the begin and end calls, so that an attached view drops its old
    // indexes before it asks for rows of the new list.
    void reload(std::vector<PlugInPtr> plugins)
    {
        beginResetModel();
        mPlugins = std::move(plugins);
        endResetModel();
    }
    const std::vector<PlugInPtr>& plugins() const { return mPlugins; }

    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a cell, and cells have no children here; only the root reports rows
        // and, below, columns.
        return parent.isValid() ? 0 : static_cast<int>(mPlugins.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A title stored by setHeaderData wins over the one in kColumns. Row headers and other
        // roles fall through to Qt's default.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(std::size(kColumns)))
            return mTitles.value(section, QString::fromUtf8(kColumns[section].title));
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return false;
        mTitles[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(mPlugins.size()))
            return {};
        const PlugIn& plugin = *mPlugins[static_cast<size_t>(index.row())];
        // Answered before the column is looked at, so the whole row turns grey when the host is
        // not installed.
        if (role == Qt::ForegroundRole)
            return QColor(plugin.hostApplicationIsInstalled() ? Qt::black : Qt::gray);
        const std::string identifier = kColumns[index.column()].identifier;
        if (identifier == PluginWindowController::kPluginState)
        {
            if (role == Qt::CheckStateRole)
                return plugin.isInstalled() ? Qt::Checked : Qt::Unchecked;
            // No text for the state column, which leaves the check box alone in its cell.
            return {};
        }
        if (role != Qt::DisplayRole)
            return {};
        // Only string values are displayed; a field that is absent or of another type gives an
        // empty cell.
        const GDictValue value = plugin.valueForKey(identifier);
        if (const std::string* text = value.GetString())
            return QString::fromStdString(*text);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const PlugIn& plugin = *mPlugins[static_cast<size_t>(index.row())];
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        // Without this flag a view will not let the user change the box, and setData below refuses
        // the row for callers that bypass the view.
        if (plugin.hostApplicationIsInstalled())
            flags |= Qt::ItemIsEnabled;
        if (std::string(kColumns[index.column()].identifier) == PluginWindowController::kPluginState)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsEnabled))
            return false;
        // By the time this returns, toggle has reset the model, so no dataChanged is emitted here
        // and the index passed in is no longer valid. True means the request was handled, even
        // when the installer refused it: the reset makes the view read the real state again.
        mOwner.toggle(index.row(), value.toInt() == Qt::Checked);
        return true;
    }

private:
    PluginWindowController& mOwner;
    std::vector<PlugInPtr> mPlugins;
    QMap<int, QString> mTitles;
};

PluginWindowController::PluginWindowController(std::shared_ptr<PluginInstaller> installer, SHooks hooks)
    : mInstaller(std::move(installer)), mHooks(std::move(hooks))
{
}

PluginWindowController::~PluginWindowController() = default;

QWidget* PluginWindowController::buildWindow()
{
    mDialog = new QDialog;
    mDialog->setObjectName("PluginWindow");
    mDialog->setWindowTitle("Plug-in Manager");
    auto* layout = new QVBoxLayout(mDialog);
    mTable = new QTableView(mDialog);
    // The model is a child of the table and the table a child of the dialog, so deleting the
    // dialog removes all three.
    mModel = new PluginTableModel(*this, mTable);
    mTable->setModel(mModel);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(mTable);
    auto* buttons = new QDialogButtonBox(mDialog);
    QPushButton* done = buttons->addButton("Done", QDialogButtonBox::AcceptRole);
    connect(done, &QPushButton::clicked, this, [this] { doneButtonPressed(); });
    layout->addWidget(buttons);
    mDialog->resize(720, 260);
    // The filter is how this object learns that the dialog is closing or being minimised; without
    // it neither the frame nor the restart alert would be handled.
    mDialog->installEventFilter(this);
    return mDialog;
}

// Compares text, not pointers, so any equal string matches: "pluginVersion" gives 3, the fourth
// entry of kColumns.
int PluginWindowController::columnOf(const std::string& identifier) const
{
    for (size_t i = 0; i < std::size(kColumns); ++i)
    {
        if (identifier == kColumns[i].identifier)
            return static_cast<int>(i);
    }
    return -1;
}

// Prepares the window only when it is not on screen; a visible one is just brought to the front,
// keeping its rows and collected host paths.
void PluginWindowController::launch()
{
    if (!mDialog || !mDialog->isVisible())
    {
        mHostPaths.clear();
        loadWindow();
        localizeWindow();
        // Runs before the reload below, so that the first rows shown already include what was
        // installed here.
        if (mInstallAtLoad && mInstaller)
            mInstaller->autoInstallAllPlugins();
        // Cleared even without an installer: one request serves one opening.
        mInstallAtLoad = false;
        mModel->reload(mInstaller ? mInstaller->allPlugins() : std::vector<PlugInPtr>{});
        const std::string frame = GUserDefaults::Standard().GetString(kFrameAutosaveName);
        // With no saved frame the dialog keeps the size buildWindow gave it.
        if (!frame.empty())
            mDialog->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(frame)));
        mDialog->show();
    }
    mDialog->raise();
    mDialog->activateWindow();
}

// The flag must be set before launch, which reads and clears it while preparing the window.
void PluginWindowController::launchWithAutoInstall(bool install)
{
    mInstallAtLoad = install;
    launch();
}

void PluginWindowController::doneButtonPressed()
{
    // A closed window is not closed again: its closing saves the frame and
    // may tell the user to restart a host.
    if (mDialog && mDialog->isVisible())
        mDialog->close();
}

// Does nothing for a row outside the list or without an installer. Otherwise the report and the
// reload at the end run whether the change succeeded or failed.
void PluginWindowController::toggle(int row, bool wanted)
{
    const auto& plugins = mModel->plugins();
    if (row < 0 || row >= static_cast<int>(plugins.size()) || !mInstaller)
        return;
    // A copy of the pointer, not a reference into the model's list, because the reload below
    // replaces that list.
    const PlugInPtr plugin = plugins[static_cast<size_t>(row)];
    // A plug-in without a host path is recorded under the empty string.
    const std::string host = plugin->hostApplicationFullPath().value_or("");
    if (wanted)
    {
        std::string whyNot;
        if (mInstaller->installPlugin(plugin, &whyNot))
            mHostPaths.insert(host);
        else if (auto presenter = GAlertPresenter::Get())
            presenter->RunModal(PluginInstaller::componentErrorAlertWithTitle(
                PluginInstaller::installFailedTitle({plugin->hostAppDisplayName()}), whyNot));
    }
    else if (mInstaller->uninstallPlugin(plugin))
        mHostPaths.erase(host);
    if (mHooks.reportInstalledPlugins)
        mHooks.reportInstalledPlugins();
    mModel->reload(mInstaller->allPlugins());
}

// Tells whether a collected host path matches a running program. The hook, when set, replaces the
// system's list entirely rather than adding to it.
bool PluginWindowController::areHostAppsLaunched()
{
    std::vector<std::string> running;
    if (mHooks.runningPrograms)
        running = mHooks.runningPrograms();
    else
    {
        for (const SRunningApplication& application : RunningApplications::deprecatedLaunchedApplications())
            running.push_back(application.path);
    }
    for (const std::string& program : running)
    {
        // A launcher script's binary counts as its host.
        const std::string launcher = program.size() > 4 && program.compare(program.size() - 4, 4, ".bin") == 0
                                         ? program.substr(0, program.size() - 4)
                                         : program;
        // Both spellings are tried. A running "/opt/office/soffice.bin" matches a collected
        // "/opt/office/soffice" through the shortened form, while a host whose own path ends in
        // ".bin" still matches through the full one.
        if (mHostPaths.count(program) || mHostPaths.count(launcher))
            return true;
    }
    return false;
}

SAlert PluginWindowController::hostAppsLaunchedErrorAlert()
{
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("HostAppsLaunchedErrorMsgText");
    alert.informativeText = GLocalizedStrings::Get("HostAppsLaunchedErrorInfoText");
    alert.buttons = {GLocalizedStrings::Get("OK")};
    return alert;
}

// The flag picks both the message and the label of the second button: "Quit" when components are
// needed, otherwise "No".
SAlert PluginWindowController::installOrUpdatePluginConfirmAlert(bool componentsNeedInstalling)
{
    SAlert alert;
    alert.style = SAlert::kStyle_Informational;
    alert.messageText =
        GLocalizedStrings::Get(componentsNeedInstalling ? "InstallSDKMesssageText" : "InstallPlugInMesssageText");
    alert.buttons = {GLocalizedStrings::Get("InstallEllipsis"),
                     GLocalizedStrings::Get(componentsNeedInstalling ? "Quit" : "No")};
    alert.escapeButton = 1;
    return alert;
}

// Saves the frame and hides the dialog before the alert, so the modal alert does not run over an
// open plug-in window. The host paths are emptied last because areHostAppsLaunched reads them.
void PluginWindowController::windowShouldClose()
{
    GUserDefaults::Standard().SetString(kFrameAutosaveName, mDialog->saveGeometry().toBase64().toStdString());
    mDialog->hide();
    if (areHostAppsLaunched())
    {
        if (auto presenter = GAlertPresenter::Get())
            presenter->RunModal(hostAppsLaunchedErrorAlert());
    }
    mHostPaths.clear();
}

// Watches without consuming: the base call returns false, so the dialog still receives its own
// close and state events.
bool PluginWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mDialog && event->type() == QEvent::Close)
        windowShouldClose();
    if (watched == mDialog && event->type() == QEvent::WindowStateChange && mDialog->isMinimized())
        GUserDefaults::Standard().SetString(kFrameAutosaveName, mDialog->saveGeometry().toBase64().toStdString());
    return QObject::eventFilter(watched, event);
}
