// The document events, in the orders soffice sends them, give each signal
// once and in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LOEventTable.h"

namespace
{
using S = EResponderSignal;

// Gives back the signals of all the events in one list, so a case checks their order and number
// but not which event gave which signal.
std::vector<S> SignalsOf(const std::vector<std::string>& events)
{
    // One state lives through the whole sequence, so an event can be answered by what came before
    // it. OnUnload alone must give both close signals, and OnPrepareUnload followed by OnUnload
    // must still give just that one pair. Each call starts with a fresh state, so no case affects
    // the next.
    SDocumentEventState state;
    std::vector<S> all;
    for (const std::string& event : events)
        for (S signal : SignalsForDocumentEvent(event, state))
            all.push_back(signal);
    return all;
}
}  // namespace

TEST(DocumentEventTable, EachSequenceOfEventsGivesItsSignalsOnceInOrder)
{
    const struct
    {
        const char* name;
        std::vector<std::string> events;
        std::vector<S> signals;
    } cases[] = {
        {"a factory document: OnCreate then OnNew is one new document",
         {"OnCreate", "OnNew", "OnViewCreated"},
         {S::kDuringNewDoc}},
        {"a hidden load", {"OnLoadFinished"}, {S::kBeforeOpenDoc, S::kDuringOpenDoc, S::kAfterOpenDoc}},
        {"a shown load adds OnLoad, which changes nothing",
         {"OnLoadFinished", "OnLoad", "OnTitleChanged"},
         {S::kBeforeOpenDoc, S::kDuringOpenDoc, S::kAfterOpenDoc}},
        {"save", {"OnSave", "OnSaveDone"}, {S::kBeforeSaveDoc, S::kAfterSaveDoc}},
        {"save as", {"OnSaveAs", "OnSaveAsDone"}, {S::kBeforeSaveAsDoc, S::kAfterSaveAsDoc}},
        {"a copy or an export", {"OnCopyTo", "OnCopyToDone"}, {S::kBeforeSaveACopyDoc, S::kAfterSaveACopyDoc}},
        {"close() gives only OnUnload", {"OnUnload"}, {S::kBeforeCloseDoc, S::kAfterCloseDoc}},
        {"a close from the user interface", {"OnPrepareUnload", "OnUnload"}, {S::kBeforeCloseDoc, S::kAfterCloseDoc}},
        {"failed saves give nothing", {"OnSaveFailed", "OnSaveAsFailed", "OnCopyToFailed"}, {}},
    };
    // The vectors are compared whole, so a signal given twice fails as surely as one left out.
    for (const auto& c : cases)
        EXPECT_EQ(c.signals, SignalsOf(c.events)) << c.name;
}
