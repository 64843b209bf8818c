#pragma once

// The pending-activation tracker: the font records of the activations and
// deactivations the plug-in made recently, until the host's view of each was
// checked. A change in one direction takes the font out of the other; a
// check asks the host whether it sees each pending font, logs whether the
// host is up to date and drops the record (no check ever waits for a font).
//
// Records are the plug-in core's font records; the tracker reads
// "PostScriptName" and "DatabaseID" (decimal text, 0 when absent).
//
// Threads: one at a time (the adapter lock); the tracker takes no lock.

#include <cstdint>
#include <functional>
#include <string>

#include "CoreFoundationLite.h"

class PendingActivationTracker
{
public:
    // Whether the host sees a font of that PostScript name; null when the
    // host's font view cannot be asked.
    using HostFontQuery = std::function<bool(const std::string& postscriptName)>;

    PendingActivationTracker() = default;
    PendingActivationTracker(const PendingActivationTracker&) = delete;
    PendingActivationTracker& operator=(const PendingActivationTracker&) = delete;
    ~PendingActivationTracker();

    // The arrays, created empty on first request; the caller gets no reference.
    CFMutableArrayRef GetPendingActivatedFonts();
    CFMutableArrayRef GetPendingDeactivatedFonts();

    // Removes from the pending deactivations every font pending activation
    // (and the reverse); the number removed.
    int32_t RemoveConflictingPendingDeactivatedFonts();
    int32_t RemoveConflictingPendingActivatedFonts();

    // The check of both directions (deactivations only after activations
    // reported true); true when both did. hostQuery may be null: nothing is
    // changed and the result is true.
    bool CheckPendingActivationChanges(const HostFontQuery& hostQuery);
    bool CheckPendingActivationChanges(bool activation, const HostFontQuery& hostQuery);

private:
    CFMutableArrayRef mPendingActivatedFonts = nullptr;
    CFMutableArrayRef mPendingDeactivatedFonts = nullptr;
};

// Removes the first element of array identical to record: the same
// PostScript name (exact) and, unless the record's database id is 0, the
// same database id. True when one was removed.
bool RemoveIdenticalFontFromArray(CFDictionaryRef record, CFMutableArrayRef array);
