/*
 * Checks the facade's export, repair, recycle and lookup requests from both ends: which arguments
 * are refused, what the fake agent then receives, and how its replies become results. Refused
 * calls are followed by a short wait and a search of the agent's received messages. For the
 * lookups a reply is laid down first, under the action's name, and the call then reads it.
 */
#include "FontManagerTestSupport.h"

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GDurableFile.h"

namespace
{
// The lookup's result code is dropped. Callers compare with lists that have ids in them, so a list
// left empty by a failed lookup fails their check.
std::vector<unsigned int> Ids(const GKVMessage& message, const std::string& key)
{
    std::vector<unsigned int> ids;
    message.GetMessageDataValue(key, ids);
    return ids;
}
}  // namespace

TEST_F(FontManagerFacadeTest, ExportSendsSortedListsAndLeavesEmptyOnesOut)
{
    ASSERT_EQ(0u, mFontManager->ExportFonts({5, 3, 5}, {}, {9, 2}, GFileSystemSpec("/tmp/out"), 4, NewProxy(), true));
    GKVMessage sent = Received("exportFonts");
    // Order and duplicates of the input are gone: {5, 3, 5} arrives as 3, 5 and {9, 2} as 2, 9.
    EXPECT_EQ((std::vector<unsigned int>{3, 5}), Ids(sent, "fontIDs"));
    EXPECT_EQ((std::vector<unsigned int>{2, 9}), Ids(sent, "setIDs"));
    EXPECT_EQ(nullptr, sent.GetMessageData()->GetValuePtrForKey("smartSetIDs"));
    std::string folder;
    ASSERT_EQ(0u, sent.GetMessageDataValue("fsDestinationFolder", folder));
    EXPECT_EQ("/tmp/out", folder);
    bool ignore = false;
    ASSERT_EQ(0u, sent.GetMessageDataValue("ignoreUnavailableFonts", ignore));
    EXPECT_TRUE(ignore);
}

// A path value made from an empty or relative text would be the caller's
// working folder: the export is refused before anything is sent.
TEST_F(FontManagerFacadeTest, ExportRefusesAnEmptyOrRelativeDestinationAndSendsNothing)
{
    for (const char* destination : {"", "out", "C059/export", "./out", "../out"})
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  mFontManager->ExportFonts({1}, {}, {}, destination, 1, NewProxy(), false))
            << destination;
    // Gives a message sent by mistake time to reach the agent, since its absence proves nothing
    // right after the call.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mAgent.GetReceivedWithAction("exportFonts").empty());
}

TEST_F(FontManagerFacadeTest, MaintenanceRequestsCheckTheirArgumentsBeforeSending)
{
    const std::string file = std::string(getenv("TMPDIR")) + "/plain";
    // An existing path that is not a folder, for the workgroup repair below to refuse.
    GDurableFile::WriteFile(GFileSystemSpec(file), std::string("x"));
    const GTaskProxy::TProxyPtr none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->DeleteAllTemporaryFonts(none));
    // Ids and paths belong together: one list without the other is refused, while {4} with
    // {"/a.ttf"} is sent further down.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->RepairMissingFonts({1}, {}, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->RepairMissingFonts({}, {"/a"}, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mFontManager->RepairAllMissingFontsInWorkgroup(GFileSystemSpec(file), 1, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->GetCorruptFontsByIDs({1}, none));
    // An empty list is no error, yet it sends nothing either.
    EXPECT_EQ(0u, mFontManager->BroadcastMissingFontIDs({}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const char* action : {"deleteAllTemporaryFonts", "repairMissingFonts", "repairAllMissingFonts",
                               "getCorruptFontsByIDs", "broadcastMissingFontIDs"})
        EXPECT_TRUE(mAgent.GetReceivedWithAction(action).empty()) << action;

    ASSERT_EQ(0u, mFontManager->RepairMissingFonts({4}, {"/a.ttf"}, NewProxy()));
    EXPECT_EQ((std::vector<unsigned int>{4}), Ids(Received("repairMissingFonts"), "fontIDs"));
    ASSERT_EQ(0u, mFontManager->RecycleAssets(true));
    // Starts as the opposite of the expected value. RecycleAssets(true) travels as false under its
    // key.
    bool soon = true;
    ASSERT_EQ(0u, Received("recycleAssets").GetMessageDataValue("recycleAssets", soon));
    EXPECT_FALSE(soon);
}

TEST_F(FontManagerFacadeTest, RequestsReadTheirReplies)
{
    GKVTree named;
    named.SetValueForKey(GValue(0u), "TModuleErrorCode");
    named.SetValueForKey(GValue("DejaVu Sans"), "name");
    mAgent.ReplyWithData("getFontNameFromPath", named);
    std::string name = "old";
    ASSERT_EQ(0u, mFontManager->GetFontNameFromPath("/a.ttf", name));
    EXPECT_EQ("DejaVu Sans", name);

    // Per requested id the conflicting one; a short reply fills what it has.
    GKVTree conflicts;
    conflicts.SetValueForKey(GValue(0u), "TModuleErrorCode");
    conflicts.SetValueForKey(GValue(std::vector<unsigned int>{0, 12}), "fontIDs");
    mAgent.ReplyWithData("getFontConflicts", conflicts);
    std::map<TUInt32, TUInt32> map{{1, 1}};
    ASSERT_EQ(0u, mFontManager->GetFontConflicts({7, 9, 11}, map));
    // Ids and answers are matched by position: 7 gets 0, 9 gets 12, and 11 has no answer and so no
    // entry. The entry for 1 was there before and stays.
    EXPECT_EQ((std::map<TUInt32, TUInt32>{{1, 1}, {7, 0}, {9, 12}}), map);
    bool display = true;
    ASSERT_EQ(0u, Received("getFontConflicts").GetMessageDataValue("include-display-conflict", display));
    EXPECT_FALSE(display);

    // A reply without the key leaves the output alone.
    GKVTree bare;
    bare.SetValueForKey(GValue(0u), "TModuleErrorCode");
    mAgent.ReplyWithData("getFontNameFromPath", bare);
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mFontManager->GetFontNameFromPath("/a.ttf", name));
    EXPECT_EQ("DejaVu Sans", name);
}
