/*
 * Checks typed settings that are stored as small XML texts in a key/value file. A typed write
 * turns the value into XML and stores it under its key; a typed read parses it back, checks that
 * the type is the one asked for, and gives the default when the key is absent or unreadable.
 * Parsed settings are kept between reads, so a counting subclass watches how often the file is
 * really read, while changes come from the same store, a second store and a child process. The
 * path may be changed on a new object, but only before its first read or write opens the file.
 */
#include "GPreferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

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
    // Each object gets a folder of its own, so tests start without settings unless they set mPath
    // to share a file.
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
    // An absent key is no failure: the call returns 0 and hands out the default.
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("flag", flag, true));
    EXPECT_TRUE(flag);  // never written: the default
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("flag", false));
    // The default is true here, so reading false proves that the stored value won.
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("flag", flag, true));
    EXPECT_FALSE(flag);

    unsigned int number = 0;
    // The largest 32-bit unsigned value; passing through a signed 32-bit number would turn it into
    // -1.
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("number", 4294967295u));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("number", number, 3u));
    EXPECT_EQ(4294967295u, number);

    std::string text;
    // Angle brackets, ampersand and quotes mean something in XML, so they must be escaped on
    // writing and restored on reading.
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("text", std::string("a <b> & \"c\"")));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("text", text, std::string("d")));
    EXPECT_EQ("a <b> & \"c\"", text);

    // The empty text in the middle must keep its place, or the list would come back with two
    // items.
    std::vector<std::string> list{"x", "", "z"};
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("list", list));
    std::vector<std::string> readList;
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("list", readList, std::vector<std::string>{"dflt"}));
    EXPECT_EQ(list, readList);

    // An empty list is stored as a value of size 0, which keeps it apart from an absent key: the
    // read below gives an empty list and not "dflt".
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
    // Compares contents, as the tree that was read is a separate object.
    EXPECT_TRUE(*readTree == tree);

    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("emptytree", GKVTree()));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("emptytree", readTree, boost::shared_ptr<GKVTree>()));
    // An empty tree comes back as a tree without entries, not as the null pointer given as
    // default.
    ASSERT_TRUE(readTree);
    EXPECT_TRUE(*readTree == GKVTree());
}

TEST(GPreferencesTest, StoredFormOfTrueIsOneBoolItem)
{
    GTestPreferences prefs;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("flag", true));
    std::string stored;
    ASSERT_EQ(0u, prefs.GetValue("flag", stored));
    // Pins the exact text, since files already written in this form must stay readable: a bool is
    // an integer item inside a value typed "bool".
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
    // The stored 5 is an unsigned number, and it is not converted to a bool even though it could
    // be read as true.
    EXPECT_EQ(GValue::kValueTypeError, prefs.GetPrefsValueForKey("number", flag, true));
    EXPECT_TRUE(flag);

    // Goes around the typed write to store XML that stops in the middle of a tag.
    ASSERT_EQ(0u, prefs.WriteValue("broken", "<value type=\"bool\""));
    unsigned int number = 9;
    // Any failure code will do here; what counts is that 42 replaces the 9 from before.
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
    // XML 1.0 has no way to write the control character 1, not even as a character reference, so
    // the write has to fail.
    EXPECT_NE(0u, prefs.SetPrefsValueForKey("k", std::string("a\x01")));
    std::string stored;
    // The refusal comes before anything is stored, so no half-written setting is left under the
    // key.
    EXPECT_EQ(CoreErrorCodes::kNotFound, prefs.GetValue("k", stored));
}

namespace
{
// Counts the reads that reach the database file.
class GCountingPreferences : public GTestPreferences
{
public:
    // A typed read that is answered from the kept settings does not come through here, so the
    // count tells the two apart.
    TUInt32 GetValue(const std::string& key, std::string& value) override
    {
        ++mReads;
        return GTestPreferences::GetValue(key, value);
    }

    int mReads = 0;
};

// Another program on the same file: a child process with its own connection.
void WriteInAnotherProcess(const std::string& path, const std::string& key, const std::vector<std::string>& value)
{
    // A separate process shares no memory with this one, so the change can be noticed only through
    // the file.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        // Built in the child and pointed at the shared file before first use, so it opens a
        // connection of its own and uses none inherited from the parent.
        GTestPreferences other;
        other.mPath = path;
        // Leaves without running the exit handlers and static destructors copied from the parent,
        // and carries the result in the exit code.
        _exit(other.SetPrefsValueForKey(key, value) == 0 ? 0 : 1);
    }
    int status = 0;
    // Waiting here makes sure that the write has ended before the parent reads again.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
}
}  // namespace

// A setting is parsed once while the file is unchanged; every kind of change
// is seen at the next read.
TEST(GPreferencesTest, AKeptSettingIsReadAgainAfterAnyChangeToTheFile)
{
    GCountingPreferences prefs;
    const std::vector<std::string> first{"/usr/bin/a", "/usr/bin/b"};
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("list", first));
    std::vector<std::string> read;
    ASSERT_EQ(0u, prefs.GetPrefsValueForKey("list", read, std::vector<std::string>()));
    // Taken after the first read, which may have had to go to the file; the second read must add
    // nothing to it.
    const int readsAfterFirst = prefs.mReads;
    ASSERT_EQ(0u, prefs.GetPrefsValueForKey("list", read, std::vector<std::string>()));
    EXPECT_EQ(first, read);
    EXPECT_EQ(readsAfterFirst, prefs.mReads) << "an unchanged file is not read again";

    // A second store in this process with its own connection to the same file.
    GTestPreferences sameProcess;
    sameProcess.mPath = prefs.mPath;
    // The order matters, as each change builds on the file left by the one before: the row is
    // deleted, written again, and finally cleared with the rest. Where the row is gone, the
    // expected value is the default.
    const struct
    {
        const char* change;
        std::vector<std::string> value;
        std::function<void(const std::vector<std::string>&)> write;
    } changes[] = {
        {"this store's write",
         {"/usr/bin/c"},
         [&](const std::vector<std::string>& v) { ASSERT_EQ(0u, prefs.SetPrefsValueForKey("list", v)); }},
        {"another store on the file",
         {"/usr/bin/d", ""},
         [&](const std::vector<std::string>& v) { ASSERT_EQ(0u, sameProcess.SetPrefsValueForKey("list", v)); }},
        {"another process",
         {"/usr/bin/e"},
         [&](const std::vector<std::string>& v) { WriteInAnotherProcess(prefs.mPath, "list", v); }},
        {"another process writing the same value",
         {"/usr/bin/e"},
         [&](const std::vector<std::string>& v) { WriteInAnotherProcess(prefs.mPath, "list", v); }},
        {"a deleted row",
         {"/default"},
         [&](const std::vector<std::string>&) { ASSERT_EQ(0u, sameProcess.DeleteValue("list")); }},
        {"a row written again after its deletion",
         {"/usr/bin/f"},
         [&](const std::vector<std::string>& v) { WriteInAnotherProcess(prefs.mPath, "list", v); }},
        {"a cleared file", {"/default"}, [&](const std::vector<std::string>&) { ASSERT_EQ(0u, prefs.Clear()); }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.change);
        // Reads the setting before the change so that there is an old answer which could wrongly
        // be given again.
        ASSERT_EQ(0u, prefs.GetPrefsValueForKey("list", read, std::vector<std::string>{"/default"}));
        c.write(c.value);
        const int readsBefore = prefs.mReads;
        ASSERT_EQ(0u, prefs.GetPrefsValueForKey("list", read, std::vector<std::string>{"/default"}));
        EXPECT_EQ(c.value, read);
        // Exactly one read more. For the process that writes the same value again, this count is
        // the only sign that the change was noticed, because the list looks the same either way.
        EXPECT_EQ(readsBefore + 1, prefs.mReads);
    }
}

// A kept setting still answers each read as its own: the asked type is
// checked every time, and a tree the caller changes is never what the next
// read gives.
TEST(GPreferencesTest, AKeptSettingIsCheckedPerReadAndTreesAreNeverShared)
{
    GCountingPreferences prefs;
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("number", 5u));
    unsigned int number = 0;
    // Puts the number among the kept settings, so the next read, asking for a bool, meets a kept
    // value of another type.
    ASSERT_EQ(0u, prefs.GetPrefsValueForKey("number", number, 1u));
    bool flag = false;
    EXPECT_EQ(GValue::kValueTypeError, prefs.GetPrefsValueForKey("number", flag, true));
    EXPECT_TRUE(flag);
    // The failed read for a bool must not have spoiled the kept number.
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("number", number, 1u));
    EXPECT_EQ(5u, number);

    GKVTree tree;
    tree.SetValueForKey(GValue(7u), "seven");
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("tree", tree));
    boost::shared_ptr<GKVTree> readTree;
    ASSERT_EQ(0u, prefs.GetPrefsValueForKey("tree", readTree, boost::shared_ptr<GKVTree>()));
    ASSERT_TRUE(readTree);
    // Changes only the caller's tree. If it were the kept one, the next read would give two
    // entries, "seven" and "eight", instead of one.
    readTree->SetValueForKey(GValue(8u), "eight");
    boost::shared_ptr<GKVTree> again;
    ASSERT_EQ(0u, prefs.GetPrefsValueForKey("tree", again, boost::shared_ptr<GKVTree>()));
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == tree);

    // A setting that does not parse is not kept: its repair is read.
    ASSERT_EQ(0u, prefs.WriteValue("broken", "<value type=\"bool\""));
    EXPECT_NE(0u, prefs.GetPrefsValueForKey("broken", number, 42u));
    EXPECT_NE(0u, prefs.GetPrefsValueForKey("broken", number, 42u));
    ASSERT_EQ(0u, prefs.SetPrefsValueForKey("broken", 3u));
    EXPECT_EQ(0u, prefs.GetPrefsValueForKey("broken", number, 42u));
    EXPECT_EQ(3u, number);
}
