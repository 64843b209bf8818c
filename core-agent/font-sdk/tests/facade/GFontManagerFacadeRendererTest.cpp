#include "FontManagerTestSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "CoreErrorCodes.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GKSBitmask.h"
#include "GLimnographConnector.h"
#include "GLogCapture.h"
#include "GMIMEEncoding.h"
#include "GOrchidraConfig.h"
#include "GPNGCodec.h"
#include "GProcessInfo.h"

namespace
{
// The fake helper the build places beside the test program
// (tests/helpers/fake-limnograph).
GFileSystemSpec FakeHelper()
{
    GFileSystemSpec helper;
    EXPECT_EQ(0u, GProcessInfo::OSGetCurrentProcessPath(helper));
    helper.RemoveLastPathComponent().AppendPathComponent("Limnograph");
    return helper;
}
}  // namespace

// The renderer helper here is the fake one, answering as the environment
// variable FAKE_LIMNOGRAPH_REPLY says.
class GFontManagerFacadeRendererTest : public FontManagerFacadeTest
{
protected:
    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
        GLimnographConnector::SetHelperPath(FakeHelper());
        AddLibrary(1, kWorkgroupType_Personal);
        AddFaceAt(1, kLocationType_Vault, "Helper", "PostScript");
        AddToLibrary(1, 1);
        AddAssetFile(1, "/nonexistent/Helper.otf");
        LinkFile(1, 1);
        mAgent.ReplyWithCode("acquireFontFaceAssets", 0);
    }
    void TearDown() override
    {
        ::unsetenv("FAKE_LIMNOGRAPH_REPLY");
        GLimnographConnector::SetHelperPath(GFileSystemSpec());
        FontManagerFacadeTest::TearDown();
    }

    // A facade of its own (so a helper of its own) whose preview size is
    // 200 x 30 at 20 px.
    boost::shared_ptr<GFontManagerFacade> FacadeWithHelper(const char* mode)
    {
        ::setenv("FAKE_LIMNOGRAPH_REPLY", mode, 1);
        boost::shared_ptr<GFontManagerFacade> facade = boost::make_shared<GFontManagerFacade>(mFacade);
        EXPECT_EQ(0u, facade->RenderFontNamePreviewPNGs({}, {1}, 1, false, 20, 200, 30, nullptr));
        return facade;
    }

    GFontManagerFacade::PNGRenderRequest Request()
    {
        GFontManagerFacade::PNGRenderRequest request;
        request.fontID = 1;
        request.displayName = "Helper Drawn";
        return request;
    }
};

TEST_F(GFontManagerFacadeRendererTest, TheHelperDrawsAtTheLastRequestedSize)
{
    boost::shared_ptr<GFontManagerFacade> facade = FacadeWithHelper("");
    GFontManagerFacade::TPNGBytes png, png2x{9};
    ASSERT_EQ(0u, facade->RenderPreviewPNGOutsideOfProcess(Request(), false, png, png2x));
    TUInt32 width = 0, height = 0;
    ASSERT_EQ(0u, GPNGCodec::Validate(png, 1000, 1000, &width, &height));
    EXPECT_EQ(200u, width);
    EXPECT_EQ(30u, height);
    // Without 2x the caller's bytes stay.
    EXPECT_EQ((GFontManagerFacade::TPNGBytes{9}), png2x);

    ASSERT_EQ(0u, facade->RenderPreviewPNGOutsideOfProcess(Request(), true, png, png2x));
    ASSERT_EQ(0u, GPNGCodec::Validate(png2x, 1000, 1000, &width, &height));
    EXPECT_EQ(400u, width);
}

TEST_F(GFontManagerFacadeRendererTest, FaultyAnswersOfTheHelper)
{
    const struct
    {
        const char* mode;
        bool also2x;
        TUInt32 code;
    } kCases[] = {{"no-err", false, CoreErrorCodes::kNullPointer},
                  {"err-7", false, 7},
                  {"two-entries", false, CoreErrorCodes::kError},
                  {"no-2x", true, CoreErrorCodes::kNullPointer},
                  {"empty", false, CoreErrorCodes::kNullPointer}};
    for (const auto& c : kCases)
    {
        boost::shared_ptr<GFontManagerFacade> facade = FacadeWithHelper(c.mode);
        GFontManagerFacade::TPNGBytes png, png2x;
        EXPECT_EQ(c.code, facade->RenderPreviewPNGOutsideOfProcess(Request(), c.also2x, png, png2x)) << c.mode;
        if (std::string(c.mode) == "no-2x")
        {
            EXPECT_FALSE(png.empty());
        }
    }
}

// A connector on the fake helper, which notes each launch (its process id
// and arguments) in a file.
class GLimnographConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLimnographConnector::SetHelperPath(FakeHelper());
        mLaunchLog = ::testing::TempDir() + "limnograph-launches-" + std::to_string(::getpid()) + ".txt";
        std::remove(mLaunchLog.c_str());
        ::setenv("FAKE_LIMNOGRAPH_LOG", mLaunchLog.c_str(), 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(0u, mConnector.QuitRenderer(false));
        ::unsetenv("FAKE_LIMNOGRAPH_LOG");
        ::unsetenv("FAKE_LIMNOGRAPH_REPLY");
        GLimnographConnector::SetHelperPath(GFileSystemSpec());
        std::remove(mLaunchLog.c_str());
    }

    struct Launch
    {
        pid_t pid = 0;
        std::vector<std::string> args;
    };
    std::vector<Launch> Launches() const
    {
        std::vector<Launch> launches;
        std::ifstream in(mLaunchLog);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            Launch launch;
            words >> launch.pid;
            for (std::string arg; words >> arg;)
                launch.args.push_back(arg);
            launches.push_back(launch);
        }
        return launches;
    }
    static bool IsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    // The masks of the glyph reply, font by font, each as "codepoint:height".
    static std::map<std::string, std::vector<std::string>> Masks(const GKVTree& reply)
    {
        std::map<std::string, std::vector<std::string>> masks;
        GValue::TreePtr fonts;
        const GValue* pMasks = reply.GetValuePtrForKey(GLimnographConstants::GetRenderResponseDataKey());
        if (pMasks == nullptr || pMasks->GetKVTreeValuePtr(fonts, 0) != 0 || !fonts)
            return masks;
        std::vector<std::string> fontKeys;
        fonts->GetKeys(fontKeys);
        for (const std::string& fontKey : fontKeys)
        {
            GValue::TreePtr font;
            fonts->GetValuePtrForKey(fontKey)->GetKVTreeValuePtr(font, 0);
            std::vector<std::string> codepoints;
            font->GetKeys(codepoints);
            std::vector<std::string>& entries = masks[fontKey];
            for (const std::string& codepoint : codepoints)
            {
                std::string text;
                font->GetValuePtrForKey(codepoint)->GetUTF8StringValue(text, 0);
                std::vector<TByte> bytes;
                GKSBitmask mask;
                size_t offset = 0;
                if (GMIMEEncoding::Base64Decode(text, bytes) == 0 && mask.ReadBytes(bytes, offset) == 0)
                    entries.push_back(codepoint + ":" + std::to_string(mask.GetHeight()));
            }
        }
        return masks;
    }

    GLimnographConnector mConnector;
    std::string mLaunchLog;
};

TEST_F(GLimnographConnectorTest, TheTypeIsSetOnceAndDecidesWhatMayBeSent)
{
    GKVTree reply;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mConnector.SendPNGRenderCommand(1, false, "x", 10, 10, 8, reply));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mConnector.SendKinseekerRenderCommand({1}, {65}, reply));
    EXPECT_EQ(0u, mConnector.InitConnectionForKinseeker());
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, mConnector.InitConnectionForPNGRendering());
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, mConnector.InitConnectionForKinseeker());
    EXPECT_EQ(GLimnographConnector::kConnectionType_Kinseeker, mConnector.GetConnectionType());
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mConnector.SendPNGRenderCommand(1, false, "x", 10, 10, 8, reply));

    GLimnographConnector png;
    EXPECT_EQ(0u, png.InitConnectionForPNGRendering());
    EXPECT_EQ(CoreErrorCodes::kNotSupported, png.SendKinseekerRenderCommand({1}, {65}, reply));
    // Nothing was launched, so there is nothing to quit.
    EXPECT_EQ(0u, png.QuitRenderer(false));
    EXPECT_EQ(0u, png.QuitRenderer(true));
    EXPECT_TRUE(Launches().empty());
}

TEST_F(GLimnographConnectorTest, TheFirstRequestLaunchesTheNextReusesAndAKilledHelperIsReplaced)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    GKVTree reply;
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({3, 0}, {66, 65}, reply));
    // Font 0 has no glyph: its tree is empty.
    const std::map<std::string, std::vector<std::string>> expected{{"3", {"65:2", "66:3"}}, {"0", {}}};
    EXPECT_EQ(expected, Masks(reply));
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({3, 0}, {66, 65}, reply));
    EXPECT_EQ(expected, Masks(reply));

    std::vector<Launch> launches = Launches();
    ASSERT_EQ(1u, launches.size());
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    ASSERT_EQ(0u, GOrchidraConfig::GetRawProductMode(mode));
    const std::vector<std::string> args = launches[0].args;
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ("-generateGlyphs", args[0]);
    const std::string clientStem = "-agentIPC=limnograph.client.", rendererStem = "-receiverIPC=limnograph.renderer.";
    ASSERT_EQ(clientStem, args[1].substr(0, clientStem.size()));
    ASSERT_EQ(rendererStem, args[2].substr(0, rendererStem.size()));
    const std::string uuid = args[1].substr(clientStem.size());
    EXPECT_EQ(36u, uuid.size());
    EXPECT_EQ(uuid, args[2].substr(rendererStem.size()));
    EXPECT_EQ("-agentProcessID=" + std::to_string(::getpid()), args[3]);
    EXPECT_EQ("-productMode=" + std::to_string(static_cast<unsigned>(mode)), args[4]);

    ASSERT_EQ(0, ::kill(launches[0].pid, SIGKILL));
    ASSERT_TRUE(EventuallyTrue([&] { return !mConnector.IsRendererRunning(); }));
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({3}, {65}, reply));
    EXPECT_EQ((std::map<std::string, std::vector<std::string>>{{"3", {"65:2"}}}), Masks(reply));
    launches = Launches();
    ASSERT_EQ(2u, launches.size());
    EXPECT_NE(launches[0].pid, launches[1].pid);
    ASSERT_EQ(5u, launches[1].args.size());
    EXPECT_NE(args[1], launches[1].args[1]);
    EXPECT_NE(args[2], launches[1].args[2]);

    // A waited quit is answered, and the helper is reaped before it returns.
    EXPECT_EQ(0u, mConnector.QuitRenderer(false));
    EXPECT_FALSE(mConnector.IsRendererRunning());
    EXPECT_TRUE(IsGone(launches[1].pid));
    EXPECT_EQ(0u, mConnector.QuitRenderer(false));
}

TEST_F(GLimnographConnectorTest, AStoppingQuitEndsTheHelperAndToADeadOneLaunchesNone)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForPNGRendering());
    GKVTree reply;
    ASSERT_EQ(0u, mConnector.SendPNGRenderCommand(1, false, "Quit", 100, 20, 12, reply));
    EXPECT_EQ(0u, mConnector.QuitRenderer(true));
    ASSERT_TRUE(EventuallyTrue([&] { return !mConnector.IsRendererRunning(); }));
    EXPECT_EQ(1u, Launches().size());
    // A helper is never started only to be told to quit.
    EXPECT_EQ(0u, mConnector.QuitRenderer(true));
    EXPECT_EQ(1u, Launches().size());
}

// A quit to a helper that has gone is no failure, whether its process has
// ended (a quit of its own from another thread, a crash) or is still on its
// way out with its receiver gone: nothing logged as an error, none launched.
TEST_F(GLimnographConnectorTest, AQuitToAHelperThatHasGoneLogsNoError)
{
    const std::string gone = mLaunchLog + ".gone";
    ::setenv("FAKE_LIMNOGRAPH_GONE_MARK", gone.c_str(), 1);
    for (const std::string mode : {"exit-after-answer", "deaf-after-answer"})
        for (const bool stopping : {true, false})
        {
            std::remove(gone.c_str());
            ::setenv("FAKE_LIMNOGRAPH_REPLY", mode.c_str(), 1);
            GLimnographConnector connector;
            ASSERT_EQ(0u, connector.InitConnectionForPNGRendering());
            GKVTree reply;
            ASSERT_EQ(0u, connector.SendPNGRenderCommand(1, false, "Gone", 100, 20, 12, reply)) << mode;
            const size_t launches = Launches().size();
            const pid_t helper = Launches().back().pid;
            ASSERT_TRUE(EventuallyTrue(
                [&]
                {
                    return mode == "deaf-after-answer" ? ::access(gone.c_str(), F_OK) == 0
                                                       : !connector.IsRendererRunning();
                }))
                << mode;
            EXPECT_EQ(mode == "deaf-after-answer", connector.IsRendererRunning()) << mode;
            GSharedLogCapture log;
            EXPECT_EQ(0u, connector.QuitRenderer(stopping)) << mode << stopping;
            EXPECT_EQ(0u, log.CountContaining("[Error]")) << mode << stopping << log.All();
            EXPECT_EQ(launches, Launches().size()) << mode << stopping;
            EXPECT_EQ(0u, connector.QuitRenderer(false)) << mode;
            EXPECT_TRUE(IsGone(helper)) << mode;
        }
    ::unsetenv("FAKE_LIMNOGRAPH_GONE_MARK");
    std::remove(gone.c_str());
}

// The owner stops while its request waits for a helper that never answers
// (the real one answers nothing after a stopping quit either): the request
// ends then, not at its time-out, and later ones neither launch nor ask a
// helper.
TEST_F(GLimnographConnectorTest, AStoppingQuitEndsTheWaitingRequestAndRefusesLaterOnes)
{
    const std::string mark = mLaunchLog + ".hang";
    std::remove(mark.c_str());
    ::setenv("FAKE_LIMNOGRAPH_HANG_FONT", "5", 1);
    ::setenv("FAKE_LIMNOGRAPH_HANG_MARK", mark.c_str(), 1);
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    mConnector.SetTimeouts(GLimnographConnector::kPingTimeout, 60000);
    GKVTree reply;
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({3}, {65}, reply));

    TUInt32 waited = 0;
    std::thread requester(
        [&]
        {
            GKVTree never;
            waited = mConnector.SendKinseekerRenderCommand({5}, {65}, never);
        });
    EXPECT_TRUE(EventuallyTrue([&] { return ::access(mark.c_str(), F_OK) == 0; }, 10000));
    EXPECT_EQ(0u, mConnector.QuitRenderer(true));
    requester.join();
    EXPECT_EQ(CoreErrorCodes::kStopped, waited);

    EXPECT_EQ(CoreErrorCodes::kStopped, mConnector.SendKinseekerRenderCommand({3}, {65}, reply));
    EXPECT_EQ(1u, Launches().size());
    // The hung helper is ended and reaped without a waited quit.
    EXPECT_EQ(0u, mConnector.QuitRenderer(false));
    EXPECT_FALSE(mConnector.IsRendererRunning());
    EXPECT_TRUE(IsGone(Launches().at(0).pid));
    ::unsetenv("FAKE_LIMNOGRAPH_HANG_FONT");
    ::unsetenv("FAKE_LIMNOGRAPH_HANG_MARK");
    std::remove(mark.c_str());
}

TEST_F(GLimnographConnectorTest, AHelperThatDoesNotAnswerThePingIsEndedAndReaped)
{
    ::setenv("FAKE_LIMNOGRAPH_REPLY", "no-serve", 1);
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    mConnector.SetTimeouts(1000, GLimnographConnector::kRenderMessageTimeout);
    GKVTree reply;
    EXPECT_EQ(GIPCClient::kServiceUnavailable, mConnector.SendKinseekerRenderCommand({1}, {65}, reply));
    const std::vector<Launch> launches = Launches();
    ASSERT_EQ(1u, launches.size());
    EXPECT_TRUE(IsGone(launches[0].pid));
    EXPECT_FALSE(mConnector.IsRendererRunning());

    // Nothing is left behind: the next request starts over.
    ::unsetenv("FAKE_LIMNOGRAPH_REPLY");
    mConnector.SetTimeouts(GLimnographConnector::kPingTimeout, GLimnographConnector::kRenderMessageTimeout);
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({1}, {65}, reply));
    EXPECT_EQ(2u, Launches().size());
}

TEST_F(GLimnographConnectorTest, ATimedOutRequestEndsTheHelperAndItsLateReplyIsNeverTaken)
{
    // A request the fake answers only after 1.5 s, waited for 0.5 s; then a
    // quick one.
    for (const bool glyphs : {true, false})
    {
        GLimnographConnector connector;
        ASSERT_EQ(0u, glyphs ? connector.InitConnectionForKinseeker() : connector.InitConnectionForPNGRendering());
        const size_t launchesBefore = Launches().size();
        GKVTree reply;
        connector.SetTimeouts(GLimnographConnector::kPingTimeout, 500);
        const TUInt32 slowErr = glyphs ? connector.SendKinseekerRenderCommand({666}, {65}, reply)
                                       : connector.SendPNGRenderCommand(1, false, "slow", 100, 20, 12, reply);
        EXPECT_EQ(GIPCClient::kReplyTimeout, slowErr) << glyphs;
        EXPECT_FALSE(connector.IsRendererRunning()) << glyphs;
        std::vector<Launch> launches = Launches();
        ASSERT_EQ(launchesBefore + 1, launches.size()) << glyphs;
        EXPECT_TRUE(IsGone(launches.back().pid)) << glyphs;

        connector.SetTimeouts(GLimnographConnector::kPingTimeout, GLimnographConnector::kRenderMessageTimeout);
        if (glyphs)
        {
            ASSERT_EQ(0u, connector.SendKinseekerRenderCommand({7}, {65}, reply));
            EXPECT_EQ((std::map<std::string, std::vector<std::string>>{{"7", {"65:2"}}}), Masks(reply));
        }
        else
        {
            ASSERT_EQ(0u, connector.SendPNGRenderCommand(1, false, "quick", 100, 20, 12, reply));
            EXPECT_NE(nullptr, reply.GetValuePtrForKey(GLimnographConstants::GetRenderPNGRenderedFontsKey()));
        }
        EXPECT_EQ(launchesBefore + 2, Launches().size()) << glyphs;
        EXPECT_EQ(0u, connector.QuitRenderer(false));
    }
}

TEST_F(GLimnographConnectorTest, AnExitedHelperIsStartedAgainForTheNextRequest)
{
    ::setenv("FAKE_LIMNOGRAPH_REPLY", "exit-after-answer", 1);
    ASSERT_EQ(0u, mConnector.InitConnectionForPNGRendering());
    GKVTree reply;
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(0u, mConnector.SendPNGRenderCommand(1, false, "Twice", 100, 20, 12, reply)) << round;
        EXPECT_NE(nullptr, reply.GetValuePtrForKey(GLimnographConstants::GetRenderPNGRenderedFontsKey()));
        EXPECT_TRUE(EventuallyTrue([&] { return !mConnector.IsRendererRunning(); }));
    }
    EXPECT_EQ(2u, Launches().size());
    EXPECT_EQ("-generatePNGs", Launches()[0].args.at(0));
}
