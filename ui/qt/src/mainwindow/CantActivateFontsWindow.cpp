/*
 * Runs a modal report on fonts in conflict: a read-only table of two columns filled once from a
 * CantActivateFontsController, an OK button and a copy shortcut.
 * showCantActivateWindowWithConflicts() gives the controller both lists before it builds the
 * window, because the constructor reads the rows and does not follow later changes. Table row n is
 * the controller's row n, and copy() relies on this when it turns selected rows back into
 * controller rows.
 */
#include "CantActivateFontsWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "GLocalizedStrings.h"

CantActivateFontsWindow::CantActivateFontsWindow(const std::shared_ptr<CantActivateFontsController>& controller,
                                                 QWidget* parent)
    : QDialog(parent), mController(controller)
{
    setObjectName("CantActivateFonts");
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString::fromStdString(GLocalizedStrings::Get("CantActivateFontsTitle")));
    auto* column = new QVBoxLayout(this);
    mTable = new QTableWidget(static_cast<int>(controller->rows().size()), 2, this);
    mTable->setObjectName("fontTableView");
    mTable->setHorizontalHeaderLabels({QString::fromStdString(GLocalizedStrings::Get("FontDisplayNameColumn")),
                                       QString::fromStdString(GLocalizedStrings::Get("activationOutcome"))});
    // The cells are read-only and the table's sorting stays off, so its rows keep the controller's
    // order that copy() depends on.
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->hide();
    for (size_t row = 0; row < controller->rows().size(); ++row)
    {
        const int r = static_cast<int>(row);
        mTable->setItem(r, 0,
                        new QTableWidgetItem(QString::fromStdString(
                            controller->valueForColumn(row, CantActivateFontsController::kDisplayNameColumn))));
        mTable->setItem(r, 1,
                        new QTableWidgetItem(QString::fromStdString(
                            controller->valueForColumn(row, CantActivateFontsController::kOutcomeColumn))));
    }
    auto* copyAction = new QAction(this);
    copyAction->setShortcut(QKeySequence::Copy);
    // The window-wide scope makes the shortcut work whether the table or the OK button has the
    // focus.
    copyAction->setShortcutContext(Qt::WindowShortcut);
    connect(copyAction, &QAction::triggered, this, &CantActivateFontsWindow::copy);
    addAction(copyAction);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("okButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(mTable);
    column->addWidget(buttons);
    resize(520, 300);
}

void CantActivateFontsWindow::copy()
{
    // The set puts the rows in ascending order however they were picked: selecting row 4 and then
    // row 1 gives {1, 4}, so the copied text follows the table.
    std::set<size_t> rows;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows())
        rows.insert(static_cast<size_t>(index.row()));
    // With nothing selected the clipboard keeps what it has.
    if (rows.empty())
        return;
    const std::string text = mController->copyText(std::vector<size_t>(rows.begin(), rows.end()));
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void CantActivateFontsWindow::showCantActivateWindowWithConflicts(const std::shared_ptr<CoreAgentController>& bridge,
                                                                  const std::vector<TUInt32>& notActivated,
                                                                  const std::vector<TUInt32>& activatedOverConflict)
{
    auto controller = std::make_shared<CantActivateFontsController>(bridge);
    controller->setConflicts(notActivated, activatedOverConflict);
    CantActivateFontsWindow window(controller);
    // exec() runs a nested event loop and returns once the window is closed, by OK or otherwise.
    // The window then goes out of scope, and its table and buttons go with it as its children.
    window.exec();
}
