#include "GPreferences.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GKVTree.h"
#include "GValue.h"

namespace
{
class GTestPreferences : public GPreferences
{
public:
    GTestPreferences() : mPath(FmTestMakeTempFolder("prefs") + "/prefs.db") {}

    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override
    {
        fileSpec = GFileSystemSpec(mPath);
        return 0;
    }

    std::string mPath;
};
}  // namespace

TEST(GPreferencesTest, EachTypeRoundTripsAndAbsentKeysGiveTheDefault)
{
    GTestPreferences prefs;

    bool flag = false;
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("flag", flag, true));
    EXPECT_TRUE(flag);  // never written: the default
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("flag", false));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("flag", flag, true));
    EXPECT_FALSE(flag);

    unsigned int number = 0;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("number", 4294967295u));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("number", number, 3u));
    EXPECT_EQ(4294967295u, number);

    std::string text;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("text", std::string("a <b> & \"c\"")));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("text", text, std::string("d")));
    EXPECT_EQ("a <b> & \"c\"", text);

    std::vector<std::string> list{"x", "", "z"};
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("list", list));
    std::vector<std::string> readList;
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("list", readList, std::vector<std::string>{"dflt"}));
    EXPECT_EQ(list, readList);

    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("empty", std::vector<std::string>()));
    std::string stored;
    ASSERT_EQ(0u, prefs.GetValue("empty", stored));
    EXPECT_EQ("<value type=\"string\" size=\"0\"></value>", stored);
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("empty", readList, std::vector<std::string>{"dflt"}));
    EXPECT_TRUE(readList.empty());

    GKVTree tree;
    tree.SetValueForKey(GValue(7u), "seven");
    tree.SetValueForKey(GValue(std::string("v")), "name");
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("tree", tree));
    boost::shared_ptr<GKVTree> readTree;
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("tree", readTree, boost::shared_ptr<GKVTree>()));
    ASSERT_TRUE(readTree);
    EXPECT_TRUE(*readTree == tree);

    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("emptytree", GKVTree()));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("emptytree", readTree, boost::shared_ptr<GKVTree>()));
    ASSERT_TRUE(readTree);
    EXPECT_TRUE(*readTree == GKVTree());
}

TEST(GPreferencesTest, StoredFormOfTrueIsOneBoolItem)
{
    GTestPreferences prefs;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("flag", true));
    std::string stored;
    ASSERT_EQ(0u, prefs.GetValue("flag", stored));
    EXPECT_EQ("<value type=\"bool\" size=\"1\"><integer>1</integer></value>", stored);
}

TEST(GPreferencesTest, WritingTwiceKeepsTheSecondValue)
{
    GTestPreferences prefs;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("k", std::string("first")));
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("k", std::string("second")));
    std::string text;
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("k", text, std::string()));
    EXPECT_EQ("second", text);
}

// A setting that cannot be read as asked reports the failure and leaves the
// default in the caller's variable rather than garbage or a stale value.
TEST(GPreferencesTest, UnreadableSettingFallsBackToTheDefault)
{
    GTestPreferences prefs;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("number", 5u));
    bool flag = false;
    EXPECT_EQ(GValue::kValueTypeError, prefs.GetPrefsValueForKey("number", flag, true));
    EXPECT_TRUE(flag);

    ASSERT_EQ(0u, prefs.WriteValue("broken", "<value type=\"bool\""));
    unsigned int number = 9;
    EXPECT_NE(0u, prefs.GetPrefsValueForKey("broken", number, 42u));
    EXPECT_EQ(42u, number);

    // The default also replaces what the caller's variable held before.
    std::string text = "old";
    EXPECT_EQ(GValue::kValueTypeError, prefs.GetPrefsValueForKey("number", text, std::string("dflt")));
    EXPECT_EQ("dflt", text);
}

TEST(GPreferencesTest, RefusesTextThatXmlCannotCarry)
{
    GTestPreferences prefs;
    EXPECT_NE(0u, prefs.SetPrefsValueForKey("k", std::string("a\x01")));
    std::string stored;
    EXPECT_EQ(CoreErrorCodes::kNotFound, prefs.GetValue("k", stored));
}
