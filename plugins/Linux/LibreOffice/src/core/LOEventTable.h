#pragma once

// The table from LibreOffice's document events to the responder's signals
// (LOEventTable.def), and the per-document memory that keeps the signals of
// one model in order: one new-document signal however many creation events
// come, one before-close whether or not OnPrepareUnload came.
//
// Threads: the caller serialises (the adapter lock); nothing here locks.

#include <cstdint>
#include <string>
#include <vector>

enum class EResponderSignal : int32_t
{
    kNone = 0,
    kDuringNewDoc,
    kBeforeOpenDoc,
    kDuringOpenDoc,
    kAfterOpenDoc,
    kBeforeSaveDoc,
    kAfterSaveDoc,
    kBeforeSaveAsDoc,
    kAfterSaveAsDoc,
    kBeforeSaveACopyDoc,
    kAfterSaveACopyDoc,
    kBeforeCloseDoc,
    kAfterCloseDoc,
};

// The signal's name in log lines ("kDuringOpenDocSignal").
const char* ResponderSignalName(EResponderSignal signal);

// What the adapter remembers of one model between its events.
struct SDocumentEventState
{
    bool newSignalled = false;
    bool beforeCloseRan = false;
};

// The signals an event gives for a model in the state given, in order; the
// state is updated. Empty for an event the table does not list.
std::vector<EResponderSignal> SignalsForDocumentEvent(const std::string& eventName, SDocumentEventState& state);
