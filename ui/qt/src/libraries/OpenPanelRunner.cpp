/*
 * Turns a panel description into a configured QFileDialog, runs it and hands one answer to the
 * caller's callback. The constructor applies the description, then adds an optional check box that
 * follows the current choice. When the user confirms, accept() either keeps the list's selection
 * in mChosen or leaves the choice to QFileDialog. result() reads mChosen first and selectedFiles()
 * otherwise, and run() copies that answer before the dialog schedules its own deletion, so the
 * object has to be created with new.
 */
#include "OpenPanelRunner.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>

OpenPanelRunner::OpenPanelRunner(const SOpenPanel& panel, QWidget* window) : QFileDialog(window), mPanel(panel)
{
    // Set before anything else: the layout grid, "listView" and "fileNameEdit" used further down
    // are widgets of Qt's own dialog, and a native one would not offer them.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowTitle(QString::fromStdString(panel.title));
    setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    setAcceptMode(QFileDialog::AcceptOpen);
    switch (panel.kind)
    {
        case SOpenPanel::kKind_AddFonts:
            setFileMode(QFileDialog::ExistingFiles);
            break;
        case SOpenPanel::kKind_SelectApp:
            setFileMode(QFileDialog::ExistingFile);
            setNameFilters({tr("Applications (*.desktop)"), tr("All files (*)")});
            break;
        case SOpenPanel::kKind_Locate:
            setFileMode(QFileDialog::ExistingFile);
            break;
        case SOpenPanel::kKind_Collect:
            setFileMode(QFileDialog::Directory);
            setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    // ReadOnly takes away renaming and deleting in the dialog along with the New Folder button.
    setOption(QFileDialog::ReadOnly, !panel.canCreateFolders);
    if (!panel.startFolder.empty())
        setDirectory(QString::fromStdString(panel.startFolder));
    if (!panel.message.empty())
        setToolTip(QString::fromStdString(panel.message));
    if (panel.checkBoxTitle)
    {
        mCheckBox = new QCheckBox(QString::fromStdString(*panel.checkBoxTitle), this);
        mCheckBox->setChecked(panel.checkBoxState);
        // Stays disabled until follow finds an existing path that accessoryEnabledFor accepts. Its
        // checked state is reported by result() even while it is disabled.
        mCheckBox->setEnabled(false);
        mCheckBox->setFixedSize(400, 23);
        // rowCount() is the index of the first free row: in a grid with rows 0 to 3 the box goes
        // into row 4, across all columns.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(mCheckBox, grid->rowCount(), 0, 1, grid->columnCount());
        // The first chosen path decides, however it was chosen: a click, a
        // typed name or a selection made by the program.
        const auto follow = [this]
        {
            const QStringList chosen = selectedFiles();
            const QString path = chosen.isEmpty() ? QString() : chosen.front();
            // A half-typed name that matches no file leaves the box as it was, so it does not
            // flicker while the user types.
            if (mPanel.accessoryEnabledFor && QFileInfo::exists(path))
                mCheckBox->setEnabled(mPanel.accessoryEnabledFor(path.toStdString()));
        };
        connect(this, &QFileDialog::currentChanged, this, follow);
        if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
            if (view->selectionModel())
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(name, &QLineEdit::textChanged, this, follow);
    }
    setMinimumWidth(std::max(minimumWidth(), int(panel.minimumWidth)));
    if (width() < panel.minimumWidth)
        resize(int(panel.minimumWidth), height());
}

QStringList OpenPanelRunner::SelectedInView() const
{
    QStringList paths;
    const auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->selectionModel())
        return paths;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
    {
        QModelIndex source = index;
        // QFileSystemModel understands only its own indexes, so an index of a proxy laid over it
        // is mapped back before filePath() is asked.
        if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(view->model()))
            source = proxy->mapToSource(index);
        if (const auto* model = qobject_cast<const QFileSystemModel*>(source.model()))
            paths << model->filePath(source);
    }
    return paths;
}

void OpenPanelRunner::accept()
{
    // A folder chosen where files are asked for is taken as it is.
    if (mPanel.kind == SOpenPanel::kKind_AddFonts || mPanel.kind == SOpenPanel::kKind_Locate)
    {
        const QStringList selected = SelectedInView();
        const bool folder =
            std::any_of(selected.begin(), selected.end(), [](const QString& p) { return QFileInfo(p).isDir(); });
        // Files selected next to the folder are taken along. Where only one choice is allowed, two
        // selected entries fall through to QFileDialog's own handling.
        if (folder && (mPanel.multiple || selected.size() == 1))
        {
            mChosen = selected;
            // Skips QFileDialog::accept(), which in the file modes would enter the folder and keep
            // the dialog open.
            QDialog::accept();
            return;
        }
    }
    // result() prefers mChosen, so a leftover list would hide what QFileDialog accepts now.
    mChosen.clear();
    QFileDialog::accept();
}

SOpenPanelResult OpenPanelRunner::result() const
{
    SOpenPanelResult answer;
    // Qualified because this class's result() hides QDialog's. The paths are filled in whatever
    // the outcome, so callers test ok before using them.
    answer.ok = QDialog::result() == QDialog::Accepted;
    for (const QString& path : mChosen.isEmpty() ? selectedFiles() : mChosen)
        answer.paths.push_back(path.toStdString());
    // With three paths and a single choice allowed, only the first is kept.
    if (!mPanel.multiple && answer.paths.size() > 1)
        answer.paths.resize(1);
    answer.checkBoxState = mCheckBox && mCheckBox->isChecked();
    return answer;
}

void OpenPanelRunner::run(IFontCommandsHost::FPanelDone done)
{
    if (mPanel.kind == SOpenPanel::kKind_Locate)
    {
        setWindowModality(Qt::ApplicationModal);
        exec();
        const SOpenPanelResult answer = result();
        deleteLater();
        if (done)
            done(answer);
        return;
    }
    setWindowModality(Qt::WindowModal);
    QPointer<OpenPanelRunner> self(this);
    // finished is emitted for confirming and cancelling alike, so done also hears of a cancelled
    // panel, with ok false.
    connect(this, &QDialog::finished, this,
            [self, done](int)
            {
                if (!self)
                    return;
                const SOpenPanelResult answer = self->result();
                // The dialog is still emitting its signal here, so it may only be deleted once
                // control is back in the event loop.
                self->deleteLater();
                if (done)
                    done(answer);
            });
    open();
}
