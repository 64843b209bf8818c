// The main window's pane layout: the preview-configuration panel, the
// preview pane and the font list, the header, and whether views move.

#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "MainWindowControllerState.h"

// Decides which panes of the main window show, and moves them. A panel button press or a preview
// mode change that arrives while views move posts itself again until nothing moves.
// MainWindowLayout then turns the current panel flags into new ones, and tileFontListAndPreview
// applies them to the view. The split callbacks run the other way: they read what the view shows
// and set the segmented control from it. The flags and panes sit in the shared SState, where a
// view or pane may be absent, so the methods test for it before use.
bool MainWindowController::isAnimatingOrDraggingViews()
{
    SState& s = *mState;
    if (s.findEditor && s.findEditor->isAnimatingViews())
        return true;
    if (s.kinseekerPane && s.kinseekerPane->isAnimatingViews())
        return true;
    if (s.previewConfig && s.previewConfig->isAnimatingViews())
        return true;
    if (!s.view)
        return false;
    return s.view->isPreviewConfigPanelAnimating() || s.view->isMainSplitAnimatingOrDragging() ||
           s.view->isFontSplitAnimatingOrDragging() || s.view->isEventTracking();
}

// Records the new panel state before the view moves, so code that asks showingPreviewConfigPanel
// during the tiling already gets the new answer.
void MainWindowController::tileFontListAndPreview(bool show, bool animate, bool swapped)
{
    SState& s = *mState;
    // A call that arrives while a tiling runs returns here and leaves both flags and view to the
    // outer call.
    if (s.tiling)
        return;
    s.tiling = true;
    s.panel.showingPanel = show;
    if (s.view)
    {
        const double seconds = MainWindowLayout::panelAnimationSeconds(s.view->isShiftKeyDown());
        s.view->tilePreviewConfigPanel(show, animate, swapped, seconds);
    }
    // Without animation there is no end to wait for, so the panel's controller is told at once.
    // With animation, previewConfigAnimationDidEnd tells it.
    if (!animate && s.previewConfig)
    {
        if (show)
            s.previewConfig->didShowControllerMainView();
        else
            s.previewConfig->didHideControllerMainView();
    }
    s.tiling = false;
}

// Reads the flag instead of taking a direction: if the panel was tiled again while it moved, its
// controller hears the state last asked for, not the one the animation began with.
void MainWindowController::previewConfigAnimationDidEnd()
{
    SState& s = *mState;
    if (!s.previewConfig)
        return;
    if (s.panel.showingPanel)
        s.previewConfig->didShowControllerMainView();
    else
        s.previewConfig->didHideControllerMainView();
}

// Gives the state last asked for: it turns true when an opening animation starts, not when it
// ends.
bool MainWindowController::showingPreviewConfigPanel() const
{
    return mState->panel.showingPanel;
}

MainWindowLayout::SPanelFlags MainWindowController::panelFlags() const
{
    return mState->panel;
}

// Toggles the panel for a button press and also for previewModeChanged, which passes the
// controller itself as sender. The sender is only compared by address, so the retry can carry it
// without owning it.
void MainWindowController::respondToShowHidePreviewConfigButton(const void* sender)
{
    SState& s = *mState;
    if (isAnimatingOrDraggingViews())
    {
        // The weak reference lets the window go away during the wait; the retry then does nothing.
        // If views still move, the retried call posts itself once more, every kLayoutRetryMs until
        // they rest.
        const std::weak_ptr<MainWindowController> weak = s.self;
        if (const auto mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kLayoutRetryMs, s.Target(),
                                    [weak, sender]
                                    {
                                        if (const auto window = weak.lock())
                                            window->respondToShowHidePreviewConfigButton(sender);
                                    });
        return;
    }
    // The panel's text field may hold the focus; it must not stay in a
    // hidden field.
    if (s.panel.showingPanel && s.view)
        s.view->makeFontsTableFirstResponder();
    // A press from the kinseeker pane or the find editor moves the panel at once. An absent pane's
    // pointer is null, so a null sender animates only when both of them exist.
    const bool animate = sender != s.kinseekerPane.get() && sender != s.findEditor.get();
    const MainWindowLayout::SPanelFlags next = MainWindowLayout::afterPanelButton(s.panel);
    tileFontListAndPreview(next.showingPanel, animate, s.previewConfig && s.previewConfig->currentModeUsesThumbnails());
    // Tiling writes showingPanel alone; this stores the other flags that afterPanelButton returned
    // as well.
    s.panel = next;
    GUserDefaults::Standard().SetBool(kPreviewConfigButtonKey, next.showingPanel);
}

namespace
{
// The mode a mode-change notice names, when it names one.
std::optional<TSInt64> NotifiedMode(const GDictionaryPtr& userInfo)
{
    // A missing dictionary, a missing key and a value that is not a number all give nullopt, which
    // callers can tell from a mode of 0.
    if (userInfo)
        if (const GDictValue* value = userInfo->Get("currentPreviewMode"))
            if (value->IsNumber())
                return value->GetInt64();
    return std::nullopt;
}
}  // namespace

// Fits the panel to a new preview mode. The choice between toggling, tiling and leaving the panel
// alone is made in MainWindowLayout; this method gathers its inputs and carries out the answer.
void MainWindowController::previewModeChanged(const GDictionaryPtr& userInfo)
{
    SState& s = *mState;
    if (isAnimatingOrDraggingViews())
    {
        const std::weak_ptr<MainWindowController> weak = s.self;
        if (const auto mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kLayoutRetryMs, s.Target(),
                                    [weak, userInfo, notified = NotifiedMode(userInfo)]
                                    {
                                        // A change that waited past a newer
                                        // one would lay the panel out for a
                                        // mode no longer shown; the newer
                                        // one's own notice follows.
                                        const auto window = weak.lock();
                                        const auto config = window ? window->previewConfigController() : nullptr;
                                        // Say the notice names mode 2 and the panel shows mode 3
                                        // when the wait ends: 3 is not 2, so the notice is
                                        // dropped. With no mode named, or no config controller to
                                        // ask, there is nothing to compare and it runs.
                                        if (window && (!notified || !config || config->currentPreviewMode() == *notified))
                                            window->previewModeChanged(userInfo);
                                    });
        return;
    }
    if (s.kinseekerPane && s.kinseekerPane->isShowingKinseeker())
        return;
    const TSInt32 mode = MainWindowLayout::normalizedPreviewMode(NotifiedMode(userInfo));
    const bool web = s.previewConfig && s.previewConfig->currentModeIsWebPreview();
    const bool heightKnown = s.previewConfig && s.previewConfig->heightForControllerMainView().has_value();
    const MainWindowLayout::SPanelDecision decision =
        MainWindowLayout::previewModeChanged(mode, web, heightKnown, s.panel);
    // The new flags must be in place before the action, because the toggle works out its next
    // flags from s.panel and the tiling below reads showingPanel from it.
    s.panel = decision.flags;
    // As sender, the controller matches neither pane, so the toggle animates and stores the user
    // default. kPanel_Tile moves at once and stores nothing.
    if (decision.action == MainWindowLayout::kPanel_Toggle)
        respondToShowHidePreviewConfigButton(this);
    else if (decision.action == MainWindowLayout::kPanel_Tile)
        tileFontListAndPreview(s.panel.showingPanel, false,
                               s.previewConfig && s.previewConfig->currentModeUsesThumbnails());
}

void MainWindowController::showPreviews()
{
    if (mState->view)
        mState->view->expandPreviewPane();
}
void MainWindowController::hidePreviews()
{
    if (mState->view)
        mState->view->collapsePreviewPane(true);
}
void MainWindowController::showFontList()
{
    if (mState->view)
        mState->view->expandFontList();
}
void MainWindowController::hideFontList()
{
    if (mState->view)
        mState->view->collapseFontList(true);
}

// Segment 1 shows the previews alone, 2 the font list alone, and any other value both.
// updateShowHidePreviewsSegmentControlToMatchPreviewVisibility maps the panes back to the same
// numbers.
void MainWindowController::segmentedControlChanged(int segment)
{
    // The web modes lay their thumbnails where the list was and keep both
    // panes: each segment names a layout of the text previews, so a web
    // mode goes back to them first.
    if (mState->previewConfig)
        mState->previewConfig->returnToTextPreviews();
    // One pane shows at any time: the other comes back before this one goes.
    if (segment == 1)
    {
        if (isPreviewPaneHidden())
            showPreviews();
        hideFontList();
    }
    else if (segment == 2)
    {
        if (isFontListHidden())
            showFontList();
        hidePreviews();
    }
    else
    {
        if (isPreviewPaneHidden())
            showPreviews();
        if (isFontListHidden())
            showFontList();
    }
    // A pane that may not go (the web previews keep both) leaves the
    // control on the panes that show.
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
}

// Stores the layout by segment number: 1 for a collapsed list, 2 for a collapsed preview pane, 0
// for both showing. A web mode is skipped, since it keeps both panes and would replace the stored
// text layout with 0.
void MainWindowController::saveViewMode()
{
    SState& s = *mState;
    if (!s.view || (s.previewConfig && s.previewConfig->currentModeIsWebPreview()))
        return;
    const int mode = s.view->isFontListCollapsed() ? 1 : s.view->isPreviewPaneCollapsed() ? 2 : 0;
    GUserDefaults::Standard().SetInteger(kViewModeKey, mode);
}

// Collapses a pane but does not expand one, so a stored 0 or an unknown number leaves the panes as
// they stand.
void MainWindowController::restoreViewMode()
{
    SState& s = *mState;
    if (!s.view || (s.previewConfig && s.previewConfig->currentModeIsWebPreview()))
        return;
    const TSInt64 mode = GUserDefaults::Standard().GetInteger(kViewModeKey);
    if (mode == 1 && !s.view->isFontListCollapsed())
        s.view->collapseFontList(false);
    else if (mode == 2 && !s.view->isPreviewPaneCollapsed())
        s.view->collapsePreviewPane(false);
}

void MainWindowController::updateShowHidePreviewsSegmentControlToMatchPreviewVisibility()
{
    SState& s = *mState;
    if (!s.view)
        return;
    // A pane that is still collapsing counts as gone, so the control shows the coming layout while
    // the pane moves.
    const bool previews = !s.view->isPreviewPaneCollapsed() && !s.view->isPreviewPaneCollapsing();
    const bool list = !s.view->isFontListCollapsed() && !s.view->isFontListCollapsing();
    // Stays empty when neither pane shows; the view is then handed no segment at all.
    std::optional<int> segment;
    if (previews && list)
        segment = 0;
    else if (previews)
        segment = 1;
    else if (list)
        segment = 2;
    s.view->setViewSegment(segment);
    if (s.fontPane)
        s.fontPane->updateSelectedAndTotalItemCounts();
}

void MainWindowController::topSplitSubviewCollapsed()
{
    SState& s = *mState;
    // Kinseeker is left before the control is updated, so the segment is read from the panes as
    // they are after the exit.
    if (s.kinseekerPane && s.kinseekerPane->isShowingKinseeker())
        s.kinseekerPane->exitKinseeker();
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
}

void MainWindowController::topSplitSubviewExpanded()
{
    SState& s = *mState;
    // The previews get fresh items for the current UI state, so the pane does not come back with
    // the list it held when it collapsed.
    if (s.fontPane && s.previewPane)
        s.previewPane->setNewPreviewListFontProxies(s.fontPane->itemProxiesForSelectionOrAll(uiStateSnapshot()));
    if (s.previewConfig)
        s.previewConfig->showHidePreviewConfigControls(true, false);
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
}

void MainWindowController::bottomSplitSubviewCollapsed()
{
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
}

void MainWindowController::bottomSplitSubviewExpanded()
{
    updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
}

void MainWindowController::rightSplitSubviewCollapsed()
{
    if (mState->infoPane && mState->infoPane->lustrelleShowing())
        mState->infoPane->unloadLustrelle();
}

void MainWindowController::rightSplitSubviewExpanded()
{
    if (mState->infoPane && mState->infoPane->lustrelleShowing())
        mState->infoPane->showLustrelle();
}

// Without a view the answer is false, so segmentedControlChanged does not try to expand anything.
bool MainWindowController::isPreviewPaneHidden()
{
    return mState->view && mState->view->isPreviewPaneCollapsed();
}

bool MainWindowController::isFontListHidden()
{
    return mState->view && mState->view->isFontListCollapsed();
}

bool MainWindowController::shouldPreviewPaneRespondToChangeNotification()
{
    return !(mState->kinseekerPane && mState->kinseekerPane->isShowingKinseeker());
}

// In a mode without a header neither the flag nor the view changes. Otherwise the flag is set even
// when there is no view yet.
void MainWindowController::hidePreviewHeader()
{
    SState& s = *mState;
    if (!s.previewConfig || !s.previewConfig->currentModeShowsPreviewHeader())
        return;
    s.hidingPreviewHeader = true;
    if (s.view)
        s.view->setPreviewHeaderHidden(true);
}

void MainWindowController::showPreviewHeader()
{
    SState& s = *mState;
    if (!s.previewConfig || !s.previewConfig->currentModeShowsPreviewHeader())
        return;
    s.hidingPreviewHeader = false;
    if (s.view)
        s.view->setPreviewHeaderHidden(false);
}

void MainWindowController::updatePreviewPaneHeaderText()
{
    SState& s = *mState;
    if (!s.view)
        return;
    std::string text = GLocalizedStrings::Get("FontPreviewTitle");
    // For a selected workgroup of type 100 its name leads the label: one named "Posters" gives
    // "Posters " followed by the localized text. Otherwise the plain title stands.
    if (const auto workgroup = currentWorkgroupIfSelected())
        if (workgroup->workgroupType() == 100)
            text = workgroup->name() + " " + GLocalizedStrings::Get("WorkgroupNamePreviewOnlyLabel");
    s.view->setPreviewHeaderText(text);
}

double MainWindowController::fontPaneMinHeight()
{
    return mState->view ? mState->view->fontSplitMinDividerPosition() : MainWindowLayout::kMinFontSplitPaneHeight;
}

double MainWindowController::fontPreviewZNSplitViewPercent()
{
    SState& s = *mState;
    if (!s.view)
        return 0;
    return MainWindowLayout::fontPreviewPercent(s.view->fontSplitHeight(), s.view->topSplitSubviewHeight(),
                                                s.view->bottomSplitSubviewHeight(), s.view->isFontListCollapsed());
}

// Places the divider first and then collapses at most one pane: when both flags are true,
// hidePreviews wins and the list stays.
void MainWindowController::setFontPreviewZNSplitViewPercent(double percent, bool hidePreviews, bool hideFontList)
{
    SState& s = *mState;
    if (!s.view)
        return;
    s.view->setFontSplitDividerPercent(percent);
    if (hidePreviews)
        s.view->collapsePreviewPane(false);
    else if (hideFontList)
        s.view->collapseFontList(false);
}
