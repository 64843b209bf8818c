#include "QtVaultPanels.h"

#include <QFileDialog>

#include "FilePanels.h"
#include "GLocalizedStrings.h"

const char* const QtVaultPanels::kNewPanelName = "newVaultPanel";
const char* const QtVaultPanels::kSelectPanelName = "selectVaultPanel";

namespace
{
// Shows the panel as a sheet on the window, or modally without one, then
// hands the first chosen path (nothing on Cancel) to done; the panel goes
// once it has answered.
void Run(QFileDialog* panel, const std::string& folder, const std::string& name, void* window,
         const IVaultPanels::FDone& done)
{
    const auto finish = [done](QFileDialog& ended, int returnCode)
    {
        const QString chosen = FilePanels::deprecatedFilename(ended);
        ended.deleteLater();
        if (!done)
            return;
        if (returnCode == FilePanels::kOKButton && !chosen.isEmpty())
            done(chosen.toStdString());
        else
            done(std::nullopt);
    };
    const QString start = QString::fromStdString(folder);
    const QString proposed = QString::fromStdString(name);
    if (window != nullptr)
    {
        FilePanels::deprecatedBeginSheetForDirectory(*panel, start, proposed, {}, static_cast<QWidget*>(window),
                                                     finish);
        return;
    }
    const int returnCode = FilePanels::deprecatedRunModalForDirectory(*panel, start, proposed);
    finish(*panel, returnCode);
}
}  // namespace

void QtVaultPanels::beginNewVaultPanel(const std::string& folder, const std::string& name, void* window, FDone done)
{
    QFileDialog* panel = FilePanels::makeSavePanel(static_cast<QWidget*>(window));
    panel->setObjectName(kNewPanelName);
    panel->setWindowTitle(QString::fromStdString(GLocalizedStrings::Get("NewVaultPanelTitle")));
    panel->setNameFilter(QString("*.%1").arg(VaultPreferenceController::kVaultExtension));
    panel->setDefaultSuffix(VaultPreferenceController::kVaultExtension);
    Run(panel, folder, name, window, done);
}

void QtVaultPanels::beginSelectVaultPanel(const std::string& folder, const std::string& name, void* window, FDone done)
{
    // A vault is a folder: the panel picks one folder and shows folders only,
    // so the way to it stays open; whether it is a vault is the agent's call.
    QFileDialog* panel = FilePanels::makeOpenPanel(static_cast<QWidget*>(window));
    panel->setObjectName(kSelectPanelName);
    panel->setWindowTitle(QString::fromStdString(GLocalizedStrings::Get("SelectVaultPanelTitle")));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    Run(panel, folder, name, window, done);
}
