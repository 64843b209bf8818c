/*
 * Builds the window's Kinseeker area and joins its controller, host, toolbar item and menu item.
 * assemble() fills one file-wide record, which the other functions read; while it is empty they do
 * nothing or return null, so setPreviewPane() has to follow assemble(). Clicks on either item go
 * through MainWindowKinseekerCommand to the window's controller, which the handlers hold weakly.
 * The record is emptied when the area is destroyed.
 */
#include "ShellWindowKinseeker.h"

#include <QAction>
#include <QGuiApplication>

#include "CoreAgentController.h"
#include "FindAndSmartSetController.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "KinseekerArea.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowSplitView.h"
#include "MainWindowKinseekerCommand.h"
#include "MainWindowKinseekerHost.h"
#include "MainWindowToolbar.h"
#include "ShellWindowLibraries.h"

namespace
{
// The toolbar or menu item in its open or close form; the action's name
// also rides on the QAction's data.
class ActionItem : public IKinseekerMenuItem
{
public:
    explicit ActionItem(QAction* action) : mAction(action) {}
    void setTitle(const std::string& title) override
    {
        if (mAction)
            mAction->setText(QString::fromStdString(title));
    }
    void setAction(const std::string& action) override
    {
        // Kept here as well as on the QAction, so action() still answers once the QAction is gone.
        mName = action;
        if (mAction)
            mAction->setData(QString::fromStdString(action));
    }
    const std::string& action() const { return mName; }

private:
    // Not owned: it turns null when the QAction is deleted, and the setters then skip it.
    QPointer<QAction> mAction;
    std::string mName = KinseekerController::kOpenAction;
};

struct SAssembly
{
    // Emptying the record drops this share first, but the controller's deleter holds another, so
    // the controller never loses its host.
    std::shared_ptr<MainWindowKinseekerHost> host;
    std::shared_ptr<KinseekerController> controller;
    std::unique_ptr<ActionItem> item;
    std::unique_ptr<ActionItem> menuItem;
    QPointer<QAction> menuAction;
    std::unique_ptr<PreviewPaneItemDelegate> rowDelegate;
    QPointer<KinseekerArea> area;
};
SAssembly gAssembly;
}  // namespace

void ShellWindowKinseeker::assemble(MainWindow& window, const std::shared_ptr<MainWindowController>& controller)
{
    auto* area = new KinseekerArea;
    window.setKinseekerAreaWidget(area);
    area->setListArea(window.fontSplitView());
    MainWindowKinseekerHost::SHooks hooks;
    hooks.isMouseButtonDown = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    // Opening the view leaves the find mode.
    hooks.cancelFindMode = []
    {
        if (ShellWindowLibraries* libraries = ShellWindowLibraries::installed())
            libraries->findController().exitFindMode();
    };
    auto host = std::make_shared<MainWindowKinseekerHost>(controller, hooks);
    // The host outlives the controller that refers to it.
    std::shared_ptr<KinseekerController> kinseeker(new KinseekerController(*host, *area),
                                                   [host](KinseekerController* dying) { delete dying; });
    // The area gets a bare pointer; shared ownership stays with the record filled further down.
    area->setController(kinseeker.get());
    kinseeker->awakeFromNib();
    controller->setKinseekerPane(kinseeker);
    // The handlers below live as long as their widgets; a strong pointer in them would keep the
    // window's controller alive that long.
    const std::weak_ptr<MainWindowController> weakWindow = controller;
    area->matchedFontView()->setExporter(
        [weakWindow](TUInt32 fontID, const std::string& folder)
        {
            // With the controller gone, or without a core agent controller, the export is dropped
            // silently.
            const auto window = weakWindow.lock();
            if (const auto bridge = window ? window->coreAgentController() : nullptr)
                bridge->exportThings({fontID}, folder, window->currentOrSmartSearchWorkgroupID(), false);
        });
    QObject::connect(area, &QObject::destroyed,
                     [weak = std::weak_ptr<KinseekerController>(kinseeker)]
                     {
                         // Runs before the record is emptied, since that may release the last
                         // share of the controller.
                         if (const auto dying = weak.lock())
                             dying->prepareToBeDeallocated();
                         gAssembly = SAssembly();
                     });
    gAssembly.host = host;
    gAssembly.controller = kinseeker;
    gAssembly.area = area;

    QAction* action = window.toolbar() ? window.toolbar()->findChild<QAction*>("kinseekerToolbarItem") : nullptr;
    if (action != nullptr)
    {
        gAssembly.item = std::make_unique<ActionItem>(action);
        // False selects the open form; it is the same argument that validateMenuItem() fills from
        // kinseekerShowClose.
        kinseeker->updateMenuItem(gAssembly.item.get(), false);
        // With the area as context object, Qt drops this connection when the area is destroyed.
        QObject::connect(action, &QAction::triggered, area,
                         [weakWindow]
                         {
                             if (const auto window = weakWindow.lock())
                                 MainWindowKinseekerCommand::kinseeker(
                                     *window, MainWindowKinseekerCommand::kSender_MenuOrToolbar);
                         });
    }

    // The menu bar's item: the controller keeps it and switches its form.
    auto* menuAction = new QAction(&window);
    menuAction->setObjectName("kinseekerMenuItem");
    gAssembly.menuAction = menuAction;
    gAssembly.menuItem = std::make_unique<ActionItem>(menuAction);
    kinseeker->updateMenuItem(gAssembly.menuItem.get(), false);
    QObject::connect(menuAction, &QAction::triggered, area,
                     [weakWindow]
                     {
                         const auto window = weakWindow.lock();
                         if (!window || !gAssembly.menuItem)
                             return;
                         // The name last stored by setAction() decides: kOpenAction, the initial
                         // value, opens, and kCloseAction closes.
                         if (gAssembly.menuItem->action() == KinseekerController::kCloseAction)
                             MainWindowKinseekerCommand::closeKinseeker(*window);
                         else
                             MainWindowKinseekerCommand::kinseeker(*window,
                                                                   MainWindowKinseekerCommand::kSender_MenuOrToolbar);
                     });
}

QAction* ShellWindowKinseeker::menuItem()
{
    return gAssembly.menuAction;
}

void ShellWindowKinseeker::validateMenuItem(const MenuValidation::SValidationState& state)
{
    if (!gAssembly.menuAction || !gAssembly.menuItem || !gAssembly.controller)
        return;
    // The caller's state is const and may describe a toolbar sender, so a copy is marked as coming
    // from the menu.
    MenuValidation::SValidationState asMenuItem = state;
    asMenuItem.senderIsMenuOrToolbarItem = true;
    asMenuItem.senderIsToolbarItem = false;
    const MenuValidation::SAnswer answer = MenuValidation::validateMenuItem(gAssembly.menuItem->action(), asMenuItem);
    gAssembly.menuAction->setEnabled(answer.enabled);
    // An empty optional leaves the form alone; one holding false still enters here and selects the
    // open form.
    if (answer.kinseekerShowClose)
        gAssembly.controller->updateMenuItem(gAssembly.menuItem.get(), *answer.kinseekerShowClose);
}

void ShellWindowKinseeker::setPreviewPane(FontPreviewController* pane, PreviewConfigController* config)
{
    if (!gAssembly.host || !gAssembly.area)
        return;
    gAssembly.host->setPreviewPane(pane);
    gAssembly.host->setPreviewConfig(config);
    KinseekerItemView* row = gAssembly.area->matchedFontView();
    // This frees the previous delegate, so the row must get the new pointer straight after. A null
    // pane clears both of the row's delegates.
    gAssembly.rowDelegate = pane != nullptr ? std::make_unique<PreviewPaneItemDelegate>(*pane) : nullptr;
    row->setDelegate(gAssembly.rowDelegate.get());
    // The row borrows the pane's own cache, so the pane has to be replaced or cleared here before
    // it goes away.
    row->setPreviewDelegate(pane != nullptr ? &pane->previewsDataSourceCache() : nullptr);
}

// Null before assemble() and after the area's destruction; a share held by the caller also keeps
// the host alive.
std::shared_ptr<KinseekerController> ShellWindowKinseeker::controller()
{
    return gAssembly.controller;
}
