// Intake of the installed Debian font packages (bench/intake/setup-bench-fonts.sh
// installs them): every font file analysed by Shapeforge processes, checked,
// written to a fresh database and, into the vault, copied there, each face
// of a collection a file in a folder of its own, synced before the commit.
// Two corpora: the large one is every font file of the folder, the small one
// the same without the collections (the CJK ones bound the large one's
// time). Each run is paired, in the same program and in alternating order,
// with its anchor at the same parallelism, and the median of the pairs'
// ratios (intake time / anchor time, goal <= 1.0) is its figure:
// - into the vault (vault_ratio): fontconfig's own reader fc-query over the
//   same files, plus a plain batched durable write of the bytes and file
//   count the vault received;
// - in place (in_place_ratio), where nothing is copied: fc-query alone.
// Run at the agent's default of 2 analysis threads against 2 fc-query at a
// time, and at one thread per core against one fc-query per core. The
// writer's statement parses per face show whether its statement cache holds
// its working set. A last run adds the files in place through enough
// symbolic links to make 10,000 faces and reports the peak memory of this
// process (the agent's side; goal < 150 MB) and of the largest helper.
// FM_BENCH_FONT_FOLDER names another folder than /usr/share/fonts (the
// fontctl script's FONT_FOLDER).

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
#include "GShapeforgeResults.h"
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
    const char* folder = std::getenv("FM_BENCH_FONT_FOLDER");
    (void)GFileSystem::GetFolderContents(GFileSystemSpec(folder != nullptr ? folder : "/usr/share/fonts"), true,
                                         contents);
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

void SetAnalysisThreads(unsigned int threads)
{
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", std::to_string(threads));
}

struct SSetting
{
    std::vector<std::string> files;
    std::vector<std::string> smallFiles;
    bool ready = false;
    SSetting()
    {
        FmTestSandboxInstall();
        UseMemoryRuntimeFolder();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        (void)GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        SetAnalysisThreads(std::thread::hardware_concurrency());
        GFontIntakeServices::Install(std::make_shared<BenchServices>());
        GFileSystemSpec vault;
        if (GOrchidraConfig::GetVaultDirectory(vault) == 0 && !GFileSystem::OSDoesDirectoryExist(vault))
            (void)GFileSystem::OSCreateDirectory(vault, true);
        files = FontFiles();
        for (const std::string& file : files)
            if (GFileSystemSpec(file).GetPathExtension() != "ttc")
                smallFiles.push_back(file);
        ready = smallFiles.size() >= 100;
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

// work(next, files) on `threads` threads, each taking the next file.
template <class TWork>
void OnThreads(unsigned int threads, const std::vector<std::string>& files, TWork work)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned int t = 0; t < threads; ++t)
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

// Sizes of the files in the vault: what the intake's sync before its last
// commit had to bring to the disk (the split CJK faces are most of it).
std::vector<std::uintmax_t> VaultFileSizes()
{
    std::vector<std::uintmax_t> sizes;
    GFileSystemSpec vault;
    if (GOrchidraConfig::GetVaultDirectory(vault) != 0)
        return sizes;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(vault.GetFullPath(), error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error))
            sizes.push_back(it->file_size(error));
    return sizes;
}

// Seconds of a plain batched durable write of files of these sizes, each in
// a folder of its own on the vault's file system: every file written, then
// the files and folders synced, a few syncs waited for at once so that the
// journal gathers them.
double TimeDurableWrite(const std::vector<std::uintmax_t>& sizes)
{
    const unsigned int kSyncThreads = 8;
    const std::string folder = FmTestMakeTempFolder("durablewrite");
    const std::vector<char> block(1 << 20, 'x');
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> fds;
    for (size_t n = 0; ok && n < sizes.size(); ++n)
    {
        const std::string sub = folder + "/" + std::to_string(n);
        const int dir = ::mkdir(sub.c_str(), 0700) == 0 ? ::open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        const int fd = ::open((sub + "/face").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        std::uintmax_t done = 0;
        while (fd >= 0 && done < sizes[n])
        {
            const ssize_t written = ::write(fd, block.data(), std::min<std::uintmax_t>(block.size(), sizes[n] - done));
            if (written <= 0)
                break;
            done += static_cast<std::uintmax_t>(written);
        }
        ok = dir >= 0 && fd >= 0 && done == sizes[n];
        if (fd >= 0)
        {
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            fds.push_back(fd);
        }
        if (dir >= 0)
            fds.push_back(dir);
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> synced{true};
    std::vector<std::thread> syncers;
    for (unsigned int t = 0; t < kSyncThreads; ++t)
        syncers.emplace_back(
            [&]
            {
                for (size_t i = next++; i < fds.size(); i = next++)
                    if (::fdatasync(fds[i]) != 0)
                        synced = false;
            });
    for (std::thread& syncer : syncers)
        syncer.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const int fd : fds)
        ::close(fd);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return ok && synced ? seconds : 0;
}

// Every run copies its files anew.
void EmptyVault()
{
    GFileSystemSpec vault;
    if (GOrchidraConfig::GetVaultDirectory(vault) != 0)
        return;
    std::error_code error;
    std::filesystem::remove_all(vault.GetFullPath(), error);
    (void)GFileSystem::OSCreateDirectory(vault, true);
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

// The writer's statement parses: counted on the connection each batch is
// written through, and the faces written.
class CountingAdder : public GKVMessageHandler_FontAdder
{
public:
    TUInt32 TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result) override
    {
        const TUInt64 before = db->GetPrepareCount();
        const TUInt32 err = GKVMessageHandler_FontAdder::TransactionalAdd(db, result);
        prepares += db->GetPrepareCount() - before;
        faces += result.GetFontMetaDataVector().size();
        return err;
    }
    TUInt64 prepares = 0;
    TUInt64 faces = 0;
};

// Seconds fc-query takes over every file, `threads` processes at a time; the
// faces it printed.
double TimeFcQuery(unsigned int threads, const std::vector<std::string>& files, long long& faces)
{
    std::atomic<long long> printed{0};
    const auto start = std::chrono::steady_clock::now();
    OnThreads(threads, files, [&](std::atomic<size_t>& next, const std::vector<std::string>& all) {
        for (size_t i = next++; i < all.size(); i = next++)
        {
            SFmChildRun run;
            if (FmBenchRunChild({"fc-query", "-f", "%{postscriptname}\n", all[i]}, run, false))
                printed += static_cast<long long>(run.outputLines);
        }
    });
    faces = printed.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The corpus of a run: the large one is every font file of the folder; the
// small one leaves out the collections, whose split and glyph passes bound
// the large one's time.
const std::vector<std::string>& Corpus(const benchmark::State& state)
{
    return state.range(0) == 0 ? Setting().smallFiles : Setting().files;
}

unsigned int Threads(const benchmark::State& state)
{
    return state.range(1) > 0 ? static_cast<unsigned int>(state.range(1)) : std::thread::hardware_concurrency();
}

// Seconds of one intake of the files into a fresh library and an emptied
// vault; the faces in the database after it, -1 when it failed.
double TimeIntake(const std::vector<std::string>& files, EAddFontLocation location, long long& faces,
                  TUInt64& prepares, TUInt64& written)
{
    EmptyVault();
    GOrchidraSql::TDatabasePtr db;
    const unsigned int library = FreshDatabase(db);
    const auto start = std::chrono::steady_clock::now();
    CountingAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    const TUInt32 err = adder.ProcessFonts(files, {}, library, location, false,
                                           GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    faces = err == 0 ? Count(db, "FontFace") : -1;
    prepares += adder.prepares;
    written += adder.faces;
    return seconds;
}

// Arguments: the corpus (0 small, 1 large) and the analysis threads (0 for
// one per core). Each iteration is a pair, in alternating order: the intake
// and its anchor at the same parallelism. Into the vault the anchor is
// fc-query plus a batched durable write of the bytes and file count the
// vault received (vault_ratio); in place, where nothing is copied, fc-query
// alone (in_place_ratio). The ratio is the median of intake / anchor (goal
// <= 1.0).
void BM_IntakeAgainstAnchor(benchmark::State& state, EAddFontLocation location)
{
    if (!Ready(state))
        return;
    if (!FmBenchHasTool("fc-query"))
    {
        state.SkipWithError("fc-query is missing");
        return;
    }
    const bool vault = location == kAddFontLocation_Vault;
    const std::vector<std::string>& files = Corpus(state);
    const unsigned int threads = Threads(state);
    SetAnalysisThreads(threads);
    long long faces = 0, fcFaces = 0;
    std::vector<double> intakeSeconds, fcSeconds, writeSeconds, ratios;
    TUInt64 prepares = 0, written = 0;
    std::vector<std::uintmax_t> vaultSizes;
    int pair = 0;
    for (auto _ : state)
    {
        double intake = 0, fcQuery = 0, write = 0;
        long long added = 0;
        const bool ok = FmBenchRunPair(
            pair++,
            [&]
            {
                intake = TimeIntake(files, location, added, prepares, written);
                if (vault)
                    vaultSizes = VaultFileSizes();
                return added > 0;
            },
            [&]
            {
                fcQuery = TimeFcQuery(threads, files, fcFaces);
                return true;
            });
        // The write anchor needs the vault's sizes, known once an intake ran.
        if (ok && vault)
            write = TimeDurableWrite(vaultSizes);
        if (!ok || (vault && write <= 0))
        {
            state.SkipWithError("the intake or its anchor failed");
            break;
        }
        faces += added;
        intakeSeconds.push_back(intake);
        fcSeconds.push_back(fcQuery);
        writeSeconds.push_back(write);
        ratios.push_back(intake / (fcQuery + write));
    }
    SetAnalysisThreads(std::thread::hardware_concurrency());
    state.counters["threads"] = threads;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["faces"] = static_cast<double>(faces) / static_cast<double>(state.iterations());
    state.counters["fc_query_faces"] = static_cast<double>(fcFaces);
    state.counters["intake_s"] = FmBenchPercentile(intakeSeconds, 50);
    state.counters["fc_query_s"] = FmBenchPercentile(fcSeconds, 50);
    if (vault)
    {
        std::uintmax_t vaultBytes = 0;
        for (const std::uintmax_t size : vaultSizes)
            vaultBytes += size;
        state.counters["vault_files"] = static_cast<double>(vaultSizes.size());
        state.counters["vault_MB"] = static_cast<double>(vaultBytes) / 1e6;
        state.counters["durable_write_s"] = FmBenchPercentile(writeSeconds, 50);
    }
    state.counters[vault ? "vault_ratio" : "in_place_ratio"] = FmBenchPercentile(ratios, 50);
    state.counters["prepares_per_face"] = written > 0 ? static_cast<double>(prepares) / static_cast<double>(written) : 0;
}
BENCHMARK_CAPTURE(BM_IntakeAgainstAnchor, vault, kAddFontLocation_Vault)
    ->ArgNames({"large", "threads"})
    ->ArgsProduct({{0, 1}, {2, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_IntakeAgainstAnchor, in_place, kAddFontLocation_InPlace)
    ->ArgNames({"large", "threads"})
    ->ArgsProduct({{0, 1}, {2, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
        OnThreads(std::thread::hardware_concurrency(), setting.files, [&](std::atomic<size_t>& next, const std::vector<std::string>& files) {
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
