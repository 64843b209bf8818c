/*
 * Reads the keyboard and mouse on demand, and works on headers, menu actions and item views
 * through Qt's public calls, keeping no state of its own. A header's layout goes out as
 * identifiers with widths in visual order and comes back as a list of moves applied one by one.
 * Menus are climbed from action to menu to that menu's own action, and focus is climbed from
 * widget to parent.
 */
#include "ShellCategories.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "TableAutosaving.h"

// Held in an action's data.
Q_DECLARE_METATYPE(std::shared_ptr<WorkgroupProxy>)

const int HeaderAutosaving::kColumnIdentifierRole = Qt::UserRole + 0x4C41;

bool EventExtras::isCommandKeyDown()
{
    // The query asks the window system for the keys held now; the modifiers Qt keeps from the last
    // input event could be stale outside an event handler.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool EventExtras::isShiftKeyDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool EventExtras::isOptionKeyDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool EventExtras::isControlKeyDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier);
}

QPoint EventExtras::locationInView(const QWidget& view)
{
    return view.mapFromGlobal(QCursor::pos());
}

namespace
{
std::string IdentifierOf(const QHeaderView& header, int logical)
{
    const QAbstractItemModel* model = header.model();
    if (model == nullptr)
        return std::string();
    const QVariant identifier =
        model->headerData(logical, header.orientation(), HeaderAutosaving::kColumnIdentifierRole);
    // A column that answers nothing under the role is known by its header text, so its saved
    // layout is found again only while that text stays the same.
    if (identifier.isValid())
        return identifier.toString().toStdString();
    return model->headerData(logical, header.orientation(), Qt::DisplayRole).toString().toStdString();
}
}  // namespace

GDictionary HeaderAutosaving::dictionaryForAutosavingLayout(const QHeaderView& header)
{
    std::vector<TableAutosaving::SColumn> columns;
    // Visual order makes the place in the list the column's place on screen: sections 0, 1, 2
    // shown as 2, 0, 1 are saved as 2, 0, 1.
    for (int visual = 0; visual < header.count(); ++visual)
    {
        const int logical = header.logicalIndex(visual);
        columns.push_back({IdentifierOf(header, logical), static_cast<double>(header.sectionSize(logical))});
    }
    return TableAutosaving::dictionaryForAutosavingLayout(columns);
}

void HeaderAutosaving::adjustLayoutForAutosavedDictionary(QHeaderView& header, const GDictionary& layout)
{
    // Indexed by logical section, which moveSection does not change, so the list stays right while
    // the loop below reorders the header.
    std::vector<std::string> identifiers;
    for (int logical = 0; logical < header.count(); ++logical)
        identifiers.push_back(IdentifierOf(header, logical));
    for (const TableAutosaving::SMove& move : TableAutosaving::adjustLayoutForAutosavedDictionary(layout, identifiers))
    {
        int logical = -1;
        for (int i = 0; i < header.count() && logical < 0; ++i)
            if (identifiers[static_cast<size_t>(i)] == move.identifier)
                logical = i;
        // A saved column that the header does not have is passed over; of two columns with one
        // identifier the first logical one is taken.
        if (logical < 0)
            continue;
        // No other section may give or take width while this one changes.
        const QHeaderView::ResizeMode mode = header.sectionResizeMode(logical);
        const bool stretchLast = header.stretchLastSection();
        header.setStretchLastSection(false);
        header.setSectionResizeMode(logical, QHeaderView::Interactive);
        // The visual index is looked up at each move, since the moves before it may have shifted
        // this section.
        header.moveSection(header.visualIndex(logical), static_cast<int>(move.index));
        header.resizeSection(logical, static_cast<int>(move.width));
        header.setSectionResizeMode(logical, mode);
        header.setStretchLastSection(stretchLast);
    }
}

void MenuItemAdditions::setWorkgroupProxy(QAction& action, std::shared_ptr<WorkgroupProxy> library)
{
    action.setData(QVariant::fromValue(std::move(library)));
}

std::shared_ptr<WorkgroupProxy> MenuItemAdditions::workgroupProxy(const QAction& action)
{
    // An action without a library in its data gives a null pointer.
    return action.data().value<std::shared_ptr<WorkgroupProxy>>();
}

namespace
{
QMenu* MenuOf(const QAction& action)
{
    for (QObject* owner : action.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            return menu;
    return nullptr;
}

bool InMenuBar(const QAction& action)
{
    for (QObject* owner : action.associatedObjects())
        if (qobject_cast<QMenuBar*>(owner) != nullptr)
            return true;
    return false;
}
}  // namespace

bool MenuItemAdditions::isContextual(const QAction& action)
{
    if (InMenuBar(action))
        return false;
    // For an item in Recent, itself a submenu of File, the first turn goes from Recent to File,
    // and the second finds File's action in the menu bar and returns false.
    QMenu* menu = MenuOf(action);
    // A cycle of menus cannot be built, but a bound keeps a broken tree finite.
    for (int depth = 0; menu != nullptr && depth < 64; ++depth)
    {
        const QAction* up = menu->menuAction();
        if (InMenuBar(*up))
            return false;
        menu = MenuOf(*up);
    }
    return true;
}

void TableExtras::cancelOperationAndNotify(QAbstractItemView& view, IInlineEditDelegate* delegate, bool notify)
{
    // The open editor of the current item (a persistent one stays: the view
    // closes only editors it opened for editing).
    const QModelIndex current = view.currentIndex();
    QWidget* editor = view.indexWidget(current);
    if (editor == nullptr)
        return;
    // The delegate's close signal is the view's own way to drop an editor
    // without committing its text.
    QAbstractItemDelegate* delegateOfItem = view.itemDelegateForIndex(current);
    if (delegateOfItem == nullptr)
        return;
    // The editor may be gone or on its way out after this signal, so it is not touched again
    // below.
    emit delegateOfItem->closeEditor(editor, QAbstractItemDelegate::NoHint);
    view.setFocus();
    if (!notify || delegate == nullptr)
        return;
    // A delegate that returns true has done its own refresh, and its editing flag is then left to
    // it.
    if (!delegate->refreshUserInterfaceAfterInlineEditModeFinishes())
        delegate->setIsInInlineEditMode(false);
}

bool WindowHooks::perform_windowWithMouseInBounds_IFFItExists(QWidget& window)
{
    // The nearest widget that answers ends the walk, so at most one is called per window. The
    // window itself is tried below for the case where no widget has the focus.
    for (QWidget* widget = window.focusWidget(); widget != nullptr; widget = widget->parentWidget())
        if (auto* answering = dynamic_cast<IWindowWithMouseInBounds*>(widget))
        {
            answering->windowWithMouseInBounds();
            return false;
        }
    if (auto* answering = dynamic_cast<IWindowWithMouseInBounds*>(&window))
        answering->windowWithMouseInBounds();
    return false;
}
