// Font metadata records read from the database: what a face is described
// with, which faces are left out or skipped, what fails the whole read, and
// which faces a library or set holds. No request is made.

#include <atomic>

#include "FcFontServerTestSupport.h"
#include "GLogCapture.h"
#include "GTaskManager.h"
#include "../FcTestSupport.h"
#include "FmTestWait.h"

namespace
{
// Fixture with server library 1 and the faces' parent rows in place, so a test adds just the
// faces, files and styles it is about.
class GRestFontServerProxyMetadataTest : public FcFontServerTest
{
protected:
    void SetUp() override
    {
        FcFontServerTest::SetUp();
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_FontServer);
    }
    // A face of library 1 with a main file (and a printer file when given),
    // stored below the vault.
    void AddFaceWithFiles(int face, int location, const std::string& mainFile,
                          const std::string& printerFile = "")
    {
        // Asset ids derive from the face id so that faces do not collide: face 2 gets asset 20 for
        // its main file and 21 for its printer file.
        AddFaceRow(face, "PS" + std::to_string(face), location);
        AddToLibrary(face, 1);
        AddFile(face, face * 10, mainFile, true);
        if (!printerFile.empty())
            AddFile(face, face * 10 + 1, printerFile, false);
    }
    // isMain sets isDizovariFile, the flag that tells a face's main file from its printer file.
    // The path is stored as text and nothing is created on disk.
    void AddFile(int face, int asset, const std::string& path, bool isMain)
    {
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (" +
             std::to_string(asset) + ", " + Quoted(path) + ", '', 1, " + (isMain ? "1" : "0") + ");"
             "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + std::to_string(face) + ", " +
             std::to_string(asset) + ");");
    }
    void AddScannedStyle(int face, int style, const std::string& name)
    {
        // OR IGNORE keeps an existing style row, so several faces can be given the same style id.
        // The link is marked as scanned.
        Exec("INSERT OR IGNORE INTO FontStyle (id, style) VALUES (" + std::to_string(style) + ", " + Quoted(name) +
             ");"
             "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (" + std::to_string(face) +
             ", " + std::to_string(style) + ", 1);");
    }
    // Names come back in record order, so comparing the list checks the order as well as which
    // faces have a record. AddFaceWithFiles names a face PS plus its id, so "PS1" is face 1.
    std::vector<std::string> PostScriptNames(const GFontMetadataCollection& metadata)
    {
        std::vector<std::string> names;
        for (const GFontMetadata& record : metadata.font_metadata)
            names.push_back(record.postScriptName);
        return names;
    }
};
}  // namespace

// Face 1 has one file and two styles, face 2 has two files and no style, so the filled and the
// empty form of these fields are both covered.
TEST_F(GRestFontServerProxyMetadataTest, ARecordCarriesTheFacesNamesChecksumsAndFileNames)
{
    AddFaceWithFiles(1, kLocationType_Vault, "OT/Sample/Face1/Sample-Bold.otf");
    AddScannedStyle(1, 1, "Bold");
    AddScannedStyle(1, 2, "Wide");
    AddFaceWithFiles(2, kLocationType_Vault, "T1/Sample/Face2/SampleBol", "T1/Sample/Face2/SampleBol.pfb");
    GFontMetadataCollection metadata;
    // Set before the read, because the last check is whether the base URL survives it.
    metadata.SetBaseURL("libraries/X");
    ASSERT_EQ(0u, mProxy->QueryForFontMetadata({1, 2}, metadata));
    ASSERT_EQ(2u, metadata.font_metadata.size());

    std::string identifier;
    // The identifier is looked up and pasted into the expected text, so the record must carry the
    // same one this lookup gives.
    ASSERT_EQ(0u, GOrchidraSql::GetFontIdentifierFromFontID(m_db, 1, identifier));
    const GFontMetadata& first = metadata.font_metadata[0];
    // The expected JSON below has no entry for fontID, so it is checked on its own.
    EXPECT_EQ(1, first.fontID.get());
    // The whole text is compared, so the order of the keys counts too. kIgnoreDirtyFlag writes out
    // fields that are not marked as changed. A font with one file still has its printer_filename,
    // as an empty string.
    EXPECT_EQ("{\"font_identifier\":\"" + identifier +
                  "\",\"dizovari_filename\":\"Sample-Bold.otf\",\"printer_filename\":\"\",\"display_name\":\"D\","
                  "\"postscript_name\":\"PS1\",\"full_name\":\"F\",\"win_full_name\":\"W\",\"foundry\":\"Sample "
                  "Foundry\",\"legacyGlyphSeal\":5,\"glyphSeal\":77,\"kerning_checksum\":3,\"version\":\"Version "
                  "2.001\",\"type\":\"OpenType - PS\",\"platform\":\"xplatform\",\"classification\":\"Sans\","
                  "\"family\":\"Sample\",\"styles\":[\"Bold\",\"Wide\"]}",
              first.to_json(restful_mapper::kIgnoreDirtyFlag | restful_mapper::kIncludePrimaryKey));
    // A classic two-file font names both files, never their folders.
    EXPECT_EQ("SampleBol", metadata.font_metadata[1].dizovari_filename.get());
    EXPECT_EQ("SampleBol.pfb", metadata.font_metadata[1].printer_filename.get());
    EXPECT_TRUE(metadata.font_metadata[1].styles.empty());
    // Only the record list is replaced.
    EXPECT_EQ("libraries/X/fonts", metadata.url());
}

// Each case alters face 1 alone and reads it together with an ordinary face 2. Three outcomes are
// told apart: a record for face 1, a silent omission because of its location, and an omission with
// a log line because a required name is empty.
TEST_F(GRestFontServerProxyMetadataTest, FacesLeftInPlaceOrIncompleteAreLeftOutAndOddValuesSentAsTheyRead)
{
    struct SCase
    {
        const char* name;
        int location;
        // SQL run on face 1 before the read ("" for none).
        std::string change;
        bool kept;
        const char* platform;
        const char* type;
    };
    // Rows with kept false leave platform and type empty, as there is no record to compare them
    // with. An empty version is accepted, while an empty foundry, family, classification, Windows
    // name or style name costs the face its record.
    const SCase kCases[] = {
        {"vault", kLocationType_Vault, "", true, "xplatform", "OpenType - PS"},
        {"left in place", kLocationType_LeftInPlace, "", false, "", ""},
        {"left in place, temporary", kLocationType_LeftInPlaceTemporary, "", false, "", ""},
        {"left in place, corrupt", kLocationType_LeftInPlaceCorrupt, "", false, "", ""},
        {"no version", kLocationType_Vault, "UPDATE FontFace SET font_version = '' WHERE id = 1;", true,
         "xplatform", "OpenType - PS"},
        {"mac platform", kLocationType_Vault, "UPDATE FontFace SET platform = '0' WHERE id = 1;", true, "mac",
         "OpenType - PS"},
        {"windows TrueType", kLocationType_Vault,
         "UPDATE FontFace SET platform = '1', type = 'TrueType' WHERE id = 1;", true, "win", "TrueType"},
        {"empty foundry", kLocationType_Vault, "UPDATE FontFoundry SET value = '' WHERE id = 1;", false, "", ""},
        {"empty family", kLocationType_Vault, "UPDATE FontFamily SET value = '' WHERE id = 1;", false, "", ""},
        {"empty classification", kLocationType_Vault, "UPDATE FontClassification SET value = '' WHERE id = 1;",
         false, "", ""},
        {"empty Windows name", kLocationType_Vault, "UPDATE FontFace SET win_full_name = '' WHERE id = 1;", false,
         "", ""},
        {"an empty style name", kLocationType_Vault,
         "INSERT INTO FontStyle (id, style) VALUES (9, '');"
         "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 9, 1);",
         false, "", ""},
    };
    for (const SCase& c : kCases)
    {
        // Link rows go before the rows they join, and faces before their family, classification
        // and foundry, so that no delete leaves a reference dangling. Library 1 from SetUp stays
        // and takes the new faces.
        Exec("DELETE FROM FontFaceStyle; DELETE FROM FontStyle; DELETE FROM FontFaceFile; DELETE FROM AssetFile;"
             "DELETE FROM FontFaceWorkgroup; DELETE FROM FontFace; DELETE FROM FamilyGroup; DELETE FROM FontFamily;"
             "DELETE FROM FontClassification; DELETE FROM FontFoundry;");
        AddFaceParents();
        AddFaceWithFiles(1, c.location, "OT/one.otf");
        // A second, ordinary face: a skipped row ends nothing.
        AddFaceWithFiles(2, kLocationType_Vault, "OT/two.otf");
        // Face 2 moves to parent rows with id 2. Otherwise a case that empties the foundry, family
        // or classification with id 1 would make face 2 incomplete as well.
        Exec("INSERT INTO FontFamily (id, value) VALUES (2, 'Other');"
             "INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');"
             "UPDATE FontFace SET scanned_foundry_id = 2, family_id = 2, scanned_classification_id = 2 WHERE id = 2;");
        if (!c.change.empty())
            Exec(c.change);
        // A new capture for each case keeps the count below to that case; one shared by the loop
        // would add up earlier skips.
        GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
        GFontMetadataCollection metadata;
        // Leaving a face out is no error, so the read returns 0 for kept and omitted faces alike.
        ASSERT_EQ(0u, mProxy->QueryForFontMetadata({1, 2}, metadata)) << c.name;
        const std::vector<std::string> expected =
            c.kept ? std::vector<std::string>{"PS1", "PS2"} : std::vector<std::string>{"PS2"};
        EXPECT_EQ(expected, PostScriptNames(metadata)) << c.name;
        // The range covers left in place and its temporary form; the next line tests the corrupt
        // location by name. For "empty foundry" the face is in the vault and not kept, so one skip
        // message is expected. For the three left in place rows none is.
        const bool leftInPlace = c.location >= kLocationType_LeftInPlace && c.location <= kLocationType_LeftInPlaceTemporary;
        const bool skippedAsIncomplete = !c.kept && !leftInPlace && c.location != kLocationType_LeftInPlaceCorrupt;
        EXPECT_EQ(skippedAsIncomplete ? 1u : 0u, log.CountContaining("Skipping font 1 with invalid metadata"))
            << c.name;
        // Record 0 belongs to face 1 only if that face was kept; otherwise it is face 2's.
        if (c.kept)
        {
            EXPECT_EQ(c.platform, metadata.font_metadata[0].platform.get()) << c.name;
            EXPECT_EQ(c.type, metadata.font_metadata[0].type.get()) << c.name;
        }
    }
}

TEST_F(GRestFontServerProxyMetadataTest, AFaceWithoutMainFileFailsTheWholeRead)
{
    AddFaceWithFiles(1, kLocationType_Vault, "OT/one.otf");
    // Built by hand because AddFaceWithFiles would give the face a main file. Its one file has
    // isDizovariFile 0.
    AddFaceRow(2, "PS2", kLocationType_Vault);
    AddToLibrary(2, 1);
    AddFile(2, 20, "T1/printer-only.pfb", false);
    GFontMetadataCollection metadata;
    GSharedLogCapture log;
    // A missing main file is not skipped the way an empty name is: face 1 is complete, yet the
    // call fails for both.
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, mProxy->QueryForFontMetadata({1, 2}, metadata));
    EXPECT_GE(log.CountContaining("localDizovariFilePath.empty()"), 1u) << log.All();
    // Faces missing or in no library simply have no record.
    EXPECT_EQ(0u, mProxy->QueryForFontMetadata({1, 99}, metadata));
    // The collection is the one the failed read used, and face 1 is in it once, so nothing from
    // that read is carried over.
    EXPECT_EQ(std::vector<std::string>{"PS1"}, PostScriptNames(metadata));
}

TEST_F(GRestFontServerProxyMetadataTest, ContainersGiveTheirFontsWithoutTemporaryOrCorruptOnes)
{
    // Library 1: faces 1-5, set 10 with child 11; library 2: face 6 in set 20.
    const int kLocations[] = {kLocationType_Vault, kLocationType_LeftInPlace, kLocationType_LeftInPlaceTemporary,
                              kLocationType_LeftInPlaceCorrupt, kLocationType_Vault};
    // Index face - 1 pairs faces and locations: 1 is in the vault, 2 left in place, 3 temporary, 4
    // corrupt and 5 in the vault.
    for (int face = 1; face <= 5; ++face)
        AddFaceWithFiles(face, kLocations[face - 1], "OT/f" + std::to_string(face) + ".otf");
    AddLibrary(2, kWorkgroupType_FontServer);
    // Face 6 gets no file and is still expected from set 20, so this lookup does not depend on the
    // main file that the metadata read requires.
    AddFaceRow(6, "PS6", kLocationType_Vault);
    AddToLibrary(6, 2);
    AddSet(10, 1);
    AddSet(11, 1, 10);
    AddSet(20, 2);
    for (int face : {1, 2, 3})
        AddToSet(face, 10);
    // Face 5 is in the child set 11 alone, so it turns up for set 10 only if child sets are
    // followed.
    AddToSet(5, 11);
    AddToSet(6, 20);

    struct SCase
    {
        TUInt32 library;
        TUInt32 set;
        GFontServerProxy::TIdSet expected;
    };
    // A zero leaves that container out of the filter, and two ids together mean fonts found in
    // both. Set 10 holds faces 1, 2 and 3, and 5 through its child; face 3 is temporary, which
    // leaves {1, 2, 5}. Library 2 with set 10 gives nothing, since the faces of that set belong to
    // library 1.
    const SCase kCases[] = {
        {1, 0, {1, 2, 5}},
        {0, 10, {1, 2, 5}},
        {0, 11, {5}},
        {2, 10, {}},
        {1, 11, {5}},
        {0, 20, {6}},
    };
    for (const SCase& c : kCases)
    {
        // The 99 put in beforehand must survive: found ids are added to the caller's set and do
        // not replace it.
        GFontServerProxy::TIdSet ids{99};
        ASSERT_EQ(0u, mProxy->GetFontIDsFromContainers(c.library, c.set, ids));
        GFontServerProxy::TIdSet expected = c.expected;
        expected.insert(99);
        EXPECT_EQ(expected, ids) << c.library << "/" << c.set;
    }
}

// The read has to begin after the task was told to stop, so the task signals that it is running,
// waits for the stop and then makes the call.
TEST_F(GRestFontServerProxyMetadataTest, AStoppingTaskGetsNoContainerFonts)
{
    AddFaceWithFiles(1, kLocationType_Vault, "OT/one.otf");
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    // Atomic because the task's thread writes it and the test's thread reads it. The start value 0
    // means success, so a body that did not get to the call would fail the check for kStopped.
    std::atomic<TUInt32> result{0};
    GFontServerProxy::TIdSet ids{7};
    FcGate running;
    auto task = std::make_shared<FcTestTask>("container-fonts", [&](FcTestTask&) {
        // The read runs on the task's thread, so the connection is handed to the connection
        // manager there and taken out again before the body ends.
        GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_db);
        running.Open();
        // Without this wait the read could finish before StopTask and return face 1.
        while (!GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        result = mProxy->GetFontIDsFromContainers(1, 0, ids);
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
    });
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    // StopTask must meet a body that is already running, as the loop above is what notices the
    // stop.
    running.Wait();
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().StopTask("container-fonts"));
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    GTaskManager::GetSharedInstance().Stop();
    EXPECT_EQ(CoreErrorCodes::kStopped, result.load());
    // Looked at after the task has ended, so no other thread still uses the set. The 7 alone shows
    // that a stopped read adds nothing.
    EXPECT_EQ(GFontServerProxy::TIdSet{7}, ids);
}
