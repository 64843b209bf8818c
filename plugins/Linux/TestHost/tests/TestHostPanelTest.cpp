// The font panel end to end: the test host's adapter opens the panel's
// socket beside the real agent, and the C panel client talks to it over
// NUL-framed messages: the handshake, then requests and their answers in
// the order sent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "TestHostAgentLayout.h"
#include "TestHostForeignHost.h"

using namespace TestHostAgentLayout;
using TestHostForeignHost::CountFacesNamed;
using TestHostForeignHost::MakeBundle;
using TestHostForeignHost::WriteJpeg;

namespace
{
// The real agent, standalone, laid out with both libraries as an installed
// prefix keeps them (the dialog library with its scripted program).
class PanelEndToEnd : public ::testing::Test
{
protected:
    // The agent goes up first, so it is already running when the host's adapter starts.
    // ForeignHostEndToEnd replaces this step and starts no host, which is why TearDown has to cope
    // with a process that was not started.
    void SetUp() override
    {
        StartAgent();
        StartHost();
    }

    // This member hides the function of the same name that the using directive brings in, so the
    // call inside must be qualified with its namespace. Unqualified, it would find this member,
    // which takes no argument.
    void StartAgent()
    {
        const std::string folder = MakeAgentFolder();
        // The agent's folder also holds the two files through which a test works the dialog
        // library: answers are written to mDialogScript before a command needs them, and the
        // dialogs asked for are read back from mDialogRequests.
        mDialogRequests = folder + "/requests";
        mDialogScript = folder + "/script";
        mAgent = TestHostAgentLayout::StartAgent(folder);
        ASSERT_GT(mAgent, 0);
    }

    // The test on mHost matters beyond tidiness: it is still -1 where no host was started, and
    // kill(-1, SIGKILL) would signal every process this user may signal. SIGKILL is used because
    // the host would otherwise sit out the rest of its wait.
    void TearDown() override
    {
        // The host is in its long wait; it is the test's own child.
        if (mHost > 0 && kill(mHost, SIGKILL) == 0)
        {
            // With WNOHANG, waitpid answers 0 while the child is still ending and its pid once it
            // is reaped. Polling therefore fails the test at the limit instead of blocking it, and
            // a reaped child leaves no zombie.
            EXPECT_TRUE(EventuallyTrue([&] { return waitpid(mHost, nullptr, WNOHANG) == mHost; }, 30000));
        }
        // The write end stays open for the whole test and is closed after the host is gone;
        // closing it earlier would put an end of file behind the host's one script line.
        if (mHostInput >= 0)
            close(mHostInput);
        if (mAgent > 0)
            StopAgent(mAgent);
    }

    // The host runs until TearDown tells it to quit; its transcript names
    // the panel's port.
    void StartHost()
    {
        // Each host gets a fresh folder, so a port line left by an earlier run cannot be taken for
        // this one's.
        const std::string folder = FmTestMakeTempFolder("host");
        mTranscript = folder + "/transcript";
        int input[2];
        ASSERT_EQ(0, pipe(input));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries out these actions in the order they are added. Descriptor 1 must be
        // opened on the transcript before it is copied to 2, or standard error would go to the
        // test's own output and be missing from the failure messages.
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, mTranscript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The child inherits both ends of the pipe. If it kept this write end, it would hold its
        // own standard input open and could not see the end of file when the test closes its side.
        posix_spawn_file_actions_addclose(&actions, input[1]);
        char* argv[] = {const_cast<char*>(FM_TESTHOST_PATH), nullptr};
        ASSERT_EQ(0, posix_spawn(&mHost, FM_TESTHOST_PATH, &actions, nullptr, argv, environ));
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copy of the read end by now, so the test keeps just the write end,
        // which TearDown closes.
        close(input[0]);
        mHostInput = input[1];
        // The host's timer runs while it waits for its next script line.
        (void)!write(mHostInput, "wait 120000\n", 12);
        std::smatch match;
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                const std::string text = ReadFile(mTranscript);
                return std::regex_search(text, match, std::regex("adapter: panel port=(\\d+)\n"));
            },
            30000))
            << ReadFile(mTranscript);
        mPort = match[1];
    }

    // The client's lines of "panel: " text for the requests, without the
    // smart-list announcements the agent makes whenever it likes, nor the
    // messages that begin with one of uncounted.
    std::vector<std::string> Talk(const std::string& requests,
                                  const std::vector<std::string>& uncounted = std::vector<std::string>())
    {
        // The requests go through a file, so their quotes and backslashes reach the client without
        // passing through the shell. The port and the prefixes do go on the command line, in a
        // folder made anew for each call.
        const std::string folder = FmTestMakeTempFolder("client");
        WriteFile(folder + "/in", requests);
        // The client is told the same prefixes that the loop below filters by. Its counts of
        // awaited messages and the lines returned here must agree on what is left out, or news
        // arriving at a bad moment would take the place of an answer.
        std::vector<std::string> left = uncounted;
        left.push_back("({\"messageID\":43})");
        std::string command = "'" FM_PANEL_CLIENT_PATH "' " + mPort;
        // Single quotes keep the shell from reading the double quotes, braces and parentheses in a
        // prefix. A prefix must therefore not contain a single quote itself.
        for (const std::string& prefix : left)
            command += " '" + prefix + "'";
        command += " < '" + folder + "/in' > '" + folder + "/out' 2>&1";
        // The call returns when the client has ended, so the output file is complete when it is
        // read. Standard error is in the same file, and the host's transcript is added for
        // failures whose cause lies on the host's side.
        EXPECT_EQ(0, system(command.c_str())) << ReadFile(folder + "/out") << ReadFile(mTranscript);
        std::vector<std::string> lines;
        std::istringstream out(ReadFile(folder + "/out"));
        for (std::string line; std::getline(out, line);)
        {
            // A line without the "panel: " mark is kept as it stands rather than dropped, so a
            // complaint from the client shows up as an unexpected line in the comparison.
            const std::string text = line.rfind("panel: ", 0) == 0 ? line.substr(7) : line;
            bool counted = true;
            // A prefix counts only at the very start of the text: rfind with position 0 tries no
            // later place. So "({\"messageID\":43})" leaves out that announcement but not a
            // message that merely contains the same words further on.
            for (const std::string& prefix : left)
                counted = counted && text.rfind(prefix, 0) != 0;
            if (counted)
                lines.push_back(text);
        }
        return lines;
    }

    std::string mDialogRequests;
    std::string mDialogScript;
    // Both process ids start at -1, and TearDown takes a value above 0 to mean that there is
    // something to stop.
    pid_t mAgent = -1;
    pid_t mHost = -1;
    int mHostInput = -1;
    std::string mTranscript;
    // Kept as the decimal text found in the transcript, because its use is as an argument on the
    // client's command line. It stays empty in fixtures that start no host, so Talk cannot be used
    // there.
    std::string mPort;
};

}  // namespace

TEST_F(PanelEndToEnd, TheHandshakeAndEachRequestAreAnsweredInOrder)
{
    // The first line gives the number of handshake messages, and the number before each request
    // gives the messages it brings. Here that is 2, then one each for 16, 58, 10, 11, 11, 18 and
    // 38, which makes the 9 lines expected; the requests marked 0 are sent without an answer.
    const std::vector<std::string> lines = Talk(
        "2\n"
        "1 {\"messageID\":16}\n"
        "0 {\"messageID\":48}\n"
        "0 {\"messageID\":49}\n"
        "0 {\"messageID\":7}\n"
        "1 {\"messageID\":58}\n"
        "1 {\"messageID\":10}\n"
        "1 {\"messageID\":11}\n"
        "0 {\"messageID\":12,\"windowWidth\":400,\"windowHeight\":500}\n"
        "1 {\"messageID\":11}\n"
        "0 {\"messageID\":17,\"selection\":4294967295,\"savesSmartList\":true}\n"
        "1 {\"messageID\":18}\n"
        "1 {\"messageID\":38}\n");
    // The two answers to 11 show that 12 took effect between them: 350 by 260 are the starting
    // height and width, and windowWidth 400 with windowHeight 500 come back as height 500, width
    // 400. The selection 4294967295 is 2^32 - 1, so it would not survive being held in a signed
    // 32-bit number.
    const std::vector<std::string> expected = {
        "({\"messageID\":20,\"isStandalone\":1})",
        "({\"messageID\":65})",
        "({\"messageID\":16,\"isWindows\":false})",
        "({\"messageID\":58,\"canAccessGoogleFonts\":1})",
        "({\"messageID\":10,\"isEnabled\":0,\"isReplicating\":0,\"replicationMode\":1,\"returnCode\":0})",
        "({\"messageID\":11,\"height\":350,\"width\":260})",
        "({\"messageID\":11,\"height\":500,\"width\":400})",
        "({\"messageID\":18,\"selection\":4294967295,\"savesSmartList\":true})",
        "({\"messageID\":38,\"returnCode\":0})",
    };
    // Comparing the whole list at once checks the order as well as the texts, and also that none
    // of the requests marked 0 was answered.
    EXPECT_EQ(lines, expected) << ReadFile(mTranscript);
}

TEST_F(PanelEndToEnd, SmartListsAreCreatedQueriedRenamedListedInFilesAndDeleted)
{
    // The doubled backslash puts the JSON escape for a tab into the request, not a tab itself. The
    // same escape is expected in the answer, so the name has to survive being parsed and written
    // again.
    const std::vector<std::string> created = Talk("2\n1 {\"messageID\":39,\"smartListName\":\"Serif\\tfaces\"}\n");
    ASSERT_EQ(created.size(), 3u) << ReadFile(mTranscript);
    const std::string id = Field(created[2], "\"smartListID\":(\\d+)");
    ASSERT_FALSE(id.empty()) << created[2];
    // The answer's object is added before its id.
    EXPECT_EQ(created[2],
              "({\"smartList\":{\"smartListID\":" + id + ",\"smartListName\":\"Serif\\tfaces\"},\"messageID\":39})");

    // This is a second run of the client with a handshake of its own, so the smart list must
    // outlive the connection that created it. The 6 lines are 2 for the handshake and one each for
    // 36, 35, 38 and 40; the rename with 44 has no answer.
    const std::vector<std::string> lines = Talk(
        "2\n"
        "1 {\"messageID\":36,\"smartListID\":" +
        id +
        "}\n"
        "1 {\"messageID\":35,\"smartListID\":" +
        id +
        ",\"workgroupIDs\":[],\"setIDs\":[],\"smartSetIDs\":[]}\n"
        "0 {\"messageID\":44,\"smartListID\":" +
        id +
        ",\"smartListName\":\"Sans\"}\n"
        "1 {\"messageID\":38}\n"
        "1 {\"messageID\":40,\"smartListID\":" +
        id + "}\n");
    ASSERT_EQ(lines.size(), 6u) << ReadFile(mTranscript);
    EXPECT_EQ(lines[2],
              "({\"messageID\":36,\"smartListID\":" + id +
                  ",\"smartListName\":\"Serif\\tfaces\",\"workgroupIDs\":[],\"setIDs\":[],\"smartSetIDs\":[]})");
    // Request 35 is answered by a message numbered 41. Just its beginning is compared, since the
    // font ids that follow depend on the fonts present.
    EXPECT_EQ(lines[3].rfind("({\"messageID\":41,\"smartListID\":" + id + ",\"fontIDs\":[", 0), 0u) << lines[3];
    // Message 36 above still gave the old name and this one gives the new, because the rename was
    // sent between the two and requests are handled in order.
    EXPECT_EQ(lines[4], "({\"smartLists\":[{\"smartListID\":" + id +
                            ",\"smartListName\":\"Sans\"}],\"messageID\":38,\"returnCode\":0})");
    const std::string url = Field(lines[5], "\"filename\":\"(file://[^\"]+)\"");
    ASSERT_FALSE(url.empty()) << lines[5];
    const std::string path = url.substr(7);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
    // Masking with 0777 leaves the permission bits without the file type. The file must be
    // readable and writable by its owner alone, and its folder, checked below, open to the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    struct stat folder;
    ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // Deleting: a plain path and an unknown URL change nothing, the file's
    // URL deletes it once; the smart list goes with message 34.
    const std::vector<std::string> after = Talk(
        "2\n"
        "0 {\"messageID\":13,\"filename\":\"" +
        path +
        "\"}\n"
        "0 {\"messageID\":13,\"filename\":\"file:///tmp/none\"}\n"
        "1 {\"messageID\":38}\n");
    // The deletions are not answered, so message 38 is sent last to mark that they have been
    // handled: its answer comes after them, and the state of the file can be looked at without
    // waiting. The 3 lines are the handshake and that answer.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(stat(path.c_str(), &status), 0) << "only the URL given out deletes the file";
    const std::vector<std::string> deleted = Talk(
        "2\n"
        "0 {\"messageID\":13,\"filename\":\"" +
        url +
        "\"}\n"
        "0 {\"messageID\":13,\"filename\":\"" +
        url +
        "\"}\n"
        "0 {\"messageID\":34,\"smartListID\":" +
        id +
        "}\n"
        "1 {\"messageID\":38}\n");
    // The URL is sent twice, and still there are just the handshake and the answer to 38: the
    // second deletion finds nothing to do and says nothing.
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_NE(stat(path.c_str(), &status), 0);
    // With no smart list left, the answer drops the "smartLists" member altogether instead of
    // carrying an empty array.
    EXPECT_EQ(deleted[2], "({\"messageID\":38,\"returnCode\":0})");
}

namespace
{
// A host without an adapter: libPluginKernel.so driven through its C API.
class ForeignHostEndToEnd : public PanelEndToEnd
{
protected:
    // Only the agent is started: mHost stays -1 and mPort empty. Each test brings its own host
    // process, either through Run or as a HostSession.
    void SetUp() override { StartAgent(); }

    // Runs a whole script in one new host process and returns everything it printed, standard
    // error included. The script is fixed before the host starts, so a test that has to act
    // between two commands uses a HostSession instead.
    std::string Run(const std::string& script)
    {
        const std::string library = MakeBundle();
        const std::string folder = FmTestMakeTempFolder("script");
        WriteFile(folder + "/script", script);
        const std::string command =
            "'" FM_FOREIGN_HOST_PATH "' '" + library + "' < '" + folder + "/script' > '" + folder + "/out' 2>&1";
        // The host must end with status 0, which is why the scripts close with "quit". Calls that
        // fail inside the library are not failures here; they are printed as codes for the caller
        // to compare.
        EXPECT_EQ(0, system(command.c_str()));
        return ReadFile(folder + "/out");
    }
};

}  // namespace

TEST_F(ForeignHostEndToEnd, VersionSettingsPortAndTheMenuWalkThroughTheCAPI)
{
    // Some commands are there to be refused: version 2 must answer 0x08000000 while still
    // reporting version 1, and a settings buffer of 2 is too small for the text and must answer
    // 0x0c000000. The run goes on after both.
    const std::string out =
        Run("version 1\n"
            "version 2\n"
            "init com.corvanta.AutoActivationPlugin.AE137\n"
            "enabled\n"
            "settings 2\n"
            "settings 4096\n"
            "port\n"
            "menus - 65536\n"
            "walk\n"
            "quit\n");
    EXPECT_NE(out.find("foreign: version = 0x00000000 version=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: version = 0x08000000 version=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: init = 0x00000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: enabled = 0x00000000 enabled=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: settings = 0x0c000000"), std::string::npos) << out;
    const std::string settings = Field(out, "foreign: settings = 0x00000000 size=4096 text=(\\{[^\\n]*\\})");
    EXPECT_EQ(settings.rfind("{\"EnablePlugin\":\"", 0), 0u) << out;
    // Each setting is written as a quoted name and a quoted value, so the text between them,
    // quote, colon, quote, occurs once per setting. A count of 31 also shows that numbers such as
    // the panel's width are given as strings.
    EXPECT_EQ(CountOf(settings, "\":\""), 31u) << settings;
    EXPECT_NE(settings.find("\"CS5PanelWidth\":\"260\",\"CS5PanelHeight\":\"350\""), std::string::npos) << settings;
    // A fresh user's preferences: the defaults start-up writes, the dialog
    // library's own for the rest, in the list's order.
    EXPECT_EQ(settings,
              "{\"EnablePlugin\":\"1\",\"EnableGlyphSeal\":\"1\",\"PickBestMatch\":\"1\","
              "\"SupportEmbeddedObjects\":\"1\",\"CloseFontsOnHostAppQuit\":\"1\",\"CloseFontsOnDocClose\":\"0\","
              "\"ActivateEntireFamilies\":\"0\",\"ActivateGlobally\":\"1\",\"ActivateLocally\":\"0\","
              "\"CurrentWorkgroup\":\"-2\",\"DialogSuppression\":\"1\",\"GWFHaveEverBeenEnabled\":\"0\","
              "\"LastCFOFolder\":\"0\",\"RMF4\":\"4000\",\"RMF5\":\"1000\",\"RMF6\":\"0\",\"RMF7\":\"0\","
              "\"NotificationDelay\":\"0\",\"SuppressPanelLaunch\":\"0\",\"CS5PanelWidth\":\"260\","
              "\"CS5PanelHeight\":\"350\",\"CS6PanelWidth\":\"0\",\"CS6PanelHeight\":\"0\",\"CS7PanelWidth\":\"0\","
              "\"CS7PanelHeight\":\"0\",\"DropDownSelection\":\"0\",\"DropDownSelectionSavesSmartLists\":\"0\","
              "\"EnableLogging\":\"0\",\"LastAddress\":\"0\",\"LastPort\":\"0\",\"LastUsername\":\"0\"}");
    // The library opens no socket of its own: no panel, no port.
    EXPECT_NE(out.find("foreign: port = 0x00000000 port=0\n"), std::string::npos) << out;
    // The walk: parents first, the root without a parent, the document
    // commands disabled without a document, every item carrying "child".
    const std::string walk = out.substr(out.find("foreign: item"));
    EXPECT_EQ(walk.rfind("foreign: item id=1 label=Veridane Client", 0), 0u) << walk;
    EXPECT_NE(walk.find("parent=(null)"), std::string::npos);
    EXPECT_NE(walk.find("id=2 label=Select Workgroup"), std::string::npos) << walk;
    EXPECT_NE(walk.find("id=3 label=Collect Fonts for Output... title="), std::string::npos);
    EXPECT_NE(walk.find("checked=0 enabled=0 children=0 parent=Veridane Client"), std::string::npos) << walk;
    EXPECT_LT(walk.find("id=2 "), walk.find("id=3 "));
    EXPECT_LT(walk.find("id=6 "), walk.find("id=7 "));
    EXPECT_NE(out.find("foreign: walk = 0x00000000"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: done"), std::string::npos) << out;
}

// Follows the text functions through buffers that are too small, just large enough and ample. They
// do not share one rule: a short buffer is an error for a new identifier and for the usage list,
// while getid fills what there is and succeeds.
TEST_F(ForeignHostEndToEnd, TextFunctionsKeepTheirBufferRules)
{
    const std::string document = FmTestMakeTempFolder("documents") + "/letter.txt";
    WriteFile(document, "no fonts here\n");
    const std::string init = "init com.corvanta.AutoActivationPlugin.AE137\n";
    // Both documents are made in one run, because the question is whether one process gives its
    // second untitled document an identifier different from the first.
    const std::string first = Run(init + "new 4096\nnew 4096\nquit\n");
    const std::string id = Field(first, "foreign: new = 0x00000000 size=\\d+ text=(\\S+)\n");
    ASSERT_FALSE(id.empty()) << first;
    // The search starts behind the first identifier; from the beginning of the output the same
    // pattern would find the first document's line again.
    const std::string second =
        Field(first.substr(first.find(id) + id.size()), "foreign: new = 0x00000000 size=\\d+ text=(\\S+)\n");
    EXPECT_FALSE(second.empty()) << first;
    EXPECT_NE(second, id) << "a second untitled document gets a fresh identifier";
    // On success the size reported is the length of the identifier, not the 4096 bytes offered and
    // without the terminator.
    EXPECT_NE(first.find("foreign: new = 0x00000000 size=" + std::to_string(id.size()) + " text="), std::string::npos);

    // A buffer of exactly the identifier's length has no room for the terminating null, so this is
    // the largest size that must still be refused, with 0x04000000.
    const std::string length = std::to_string(id.size());
    // The usage sizes sit on either side of the limit for the empty list: "[]" needs 2 characters
    // and a terminator, so 2 bytes are refused and 3 are enough. An unknown identifier and an
    // unknown path both answer 0x07000000.
    const std::string out = Run(init + "new " + length + "\n" + "new 4096\n" + "new 4096\n" +
                                // The second untitled one is not registered: only the first takes a path.
                                "setpath " + document + " unknown-id\n" + "usage " + document + " 2\n" + "usage " +
                                document + " 3\n" + "getid /nowhere 4096\n" + "quit\n");
    EXPECT_NE(out.find("foreign: new = 0x04000000 size=" + length + " text="), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: setpath = 0x07000000"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: usage = 0x0c000000 size=2 text="), std::string::npos) << out;
    // A plain text file is no document the readers know: their code comes
    // back with the empty list.
    EXPECT_NE(out.find("foreign: usage = 0xffffffff size=3 text=[]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("foreign: getid = 0x07000000"), std::string::npos) << out;

    // The first untitled document takes the path and answers its
    // identifier under it, cut to the buffer.
    const std::string named = Run(init + "new 4096\nsetpath " + document + " -\ngetid " + document + " 4096\ngetid " +
                                  document + " 5\nquit\n");
    const std::string namedID = Field(named, "foreign: new = 0x00000000 size=\\d+ text=(\\S+)\n");
    // More than 4 characters are needed, or the getid with 5 bytes below would return the whole
    // identifier and show nothing about cutting.
    ASSERT_GT(namedID.size(), 4u) << named;
    EXPECT_NE(named.find("foreign: setpath = 0x00000000"), std::string::npos) << named;
    EXPECT_NE(named.find("foreign: getid = 0x00000000 size=4096 text=" + namedID + "\n"), std::string::npos) << named;
    // Of 5 bytes one goes to the terminator, so 4 characters of the identifier come back, and the
    // code is still 0. A caller cannot tell from the code that the text was cut.
    EXPECT_NE(named.find("foreign: getid = 0x00000000 size=5 text=" + namedID.substr(0, 4) + "\n"), std::string::npos)
        << named;
}

TEST_F(ForeignHostEndToEnd, TheMenuFollowsTheDocumentAndTheLibraryChosenInIt)
{
    // Four menus are printed, one before the first choice and one after each of the three. In
    // these commands "@" stands for the document just made and "-" for no document, so the last
    // menu shows the chosen library and the missing document together.
    const std::string out =
        Run("init com.corvanta.AutoActivationPlugin.AE137\n"
            "new 4096\n"
            "menus @ 65536\n"
            "select @ 8\n"
            "menus @ 65536\n"
            "select @ 0\n"
            "menus @ 65536\n"
            "select @ 2\n"
            "menus - 65536\n"
            "quit\n");
    std::vector<std::string> menus;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("foreign: menus = 0x00000000", 0) == 0)
            menus.push_back(line);
    ASSERT_EQ(menus.size(), 4u) << out;
    // The menu's members come in alphabetical order: checked, child, enabled, id, label. That lets
    // one piece of text, the state followed by this id and label, tie a check mark to its item
    // without parsing the JSON.
    const std::string library = "\"id\":\"8\",\"label\":\"Font Library\"";
    const std::string all = "\"id\":\"9\",\"label\":\"All Libraries\"";
    // With all libraries current the document's set command is off.
    EXPECT_NE(menus[0].find("{\"checked\":true,\"child\":[],\"enabled\":true," + all), std::string::npos) << menus[0];
    EXPECT_NE(menus[0].find("\"enabled\":true,\"id\":\"3\""), std::string::npos);
    // Item 4 is the only document command that depends on the library: item 3 is enabled in the
    // same menu, so it is not the document that is lacking.
    EXPECT_NE(menus[0].find("\"enabled\":false,\"id\":\"4\""), std::string::npos);
    // Choosing a library by its item makes it current; the separator and
    // item "2" name no library and change nothing.
    for (size_t i = 1; i < menus.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NE(menus[i].find("{\"checked\":true,\"child\":[],\"enabled\":true," + library), std::string::npos)
            << menus[i];
        EXPECT_NE(menus[i].find("{\"checked\":false,\"child\":[],\"enabled\":true," + all), std::string::npos);
    }
    // The same item that was off in the first menu is on now that a single library is current.
    EXPECT_NE(menus[1].find("\"enabled\":true,\"id\":\"4\""), std::string::npos) << menus[1];
    // Without a document every document command is off.
    for (const char* id : {"3", "4", "5"})
        EXPECT_NE(menus[3].find(std::string("\"enabled\":false,\"id\":\"") + id + "\""), std::string::npos) << id;
    // Choosing the separator or item "2" is not an error: all three calls answer 0, and only the
    // menus show that two of them changed nothing.
    EXPECT_EQ(CountOf(out, "foreign: select = 0x00000000"), 3u) << out;
}

TEST_F(ForeignHostEndToEnd, ThePreferencesAndAboutItemsShowTheirDialogs)
{
    const std::string out =
        Run("init com.corvanta.AutoActivationPlugin.AE137\n"
            "menus - 65536\n"
            "select - 6\n"
            "select - 7\n"
            "select - 99\n"
            "quit\n");
    // Item 99 does not exist, yet choosing it answers 0 like the two real items, which makes
    // three.
    EXPECT_EQ(CountOf(out, "foreign: select = 0x00000000"), 3u) << out;
    const std::string requests = ReadFile(mDialogRequests);
    // A missing "Preferences" would give npos, the largest value, and fail this comparison. A
    // missing "About" would pass it for the same reason, so that one is looked for separately.
    EXPECT_LT(requests.find("Preferences"), requests.find("About")) << requests;
    EXPECT_NE(requests.find("About"), std::string::npos) << requests;
}

namespace
{
// The agent's news, which may come at any time: data changed and the
// Typekit state.
const std::vector<std::string> kNews = {"({\"messageID\":56})", "({\"messageID\":64})", "({\"messageID\":65})"};

// Lets a test write kNews plus prefixes of its own in one expression. The first list is taken by
// value, so the insertion changes a copy and leaves the shared constant as it is.
std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The lines one a line, each cut to 200 characters, for failure messages.
std::string Shown(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line.substr(0, 200) + "\n";
    return text;
}

// The width and height in a PNG's header, from the start of its Base64.
std::pair<uint32_t, uint32_t> PNGSizeOfBase64(const std::string& base64)
{
    // A character's position in this alphabet is its 6-bit value, so find does the decoding.
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    // Stops at 24 bytes, which 32 characters yield. That reaches just past the height in the
    // header, and the rest of a long image is not decoded.
    for (size_t i = 0; i < base64.size() && bytes.size() < 24; ++i)
    {
        // Padding, or any other character outside the alphabet, ends the decoding. If that happens
        // before 24 bytes are there, the size check below answers 0 by 0.
        const size_t value = kAlphabet.find(base64[i]);
        if (value == std::string::npos)
            break;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8)
        {
            // Only the lowest count bits are still to be used; older ones are masked off here and
            // drop out at the top in time. With 'i' (34) and 'V' (21) bits is 34 * 64 + 21 = 2197
            // and count 12, so count falls to 4 and the byte is 2197 >> 4 = 137, or 0x89.
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // The name "PNG" starts at the second byte of the signature. Text that is too short or no PNG
    // gives 0 by 0, which cannot equal a size a test expects.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // PNG stores its numbers with the highest byte first. Each char is made unsigned before it is
    // widened: 400 is stored as 00 00 01 90, and a signed 0x90 would spread ones over the upper
    // bytes instead of giving 256 + 144.
    auto at = [&](size_t i)
    {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3]));
    };
    // The signature takes 8 bytes, the first chunk's length and type 4 each, so the width starts
    // at 16 and the height at 20.
    return {at(16), at(20)};
}

// The names are put into the JSON as they are, so they must not contain quotes or backslashes. The
// id is written as a number, without quotes.
std::string DesignActivation(const std::string& fontID, const std::string& postScriptName,
                             const std::string& displayName)
{
    return "{\"messageID\":8,\"fontID\":" + fontID + ",\"postscriptName\":\"" + postScriptName +
           "\",\"displayName\":\"" + displayName + "\"}";
}
}  // namespace

TEST_F(PanelEndToEnd, AFamilyIsDesignActivatedWholeAndAConflictingFaceIsRefused)
{
    // A DejaVu family of two faces under names of its own, and in a second
    // library a copy of DejaVu Sans, which the system's active face of that
    // name shadows. One face an add: fontctl does not answer the ids in the
    // order of the paths.
    ASSERT_TRUE(WaitForSystemFonts());
    const std::string library = CreateLibrary("PanelFamily");
    // The two faces share the family name and differ in their PostScript and full names, which is
    // what makes them one family for the activation below.
    const std::vector<std::string> regular = AddFonts(
        MakeFace("DejaVuSans.ttf", "CorvantaPanelSans", U"Corvanta Panel Sans", U"Corvanta Panel Sans"), library);
    const std::vector<std::string> bold = AddFonts(
        MakeFace("DejaVuSans-Bold.ttf", "CorvantaPanelSans-Bold", U"Corvanta Panel Sans", U"Corvanta Panel Sans Bold"),
        library);
    const std::vector<std::string> twin =
        AddFonts(MakeFace("DejaVuSans.ttf", "DejaVuSans", U"DejaVu Sans", U"DejaVu Sans"), CreateLibrary("PanelTwin"));
    ASSERT_EQ(1u, regular.size());
    ASSERT_EQ(1u, bold.size());
    ASSERT_EQ(1u, twin.size());
    const std::vector<std::string> family = {regular[0], bold[0]};

    // The handshake counts 1 here instead of 2, because its Typekit message is among the news left
    // out. The request brings 2 messages, its own answer and the list of fonts activated, although
    // it names just one of the family's faces.
    const std::vector<std::string> activated =
        Talk("1\n2 " + DesignActivation(family[0], "CorvantaPanelSans", "Corvanta Panel Sans") + "\n", kNews);
    ASSERT_EQ(activated.size(), 3u) << Shown(activated);
    EXPECT_EQ(activated[1], "({\"messageID\":8,\"returnCode\":0})");
    // Message 24 lists the ids in ascending order, so the expected text is built that way. They
    // are compared as numbers, since as strings "10" would come before "9".
    const std::string low = std::min(
        family[0], family[1], [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
    const std::string high = low == family[0] ? family[1] : family[0];
    EXPECT_EQ(activated[2], "({\"messageID\":24,\"fontIDs\":[" + low + "," + high + "]})");

    // The copy would shadow the system's face: 46 names that one, nothing is
    // activated, and the request is answered all the same.
    const std::vector<std::string> refused =
        Talk("1\n2 " + DesignActivation(twin[0], "DejaVuSans", "DejaVu Sans") + "\n1 {\"messageID\":38}\n",
             kNews + std::vector<std::string>{"({\"messageID\":24,"});
    // The 4 lines are the handshake, the conflict, the answer to the activation and the answer to
    // 38. Request 38 is sent last to show that the panel still answers after the refusal.
    ASSERT_EQ(refused.size(), 4u) << Shown(refused);
    // The pattern is anchored at both ends, so the message must hold exactly these members. The
    // conflicting face belongs to the system and its id is not known beforehand; it is only
    // checked to be neither 0 nor the face asked for.
    const std::string conflict = Field(refused[1], "^\\(\\{\"messageID\":46,\"fontID\":" + twin[0] +
                                                       ",\"conflictID\":(\\d+),\"isConflictError\":true\\}\\)$");
    EXPECT_FALSE(conflict.empty()) << refused[1];
    EXPECT_NE(conflict, twin[0]);
    EXPECT_NE(conflict, "0");
    EXPECT_EQ(refused[2], "({\"messageID\":8,\"returnCode\":0})");
    EXPECT_EQ(refused[3], "({\"messageID\":38,\"returnCode\":0})");
    for (const std::string& line : refused)
        EXPECT_EQ(line.find("\"messageID\":24"), std::string::npos) << line;
}

TEST_F(PanelEndToEnd, PreviewsComeOnePerFontAsBase64PNGsOfTheirSize)
{
    ASSERT_TRUE(WaitForSystemFonts());
    const std::vector<std::string> ids = AddFonts(
        MakeFace("DejaVuSans.ttf", "CorvantaPreviewSans", U"Corvanta Preview Sans", U"Corvanta Preview Sans") + "," +
            MakeFace("DejaVuSerif.ttf", "CorvantaPreviewSerif", U"Corvanta Preview Serif", U"Corvanta Preview Serif"),
        CreateLibrary("Previews"));
    ASSERT_EQ(2u, ids.size());
    // The second font is named both in highPriorityFontIDs and in fontIDs, but 2 messages are
    // awaited, not 3: a font in both lists gets one preview.
    const std::vector<std::string> lines =
        Talk("1\n2 {\"messageID\":32,\"highPriorityFontIDs\":[" + ids[1] + "],\"fontIDs\":[" + ids[0] + "," + ids[1] +
                 "],\"smartListID\":0}\n",
             kNews);
    ASSERT_EQ(lines.size(), 3u) << Shown(lines);
    std::set<std::string> fonts;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i].substr(0, 80));
        // The image is read without a regular expression: it is long.
        const std::string head = "({\"messageID\":32,\"fontID\":";
        // The message is cut by position: a fixed beginning, the font's id, the image member, the
        // Base64 and a fixed end. The checks that follow make sure of those marks before any piece
        // between them is taken.
        const size_t image = lines[i].find(",\"image\":\"");
        ASSERT_EQ(lines[i].rfind(head, 0), 0u);
        ASSERT_NE(image, std::string::npos);
        ASSERT_EQ(lines[i].substr(lines[i].size() - 3), "\"})");
        fonts.insert(lines[i].substr(head.size(), image - head.size()));
        // The text that opens the image member is 10 characters long, so the Base64 starts at
        // image + 10. It ends before the last 3 characters, a quote, a brace and a parenthesis.
        const std::string base64 = lines[i].substr(image + 10, lines[i].size() - 3 - (image + 10));
        EXPECT_EQ(base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(PNGSizeOfBase64(base64), (std::pair<uint32_t, uint32_t>{400, 30}));
    }
    // A set is compared because the order of the previews is left open. As there are exactly two
    // image lines, finding both ids also shows that neither font was sent twice.
    EXPECT_EQ(fonts, (std::set<std::string>{ids[0], ids[1]}));
}

// A C++ host adapter linked to libPluginKernel.so alone keeps its document
// font lists with the classes the library exports.
TEST(ForeignHostFontLists, TheExportedListClassesWorkFromAnAdapterOfTheirOwn)
{
    // Each case is one run of the client: the operation, the list it works on, its argument and
    // the single line it must print. Among the edges covered are a find without a match, which
    // gives index 4294967295 (2^32 - 1), and a remove at index 1 in a list of one, which is
    // refused and leaves the list alone.
    const struct
    {
        const char* operation;
        const char* destination;
        const char* argument;
        const char* expected;
    } cases[] = {
        {"merge-lists", "[]", "[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"B\",\"Version\":\"2\"}]",
         "lists: merge-lists = 0x00000000 "
         "list=[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"B\",\"Version\":\"2\"}]"},
        // The conflict leaves its record alone and the walk goes on.
        {"merge-lists", "[{\"PostScriptName\":\"A\",\"Version\":\"1\"}]",
         "[{\"Foundry\":\"F\",\"PostScriptName\":\"A\",\"Version\":\"2\"},{\"PostScriptName\":\"B\"}]",
         "lists: merge-lists = 0x09000000 "
         "list=[{\"PostScriptName\":\"A\",\"Version\":\"1\"},{\"PostScriptName\":\"B\"}]"},
        {"merge-font", "[{\"PostScriptName\":\"A\"}]", "{\"Foundry\":\"F\",\"PostScriptName\":\"A\"}",
         "lists: merge-font = 0x00000000 changed=1 list=[{\"Foundry\":\"F\",\"PostScriptName\":\"A\"}]"},
        {"find", "[{\"PostScriptName\":\"A\"}]", "{\"Family\":\"X\"}",
         "lists: find = 0x07000000 index=4294967295 list=[{\"PostScriptName\":\"A\"}]"},
        {"remove", "[{\"PostScriptName\":\"A\"}]", "1", "lists: remove = 0x04000000 list=[{\"PostScriptName\":\"A\"}]"},
        {"remove", "[{\"PostScriptName\":\"A\"},{\"PostScriptName\":\"B\"}]", "0",
         "lists: remove = 0x00000000 list=[{\"PostScriptName\":\"B\"}]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.operation) + " " + c.destination + " " + c.argument);
        // The JSON goes on the command line in single quotes so that the shell leaves its double
        // quotes alone; no case may contain a single quote.
        const std::string command = std::string("'" FM_FONT_LIST_CLIENT_PATH "' ") + c.operation + " '" +
                                    c.destination + "' '" + c.argument + "' 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buffer[4096];
        // One fread may return less than the whole output, so the pieces are gathered until it
        // returns 0. The client can end only when its output has been taken, so the pipe is
        // drained before pclose waits for its status.
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), out)) > 0;)
            text.append(buffer, n);
        EXPECT_EQ(0, pclose(out)) << text;
        // Since standard error is joined to the output and the text is compared whole, a warning
        // printed beside the right line also fails the case.
        EXPECT_EQ(text, std::string(c.expected) + "\n");
    }
}

namespace
{
// Runs one statement on the agent's library database; sqlite's code.
int ExecuteOnLibraryDatabase(const std::string& statement)
{
    // XDG_DATA_HOME must be set, since a string cannot be built from a null pointer. The path
    // below it is the library database that the running agent uses.
    const std::string path = std::string(getenv("XDG_DATA_HOME")) +
                             "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault/TressoryLumera.db";
    sqlite3* database = nullptr;
    // Opened for writing but without SQLITE_OPEN_CREATE: if the path were wrong, the call would
    // fail instead of leaving a new, empty database in that place.
    int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK)
    {
        // The agent may hold a lock on the same file. Instead of failing at once with SQLITE_BUSY,
        // the statement is tried again for up to 10 seconds.
        sqlite3_busy_timeout(database, 10000);
        result = sqlite3_exec(database, statement.c_str(), nullptr, nullptr, nullptr);
    }
    // sqlite normally hands out a connection even when opening fails, so it is closed on both
    // paths; closing a null one does nothing.
    sqlite3_close(database);
    return result;
}
}  // namespace

TEST_F(PanelEndToEnd, TheHandshakeSaysTypekitOnlyWhileALibraryOfThatTypeIsThere)
{
    const std::string library = CreateLibrary("Kit");
    // The new library's data-changed news may reach the panel during either
    // handshake.
    const std::vector<std::string> dataChanged = {"({\"messageID\":56})"};
    // The library data's news 56 is left out but the whole of kNews is not used here, because 64
    // and 65 are the two Typekit states this test tells apart.
    EXPECT_EQ(Talk("2\n", dataChanged),
              (std::vector<std::string>{"({\"messageID\":20,\"isStandalone\":1})", "({\"messageID\":65})"}));
    // No command makes a Typekit library (type 9) on a standalone agent; the
    // library's row is made one.
    ASSERT_EQ(SQLITE_OK, ExecuteOnLibraryDatabase("UPDATE FontWorkgroup SET type = 9 WHERE id = " + library));
    // Agent and host have been running since before the change, so this handshake must reflect the
    // library's type as it is now and not as it was when they started.
    EXPECT_EQ(Talk("2\n", dataChanged),
              (std::vector<std::string>{"({\"messageID\":20,\"isStandalone\":1})", "({\"messageID\":64})"}));
}

TEST_F(ForeignHostEndToEnd, TheMenuListsTheLibrariesThenAllAndChoosesOneByItsExactName)
{
    // Only the libraries of the test: the default one goes.
    const std::string standard =
        Field(Fontctl("-getWorkgroups"),
              "FontWorkgroup__id\">(\\d+)</column>\\s*<column name=\"FontWorkgroup__name\">Font Library");
    // An empty id would turn the next command into a deletion without a target. The library must
    // really go, because it would take a place in the menu and shift the item numbers counted on
    // below.
    ASSERT_FALSE(standard.empty());
    Fontctl("-deleteWorkgroup workgroupId=" + standard);
    CreateLibrary("A");
    CreateLibrary("B/C");
    const std::string out =
        Run("init com.corvanta.AutoActivationPlugin.AE137\n"
            "new 4096\n"
            "menus @ 65536\n"
            "select @ 9\n"
            "menus @ 65536\n"
            "quit\n");
    std::vector<std::string> menus;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("foreign: menus = 0x00000000", 0) == 0)
            menus.push_back(line.substr(line.find("text=") + 5));
    // Each entry now holds only the JSON, cut from behind "text=", so that whole menus can be
    // compared as text.
    ASSERT_EQ(menus.size(), 2u) << out;
    // Builds one item as the menu writes it, its members in alphabetical order. The children are
    // passed in as finished text, which lets the menu below be put together from the inside out.
    const auto item = [](const std::string& id, const std::string& label, const std::string& title, bool checked,
                         bool enabled, const std::string& children = std::string())
    {
        return std::string("{\"checked\":") + (checked ? "true" : "false") + ",\"child\":[" + children +
               "],\"enabled\":" + (enabled ? "true" : "false") + ",\"id\":\"" + id + "\",\"label\":\"" + label +
               "\",\"title\":\"" + title + "\"}";
    };
    // Just three things depend on whether all libraries are current: the check marks of "B/C" and
    // of "All Libraries", and whether item 4 is enabled. Libraries are numbered from 8, so "B/C"
    // is item 9 and "All Libraries" comes after it as item 10.
    const auto menu = [&](bool allCurrent)
    {
        const std::string libraries =
            item("8", "A", "A", false, true) + "," + item("9", "B/C", "B/C", !allCurrent, true) + "," +
            item("0", "", "", false, true) + "," + item("10", "All Libraries", "All Libraries", allCurrent, true);
        // The longer titles are read from the first menu instead of being spelled out. In that
        // comparison they stand for themselves, and in the second one they must not have changed
        // with the library. The pattern does not cross a closing brace, so it finds the title of
        // the same item.
        return item(
            "1", "Veridane Client",
            Field(menus[0], "\"id\":\"1\",\"label\":\"Veridane Client\",\"title\":\"([^\"]*)\""), false, true,
            item("2", "Select Workgroup", "Select Workgroup", false, true, libraries) + "," +
                item("3", "Collect Fonts for Output...", Field(menus[0], "\"id\":\"3\",[^}]*\"title\":\"([^\"]*)\""),
                     false, true) +
                "," +
                item("4", "Create Document Set...", Field(menus[0], "\"id\":\"4\",[^}]*\"title\":\"([^\"]*)\""), false,
                     !allCurrent) +
                "," +
                item("5", "Check Document's Fonts", Field(menus[0], "\"id\":\"5\",[^}]*\"title\":\"([^\"]*)\""), false,
                     true) +
                "," + item("0", "", "", false, true) + "," +
                item("6", "Preferences...", Field(menus[0], "\"id\":\"6\",[^}]*\"title\":\"([^\"]*)\""), false, true) +
                "," + item("7", "About...", Field(menus[0], "\"id\":\"7\",[^}]*\"title\":\"([^\"]*)\""), false, true));
    };
    EXPECT_EQ(menus[0], menu(true));
    // The library named with a "/" is chosen by that name whole.
    EXPECT_EQ(menus[1], menu(false));
}

TEST_F(ForeignHostEndToEnd, TheCheckCommandActivatesAFaceTheLibraryGainedAfterTheOpening)
{
    ASSERT_TRUE(WaitForSystemFonts());
    const std::string library = CreateLibrary("Checked");
    // A document naming a face the library does not have yet.
    const std::string document = FmTestMakeTempFolder("documents") + "/poster.jpg";
    ASSERT_TRUE(WriteJpeg(document, {"CorvantaCheckSans"}));
    // A HostSession is needed because the face has to be added while the host is running, after it
    // has opened the document.
    HostSession host(FM_FOREIGN_HOST_PATH, MakeBundle());
    ASSERT_TRUE(host.Started());
    host.Send("init com.corvanta.AutoActivationPlugin.AE137");
    host.Send("usage " + document + " 65536");
    host.Send("open " + document + " 65536");
    // The test goes on only when the opening has been answered. Otherwise the face might be in the
    // library in time for it, and the activation would not be due to the check command.
    ASSERT_TRUE(host.WaitFor("foreign: open = ")) << host.Transcript();
    // The file's own font list names it.
    EXPECT_FALSE(Field(host.Transcript(),
                       "foreign: usage = \\S+ size=65536 text=(\\[.*\"PostScriptName\":\"CorvantaCheckSans\".*\\])\n")
                     .empty())
        << host.Transcript();
    host.Send("getid " + document + " 4096");
    ASSERT_TRUE(host.WaitFor("foreign: getid = 0x00000000")) << host.Transcript();
    const std::string id = Field(host.Transcript(), "foreign: getid = 0x00000000 size=4096 text=(\\S+)\n");
    ASSERT_FALSE(id.empty()) << host.Transcript();

    const std::vector<std::string> face = AddFonts(
        MakeFace("DejaVuSans.ttf", "CorvantaCheckSans", U"Corvanta Check Sans", U"Corvanta Check Sans"), library);
    ASSERT_EQ(1u, face.size());
    // This is what gives the final count its meaning: adding the face does not activate it, so a
    // count of 1 later comes from the command.
    EXPECT_EQ(CountFacesNamed("CorvantaCheckSans"), 0) << "added, not active";
    host.Send("menus " + id + " 65536");
    host.Send("select " + id + " 5");
    EXPECT_TRUE(host.WaitFor("foreign: select = 0x00000000")) << host.Transcript();
    // The command's answer and the face's appearance among the active fonts are two events, so the
    // count is polled rather than read once.
    EXPECT_TRUE(EventuallyTrue([] { return CountFacesNamed("CorvantaCheckSans") == 1; }, 30000)) << host.Transcript();
    const std::string transcript = host.Finish();
    EXPECT_NE(transcript.find("foreign: done"), std::string::npos) << transcript;
}

TEST_F(ForeignHostEndToEnd, CollectingADocumentWhoseFontsAreAllActiveCollectsThem)
{
    ASSERT_TRUE(WaitForSystemFonts());
    const std::string library = CreateLibrary("Collected");
    const std::vector<std::string> face = AddFonts(
        MakeFace("DejaVuSans.ttf", "CorvantaCollectSans", U"Corvanta Collect Sans", U"Corvanta Collect Sans"), library);
    ASSERT_EQ(1u, face.size());
    const std::string documents = FmTestMakeTempFolder("documents");
    const std::string document = documents + "/flyer.jpg";
    ASSERT_TRUE(WriteJpeg(document, {"CorvantaCollectSans"}));
    // The folder the save panel answers.
    const std::string folder = documents + "/collected";
    WriteFile(documents + "/answer",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Button</key>"
              "<integer>1</integer><key>Path</key><string>" +
                  folder + "</string></dict></plist>\n");
    // The line names the dialog and the file with its answer. It is written before the host
    // starts, so the answer is waiting when the command asks for the folder.
    WriteFile(mDialogScript, "SaveFolder answer " + documents + "/answer\n");

    // The host knows the face active, with its version and id: nothing
    // needs looking up before the collection.
    const std::string known = "[{\"DatabaseID\":\"" + face[0] +
                              "\",\"IsActive\":\"1\",\"PostScriptName\":\"CorvantaCollectSans\",\"Version\":\"1.0\"}]";
    HostSession host(FM_FOREIGN_HOST_PATH, MakeBundle());
    ASSERT_TRUE(host.Started());
    host.Send("init com.corvanta.AutoActivationPlugin.AE137");
    host.Send("open " + document + " 65536");
    host.Send("getid " + document + " 4096");
    // The host takes its commands one after the other, so the answer to getid also means that the
    // opening before it is finished.
    ASSERT_TRUE(host.WaitFor("foreign: getid = 0x00000000")) << host.Transcript();
    const std::string id = Field(host.Transcript(), "foreign: getid = 0x00000000 size=4096 text=(\\S+)\n");
    // The list follows the identifier on the same line, so its JSON has to stay on one line. The
    // DatabaseID is the id the library gave the face, which is not known until the face has been
    // added.
    host.Send("update " + id + " " + known);
    host.Send("menus " + id + " 65536");
    host.Send("select " + id + " 3");
    EXPECT_TRUE(host.WaitFor("foreign: select = 0x00000000")) << host.Transcript();
    host.Finish();
    EXPECT_NE(ReadFile(mDialogRequests).find("SaveFolder"), std::string::npos) << ReadFile(mDialogRequests);
    // The dialog's request alone would not show that anything was copied. The names of the files
    // are left open; there must be at least one.
    EXPECT_GE(FmTestFolderNames(folder).size(), 1u) << "the face's file was copied into " << folder;
}

TEST_F(ForeignHostEndToEnd, TheSetItemMakesASetOfTheDocumentsFontsInTheCurrentLibrary)
{
    ASSERT_TRUE(WaitForSystemFonts());
    const std::string standard =
        Field(Fontctl("-getWorkgroups"),
              "FontWorkgroup__id\">(\\d+)</column>\\s*<column name=\"FontWorkgroup__name\">Font Library");
    ASSERT_FALSE(standard.empty());
    // With the default library gone, "Sets" is the first in the menu and so has item number 8,
    // which is selected below.
    Fontctl("-deleteWorkgroup workgroupId=" + standard);
    const std::string library = CreateLibrary("Sets");
    const std::vector<std::string> face =
        AddFonts(MakeFace("DejaVuSans.ttf", "CorvantaSetSans", U"Corvanta Set Sans", U"Corvanta Set Sans"), library);
    ASSERT_EQ(1u, face.size());
    const std::string documents = FmTestMakeTempFolder("documents");
    const std::string document = documents + "/menu.jpg";
    ASSERT_TRUE(WriteJpeg(document, {"CorvantaSetSans"}));
    WriteFile(documents + "/answer",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Button</key>"
              "<integer>1</integer><key>Text</key><string>Menu Fonts</string></dict></plist>\n");
    // This time the scripted dialog asks for a text, and the answer "Menu Fonts" becomes the name
    // of the set.
    WriteFile(mDialogScript, "AskForOneString answer " + documents + "/answer\n");

    HostSession host(FM_FOREIGN_HOST_PATH, MakeBundle());
    ASSERT_TRUE(host.Started());
    host.Send("init com.corvanta.AutoActivationPlugin.AE137");
    host.Send("open " + document + " 65536");
    host.Send("getid " + document + " 4096");
    ASSERT_TRUE(host.WaitFor("foreign: getid = 0x00000000")) << host.Transcript();
    const std::string id = Field(host.Transcript(), "foreign: getid = 0x00000000 size=4096 text=(\\S+)\n");
    // The library's item makes it current, which the set needs.
    host.Send("menus " + id + " 65536");
    // Item 4 is disabled as long as all libraries are current, so this choice has to come before
    // the one that makes the set.
    host.Send("select " + id + " 8");
    host.Send("menus " + id + " 65536");
    host.Send("select " + id + " 4");
    // The pattern joins a select to the menus line after it, so it is met by the choice of the
    // library and the second menu. The last select has no menu behind it; Finish below lets the
    // host complete it before the results are read.
    EXPECT_TRUE(host.WaitFor("foreign: select = 0x00000000\nforeign: menus = 0x00000000 size=65536 text="))
        << host.Transcript();
    const std::string transcript = host.Finish();
    EXPECT_NE(transcript.find("\"enabled\":true,\"id\":\"4\""), std::string::npos) << transcript;
    EXPECT_NE(ReadFile(mDialogRequests).find("AskForOneString"), std::string::npos) << ReadFile(mDialogRequests);
    // The set is looked up through the agent, not in the host's output, and only in the library
    // that was chosen, so a set made in another one would not be found.
    const std::string sets = Fontctl("-getTopLevelSets workgroupIds=" + library);
    EXPECT_NE(sets.find("Menu Fonts"), std::string::npos) << sets;
}
