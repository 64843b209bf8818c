// The font panel over the host's panel-event library, end to end: the test
// host finds the stand-in library in the Frameworks folder beside it, beside
// the real agent. The test delivers events by appending them to the
// library's input file (the library hands them over on a thread of its own,
// as a host's runtime does) and reads every event the plug-in dispatches in
// the library's log.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestHostAgentLayout.h"

using namespace TestHostAgentLayout;

namespace
{
const char* const kToPanel = "com.corvanta.PluginToPanel|1|HTML|-|";

class PanelEventsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mAgentFolder = MakeAgentFolder();
        const std::string files = FmTestMakeTempFolder("plugplug");
        mLog = files + "/log";
        mInput = files + "/input";
        WriteFile(mInput, "");
        setenv("TESTHOST_PLUGPLUG_LOG", mLog.c_str(), 1);
        setenv("TESTHOST_PLUGPLUG_INPUT", mInput.c_str(), 1);
        unsetenv("TESTHOST_PLUGPLUG_REFUSE");
        mAgent = StartAgent(mAgentFolder);
        ASSERT_GT(mAgent, 0);
    }

    void TearDown() override
    {
        for (const char* name : {"TESTHOST_PLUGPLUG_LOG", "TESTHOST_PLUGPLUG_INPUT", "TESTHOST_PLUGPLUG_REFUSE"})
            unsetenv(name);
        StopAgent(mAgent);
    }

    // An event from the library's own thread: "type" or "type data".
    void Deliver(const std::string& line) const { std::ofstream(mInput, std::ios::app) << line << "\n"; }

    // The events dispatched so far, one a line.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(mLog));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    // The events for the panel's runtime, the panel's messages left out.
    std::vector<std::string> RuntimeEvents() const
    {
        std::vector<std::string> events;
        for (const std::string& event : Events())
            if (event.rfind(kToPanel, 0) != 0)
                events.push_back(event);
        return events;
    }

    // The messages the event panel sent, in order; without news the agent
    // gives whenever it likes (smart lists and data changed, the Typekit
    // state) unless all is true.
    std::vector<std::string> PanelMessages(bool all = true) const
    {
        std::vector<std::string> messages;
        for (const std::string& event : Events())
        {
            if (event.rfind(kToPanel, 0) != 0)
                continue;
            const std::string message = event.substr(std::string(kToPanel).size());
            bool news = false;
            for (const char* id : {"43", "56", "64", "65"})
                news = news || message == std::string("({\"messageID\":") + id + "})";
            if (all || !news)
                messages.push_back(message);
        }
        return messages;
    }

    static std::string PortOf(const HostSession& host)
    {
        EXPECT_TRUE(host.WaitFor("adapter: panel port=")) << host.Transcript();
        return Field(host.Transcript(), "adapter: panel port=(\\d+)\n");
    }

    std::string mAgentFolder;
    std::string mLog;
    std::string mInput;
    pid_t mAgent = -1;
};

std::string PortResponse(const std::string& port)
{
    return "com.corvanta.portnumberresponse|1|test|-|<payload><number>" + port + "</number></payload>";
}

}  // namespace

TEST_F(PanelEventsEndToEnd, ThePortGoesOutAtStartAndPerRequestAndThePanelStartsOncePerPreferences)
{
    const std::string start = "com.corvanta.startpanel|1|test|-|";
    std::string port;
    std::string transcript;
    {
        HostSession host;
        ASSERT_TRUE(host.Started());
        port = PortOf(host);
        ASSERT_FALSE(port.empty());
        EXPECT_NE(std::string::npos, host.Transcript().find("adapter: panel registration = 0x00000000\n"));
        // Requests from the library's thread are answered on the host's
        // timer, data or none, each with the same text.
        Deliver("com.corvanta.portnumberrequest");
        Deliver("com.corvanta.portnumberrequest {\"unread\":1}");
        EXPECT_TRUE(EventuallyTrue([&] { return RuntimeEvents().size() >= 4; }, 30000)) << ReadFile(mLog);
        transcript = host.Finish();
    }
    EXPECT_EQ(RuntimeEvents(),
              (std::vector<std::string>{PortResponse(port), start, PortResponse(port), PortResponse(port)}))
        << transcript;

    // The next start in the same home finds the panel started once already.
    WriteFile(mLog, "");
    WriteFile(mInput, "");
    HostSession again;
    ASSERT_TRUE(again.Started());
    const std::string secondPort = PortOf(again);
    transcript = again.Finish();
    EXPECT_EQ(RuntimeEvents(), std::vector<std::string>{PortResponse(secondPort)}) << transcript;
}

TEST_F(PanelEventsEndToEnd, EventsFromTheLibrarysThreadAreAnsweredInOrderOnTheHostsTimer)
{
    HostSession host;
    ASSERT_TRUE(host.Started());
    ASSERT_FALSE(PortOf(host).empty());
    // An event without data is passed over, text that is not JSON and an
    // array are refused, and the rest is answered in the order delivered.
    Deliver("com.corvanta.PanelToPlugin");
    Deliver("com.corvanta.PanelToPlugin {\"messageID\":16}");
    Deliver("com.corvanta.PanelToPlugin no json");
    Deliver("com.corvanta.PanelToPlugin [{\"messageID\":16}]");
    Deliver("com.corvanta.PanelToPlugin {\"messageID\":12,\"windowWidth\":300,\"windowHeight\":420}");
    Deliver("com.corvanta.PanelToPlugin {\"messageID\":11}");
    Deliver("com.corvanta.PanelToPlugin {\"messageID\":66}");
    const std::vector<std::string> expected = {
        "({\"messageID\":16,\"isWindows\":false})",
        "({\"messageID\":11,\"height\":420,\"width\":300})",
        "({\"messageID\":20,\"isStandalone\":1})",
    };
    EXPECT_TRUE(EventuallyTrue([&] { return PanelMessages(false).size() >= expected.size(); }, 30000))
        << ReadFile(mLog);
    host.Finish();
    EXPECT_EQ(PanelMessages(false), expected) << ReadFile(mLog);
}

TEST_F(PanelEventsEndToEnd, ActivationsReachTheEventPanelOnlyWhenItsHandlerIsInPlace)
{
    const std::string library = CreateLibrary("EventFonts");
    const struct
    {
        const char* name;
        bool refused;
        const char* postScriptName;
        std::u32string family;
    } cases[] = {{"the handler in place", false, "CorvantaEventSans", U"Corvanta Event Sans"},
                 {"the handler refused", true, "CorvantaEventSerif", U"Corvanta Event Serif"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> ids =
            AddFonts(MakeFace("DejaVuSans.ttf", c.postScriptName, c.family, c.family), library);
        ASSERT_EQ(1u, ids.size());
        WriteFile(mLog, "");
        if (c.refused)
            setenv("TESTHOST_PLUGPLUG_REFUSE", "com.corvanta.PanelToPlugin", 1);
        HostSession host;
        ASSERT_TRUE(host.Started());
        const std::string port = PortOf(host);
        EXPECT_NE(std::string::npos, host.Transcript().find(c.refused ? "adapter: panel registration = 0x11000000\n"
                                                                      : "adapter: panel registration = 0x00000000\n"))
            << host.Transcript();
        host.Send(std::string("activate ") + c.postScriptName);
        EXPECT_TRUE(host.WaitFor("adapter: FontActivated " + ids[0] + "\n")) << host.Transcript();
        // The timer call that heard the agent sent the panels their
        // notifications before the host reads its next line.
        host.Send("idle");
        EXPECT_TRUE(host.WaitFor("adapter: after idle: ")) << host.Transcript();
        host.Finish();
        std::vector<std::string> activations;
        for (const std::string& message : PanelMessages())
            if (message.find("\"messageID\":24") != std::string::npos)
                activations.push_back(message);
        if (c.refused)
            EXPECT_TRUE(PanelMessages().empty()) << ReadFile(mLog);
        else
            EXPECT_EQ(activations, std::vector<std::string>{"({\"messageID\":24,\"fontIDs\":[" + ids[0] + "]})"})
                << ReadFile(mLog);
        // The socket panel serves on: the port still goes out.
        ASSERT_FALSE(RuntimeEvents().empty());
        EXPECT_EQ(RuntimeEvents().front(), PortResponse(port));
        unsetenv("TESTHOST_PLUGPLUG_REFUSE");
    }
}

namespace
{
// The width and height in the header of the PNG file a file URL names.
std::pair<uint32_t, uint32_t> PNGSizeAt(const std::string& url)
{
    if (url.rfind("file://", 0) != 0)
        return {0, 0};
    // The URL's path is percent-encoded.
    std::string path;
    for (size_t i = 7; i < url.size(); ++i)
    {
        if (url[i] == '%' && i + 2 < url.size())
        {
            path.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            path.push_back(url[i]);
    }
    const std::string bytes = ReadFile(path).substr(0, 24);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto at = [&](size_t i)
    {
        uint32_t value = 0;
        for (size_t k = 0; k < 4; ++k)
            value = value << 8 | static_cast<unsigned char>(bytes[i + k]);
        return value;
    };
    return {at(16), at(20)};
}
}  // namespace

TEST_F(PanelEventsEndToEnd, PreviewsComeAsOneMessageOfFileURLsAtBothSizes)
{
    ASSERT_TRUE(WaitForSystemFonts());
    const std::string library = CreateLibrary("EventPreviews");
    const std::vector<std::string> sans = AddFonts(
        MakeFace("DejaVuSans.ttf", "CorvantaEventPreview", U"Corvanta Event Preview", U"Corvanta Event Preview"),
        library);
    ASSERT_EQ(1u, sans.size());
    // A scaled desktop asks for the double-size image too.
    setenv("GDK_SCALE", "2", 1);
    HostSession host;
    unsetenv("GDK_SCALE");
    ASSERT_TRUE(host.Started());
    ASSERT_FALSE(PortOf(host).empty());
    Deliver("com.corvanta.PanelToPlugin {\"messageID\":32,\"highPriorityFontIDs\":[],\"fontIDs\":[" + sans[0] +
            "],\"smartListID\":0}");
    const auto previews = [&]
    {
        std::vector<std::string> found;
        for (const std::string& message : PanelMessages())
            if (message.rfind("({\"messageID\":32,", 0) == 0)
                found.push_back(message);
        return found;
    };
    EXPECT_TRUE(EventuallyTrue([&] { return !previews().empty(); }, 30000)) << ReadFile(mLog);
    host.Finish();
    ASSERT_EQ(previews().size(), 1u) << ReadFile(mLog);
    const std::string message = previews()[0];
    const std::string url =
        Field(message, "^\\(\\{\"messageID\":32,\"fonts\":\\[\\{\"fontID\":" + sans[0] +
                           ",\"pngFilename\":\"(file://[^\"]+)\",\"2xPNGFilename\":\"file://[^\"]+\"\\}\\]\\}\\)$");
    const std::string url2x = Field(message, "\"2xPNGFilename\":\"(file://[^\"]+)\"");
    ASSERT_FALSE(url.empty()) << message;
    EXPECT_EQ(PNGSizeAt(url), (std::pair<uint32_t, uint32_t>{400, 30})) << url;
    EXPECT_EQ(PNGSizeAt(url2x), (std::pair<uint32_t, uint32_t>{800, 60})) << url2x;
}
