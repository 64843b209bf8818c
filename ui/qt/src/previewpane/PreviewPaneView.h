#pragma once

// PreviewPaneView: the preview pane on screen: the preview list
// (PreviewListView in its NListScrollView) and the "no fonts" view over it.
// It is the pane controller's IPreviewPaneView (installs the row cell or
// the thumbnail tile with their painters, keeps the bars in step) and the
// row cell's host (the pane's colours, hover reports). The controller is
// made on this view's list and handed in before its awakeFromNib. GUI
// thread only.

#include <QWidget>

#include <functional>
#include <memory>

#include "FontPreviewCell.h"
#include "FontPreviewController.h"

class NListScrollView;
class PreviewListView;
class QLabel;

class PreviewPaneView : public QWidget, public IPreviewPaneView, public IFontPreviewCellHost
{
public:
    typedef std::function<std::string(TUInt32 foundryID)> FFoundry;
    typedef std::function<bool()> FShowingKinseeker;

    explicit PreviewPaneView(QWidget* parent = nullptr);
    ~PreviewPaneView() override;

    // Before the controller's awakeFromNib.
    void setPane(FontPreviewController* pane);
    FontPreviewController* pane() const { return mPane; }
    void setFoundryLookup(FFoundry foundry) { mFoundry = std::move(foundry); }
    void setShowingKinseeker(FShowingKinseeker showing) { mShowingKinseeker = std::move(showing); }
    PreviewListView* listView() const { return mList; }
    NListScrollView* scrollView() const { return mScroll; }
    QLabel* noFontsView() const { return mNoFonts; }

    // IPreviewPaneView
    bool isListHidden() override;
    void showNoFontsToShowView(bool show) override;
    bool isListFirstResponder() override;
    void updateScrollerRanges() override;
    void installCell(bool thumbnails) override;
    void setNeedsDisplay() override;

    // IFontPreviewCellHost
    bool isShowingKinseeker() override { return mShowingKinseeker && mShowingKinseeker(); }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font) override;
    SColorComponents previewBackgroundColor() override;
    SColorComponents previewSelectedBackgroundColor() override;
    SColorComponents previewForegroundColor() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewListView* mList;
    NListScrollView* mScroll;
    QLabel* mNoFonts;
    FontPreviewController* mPane = nullptr;
    FFoundry mFoundry;
    FShowingKinseeker mShowingKinseeker;
};
