#pragma once

// The relevance bar of the similar-font search and of every preview row
// while that search is shown, and the flat accuracy slider. The bar draws
// numberOfTickMarks segments (KinseekerLevelGeometry.h) with a shared grey
// background gradient and a bar gradient made from its colour; the slider
// paints a thin bar filled up to its value (value ÷ maximum: the minimum
// takes no part) and its tick marks, and leaves the handle to the style.
// GUI thread.

#include <QColor>
#include <QLinearGradient>
#include <QSlider>
#include <QWidget>

class KinseekerLevelIndicator : public QWidget
{
public:
    explicit KinseekerLevelIndicator(QWidget* parent = nullptr);

    static QColor defaultBarColor();

    // A new indicator with this one's geometry and bar colour, its other
    // fields as made.
    KinseekerLevelIndicator* copy(QWidget* parent = nullptr) const;

    double value() const { return mValue; }
    void setValue(double value) { mValue = value; }
    double minValue() const { return mMinValue; }
    void setMinValue(double value) { mMinValue = value; }
    double maxValue() const { return mMaxValue; }
    void setMaxValue(double value) { mMaxValue = value; }
    long long numberOfTickMarks() const { return mNumberOfTickMarks; }
    void setNumberOfTickMarks(long long count) { mNumberOfTickMarks = count; }
    QColor barColor() const { return mBarColor; }
    // Makes the bar gradient from the colour at once.
    void setBarColor(const QColor& color);
    const QLinearGradient* gradient() const { return mHasGradient ? &mGradient : nullptr; }
    void generateGradient();
    // The shared background gradient (made by the first indicator).
    static const QLinearGradient& backgroundGradient();

    // The four stops of a bar or background gradient from its base colour.
    static QGradientStops StopsFor(const QColor& base);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawOutlineInRect(QPainter& painter, const QRectF& rect, const QColor& color) const;

    double mValue = 60;
    double mMinValue = 0;
    double mMaxValue = 100;
    QColor mBarColor;
    long long mNumberOfTickMarks = 4;
    QLinearGradient mGradient;
    bool mHasGradient = false;
};

class KinseekerSlider : public QSlider
{
public:
    explicit KinseekerSlider(QWidget* parent = nullptr);
    KinseekerSlider(const QColor& barColor, QWidget* parent = nullptr);

    static QColor defaultBarColor();
    QColor barColor() const { return mBarColor; }
    void setBarColor(const QColor& color) { mBarColor = color; }

    // The filled width of a bar of that width: value ÷ maximum of it.
    double FillWidth(double barWidth) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect knobRect() const;
    void drawBarOutlineInRect(QPainter& painter, const QRectF& rect) const;
    void drawBarFillInRect(QPainter& painter, const QRectF& rect) const;
    void drawTickMarks(QPainter& painter) const;

    QColor mBarColor;
};
