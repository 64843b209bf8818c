// The set manager on a library of 100,000 faces (local personal library 1,
// all faces in it), each against its anchor in the same program on a plain
// sqlite3 connection to the same file:
//
// - BM_AddFontsToSet: GOrchidraSetManager::AddFontsToSets with all 100,000
//   faces and one set (the checks, the library's add, the memberships in
//   one transaction); anchor BM_RawMembershipInserts: 100,000 prepared
//   INSERTs of the memberships in one transaction.
// - BM_DeleteSetTree: DeleteSets of the root of a tree of 10,001 sets (100
//   children of 99 children each), 10 fonts in each set; anchor
//   BM_RawTreeDelete: one DELETE of the tree's memberships and one of its
//   set rows.
//
// The memberships or the tree are put back outside the timing before each
// iteration.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSetManager.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
// Fill numbers the faces 1 to kFaces without gaps, and AllFaces and the raw insert loop count
// through the same range, so a change here reaches all three.
const int kFaces = 100000;
const int kChildren = 100;
const int kGrandchildren = 99;
// Set ids must not collide: 1 is the target set, 1000 the root, 2000 to 2099 the children and
// 100000 to 109899 the grandchildren.
const int kRootSet = 1000;
const int kTargetSet = 1;

// Two connections to one database file: db comes from the connection manager, raw is a plain
// handle for the set-up and the anchors. While ok is false, each benchmark ends with an error
// instead of a timing.
struct SLibrary
{
    GOrchidraSql::TDatabasePtr db;
    sqlite3* raw = nullptr;
    bool ok = false;
};

// Takes several statements separated by semicolons. sqlite3_exec stops at the first one that
// fails, so true means that all of them ran.
bool Step(sqlite3* raw, const std::string& sql)
{
    return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs once on the empty schema. Rows that others refer to go in first: foundry, classification
// and family before the family group, then the library, the faces and their library memberships.
// Set 1 starts without fonts.
bool Fill(sqlite3* raw)
{
    // The recursive query starts at 1 and adds a row while i < kFaces, so it yields exactly 1 to
    // 100000. Face 7 gets the PostScript name 'Face-7' and the seal 7, so the faces differ in
    // both.
    return Step(raw,
                "BEGIN;"
                "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
                "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
                "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
                "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                "VALUES (1, 1, 1, 'Family', 'TrueType');"
                "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                "modification_date) VALUES (1, 'Library', '3', '--', '', '--', '');"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kFaces) +
                    ") INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                    "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                    "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                    "platform, system_font_kind) SELECT i, 1, 1, 1, 1, 'Face-' || i, 'Face', 'Face', 'Face', "
                    "'1.0', 'TrueType', 0, i, 0, '1', '2', 0 FROM n;"
                    "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace;"
                    "INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, isServerPermActive, "
                    "appIdentifier, user_id) VALUES (1, 1, NULL, 'Target', '/', 0, 0, '', 0);"
                    "COMMIT;");
}

// The tree under kRootSet, with 10 fonts in each set.
bool MakeTree(sqlite3* raw)
{
    const std::string root = std::to_string(kRootSet);
    // The root has no parent and the lineage '/'. A set's lineage lists its ancestors but not
    // itself, so the children get '/1000/'.
    std::string sql = "BEGIN; INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, "
                      "isServerPermActive, appIdentifier, user_id) VALUES (" +
                      root + ", 1, NULL, 'Root', '/', 0, 0, '', 0);";
    // Children 2000..2099, grandchildren 100000 + child * 100 + k.
    sql += "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
           std::to_string(kChildren - 1) +
           ") INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, isServerPermActive, "
           "appIdentifier, user_id) SELECT 2000 + i, 1, " + root + ", 'Child', '/" + root +
           "/', 0, 0, '', 0 FROM c;";
    // Here i runs from 0 to 9899, and integer division picks the parent: 0 to 98 go to child 2000,
    // 99 to 197 to child 2001, and 9899 to child 2099. Set 100099 thus has the lineage
    // '/1000/2001/'.
    sql += "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
           std::to_string(kChildren * kGrandchildren - 1) +
           ") INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, isServerPermActive, "
           "appIdentifier, user_id) SELECT 100000 + i, 1, 2000 + i / " + std::to_string(kGrandchildren) +
           ", 'Grandchild', '/" + root + "/' || (2000 + i / " + std::to_string(kGrandchildren) +
           ") || '/', 0, 0, '', 0 FROM c;";
    // Pairs faces 1 to 10 with each set of the tree, 100,010 rows in all. The root is matched by
    // id because its own lineage is '/'; the pattern finds the sets below it.
    sql += "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) SELECT f.id, s.id FROM FontSet s JOIN FontFace f "
           "ON f.id <= 10 WHERE s.id = " + root + " OR s.lineage LIKE '/" + root + "/%';";
    return Step(raw, sql + "COMMIT;");
}

SLibrary& Library()
{
    // The static local builds the library at the first call, and all four benchmarks share it.
    // Each one must therefore restore the rows it needs before it times anything.
    static SLibrary library = [] {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        SLibrary lib;
        const std::string path = FmTestMakeTempFolder("bench") + "/fonts.db";
        boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
        GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(path), schema);
        GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(lib.db, true, false);
        // Opened without SQLITE_OPEN_CREATE, so the file must already exist; that is why the
        // managed connection comes first.
        sqlite3_open_v2(path.c_str(), &lib.raw, SQLITE_OPEN_READWRITE, nullptr);
        // sqlite3_open_v2 can set a handle even when it fails, so a non-null raw proves little;
        // Fill succeeding shows that the connection and the tables work.
        lib.ok = lib.db && lib.raw && Fill(lib.raw);
        return lib;
    }();
    return library;
}

std::vector<TUInt32> AllFaces()
{
    std::vector<TUInt32> ids;
    for (int id = 1; id <= kFaces; ++id)
        ids.push_back(static_cast<TUInt32>(id));
    return ids;
}

void BM_AddFontsToSet(benchmark::State& state)
{
    SLibrary& lib = Library();
    const std::vector<TUInt32> fonts = AllFaces();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Empties the target set, so that every iteration inserts all the memberships anew. It
        // also clears what the previous iteration or benchmark left there.
        const bool cleared = Step(lib.raw, "DELETE FROM FontFaceSet WHERE FontSet_id = 1;");
        state.ResumeTiming();
        bool problems = false;
        if (!lib.ok || !cleared ||
            GOrchidraSetManager::GetSharedInstance().AddFontsToSets(fonts, {kTargetSet}, problems) != 0)
        {
            state.SkipWithError("adding the fonts failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
// The fixed count keeps the benchmark library from searching for an iteration count, which would
// repeat the costly untimed set-up.
BENCHMARK(BM_AddFontsToSet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawMembershipInserts(benchmark::State& state)
{
    SLibrary& lib = Library();
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool cleared = Step(lib.raw, "DELETE FROM FontFaceSet WHERE FontSet_id = 1;");
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once rather than at the first insert. If a step
        // of this chain fails, stmt stays null, the loop is skipped and sqlite3_finalize does
        // nothing.
        bool ok = lib.ok && cleared && Step(lib.raw, "BEGIN IMMEDIATE;") &&
                  sqlite3_prepare_v2(lib.raw, "INSERT OR IGNORE INTO FontFaceSet (FontFace_id, FontSet_id) "
                                              "VALUES (?1, 1);",
                                     -1, &stmt, nullptr) == SQLITE_OK;
        for (int id = 1; ok && id <= kFaces; ++id)
        {
            sqlite3_bind_int(stmt, 1, id);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            // A stepped statement must be reset before the next sqlite3_bind_int, which would
            // otherwise be refused.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        if (!ok || !Step(lib.raw, "COMMIT;"))
        {
            state.SkipWithError("the inserts failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_RawMembershipInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteSetTree(benchmark::State& state)
{
    SLibrary& lib = Library();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The tree has the same ids each time, so the timed delete must have removed the previous
        // one before it can be built again.
        const bool made = lib.ok && MakeTree(lib.raw);
        state.ResumeTiming();
        if (!made || GOrchidraSetManager::GetSharedInstance().DeleteSets({kRootSet}, false) != 0)
        {
            state.SkipWithError("deleting the tree failed");
            break;
        }
    }
    // Counts sets, not memberships: 1 + 100 + 9,900 = 10,001 per iteration.
    state.SetItemsProcessed(state.iterations() * (1 + kChildren + kChildren * kGrandchildren));
}
BENCHMARK(BM_DeleteSetTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawTreeDelete(benchmark::State& state)
{
    SLibrary& lib = Library();
    const std::string root = std::to_string(kRootSet);
    const std::string tree = "SELECT id FROM FontSet WHERE id = " + root + " OR lineage LIKE '/" + root + "/%'";
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool made = lib.ok && MakeTree(lib.raw);
        state.ResumeTiming();
        // Memberships go first because both deletes find the tree through FontSet; with the set
        // rows gone, the subquery would match nothing and the memberships would stay.
        if (!made || !Step(lib.raw, "BEGIN IMMEDIATE; DELETE FROM FontFaceSet WHERE FontSet_id IN (" + tree +
                                        "); DELETE FROM FontSet WHERE id IN (" + tree + "); COMMIT;"))
        {
            state.SkipWithError("the delete failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (1 + kChildren + kChildren * kGrandchildren));
}
BENCHMARK(BM_RawTreeDelete)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
