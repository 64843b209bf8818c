// A client's start-up on a library of 100,000 faces (GFontLibraryFixture.h):
// GOrchidraSdk::Initialize from a released database to an open, checked
// connection, as fontctl and plug-ins start: the database is unchanged since
// the last good integrity check, so the check is skipped. Anchors in the same program, on
// a plain sqlite3 connection to the same file: open, read the schema
// version and run PRAGMA integrity_check (what start-up checks), and the
// same with PRAGMA quick_check.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GFontLibraryFixture.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
TUInt32 Initialize()
{
    return GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                    GOrchidraSdk::kSDKHostType_Generic, 0);
}

// The vault's database, made by a first start-up and then filled.
const std::string& DatabasePath()
{
    static const std::string path = [] {
        FmTestSandboxInstall();
        if (Initialize() != 0)
            return std::string();
        GFileSystemSpec vault;
        GOrchidraFacade::GetFontVaultPath(vault);
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        GOrchidraSdk::ReleaseDatabase();
        sqlite3* raw = nullptr;
        const std::string file = vault.GetFullPath();
        bool ok = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  fm_bench::FillLibrary(raw);
        sqlite3_close(raw);
        return ok ? file : std::string();
    }();
    return path;
}

void BM_ClientInitialize(benchmark::State& state)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        GOrchidraSdk::ReleaseDatabase();
        state.ResumeTiming();
        if (Initialize() != 0)
            state.SkipWithError("start-up failed");
    }
}

// Each iteration opens the file with plain sqlite3 and steps the two
// statements.
void PlainOpenAndStep(benchmark::State& state, const char* first, const char* second)
{
    if (DatabasePath().empty())
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    for (auto _ : state)
    {
        sqlite3* raw = nullptr;
        bool ok = sqlite3_open_v2(DatabasePath().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        ok = ok && fm_bench::Step(raw, first);
        ok = ok && fm_bench::Step(raw, second);
        sqlite3_close(raw);
        if (!ok)
            state.SkipWithError("the plain open failed");
    }
}

template <bool kQuick>
void BM_PlainOpenAndCheck(benchmark::State& state)
{
    PlainOpenAndStep(state, "PRAGMA user_version;", kQuick ? "PRAGMA quick_check;" : "PRAGMA integrity_check;");
}

// A thread's first SDK call opens the thread's own connection: the schema
// read, the version check and the change-recording set-up. The anchor opens
// the same file with plain sqlite3, loads its schema and reads its version.
void BM_ThreadConnectionOpen(benchmark::State& state)
{
    if (DatabasePath().empty() || Initialize() != 0)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        connMgr.RemoveConnection();
        state.ResumeTiming();
        boost::shared_ptr<GSqliteDatabase> db;
        if (connMgr.GetDatabaseConnection(db, true, false) != 0)
            state.SkipWithError("the connection could not be opened");
    }
}

void BM_PlainOpenReadVersion(benchmark::State& state)
{
    PlainOpenAndStep(state, "SELECT count(*) FROM sqlite_master;", "PRAGMA user_version;");
}
}  // namespace

BENCHMARK(BM_ThreadConnectionOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOpenReadVersion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientInitialize)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainOpenAndCheck, false)->Name("BM_PlainOpenIntegrityCheck")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainOpenAndCheck, true)->Name("BM_PlainOpenQuickCheck")->Unit(benchmark::kMillisecond);
