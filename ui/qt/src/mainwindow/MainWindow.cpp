/*
 * Builds the program's main window from nested splitters and slots, and serves as the view that a
 * shared controller drives. User input goes out through lambdas that hold the controller weakly,
 * and the controller's answers come back through the setters, the collapse and expand calls and
 * the tiling call. The sliding panel, the preview list and the margin under the font list are
 * placed in one routine, ApplyTiling, which works from stored flags, so a resize can repeat it at
 * no cost to the state. Panes must be created in order, since later code addresses them by index,
 * and the destructor must detach the views before Qt deletes them.
 */
#include "MainWindow.h"

#include <any>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "CantActivateFontsWindow.h"
#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GStringUtils.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "MainWindowLayout.h"
#include "MainWindowSplitView.h"
#include "MainWindowToolbar.h"
#include "PreviewPrintView.h"
#include "ProblemFontsWindow.h"

namespace
{
MainWindowLayout::SRect RectOf(const QRect& rect)
{
    return {static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
            static_cast<double>(rect.height())};
}

// Rounds position and size each on its own, not the far edge: y 10.4 with height 20.4 becomes 10
// and 20, so the rectangle ends at 30 although the sum is 30.8.
QRect QRectOf(const MainWindowLayout::SRect& rect)
{
    return QRect(qRound(rect.x), qRound(rect.y), qRound(rect.w), qRound(rect.h));
}

// An empty slot the shell fills with a pane's widget.
QWidget* MakeSlot(const char* name, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    // ReplaceSlot and ApplyTiling use the slot's layout without a null check, so a slot must have
    // one from the start.
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

// Handed to the tiling and used for the label's own geometry, so the label and the space kept for
// it agree.
constexpr int kPreviewHeaderHeight = 20;
constexpr int kDefaultWidth = 1100;
constexpr int kDefaultHeight = 700;
// The panel's height before it has content, and the least it gets once it has some.
constexpr int kDefaultPanelHeight = 120;
// Long enough to read the sentence once the pointer stops.
constexpr int kRefusalShownMs = 6000;
}  // namespace

// The raw pointers are widgets made here and owned by their Qt parents. The QPointer members hold
// widgets handed in from outside, which may be deleted elsewhere and then read as null.
struct MainWindow::SPrivate
{
    QSplitter* librarySplit = nullptr;
    QWidget* librarySlot = nullptr;
    QWidget* smartSetSlot = nullptr;
    QWidget* middle = nullptr;
    QPointer<QWidget> findHeader;
    QPointer<QWidget> smartSetHeader;
    QPointer<QWidget> kinseekerHeader;
    QPointer<QWidget> listArea;
    QWidget* previewArea = nullptr;
    QLabel* previewHeader = nullptr;
    QWidget* previewSlot = nullptr;
    QWidget* fontSlot = nullptr;
    QWidget* panel = nullptr;
    QWidget* infoSlot = nullptr;
    QToolButton* panelButton = nullptr;
    // Set exactly while the panel slides. Resizes check it and leave the tiling alone, since
    // ApplyTiling would stop the slide.
    QParallelAnimationGroup* panelAnimation = nullptr;
    QPointer<QWidget> fontsTable;
    ProblemFontsWindow* problemFonts = nullptr;
    PreviewPrintView* printView = nullptr;
    // What was last asked for. A panel sliding out is still visible while this is already false.
    bool panelShown = false;
    bool swapped = false;
    bool headerHidden = false;
    // True while the font split's divider is being put back inside its limits, so that the move
    // this reports is not corrected again.
    bool limitingDivider = false;
    // The divider's percentage while the split keeps it through resizes.
    std::optional<double> dividerPercent;
};

// The controller must not be null. Library, middle and info pane are built in this order because
// they become panes 0, 1 and 2 of the main split. ApplyTiling comes last, as it touches widgets
// from several of the build steps.
MainWindow::MainWindow(const std::shared_ptr<MainWindowController>& controller, QWidget* parent)
    : QMainWindow(parent), d(std::make_unique<SPrivate>()), mController(controller)
{
    setObjectName("MainWindow");
    setMinimumSize(800, 500);
    mToolbar = new MainWindowToolbar(this);
    addToolBar(mToolbar);

    mMainSplit = new MainWindowMainSplitView(this);
    mMainSplit->setObjectName("mainSplitView");
    BuildLibraryPane();
    BuildMiddlePane();
    BuildInfoPane();
    BuildStatusBar();
    RestoreFrame();

    // The callbacks take a weak pointer because the controller itself stores some of them: a
    // strong one there would make the controller keep itself alive.
    const std::weak_ptr<MainWindowController> weak = controller;
    ConnectControls(weak);
    ConnectSplitPanes(weak);
    KeepDividersInLimits();
    BuildAuxiliaryWindows(controller, weak);
    FinishToolbar();
    ApplyTiling(false, 0);
}

void MainWindow::BuildLibraryPane()
{
    // A widget created with a splitter as parent becomes its next pane, so no addWidget call is
    // needed here or for the other panes.
    d->librarySplit = new QSplitter(Qt::Vertical, mMainSplit);
    d->librarySplit->setObjectName("leftSplitSubview");
    d->librarySlot = MakeSlot("workgroupTable", d->librarySplit);
    d->smartSetSlot = MakeSlot("smartSetsTable", d->librarySplit);
    // The upper table has the larger stretch factor, so it rather than the lower one takes up a
    // change of height.
    d->librarySplit->setStretchFactor(0, 3);
    d->librarySplit->setSizes({450, 200});
}

void MainWindow::BuildMiddlePane()
{
    // The middle pane has no layout: the font split fills it below the
    // headers that slid in, and the headers park above it.
    d->middle = new QWidget(mMainSplit);
    d->middle->setObjectName("middleSplitSubview");
    // The preview area is created in this split before the font slot, which makes them panes 0 and
    // 1. The collapse calls, the pane sizes and the collapse notices all count on these numbers.
    mFontSplit = new MainWindowFontSplitView(d->middle);
    mFontSplit->setObjectName("fontSplitView");
    d->previewArea = new QWidget(mFontSplit);
    d->previewArea->setObjectName("topSplitSubview");
    d->previewHeader = new QLabel(d->previewArea);
    d->previewHeader->setObjectName("previewPaneTextFieldHeader");
    d->previewHeader->setText(QString::fromStdString(GLocalizedStrings::Get("FontPreviewTitle")));
    d->previewSlot = MakeSlot("previewPaneScrollView", d->previewArea);
    // The window watches the preview area, the middle pane, the font split and the font slot.
    // Their sizes change without a resize of the window, for example when a divider moves, and
    // eventFilter then lays out again.
    d->previewArea->installEventFilter(this);
    d->middle->installEventFilter(this);
    mFontSplit->installEventFilter(this);
    d->fontSlot = MakeSlot("bottomSplitSubview", mFontSplit);
    d->fontSlot->installEventFilter(this);
    mFontSplit->setStretchFactor(0, 1);
    mFontSplit->setStretchFactor(1, 1);
    // A child of the middle pane and not of the split, so it can lie over the previews or the font
    // list without taking a pane of its own.
    d->panel = MakeSlot("previewConfigMainView", d->middle);
    d->panel->setAutoFillBackground(true);
    // ApplyTiling reads the panel's height back from the widget, so it has to be set before the
    // first tiling.
    d->panel->resize(d->panel->width(), kDefaultPanelHeight);
    d->panel->raise();
}

void MainWindow::BuildInfoPane()
{
    // The third child of the main split, so its index is 2, the one index whose collapse is passed
    // to the controller.
    d->infoSlot = MakeSlot("rightSplitSubview", mMainSplit);
    mMainSplit->setStretchFactor(1, 1);
    // The panes' widths the user left, else the first start's.
    QList<int> widths = {250, 700, 250};
    // Saved widths count only when there are exactly three. With an empty or differently sized
    // list the widths stay 250, 700 and 250; a saved 240.6 is rounded to 241.
    const std::vector<float> saved = mMainSplit->savedDimensions();
    if (saved.size() == 3)
        for (int i = 0; i < 3; ++i)
            widths[i] = qRound(saved[static_cast<size_t>(i)]);
    mMainSplit->setSizes(widths);
    mMainSplit->setWindowMinWidth(minimumWidth());
    setCentralWidget(mMainSplit);
}

void MainWindow::BuildStatusBar()
{
    d->panelButton = new QToolButton(this);
    d->panelButton->setObjectName("statusBarPreviewTextButtonOutlet");
    d->panelButton->setText(QString::fromStdString(GLocalizedStrings::Get("StatusbarPreviewTxtShow")));
    // A permanent widget stays in view while the status bar shows a temporary message. The notice
    // added below as an ordinary widget is covered for that time.
    statusBar()->addPermanentWidget(d->panelButton);
    // Said for as long as the agent leaves a read of the window's
    // unanswered: the window goes on meanwhile.
    auto* notice = new QLabel(QString::fromStdString(GLocalizedStrings::Get("AgentNotAnsweringNotice")), this);
    notice->setObjectName("agentNotAnsweringNotice");
    notice->setVisible(false);
    statusBar()->addWidget(notice, 1);
    // The observers hold a guarded pointer, so one that runs after the label is gone returns
    // without touching it.
    const QPointer<QLabel> shown(notice);
    // One observer for each of the two notifications, differing just in whether the label is
    // shown. The flag is captured as a copy with a name of its own, since it comes from a
    // structured binding that ends with the loop pass.
    for (const auto& [name, visible] : {std::pair(CoreAgentController::kNotification_AgentNotAnswering, true),
                                        std::pair(CoreAgentController::kNotification_AgentAnswersAgain, false)})
        GNotificationCenter::Default().AddObserver(
            this, name, nullptr,
            [shown, visible = visible](const GNotification& notification)
            {
                if (!shown)
                    return;
                // The commands that wait for the agent, by name, when any do.
                const std::string* waiting = std::any_cast<std::string>(&notification.object);
                // The pointer form of any_cast gives null rather than throwing when the
                // notification carries no string, and the plain sentence is then used. Otherwise
                // the names replace %1 in the longer one.
                shown->setText(QString::fromStdString(
                    waiting ? GStringUtils::StringReplace(GLocalizedStrings::Get("AgentNotAnsweringWaitingFormat"),
                                                          "%1", *waiting)
                            : GLocalizedStrings::Get("AgentNotAnsweringNotice")));
                shown->setVisible(visible);
            });
    // A drag refused for a library's permission: said where the user looks.
    GNotificationCenter::Default().AddObserver(
        this, CoreAgentController::kNotification_DragRefused, nullptr,
        [window = QPointer<MainWindow>(this)](const GNotification& notification)
        {
            const std::string* why = std::any_cast<std::string>(&notification.object);
            if (window && why)
                window->statusBar()->showMessage(QString::fromStdString(*why), kRefusalShownMs);
        });
}

void MainWindow::RestoreFrame()
{
    // The frame the user left, else the first frame's size.
    resize(kDefaultWidth, kDefaultHeight);
    // Written by closeEvent as base64 text of the saved geometry. When nothing is stored, the
    // default size set before this stands.
    const std::string frame = GUserDefaults::Standard().GetString(MainWindowController::kWindowFrameSaveName);
    if (!frame.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(frame)));
}

// Each lambda locks the weak pointer when it runs and does nothing once the controller is gone.
void MainWindow::ConnectControls(const std::weak_ptr<MainWindowController>& weak)
{
    connect(d->panelButton, &QToolButton::clicked, this,
            [this, weak]
            {
                if (const auto c = weak.lock())
                    c->respondToShowHidePreviewConfigButton(d->panelButton);
            });
    // textChanged also fires when code sets the text, which is why setSearchFieldText blocks the
    // field's signals.
    connect(mToolbar->searchField(), &QLineEdit::textChanged, this,
            [weak](const QString& text)
            {
                if (const auto c = weak.lock())
                    c->quickSearchStringValueChanged(text.toStdString());
            });
    mToolbar->setQuickSearchSelected(
        [weak](bool empty)
        {
            if (const auto c = weak.lock())
                c->quickSearchFieldDidBecomeFocused(empty);
        });
    for (QAction* action : mToolbar->searchMenuTemplate()->actions())
        connect(action, &QAction::triggered, this,
                [weak, action]
                {
                    // The action's data names the search field. It is looked up in the
                    // controller's own list, so an action with any other data does nothing. The
                    // second argument is false for the "all" key and true for the other fields.
                    const std::string key = action->data().toString().toStdString();
                    if (const auto c = weak.lock())
                        for (const char* field : MainWindowController::quickSearchFieldKeys())
                            if (key == field)
                                c->quickSearchMenuItemSelected(field, key != MainWindowController::kQuickSearchAllKey);
                });
    connect(mToolbar->searchMenuTemplate(), &QMenu::aboutToShow, this,
            [weak]
            {
                if (const auto c = weak.lock())
                    c->validateQuickSearchMenu();
            });
    // idClicked comes from clicks and not from setChecked, so setViewSegment can select a button
    // without calling back into the controller.
    connect(mToolbar->viewToolbarItemSegmentedControl(), &QButtonGroup::idClicked, this,
            [weak](int segment)
            {
                if (const auto c = weak.lock())
                    c->segmentedControlChanged(segment);
            });
}

void MainWindow::ConnectSplitPanes(const std::weak_ptr<MainWindowController>& weak)
{
    // Asked anew at each attempt and answered the same for both panes, since the index is ignored.
    // With no controller or no preview configuration the web preview counts as off.
    mFontSplit->setCanCollapse(
        [weak](int)
        {
            const auto c = weak.lock();
            const auto config = c ? c->previewConfigController() : nullptr;
            return MainWindowLayout::fontSplitCanCollapse(config && config->currentModeIsWebPreview());
        });
    mFontSplit->setPaneChanged(
        [weak](int index, bool collapsed)
        {
            const auto c = weak.lock();
            if (!c)
                return;
            // Index 0 is the preview pane; any other index is taken as the font list.
            if (index == 0)
                collapsed ? c->topSplitSubviewCollapsed() : c->topSplitSubviewExpanded();
            else
                collapsed ? c->bottomSplitSubviewCollapsed() : c->bottomSplitSubviewExpanded();
        });
    // Collapses of the library and middle panes are not passed on.
    mMainSplit->setPaneChanged(
        [weak](int index, bool collapsed)
        {
            if (const auto c = weak.lock())
                if (index == 2)
                    collapsed ? c->rightSplitSubviewCollapsed() : c->rightSplitSubviewExpanded();
        });
}

// Dragging keeps the dividers inside the limits.
void MainWindow::KeepDividersInLimits()
{
    connect(d->librarySplit, &QSplitter::splitterMoved, this,
            [this](int position, int)
            {
                // The upper bound is raised to at least the lower one because std::clamp needs its
                // bounds in order. If a low pane gave a minimum of 100 and a maximum of 80, both
                // bounds would be 100 and the divider would stay there.
                const double height = d->librarySplit->height();
                const double limited =
                    std::clamp(static_cast<double>(position), MainWindowLayout::librarySplitMinDivider(height),
                               std::max(MainWindowLayout::librarySplitMinDivider(height),
                                        MainWindowLayout::librarySplitMaxDivider(height)));
                if (qRound(limited) != position)
                {
                    // Silences the splitter while its sizes are corrected, so this handler is not
                    // entered again from within itself.
                    const QSignalBlocker quiet(d->librarySplit);
                    const int total = d->librarySplit->sizes().value(0) + d->librarySplit->sizes().value(1);
                    // Both panes are set together so that their sum stays the same: at position 30
                    // with a limit of 100 and sizes 30 and 600, the result is 100 and 530.
                    d->librarySplit->setSizes({qRound(limited), std::max(0, total - qRound(limited))});
                }
            });
    connect(
        mFontSplit, &QSplitter::splitterMoved, this,
        [this](int position, int)
        {
            // A drag by the user ends the kept percentage. Moves that come from code or from a
            // resize leave it in force.
            if (mFontSplit->isDragging())
                d->dividerPercent.reset();
            // A collapsed or moving pane is outside the limits on purpose; correcting the divider
            // now would pull the pane back open.
            if (mFontSplit->isAnimatingViews() || mFontSplit->isPreviewPaneCollapsed() ||
                mFontSplit->isFontListCollapsed())
                return;
            const double height = mFontSplit->splitSize();
            const double limited = std::clamp(
                static_cast<double>(position), MainWindowLayout::fontSplitMinDivider(height),
                std::max(MainWindowLayout::fontSplitMinDivider(height), MainWindowLayout::fontSplitMaxDivider(height)));
            // Qt may place the divider short of the limit (the panes'
            // minimum sizes) and report that move again: one correction.
            if (qRound(limited) != position && !d->limitingDivider)
            {
                d->limitingDivider = true;
                mFontSplit->setDividerPosition(0, limited);
                d->limitingDivider = false;
            }
        });
}

void MainWindow::BuildAuxiliaryWindows(const std::shared_ptr<MainWindowController>& controller,
                                       const std::weak_ptr<MainWindowController>& weak)
{
    d->problemFonts = new ProblemFontsWindow(controller->problemFontsWindowController(), this);
    // The empty deleter makes this a shared pointer that owns nothing: the window is a Qt child
    // and is deleted with its parent. The controller could be left with a dangling view, so the
    // destructor clears it.
    controller->problemFontsWindowController()->setView(
        std::shared_ptr<IProblemFontsView>(d->problemFonts, [](IProblemFontsView*) {}));
    d->printView = new PreviewPrintView(this,
                                        [weak]
                                        {
                                            if (const auto c = weak.lock())
                                                if (const auto printer = c->previewPrinter())
                                                    printer->cancelPrinting();
                                        });
    // The printer may be missing. Its view is lent in the same non-owning way and taken back in
    // the destructor.
    if (const auto printer = controller->previewPrinter())
        printer->setView(std::shared_ptr<IPreviewPrintView>(d->printView, [](IPreviewPrintView*) {}));
    controller->setCantActivatePresenter(
        [weak](const std::vector<TUInt32>& notActivated, const std::vector<TUInt32>& activatedOverConflict)
        {
            if (const auto c = weak.lock())
                CantActivateFontsWindow::showCantActivateWindowWithConflicts(c->coreAgentController(), notActivated,
                                                                             activatedOverConflict);
        });
}

void MainWindow::FinishToolbar()
{
    mToolbar->localize();
    mToolbar->adjust();
    // "Added By" is not searched from the quick search here.
    const QList<QAction*> fields = mToolbar->searchMenuTemplate()->actions();
    // Starts at 1, so the first entry is never removed. The loop runs over its own copy of the
    // action list, so removing an action from the menu does not disturb the indexes.
    for (int i = 1; i < fields.size(); ++i)
        if (fields[i]->property("localizationKey").toString() == "AddedBy")
            mToolbar->searchMenuTemplate()->removeAction(fields[i]);
}

// The body runs before the base class deletes the child widgets, so the views are detached while
// they still exist. The controller is shared and may outlive the window.
MainWindow::~MainWindow()
{
    // Both agent observers and the refused-drag observer were added with this window as their key,
    // so one call drops them.
    GNotificationCenter::Default().RemoveObserver(this);
    if (mController)
    {
        if (const auto problems = mController->problemFontsWindowController())
            problems->setView(nullptr);
        if (const auto printer = mController->previewPrinter())
            printer->setView(nullptr);
        mController->setCantActivatePresenter(nullptr);
    }
}

ProblemFontsWindow* MainWindow::problemFontsWindow() const
{
    return d->problemFonts;
}
PreviewPrintView* MainWindow::printView() const
{
    return d->printView;
}
QWidget* MainWindow::previewConfigPanel() const
{
    return d->panel;
}
QToolButton* MainWindow::previewConfigButton() const
{
    return d->panelButton;
}
QParallelAnimationGroup* MainWindow::panelAnimation() const
{
    return d->panelAnimation;
}

// Empties the slot and puts the widget in; null leaves the slot empty. The widget must not be the
// one already there, as the old content is scheduled for deletion without a comparison.
void MainWindow::ReplaceSlot(QWidget* slot, QWidget* widget)
{
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0))
    {
        // deleteLater and not delete, because the call may come from a handler of the old widget
        // that is still running.
        if (QWidget* old = item->widget())
            old->deleteLater();
        // takeAt hands the item to the caller. Deleting it frees the layout's entry and not the
        // widget.
        delete item;
    }
    if (widget != nullptr)
        layout->addWidget(widget);
}

void MainWindow::setLibraryPaneWidget(QWidget* widget)
{
    ReplaceSlot(d->librarySlot, widget);
}
void MainWindow::setSmartSetPaneWidget(QWidget* widget)
{
    ReplaceSlot(d->smartSetSlot, widget);
}
void MainWindow::ReplaceHeader(QPointer<QWidget>& header, QWidget* widget)
{
    // Setting the same header again must not delete it, so it is just parked once more.
    if (header && header != widget)
        header->deleteLater();
    header = widget;
    hideFindAndSmartSetAndKinseekerContainerViews();
}

void MainWindow::setKinseekerAreaWidget(QWidget* area)
{
    // Null keeps the present area; there is no way back to the bare font split through this call.
    if (area == nullptr)
        return;
    // setParent hides a widget, hence the show below. The area takes the split's geometry, so a
    // top edge already moved down by a header is kept.
    area->setParent(d->middle);
    area->setGeometry(mFontSplit->geometry());
    area->show();
    d->listArea = area;
    hideFindAndSmartSetAndKinseekerContainerViews();
}

// Gives the widget the headers line up with. If a handed-in area is deleted, its guarded pointer
// turns null and the font split takes over again.
QWidget* MainWindow::listAreaWidget() const
{
    if (d->listArea)
        return d->listArea;
    return mFontSplit;
}

void MainWindow::setFindHeaderWidget(QWidget* widget)
{
    // A widget that brings its own object name keeps it.
    if (widget != nullptr && widget->objectName().isEmpty())
        widget->setObjectName("findHeaderView");
    ReplaceHeader(d->findHeader, widget);
}
void MainWindow::setSmartSetHeaderWidget(QWidget* widget)
{
    if (widget != nullptr && widget->objectName().isEmpty())
        widget->setObjectName("smartSetHeaderView");
    ReplaceHeader(d->smartSetHeader, widget);
}
void MainWindow::setKinseekerHeaderWidget(QWidget* widget)
{
    if (widget != nullptr && widget->objectName().isEmpty())
        widget->setObjectName("kinseekerHeaderView");
    ReplaceHeader(d->kinseekerHeader, widget);
}
QWidget* MainWindow::middleSplitSubview() const
{
    return d->middle;
}

// With the list at y 0 a header 30 high goes to y -30, above the pane and so clipped away. The
// list area must have its geometry before this is called, as the headers are placed by it.
void MainWindow::hideFindAndSmartSetAndKinseekerContainerViews()
{
    // Each keeps its x and height, takes the split's width and sits with
    // its bottom edge on the split's top edge.
    const QRect split = listAreaWidget()->geometry();
    for (QWidget* header : {d->findHeader.data(), d->smartSetHeader.data(), d->kinseekerHeader.data()})
        if (header != nullptr)
        {
            if (header->parentWidget() != d->middle)
                header->setParent(d->middle);
            // Shown or hidden as its owner says; parked either way.
            header->setGeometry(header->x(), split.y() - header->height(), split.width(), header->height());
            header->raise();
        }
    // Raising the headers put them above the panel, so the panel is brought back to the front
    // last.
    d->panel->raise();
}

void MainWindow::LayOutMiddle()
{
    // The split keeps its top (below the headers that slid in) and fills
    // the rest; the headers follow the width.
    const QRect middle = d->middle->rect();
    QWidget* list = listAreaWidget();
    // Keeps the height below from going negative: a list at y 40 in a pane 30 high gets top 30 and
    // height 0.
    const int top = std::clamp(list->y(), 0, middle.height());
    list->setGeometry(0, top, middle.width(), middle.height() - top);
    // Just the width changes here, so a parked header stays parked and one that slid in stays
    // where it is.
    for (QWidget* header : {d->findHeader.data(), d->smartSetHeader.data(), d->kinseekerHeader.data()})
        if (header != nullptr && header->parentWidget() == d->middle)
            header->resize(middle.width(), header->height());
}
void MainWindow::setPreviewPaneWidget(QWidget* widget)
{
    ReplaceSlot(d->previewSlot, widget);
}
void MainWindow::setFontPaneWidget(QWidget* widget)
{
    ReplaceSlot(d->fontSlot, widget);
}
void MainWindow::setPreviewConfigPanelWidget(QWidget* widget)
{
    ReplaceSlot(d->panel, widget);
    // The panel grows to the content's size hint but not below the default: a hint of 90 gives
    // 120, a hint of 180 gives 180. The tiling after it then reads the new height.
    if (widget != nullptr)
        d->panel->resize(d->panel->width(), std::max(kDefaultPanelHeight, widget->sizeHint().height()));
    ApplyTiling(false, 0);
}
void MainWindow::setInfoPaneWidget(QWidget* widget)
{
    ReplaceSlot(d->infoSlot, widget);
}
void MainWindow::setFontsTableWidget(QWidget* widget)
{
    d->fontsTable = widget;
}

void* MainWindow::sheetWindow()
{
    // Converted to QWidget* first because a void pointer carries no type: the receiver has to cast
    // back to exactly QWidget*, or the address may be wrong for a class with several bases.
    return static_cast<QWidget*>(this);
}

void MainWindow::setWindowTitle(const std::string& title)
{
    // The base class is named because this method hides the one that takes a QString.
    QMainWindow::setWindowTitle(QString::fromStdString(title));
}

void MainWindow::showAndMakeMain()
{
    show();
    raise();
    activateWindow();
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Stored before the base class handles the event, while the window still has the frame and
    // pane sizes the user sees.
    GUserDefaults::Standard().SetString(MainWindowController::kWindowFrameSaveName,
                                        saveGeometry().toBase64().toStdString());
    mMainSplit->saveDimensions();
    mFontSplit->saveDimensions();
    QMainWindow::closeEvent(event);
}

// Only watches and passes each event on. For the middle pane the list and headers are laid out
// first, because the tiling further down measures the result.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The panel and the preview list follow their panes' sizes.
    if (event->type() == QEvent::Resize && watched == d->middle)
        LayOutMiddle();
    // A show counts as well as a resize, since a percentage set while the split was hidden has not
    // been applied yet.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == mFontSplit &&
        d->dividerPercent)
        // After the split's own resize has shared out the new height.
        QMetaObject::invokeMethod(
            this,
            [this]
            {
                // Checked again because the call is queued: by the time it runs, a drag may have
                // cleared the percentage or a pane may have started to collapse.
                if (d->dividerPercent && !mFontSplit->isAnimatingViews() && !mFontSplit->isPreviewPaneCollapsed() &&
                    !mFontSplit->isFontListCollapsed())
                    mFontSplit->setDividerPosition(
                        0, MainWindowLayout::dividerForPercent(mFontSplit->splitSize(), *d->dividerPercent));
            },
            Qt::QueuedConnection);
    if (event->type() == QEvent::Resize &&
        (watched == d->previewArea || watched == d->middle || watched == d->fontSlot) && !d->panelAnimation)
        ApplyTiling(false, 0);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!d->panelAnimation)
        ApplyTiling(false, 0);
}

bool MainWindow::isMainSplitAnimatingOrDragging()
{
    return mMainSplit->isAnimatingViews() || mMainSplit->isDragging();
}

bool MainWindow::isFontSplitAnimatingOrDragging()
{
    return mFontSplit->isAnimatingViews() || mFontSplit->isDragging();
}

bool MainWindow::isEventTracking()
{
    // A popup or a splitter drag holds the mouse.
    if (QApplication::activePopupWidget() != nullptr)
        return true;
    return qobject_cast<QSplitterHandle*>(QWidget::mouseGrabber()) != nullptr;
}

bool MainWindow::isShiftKeyDown()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool MainWindow::isPreviewPaneCollapsed()
{
    return mFontSplit->isPreviewPaneCollapsed();
}
bool MainWindow::isFontListCollapsed()
{
    return mFontSplit->isFontListCollapsed();
}
bool MainWindow::isPreviewPaneCollapsing()
{
    return mFontSplit->isPreviewPaneCollapsing();
}
bool MainWindow::isFontListCollapsing()
{
    return mFontSplit->isFontListCollapsing();
}
// Expanding or collapsing a pane drops the kept percentage; otherwise the next resize of the split
// would move the divider away from where this put it.
void MainWindow::expandPreviewPane()
{
    d->dividerPercent.reset();
    mFontSplit->expandPreviewPane();
}
void MainWindow::collapsePreviewPane(bool animate)
{
    d->dividerPercent.reset();
    mFontSplit->collapseView(0, animate);
}
void MainWindow::expandFontList()
{
    d->dividerPercent.reset();
    mFontSplit->expandFontList();
}
void MainWindow::collapseFontList(bool animate)
{
    d->dividerPercent.reset();
    mFontSplit->collapseView(1, animate);
}
double MainWindow::fontSplitHeight()
{
    return mFontSplit->splitSize();
}
double MainWindow::topSplitSubviewHeight()
{
    return mFontSplit->paneSize(0);
}
double MainWindow::bottomSplitSubviewHeight()
{
    return mFontSplit->paneSize(1);
}
// Leaves a kept percentage alone, so a later resize of the split places the divider by that
// percentage again.
void MainWindow::setFontSplitDividerPosition(double position)
{
    mFontSplit->setDividerPosition(0, position);
}

void MainWindow::setFontSplitDividerPercent(double percent)
{
    // Before the window shows the split has no height of its own, and while
    // it is first laid out it grows in steps: the divider keeps the
    // percentage through resizes until the user drags it or a pane
    // collapses or comes back.
    d->dividerPercent = percent;
    // A divider lies between two shown panes: a collapsed one comes back,
    // as the web previews need their thumbnails under the page.
    for (int pane = 0; pane < 2; ++pane)
        mFontSplit->showCollapsedViewWithoutAnimation(pane);
    // While the split is hidden the percentage is only stored, and eventFilter applies it when the
    // split is shown.
    if (mFontSplit->isVisible())
        mFontSplit->setDividerPosition(0, MainWindowLayout::dividerForPercent(mFontSplit->splitSize(), percent));
}

double MainWindow::fontSplitMinDividerPosition()
{
    return MainWindowLayout::fontSplitMinDivider(mFontSplit->splitSize());
}

bool MainWindow::isPreviewConfigPanelAnimating()
{
    return d->panelAnimation != nullptr;
}

// The flags are stored before the tiling, which reads them, and later resizes reuse them. The
// button names the next action, so it reads "hide" while the panel is shown.
void MainWindow::tilePreviewConfigPanel(bool show, bool animate, bool swapped, double durationSeconds)
{
    d->panelShown = show;
    d->swapped = swapped;
    d->panelButton->setText(
        QString::fromStdString(GLocalizedStrings::Get(show ? "StatusbarPreviewTxtHide" : "StatusbarPreviewTxtShow")));
    ApplyTiling(animate, durationSeconds);
}

// Computes the frames from the stored flags and the present sizes, then sets them at once or
// slides to them. Either way it first ends a slide in progress, so the resize handlers call it
// only when none is running.
void MainWindow::ApplyTiling(bool animate, double seconds)
{
    // The tiling is never given a height of 0, even if the panel has been squeezed flat.
    const double panelHeight = std::max(d->panel->height(), 1);
    const QRect area = d->previewArea->rect();
    // The preview slot is placed in the preview area's coordinates and the panel in the middle
    // pane's, so the area is needed in both. mapTo requires the middle pane to remain an ancestor
    // of the area.
    const QRect areaInMiddle(d->previewArea->mapTo(d->middle, QPoint(0, 0)), area.size());
    const MainWindowLayout::STiling tiling = MainWindowLayout::tileFrames(
        d->panelShown, d->swapped, RectOf(d->middle->rect()), panelHeight, RectOf(area), kPreviewHeaderHeight,
        d->headerHidden, RectOf(area), RectOf(d->previewArea->isVisible() ? areaInMiddle : d->middle->rect()));
    d->previewHeader->setGeometry(0, 0, area.width(), kPreviewHeaderHeight);
    d->previewHeader->setVisible(!d->headerHidden);
    // The preview list shrinks for the panel only while the panel lies over
    // the preview pane, that is in the normal layout, and only by the part
    // that covers it: with the font list below the previews the panel lies
    // over the list, whose rows then end above it.
    QRect preview = QRectOf(d->swapped ? tiling.web : tiling.preview);
    int overListBy = 0;
    if (d->panelShown && !d->swapped)
    {
        const QRect panel = QRectOf(tiling.panel);
        // QRect::bottom() is the last row inside, hence the +1. If the previews end at 500 and a
        // panel 120 high starts at 480, 20 rows lie over them, and the preview list gets the other
        // 100 back. A hidden preview area counts as 0.
        const int overPreviews =
            d->previewArea->isVisible() ? std::clamp(areaInMiddle.bottom() + 1 - panel.top(), 0, panel.height()) : 0;
        preview.setHeight(preview.height() + panel.height() - overPreviews);
        if (d->fontSlot->isVisible())
        {
            const QRect listInMiddle(d->fontSlot->mapTo(d->middle, QPoint(0, 0)), d->fontSlot->size());
            // A list from 305 to 600 under a panel 120 high that starts at 480 gives 600 - 480 =
            // 120, so its content ends where the panel begins.
            overListBy = std::clamp(listInMiddle.bottom() + 1 - panel.top(), 0, panel.height());
        }
    }
    // Set on each tiling, so the margin returns to 0 once the panel is hidden or the panes are
    // swapped.
    d->fontSlot->layout()->setContentsMargins(0, 0, 0, overListBy);
    if (d->panelAnimation)
    {
        // A slide stopped before its end does not emit finished, so the controller hears only
        // about the slide that replaces it, if there is one.
        d->panelAnimation->stop();
        delete d->panelAnimation;
        d->panelAnimation = nullptr;
    }
    if (!animate)
    {
        // Without animation the controller gets no previewConfigAnimationDidEnd call; the work is
        // complete on return.
        d->previewSlot->setGeometry(preview);
        d->panel->setGeometry(QRectOf(tiling.panel));
        d->panel->setVisible(d->panelShown);
        d->panel->raise();
        return;
    }
    // Shown even when it is about to slide out; the finished handler hides it at the end.
    d->panel->show();
    d->panel->raise();
    auto* group = new QParallelAnimationGroup(this);
    const int ms = static_cast<int>(seconds * 1000);
    for (const auto& [widget, end] : std::initializer_list<std::pair<QWidget*, QRect>>{
             {d->previewSlot, preview}, {d->panel, QRectOf(tiling.panel)}})
    {
        auto* move = new QPropertyAnimation(widget, "geometry", group);
        move->setDuration(ms);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        // With no start value the animation begins at the widget's present geometry, so a slide
        // that replaces another goes on from where that one stood.
        move->setEndValue(end);
        group->addAnimation(move);
    }
    // Assigned before start() because a slide of 0 ms can finish inside that call, and the handler
    // ignores any group that is not the current one.
    d->panelAnimation = group;
    connect(group, &QParallelAnimationGroup::finished, this,
            [this, group]
            {
                if (d->panelAnimation != group)
                    return;
                // Cleared before the controller is told, so that it sees no slide running and may
                // start another tiling from its callback. The group is still emitting its signal,
                // hence deleteLater.
                d->panelAnimation = nullptr;
                group->deleteLater();
                d->panel->setVisible(d->panelShown);
                if (mController)
                    mController->previewConfigAnimationDidEnd();
            });
    group->start();
}

void MainWindow::setPreviewHeaderText(const std::string& text)
{
    d->previewHeader->setText(QString::fromStdString(text));
}

void MainWindow::setPreviewHeaderHidden(bool hidden)
{
    d->headerHidden = hidden;
    // During a slide the flag is only stored, and the next tiling takes it up.
    if (!d->panelAnimation)
        ApplyTiling(false, 0);
}

void MainWindow::setSearchFieldText(const std::string& text)
{
    // The controller applies the text itself.
    const QSignalBlocker quiet(mToolbar->searchField());
    mToolbar->searchField()->setText(QString::fromStdString(text));
}

void MainWindow::setSearchFieldEnabled(bool enabled)
{
    mToolbar->searchField()->setEnabled(enabled);
}

void MainWindow::setSearchMenuItemChecked(const std::string& fieldKey, bool checked)
{
    // A key with no action in the menu is ignored.
    if (QAction* action = mToolbar->searchMenuAction(fieldKey))
        action->setChecked(checked);
}

void MainWindow::clearSearchMenuChecks()
{
    // setChecked does not emit triggered, so clearing the marks does not select a search field.
    for (QAction* action : mToolbar->searchMenuTemplate()->actions())
        action->setChecked(false);
}

void MainWindow::setViewSegment(std::optional<int> segment)
{
    // No value, or a number with no button, leaves the present selection as it is.
    if (segment)
        if (QAbstractButton* button = mToolbar->viewToolbarItemSegmentedControl()->button(*segment))
            button->setChecked(true);
}

void MainWindow::makeFontsTableFirstResponder()
{
    // The table is a guarded pointer: if it was never set or has been deleted, the focus stays
    // where it is.
    if (d->fontsTable)
        d->fontsTable->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeErrorSheet()
{
    // Searches the whole tree of children, but rejects only visible boxes that are modal to their
    // window; hidden ones and those with another modality stay.
    for (QMessageBox* box : findChildren<QMessageBox*>())
        if (box->isVisible() && box->windowModality() == Qt::WindowModal)
            box->reject();
}
