/*
 * Shows the controller's list of rejected fonts and hands the user's choices back to it. The
 * controller is held weakly and locked at each use, so a callback that outlives it does nothing.
 * Rows are kept and sorted by the controller; Fill() copies them into the table in the same order,
 * which lets a table row number serve as the controller's row number. beginSheet() and endSheet()
 * open and hide the window, and mShowing tells reject() whether a decision is still due. An
 * application-wide event filter, in place from constructor to destructor, reports other modal
 * windows closing.
 */
#include "ProblemFontsWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "AddFontOperation.h"
#include "GLocalizedStrings.h"

namespace
{
// The report's columns: the file and its reason.
const char* Column(int section)
{
    // Sorting and filling both use this mapping, so a header click sorts by the key whose values
    // that column shows.
    return section == 0 ? AddFontOperation::kOriginalFontKey : AddFontOperation::kReasonKey;
}
}  // namespace

ProblemFontsWindow::ProblemFontsWindow(const std::shared_ptr<ProblemFontsWindowController>& controller,
                                       QWidget* mainWindow)
    : QDialog(mainWindow), mController(controller)
{
    setObjectName("ProblemFontsWindow");
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    mTitle = new QLabel(this);
    mTitle->setObjectName("problemFontsTitleText");
    QFont bold = mTitle->font();
    bold.setBold(true);
    mTitle->setFont(bold);
    mInfo = new QLabel(this);
    mInfo->setObjectName("problemFontsInfoText");
    mInfo->setWordWrap(true);
    mTable = new QTableWidget(0, 2, this);
    mTable->setObjectName("tableView");
    mTable->setHorizontalHeaderLabels({QString::fromStdString(GLocalizedStrings::Get("ProblemFontsFileColumn")),
                                       QString::fromStdString(GLocalizedStrings::Get("ProblemFontsReasonColumn"))});
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->horizontalHeader()->setStretchLastSection(true);
    // Only the indicator is switched on, not the table's own sorting. Were the table to reorder
    // its items, a double-clicked row would no longer match the controller's row.
    mTable->horizontalHeader()->setSortIndicatorShown(true);
    mTable->horizontalHeader()->setSectionsClickable(true);
    mTable->verticalHeader()->hide();
    connect(mTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order)
            {
                if (const auto c = mController.lock())
                {
                    // The controller sorts first, as Fill() reads the rows back in their new
                    // order.
                    c->sortRowsByColumn(Column(section), order == Qt::AscendingOrder);
                    Fill();
                }
            });
    connect(mTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int)
            {
                if (const auto c = mController.lock())
                    c->handleProblemFontTableDoubleClick(row);
            });
    mAdd = new QPushButton(this);
    mAdd->setObjectName("addButton");
    mDoNotAdd = new QPushButton(this);
    mDoNotAdd->setObjectName("doNotAddButton");
    connect(mAdd, &QPushButton::clicked, this,
            [this]
            {
                if (const auto c = mController.lock())
                    c->addButtonPressed();
            });
    connect(mDoNotAdd, &QPushButton::clicked, this,
            [this]
            {
                if (const auto c = mController.lock())
                    c->doNotAddButtonPressed();
            });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mDoNotAdd);
    buttons->addWidget(mAdd);
    column->addWidget(mTitle);
    column->addWidget(mInfo);
    column->addWidget(mTable);
    column->addLayout(buttons);
    resize(560, 360);
    // Installed on the application, since the dialogs to watch can belong to any part of it.
    qApp->installEventFilter(this);
}

ProblemFontsWindow::~ProblemFontsWindow()
{
    qApp->removeEventFilter(this);
}

// The loop looks only at direct children of the main window and leaves out this window, so a sheet
// opened on another sheet is not found by it. Without a main window the first test alone decides.
bool ProblemFontsWindow::isModalDialogOpen()
{
    if (QApplication::activeModalWidget() != nullptr)
        return true;
    // A sheet is a window-modal child of the main window.
    if (const QWidget* main = parentWidget())
        for (const QWidget* child : main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != this && child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
                return true;
    return false;
}

void ProblemFontsWindow::Fill()
{
    // The locked pointer keeps the controller alive until the table is filled.
    const auto c = mController.lock();
    if (!c)
        return;
    const auto& rows = c->problemFontsArray();
    // Shrinking the count deletes the items of the dropped rows, and setItem() deletes the item it
    // replaces, so Fill() can be run again without clearing the table.
    mTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int col = 0; col < 2; ++col)
            mTable->setItem(row, col,
                            new QTableWidgetItem(QString::fromStdString(c->valueForColumn(row, Column(col)))));
}

void ProblemFontsWindow::beginSheet()
{
    const auto c = mController.lock();
    if (!c)
        return;
    Fill();
    mTitle->setText(QString::fromStdString(c->titleText()));
    mInfo->setText(QString::fromStdString(c->infoText()));
    const bool canAdd = c->canAddInPlace();
    // When adding in place is not possible the button is hidden and the declining button becomes
    // the default, so Enter never lands on a hidden button.
    mAdd->setVisible(canAdd);
    mAdd->setText(QString::fromStdString(c->addButtonTitle()));
    mDoNotAdd->setText(QString::fromStdString(c->doNotAddButtonTitle()));
    (canAdd ? mAdd : mDoNotAdd)->setDefault(true);
    // Set before open(), which returns at once, so that a dismissal from then on reaches the
    // controller.
    mShowing = true;
    open();
}

void ProblemFontsWindow::endSheet()
{
    // Cleared before hiding: from here on reject() no longer asks the controller.
    mShowing = false;
    hide();
}

// QDialog sends closing by the title bar through here as well. While the sheet is showing, the
// window is not hidden here but stays up until endSheet() is called.
void ProblemFontsWindow::reject()
{
    // Escape declines, as the declining button does.
    if (const auto c = mController.lock())
        if (mShowing)
        {
            c->doNotAddButtonPressed();
            return;
        }
    // Reached when the controller is gone or no sheet is showing; the dialog then closes in the
    // ordinary way.
    QDialog::reject();
}

bool ProblemFontsWindow::RevealWithFileManager(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Waits up to three seconds but keeps handling events meanwhile, so other slots may run before
    // this returns. A timeout or an absent service comes back as an error message, which counts as
    // false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void ProblemFontsWindow::revealFile(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    // The fallback opens the folder without selecting the file: "/fonts" for "/fonts/a.ttf".
    if (!RevealWithFileManager(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

bool ProblemFontsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // This window's own hiding is left out, so ending the sheet does not count as another dialog
    // closing. The widget test must come before the cast below, because the filter sees every kind
    // of object.
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType())
    {
        const auto* widget = static_cast<QWidget*>(watched);
        // The report waits for the next turn of the event loop, when the dialog has finished
        // hiding. With this window as context, the call is dropped if the window is destroyed
        // first.
        if (widget->isWindow() && widget->windowModality() != Qt::NonModal)
            QTimer::singleShot(0, this,
                               [this]
                               {
                                   if (const auto c = mController.lock())
                                       c->modalDialogDidClose();
                               });
    }
    return QDialog::eventFilter(watched, event);
}
