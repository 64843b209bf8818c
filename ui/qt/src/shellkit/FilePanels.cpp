/*
 * Sets up QFileDialogs and runs them either as a window-modal sheet or in a blocking modal loop,
 * mapping both results to the same two button codes. The caller reads the chosen paths from the
 * panel afterwards. The image drag and the layout helper share no state with the panels.
 */
#include "FilePanels.h"

#include <QDrag>
#include <QFileDialog>
#include <QGridLayout>
#include <QLayout>
#include <QMimeData>

namespace
{
// Empty arguments leave the panel as it is. The folder goes first, so that the file is selected in
// it.
void Prepare(QFileDialog& panel, const QString& folder, const QString& file)
{
    if (!folder.isEmpty())
        panel.setDirectory(folder);
    if (!file.isEmpty())
        panel.selectFile(file);
}
}  // namespace

QFileDialog* FilePanels::makeOpenPanel(QWidget* parent)
{
    auto* panel = new QFileDialog(parent);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFiles);
    return panel;
}

QFileDialog* FilePanels::makeSavePanel(QWidget* parent)
{
    auto* panel = new QFileDialog(parent);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    return panel;
}

void FilePanels::deprecatedBeginSheetForDirectory(QFileDialog& panel, const QString& folder, const QString& file,
                                                  const QStringList& types, QWidget* window, FDidEnd didEnd)
{
    if (!types.isEmpty())
    {
        QStringList patterns;
        for (const QString& type : types)
            patterns << "*." + type;
        // The types ttf and otf give the single filter "*.ttf *.otf", so both show at once.
        panel.setNameFilter(patterns.join(' '));
    }
    Prepare(panel, folder, file);
    // Passing the flags keeps the panel a dialog; setParent without them resets the flags and
    // would embed it in the window.
    if (window != nullptr && panel.parentWidget() != window)
        panel.setParent(window, panel.windowFlags());
    panel.setWindowModality(Qt::WindowModal);
    QFileDialog* target = &panel;
    // Single shot, so a panel used for a second sheet doesn't call the first didEnd again. The
    // lambda holds its own copy of didEnd because open() returns before the panel closes.
    QObject::connect(
        &panel, &QDialog::finished, &panel,
        [target, didEnd](int result)
        {
            if (didEnd)
                didEnd(*target, result == QDialog::Accepted ? kOKButton : kCancelButton);
        },
        Qt::SingleShotConnection);
    panel.open();
}

int FilePanels::deprecatedRunModalForDirectory(QFileDialog& panel, const QString& folder, const QString& file)
{
    Prepare(panel, folder, file);
    panel.setWindowModality(Qt::ApplicationModal);
    return panel.exec() == QDialog::Accepted ? kOKButton : kCancelButton;
}

QStringList FilePanels::deprecatedFilenames(const QFileDialog& panel)
{
    return panel.selectedFiles();
}

QString FilePanels::deprecatedFilename(const QFileDialog& panel)
{
    const QStringList files = panel.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

Qt::DropAction FilePanels::deprecatedDragImage(QPixmap image, QPoint at, QPoint imageOrigin, QMimeData* data,
                                               QWidget& source)
{
    auto* drag = new QDrag(&source);
    drag->setMimeData(data);
    drag->setPixmap(image);
    // A point of (30, 40) and an image origin of (10, 15) give the hot spot (20, 25).
    drag->setHotSpot(at - imageOrigin);
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void FilePanels::addSubviewWithDefaultConstraints(QWidget& container, QWidget& view)
{
    QLayout* layout = container.layout();
    if (layout == nullptr)
    {
        layout = new QGridLayout(&container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Views added to a grid share cell (0, 0) and so overlap, while another kind of layout places
    // them by its own rule.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addWidget(&view, 0, 0);
    else
        layout->addWidget(&view);
}
