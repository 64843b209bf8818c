#pragma once

// Limits shared by the readers of drag data between the panes
// ("fontsDragType", "setDragType"): any application may put text under
// those types, so a reader refuses what no pane of ours writes before it
// parses. Any thread; no state.

#include <cstddef>
#include <string>

namespace DragDataLimits
{
// Ten thousand font ids or a few thousand sets take far less.
constexpr size_t kMaxDataBytes = 1024 * 1024;

// Whether the JSON text nests objects and arrays no deeper than the limit
// (brackets inside strings do not count). Linear, no allocation, so a
// hostile text never reaches the recursive tree builder.
inline bool NestingAtMost(const std::string& text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
}  // namespace DragDataLimits
