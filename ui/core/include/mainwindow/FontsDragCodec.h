#pragma once

// FontsDragCodec: the data of "fontsDragType", the fonts dragged between the
// panes of the main window: the JSON object {"draggedFontIdsKey": [ids]}.
// The font list writes it when a drop target asks; the library pane and the
// find editor read it. Any thread; no state.

#include <string>
#include <vector>

#include "GTypes.h"

class FontsDragCodec
{
public:
    static const char* const kFontsDragType;      // "fontsDragType"
    static const char* const kDraggedFontIdsKey;  // "draggedFontIdsKey"

    // 0 and the text, or the JSON writer's code.
    static TUInt32 encode(const std::vector<TUInt32>& fontIDs, std::string& data);
    // 0 and the ids in their order; a text that is not such an object, is
    // longer than DragDataLimits::kMaxDataBytes, or holds an id that is no
    // 32-bit unsigned integer, gives a non-zero code and leaves the ids
    // untouched.
    static TUInt32 decode(const std::string& data, std::vector<TUInt32>& fontIDs);
};
