#pragma once

// Prints an activation or deactivation task as key/value-tree XML, one
// result entry per font id. The command polls mTaskFinished.
#include <atomic>
#include <iosfwd>

#include "GQuilloKVTreeTaskProxy.h"

class GQuilloFontActivationTaskProxy : public GQuilloKVTreeTaskProxy
{
public:
    // How often the command looks at the finished flag.
    static constexpr unsigned int kPollIntervalMS = 50;

    explicit GQuilloFontActivationTaskProxy(std::ostream& out) : GQuilloKVTreeTaskProxy(out) {}

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    // Polls the finished flag until it is set.
    void WaitUntilFinished() const;

    // Whether faces were refused and none changed: every event was a face's
    // error. Read after WaitUntilFinished.
    bool ChangedNothing() const { return mFaceErrors.load() > 0 && mFaceChanges.load() == 0; }

    // Set (release) after the finished output; read with acquire.
    std::atomic<bool> mTaskFinished{false};

private:
    // The entry of one event, or the missing-id line.
    // True when it named a face.
    bool WriteEntry(const GKVTree& record, short recordLevel, const char* missingIdLine);

    std::atomic<unsigned> mFaceChanges{0};
    std::atomic<unsigned> mFaceErrors{0};
};
