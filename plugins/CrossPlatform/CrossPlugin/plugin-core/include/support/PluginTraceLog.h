#pragma once

// The trace log of the plug-in core: every operation writes an "Entering"
// line one level deeper and an "Exiting" line one level shallower, and its
// decisions at the current level. The quoted texts of the core are the
// format strings passed here.
//
// Nothing is written until InitLogging has named the file and StartLogging
// has been called (start-up does so when the "EnableLogging" preference is
// on): the lines then go to $XDG_STATE_HOME/corvanta/logs/<name>, each
// after its UTC time ("2026-12-30T18:56:02.123Z ") and indented by two
// blanks per level, each line whole (one write under a lock). Lines traced
// before the first StartLogging or StopLogging (the launch of the agent
// comes before the preference can be read) are kept, 256 KiB at most, and
// written first when the log opens; StopLogging forgets them and closes
// the file. A message is cut to 8191 bytes.
//
// Any thread may call every function, the notification thread included.
// The level is process-wide: lines of two threads interleave their levels.

#include <stdarg.h>

#if defined(__GNUC__)
#define PLUGIN_KERNEL_EXPORT __attribute__((visibility("default")))
#define PLUGIN_KERNEL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define PLUGIN_KERNEL_EXPORT
#define PLUGIN_KERNEL_PRINTF(f, a)
#endif

#ifdef __cplusplus
extern "C"
{
#endif

    // levelChange: +1 entering, -1 leaving, 0 otherwise. Returns the number of
    // characters the whole message formats to (as vsnprintf).
    PLUGIN_KERNEL_EXPORT int OutputIndentedAndFormattedString(int levelChange, const char* format, ...)
        PLUGIN_KERNEL_PRINTF(2, 3);
    // Formats (8192 bytes), adds a line feed unless the text already ends in one
    // or is 8190 characters or more, and writes it to standard output.
    PLUGIN_KERNEL_EXPORT int OutputFormattedDebugString(const char* format, ...) PLUGIN_KERNEL_PRINTF(1, 2);
    // Writes text unchanged to standard output; the result of fputs.
    PLUGIN_KERNEL_EXPORT int OutputSimpleDebugString(const char* text);
    PLUGIN_KERNEL_EXPORT void InitLogging(const char* logFileName);
    PLUGIN_KERNEL_EXPORT void StartLogging(void);
    PLUGIN_KERNEL_EXPORT void StopLogging(void);
    // Allocates and frees 256 bytes, then traces "Heap is okay in %s, line %d".
    PLUGIN_KERNEL_EXPORT void ReleaseModeHeapCheck(const char* sourceName, int line);
    // Whether lines are written now (between StartLogging and StopLogging):
    // a caller on a hot path formats a line of level change 0 only then.
    int PluginTraceLogIsOn(void);
    // Moves the level as a line of levelChange would, and writes nothing.
    void PluginTraceLogMoveLevel(int levelChange);
    // Ends the launch phase without a log to write its lines to: they are
    // forgotten; a log already open stays open.
    void PluginTraceLogForgetEarlyLines(void);

#ifdef __cplusplus
}
#endif

// A trace line on a hot path (a name look-up runs a dozen per name, hundreds
// per document): formatted only while lines are written, the level moved
// either way, the length not returned.
#define PLUGIN_TRACE(levelChange, ...)                                                       \
    (PluginTraceLogIsOn() ? (void)OutputIndentedAndFormattedString(levelChange, __VA_ARGS__) \
                          : PluginTraceLogMoveLevel(levelChange))
