#pragma once

// Small additions to Qt's classes that many windows share: the modifier
// keys at any moment (Command is Ctrl, Option is Alt, Control is Meta), the
// mouse in a widget's coordinates, a header's column layout saved and
// restored (TableAutosaving.h; a column's identifier is its header data
// under kColumnIdentifierRole, else its header text), the library a menu
// action stands for, whether an action sits in a contextual menu, ending
// inline editing in an item view, and the hook of the floating previews.
// GUI thread.

#include <memory>

#include <QPoint>

#include "GDictionary.h"

class QAction;
class QAbstractItemView;
class QHeaderView;
class QWidget;
class WorkgroupProxy;

class EventExtras
{
public:
    static bool isCommandKeyDown();
    static bool isShiftKeyDown();
    static bool isOptionKeyDown();
    static bool isControlKeyDown();
    // The mouse now, in the widget's coordinates.
    static QPoint locationInView(const QWidget& view);
};

class HeaderAutosaving
{
public:
    static const int kColumnIdentifierRole;  // Qt::UserRole + 0x4C41

    static GDictionary dictionaryForAutosavingLayout(const QHeaderView& header);
    // Moves and sizes the sections; no other section resizes meanwhile.
    static void adjustLayoutForAutosavedDictionary(QHeaderView& header, const GDictionary& layout);
};

class MenuItemAdditions
{
public:
    // Held by the action (its data) while the action lives.
    static void setWorkgroupProxy(QAction& action, std::shared_ptr<WorkgroupProxy> library);
    static std::shared_ptr<WorkgroupProxy> workgroupProxy(const QAction& action);
    // True unless the action's menus lead up to a menu bar; an action in no
    // menu is contextual.
    static bool isContextual(const QAction& action);
};

// What an item view's owner may do when inline editing ends.
class IInlineEditDelegate
{
public:
    virtual ~IInlineEditDelegate() = default;
    // Called when implemented; otherwise setIsInInlineEditMode(false).
    virtual bool refreshUserInterfaceAfterInlineEditModeFinishes() { return false; }
    virtual void setIsInInlineEditMode(bool editing) { (void)editing; }
};

class TableExtras
{
public:
    // Ends the view's editing without committing and gives it the focus; with
    // notify, tells the delegate. A view that is not editing is left alone.
    static void cancelOperationAndNotify(QAbstractItemView& view, IInlineEditDelegate* delegate, bool notify);
};

// A widget of a window that answers the floating previews' question.
class IWindowWithMouseInBounds
{
public:
    virtual ~IWindowWithMouseInBounds() = default;
    virtual void windowWithMouseInBounds() = 0;
};

class WindowHooks
{
public:
    // Asks the first of the focus widget and its parents (then the window)
    // that implements IWindowWithMouseInBounds; always false, so that a walk
    // over all windows goes on.
    static bool perform_windowWithMouseInBounds_IFFItExists(QWidget& window);
};
