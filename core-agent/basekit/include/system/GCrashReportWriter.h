#pragma once

// GCrashReportWriter: our programs' own crash reports. Installed first in
// main, it catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT and, with
// async-signal-safe calls only, writes one report
//   <folder>/<program>_<seconds since 1970>_<pid>.crash
// into $XDG_STATE_HOME/corvanta/crash-reports/ (made 0700 at install), then
// re-raises the signal with its default action, so the process still ends
// as the signal says (exit status, core dump).
//
// A report holds the header lines the crash uploader reads ("Process:",
// "Identifier:", "Version:", "OS Version:", "Date/Time:"), the line
// "Thread 0 Crashed:" with one line "N <image> 0x<address>" per frame of the
// crashing thread, an empty line, and "Binary Images:" with one line
// "0x<start> - 0x<end> <path>" per executable mapping of /proc/self/maps.
// The crash-report scan reads exactly this shape.
//
// Everything that allocates (the folder, the header text, the first call
// of backtrace, which loads its unwinder) is done by Install; the handler
// writes from fixed buffers. A second Install changes nothing.

#include <string>

#include "GTypes.h"

class GCrashReportWriter
{
public:
    struct SSettings
    {
        // The report's name and "Process:"; the executable's name when empty.
        std::string program;
        // "Identifier:"; "com.corvanta.<program>" when empty.
        std::string identifier;
        // "Version:" as "<version> (<build>)".
        std::string version = "1.0";
        std::string build = "1";
        // The folder; the default above when empty (tests).
        std::string folder;
    };

    // 0, or the code of the folder that could not be made (the handlers are
    // installed anyway and then write nothing).
    static TUInt32 Install(const SSettings& settings);
    static TUInt32 Install();
    // $XDG_STATE_HOME/corvanta/crash-reports (~/.local/state/...).
    static std::string DefaultFolder();
    // The folder the handler writes into; "" before Install.
    static std::string GetFolder();
};
