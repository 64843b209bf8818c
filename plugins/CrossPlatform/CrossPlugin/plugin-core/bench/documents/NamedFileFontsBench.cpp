// The files one document names, read through NamedFileFonts, against an
// anchor in the same run:
// - a 2 GiB file that is no font-bearing format, named 20 times, against
//   one open and read of the file's first KiB: goal within 3x of it;
// - an EPS with a 200 MiB body named 20 times, against one plain read of
//   the whole file (each mention cost a parse of it before): goal under a
//   quarter of it; the parser's byte-wise reading of the capped head is
//   printed beside a plain read of that head for comparison;
// - as many small EPS files as the cap takes, each a face, against one open
//   and read of each: goal within 8x of it (each file is opened for its
//   first bytes, its packet and its parse, and its record made).
// Prints each time, the anchor's and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FmTestSandbox.h"
#include "GlyphsealXMP.h"
#include "HostAppInterface.h"
#include "NamedFileFonts.h"

namespace
{
class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

constexpr int kMentions = 20;

std::string Eps(const std::string& font)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%DocumentFonts: " + font + "\n%%EndComments\n";
}

const std::string& Folder()
{
    static const std::string folder = []
    {
        FmTestSandboxInstall();
        (void)InitializeGlyphsealXMP();
        return FmTestMakeTempFolder("bench");
    }();
    return folder;
}

std::string Sparse(const std::string& name, const std::string& head, std::int64_t size)
{
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << head;
    if (::truncate(path.c_str(), size) != 0)
        return std::string();
    return path;
}

// Reads want bytes of the file from its start with plain reads; the count.
std::int64_t ReadHead(const std::string& path, std::int64_t want)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<char> buffer(1 << 16);
    std::int64_t done = 0;
    while (done < want)
    {
        const ssize_t n = ::read(fd, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(
                                                        static_cast<std::int64_t>(buffer.size()), want - done)));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done;
}

// Seconds that work takes.
template <typename FWork>
double Timed(FWork&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One document's reading of paths; the fonts found.
CFIndex ReadDocument(const std::vector<std::string>& paths)
{
    NamedFileFonts::SOptions options;
    options.xmp = NamedFileFonts::EXmp::kPagedFonts;
    NamedFileFonts named(options);
    CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& path : paths)
        (void)named.Read(path, found);
    const CFIndex n = CFArrayGetCount(found);
    CFRelease(found);
    return n;
}

void Report(benchmark::State& state, const char* what, double ours, double anchor, double goal)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["anchor_ms"] = 1000 * anchor / n;
    state.counters["ratio"] = ours / anchor;
    std::printf("%s: %.3f ms, anchor %.3f ms, ratio %.2f (goal <= %.2f)\n", what, 1000 * ours / n, 1000 * anchor / n,
                ours / anchor, goal);
}

void BM_NonFontFileNamed20Times(benchmark::State& state)
{
    const std::string path = Sparse("large.img", std::string("\x89PNG\r\n\x1a\n", 8), std::int64_t{2} << 30);
    const std::vector<std::string> paths(kMentions, path);
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        ours += Timed([&] { benchmark::DoNotOptimize(ReadDocument(paths)); });
        anchor += Timed([&] { benchmark::DoNotOptimize(ReadHead(path, NamedFileFonts::kProbeBytes)); });
    }
    Report(state, "2 GiB non-font file named 20 times, against reading its first KiB", ours, anchor, 3.0);
}
BENCHMARK(BM_NonFontFileNamed20Times)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LargeEpsNamed20Times(benchmark::State& state)
{
    const std::int64_t size = std::int64_t{200} << 20;
    const std::string path = Sparse("large.eps", Eps("Large-Regular"), size);
    const std::vector<std::string> paths(kMentions, path);
    double ours = 0, anchor = 0, heads = 0;
    for (auto _ : state)
    {
        ours += Timed([&] { benchmark::DoNotOptimize(ReadDocument(paths)); });
        anchor += Timed([&] { benchmark::DoNotOptimize(ReadHead(path, size)); });
        heads += Timed(
            [&]
            {
                for (int i = 0; i < 2; ++i)
                    benchmark::DoNotOptimize(ReadHead(path, NamedFileFonts::kMaxBytesPerFile));
            });
    }
    Report(state, "EPS with a 200 MiB body named 20 times, against one plain read of it", ours, anchor, 0.25);
    std::printf("  (a plain read of the capped head twice: %.3f ms)\n",
                1000 * heads / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LargeEpsNamed20Times)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ManySmallEps(benchmark::State& state)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < NamedFileFonts::kMaxFiles; ++i)
    {
        paths.push_back(Folder() + "/small" + std::to_string(i) + ".eps");
        std::ofstream(paths.back(), std::ios::binary | std::ios::trunc)
            << Eps("Small" + std::to_string(i)) << "%%EOF\n";
    }
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        ours += Timed([&] { benchmark::DoNotOptimize(ReadDocument(paths)); });
        anchor += Timed(
            [&]
            {
                for (const std::string& path : paths)
                    benchmark::DoNotOptimize(ReadHead(path, std::int64_t{1} << 20));
            });
    }
    Report(state, "256 small EPS files, against one open and read of each", ours, anchor, 8.0);
}
BENCHMARK(BM_ManySmallEps)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static QuietHost* const sHost = new QuietHost();
    return sHost;
}
