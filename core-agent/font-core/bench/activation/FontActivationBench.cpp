// Activation on fontconfig, in a sandboxed home: 1,000 faces of distinct
// PostScript names (renamed copies of a DejaVu file) registered with the
// agent's registry until a fontconfig client that starts afterwards lists
// every one of them (goal under 1 s), side by side with `fc-cache -f` on the
// same link folders; the same 1,000 faces through the whole activation of a
// request (database, conflict rules, registry); one face more while
// 10,000 are active (goal under 100 ms until its shard's cache is rebuilt);
// and what the agent's fragment costs every `fc-list` while nothing is
// active (goal: at most 1.1 times `fc-list` without it).

#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "ActivationTestSupport.h"
#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GOSFontRegistry.h"

namespace
{
const char* const kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf";
const char* const kSourceName = "DejaVuSansMono-Oblique";

TUInt16 Read16(const std::vector<TByte>& b, size_t at)
{
    return static_cast<TUInt16>((b[at] << 8) | b[at + 1]);
}

TUInt32 Read32(const std::vector<TByte>& b, size_t at)
{
    return (static_cast<TUInt32>(Read16(b, at)) << 16) | Read16(b, at + 2);
}

// The font with every PostScript name record (name id 6) replaced by one
// of the same length, in the record's encoding.
std::vector<TByte> Renamed(const std::vector<TByte>& font, const std::string& name)
{
    std::vector<TByte> out(font);
    const TUInt16 numTables = Read16(font, 4);
    for (TUInt16 t = 0; t < numTables; ++t)
    {
        const size_t record = 12 + 16u * t;
        if (std::memcmp(&font[record], "name", 4) != 0)
            continue;
        const size_t table = Read32(font, record + 8);
        const TUInt16 count = Read16(font, table + 2);
        const size_t strings = table + Read16(font, table + 4);
        for (TUInt16 r = 0; r < count; ++r)
        {
            const size_t nr = table + 6 + 12u * r;
            if (Read16(font, nr + 6) != 6)
                continue;
            const size_t length = Read16(font, nr + 8);
            const size_t at = strings + Read16(font, nr + 10);
            const bool bWide = Read16(font, nr) != 1;
            if (length != name.size() * (bWide ? 2 : 1))
                continue;
            for (size_t i = 0; i < name.size(); ++i)
            {
                if (bWide)
                {
                    out[at + 2 * i] = 0;
                    out[at + 2 * i + 1] = static_cast<TByte>(name[i]);
                }
                else
                    out[at + i] = static_cast<TByte>(name[i]);
            }
        }
    }
    return out;
}

std::string BenchName(size_t i)
{
    char text[64];
    snprintf(text, sizeof text, "BnchMono%06zu-Oblique", i);
    return text;
}

// The PostScript names a fontconfig client that starts now lists.
std::set<std::string> FreshClientNames()
{
    std::set<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
            names.insert(reinterpret_cast<const char*>(name));
    }
    FcConfigDestroy(config);
    return names;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How long a fresh client takes to list the renamed faces, which must all
// be there.
double TimeFreshClientListing(benchmark::State& state, size_t count)
{
    const auto start = std::chrono::steady_clock::now();
    const std::set<std::string> names = FreshClientNames();
    const double seconds = Seconds(start);
    for (size_t i = 0; i < count; ++i)
        if (names.count(BenchName(i)) == 0)
            state.SkipWithError("a face is not listed");
    return seconds;
}

struct SFixture
{
    std::vector<std::string> renamed;  // 1,000 files of distinct names
    std::vector<std::string> linked;   // 10,001 paths of one file
    std::string active;
    std::string conf;

    SFixture()
    {
        FmTestSandboxInstall();
        const std::string folder = FmTestMakeTempFolder("bench");
        std::ifstream in(kSource, std::ios::binary);
        const std::vector<TByte> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::string(kSourceName).size() != BenchName(0).size())
            abort();
        std::filesystem::create_directories(folder + "/renamed");
        for (size_t i = 0; i < 1000; ++i)
        {
            const std::string path = folder + "/renamed/" + BenchName(i) + ".ttf";
            const std::vector<TByte> bytes = Renamed(font, BenchName(i));
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            renamed.push_back(path);
        }
        // Hard links: distinct paths, one file's bytes.
        std::filesystem::create_directories(folder + "/linked");
        const std::string first = folder + "/linked/0.ttf";
        std::filesystem::copy_file(kSource, first);
        linked.push_back(first);
        for (size_t i = 1; i <= 10000; ++i)
        {
            const std::string path = folder + "/linked/" + std::to_string(i) + ".ttf";
            std::filesystem::create_hard_link(first, path);
            linked.push_back(path);
        }
        active = folder + "/active";
        conf = std::string(getenv("XDG_CONFIG_HOME")) + "/fontconfig/conf.d/50-bench-active.conf";
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

// Registration of the 1,000 renamed files until a fresh client lists them;
// then `fc-cache -f` over the same link folders.
void BM_ThousandFacesToAFreshClient(benchmark::State& state)
{
    SFixture& f = Fixture();
    double registry = 0;
    double anchor = 0;
    double listing = 0;
    for (auto _ : state)
    {
        std::filesystem::remove_all(f.active);
        std::shared_ptr<GOSFontRegistry> reg =
            GOSFontRegistry::CreateFontconfigRegistry(GFileSystemSpec(f.active), GFileSystemSpec(f.conf));
        if (reg->Start() != 0)
            state.SkipWithError("start");
        const auto start = std::chrono::steady_clock::now();
        std::vector<GOSFontRegistry::SFace> faces;
        for (const std::string& path : f.renamed)
            if (reg->RegisterFile(GFileSystemSpec(path), GOSFontRegistry::kScope_Temporary, faces) != 0)
                state.SkipWithError("register");
        if (reg->NotifyChanged() != 0)
            state.SkipWithError("notify");
        registry = Seconds(start);
        listing = TimeFreshClientListing(state, f.renamed.size());

        const auto anchorStart = std::chrono::steady_clock::now();
        SFmChildRun run;
        std::vector<std::string> argv = {"fc-cache", "-f"};
        for (const GFileSystemSpec& scope : reg->GetScopeFolders())
            argv.push_back(scope.GetFullPath());
        if (!FmBenchRunChild(argv, run, false) || run.exitCode != 0)
            state.SkipWithError("fc-cache");
        anchor = Seconds(anchorStart);
    }
    state.counters["registry_to_cache_s"] = registry;
    state.counters["fresh_client_list_s"] = listing;
    state.counters["request_to_listed_s"] = registry + listing;
    state.counters["fc_cache_f_s"] = anchor;
    state.counters["ratio_to_fc_cache"] = anchor > 0 ? (registry + listing) / anchor : 0;
}
BENCHMARK(BM_ThousandFacesToAFreshClient)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One face more while 10,000 are active: registration and the rebuild of
// its folder's cache; then what a fresh client needs to list it.
void BM_OneMoreFaceWithTenThousandActive(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::filesystem::remove_all(f.active);
    std::shared_ptr<GOSFontRegistry> reg =
        GOSFontRegistry::CreateFontconfigRegistry(GFileSystemSpec(f.active), GFileSystemSpec(f.conf));
    if (reg->Start() != 0)
        state.SkipWithError("start");
    // In one registration, as the agent's start registers its faces: lone
    // files then get links of their own, as one more face does in the agent.
    std::vector<GOSFontRegistry::SFileRegistration> active(10000);
    for (size_t i = 0; i < active.size(); ++i)
        active[i].file = GFileSystemSpec(f.linked[i]);
    reg->RegisterFiles(active, GOSFontRegistry::kScope_Permanent);
    std::vector<GOSFontRegistry::SFace> faces;
    if (reg->NotifyChanged() != 0)
        state.SkipWithError("notify");
    std::vector<double> oneMore;
    std::vector<double> listed;
    const GFileSystemSpec extra(f.renamed[0]);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        (void)reg->RegisterFile(extra, GOSFontRegistry::kScope_Permanent, faces);
        (void)reg->NotifyChanged();
        oneMore.push_back(Seconds(start) * 1000);
        state.PauseTiming();
        const auto listStart = std::chrono::steady_clock::now();
        if (FreshClientNames().count(BenchName(0)) == 0)
            state.SkipWithError("the face is not listed");
        listed.push_back(Seconds(listStart) * 1000);
        (void)reg->UnregisterFile(extra);
        (void)reg->NotifyChanged();
        state.ResumeTiming();
    }
    state.counters["one_more_p50_ms"] = FmBenchPercentile(oneMore, 50);
    state.counters["one_more_max_ms"] = FmBenchPercentile(oneMore, 100);
    state.counters["fresh_client_list_ms"] = FmBenchPercentile(listed, 50);
}
BENCHMARK(BM_OneMoreFaceWithTenThousandActive)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
// The activation of a request for the 1,000 faces, from the manager's call
// to a fresh client listing them.
void BM_ThousandFacesThroughActivateFonts(benchmark::State& state)
{
    SFixture& f = Fixture();
    struct SDatabase : ActivationDatabase
    {
        using ActivationDatabase::AddFace;
        using ActivationDatabase::Exec;
        using ActivationDatabase::OpenDatabase;
    } db;
    db.OpenDatabase();
    GTressorySessionManager::SetSharedInstance(nullptr);
    std::vector<TUInt32> ids;
    for (size_t i = 0; i < f.renamed.size(); ++i)
    {
        db.AddFace(static_cast<TUInt32>(i + 1), BenchName(i), f.renamed[i]);
        ids.push_back(static_cast<TUInt32>(i + 1));
    }
    double activation = 0;
    double listing = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            GFontActivationManager manager(false);
            if (manager.ActivateFonts(ids, kActivationMode_userTemporary, false, false, false, false) != 0)
                state.SkipWithError("activate");
        }
        activation = Seconds(start);
        listing = TimeFreshClientListing(state, f.renamed.size());
        state.PauseTiming();
        db.Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
        (void)GOSFontRegistry::GetSharedInstance()->Stop();
        state.ResumeTiming();
    }
    state.counters["activate_fonts_s"] = activation;
    state.counters["fresh_client_list_s"] = listing;
    state.counters["request_to_listed_s"] = activation + listing;
}
BENCHMARK(BM_ThousandFacesThroughActivateFonts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// `fc-list` with the fragment of a started registry that holds nothing,
// and without it, alternating; the ratio is the median of the pairs'.
void BM_FcListWithTheFragmentAndNothingActive(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::filesystem::remove_all(f.active);
    std::shared_ptr<GOSFontRegistry> reg =
        GOSFontRegistry::CreateFontconfigRegistry(GFileSystemSpec(f.active), GFileSystemSpec(f.conf));
    if (reg->Start() != 0)
        state.SkipWithError("start");
    const std::string aside = f.conf + ".aside";
    auto timeFcList = [&](bool bWithFragment) {
        std::filesystem::rename(bWithFragment ? aside : f.conf, bWithFragment ? f.conf : aside);
        SFmChildRun run;
        const auto start = std::chrono::steady_clock::now();
        if (!FmBenchRunChild({"fc-list"}, run, false) || run.exitCode != 0)
            state.SkipWithError("fc-list");
        return Seconds(start) * 1000;
    };
    // A first run of each writes what caches are missing.
    (void)timeFcList(false);
    (void)timeFcList(true);
    std::vector<double> with;
    std::vector<double> without;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        without.push_back(timeFcList(false));
        with.push_back(timeFcList(true));
        ratios.push_back(with.back() / without.back());
    }
    state.counters["fc_list_with_fragment_ms"] = FmBenchPercentile(with, 50);
    state.counters["fc_list_without_ms"] = FmBenchPercentile(without, 50);
    state.counters["ratio"] = FmBenchPercentile(ratios, 50);
}
BENCHMARK(BM_FcListWithTheFragmentAndNothingActive)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
