// The web-font catalogue against a loopback catalogue (the fake server's
// TLS, serving a list and renamed copies of DejaVu): fonts added, a version
// change that swaps a family's variants, a preinstalled file used instead of
// a download, a second replication turned away busy; the list's rules; the
// settings without which nothing is asked; the key kept out of logs.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "../intake/FcIntakeTestSupport.h"
#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFakeFontServer.h"
#include "GFileSystem.h"
#include "GHTTP.h"
#include "GLogCapture.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GProcessInfo.h"
#include "GSfntRenamer.h"
#include "GWebFontReplicationManager.h"
#include "GWebFontSql.h"

namespace
{
// Letters and digits only, so it reads the same in a query as here. The tests can compare the
// query literally and search log lines for this exact text.
const char* const kKey = "AIzaTestKeyOf39CharactersForTheCatalog";
// The tests that serve fonts need the DejaVu fonts installed at these paths; a copy that can't be
// written fails the expectation on WriteRenamedCopy.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string ReadFile(const std::string& path)
{
    // Binary mode and the counted append keep zero bytes. A file that can't be opened gives an
    // empty string, the same as an empty file.
    FILE* in = fopen(path.c_str(), "rb");
    std::string bytes;
    if (in == nullptr)
        return bytes;
    char buffer[65536];
    size_t n = 0;
    // A file of 150000 bytes arrives as 65536, 65536 and 18928; the next read returns 0 and ends
    // the loop.
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, n);
    fclose(in);
    return bytes;
}

// The preinstalled folder is a test folder; a replication may be held at
// its list download.
class FcTestWebFonts : public GWebFontReplicationManager
{
public:
    TUInt32 GetPreinstalledGoogleWebFontDirectory(GFileSystemSpec& folder) override
    {
        folder = GFileSystemSpec(preinstalled);
        return 0;
    }
    TUInt32 DownloadGoogleWebFontList(std::string& text) override
    {
        {
            // The gate for the busy test. It announces that the download was reached, then waits
            // while hold is set. The wait gives up the lock, so the test can take it to clear
            // hold. With hold false, the default, the wait returns at once. The inner block ends
            // before the real download, which therefore runs without the lock.
            std::unique_lock<std::mutex> guard(lock);
            inDownload = true;
            changed.notify_all();
            changed.wait(guard, [this] { return !hold; });
        }
        return GWebFontReplicationManager::DownloadGoogleWebFontList(text);
    }

    std::string preinstalled;
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;
    // Set at the first download and not cleared again, so it can be waited for once per object.
    bool inDownload = false;
};

class GWebFontReplicationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDatabase.SetUp();
        mDatabase.AddLibrary("Google", kWorkgroupType_MasterGoogle);
        // Saved before anything is changed, so that TearDown can put back settings that are shared
        // by the whole process.
        mSavedSettings = GHTTP::GetSettings();
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("catalogue"));
        ASSERT_TRUE(mServer->IsRunning());
        GHTTP::SSettings settings = mSavedSettings;
        // The fake server speaks TLS with a certificate from its own authority. Without this file
        // the client has no reason to accept it.
        settings.extraCAFile = mServer->GetCAFilePath();
        GHTTP::SetSettings(settings);
        // The address is known only once the server runs, so this must follow its creation.
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueURL(),
                                              mServer->GetBaseURL());
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueAPIKey(), kKey);
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(true));
        mWebFonts.preinstalled = FmTestMakeTempFolder("gwf");
        mFonts = FmTestMakeTempFolder("renamed");
    }
    void TearDown() override
    {
        // These settings outlive the fixture. Emptied, they leave no address of a stopped server
        // to the next test.
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueURL(), "");
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueAPIKey(), "");
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
        mDatabase.TearDown();
    }

    // A renamed copy of a DejaVu face, served at files/<name>.
    std::string Serve(const char* source, const std::string& family, const std::string& name)
    {
        const std::string path = mFonts + "/" + name;
        // EXPECT, because a fatal ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(0u, GSfntRenamer::WriteRenamedCopy(source, family, name, path));
        // The server is handed the bytes, not the path. The copies lie in a folder apart from the
        // preinstalled one, so they can reach the manager only by download.
        mServer->SetStaticFile("files/" + name, ReadFile(path));
        // Relies on the base URL ending in a slash.
        return mServer->GetBaseURL() + "files/" + name;
    }
    void SetCatalogue(const std::string& items)
    {
        // The items are pasted in as raw JSON, parted by commas; an empty string makes an empty
        // array. Each call replaces the list served before.
        mServer->SetStaticFile("webfonts/v1/webfonts", "{\"kind\":\"webfonts#webfontList\",\"items\":[" + items + "]}");
    }
    static std::string Item(const std::string& family, const std::string& version,
                            const std::vector<std::pair<std::string, std::string>>& variants)
    {
        std::string names, files;
        // Builds the two parallel parts of an item. For regular at address u and 700 at address b,
        // names becomes "regular","700" and files becomes "regular":"u","700":"b". Nothing is
        // escaped, so the texts must hold no quotes or backslashes.
        for (const auto& variant : variants)
        {
            names += (names.empty() ? "\"" : ",\"") + variant.first + "\"";
            files += (files.empty() ? "\"" : ",\"") + variant.first + "\":\"" + variant.second + "\"";
        }
        return "{\"kind\":\"webfonts#webfont\",\"family\":\"" + family + "\",\"version\":\"" + version +
               "\",\"variants\":[" + names + "],\"files\":{" + files + "}}";
    }
    std::set<std::string> Identifiers()
    {
        std::set<std::string> identifiers;
        // A set, so the comparisons don't depend on the order of the database rows.
        EXPECT_EQ(0u, GWebFontSql::GetAllGoogleWebFontIdentifiers(mDatabase.mDb, identifiers));
        return identifiers;
    }
    // The files fetched from the catalogue, by their names.
    std::vector<std::string> Fetched()
    {
        std::vector<std::string> names;
        for (const SFakeServerRequest& request : mServer->GetRequests())
            if (request.GetRelativePath().rfind("files/", 0) == 0)
                names.push_back(request.GetRelativePath().substr(6));
        return names;
    }

    FcIntakeDatabase mDatabase;
    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
    FcTestWebFonts mWebFonts;
    std::string mFonts;
};
}  // namespace

TEST_F(GWebFontReplicationManagerTest, AddsTheCatalogueFollowsAVersionChangeAndUsesPreinstalledFiles)
{
    const std::string regular = Serve(kDejaVuSans, "Abc Sans", "AbcSans-Regular");
    const std::string bold = Serve(kDejaVuSansBold, "Abc Sans", "AbcSans-Bold");
    // "Pre Serif" is beside the program already: never downloaded.
    EXPECT_EQ(0u, GSfntRenamer::WriteRenamedCopy(kDejaVuSans, "Pre Serif", "PreSerif-Regular",
                                                 mWebFonts.preinstalled + "/Pre+Serif_regular_2.0.ttf"));
    // The address for Pre Serif is one the server has no file for. If the preinstalled copy were
    // overlooked, the request would show up in Fetched. That copy is found by its name:
    // Pre+Serif_regular_2.0.ttf stands for the identifier Pre+Serif:regular:2.0.
    SetCatalogue(Item("Abc Sans", "1.0", {{"regular", regular}, {"700", bold}}) + "," +
                 Item("Pre Serif", "2.0", {{"regular", mServer->GetBaseURL() + "files/none"}}));
    ASSERT_EQ(0u, mWebFonts.ReplicateGoogleWebFonts());
    EXPECT_EQ((std::set<std::string>{"Abc+Sans:700:1.0", "Abc+Sans:regular:1.0", "Pre+Serif:regular:2.0"}),
              Identifiers());
    // Bold comes first although the list names regular first: the order is that of the
    // identifiers, where "700" sorts before "regular".
    EXPECT_EQ((std::vector<std::string>{"AbcSans-Bold", "AbcSans-Regular"}), Fetched());
    const std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("webfonts/v1/webfonts", requests[0].GetRelativePath());
    // The key travels as the only query parameter of the list request, which comes before those
    // for the fonts.
    EXPECT_EQ(std::string("key=") + kKey, requests[0].query);
    EXPECT_EQ(0u, mWebFonts.GetCurrentReplicationMode());

    // The same catalogue changes nothing and fetches no file.
    mServer->ClearRequests();
    // The identifiers include the version, so an unchanged list matches what is stored and leaves
    // nothing to fetch.
    ASSERT_EQ(0u, mWebFonts.ReplicateGoogleWebFonts());
    EXPECT_TRUE(Fetched().empty());
    EXPECT_EQ(3u, Identifiers().size());

    // A new version of Abc Sans: its old variants go, its new one comes.
    const std::string newer = Serve(kDejaVuSans, "Abc Sans", "AbcSans-Regular-11");
    SetCatalogue(Item("Abc Sans", "1.1", {{"regular", newer}}) + "," +
                 Item("Pre Serif", "2.0", {{"regular", mServer->GetBaseURL() + "files/none"}}));
    mServer->ClearRequests();
    ASSERT_EQ(0u, mWebFonts.ReplicateGoogleWebFonts());
    // The bold variant goes without a successor, since version 1.1 lists regular alone. Pre Serif
    // kept its version and stays untouched.
    EXPECT_EQ((std::set<std::string>{"Abc+Sans:regular:1.1", "Pre+Serif:regular:2.0"}), Identifiers());
    EXPECT_EQ((std::vector<std::string>{"AbcSans-Regular-11"}), Fetched());

    // An empty list deletes every web font.
    SetCatalogue("");
    // An empty list is a valid answer, not a failure, and also removes the font that came from the
    // preinstalled folder.
    ASSERT_EQ(0u, mWebFonts.ReplicateGoogleWebFonts());
    EXPECT_TRUE(Identifiers().empty());
}

TEST_F(GWebFontReplicationManagerTest, ASecondReplicationIsTurnedAwayBusyWhileOneRuns)
{
    SetCatalogue(Item("Abc Sans", "1.0", {{"regular", Serve(kDejaVuSans, "Abc Sans", "AbcSans-Regular")}}));
    {
        // Set before the thread starts, so the run can't get past the gate first.
        std::lock_guard<std::mutex> guard(mWebFonts.lock);
        mWebFonts.hold = true;
    }
    // Starts at 1, so that the check for 0 below proves the run wrote its result.
    TUInt32 first = 1;
    std::thread running([&] { first = mWebFonts.ReplicateGoogleWebFonts(); });
    {
        std::unique_lock<std::mutex> guard(mWebFonts.lock);
        // From here on the first run is known to be inside its download. The condition also covers
        // a thread that got there before this wait began.
        mWebFonts.changed.wait(guard, [&] { return mWebFonts.inDownload; });
    }
    // The checks made while the thread runs are EXPECTs: an ASSERT would leave the test with the
    // thread unjoined, and destroying it would end the program.
    EXPECT_TRUE(mWebFonts.IsReplicationRunning());
    // The status query did not take the lock away from the running one.
    EXPECT_EQ(GWebFontReplicationManager::kBusy, mWebFonts.ReplicateGoogleWebFonts());
    {
        std::lock_guard<std::mutex> guard(mWebFonts.lock);
        mWebFonts.hold = false;
        mWebFonts.changed.notify_all();
    }
    // The join must come before first is read, as the other thread writes it.
    running.join();
    EXPECT_EQ(0u, first);
    EXPECT_FALSE(mWebFonts.IsReplicationRunning());
    EXPECT_EQ(1u, Identifiers().size());
}

TEST_F(GWebFontReplicationManagerTest, WithoutAddressOrKeyOrOverPlainHttpNothingIsAsked)
{
    struct SCase
    {
        const char* name;
        std::string address;
        std::string key;
        TUInt32 code;
    };
    // The first two cases lack one setting each. The third has both, with the server's own port,
    // and fails for its scheme alone.
    const SCase cases[] = {
        {"no address", "", kKey, CoreErrorCodes::kNotFound},
        {"no key", mServer->GetBaseURL(), "", CoreErrorCodes::kNotFound},
        {"plain http", "http://127.0.0.1:" + std::to_string(mServer->GetPort()) + "/", kKey,
         CoreErrorCodes::kNotSupported},
    };
    SetCatalogue("");
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueURL(), test.address);
        GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueAPIKey(), test.key);
        std::string text;
        EXPECT_EQ(test.code, mWebFonts.DownloadGoogleWebFontList(text));
        // The requests are not cleared between the cases, so one sent in an earlier case would
        // show here too.
        EXPECT_TRUE(mServer->GetRequests().empty());
    }
    // A run still removes the design previews; no catalogue configured is
    // the standalone product's usual case, no error in the log.
    GOrchidraConfig::SetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueURL(), "");
    GFileSystemSpec pngs;
    ASSERT_EQ(0u, mWebFonts.GetPNGFileRootFolder(pngs));
    // Without this the later check that the folder is gone could pass on a folder that was never
    // there.
    ASSERT_TRUE(GFileSystem::OSDoesDirectoryExist(pngs));
    // Begins after the failing cases above, so their log lines are not judged. The last case left
    // the key set; only the address is missing in the run below.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Warning);
    // The missing catalogue is still told to the caller by the code, even though the log shows no
    // error.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mWebFonts.ReplicateWebFontData());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(pngs));
    for (const std::string& line : capture.Lines())
        EXPECT_FALSE(line.find("[WebFontReplicationManager]\t[Error]") != std::string::npos) << line;
}

TEST_F(GWebFontReplicationManagerTest, AListPastItsLimitIsRefusedAsItArrivesAndLoggedWithoutTheKey)
{
    // The padding is as long as the limit, so the JSON around it carries the whole past it. Spaces
    // are legal there, which leaves the size as the only reason to refuse the list.
    mServer->SetStaticFile("webfonts/v1/webfonts",
                           "{\"kind\":\"webfonts#webfontList\",\"items\":[]" +
                               std::string(GWebFontReplicationManager::kMaxWebFontListBytes, ' ') + "}");
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    std::string text;
    EXPECT_EQ(GHTTP::kResponseTooLarge, mWebFonts.DownloadGoogleWebFontList(text));
    // The caller gets no partial text from a list that was broken off.
    EXPECT_TRUE(text.empty());
    bool logged = false;
    for (const std::string& line : capture.Lines())
    {
        EXPECT_EQ(std::string::npos, line.find(kKey)) << line;
        // Gathered over all lines, since the message may stand in any of them.
        logged = logged || line.find("passed its limit") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(GWebFontReplicationManagerTest, TheKeyStaysOutOfTheLogs)
{
    // Debug level, so that the most talkative lines are searched for the key as well.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    // A font address that fails names the address in its warning.
    SetCatalogue(Item("Abc Sans", "1.0", {{"regular", mServer->GetBaseURL() + "files/missing?key=" + kKey}}));
    // One font that can't be fetched does not fail the replication; it leaves a warning.
    ASSERT_EQ(0u, mWebFonts.ReplicateGoogleWebFonts());
    bool warned = false;
    for (const std::string& line : capture.Lines())
    {
        EXPECT_EQ(std::string::npos, line.find(kKey)) << line;
        warned = warned || line.find("Failed to download Google web font") != std::string::npos;
    }
    // Shows that the failing address was really logged about; without it, finding no key would
    // prove little.
    EXPECT_TRUE(warned);
    // The value is replaced up to the next & or the end, and the rest of the address stays as it
    // was. The parameter's whole name must be key: apikey merely ends in it and is left alone.
    const struct
    {
        const char* address;
        const char* redacted;
    } cases[] = {{"https://h/p?key=abc", "https://h/p?key=REDACTED"},
                 {"https://h/p?a=1&key=abc&b=2", "https://h/p?a=1&key=REDACTED&b=2"},
                 {"https://h/p?apikey=abc", "https://h/p?apikey=abc"},
                 {"https://h/p", "https://h/p"}};
    for (const auto& test : cases)
        EXPECT_EQ(test.redacted, GWebFontReplicationManager::RedactKey(test.address));
}

TEST(GWebFontReplicationListTest, TheListIsReadByItsRulesAndOneBadItemFailsItAll)
{
    // Read as Abc+Sans:700italic:3.001: the family with its space as a plus, then variant and
    // version. The version is kept as text.
    const std::string good = "{\"kind\":\"webfonts#webfont\",\"family\":\"Abc Sans\",\"version\":\"3.001\","
                             "\"variants\":[\"700italic\"],\"files\":{\"700italic\":\"https://h/a.ttf\"}}";
    struct SCase
    {
        const char* name;
        std::string text;
        TUInt32 code;
        std::vector<std::string> identifiers;
    };
    const std::string list = "{\"kind\":\"webfonts#webfontList\",\"items\":[";
    // The first four are accepted: a repeated item counts once, and an item of another kind is
    // passed over. In the case of four variants and three files a good item comes first, and the
    // whole list still fails because of its neighbour.
    const SCase cases[] = {
        {"one variant", list + good + "]}", 0, {"Abc+Sans:700italic:3.001"}},
        {"listed twice", list + good + "," + good + "]}", 0, {"Abc+Sans:700italic:3.001"}},
        {"another kind skipped", list + "{\"kind\":\"other\"}," + good + "]}", 0, {"Abc+Sans:700italic:3.001"}},
        {"empty items", list + "]}", 0, {}},
        {"not a list", "{\"kind\":\"other\",\"items\":[]}", CoreErrorCodes::kNotSupported, {}},
        {"items no array", "{\"kind\":\"webfonts#webfontList\",\"items\":{}}", CoreErrorCodes::kInvalidParam, {}},
        {"empty family", list + "{\"kind\":\"webfonts#webfont\",\"family\":\"\",\"version\":\"1\",\"variants\":[\"a\"],"
                                "\"files\":{\"a\":\"x\"}}]}",
         CoreErrorCodes::kItemNotHandled, {}},
        {"four variants three files",
         list + good + ",{\"kind\":\"webfonts#webfont\",\"family\":\"B\",\"version\":\"1\",\"variants\":[\"a\",\"b\","
                       "\"c\",\"d\"],\"files\":{\"a\":\"x\",\"b\":\"x\",\"c\":\"x\"}}]}",
         CoreErrorCodes::kItemNotHandled, {}},
        {"not JSON", "{", CoreErrorCodes::kInvalidParam, {}},
    };
    GWebFontReplicationManager manager;
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // New maps for each case, so nothing read from one list can be counted for the next.
        GWebFontReplicationManager::TVariantMap variants;
        GWebFontReplicationManager::TIdentifierMap addresses;
        EXPECT_EQ(test.code, manager.ExtractGoogleWebFontVariants(test.text, variants, addresses));
        std::vector<std::string> identifiers;
        for (const auto& variant : variants)
            identifiers.push_back(variant.first);
        // The identifiers are compared for accepted lists only; what a failed one leaves in the
        // maps is not checked.
        if (test.code == 0)
        {
            EXPECT_EQ(test.identifiers, identifiers);
        }
    }
    // The colons become underscores and the plus stays, the same naming the preinstalled files
    // use.
    EXPECT_EQ("/f/Abc+Sans_700italic_3.001.ttf",
              GWebFontReplicationManager::GenerateGoogleWebFontFileSpec(GFileSystemSpec("/f"), "Abc+Sans:700italic:3.001")
                  .GetFullPath());
    // The preinstalled folder lies beside the program.
    GFileSystemSpec program, folder;
    ASSERT_EQ(0u, GProcessInfo::OSGetCurrentProcessPath(program));
    // Asked of the plain manager, because FcTestWebFonts overrides this method with its test
    // folder.
    ASSERT_EQ(0u, manager.GetPreinstalledGoogleWebFontDirectory(folder));
    // Drops the program's file name, leaving the folder that must hold gwf.
    program.RemoveLastPathComponent();
    EXPECT_EQ(program.GetFullPath() + "/gwf", folder.GetFullPath());
}
