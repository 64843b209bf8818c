/*
 * Paints two bars by hand: a segmented level indicator and a slider whose handle alone comes from
 * the style. The indicator takes its segment and fill rectangles from KinseekerLevelGeometry and
 * colours them with gradients that are kept as stops only, since DrawGradient gives them their
 * geometry for each rectangle. The background gradient is shared by the indicators, while each has
 * its own bar gradient, made at the latest by the first paint. The slider asks the style for the
 * handle's rectangle first and places its bar and tick marks around it.
 */
#include "KinseekerLevelIndicator.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ColorUtils.h"
#include "KinseekerLevelGeometry.h"
#include "ShellTextHelpers.h"

namespace
{
const QColor kGray = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
const QColor kLightGray = QColor::fromRgbF(0.667f, 0.667f, 0.667f, 1.0f);

QColor Highlighted(const QColor& color, double level)
{
    return QtColors::FromComponents(ColorUtils::highlightWithLevel(QtColors::Components(color), level));
}

QColor Shadowed(const QColor& color, double level)
{
    return QtColors::FromComponents(ColorUtils::shadowWithLevel(QtColors::Components(color), level));
}

QRectF ToQt(const SLevelRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

// A gradient bottom to top over the rectangle, as the bar's 90 degrees.
void DrawGradient(QPainter& painter, const QGradientStops& stops, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
    gradient.setStops(stops);
    painter.fillRect(rect, gradient);
}

// The function's static is created on first call and starts out null; backgroundGradient fills it
// once.
std::unique_ptr<QLinearGradient>& SharedBackground()
{
    static std::unique_ptr<QLinearGradient> background;
    return background;
}
}  // namespace

// mHasGradient is still false after this, so gradient() returns null until setBarColor or the
// first paint.
KinseekerLevelIndicator::KinseekerLevelIndicator(QWidget* parent) : QWidget(parent), mBarColor(defaultBarColor())
{
    (void)backgroundGradient();
}

QColor KinseekerLevelIndicator::defaultBarColor()
{
    return QColor::fromRgbF(0.45f, 0.66f, 0.88f, 1.0f);
}

// The value, range and tick count start again at 60, 0 to 100 and 4. setBarColor also builds the
// copy's gradient, even if this one has none yet. Without a parent the caller owns the copy.
KinseekerLevelIndicator* KinseekerLevelIndicator::copy(QWidget* parent) const
{
    auto* other = new KinseekerLevelIndicator(parent);
    other->setGeometry(geometry());
    other->setBarColor(mBarColor);
    return other;
}

// The last stop is at 0.85, and with Qt's default pad spread the top 15 percent of the bar keeps
// that colour. The base colour itself appears only at the middle.
QGradientStops KinseekerLevelIndicator::StopsFor(const QColor& base)
{
    return {{0.0, Highlighted(base, 0.2)}, {0.25, Highlighted(base, 0.6)}, {0.5, base}, {0.85, Highlighted(base, 0.4)}};
}

const QLinearGradient& KinseekerLevelIndicator::backgroundGradient()
{
    std::unique_ptr<QLinearGradient>& background = SharedBackground();
    if (!background)
    {
        background = std::make_unique<QLinearGradient>();
        background->setStops(StopsFor(QColor::fromRgbF(0.812f, 0.812f, 0.812f, 1.0f)));
    }
    return *background;
}

void KinseekerLevelIndicator::setBarColor(const QColor& color)
{
    mBarColor = color;
    generateGradient();
}

void KinseekerLevelIndicator::generateGradient()
{
    mGradient = QLinearGradient();
    mGradient.setStops(StopsFor(mBarColor));
    mHasGradient = true;
}

void KinseekerLevelIndicator::drawOutlineInRect(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    // The half pixel centres the one-pixel pen on a pixel, and the 1 taken off keeps the far edge
    // inside: x 10 and width 20 give a line from 10.5 to 29.5, within 10 to 30.
    const QRectF r(std::floor(rect.x()) + 0.5, std::round(rect.y()) + 0.5, rect.width() - 1, rect.height() - 1);
    // Painted before the outline, which then covers the strip's upper part and leaves a light line
    // below the box.
    painter.fillRect(QRectF(r.x(), r.y() + r.height(), r.width(), 2), kLightGray);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void KinseekerLevelIndicator::paintEvent(QPaintEvent*)
{
    if (!mHasGradient)
        generateGradient();
    QPainter painter(this);
    const SLevelRect bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())};
    // Each segment is painted in layers: the background over its whole area, the fill over that,
    // and the outline last so that neither gradient covers it.
    for (const SLevelSegment& segment :
         KinseekerLevelGeometry::Segments(bounds, mValue, mMinValue, mMaxValue, mNumberOfTickMarks))
    {
        DrawGradient(painter, backgroundGradient().stops(), ToQt(segment.segment));
        DrawGradient(painter, mGradient.stops(), ToQt(segment.fill));
        drawOutlineInRect(painter, ToQt(segment.segment), kGray);
    }
}

KinseekerSlider::KinseekerSlider(QWidget* parent) : KinseekerSlider(defaultBarColor(), parent) {}

KinseekerSlider::KinseekerSlider(const QColor& barColor, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), mBarColor(barColor)
{
}

QColor KinseekerSlider::defaultBarColor()
{
    return QColor::fromRgbF(0.42f, 0.64f, 0.86f, 1.0f);
}

double KinseekerSlider::FillWidth(double barWidth) const
{
    // The minimum isn't passed, so a slider from 50 to 100 standing at 50 already fills half: 100
    // of a bar 200 wide.
    return KinseekerLevelGeometry::SliderFillFraction(value(), maximum()) * barWidth;
}

QRect KinseekerSlider::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void KinseekerSlider::drawBarOutlineInRect(QPainter& painter, const QRectF& r) const
{
    const QColor edge = QColor::fromRgbF(0.416f, 0.376f, 0.365f, 1.0f);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(std::round(r.x()) + 0.5, std::round(r.y()) + 0.5, r.width(), r.height()), 1, 1);
    painter.setPen(QPen(kGray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.fillRect(QRectF(r.x() + 1, r.y(), r.width() - 1, 1), edge);
}

void KinseekerSlider::drawBarFillInRect(QPainter& painter, const QRectF& r) const
{
    const QColor track = QColor::fromRgbF(0.694f, 0.694f, 0.694f, 1.0f);
    const double filled = FillWidth(r.width());
    // Later strips cover earlier ones: the track, the filled part, then a shaded top row for the
    // track and, over its left part, one for the fill.
    painter.fillRect(r, track);
    painter.fillRect(QRectF(r.x(), r.y(), filled, r.height()), mBarColor);
    painter.fillRect(QRectF(r.x(), r.y(), r.width(), 1), Shadowed(track, 0.2));
    painter.fillRect(QRectF(r.x(), r.y(), filled, 1), Shadowed(mBarColor, 0.2));
}

void KinseekerSlider::drawTickMarks(QPainter& painter) const
{
    if (tickPosition() == QSlider::NoTicks || maximum() <= minimum())
        return;
    // Without a tick interval the page step is used; the lower bound of 1 keeps the loop below
    // advancing when that is 0 too.
    const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
    const QRect knob = knobRect();
    const int span = width() - knob.width();
    for (int v = minimum(); v <= maximum(); v += interval)
    {
        // The handle's left edge travels over the span, and half its width leads to its centre.
        // With width 200, a knob of 20 and a range of 0 to 100, the value 50 gives 90 + 10 = 100.
        const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), v, span) + knob.width() / 2;
        if (tickPosition() == QSlider::TicksAbove || tickPosition() == QSlider::TicksBothSides)
            painter.fillRect(QRect(x, knob.top() - 4, 1, 4), kGray);
        // QRect::bottom() is the last row inside the knob, so the mark begins one row further
        // down.
        if (tickPosition() == QSlider::TicksBelow || tickPosition() == QSlider::TicksBothSides)
            painter.fillRect(QRect(x, knob.bottom() + 1, 1, 4), kGray);
    }
}

void KinseekerSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const QRect k = knobRect();
    // For a knob at y 2 and 20 high, the bar starts at 10 without ticks or with ticks on both
    // sides, which centres its 4 pixels on 12. Ticks above move it down to 12, ticks below move it
    // up to 7.
    double y = k.y() + k.height() * 0.5 - 2;
    if (tickPosition() == QSlider::TicksAbove)
        y = std::floor(k.y() + k.height() * 0.5);
    else if (tickPosition() == QSlider::TicksBelow)
        y = std::floor(k.y() + k.height() * 0.25);
    const QRectF bar(r.x() + 2, y, r.width() - 5, 4);
    drawBarOutlineInRect(painter, bar);
    // Inset by one pixel at the left and top, so the 4 pixel high bar gets a fill 3 high.
    drawBarFillInRect(painter, QRectF(bar.x() + 1, bar.y() + 1, bar.width() - 1, bar.height() - 1));
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Asking for the handle alone keeps the style's groove from covering the bar just painted.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    drawTickMarks(painter);
}
