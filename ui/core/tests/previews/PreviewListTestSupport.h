/*
 * Surrounds a list view with fakes, so a test can drive it without a window. Answers come from
 * public fields that the test sets beforehand, and calls are counted or stored in others that it
 * checks afterwards. The host also owns the pasteboard it lends out for drags, and MouseAt builds
 * the events to feed the view. The counters are not reset here, so they add up over the whole
 * test.
 */
#pragma once

// Shared by the preview list's tests: a data source of plain rows, a
// delegate of row heights that records what it is told, and a host that
// records redisplays, beeps, timers and drags.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "NListView.h"

class RowsDataSource : public INListViewDataSource
{
public:
    std::vector<std::shared_ptr<GItem>> rows;
    bool writes = true;
    int writeCalls = 0;

    // Replaces the rows with new font objects whose ids run up from 1000, so SetCount(3) gives
    // 1000, 1001 and 1002. A second call makes new objects under the same ids.
    void SetCount(size_t count)
    {
        rows.clear();
        for (size_t i = 0; i < count; ++i)
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(static_cast<TUInt32>(1000 + i));
            rows.push_back(font);
        }
    }
    TSInt64 numberOfRowsInListView(NListView&) override { return static_cast<TSInt64>(rows.size()); }
    std::shared_ptr<GItem> listViewObjectValueForRow(NListView&, TSInt64 row) override
    {
        // The range is checked while row is still signed, so -1 or a row past the end gives null
        // instead of a huge index.
        return row >= 0 && row < static_cast<TSInt64>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
    }
    bool answersWriteRows() const override { return true; }
    bool listViewWriteRowsWithIndexes(NListView&, const TListIndexSet&, IListPasteboard&) override
    {
        ++writeCalls;
        return writes;
    }
    SListDragImage listViewDragImageForRowsWithIndexes(NListView&, const TListIndexSet& dragged, const SListMouseEvent&,
                                                       SListPoint& offset) override
    {
        // The image carries the number of dragged rows next to its name, and the offset goes back
        // through the reference.
        offset = {-16, 16};
        return {"DragFonts", static_cast<TSInt64>(dragged.size()), 32, 32};
    }
};

class HeightsDelegate : public INListViewDelegate
{
public:
    std::vector<float> heights;  // by row; the last one repeats
    // The mask that answeredCalls hands out. Clearing a bit makes the delegate claim not to answer
    // that call, although the method still exists.
    TUInt32 calls =
        kCall_HeightOfRow | kCall_RangeChange | kCall_RowDoubleClicked | kCall_ValidateDrop | kCall_AcceptDrop;
    std::vector<SListRange> rangeChanges;
    std::vector<TSInt64> doubleClicked;
    int heightQuestions = 0;
    TUInt64 dropAnswer = 1;

    TUInt32 answeredCalls() const override { return calls; }
    float listViewHeightOfRow(NListView&, TSInt64 row) override
    {
        ++heightQuestions;
        if (heights.empty())
            return 0;
        // With heights {20, 30}, row 0 is 20, row 1 is 30 and row 5 is 30 again. Empty heights
        // were answered with 0 above, since back() needs an element.
        return row < static_cast<TSInt64>(heights.size()) ? heights[static_cast<size_t>(row)] : heights.back();
    }
    void rangeChangeForListView(NListView&, SListRange oldRange) override { rangeChanges.push_back(oldRange); }
    void listViewRowDoubleClicked(NListView&, TSInt64 row) override { doubleClicked.push_back(row); }
    TUInt64 validateDrop(const SListDropInfo&) override { return dropAnswer; }
    bool acceptDrop(const SListDropInfo&) override { return true; }
};

class RecordingPasteboard : public IListPasteboard
{
public:
    std::vector<std::string> declared;
    // Borrowed from whoever declared the types; the pasteboard never deletes it.
    IListPasteboardOwner* owner = nullptr;
    std::map<std::string, std::string> data;
    void declareTypes(const std::vector<std::string>& types, IListPasteboardOwner* newOwner) override
    {
        declared = types;
        owner = newOwner;
    }
    // A second write for the same type replaces the first, and types are not checked against the
    // declared ones.
    void setData(const std::string& bytes, const std::string& type) override { data[type] = bytes; }
};

class RecordingHost : public INListViewHost
{
public:
    int displays = 0;
    std::vector<SPreviewRect> dirtyRects;
    int immediateDisplays = 0;
    int beeps = 0;
    int timerStarts = 0;
    int timerStops = 0;
    int drags = 0;
    bool shift = false;
    SListPoint mouse;
    std::optional<SListMouseEvent> current;
    RecordingPasteboard pasteboard;

    void setNeedsDisplay() override { ++displays; }
    void setNeedsDisplayInRect(const SPreviewRect& rect) override { dirtyRects.push_back(rect); }
    void displayIfNeeded() override { ++immediateDisplays; }
    void makeFirstResponder() override {}
    void beep() override { ++beeps; }
    void startAutoScrollTimer() override { ++timerStarts; }
    void stopAutoScrollTimer() override { ++timerStops; }
    std::optional<SListMouseEvent> currentEvent() const override { return current; }
    bool isShiftKeyDown() const override { return shift; }
    SListPoint mouseLocation() const override { return mouse; }
    void dragImage(const SListDragImage&, SListPoint, const SListMouseEvent&, IListPasteboard&) override { ++drags; }
    IListPasteboard& dragPasteboard() override { return pasteboard; }
};

// With the defaults this is a single left press without modifiers; a double click is MouseAt(x, y,
// 0, 2).
inline SListMouseEvent MouseAt(double x, double y, TUInt64 flags = 0, TSInt32 clicks = 1,
                               SListMouseEvent::EType type = SListMouseEvent::kType_LeftMouseDown)
{
    SListMouseEvent event;
    event.location = {x, y};
    event.modifierFlags = flags;
    event.clickCount = clicks;
    event.type = type;
    return event;
}
