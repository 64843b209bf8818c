#pragma once

// The progress window: made at the request but put on screen only by an
// update that comes more than 1.5 s after it, so that short work never
// flashes a window. Updates merge their keys into the content; a hide
// request ends it.

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <functional>

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFProgressDialog : public CPFProgramDialog
{
public:
    explicit CPFProgressDialog(CFDictionaryRef request);
    ~CPFProgressDialog() override;

    CFDictionaryRef CopyAnswer() const override;
    void ApplyMessage(CFDictionaryRef message) override;
    bool ShowsAtOnce() const override { return false; }

    // The milliseconds since the request; a test puts its own clock here.
    void SetClock(std::function<qint64()> elapsedMs) { mElapsedMs = std::move(elapsedMs); }

private:
    void ShowContent();

    CFMutableDictionaryRef mContent;
    QElapsedTimer mSince;
    std::function<qint64()> mElapsedMs;
    QLabel* mHeader;
    QLabel* mText;
    QProgressBar* mIndicator;
};
}  // namespace CPF
