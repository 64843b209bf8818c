/*
 * Joins Qt's scroll bars, wheel and keys to a scroll model that decides what the list shows. User
 * input goes to the model first, and the model's scroller states and values then come back to the
 * bars through applyScrollers, which is also its redisplay callback. The bars therefore never
 * scroll the viewport themselves; they only propose a position and display the accepted one. The
 * list widget is the viewport and keeps handling its own painting and mouse events.
 */
#include "NListScrollView.h"

#include <QKeyEvent>

#include <cmath>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace
{
// One wheel notch (15 degrees) is a delta of 1, as the platform's line.
constexpr double kWheelNotch = 120.0;

// Visibility and enabling are separate: a shown scroller that is not enabled keeps its place as a
// greyed bar. The model's fraction becomes a bar position, so 0.25 is set as 2500.
void ApplyState(QAbstractScrollArea& area, QScrollBar* bar, const NListScrollModel::SScroller& scroller, bool vertical)
{
    const Qt::ScrollBarPolicy policy = scroller.IsShown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (vertical)
        area.setVerticalScrollBarPolicy(policy);
    else
        area.setHorizontalScrollBarPolicy(policy);
    bar->setEnabled(scroller.state == NListScrollModel::kScroller_Enabled);
    bar->setValue(static_cast<int>(std::lround(scroller.value * NListScrollView::kScrollerRange)));
}
}  // namespace

// The list must not be null: its model is attached to the scroll model below.
NListScrollView::NListScrollView(NListViewWidget* list, QWidget* parent) : QAbstractScrollArea(parent), mList(list)
{
    // The viewport hands its focus to this area (setViewport makes it so),
    // and keys reach the list through keyPressEvent: a proxy back to the
    // list would close the chain, which Qt refuses with a warning.
    setViewport(list);
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    mModel = std::make_unique<NListScrollModel>(
        SPreviewRect{0, 0, static_cast<double>(this->width()), static_cast<double>(height())}, width);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
    {
        bar->setRange(0, kScrollerRange);
        bar->setPageStep(kScrollerPageStep);
        bar->setSingleStep(1);
        bar->installEventFilter(this);
        // Qt emits actionTriggered after moving the slider position but before it changes the
        // value, which lets barAction replace the proposed position in time.
        QObject::connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { barAction(bar, action); });
    }
    // Set before the list is attached, so that a redisplay asked for while attaching reaches the
    // bars.
    mModel->setRedisplay([this] { applyScrollers(); });
    mModel->setContentView(&list->list());
}

NListScrollView::~NListScrollView()
{
    // The callback captures this object and the content belongs to the viewport. Both are detached
    // while the list still exists, since child widgets are destroyed later, by the base class.
    mModel->setRedisplay(nullptr);
    mModel->setContentView(nullptr);
}

void NListScrollView::applyScrollers()
{
    // Changing a bar's policy lays out the area again and can lead back here through resizeEvent;
    // the flag ends that recursion.
    if (mApplying)
        return;
    mApplying = true;
    // With signals blocked, setting the values does not look like scrolling by the user.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        bar->blockSignals(true);
    ApplyState(*this, verticalScrollBar(), mModel->verticalScroller(), true);
    ApplyState(*this, horizontalScrollBar(), mModel->horizontalScroller(), false);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        bar->blockSignals(false);
    mApplying = false;
}

// Translates Qt's slider action into a hit part, lets the model scroll, then moves the slider to
// the value the model settled on. Actions without a case, such as a jump to either end, pass on no
// part but still carry the position.
void NListScrollView::barAction(QScrollBar* bar, int action)
{
    NListScrollModel::EHitPart part = NListScrollModel::kHitPart_NoPart;
    switch (action)
    {
        case QAbstractSlider::SliderSingleStepAdd:
            part = NListScrollModel::kHitPart_IncrementLine;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            part = NListScrollModel::kHitPart_DecrementLine;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            part = NListScrollModel::kHitPart_IncrementPage;
            break;
        case QAbstractSlider::SliderPageStepSub:
            part = NListScrollModel::kHitPart_DecrementPage;
            break;
        case QAbstractSlider::SliderMove:
            part = mSlotJump ? NListScrollModel::kHitPart_KnobSlot : NListScrollModel::kHitPart_Knob;
            break;
        default:
            break;
    }
    // The position Qt proposes, as a fraction: 2500 of 10000 is 0.25.
    const double value = static_cast<double>(bar->sliderPosition()) / kScrollerRange;
    mModel->scrolled(part, value);
    // The model's value wins over the position Qt's action proposed.
    const NListScrollModel::SScroller& scroller =
        bar == verticalScrollBar() ? mModel->verticalScroller() : mModel->horizontalScroller();
    // During a knob drag without live scrolling the slider stays under the pointer, since snapping
    // it to the model's value would pull the knob back.
    if (!(part == NListScrollModel::kHitPart_Knob && !mModel->liveScrollingEnabled()))
        bar->setSliderPosition(static_cast<int>(std::lround(scroller.value * kScrollerRange)));
}

// Sees a bar's press before the bar does, so mSlotJump is already set when the press triggers a
// SliderMove. The event is then passed on, and the bar works as usual.
bool NListScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        mSlotJump = static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    else if (event->type() == QEvent::MouseButtonRelease)
        mSlotJump = false;
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool NListScrollView::viewportEvent(QEvent* event)
{
    switch (event->type())
    {
        case QEvent::Wheel:
            // Returning true keeps the wheel event from the list, so it scrolls once.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::Resize:
            // Qt's base class turns a viewport resize into a call of this area's resizeEvent.
            return QAbstractScrollArea::viewportEvent(event);
        default:
            // The list widget handles its own painting, mouse, keys and drops.
            return false;
    }
}

// The base class lays out its children first; then the model gets the whole area's size, bars
// included, and the bars take on the resulting states.
void NListScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    mModel->setFrame({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    applyScrollers();
}

void NListScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // Fractions are kept for fine-grained devices: a delta of 120 is 1, a delta of 30 is 0.25.
    mModel->scrollWheel(angle.x() / kWheelNotch, angle.y() / kWheelNotch);
    event->accept();
}

// Keys arrive here when the list ignores them, because Qt offers an ignored key to the parent.
// What the model refuses as well goes to Qt's default handling.
void NListScrollView::keyPressEvent(QKeyEvent* event)
{
    if (!mModel->keyDown(NListViewWidget::keyEventFor(*event)))
        QAbstractScrollArea::keyPressEvent(event);
}

void NListScrollView::scrollContentsBy(int, int)
{
    // The bars show the top row; the list moves by rows, never by pixels.
}
