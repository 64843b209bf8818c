// The autostart list: items from fixture entries in the sandbox's folders,
// their properties, finding and removing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopEntryFile.h"
#include "FmTestSandbox.h"
#include "LoginItemAPI.h"
#include "UiFileTraps.h"

namespace
{
namespace fs = std::filesystem;

// Each test starts with an empty autostart folder and a PATH that finds one known program.
// XDG_CONFIG_HOME must be set before SetUp, and must point into the sandbox, since the autostart
// folder under it is deleted before and after each test.
class LoginItemAPITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::string(getenv("XDG_CONFIG_HOME")) + "/autostart";
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mBin = FmTestMakeTempFolder("bin");
        std::ofstream(mBin + "/Typewarden") << "#!/bin/sh\n";
        // The execute permission makes the script a program that a PATH search can accept.
        fs::permissions(mBin + "/Typewarden", fs::perms::owner_all);
        mOldPath = getenv("PATH") ? getenv("PATH") : "";
        // Put in front, so a bare "Typewarden" in an Exec line resolves to this copy even if the
        // machine has another. The environment belongs to the whole process, hence the old value
        // kept for TearDown.
        setenv("PATH", (mBin + ":" + mOldPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", mOldPath.c_str(), 1);
        fs::remove_all(mFolder);
    }
    void Entry(const std::string& name, const std::string& body) { std::ofstream(mFolder + "/" + name) << body; }
    // Turns a refused call into the text "<fails>", so one table can hold both results and
    // failures. The buffer is filled with '#' so that the end of the text must come from the zero
    // the call writes, not from memory that was already clear.
    std::string Property(TSInt32 type, TSInt32 index, TUInt32 length = kLoginItemInfoLength)
    {
        std::vector<char> buffer(length + 1, '#');
        if (!ReturnLoginItemPropertyAtIndex(kCurrentUser, type, index, buffer.data(), length))
            return "<fails>";
        return buffer.data();
    }

    std::string mFolder, mBin, mOldPath;
};

TEST_F(LoginItemAPITest, ItemsAreTheDesktopEntriesInNameOrder)
{
    // Written before a-tool on purpose: the indexes must follow the file names, giving a-tool 0,
    // b-agent 1, c-odd 2, d-slashes 3 and e-noexec 4, not the order of creation.
    Entry("b-agent.desktop", "[Desktop Entry]\nType=Application\nExec=Typewarden -standalone\n");
    // The second group has its own Exec line. Index 0 must still give the quoted path from
    // [Desktop Entry], with the space kept and the argument dropped.
    Entry("a-tool.desktop",
          "[Desktop Entry]\nExec=\"/opt/My Tools/tool.app\" --x\nHidden=true\n"
          "[Desktop Action other]\nExec=/bin/other\n");
    // Two oddities in one entry: the name is taken from before the trailing slash, giving
    // "folder", and a Hidden value that is neither true nor false makes that property fail instead
    // of counting as false.
    Entry("c-odd.desktop", "[Desktop Entry]\nExec=/usr/bin/folder/\nHidden=maybe\n");
    // A path of slashes alone has no last component, so the application name fails while the entry
    // still counts as an item.
    Entry("d-slashes.desktop", "[Desktop Entry]\nExec=///\n");
    // Without an Exec line the path fails, but the item is listed and its absent Hidden reads as
    // "false".
    Entry("e-noexec.desktop", "[Desktop Entry]\nName=nothing\n");
    Entry("notes.txt", "[Desktop Entry]\nExec=/bin/ignored\n");
    ASSERT_EQ(5, GetCountOfLoginItems(kCurrentUser));

    // The last rows go outside the ranges: index 5 is one past the five items, and types 0 and 4
    // are not property types.
    const struct
    {
        TSInt32 type;
        TSInt32 index;
        std::string expected;
    } cases[] = {
        {kFullPathInfo, 0, "/opt/My Tools/tool.app"},
        {kApplicationNameInfo, 0, "tool.app"},
        {kHideInfo, 0, "true"},
        {kFullPathInfo, 1, mBin + "/Typewarden"},
        {kApplicationNameInfo, 1, "Typewarden"},
        {kHideInfo, 1, "false"},
        {kApplicationNameInfo, 2, "folder"},
        {kHideInfo, 2, "<fails>"},
        {kApplicationNameInfo, 3, "<fails>"},
        {kFullPathInfo, 4, "<fails>"},
        {kHideInfo, 4, "false"},
        {kFullPathInfo, 5, "<fails>"},
        {kFullPathInfo, -1, "<fails>"},
        {0, 0, "<fails>"},
        {4, 0, "<fails>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Property(c.type, c.index)) << c.type << " at " << c.index;
    // A short buffer cuts the text; a buffer of one holds only the zero.
    EXPECT_EQ("tool", Property(kApplicationNameInfo, 0, 5));
    EXPECT_EQ("", Property(kApplicationNameInfo, 0, 1));
}

TEST_F(LoginItemAPITest, FindingAndRemovingItems)
{
    TSInt32 index = -1;
    EXPECT_FALSE(FindLoginItemForAppName(kCurrentUser, "Typewarden", &index));
    Entry("a.desktop", "[Desktop Entry]\nExec=/bin/true\n");
    Entry("b.desktop", "[Desktop Entry]\nExec=Typewarden\n");
    // Names are compared with their case, so this misses although b.desktop is there.
    EXPECT_FALSE(FindLoginItemForAppName(kCurrentUser, "typewarden", &index));
    ASSERT_TRUE(FindLoginItemForAppName(kCurrentUser, "Typewarden", &index));
    EXPECT_EQ(1, index);
    // Two items exist, so 2 is the first index past the end. Neither refused call may shift the
    // items, because index is used right after.
    EXPECT_FALSE(RemoveLoginItemAtIndex(kCurrentUser, 2));
    EXPECT_FALSE(RemoveLoginItemAtIndex(kCurrentUser, -1));
    ASSERT_TRUE(RemoveLoginItemAtIndex(kCurrentUser, index));
    EXPECT_FALSE(fs::exists(mFolder + "/b.desktop"));
    // Indexes are positions in the current list. Had a.desktop been removed first, b.desktop would
    // have moved from 1 to 0.
    ASSERT_TRUE(RemoveLoginItemAtIndex(kCurrentUser, 0));
    EXPECT_EQ(0, GetCountOfLoginItems(kCurrentUser));
    EXPECT_TRUE(fs::is_directory(mFolder));
}

TEST_F(LoginItemAPITest, ScopesOtherThanTheTwoAreRefused)
{
    Entry("a.desktop", "[Desktop Entry]\nExec=/bin/true\n");
    char buffer[kLoginItemInfoLength];
    EXPECT_EQ(0, GetCountOfLoginItems("someone"));
    EXPECT_FALSE(ReturnLoginItemPropertyAtIndex("someone", kFullPathInfo, 0, buffer, sizeof buffer));
    EXPECT_FALSE(RemoveLoginItemAtIndex("someone", 0));
    // The index argument may be left out when only the presence of the item matters.
    EXPECT_FALSE(FindLoginItemForAppName("someone", "true"));
    EXPECT_TRUE(fs::exists(mFolder + "/a.desktop"));

    // All users: the first folder of XDG_CONFIG_DIRS.
    const std::string system = FmTestMakeTempFolder("xdg");
    fs::create_directories(system + "/autostart");
    std::ofstream(system + "/autostart/x.desktop") << "[Desktop Entry]\nExec=/bin/x\n";
    // The variable is a colon-separated list in order of preference. A count of exactly 1 comes
    // from x.desktop in the folder named first.
    setenv("XDG_CONFIG_DIRS", (system + ":/etc/xdg").c_str(), 1);
    EXPECT_EQ(1, GetCountOfLoginItems(kAllUsers));
    EXPECT_TRUE(FindLoginItemForAppName(kAllUsers, "x"));
    // Taken out again because the environment outlives this test, and the temporary folder would
    // otherwise stay the all-users scope for later ones.
    unsetenv("XDG_CONFIG_DIRS");
}
}  // namespace

namespace
{
// Anyone who may write in the autostart folder may leave a FIFO or a huge
// file under an item's name: the list comes at once, a FIFO is passed over
// as the list takes only regular files, and an oversized entry is listed but
// not read, as an unreadable one is (no program, not hidden).
TEST_F(LoginItemAPITest, AnEntryThatIsAFifoOrPastTheBoundIsNotReadNorWaitedFor)
{
    // The name sorts between a.desktop and c.desktop, so a trap that stopped the listing early
    // would show as a missing "/bin/c".
    const std::string trap = mFolder + "/b-trap.desktop";
    const struct
    {
        EUiFileTrap trap;
        std::vector<std::string> items;  // each item's program, then its hiding
    } cases[] = {
        {EUiFileTrap::kMissing, {"/bin/a", "false", "/bin/c", "false"}},
        {EUiFileTrap::kFifo, {"/bin/a", "false", "/bin/c", "false"}},
        {EUiFileTrap::kOversized, {"/bin/a", "false", "<fails>", "false", "/bin/c", "false"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(UiFileTrapName(c.trap));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        Entry("a.desktop", "[Desktop Entry]\nExec=/bin/a\n");
        Entry("c.desktop", "[Desktop Entry]\nExec=/bin/c\n");
        // The content is a valid entry on purpose. If the oversized file were read, its item would
        // be "/bin/big" and "true"; the expected "<fails>" and "false" show that it was not.
        UiPlaceFileTrap(c.trap, trap, "[Desktop Entry]\nExec=/bin/big\nHidden=true\n", DesktopEntryFile::kMaxBytes);
        // The count is asked again on each turn and each property is its own call, so listing and
        // reading both run under the time limit.
        const auto items = UiReadWithin(
            [this]
            {
                std::vector<std::string> read;
                for (TSInt32 i = 0; i < GetCountOfLoginItems(kCurrentUser); ++i)
                {
                    read.push_back(Property(kFullPathInfo, i));
                    read.push_back(Property(kHideInfo, i));
                }
                return read;
            },
            {trap});
        // An empty result means the time ran out. It must stop the test here, as the next line
        // dereferences items.
        ASSERT_TRUE(items) << "the list waits on a FIFO";
        EXPECT_EQ(c.items, *items);
    }
}

// Exec lines written by the desktop entries' rules (string escapes first,
// then quoting, "%%" for '%'): the program is the first word with both
// levels undone, so an agent under any folder is found by its path.
TEST_F(LoginItemAPITest, AnExecLineIsReadByTheDesktopEntryQuotingRules)
{
    // The C++ literals add a level of backslashes of their own. In the "say" row the file holds
    // two backslashes before each inner quote: the string escapes make them one, and the quoting
    // rule then leaves the bare quote. Four in the "slash" row become two, then one. In the "\s"
    // row the escape becomes a space before the words are split, and without quotes that ends the
    // program at "/opt/My". "$HOME" is kept as text and not expanded.
    const struct
    {
        const char* exec;
        const char* path;
    } cases[] = {
        {"/opt/plain/Typewarden -standalone", "/opt/plain/Typewarden"},
        {"\"/opt/My Fonts/Typewarden\" -standalone", "/opt/My Fonts/Typewarden"},
        {"/opt/My\\sFonts/Typewarden", "/opt/My"},
        {"\"/opt/100%%/Typewarden\" %U", "/opt/100%/Typewarden"},
        {"\"/opt/say \\\\\"hi\\\\\"/Typewarden\"", "/opt/say \"hi\"/Typewarden"},
        {"\"/opt/back\\\\\\\\slash/Typewarden\"", "/opt/back\\slash/Typewarden"},
        {"\"/opt/cost\\\\$HOME/Typewarden\"", "/opt/cost$HOME/Typewarden"},
        {"\"/opt/it's/Typewarden\"", "/opt/it's/Typewarden"},
        {"  \t/opt/lead/Typewarden", "/opt/lead/Typewarden"},
    };
    for (const auto& c : cases)
    {
        // With the folder emptied for each row, the new entry is the one item and index 0 is
        // certain to be it.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        Entry("agent.desktop", std::string("[Desktop Entry]\nExec=") + c.exec + "\n");
        EXPECT_EQ(c.path, Property(kFullPathInfo, 0)) << c.exec;
    }
}
}  // namespace
