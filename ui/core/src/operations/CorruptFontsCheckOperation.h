#pragma once

// CorruptFontsCheckOperation: follows the agent's corruption check of a
// list of fonts. Errors of fonts whose files are missing are dropped; at
// the end it posts "Notification_CorruptFontsCheckDone" (object: the
// operation) with the corrupt font ids and, when one was given, the
// library the check was made for. Main thread.

#include <optional>
#include <vector>

#include "Operation.h"

class CorruptFontsCheckOperation : public Operation
{
public:
    static const char* const kNotification_CorruptFontsCheckDone;
    static const char* const kNotification_CorruptFonts;    // array of font ids
    static const char* const kNotification_TheWorkgroupID;  // absent without a library

    EOperationKind operationKind() const override { return kOperation_CorruptFontsCheck; }

    void setWorkgroupIDToAddCorruptFontsTo(std::optional<TUInt32> workgroupID) { mWorkgroupID = workgroupID; }
    std::optional<TUInt32> workgroupIDToAddCorruptFontsTo() const { return mWorkgroupID; }
    const std::vector<TUInt32>& corruptFonts() const { return mCorruptFonts; }

    void taskStarted() override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;

private:
    std::optional<TUInt32> mWorkgroupID;
    std::vector<TUInt32> mCorruptFonts;
};
