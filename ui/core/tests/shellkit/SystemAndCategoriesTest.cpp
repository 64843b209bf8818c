// Version numbers, column layouts, duplicate removal, rectangle texts,
// folders and running programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ArrayUtils.h"
#include "FolderUtils.h"
#include "ShellDescriptions.h"
#include "SystemVersionUtils.h"
#include "TableAutosaving.h"

TEST(SystemVersionUtilsTest, KernelReleasesGiveTheThreeNumbers)
{
    struct SCase
    {
        const char* release;
        long major, minor, bugfix;
    };
    // Reading stops at the first part that does not start with a number, and the rest become -1:
    // "3.x.2" gives 3, -1, -1, and its 2 is not picked up. Text after a number is ignored, as is a
    // fourth number. A number too large is held at 2147483647, and the parts after it are still
    // read.
    const SCase cases[] = {
        {"6.1.0-13-amd64", 6, 1, 0},
        {"5.15.90.1-microsoft-standard-WSL2", 5, 15, 90},
        {"4.19", 4, 19, -1},
        {"6", 6, -1, -1},
        {"", -1, -1, -1},
        {"x.1.2", -1, -1, -1},
        {"3.x.2", 3, -1, -1},
        {"99999999999999999999.1.1", 2147483647, 1, 1},
    };
    for (const SCase& c : cases)
    {
        // Starting from 0 and not -1 shows that the parser itself writes -1 for a missing part.
        long major = 0, minor = 0, bugfix = 0;
        SystemVersionUtils::ParseRelease(c.release, major, minor, bugfix);
        EXPECT_EQ(c.major, major) << c.release;
        EXPECT_EQ(c.minor, minor) << c.release;
        EXPECT_EQ(c.bugfix, bugfix) << c.release;
    }
}

TEST(SystemVersionUtilsTest, BuildComesFromVersionIDAndTheTestsFavourLaterSystems)
{
    EXPECT_EQ("12", SystemVersionUtils::ParseOSReleaseVersionID("NAME=\"Debian\"\nVERSION_ID=\"12\"\nID=debian\n"));
    EXPECT_EQ("22.04", SystemVersionUtils::ParseOSReleaseVersionID("VERSION_ID=22.04"));
    // BUILD_ID must not be taken for VERSION_ID. "0" stands in when the key is missing, and
    // likewise when its value is empty.
    EXPECT_EQ("0", SystemVersionUtils::ParseOSReleaseVersionID("NAME=Arch\nBUILD_ID=rolling\n"));
    EXPECT_EQ("0", SystemVersionUtils::ParseOSReleaseVersionID(""));
    EXPECT_EQ("0", SystemVersionUtils::ParseOSReleaseVersionID("VERSION_ID=\"\""));
    EXPECT_EQ("6.1.0.12", SystemVersionUtils::FormatVersion(6, 1, 0, "12"));

    EXPECT_FALSE(SystemVersionUtils::isTiger());
    EXPECT_FALSE(SystemVersionUtils::isLeopard());
    const bool laterTests[] = {SystemVersionUtils::isTigerOrLater(),        SystemVersionUtils::isLeopardOrLater(),
                               SystemVersionUtils::isSnowLeopardOrLater(),  SystemVersionUtils::isLionOrLater(),
                               SystemVersionUtils::isMountainLionOrLater(), SystemVersionUtils::isYosemiteOrLater()};
    for (const bool later : laterTests)
        EXPECT_TRUE(later);
    // This machine's own numbers.
    EXPECT_TRUE(SystemVersionUtils::versionInfoValid());
    EXPECT_GE(SystemVersionUtils::majorVersion(), 2);
    // version() must agree with the four separate getters. They are compared with each other
    // because the actual numbers depend on the machine running the test.
    EXPECT_EQ(
        SystemVersionUtils::FormatVersion(SystemVersionUtils::majorVersion(), SystemVersionUtils::minorVersion(),
                                          SystemVersionUtils::bugfixVersion(), SystemVersionUtils::buildVersion()),
        SystemVersionUtils::version());
}

TEST(TableAutosavingTest, LayoutsSaveEachIdentifierOnceAndRestoreOnlyWhatFits)
{
    // The second "name" is dropped together with its width of 50, and it uses up no index: "kind"
    // is saved at 2, although it stands at position 3 in this list.
    const GDictionary saved = TableAutosaving::dictionaryForAutosavingLayout(
        {{"name", 200.25}, {"style", 80}, {"name", 50}, {"kind", 120.1}});
    ASSERT_EQ(3u, saved.Count());
    struct SEntry
    {
        const char* identifier;
        TUInt32 index;
        double width;
    };
    // Widths pass through float when saved. 200.25 and 80 are exact in it, but 120.1 is not, so
    // the expected value is rounded the same way for the exact comparison.
    const SEntry entries[] = {{"name", 0, 200.25}, {"style", 1, 80}, {"kind", 2, static_cast<float>(120.1)}};
    for (const SEntry& e : entries)
    {
        const GDictionaryPtr entry = saved.Get(e.identifier)->GetDictionary();
        ASSERT_TRUE(entry) << e.identifier;
        EXPECT_EQ(e.index, entry->GetUInt32(TableAutosaving::kIndexKey)) << e.identifier;
        EXPECT_EQ(e.width, entry->Get(TableAutosaving::kWidthKey)->GetDouble()) << e.identifier;
        EXPECT_EQ(e.identifier, entry->GetString(TableAutosaving::kIdentifierKey));
    }

    // A table of two columns now, one of them not saved: "kind" (index 2)
    // does not fit and "style" is gone.
    const std::vector<TableAutosaving::SMove> moves =
        TableAutosaving::adjustLayoutForAutosavedDictionary(saved, {"kind", "name"});
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ("name", moves[0].identifier);
    EXPECT_EQ(0u, moves[0].index);
    EXPECT_EQ(200.25, moves[0].width);

    // With all three columns present, the moves come in the order of the saved indexes and not in
    // that of the table's columns. Applied one by one from the left, they leave earlier columns
    // where they were put.
    const std::vector<TableAutosaving::SMove> all =
        TableAutosaving::adjustLayoutForAutosavedDictionary(saved, {"kind", "style", "name"});
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ("name", all[0].identifier);
    EXPECT_EQ("style", all[1].identifier);
    EXPECT_EQ("kind", all[2].identifier);
}

TEST(ArrayUtilsTest, DuplicatesGoAndTheFirstInSortedOrderStays)
{
    // Sorted without regard to case, "b" and "B" are neighbours and count as one. The "b" that
    // stood first in the input is the one kept.
    std::vector<std::string> names = {"b", "a", "B", "a"};
    EXPECT_TRUE(removeDuplicateValuesCaseInsensitive(names));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);

    // With exact comparison both spellings stay, and the capital sorts first because 'B' (66) is
    // below 'a' (97).
    std::vector<std::string> exact = {"b", "a", "B", "a"};
    EXPECT_TRUE(removeDuplicateValues(exact));
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), exact);

    // Nothing is removed here and the result is still true, so the return value does not tell
    // whether there were duplicates.
    std::vector<int> one = {3};
    EXPECT_TRUE(removeDuplicateValues(one));
    EXPECT_EQ(std::vector<int>{3}, one);
    std::vector<int> runs = {2, 1, 2, 2, 3, 1};
    EXPECT_TRUE(removeDuplicateValues(runs));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), runs);
}

TEST(ShellDescriptionsTest, RectanglesPrintInBothForms)
{
    // The arguments are x, y, width and height, each printed with six decimals. The blank before
    // "size" and the closing line break are part of the text, so any change in spacing fails the
    // test.
    EXPECT_EQ(
        "Rect:  { \n\torigin = {\n\t\tx = 1.000000,\n\t\ty = 2.500000\n\t},\n\t size = {\n\t\twidth = "
        "300.000000,\n\t\theight = 40.000000\n\t}\n}\n",
        prettyRectString(1, 2.5, 300, 40));
    EXPECT_EQ("Rect: { origin = { x = -1.000000, y = 0.000000 }, size = { width = 0.500000, height = 2.000000 } }\n",
              prettyRectStringCompact(-1, 0, 0.5, 2));
}

TEST(FolderUtilsTest, EmptyFoldersMayHoldOnlyADSStore)
{
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "folder-utils";
    // Clears what an interrupted earlier run may have left, since an extra file would change the
    // answers below.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "dsstore");
    std::ofstream(root / "dsstore" / ".DS_Store") << "x";
    std::filesystem::create_directories(root / "two");
    std::ofstream(root / "two" / ".DS_Store") << "x";
    std::ofstream(root / "two" / "a.ttf") << "x";
    std::filesystem::create_directories(root / "hidden");
    std::ofstream(root / "hidden" / ".other") << "x";
    std::filesystem::create_directories(root / "subfolder" / "inner");
    std::ofstream(root / "file") << "x";

    struct SCase
    {
        const char* name;
        bool empty;
    };
    // One .DS_Store is the single thing overlooked: another dot file counts as content, and so
    // does a subfolder that is itself empty. A missing path and a plain file give false as well,
    // so false does not mean that a folder with content exists.
    const SCase cases[] = {{"empty", true},      {"dsstore", true},  {"two", false}, {"hidden", false},
                           {"subfolder", false}, {"missing", false}, {"file", false}};
    for (const SCase& c : cases)
        EXPECT_EQ(c.empty, FolderUtils::isEmptyFolderAtPath((root / c.name).string())) << c.name;
    std::filesystem::remove_all(root);

    const std::optional<std::string> support = FolderUtils::getLocalAppSupportDirectory();
    ASSERT_TRUE(support);
    // The user's data folder, inside the test's home.
    ASSERT_NE(nullptr, std::getenv("HOME"));
    // Position 0 means that the path begins with the home folder, not merely that it contains it.
    EXPECT_EQ(0u, support->find(std::getenv("HOME"))) << *support;
}

TEST(RunningApplicationsTest, ListsThisProcessAmongTheUsersOwn)
{
    const std::vector<SRunningApplication> applications = RunningApplications::deprecatedLaunchedApplications();
    // Searched by process ID, because several running programs may share a name or a path.
    const auto self =
        std::find_if(applications.begin(), applications.end(),
                     [](const SRunningApplication& a) { return a.processID == static_cast<TUInt32>(::getpid()); });
    ASSERT_NE(applications.end(), self);
    // The kernel's link to this executable gives the expected path independently of the listing,
    // and the name must be that path's last component.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/self/exe").string(), self->path);
    EXPECT_EQ(std::filesystem::path(self->path).filename().string(), self->name);
    // Applies to the whole list: a process whose program path is not known may not appear with an
    // empty one.
    for (const SRunningApplication& a : applications)
        EXPECT_FALSE(a.path.empty()) << a.processID;
}
