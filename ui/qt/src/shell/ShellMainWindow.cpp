/*
 * Makes the main window and fills it step by step, in an order the steps rely on: the controller
 * has its view before the panes are made, and its awakeFromNib runs once they are all in place.
 */
#include "ShellMainWindow.h"

#include "GQtMainWindowContext.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "ShellWindowKinseeker.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowMenus.h"
#include "ShellWindowRightSide.h"

MainWindow* AssembleShellMainWindow(const std::shared_ptr<MainWindowController>& controller, QPrinter& printer)
{
    auto* window = new MainWindow(controller);
    window->setObjectName("mainWindow");
    // The empty deleter keeps the controller from owning the window: letting go of the view
    // deletes nothing.
    controller->setView(std::shared_ptr<IMainWindowView>(window, [](IMainWindowView*) {}));
    GMainWindowContext::Install(controller);
    // The similar-font area first: the find bar slides whatever holds the
    // font split.
    ShellWindowKinseeker::assemble(*window, controller);
    ShellWindowLibraries::install(*window, controller);
    const SShellPreviewPane previews = MakeShellWindowPreviewPane(*window, printer);
    ShellWindowKinseeker::setPreviewPane(previews.pane.get(), previews.config.get());
    (void)MakeShellWindowInfoPane(*window);
    ShellWindowMenus::install(*window);
    controller->awakeFromNib();
    return window;
}
