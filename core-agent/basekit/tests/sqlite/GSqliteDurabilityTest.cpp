// The SQLite layer under kills and failing disks: a committed transaction is
// never lost, a failed one is never half there.

#include "GSqliteDatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteResultset.h"

namespace
{
// Transactions are numbered from 1 without gaps, and each inserts kRowsPerTransaction rows
// carrying its number, so row counts alone reveal a lost or torn one. One test kills a child
// process that commits in a loop, then compares the table with the child's log. The other fails
// the write or sync calls of a commit one at a time and compares the table with the returned
// error. Both call MakeDatabase first and judge the file through a new connection in
// CommittedTransactions.
const int kRowsPerTransaction = 3;

// The numbers of the transactions in the table, checking that each one is
// there whole (all its rows) and the file is sound; -1 when it is not.
long long CommittedTransactions(const std::string& path)
{
    GSqliteDatabase db;
    if (db.Open(GFileSystemSpec(path), false) != 0)
        return -1;
    GSqliteResultset check;
    char* text = nullptr;
    // These first reads also make SQLite recover from any journal a killed writer left, so the
    // counts below describe the recovered state.
    if (db.ExecQuery(&check, "PRAGMA integrity_check;") != 0 || check.GetRawValue(0, 0u, text) != 0 ||
        text == nullptr || std::string(text) != "ok")
        return -1;
    GSqliteResultset rows;
    if (db.ExecQuery(&rows, "SELECT COUNT(*), COUNT(DISTINCT n), COALESCE(MAX(n), 0) FROM t;") != 0)
        return -1;
    unsigned int count = 0, distinct = 0, highest = 0;
    rows.GetValue(0, 0u, count);
    rows.GetValue(0, 1u, distinct);
    rows.GetValue(0, 2u, highest);
    // Four whole transactions give 12 rows, 4 distinct numbers and highest 4. A lost row gives 11
    // against 12; losing all of number 3 gives 3 distinct against highest 4. An empty table passes
    // as 0.
    if (count != distinct * kRowsPerTransaction || distinct != highest)
        return -1;
    return highest;
}

void MakeDatabase(const std::string& path)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE IF NOT EXISTS t (n INTEGER, part INTEGER, pad TEXT);"));
}

TUInt32 CommitTransaction(GSqliteDatabase& db, long long n)
{
    std::string sql = "BEGIN;";
    for (int part = 0; part < kRowsPerTransaction; ++part)
        sql += " INSERT INTO t VALUES (" + std::to_string(n) + ", " + std::to_string(part) + ", '" +
               std::string(500, 'p') + "');";
    sql += " COMMIT;";
    const TUInt32 err = db.ExecNonQuery(sql);
    // A statement failing midway can leave the connection inside the BEGIN. SQLite may already
    // have rolled back by itself, which makes this ROLLBACK an error, so its result is dropped and
    // the first error returned.
    if (err != 0)
        (void)db.ExecNonQuery("ROLLBACK;");
    return err;
}
} // namespace

// The child half of CommittedTransactionsSurviveAKill: commits numbered
// transactions and notes each number once its commit returned.
TEST(GSqliteDurabilityTest, DISABLED_CommitsUntilKilled)
{
    const char* path = std::getenv("FM_KILL_TARGET");
    const char* log = std::getenv("FM_KILL_LOG");
    ASSERT_TRUE(path != nullptr && log != nullptr);
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(std::string(path)), false));
    // Later rounds continue the numbering: starting at 1 again would store six rows for one number
    // and fail the count check.
    const long long first = CommittedTransactions(path) + 1;
    const int noted = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(noted, 0);
    FmChildReady();
    for (long long n = first;; ++n)
    {
        // The commit must come before the note. A kill between the two leaves the table one ahead
        // of the log, which the parent accepts.
        ASSERT_EQ(0u, CommitTransaction(db, n));
        const std::string line = std::to_string(n) + "\n";
        ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(noted, line.data(), line.size()));
    }
}

TEST(GSqliteDurabilityTest, CommittedTransactionsSurviveAKill)
{
    const std::string folder = FmTestMakeTempFolder("sqlite-kill");
    const std::string path = folder + "/kill.db";
    const std::string log = folder + "/committed.log";
    MakeDatabase(path);
    std::mt19937 rng(1200);
    const unsigned rounds = FmKillRounds(100);
    for (unsigned round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const FmChildOutcome outcome = FmRunChildAndKill("GSqliteDurabilityTest.DISABLED_CommitsUntilKilled",
                                                         {"FM_KILL_TARGET=" + path, "FM_KILL_LOG=" + log}, 5000, rng);
        ASSERT_TRUE(outcome.bReady);
        // The last number noted whole in the log was committed before it.
        std::ifstream in(log);
        long long lastNoted = 0;
        // A last line cut off before its newline sets eof and is skipped: "41\n4" yields 41. With
        // no log or an empty one, lastNoted stays 0.
        for (std::string line; std::getline(in, line) && !in.eof();)
            lastNoted = std::stoll(line);
        const long long committed = CommittedTransactions(path);
        ASSERT_GE(committed, lastNoted);
    }
}

TEST(GSqliteDurabilityTest, AFailedWriteOrSyncLosesNothingCommittedAndKeepsNoHalfTransaction)
{
    const std::string folder = FmTestMakeTempFolder("sqlite-faults");
    const std::string path = folder + "/faults.db";
    MakeDatabase(path);
    for (const unsigned op : {kFmFaultWrite, kFmFaultSync})
    {
        long long committed = CommittedTransactions(path);
        ASSERT_GE(committed, 0);
        unsigned long calls = 0;
        {
            GSqliteDatabase db;
            ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
            FmFaultArm(op, 0, EIO, folder);
            ASSERT_EQ(0u, CommitTransaction(db, ++committed));
            // Taken while db is still open, so the count excludes whatever closing it does.
            calls = FmFaultDisarm();
        }
        // With zero calls the loop below would pass without testing anything.
        ASSERT_GT(calls, 0u);
        for (unsigned long n = 1; n <= calls; ++n)
        {
            SCOPED_TRACE("op " + std::to_string(op) + " call " + std::to_string(n));
            TUInt32 err = 0;
            {
                GSqliteDatabase db;
                ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
                // Declared after db, so it is destroyed first.
                FmScopedFault fault(op, n, EIO, folder);
                err = CommitTransaction(db, committed + 1);
            }
            const long long now = CommittedTransactions(path);
            // Reported committed: there. Reported failed: absent, or (a
            // failure after the commit point) there whole.
            if (err == 0)
            {
                ASSERT_EQ(committed + 1, now);
            }
            else
            {
                ASSERT_TRUE(now == committed || now == committed + 1) << now;
            }
            // A failed commit may still have landed, so the next number follows what the table
            // holds: after 5, it is 7 if 6 is there, otherwise 6 again.
            committed = now;
        }
    }
}
