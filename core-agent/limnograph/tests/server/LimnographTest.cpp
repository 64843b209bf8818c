// The real renderer helper on the DejaVu fonts, through the connector: the
// test's font database names the files, as the agent's would.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GKSBitmask.h"
#include "GLimnographConnector.h"
#include "GLimnographRenderer.h"
#include "GMIMEEncoding.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GPNGCodec.h"
#include "GProcessManager.h"
#include "GSystem.h"
#include "OrchidraSqlTestSupport.h"
#include "SfTestFonts.h"

namespace
{
// Runs the renderer helper as a separate process and checks what it answers, how it refuses bad
// input and when it exits. The fixture builds a vault with a font database and four faces, and
// points the connector class at the helper binary. Tests then open a connection for glyph masks or
// for PNGs, send a command and read the error code and images out of the key-value reply. One test
// leaves the connector out and starts the helper directly, to look at its arguments and exit
// codes. Helper path and vault path are process-wide settings, so they must be set before the
// first command goes out.
typedef GLimnographConstants K;

// DejaVu Sans with its cmap and post tables renamed: FreeType finds no
// character in it (without post it cannot make a cmap from glyph names).
std::vector<TByte> GlyphlessFont()
{
    std::vector<TByte> font = SfReadFile(SfDejaVuFolder() + "/DejaVuSans.ttf");
    // The table count is a big-endian 16-bit number at bytes 4 and 5 of the font header. The
    // 16-byte table records start at byte 12, so record 2 has its tag at byte 44.
    const size_t tables = (static_cast<size_t>(font.at(4)) << 8) | font.at(5);
    for (size_t i = 0; i < tables; ++i)
    {
        TByte* tag = &font.at(12 + 16 * i);
        // A tag is four bytes with no terminating NUL, so the length has to be given.
        const std::string name(reinterpret_cast<const char*>(tag), 4);
        if (name == "cmap" || name == "post")
            tag[3] = 'q';
    }
    return font;
}

// A mask in short: its height, ink count and an FNV-1a hash of its words.
std::string Digest(const GKSBitmask& mask)
{
    // The hash takes in whole 32-bit words, not single bytes, so a byte-wise FNV-1a gives other
    // values. The unsigned product wraps modulo 2^32, which the algorithm relies on.
    TUInt32 hash = 2166136261u, ink = 0;
    for (TUInt32 word : mask.GetWords())
    {
        ink += static_cast<TUInt32>(__builtin_popcount(word));
        hash = (hash ^ word) * 16777619u;
    }
    // The longest text is two ten-digit numbers, two slashes, eight hex digits and the NUL, 31
    // bytes in all, so nothing is cut.
    char text[40];
    std::snprintf(text, sizeof text, "%u/%u/%08x", mask.GetHeight(), ink, hash);
    return text;
}
}  // namespace

class LimnographTest : public OrchidraSqlFaceTest
{
protected:
    std::string DatabaseFileName() const override { return "TressoryLumera.db"; }

    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // The helper reads the standalone vault's database: the fixture's,
        // named as that mode names it (DatabaseFileName).
        mVault = m_strPath.substr(0, m_strPath.rfind('/'));
        // This has to come before the name check and the files below: the vault is the folder part
        // of m_strPath, and the helper finds its database there.
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault));
        ASSERT_EQ(GOrchidraConfig::GetDatabaseFileName(), DatabaseFileName());
        GLimnographConnector::SetHelperPath(GFileSystemSpec(FM_LIMNOGRAPH_PATH));

        const std::string collection = mVault + "/SansAndBold.ttc";
        SfWriteFile(collection, SfDejaVuCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}));
        const std::string glyphless = mVault + "/Glyphless.ttf";
        SfWriteFile(glyphless, GlyphlessFont());
        AddLibrary(1, kWorkgroupType_Personal);
        // Faces 1 and 3 share a PostScript name but not a file. Face 2 needs its name to pick the
        // bold face out of a two-face collection. The file of face 4 is never written, so its
        // record points at nothing.
        const struct
        {
            int id;
            const char* postscriptName;
            std::string path;
        } kFaces[] = {{1, "DejaVuSans", SfDejaVuFolder() + "/DejaVuSans.ttf"},
                      {2, "DejaVuSans-Bold", collection},
                      {3, "DejaVuSans", glyphless},
                      {4, "Missing", mVault + "/Missing.ttf"}};
        for (const auto& face : kFaces)
        {
            AddFaceAt(face.id, kLocationType_LeftInPlace, face.postscriptName);
            AddToLibrary(face.id, 1);
            AddAssetFile(face.id, face.path);
            // The asset file gets the same id as its face, so one number links both records.
            LinkFile(face.id, face.id);
        }
    }
    void TearDown() override
    {
        // Runs before the base class takes the fixture down. It must give 0 even when the helper
        // has already gone, as after the test that sends the quit itself.
        EXPECT_EQ(0u, mConnector.QuitRenderer(false));
        // The path belongs to the class, not to mConnector, and would otherwise outlive this test.
        GLimnographConnector::SetHelperPath(GFileSystemSpec());
        OrchidraSqlFaceTest::TearDown();
    }

    // Font id -> codepoint -> digest of the glyph reply's masks.
    static std::map<std::string, std::map<std::string, std::string>> Masks(const GKVTree& reply)
    {
        std::map<std::string, std::map<std::string, std::string>> masks;
        GValue::TreePtr fonts;
        const GValue* pFonts = reply.GetValuePtrForKey(K::GetRenderResponseDataKey());
        // A reply without font data gives an empty map, which then fails the comparison with the
        // golden values instead of crashing.
        if (pFonts == nullptr || pFonts->GetKVTreeValuePtr(fonts, 0) != 0 || !fonts)
            return masks;
        std::vector<std::string> fontKeys;
        fonts->GetKeys(fontKeys);
        for (const std::string& fontKey : fontKeys)
        {
            GValue::TreePtr font;
            fonts->GetValuePtrForKey(fontKey)->GetKVTreeValuePtr(font, 0);
            // The lookup creates the entry even if no codepoint follows, so a font that drew
            // nothing still shows up as an empty map, unlike a font absent from the reply.
            std::map<std::string, std::string>& entries = masks[fontKey];
            std::vector<std::string> codepoints;
            if (font)
                font->GetKeys(codepoints);
            for (const std::string& codepoint : codepoints)
            {
                std::string text;
                font->GetValuePtrForKey(codepoint)->GetUTF8StringValue(text, 0);
                std::vector<TByte> bytes;
                GKSBitmask mask;
                size_t offset = 0;
                // The steps run left to right and stop at the first failure. Comparing offset with
                // the byte count also rejects a mask with bytes left over behind it.
                const bool read = GMIMEEncoding::Base64Decode(text, bytes) == 0 && mask.ReadBytes(bytes, offset) == 0 &&
                                  offset == bytes.size() && mask.GetWidth() == GKSBitmask::kSupportedWidth;
                entries[codepoint] = read ? Digest(mask) : "unreadable";
            }
        }
        return masks;
    }

    static unsigned int Error(const GKVTree& reply)
    {
        // Stays at this value when the reply has no error key, so a missing code cannot pass for
        // success.
        unsigned int err = 0xFFFFFFFF;
        if (const GValue* pErr = reply.GetValuePtrForKey(K::GetErrorKey()))
            pErr->GetULongValue(err, 0);
        return err;
    }

    std::string mVault;
    GLimnographConnector mConnector;
};

TEST_F(LimnographTest, GlyphMasksOfDejaVuAreTheGoldenOnes)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    GKVTree reply;
    // Fonts: DejaVu Sans, the bold face of a collection, a font that maps no
    // character, a missing file, an id with no face. U+4E00 is in neither.
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({1, 2, 3, 4, 5}, {'A', 'g', 'l', 0x4E00}, reply));
    // Height, ink pixels, hash of the words, at the fixed glyph size.
    EXPECT_EQ(0u, Error(reply));
    const std::map<std::string, std::map<std::string, std::string>> masks = Masks(reply);
    const std::map<std::string, std::map<std::string, std::string>> golden{
        {"1", {{"65", "70/1466/3d900090"}, {"103", "101/3016/54e0e111"}, {"108", "517/33088/53b644fb"}}},
        {"2", {{"65", "61/2045/99dae7b2"}, {"103", "85/3584/585d51ba"}, {"108", "282/18048/7c0f8d41"}}},
        {"3", {}}};
    // The maps must match exactly: fonts 4 and 5 have no entry at all, font 3 has an empty one,
    // and U+4E00 appears nowhere, while the error code is still 0.
    EXPECT_EQ(golden, masks);

    // The helper draws what the renderer draws in this process.
    std::map<TUInt32, GKSBitmask> local;
    ASSERT_EQ(0u, GLimnographRenderer::RenderGlyphMasks(SfDejaVuFolder() + "/DejaVuSans.ttf", "", {'l'}, local));
    ASSERT_EQ(1u, local.size());
    // Reply keys are decimal texts, so 'l' is found under "108".
    EXPECT_EQ(masks.at("1").at("108"), Digest(local.at('l')));
}

TEST_F(LimnographTest, PNGsReadBackAt1xAnd2xAndBadSizesAreRefused)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForPNGRendering());
    GKVTree reply;
    ASSERT_EQ(0u, mConnector.SendPNGRenderCommand(1, true, "Handgloves", 200, 40, 24, reply));
    ASSERT_EQ(0u, Error(reply));
    const GValue* pRendered = reply.GetValuePtrForKey(K::GetRenderPNGRenderedFontsKey());
    ASSERT_NE(nullptr, pRendered);
    ASSERT_EQ(1u, pRendered->GetCount());
    GValue::TreePtr entry;
    ASSERT_EQ(0u, pRendered->GetKVTreeValuePtr(entry, 0));
    // The scale multiplies the requested 200x40: the first image must be 200x40, the second
    // 400x80.
    const std::vector<std::pair<std::string, TUInt32>> kImages{{K::GetRenderPNGDataKey(), 1},
                                                               {K::GetRenderPNG2xDataKey(), 2}};
    for (const auto& [key, scale] : kImages)
    {
        std::string text;
        ASSERT_NE(nullptr, entry->GetValuePtrForKey(key)) << key;
        ASSERT_EQ(0u, entry->GetValuePtrForKey(key)->GetUTF8StringValue(text, 0));
        std::vector<TByte> png, rgba;
        ASSERT_EQ(0u, GMIMEEncoding::Base64Decode(text, png));
        TUInt32 width = 0, height = 0;
        ASSERT_EQ(0u, GPNGCodec::DecodeRGBA(png, 1000, 1000, width, height, rgba)) << key;
        EXPECT_EQ(200u * scale, width);
        EXPECT_EQ(40u * scale, height);
        // Black ink on a transparent ground.
        TUInt32 inked = 0, other = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        {
            // Colour is checked on fully transparent pixels too, so only alpha may vary across the
            // image.
            if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0)
                ++other;
            if (rgba[i + 3] > 128)
                ++inked;
        }
        EXPECT_EQ(0u, other) << key;
        // Ink grows with the area, so the threshold goes by the square of the scale: 50 pixels at
        // 1x, 200 at 2x.
        EXPECT_GT(inked, 50u * scale * scale) << key;
        EXPECT_EQ(0, rgba[3]) << key;
    }

    // Too wide, no height, too wide only once doubled (2049 becomes 4098), a missing file, and an
    // id with no face.
    const struct
    {
        TUInt32 fontID, width, height;
        bool also2x;
    } kRefused[] = {{1, 4097, 40, false}, {1, 200, 0, false}, {1, 2049, 40, true}, {4, 200, 40, false},
                    {5, 200, 40, false}};
    for (const auto& c : kRefused)
    {
        // The send itself succeeds; the refusal travels in the reply's error code.
        ASSERT_EQ(0u, mConnector.SendPNGRenderCommand(c.fontID, c.also2x, "x", c.width, c.height, 24, reply));
        EXPECT_NE(0u, Error(reply)) << c.fontID << " " << c.width << "x" << c.height;
        // The same reply object held images from the first command, so this also shows that they
        // do not linger.
        EXPECT_EQ(nullptr, reply.GetValuePtrForKey(K::GetRenderPNGRenderedFontsKey()));
    }
}

TEST_F(LimnographTest, ABadRequestIsAnsweredWithAnError)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    GKVTree request, reply;
    request.SetValueForKey(GValue("paint"), K::GetCommandKey());
    // The first message has to launch the helper; the next one goes to the process already
    // running.
    ASSERT_EQ(0u, mConnector.LaunchAndSendRendererMessage(request, true, 30000, reply));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, Error(reply));
    // Replaces the unknown command with a real one, but the request still names no fonts and no
    // codepoints.
    request.SetValueForKey(GValue(K::GetRenderCommand()), K::GetCommandKey());
    ASSERT_EQ(0u, mConnector.SendRendererMessage(request, true, 30000, reply));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, Error(reply));
    // The helper serves on.
    ASSERT_EQ(0u, mConnector.SendKinseekerRenderCommand({3}, {'A'}, reply));
    EXPECT_EQ(0u, Error(reply));
}

TEST(LimnographProcessTest, ItEndsWithItsAgentAndRefusesOtherArguments)
{
    // The stand-in agent: a child of ours that waits to be killed.
    const pid_t agent = ::fork();
    ASSERT_LE(0, agent);
    if (agent == 0)
    {
        ::pause();
        ::_exit(0);
    }
    GProcessManager helper;
    ASSERT_EQ(0u, helper.SetExecutablePath(GFileSystemSpec(FM_LIMNOGRAPH_PATH)));
    ASSERT_EQ(0u, helper.SetArguments({"-generateGlyphs", "-agentIPC=limnograph.client.t",
                                       "-receiverIPC=limnograph.renderer.t",
                                       "-agentProcessID=" + std::to_string(agent), "-productMode=1"}));
    ASSERT_EQ(0u, helper.Launch());
    // Gives a helper that rejects its arguments time to exit, so that the running check means
    // something.
    GSystem::OSSleep(200);
    EXPECT_TRUE(helper.IsRunning());
    ASSERT_EQ(0, ::kill(agent, SIGKILL));
    // A killed child keeps its process id as a zombie until it is reaped, so without this the
    // agent could still seem to exist.
    ASSERT_EQ(agent, ::waitpid(agent, nullptr, 0));
    EXPECT_TRUE(EventuallyTrue([&] { return !helper.IsRunning(); }, 10000));
    int exitCode = -1;
    ASSERT_EQ(0u, helper.GetExitCode(exitCode));

    // In turn: missing arguments, an unknown mode, a process id that is no number, and the two IPC
    // names swapped, which shows that the argument order is fixed.
    const std::vector<std::vector<std::string>> kBad{
        {"-generateGlyphs"},
        {"-drawThings", "-agentIPC=a", "-receiverIPC=b", "-agentProcessID=1", "-productMode=1"},
        {"-generatePNGs", "-agentIPC=a", "-receiverIPC=b", "-agentProcessID=x", "-productMode=1"},
        {"-generatePNGs", "-receiverIPC=b", "-agentIPC=a", "-agentProcessID=1", "-productMode=1"}};
    for (const auto& args : kBad)
    {
        GProcessManager bad;
        ASSERT_EQ(0u, bad.SetExecutablePath(GFileSystemSpec(FM_LIMNOGRAPH_PATH)));
        ASSERT_EQ(0u, bad.SetArguments(args));
        ASSERT_EQ(0u, bad.Launch());
        ASSERT_EQ(0u, bad.WaitUntilExit());
        ASSERT_EQ(0u, bad.GetExitCode(exitCode));
        EXPECT_EQ(2, exitCode) << args[0];
    }
}

TEST_F(LimnographTest, AQuitMidRenderAnswersTheRenderWithStoppedAtOnce)
{
    ASSERT_EQ(0u, mConnector.InitConnectionForKinseeker());
    // A render of many seconds, not waited for; the quit right behind it
    // reaches the helper while it draws.
    GKVTree render, quit, reply;
    render.SetValueForKey(GValue(K::GetRenderCommand()), K::GetCommandKey());
    // Parentheses matter: this is 5000 copies of font id 1, where braces would make a list of the
    // two ids 5000 and 1.
    render.SetValueForKey(GValue(std::vector<unsigned int>(5000, 1)), K::GetRenderFontIDsKey());
    render.SetValueForKey(GValue(std::vector<unsigned int>{'A', 'g', 'l'}), K::GetRenderCodepointsKey());
    quit.SetValueForKey(GValue(K::GetQuitCommand()), K::GetCommandKey());
    quit.SetValueForKey(GValue(false), K::GetKinseekerIsStoppingKey());
    // With no wait and a timeout of 0 this returns before the drawing is done, so the code checked
    // below is read only after the second send.
    ASSERT_EQ(0u, mConnector.LaunchAndSendRendererMessage(render, false, 0, reply));
    ASSERT_EQ(0u, mConnector.SendRendererMessage(quit, true, 30000, reply));
    EXPECT_EQ(CoreErrorCodes::kStopped, Error(reply));
    // The process may end a little after its answer arrives, so its exit is polled for.
    EXPECT_TRUE(EventuallyTrue([&] { return !mConnector.IsRendererRunning(); }));
}
