// The real agent and its real helper on a classic Mac font: a suitcase of
// bitmaps and the PostScript printer file beside it, added by folder into
// the vault, become one face whose two files are both kept in the vault.

#include <gtest/gtest.h>

#include "FcAgentProcess.h"
#include "FcIntakeTestSupport.h"
#include "GAddFontLocation.h"
#include "GAgentIF.h"
#include "GAppleDoubleStore.h"
#include "GOrchidraSdk.h"
#include "SfMacFonts.h"
#include "SfType1Fonts.h"

namespace
{
std::vector<TByte> ResourceFork(const std::string& path)
{
    std::vector<TByte> fork;
    EXPECT_EQ(0u, GAppleDoubleStore::ReadResourceFork(GFileSystemSpec(path), fork)) << path;
    return fork;
}
}  // namespace

TEST(TypewardenMacFontIntakeTest, BitmapSuitcaseAndItsPrinterFileAreOneFaceInTheVault)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService()) << "the agent did not start";
    FcIntakeDatabase db;
    ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_Generic, 0));
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db.mDb, true, false));
    GAgentIF link;
    ASSERT_EQ(0u, link.Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                  GOrchidraConfig::GetAgentIPCReceiverBaseName(), 15000));
    const unsigned int library = db.AddLibrary("Classic");

    const std::string folder = FmTestMakeTempFolder("classic");
    const std::string suitcase = folder + "/Test Sans", printer = folder + "/TestSanBol";
    const std::vector<SSfFondStyle> bold = {{1, 1001, {"-", "Bold"}}};
    ASSERT_EQ(0u, SfWriteMacFile(suitcase, SfMakeBitmapSuitcase("Test Sans", "TestSans", bold)));
    ASSERT_EQ(0u, SfWriteMacFile(printer, SfMakeResourceFork(SfMakePostPieces(SfMakeType1(SSfType1Spec()), 500))));

    GKVMessage msg, reply;
    msg.SetMessageAction("addFontsMessage");
    msg.SetMessageDataValue("paths", GValue(std::vector<std::string>{folder}));
    msg.SetMessageDataValue("fontIds", GValue(std::vector<unsigned int>()));
    msg.SetMessageDataValue("targetWorkgroupID", GValue(library));
    msg.SetMessageDataValue("addLocation", GValue(static_cast<int>(kAddFontLocation_Vault)));
    ASSERT_EQ(0u, link.SendMessage(msg, reply, 180000));
    ASSERT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();

    // One face, whichever of the two files the agent read first.
    const std::string inLibrary =
        "FontFace f JOIN FontFaceWorkgroup w ON w.FontFace_id = f.id WHERE w.FontWorkgroup_id = " +
        std::to_string(library);
    EXPECT_EQ(1, db.Count(inLibrary));
    EXPECT_EQ(1, db.Count(inLibrary + " AND f.postscript_name = 'TestSans-Bold' AND f.fontLocation = 1"));

    // Both files, forks and all, lie side by side in the face's vault folder.
    GFileSystemSpec vaultRoot;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const std::vector<std::string> stored = db.Column(
        "SELECT a.local_path FROM AssetFile a JOIN FontFaceFile l ON l.AssetFile_id = a.id JOIN FontFace f "
        "ON f.id = l.FontFace_id JOIN FontFaceWorkgroup w ON w.FontFace_id = f.id WHERE w.FontWorkgroup_id = " +
        std::to_string(library));
    ASSERT_FALSE(stored.empty());
    GFileSystemSpec faceFolder(vaultRoot.GetFullPath() + "/" + stored.front());
    faceFolder.RemoveLastPathComponent();
    for (const std::string& original : {suitcase, printer})
    {
        const std::string copy = faceFolder.GetFullPath() + "/" + GFileSystemSpec(original).GetLastPathComponent();
        ASSERT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(copy))) << copy;
        EXPECT_EQ(ResourceFork(original), ResourceFork(copy)) << copy;
        // The user's files were copied, not moved.
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(original))) << original;
    }
    db.mDb.reset();
    (void)GOrchidraSdk::ReleaseDatabase();
}
