#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmSqliteWriteHolder.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GLogCapture.h"
#include "GNameServer.h"
#include "GSqliteDatabase.h"
#include "IPCTestSupport.h"

namespace {

// A name server of its own on a file of its own.
class GNameServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = FmTestMakeTempFolder("nameserver");
        mServer.SetNameServerFileSpec(GFileSystemSpec(mFolder + "/NameServer.db"));
    }

    std::string mFolder;
    GNameServer mServer;
};

TEST_F(GNameServerTest, PortBelongsToOneNameAndNameToOnePort)
{
    ASSERT_EQ(mServer.SetPortKeyPair("A", 4001), 0u);
    ASSERT_EQ(mServer.SetPortKeyPair("B", 4001), 0u);
    TUInt16 port = 77;
    EXPECT_EQ(mServer.GetPortByKey("A", port), CoreErrorCodes::kNotFound);
    EXPECT_EQ(port, 77); // untouched on failure
    ASSERT_EQ(mServer.GetPortByKey("B", port), 0u);
    EXPECT_EQ(port, 4001);

    ASSERT_EQ(mServer.SetPortKeyPair("B", 4002), 0u);
    ASSERT_EQ(mServer.GetPortByKey("B", port), 0u);
    EXPECT_EQ(port, 4002);
}

// Every client start and end registers and removes its receivers: none of
// them waits for the disk (the ports mean nothing after a reboot).
TEST_F(GNameServerTest, RegistrationsWaitForNoDiskSync)
{
    ASSERT_EQ(mServer.SetPortKeyPair("Agent", 4000), 0u);
    FmScopedFault counting(kFmFaultSync, 0, 0, mFolder);
    ASSERT_EQ(mServer.SetPortKeyPair("Client", 4001), 0u);
    ASSERT_EQ(mServer.DeletePortKeyPair("Client", 4001), 0u);
    ASSERT_EQ(mServer.DeletePortByKey("Agent"), 0u);
    EXPECT_EQ(FmFaultDisarm(), 0ul);
}

TEST_F(GNameServerTest, NamesAreCaseSensitiveAndOddValuesReadAsZero)
{
    ASSERT_EQ(mServer.SetPortKeyPair("Agent", 5000), 0u);
    ASSERT_EQ(mServer.SetPortKeyPair("agent", 5001), 0u);
    TUInt16 upper = 0, lower = 0;
    ASSERT_EQ(mServer.GetPortByKey("Agent", upper), 0u);
    ASSERT_EQ(mServer.GetPortByKey("agent", lower), 0u);
    EXPECT_EQ(upper, 5000);
    EXPECT_EQ(lower, 5001);

    ASSERT_EQ(mServer.WriteValue("junk", "not a port"), 0u);
    TUInt16 port = 9;
    EXPECT_EQ(mServer.GetPortByKey("junk", port), 0u);
    EXPECT_EQ(port, 0);

    EXPECT_EQ(mServer.GetPortByKey("", port), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(mServer.DeletePortByKey("never-registered"), 0u);
}

TEST_F(GNameServerTest, ConditionalDeleteSparesAnotherProcessesRegistration)
{
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6000), 0u);
    // Another process has since taken the name over on its own port.
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6001), 0u);
    EXPECT_EQ(mServer.DeletePortKeyPair("svc", 6000), 0u);
    TUInt16 port = 0;
    ASSERT_EQ(mServer.GetPortByKey("svc", port), 0u);
    EXPECT_EQ(port, 6001);

    EXPECT_EQ(mServer.DeletePortKeyPair("svc", 6001), 0u);
    EXPECT_EQ(mServer.GetPortByKey("svc", port), CoreErrorCodes::kNotFound);
}

// The agent removes the file as it ends; a client's look-up or leave after
// that (a helper answering the agent's quit) makes no file that would
// outlive the agent, and neither does one before any registration.
TEST_F(GNameServerTest, ALookUpOrALeaveMakesNoFile)
{
    const std::string file = mFolder + "/NameServer.db";
    TUInt16 port = 0;
    EXPECT_EQ(mServer.GetPortByKey("svc", port), CoreErrorCodes::kNotFound);
    EXPECT_NE(::access(file.c_str(), F_OK), 0) << "a first look-up made the file";
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6000), 0u);
    ASSERT_EQ(::access(file.c_str(), F_OK), 0);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    mServer.RemoveKeyValueDatabaseConnection();
    for (int call = 0; call < 2; ++call)
    {
        EXPECT_EQ(mServer.GetPortByKey("svc", port), CoreErrorCodes::kNotFound);
        EXPECT_EQ(mServer.DeletePortKeyPair("svc", 6000), 0u);
    }
    EXPECT_NE(::access(file.c_str(), F_OK), 0) << "a look-up after the agent's end made the file again";
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6001), 0u);
    ASSERT_EQ(mServer.GetPortByKey("svc", port), 0u);
    EXPECT_EQ(port, 6001);
}

// A client's connection stays open on the file it registered in; the agent
// removes that file as it ends. The client's look-up then finds nothing and
// its leave deletes nothing, quietly and making no file, as for a client
// with no connection; and once the next agent has made its file, the look-up
// finds the next agent's port, not the removed file's.
TEST_F(GNameServerTest, AConnectionLeftOnARemovedFileNeitherReadsNorWritesIt)
{
    const std::string file = mFolder + "/NameServer.db";
    TUInt16 port = 0;
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6000), 0u);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    {
        GSharedLogCapture log;
        EXPECT_EQ(mServer.GetPortByKey("svc", port), CoreErrorCodes::kNotFound);
        EXPECT_EQ(mServer.DeletePortKeyPair("svc", 6000), 0u);
        EXPECT_EQ(log.All(), "");
    }
    EXPECT_NE(::access(file.c_str(), F_OK), 0) << "a look-up or a leave made the file again";

    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6000), 0u);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    GNameServer nextAgent;
    nextAgent.SetNameServerFileSpec(GFileSystemSpec(file));
    ASSERT_EQ(nextAgent.SetPortKeyPair("svc", 6001), 0u);
    ASSERT_EQ(mServer.GetPortByKey("svc", port), 0u);
    EXPECT_EQ(port, 6001);
    EXPECT_EQ(mServer.DeletePortKeyPair("svc", 6001), 0u);
    EXPECT_EQ(nextAgent.GetPortByKey("svc", port), CoreErrorCodes::kNotFound);
}

// A client leaves even while another process holds a write on the file (an
// agent stopped in the middle of its own registration): its row is left.
TEST_F(GNameServerTest, ALeavingClientWaitsBrieflyForAWriterThatHoldsTheFile)
{
    ASSERT_EQ(mServer.SetPortKeyPair("client", 6200), 0u);
    GSqliteDatabase writer;
    ASSERT_EQ(writer.Open(GFileSystemSpec(mFolder + "/NameServer.db"), false), 0u);
    ASSERT_EQ(writer.ExecNonQuery("BEGIN IMMEDIATE; DELETE FROM KeyValue WHERE key = 'nothing';"), 0u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mServer.DeletePortKeyPair("client", 6200), GSqliteDatabase::kDatabaseLocked);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(tookMs, 900);
    EXPECT_LT(tookMs, 10000);
    ASSERT_EQ(writer.ExecNonQuery("COMMIT;"), 0u);
    TUInt16 port = 0;
    ASSERT_EQ(mServer.GetPortByKey("client", port), 0u);
    EXPECT_EQ(port, 6200);
    EXPECT_EQ(mServer.DeletePortKeyPair("client", 6200), 0u);
    EXPECT_EQ(mServer.GetPortByKey("client", port), CoreErrorCodes::kNotFound);
}

// A client starts while another process holds a write on the file (an agent
// stopped in the middle of its own write, or of its commit, which shuts
// readers out too): its registration, and a look-up the writer shuts out,
// give up within seconds, not the lock limit; nothing is recorded and the
// others' rows stay.
TEST_F(GNameServerTest, ALookUpOrRegistrationWaitsBrieflyForAnotherProcessThatHoldsTheFile)
{
    ASSERT_EQ(mServer.SetPortKeyPair("agent", 6100), 0u);
    for (const FmSqliteWriteHolder::SWay& way : FmSqliteWriteHolder::kEveryWay)
    {
        SCOPED_TRACE(way.name);
        FmSqliteWriteHolder holder(mFolder + "/NameServer.db", way.held);
        ASSERT_TRUE(holder.Hold());
        const auto timed = [](const std::function<TUInt32()>& call, long long& tookMs) {
            const auto start = std::chrono::steady_clock::now();
            const TUInt32 err = call();
            tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                         .count();
            return err;
        };
        long long tookMs = 0;
        EXPECT_EQ(timed([&] { return mServer.SetPortKeyPair("client", 6200); }, tookMs),
                  GSqliteDatabase::kDatabaseLocked);
        EXPECT_GE(tookMs, 2900);
        EXPECT_LT(tookMs, 10000);
        TUInt16 port = 0;
        const TUInt32 looked = timed([&] { return mServer.GetPortByKey("agent", port); }, tookMs);
        // Only a commit shuts readers out.
        if (way.held == FmSqliteWriteHolder::EHeld::kInItsCommit)
        {
            EXPECT_EQ(looked, GSqliteDatabase::kDatabaseLocked);
            EXPECT_GE(tookMs, 2900);
            EXPECT_LT(tookMs, 10000);
        }
        else
            EXPECT_EQ(looked, 0u);
        holder.Release();
        EXPECT_EQ(mServer.GetPortByKey("client", port), CoreErrorCodes::kNotFound);
        ASSERT_EQ(mServer.GetPortByKey("agent", port), 0u);
        EXPECT_EQ(port, 6100);
        ASSERT_EQ(mServer.SetPortKeyPair("client", 6200), 0u);
        ASSERT_EQ(mServer.GetPortByKey("client", port), 0u);
        EXPECT_EQ(port, 6200);
        ASSERT_EQ(mServer.DeletePortKeyPair("client", 6200), 0u);
    }
}

TEST_F(GNameServerTest, FileIsPrivateToTheUser)
{
    ASSERT_EQ(mServer.SetPortKeyPair("svc", 6100), 0u);
    struct stat st;
    ASSERT_EQ(::stat((mFolder + "/NameServer.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(GNameServerDefaultTest, DefaultFileIsInTheRuntimeFolderAndWarnsOnce)
{
    GSharedLogCapture capture;
    GNameServer server;
    GFileSystemSpec spec;
    ASSERT_EQ(server.OSGetKeyValueDatabaseFileSpec(spec), 0u);
    EXPECT_EQ(spec.GetFullPath(), std::string(std::getenv("XDG_RUNTIME_DIR")) + "/corvanta/NameServer.db");
    ASSERT_EQ(server.SetPortKeyPair("svc", 6200), 0u);

    struct stat st;
    ASSERT_EQ(::stat(spec.GetFullPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/corvanta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    int warnings = 0;
    for (const std::string& line : capture.Lines())
        if (line.find("Name server path not set, using default") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);

    // Naming a file afterwards is reported: the open database does not move.
    server.SetNameServerFileSpec(GFileSystemSpec(FmTestMakeTempFolder("late") + "/NameServer.db"));
    bool reported = false;
    for (const std::string& line : capture.Lines())
        reported = reported || line.find("kAlreadyInitialized") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(GNameServerDefaultTest, RefusesAFileThatAnotherUserOwns)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to give the file to another user";
    const std::string path = FmTestMakeTempFolder("foreign") + "/NameServer.db";
    {
        GNameServer first;
        first.SetNameServerFileSpec(GFileSystemSpec(path));
        ASSERT_EQ(first.SetPortKeyPair("svc", 6300), 0u);
    }
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    GNameServer second;
    second.SetNameServerFileSpec(GFileSystemSpec(path));
    TUInt16 port = 0;
    EXPECT_NE(second.GetPortByKey("svc", port), 0u);
    EXPECT_EQ(port, 0);
}

// ---- The runtime folder -------------------------------------------------------

class GRuntimeFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* state = std::getenv("XDG_STATE_HOME");
        mRuntime = runtime ? runtime : "";
        mState = state ? state : "";
    }
    void TearDown() override
    {
        ::setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
        ::setenv("XDG_STATE_HOME", mState.c_str(), 1);
    }
    std::string mRuntime;
    std::string mState;
};

TEST_F(GRuntimeFolderTest, FollowsXdgRuntimeDirElseStateHome)
{
    const std::string base = FmTestMakeTempFolder("rt");
    ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    GFileSystemSpec folder;
    ASSERT_EQ(GFileSystem::OSGetUsersRuntimeDirectory(folder), 0u);
    EXPECT_EQ(folder.GetFullPath(), base + "/run/corvanta");

    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    ASSERT_EQ(GFileSystem::OSGetUsersRuntimeDirectory(folder), 0u);
    EXPECT_EQ(folder.GetFullPath(), base + "/state/corvanta/run");
    struct stat st;
    ASSERT_EQ(::stat(folder.GetFullPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(GRuntimeFolderTest, NarrowsAnOpenFolderAndRefusesALink)
{
    const std::string base = FmTestMakeTempFolder("rt");
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    ASSERT_EQ(::mkdir((base + "/corvanta").c_str(), 0755), 0);
    GFileSystemSpec folder;
    ASSERT_EQ(GFileSystem::OSGetUsersRuntimeDirectory(folder), 0u);
    struct stat st;
    ASSERT_EQ(::stat((base + "/corvanta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string other = FmTestMakeTempFolder("rt");
    ::setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    ASSERT_EQ(::symlink((base + "/corvanta").c_str(), (other + "/corvanta").c_str()), 0);
    EXPECT_EQ(GFileSystem::OSGetUsersRuntimeDirectory(folder), GFileSystem::kDirectoryNotFound);
}

} // namespace
