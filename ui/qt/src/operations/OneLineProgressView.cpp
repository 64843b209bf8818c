/*
 * Draws one line of progress whose stop button, text container and borrowed indicator fade
 * together through opacity effects. The constructor gives its own two controls an effect at
 * opacity 0, setIndicatorWidget gives the indicator one at the current target, and fadeControls
 * records a new target and animates all three towards it. The text line is a label inside the
 * container, replaced or removed independently of the fade.
 */
#include "OneLineProgressView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStyle>
#include <QToolButton>

#include "ShellTextHelpers.h"
#include "StyledText.h"

namespace
{
const int kStopButtonSize = 16;
const int kSpacing = 4;
}  // namespace

OneLineProgressView::OneLineProgressView(QWidget* parent)
    : QWidget(parent), mStopButton(new QToolButton(this)), mTextContainer(new QWidget(this))
{
    mStopButton->setObjectName("oneLineStopButton");
    mStopButton->setAutoRaise(true);
    mStopButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    mStopButton->setGeometry(0, 0, kStopButtonSize, kStopButtonSize);
    mTextContainer->setObjectName("oneLineTextContainer");
    // Placed by hand, without a layout: the container starts at x = 16 + 4 = 20, and the minimum
    // size of 260 by 18 just holds the button and the container.
    mTextContainer->setGeometry(kStopButtonSize + kSpacing, 0, 240, kStopButtonSize + 2);
    setMinimumSize(kStopButtonSize + kSpacing + 240, kStopButtonSize + 2);
    connect(mStopButton, &QToolButton::clicked, this,
            [this]
            {
                if (mStopHandler)
                    mStopHandler();
            });
    for (QWidget* widget : {static_cast<QWidget*>(mStopButton), mTextContainer})
    {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.0);
        widget->setGraphicsEffect(effect);
    }
}

OneLineProgressView::~OneLineProgressView() = default;

void OneLineProgressView::setIndicatorWidget(QWidget* indicator)
{
    mIndicator = indicator;
    // An effect the indicator already has is kept, since setGraphicsEffect would delete it. A new
    // one starts at the current target, so an indicator handed over after fadeControls(true) is at
    // 1.0 at once.
    if (indicator && !indicator->graphicsEffect())
    {
        auto* effect = new QGraphicsOpacityEffect(indicator);
        effect->setOpacity(mTargetOpacity);
        indicator->setGraphicsEffect(effect);
    }
}

void OneLineProgressView::Fade(QWidget* widget, double opacity)
{
    // A missing or destroyed indicator, or an effect of another kind, gives null here and the fade
    // is skipped.
    auto* effect = widget ? qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    if (!effect)
        return;
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMs);
    // Starting from the present opacity avoids a jump when a fade is turned round: at 0.4, a fade
    // out runs from 0.4 to 0.
    animation->setStartValue(effect->opacity());
    animation->setEndValue(opacity);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OneLineProgressView::fadeControls(bool visible)
{
    mTargetOpacity = visible ? 1.0 : 0.0;
    Fade(mTextContainer, mTargetOpacity);
    Fade(mStopButton, mTargetOpacity);
    Fade(mIndicator, mTargetOpacity);
}

void OneLineProgressView::showTextLine(const std::string& text, bool animated)
{
    auto* line = new QLabel(mTextContainer);
    line->setObjectName("oneLineText");
    QFont font = line->font();
    font.setPointSize(kLabelPointSize);
    line->setFont(font);
    line->setTextInteractionFlags(Qt::NoTextInteraction);
    line->setAutoFillBackground(false);
    line->setGeometry(0, 0, mTextContainer->width(), mTextContainer->height());
    // The shortening measures with the label's own font metrics and width, so the font and the
    // geometry have to be set before this point.
    const std::optional<StyledText> styled =
        StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString(text.c_str());
    line->setText(styled ? StyledTextDrawing::DisplayText(*styled, line->fontMetrics(), line->width())
                         : QString::fromStdString(text));
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->show();
    if (mTextLine)
        delete mTextLine.data();
    mTextLine = line;
    mLastLinePushed = animated;
    if (animated)
    {
        auto* push = new QPropertyAnimation(line, "pos", line);
        push->setDuration(kPushMs);
        // The container is 18 high, so the line starts just below its visible part and moves up to
        // y = 0.
        push->setStartValue(QPoint(0, mTextContainer->height()));
        push->setEndValue(QPoint(0, 0));
        push->start(QAbstractAnimation::DeleteWhenStopped);
    }
    mTextContainer->update();
}

void OneLineProgressView::removeTextLine()
{
    if (mTextLine)
        delete mTextLine.data();
    mTextLine = nullptr;
    mTextContainer->update();
}

// Hides QWidget's method of the same name. The tip goes on the text container, so it appears over
// the text and not over the stop button.
void OneLineProgressView::setToolTip(const std::string& text)
{
    mTextContainer->setToolTip(QString::fromStdString(text));
}

void OneLineProgressView::setStopButtonHidden(bool hidden)
{
    mStopButton->setVisible(!hidden);
}

int OneLineProgressView::stopButtonWidth() const
{
    return mStopButton->width();
}

// The shift is relative and not remembered: a move by -16 takes the container from x = 20 to 4,
// and only a move by 16 brings it back. Hiding the stop button does not move it.
void OneLineProgressView::moveTextContainerBy(int dx)
{
    mTextContainer->move(mTextContainer->x() + dx, mTextContainer->y());
    mTextContainer->update();
}
