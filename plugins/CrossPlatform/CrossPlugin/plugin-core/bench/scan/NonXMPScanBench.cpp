// The non-XMP scan of a 100 MiB and a 512 MiB file against grep -c -F
// "/FontSet [" over the same file, both as child processes so that each
// peak memory is its own. Goals: within 2x of grep; peak memory under the
// file size + 16 MiB.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "NonXMPFontScan.h"

namespace
{
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

// Text with a Photoshop font set every 4 MiB, the rest prose without any
// pattern's first byte.
const std::string& TheFile(std::size_t fileBytes)
{
    static std::map<std::size_t, std::string> paths;
    std::string& path = paths[fileBytes];
    if (path.empty())
    {
        FmTestSandboxInstall();
        const std::string p = FmTestMakeTempFolder("bench") + "/big.psd";
        FILE* f = std::fopen(p.c_str(), "wb");
        std::string block;
        while (block.size() < kBlockBytes)
            block += "the quick brown fox jumps over the lazy dog while the font manager scans its bytes\n";
        block.resize(kBlockBytes - 64);
        // Sized by hand: the name's UTF-16 holds zero bytes.
        static const char kFontSet[] = "/FontSet [ << /Name (\xFE\xFF\0A\0r\0i\0a\0l) >> ]";
        block.append(kFontSet, sizeof kFontSet - 1);
        block.resize(kBlockBytes, '\n');
        for (std::size_t done = 0; done < fileBytes; done += block.size())
            std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
        path = p;
    }
    return path;
}

struct SRun
{
    double seconds = 0;
    long peakKiB = 0;
};

SRun ScanInChild(const std::string& path, std::size_t expected)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<std::string> names;
        NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(path, names);
        _exit(names.size() == expected ? 0 : 1);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss};
}

void BM_NonXMPScanAgainstGrep(benchmark::State& state)
{
    const std::size_t fileBytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string& path = TheFile(fileBytes);
    if (!FmBenchHasTool("grep"))
    {
        state.SkipWithError("grep missing");
        return;
    }
    double ours = 0, theirs = 0;
    long peak = 0;
    for (auto _ : state)
    {
        const SRun run = ScanInChild(path, fileBytes / kBlockBytes);
        ours += run.seconds;
        peak = std::max(peak, run.peakKiB);
        const auto start = std::chrono::steady_clock::now();
        SFmChildRun grep;
        FmBenchRunChild({"grep", "-c", "-F", "/FontSet [", path}, grep, false);
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    const long limitKiB = static_cast<long>(fileBytes / 1024) + 16 * 1024;
    state.counters["scan_ms"] = 1000 * ours / n;
    state.counters["grep_ms"] = 1000 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["peak_MiB"] = peak / 1024.0;
    std::printf("%zu MiB: scan %.0f ms, grep %.0f ms, ratio %.2f (goal <= 2.0); peak %.0f MiB, limit %.0f MiB\n",
                fileBytes >> 20, 1000 * ours / n, 1000 * theirs / n, ours / theirs, peak / 1024.0, limitKiB / 1024.0);
}
BENCHMARK(BM_NonXMPScanAgainstGrep)->Arg(100)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
