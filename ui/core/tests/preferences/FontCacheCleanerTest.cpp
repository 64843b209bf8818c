// The cache cleaner: star matching, the length guard, the walk over a
// fixture tree, and the question with its learn-more loop.

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "FontCacheCleaner.h"
#include "GPropertyList.h"
#include "InstallerFixtures.h"
#include "UiTestSupport.h"

using namespace InstallerFixtures;

namespace
{
TEST(FontCacheCleanerMatchTest, StarPatterns)
{
    // Case is ignored, and a star may stand for nothing, as "cache" against "cache*" shows. Only
    // the first star is a wildcard: in "a*b*" the rest, "b*", is taken literally, so "ab*" matches
    // and "ab" does not. A pattern with no star does not match even its own text, so plain path
    // parts need another way in the walk.
    const struct
    {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Cache-1", "cache*", true},
        {"cache", "cache*", true},
        {"xcache", "cache*", false},
        {"a.cache-4", "*.CACHE-4", true},
        {"-4", "*.cache-4", false},
        {"ab.db", "a*.db", true},
        {"a.db", "a*.db", true},
        {"ab", "a*b*", false},
        {"ab*", "a*b*", true},
        {"plain", "plain", false},
        {"", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, FontCacheCleaner::matchesMatchCriteria(c.name, c.pattern)) << c.name << " ~ " << c.pattern;
}

class FontCacheCleanerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mRoot = FmTestMakeTempFolder("cleaner-fixture-tree");
    }
    // Builds the list the cleaner reads: categories, each holding named arrays of patterns. The
    // patterns go into the XML unescaped, so they must not contain characters such as & or <.
    GPlistValue List(const std::vector<std::string>& patterns)
    {
        std::string body = "<dict><key>category</key><dict><key>list</key><array>";
        for (const std::string& pattern : patterns)
            body += "<string>" + pattern + "</string>";
        // Two decoys name keep/a, one as a string where an array belongs and one as an array where
        // a category belongs. The file has to survive, which shows that values of the wrong type
        // are skipped.
        body += "</array><key>not a list</key><string>" + mRoot +
                "/keep/a</string></dict>"
                "<key>not a category</key><array><string>" +
                mRoot + "/keep/a</string></array></dict>";
        GPlistValue info;
        EXPECT_EQ(0u, GPropertyList::ReadString("<plist>" + body + "</plist>", info));
        return info;
    }
    std::string mRoot;
};

TEST_F(FontCacheCleanerTest, TheWalkDeletesWhatThePatternsNameAndNothingShort)
{
    namespace fs = std::filesystem;
    Write(mRoot + "/caches/com.app.one/fonts.db", "x");
    // The folder's upper case checks that names found on disk are matched without regard to case
    // too.
    Write(mRoot + "/caches/COM.APP.two/fonts.db", "x");
    Write(mRoot + "/caches/com.app.three", "a file");
    Write(mRoot + "/caches/other/fonts.db", "x");
    Write(mRoot + "/single/file.cache", "x");
    Write(mRoot + "/keep/a", "x");
    Write(mRoot + "/files/one.cache-7", "x");
    Write(mRoot + "/files/two.cache-7", "x");
    Write(mRoot + "/files/three.txt", "x");

    FontCacheCleaner cleaner(mRoot, {});
    const AuthorizationPtr auth = cleaner.obtainAuthorization();
    ASSERT_TRUE(auth);
    // Stars stand in a folder name and in a file name, one path has none, and the last leads
    // through a folder that does not exist, which must not stop the run.
    cleaner.deleteCaches(List({mRoot + "/caches/com.app.*/fonts.db", mRoot + "/single/file.cache",
                               mRoot + "/files/*.cache-7", mRoot + "/absent/*/x"}),
                         auth);
    EXPECT_FALSE(fs::exists(mRoot + "/caches/com.app.one/fonts.db"));
    EXPECT_FALSE(fs::exists(mRoot + "/caches/COM.APP.two/fonts.db"));
    EXPECT_TRUE(fs::exists(mRoot + "/caches/com.app.three"));  // a file where the pattern goes on below
    EXPECT_TRUE(fs::exists(mRoot + "/caches/other/fonts.db"));
    EXPECT_FALSE(fs::exists(mRoot + "/single/file.cache"));
    EXPECT_FALSE(fs::exists(mRoot + "/files/one.cache-7"));
    EXPECT_FALSE(fs::exists(mRoot + "/files/two.cache-7"));
    EXPECT_TRUE(fs::exists(mRoot + "/files/three.txt"));
    EXPECT_TRUE(fs::exists(mRoot + "/keep/a"));

    // A short pattern or path is left alone even where it exists.
    const std::string shortFolder = "/tmp/fmc" + std::to_string(getpid());
    // The process id keeps parallel runs apart. The folder lies outside the fixture tree because
    // its path has to be short.
    Write(shortFolder + "/f", "x");
    cleaner.deleteCaches(List({shortFolder + "/f"}), auth);
    // The guard holds for a direct call as well as for a path that comes from a list.
    cleaner.deletePath(shortFolder + "/f", auth);
    EXPECT_TRUE(fs::exists(shortFolder + "/f"));
    // Nothing else removes this folder; the check above does not end the test when it fails, so
    // this line is reached either way.
    fs::remove_all(shortFolder);
}

TEST_F(FontCacheCleanerTest, LearnMoreShowsTheQuestionAgain)
{
    std::vector<std::string> opened;
    int counted = 0;
    Write(mRoot + "/CacheCleaner.plist", "<plist><dict/></plist>");
    // The first callback counts a use, the second receives the address to open.
    FontCacheCleaner cleaner(mRoot, {[&] { ++counted; }, [&](const std::string& url) { opened.push_back(url); }});
    mStrings->Set(GLocalizedStrings::kDefaultTable, "CacheCleanerURL", "https://example.invalid/cleaner");
    // Learn more twice, then clean: the list is empty, so the run stops
    // after counting the use.
    mAlerts->Answer({2, 2, 0});
    cleaner.processFontCacheCleaner();
    // Answer 2 opens the page and asks again, answer 0 goes on to clean, so three answers take
    // three questions.
    EXPECT_EQ(3u, mAlerts->Shown().size());
    EXPECT_EQ((std::vector<std::string>{"https://example.invalid/cleaner", "https://example.invalid/cleaner"}), opened);
    // The use is counted once for the run, not once for each question.
    EXPECT_EQ(1, counted);
    const SAlert alert = mAlerts->Shown()[0].alert;
    EXPECT_EQ("CacheCleanerPrimary", alert.messageText);
    ASSERT_EQ(3u, alert.buttons.size());
    // Cancel counts nothing.
    mAlerts->Answer({1});
    cleaner.processFontCacheCleaner();
    // Still the one use of the first run: answer 1 leaves before the count.
    EXPECT_EQ(1, counted);
}
}  // namespace
