/*
 * Checks the preferences store through a subclass that moves its database into a temporary folder.
 * Every test sets the product mode first, because that static mode decides the file name and some
 * defaults, and it outlives the test that set it. Setters write to the file and the matching
 * getters read it back into output arguments. Later tests change the file behind the store's back,
 * by renaming it, by raw SQL or from a forked process, and look at what the next read gives.
 */
#include "GOrchidraPreferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GKeyValueDatabase.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GValue.h"

namespace
{
// Each test works on a preferences file of its own folder, so the tests do
// not meet in one process.
class GTestOrchidraPreferences : public GOrchidraPreferences
{
public:
    explicit GTestOrchidraPreferences(const std::string& folder) : mFolder(folder) {}
    // The store asks for its file through this hook. Just the folder is replaced; the name still
    // comes from GetOrchidraPrefsFileName, so the choice of name by product mode stays under test.
    // Two objects made on one folder in the same mode therefore use the same file.
    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override
    {
        fileSpec = GFileSystemSpec(mFolder);
        fileSpec.AppendPathComponent(GetOrchidraPrefsFileName());
        return 0;
    }
    std::string mFolder;
};

GFileSystemSpec InFolder(const std::string& folder, const char* name)
{
    GFileSystemSpec spec(folder);
    spec.AppendPathComponent(name);
    return spec;
}
}  // namespace

TEST(GOrchidraPreferencesTest, PreferencesOfEachTypeRoundTrip)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GTestOrchidraPreferences prefs(FmTestMakeTempFolder("prefs"));

    bool flag = false;
    // A missing flag is not an error: the getter returns 0 and the default true, while
    // MetricsFlagExists tells a default from a stored value. Storing false then changes both
    // answers.
    EXPECT_FALSE(prefs.MetricsFlagExists());
    EXPECT_EQ(0u, prefs.GetSendMetrics(flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, prefs.SetSendMetrics(false));
    EXPECT_TRUE(prefs.MetricsFlagExists());
    EXPECT_EQ(0u, prefs.GetSendMetrics(flag));
    EXPECT_FALSE(flag);

    EXPECT_EQ(0u, prefs.GetAutoActivationEnabled(flag));
    EXPECT_TRUE(flag);  // standalone default
    ASSERT_EQ(0u, prefs.SetIsFamilyViewOn(true));
    EXPECT_EQ(0u, prefs.GetIsFamilyViewOn(flag));
    EXPECT_TRUE(flag);

    std::vector<std::string> list;
    EXPECT_EQ(0u, prefs.GetAutoActivationWhiteList(list));
    EXPECT_EQ(prefs.OSGetDefaultAutoActivationWhiteList(), list);
    ASSERT_EQ(0u, prefs.SetAutoActivationWhiteList(std::vector<std::string>()));
    EXPECT_EQ(0u, prefs.GetAutoActivationWhiteList(list));
    EXPECT_TRUE(list.empty());  // an empty list, not the default

    std::string text;
    ASSERT_EQ(0u, prefs.SetAppLanguage("de_CH"));
    EXPECT_EQ(0u, prefs.GetAppLanguage(text));
    EXPECT_EQ("de_CH", text);

    // An empty host list is stored with success, yet the read leaves the caller's vector as it
    // was, so "keep" survives. The white list above behaves otherwise: there a stored empty list
    // empties the output.
    std::vector<std::string> hosts{"keep"};
    ASSERT_EQ(0u, prefs.SetInstalledHostApps(std::vector<std::string>()));
    EXPECT_EQ(0u, prefs.GetInstalledHostApps(hosts));
    EXPECT_EQ(std::vector<std::string>{"keep"}, hosts);
    // A comma separates the entries when the list is read, so the two names "a,b" and "c" come
    // back as three.
    ASSERT_EQ(0u, prefs.SetInstalledPlugins({"a,b", "c"}));
    EXPECT_EQ(0u, prefs.GetInstalledPlugins(hosts));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), hosts);

    TUInt32 count = 9;
    EXPECT_EQ(0u, prefs.GetNumAppLaunches(count));
    EXPECT_EQ(0u, count);
    ASSERT_EQ(0u, prefs.IncrementNumAppLaunches());
    ASSERT_EQ(0u, prefs.IncrementNumAppLaunches());
    EXPECT_EQ(0u, prefs.GetNumAppLaunches(count));
    EXPECT_EQ(2u, count);
    // 4294967295 is the largest 32-bit unsigned number, so one more wraps to 0; the increment
    // still reports success.
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey(GOrchidraPreferences::kNumFindUses, 4294967295u));
    ASSERT_EQ(0u, prefs.IncrementNumFindUses());
    EXPECT_EQ(0u, prefs.GetNumFindUses(count));
    EXPECT_EQ(0u, count);
    ASSERT_EQ(0u, prefs.ResetNumAppLaunches());
    EXPECT_EQ(0u, prefs.GetNumAppLaunches(count));
    EXPECT_EQ(0u, count);

    GDateTime date(std::string("2016-05-04T13:45:10.123Z"));
    GDateTime read;
    // A date that was not stored reads with success and prints as an empty text; the stored one
    // keeps its milliseconds.
    EXPECT_EQ(0u, prefs.GetDateMetricsReported(read));
    EXPECT_EQ("", read.GetAsISO8601String(true));
    ASSERT_EQ(0u, prefs.SetDateMetricsReported(date));
    EXPECT_EQ(0u, prefs.GetDateMetricsReported(read));
    EXPECT_EQ("2016-05-04T13:45:10.123Z", read.GetAsISO8601String(true));
}

TEST(GOrchidraPreferencesTest, ClientModesDefaultAutoActivationOffAndUseTheClientFile)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eThinClient, true));
    const std::string folder = FmTestMakeTempFolder("prefs");
    GTestOrchidraPreferences prefs(folder);
    bool flag = true;
    EXPECT_EQ(0u, prefs.GetAutoActivationEnabled(flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(0u, prefs.SetAddFontsLeftInPlace(true));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(InFolder(folder, "com.corvanta.VeridaneClient.db")));
    // The mode is static and would otherwise stay on the thin client after this test.
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
}

TEST(GOrchidraPreferencesTest, WrongTypeFallsBackToTheDefault)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GTestOrchidraPreferences prefs(FmTestMakeTempFolder("prefs"));
    // The general setter accepts a text under a key whose getter wants a boolean. That getter then
    // reports the type error and still sets the output to its default, so flag goes from true to
    // false.
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey(GOrchidraPreferences::kIsFamilyViewOn, std::string("yes")));
    bool flag = true;
    EXPECT_EQ(GValue::kValueTypeError, prefs.GetIsFamilyViewOn(flag));
    EXPECT_FALSE(flag);
}

TEST(GOrchidraPreferencesTest, FontPanelClicksAreRecordedPerHostAndVersion)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GTestOrchidraPreferences prefs(FmTestMakeTempFolder("prefs"));
    EXPECT_EQ(0u, prefs.ClearFontPanelClicks());
    // The arguments are the clicked id, the host version and the host. Clicks are kept as a tree:
    // host number as text, then version, then a list of ids in which a repeat stays, hence {7, 7}.
    // An empty version is filed under "0".
    ASSERT_EQ(0u, prefs.TrackFontPanelClick(7, "", 3));
    ASSERT_EQ(0u, prefs.TrackFontPanelClick(7, "", 3));
    ASSERT_EQ(0u, prefs.TrackFontPanelClick(9, "2.1", -1));

    boost::shared_ptr<GKVTree> clicks;
    ASSERT_EQ(0u, prefs.GetFontPanelClicks(clicks));
    ASSERT_TRUE(clicks);
    const GValue* host = clicks->GetValuePtrForKey("3");
    ASSERT_NE(nullptr, host);
    boost::shared_ptr<GKVTree> hostTree;
    ASSERT_EQ(0u, host->GetKVTreeValuePtr(hostTree, 0));
    std::vector<unsigned int> ids;
    ASSERT_NE(nullptr, hostTree->GetValuePtrForKey("0"));
    ASSERT_EQ(0u, hostTree->GetValuePtrForKey("0")->GetULongVectorValue(ids));
    EXPECT_EQ((std::vector<unsigned int>{7, 7}), ids);
    ASSERT_NE(nullptr, clicks->GetValuePtrForKey("-1"));

    ASSERT_EQ(0u, prefs.ClearFontPanelClicks());
    ASSERT_EQ(0u, prefs.GetFontPanelClicks(clicks));
    ASSERT_TRUE(clicks);
    EXPECT_EQ(nullptr, clicks->GetValuePtrForKey("3"));
}

TEST(GOrchidraPreferencesTest, CarriesTheEarlierFileOverOnce)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    const std::string folder = FmTestMakeTempFolder("prefs");
    {
        GTestOrchidraPreferences earlier(folder);
        ASSERT_EQ(0u, earlier.SetAppLanguage("fr"));
    }
    // Leaves the folder with a file under the earlier name and none under the current one, which
    // is the state the new object must take its language from. The last check shows that the
    // earlier file stays on disk afterwards.
    ASSERT_EQ(0, ::rename(InFolder(folder, "com.corvanta.TressoryLumera.db").GetFullPath().c_str(),
                          InFolder(folder, GOrchidraPreferences::kTressoryLumera2PrefsFilename).GetFullPath().c_str()));
    GTestOrchidraPreferences prefs(folder);
    std::string language;
    EXPECT_EQ(0u, prefs.GetAppLanguage(language));
    EXPECT_EQ("fr", language);
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(InFolder(folder, GOrchidraPreferences::kTressoryLumera2PrefsFilename)));
}

// A file of another schema version is set aside and a new one started, on
// every start, also when an earlier start already set one aside.
TEST(GOrchidraPreferencesTest, RecoversFromSchemaMismatchOnEveryStart)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    const std::string folder = FmTestMakeTempFolder("prefs");
    const GFileSystemSpec prefsFile = InFolder(folder, "com.corvanta.TressoryLumera.db");
    const GFileSystemSpec setAside = InFolder(folder, GOrchidraPreferences::kTressoryLumeraBrokenPrefsFilename);
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        {
            // A valid preferences file is made and then marked with a version number the store
            // does not expect. The block ends this database object before the store opens the
            // file.
            GSqliteDatabase db(GKeyValueDatabase::CreateKeyValueSchema(false));
            ASSERT_EQ(0u, db.Open(prefsFile, true));
            ASSERT_EQ(0u, db.ExecNonQuery("PRAGMA user_version = 77;"));
        }
        GTestOrchidraPreferences prefs(folder);
        std::string vaultPath = "stale";
        // The recovery happens inside an ordinary read: it returns 0 and an empty path instead of
        // an error, and replaces "stale".
        EXPECT_EQ(0u, prefs.GetVaultPath(vaultPath));
        EXPECT_EQ("", vaultPath);
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(setAside));
        ASSERT_EQ(0u, prefs.SetVaultPath("/v"));
        EXPECT_EQ(0u, prefs.GetVaultPath(vaultPath));
        EXPECT_EQ("/v", vaultPath);
        // The connection is dropped before the file is deleted, since an open handle would go on
        // using the unlinked file. The set-aside file is left, so round two meets one already
        // there.
        prefs.RemoveKeyValueDatabaseConnection();
        ASSERT_EQ(0, ::unlink(prefsFile.GetFullPath().c_str()));
    }
}

// The settings a preferences window reads at each open, read again after
// another process changes them, and still the same after a read that hit.
TEST(GOrchidraPreferencesTest, ChangesByAnotherProcessAreSeenAtTheNextRead)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    const std::string folder = FmTestMakeTempFolder("prefs");
    GTestOrchidraPreferences prefs(folder);
    ASSERT_EQ(0u, prefs.SetAutoActivationEnabled(true));
    ASSERT_EQ(0u, prefs.SetAutoActivationWhiteList({"/usr/bin/a", "/usr/bin/b"}));
    bool enabled = false, metrics = false;
    std::vector<std::string> list;
    for (int read = 0; read < 2; ++read)
    {
        ASSERT_EQ(0u, prefs.GetAutoActivationEnabled(enabled));
        ASSERT_EQ(0u, prefs.GetAutoActivationWhiteList(list));
        ASSERT_EQ(0u, prefs.GetSendMetrics(metrics));
        EXPECT_TRUE(enabled);
        EXPECT_EQ((std::vector<std::string>{"/usr/bin/a", "/usr/bin/b"}), list);
        EXPECT_TRUE(metrics);  // the default
    }

    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        GTestOrchidraPreferences other(folder);
        const bool written = other.SetAutoActivationEnabled(false) == 0 &&
                             other.SetAutoActivationWhiteList({"/usr/bin/c"}) == 0 && other.SetSendMetrics(false) == 0;
        // _exit ends the child without running exit handlers or flushing the output buffers it
        // copied from the parent, and the exit code carries the result.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    // Waiting ensures that the writes are done before the parent reads again through its old
    // object.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(0u, prefs.GetAutoActivationEnabled(enabled));
    ASSERT_EQ(0u, prefs.GetAutoActivationWhiteList(list));
    ASSERT_EQ(0u, prefs.GetSendMetrics(metrics));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(std::vector<std::string>{"/usr/bin/c"}, list);
    EXPECT_FALSE(metrics);
}
