#pragma once

// The base of fontctl's task printers: it keeps the outcome of the task's
// finished record, so a command can fail when its task failed.
#include <atomic>
#include <string>

#include "GQuilloFailureWords.h"
#include "GTaskProxy.h"

class GQuilloTaskProxy : public GTaskProxy
{
public:
    // 0 for a task that finished with "success.ok" (or has not finished);
    // else the record's "TModuleErrorCode", or CoreErrorCodes::kError when
    // the record names none. Read after the command's wait.
    TUInt32 GetTaskResultCode() const { return mResultCode.load(std::memory_order_acquire); }

    // What the failed task's record said in words ("no set with id 9"), empty
    // when it said nothing. Read after the command's wait.
    const std::string& GetTaskFault() const { return mFault; }

    static TUInt32 GetResultCode(const GErrorInfo& finished);

    // The code, description and data of an error or finished record; a
    // missing one reads as empty.
    static void ReadErrorRecord(const GErrorInfo& record, std::string& code, std::string& description, GKVTree& data);

protected:
    // Called first by every finished handler.
    void RecordFinished(const GErrorInfo& finished)
    {
        const TUInt32 code = GetResultCode(finished);
        mFault.clear();
        if (code != 0)
        {
            (void)finished.GetErrorDescription(mFault);
            GQuilloFailureWords::NoteOutcome(finished);
        }
        mResultCode.store(code, std::memory_order_release);
    }
    // Called by every error handler for an item that failed (not for a
    // note such as a face activated over a conflict).
    static void RecordFailedItem(const GErrorInfo& error) { GQuilloFailureWords::NoteItem(error); }

private:
    // Written before the release of the code and read after its acquire.
    std::string mFault;
    std::atomic<TUInt32> mResultCode{0};
};
