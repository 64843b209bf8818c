// "addFontsMessage" through the agent's message path in the test process:
// the handler on a task thread, the built Shapeforge analysing DejaVu and
// damaged copies of it, the faces in a fresh database and vault.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "FcAgentInProcess.h"
#include "../intake/FcIntakeTestSupport.h"
#include "FmTestWait.h"
#include "GAgentNotificationManager.h"
#include "GErrorInfo.h"
#include "GFontMetaDataManager.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GKinseekerManager.h"
#include "GProgressInfo.h"
#include "GScopedLock.h"
#include "GShapeforgeResults.h"
#include "GStringUtils.h"
#include "SfTestFonts.h"

namespace
{
const int kReplyWaitMs = 120000;

struct SAddOutcome
{
    GKVMessage reply;
    std::vector<unsigned int> fontIDs;
    std::vector<GProgressInfo> progress;
    // Error code names with the original file of each error item.
    std::vector<std::pair<std::string, std::string>> errors;
    // The description of each error item, in the same order.
    std::vector<std::string> reasons;
};

class FontAdderTest : public FcAgentInProcessTest
{
protected:
    void SetUp() override
    {
        FcAgentInProcessTest::SetUp();
        mIntake.SetUp();
    }
    void TearDown() override
    {
        mIntake.TearDown();
        FcAgentInProcessTest::TearDown();
    }

    GKVMessage Request(const std::vector<std::string>& paths, EAddFontLocation location,
                       const std::vector<unsigned int>& fontIds = {})
    {
        GKVMessage msg = Message("addFontsMessage");
        msg.SetMessageDataValue("paths", GValue(paths));
        msg.SetMessageDataValue("fontIds", GValue(fontIds));
        msg.SetMessageDataValue("targetWorkgroupID", GValue(mIntake.mLibrary));
        msg.SetMessageDataValue("addLocation", GValue(static_cast<int>(location)));
        return msg;
    }

    // Sends the request and collects its reply, progress and error items.
    SAddOutcome Run(GKVMessage& msg, const std::function<void(const std::string&)>& whileRunning = {})
    {
        SAddOutcome outcome;
        FcTestClient client;
        msg.SetMessageID("Add-" + GUuid().GetString());
        const std::string name = "notification.progress." + GStringUtils::OSToLowerCase(msg.GetMessageID());
        EXPECT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(client.GetName(),
                                                                                                 name));
        const std::string id = Deliver(msg, client);
        if (whileRunning)
            whileRunning(id);
        EXPECT_TRUE(client.WaitForReply(id, outcome.reply, kReplyWaitMs));
        (void)outcome.reply.GetMessageDataValue("fontIDs", outcome.fontIDs);
        // The items were posted before the reply was sent.
        for (const GKVMessage& note : client.Received())
        {
            std::string type;
            (void)note.GetMessageDataValue("type", type);
            GValue data;
            if (note.GetMessageDataValue("data", data) != 0)
                continue;
            GValue::TreePtr tree;
            if (data.GetKVTreeValuePtr(tree, 0) != 0 || !tree)
                continue;
            if (type == "progress")
                outcome.progress.emplace_back(*tree);
            else if (type == "error")
            {
                GErrorInfo error(*tree);
                std::string code, file;
                (void)error.GetErrorCode(code);
                GKVTree errorData;
                if (error.GetErrorData(errorData) == 0)
                    if (const GValue* v = errorData.GetValuePtrForKey("OriginalFont"))
                        (void)v->GetUTF8StringValue(file, 0);
                outcome.errors.emplace_back(code, file);
                std::string reason;
                (void)error.GetErrorDescription(reason);
                outcome.reasons.push_back(reason);
            }
        }
        return outcome;
    }

    std::vector<std::string> Names(const std::vector<unsigned int>& ids)
    {
        std::vector<std::string> names;
        for (unsigned int id : ids)
        {
            const std::vector<std::string> name =
                mIntake.Column("SELECT postscript_name FROM FontFace WHERE id = " + std::to_string(id));
            names.push_back(name.empty() ? "?" : name[0]);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    FcIntakeDatabase mIntake;
};

const char* const kCorruptName = "GShapeforgeResults::kCorrupt";
}  // namespace

TEST_F(FontAdderTest, DejaVuInPlaceThenIntoTheVaultWithNamesAsFontconfigGivesThem)
{
    const std::string folder = mIntake.mFiles + "/dejavu";
    std::vector<std::string> files;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono-Oblique.ttf"})
        files.push_back(mIntake.Copy(name, folder));

    GKVMessage inPlace = Request({folder}, kAddFontLocation_InPlace);
    SAddOutcome first = Run(inPlace);
    ASSERT_EQ("success.ok", first.reply.GetMessageAction());
    ASSERT_EQ(3u, first.fontIDs.size());
    EXPECT_TRUE(std::is_sorted(first.fontIDs.begin(), first.fontIDs.end()));
    std::vector<std::string> expected;
    for (const std::string& file : files)
    {
        expected.push_back(FcIntakeDatabase::FcQuery(file, "postscriptname"));
        const std::string family = FcIntakeDatabase::FcQuery(file, "family[0]");
        EXPECT_EQ(1, mIntake.Count("FontFace f JOIN FontFamily m ON m.id = f.family_id WHERE m.value = '" + family +
                                   "' AND f.postscript_name = '" + expected.back() + "'"))
            << file;
        // Left in place: the asset is the user's own file, untouched.
        EXPECT_EQ(1, mIntake.Count("AssetFile WHERE local_path = '" + file + "'")) << file;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Names(first.fontIDs));
    EXPECT_EQ(3, mIntake.Count("FontFace WHERE fontLocation = 2"));
    EXPECT_EQ(3, mIntake.Count("FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(mIntake.mLibrary)));

    GKVMessage vault = Request({folder}, kAddFontLocation_Vault);
    SAddOutcome second = Run(vault);
    ASSERT_EQ("success.ok", second.reply.GetMessageAction());
    ASSERT_EQ(3u, second.fontIDs.size());
    EXPECT_EQ(expected, Names(second.fontIDs));
    EXPECT_EQ(3, mIntake.Count("FontFace WHERE fontLocation = 1"));
    // Vault files are recorded relative to the vault and lie in it; no
    // work folder stays behind.
    for (const std::string& stored : mIntake.Column("SELECT local_path FROM AssetFile WHERE local_path NOT LIKE '/%'"))
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(mIntake.mServices->mVaultRoot + "/" + stored)))
            << stored;
    EXPECT_EQ(3u, mIntake.Column("SELECT local_path FROM AssetFile WHERE local_path NOT LIKE '/%'").size());
    std::vector<GFileSystemSpec> leftovers;
    (void)GFileSystem::GetFolderContents(GFileSystemSpec(mIntake.mServices->mVaultRoot + "/SA/s/temp"), true,
                                         leftovers);
    EXPECT_TRUE(leftovers.empty());
    for (const std::string& file : files)
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(file)));

    // The progress of a run by paths: one searching item per path, then
    // one item per file written against the files found, then finished.
    ASSERT_FALSE(second.progress.empty());
    bool indeterminate = false;
    EXPECT_EQ(0u, second.progress.front().GetIndeterminate(indeterminate));
    EXPECT_TRUE(indeterminate);
    unsigned int value = 0, maximum = 0;
    second.progress.back().GetValue(value);
    second.progress.back().GetMaximum(maximum);
    EXPECT_EQ(3u, value);
    EXPECT_EQ(3u, maximum);
}

TEST_F(FontAdderTest, DuplicatesReuseTheirFaceAndTheSameFileTwiceIsListedOnce)
{
    const std::string file = mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    GKVMessage first = Request({file}, kAddFontLocation_InPlace);
    SAddOutcome added = Run(first);
    ASSERT_EQ(1u, added.fontIDs.size());

    GKVMessage again = Request({file, mIntake.mFiles}, kAddFontLocation_InPlace);
    SAddOutcome repeated = Run(again);
    EXPECT_EQ("success.ok", repeated.reply.GetMessageAction());
    EXPECT_EQ(added.fontIDs, repeated.fontIDs);
    EXPECT_EQ(1, mIntake.Count("FontFace"));
    EXPECT_EQ(1, mIntake.Count("AssetFile"));

    // Into a second library: the same face joins it.
    const unsigned int other = mIntake.AddLibrary("Other");
    GKVMessage toOther = Request({file}, kAddFontLocation_InPlace);
    toOther.SetMessageDataValue("targetWorkgroupID", GValue(other));
    SAddOutcome joined = Run(toOther);
    EXPECT_EQ(added.fontIDs, joined.fontIDs);
    EXPECT_EQ(1, mIntake.Count("FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(other)));
}

TEST_F(FontAdderTest, FoldersBecomeSetsAndACollectionIsSplitIntoTheVault)
{
    const std::string plain = mIntake.mFiles + "/Plain";
    mIntake.Copy("DejaVuSans.ttf", plain);
    mIntake.Copy("DejaVuSerif.ttf", plain);
    const std::string collection = mIntake.mFiles + "/Collection";
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(collection), true));
    FcIntakeDatabase::Write(collection + "/Pair.ttc",
                            SfMakeCollection({FcIntakeDatabase::Read(std::string(FcDejaVuFolder()) + "/DejaVuSansMono.ttf"),
                                              FcIntakeDatabase::Read(std::string(FcDejaVuFolder()) +
                                                                     "/DejaVuSansMono-Bold.ttf")}));
    // A package inside a dropped folder keeps its fonts.
    mIntake.Copy("DejaVuSans-Bold.ttf", plain + "/Viewer.app/Contents/Resources");

    GKVMessage msg = Request({plain, collection}, kAddFontLocation_Vault);
    msg.SetMessageDataValue("autocreateSets", GValue(true));
    SAddOutcome outcome = Run(msg);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    ASSERT_EQ(4u, outcome.fontIDs.size());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans", "DejaVuSansMono", "DejaVuSansMono-Bold", "DejaVuSerif"}),
              Names(outcome.fontIDs));
    EXPECT_EQ((std::vector<std::string>{"Collection", "Plain"}), mIntake.Column("SELECT name FROM FontSet ORDER BY name"));
    EXPECT_EQ(2, mIntake.Count("FontFaceSet s JOIN FontSet t ON t.id = s.FontSet_id WHERE t.name = 'Collection'"));
    EXPECT_EQ(2, mIntake.Count("FontFaceSet s JOIN FontSet t ON t.id = s.FontSet_id WHERE t.name = 'Plain'"));
    // Each split face has a single-face file of its own in the vault.
    const std::vector<std::string> stored = mIntake.Column("SELECT local_path FROM AssetFile ORDER BY local_path");
    EXPECT_EQ(4u, std::set<std::string>(stored.begin(), stored.end()).size());
    for (const std::string& path : stored)
        EXPECT_NE(0u, path.find("SA/s/")) << path;
}

// A folder's set holds what the folder added: a folder of refused files (a
// cut font, a text file) and an empty one dropped after a sound folder get
// none, and an add of only refused files leaves the set tree as it was.
TEST_F(FontAdderTest, OnlyFoldersThatAddedAFaceBecomeSets)
{
    const std::string plain = mIntake.mFiles + "/Plain";
    mIntake.Copy("DejaVuSans.ttf", plain);
    const std::string empty = mIntake.mFiles + "/Empty";
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(empty), true));
    const std::string refused = mIntake.mFiles + "/Refused";
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(refused), true));
    const std::vector<unsigned char> bytes = FcIntakeDatabase::Read(std::string(FcDejaVuFolder()) + "/DejaVuSerif.ttf");
    FcIntakeDatabase::Write(refused + "/Cut.ttf", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4000));
    const std::string text = "Read me.\n";
    FcIntakeDatabase::Write(refused + "/ReadMe.txt", std::vector<unsigned char>(text.begin(), text.end()));

    GKVMessage refusedOnly = Request({refused}, kAddFontLocation_Vault);
    refusedOnly.SetMessageDataValue("autocreateSets", GValue(true));
    SAddOutcome nothing = Run(refusedOnly);
    ASSERT_EQ("success.ok", nothing.reply.GetMessageAction());
    EXPECT_TRUE(nothing.fontIDs.empty());
    EXPECT_FALSE(nothing.errors.empty());
    EXPECT_EQ(0, mIntake.Count("FontSet"));

    GKVMessage all = Request({plain, empty, refused}, kAddFontLocation_Vault);
    all.SetMessageDataValue("autocreateSets", GValue(true));
    SAddOutcome outcome = Run(all);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans"}), Names(outcome.fontIDs));
    EXPECT_EQ((std::vector<std::string>{"Plain"}), mIntake.Column("SELECT name FROM FontSet ORDER BY name"));
    EXPECT_EQ(1, mIntake.Count("FontFaceSet"));
}

namespace
{
// Every row of every table, each table's rows sorted, with what differs
// from run to run (UUIDs, dates, the test's own folders) as placeholders.
std::string DumpTables(FcIntakeDatabase& intake)
{
    static const std::regex kUuid("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    static const std::regex kDate("[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?Z?");
    std::string dump;
    for (const std::string& table : intake.Column(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, intake.mDb->ExecQuery(&rs, "SELECT * FROM \"" + table + "\""));
        std::vector<std::string> rows;
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            std::string line;
            for (unsigned int column = 0; column < rs.GetColumnCount(); ++column)
            {
                char* raw = nullptr;
                rs.GetRawValue(row, column, raw);
                std::string value = raw ? raw : "NULL";
                for (std::string::size_type at; (at = value.find(intake.mRoot)) != std::string::npos;)
                    value.replace(at, intake.mRoot.size(), "<root>");
                value = std::regex_replace(std::regex_replace(value, kUuid, "<uuid>"), kDate, "<date>");
                line += value + "|";
            }
            rows.push_back(line);
        }
        std::sort(rows.begin(), rows.end());
        dump += "[" + table + "]\n";
        for (const std::string& row : rows)
            dump += row + "\n";
    }
    return dump;
}
}  // namespace

// The rows an intake writes do not depend on how its faces are batched:
// each face in a transaction of its own, or all in one, give the same
// tables. Twins (one face under two names, in one batch or in two) and a
// split collection are among them.
TEST_F(FontAdderTest, TheRowsWrittenAreTheSameWhateverTheBatches)
{
    const std::string dejavu = std::string(FcDejaVuFolder()) + "/";
    mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    mIntake.Copy("DejaVuSerif-Bold.ttf", mIntake.mFiles);
    mIntake.Copy("DejaVuSansMono.ttf", mIntake.mFiles);
    std::filesystem::copy_file(dejavu + "DejaVuSans.ttf", mIntake.mFiles + "/Sans Twin.ttf");
    FcIntakeDatabase::Write(mIntake.mFiles + "/Pair.ttc",
                            SfMakeCollection({FcIntakeDatabase::Read(dejavu + "DejaVuSans-Oblique.ttf"),
                                              FcIntakeDatabase::Read(dejavu + "DejaVuSerif-Italic.ttf")}));
    const std::string files = mIntake.mFiles;
    const auto intake = [&](const char* perTransaction)
    {
        GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "1");
        GOrchidraConfig::SetConfigFileSetting("font-adder.fonts-per-transaction", perTransaction);
        GKVMessage msg = Request({files}, kAddFontLocation_Vault);
        msg.SetMessageDataValue("autocreateSets", GValue(true));
        SAddOutcome outcome = Run(msg);
        GOrchidraConfig::SetConfigFileSetting("font-adder.fonts-per-transaction", "25");
        GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "2");
        EXPECT_EQ("success.ok", outcome.reply.GetMessageAction());
        EXPECT_EQ(6u, outcome.fontIDs.size());
        return DumpTables(mIntake);
    };
    const std::string oneByOne = intake("1");
    if (std::getenv("FM_PRINT_INTAKE_DUMP") != nullptr)
        std::printf("%s", oneByOne.c_str());
    // The twins are one face.
    EXPECT_EQ(5, mIntake.Count("FontFace"));

    // A fresh database and an empty vault, the same files.
    const std::string vault = mIntake.mServices->mVaultRoot;
    mIntake.TearDown();
    for (const auto& entry : std::filesystem::directory_iterator(vault))
        std::filesystem::remove_all(entry.path());
    mIntake.SetUp();
    EXPECT_EQ(oneByOne, intake("25"));
}

// The writer's pauses let results gather into full batches; once every
// file of the run is analysed, what is queued is written at once. With
// pauses of a minute, a run of three files that waited one out would not
// be answered before the test's deadline of two.
TEST_F(FontAdderTest, TheLastBatchOfARunIsWrittenWithoutWaitingOutThePause)
{
    mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    mIntake.Copy("DejaVuSerif.ttf", mIntake.mFiles);
    mIntake.Copy("DejaVuSansMono.ttf", mIntake.mFiles);
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-while-nothing-to-add", "60000");
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-after-adding-fonts", "60000");
    GKVMessage msg = Request({mIntake.mFiles}, kAddFontLocation_InPlace);
    const auto start = std::chrono::steady_clock::now();
    SAddOutcome outcome = Run(msg);
    const auto waited = std::chrono::steady_clock::now() - start;
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-while-nothing-to-add", "50");
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-after-adding-fonts", "50");
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ(3u, outcome.fontIDs.size());
    EXPECT_LT(waited, std::chrono::seconds(50));
}

// One analysis thread takes file after file in one work folder while it is
// left empty. A collection already stored leaves its split faces there, so
// that folder goes to the writer, and the collection after it must be split
// into a new one; no work folder stays once a run has answered.
TEST_F(FontAdderTest, WorkFoldersServeFileAfterFileAndNoneStaysAfterARun)
{
    const std::string dejavu = std::string(FcDejaVuFolder()) + "/";
    const auto collection = [&](const std::string& name, const char* first, const char* second)
    {
        FcIntakeDatabase::Write(
            mIntake.mFiles + "/" + name,
            SfMakeCollection({FcIntakeDatabase::Read(dejavu + first), FcIntakeDatabase::Read(dejavu + second)}));
        return mIntake.mFiles + "/" + name;
    };
    const std::string plain = mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    const std::string mono = collection("Mono.ttc", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf");
    const std::string serif = collection("Serif.ttc", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf");
    const std::string oblique = mIntake.Copy("DejaVuSans-Oblique.ttf", mIntake.mFiles);
    const std::string temp = mIntake.mServices->mVaultRoot + "/SA/s/temp";
    const auto workLeft = [&]
    {
        std::vector<GFileSystemSpec> left;
        (void)GFileSystem::GetFolderContents(GFileSystemSpec(temp), true, left);
        return left.size();
    };
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "1");
    GKVMessage first = Request({plain, mono}, kAddFontLocation_Vault);
    SAddOutcome added = Run(first);
    ASSERT_EQ("success.ok", added.reply.GetMessageAction());
    EXPECT_EQ(3u, added.fontIDs.size());
    EXPECT_EQ(0u, workLeft());

    // Mono's faces are in the vault already: their split copies stay behind
    // in the work folder, which Serif's split must not share.
    GKVMessage second = Request({plain, mono, serif, oblique}, kAddFontLocation_Vault);
    SAddOutcome again = Run(second);
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "2");
    ASSERT_EQ("success.ok", again.reply.GetMessageAction());
    EXPECT_TRUE(again.errors.empty());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans", "DejaVuSans-Oblique", "DejaVuSansMono", "DejaVuSansMono-Bold",
                                        "DejaVuSerif", "DejaVuSerif-Bold"}),
              Names(again.fontIDs));
    EXPECT_EQ(6, mIntake.Count("FontFace WHERE fontLocation = 1"));
    EXPECT_EQ(0u, workLeft());
    for (const std::string& stored : mIntake.Column("SELECT local_path FROM AssetFile"))
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(mIntake.mServices->mVaultRoot + "/" + stored)))
            << stored;
}

TEST_F(FontAdderTest, DamagedFilesAreReportedAndTheRestAdded)
{
    const std::string good = mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    std::vector<unsigned char> bytes = FcIntakeDatabase::Read(good);
    const std::string truncated = mIntake.mFiles + "/Truncated.ttf";
    FcIntakeDatabase::Write(truncated, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4000));
    const std::string checksums = mIntake.mFiles + "/Checksums.ttf";
    std::vector<unsigned char> damaged = FcIntakeDatabase::Read(mIntake.Copy("DejaVuSerif.ttf", mIntake.mRoot));
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i)
        damaged[i] ^= 0x5A;
    FcIntakeDatabase::Write(checksums, damaged);
    const std::string noise = mIntake.mFiles + "/Noise.ttf";
    std::vector<unsigned char> random(20000);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    FcIntakeDatabase::Write(noise, random);
    const std::string crashing = mIntake.Copy("DejaVuSansMono.ttf", mIntake.mFiles);
    mIntake.mServices->mCrashOn = crashing;

    GKVMessage msg = Request({mIntake.mFiles}, kAddFontLocation_InPlace);
    SAddOutcome outcome = Run(msg);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans"}), Names(outcome.fontIDs));
    EXPECT_EQ(1, mIntake.Count("FontFace"));
    // Noise is reported as no font; the damaged file as corrupt, and the
    // files no face could be read from (cut, or the one the helper died on)
    // as beyond repair.
    std::set<std::pair<std::string, std::string>> errors(outcome.errors.begin(), outcome.errors.end());
    EXPECT_EQ((std::set<std::pair<std::string, std::string>>{{"GShapeforgeResults::kCorruptCantRepair", truncated},
                                                              {kCorruptName, checksums},
                                                              {"GShapeforgeResults::kCorruptCantRepair", crashing},
                                                              {"GShapeforgeResults::kNotAFontFile", noise}}),
              errors);
}

// A sound font whose names hold characters XML cannot carry is added at
// the first analysis, its names without those characters: no helper dies
// on it, nothing is reported.
TEST_F(FontAdderTest, NamesXMLCannotCarryAreAddedWithoutThoseCharacters)
{
    const std::string odd = mIntake.mFiles + "/OddSans.ttf";
    SfWriteFile(odd, SfMakeOddNamesFont());
    GKVMessage msg = Request({mIntake.mFiles}, kAddFontLocation_InPlace);
    SAddOutcome outcome = Run(msg);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ((std::vector<std::string>{SSfOddNames::kPostScriptName}), Names(outcome.fontIDs));
    EXPECT_TRUE(outcome.errors.empty()) << outcome.errors[0].first << " " << outcome.errors[0].second;
    EXPECT_EQ(1, mIntake.Count("FontFace f JOIN FontFamily m ON m.id = f.family_id WHERE m.value = '" +
                               std::string(SSfOddNames::kFamily) + "' AND f.fontLocation = 2 AND f.full_name = '" +
                               SSfOddNames::kFullName + "' AND f.win_full_name = '" + SSfOddNames::kFullName +
                               "' AND f.font_version = '" + SSfOddNames::kVersion + "'"));
}

// A FIFO among the files: passed over at once, not waited on until the
// helper's time runs out, and not reported; the font beside it is added.
TEST_F(FontAdderTest, FifoInAFolderIsPassedOverWithoutWaiting)
{
    mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    ASSERT_EQ(0, ::mkfifo((mIntake.mFiles + "/Pipe.ttf").c_str(), 0600));
    GKVMessage msg = Request({mIntake.mFiles}, kAddFontLocation_InPlace);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    SAddOutcome outcome = Run(msg);
    EXPECT_LT(MsSince(start), GShapeforgeConnector::kReplyWaitTime);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans"}), Names(outcome.fontIDs));
    EXPECT_TRUE(outcome.errors.empty()) << outcome.errors[0].first << " " << outcome.errors[0].second;
}

TEST_F(FontAdderTest, RequestsThatCannotRunAreAnsweredWithTheirFault)
{
    struct SCase
    {
        const char* what;
        std::function<void(GKVMessage&)> change;
        const char* action;
        std::string fault;
    };
    const std::string file = mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    // The fault keeps the words its clients know and goes on with why.
    const std::string kRefused = "Error handling request: ";
    const std::vector<SCase> cases = {
        {"no library", [](GKVMessage& m) { m.SetMessageDataValue("targetWorkgroupID", GValue(0u)); },
         "fault.invalidData", kRefused + "A value given is not one the request takes."},
        {"unknown library", [](GKVMessage& m) { m.SetMessageDataValue("targetWorkgroupID", GValue(999u)); },
         "fault.invalidData", kRefused + "no library with id 999"},
        {"system location", [](GKVMessage& m) { m.SetMessageDataValue("addLocation", GValue(3)); },
         "fault.invalidData", kRefused + "A value given is not one the request takes."},
        {"unknown location", [](GKVMessage& m) { m.SetMessageDataValue("addLocation", GValue(42)); },
         "fault.invalidData", kRefused + "A value given is not one the request takes."},
        {"no paths key",
         [this](GKVMessage& m) {
             m = Message("addFontsMessage");
             m.SetMessageDataValue("fontIds", GValue(std::vector<unsigned int>{1}));
             m.SetMessageDataValue("targetWorkgroupID", GValue(mIntake.mLibrary));
         },
         "fault.invalidData", kRefused + "no font with id 1"},
        {"corrupt only into the vault",
         [](GKVMessage& m) { m.SetMessageDataValue("addCorruptOnly", GValue(true)); }, "fault.invalidData",
         kRefused + "A value given is not one the request takes."},
        {"nothing to add", [](GKVMessage& m) { m.SetMessageDataValue("paths", GValue(std::vector<std::string>())); },
         "fault.invalidData", kRefused + "A value given is not one the request takes."},
        {"root folder", [](GKVMessage& m) { m.SetMessageDataValue("paths", GValue(std::vector<std::string>{"/"})); },
         "fault.invalidData",
         kRefused + "An add does not walk the whole file system: '/' names the root folder; name the folders that "
                    "hold the fonts."},
    };
    for (const SCase& c : cases)
    {
        GKVMessage msg = Request({file}, kAddFontLocation_Vault);
        c.change(msg);
        SAddOutcome outcome = Run(msg);
        EXPECT_EQ(c.action, outcome.reply.GetMessageAction()) << c.what;
        EXPECT_EQ(c.fault, outcome.reply.GetMessageFault()) << c.what;
        // The finished item comes even for a refused request.
        ASSERT_FALSE(outcome.progress.empty()) << c.what;
        std::string title;
        outcome.progress.back().GetTitle(title);
        EXPECT_EQ("ProgressTitle_AddFontsFinished", title) << c.what;
    }
    mIntake.mServices->mLoggedIn = false;
    GKVMessage gated = Request({file}, kAddFontLocation_Vault);
    EXPECT_EQ("fault.invalidData", Run(gated).reply.GetMessageAction());
    EXPECT_EQ(0, mIntake.Count("FontFace"));
}

TEST_F(FontAdderTest, EmptyRelativeAndRootPathsAreRefusedInWordsNotFoundFromTheAgentsFolder)
{
    // The agent's working folder holds a font that a relative path would find.
    const std::string folder = mIntake.mFiles + "/cwd";
    mIntake.Copy("DejaVuSans.ttf", folder + "/myfonts");
    char previous[4096];
    ASSERT_NE(nullptr, ::getcwd(previous, sizeof previous));
    ASSERT_EQ(0, ::chdir(folder.c_str()));
    const struct
    {
        std::vector<std::string> paths;
        std::string reason;
    } cases[] = {
        {{""}, "An add names each file or folder by its full path: one of the paths is empty."},
        {{"myfonts"}, "An add names each file or folder by its full path: 'myfonts' does not start at '/'."},
        {{folder + "/myfonts", "./myfonts"},
         "An add names each file or folder by its full path: './myfonts' does not start at '/'."},
        // The root, however written, is never walked whole.
        {{"/"}, "An add does not walk the whole file system: '/' names the root folder; name the folders that hold "
                "the fonts."},
        {{folder + "/myfonts", "//"}, "An add does not walk the whole file system: '//' names the root folder; name "
                                      "the folders that hold the fonts."},
        {{"/usr/./.."}, "An add does not walk the whole file system: '/usr/./..' names the root folder; name the "
                        "folders that hold the fonts."},
    };
    for (const auto& c : cases)
    {
        GKVMessage msg = Request(c.paths, kAddFontLocation_Vault);
        SAddOutcome outcome = Run(msg);
        EXPECT_EQ("fault.invalidData", outcome.reply.GetMessageAction()) << c.reason;
        EXPECT_EQ(std::vector<std::string>{c.reason}, outcome.reasons);
        EXPECT_TRUE(outcome.fontIDs.empty());
    }
    EXPECT_EQ(0, ::chdir(previous));
    EXPECT_EQ(0, mIntake.Count("FontFace"));
}

TEST_F(FontAdderTest, ByFontIdsTheProgressRunsOverTwiceTheFilesAndOne)
{
    const std::string folder = mIntake.mFiles + "/three";
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
        mIntake.Copy(name, folder);
    GKVMessage first = Request({folder}, kAddFontLocation_Vault);
    SAddOutcome added = Run(first);
    ASSERT_EQ(3u, added.fontIDs.size());

    // The vault files of those faces, added again to another library.
    const unsigned int other = mIntake.AddLibrary("Other");
    GKVMessage byIds = Request({}, kAddFontLocation_Vault, added.fontIDs);
    byIds.SetMessageDataValue("targetWorkgroupID", GValue(other));
    SAddOutcome again = Run(byIds);
    ASSERT_EQ("success.ok", again.reply.GetMessageAction())
        << (again.errors.empty() ? "" : again.errors[0].first + " " + again.errors[0].second);
    EXPECT_EQ(added.fontIDs, again.fontIDs);
    std::vector<unsigned int> values;
    for (const GProgressInfo& p : again.progress)
    {
        unsigned int value = 0, maximum = 0;
        p.GetValue(value);
        p.GetMaximum(maximum);
        EXPECT_EQ(7u, maximum);
        values.push_back(value);
    }
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 4, 5, 6, 7}), values);
}

TEST_F(FontAdderTest, AVaultFileAmongThePathsIsAddedLikeAnyOther)
{
    const std::string file = mIntake.Copy("DejaVuSans.ttf", mIntake.mFiles);
    GKVMessage first = Request({file}, kAddFontLocation_Vault);
    SAddOutcome added = Run(first);
    ASSERT_EQ(1u, added.fontIDs.size());
    const std::vector<std::string> stored = mIntake.Column("SELECT local_path FROM AssetFile");
    ASSERT_EQ(1u, stored.size());
    const std::string vaultFile = mIntake.mServices->mVaultRoot + "/" + stored[0];

    const unsigned int other = mIntake.AddLibrary("Other");
    GKVMessage again = Request({vaultFile}, kAddFontLocation_Vault);
    again.SetMessageDataValue("targetWorkgroupID", GValue(other));
    SAddOutcome outcome = Run(again);
    ASSERT_EQ("success.ok", outcome.reply.GetMessageAction());
    EXPECT_EQ(added.fontIDs, outcome.fontIDs);
    EXPECT_EQ(1, mIntake.Count("FontFace"));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultFile)));
    EXPECT_EQ(1, mIntake.Count("FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(other)));
}

TEST_F(FontAdderTest, AStoppedRunAnswersStoppedWithTheFacesAddedSoFar)
{
    std::vector<GFileSystemSpec> dejavu;
    (void)GFileSystem::GetFolderContents(GFileSystemSpec(FcDejaVuFolder()), false, dejavu);
    // Eight copies of each face, each added in place as a face of its own:
    // the writer flushes every one-face batch, so the run is still going
    // when the stop comes, whatever the load.
    const size_t kCopies = 8;
    for (size_t copy = 0; copy < kCopies; ++copy)
        for (const GFileSystemSpec& file : dejavu)
            mIntake.Copy(GFileSystemSpec::GetLastPathComponent(file.GetFullPath()),
                         mIntake.mFiles + "/copy" + std::to_string(copy));
    // One file at a time, one face per batch.
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "1");
    GOrchidraConfig::SetConfigFileSetting("font-adder.fonts-per-transaction", "1");
    GKVMessage msg = Request({mIntake.mFiles}, kAddFontLocation_InPlace);
    SAddOutcome outcome = Run(msg, [&](const std::string& id) {
        // Once the first face is in, the client stops the task.
        ASSERT_TRUE(EventuallyTrue([&] { return mIntake.Count("FontFace") > 0; }, 60000));
        EXPECT_EQ(0u, GTaskManager::GetSharedInstance().StopTask(id));
    });
    GOrchidraConfig::SetConfigFileSetting("font-adder.fonts-per-transaction", "25");
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "2");
    EXPECT_EQ("fault.error.CoreErrorCodes::kStopped", outcome.reply.GetMessageAction());
    EXPECT_LT(outcome.fontIDs.size(), kCopies * dejavu.size());
    EXPECT_EQ(static_cast<long long>(outcome.fontIDs.size()), mIntake.Count("FontFace"));
}

// The pipeline without a task: batches, the writer's progress, reuse.
TEST(FontMetaDataManagerTest, ThreadCountIsAtLeastOne)
{
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "0");
    EXPECT_EQ(1u, GFontMetaDataManager::GetAnalysisThreadCount());
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "6");
    EXPECT_EQ(6u, GFontMetaDataManager::GetAnalysisThreadCount());
    GOrchidraConfig::SetConfigFileSetting("font-adder.face-separator-threads", "2");
}

TEST(FontMetaDataManagerTest, AHelperThatCannotStartEndsTheRunWithItsCause)
{
    FcIntakeDatabase intake;
    intake.SetUp();
    // A connector looking for the helper where there is none.
    class FcMissingHelper : public FcIntakeServices
    {
    public:
        using FcIntakeServices::FcIntakeServices;
        std::unique_ptr<GShapeforgeConnector> NewShapeforgeConnector() override
        {
            return std::make_unique<GShapeforgeConnector>(GFileSystemSpec("/nonexistent-helper-folder"));
        }
    };
    GFontIntakeServices::Install(std::make_shared<FcMissingHelper>());
    GKVMessageHandler_FontAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    const std::string file = intake.Copy("DejaVuSans.ttf", intake.mFiles);
    EXPECT_EQ(GShapeforgeConnector::kShapeforgeFailedToLaunch,
              adder.ProcessFonts(std::vector<std::string>{file}, {}, intake.mLibrary, kAddFontLocation_InPlace, false,
                                 GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    EXPECT_TRUE(added.empty());
    intake.TearDown();
}

TEST(FontMetaDataManagerTest, LaterRunsReuseTheHelpersAndDamageIsRemembered)
{
    FcIntakeDatabase intake;
    intake.SetUp();
    GKVMessageHandler_FontAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    const std::string good = intake.Copy("DejaVuSans.ttf", intake.mFiles);
    ASSERT_EQ(0u, adder.ProcessFonts(std::vector<std::string>{good}, {}, intake.mLibrary, kAddFontLocation_InPlace,
                                     false, GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    EXPECT_EQ(1u, added.size());
    EXPECT_FALSE(adder.FoundCorruptFonts());
    const int helpers = intake.mServices->mConnectors.load();
    EXPECT_EQ(static_cast<int>(GFontMetaDataManager::GetAnalysisThreadCount()), helpers);

    const std::string truncated = intake.mFiles + "/Truncated.ttf";
    const std::vector<unsigned char> bytes = FcIntakeDatabase::Read(good);
    FcIntakeDatabase::Write(truncated, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 3000));
    ASSERT_EQ(0u, adder.ProcessFonts(std::vector<std::string>{truncated}, {}, intake.mLibrary,
                                     kAddFontLocation_InPlace, false,
                                     GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(adder.FoundCorruptFonts());
    EXPECT_EQ(helpers, intake.mServices->mConnectors.load());
    EXPECT_EQ(1, intake.Count("FontFace"));
    intake.TearDown();
}

// A batch that cannot be committed reports its cause and keeps nothing of
// its faces: not in the database, not in the run's list, not in the vault.
TEST(FontMetaDataManagerTest, ABatchThatFailsEndsTheRunAndKeepsNothing)
{
    class FcFailingAdder : public GKVMessageHandler_FontAdder
    {
    public:
        TUInt32 TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result) override
        {
            if (result.GetOriginalFile().find("Serif") != std::string::npos)
                return GScopedLock::kFailedToAcquireLock;
            return GKVMessageHandler_FontAdder::TransactionalAdd(db, result);
        }
    };
    FcIntakeDatabase intake;
    intake.SetUp();
    std::vector<std::string> files;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
        files.push_back(intake.Copy(name, intake.mFiles));
    FcFailingAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    // One batch for all three: the writer's pause ends once every file is
    // analysed, and its cap, past any run, leaves that the only end: with 2 s
    // a loaded machine had the writer commit Sans alone first.
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-while-nothing-to-add", "3600000");
    EXPECT_EQ(GScopedLock::kFailedToAcquireLock,
              adder.ProcessFonts(files, {}, intake.mLibrary, kAddFontLocation_Vault, false,
                                 GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    GOrchidraConfig::SetConfigFileSetting("font-adder.sleep-time-while-nothing-to-add", "50");
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(0, intake.Count("FontFace"));
    EXPECT_EQ(0, intake.Count("AssetFile"));
    std::vector<GFileSystemSpec> left;
    (void)GFileSystem::GetFolderContents(GFileSystemSpec(intake.mServices->mVaultRoot), true, left);
    left.erase(std::remove_if(left.begin(), left.end(),
                              [](const GFileSystemSpec& s) { return !GFileSystem::OSDoesFileExist(s); }),
               left.end());
    EXPECT_TRUE(left.empty()) << left.front().GetFullPath();
    intake.TearDown();
}

// The writer's statements stay prepared from face to face: once the first
// files are written, a face costs at most one parse on the connection the
// batches are written through (its savepoints and rows reuse the texts).
TEST(FontMetaDataManagerTest, TheWriterParsesAtMostOneStatementPerFaceOnceWarm)
{
    class FcCountingAdder : public GKVMessageHandler_FontAdder
    {
    public:
        TUInt32 TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result) override
        {
            const TUInt64 before = db->GetPrepareCount();
            const TUInt32 err = GKVMessageHandler_FontAdder::TransactionalAdd(db, result);
            mWrites.push_back({db->GetPrepareCount() - before, result.GetFontMetaDataVector().size()});
            return err;
        }
        // The parses and the faces of each file, in the order written.
        std::vector<std::pair<TUInt64, size_t>> mWrites;
    };
    FcIntakeDatabase intake;
    intake.SetUp();
    std::vector<std::string> files;
    std::vector<GFileSystemSpec> installed;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(GFileSystemSpec(FcDejaVuFolder()), false, installed));
    for (const GFileSystemSpec& spec : installed)
        if (spec.GetPathExtension() == "ttf")
            files.push_back(intake.Copy(spec.GetLastPathComponent(), intake.mFiles));
    const size_t kWarmUp = 3;
    ASSERT_GT(files.size(), kWarmUp + 3);
    FcCountingAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    ASSERT_EQ(0u, adder.ProcessFonts(files, {}, intake.mLibrary, kAddFontLocation_Vault, false,
                                     GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    EXPECT_EQ(files.size(), added.size());
    ASSERT_EQ(files.size(), adder.mWrites.size());
    TUInt64 prepares = 0;
    size_t faces = 0;
    for (size_t i = kWarmUp; i < adder.mWrites.size(); ++i)
    {
        prepares += adder.mWrites[i].first;
        faces += adder.mWrites[i].second;
    }
    ASSERT_GT(faces, 0u);
    EXPECT_LE(prepares, faces) << prepares << " parses for " << faces << " faces after the first " << kWarmUp
                               << " files";
    intake.TearDown();
}

// The similar-font index stays paused while an add writes its faces, and
// is free again once the add is over.
TEST(FontMetaDataManagerTest, AnAddHoldsTheSimilarFontIndexPausedWhileItWrites)
{
    class FcPauseRecordingAdder : public GKVMessageHandler_FontAdder
    {
    public:
        TUInt32 TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result) override
        {
            mPauses.push_back(GKinseekerManager::GetSharedInstance().GetDisabledCount());
            return GKVMessageHandler_FontAdder::TransactionalAdd(db, result);
        }
        std::vector<TUInt32> mPauses;
    };
    FcIntakeDatabase intake;
    intake.SetUp();
    const std::vector<std::string> files{intake.Copy("DejaVuSans.ttf", intake.mFiles),
                                         intake.Copy("DejaVuSerif.ttf", intake.mFiles)};
    GKinseekerManager& index = GKinseekerManager::GetSharedInstance();
    ASSERT_EQ(0u, index.GetDisabledCount());
    FcPauseRecordingAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    ASSERT_EQ(0u, adder.ProcessFonts(files, {}, intake.mLibrary, kAddFontLocation_Vault, false,
                                     GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added));
    EXPECT_EQ(files.size(), added.size());
    EXPECT_EQ(std::vector<TUInt32>(files.size(), 1u), adder.mPauses);
    EXPECT_EQ(0u, index.GetDisabledCount());
    intake.TearDown();
}
