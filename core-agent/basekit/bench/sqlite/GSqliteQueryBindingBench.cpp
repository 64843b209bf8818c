// One face looked up by its PostScript name among 100,000 (an indexed
// equality, a new name each time), the query built by GSqliteQuery:
//
// - BM_LookUpPreparedOnce: the anchor, plain SQLite with the statement
//   prepared once and the name bound;
// - BM_LookUpBound: GSqliteDatabase::ExecQuery of the query, as the code runs
//   it: the names are bound, so the connection's kept statement is reused;
// - BM_LookUpLiteralText: the query's literal text run as it stands, each
//   name a new statement text that is parsed again.
//
// "ratio" is the thread's CPU time per look-up against the anchor's in the
// same run (CPU time: a loaded machine stretches wall time at random).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <string>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

namespace
{
const int kFaces = 100000;
double gAnchorNs = 0;

std::string NameOf(int i)
{
    return "Face-" + std::to_string(i % kFaces);
}

const std::string& DatabasePath()
{
    static const std::string path = []
    {
        FmTestSandboxInstall();
        const std::string file = FmTestMakeTempFolder("bench") + "/faces.db";
        GSqliteDatabase db;
        if (db.Open(GFileSystemSpec(file), true) != 0 ||
            db.ExecNonQuery("CREATE TABLE FontFace (id INTEGER PRIMARY KEY, postscript_name TEXT NOT NULL);"
                            "CREATE INDEX FontFace_postscript_name_idx ON FontFace (postscript_name);"
                            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 100000) "
                            "INSERT INTO FontFace (postscript_name) SELECT 'Face-' || i FROM n;") != 0)
            return std::string();
        return file;
    }();
    return path;
}

void BuildLookUp(GSqliteQuery& query, const std::string& name)
{
    boost::shared_ptr<GSqliteSimpleOperator> spName(new GSqliteSimpleOperator());
    (void)spName->Init(GSqliteSimpleOperator::kOperator_Equals, "FontFace", "postscript_name", name, true);
    (void)query.AddColumn("FontFace__id");
    (void)query.AddTableToFromClause("FontFace");
    (void)query.SetRootOperator(spName);
}

double ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void Report(benchmark::State& state, double startNs, size_t found)
{
    const double ns = (ThreadCpuNs() - startNs) / static_cast<double>(state.iterations());
    if (gAnchorNs == 0)
        gAnchorNs = ns;
    state.counters["ratio"] = ns / gAnchorNs;
    if (static_cast<benchmark::IterationCount>(found) != state.iterations())
        state.SkipWithError("a look-up did not find its face");
}

void BM_LookUpPreparedOnce(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (DatabasePath().empty() || sqlite3_open(DatabasePath().c_str(), &raw) != SQLITE_OK ||
        sqlite3_prepare_v2(raw, "SELECT id FROM FontFace WHERE postscript_name = ?1", -1, &stmt, nullptr) != SQLITE_OK)
    {
        state.SkipWithError("no database");
        sqlite3_close(raw);
        return;
    }
    int i = 0;
    size_t found = 0;
    const double start = ThreadCpuNs();
    for (auto _ : state)
    {
        const std::string name = NameOf(i++ * 7919);
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found += sqlite3_column_int(stmt, 0) > 0;
        sqlite3_reset(stmt);
    }
    gAnchorNs = 0;
    Report(state, start, found);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

void RunThroughDatabase(benchmark::State& state, bool bBound)
{
    GSqliteDatabase db;
    if (DatabasePath().empty() || db.Open(GFileSystemSpec(DatabasePath()), false) != 0)
    {
        state.SkipWithError("no database");
        return;
    }
    int i = 0;
    size_t found = 0;
    const double start = ThreadCpuNs();
    for (auto _ : state)
    {
        GSqliteQuery query;
        BuildLookUp(query, NameOf(i++ * 7919));
        GSqliteResultset rs;
        std::string sql;
        if (bBound)
            (void)db.ExecQuery(query, rs);
        else if (query.GetSqlString(sql) == 0)
            (void)db.ExecQuery(&rs, sql);
        found += rs.GetRowCount();
    }
    Report(state, start, found);
}

void BM_LookUpBound(benchmark::State& state)
{
    RunThroughDatabase(state, true);
}
void BM_LookUpLiteralText(benchmark::State& state)
{
    RunThroughDatabase(state, false);
}
}  // namespace

BENCHMARK(BM_LookUpPreparedOnce);
BENCHMARK(BM_LookUpBound);
BENCHMARK(BM_LookUpLiteralText);
