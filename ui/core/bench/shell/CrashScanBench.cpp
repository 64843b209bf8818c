// The start-up's crash-report scan over 500 reports of 200 KB (5 of them
// crashed in our code) against plain read() of the same files (the anchor);
// the scan carries its ratio to the anchor ("ratio"; goal within 2x). No
// upload is made: the sender only counts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CrashReportProcessor.h"
#include "FmBenchTimed.h"
#include "FmTestSandbox.h"
#include "GUserDefaults.h"

namespace
{
namespace fs = std::filesystem;
const int kReports = 500;
// This must divide kReports evenly, because the reports that crashed in our code are picked by the
// step kReports / kMatching: 500 / 5 gives indexes 0, 100, 200, 300 and 400. With 7 the step would
// be 71 and 8 reports would match, so the count check in BM_ScanReports would fail.
const int kMatching = 5;
const size_t kReportBytes = 200 * 1024;
double sAnchorSeconds = 0;

// A report of about 200 KB: deep frames in the crashed thread, other
// threads, and a long image list with our image among system libraries.
std::string Report(bool ours)
{
    std::string text =
        "Process:         Typewarden [1]\nIdentifier:      com.corvanta.Typewarden\nVersion:         1.0 (1)\n"
        "OS Version:      Linux 6.1\nDate/Time:       2026-12-20 10:00:00 +0000\n\nThread 0 Crashed:\n";
    // Frames 0 to 59 are library frames, so our frame sits at the very end of the crashed thread.
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i) + " libc.so.6 0x7f00" + std::to_string(100000 + i) + "\n";
    // This frame is the only difference between the two kinds of report. Its address,
    // 0x5500001234, falls inside the range given for our image further down.
    if (ours)
        text += "60 Typewarden 0x5500001234\n";
    text += "\n";
    int thread = 1;
    // Stopping 20,000 bytes short leaves room for the image list: the threads end at 184,800 bytes
    // or at most one thread block (about 1.2 KB) later, and image lines fill the rest up to
    // 204,800.
    while (text.size() < kReportBytes - 20000)
    {
        text += "Thread " + std::to_string(thread++) + ":\n";
        for (int i = 0; i < 40; ++i)
            text += std::to_string(i) + " libstdc++.so.6 0x7f10" + std::to_string(200000 + i) + "\n";
        text += "\n";
    }
    // Both kinds of report list our image, so a scan judging by this list alone would match all
    // 500.
    text += "Binary Images:\n0x5500000000 - 0x5500ffffff /opt/corvanta/bin/Typewarden\n";
    while (text.size() < kReportBytes)
        text += "0x7f0000000000 - 0x7f00000fffff /usr/lib/x86_64-linux-gnu/libsomething.so.1\n";
    return text + "\n";
}

struct SBench
{
    std::string folder;
    std::vector<std::string> paths;
};

SBench& Bench()
{
    // Built once, on the first call and before either benchmark enters its timing helper, so both
    // sides read the same files and writing them is not measured.
    static SBench bench = []
    {
        SBench b;
        FmTestSandboxInstall();
        b.folder = FmTestMakeTempFolder("crash-scan");
        const std::string ours = Report(true), theirs = Report(false);
        for (int i = 0; i < kReports; ++i)
        {
            const std::string path = b.folder + "/Typewarden_" + std::to_string(1000 + i) + "_1.crash";
            std::ofstream(path, std::ios::binary) << (i % (kReports / kMatching) == 0 ? ours : theirs);
            b.paths.push_back(path);
        }
        return b;
    }();
    return bench;
}

void BM_ReadReports_Anchor(benchmark::State& state)
{
    SBench& b = Bench();
    // Reports pass kReportBytes by less than 100 bytes, so one read can take a whole file and the
    // next returns 0 at its end.
    std::vector<char> buffer(kReportBytes + 4096);
    FmBenchTimedAgainstAnchor(state, true, sAnchorSeconds,
                              [&]
                              {
                                  size_t bytes = 0;
                                  for (const std::string& path : b.paths)
                                  {
                                      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                                      ssize_t n = 0;
                                      while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
                                          bytes += size_t(n);
                                      ::close(fd);
                                  }
                                  benchmark::DoNotOptimize(bytes);
                                  return b.paths.size();
                              });
}

void BM_ScanReports(benchmark::State& state)
{
    SBench& b = Bench();
    FmBenchTimedAgainstAnchor(state, false, sAnchorSeconds,
                              [&]
                              {
                                  // Every run is a first scan: all 500 are judged.
                                  (void)GUserDefaults::Standard().Remove(CrashReportProcessor::kLastScanDateKey);
                                  // Starts from 0 in each run, so the check below sees one scan's
                                  // matches and not a running total.
                                  size_t sent = 0;
                                  (void)CrashReportProcessor::scanFolder(
                                      b.folder,
                                      [&](const std::string&, const std::string&, const std::string&)
                                      {
                                          ++sent;
                                          return false;
                                      });
                                  // A scan that skipped reports or matched too many would give a
                                  // meaningless ratio, so it ends in an error.
                                  if (sent != size_t(kMatching))
                                      state.SkipWithError("the scan matched another number of reports");
                                  return sent;
                              });
}
}  // namespace

// The anchor is registered first so that its time exists when the scan is compared with it. Real
// time is used because waiting on files does not show up as CPU time.
BENCHMARK(BM_ReadReports_Anchor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_ScanReports)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
