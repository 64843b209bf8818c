/*
 * Runs a key/value store on real files in fresh temporary folders and checks what its calls return
 * and keep. A small subclass supplies the path, which the store asks for when it first needs its
 * file, so building a store touches nothing on disk. The tests follow texts from write to read and
 * delete, with and without repeated values, then share one store between threads, and last point
 * it at files with the wrong version or no table.
 */
#include "GKeyValueDatabase.h"

#include <gtest/gtest.h>

#include <thread>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
class GTestKeyValueDatabase : public GKeyValueDatabase
{
public:
    // The path is just remembered here. The flag decides whether one value may stand under several
    // keys.
    GTestKeyValueDatabase(const std::string& path, bool bUnique)
        : GKeyValueDatabase(bUnique), mPath(path)
    {
    }

    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override
    {
        // Lets a test make the lookup fail; the store hands this code on to the caller of the read
        // or write.
        if (mFail)
            return CoreErrorCodes::kNotFound;
        fileSpec = GFileSystemSpec(mPath);
        return 0;
    }

    std::string mPath;
    bool mFail = false;
};
}  // namespace

TEST(GKeyValueDatabaseTest, StoresReplacesAndDeletesTexts)
{
    // Neither "new" nor "folder" exists yet, so the store has to create the folders along with the
    // file.
    const std::string path = FmTestMakeTempFolder("kv") + "/new/folder/prefs.db";
    GTestKeyValueDatabase store(path, false);
    std::string value = "untouched";
    // Even a read that finds nothing creates the file, and it leaves the caller's text as it was.
    EXPECT_EQ(CoreErrorCodes::kNotFound, store.GetValue("missing", value));
    EXPECT_EQ("untouched", value);
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(path)));

    // An empty key is refused by all three calls; an empty value, further down, is accepted.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, store.GetValue("", value));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, store.WriteValue("", "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, store.DeleteValue(""));

    // Values with quotes, percent signs and statement text come back intact.
    const std::string tricky = "it's 100% '); DELETE FROM KeyValue; -- %s%n";
    ASSERT_EQ(0u, store.WriteValue("k'%", tricky));
    ASSERT_EQ(0u, store.GetValue("k'%", value));
    EXPECT_EQ(tricky, value);

    ASSERT_EQ(0u, store.WriteValue("Key", "first"));
    ASSERT_EQ(0u, store.WriteValue("Key", "second"));
    // Keys differ by case: "Key" keeps "second" while "key" holds an empty text, which reads as
    // found and not as missing.
    ASSERT_EQ(0u, store.WriteValue("key", ""));
    ASSERT_EQ(0u, store.GetValue("Key", value));
    EXPECT_EQ("second", value);
    ASSERT_EQ(0u, store.GetValue("key", value));
    EXPECT_EQ("", value);

    // Same value under two keys is fine when values may repeat.
    ASSERT_EQ(0u, store.WriteValue("other", "second"));
    ASSERT_EQ(0u, store.GetValue("Key", value));

    ASSERT_EQ(0u, store.DeleteValue("Key"));
    // Deleting a key that is already gone succeeds, as does clearing an empty store below.
    ASSERT_EQ(0u, store.DeleteValue("Key"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, store.GetValue("Key", value));
    ASSERT_EQ(0u, store.Clear());
    ASSERT_EQ(0u, store.Clear());
    EXPECT_EQ(CoreErrorCodes::kNotFound, store.GetValue("other", value));

    boost::shared_ptr<GSqliteDatabase> db;
    ASSERT_EQ(0u, store.GetDatabase(db));
    // Starts at 1 so that the 0 checked below must come from the file.
    TUInt32 version = 1;
    ASSERT_EQ(0u, db->GetSchemaVersion(version));
    EXPECT_EQ(0u, version);
    ASSERT_EQ(0u, store.RemoveKeyValueDatabaseConnection());
    // The first call took the connection away, so there is none left to remove.
    EXPECT_EQ(CoreErrorCodes::kNotFound, store.RemoveKeyValueDatabaseConnection());
}

TEST(GKeyValueDatabaseTest, UniqueValuesMoveBetweenKeys)
{
    GTestKeyValueDatabase store(FmTestMakeTempFolder("kvu") + "/NameServer.db", true);
    ASSERT_EQ(0u, store.WriteValue("serviceA", "4100"));
    // With unique values the second write takes "4100" away from serviceA, whose key is then
    // missing altogether.
    ASSERT_EQ(0u, store.WriteValue("serviceB", "4100"));
    std::string value;
    EXPECT_EQ(CoreErrorCodes::kNotFound, store.GetValue("serviceA", value));
    ASSERT_EQ(0u, store.GetValue("serviceB", value));
    EXPECT_EQ("4100", value);
}

TEST(GKeyValueDatabaseTest, ThreadsShareTheFileThroughOwnConnections)
{
    GTestKeyValueDatabase store(FmTestMakeTempFolder("kvt") + "/shared.db", false);
    std::vector<std::thread> threads;
    // Four threads write 25 keys each, t0_0 to t3_24, so 100 writes compete for one file and each
    // must succeed without a retry by the caller.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t]() {
            for (int i = 0; i < 25; ++i)
                EXPECT_EQ(0u, store.WriteValue("t" + std::to_string(t) + "_" + std::to_string(i),
                                               std::to_string(i)));
        });
    for (std::thread& th : threads)
        th.join();
    std::string value;
    // Read on the main thread, which wrote nothing itself: the rows are in the file and not tied
    // to the writing thread's connection.
    ASSERT_EQ(0u, store.GetValue("t3_24", value));
    EXPECT_EQ("24", value);
}

TEST(GKeyValueDatabaseTest, RefusesFilesItCannotUse)
{
    const std::string folder = FmTestMakeTempFolder("kvbad");
    {
        // Both databases close at the end of this block, before the stores open the same files.
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(folder + "/v3.db"), false));
        ASSERT_EQ(0u, db.SetSchemaVersion(3));
        GSqliteDatabase empty;
        ASSERT_EQ(0u, empty.Open(GFileSystemSpec(folder + "/empty.db"), false));
        ASSERT_EQ(0u, empty.ExecNonQuery("CREATE TABLE other (x INTEGER)"));
    }
    std::string value;
    GTestKeyValueDatabase versioned(folder + "/v3.db", false);
    EXPECT_EQ(GSqliteDatabaseConnMgr::kSchemaVersionMismatch, versioned.GetValue("a", value));
    EXPECT_EQ(GSqliteDatabaseConnMgr::kSchemaVersionMismatch, versioned.WriteValue("a", "b"));

    GTestKeyValueDatabase tableless(folder + "/empty.db", false);
    // The file exists with its version still unset but has no table for the store, and the write
    // reports that as a database error.
    EXPECT_EQ(CoreErrorCodes::kDatabaseError, tableless.WriteValue("a", "b"));

    GTestKeyValueDatabase unnamed(folder + "/later.db", false);
    unnamed.mFail = true;
    EXPECT_EQ(CoreErrorCodes::kNotFound, unnamed.WriteValue("a", "b"));
    unnamed.mFail = false;
    // The earlier failure is not remembered: the same object works as soon as the path can be had.
    EXPECT_EQ(0u, unnamed.WriteValue("a", "b"));
}
