#pragma once

// SpinnerView: a small spinning progress image. Every visible spinner shows
// the same frame of our 12 frames: the frame is the milliseconds since 1970
// divided by 42, modulo 12, so all turn in step. One precise class-wide
// timer of 24 ms (Qt counts whole milliseconds; 42 frames a second would be
// 23.8) runs while at least one spinner is shown; hiding the last one
// stops it. GUI thread only.

#include <QLabel>

class QTimer;

class SpinnerView : public QLabel
{
public:
    static constexpr int kFrameCount = 12;
    static constexpr int kFrameMs = 42;
    static constexpr int kTimerMs = 24;

    explicit SpinnerView(QWidget* parent = nullptr);
    ~SpinnerView() override;

    // The frame shown, -1 before the first tick.
    int frameIndex() const { return mFrame; }

    static void registerSpinner(SpinnerView* spinner);
    static void unregisterSpinner(SpinnerView* spinner);
    static bool isTimerRunning();
    static int registeredCount();
    // The frame every spinner shows at that time.
    static int FrameAt(qint64 msSinceEpoch) { return static_cast<int>((msSinceEpoch / kFrameMs) % kFrameCount); }

protected:
    // A spinner turns while it is shown, also when its window shows it.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static void Tick();

    int mFrame = -1;
};
