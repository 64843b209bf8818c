#pragma once

// MainWindowSplitView: a QSplitter that collapses and expands one pane
// with an animated divider (0.25 s, linear), saves its pane sizes under a
// user-defaults key (only while every pane is 100 points or more) and
// tells whether its handle is being dragged. The main split holds the
// library panes, the middle and the info pane (only the info pane
// collapses); the font split the preview pane over the font list (either
// collapses, never in a web-preview mode). Limits come from
// MainWindowLayout; the window is told of a pane's collapsed state through
// the callback. Main thread only.

#include <QSplitter>
#include <QVariantAnimation>
#include <functional>
#include <string>
#include <vector>

class MainWindowSplitView : public QSplitter
{
    Q_OBJECT
public:
    // index, collapsed: a pane's hidden state changed.
    typedef std::function<void(int, bool)> FPaneChanged;
    typedef std::function<bool(int)> FCanCollapse;

    MainWindowSplitView(Qt::Orientation orientation, const std::string& prefsKey, QWidget* parent = nullptr);

    void collapseView(int index, bool animated);
    void expandView(int index);
    // A collapsed pane shown at once, for the caller to place the divider.
    void showCollapsedViewWithoutAnimation(int index);
    bool isViewCollapsed(int index) const;
    bool isViewCollapsing(int index) const;
    bool isAnimatingViews() const { return mAnimation != nullptr; }
    bool isDragging() const { return mDragging; }
    void setIsDragging(bool dragging) { mDragging = dragging; }
    // The running animation (null when none); its duration in ms.
    QVariantAnimation* animation() const { return mAnimation; }

    void saveDimensions();
    std::vector<float> savedDimensions() const;
    void setPaneChanged(FPaneChanged changed) { mPaneChanged = std::move(changed); }
    void setCanCollapse(FCanCollapse canCollapse) { mCanCollapse = std::move(canCollapse); }
    // The position of divider index (the left or top edge of pane index+1).
    double dividerPosition(int dividerIndex) const;
    void setDividerPosition(int dividerIndex, double position);
    double paneOrigin(int index) const;
    double paneSize(int index) const;
    double splitSize() const;

protected:
    QSplitterHandle* createHandle() override;

private:
    // Moves a divider from start to end over the split animation's time.
    void AnimateDivider(int divider, int index, double start, double end, bool collapsing);
    void AnimationEnded();

    std::string mPrefsKey;
    QVariantAnimation* mAnimation = nullptr;
    int mAnimatedPane = -1;
    bool mCollapsing = false;
    bool mDragging = false;
    FPaneChanged mPaneChanged;
    FCanCollapse mCanCollapse;
};

// The left | middle | right split. A resize goes to the middle pane, then
// the side panes' limits apply; a dragged divider stays inside them. Each
// resize starts from the panes as the user left them, so a window made
// narrow and wide again has its panes back as they were.
class MainWindowMainSplitView : public MainWindowSplitView
{
    Q_OBJECT
public:
    explicit MainWindowMainSplitView(QWidget* parent = nullptr);
    void collapseInfoPane() { collapseView(2, true); }
    void expandInfoPane() { expandView(2); }
    bool isInfoPaneCollapsed() const { return isViewCollapsed(2); }
    // The narrowest the window may be, which the limits keep room for.
    void setWindowMinWidth(double width) { mWindowMinWidth = width; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void KeepDividersInLimits(int dividerIndex);
    double mWindowMinWidth = 800;
    bool mLimiting = false;
    // The panes' widths as the user last left them (a drag, a pane hidden
    // or shown) and the split's width then; the sizes the last resize gave.
    QList<int> mUserSizes;
    double mUserWidth = 0;
    QList<int> mGiven;
};

// The preview pane (top) over the font list (bottom).
class MainWindowFontSplitView : public MainWindowSplitView
{
    Q_OBJECT
public:
    explicit MainWindowFontSplitView(QWidget* parent = nullptr);
    void collapsePreviewPane() { collapseView(0, true); }
    void collapsePreviewPaneWithoutAnimation() { collapseView(0, false); }
    void expandPreviewPane() { expandView(0); }
    bool isPreviewPaneCollapsed() const { return isViewCollapsed(0); }
    bool isPreviewPaneCollapsing() const { return isViewCollapsing(0); }
    void collapseFontList() { collapseView(1, true); }
    void collapseFontListWithoutAnimation() { collapseView(1, false); }
    void expandFontList() { expandView(1); }
    bool isFontListCollapsed() const { return isViewCollapsed(1); }
    bool isFontListCollapsing() const { return isViewCollapsing(1); }
};
