#pragma once

// CrashReportProcessor: at every start the crash reports of our programs in
// the one crash-report folder ($XDG_STATE_HOME/corvanta/crash-reports, where
// GCrashReportWriter puts them) are looked through and each new one is
// handed to the agent bridge's upload under its program's service
// identifier. A report is taken when its name (relative to the folder, so a
// report in a subfolder never matches) begins with a source's name and ends
// in ".crash", its crashed thread ran code of this system (the GUI's own
// reports skip that test: its executable carries no marking word), and,
// after a first complete scan, it was modified since the last one and
// before now. The date of the last complete scan is kept only when every
// upload of the scan succeeded, so a failed upload is tried again at the
// next start (with the others of that scan).
//
// The crashed-thread test: only the first "Thread ... Crashed" section and
// the first "Binary Images:" section count; a frame's address is the first
// hexadecimal number after its line's first "0x"; an image line counts when
// it names one of the marking words in any case. Reports are read whole
// with one read and parsed without copying lines.
//
// processCrashReportsWithCoreAgentController returns at once; the scan runs
// on a thread of its own at the program's priority, which the caller joins
// before the bridge and the user defaults it uses go away.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CoreAgentController;

class CrashReportProcessor
{
public:
    typedef std::chrono::system_clock::time_point TDate;

    struct SSource
    {
        const char* name;
        const char* identifier;
        bool checkCrashedThread;
    };
    static const std::vector<SSource>& sources();
    static const std::vector<std::string>& markingWords();
    static const char* const kLastScanDateKey;  // "CrashReportsLastScanDate"

    // (path, application name, service identifier) → sent.
    typedef std::function<bool(const std::string&, const std::string&, const std::string&)> FSend;

    static std::thread processCrashReportsWithCoreAgentController(const std::shared_ptr<CoreAgentController>& bridge);
    // The scan itself on the calling thread: the folder, the uploads, and
    // the last-scan date read and written in the user defaults. YES when
    // every upload succeeded.
    static bool scanFolder(const std::string& folder, const FSend& send);
    static std::string reportsFolder();

    // A report holds 128 frames and the loaded images' list: some hundred
    // KB. A larger file, a FIFO or a device under a report's name reads as
    // a missing report: no crashed thread of ours.
    static constexpr size_t kMaxReportBytes = 16 << 20;
    static bool corvantaIsInCrashedThreadOfFile(const std::string& path);
    static bool corvantaIsInCrashedThreadOfText(std::string_view text);
    // YES when the file's modification date is later than date and earlier
    // than now; NO without a date.
    static bool isCreationTimeOfFileBeforeNowAndLaterThanDate(const std::string& path,
                                                              const std::optional<TDate>& date);
};
