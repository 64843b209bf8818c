/*
 * Looks up one document event by its name in a constant table and returns the signals of its row,
 * left to right. The caller's per-model state filters that list: a new-document or before-close
 * signal already given is dropped, and a first one is recorded. The signal names for the log are
 * kept apart from the table, in a switch.
 */
#include "LOEventTable.h"

#include <cstring>

namespace
{
struct SEventRow
{
    const char* eventName;
    // A row with fewer than three signals is filled up with kNone, which the look-up skips.
    EResponderSignal signals[3];
};

constexpr SEventRow kEventRows[] = {
#define LO_EVENT(name, first, second, third) \
    {name, {EResponderSignal::first, EResponderSignal::second, EResponderSignal::third}},
#include "LOEventTable.def"
#undef LO_EVENT
};
static_assert(sizeof(kEventRows) / sizeof(kEventRows[0]) == 11, "one row per event the adapter follows");
}  // namespace

const char* ResponderSignalName(EResponderSignal signal)
{
    switch (signal)
    {
        case EResponderSignal::kNone:
            return "kNone";
        case EResponderSignal::kDuringNewDoc:
            return "kDuringNewDocSignal";
        case EResponderSignal::kBeforeOpenDoc:
            return "kBeforeOpenDocSignal";
        case EResponderSignal::kDuringOpenDoc:
            return "kDuringOpenDocSignal";
        case EResponderSignal::kAfterOpenDoc:
            return "kAfterOpenDocSignal";
        case EResponderSignal::kBeforeSaveDoc:
            return "kBeforeSaveDocSignal";
        case EResponderSignal::kAfterSaveDoc:
            return "kAfterSaveDocSignal";
        case EResponderSignal::kBeforeSaveAsDoc:
            return "kBeforeSaveAsDocSignal";
        case EResponderSignal::kAfterSaveAsDoc:
            return "kAfterSaveAsDocSignal";
        case EResponderSignal::kBeforeSaveACopyDoc:
            return "kBeforeSaveACopyDocSignal";
        case EResponderSignal::kAfterSaveACopyDoc:
            return "kAfterSaveACopyDocSignal";
        case EResponderSignal::kBeforeCloseDoc:
            return "kBeforeCloseDocSignal";
        case EResponderSignal::kAfterCloseDoc:
            return "kAfterCloseDocSignal";
    }
    // Reached only by a value that is no enumerator, such as a cast integer.
    return "unknown";
}

std::vector<EResponderSignal> SignalsForDocumentEvent(const std::string& eventName, SDocumentEventState& state)
{
    std::vector<EResponderSignal> signals;
    for (const SEventRow& row : kEventRows)
    {
        if (eventName != row.eventName)
            continue;
        for (EResponderSignal signal : row.signals)
        {
            if (signal == EResponderSignal::kNone)
                continue;
            if (signal == EResponderSignal::kDuringNewDoc)
            {
                // Skips this one signal, not the row: the row's other signals are still given.
                if (state.newSignalled)
                    continue;
                state.newSignalled = true;
            }
            if (signal == EResponderSignal::kBeforeCloseDoc)
            {
                // Nothing here clears either flag, so a state that has served one model must not
                // be reused for another.
                if (state.beforeCloseRan)
                    continue;
                state.beforeCloseRan = true;
            }
            signals.push_back(signal);
        }
        // Names are compared exactly, and the first matching row ends the search; a second row of
        // the same name would never be reached.
        break;
    }
    return signals;
}
