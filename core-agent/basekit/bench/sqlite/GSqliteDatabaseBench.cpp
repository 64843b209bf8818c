// 100k rows written in one transaction, and a 100k-row result set read back
// cell by cell, each through GSqliteDatabase and, as the anchor, through the
// plain SQLite C interface (statement prepared once, typed column reads) on
// the same schema in the same run. The read also reports the heap the result
// set holds once built and at the peak of building it, against the bytes of
// the data it carries (C++ heap, counted by this program's operator new).
// Last, the content version check of a write-ahead-logged database while
// another connection keeps it open, against a plain "PRAGMA data_version"
// step on the same file.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
// Both sides of each insert and read pair use this count, and the read check compares GetRowCount
// with it, so changing it here keeps them in step.
const int kRows = 100000;
const char* const kCreateTable =
    "CREATE TABLE FontFace (id INTEGER PRIMARY KEY, name TEXT NOT NULL, weight INTEGER, path TEXT)";
// The id is left out, so SQLite assigns it: 1 to 100000 in a new table. Placeholders ?1 to ?3 are
// params[0] to params[2] in InsertRows and bind indexes 1 to 3 in InsertRowsPlain.
const char* const kInsert = "INSERT INTO FontFace (name, weight, path) VALUES (?1, ?2, ?3)";
// The read loops address columns by position (0 id, 1 name, 2 weight, 3 path), so a change of
// order here must be carried into both.
const char* const kSelect = "SELECT id, name, weight, path FROM FontFace ORDER BY id";

// The open helpers run CREATE TABLE without IF NOT EXISTS, so they need a file that does not hold
// the table yet.
std::string FreshPath(const std::string& name)
{
    FmTestSandboxInstall();
    return FmTestMakeTempFolder("bench") + "/" + name;
}

// Bytes handed out by operator new and not yet deleted, in malloc's usable sizes rather than the
// sizes asked for. Memory SQLite takes through malloc directly is not counted.
std::atomic<size_t> gHeapLive(0);
std::atomic<size_t> gHeapPeak(0);

void CountAllocation(void* p)
{
    // fetch_add returns the value before the addition, so the size is added once more to get the
    // total with this block: 1000 live and a 24-byte block give 1024.
    const size_t live = gHeapLive.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = gHeapPeak.load();
    // A failed exchange reloads peak. With live 500 and peak 400, another thread storing 600 first
    // makes the exchange fail, peak becomes 600 and the loop ends without lowering it.
    while (live > peak && !gHeapPeak.compare_exchange_weak(peak, live)) {
    }
}

// Returns a null pointer when either the open or the table creation fails, so callers test the
// pointer before using it.
boost::shared_ptr<GSqliteDatabase> OpenFresh(const std::string& name)
{
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase());
    if (db->Open(GFileSystemSpec(FreshPath(name)), false) != 0 || db->ExecNonQuery(kCreateTable) != 0)
        db.reset();
    return db;
}

bool InsertRows(boost::shared_ptr<GSqliteDatabase>& db)
{
    GScopedSqliteTransaction tx;
    if (tx.Begin(db) != 0)
        return false;
    const std::string sql = kInsert;
    GSqliteBindValues params(3);
    for (int i = 0; i < kRows; ++i)
    {
        // Row 12345 becomes "Face 12345", weight 345 and "/fonts/family26/face.otf".
        // InsertRowsPlain must build the same values, or the two sides no longer store equal data.
        params[0] = GSqliteBindValue("Face " + std::to_string(i));
        params[1] = GSqliteBindValue(i % 1000);
        params[2] = GSqliteBindValue("/fonts/family" + std::to_string(i % 97) + "/face.otf");
        if (db->ExecNonQuery(sql, params) != 0)
            return false;
    }
    return tx.Commit() == 0;
}

// The anchor's connection: the same file settings as an ordinary open.
sqlite3* OpenPlain(const std::string& name)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(FreshPath(name).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        // A failed sqlite3_open_v2 can still hand back a connection that has to be closed; on a
        // null handle the close does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool InsertRowsPlain(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    // Without the explicit transaction each insert would commit by itself, and commits would
    // dominate the time.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool bOk = true;
    for (int i = 0; i < kRows && bOk; ++i)
    {
        const std::string name = "Face " + std::to_string(i);
        const std::string path = "/fonts/family" + std::to_string(i % 97) + "/face.otf";
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying. name and path therefore
        // have to live until the step below is done; the next pass binds new ones before stepping
        // again.
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, i % 1000);
        sqlite3_bind_text(stmt, 3, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        // An INSERT yields no rows, so SQLITE_DONE is its success; any other result ends the loop
        // through bOk.
        bOk = sqlite3_step(stmt) == SQLITE_DONE;
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // True needs both a successful end of the transaction and all rows written: a rollback that
    // succeeds still returns false through bOk.
    return sqlite3_exec(db, bOk ? "COMMIT TRANSACTION" : "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           bOk;
}
}  // namespace

// The replacements pair malloc with free by themselves; GCC cannot see that
// across the inlined calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n)
{
    // malloc(0) may return null, which would be taken for exhausted memory below, so an empty
    // request asks for one byte.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    CountAllocation(p);
    return p;
}

void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    // The size has to be read before the block is freed. It is the same measure CountAllocation
    // added, so the count balances.
    gHeapLive.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    // The size passed in is the one requested, which can be smaller than the usable size counted,
    // so it is ignored.
    operator delete(p);
}

static void BM_Insert100kRowsInOneTransaction(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Creating the file and table is kept out of the measured time.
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
}
BENCHMARK(BM_Insert100kRowsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_Insert100kRowsInOneTransaction_AnchorPlainC(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        sqlite3* db = OpenPlain("insert-plain.db");
        state.ResumeTiming();
        const bool bOk = db != nullptr && InsertRowsPlain(db);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
        // Tested only after the close, so the connection is released on failure too.
        if (!bOk)
        {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_Insert100kRowsInOneTransaction_AnchorPlainC)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_Read100kRowResultset(benchmark::State& state)
{
    boost::shared_ptr<GSqliteDatabase> db = OpenFresh("read.db");
    if (!db || !InsertRows(db))
    {
        state.SkipWithError("setup failed");
        return;
    }
    unsigned long long checksum = 0;
    double heldBytes = 0;
    double peakBytes = 0;
    bool bFirst = true;
    for (auto _ : state)
    {
        const size_t heapBefore = gHeapLive.load();
        // Brings the peak down to the present level; otherwise it would still show the highest
        // point of the row insertion above.
        gHeapPeak.store(heapBefore);
        GSqliteResultset rs;
        if (db->ExecQuery(kSelect, &rs) != 0 || rs.GetRowCount() != static_cast<unsigned int>(kRows))
        {
            state.SkipWithError("query failed");
            break;
        }
        // Measured on the first query: later ones reuse the storage blocks
        // the first one left behind.
        if (bFirst)
        {
            // With 10 MiB live before, 30 MiB now and 45 MiB at the highest point, held is 20 MiB
            // and peak is 35 MiB.
            heldBytes = static_cast<double>(gHeapLive.load() - heapBefore);
            peakBytes = static_cast<double>(gHeapPeak.load() - heapBefore);
            bFirst = false;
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
            // Uses every value read, with the same formula as the anchor. The first row adds 1 + 0
            // + 6 + 23 = 30.
            checksum += id + weight + name.size() + path.size();
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["rows"] = kRows;
    state.counters["held_MiB"] = heldBytes / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_Read100kRowResultset)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_Read100kRowResultset_AnchorPlainC(benchmark::State& state)
{
    sqlite3* db = OpenPlain("read-plain.db");
    if (db == nullptr || !InsertRowsPlain(db))
    {
        sqlite3_close(db);
        state.SkipWithError("setup failed");
        return;
    }
    unsigned long long checksum = 0;
    double dataBytes = 0;
    for (auto _ : state)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr) != SQLITE_OK)
        {
            state.SkipWithError("query failed");
            break;
        }
        // Starts at zero on each pass, so dataBytes describes one result set and not the sum of
        // all passes.
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
        {
            const unsigned int id = static_cast<unsigned int>(sqlite3_column_int64(stmt, 0));
            // The text pointer is valid only until the next step, so the bytes are copied into a
            // string, as the other side's read also fills one.
            const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                                   static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
            const unsigned int weight = static_cast<unsigned int>(sqlite3_column_int64(stmt, 2));
            const std::string path(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)),
                                   static_cast<size_t>(sqlite3_column_bytes(stmt, 3)));
            checksum += id + weight + name.size() + path.size();
            // Two 8-byte integers plus the text: the first row counts 16 + 6 + 23 = 45 bytes.
            bytes += 2 * sizeof(sqlite3_int64) + name.size() + path.size();
        }
        sqlite3_finalize(stmt);
        dataBytes = static_cast<double>(bytes);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(checksum);
    state.counters["rows"] = kRows;
    // What a result set must hold at least: the integers and the text bytes.
    state.counters["data_MiB"] = dataBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_Read100kRowResultset_AnchorPlainC)->Unit(benchmark::kMillisecond)->Iterations(10);

namespace
{
// One benchmark iteration runs this many checks, so a reported 50 ms means 500 ns a check.
const int kVersionChecks = 100000;

// A logged database with a table, and a second connection kept open on it,
// as an agent keeps one beside a client's.
std::string LoggedDatabase(const char* name, sqlite3** other)
{
    // The caller owns the connection returned through other and closes it after the measurement.
    const std::string path = FreshPath(name);
    sqlite3_open(path.c_str(), other);
    // The journal mode is stored in the file, so connections opened later use the log as well.
    sqlite3_exec(*other, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr,
                 nullptr);
    return path;
}
}  // namespace

static void BM_ContentVersionCheck(benchmark::State& state)
{
    sqlite3* other = nullptr;
    const std::string path = LoggedDatabase("version.db", &other);
    GSqliteDatabase db;
    if (db.Open(GFileSystemSpec(path), false) != 0)
    {
        state.SkipWithError("open failed");
        return;
    }
    GSqliteDatabase::SContentVersion version;
    TSInt64 checksum = 0;
    for (auto _ : state)
        for (int i = 0; i < kVersionChecks; ++i)
        {
            if (db.GetContentVersion(version) != 0)
                state.SkipWithError("check failed");
            // Nothing writes to the database during the loop, so the checks measure the unchanged
            // case.
            checksum += version.data;
        }
    benchmark::DoNotOptimize(checksum);
    db.Close();
    // Closed last, so that db is never the only connection while it is measured or closed.
    sqlite3_close(other);
    state.counters["checks"] = kVersionChecks;
}
BENCHMARK(BM_ContentVersionCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ContentVersionCheck_AnchorPlainC(benchmark::State& state)
{
    sqlite3* other = nullptr;
    const std::string path = LoggedDatabase("version-c.db", &other);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    // Prepared once outside the loop, so parsing is not part of the anchor's time.
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr);
    sqlite3_int64 checksum = 0;
    for (auto _ : state)
        for (int i = 0; i < kVersionChecks; ++i)
        {
            if (sqlite3_step(stmt) == SQLITE_ROW)
                checksum += sqlite3_column_int64(stmt, 0);
            sqlite3_reset(stmt);
        }
    benchmark::DoNotOptimize(checksum);
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    sqlite3_close(other);
    state.counters["checks"] = kVersionChecks;
}
BENCHMARK(BM_ContentVersionCheck_AnchorPlainC)->Unit(benchmark::kMillisecond)->Iterations(5);
