// The similar-font search over a synthetic index of 100,000 faces (goals:
// "Handgloves", warm, under 1 s and within 1.5x of its anchor; re-filtering
// under 50 ms). Anchor: a plain loop that reads the same mask-table files
// and popcounts every mask against the search font's, on as many threads as
// the search uses, with no parsing into objects and no early exit. The
// masks are DejaVu's own glyphs (FreeType at one pixel size, so real mask
// heights), each synthetic face a DejaVu face with a few pixels flipped;
// only the ten compared characters are written. Before timing, the search's
// scores are checked against the search run font after font on one thread.
// FM_KINSEEKER_BENCH_FACES sets another face count (the library holds
// 100,000). The same search through the real fontctl process, start to
// exit, is timed against the same anchor (goal: within 1.3x).

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GKSBitmask.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerQuery.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
// Ten different characters, which the check on glyphs.size() in DejaVuGlyphs relies on. A text
// with a repeated letter would leave the map smaller than 10, and every face would be dropped.
const char* const kText = "Handgloves";
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const unsigned kPixelSize = 48;
const unsigned kMaxThreads = 8; // as the search

// Ordered by character, so every walk over a face's glyphs meets them in the same order.
// PlainReadAndPopcount pairs its word lists with the glyphs by position and depends on this.
typedef std::map<char, GKSBitmaskPtr> TGlyphs;

// Built once by Setting() and shared by all the benchmarks here. It is never freed, so the agent,
// the database and the facade live until the process ends.
struct SSetting
{
    GFakeAgent agent;
    boost::shared_ptr<GOrchidraFacade> facade;
    GOrchidraSql::TDatabasePtr db;
    std::string dbPath;
    int faces = fm_bench::kFaces;
    // The position is the bucket number: entry n is the folder for font IDs 100n to 100n + 99.
    std::vector<GFileSystemSpec> bucketFolders;
    TGlyphs search;
    // Only reported, as a printed line and a counter. A mismatch does not stop the benchmarks.
    bool equalToSequential = false;
    size_t bytes = 0;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The glyphs of kText of every DejaVu face, as the renderer draws them:
// coverage inverted so ink is dark, scaled to the index's width.
std::vector<TGlyphs> DejaVuGlyphs()
{
    // Stays empty when FreeType cannot start or no font qualifies; Setting() then ends the
    // program.
    std::vector<TGlyphs> faces;
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0)
        return faces;
    for (const std::string& file : FmBenchFilesIn(kDejaVuFolder, ".ttf"))
    {
        FT_Face face = nullptr;
        if (FT_New_Face(ft, file.c_str(), 0, &face) != 0)
            continue;
        FT_Set_Pixel_Sizes(face, 0, kPixelSize);
        TGlyphs glyphs;
        for (const char* c = kText; *c != 0; ++c)
        {
            // Each load overwrites the face's one glyph slot, so the pixels have to be copied out
            // before the next character is loaded.
            if (glyphs.count(*c) != 0 || FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            if (bitmap.rows == 0 || bitmap.width == 0)
                continue;
            // Packed without gaps: FreeType's rows lie pitch bytes apart, which may be more than
            // width, while the copy's rows lie exactly width bytes apart. Full coverage 255
            // becomes 0 and empty background 0 becomes 255.
            std::vector<TByte> pixels(bitmap.rows * bitmap.width);
            for (unsigned r = 0; r < bitmap.rows; ++r)
                for (unsigned x = 0; x < bitmap.width; ++x)
                    pixels[r * bitmap.width + x] = static_cast<TByte>(255 - bitmap.buffer[r * bitmap.pitch + x]);
            GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>();
            if (mask->ReadFromRawPixels(pixels.data(), static_cast<TUInt16>(bitmap.width),
                                        static_cast<TUInt16>(bitmap.rows), GKSBitmask::kSupportedWidth, bitmap.width,
                                        1, 0) == 0 &&
                mask->GetHeight() > 0)
                glyphs[*c] = mask;
        }
        FT_Done_Face(face);
        // A face that lacks a character, or whose glyph came out empty, is left out whole. Every
        // base therefore has all ten masks, and so does every synthetic face made from it.
        if (glyphs.size() == 10)
            faces.push_back(glyphs);
    }
    FT_Done_FreeType(ft);
    return faces;
}

// A face's glyphs: its DejaVu base with a few pixels flipped per glyph.
TGlyphs SyntheticFace(const std::vector<TGlyphs>& bases, int id)
{
    TGlyphs glyphs;
    // The seed depends on the ID alone and unsigned arithmetic wraps, so the same ID gives the
    // same masks on every call. Setting() needs this when it rebuilds font 1 as the search glyphs.
    unsigned seed = static_cast<unsigned>(id) * 2654435761u;
    for (const auto& base : bases[static_cast<size_t>(id) % bases.size()])
    {
        // A new mask for each face, because the base's masks are shared by every face made from it
        // and the flips below write in place.
        GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>(*base.second);
        // Between 0 and 47 flips, so some glyphs stay equal to their base. For ID 1 the seed
        // starts at 2654435761; shifted right by 8 it is 10368889, and modulo 48 that gives 25
        // flips for the first glyph. The seed runs on into the next glyph, so each gets its own
        // pattern.
        const unsigned flips = (seed >> 8) % 48;
        for (unsigned f = 0; f < flips; ++f)
        {
            seed = seed * 1103515245u + 12345u;
            const TUInt16 x = static_cast<TUInt16>((seed >> 16) % 64);
            // The height is above zero here because DejaVuGlyphs keeps no mask without rows. A
            // pixel drawn twice is flipped back, so the mask may differ from its base in fewer
            // pixels than flips.
            const TUInt16 y = static_cast<TUInt16>((seed >> 4) % mask->GetHeight());
            mask->SetPixel(x, y, !mask->GetPixel(x, y));
        }
        glyphs[base.first] = mask;
    }
    return glyphs;
}

// The scoring one font after another on one thread, character by
// character, each bucket's table read as its first font comes.
GKinseekerQuery::TResults SequentialScores(GKinseekerQuery& query, const std::set<TUInt32>& candidates)
{
    GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
    const double zero = query.GetZeroPercentScore();
    std::set<char> characters(kText, kText + std::strlen(kText));
    std::map<TUInt32, double> scores;
    // A font in excluded is skipped for all later characters, which loses nothing, as squares only
    // add to a score. A font enters compared once it has a mask for at least one character;
    // without that it is not reported, whatever its score.
    std::set<TUInt32> excluded, compared;
    GFileSystemSpec searchFolder;
    disk.GetBucketFolderSpec(disk.GetBucketNumberForFont(query.GetSearchFontID()), searchFolder);
    for (char c : characters)
    {
        GKSMaskTablePtr searchTable;
        GKSBucket::ReadCodepointMaskTableFromDisk(searchFolder, static_cast<unsigned char>(c), searchTable);
        const GKSBitmaskPtr searchMask = searchTable ? searchTable->GetMask(query.GetSearchFontID()) : GKSBitmaskPtr();
        // The search font's table is already loaded, so it serves as the first current table. With
        // search font 1, candidates 2 to 99 use it directly and ID 100 brings the first read, of
        // bucket 1.
        TUInt32 bucket = disk.GetBucketNumberForFont(query.GetSearchFontID());
        GKSMaskTablePtr table = searchTable;
        for (TUInt32 id : candidates)
        {
            if (id == query.GetSearchFontID() || excluded.count(id) != 0)
                continue;
            // The candidates come in ascending order from the set, so a bucket's fonts follow one
            // another and its table is not read again for each font.
            if (id / 100 != bucket)
            {
                bucket = id / 100;
                GFileSystemSpec folder;
                disk.GetBucketFolderSpec(bucket, folder);
                GKSBucket::ReadCodepointMaskTableFromDisk(folder, static_cast<unsigned char>(c), table);
            }
            const GKSBitmaskPtr mask = table ? table->GetMask(id) : GKSBitmaskPtr();
            if (mask)
                compared.insert(id);
            TUInt32 distance = 0;
            GKSBitmask::CompareBitmasks(mask, searchMask, distance);
            // The first use of scores[id] creates it as 0. The square is taken in 64 bits, since a
            // distance of 70,000 already gives 4,900,000,000, more than 32 bits hold.
            const double score = scores[id] + static_cast<double>(static_cast<TUInt64>(distance) * distance);
            // A score exactly at the limit still counts; only one above it excludes the font.
            if (score <= zero)
                scores[id] = score;
            else
            {
                scores.erase(id);
                excluded.insert(id);
            }
        }
    }
    GKinseekerQuery::TResults results;
    for (const auto& entry : scores)
        if (compared.count(entry.first) != 0)
            results.emplace(query.CalcRelevancyPercentFromScore(entry.second), entry.first);
    // The loop skipped the search font, so it is added here with the fixed percentage for
    // identity.
    results.emplace(GKinseekerQuery::GetIdentityRelevancyPercentage(), query.GetSearchFontID());
    return results;
}

// The first call does all the slow work, building the library and the index and checking the
// scores; later calls return the same object. The benchmarks call it before their timed loops, so
// none of this is measured.
SSetting& Setting()
{
    static SSetting* setting = nullptr;
    if (setting != nullptr)
        return *setting;
    // Comes before anything asks for the vault, so that the index and database are made inside the
    // sandbox.
    FmTestSandboxInstall();
    setting = new SSetting();
    // Kept between 100 and the library's size. Text that is not a number reads as 0 and so becomes
    // 100.
    if (const char* faces = std::getenv("FM_KINSEEKER_BENCH_FACES"))
        setting->faces = std::max(100, std::min(fm_bench::kFaces, std::atoi(faces)));
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    std::string vault;
    GOrchidraConfig::GetVaultDirectory(vault);
    std::filesystem::create_directories(vault + "/Kinseeker");
    const std::string path = FmTestMakeTempFolder("ksbench") + "/fonts.db";
    boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
    setting->db.reset(new GSqliteDatabase(schema));
    setting->dbPath = path;
    setting->db->Open(GFileSystemSpec(path), true);
    GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(setting->db);
    sqlite3* raw = nullptr;
    // A second, plain connection to the same file, used only to fill it in bulk and closed before
    // the facade is created.
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    fm_bench::FillLibrary(raw);
    // Fonts above the lowered count get no masks, so they leave the workgroup too. The workgroup
    // search and the candidates 1 to faces of the sequential check then cover the same fonts.
    if (setting->faces < fm_bench::kFaces)
        fm_bench::Step(raw, "DELETE FROM FontFaceWorkgroup WHERE FontFace_id > " + std::to_string(setting->faces));
    sqlite3_close(raw);
    setting->agent.Start();
    GOrchidraFacade::CreateInstance(setting->facade);

    const std::vector<TGlyphs> bases = DejaVuGlyphs();
    // Without bases, SyntheticFace would take the ID modulo zero.
    if (bases.empty())
    {
        std::fprintf(stderr, "no DejaVu faces in %s\n", kDejaVuFolder);
        std::exit(1);
    }
    GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
    // The end is inclusive because IDs start at 1 and the last one may open a new bucket. With 100
    // faces, bucket 0 holds 1 to 99 and bucket 1 holds only 100; with 100,000 there are 1,001
    // buckets.
    for (int first = 0; first <= setting->faces; first += 100)
    {
        GKSBucket bucket;
        for (int id = std::max(first, 1); id < first + 100 && id <= setting->faces; ++id)
            for (const auto& glyph : SyntheticFace(bases, id))
                bucket.AddMaskForCodepoint(static_cast<TUInt32>(id), static_cast<unsigned char>(glyph.first),
                                           glyph.second);
        GFileSystemSpec folder;
        disk.GetBucketFolderSpec(static_cast<TUInt32>(first / 100), folder);
        bucket.WriteToDisk(folder);
        setting->bucketFolders.push_back(folder);
    }
    // The same masks that were written to bucket 0 for font 1, so the anchor compares against what
    // the search reads from disk.
    setting->search = SyntheticFace(bases, 1);
    for (const GFileSystemSpec& folder : setting->bucketFolders)
        for (const auto& glyph : setting->search)
        {
            std::error_code error;
            setting->bytes += std::filesystem::file_size(
                GKSBucket::GetMaskTableFileSpec(folder, static_cast<unsigned char>(glyph.first)).GetFullPath(), error);
        }

    GKinseekerQuery query;
    query.SetSearchFontID(1);
    query.SetCodepointString(kText);
    query.SetSearchWorkgroupID(1);
    GKinseekerQuery::TResults results;
    query.FindMatches(setting->facade, results);
    std::set<TUInt32> candidates;
    for (int id = 1; id <= setting->faces; ++id)
        candidates.insert(static_cast<TUInt32>(id));
    // The check uses the cached results, not the list FindMatches returned, as that one has gone
    // through the minimum relevancy. Both passes also read the tables before any timing starts.
    setting->equalToSequential = SequentialScores(query, candidates) == query.GetCachedResults();
    std::printf("index: %d faces, %zu MiB of mask tables read per search; results equal to the sequential "
                "search: %s (%zu scored)\n",
                setting->faces, setting->bytes >> 20, setting->equalToSequential ? "yes" : "NO",
                query.GetCachedResults().size());
    return *setting;
}

// The anchor: every file read whole, every mask popcounted against the
// search font's, squared and summed per font.
double PlainReadAndPopcount(const SSetting& setting, unsigned threads, TUInt64& checksum)
{
    // Copied out before the clock starts, so the anchor's time covers only the files and the
    // counting.
    std::vector<std::vector<TUInt32>> searchWords;
    for (const auto& glyph : setting.search)
        searchWords.push_back(glyph.second->GetWords());
    std::atomic<size_t> next{0};
    std::atomic<TUInt64> total{0};
    auto worker = [&] {
        std::vector<unsigned char> bytes;
        TUInt64 sum = 0;
        // The shared counter hands each bucket to exactly one worker, so no lock is needed and a
        // fast thread simply takes more buckets.
        for (size_t at = next++; at < setting.bucketFolders.size(); at = next++)
        {
            // One slot per position in the table, not per font ID. Every synthetic face has all
            // ten characters, so a position is taken to mean the same font in each of the bucket's
            // files.
            std::vector<TUInt64> scores(100, 0);
            size_t g = 0;
            for (const auto& glyph : setting.search)
            {
                // The index moves on before the file is opened, so a skipped file does not shift
                // the later characters onto the wrong words.
                const std::vector<TUInt32>& search = searchWords[g++];
                const std::string path =
                    GKSBucket::GetMaskTableFileSpec(setting.bucketFolders[at], static_cast<unsigned char>(glyph.first))
                        .GetFullPath();
                FILE* file = std::fopen(path.c_str(), "rb");
                if (file == nullptr)
                    continue;
                std::fseek(file, 0, SEEK_END);
                bytes.resize(static_cast<size_t>(std::ftell(file)));
                std::fseek(file, 0, SEEK_SET);
                const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
                if (got != bytes.size() || bytes.size() < 4)
                    continue;
                // The file starts with the byte length of its ID list, then the list at 4 bytes
                // per font, then the masks. For 100 fonts the length is 400, the masks start at
                // offset 404 and the loop runs at most 100 times.
                TUInt32 listSize = 0;
                std::memcpy(&listSize, bytes.data(), 4);
                size_t offset = 4 + listSize;
                for (size_t entry = 0; entry < listSize / 4 && offset + 4 <= bytes.size(); ++entry)
                {
                    TUInt16 dims[2];
                    std::memcpy(dims, bytes.data() + offset, 4);
                    // Width times height in bits, rounded up to whole 32-bit words: 10 by 10 is
                    // 100 bits, and (100 + 31) / 32 gives 4 words. The next entry then starts 4 +
                    // 16 = 20 bytes further on.
                    const size_t words = (static_cast<size_t>(dims[0]) * dims[1] + 31) / 32;
                    const unsigned char* p = bytes.data() + offset + 4;
                    TUInt64 distance = 0;
                    for (size_t w = 0; w < words; ++w)
                    {
                        TUInt32 word = 0;
                        std::memcpy(&word, p + 4 * w, 4);
                        // Masks differ in height, so the shorter one is treated as if filled up
                        // with zero words. Here the font's extra words count in full; the loop
                        // below does the same for the search font's.
                        distance += static_cast<unsigned>(__builtin_popcount(word ^ (w < search.size() ? search[w] : 0)));
                    }
                    for (size_t w = words; w < search.size(); ++w)
                        distance += static_cast<unsigned>(__builtin_popcount(search[w]));
                    scores[entry] += distance * distance;
                    offset += 4 + 4 * words;
                }
            }
            for (TUInt64 score : scores)
                sum += score;
        }
        // Added once per worker, so the threads do not contend for the total while they count.
        total += sum;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: for 8 threads, 7 are created. Starting and
    // joining them is part of the measured time.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
    // Read after the joins, when every worker has added its sum. Handing it to the caller gives
    // the counting a visible result.
    checksum = total;
    return Seconds(start);
}

// The search from an empty cache and the anchor, alternating.
void BM_SearchHandglovesAgainstPlainLoop(benchmark::State& state)
{
    SSetting& setting = Setting();
    // The hardware count may be reported as 0, hence the lower bound of 1. With 16 cores and 1,001
    // buckets the result is 8; with 2 buckets it is 2.
    const unsigned threads = std::min<unsigned>(
        {kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
         static_cast<unsigned>(setting.bucketFolders.size())});
    GKinseekerQuery query;
    query.SetSearchFontID(1);
    query.SetCodepointString(kText);
    query.SetSearchWorkgroupID(1);
    GKinseekerQuery::TResults results;
    std::vector<double> search, plain;
    TUInt64 checksum = 0;
    for (auto _ : state)
    {
        // Otherwise the second and later iterations would only filter the results of the first.
        query.ClearCachedResults();
        const auto start = std::chrono::steady_clock::now();
        if (query.FindMatches(setting.facade, results) != 0)
            state.SkipWithError("search failed");
        search.push_back(Seconds(start));
        plain.push_back(PlainReadAndPopcount(setting, threads, checksum));
        // Only the search counts as the iteration's time; the anchor runs inside the loop but
        // shows up in the counters alone.
        state.SetIterationTime(search.back());
    }
    std::sort(search.begin(), search.end());
    std::sort(plain.begin(), plain.end());
    // The median: with 5 iterations, the third smallest. One disturbed run does not move it much.
    const double s = search[search.size() / 2];
    const double p = plain[plain.size() / 2];
    state.counters["search_s"] = s;
    state.counters["plain_s"] = p;
    state.counters["ratio"] = p > 0 ? s / p : 0;
    state.counters["threads"] = threads;
    state.counters["results"] = static_cast<double>(results.size());
    state.counters["equal_to_sequential"] = setting.equalToSequential ? 1 : 0;
    std::printf("search %.3f s, plain read-and-popcount %.3f s on %u threads: ratio %.2f\n", s, p, threads,
                p > 0 ? s / p : 0);
}
BENCHMARK(BM_SearchHandglovesAgainstPlainLoop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Changing only the minimum relevancy: the cache is filtered again.
void BM_RefilterCachedResults(benchmark::State& state)
{
    SSetting& setting = Setting();
    GKinseekerQuery query;
    query.SetSearchFontID(1);
    query.SetCodepointString(kText);
    query.SetSearchWorkgroupID(1);
    GKinseekerQuery::TResults results;
    // Fills the cache outside the timed loop, so the calls in the loop have only filtering left to
    // do.
    query.FindMatches(setting.facade, results);
    double minimum = 0;
    for (auto _ : state)
    {
        query.SetMinRelevancyPercent(minimum);
        // Runs through 0, 10 and so on up to 90, then back to 0, so each pass asks for another
        // minimum than the one before and result lists of different sizes are covered.
        minimum = minimum >= 90 ? 0 : minimum + 10;
        if (query.FindMatches(setting.facade, results) != 0)
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(results.size());
    }
}
BENCHMARK(BM_RefilterCachedResults)->Unit(benchmark::kMillisecond);

// The search as a user runs it: fontctl -kinseeker from start to exit (its
// start, the database, the index and the printing) over the same library,
// copied to where fontctl opens it, and the anchor, alternating; the median
// of the per-pair ratios. fontctl would ask the stand-in agent for its mode
// and be refused: it runs without one, opening the vault's library itself.
void BM_FontctlKinseekerAgainstPlainLoop(benchmark::State& state)
{
    SSetting& setting = Setting();
    // Static, so the copy is made once even if the library calls this function again.
    static const bool copied = [&] {
        // fontctl keeps its settings and logs in the sandbox's folders.
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            if (const char* folder = std::getenv(name))
            {
                std::error_code error;
                std::filesystem::create_directories(folder, error);
            }
        std::string vault;
        GOrchidraConfig::GetVaultDirectory(vault);
        const std::string path = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        // VACUUM INTO refuses a target that already exists with content. It writes a complete
        // database to the new file, so no journal files need to be copied along.
        std::filesystem::remove(path);
        sqlite3* raw = nullptr;
        const bool ok = sqlite3_open_v2(setting.dbPath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                        fm_bench::Step(raw, "VACUUM INTO '" + path + "'");
        sqlite3_close(raw);
        return ok;
    }();
    if (!copied)
    {
        state.SkipWithError("the library was not copied into the vault");
        return;
    }
    // This benchmark is registered last, so the in-process searches have finished with the agent
    // by the time it stops.
    setting.agent.Stop();
    const unsigned threads = std::min<unsigned>(
        {kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
         static_cast<unsigned>(setting.bucketFolders.size())});
    // The same font, workgroup and characters as the in-process search, so both ratios are against
    // the same work.
    const std::vector<std::string> argv = {FM_FONTCTL_PATH, "-kinseeker", "fontID=1", "workgroupID=1",
                                           std::string("codepoints=") + kText};
    std::vector<double> ratios, searches, plains;
    TUInt64 checksum = 0;
    size_t lines = 0;
    for (auto _ : state)
    {
        SFmChildRun run;
        const auto start = std::chrono::steady_clock::now();
        if (!FmBenchRunChild(argv, run, false) || run.exitCode != 0)
        {
            state.SkipWithError("fontctl -kinseeker failed");
            return;
        }
        searches.push_back(Seconds(start));
        lines = run.outputLines;
        plains.push_back(PlainReadAndPopcount(setting, threads, checksum));
        // Each ratio is taken from two runs next to each other, so a slow spell of the machine
        // tends to affect both sides.
        ratios.push_back(searches.back() / plains.back());
        state.SetIterationTime(searches.back());
    }
    // Sorted separately, which breaks up the pairs. The reported ratio is therefore the fourth of
    // the 7 sorted ratios and need not equal the quotient of the two median times.
    for (std::vector<double>* values : {&ratios, &searches, &plains})
        std::sort(values->begin(), values->end());
    const double ratio = ratios[ratios.size() / 2];
    state.counters["fontctl_s"] = searches[searches.size() / 2];
    state.counters["plain_s"] = plains[plains.size() / 2];
    state.counters["ratio"] = ratio;
    state.counters["threads"] = threads;
    state.counters["lines"] = static_cast<double>(lines);
    std::printf("fontctl -kinseeker %.3f s, plain read-and-popcount %.3f s on %u threads: median ratio %.2f "
                "(%zu lines printed)\n",
                searches[searches.size() / 2], plains[plains.size() / 2], threads, ratio, lines);
}
BENCHMARK(BM_FontctlKinseekerAgainstPlainLoop)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
