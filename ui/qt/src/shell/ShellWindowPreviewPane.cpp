/*
 * Assembles the main window's preview pane and routes the glyph-window and Delete commands.
 * MakeShellWindowPreviewPane() creates a PreviewPaneParts object as a child of the window, joins
 * view, pane controller, configuration, web views and hosts in it, hands the results to
 * MainWindowController and only then wakes them. The two hosts hold that controller weakly and
 * answer with neutral values once it is gone. OpenShellGlyphWindow() and RouteShellDeleteCommand()
 * take no window and reach the parts through gParts. ShellWindowLibraries must be installed
 * beforehand for the list to get its contextual menu.
 */
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QLayout>
#include <QPalette>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>

#include "AttributesTableView.h"
#include "CoreAgentController.h"
#include "CoreAgentGlyphWindowHost.h"
#include "EFontGlyphCell.h"
#include "FontPaneController.h"
#include "FontPreviewCachedInfo.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GSystemBeep.h"
#include "GTeardownTable.h"
#include "GlyphWindow.h"
#include "GlyphWindowController.h"
#include "IAlertPresenter.h"
#include "LibraryOutlineView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontPaneOwner.h"
#include "MainWindowPreviewPaneOwner.h"
#include "NListScrollView.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "PreviewPrintView.h"
#include "PreviewPrinter.h"
#include "ShellWindowAttributeNames.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowMenus.h"
#include "ShellWindowRightSide.h"
#include "ShellWindowWebViews.h"
#include "SmartSetController.h"
#include "WorkgroupController.h"
#include "WebEngineSetup.h"

namespace
{
// Qt gives the components as fractions: red 255, green 128, blue 0, opaque becomes about {1,
// 0.502, 0, 1}.
SColorComponents FromQt(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

// The layout caches' host: the window's activation cache, the panel's
// ready-made texts and the pane's colours.
class PreviewLayoutHost : public IPreviewLayoutCacheHost
{
public:
    explicit PreviewLayoutHost(std::weak_ptr<MainWindowController> window) : mWindow(std::move(window)) {}
    // The pane and the configuration are borrowed, since PreviewPaneParts owns them. Both are null
    // for part of the assembly, which is why the getters below have fallbacks.
    void setPane(FontPreviewController* pane) { mPane = pane; }
    void setConfig(PreviewConfigController* config) { mConfig = config; }

    std::shared_ptr<PreviewActivationManager> previewActivationManager() override
    {
        const auto window = mWindow.lock();
        return window ? window->previewActivationManager() : nullptr;
    }
    std::vector<std::string> alternativePreviews() override
    {
        return mConfig != nullptr ? mConfig->alternativePreviews() : std::vector<std::string>{};
    }
    SColorComponents previewBackgroundColor() override
    {
        // Opaque white here and opaque black for the text keep a layout readable before the pane
        // is set.
        return mPane != nullptr ? mPane->backgroundColor() : SColorComponents{1, 1, 1, 1};
    }
    SColorComponents previewForegroundColor() override
    {
        return mPane != nullptr ? mPane->foregroundColor() : SColorComponents{0, 0, 0, 1};
    }
    SColorComponents previewSelectedBackgroundColor() override
    {
        return mPane != nullptr ? mPane->selectedBackgroundColor() : selectedControlColor();
    }
    SColorComponents selectedControlColor() override
    {
        // Asks for the Active group by name, so the highlight doesn't turn to its inactive shade
        // when the window loses focus.
        return FromQt(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    }

private:
    std::weak_ptr<MainWindowController> mWindow;
    FontPreviewController* mPane = nullptr;
    PreviewConfigController* mConfig = nullptr;
};

// The configuration's host: the window's split and font list, and the web
// views of the preview area.
class PreviewConfigHost : public IPreviewConfigHost
{
public:
    explicit PreviewConfigHost(std::weak_ptr<MainWindowController> window) : mWindow(std::move(window)) {}

    // Serves as an identity only: the pointer doesn't keep the controller alive, and it is null
    // once the controller is gone.
    const void* notificationSender() override { return mWindow.lock().get(); }
    bool isAnimatingOrDraggingViews() override
    {
        const auto window = mWindow.lock();
        return window && window->isAnimatingOrDraggingViews();
    }
    void selectPreviewMenuWithTag(TSInt32 mode) override { ShellWindowMenus::selectPreviewMenuWithTag(mode); }
    void setPreviewModeOfAgent(TSInt32 mode) override
    {
        const auto window = mWindow.lock();
        // A negative mode is held back because the cast to unsigned would make a huge number of
        // it; -1 would become 4294967295 in 32 bits.
        if (const auto bridge = window ? window->coreAgentController() : nullptr; bridge && mode >= 0)
            bridge->handOnPreviewMode(static_cast<TUInt32>(mode));
    }
    double fontPreviewSplitViewPercent() override
    {
        const auto window = mWindow.lock();
        return window ? window->fontPreviewZNSplitViewPercent() : 0;
    }
    void setFontPreviewSplitViewPercent(double percent, bool hidePreviews, bool hideFontList) override
    {
        if (const auto window = mWindow.lock())
            window->setFontPreviewZNSplitViewPercent(percent, hidePreviews, hideFontList);
    }
    bool isPreviewPaneHidden() override
    {
        const auto window = mWindow.lock();
        return window && window->isPreviewPaneHidden();
    }
    bool isFontListHidden() override
    {
        const auto window = mWindow.lock();
        return window && window->isFontListHidden();
    }
    void showFontList(bool show) override
    {
        if (const auto window = mWindow.lock())
            show ? window->showFontList() : window->hideFontList();
    }
    // Every face the font list shows, as its refreshes give the thumbnails.
    TMainWindowItemList fontsDisplayed() override
    {
        const auto window = mWindow.lock();
        // The controller hands out its font pane under a more general type, and fontsDisplayed()
        // needs the concrete one. The cast yields null both for a missing pane and for one of
        // another type.
        const auto fonts =
            std::dynamic_pointer_cast<FontPaneController>(window ? window->fontPaneController() : nullptr);
        if (!fonts)
            return TMainWindowItemList{};
        // The window needs no check of its own here, since a non-null font pane can only have come
        // from it. A missing snapshot is replaced by an empty dictionary.
        const auto state = window->uiStateSnapshot();
        const std::vector<std::shared_ptr<FontProxy>> shown = fonts->fontsDisplayed(state ? *state : GDictionary());
        // Copies the pointers, not the fonts: the result shares the proxies with the font list.
        return TMainWindowItemList(shown.begin(), shown.end());
    }
    void setDeleteMenuPlainTitle() override {}
    void showWebViewsWithMode(TSInt32 mode) override
    {
        // The configuration is constructed with this host before the web views are made, so
        // webViews can still be null when a call arrives. It also turns null by itself when the
        // views are deleted; in both cases the request is dropped.
        if (webViews)
            webViews->showWithMode(mode);
    }
    bool webViewsAvailable() override { return WebEngineSetup::isAvailable(); }
    void setTemplateForegroundColor(const SColorComponents& color) override
    {
        if (webViews)
            webViews->setTemplateForegroundColor(color);
    }
    void setTemplateBackgroundColor(const SColorComponents& color) override
    {
        if (webViews)
            webViews->setTemplateBackgroundColor(color);
    }
    bool templateCanPrint() override { return webViews && webViews->templateCanPrint(); }
    void printWebPreview(TSInt32 mode) override
    {
        if (webViews)
            webViews->printWebPreview(mode);
    }
    void prepareWebViewsToBeDeallocated() override
    {
        if (webViews)
            webViews->prepareToBeDeallocated();
    }

    // The web-page and sample-template views, made with the pane.
    QPointer<ShellWindowWebViews> webViews;

private:
    // A strong pointer would keep the window controller alive for as long as the window's child
    // objects exist.
    std::weak_ptr<MainWindowController> mWindow;
};

// What the assembly made and the window keeps while it lives.
class PreviewPaneParts : public QObject
{
public:
    // The window becomes the QObject parent and deletes the parts with itself. The caller has
    // already checked that window.controller() isn't null.
    PreviewPaneParts(MainWindow& window)
        : QObject(&window), fontPaneOwner(window.controller(), ShellWindowAttributeNames::hooks()),
          layoutHost(window.controller()), configHost(window.controller())
    {
    }
    ~PreviewPaneParts() override;

    // The member order matters. The pane owner is built from fontPaneOwner, the pane from the pane
    // owner, and the configuration from configHost and the pane. Members are destroyed in reverse,
    // so a part lets go of what it was built from before that goes away.
    MainWindowFontPaneOwner fontPaneOwner;
    PreviewLayoutHost layoutHost;
    PreviewConfigHost configHost;
    std::unique_ptr<MainWindowPreviewPaneOwner> paneOwner;
    std::shared_ptr<FontPreviewController> pane;
    std::shared_ptr<PreviewConfigController> config;
    std::shared_ptr<IGlyphWindowHost> glyphHost;
    // Owned by its Qt parent, which changes whenever PlacePreviewList() moves the view between the
    // slots.
    PreviewPaneView* view = nullptr;
};

// Set by MakeShellWindowPreviewPane() and cleared by the destructor; the functions that use it
// must test it for null.
PreviewPaneParts* gParts = nullptr;

// Clears gParts only while it points to this object, so parts that go late can't wipe the entry of
// a newer window.
PreviewPaneParts::~PreviewPaneParts()
{
    // The controllers were stopped with the window controller's panes, or
    // by their views as the window went.
    if (gParts == this)
        gParts = nullptr;
}

// True for the container itself and for anything nested in it, such as a list's viewport. A null
// widget or a null container gives false, because the loop ends before it could compare null with
// null; RouteShellDeleteCommand() relies on this when nothing has the focus.
bool IsInside(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

// The web modes lay the thumbnails over the font list; the text modes put
// the list back in the preview slot.
void PlacePreviewList(MainWindow& window, PreviewPaneView* view, bool overFontList)
{
    QWidget* previewSlot = window.findChild<QWidget*>("previewPaneScrollView");
    QWidget* fontSlot = window.findChild<QWidget*>("bottomSplitSubview");
    if (previewSlot == nullptr || fontSlot == nullptr)
        return;
    QWidget* target = overFontList ? fontSlot : previewSlot;
    // Switching between two modes that share a slot ends here, without taking the view out of its
    // layout and putting it back.
    if (view->parentWidget() == target)
        return;
    if (QWidget* from = view->parentWidget(); from != nullptr && from->layout() != nullptr)
        from->layout()->removeWidget(view);
    // setParent() hides a widget, hence the show() below. Both slots need a layout by now, and
    // raise() puts the thumbnails above the font list where they share a slot.
    view->setParent(target);
    target->layout()->addWidget(view);
    view->show();
    view->raise();
}
}  // namespace

// Without a window controller the result comes back empty and nothing is built. Otherwise the
// steps depend on their order: owners and hosts, then the pane, then the configuration, then the
// hand-over and the wake-up, and last the commands that act on the finished pane.
SShellPreviewPane MakeShellWindowPreviewPane(MainWindow& window, QPrinter& printer)
{
    SShellPreviewPane made;
    const std::shared_ptr<MainWindowController> controller = window.controller();
    if (!controller)
        return made;
    auto* parts = new PreviewPaneParts(window);
    gParts = parts;
    const std::weak_ptr<MainWindowController> weak = controller;

    MainWindowPreviewPaneOwner::SHooks hooks;
    hooks.layoutCacheHost = &parts->layoutHost;
    hooks.presentPermissionsAlert = [&window](const std::string& key)
    {
        OrchidraErrors::sharedInstance()->presentAlertAsSheet(
            PermissionsController::createPermissionsAlertBasedOnKey(key), &window, std::nullopt);
    };
    // queryKeyboardModifiers() asks the system for the keys held right now, where
    // keyboardModifiers() gives the state as of the last event. On macOS Qt reports the Command
    // key as ControlModifier.
    hooks.isCommandKeyDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
    hooks.isOptionKeyDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0; };
    parts->fontPaneOwner.setOptionKeyDown(hooks.isOptionKeyDown);
    parts->paneOwner = std::make_unique<MainWindowPreviewPaneOwner>(weak, parts->fontPaneOwner, hooks);

    auto* view = new PreviewPaneView();
    parts->view = view;
    // These callbacks and those further down capture the bare parts pointer, so they may run only
    // while the window's parts exist.
    view->setFoundryLookup([parts](TUInt32 id) { return parts->fontPaneOwner.foundryWithID(id); });
    view->setShowingKinseeker([parts] { return parts->fontPaneOwner.isShowingKinseeker(); });
    parts->pane = std::make_shared<FontPreviewController>(*parts->paneOwner, *view, view->listView()->list());
    // The pane needs its owner at construction and the owner needs the pane afterwards, so the
    // second link is made by hand, as it is for the layout host and the view. All of this has to
    // be done before the pane wakes.
    parts->paneOwner->setPane(parts->pane.get());
    parts->layoutHost.setPane(parts->pane.get());
    view->setPane(parts->pane.get());
    window.setPreviewPaneWidget(view);

    auto* panel = new PreviewConfigPanel();
    PreviewConfigPanel::SHooks panelHooks;
    panelHooks.showHideButton = window.previewConfigButton();
    // Called with true, this moves the view over the font list, and with false back into the
    // preview slot.
    panelHooks.placePreviewList = [&window, view](bool over) { PlacePreviewList(window, view, over); };
    panelHooks.adjustViewsToWebPreviews = [&window](bool web) { window.setPreviewHeaderHidden(web); };
    panel->setHooks(panelHooks);
    // The configuration takes the panel, the host and the pane by reference, and the web views in
    // turn need the configuration. So it is made first, and the panel learns of its controller
    // only once both exist.
    parts->config = std::make_shared<PreviewConfigController>(*panel, parts->configHost, *parts->pane);
    parts->configHost.webViews = MakeShellWindowWebViews(window, printer, *parts->pane, *parts->config, *panel);
    panel->setController(parts->config.get());
    // Until this call the layout host answers alternativePreviews() with an empty list.
    parts->layoutHost.setConfig(parts->config.get());
    window.setPreviewConfigPanelWidget(panel);

    // Handed over before the wake-up calls, so that work they start can already find the pane and
    // the configuration at the controller.
    controller->setPreviewPane(parts->pane);
    controller->setPreviewConfig(parts->config);
    (void)MakeShellWindowFloatingPreviews(window, parts->pane, parts->fontPaneOwner);
    // The configuration's early wake-up runs ahead of the pane's.
    parts->config->awakeFromNibEarly();
    parts->pane->awakeFromNib();

    // Printing: the pane's list on the application's printer.
    if (PreviewPrintView* print = window.printView())
        print->usePrinter(printer);
    if (const auto previewPrinter = controller->previewPrinter())
        previewPrinter->setSource(std::make_shared<PreviewListPrintSource>(*parts->pane));

    // Activation changes made through this host go to the same font pane owner that serves the
    // preview pane. The parts keep one reference, and OpenShellGlyphWindow() passes the host on to
    // the glyph windows.
    parts->glyphHost = std::make_shared<CoreAgentGlyphWindowHost>(
        controller->coreAgentController(), [parts](const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode)
        { parts->fontPaneOwner.changeActivationOfFonts(fonts, mode); });
    auto* glyphs = new QAction(QString::fromStdString(GLocalizedStrings::Get("ShowGlyphWindow")), &window);
    // ShellWindowMenus::install() finds the action by this name, so the pane must be made before
    // the menus are fitted out.
    glyphs->setObjectName("glyphWindowCommand");
    glyphs->setData(QString("glyphWindow:"));
    glyphs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QObject::connect(glyphs, &QAction::triggered, &window, [] { OpenShellGlyphWindow(); });
    // Attached to the window itself, so the shortcut works without the action being in a menu.
    window.addAction(glyphs);

    // Open glyph windows are closed before the class lets go of its shared state. The teardown
    // functions here capture nothing, so they don't depend on the parts still existing.
    GTeardownTable::Register("GlyphWindowController",
                             []
                             {
                                 GlyphWindowController::closeAllGlyphWindows();
                                 GlyphWindowController::prepareToBeDeallocated();
                             });
    GTeardownTable::Register("FontPreviewCell", [] { FontPreviewCell::prepareToBeDeallocated(); });
    GTeardownTable::Register("FontPreviewCachedInfo", [] { FontPreviewCachedInfo::prepareToBeDeallocated(); });

    // The list's contextual menu: the window's font commands over the
    // list's selection, validated with the preview pane as the context.
    if (ShellWindowLibraries* libraries = ShellWindowLibraries::installed())
    {
        // Evaluated each time the menu asks, so it reflects the selection of that moment. With the
        // window controller gone the selection is empty.
        const auto selected = [parts, weak]
        {
            const auto window = weak.lock();
            return window ? parts->pane->itemProxiesForSelection(window->uiStateSnapshot()) : TMainWindowItemList();
        };
        ShellWindowLibraries::SFontMenuSource source;
        source.selection = [selected]
        {
            // Held in a local because begin() and end() must come from one list; two calls of
            // selected() would give iterators into two different ones.
            const TMainWindowItemList fonts = selected();
            return MainWindowFontCommands::TItems(fonts.begin(), fonts.end());
        };
        source.validationState = [parts, selected] { return parts->paneOwner->validationState(selected()); };
        source.activate = [parts, selected]
        {
            const TMainWindowItemList fonts = selected();
            parts->fontPaneOwner.activateItemsDefault(TSelectionItems(fonts.begin(), fonts.end()));
        };
        source.deactivate = [parts, selected]
        {
            const TMainWindowItemList fonts = selected();
            parts->fontPaneOwner.deactivateItems(TSelectionItems(fonts.begin(), fonts.end()));
        };
        source.deleteSelection = [parts] { parts->pane->deleteSelection(); };
        // The menu goes with the window, so the handler tests this pointer before it opens the
        // menu.
        QPointer<QMenu> menu = libraries->makeFontMenu("previewPaneContextualMenu", source);
        view->listView()->setContextMenuHandler(
            [menu](TSInt64, const QPoint& at)
            {
                if (menu)
                    menu->popup(at);
            });
    }

    // The widgets and the action are plain pointers that the caller doesn't own, while the pane
    // and the configuration are shared with the parts and the window controller.
    made.view = view;
    made.panel = panel;
    made.pane = parts->pane;
    made.config = parts->config;
    made.glyphWindowCommand = glyphs;
    return made;
}

// Does nothing without a window controller, the preview parts or a font pane. These checks belong
// here because the action is enabled again whenever the View menu closes, so the shortcut can
// arrive with nothing to show.
void OpenShellGlyphWindow()
{
    const auto window = MainWindowController::sharedInstanceNoCreate();
    if (!window || gParts == nullptr)
        return;
    const auto fonts = window->fontPaneController();
    if (!fonts)
        return;
    std::vector<std::shared_ptr<GItem>> items;
    bool viewable = false;
    for (const auto& item : fonts->itemProxiesForSelectionOrAll(window->uiStateSnapshot()))
    {
        items.push_back(item);
        // One viewable font is enough, and the others are passed on with it. With three fonts of
        // which only the second is viewable, the flag runs false, true, true and all three go to
        // the window; after the first hit canViewFont() isn't asked again.
        viewable = viewable || GlyphWindowController::canViewFont(item);
    }
    if (items.empty() || !viewable)
        return;
    // A use is counted only once the window is certain to be requested. Without the agent
    // controller the count is skipped and the window still opens.
    if (const auto bridge = window->coreAgentController())
        bridge->handOnCount(&CoreAgentController::incrementNumGlyphWindowUses);
    // The glyph cache is tied to the activation manager that PreviewLayoutHost also gives to the
    // layout caches.
    GlyphWindow::showGlyphWindowWithFonts(items, IGlyphFontCache::ForManager(window->previewActivationManager()),
                                          gParts->glyphHost);
}

// Chooses the target by keyboard focus, and the first match ends the search: the attributes table,
// the library or smart-set list, the preview pane, and otherwise the font list. fromLibrary
// selects removal from the library in place of the plain delete, except in the attributes table,
// which gets the same key either way.
void RouteShellDeleteCommand(bool fromLibrary)
{
    const QWidget* focus = QApplication::focusWidget();
    // The attributes table takes its own Delete.
    if (auto* table = dynamic_cast<AttributesTableView*>(QApplication::focusWidget()))
    {
        // sendEvent() delivers at once and doesn't take ownership, so the event can live on the
        // stack.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(table, &key);
        return;
    }
    // A library or smart-set list deletes its selection as its context
    // menu does, under that menu's rule.
    if (ShellWindowLibraries* panes = ShellWindowLibraries::installed())
    {
        // Pairs each list with the controller that acts for it. A list that no longer exists is
        // null here, and IsInside() never matches null.
        const std::pair<const QWidget*, WorkgroupAndSetBaseController*> lists[] = {
            {panes->libraryList(), &panes->workgroupController()},
            {panes->smartSetList(), &panes->smartSetController()}};
        for (const auto& [list, pane] : lists)
        {
            if (!IsInside(focus, list))
                continue;
            const auto action = fromLibrary ? WorkgroupAndSetBaseController::kAction_DeleteFromWorkgroup
                                            : WorkgroupAndSetBaseController::kAction_Delete;
            // A disabled action beeps and still ends the routing. Falling through would let a
            // Delete meant for a library reach the fonts instead.
            if (pane->validateMenuItem(action).enabled)
                pane->performAction(action);
            else
                GSystemBeep::Beep();
            return;
        }
    }
    // Tests the view and not the slot it sits in, so the thumbnails keep their own Delete while
    // they lie over the font list.
    if (gParts != nullptr && gParts->pane && IsInside(focus, gParts->view))
    {
        fromLibrary ? gParts->pane->deleteFromWorkgroup() : gParts->pane->deleteSelection();
        return;
    }
    const auto window = MainWindowController::sharedInstanceNoCreate();
    // Reached with the focus anywhere else, or nowhere, so the font list is the default target.
    // Without a controller or a font pane the command does nothing.
    if (const auto fonts =
            std::dynamic_pointer_cast<FontPaneController>(window ? window->fontPaneController() : nullptr))
        fromLibrary ? fonts->deleteFromWorkgroup() : fonts->deleteSelection(false);
}
