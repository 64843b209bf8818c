// Two real agents, each in a home and runtime folder of its own, logged in
// with one account to one fake font server, driven through the real
// fontctl: a library shared on A reaches B with its sets and, through the
// offline download, its font file; a rename, a move and a deletion made on B
// reach A; an unshare cut between the server's deletion and the local
// conversion keeps the library and its font on A.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "FmTreeWalk.h"
#include "FontctlTestSupport.h"
#include "GFakeFontServer.h"
#include "GOrchidraConfig.h"
#include "SfTestFonts.h"

namespace
{
const char* const kUser = "ann@example.com";
const char* const kPassword = "pa55word";
// The agents' passes run this often, so that what one sends the other reads
// soon.
constexpr std::int64_t kSyncSeconds = 2;
constexpr int kWaitMs = 60000;

// One agent's folders; Use points this process's HOME, XDG folders and
// TMPDIR at them, so the agent started and every fontctl run made then
// belong to it.
class FcAgentHome
{
public:
    explicit FcAgentHome(const std::string& name) : mRoot(FmTestMakeTempFolder(name)) {}
    void Use() const { FmTestUseHomeUnder(mRoot); }
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};

// Puts the sandbox's own folders back at the end.
class FcRestoreEnvironment
{
public:
    FcRestoreEnvironment()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "TMPDIR"})
        {
            const char* value = std::getenv(name);
            mSaved[name] = value != nullptr ? value : "";
        }
    }
    ~FcRestoreEnvironment()
    {
        for (const auto& [name, value] : mSaved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> mSaved;
};

// The one value a query gives, read from fontctl's printed rows.
std::string Query(const std::string& sql)
{
    const SRun run =
        RunFontctl({"-sql", "query=yes", "sql=SELECT '[[' || IFNULL((" + sql + "), '') || ']]' AS answer"});
    const size_t begin = run.out.find("[[");
    const size_t end = run.out.find("]]", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return "{no answer: " + run.out + run.err + "}";
    return run.out.substr(begin + 2, end - begin - 2);
}

// "name in parent" of the library's sets, by name.
std::string SetsOf(const std::string& library)
{
    return Query(
        "SELECT group_concat(x, ',') FROM (SELECT s.name || ' in ' || IFNULL(p.name, '-') AS x FROM FontSet s "
        "LEFT JOIN FontSet p ON p.id = s.parentSet_id JOIN FontWorkgroup w ON w.id = s.workgroup_id WHERE "
        "w.name = '" +
        library + "' ORDER BY s.name)");
}

std::string FontsOf(const std::string& library)
{
    return Query(
        "SELECT group_concat(f.postscript_name, ',') FROM FontFaceWorkgroup x JOIN FontFace f ON f.id = "
        "x.FontFace_id JOIN FontWorkgroup w ON w.id = x.FontWorkgroup_id WHERE w.name = '" +
        library + "'");
}

std::string Id(const std::string& sql)
{
    return Query(sql);
}

// The file under root whose path ends with the relative path given.
std::string FileUnder(const std::string& root, const std::string& relative)
{
    for (const auto& entry : FmEntriesBelow(root))
        if (entry.is_regular_file() && entry.path().string().size() > relative.size() &&
            entry.path().string().compare(entry.path().string().size() - relative.size(), relative.size(), relative) ==
                0)
            return entry.path().string();
    return root + "/{missing}/" + relative;
}

class FontctlTwoAgentsReplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("fake-font-server"));
        ASSERT_TRUE(mServer->IsRunning());
        mKey = mServer->UseSessionEnvelopes();
        mServer->AddAccount(kUser, kPassword);
        SFakeSessionTimes times;
        times.syncIntervalSeconds = kSyncSeconds;
        mServer->SetSessionTimes(times);
        mServer->SetRequireSession(true);
    }
    void TearDown() override
    {
        for (auto [home, agent] : {std::pair{&mA, &mAgentA}, std::pair{&mB, &mAgentB}})
        {
            home->Use();
            if (agent->GetPid() > 0 && !agent->HasExited())
            {
                (void)RunFontctl({"-shutdown"});
                EXPECT_EQ(0, agent->WaitForExit());
            }
        }
    }

    // Configures the home for the fake server, starts its agent and logs it in.
    void StartAndLogIn(const FcAgentHome& home, FcAgentProcess& agent)
    {
        home.Use();
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        GFileSystemSpec config;
        ASSERT_EQ(0u, GOrchidraConfig::GetConfigFileSpec(config));
        std::filesystem::create_directories(std::filesystem::path(config.GetFullPath()).parent_path());
        std::ofstream(config.GetFullPath()) << "font-manager.cloud-url-base = " << mServer->GetBaseURL() << "\n"
                                            << "font-manager.session-verification-key = " << mKey << "\n"
                                            << "font-manager.cloud-ca-file = " << mServer->GetCAFilePath() << "\n";
        ASSERT_TRUE(agent.StartService());
        const SRun run = RunFontctl({"-login", std::string("email=") + kUser, std::string("password=") + kPassword});
        ASSERT_EQ(0, run.status) << run.out << run.err;
    }

    FcRestoreEnvironment mRestore;
    FcAgentHome mA{"agent-a"};
    FcAgentHome mB{"agent-b"};
    std::unique_ptr<GFakeFontServer> mServer;
    std::string mKey;
    FcAgentProcess mAgentA;
    FcAgentProcess mAgentB;
};
}  // namespace

TEST_F(FontctlTwoAgentsReplicationTest, ALibrarySharedOnOneAgentReachesTheOtherAndItsChangesComeBack)
{
    StartAndLogIn(mA, mAgentA);
    StartAndLogIn(mB, mAgentB);

    // On A: a library with one font in an inner set, then shared.
    mA.Use();
    SRun run = RunFontctl({"-createWorkgroup", "name=Shared"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, std::regex("WorkgroupId = ([0-9]+)\n"))) << run.out;
    const std::string library = match[1];
    run = RunFontctl({"-addFonts", "paths=" + SfDejaVuFolder() + "DejaVuSans.ttf", "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-createTopLevelSet", "workgroupId=" + library, "name=Top", "type=private"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string top = Id("SELECT id FROM FontSet WHERE name = 'Top'");
    ASSERT_TRUE(std::regex_match(top, std::regex("[0-9]+"))) << top;
    run = RunFontctl({"-createChildSet", "parentSetId=" + top, "name=Inner"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const std::string inner = Id("SELECT id FROM FontSet WHERE name = 'Inner'");
    const std::string font = Id("SELECT FontFace_id FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " + library);
    run = RunFontctl({"-addFontsToSets", "setIds=" + inner, "fontIds=" + font});
    SCOPED_TRACE("inner " + inner + ", font " + font);
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-shareLibraries", "libraryIDs=" + library});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    ASSERT_EQ("10", Query("SELECT type FROM FontWorkgroup WHERE name = 'Shared'"));

    // B's passes bring the library, its sets and font; the offline download
    // brings the file into B's vault. A's pass sends its sets before its
    // fonts, so a pass of B's in between finds the sets without the font.
    mB.Use();
    EXPECT_TRUE(EventuallyTrue([] { return SetsOf("Shared") == "Inner in Top,Top in -"; }, kWaitMs))
        << SetsOf("Shared");
    EXPECT_TRUE(EventuallyTrue([] { return FontsOf("Shared") == "DejaVuSans"; }, kWaitMs)) << FontsOf("Shared");
    EXPECT_TRUE(EventuallyTrue(
        []
        {
            return Query(
                       "SELECT COUNT(*) FROM AssetFile a JOIN FontFaceFile x ON x.AssetFile_id = a.id JOIN FontFace "
                       "f ON f.id = x.FontFace_id JOIN FontFaceWorkgroup l ON l.FontFace_id = f.id JOIN FontWorkgroup "
                       "w ON w.id = "
                       "l.FontWorkgroup_id WHERE w.name = 'Shared' AND a.isReady = 1") == "1";
        },
        kWaitMs));
    const std::string path = Query(
        "SELECT a.local_path FROM AssetFile a JOIN FontFaceFile x ON x.AssetFile_id = "
        "a.id JOIN FontFaceWorkgroup l ON l.FontFace_id = x.FontFace_id JOIN FontWorkgroup w ON w.id = "
        "l.FontWorkgroup_id WHERE w.name = 'Shared'");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"), SfReadFile(FileUnder(mB.Root(), path))) << path;

    // On B: the top set renamed, the inner one moved to the top level, then
    // the renamed one deleted.
    const std::string bTop = Id("SELECT id FROM FontSet WHERE name = 'Top'");
    const std::string bInner = Id("SELECT id FROM FontSet WHERE name = 'Inner'");
    run = RunFontctl({"-renameSet", "setId=" + bTop, "name=Renamed"});
    ASSERT_EQ(0, run.status) << run.out << run.err << FcAgentProcess::LogText().substr(0, 20000);
    mA.Use();
    EXPECT_TRUE(EventuallyTrue([] { return SetsOf("Shared") == "Inner in Renamed,Renamed in -"; }, kWaitMs))
        << SetsOf("Shared");
    mB.Use();
    const std::string bLibrary = Id("SELECT id FROM FontWorkgroup WHERE name = 'Shared'");
    run = RunFontctl({"-moveSetsToWorkgroup", "srcSetIds=" + bInner, "destWorkgroupId=" + bLibrary});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    run = RunFontctl({"-deleteSets", "setIds=" + bTop});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    mA.Use();
    EXPECT_TRUE(EventuallyTrue([] { return SetsOf("Shared") == "Inner in -"; }, kWaitMs)) << SetsOf("Shared");
    EXPECT_EQ("DejaVuSans", FontsOf("Shared"));

    // A dies between the server's deletion of the library and the local
    // conversion: the server no longer lists it, and the marker the unshare
    // writes first names it.
    mAgentA.Signal(SIGKILL);
    ASSERT_EQ(128 + SIGKILL, mAgentA.WaitForExit());
    const std::string uuid = Query("SELECT serverAssignedUuid FROM FontWorkgroup WHERE name = 'Shared'");
    ASSERT_FALSE(uuid.empty());
    run = RunFontctl(
        {"-sql", "query=no",
         "sql=INSERT INTO Settings (key, value) VALUES ('FontServerPendingUnshare_" + library + "', '" + uuid + "')"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    for (const std::string& serverUUID : mServer->GetLibraryUUIDs())
    {
        if (mServer->GetLibraryName(serverUUID) == "Shared")
        {
            ASSERT_EQ(200, mServer->Apply("DELETE", "libraries/" + serverUUID, ""));
        }
    }
    ASSERT_TRUE(mServer->GetLibraryUUIDs().empty());
    ASSERT_TRUE(mAgentA.StartService());
    run = RunFontctl({"-login", std::string("email=") + kUser, std::string("password=") + kPassword});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    EXPECT_TRUE(
        EventuallyTrue([] { return Query("SELECT type FROM FontWorkgroup WHERE name = 'Shared'") == "3"; }, kWaitMs));
    EXPECT_EQ("DejaVuSans", FontsOf("Shared"));
    EXPECT_EQ("0", Query("SELECT COUNT(*) FROM Settings WHERE key LIKE 'FontServerPendingUnshare_%'"));
}
