#pragma once

// ShellWindowMenus: the application's menu bar in the main window, with the
// window's own commands, whichever the start-up makes first. Menus made
// before the main window sit on a bar of their own, which install() moves
// into the window (a window that already has the menus keeps them); menus
// made after it on the window's bar get the window's commands when they
// are made (applicationMenusMade()). The View menu then
// gets, in a block of its own, the window's similar-font item (its title
// and action switch between the open and the close form) and its glyph
// window command (the window's Ctrl+Shift+G action itself), both validated
// by the window's menu rules each time the menu opens. The preview-type
// items switch the preview configuration's mode, and their check mark
// follows the mode the configuration reports. Main thread only.

class MainWindow;

namespace ShellWindowMenus
{
// Call once the window's panes are assembled.
void install(MainWindow& window);
// Call once the application's menus are made: the window installed before
// them gets its commands now.
void applicationMenusMade();
// Checks the preview-type item of the mode and clears the others (no
// item for a mode outside the menu's).
void selectPreviewMenuWithTag(int mode);
}  // namespace ShellWindowMenus
