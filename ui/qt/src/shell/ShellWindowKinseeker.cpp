#include "ShellWindowKinseeker.h"

#include <QAction>
#include <QGuiApplication>

#include "CoreAgentController.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "KinseekerArea.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowSplitView.h"
#include "MainWindowKinseekerHost.h"
#include "MainWindowToolbar.h"

namespace
{
// The toolbar item in its open or close form.
class ToolbarItem : public IKinseekerMenuItem
{
public:
    explicit ToolbarItem(QAction* action) : mAction(action) {}
    void setTitle(const std::string& title) override
    {
        if (mAction)
            mAction->setText(QString::fromStdString(title));
    }
    void setAction(const std::string& action) override { mName = action; }
    const std::string& action() const { return mName; }

private:
    QPointer<QAction> mAction;
    std::string mName = KinseekerController::kOpenAction;
};

struct SAssembly
{
    std::shared_ptr<MainWindowKinseekerHost> host;
    std::shared_ptr<KinseekerController> controller;
    std::unique_ptr<ToolbarItem> item;
    std::unique_ptr<PreviewPaneItemDelegate> rowDelegate;
    QPointer<KinseekerArea> area;
};
SAssembly gAssembly;

std::shared_ptr<FontProxy> FirstSelectedFont(MainWindowController& window)
{
    const auto pane = window.fontPaneController();
    if (!pane)
        return nullptr;
    for (const auto& item : pane->itemProxiesForSelectionOrAll(window.uiStateSnapshot()))
        if (item && item->kind() == GItem::kItem_FontProxy)
            return std::static_pointer_cast<FontProxy>(item);
    return nullptr;
}
}  // namespace

void ShellWindowKinseeker::assemble(MainWindow& window, const std::shared_ptr<MainWindowController>& controller)
{
    auto* area = new KinseekerArea;
    window.setKinseekerAreaWidget(area);
    area->setListArea(window.fontSplitView());
    MainWindowKinseekerHost::SHooks hooks;
    hooks.isMouseButtonDown = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    auto host = std::make_shared<MainWindowKinseekerHost>(controller, hooks);
    // The host outlives the controller that refers to it.
    std::shared_ptr<KinseekerController> kinseeker(new KinseekerController(*host, *area),
                                                   [host](KinseekerController* dying) { delete dying; });
    area->setController(kinseeker.get());
    kinseeker->awakeFromNib();
    controller->setKinseekerPane(kinseeker);
    const std::weak_ptr<MainWindowController> weakWindow = controller;
    area->matchedFontView()->setExporter(
        [weakWindow](TUInt32 fontID, const std::string& folder)
        {
            const auto window = weakWindow.lock();
            if (const auto bridge = window ? window->coreAgentController() : nullptr)
                bridge->exportThings({fontID}, folder, window->currentOrSmartSearchWorkgroupID(), false);
        });
    QObject::connect(area, &QObject::destroyed,
                     [weak = std::weak_ptr<KinseekerController>(kinseeker)]
                     {
                         if (const auto dying = weak.lock())
                             dying->prepareToBeDeallocated();
                         gAssembly = SAssembly();
                     });
    gAssembly.host = host;
    gAssembly.controller = kinseeker;
    gAssembly.area = area;

    QAction* action = window.toolbar() ? window.toolbar()->findChild<QAction*>("kinseekerToolbarItem") : nullptr;
    if (action == nullptr)
        return;
    gAssembly.item = std::make_unique<ToolbarItem>(action);
    kinseeker->updateMenuItem(gAssembly.item.get(), false);
    QObject::connect(action, &QAction::triggered, area,
                     [weakWindow]
                     {
                         const auto window = weakWindow.lock();
                         const auto view = gAssembly.controller;
                         if (!window || !view)
                             return;
                         const std::shared_ptr<FontProxy> font = FirstSelectedFont(*window);
                         if (view->isShowingKinseeker() && (!font || view->currentlyMatching(font)))
                             view->exitKinseeker();
                         else if (font && font->fontPlatformType() != KinseekerController::kWindowsOnlyPlatformType)
                             view->enterKinseeker(font);
                     });
}

void ShellWindowKinseeker::setPreviewPane(FontPreviewController* pane, PreviewConfigController* config)
{
    if (!gAssembly.host || !gAssembly.area)
        return;
    gAssembly.host->setPreviewPane(pane);
    gAssembly.host->setPreviewConfig(config);
    KinseekerItemView* row = gAssembly.area->matchedFontView();
    gAssembly.rowDelegate = pane != nullptr ? std::make_unique<PreviewPaneItemDelegate>(*pane) : nullptr;
    row->setDelegate(gAssembly.rowDelegate.get());
    row->setPreviewDelegate(pane != nullptr ? &pane->previewsDataSourceCache() : nullptr);
}

std::shared_ptr<KinseekerController> ShellWindowKinseeker::controller()
{
    return gAssembly.controller;
}
