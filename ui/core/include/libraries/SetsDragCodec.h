#pragma once

// SetsDragCodec: the data of "setDragType", the set items dragged out of the
// library pane: a JSON object {"setDragItems": [item, ...]}, each item an
// object of the set item's archive keys ("name", "fontCount",
// "activationState", "childrenSets", "coreAgentID", "parentWorkgroupID",
// "loadedFromDatabase", "sharedSet", "serverPermActiveFlag", "createdBy",
// "createdDate", "modifiedBy", "modifiedDate", "appIdentifier") plus
// "parentSetID" (the drop prunes sets dragged with an ancestor by it) and
// "class" ("SetProxy" or "SmartSetProxy"). Smart sets carry no conditions.
//
// The pasteboard may hold what any application put there, so decoding is
// bounded: at most DragDataLimits::kMaxDataBytes of text, kMaxSetDepth levels of child sets
// (and a bracket nesting checked before parsing), ids that are unsigned
// 32-bit numbers and every key of its kind; anything else gives a non-zero
// code, logged, and leaves the output untouched. Any thread; no state.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GTypes.h"
#include "LibraryProxies.h"

class SetsDragCodec
{
public:
    static const char* const kSetDragType;      // "setDragType"
    static const char* const kSetDragItemsKey;  // "setDragItems"
    // Deeper than any tree the agent stores, shallow enough for recursion.
    static constexpr size_t kMaxSetDepth = 64;

    typedef std::vector<std::shared_ptr<SetProxy>> TSets;

    // 0 and the text, or the JSON writer's code (a tree deeper than
    // kMaxSetDepth is refused too).
    static TUInt32 encode(const TSets& sets, std::string& data);
    static TUInt32 decode(const std::string& data, TSets& sets);
};
