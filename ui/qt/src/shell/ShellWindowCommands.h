#pragma once

// ShellWindowCommands: the main window's own commands in one table, each
// row with the selector the window's validation rules name, its menu title
// key, its key equivalent, the menu of the bar it sits in and the toolbar
// item that runs it. A command is one action on the window, so its key
// works wherever the window has the focus and the menu bar shows that
// action; the toolbar item runs the same function.
//
// The context of a command is the pane of the focus widget: the library
// or the smart-set list, the preview list, else the font list. Menu items
// are validated by the window's menu rules each time their menu opens,
// toolbar items by the toolbar rule whenever the focus, a selection or the
// preview mode changes, and every run asks its rule again first, so an
// item enabled a moment ago never acts on a selection it does not fit.
// The preview-type items follow the same table of modes as the preview
// options' pop-up. Main thread only.

#include <string>

class MainWindow;
class QAction;
class QMenuBar;

namespace ShellWindowCommands
{
// Makes the window's commands with their keys and connects the toolbar's
// items; a new window replaces the commands.
void install(MainWindow& window);
// Puts the commands into the application's menus on the bar (a Fonts menu
// after Edit is made for the font commands).
void addToMenus(QMenuBar& bar);
// The window's action of a selector ("newLibrary:"); null when none.
QAction* action(const std::string& selector);
// Sets the toolbar items' enabling from the current focus and selection.
void validateToolbar();
}  // namespace ShellWindowCommands
