#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GNameServer.h"
#include "GNameServerCommits.h"

namespace {

// A name server and its commit watch on a file of their own.
class GNameServerCommitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFile = GFileSystemSpec(FmTestMakeTempFolder("commits") + "/NameServer.db");
        mServer.SetNameServerFileSpec(mFile);
        // The file exists, as the agent's does before anyone pings.
        ASSERT_EQ(mServer.SetPortKeyPair("Agent", 4000), 0u);
        ASSERT_EQ(mServer.RemoveKeyValueDatabaseConnection(), 0u);
    }

    GFileSystemSpec mFile;
    GNameServer mServer;
};

// What ends a pinging client's pause, and what must not: a look opens the
// file for writing and closes it, and a pause it ended would turn the
// client's looks into a busy loop.
TEST_F(GNameServerCommitsTest, RegistrationsCountAndLooksDoNot)
{
    struct SCase
    {
        const char* name;
        std::function<void(GNameServer&)> act;
        bool commits;
    };
    // A client's look: the name read, the connection closed.
    const auto look = [](const char* name, bool found) {
        return [=](GNameServer& s) {
            TUInt16 port = 0;
            EXPECT_EQ(s.GetPortByKey(name, port) == 0, found);
            EXPECT_EQ(s.RemoveKeyValueDatabaseConnection(), 0u);
        };
    };
    const std::vector<SCase> cases = {
        {"registration", [](GNameServer& s) { EXPECT_EQ(s.SetPortKeyPair("Helper", 4001), 0u); }, true},
        {"removal", [](GNameServer& s) { EXPECT_EQ(s.DeletePortKeyPair("Helper", 4001), 0u); }, true},
        {"look and close", look("Agent", true), false},
        {"look for a missing name", look("Nobody", false), false},
    };
    GNameServerCommits commits(mFile);
    ASSERT_TRUE(commits.IsWatching());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TUInt64 seen = commits.GetCount();
        c.act(mServer);
        EXPECT_EQ(commits.WaitForCommitAfter(seen, c.commits ? 10000 : 100), c.commits);
        EXPECT_EQ(commits.GetCount() != seen, c.commits);
    }
}

// A client already waiting is woken by the registration it waits for, long
// before its pause would end; several waiting clients all are.
TEST_F(GNameServerCommitsTest, ARegistrationEndsTheWaitsInProgress)
{
    GNameServerCommits commits(mFile);
    ASSERT_TRUE(commits.IsWatching());
    const TUInt64 seen = commits.GetCount();
    std::vector<std::future<bool>> waits;
    for (int i = 0; i < 3; ++i)
        waits.push_back(std::async(std::launch::async, [&] { return commits.WaitForCommitAfter(seen, 60000); }));
    ASSERT_EQ(mServer.SetPortKeyPair("Helper", 4001), 0u);
    for (std::future<bool>& wait : waits) {
        ASSERT_EQ(wait.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_TRUE(wait.get());
    }
}

// Where the folder cannot be watched the wait is the plain pause it was.
TEST_F(GNameServerCommitsTest, AnUnwatchableFolderGivesAPlainPause)
{
    GNameServerCommits commits(GFileSystemSpec(mFile.GetFullPath() + ".missing/NameServer.db"));
    EXPECT_FALSE(commits.IsWatching());
    EXPECT_FALSE(commits.WaitForCommitAfter(commits.GetCount(), 20));
}

} // namespace
