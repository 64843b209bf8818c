#include "QtShellDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "AppDelegate.h"
#include "GLocalizedStrings.h"

namespace
{
QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}
}  // namespace

int QtShellDialogs::runSchemaMismatchDialog()
{
    QMessageBox box;
    box.setObjectName("schemaMismatchDialog");
    box.setIcon(QMessageBox::Warning);
    box.setText(Text("SchemaVersionMismatch"));
    box.setInformativeText(Text("SchemaVersionMismatchInformativeText"));
    QPushButton* upgrade = box.addButton(Text("Upgrade..."), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(Text("Quit"), QMessageBox::RejectRole);
    QPushButton* backUp = box.addButton(Text("Create backup and perform upgrade..."), QMessageBox::ActionRole);
    upgrade->setObjectName("upgradeButton");
    quit->setObjectName("quitButton");
    backUp->setObjectName("backUpButton");
    box.setDefaultButton(upgrade);
    box.setEscapeButton(quit);
    (void)box.exec();
    if (box.clickedButton() == upgrade)
        return 1;
    if (box.clickedButton() == backUp)
        return 3;
    return 2;
}

std::optional<std::string> QtShellDialogs::runArchiveSavePanel(const std::string& folder, const std::string& title,
                                                               const std::string& proposedName,
                                                               bool quitInsteadOfCancel)
{
    QFileDialog panel;
    panel.setObjectName("archiveSavePanel");
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setNameFilter(QString("*.%1").arg(AppDelegate::kArchiveExtension));
    panel.setDefaultSuffix(AppDelegate::kArchiveExtension);
    panel.setWindowTitle(QString::fromStdString(title));
    panel.setDirectory(QString::fromStdString(folder));
    panel.selectFile(QString::fromStdString(proposedName));
    if (quitInsteadOfCancel)
        panel.setLabelText(QFileDialog::Reject, Text("Quit"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().first().toStdString();
}

std::optional<std::string> QtShellDialogs::runRestoreOpenPanel(const std::string& folder, const std::string& title)
{
    QFileDialog panel;
    panel.setObjectName("restoreOpenPanel");
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilter(QString("*.%1").arg(AppDelegate::kArchiveExtension));
    panel.setWindowTitle(QString::fromStdString(title));
    if (!folder.empty())
        panel.setDirectory(QString::fromStdString(folder));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().first().toStdString();
}
