// The PDF parser's scan of a 300-page cairo PDF (made classic by qpdf)
// against pdffonts listing the same file as a child process. Goal: the scan
// within 1.0x of pdffonts. Prints both times and the ratio.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "FontParserPDF.h"

namespace
{
constexpr int kPages = 300;

// The classic 300-page PDF, made once; empty when a tool is missing.
const std::string& ThePdf()
{
    // The static's initialiser runs once per process, and an empty result is kept as well: a
    // failed attempt is not repeated.
    static const std::string path = []
    {
#ifdef FM_CAIRO_PDF_TOOL
        if (!FmBenchHasTool("qpdf") || !FmBenchHasTool("pdffonts"))
            return std::string();
        FmTestSandboxInstall();
        const std::string folder = FmTestMakeTempFolder("bench");
        SFmChildRun run;
        if (!FmBenchRunChild({FM_CAIRO_PDF_TOOL, folder + "/cairo.pdf", std::to_string(kPages)}, run, false) ||
            run.exitCode != 0)
            return std::string();
        // Rewrites the file without object streams, so its objects stand directly in the body. Any
        // exit code but 0 counts as failure, including the one qpdf uses for warnings.
        if (!FmBenchRunChild({"qpdf", "--object-streams=disable", folder + "/cairo.pdf", folder + "/classic.pdf"}, run,
                             false) ||
            run.exitCode != 0)
            return std::string();
        return folder + "/classic.pdf";
#else
        return std::string();
#endif
    }();
    return path;
}

// Times the parser's construction, the parse and the building of the records, so the figure covers
// a full listing and not just the scan.
double ParseSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    FontParserPDF parser(path);
    parser.Parse();
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    parser.GetObsoleteGlyphsealData(false, records);
    benchmark::DoNotOptimize(CFArrayGetCount(records));
    CFRelease(records);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time includes starting the child and waiting for it, which the in-process parse does not
// pay.
double PdffontsSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    SFmChildRun run;
    FmBenchRunChild({"pdffonts", path}, run, false);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScanOfA300PagePdfAgainstPdffonts(benchmark::State& state)
{
    // Fetched ahead of the loop so that making the PDF is not timed.
    const std::string& path = ThePdf();
    if (path.empty())
    {
        state.SkipWithError("cairo, qpdf or pdffonts missing");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state)
    {
        // Both sides run in every iteration, so a change in the machine's load falls on each
        // alike.
        ours += ParseSeconds(path);
        theirs += PdffontsSeconds(path);
    }
    const double n = static_cast<double>(state.iterations());
    // Totals become a mean per run: 0.5 s over 20 iterations gives 25 ms. The ratio needs no
    // division, as both sums cover the same runs.
    state.counters["scan_ms"] = 1000 * ours / n;
    state.counters["pdffonts_ms"] = 1000 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    std::printf("scan %.2f ms, pdffonts %.2f ms, ratio %.2f (goal <= 1.0)\n", 1000 * ours / n, 1000 * theirs / n,
                ours / theirs);
}
BENCHMARK(BM_ScanOfA300PagePdfAgainstPdffonts)->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace
