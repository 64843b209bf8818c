#pragma once

// Prints an add-fonts task as key/value-tree XML: numbered "Progress N" and
// "Error N" entries from one counter starting at 0. It owns the condition its
// finished event signals, so a late signal never touches a caller's stack.
#include <iosfwd>

#include "GCondition.h"
#include "GQuilloKVTreeTaskProxy.h"

class GQuilloFontAdderTaskProxy : public GQuilloKVTreeTaskProxy
{
public:
    static constexpr const char* kProgressTitle_AddFontsFinished = "ProgressTitle_AddFontsFinished";
    static constexpr const char* kProgressTitle_AddFontsSearching = "ProgressTitle_AddFontsSearching";

    explicit GQuilloFontAdderTaskProxy(std::ostream& out) : GQuilloKVTreeTaskProxy(out) {}

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    // The next entry number; each entry takes one.
    TUInt32 GetUniqueID() { return mEntryCounter++; }
    // Blocks until the finished event has been printed.
    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }
    // After the wait: whether the task refused any file (an error entry),
    // whether or not it added faces of the others.
    bool RefusedAnyFile() const { return mErrorEntries > 0; }

private:
    TUInt32 mEntryCounter = 0;
    // Written on the link's thread; read after the wait, which orders them.
    TUInt32 mErrorEntries = 0;
    GCondition mFinished;
};
