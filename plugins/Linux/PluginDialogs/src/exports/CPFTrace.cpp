// The plug-in core's trace functions, which the library carries for its own
// trace lines: they are discarded here.

#include "CorvantaPlugins.h"

extern "C"
{
    int gIndentationLevel = 0;

    void OutputSimpleDebugString(const char*) {}

    void OutputFormattedDebugString(const char*, ...) {}

    void OutputIndentedAndFormattedString(const char*, ...) {}

    void InitLogging(const char*) {}

    void StartLogging(void) {}

    void StopLogging(void) {}

    void ReleaseModeHeapCheck(void) {}
}
