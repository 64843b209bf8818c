/*
 * Puts a web page view and a sample template view into the main window's preview area and switches
 * between them by preview mode. showWithMode is the way in: it builds what the mode needs on first
 * use inside one shared container, tells the controllers the mode, then settles which widgets are
 * visible. The controllers reach the window through two host objects that share one SWindowAccess,
 * which looks the window controller up anew at each call. Teardown can start from the container,
 * the destructor or an outside call, and a flag lets it run once.
 */
#include "ShellWindowWebViews.h"

#include <functional>

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "CoreAgentController.h"
#include "FilePanels.h"
#include "FindAndSmartSetController.h"
#include "FontPreviewController.h"
#include "IPasteboardHost.h"
#include "IPasteboardTemplateSource.h"
#include "IPreviewActivationBridge.h"
#include "IWebPreviewHost.h"
#include "LibraryDropController.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowFontCommands.h"
#include "PasteboardController.h"
#include "PasteboardWebView.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "ShellWindowLibraries.h"
#include "WebPreviewController.h"
#include "WebEngineSetup.h"
#include "WebPreviewView.h"
#include "WorkgroupController.h"

namespace
{
// The activated face's file of a preview activation's token ("" for none).
std::string ActivatedFaceFile(const std::shared_ptr<PreviewActivationManager>& activations, TUInt64 token)
{
    // No manager or bridge, token 0 and a non-zero result from the bridge all end in an empty
    // path. The path is handed on only after a result of 0, so one left by a failed call never
    // gets out.
    const auto bridge = activations ? activations->bridge() : nullptr;
    std::string path;
    if (!bridge || token == 0 || bridge->activatedFontFile(token, path) != 0)
        return std::string();
    return path;
}

// The name of an attribute of the bridge's list, nullopt for an unknown id.
template <typename TList>
std::optional<std::string> NameWithID(const TList& list, TUInt32 id)
{
    // Id 0 counts as no attribute and is answered before the search. Null entries are stepped
    // over, and the first entry with the id wins.
    if (!list || id == 0)
        return std::nullopt;
    for (const auto& attribute : *list)
        if (attribute && attribute->attributeID() == id)
            return attribute->name();
    return std::nullopt;
}

// Holds the views while they live; tears their controllers down before the
// views go, whoever deletes the window.
class WebViewsContainer : public QWidget
{
public:
    explicit WebViewsContainer(std::function<void()> gone) : mGone(std::move(gone)) {}
    // This body runs before ~QWidget deletes the child views, so the callback still finds them
    // whole. The views' destroyed signal would come too late, since their own destructors have run
    // by then.
    ~WebViewsContainer() override
    {
        if (mGone)
            mGone();
    }

private:
    std::function<void()> mGone;
};

// The window as both hosts reach it.
struct SWindowAccess
{
    // The window controller is fetched once, here, and kept as a weak reference: the window must
    // already have its controller when this is built, or Window() stays null for good. The pane,
    // the configuration and the panel are plain references and must outlive the calls made through
    // the hosts.
    SWindowAccess(MainWindow& window, FontPreviewController& pane, PreviewConfigController& config,
                  PreviewConfigPanel& panel)
        : view(&window), controller(window.controller()), pane(pane), config(config), panel(panel)
    {
    }
    std::shared_ptr<MainWindowController> Window() const { return controller.lock(); }
    std::shared_ptr<CoreAgentController> Bridge() const
    {
        const auto window = Window();
        return window ? window->coreAgentController() : nullptr;
    }
    static ShellWindowLibraries* Libraries() { return ShellWindowLibraries::installed(); }
    // The fallback is cast to QWidget* before it becomes void*, because a void* keeps just an
    // address and a base's address can differ from that of the whole object.
    void* SheetWindow() const
    {
        const auto window = Window();
        return window ? window->GetWindow() : static_cast<QWidget*>(view.data());
    }
    void ExitKinseeker() const
    {
        if (const auto window = Window())
            if (const auto kinseeker = window->kinseekerController(); kinseeker && kinseeker->isShowingKinseeker())
                kinseeker->exitKinseeker();
    }

    QPointer<MainWindow> view;
    std::weak_ptr<MainWindowController> controller;
    FontPreviewController& pane;
    PreviewConfigController& config;
    PreviewConfigPanel& panel;
};

class WebPreviewWindowHost : public IWebPreviewHost
{
public:
    explicit WebPreviewWindowHost(SWindowAccess& window) : mWindow(window) {}

    // The find mode stays.
    void cancelOperation() override { mWindow.ExitKinseeker(); }
    void changeFontSizeIndicator(TSInt32 size) override { mWindow.config.changeFontSizeIndicator(size); }
    std::shared_ptr<FontProxy> fontProxyFromFontID(TUInt32 fontID) override
    {
        const auto bridge = mWindow.Bridge();
        return bridge ? bridge->getFontProxyFromFontID(fontID, true) : nullptr;
    }
    std::optional<std::string> runOpenPanel() override
    {
        std::unique_ptr<QFileDialog> panel(FilePanels::makeOpenPanel(mWindow.view));
        panel->setFileMode(QFileDialog::ExistingFile);
        if (FilePanels::deprecatedRunModalForDirectory(*panel, QString(), QString()) != FilePanels::kOKButton)
            return std::nullopt;
        // One file is used even if the panel returns more. With the encoding below, a file named
        // a#1.html ends as a%231.html, so the part after the "#" isn't taken for a fragment.
        const QStringList files = FilePanels::deprecatedFilenames(*panel);
        if (files.isEmpty())
            return std::nullopt;
        // Every reserved character escaped: a "#" or "?" is part of the name.
        return QUrl::fromLocalFile(files.first()).toString(QUrl::FullyEncoded).toStdString();
    }
    void* window() override { return mWindow.SheetWindow(); }
    const void* previewConfigSender() override { return mWindow.Window().get(); }
    // The font list and the preview list each post as themselves.
    const void* fontSelectionSender() override { return nullptr; }

private:
    SWindowAccess& mWindow;
};

// Library questions go to the installed ShellWindowLibraries and font questions to the agent
// bridge; where the one needed is absent, the answer is null, false or no value.
class TemplateWindowHost : public IPasteboardHost
{
public:
    explicit TemplateWindowHost(SWindowAccess& window) : mWindow(window) {}

    // Leaves the find mode as well, which the web page's host keeps. With no libraries installed
    // that step is skipped and the kinseeker step still runs.
    void cancelOperation() override
    {
        if (ShellWindowLibraries* libraries = SWindowAccess::Libraries())
            libraries->findController().exitFindMode();
        mWindow.ExitKinseeker();
    }
    SColorComponents defaultTextColor() override { return PreviewConfigController::defaultForegroundColor(); }
    SColorComponents defaultBackgroundColor() override { return PreviewConfigController::defaultBackgroundColor(); }
    // In this mode the configuration passes the colours on to the view.
    void setPreviewTextColor(const SColorComponents& color) override { mWindow.config.setForegroundColor(color); }
    void setPreviewBackgroundColor(const SColorComponents& color) override { mWindow.config.setBackgroundColor(color); }
    void setColorAndSizeControlsVisible(bool visible) override
    {
        // The pane takes hidden flags, so the value is turned round: visible true passes false to
        // both.
        mWindow.pane.setColorControlsHidden(!visible);
        mWindow.pane.setSizeControlsHidden(!visible);
    }
    // Placed by the pane's flag as it stands now, so a change through
    // setColorAndSizeControlsVisible must come before this call to count.
    void repositionPreviewModePopUp() override { mWindow.panel.positionModePopUp(mWindow.pane.sizeControlsHidden()); }
    void selectPreviewItem(const std::shared_ptr<FontProxy>& font) override { mWindow.pane.selectItem(font); }
    void resetPreviewSelection() override { mWindow.pane.resetSelectionInformation(); }
    void changeFontSizeIndicator(TSInt32 size) override { mWindow.config.changeFontSizeIndicator(size); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override
    {
        ShellWindowLibraries* libraries = SWindowAccess::Libraries();
        return libraries ? libraries->workgroupController().currentWorkgroup() : nullptr;
    }
    bool canAddSetToWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup) override
    {
        ShellWindowLibraries* libraries = SWindowAccess::Libraries();
        return libraries && workgroup && libraries->workgroupController().canAddSetToWorkgroup(workgroup.get());
    }
    // The library holding the font, the preferred one when it is among them.
    std::shared_ptr<WorkgroupProxy> getWorkgroupProxyForItem(const std::shared_ptr<FontProxy>& font,
                                                             TUInt32 preferredWorkgroupID) override
    {
        const auto window = mWindow.Window();
        const auto bridge = mWindow.Bridge();
        if (!font || !window || !bridge)
            return nullptr;
        CoreAgentController::TError error;
        const auto rows = bridge->getFontWorkgroupMembershipInfo(font->coreAgentID(), false, &error);
        if (!rows)
            return nullptr;
        // Remembers the first usable row as the fallback. With rows 3, 7 and 9, a preferred id of
        // 7 returns library 7 at once, while a preferred id of 5 runs through the list and returns
        // library 3.
        std::optional<TUInt32> first;
        for (const GDictionaryPtr& row : *rows)
        {
            if (!row || row->Get(CoreAgentController::kKeyWorkgroupID) == nullptr)
                continue;
            const TUInt32 id = row->GetUInt32(CoreAgentController::kKeyWorkgroupID);
            if (id == preferredWorkgroupID)
                return window->getWorkgroupWithID(id);
            if (!first)
                first = id;
        }
        return first ? window->getWorkgroupWithID(*first) : nullptr;
    }
    bool canAddSelectedFontToNewSetInWorkgroup(TSInt32 locationType, TSInt32 workgroupType) override
    {
        return MainWindowFontCommands::canAddSelectedFont(locationType, workgroupType);
    }
    bool validCopyFromSourceWorkgroup(const std::shared_ptr<WorkgroupProxy>& source,
                                      const std::shared_ptr<WorkgroupProxy>& destination) override
    {
        ShellWindowLibraries* libraries = SWindowAccess::Libraries();
        return libraries && libraries->dropController().validCopyFromSourceWorkgroup(source.get(), destination.get());
    }
    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) override
    {
        ShellWindowLibraries* libraries = SWindowAccess::Libraries();
        return libraries && libraries->workgroupController().createANewStaticSet(fontIDs);
    }
    std::optional<std::string> foundryWithID(TUInt32 foundryID) override
    {
        const auto bridge = mWindow.Bridge();
        CoreAgentController::TError error;
        return bridge ? NameWithID(bridge->getFoundries(&error), foundryID) : std::nullopt;
    }
    std::optional<std::string> classificationWithID(TUInt32 classificationID) override
    {
        const auto bridge = mWindow.Bridge();
        CoreAgentController::TError error;
        return bridge ? NameWithID(bridge->getClassifications(&error), classificationID) : std::nullopt;
    }
    void* window() override { return mWindow.SheetWindow(); }
    const void* fontSelectionSender() override { return nullptr; }

private:
    SWindowAccess& mWindow;
};
}  // namespace

struct ShellWindowWebViews::SHosts
{
    SHosts(MainWindow& window, FontPreviewController& pane, PreviewConfigController& config, PreviewConfigPanel& panel)
        : access(window, pane, config, panel), web(access), templates(access)
    {
    }
    // Must stay ahead of the hosts, which hold references to it: members are built in this order
    // and destroyed in reverse. The controllers get raw pointers to the hosts, so this struct has
    // to stay in place while they may call.
    SWindowAccess access;
    WebPreviewWindowHost web;
    TemplateWindowHost templates;
};

ShellWindowWebViews::ShellWindowWebViews(MainWindow& window, QPrinter& printer, FontPreviewController& pane,
                                         PreviewConfigController& config, PreviewConfigPanel& panel)
    : QObject(&window), mWindow(&window), mPrinter(printer),
      mHosts(std::make_unique<SHosts>(window, pane, config, panel))
{
    setObjectName("shellWindowWebViews");
}

ShellWindowWebViews::~ShellWindowWebViews()
{
    // Covers the case where this object goes before the container. The members are then destroyed
    // in reverse order of declaration, so this object's hold on the controllers ends before the
    // hosts they point to are freed.
    prepareToBeDeallocated();
}

WebPreviewView* ShellWindowWebViews::webPreviewView() const
{
    return mWebView;
}

PasteboardWebView* ShellWindowWebViews::templateView() const
{
    return mTemplateView;
}

QWidget* ShellWindowWebViews::Container()
{
    if (mContainer)
        return mContainer;
    // Without the slot or its layout nothing is stored, so a later call looks again.
    QWidget* slot = mWindow ? mWindow->findChild<QWidget*>("previewPaneScrollView") : nullptr;
    if (slot == nullptr || slot->layout() == nullptr)
        return nullptr;
    // The views' controllers end before the views, whoever deletes the window.
    auto* container = new WebViewsContainer(
        [self = QPointer<ShellWindowWebViews>(this)]
        {
            // The container and this object both go with the window, in an order not fixed here.
            // If this object went first, its destructor has done the teardown and the guarded
            // pointer is null.
            if (self)
                self->prepareToBeDeallocated();
        });
    container->setObjectName("webPreviewsContainer");
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A layout shows a widget added under a visible parent unless it was hidden explicitly, so
    // hide() comes before addWidget. The views and the notice follow the same order.
    container->hide();
    slot->layout()->addWidget(container);
    mContainer = container;
    return container;
}

void ShellWindowWebViews::MakeWebPreview()
{
    QWidget* container = Container();
    const auto window = mHosts->access.Window();
    // Does nothing once the view exists, so showWithMode can call it on each entry into the mode.
    // If the container or the window controller is missing nothing is stored, and the next entry
    // tries again.
    if (container == nullptr || !window || mWebView)
        return;
    const std::shared_ptr<PreviewActivationManager> activations = window->previewActivationManager();
    auto* view = new WebPreviewView(container);
    view->setObjectName("webPreviewView");
    view->hide();
    container->layout()->addWidget(view);
    view->setPrinter(&mPrinter);
    // A weak reference keeps the view's lookup from holding the activation manager alive; once the
    // manager is gone the lookup yields an empty path.
    const std::weak_ptr<PreviewActivationManager> weak = activations;
    view->setFaceFileLookup([weak](TUInt64 token) { return ActivatedFaceFile(weak.lock(), token); });
    // View and controller refer to each other, so the view is made first, handed to the
    // controller, and then given the controller in return.
    mWebController = WebPreviewController::create(activations, &mHosts->web, view);
    view->setController(mWebController);
    mWebView = view;

    // The panel's two web buttons act on the page's selection.
    const std::weak_ptr<WebPreviewController> controller = mWebController;
    // Taking the command as a member pointer lets one lambda wire either button. A button missing
    // from the panel is passed over. The view is the connection's context object, so Qt drops the
    // connection when the view is destroyed.
    auto connectButton = [&](const char* name, void (WebPreviewController::*command)())
    {
        if (auto* button = mHosts->access.panel.findChild<QPushButton*>(name))
            QObject::connect(button, &QPushButton::clicked, view,
                             [this, controller, command]
                             {
                                 // The connection outlasts a change of mode because the view is
                                 // kept, so the mode is tested at the click; in mode 5 a click
                                 // does nothing.
                                 if (const auto web = controller.lock(); web && mMode == 4)
                                     (web.get()->*command)();
                             });
    };
    connectButton("webPreviewDeselectAll", &WebPreviewController::deselectAll);
    connectButton("webPreviewSelectBody", &WebPreviewController::selectBodyElement);
}

void ShellWindowWebViews::MakeTemplates()
{
    QWidget* container = Container();
    const auto window = mHosts->access.Window();
    if (container == nullptr || !window || mTemplateView)
        return;
    const std::shared_ptr<PreviewActivationManager> activations = window->previewActivationManager();
    auto* view = new PasteboardWebView(container);
    view->setObjectName("pasteboardWebView");
    view->hide();
    container->layout()->addWidget(view);
    view->setPrinter(&mPrinter);
    const std::weak_ptr<PreviewActivationManager> weak = activations;
    // Goes from the font's agent id to its activation info, then to the token, then to the file. A
    // missing manager, font or info becomes token 0, which ActivatedFaceFile answers with an empty
    // path.
    view->setFontFileLookup(
        [weak](const std::shared_ptr<FontProxy>& font)
        {
            const auto manager = weak.lock();
            const auto info = manager && font ? manager->activatedInfo(font->coreAgentID()) : nullptr;
            return ActivatedFaceFile(manager, info ? info->activationToken() : 0);
        });
    mTemplateController = PasteboardController::create(
        IPasteboardTemplateSource::fromBridge(window->coreAgentController()), activations, &mHosts->templates, view);
    view->setController(mTemplateController);
    mTemplateView = view;
}

void ShellWindowWebViews::MakeUnavailableNotice()
{
    QWidget* container = Container();
    if (container == nullptr || mUnavailableNotice)
        return;
    auto* notice = new QLabel(QString::fromStdString(WebEngineSetup::unavailableText()), container);
    notice->setObjectName("webEngineUnavailable");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setContentsMargins(12, 12, 12, 12);
    notice->hide();
    container->layout()->addWidget(notice);
    mUnavailableNotice = notice;
}

// The order is: make the view, tell both controllers, then set visibility. With the engine
// available, a first call with mode 4 makes the page view, shows it and hides the font list; a
// following mode 5 makes and shows the template view and hides the page; a text mode then hides
// the container and brings the font list back.
void ShellWindowWebViews::showWithMode(TSInt32 mode)
{
    if (mTornDown)
        return;
    mMode = mode;
    const bool web = PreviewConfigController::modeIsWebPreview(mode);
    // Tested ahead of the single modes, so that no web view is constructed where the engine can't
    // start.
    if (web && !WebEngineSetup::isAvailable())
        MakeUnavailableNotice();
    else if (mode == WebPreviewController::kPreviewMode_WebPage)
        MakeWebPreview();
    else if (mode == PasteboardController::kPreviewMode_Templates)
        MakeTemplates();
    // Each controller leaves or enters its mode; both show their view in
    // either web mode, so only the one of this mode stays.
    if (mWebController)
        mWebController->showWithMode(mode);
    if (mTemplateController)
        mTemplateController->showWithMode(mode);
    if (mWebView)
        mWebView->setVisible(mode == WebPreviewController::kPreviewMode_WebPage);
    if (mTemplateView)
        mTemplateView->setVisible(mode == PasteboardController::kPreviewMode_Templates);
    if (mUnavailableNotice)
        mUnavailableNotice->setVisible(web);
    // A web mode alone isn't enough: if nothing could be made, the empty container stays hidden
    // and takes no room.
    if (mContainer)
        mContainer->setVisible(web && (mWebView || mTemplateView || mUnavailableNotice));
    // The thumbnails cover the font list's place, its header too.
    if (QWidget* fonts = mWindow ? mWindow->findChild<QWidget*>("fontsTable") : nullptr)
        fonts->setVisible(!web);
}

void ShellWindowWebViews::setTemplateForegroundColor(const SColorComponents& color)
{
    // Until the template mode has first been shown there is no controller, and the colour is not
    // stored here.
    if (mTemplateController)
        mTemplateController->setForegroundColor(color);
}

void ShellWindowWebViews::setTemplateBackgroundColor(const SColorComponents& color)
{
    if (mTemplateController)
        mTemplateController->setBackgroundColor(color);
}

bool ShellWindowWebViews::templateCanPrint() const
{
    return mTemplateController && mTemplateController->canPrint();
}

void ShellWindowWebViews::printWebPreview(TSInt32 mode)
{
    // The mode and its controller must both be there: a text mode, or mode 4 before the page was
    // first shown, prints nothing from here.
    if (mode == WebPreviewController::kPreviewMode_WebPage && mWebController)
        mWebController->print();
    else if (mode == PasteboardController::kPreviewMode_Templates && mTemplateController)
        mTemplateController->print();
}

void ShellWindowWebViews::prepareToBeDeallocated()
{
    if (mTornDown)
        return;
    // Set before the controllers are called, so that a call coming back in from their teardown
    // returns at once. The controllers stay referenced here, so the accessors still return them
    // afterwards.
    mTornDown = true;
    if (mWebController)
        mWebController->prepareToBeDeallocated();
    if (mTemplateController)
        mTemplateController->prepareToBeDeallocated();
}

ShellWindowWebViews* MakeShellWindowWebViews(MainWindow& window, QPrinter& printer, FontPreviewController& pane,
                                             PreviewConfigController& config, PreviewConfigPanel& panel)
{
    // The window is the QObject parent and deletes the result; a caller keeps the pointer without
    // owning it.
    return new ShellWindowWebViews(window, printer, pane, config, panel);
}
