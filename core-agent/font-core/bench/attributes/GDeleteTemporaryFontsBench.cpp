// Deleting 10,000 temporary fonts through the font manager (batches of 10,
// each its own notifying transaction, with the stop check between them),
// beside the anchor: plain prepared SQLite deletes of the same rows on a raw
// connection, committed in the same batches. Both start from copies of one
// database file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FcDeletingFontManager.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
// Together these fix the expected number of batches, 10000 / 10 = 1000, which the font manager's
// run is checked against. The raw loop uses kBatch as its commit size.
const int kFonts = 10000;
const int kBatch = 10;

// The template: library 1 holding kFonts faces left in place temporarily.
const std::string& TemplateFile()
{
    // Built on the first call and kept for the rest of the program. The path is empty if the
    // database could not be opened or filled, and db is gone before the path is handed out for
    // copying.
    static const std::string path = [] {
        FmTestSandboxInstall();
        const std::string file = FmTestMakeTempFolder("bench") + "/template.db";
        boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
        GSqliteDatabase db(schema);
        if (db.Open(GFileSystemSpec(file), true) != 0)
            return std::string();
        const std::string n = std::to_string(kFonts);
        // One transaction for everything. The recursive query counts from 1 to kFonts and makes a
        // face of each number, PS1 to PS10000, and the last insert links them all to library 1.
        // The fontLocation '3' is the value by which the raw benchmark selects its rows.
        const std::string sql =
            "BEGIN; INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3');"
            "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
            "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
            "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
            "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
            "VALUES (1, 1, 1, 'Family', 'TrueType');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
            ") INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
            "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
            "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
            "platform, system_font_kind) SELECT i, 1, 1, 1, 1, 'PS' || i, 'Face', 'Face', 'Face', '1.0', "
            "'TrueType', 0, i, 0, '3', '2', 0 FROM n;"
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace;"
            "COMMIT;";
        return db.ExecNonQuery(sql) == 0 ? file : std::string();
    }();
    return path;
}

// A fresh copy of the template.
std::string CopyOfTemplate()
{
    // A new folder each time, so every iteration starts with all the rows that the one before
    // deleted.
    const std::string copy = FmTestMakeTempFolder("run") + "/fonts.db";
    if (GFileSystem::OSCopyFileTo(GFileSystemSpec(TemplateFile()), GFileSystemSpec(copy)) != 0)
        return std::string();
    return copy;
}

void BM_FontManagerDeleteAllTemporaryFonts(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string file = CopyOfTemplate();
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        // Points the shared connection manager at this iteration's copy; this has to happen before
        // the manager below starts deleting.
        if (file.empty() || connMgr.SetDatabase(GFileSystemSpec(file), boost::make_shared<GOrchidraSchemaDef>()) != 0)
        {
            state.SkipWithError("no database");
            return;
        }
        FcDeletingFontManager manager;
        state.ResumeTiming();
        // A zero result isn't enough: the count of deletions must also be 1000, so a run that
        // stopped early or used another batch size is not reported as a time.
        if (manager.DeleteAllTemporaryFonts(true) != 0 || manager.deletions != kFonts / kBatch)
        {
            state.SkipWithError("deletion failed");
            return;
        }
        // Dropping the connection stays outside the measured time, as sqlite3_close does in the
        // raw run.
        state.PauseTiming();
        (void)connMgr.RemoveConnection();
        state.ResumeTiming();
    }
    // Fonts, not batches, are the items, so both benchmarks report deleted fonts a second.
    state.SetItemsProcessed(state.iterations() * kFonts);
}
BENCHMARK(BM_FontManagerDeleteAllTemporaryFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqliteDeletes(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string file = CopyOfTemplate();
        sqlite3* db = nullptr;
        if (file.empty() || sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        // Preparing the statements and collecting the ids are timed as part of the anchor.
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* link = nullptr;
        sqlite3_stmt* face = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM FontFace WHERE fontLocation = '3'", -1, &select, nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM FontFaceWorkgroup WHERE FontFace_id = ?", -1, &link, nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM FontFace WHERE id = ?", -1, &face, nullptr);
        std::vector<sqlite3_int64> ids;
        // Reads every id before the first delete, so no query is still walking FontFace while its
        // rows go.
        while (sqlite3_step(select) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(select, 0));
        for (size_t start = 0; start < ids.size(); start += kBatch)
        {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            // The bound stops a last, shorter batch at the end: with 25 ids the third batch would
            // cover 20 to 24.
            for (size_t i = start; i < std::min(ids.size(), start + kBatch); ++i)
            {
                // The library link goes first, then the face it refers to.
                for (sqlite3_stmt* statement : {link, face})
                {
                    sqlite3_bind_int64(statement, 1, ids[i]);
                    sqlite3_step(statement);
                    sqlite3_reset(statement);
                }
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Finalized before the close below, which would otherwise fail with the statements still
        // open.
        sqlite3_finalize(select);
        sqlite3_finalize(link);
        sqlite3_finalize(face);
        state.PauseTiming();
        sqlite3_close(db);
        // Checked after the work and off the clock: a copy that lacked faces would make the anchor
        // look faster than it is.
        if (ids.size() != static_cast<size_t>(kFonts))
            state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFonts);
}
BENCHMARK(BM_RawSqliteDeletes)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
