// The font panel end to end: the test host's adapter opens the panel's
// socket beside the real agent, and the C panel client talks to it over
// NUL-framed messages: the handshake, then requests and their answers in
// the order sent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "FmTestWait.h"

extern char** environ;

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string AgentPidFile()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return std::string(runtime != nullptr ? runtime : "") + "/corvanta/Typewarden.pid";
}

// The real agent, standalone, laid out with both libraries as an installed
// prefix keeps them (the dialog library with its scripted program).
class PanelEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAgent();
        StartHost();
    }

    void StartAgent()
    {
        const std::string folder = FmTestMakeTempFolder("prefix");
        const std::string bin = std::string(FM_TYPEWARDEN_PATH).substr(0, std::string(FM_TYPEWARDEN_PATH).rfind('/'));
        const std::string command = "cp '" FM_TYPEWARDEN_PATH "' '" + folder + "/Typewarden' && cp -r '" + bin +
                                    "/CorvantaPluginInterface.framework' '" + folder + "/' && mkdir -p '" + folder +
                                    "/PluginFiles' && cp -r '" + bin + "/PluginFiles/CorvantaPlugins.framework' '" +
                                    folder + "/PluginFiles/' && cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + folder +
                                    "/PluginFiles/CorvantaPlugins.framework/CorvantaPluginsUI'";
        ASSERT_EQ(0, system(command.c_str()));
        WriteFile(folder + "/script", "");
        setenv("CPF_SCRIPTED_UI_SCRIPT", (folder + "/script").c_str(), 1);
        setenv("CPF_SCRIPTED_UI_LOG", (folder + "/requests").c_str(), 1);
        mDialogRequests = folder + "/requests";
        const std::string agent = folder + "/Typewarden";
        char* argv[] = {const_cast<char*>(agent.c_str()), const_cast<char*>("-standalone"), nullptr};
        ASSERT_EQ(0, posix_spawn(&mAgent, agent.c_str(), nullptr, nullptr, argv, environ));
        ASSERT_TRUE(EventuallyTrue([] { return access(AgentPidFile().c_str(), F_OK) == 0; }, 30000));
    }

    void TearDown() override
    {
        // The host is in its long wait; it is the test's own child.
        if (mHost > 0 && kill(mHost, SIGKILL) == 0)
        {
            EXPECT_TRUE(EventuallyTrue([&] { return waitpid(mHost, nullptr, WNOHANG) == mHost; }, 30000));
        }
        if (mHostInput >= 0)
            close(mHostInput);
        if (mAgent > 0 && kill(mAgent, SIGTERM) == 0)
        {
            EXPECT_TRUE(EventuallyTrue([&] { return waitpid(mAgent, nullptr, WNOHANG) == mAgent; }, 30000));
        }
    }

    // The host runs until TearDown tells it to quit; its transcript names
    // the panel's port.
    void StartHost()
    {
        const std::string folder = FmTestMakeTempFolder("host");
        mTranscript = folder + "/transcript";
        int input[2];
        ASSERT_EQ(0, pipe(input));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, mTranscript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        char* argv[] = {const_cast<char*>(FM_TESTHOST_PATH), nullptr};
        ASSERT_EQ(0, posix_spawn(&mHost, FM_TESTHOST_PATH, &actions, nullptr, argv, environ));
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        mHostInput = input[1];
        // The host's timer runs while it waits for its next script line.
        (void)!write(mHostInput, "wait 120000\n", 12);
        std::smatch match;
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                const std::string text = ReadFile(mTranscript);
                return std::regex_search(text, match, std::regex("adapter: panel port=(\\d+)"));
            },
            30000))
            << ReadFile(mTranscript);
        mPort = match[1];
    }

    // The client's lines of "panel: " text for the requests.
    std::vector<std::string> Talk(const std::string& requests)
    {
        const std::string folder = FmTestMakeTempFolder("client");
        WriteFile(folder + "/in", requests);
        // Smart-list changes are announced whenever the agent tells them.
        const std::string command = "'" FM_PANEL_CLIENT_PATH "' " + mPort + " '({\"messageID\":43})' < '" + folder +
                                    "/in' > '" + folder + "/out' 2>&1";
        EXPECT_EQ(0, system(command.c_str())) << ReadFile(folder + "/out") << ReadFile(mTranscript);
        std::vector<std::string> lines;
        std::istringstream out(ReadFile(folder + "/out"));
        for (std::string line; std::getline(out, line);)
            if (line != "panel: ({\"messageID\":43})")
                lines.push_back(line.rfind("panel: ", 0) == 0 ? line.substr(7) : line);
        return lines;
    }

    std::string mDialogRequests;
    pid_t mAgent = -1;
    pid_t mHost = -1;
    int mHostInput = -1;
    std::string mTranscript;
    std::string mPort;
};

std::string Field(const std::string& message, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(message, match, std::regex(pattern)) ? std::string(match[1]) : std::string();
}
}  // namespace

TEST_F(PanelEndToEnd, TheHandshakeAndEachRequestAreAnsweredInOrder)
{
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
    EXPECT_EQ(lines, expected) << ReadFile(mTranscript);
}

TEST_F(PanelEndToEnd, SmartListsAreCreatedQueriedRenamedListedInFilesAndDeleted)
{
    const std::vector<std::string> created = Talk("2\n1 {\"messageID\":39,\"smartListName\":\"Serif\\tfaces\"}\n");
    ASSERT_EQ(created.size(), 3u) << ReadFile(mTranscript);
    const std::string id = Field(created[2], "\"smartListID\":(\\d+)");
    ASSERT_FALSE(id.empty()) << created[2];
    // The answer's object is added before its id.
    EXPECT_EQ(created[2],
              "({\"smartList\":{\"smartListID\":" + id + ",\"smartListName\":\"Serif\\tfaces\"},\"messageID\":39})");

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
    EXPECT_EQ(lines[3].rfind("({\"messageID\":41,\"smartListID\":" + id + ",\"fontIDs\":[", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "({\"smartLists\":[{\"smartListID\":" + id +
                            ",\"smartListName\":\"Sans\"}],\"messageID\":38,\"returnCode\":0})");
    const std::string url = Field(lines[5], "\"filename\":\"(file://[^\"]+)\"");
    ASSERT_FALSE(url.empty()) << lines[5];
    const std::string path = url.substr(7);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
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
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_NE(stat(path.c_str(), &status), 0);
    EXPECT_EQ(deleted[2], "({\"messageID\":38,\"returnCode\":0})");
}

namespace
{
// A host without an adapter: libPluginKernel.so driven through its C API.
class ForeignHostEndToEnd : public PanelEndToEnd
{
protected:
    void SetUp() override { StartAgent(); }

    // The library in a plug-in bundle of its own, as a foreign host ships
    // it: the bundle names the plug-in's version and host.
    std::string Run(const std::string& script)
    {
        const std::string folder = FmTestMakeTempFolder("foreign");
        const std::string bundle = folder + "/ForeignHost.plugin";
        EXPECT_EQ(0, system(("mkdir -p '" + bundle + "' && cp '" FM_PLUGIN_KERNEL_PATH "' '" + bundle + "/'").c_str()));
        WriteFile(bundle + "/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>com.corvanta.AutoActivationPlugin.AE137</string>"
                  "<key>CFBundleShortVersionString</key><string>1.0.0</string>"
                  "<key>CFBundleExecutable</key><string>libPluginKernel.so</string>"
                  "<key>HostApp</key><string>AfterEffectsCC2015</string></dict></plist>\n");
        WriteFile(folder + "/script", script);
        const std::string command = "'" FM_FOREIGN_HOST_PATH "' '" + bundle + "/libPluginKernel.so' < '" + folder +
                                    "/script' > '" + folder + "/out' 2>&1";
        EXPECT_EQ(0, system(command.c_str()));
        return ReadFile(folder + "/out");
    }
};

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
}  // namespace

TEST_F(ForeignHostEndToEnd, VersionSettingsPortAndTheMenuWalkThroughTheCAPI)
{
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
    EXPECT_EQ(CountOf(settings, "\":\""), 31u) << settings;
    EXPECT_NE(settings.find("\"CS5PanelWidth\":\"260\",\"CS5PanelHeight\":\"350\""), std::string::npos) << settings;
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

TEST_F(ForeignHostEndToEnd, TextFunctionsKeepTheirBufferRules)
{
    const std::string document = FmTestMakeTempFolder("documents") + "/letter.txt";
    WriteFile(document, "no fonts here\n");
    const std::string init = "init com.corvanta.AutoActivationPlugin.AE137\n";
    const std::string first = Run(init + "new 4096\nnew 4096\nquit\n");
    const std::string id = Field(first, "foreign: new = 0x00000000 size=\\d+ text=(\\S+)\n");
    ASSERT_FALSE(id.empty()) << first;
    const std::string second =
        Field(first.substr(first.find(id) + id.size()), "foreign: new = 0x00000000 size=\\d+ text=(\\S+)\n");
    EXPECT_FALSE(second.empty()) << first;
    EXPECT_NE(second, id) << "a second untitled document gets a fresh identifier";
    EXPECT_NE(first.find("foreign: new = 0x00000000 size=" + std::to_string(id.size()) + " text="), std::string::npos);

    const std::string length = std::to_string(id.size());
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
    ASSERT_GT(namedID.size(), 4u) << named;
    EXPECT_NE(named.find("foreign: setpath = 0x00000000"), std::string::npos) << named;
    EXPECT_NE(named.find("foreign: getid = 0x00000000 size=4096 text=" + namedID + "\n"), std::string::npos) << named;
    EXPECT_NE(named.find("foreign: getid = 0x00000000 size=5 text=" + namedID.substr(0, 4) + "\n"), std::string::npos)
        << named;
}

TEST_F(ForeignHostEndToEnd, TheMenuFollowsTheDocumentAndTheLibraryChosenInIt)
{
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
    const std::string library = "\"id\":\"8\",\"label\":\"Font Library\"";
    const std::string all = "\"id\":\"9\",\"label\":\"All Libraries\"";
    // With all libraries current the document's set command is off.
    EXPECT_NE(menus[0].find("{\"checked\":true,\"child\":[],\"enabled\":true," + all), std::string::npos) << menus[0];
    EXPECT_NE(menus[0].find("\"enabled\":true,\"id\":\"3\""), std::string::npos);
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
    EXPECT_NE(menus[1].find("\"enabled\":true,\"id\":\"4\""), std::string::npos) << menus[1];
    // Without a document every document command is off.
    for (const char* id : {"3", "4", "5"})
        EXPECT_NE(menus[3].find(std::string("\"enabled\":false,\"id\":\"") + id + "\""), std::string::npos) << id;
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
    EXPECT_EQ(CountOf(out, "foreign: select = 0x00000000"), 3u) << out;
    const std::string requests = ReadFile(mDialogRequests);
    EXPECT_LT(requests.find("Preferences"), requests.find("About")) << requests;
    EXPECT_NE(requests.find("About"), std::string::npos) << requests;
}
