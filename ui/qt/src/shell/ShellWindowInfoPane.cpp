#include <QWidget>

#include "AttributeInfoController.h"
#include "AttributesTableView.h"
#include "InfoPaneViews.h"
#include "InfoSmartSetConditionRow.h"
#include "MainWindow.h"
#include "MainWindowAttributeInfoHost.h"
#include "MainWindowController.h"
#include "MainWindowInfoViewHost.h"
#include "ShellWindowAttributeNames.h"
#include "ShellWindowRightSide.h"
#include "WebEngineSetup.h"

namespace
{
// The info pane as the window controller holds it: the tab pane's
// controller, and at teardown the information and attributes tabs' too.
class ShellInfoPane : public IInfoPane
{
public:
    ShellInfoPane(InfoTabPane& tabs, std::shared_ptr<InfoViewController> info,
                  std::shared_ptr<AttributeInfoController> attributes, std::shared_ptr<MainWindowInfoViewHost> host)
        : mTabs(&tabs), mInfo(std::move(info)), mAttributes(std::move(attributes)), mHost(std::move(host))
    {
    }
    ~ShellInfoPane() override { prepareToBeDeallocated(); }

    bool lustrelleShowing() override { return mTabs != nullptr && mTabs->controller().lustrelleShowing(); }
    void showLustrelle() override
    {
        if (mTabs != nullptr)
            mTabs->controller().showLustrelle();
    }
    void unloadLustrelle() override
    {
        if (mTabs != nullptr)
            mTabs->controller().unloadLustrelle();
    }
    void prepareToBeDeallocated() override
    {
        if (mTabs == nullptr)
            return;
        mHost->setTabs(nullptr);
        ShellWindowAttributeNames::setSource({});
        mTabs->controller().prepareToBeDeallocated();
        mTabs = nullptr;
        mInfo->prepareToBeDeallocated();
        // Releases a step of its queue waiting for the main thread, then joins.
        mAttributes->prepareToBeDeallocated();
    }

private:
    InfoTabPane* mTabs;
    std::shared_ptr<InfoViewController> mInfo;
    std::shared_ptr<AttributeInfoController> mAttributes;
    std::shared_ptr<MainWindowInfoViewHost> mHost;
};
}  // namespace

SShellInfoPane MakeShellWindowInfoPane(MainWindow& window)
{
    SShellInfoPane made;
    const std::shared_ptr<MainWindowController> controller = window.controller();
    if (!controller)
        return made;
    const auto attributes = AttributeInfoController::create(
        std::make_shared<MainWindowAttributeInfoHost>(controller, controller->coreAgentController()));
    // The font list's and the thumbnails' names come from its lists.
    ShellWindowAttributeNames::setSource(attributes);
    auto* attributesView = new AttributesPaneView();
    attributesView->setObjectName("attributesPane");
    attributesView->setController(attributes);

    const auto host = std::make_shared<MainWindowInfoViewHost>(controller, attributes);
    auto* info = new InfoView();
    info->setObjectName("infoView");
    // Smart-set conditions become text through a find condition row of its own.
    const auto infoController = std::make_shared<InfoViewController>(host, info, info->sections(),
                                                                     std::make_shared<InfoSmartSetConditionRow>());
    info->setController(infoController);

    // The inspiration tab holds the window's first web view: the window, not
    // yet shown, gets the surface it needs, so that view does not re-create it.
    WebEngineSetup::prepareTopLevel(window);
    // The inspiration tab holds the tab pane's own inspiration view.
    auto* tabs = new InfoTabPane(info, attributesView, nullptr, nullptr);
    tabs->setObjectName("infoTabPane");
    host->setTabs(&tabs->controller());
    window.setInfoPaneWidget(tabs);

    controller->setInfoPane(std::make_shared<ShellInfoPane>(*tabs, infoController, attributes, host));
    attributes->awakeFromNibEarly();
    infoController->awakeFromNib();
    tabs->controller().awakeFromNibEarly();

    made.tabs = tabs;
    made.info = info;
    made.attributes = attributesView;
    return made;
}
