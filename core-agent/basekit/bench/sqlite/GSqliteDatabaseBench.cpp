// 100k rows written in one transaction, and a 100k-row result set read back
// cell by cell. Peak resident memory of the process is reported as a counter.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
const int kRows = 100000;

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

boost::shared_ptr<GSqliteDatabase> OpenFresh(const std::string& name)
{
    FmTestSandboxInstall();
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase());
    const std::string path = FmTestMakeTempFolder("bench") + "/" + name;
    if (db->Open(GFileSystemSpec(path), false) != 0 ||
        db->ExecNonQuery("CREATE TABLE FontFace (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                         "weight INTEGER, path TEXT)") != 0)
        db.reset();
    return db;
}

bool InsertRows(boost::shared_ptr<GSqliteDatabase>& db)
{
    GScopedSqliteTransaction tx;
    if (tx.Begin(db) != 0)
        return false;
    const std::string sql = "INSERT INTO FontFace (name, weight, path) VALUES (?1, ?2, ?3)";
    GSqliteBindValues params(3);
    for (int i = 0; i < kRows; ++i)
    {
        params[0] = GSqliteBindValue("Face " + std::to_string(i));
        params[1] = GSqliteBindValue(i % 1000);
        params[2] = GSqliteBindValue("/fonts/family" + std::to_string(i % 97) + "/face.otf");
        if (db->ExecNonQuery(sql, params) != 0)
            return false;
    }
    return tx.Commit() == 0;
}
}  // namespace

static void BM_Insert100kRowsInOneTransaction(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        boost::shared_ptr<GSqliteDatabase> db = OpenFresh("insert.db");
        state.ResumeTiming();
        if (!db || !InsertRows(db))
        {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.counters["rows"] = kRows;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_Insert100kRowsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Read100kRowResultset(benchmark::State& state)
{
    boost::shared_ptr<GSqliteDatabase> db = OpenFresh("read.db");
    if (!db || !InsertRows(db))
    {
        state.SkipWithError("setup failed");
        return;
    }
    unsigned long long checksum = 0;
    for (auto _ : state)
    {
        GSqliteResultset rs;
        if (db->ExecQuery("SELECT id, name, weight, path FROM FontFace ORDER BY id", &rs) != 0 ||
            rs.GetRowCount() != static_cast<unsigned int>(kRows))
        {
            state.SkipWithError("query failed");
            break;
        }
        const std::string nameCol("name");
        const std::string weightCol("weight");
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            unsigned int weight = 0;
            std::string name;
            std::string path;
            rs.GetValue(row, 0u, id);
            rs.GetValue(row, nameCol, name);
            rs.GetValue(row, weightCol, weight);
            rs.GetValue(row, 3u, path);
            checksum += id + weight + name.size() + path.size();
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["rows"] = kRows;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_Read100kRowResultset)->Unit(benchmark::kMillisecond)->Iterations(3);
