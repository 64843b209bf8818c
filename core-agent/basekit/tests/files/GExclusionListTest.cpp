/*
 * Checks how an exclusion list is read from XML files and how a path is then judged against it.
 * The fixture builds a small tree of folders and one-byte files under a fresh temporary folder,
 * and each test writes its own list files next to them. The lists are loaded by the constructor or
 * by a later AddXMLFileToList, and CheckPath then answers with 0, kExcluded or an error code. The
 * expected answers depend on the exact names in the tree, so a change to the fixture can change
 * what a test proves.
 */
#include "GExclusionList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GValue.h"

namespace {

// Builds one key with its array of strings; the size attribute is taken from the vector, so
// {".bak", "bak", "."} gives size="3". The items go in without XML escaping, so they must not hold
// characters such as < or &.
std::string StringList(const std::string& key, const std::vector<std::string>& items)
{
    std::string xml = "<kv key=\"" + key + "\"><value type=\"string\" size=\"" + std::to_string(items.size()) + "\">";
    for (const std::string& item : items)
        xml += "<str>" + item + "</str>";
    return xml + "</value></kv>";
}

class GExclusionListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdir makes one level at a time, so each parent stands before its child in the list.
        // "/Fonts" and "/fonts" must be two folders, which takes a file system that distinguishes
        // case.
        mRoot = FmTestMakeTempFolder("excl");
        for (const char* folder : {"/Fonts", "/Fonts/sub", "/Fonts2", "/fonts", "/x", "/x/Fonts"})
            ::mkdir((mRoot + folder).c_str(), 0700);
        for (const char* file : {"/Fonts/a.otf", "/Fonts/sub/b.otf", "/Fonts2/b.otf", "/fonts/a.otf",
                                 "/x/a.bak", "/x/a.BAK", "/x/plain", "/x/c.otf"})
            std::ofstream(mRoot + file) << "x";
    }

    std::string WriteList(const std::string& name, const std::string& body)
    {
        // The stream is a temporary, closed at the end of its statement, so the whole body is on
        // disk before the caller gets the path.
        const std::string path = mRoot + "/" + name;
        std::ofstream(path) << body;
        return path;
    }

    std::string mRoot;
};

class GHookedExclusionList : public GExclusionList
{
public:
    using GExclusionList::GExclusionList;
    // Gives three different answers by file name, so a test can see whether the result of
    // CheckPath came from here: kExcluded, an error, or 0 for no objection.
    TUInt32 OSCheckPath(const GFileSystemSpec& fsPath) override
    {
        if (fsPath.GetLastPathComponent() == "c.otf")
            return GExclusionList::kExcluded;
        if (fsPath.GetLastPathComponent() == "plain")
            return CoreErrorCodes::kError;
        return 0;
    }
};

} // namespace

TEST_F(GExclusionListTest, PathPrefixesMatchAtComponentBoundaries)
{
    const std::string list = WriteList(
        "list.xml", "<kvtree>" + StringList("exclusion.paths", {mRoot + "/Fonts/"}) + "</kvtree>");
    // The second list file does not exist. The entries of the first must still be in force.
    GExclusionList exclusions(GFileSystemSpec(list), GFileSystemSpec(mRoot + "/none.xml"));
    ASSERT_EQ(1u, exclusions.GetExcludedPaths().size());
    EXPECT_EQ(mRoot + "/Fonts", *exclusions.GetExcludedPaths().begin());

    struct SCase
    {
        const char* szPath;
        TUInt32 nExpected;
    };
    const SCase cases[] = {
        {"/Fonts", GExclusionList::kExcluded},
        {"/Fonts/a.otf", GExclusionList::kExcluded},
        {"/Fonts/sub/b.otf", GExclusionList::kExcluded},
        {"/Fonts2/b.otf", 0},                        // same bytes, another folder
        {"/Fonts2", 0},
        {"/fonts/a.otf", 0},                         // case counts
        {"/x/Fonts", 0},                             // the prefix is anchored at the start
        {"/x/../Fonts/a.otf", GExclusionList::kExcluded}, // compared normalised
        {"/Fonts/../x/c.otf", 0},
        {"/Fonts/missing.otf", GFileSystem::kFileNotFound},
    };
    // "/Fonts/missing.otf" lies below the excluded folder and still gives kFileNotFound, so
    // existence is settled before the prefix counts.
    for (const SCase& c : cases)
        EXPECT_EQ(c.nExpected, exclusions.CheckPath(GFileSystemSpec(mRoot + c.szPath), true)) << c.szPath;
    EXPECT_EQ(GFileSystem::kInvalidPath, exclusions.CheckPath(GFileSystemSpec(), true));
}

TEST_F(GExclusionListTest, ListFilesGiveNormalisedPathsAndExtensions)
{
    const std::string home = std::getenv("HOME");
    const std::string list = WriteList(
        "list.xml", "<kvtree>" +
                        StringList("exclusion.extensions", {".bak", "bak", "."}) +
                        StringList("exclusion.paths", {"~/Library/Fonts/Cache", "/Volumes/Backup/", "Fonts", ""}) +
                        StringList("other.key", {"ignored"}) + "</kvtree>");
    GExclusionList exclusions(list, mRoot + "/none.xml");
    // The home folder replaces "~" and the final slash of "/Volumes/Backup/" goes. The relative
    // "Fonts" and the empty entry are dropped, and "other.key" adds nothing.
    EXPECT_EQ((std::set<std::string>{"/Volumes/Backup", home + "/Library/Fonts/Cache"}),
              exclusions.GetExcludedPaths());
    // ".bak" and "bak" lose their difference with the leading dot and merge into one entry.
    EXPECT_EQ((std::set<std::string>{"", "bak"}), exclusions.GetExcludedExtensions());

    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath(mRoot + "/x/a.bak", true));
    // The second argument switches the extension test on: the same file is excluded with true and
    // let through with false.
    EXPECT_EQ(0u, exclusions.CheckPath(mRoot + "/x/a.bak", false));
    EXPECT_EQ(0u, exclusions.CheckPath(mRoot + "/x/a.BAK", true));
    // The single dot became the empty extension: everything without one.
    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath(mRoot + "/x/plain", true));
    // The empty extension hits folders too, because "x" has no dot in its name.
    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath(mRoot + "/x", true));
    EXPECT_EQ(0u, exclusions.CheckPath(mRoot + "/x/c.otf", true));

    // A relative text is taken against the working folder.
    char cwd[4096];
    // The working folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof(cwd)));
    ASSERT_EQ(0, ::chdir(mRoot.c_str()));
    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath("x/a.bak", true));
    ASSERT_EQ(0, ::chdir(cwd));
}

TEST_F(GExclusionListTest, BadListFilesLeaveTheListsAsTheyWere)
{
    const std::string good = WriteList(
        "good.xml", "<kvtree>" + StringList("exclusion.paths", {mRoot + "/Fonts"}) + "</kvtree>");
    // This time the first file is the missing one, which must not keep the second from being
    // loaded.
    GExclusionList exclusions(GFileSystemSpec(mRoot + "/missing.xml"), GFileSystemSpec(good));
    EXPECT_EQ(1u, exclusions.GetExcludedPaths().size());

    EXPECT_EQ(GExclusionList::kInvalidXML, exclusions.AddXMLFileToList(GFileSystemSpec(WriteList("empty.xml", ""))));
    EXPECT_NE(0u, exclusions.AddXMLFileToList(GFileSystemSpec(WriteList("bad.xml", "<kvtree><kv"))));
    EXPECT_EQ(GFileSystem::kFileNotFound, exclusions.AddXMLFileToList(GFileSystemSpec(mRoot + "/missing.xml")));
    const std::string wrongType = WriteList(
        "int.xml", "<kvtree><kv key=\"exclusion.paths\"><value type=\"TSInt32\" size=\"1\"><integer>3</integer>"
                   "</value></kv>" + StringList("exclusion.extensions", {"otf"}) + "</kvtree>");
    // The paths entry holds an integer where strings are expected, and that error ends the reading
    // of the file before its valid "otf" extension is taken.
    EXPECT_EQ(GValue::kValueTypeError, exclusions.AddXMLFileToList(GFileSystemSpec(wrongType)));
    EXPECT_TRUE(exclusions.GetExcludedExtensions().empty()); // that file's extensions are skipped
    EXPECT_EQ(1u, exclusions.GetExcludedPaths().size());
}

TEST_F(GExclusionListTest, SubclassHookRunsOnlyForPathsTheListsLetThrough)
{
    const std::string list = WriteList(
        "list.xml", "<kvtree>" + StringList("exclusion.paths", {mRoot + "/Fonts"}) + "</kvtree>");
    // Braces are needed: with parentheses this line would declare a function, since both arguments
    // could be read as parameter declarations.
    GHookedExclusionList exclusions{GFileSystemSpec(list), GFileSystemSpec()};
    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath(mRoot + "/x/c.otf", false));
    EXPECT_EQ(CoreErrorCodes::kError, exclusions.CheckPath(mRoot + "/x/plain", false));
    EXPECT_EQ(0u, exclusions.CheckPath(mRoot + "/x/a.bak", false));
    // The hook would answer 0 for "a.otf", so kExcluded can come only from the path list.
    EXPECT_EQ(GExclusionList::kExcluded, exclusions.CheckPath(mRoot + "/Fonts/a.otf", false));
}
