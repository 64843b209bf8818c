// Recursive walk of a tree of 100,000 small files (100 folders of 1,000),
// with a sidecar beside every tenth file, as a font library might hold;
// anchor: `find <root> -type f` as a child process in the same run, its
// output read through a pipe (it lists the sidecars too).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace {

// Counts the files that a recursive GFileSystem walk reports and sets the result beside the lines
// printed by a child find. Both benchmarks use one tree, built on first use and kept for the
// process. The project walk must report exactly the 100,000 font files, while find also lists the
// sidecars, so the two "files" counters differ by design.
const int kFolders = 100;
const int kFilesPerFolder = 1000;

class GCountingCallback : public GEnumFolderContentsCallback
{
public:
    bool OnFileFound(const GFileSystemSpec&) override
    {
        ++mFiles;
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec&, bool& bSkip) override
    {
        ++mFolders;
        // Leaves the folder in the walk; the files all lie one level below the root, so skipping
        // folders would bring the count to zero.
        bSkip = false;
        return true;
    }
    long mFiles = 0;
    long mFolders = 0;
};

// The length is fixed at 16, so text must point to at least 16 readable bytes.
void WriteSmallFile(const std::string& path, const char* text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, text, 16);
        ::close(fd);
    }
}

const std::string& Tree()
{
    static const std::string root = [] {
        FmTestSandboxInstall();
        const std::string r = FmTestMakeTempFolder("walk");
        for (int d = 0; d < kFolders; ++d) {
            const std::string dir = r + "/family" + std::to_string(d);
            ::mkdir(dir.c_str(), 0700);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const std::string file = dir + "/face" + std::to_string(f) + ".otf";
                WriteSmallFile(file, "0123456789abcdef");
                // Faces 0, 10, 20 and so on get a sidecar: 100 per folder, 10,000 in the whole
                // tree.
                if (f % 10 == 0)
                    WriteSmallFile(dir + "/._face" + std::to_string(f) + ".otf", "0123456789abcdef");
            }
        }
        return r;
    }();
    return root;
}

void BM_RecursiveWalk100kFiles(benchmark::State& state)
{
    const GFileSystemSpec root(Tree());
    long files = 0;
    for (auto _ : state) {
        // A fresh callback for each pass, so counts do not add up across iterations.
        GCountingCallback cb;
        if (GFileSystem::OSEnumFolderContents(root, cb, true) != 0)
            state.SkipWithError("walk failed");
        files = cb.mFiles;
        benchmark::DoNotOptimize(files);
    }
    // Also proves that the sidecars are left out: reporting them would give 110,000 instead of 100
    // * 1000.
    if (files != long(kFolders) * kFilesPerFolder)
        state.SkipWithError("wrong number of files reported");
    state.counters["files"] = double(files);
    state.SetItemsProcessed(state.iterations() * files);
}

BENCHMARK(BM_RecursiveWalk100kFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RecursiveWalk100kFiles_AnchorFind(benchmark::State& state)
{
    // Fetched before the loop, so building the tree is not timed.
    const std::string root = Tree();
    if (!FmBenchHasTool("find")) {
        state.SkipWithError("find is not installed");
        return;
    }
    SFmChildRun run;
    for (auto _ : state) {
        if (!FmBenchRunChild({"find", root, "-type", "f"}, run, false) || run.exitCode != 0)
            state.SkipWithError("find failed");
    }
    state.counters["files"] = double(run.outputLines);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(run.outputLines));
}

BENCHMARK(BM_RecursiveWalk100kFiles_AnchorFind)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
