// Attribute links and activation state at library scale, on a font database
// file of 10,000 faces (each with one file, in one library and one set).
//
// BM_AddKeywordTo10kFaces links one keyword to every face through
// GOrchidraSql::AddKeywordsToFonts; its anchor, BM_PlainPreparedLinkInserts,
// inserts the same 10,000 link rows with one prepared INSERT per row in one
// transaction on a plain SQLite connection to the same file. The ratio of
// the two is the cost of the SQL layer. The activation benchmarks write the
// activation state of every face (one transaction around the calls, as the
// activation engine holds) and read it back for all of them.
// BM_ActivationOfFiftyFacesWrittenAheadAndFinal times the two batches the
// agent writes for one activation of 50 faces, each in its own transaction.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
// Also the count that the link and activation checks expect, so the fill and the checks change
// together.
const int kFaces = 10000;

// The SDK's connection, the path through which a plain connection opens the same file, and the ids
// of all faces in ascending order.
struct SLibrary
{
    GOrchidraSql::TDatabasePtr db;
    std::string path;
    std::vector<TUInt32> faces;
};

bool Exec(GOrchidraSql::TDatabasePtr& db, const std::string& sql)
{
    return db->ExecNonQuery(sql) == 0;
}

// Built once, on the first call, and shared by all benchmarks here, so rows that one of them
// leaves behind are still there for the next. Each benchmark calls it before its loop, which keeps
// the build out of the timing.
SLibrary& Library()
{
    static SLibrary library = [] {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        SLibrary lib;
        lib.path = FmTestMakeTempFolder("bench") + "/fonts.db";
        boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
        lib.db.reset(new GSqliteDatabase(schema));
        lib.db->Open(GFileSystemSpec(lib.path), true);
        // The BEGIN opens a transaction that stays open across all the Exec calls below until the
        // COMMIT. The parent rows all get id 1, which the face rows and links then name as a
        // constant.
        std::string sql = "BEGIN; INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
                          "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
                          "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
                          "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, "
                          "font_type) VALUES (1, 1, 1, 'Family', 'TrueType');"
                          "INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3');"
                          "INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES "
                          "(1, 1, 'Set', '/', 0);"
                          "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'Warm');";
        Exec(lib.db, sql);
        // One statement per row: a text of many statements is parsed anew
        // from each statement on.
        for (int id = 1; id <= kFaces; ++id)
        {
            // The number becomes the face's id, its PostScript name and its glyph seal, so faces
            // differ in those and agree in the rest: face 7 is 'PS7' with seal 7.
            const std::string n = std::to_string(id);
            Exec(lib.db,
                 "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, "
                 "family_id, scanned_family_group_id, postscript_name, display_name, full_name, "
                 "win_full_name, font_version, type, kerning_chk, glyphseal_chk, "
                 "legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) VALUES (" +
                     n + ", 1, 1, 1, 1, 'PS" + n + "', 'F', 'F', 'F', '1.0', 'TrueType', 0, " + n +
                     ", 0, '1', '2', 0);");
            Exec(lib.db, "INSERT INTO AssetFile (id, local_path, local_dir, file_size, "
                         "isDizovariFile) VALUES (" + n + ", 'f/" + n + ".ttf', 'f', 1, 1);");
            // Without a column list the values must match the table's columns in number; their
            // order does not matter here because both are n.
            Exec(lib.db, "INSERT INTO FontFaceFile VALUES (" + n + ", " + n + ");");
            Exec(lib.db, "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
                             n + ", 1);");
            Exec(lib.db, "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" + n + ", 1);");
            lib.faces.push_back(static_cast<TUInt32>(id));
        }
        // Emptied first, or the BEGIN and the parent rows would be sent a second time along with
        // the COMMIT.
        sql.clear();
        Exec(lib.db, sql + "COMMIT;");
        return lib;
    }();
    return library;
}

// Empties the table outside the timing, so each round inserts the same 10,000 links instead of
// meeting those of the round before. For the plain benchmark the delete runs on the SDK's
// connection, and must be over before the other connection asks for the write lock.
void ClearLinks(benchmark::State& state, SLibrary& lib)
{
    state.PauseTiming();
    if (!Exec(lib.db, "DELETE FROM FontFaceKeyword;"))
        state.SkipWithError("clearing the links failed");
    state.ResumeTiming();
}

// Since each round clears the links first, the count covers the last round alone: 10,000 rows
// however many rounds ran.
void CheckLinks(benchmark::State& state, SLibrary& lib)
{
    GSqliteResultset rs;
    unsigned int count = 0;
    if (lib.db->ExecQuery(&rs, std::string("SELECT COUNT(*) FROM FontFaceKeyword;")) != 0 ||
        rs.GetValue(0, 0u, count) != 0 || count != kFaces)
        state.SkipWithError("wrong number of links");
    state.counters["links"] = count;
}

void BM_AddKeywordTo10kFaces(benchmark::State& state)
{
    SLibrary& lib = Library();
    for (auto _ : state)
    {
        ClearLinks(state, lib);
        if (GOrchidraSql::AddKeywordsToFonts(lib.db, {1}, lib.faces, GDateTime::kEmptyDateTime) != 0)
            state.SkipWithError("AddKeywordsToFonts failed");
    }
    CheckLinks(state, lib);
}

void BM_PlainPreparedLinkInserts(benchmark::State& state)
{
    SLibrary& lib = Library();
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(lib.path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        state.SkipWithError("open failed");
        return;
    }
    // Made once, before the loop, and kept alive until after the last insert, which the uncopied
    // binding below depends on.
    const std::string date = GDateTime().GetAsISO8601String(true);
    for (auto _ : state)
    {
        ClearLinks(state, lib);
        sqlite3_stmt* stmt = nullptr;
        // Takes the write lock at once and puts all the inserts under a single commit.
        sqlite3_exec(raw, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(raw,
                           "INSERT OR IGNORE INTO FontFaceKeyword (FontFace_id, FontKeyword_id, "
                           "uploaded, date_updated) VALUES (?1, ?2, 0, ?3);",
                           -1, &stmt, nullptr);
        for (TUInt32 face : lib.faces)
        {
            // Every parameter is bound anew for each face, so no clearing of bindings is needed
            // between rows.
            sqlite3_bind_int64(stmt, 1, face);
            sqlite3_bind_int64(stmt, 2, 1);
            // SQLITE_STATIC tells SQLite not to copy the text; date is constant and outlives the
            // statement.
            sqlite3_bind_text(stmt, 3, date.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(stmt);
        }
        // Has to come before sqlite3_close, which refuses to close a connection that still has
        // open statements.
        sqlite3_finalize(stmt);
        sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr);
    }
    // The rows are committed by now, so CheckLinks can count them through the SDK's own
    // connection.
    sqlite3_close(raw);
    CheckLinks(state, lib);
}

// Writes the same mode and activation id to every face. The transaction around the loop keeps the
// 10,000 calls from committing one by one.
void WriteActivationState(benchmark::State& state, SLibrary& lib, unsigned long long activationID)
{
    GScopedSqliteTransaction transaction;
    transaction.Begin(lib.db);
    for (TUInt32 face : lib.faces)
        if (GOrchidraSql::SetActivationState(lib.db, face, kActivationMode_userTemporary,
                                             activationID) != 0)
            state.SkipWithError("SetActivationState failed");
    transaction.Commit();
}

void BM_WriteActivationStateOf10kFaces(benchmark::State& state)
{
    SLibrary& lib = Library();
    // Raised before each use, so the first round writes 2, the next 3, and within a run no round
    // repeats the id that the rows already hold.
    unsigned long long activationID = 1;
    for (auto _ : state)
        WriteActivationState(state, lib, ++activationID);
    state.counters["faces"] = kFaces;
}

void BM_ReadActivationStateOf10kFaces(benchmark::State& state)
{
    SLibrary& lib = Library();
    // Activates the faces itself, so the result does not depend on the write benchmark having run
    // first.
    WriteActivationState(state, lib, 1);
    size_t active = 0;
    for (auto _ : state)
    {
        // Both containers are new in each round, so results cannot pile up from one round to the
        // next.
        std::vector<TUInt32> ids;
        std::map<TUInt32, bool> activated;
        if (GOrchidraSql::GetActiveFontIDs(lib.db, lib.faces, ids, false, false) != 0 ||
            GOrchidraSql::GetFontIsActivated(lib.db, 1, lib.faces, activated) != 0)
            state.SkipWithError("reading back failed");
        active = ids.size();
        // Counts the true values and not the entries, as a face listed with false must not pass.
        // The walk over the map is part of the measured time.
        if (std::count_if(activated.begin(), activated.end(),
                          [](const std::pair<const TUInt32, bool>& e) { return e.second; }) != kFaces)
            state.SkipWithError("not every face reads as activated");
    }
    if (active != static_cast<size_t>(kFaces))
        state.SkipWithError("wrong number of active faces");
    state.counters["faces"] = static_cast<double>(active);
}

// One activation of 50 faces as the agent writes it: the requested mode
// ahead (new rows, the registration's token still to come), then the final
// state with the real token; each its own transaction. The faces are made
// inactive again between rounds, outside the timing.
void BM_ActivationOfFiftyFacesWrittenAheadAndFinal(benchmark::State& state)
{
    SLibrary& lib = Library();
    // Offsets 100 to 149 of the list, which are the faces with ids 101 to 150.
    const std::vector<TUInt32> faces(lib.faces.begin() + 100, lib.faces.begin() + 150);
    // Collects one entry per face and hands over all 50 in a single call; building the list is
    // timed as well.
    auto batch = [&](EActivationMode mode, unsigned long long token) {
        std::vector<GOrchidraSql::SActivationState> states;
        for (TUInt32 face : faces)
            states.push_back({face, mode, token});
        if (GOrchidraSql::SetActivationStates(lib.db, states) != 0)
            state.SkipWithError("SetActivationStates failed");
    };
    // Raised before each final write: the first round stores 1001, the second 1002.
    unsigned long long token = 1000;
    double ahead = 0;
    double final = 0;
    for (auto _ : state)
    {
        // The benchmark's own timer only gives the round as a whole, so the two batches are told
        // apart with clock readings of their own.
        const auto t0 = std::chrono::steady_clock::now();
        // ~0ULL holds the token's place until the second batch overwrites it for the same faces.
        batch(kActivationMode_pluginAuto, ~0ULL);
        const auto t1 = std::chrono::steady_clock::now();
        batch(kActivationMode_pluginAuto, ++token);
        const auto t2 = std::chrono::steady_clock::now();
        ahead += std::chrono::duration<double, std::milli>(t1 - t0).count();
        final += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        batch(kActivationMode_inactive, 0);
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the number of rounds: 30 ms gathered over 10 rounds is
    // reported as 3 ms.
    state.counters["ahead_ms"] = benchmark::Counter(ahead, benchmark::Counter::kAvgIterations);
    state.counters["final_ms"] = benchmark::Counter(final, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_AddKeywordTo10kFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainPreparedLinkInserts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteActivationStateOf10kFaces)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReadActivationStateOf10kFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// UseRealTime goes by the wall clock instead of CPU time, so time spent waiting for the disk
// counts, as it does in the two counters.
BENCHMARK(BM_ActivationOfFiftyFacesWrittenAheadAndFinal)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}  // namespace
