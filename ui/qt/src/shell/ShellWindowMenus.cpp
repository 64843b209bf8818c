/*
 * Finds the menu bar that carries the application's menus, brings it into the main window and adds
 * the window's own commands to it. The window and the menus may be made in either order: gWindow
 * remembers a window that came first, and gBar marks the bar already fitted out, so nothing is
 * added or connected twice. After that, opening the View menu revalidates its window items, and a
 * preview-type item passes its tag to the preview configuration, whose mode returns as a check
 * mark through selectPreviewMenuWithTag().
 */
#include "ShellWindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "AppMenus.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontPaneOwner.h"
#include "ShellWindowCommands.h"
#include "ShellWindowKinseeker.h"
#include "ShellWindowLibraries.h"

namespace
{
// Goes null with its bar, so a later bar is fitted out afresh.
QPointer<QMenuBar> gBar;
// The window whose commands wait for the application's menus when the
// start-up makes the window first.
QPointer<MainWindow> gWindow;

// Looks at direct children only: the AppMenus object has to be parented to the bar itself. Null
// for a null bar or one without it.
AppMenus* MenusOf(QMenuBar* bar)
{
    if (bar == nullptr)
        return nullptr;
    for (QObject* child : bar->children())
        if (auto* menus = dynamic_cast<AppMenus*>(child))
            return menus;
    return nullptr;
}

// The bar holding the application's menus, moved into the window when the
// menus were made on a bar of their own.
QMenuBar* ApplicationBar(MainWindow& window)
{
    // QMainWindow::menuBar() would create an empty bar where there is none; this lookup leaves the
    // window as it is.
    auto* current = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (MenusOf(current) != nullptr)
        return current;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* bar = qobject_cast<QMenuBar*>(top); bar != nullptr && MenusOf(bar) != nullptr)
        {
            window.setMenuBar(bar);
            return bar;
        }
    return nullptr;
}

void ValidateWindowCommands(QAction* glyphs)
{
    // Before the panes exist and after their teardown the items keep the state they had.
    ShellWindowLibraries* libraries = ShellWindowLibraries::installed();
    if (libraries == nullptr)
        return;
    const MenuValidation::SValidationState state = libraries->fontPaneOwner().validationState();
    ShellWindowKinseeker::validateMenuItem(state);
    if (glyphs != nullptr)
        glyphs->setEnabled(MenuValidation::validateMenuItem("glyphWindow:", state).enabled);
}
}  // namespace

void ShellWindowMenus::install(MainWindow& window)
{
    // Stored ahead of the early return, so that applicationMenusMade() can run the installation
    // again once a bar exists.
    gWindow = &window;
    QMenuBar* bar = ApplicationBar(window);
    // No menus yet, or this bar has the window's commands already.
    if (bar == nullptr || bar == gBar)
        return;
    gBar = bar;
    ShellWindowCommands::addToMenus(*bar);
    // MakeShellWindowPreviewPane() gives the action this name; without that pane the View menu
    // simply lacks the item.
    const QPointer<QAction> glyphs = window.findChild<QAction*>("glyphWindowCommand");
    QAction* similar = ShellWindowKinseeker::menuItem();
    if (QMenu* view = bar->findChild<QMenu*>("viewMenu"))
    {
        view->addSeparator();
        if (similar != nullptr)
            view->addAction(similar);
        if (glyphs)
            view->addAction(glyphs);
        // The item is the window's own QAction, so disabling it here also turns off its shortcut
        // until the menu hides.
        QObject::connect(view, &QMenu::aboutToShow, view, [glyphs] { ValidateWindowCommands(glyphs); });
        // The glyph command's shortcut keeps its own check of the selection.
        QObject::connect(view, &QMenu::aboutToHide, view,
                         [glyphs]
                         {
                             if (glyphs)
                                 glyphs->setEnabled(true);
                         });
    }
    if (QMenu* types = bar->findChild<QMenu*>("previewTypeMenu"))
        for (QAction* type : types->actions())
            QObject::connect(type, &QAction::triggered, types,
                             [tag = type->data().toInt()]
                             {
                                 // Looked up at each click instead of captured, so an item clicked
                                 // without a controller does nothing.
                                 const auto controller = MainWindowController::sharedInstanceNoCreate();
                                 if (const auto config = controller ? controller->previewConfigController() : nullptr)
                                     config->switchPreviewModesTo(tag);
                             });
    // A mode reported before gBar was set found no menus to mark, so the current one is fetched
    // here.
    const auto controller = window.controller();
    if (const auto config = controller ? controller->previewConfigController() : nullptr)
        selectPreviewMenuWithTag(config->currentPreviewMode());
}

void ShellWindowMenus::applicationMenusMade()
{
    if (gWindow)
        install(*gWindow);
}

void ShellWindowMenus::selectPreviewMenuWithTag(int mode)
{
    if (AppMenus* menus = MenusOf(gBar))
        menus->selectPreviewMenuWithTag(mode);
}
