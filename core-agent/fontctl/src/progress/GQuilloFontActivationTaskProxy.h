#pragma once

// Prints an activation or deactivation task as key/value-tree XML, one
// result entry per font id. The command waits on the finished event, which
// the proxy owns, so a late signal never touches a caller's stack.
#include <atomic>
#include <iosfwd>
#include <string>

#include "GCondition.h"
#include "GQuilloKVTreeTaskProxy.h"

class GQuilloFontActivationTaskProxy : public GQuilloKVTreeTaskProxy
{
public:
    explicit GQuilloFontActivationTaskProxy(std::ostream& out) : GQuilloKVTreeTaskProxy(out) {}

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    // Blocks until the finished event has been printed.
    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }

    // Whether any face was refused (not activated over a conflict, which is
    // done), whether or not others changed. Read after WaitUntilFinished.
    bool RefusedAnyFace() const { return mFaceErrors.load() > 0; }
    // Whether an id named no face: the request failed for it, whatever the
    // others did. Read after WaitUntilFinished.
    bool NamedUnknownFaces() const { return mUnknownFaces.load() > 0; }
    // The finished record's description: why the task failed, where the
    // agent says. Read after WaitUntilFinished.
    const std::string& GetFinishedDescription() const { return mFinishedDescription; }

private:
    // The entry of one event, or the missing-id line.
    // True when it named a face.
    bool WriteEntry(const GKVTree& record, short recordLevel, const char* missingIdLine);

    GCondition mFinished;
    // Written before mFinished is signalled.
    std::string mFinishedDescription;
    std::atomic<unsigned> mFaceErrors{0};
    std::atomic<unsigned> mUnknownFaces{0};
};
