#pragma once

// Small views of the GUI's windows: a solid background, a plain container
// (Qt's y already points down), a push button drawing its own pop-up
// arrow beside its icon, a text edit whose height follows its text, and a
// rounded-rectangle path. GUI thread.

#include <QColor>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

class SolidBackgroundView : public QWidget
{
public:
    explicit SolidBackgroundView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return mBackgroundColor; }
    // Stored only: the view shows it on its next repaint.
    void setBackgroundColor(const QColor& color) { mBackgroundColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor mBackgroundColor;
};

class FlippedView : public QWidget
{
public:
    using QWidget::QWidget;
    bool isFlipped() const { return true; }
};

class MenuPopupButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Where the icon is drawn: its standard place moved 5 pixels left.
    QRect imageRectForBounds(const QRect& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AutoLayoutTextView : public QTextEdit
{
public:
    explicit AutoLayoutTextView(QWidget* parent = nullptr);

    // The height the laid-out text needs, frame included.
    int heightForText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void updateConstraints();
};

QPainterPath bezierPathWithRoundRectInRect(const QRectF& rect, double radius);
