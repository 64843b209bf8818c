// Candidate files of a missing-font repair: what the exclusion list lets
// through, package folders never entered.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FmTestSandbox.h"
#include "GLogCapture.h"
#include "MyFontWalkerCallback.h"

namespace
{
// Walks a small folder tree with MyFontWalkerCallback and compares the files it collects, with and
// without an exclusion list. StringList writes one key of that list as XML, the fixture lays out
// the tree and the list, and Walk returns sorted paths relative to the root.
std::string StringList(const std::string& key, const std::vector<std::string>& items)
{
    std::string xml = "<kv key=\"" + key + "\"><value type=\"string\" size=\"" + std::to_string(items.size()) + "\">";
    for (const std::string& item : items)
        xml += "<str>" + item + "</str>";
    return xml + "</value></kv>";
}

class FontWalkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = FmTestMakeTempFolder("walk");
        for (const char* folder : {"/pick", "/pick/Tool.app", "/pick/Tool.app/Contents", "/pick/Backup", "/pick/sub"})
            GFileSystem::OSCreateDirectory(GFileSystemSpec(mRoot + folder), true);
        // Six files in all, the number the unrestricted walk must find.
        for (const char* file : {"/pick/a.ttf", "/pick/notes.txt", "/pick/old.bak", "/pick/Tool.app/Contents/b.otf",
                                 "/pick/Backup/c.otf", "/pick/sub/d.pfb"})
            std::ofstream(mRoot + file) << "x";
        // The list lies beside "pick", not in it, so the walks do not count it.
        mList = mRoot + "/list.xml";
        std::ofstream(mList) << "<kvtree>" + StringList("exclusion.extensions", {"bak", ".bak"}) +
                                    StringList("exclusion.paths", {mRoot + "/pick/Backup"}) + "</kvtree>";
    }
    std::vector<std::string> Walk(MyFontWalkerCallback& walker, const std::string& folder)
    {
        EXPECT_EQ(0u, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot + folder), walker, true));
        std::vector<std::string> names;
        for (const GFileSystemSpec& f : walker.FoundFiles())
            names.push_back(f.GetFullPath().substr(mRoot.size()));
        // Sorted because the order in which a folder is enumerated is not fixed.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string mRoot, mList;
};
}  // namespace

TEST_F(FontWalkerTest, ExclusionsPackagesAndEverythingElse)
{
    GSharedLogCapture log(GLogger::kLoggingLevel_None);
    MyFontWalkerCallback walker{GFileSystemSpec(mList)};
    // notes.txt is let through: the walker applies exclusions and does not judge whether a file is
    // a font.
    EXPECT_EQ(Walk(walker, "/pick"), (std::vector<std::string>{"/pick/a.ttf", "/pick/notes.txt", "/pick/sub/d.pfb"}));

    MyFontWalkerCallback excludedStart{GFileSystemSpec(mList)};
    // An excluded folder yields nothing even when the walk starts in it.
    EXPECT_TRUE(Walk(excludedStart, "/pick/Backup").empty());

    // Passing true instead of a list lifts the package rule too, so b.otf inside Tool.app is found
    // along with old.bak and Backup/c.otf.
    MyFontWalkerCallback everything(true);
    EXPECT_EQ(Walk(everything, "/pick").size(), 6u);
}
