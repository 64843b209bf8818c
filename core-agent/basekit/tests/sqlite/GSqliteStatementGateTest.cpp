#include "GSqliteStatementGate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
std::string Count(GSqliteDatabase& db)
{
    GSqliteResultset rs;
    EXPECT_EQ(0u, db.ExecQuery(&rs, "SELECT count(*) FROM t;"));
    std::string count;
    EXPECT_EQ(0u, rs.GetValue(0u, 0u, count));
    return count;
}
}  // namespace

// The gate sees each statement once before it runs, its own statements
// pass unseen, and a kept statement that the gate's schema change expired
// runs on what the gate wrote; its failure is the statement's.
TEST(GSqliteStatementGateTest, RunsBeforeEachStatementWhichSeesWhatItMade)
{
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.OpenInMemoryDatabase());
    ASSERT_EQ(0u, db.ExecNonQuery("CREATE TABLE t ( x INTEGER );"));
    EXPECT_EQ("0", Count(db));  // kept prepared under its text

    std::vector<std::string> seen;
    TUInt32 answer = CoreErrorCodes::kSuccess;
    GSqliteStatementGate::Set(&db, [&](sqlite3_stmt* statement) {
        seen.push_back(sqlite3_sql(statement));
        if (seen.size() == 1)
        {
            EXPECT_EQ(0u, db.ExecNonQuery("INSERT INTO t VALUES ( 1 ); CREATE TABLE u ( y );"));
        }
        return answer;
    });
    EXPECT_EQ("1", Count(db));
    EXPECT_EQ((std::vector<std::string>{"SELECT count(*) FROM t;"}), seen);

    answer = CoreErrorCodes::kFatalError;
    EXPECT_EQ(CoreErrorCodes::kFatalError, db.ExecNonQuery("INSERT INTO t VALUES ( 2 );"));
    answer = CoreErrorCodes::kSuccess;
    EXPECT_EQ("1", Count(db));

    GSqliteStatementGate::Clear(&db);
    EXPECT_EQ("1", Count(db));
    EXPECT_EQ(3u, seen.size());
}
