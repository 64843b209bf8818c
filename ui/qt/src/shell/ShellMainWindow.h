#pragma once

// The main window as the program assembles it: the window on its
// controller, the similar-font area, the library and font panes, the
// preview pane printing on the printer given, the info pane and the menu
// bar with the window's commands, then the controller's own assembly
// (awakeFromNib). The window keeps the frame it was left with. The
// program's start and the tests that click the whole window make it
// through this one call. Main thread only.

#include <memory>

class MainWindow;
class MainWindowController;
class QPrinter;

MainWindow* AssembleShellMainWindow(const std::shared_ptr<MainWindowController>& controller, QPrinter& printer);
