// Intake of the installed Debian font packages (bench/intake/setup-bench-fonts.sh
// installs fonts-noto-core and fonts-urw-base35): every font file analysed
// by Shapeforge processes (one analysis thread per core), checked, copied
// into the vault and written to a fresh database, in faces per second;
// beside it, in the same program, fontconfig's own reader fc-query over the
// same files, one process per core at a time (goal: intake >= 1.0x). A
// third run adds the files in place through enough symbolic links to make
// 10,000 faces and reports the peak memory of this process (the agent's
// side; goal < 150 MB) and of the largest helper.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFontIntakeServices.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GShapeforgeConnector.h"
#include "GShapeforgeKeys.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
const size_t kFacesForMemory = 10000;

class BenchServices : public GFontIntakeServices
{
public:
    std::unique_ptr<GShapeforgeConnector> NewShapeforgeConnector() override
    {
        return std::make_unique<GShapeforgeConnector>(GFileSystemSpec(FM_SHAPEFORGE_FOLDER));
    }
};

std::vector<std::string> FontFiles()
{
    std::vector<GFileSystemSpec> contents;
    (void)GFileSystem::GetFolderContents(GFileSystemSpec("/usr/share/fonts"), true, contents);
    std::vector<std::string> files;
    for (const GFileSystemSpec& spec : contents)
    {
        const std::string ext = spec.GetPathExtension();
        if ((ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "t1" || ext == "pfb") &&
            GFileSystem::OSDoesFileExist(spec))
            files.push_back(spec.GetFullPath());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A desktop session's runtime folder is in memory (tmpfs); the sandbox's
// lies on disk, where the name server's writes would each wait for the disk.
// FM_BENCH_DISK_RUNTIME=1 keeps the sandbox's.
void UseMemoryRuntimeFolder()
{
    static std::string folder;
    if (std::getenv("FM_BENCH_DISK_RUNTIME") != nullptr || !GFileSystem::OSDoesDirectoryExist(GFileSystemSpec("/dev/shm")))
        return;
    char path[] = "/dev/shm/fmbench-run-XXXXXX";
    if (::mkdtemp(path) == nullptr)
        return;
    folder = path;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
}

struct SSetting
{
    std::vector<std::string> files;
    bool ready = false;
    SSetting()
    {
        FmTestSandboxInstall();
        UseMemoryRuntimeFolder();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        (void)GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads",
                                              std::to_string(std::thread::hardware_concurrency()));
        GFontIntakeServices::Install(std::make_shared<BenchServices>());
        GFileSystemSpec vault;
        if (GOrchidraConfig::GetVaultDirectory(vault) == 0 && !GFileSystem::OSDoesDirectoryExist(vault))
            (void)GFileSystem::OSCreateDirectory(vault, true);
        files = FontFiles();
        ready = files.size() >= 100;
    }
};

SSetting& Setting()
{
    static SSetting setting;
    return setting;
}

// False, the run skipped, without the font packages.
bool Ready(benchmark::State& state)
{
    if (Setting().ready)
        return true;
    state.SkipWithError("run bench/intake/setup-bench-fonts.sh first");
    return false;
}

// Faces per run and per second.
void FaceCounters(benchmark::State& state, long long faces)
{
    state.counters["faces"] = static_cast<double>(faces) / static_cast<double>(state.iterations());
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
}

// work(i) for every font file, one thread per core taking the next file.
template <class TWork>
void OnEveryCore(const std::vector<std::string>& files, TWork work)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned int t = 0; t < std::thread::hardware_concurrency(); ++t)
        workers.emplace_back([&] { work(next, files); });
    for (std::thread& worker : workers)
        worker.join();
}

long long Count(GOrchidraSql::TDatabasePtr& db, const std::string& fromWhere)
{
    GSqliteResultset rs;
    if (db->ExecQuery(&rs, "SELECT count(*) FROM " + fromWhere) != 0)
        return -1;
    char* raw = nullptr;
    rs.GetRawValue(0, 0, raw);
    return raw ? std::atoll(raw) : -1;
}

// A fresh database with one library; its id.
unsigned int FreshDatabase(GOrchidraSql::TDatabasePtr& db)
{
    GSqliteDatabaseConnMgr& connections = GSqliteDatabaseConnMgr::GetSharedInstance();
    (void)connections.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                                  boost::make_shared<GOrchidraSchemaDef>());
    // Write-ahead logging, as the SDK's start-up opens the agent's database.
    (void)connections.GetDatabaseConnection(db, true, true);
    unsigned int library = 0;
    (void)GOrchidraSql::InsertWorkgroupRow(db, "Bench", kWorkgroupType_LocalPersonal, "--", GDateTime(), "--",
                                           GDateTime(), GUuid::kEmptyUuid, 0, library);
    return library;
}

// Largest resident size of a Shapeforge child of this process seen so far, KiB.
long HelperRssKiB()
{
    long largest = 0;
    const std::string parent = std::to_string(::getpid());
    if (DIR* proc = ::opendir("/proc"))
    {
        while (dirent* entry = ::readdir(proc))
        {
            std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
            std::string line, name;
            long rss = 0;
            bool child = false;
            while (std::getline(status, line))
            {
                if (line.rfind("Name:", 0) == 0)
                    name = line.substr(line.find_first_not_of(" \t", 5));
                else if (line.rfind("PPid:", 0) == 0)
                    child = std::to_string(std::atol(line.c_str() + 5)) == parent;
                else if (line.rfind("VmRSS:", 0) == 0)
                    rss = std::atol(line.c_str() + 6);
            }
            if (child && name == "Shapeforge")
                largest = std::max(largest, rss);
        }
        ::closedir(proc);
    }
    return largest;
}

void BM_IntakeIntoVault(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SSetting& setting = Setting();
    long long faces = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        GOrchidraSql::TDatabasePtr db;
        const unsigned int library = FreshDatabase(db);
        state.ResumeTiming();
        GKVMessageHandler_FontAdder adder;
        GKVMessageHandler_FontAdder::TAddedFonts added;
        const TUInt32 err = adder.ProcessFonts(setting.files, {}, library, kAddFontLocation_Vault, false,
                                               GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
        if (err != 0)
            state.SkipWithError("the intake failed");
        faces += Count(db, "FontFace");
    }
    state.counters["files"] = static_cast<double>(setting.files.size());
    FaceCounters(state, faces);
}
BENCHMARK(BM_IntakeIntoVault)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The helpers alone: every file analysed (checked) by one Shapeforge per
// core, nothing written; where the intake's time goes.
void BM_AnalysisOnly(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SSetting& setting = Setting();
    std::atomic<long long> faces{0};
    for (auto _ : state)
    {
        OnEveryCore(setting.files, [&](std::atomic<size_t>& next, const std::vector<std::string>& files) {
            GShapeforgeConnector connector{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
            for (size_t i = next++; i < files.size(); i = next++)
            {
                GKVTree request, reply;
                request.SetValueForKey(GValue(files[i]), GShapeforgeKeys::GetFontFileToAdd());
                request.SetValueForKey(GValue(true), GShapeforgeKeys::GetCorruptionCheck());
                if (connector.ProcessFile(request, reply) == 0)
                    faces += 1;
            }
        });
    }
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(faces.load()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalysisOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FcQueryParallel(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SSetting& setting = Setting();
    if (!FmBenchHasTool("fc-query"))
    {
        state.SkipWithError("fc-query is missing");
        return;
    }
    std::atomic<long long> faces{0};
    for (auto _ : state)
    {
        OnEveryCore(setting.files, [&](std::atomic<size_t>& next, const std::vector<std::string>& files) {
            for (size_t i = next++; i < files.size(); i = next++)
            {
                SFmChildRun run;
                if (FmBenchRunChild({"fc-query", "-f", "%{postscriptname}\n", files[i]}, run, false))
                    faces += static_cast<long long>(run.outputLines);
            }
        });
    }
    FaceCounters(state, faces.load());
}
BENCHMARK(BM_FcQueryParallel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_IntakeInPlaceTenThousandFacesMemory(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SSetting& setting = Setting();
    // Links in folders of their own: each copy is a new face in place.
    const size_t copies = (kFacesForMemory + setting.files.size() - 1) / setting.files.size();
    const std::string farm = FmTestMakeTempFolder("farm");
    std::vector<std::string> links;
    for (size_t c = 0; c < copies; ++c)
    {
        const std::string folder = farm + "/" + std::to_string(c);
        (void)GFileSystem::OSCreateDirectory(GFileSystemSpec(folder), true);
        for (size_t i = 0; i < setting.files.size(); ++i)
        {
            const std::string link = folder + "/" + std::to_string(i) + "-" +
                                     GFileSystemSpec::GetLastPathComponent(setting.files[i]);
            if (::symlink(setting.files[i].c_str(), link.c_str()) == 0)
                links.push_back(link);
        }
    }
    long long faces = 0;
    long agentPeak = 0, helperPeak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        GOrchidraSql::TDatabasePtr db;
        const unsigned int library = FreshDatabase(db);
        FmBenchResetPeakRss();
        std::atomic<bool> sampling{true};
        std::thread sampler([&] {
            while (sampling)
            {
                helperPeak = std::max(helperPeak, HelperRssKiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        state.ResumeTiming();
        {
            GKVMessageHandler_FontAdder adder;
            GKVMessageHandler_FontAdder::TAddedFonts added;
            if (adder.ProcessFonts(links, {}, library, kAddFontLocation_InPlace, false,
                                   GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added) != 0)
                state.SkipWithError("the intake failed");
        }
        state.PauseTiming();
        sampling = false;
        sampler.join();
        agentPeak = FmBenchStatusKiB("VmHWM:");
        faces += Count(db, "FontFace");
        state.ResumeTiming();
    }
    FaceCounters(state, faces);
    state.counters["agent_peak_MB"] = static_cast<double>(agentPeak) / 1024.0;
    state.counters["helper_peak_MB"] = static_cast<double>(helperPeak) / 1024.0;
}
BENCHMARK(BM_IntakeInPlaceTenThousandFacesMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}  // namespace
