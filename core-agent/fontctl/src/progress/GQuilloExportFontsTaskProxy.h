#pragma once

// Prints an export task as key/value-tree XML: numbered "Progress N" and
// "Error N" entries from one counter starting at 1. It owns the condition its
// finished event signals.
#include <iosfwd>

#include "GCondition.h"
#include "GQuilloKVTreeTaskProxy.h"

class GQuilloExportFontsTaskProxy : public GQuilloKVTreeTaskProxy
{
public:
    explicit GQuilloExportFontsTaskProxy(std::ostream& out) : GQuilloKVTreeTaskProxy(out) {}

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    TUInt32 GetUniqueID() { return mEntryCounter++; }
    TUInt32 WaitUntilFinished() { return mFinished.Wait(); }

private:
    // The "fontID" item when the record's data holds a non-zero one.
    void WriteFontIDItem(const GKVTree& data);

    TUInt32 mEntryCounter = 1;
    GCondition mFinished;
};
