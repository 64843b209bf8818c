// The activation state of 1,000 set trees among 10,000 sets, read through
// GOrchidraSql::GetSetDataByIDs, and 100,000 fonts added to a library
// through GOrchidraSql::AddFontsToWorkgroup; each beside the same work done
// with plain prepared SQLite statements on a raw connection (the anchors, in
// the same program).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

namespace
{
// 1,000 trees of ten sets: a top-level set, three children, and two
// grandchildren under each child.
const int kTrees = 1000;
// One top set, three children and six grandchildren make ten. Ids are tree * 10 + 1 onward, so the
// insert loops and RequestedSets must use the same arithmetic.
const int kSetsPerTree = 10;
const int kFonts = 100000;

// A new font database file on the current schema: library 1, the set
// forest with counters that vary from set to set, and kFonts faces.
std::string NewDatabaseFile(const std::string& name)
{
    FmTestSandboxInstall();
    const std::string path = FmTestMakeTempFolder("bench") + "/" + name;
    boost::shared_ptr<GSqliteSchemaDef> spSchema(new GOrchidraSchemaDef());
    GSqliteDatabase db(spSchema);
    // An empty path is the failure signal here and after the script below; Connect tests for it.
    if (db.Open(GFileSystemSpec(path), true) != 0)
        return std::string();
    // Workgroup 2 is the target of the add-fonts runs. The recursive query stops at i = kFonts, so
    // the face ids are 1 to 100,000 without gaps, and both add-fonts runs count through that same
    // range.
    std::string sql =
        "BEGIN; INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3'), "
        "(2, 'Target', '3');"
        "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
        "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
        "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
        "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
        "VALUES (1, 1, 1, 'Family', 'TrueType');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kFonts) +
        ") INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
        "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
        "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
        "platform, system_font_kind) SELECT i, 1, 1, 1, 1, 'PS' || i, 'Face', 'Face', 'Face', '1.0', "
        "'TrueType', 0, i, 0, '1', '2', 0 FROM n;";
    for (int tree = 0; tree < kTrees; ++tree)
    {
        // Tree 2 starts at 21; its children are 22, 25 and 28, and its grandchildren 23, 24, 26,
        // 27, 29 and 30.
        const int top = tree * kSetsPerTree + 1;
        const std::string t = std::to_string(top);
        sql += "INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, fontCount, "
               "permActiveFontCount, tempActiveFontCount) VALUES (" + t + ", 1, NULL, 'Top', '/', 1, " +
               std::to_string(tree % 7) + ", " + std::to_string(tree % 3) + ", 0);";
        for (int c = 0; c < 3; ++c)
        {
            // The step of three leaves two free ids after each child for its grandchildren.
            const std::string child = std::to_string(top + 1 + c * 3);
            sql += "INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, fontCount, "
                   "permActiveFontCount, tempActiveFontCount) VALUES (" + child + ", 1, " + t +
                   ", 'Child', '/" + t + "/', 1, 4, " + std::to_string(c) + ", " +
                   std::to_string(tree % 2) + ");";
            // The lineage lists the ancestors but not the set itself: set 3 gets '/1/2/'. The
            // slashes on both sides keep a search for 1 from matching 11. The active counts are
            // not named here, so they take the schema's defaults.
            for (int g = 1; g <= 2; ++g)
                sql += "INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, "
                       "fontCount) VALUES (" + std::to_string(top + 1 + c * 3 + g) + ", 1, " + child +
                       ", 'Grand', '/" + t + "/" + child + "/', 1, 2);";
        }
    }
    sql += "COMMIT;";
    if (db.ExecNonQuery(sql) != 0)
        return std::string();
    db.Close();
    return path;
}

const std::string& SharedDatabase()
{
    // The static is initialised on the first call, so one file serves the whole process. Later
    // runs see what earlier ones left in it, and a failed build is remembered too, not retried.
    static const std::string path = NewDatabaseFile("sets.db");
    return path;
}

boost::shared_ptr<GSqliteDatabase> Connect()
{
    boost::shared_ptr<GSqliteDatabase> db;
    GSqliteDatabaseConnMgr& mgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    boost::shared_ptr<GSqliteSchemaDef> spSchema(new GOrchidraSchemaDef());
    // The checks run in order and stop at the first failure; the reset then guarantees a null
    // pointer, which callers test before use.
    if (SharedDatabase().empty() || mgr.SetDatabase(GFileSystemSpec(SharedDatabase()), spSchema) != 0 ||
        mgr.GetDatabaseConnection(db) != 0)
        db.reset();
    return db;
}

// The top-level sets of the trees: the 1,000 requested sets.
TUInt32Vector RequestedSets()
{
    TUInt32Vector ids;
    for (int tree = 0; tree < kTrees; ++tree)
        ids.push_back(static_cast<TUInt32>(tree * kSetsPerTree + 1));
    return ids;
}

// ---- The anchors ----

class RawConnection
{
public:
    RawConnection()
    {
        // SQLite usually hands back a handle even when opening fails, so it has to be closed
        // before the member is set to null.
        if (sqlite3_open(SharedDatabase().c_str(), &m_db) != SQLITE_OK)
        {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    // Closing a null handle does nothing. A connection with unfinalized statements refuses to
    // close, so the functions below finalize theirs first.
    ~RawConnection() { sqlite3_close(m_db); }
    sqlite3* Get() const { return m_db; }
    bool Exec(const char* sql) const
    {
        // With no connection this returns false, so a failed open surfaces at the first statement
        // a caller runs.
        return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};

// The same aggregate per set into a temporary table, then the join; one
// prepared statement for all sets.
bool PlainActivationStates(RawConnection& raw, const TUInt32Vector& ids, int& rows)
{
    // A temporary table is visible to this connection alone. The open BEGIN puts the inserts into
    // one transaction instead of one per set.
    if (!raw.Exec("CREATE TEMPORARY TABLE states (set_id INTEGER NOT NULL, state INTEGER NOT NULL); "
                  "CREATE INDEX states_idx ON states (set_id); BEGIN;"))
        return false;
    sqlite3_stmt* fill = nullptr;
    // The zero test comes first, so a tree without fonts gets 0 and not 2. For set 1 the named
    // counts sum to 0 + 3 * 4 + 6 * 2 = 24 fonts and 0 + 0 + 1 + 2 = 3 permanently active, so it
    // gets 4 if the defaults add nothing. GROUP BY makes an unknown id yield no row, where a bare
    // aggregate would yield one. The leading wildcard rules out an index lookup on lineage, so
    // each execution scans the sets.
    sqlite3_prepare_v2(raw.Get(),
                       "INSERT INTO states SELECT ?1, CASE WHEN SUM(permActiveFontCount) + "
                       "SUM(tempActiveFontCount) = 0 THEN 0 WHEN SUM(fontCount) = SUM(permActiveFontCount) "
                       "THEN 2 WHEN SUM(fontCount) = SUM(tempActiveFontCount) THEN 3 ELSE 4 END FROM FontSet "
                       "WHERE id = ?1 OR lineage LIKE '%/' || ?1 || '/%' GROUP BY workgroup_id",
                       -1, &fill, nullptr);
    // A failed prepare leaves the pointer null; the loop is then skipped, and finalizing null is
    // harmless.
    bool ok = fill != nullptr;
    for (size_t i = 0; ok && i < ids.size(); ++i)
    {
        sqlite3_bind_int64(fill, 1, ids[i]);
        ok = sqlite3_step(fill) == SQLITE_DONE;
        // A stepped statement must be reset before its parameter can be bound again.
        sqlite3_reset(fill);
    }
    sqlite3_finalize(fill);
    ok = ok && raw.Exec("COMMIT;");
    sqlite3_stmt* read = nullptr;
    // Each state joins to one set by its id, so the count equals the number of requested sets that
    // exist: 1,000 for this forest.
    sqlite3_prepare_v2(raw.Get(), "SELECT FontSet.id, state FROM FontSet JOIN states ON set_id = FontSet.id",
                       -1, &read, nullptr);
    rows = 0;
    while (ok && read && sqlite3_step(read) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(read);
    // The drop stands first so that an earlier failure cannot short-circuit it; otherwise the next
    // iteration's CREATE would fail. The reading statement has to be finalized by now, because
    // SQLite refuses to drop a table that is still being read.
    return raw.Exec("DROP TABLE states;") && ok;
}

bool PlainAddFonts(RawConnection& raw, int workgroupID)
{
    // IMMEDIATE takes the write lock up front, so a busy database fails here and not halfway
    // through the inserts.
    if (!raw.Exec("BEGIN IMMEDIATE;"))
        return false;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw.Get(),
                       "INSERT OR IGNORE INTO FontFaceWorkgroup ( FontFace_id, FontWorkgroup_id, "
                       "webFontUUID ) VALUES ( ?1, ?2, ?3 )",
                       -1, &insert, nullptr);
    bool ok = insert != nullptr;
    for (int font = 1; ok && font <= kFonts; ++font)
    {
        sqlite3_bind_int64(insert, 1, font);
        sqlite3_bind_int64(insert, 2, workgroupID);
        // Length 0 with a non-null pointer binds empty text, not NULL. SQLITE_STATIC fits because
        // the literal outlives the statement.
        sqlite3_bind_text(insert, 3, "", 0, SQLITE_STATIC);
        // OR IGNORE also ends in SQLITE_DONE when a duplicate row is skipped, so success here does
        // not prove a row was added; the link count shows that.
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The trailing test makes a successful ROLLBACK still report failure.
    return raw.Exec(ok ? "COMMIT;" : "ROLLBACK;") && ok;
}

long long CountLinks(RawConnection& raw)
{
    sqlite3_stmt* s = nullptr;
    // -1 marks a failed query, as 0 is a valid count for an empty table.
    long long n = -1;
    sqlite3_prepare_v2(raw.Get(), "SELECT COUNT(*) FROM FontFaceWorkgroup", -1, &s, nullptr);
    if (s && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}
}  // namespace

static void BM_ActivationStateOf1000SetTreesAmong10k(benchmark::State& state)
{
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    // Connecting before the loop keeps the building of the shared file, if this is its first use,
    // out of the timing.
    boost::shared_ptr<GSqliteDatabase> db = Connect();
    const TUInt32Vector ids = RequestedSets();
    const std::vector<GSqliteQuery::SDataColumnSpec> specs = {GSqliteQuery::SDataColumnSpec(
        GOrchidraColumnID::GetSetActivationStateColumnName(), "", GSqliteQuery::eNoSorting, false, false)};
    unsigned int rows = 0;
    for (auto _ : state)
    {
        GSqliteResultset rs;
        // A null connection is tested inside the loop so that it is reported as an error of this
        // run.
        if (!db || GOrchidraSql::GetSetDataByIDs(db, ids, specs, rs) != 0)
        {
            state.SkipWithError("GetSetDataByIDs failed");
            break;
        }
        rows = rs.GetRowCount();
    }
    state.counters["rows"] = rows;
    // This function's own reference goes first, then the manager is told to clear its connections.
    db.reset();
    GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
}
BENCHMARK(BM_ActivationStateOf1000SetTreesAmong10k)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_PlainActivationStateOf1000SetTrees(benchmark::State& state)
{
    RawConnection raw;
    const TUInt32Vector ids = RequestedSets();
    int rows = 0;
    for (auto _ : state)
    {
        if (!PlainActivationStates(raw, ids, rows))
        {
            state.SkipWithError("plain statements failed");
            break;
        }
    }
    // Should equal the counter of the run above; a difference means the two did not do the same
    // work.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PlainActivationStateOf1000SetTrees)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times `addFonts` on an emptied link table, kFonts links each time.
template <typename TAddFonts>
void RunAddFonts(benchmark::State& state, RawConnection& raw, TAddFonts addFonts)
{
    long long links = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Outside an explicit transaction the DELETE commits at once. This matters when addFonts
        // writes through another connection, which an open transaction here would block.
        const bool cleared = raw.Exec("DELETE FROM FontFaceWorkgroup;");
        state.ResumeTiming();
        if (!cleared || !addFonts())
        {
            state.SkipWithError("adding the fonts failed");
            break;
        }
        state.PauseTiming();
        // Counted untimed and overwritten on each pass, so the counter shows the last iteration:
        // 100,000 when every link was stored.
        links = CountLinks(raw);
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links);
    // The flag multiplies by the iterations and divides by the time: three iterations in 1.5 s
    // give 300,000 / 1.5 = 200,000 fonts per second.
    state.counters["fonts_per_s"] =
        benchmark::Counter(kFonts, benchmark::Counter::kIsIterationInvariantRate);
}

static void BM_AddFontsToWorkgroup100k(benchmark::State& state)
{
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    boost::shared_ptr<GSqliteDatabase> db = Connect();
    std::vector<SFontAddedInfo> fonts;
    for (int font = 1; font <= kFonts; ++font)
        fonts.push_back(SFontAddedInfo(static_cast<TUInt32>(font)));
    // A second connection to the same file, used just to empty and count the table; the inserts go
    // through db.
    RawConnection raw;
    RunAddFonts(state, raw,
                [&]() { return db && GOrchidraSql::AddFontsToWorkgroup(db, fonts, 2) == 0; });
    db.reset();
    GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
}
BENCHMARK(BM_AddFontsToWorkgroup100k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PlainPreparedInsert100kFonts(benchmark::State& state)
{
    RawConnection raw;
    // Here one connection clears, inserts and counts, so PlainAddFonts must have ended its
    // transaction before it returns.
    RunAddFonts(state, raw, [&]() { return PlainAddFonts(raw, 2); });
}
BENCHMARK(BM_PlainPreparedInsert100kFonts)->Unit(benchmark::kMillisecond)->Iterations(3);
