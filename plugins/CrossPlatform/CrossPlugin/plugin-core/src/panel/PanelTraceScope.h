#pragma once

// "Entering"/"Exiting" trace lines around a font-panel handler, the second
// on every path out of it. Threads: the host's main thread, like the panel.

#include "PluginTraceLog.h"

class PanelTraceScope
{
public:
    explicit PanelTraceScope(const char* name) : mName(name)
    {
        OutputIndentedAndFormattedString(1, "Entering %s()", mName);
    }
    ~PanelTraceScope() { OutputIndentedAndFormattedString(-1, "Exiting %s()", mName); }
    PanelTraceScope(const PanelTraceScope&) = delete;
    PanelTraceScope& operator=(const PanelTraceScope&) = delete;

private:
    const char* mName;
};
