/*
 * Calls AddFontFiles on the fixture's facade and inspects what the fake agent got. SetUp leaves
 * one real file in a real folder, so the tests can mix paths that exist with one that does not.
 * The first test reads the sent request back through its typed getters; the second checks that
 * refused calls send no message.
 */
#include "FontManagerTestSupport.h"

#include <fstream>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKVMessage_AddFonts.h"

class GFontManagerFacadeAddFontsTest : public FontManagerFacadeTest
{
protected:
    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
        mFolder = std::string(getenv("TMPDIR")) + "/addfonts";
        GFileSystem::OSCreateDirectory(GFileSystemSpec(mFolder), true);
        // The temporary stream is destroyed at the end of this statement, which closes the file,
        // so it is on disk before a test body runs.
        std::ofstream(mFolder + "/a.ttf") << "font";
    }
    std::string mFolder;
};

TEST_F(GFontManagerFacadeAddFontsTest, OnlyExistingFilesAndFoldersAreSent)
{
    const std::vector<GFileSystemSpec> files{GFileSystemSpec(mFolder + "/a.ttf"), GFileSystemSpec(mFolder + "/gone.ttf"),
                                             GFileSystemSpec(mFolder)};
    ASSERT_EQ(0u, mFontManager->AddFontFiles(files, NewProxy(), {}, 4, kAddFontLocation_InPlace, false, true));
    GKVMessage received = Received("addFontsMessage");
    // This refers to received itself, not to a copy: after received is assigned again below, the
    // same name reads the second message.
    const GKVMessage_AddFonts& request = static_cast<const GKVMessage_AddFonts&>(received);
    std::vector<std::string> paths;
    ASSERT_EQ(0u, request.GetPaths(paths));
    EXPECT_EQ((std::vector<std::string>{mFolder + "/a.ttf", mFolder}), paths);
    // Starts with one element, so the empty result shows that the getter clears what it was given.
    std::vector<TUInt32> ids{1};
    ASSERT_EQ(0u, request.GetFontIds(ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(4u, request.GetTargetWorkgroupID());
    EXPECT_EQ(kAddFontLocation_InPlace, request.GetAddLocation());
    EXPECT_TRUE(request.GetAutoCreateSets());

    // With a target set the agent makes no top-level sets.
    mAgent.ClearReceived();
    ASSERT_EQ(0u, mFontManager->AddFontFiles(files, NewProxy(), {9}, 4, kAddFontLocation_Vault, true, true));
    received = Received("addFontsMessage");
    // The last argument was true in both calls; the target set 9 is what turns the flag off here.
    EXPECT_FALSE(request.GetAutoCreateSets());
    EXPECT_TRUE(request.GetAddCorruptOnly());
    EXPECT_EQ((std::vector<TUInt32>{9}), request.GetTargetSetIDs());
}

TEST_F(GFontManagerFacadeAddFontsTest, NothingToAddIsAnErrorAndNothingIsSent)
{
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    EXPECT_EQ(GFileSystem::kFileNotFound,
              mFontManager->AddFontFiles({GFileSystemSpec(mFolder + "/gone.ttf")}, proxy, {}, 4,
                                         kAddFontLocation_Vault, false, true));
    EXPECT_EQ(CoreErrorCodes::kNullPointer,
              mFontManager->AddFontFiles({GFileSystemSpec(mFolder)}, GTaskProxy::TProxyPtr(), {}, 4,
                                         kAddFontLocation_Vault, false, true));
    // The fake agent answers every message; none came.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mAgent.GetReceivedWithAction("addFontsMessage").empty());
    EXPECT_TRUE(proxy->Finished().empty());
}
