#include "FontManagerTestSupport.h"

#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GLimnographConnector.h"
#include "GPNGCodec.h"
#include "GProcessInfo.h"

// The renderer helper here is the fake one the build places beside the
// test program (tests/helpers/fake-limnograph), answering as the
// environment variable FAKE_LIMNOGRAPH_REPLY says.
class GFontManagerFacadeRendererTest : public FontManagerFacadeTest
{
protected:
    void SetUp() override
    {
        FontManagerFacadeTest::SetUp();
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

TEST(GLimnographConnectorTest, OnlyAPNGConnectionRendersAndAnExitedHelperIsStartedAgain)
{
    GLimnographConnector connector;
    GKVTree reply;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, connector.SendPNGRenderCommand(1, false, "x", 10, 10, 8, reply));
    EXPECT_EQ(0u, connector.InitConnectionForPNGRendering());
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, connector.InitConnectionForPNGRendering());
    EXPECT_EQ(0u, connector.QuitRenderer(true));

    // A helper that has exited is started again for the next command.
    ::setenv("FAKE_LIMNOGRAPH_REPLY", "exit-after-answer", 1);
    GFileSystemSpec helper;
    ASSERT_EQ(0u, GProcessInfo::OSGetCurrentProcessPath(helper));
    connector.SetHelperPath(helper.RemoveLastPathComponent().AppendPathComponent("Limnograph"));
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(0u, connector.SendPNGRenderCommand(1, false, "Twice", 100, 20, 12, reply)) << round;
        EXPECT_NE(nullptr, reply.GetValuePtrForKey("rendered_fonts"));
        EXPECT_TRUE(EventuallyTrue([&] { return !connector.IsRendererRunning(); }));
    }
    ::unsetenv("FAKE_LIMNOGRAPH_REPLY");
}
