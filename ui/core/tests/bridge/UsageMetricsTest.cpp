// The usage counters and set-up facts as the preferences store holds them
// under the keys the agent reports, and the crash-report hand-off to a
// crash service on 127.0.0.1.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "BridgeTestSupport.h"
#include "FmTestHttpServer.h"
#include "FmTestSandbox.h"
#include "GCrashReportUploader.h"
#include "GHTTP.h"
#include "GOrchidraPreferences.h"

namespace
{
// Calls the controller's counting and set-up methods and reads the results straight from the
// shared preferences store, so what is checked is the stored value and not the controller's own
// view. Each test starts with a new controller whose launch count has already reached the store.
// The crash-report test goes another way: it points the uploader's shared settings at a local
// server, sends a report and inspects the request that arrived.
template <typename T>
T Stored(const char* key, const T& fallback)
{
    // The status of the read is dropped, so a read that leaves the value alone yields the
    // fallback. Callers choose a fallback that differs from the expected value where a missing
    // entry must fail the test.
    T value = fallback;
    (void)GOrchidraPreferences::GetSharedInstance().GetPrefsValueForKey<T>(key, value, fallback);
    return value;
}

class UsageMetricsTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Read before the controller exists, because creating it counts one launch. With 4 stored,
        // the set-up waits until 5 is seen; otherwise that late step could fall between a test's
        // two readings of the same key.
        const unsigned int launches = Stored<unsigned int>("app_num_launches", 0u);
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        // The start's own count is handed on: the counts below start after it.
        ASSERT_TRUE(TurnUntil([&] { return Stored<unsigned int>("app_num_launches", 0u) == launches + 1; }));
    }
    void TearDown() override
    {
        mController.reset();
        BridgeTest::TearDown();
    }
    std::shared_ptr<CoreAgentController> mController;
};
}  // namespace

TEST_F(UsageMetricsTest, EachCounterCountsUnderItsKey)
{
    typedef void (CoreAgentController::*TCounter)();
    const struct
    {
        TCounter count;
        // The check in the loop compares these pointers, not their text. That works because both
        // sides are taken from this one array.
        const char* key;
    } counters[] = {
        {&CoreAgentController::incrementNumAppLaunches, "app_num_launches"},
        {&CoreAgentController::incrementNumArchives, "archive_archive"},
        {&CoreAgentController::incrementNumRestores, "archive_restore"},
        {&CoreAgentController::incrementNumGlyphWindowUses, "glyphwindow_num_uses"},
        {&CoreAgentController::incrementNumKinseekerUses, "kinseeker_num_uses"},
        {&CoreAgentController::incrementNumTempFontsInvocations, "tempfonts_num_invoked"},
        {&CoreAgentController::incrementNumCacheCleanerUses, "cachecleaner_num_uses"},
        {&CoreAgentController::incrementNumHelpUses, "help_num_uses"},
        {&CoreAgentController::incrementNumCollectUses, "collect_num_uses"},
        {&CoreAgentController::incrementNumQuickSearchs, "quick_search_num_uses"},
        {&CoreAgentController::incrementNumFinds, "find_num_uses"},
    };
    for (const auto& counter : counters)
    {
        // Taken anew for each counter, since earlier rounds have already moved other keys. If a
        // key holds 3 here, two calls must leave it at 5, and the remaining keys must be
        // unchanged.
        std::map<std::string, unsigned int> before;
        for (const auto& each : counters)
            before[each.key] = Stored<unsigned int>(each.key, 0u);
        ((*mController).*counter.count)();
        ((*mController).*counter.count)();
        // Its own key moves by two, no other.
        for (const auto& each : counters)
            EXPECT_EQ(before[each.key] + (each.key == counter.key ? 2u : 0u), Stored<unsigned int>(each.key, 0u))
                << counter.key << " moved " << each.key;
    }
}

TEST_F(UsageMetricsTest, SetUpFactsAreStoredAsTheAgentReadsThem)
{
    const struct
    {
        TUInt32 mode;
        const char* word;
    } modes[] = {{0, "abc123"}, {1, "waterfall"},    {2, "paragraph"}, {3, "typeline"},
                 {4, "web"},    {5, "templatecomp"}, {7, ""}};
    for (const auto& mode : modes)
    {
        mController->setPreviewMode(mode.mode);
        // The fallback "unset" tells a stored empty word, as expected for mode 7, from a missing
        // entry.
        EXPECT_EQ(mode.word, Stored<std::string>("preview_mode", "unset")) << mode.mode;
    }
    mController->setAppLanguage("de");
    EXPECT_EQ("de", Stored<std::string>("app_language", ""));
    for (bool on : {true, false})
    {
        mController->setIsFamilyView(on);
        // With the opposite value as fallback, a missing entry fails in both rounds.
        EXPECT_EQ(on, Stored<bool>("family_view", !on));
        mController->setVaultIsInDefaultLocation(on);
        EXPECT_EQ(on, Stored<bool>("vault_defaultlocation", !on));
    }
    mController->setInstalledPlugins({"LibreOffice plug-in", "GIMP plug-in"}, {"LibreOffice"});
    // The names are joined by a comma with no space after it.
    EXPECT_EQ("LibreOffice plug-in,GIMP plug-in", Stored<std::string>("installed_plugins", ""));
    EXPECT_EQ("LibreOffice", Stored<std::string>("installed_host_apps", ""));
    mController->setInstalledPlugins({}, {});
    // Empty lists must overwrite the earlier names with an empty string; a removed entry would
    // read as "unset".
    EXPECT_EQ("", Stored<std::string>("installed_plugins", "unset"));
    EXPECT_EQ("", Stored<std::string>("installed_host_apps", "unset"));
}

TEST_F(UsageMetricsTest, ACrashReportGoesToTheServiceAndAMissingFileAnswersNo)
{
    // Declared before the server, whose handler holds a reference to it, so it is destroyed after
    // the server.
    std::vector<FmTestHttpRequest> posts;
    FmTestHttpServer service(
        [&](const FmTestHttpRequest& request)
        {
            posts.push_back(request);
            FmTestHttpResponse response;
            response.status = 201;
            return response;
        });
    // The settings are static and outlive this test, so the old ones are kept to be put back.
    const GCrashReportUploader::SSettings saved = GCrashReportUploader::GetSettings();
    GCrashReportUploader::SSettings settings;
    settings.appsBaseURL = service.Url("/api/2/apps/");
    settings.uploadAllowed = true;
    GCrashReportUploader::SetSettings(settings);

    const std::string path = FmTestMakeTempFolder("crash") + "/TressoryLumera_2026-12-20.crash";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the upload reads it.
    std::ofstream(path) << "Process:         TressoryLumera [4711]\n"
                           "Identifier:      com.corvanta.TressoryLumera\n"
                           "Version:         7.2 (7200)\n"
                           "OS Version:      Debian 12\n"
                           "Date/Time:       2026-12-20 08:00:00.000 +0000\n"
                           "\n"
                           "Thread 0 Crashed: the marker of this report\n";
    EXPECT_TRUE(mController->sendCrashReportAtPath(path, "TressoryLumera", "0123456789abcdef"));
    // No file of this name was created. The single request counted below shows that this call sent
    // nothing.
    EXPECT_FALSE(mController->sendCrashReportAtPath(path + ".gone", "TressoryLumera", "0123456789abcdef"));
    // Put back before the first ASSERT after the uploads, because a failing ASSERT leaves the test
    // at once and would skip it.
    GCrashReportUploader::SetSettings(saved);
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("POST", posts[0].method);
    // The base URL's path, then the identifier passed as the last argument, then "/crashes".
    EXPECT_EQ("/api/2/apps/0123456789abcdef/crashes", posts[0].target);
    // Position 0 means the header starts with this text; the boundary itself may vary.
    EXPECT_EQ(0u, posts[0].headers["content-type"].find("multipart/form-data; boundary="));
    EXPECT_NE(std::string::npos, posts[0].body.find("Thread 0 Crashed: the marker of this report"));
    EXPECT_NE(std::string::npos, posts[0].body.find("filename=\"TressoryLumera_2026-12-20.crash\""));
}
