/*
 * Runs the window's commands from one table. install makes a QAction for each command and ties
 * toolbar items to the same rows; addToMenus then places the actions in the menu bar. A trigger
 * from either goes to Run, which gathers the window's state afresh, asks MenuValidation whether
 * the command may go, and only then calls the row's function. The same state enables or greys menu
 * items as a menu opens, and toolbar items as focus, selection or preview mode change. What is
 * installed is held in gInstalled for one window at a time, so install must come before
 * addToMenus.
 */
#include "ShellWindowCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

#include "FindAndSmartSetController.h"
#include "FontOutlineTableView.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GSystemBeep.h"
#include "InfoPaneController.h"
#include "InfoPaneViews.h"
#include "LibraryOutlineView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontCommands.h"
#include "MainWindowFontPaneOwner.h"
#include "MainWindowSplitView.h"
#include "MainWindowToolbar.h"
#include "MenuValidation.h"
#include "PreviewConfigController.h"
#include "ShellWindowLibraries.h"
#include "SmartSetController.h"
#include "WorkgroupController.h"

namespace
{
typedef MainWindowFontCommands::TItems TItems;

// The state one command is checked against and then run with. Null panes mean there is no window
// to act on, and callers test that before anything else; the shared pointer holds the window's
// controller while the command runs.
struct SContext
{
    MenuValidation::SValidationState state;
    ShellWindowLibraries* panes = nullptr;
    std::shared_ptr<MainWindowController> window;
};

// One command: what it does with the context it validated.
typedef std::function<void(SContext&)> FRun;
// Whether a command's menu item shows now, for a pair of items that take
// turns in one place.
typedef std::function<bool(const SContext&)> FShown;

// The selector is the key MenuValidation knows the command by, and also the action's object name
// and data. A separator's row uses nothing but its menu.
struct SCommand
{
    const char* selector;
    const char* titleKey;
    QKeyCombination key;
    // The bar's menu it sits in; the toolbar item that runs it, if any.
    const char* menu;
    const char* toolbarItem;
    FRun run;
    // Always shown when unset.
    FShown shown = nullptr;
};

// Acts on the selection kept in the context, so what changes is what the rule was checked against.
void Activate(SContext& context, TSInt32 mode)
{
    context.panes->fontPaneOwner().activationCommands().activateItems(context.state.selection, mode);
}

// Does nothing while the window has no preview config controller.
void WithConfig(SContext& context, const std::function<void(IPreviewConfig&)>& run)
{
    if (const auto config = context.window->previewConfigController())
        run(*config);
}

// Marks a command without a shortcut; install compares with it and then sets none.
const QKeyCombination kNoKey = QKeyCombination(Qt::Key_unknown);

// Declared ahead because the commands need them, while they read gInstalled, which comes after the
// table.
InfoTabPane* InfoTabs();
MainWindowMainSplitView* MainSplit();

// The info pane on the right: open or closed, then on the tab asked for.
void ShowHideDetails(SContext&)
{
    // View 2 of the main split is the info pane. Its present state is asked here, not the
    // context's copy.
    if (MainWindowMainSplitView* split = MainSplit())
        split->isInfoPaneCollapsed() ? split->expandView(2) : split->collapseView(2, true);
}

// Shared by the three tab commands: one member pointer names the tab's flag in the state, the
// other the controller's call that shows it. An open pane on this tab is closed; one on another
// tab stays open and changes tab; a closed one is opened first and then turned to the tab.
void ShowHideTab(SContext& context, bool MenuValidation::SValidationState::*showing,
                 void (InfoPaneController::*show)())
{
    MainWindowMainSplitView* split = MainSplit();
    InfoTabPane* tabs = InfoTabs();
    if (split == nullptr || tabs == nullptr)
        return;
    if (!context.state.infoPaneCollapsed && context.state.*showing)
    {
        split->collapseView(2, true);
        return;
    }
    if (split->isInfoPaneCollapsed())
        split->expandView(2);
    (tabs->controller().*show)();
}

// The find's item closes it while a find (not a smart set) is open.
bool FindCloses(const SContext& context)
{
    // The title key the find controller gives its menu item tells the state. Find and Close Find
    // use this answer in opposite senses, so one of the two shows at a time.
    return context.panes->findController().findMenuItemTitleKey() == "CloseFind";
}

// The commands in their menus' order; a null selector is a separator.
const std::vector<SCommand>& Commands()
{
    // Built once and never changed: the connections and gInstalled keep references and pointers to
    // these rows for as long as the program runs.
    static const std::vector<SCommand> kCommands = {
        {"newLibrary:", "MenuNewLibrary", Qt::CTRL | Qt::SHIFT | Qt::Key_N, "fileMenu", "addLibraryToolbarItem",
         [](SContext& c) { c.panes->fontCommands().newLibrary(); }},
        {"createStaticSet:", "MenuNewSet", Qt::CTRL | Qt::Key_N, "fileMenu", "addSetToolbarItem",
         [](SContext& c) { c.panes->fontCommands().createStaticSet(); }},
        {"createSmartSet:", "MenuNewSmartSet", Qt::CTRL | Qt::ALT | Qt::Key_N, "fileMenu", "addSmartSetToolbarItem",
         [](SContext& c) { c.panes->fontCommands().createSmartSet(); }},
        {nullptr, nullptr, kNoKey, "fileMenu", nullptr, nullptr},
        {"addFonts:", "AddFonts", Qt::CTRL | Qt::SHIFT | Qt::Key_A, "fileMenu", nullptr,
         [](SContext& c) { c.panes->fontCommands().addFonts(); }},
        {nullptr, nullptr, kNoKey, "fileMenu", nullptr, nullptr},
        {"findFonts:", "FindFonts", Qt::CTRL | Qt::Key_F, "editMenu", nullptr,
         [](SContext& c)
         {
             // The shortcut can fire while the menu would hide this item, since EnableAfterMenu
             // shows it again; what is already open is then not started over.
             FindAndSmartSetController& find = c.panes->findController();
             if (!find.isShowing())
                 find.enterFindModeEditingSmartSet(false);
         },
         [](const SContext& c) { return !FindCloses(c); }},
        {"closeFindFonts:", "CloseFind", kNoKey, "editMenu", nullptr,
         [](SContext& c) { c.panes->findController().exitFindMode(); }, &FindCloses},
        {nullptr, nullptr, kNoKey, "editMenu", nullptr, nullptr},
        {"activateSelectedItemsTemporary:", "TempActivate", Qt::CTRL | Qt::Key_T, "fontsMenu",
         "tempActivateToolbarItem", [](SContext& c) { Activate(c, ActivationCommands::kMode_UserTemporary); }},
        {"activateSelectedItemsPermanent:", "PermActivate", Qt::CTRL | Qt::SHIFT | Qt::Key_T, "fontsMenu",
         "permActivateToolbarItem", [](SContext& c) { Activate(c, ActivationCommands::kMode_UserPermanent); }},
        {"deactivateSelectedItems:", "Deactivate", Qt::CTRL | Qt::SHIFT | Qt::Key_D, "fontsMenu",
         "deactivateToolbarItem", [](SContext& c) { Activate(c, ActivationCommands::kMode_Inactive); }},
        {nullptr, nullptr, kNoKey, "fontsMenu", nullptr, nullptr},
        {"toggleFavorite:", "MenuToggleFavorite", kNoKey, "fontsMenu", nullptr,
         [](SContext& c) { c.panes->fontCommands().toggleFavorite(c.state.selection); }},
        {"createStaticSetFromSelection:", "MenuNewSetFromSelection", kNoKey, "fontsMenu", nullptr,
         [](SContext& c) { c.panes->fontCommands().createStaticSetFromSelection(c.state.selection); }},
        {"revealFilesInFinder:", "MenuRevealFiles", kNoKey, "fontsMenu", nullptr,
         [](SContext& c) { c.panes->fontCommands().revealFilesInFinder(c.state.selection); }},
        {"collectFontsForOutput:", "MenuCollectFonts", kNoKey, "fontsMenu", nullptr,
         [](SContext& c) { c.panes->fontCommands().collectFontsForOutput(c.state.selection); }},
        {"toggleFamilyView:", "MenuShowFamilies", kNoKey, "viewMenu", nullptr,
         [](SContext& c) { c.window->toggleFamilyView(); }},
        {nullptr, nullptr, kNoKey, "viewMenu", nullptr, nullptr},
        {"showHidePreviews:", "HideFontPreviews", Qt::CTRL | Qt::ALT | Qt::Key_P, "viewMenu", nullptr,
         [](SContext& c) { c.window->isPreviewPaneHidden() ? c.window->showPreviews() : c.window->hidePreviews(); }},
        {"showHideFontList:", "HideFontList", Qt::CTRL | Qt::ALT | Qt::Key_L, "viewMenu", nullptr,
         [](SContext& c) { c.window->isFontListHidden() ? c.window->showFontList() : c.window->hideFontList(); }},
        {"respondToShowHidePreviewConfigButton:", "ShowPreviewConfiguration", Qt::CTRL | Qt::ALT | Qt::Key_O,
         "viewMenu", nullptr, [](SContext& c) { c.window->respondToShowHidePreviewConfigButton(nullptr); }},
        {"templateComp:", "QuickComp", Qt::CTRL | Qt::ALT | Qt::Key_T, "viewMenu", "templateCompToolbarItem",
         [](SContext& c)
         {
             WithConfig(c, [](IPreviewConfig& config)
                        { config.switchPreviewModesTo(PreviewConfigController::kPreviewMode_TemplateComp); });
         }},
        {nullptr, nullptr, kNoKey, "viewMenu", nullptr, nullptr},
        {"showHideDetails:", "HideDetails", Qt::CTRL | Qt::ALT | Qt::Key_I, "viewMenu", nullptr, &ShowHideDetails},
        {"showHideInformation:", "HideInformation", Qt::CTRL | Qt::Key_I, "viewMenu", nullptr,
         [](SContext& c)
         { ShowHideTab(c, &MenuValidation::SValidationState::infoShowing, &InfoPaneController::showInfo); }},
        {"showHideAttributes:", "HideAttributes", kNoKey, "viewMenu", nullptr,
         [](SContext& c)
         { ShowHideTab(c, &MenuValidation::SValidationState::attributesShowing, &InfoPaneController::showAttributes); }},
        {"showHideLustrelle:", "HideLustrelle", kNoKey, "viewMenu", nullptr,
         [](SContext& c)
         { ShowHideTab(c, &MenuValidation::SValidationState::lustrelleShowing, &InfoPaneController::showLustrelle); }},
        {nullptr, nullptr, kNoKey, "viewMenu", nullptr, nullptr},
    };
    return kCommands;
}

// The rule for the preview type items. They are the menu bar's own and have no row in the table,
// so ValidateMenu asks for them apart.
const char* const kSwitchToPreviewMode = "switchToPreviewMode:";

// The QPointers turn null when Qt destroys their objects, so they are tested before use. The
// command pointers are plain, as the table outlives them.
struct SInstalled
{
    QPointer<MainWindow> window;
    std::vector<std::pair<const SCommand*, QPointer<QAction>>> actions;
    std::vector<std::pair<const SCommand*, QPointer<QAction>>> toolbarItems;
    QPointer<QMenu> previewTypes;
    // Found once the window is assembled: a search of the window's tree
    // while one of its widgets is being destroyed would meet dead children.
    QPointer<QWidget> infoTabs;
    QPointer<QWidget> previewSlot;
    // The context object of the signal connections to menus, toolbar, focus and selections:
    // deleting it ends them together.
    QPointer<QObject> guard;
};
SInstalled gInstalled;

InfoTabPane* InfoTabs()
{
    // The pane was found by its object name alone, so the cast checks that it is of the type
    // expected.
    return gInstalled.infoTabs ? dynamic_cast<InfoTabPane*>(gInstalled.infoTabs.data()) : nullptr;
}

MainWindowMainSplitView* MainSplit()
{
    return gInstalled.window ? gInstalled.window->mainSplitView() : nullptr;
}

// isAncestorOf does not count a widget as its own ancestor, hence the comparison. A null on either
// side gives false, so a missing list or no focus at all matches no pane.
bool Within(const QWidget* widget, const QWidget* ancestor)
{
    return widget != nullptr && ancestor != nullptr && (widget == ancestor || ancestor->isAncestorOf(widget));
}

// The window's state for a command, with the pane of the focus widget as
// its context; no panes once the window is torn down.
SContext Context(bool toolbar)
{
    SContext context;
    context.panes = ShellWindowLibraries::installed();
    context.window = MainWindowController::sharedInstanceNoCreate();
    if (context.panes == nullptr || !context.window)
    {
        // Callers test panes alone, so it is cleared also when only the controller is missing.
        context.panes = nullptr;
        return context;
    }
    MenuValidation::SValidationState& state = context.state;
    // The font pane's answer is the base. Its context and selection stand unless the focus lies in
    // one of the panes tried at the end.
    state = context.panes->fontPaneOwner().validationState(!toolbar);
    state.senderIsMenuOrToolbarItem = true;
    state.senderIsToolbarItem = toolbar;
    state.previewPaneHidden = context.window->isPreviewPaneHidden();
    state.fontListHidden = context.window->isFontListHidden();
    state.previewConfigShowing = context.window->showingPreviewConfigPanel();
    // Without a config controller both preview mode flags stay as the font pane's state had them.
    if (const auto config = context.window->previewConfigController())
    {
        state.webPreviewMode = config->currentModeIsWebPreview();
        state.previewModeCanHideSubviews = !state.webPreviewMode;
    }
    if (MainWindowMainSplitView* split = MainSplit())
        state.infoPaneCollapsed = split->isInfoPaneCollapsed();
    if (InfoTabPane* tabs = InfoTabs())
    {
        state.infoShowing = tabs->controller().infoShowing();
        state.attributesShowing = tabs->controller().attributesShowing();
        state.lustrelleShowing = tabs->controller().lustrelleShowing();
    }
        const QWidget* focus = QApplication::focusWidget();
    // Replaces both the context and the selection, so that a command run from a list acts on that
    // list's items and not on the selected fonts.
    const auto paneContext = [&state](MenuValidation::EContext which, const WorkgroupAndSetBaseController& pane)
    {
        state.context = which;
        const auto items = pane.itemProxiesForSelection();
        state.selection.assign(items.begin(), items.end());
    };
    // Widgets inside a list count as the list, so an editor open in one of its rows still makes
    // the library pane the context.
    if (Within(focus, context.panes->libraryList()))
        paneContext(MenuValidation::kContext_LibraryPane, context.panes->workgroupController());
    else if (Within(focus, context.panes->smartSetList()))
        paneContext(MenuValidation::kContext_SmartSetPane, context.panes->smartSetController());
    else if (Within(focus, gInstalled.previewSlot))
    {
        // The preview pane's selection came with the base state; it only has to take the place of
        // the font list's.
        state.context = MenuValidation::kContext_PreviewPane;
        state.selection = state.previewPaneSelection;
    }
    return context;
}

// The action's enabled flag is not relied on: it may date from the menu's last opening or have
// been set by EnableAfterMenu. The rule is asked again with the state of this moment.
void Run(const SCommand& command, bool toolbar)
{
    SContext context = Context(toolbar);
    if (context.panes == nullptr)
        return;
    // Toolbar items and menu items have rules of their own, so one command may be allowed from one
    // and refused from the other.
    const bool enabled = toolbar ? MenuValidation::validateToolbarItem(command.selector, context.state)
                                 : MenuValidation::validateMenuItem(command.selector, context.state).enabled;
    if (!enabled)
    {
        // Reached mostly by a shortcut whose command does not apply now: the beep tells the user
        // the key was heard.
        GSystemBeep::Beep();
        return;
    }
    command.run(context);
    // The command may have changed what the rules read, a hidden pane for one, without any of the
    // signals the toolbar follows.
    ShellWindowCommands::validateToolbar();
}

QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// Runs just before a menu opens and takes one context for all its items, so they agree with each
// other.
void ValidateMenu(QMenu* menu)
{
    const SContext context = Context(false);
    for (const auto& [command, action] : gInstalled.actions)
    {
        // The list holds the commands of all menus; those of other menus, and actions already
        // destroyed, are passed over.
        if (!action || !menu->actions().contains(action.data()))
            continue;
        const MenuValidation::SAnswer answer =
            context.panes ? MenuValidation::validateMenuItem(command->selector, context.state)
                          : MenuValidation::SAnswer();
        action->setEnabled(answer.enabled);
        // An answer without a title puts the command's own title back, so a title changed at an
        // earlier opening does not stay.
        action->setText(Text(answer.titleKey.empty() ? command->titleKey : answer.titleKey.c_str()));
        // No value leaves the check mark as it is; a value of false is an answer too and takes the
        // mark off.
        if (answer.checked)
        {
            action->setCheckable(true);
            action->setChecked(*answer.checked);
        }
        // FindCloses reads through panes, so it must not be asked without them.
        if (command->shown && context.panes)
            action->setVisible(command->shown(context));
    }
    // The preview types are set when their own menu opens and also when the menu holding it does.
    // One answer serves them all.
    if (gInstalled.previewTypes &&
        (menu == gInstalled.previewTypes || menu->actions().contains(gInstalled.previewTypes->menuAction())))
    {
        const bool enabled =
            context.panes && MenuValidation::validateMenuItem(kSwitchToPreviewMode, context.state).enabled;
        for (QAction* type : gInstalled.previewTypes->actions())
            type->setEnabled(enabled);
    }
}

// A shortcut of an item left disabled or hidden by the menu's last opening
// still runs: it checks its rule itself.
void EnableAfterMenu(QMenu* menu)
{
    for (const auto& [command, action] : gInstalled.actions)
        if (action && menu->actions().contains(action.data()))
        {
            // Qt fires no shortcut for a disabled or a hidden action, so both are undone. Run
            // still refuses what does not apply.
            action->setEnabled(true);
            action->setVisible(true);
        }
}

QMenu* BarMenu(QMenuBar& bar, const char* name)
{
    if (QMenu* menu = bar.findChild<QMenu*>(name))
        return menu;
    // The font commands' menu comes after Edit.
    auto* menu = new QMenu("Fonts", &bar);
    // The next row for this menu finds it by this name; without it each such row would make
    // another menu.
    menu->setObjectName(name);
    menu->setTitle(Text("Fonts"));
    QMenu* edit = bar.findChild<QMenu*>("editMenu");
    const QList<QAction*> top = bar.actions();
    const qsizetype at = edit != nullptr ? top.indexOf(edit->menuAction()) : -1;
    // insertMenu places a menu before the action given, so the one after Edit is passed: with Edit
    // at 1, the new menu goes before the item at 2 and becomes 2 itself. With Edit last or absent
    // it goes to the end.
    if (at >= 0 && at + 1 < top.size())
        bar.insertMenu(top[at + 1], menu);
    else
        bar.addMenu(menu);
    return menu;
}

// Where a menu's commands go: before the bar's own first item, except in
// the View menu (before the preview types) and the Edit menu (after Delete).
QAction* InsertionPoint(QMenu& menu, const char* name)
{
    const QList<QAction*> items = menu.actions();
    // A null result makes Qt append, which is what a menu with fewer than two items gets. The
    // names are compared as strings, since equal literals need not share an address.
    if (std::string(name) == "editMenu")
        return items.size() > 1 ? items[1] : nullptr;
    if (std::string(name) == "viewMenu" && gInstalled.previewTypes)
        return gInstalled.previewTypes->menuAction();
    return items.isEmpty() ? nullptr : items.first();
}
}  // namespace

void ShellWindowCommands::install(MainWindow& window)
{
    // Deleted before the record is cleared: this cuts the connections of an earlier install and,
    // through destroyed, removes its notification observers. On the first install it is null and
    // nothing happens.
    delete gInstalled.guard.data();
    gInstalled = SInstalled();
    gInstalled.window = &window;
    // A child of the window, so the connections end with the window at the latest.
    auto* guard = new QObject(&window);
    gInstalled.guard = guard;
    for (const SCommand& command : Commands())
    {
        // Separators get no action, so the list of actions is shorter than the table; addToMenus
        // counts through it separately.
        if (command.selector == nullptr)
            continue;
        auto* action = new QAction(Text(command.titleKey), &window);
        action->setObjectName(command.selector);
        action->setData(QString(command.selector));
        if (command.key != kNoKey)
            action->setShortcut(QKeySequence(command.key));
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the window itself, so the shortcut works even before the action is in a menu.
        window.addAction(action);
        // The reference captured is to a row of the static table, not to a local, and stays valid
        // after the loop.
        QObject::connect(action, &QAction::triggered, guard, [&command] { Run(command, false); });
        gInstalled.actions.emplace_back(&command, action);

        // Items are found by object name. Without a toolbar, or without that item in it, the
        // command is left to its menu and shortcut.
        QAction* item = command.toolbarItem != nullptr && window.toolbar() != nullptr
                            ? window.toolbar()->findChild<QAction*>(command.toolbarItem)
                            : nullptr;
        if (item != nullptr)
        {
            QObject::connect(item, &QAction::triggered, guard, [&command] { Run(command, true); });
            gInstalled.toolbarItems.emplace_back(&command, item);
        }
    }

    // The toolbar follows the focus, the selections and the preview mode.
    QObject::connect(qApp, &QApplication::focusChanged, guard, [] { validateToolbar(); });
    GNotificationCenter& center = GNotificationCenter::Default();
    // Delivery goes through the main thread, so a notification may still come once the guard is
    // gone; the QPointer then stops it.
    const QPointer<QObject> alive = guard;
    for (const char* name :
         {FontPaneController::kFontSelectedNotification, PreviewConfigController::kPreviewModeChangedNotification})
        center.AddObserver(
            guard, name, nullptr,
            [alive](const GNotification&)
            {
                if (alive)
                    validateToolbar();
            },
            GNotificationCenter::kDelivery_MainThread);
    // The observers were added under the guard's address. By the time destroyed is sent the guard
    // is no longer whole, so only the address is kept, as a key that is never followed.
    QObject::connect(guard, &QObject::destroyed,
                     [raw = static_cast<const void*>(guard)] { GNotificationCenter::Default().RemoveObserver(raw); });
}

// Call it once the window's panes and lists are made: the info tabs, the preview slot and the
// lists' selection models are looked up here and not again. Without an install before it, it does
// nothing.
void ShellWindowCommands::addToMenus(QMenuBar& bar)
{
    QObject* guard = gInstalled.guard.data();
    if (guard == nullptr)
        return;
    // Looked up before the loop, because InsertionPoint reads it to place the View menu's
    // commands.
    gInstalled.previewTypes = bar.findChild<QMenu*>("previewTypeMenu");
    if (gInstalled.window)
    {
        gInstalled.infoTabs = gInstalled.window->findChild<QWidget*>("infoTabPane");
        gInstalled.previewSlot = gInstalled.window->findChild<QWidget*>("previewPaneScrollView");
    }
    std::vector<QMenu*> menus;
    // Each menu's insertion point is taken once, before anything is inserted. All its rows then go
    // before the same item and keep the table's order; taken anew for each row, the first item
    // would be the row just inserted and the order would be reversed.
    std::map<std::string, QAction*> before;
    // Counts commands, not rows: the first three rows take actions 0 to 2, the fourth is a
    // separator and takes none, and "addFonts:" in the fifth takes action 3.
    size_t next = 0;
    for (const SCommand& command : Commands())
    {
        QMenu* menu = BarMenu(bar, command.menu);
        if (before.find(command.menu) == before.end())
        {
            before[command.menu] = InsertionPoint(*menu, command.menu);
            menus.push_back(menu);
        }
        if (command.selector == nullptr)
            menu->insertSeparator(before[command.menu]);
        else if (next < gInstalled.actions.size() && gInstalled.actions[next].second)
            menu->insertAction(before[command.menu], gInstalled.actions[next++].second);
    }
    // No row names this menu, so it is added by hand to be validated when it opens on its own.
    if (gInstalled.previewTypes)
        menus.push_back(gInstalled.previewTypes);
    for (QMenu* menu : menus)
    {
        QObject::connect(menu, &QMenu::aboutToShow, guard, [menu] { ValidateMenu(menu); });
        QObject::connect(menu, &QMenu::aboutToHide, guard, [menu] { EnableAfterMenu(menu); });
    }
    // The lists exist by now; their selections change the toolbar too.
    if (ShellWindowLibraries* panes = ShellWindowLibraries::installed())
        for (LibraryOutlineView* list : {panes->libraryList(), panes->smartSetList()})
            if (list != nullptr && list->selectionModel() != nullptr)
                QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, guard,
                                 [] { validateToolbar(); });
    // Gives the toolbar its first state, before any focus or selection signal has come.
    validateToolbar();
}

// Null for an unknown selector, and also for an action that has been destroyed since.
QAction* ShellWindowCommands::action(const std::string& selector)
{
    for (const auto& [command, action] : gInstalled.actions)
        if (command->selector == selector)
            return action;
    return nullptr;
}

void ShellWindowCommands::validateToolbar()
{
    // This runs at each change of focus, so without toolbar items the state is not gathered at
    // all.
    if (gInstalled.toolbarItems.empty())
        return;
    const SContext context = Context(true);
    // With the panes gone the items are disabled without asking their rules.
    for (const auto& [command, item] : gInstalled.toolbarItems)
        if (item)
            item->setEnabled(context.panes != nullptr &&
                             MenuValidation::validateToolbarItem(command->selector, context.state));
}
