/*
 * Collapses a splitter pane by moving its divider and then hiding it, and expands one by showing
 * it and then moving the divider. A collapse saves the pane sizes first, since a later expand
 * works out its target size from that record. Animated moves run through AnimateDivider, whose
 * steps call setDividerPosition and whose end reaches the owner's callback in AnimationEnded. The
 * horizontal three-pane split also corrects moved dividers and shares out the width on resize;
 * both stand back while an animation runs, because a pane sliding shut has to pass the limits they
 * enforce.
 */
#include "MainWindowSplitView.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitterHandle>
#include <algorithm>
#include <sstream>

#include "GUserDefaults.h"
#include "MainWindowLayout.h"

namespace
{
// The handle reports a drag to its split view from press to release.
class GTrackingHandle : public QSplitterHandle
{
public:
    GTrackingHandle(Qt::Orientation orientation, MainWindowSplitView* parent)
        : QSplitterHandle(orientation, parent), mSplit(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        mSplit->setIsDragging(true);
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class may still move the divider here (when opaque resizing is off), so the
        // drag ends only after it.
        QSplitterHandle::mouseReleaseEvent(event);
        mSplit->setIsDragging(false);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // A double click collapses the pane the divider's delegate allows.
        const int divider = mSplit->indexOf(this) - 1;
        // Handle i sits before pane i, so the handle between panes 1 and 2 gives divider 1 and
        // looks at pane 2, then pane 1. Only the first one still shown is asked to collapse.
        for (const int pane : {divider + 1, divider})
            if (pane >= 0 && pane < mSplit->count() && !mSplit->isViewCollapsed(pane))
            {
                mSplit->collapseView(pane, true);
                return;
            }
    }

private:
    MainWindowSplitView* mSplit;
};

std::vector<float> ParseSizes(const std::string& text)
{
    std::vector<float> sizes;
    std::istringstream in(text);
    float size = 0;
    // Reading stops at the first token that is not a number: "200 520 x" gives 200 and 520, and an
    // empty text gives no sizes.
    while (in >> size)
        sizes.push_back(size);
    return sizes;
}
}  // namespace

MainWindowSplitView::MainWindowSplitView(Qt::Orientation orientation, const std::string& prefsKey, QWidget* parent)
    : QSplitter(orientation, parent), mPrefsKey(prefsKey)
{
    // moveSplitter then holds each pane at its minimum size, so moving the divider may not close a
    // pane fully; hide() completes a collapse.
    setChildrenCollapsible(false);
}

QSplitterHandle* MainWindowSplitView::createHandle()
{
    return new GTrackingHandle(orientation(), this);
}

bool MainWindowSplitView::isViewCollapsed(int index) const
{
    const QWidget* pane = widget(index);
    // A missing pane counts as collapsed, so expandView has to check the index range before it
    // touches the widget. isVisible would not do here, as it is also false while the window itself
    // is not shown.
    return pane == nullptr || pane->isHidden();
}

bool MainWindowSplitView::isViewCollapsing(int index) const
{
    return mAnimation != nullptr && mCollapsing &&
           MainWindowLayout::dividerIndexForPane(mAnimatedPane) == MainWindowLayout::dividerIndexForPane(index) &&
           mAnimatedPane == index;
}

double MainWindowSplitView::splitSize() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

double MainWindowSplitView::paneOrigin(int index) const
{
    const QWidget* pane = widget(index);
    if (pane == nullptr)
        return 0;
    return orientation() == Qt::Horizontal ? pane->geometry().x() : pane->geometry().y();
}

double MainWindowSplitView::paneSize(int index) const
{
    const QWidget* pane = widget(index);
    // A hidden widget keeps its last geometry, so its size has to be reported as 0 here.
    if (pane == nullptr || pane->isHidden())
        return 0;
    return orientation() == Qt::Horizontal ? pane->width() : pane->height();
}

double MainWindowSplitView::dividerPosition(int dividerIndex) const
{
    // With pane 1 at x = 205 and a handle 5 wide, divider 0 is at 200.
    return paneOrigin(dividerIndex + 1) - handleWidth();
}

void MainWindowSplitView::setDividerPosition(int dividerIndex, double position)
{
    // Adding 0.5 rounds a non-negative position: 240.6 becomes 241. QSplitter's handle 0 lies
    // before the first pane and is not shown, so divider n is handle n + 1.
    moveSplitter(static_cast<int>(position + 0.5), dividerIndex + 1);
}

std::vector<float> MainWindowSplitView::savedDimensions() const
{
    if (mPrefsKey.empty())
        return {};
    return ParseSizes(GUserDefaults::Standard().GetString(mPrefsKey));
}

void MainWindowSplitView::saveDimensions()
{
    if (mPrefsKey.empty())
        return;
    std::vector<double> sizes;
    for (int i = 0; i < count(); ++i)
        sizes.push_back(paneSize(i));
    // The old record goes in with the current sizes; no result means the stored value stays as it
    // is.
    const auto record = MainWindowLayout::savedDimensions(savedDimensions(), sizes);
    if (!record)
        return;
    std::ostringstream out;
    for (size_t i = 0; i < record->size(); ++i)
        out << (i ? " " : "") << (*record)[i];
    GUserDefaults::Standard().SetString(mPrefsKey, out.str());
}

void MainWindowSplitView::collapseView(int index, bool animated)
{
    if (index < 0 || index >= count() || isViewCollapsed(index) || isViewCollapsing(index))
        return;
    if (mCanCollapse && !mCanCollapse(index))
        return;
    const int divider = MainWindowLayout::dividerIndexForPane(index);
    const MainWindowLayout::SDividerMove move =
        MainWindowLayout::collapseMove(index, paneOrigin(index), paneSize(index));
    // Saved while the pane is still open, because after the move its open size could no longer be
    // read for expandView.
    saveDimensions();
    if (!animated)
    {
        setDividerPosition(divider, move.end);
        widget(index)->hide();
        if (mPaneChanged)
            mPaneChanged(index, true);
        return;
    }
    AnimateDivider(divider, index, move.start, move.end, true);
}

void MainWindowSplitView::expandView(int index)
{
    if (index < 0 || index >= count() || !isViewCollapsed(index))
        return;
    const int divider = MainWindowLayout::dividerIndexForPane(index);
    const double current = orientation() == Qt::Horizontal ? widget(index)->width() : widget(index)->height();
    double minCoordinate = 0;
    double maxCoordinate = splitSize();
    if (orientation() == Qt::Vertical)
    {
        minCoordinate = MainWindowLayout::fontSplitMinDivider(splitSize());
        maxCoordinate = MainWindowLayout::fontSplitMaxDivider(splitSize());
    }
    else
    {
        minCoordinate = MainWindowLayout::mainSplitMinDivider1(splitSize(), window()->minimumWidth(), handleWidth());
        maxCoordinate = MainWindowLayout::mainSplitMaxDivider0({paneOrigin(0), 0, paneSize(0), 0}, splitSize(), 0, true,
                                                               window()->minimumWidth());
    }
    const double size =
        MainWindowLayout::expandSize(savedDimensions(), index, current, splitSize(), minCoordinate, maxCoordinate);
    // The pane shows at once with no room; the divider then opens it.
    const double dividerOrigin = paneOrigin(divider);
    // Origin and size are read before show(), which can make the splitter lay out its panes again.
    const double dividerSize = paneSize(divider);
    widget(index)->show();
    const MainWindowLayout::SDividerMove move = MainWindowLayout::expandMove(index, dividerOrigin, dividerSize, size);
    setDividerPosition(divider, move.start);
    AnimateDivider(divider, index, move.start, move.end, false);
}

void MainWindowSplitView::showCollapsedViewWithoutAnimation(int index)
{
    if (index < 0 || index >= count() || !isViewCollapsed(index) || mAnimation)
        return;
    widget(index)->show();
    if (mPaneChanged)
        mPaneChanged(index, false);
}

void MainWindowSplitView::AnimateDivider(int divider, int index, double start, double end, bool collapsing)
{
    // Stopping early does not emit finished, so AnimationEnded does not run for the replaced move.
    // DeleteWhenStopped frees the old object, and mAnimation is overwritten below.
    if (mAnimation)
        mAnimation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(static_cast<int>(MainWindowLayout::kSplitAnimationSeconds * 1000));
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(start);
    animation->setEndValue(end);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, divider](const QVariant& value) { setDividerPosition(divider, value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this] { AnimationEnded(); });
    mAnimation = animation;
    mAnimatedPane = index;
    mCollapsing = collapsing;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindowSplitView::AnimationEnded()
{
    // The state is copied and cleared before the pane is hidden and the callback runs, so code
    // called from here sees no running animation and may start another. The animation object
    // deletes itself, so its pointer must not be kept.
    const int pane = mAnimatedPane;
    const bool collapsing = mCollapsing;
    mAnimation = nullptr;
    mAnimatedPane = -1;
    mCollapsing = false;
    if (pane < 0 || pane >= count())
        return;
    if (collapsing)
        widget(pane)->hide();
    refresh();
    if (mPaneChanged)
        mPaneChanged(pane, collapsing);
}

MainWindowMainSplitView::MainWindowMainSplitView(QWidget* parent)
    : MainWindowSplitView(Qt::Horizontal, "MainSplitViewDimensions", parent)
{
    setCanCollapse([](int index) { return MainWindowLayout::mainSplitCanCollapse(index); });
    connect(this, &QSplitter::splitterMoved, this, [this](int, int handle) { KeepDividersInLimits(handle - 1); });
}

void MainWindowMainSplitView::KeepDividersInLimits(int dividerIndex)
{
    if (mLimiting || count() != 3 || isAnimatingViews())
        return;
    const double width = splitSize();
    const double thickness = handleWidth();
    const MainWindowLayout::SRect left{0, 0, paneSize(0), double(height())};
    const double position = dividerPosition(dividerIndex);
    double limited = position;
    if (dividerIndex == 0)
    {
        const double most =
            MainWindowLayout::mainSplitMaxDivider0(left, width, paneSize(2), isViewCollapsed(2), mWindowMinWidth);
        // The maximum is applied last here, and the minimum last for divider 1, so that bound
        // decides when the two conflict.
        limited = MainWindowLayout::constrainMax(
            MainWindowLayout::constrainMin(position, MainWindowLayout::mainSplitMinDivider0(left)), most);
    }
    else if (dividerIndex == 1 && !isViewCollapsed(2))
    {
        const double least = MainWindowLayout::mainSplitMinDivider1(width, mWindowMinWidth, thickness);
        const double most = MainWindowLayout::mainSplitMaxDivider1(width, thickness, false, position);
        limited = MainWindowLayout::constrainMin(MainWindowLayout::constrainMax(position, most), least);
    }
    // Compared in whole pixels, because moveSplitter takes an int: 411.7 and 412 count as the same
    // and cause no move.
    if (qRound(limited) == qRound(position))
        return;
    // Moving the divider reports the move again.
    mLimiting = true;
    setDividerPosition(dividerIndex, limited);
    mLimiting = false;
}

void MainWindowMainSplitView::resizeEvent(QResizeEvent* event)
{
    // Taken before the base class spreads the new width over the panes, which would hide what the
    // user had set.
    const QList<int> shown = sizes();
    QSplitter::resizeEvent(event);
    const double oldWidth = event->oldSize().width();
    const double width = event->size().width();
    if (count() != 3 || shown.size() != 3 || isAnimatingViews() || oldWidth <= 0 || oldWidth == width)
        return;
    // Panes other than the last resize left them were set by the user. The
    // layout starts from those, not from what a narrower window squeezed
    // them to (the limits, the panes' least widths).
    if (mUserSizes.size() != 3 || shown != mGiven)
    {
        mUserSizes = shown;
        mUserWidth = oldWidth;
    }
    const double t = handleWidth();
    const double h = event->size().height();
    MainWindowLayout::SMainSplitFrames old;
    old.left = {0, 0, double(mUserSizes[0]), h};
    old.middle = {mUserSizes[0] + t, 0, double(mUserSizes[1]), h};
    // With widths 200, 500 and 250 and a handle 1 wide, the middle pane starts at 201 and the
    // right one at 702.
    old.right = {mUserSizes[0] + mUserSizes[1] + 2 * t, 0, double(mUserSizes[2]), h};
    const bool rightCollapsed = isViewCollapsed(2);
    const MainWindowLayout::SMainSplitFrames frames = MainWindowLayout::mainSplitResize(
        old, mUserWidth, width, h, t, rightCollapsed, rightCollapsed, false, mWindowMinWidth);
    if (!frames.changed)
        return;
    setSizes({qRound(frames.left.w), std::max(0, qRound(frames.middle.w)), qRound(frames.right.w)});
    // Read back instead of copied from the request, since setSizes may adjust the values to the
    // panes' minimum sizes. The next resize compares against this to tell whether the panes were
    // changed in between.
    mGiven = sizes();
}

// No collapse rule is set here, so until setCanCollapse is called collapseView accepts either
// pane.
MainWindowFontSplitView::MainWindowFontSplitView(QWidget* parent)
    : MainWindowSplitView(Qt::Vertical, "FontSplitViewDimensions", parent)
{
}
