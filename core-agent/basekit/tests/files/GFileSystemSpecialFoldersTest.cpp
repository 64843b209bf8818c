/*
 * Checks which folders the special-folder lookups return as HOME, TMPDIR and the XDG variables
 * change. The fixture saves the environment, gives each test an empty home and restores the old
 * values at the end. Some lookups follow the environment on every call, while others keep their
 * first answer for the life of the process until OSForgetSpecialFolders is called. Tests that need
 * a true first call therefore run a helper function in a child process and learn the result from
 * its exit code. The helpers with threads set the environment only while no worker is running.
 */
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"

namespace {

// Points HOME and the XDG folders at a fresh folder of one test and puts the
// sandbox's values back afterwards.
class GFileSystemSpecialFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Values are saved before anything is changed. TMPDIR is in the list because one test
        // changes it, though SetUp does not.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is stored as empty text, which TearDown takes as the sign to unset
            // it again.
            mSaved[name] = value ? value : "";
        }
        // A new folder for each test means that no Documents, .config or .local folder is left
        // from another test.
        mHome = FmTestMakeTempFolder("home");
        ::setenv("HOME", mHome.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
    }

    void TearDown() override
    {
        for (const auto& [name, value] : mSaved) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

    // Variable name to the value it had before the test, empty if it had none.
    std::map<std::string, std::string> mSaved;
    std::string mHome;
};

// The first cached lookups of a process, for the links made by the test.
bool FirstUseResolvesLinks(const std::string& data, const std::string& state)
{
    // Both arguments must already be free of links, since the results are compared as text. The
    // app data folder is the data folder itself, while logs lie in a subfolder of the state
    // folder.
    GFileSystemSpec appData, logs;
    const bool bOK = GFileSystem::OSGetUsersAppDataDirectory(appData) == 0 &&
                     GFileSystem::OSGetUsersLogDirectory(logs) == 0 && appData.GetFullPath() == data &&
                     logs.GetFullPath() == state + "/corvanta/logs";
    // Printed on success as well; in a death test this output goes to the captured stderr of the
    // child and is shown if the test fails.
    std::fprintf(stderr, "%s %s\n", appData.GetFullPath().c_str(), logs.GetFullPath().c_str());
    return bOK;
}

// Concurrent first calls of one cached lookup all get the one answer.
bool ConcurrentFirstCallsAgree()
{
    std::vector<GFileSystemSpec> results(8);
    // Starts at 1 so that an entry no thread has written counts as a failure.
    std::vector<TUInt32> codes(8, 1);
    std::vector<std::thread> threads;
    // Each thread writes only its own elements of vectors whose size is fixed, so no lock is
    // needed. The index is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { codes[i] = GFileSystem::OSGetUsersAppSupportDirectory(results[i]); });
    for (std::thread& t : threads)
        t.join();
    // Comparing with the first result is enough for agreement; the test for empty text rules out
    // eight equal but useless answers.
    for (size_t i = 0; i < results.size(); ++i)
        if (codes[i] != 0 || results[i] != results[0] || results[i].GetFullPath().empty())
            return false;
    return true;
}

// Rounds of a new home whose XDG base folders do not exist yet, each looked
// up by several lookups at once, as the agent's and a client's threads do
// at a first start: every lookup finds its folder, whoever made it.
bool ConcurrentLookupsInANewHomeAllSucceed(const std::string& home, unsigned rounds)
{
    using Lookup = std::function<TUInt32(GFileSystemSpec&)>;
    // The position in this list is the lookup number printed on failure.
    const std::vector<Lookup> lookups = {
        [](GFileSystemSpec& d) { return GFileSystem::OSGetUsersAppDataDirectory(d); },
        [](GFileSystemSpec& d) { return GFileSystem::OSGetUsersAppSupportDirectory(d); },
        [](GFileSystemSpec& d) { return GFileSystem::OSGetSystemAppDataDirectory(d); },
        [](GFileSystemSpec& d) { return GFileSystem::OSGetUsersLogDirectory(d); },
        [](GFileSystemSpec& d) { return GFileSystem::OSGetUsersRuntimeDirectory(d); },
        [](GFileSystemSpec& d) {
            return GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                                 GFileSystem_Mac::kPreferencesFolderType,
                                                                 GFileSystem_Mac::kCreateFolder, d);
        },
    };
    ::unsetenv("XDG_RUNTIME_DIR");
    // The base name is new in every round and nothing here creates it, so the lookups have to make
    // the whole chain of folders themselves.
    for (unsigned round = 0; round < rounds; ++round) {
        const std::string base = home + "/new-" + std::to_string(round);
        ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        // Without this, cached lookups would return the folders of an earlier round and create
        // nothing. It has to come before the threads start, so that each round begins with empty
        // caches.
        GFileSystem::OSForgetSpecialFolders();
        std::vector<TUInt32> codes(lookups.size(), 1);
        // Holds every thread until the last one has arrived, so the lookups really overlap. Its
        // count must equal the number of threads; with a larger count they would wait for ever.
        std::latch start(static_cast<std::ptrdiff_t>(lookups.size()));
        std::vector<std::thread> threads;
        for (size_t i = 0; i < lookups.size(); ++i)
            threads.emplace_back([&, i] {
                GFileSystemSpec folder;
                start.arrive_and_wait();
                codes[i] = lookups[i](folder);
                // A success code alone does not pass: the folder must exist at the moment the
                // lookup returns, even if another thread was the one making it.
                if (codes[i] == 0 && !GFileSystem::OSDoesDirectoryExist(folder))
                    codes[i] = 1;
            });
        for (std::thread& t : threads)
            t.join();
        // Read only after all threads are joined. The first failed lookup ends the run, and its
        // round and number go to stderr.
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] != 0) {
                std::fprintf(stderr, "round %u: lookup %zu failed with %u\n", round, i, codes[i]);
                return false;
            }
    }
    return true;
}

} // namespace

TEST_F(GFileSystemSpecialFoldersTest, TempFolderIsTmpdirWithoutTrailingSeparator)
{
    const std::string tmp = FmTestMakeTempFolder("tmp");
    ::setenv("TMPDIR", (tmp + "/").c_str(), 1);
    GFileSystemSpec dir;
    ASSERT_EQ(0u, GFileSystem::OSGetTempDirectory(dir));
    EXPECT_EQ(tmp, dir.GetFullPath());

    ::unsetenv("TMPDIR");
    // The second call sees the changed variable, so this lookup is not one of the cached ones.
    // With TMPDIR unset it falls back to /tmp.
    ASSERT_EQ(0u, GFileSystem::OSGetTempDirectory(dir));
    EXPECT_EQ("/tmp", dir.GetFullPath());
}

TEST_F(GFileSystemSpecialFoldersTest, UserFoldersComeFromHomeAndUserDirs)
{
    GFileSystemSpec dir;
    ASSERT_EQ(0u, GFileSystem::OSGetUsersRootDirectory(dir));
    EXPECT_EQ(mHome, dir.GetFullPath());

    // Without a user-dirs file: ~/Documents, made on first use.
    ASSERT_EQ(0u, GFileSystem::OSGetDocumentsDirectory(dir));
    EXPECT_EQ(mHome + "/Documents", dir.GetFullPath());
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(dir));

    // The user-dirs file names the desktop; its last line for a key wins.
    ::mkdir((mHome + "/.config").c_str(), 0700);
    // The stream closes at the end of the statement, so the lookup below reads a complete file.
    // The literal $HOME in it must be replaced by the home folder.
    std::ofstream(mHome + "/.config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Old\"\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    ASSERT_EQ(0u, GFileSystem::OSGetDesktopDirectory(dir));
    EXPECT_EQ(mHome + "/Schreibtisch", dir.GetFullPath());

    // SetUp unset XDG_DATA_HOME, so the default below the home folder applies.
    ASSERT_EQ(0u, GFileSystem::OSGetSharedUserDirectory(dir));
    EXPECT_EQ(mHome + "/.local/share", dir.GetFullPath());

    // A relative XDG value is ignored, as the XDG rules ask.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // The result lies below the default .config folder, as if the variable were not set.
    ASSERT_EQ(0u, GFileSystem_Mac::FSFindFolderToFileSystemSpec(
                      GFileSystem_Mac::kUserDomain, GFileSystem_Mac::kPreferencesFolderType,
                      GFileSystem_Mac::kCreateFolder, dir));
    EXPECT_EQ(mHome + "/.config/corvanta", dir.GetFullPath());

    EXPECT_EQ(0u, GFileSystem::OSGetUsersRootDirectory(dir));
    ::unsetenv("HOME"); // then the password database answers
    // The answer now depends on the account running the test, so only success and a path that is
    // not empty can be checked.
    EXPECT_EQ(0u, GFileSystem::OSGetUsersRootDirectory(dir));
    EXPECT_FALSE(dir.GetFullPath().empty());
}

TEST_F(GFileSystemSpecialFoldersTest, FontsFolderIsFoundOnlyWhenPresentOrCreated)
{
    // Starts with a path so that the emptying checked below can be seen.
    GFileSystemSpec dir("/somewhere/else");
    EXPECT_EQ(GFileSystem::kFileNotFound,
              GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                            GFileSystem_Mac::kFontsFolderType,
                                                            GFileSystem_Mac::kDontCreateFolder, dir));
    EXPECT_TRUE(dir.GetFullPath().empty()); // emptied before the lookup

    // The home is still empty, so the create flag has to make .local and share as well as fonts.
    ASSERT_EQ(0u, GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                                GFileSystem_Mac::kFontsFolderType,
                                                                GFileSystem_Mac::kCreateFolder, dir));
    EXPECT_EQ(mHome + "/.local/share/fonts", dir.GetFullPath());
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.GetFullPath().c_str(), &st));
    // The new folder is open to its owner only.
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // Set again because the successful lookup left a path in it.
    dir = "/x";
    // A domain without a fonts folder gives kError even with the create flag, unlike the
    // kFileNotFound of a folder that is merely absent. The unlisted folder type below gets the
    // same code.
    EXPECT_EQ(CoreErrorCodes::kError,
              GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kNetworkDomain,
                                                            GFileSystem_Mac::kFontsFolderType,
                                                            GFileSystem_Mac::kCreateFolder, dir));
    EXPECT_TRUE(dir.GetFullPath().empty());
    EXPECT_EQ(CoreErrorCodes::kError,
              GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain, 0x74656D70,
                                                            GFileSystem_Mac::kCreateFolder, dir));
}

TEST_F(GFileSystemSpecialFoldersTest, FoundFoldersHaveTheirLinksResolved)
{
    // The fonts folder is made in advance at the far end of the link, so the lookup succeeds
    // without the create flag.
    const std::string elsewhere = FmTestMakeTempFolder("volume");
    ::mkdir((elsewhere + "/fonts").c_str(), 0700);
    ASSERT_EQ(0, ::symlink(elsewhere.c_str(), (mHome + "/data-link").c_str()));
    ::setenv("XDG_DATA_HOME", (mHome + "/data-link").c_str(), 1);

    GFileSystemSpec dir;
    ASSERT_EQ(0u, GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                                GFileSystem_Mac::kFontsFolderType,
                                                                GFileSystem_Mac::kDontCreateFolder, dir));
    // The expected path is resolved too, because the temporary folder may itself lie behind a
    // link.
    char real[PATH_MAX];
    ASSERT_NE(nullptr, ::realpath((elsewhere + "/fonts").c_str(), real));
    EXPECT_EQ(real, dir.GetFullPath());
}

TEST_F(GFileSystemSpecialFoldersTest, CachedFoldersKeepTheirFirstAnswer)
{
    // An earlier test in the same process may have filled this cache, so the path is not compared
    // with mHome; only its ending and its existence are certain.
    GFileSystemSpec first;
    ASSERT_EQ(0u, GFileSystem::OSGetUsersLogDirectory(first));
    EXPECT_EQ("logs", first.GetLastPathComponent());
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(first));
    EXPECT_NE(std::string::npos, first.GetFullPath().find("/corvanta/logs"));

    // A later change of the environment is not seen until the process restarts.
    ::setenv("XDG_STATE_HOME", FmTestMakeTempFolder("state").c_str(), 1);
    GFileSystemSpec second;
    ASSERT_EQ(0u, GFileSystem::OSGetUsersLogDirectory(second));
    EXPECT_EQ(first, second);

    // These may also be answers from an earlier test, so the checks stop at success and existence.
    GFileSystemSpec appData, appSupport, system;
    ASSERT_EQ(0u, GFileSystem::OSGetUsersAppDataDirectory(appData));
    ASSERT_EQ(0u, GFileSystem::OSGetUsersAppSupportDirectory(appSupport));
    ASSERT_EQ(0u, GFileSystem::OSGetSystemAppDataDirectory(system));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(appData));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(appSupport));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(system));
}

TEST_F(GFileSystemSpecialFoldersTest, CachedFoldersResolveLinksOnFirstUse)
{
    // The caches live for the process, so the first use runs in a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dataVolume = FmTestMakeTempFolder("data-volume");
    const std::string stateVolume = FmTestMakeTempFolder("state-volume");
    ASSERT_EQ(0, ::symlink(dataVolume.c_str(), (mHome + "/data").c_str()));
    ASSERT_EQ(0, ::symlink(stateVolume.c_str(), (mHome + "/state").c_str()));
    ::setenv("XDG_DATA_HOME", (mHome + "/data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (mHome + "/state").c_str(), 1);
    // Resolved here so that the helper can compare plain text.
    char data[PATH_MAX], state[PATH_MAX];
    ASSERT_NE(nullptr, ::realpath(dataVolume.c_str(), data));
    ASSERT_NE(nullptr, ::realpath(stateVolume.c_str(), state));

    // In the "threadsafe" style the child starts the test program anew and runs this test up to
    // this statement, so its caches are empty. Exit code 0 stands for true.
    EXPECT_EXIT(std::exit(FirstUseResolvesLinks(data, state) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(GFileSystemSpecialFoldersTest, ConcurrentFirstLookupsGetOneAnswer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only a new process lets the eight threads meet an empty cache.
    EXPECT_EXIT(std::exit(ConcurrentFirstCallsAgree() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(GFileSystemSpecialFoldersTest, LookupsRacingInANewHomeAllFindTheirFolders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Running in the child also keeps the variables it sets, including XDG_RUNTIME_DIR, which the
    // fixture does not save, away from other tests. The 200 rounds use new-0 to new-199 below
    // mHome.
    EXPECT_EXIT(std::exit(ConcurrentLookupsInANewHomeAllSucceed(mHome, 200) ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(GFileSystemSpecialFoldersTest, RoamingFolderIsNotImplementedAndLeavesOutput)
{
    // The earlier path shows that this call leaves its output alone, whereas
    // FSFindFolderToFileSystemSpec empties it even when it fails.
    GFileSystemSpec dir("/kept");
    EXPECT_EQ(CoreErrorCodes::kNotImplemented, GFileSystem::OSGetUsersRoamingAppDataDirectory(dir));
    EXPECT_EQ("/kept", dir.GetFullPath());
}
