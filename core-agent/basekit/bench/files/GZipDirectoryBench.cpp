// A folder of 10,000 files of 4 KiB (100 folders of 100) packed into a new
// archive through GZipDirectory, and as the anchor `zip -r -q` as a child
// process on the same folder in the same run (skipped when zip is missing).
// Both deflate at the default level.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GZipDirectory.h"

namespace {

const int kFolders = 100;
const int kFilesPerFolder = 100;
const size_t kFileBytes = 4096;

struct STree
{
    std::string root;   // holds "fonts" and the archives
    std::string source; // root + "/fonts"
};

const STree& Tree()
{
    static const STree tree = [] {
        FmTestSandboxInstall();
        STree t;
        t.root = FmTestMakeTempFolder("zip");
        t.source = t.root + "/fonts";
        ::mkdir(t.source.c_str(), 0700);
        // Text-like bytes: deflate has work to do, as with real font tables.
        unsigned int x = 7;
        std::vector<char> bytes(kFileBytes);
        for (int d = 0; d < kFolders; ++d) {
            const std::string dir = t.source + "/family" + std::to_string(d);
            ::mkdir(dir.c_str(), 0700);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                for (char& c : bytes)
                    c = "abcdefghijklmnop  \n"[(x = x * 1103515245u + 12345u) >> 27 & 15];
                const std::string file = dir + "/face" + std::to_string(f) + ".otf";
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) {
                    (void)!::write(fd, bytes.data(), bytes.size());
                    ::close(fd);
                }
            }
        }
        return t;
    }();
    return tree;
}

long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

void BM_Zip10kFiles(benchmark::State& state)
{
    const STree& tree = Tree();
    const std::string archive = tree.root + "/project.zip";
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(archive.c_str());
        state.ResumeTiming();
        GZipDirectory zip;
        if (zip.Compress(GFileSystemSpec(tree.source), GFileSystemSpec(archive)) != 0) {
            state.SkipWithError("compress failed");
            break;
        }
    }
    state.counters["archive_MiB"] = double(FileSize(archive)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Zip10kFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Zip10kFiles_AnchorZip(benchmark::State& state)
{
    const STree& tree = Tree();
    if (!FmBenchHasTool("zip")) {
        state.SkipWithError("zip is not installed (benchmark anchor only)");
        return;
    }
    const std::string archive = tree.root + "/tool.zip";
    SFmChildRun run;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(archive.c_str());
        state.ResumeTiming();
        if (!FmBenchRunChild({"zip", "-r", "-q", archive, "fonts"}, run, false, tree.root) || run.exitCode != 0) {
            state.SkipWithError("zip failed");
            break;
        }
    }
    state.counters["archive_MiB"] = double(FileSize(archive)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Zip10kFiles_AnchorZip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
