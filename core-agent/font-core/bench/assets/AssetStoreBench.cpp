// The asset store against its anchors, each in this one program:
// - exporting 1,000 vault fonts into family folders vs "cp -r" of the same
//   files (goal: within 3x, at least 200 fonts a second);
// - retaining 10,000 assets through references vs plain SQLite reads of
//   their rows (goal: within 5x);
// - recycling 10,000 deleted assets vs a raw unlink + DELETE loop (goal:
//   within 5x).
// A fresh standalone database and vault in a sandboxed home; the fonts are
// spread over 100 families, and every font file is a 16 KiB piece of a
// DejaVu file, since nothing here parses them.

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GKVControlMessages.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraExportFonts.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

namespace
{
// The export run uses a smaller store than the retain and recycle runs. Both sizes are passed to
// SBenchStore::Make and reused in the rate counters, so a rate stays right when a size changes.
const size_t kExportFonts = 1000;
const size_t kAssets = 10000;
// The AssetFile rows in Make carry this size as the literal 16384; change the two together, or the
// rows will disagree with the files on disk.
const size_t kFileBytes = 16 * 1024;

// An export engine that answers GetCurrentTaskThread with the thread it was given, so that
// ExportFonts can be called straight from the benchmark function. The pointer is borrowed: the
// thread must outlive the engine.
class FcBenchEngine : public GOrchidraExportFonts
{
public:
    explicit FcBenchEngine(GTaskThread* thread) : mThread(thread) {}
    GTaskThread* GetCurrentTaskThread() override { return mThread; }
    GTaskThread* mThread;
};

// A handler that does no work. It only gives the benchmark's task thread a handler to hold while
// an export runs.
class FcBenchTask : public GTaskHandler
{
public:
    FcBenchTask() : GTaskHandler("bench") {}
    TUInt32 HandleTask() override { return 0; }
};

// A store of n vault fonts, each of its own face in the local library.
struct SBenchStore
{
    std::string vault;
    boost::shared_ptr<GSqliteDatabase> db;
    // Entry i - 1 is the path of asset i, since ids start at 1. The raw unlink loop depends on
    // this.
    std::vector<std::string> relativePaths;

    // Fills a new vault and database with fonts 1 to count. It also points the process-wide
    // preferences and connection manager at them, so the store made last is the one the shared
    // managers work on.
    void Make(size_t count)
    {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        vault = FmTestMakeTempFolder("vault");
        GOrchidraPreferences::GetSharedInstance().SetVaultPath(vault);
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        connMgr.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                            boost::make_shared<GOrchidraSchemaDef>());
        connMgr.GetDatabaseConnection(db, true, false);
        std::vector<TByte> bytes;
        GFile::Read(GFileSystemSpec("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), bytes);
        // Cuts the font to 16 KiB; resize would pad a shorter read with zeros, so the written size
        // is the same either way.
        bytes.resize(kFileBytes);
        // Opens one transaction for all the rows, closed by the COMMIT after the loop; otherwise
        // each insert would be a commit of its own. The foundry, classification, 100 families,
        // group and library come first because the faces below name their ids.
        db->ExecNonQuery("BEGIN;"
                         "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
                         "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                         "INSERT INTO FontFamily (id, value) SELECT i, 'Bench Family ' || i FROM n;"
                         "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                         "VALUES (1, 1, 1, 'Bench Sans', 'TrueType');"
                         "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                         "modification_date) VALUES (1, 'Local', '3', '--', '', '--', '');");
        for (size_t i = 1; i <= count; ++i)
        {
            const std::string id = std::to_string(i);
            // Font 7 becomes TT/Foundry/F7/F7.ttf: one folder for each font, all below the TT
            // folder that "cp -r" later copies whole.
            const std::string relative = "TT/Foundry/F" + id + "/F" + id + ".ttf";
            relativePaths.push_back(relative);
            GFileSystem::OSCreateDirectory(GFileSystemSpec(vault + "/TT/Foundry/F" + id), true);
            GFile out;
            out.Open(GFileSystemSpec(vault + "/" + relative), GFile::eWrite | GFile::eBinary);
            out.Write(bytes);
            out.Close();
            // Face i, asset i and the links between them share the number i, so one loop counter
            // addresses them all. The family is 1 + i % 100: font 1 goes to family 2, font 99 to
            // family 100 and font 100 to family 1, which gives 10 faces a family with 1,000 fonts.
            db->ExecNonQuery(
                "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
                "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, "
                "serverAssignedUuid, serverAssignedVersion) VALUES (" +
                id + ", 1, 1, " + std::to_string(1 + i % 100) + ", 1, 'F" + id +
                "', 'D', 'F', 'W', 'V', 'TrueType', 0, 0, 0, '1', '2', 0, '', 0);"
                "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + id + ", 1);"
                "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                id + ", '" + relative + "', 'TT/Foundry/F" + id + "', 16384, 1, 1);"
                "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + id + ", " + id + ");");
        }
        // The raw connections that the benchmarks open later see only committed rows.
        db->ExecNonQuery("COMMIT;");
    }
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the export and then the copy, so the time the library reports covers both.
// The comparison is in the counters, which come from separate clocks.
void BM_ExportVsCopy(benchmark::State& state)
{
    SBenchStore store;
    store.Make(kExportFonts);
    GTaskManager taskManager;
    GTaskThread thread(taskManager);
    thread.SetTaskHandler(std::make_shared<FcBenchTask>());
    std::vector<TUInt32> fonts;
    for (size_t i = 1; i <= kExportFonts; ++i)
        fonts.push_back(static_cast<TUInt32>(i));
    double exportSeconds = 0, copySeconds = 0;
    for (auto _ : state)
    {
        // A new folder each round, so no export meets the files of an earlier one.
        const std::string destination = FmTestMakeTempFolder("export") + "/Fonts";
        auto start = std::chrono::steady_clock::now();
        {
            // The engine lives inside the timed block, so its construction and destruction count
            // as part of the export.
            FcBenchEngine engine(&thread);
            if (engine.ExportFonts(fonts, {}, {}, 0, GFileSystemSpec(destination), false) != 0)
                state.SkipWithError("export failed");
        }
        exportSeconds += Seconds(start);
        // The Fonts folder isn't created first: cp then makes it the copy of TT itself, where an
        // existing folder would receive TT inside it.
        const std::string copy = FmTestMakeTempFolder("copy") + "/Fonts";
        start = std::chrono::steady_clock::now();
        SFmChildRun run;
        // The copy's time includes starting the cp process.
        FmBenchRunChild({"cp", "-r", store.vault + "/TT", copy}, run, false);
        copySeconds += Seconds(start);
    }
    const double n = static_cast<double>(state.iterations());
    // Fonts of all rounds over the seconds of all rounds: 3 rounds of 1,000 fonts in 6 seconds
    // give 500 a second. The ratio needs no n, as both sums cover the same rounds.
    state.counters["export_fonts_per_s"] = kExportFonts * n / exportSeconds;
    state.counters["cp_r_fonts_per_s"] = kExportFonts * n / copySeconds;
    state.counters["ratio_vs_cp_r"] = exportSeconds / copySeconds;
    thread.ClearTaskHandler();
}
// Wall time, because the work of the cp child doesn't show in this process's own CPU time.
BENCHMARK(BM_ExportVsCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetainVsRowReads(benchmark::State& state)
{
    SBenchStore store;
    store.Make(kAssets);
    sqlite3* raw = nullptr;
    // A second, read-only connection to the same file, so the anchor reads through SQLite alone.
    sqlite3_open_v2(store.db->GetDatabasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The rows a retain reads: the face's platform, the file's path and its
    // ready mark.
    sqlite3_stmt* platform = nullptr;
    sqlite3_stmt* path = nullptr;
    sqlite3_stmt* ready = nullptr;
    // LIMIT 1 because an asset could be linked to several faces; here each has exactly one.
    sqlite3_prepare_v2(raw,
                       "SELECT platform FROM FontFace JOIN FontFaceFile ON FontFace.id = FontFaceFile.FontFace_id "
                       "WHERE FontFaceFile.AssetFile_id = ? LIMIT 1",
                       -1, &platform, nullptr);
    sqlite3_prepare_v2(raw, "SELECT local_path FROM AssetFile WHERE id = ?", -1, &path, nullptr);
    sqlite3_prepare_v2(raw, "SELECT isReady FROM AssetFile WHERE id = ?", -1, &ready, nullptr);
    double retainSeconds = 0, readSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            // All 10,000 references are held at once and released at the end of this block, before
            // the clock is read. The retain time therefore includes the releases.
            std::vector<std::unique_ptr<GOrchidraAssetRef>> refs;
            refs.reserve(kAssets);
            for (size_t i = 1; i <= kAssets; ++i)
            {
                refs.push_back(std::make_unique<GOrchidraAssetRef>());
                if (refs.back()->Retain(static_cast<TUInt32>(i), kAcquireAssetHint_Activate) != 0)
                    state.SkipWithError("retain failed");
            }
        }
        retainSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        size_t bytes = 0;
        for (size_t i = 1; i <= kAssets; ++i)
        {
            // Three single-row reads for each asset, 30,000 a round. The counters below count
            // assets, not rows, so that they compare with the retains.
            for (sqlite3_stmt* statement : {platform, path, ready})
            {
                sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(i));
                if (sqlite3_step(statement) == SQLITE_ROW)
                    bytes += static_cast<size_t>(sqlite3_column_bytes(statement, 0));
                // A stepped statement must be reset before it can take the next id; binding
                // without it fails.
                sqlite3_reset(statement);
            }
        }
        // Keeps the compiler from dropping the sum as unused.
        benchmark::DoNotOptimize(bytes);
        readSeconds += Seconds(start);
    }
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    for (sqlite3_stmt* statement : {platform, path, ready})
        sqlite3_finalize(statement);
    sqlite3_close(raw);
    const double n = static_cast<double>(state.iterations());
    state.counters["retains_per_s"] = kAssets * n / retainSeconds;
    state.counters["row_reads_per_s"] = kAssets * n / readSeconds;
    state.counters["ratio_vs_reads"] = retainSeconds / readSeconds;
}
BENCHMARK(BM_RetainVsRowReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Recycling uses up its store, so each iteration builds two equal ones, one for the asset manager
// and one for the raw loop. The pauses keep this building out of the reported time too.
void BM_RecycleVsUnlinkDelete(benchmark::State& state)
{
    double recycleSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        SBenchStore ours;
        ours.Make(kAssets);
        // Leaves every asset without a face and marked deleted, with its file still in the vault.
        ours.db->ExecNonQuery("DELETE FROM FontFaceFile; UPDATE AssetFile SET deleted = 1;");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        // Must run before the second store is made, since Make turns the shared vault path and
        // database over to that one.
        if (GOrchidraAssetManager::GetSharedInstance().RecycleAssets() != 0)
            state.SkipWithError("recycling failed");
        recycleSeconds += Seconds(start);

        state.PauseTiming();
        SBenchStore theirs;
        theirs.Make(kAssets);
        theirs.db->ExecNonQuery("DELETE FROM FontFaceFile; UPDATE AssetFile SET deleted = 1;");
        sqlite3* raw = nullptr;
        sqlite3_open(theirs.db->GetDatabasePath().c_str(), &raw);
        sqlite3_stmt* erase = nullptr;
        sqlite3_prepare_v2(raw, "DELETE FROM AssetFile WHERE id = ?", -1, &erase, nullptr);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        // Asset i has its file at index i - 1. No transaction is open, so each DELETE commits by
        // itself.
        for (size_t i = 1; i <= kAssets; ++i)
        {
            ::unlink((theirs.vault + "/" + theirs.relativePaths[i - 1]).c_str());
            sqlite3_bind_int64(erase, 1, static_cast<sqlite3_int64>(i));
            sqlite3_step(erase);
            sqlite3_reset(erase);
        }
        rawSeconds += Seconds(start);
        sqlite3_finalize(erase);
        sqlite3_close(raw);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["recycled_per_s"] = kAssets * n / recycleSeconds;
    state.counters["raw_per_s"] = kAssets * n / rawSeconds;
    state.counters["ratio_vs_raw"] = recycleSeconds / rawSeconds;
}
// One iteration, as each one writes 20,000 font files before it has anything to measure.
BENCHMARK(BM_RecycleVsUnlinkDelete)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
