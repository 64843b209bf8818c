#pragma once

// OneLineProgressView: the main window's one line of progress as Qt draws
// it, for a OneLineProgressController: a stop button and a text container
// holding one middle-elided label (10-point, the full text as tool tip).
// The controls fade in and out together through opacity effects (0.3 s);
// a new line pushes up from the bottom (0.1 s). The main window hands over
// its progress control to fade with the others. GUI thread only.

#include <QPointer>
#include <QWidget>

#include "OneLineProgressController.h"

class QLabel;
class QPropertyAnimation;
class QToolButton;

class OneLineProgressView : public QWidget, public IOneLineProgressView
{
public:
    static constexpr int kFadeMs = 300;
    static constexpr int kPushMs = 100;
    static constexpr int kLabelPointSize = 10;

    explicit OneLineProgressView(QWidget* parent = nullptr);
    ~OneLineProgressView() override;

    // The progress control faded with the line; not owned.
    void setIndicatorWidget(QWidget* indicator);

    void fadeControls(bool visible) override;
    void showTextLine(const std::string& text, bool animated) override;
    void removeTextLine() override;
    void setToolTip(const std::string& text) override;
    void setStopButtonHidden(bool hidden) override;
    int stopButtonWidth() const override;
    void moveTextContainerBy(int dx) override;

    QToolButton* stopButton() const { return mStopButton; }
    QWidget* textContainer() const { return mTextContainer; }
    // The current line; null when none is shown.
    QLabel* textLine() const { return mTextLine; }
    // The opacity the controls fade towards.
    double targetOpacity() const { return mTargetOpacity; }
    // Whether the last line came in with the push.
    bool lastLineWasPushed() const { return mLastLinePushed; }
    // Called when the stop button is clicked.
    void setStopHandler(std::function<void()> handler) { mStopHandler = std::move(handler); }

private:
    void Fade(QWidget* widget, double opacity);

    QToolButton* mStopButton;
    QWidget* mTextContainer;
    QPointer<QLabel> mTextLine;
    QPointer<QWidget> mIndicator;
    double mTargetOpacity = 0.0;
    bool mLastLinePushed = false;
    std::function<void()> mStopHandler;
};
