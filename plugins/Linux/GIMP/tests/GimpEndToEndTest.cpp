// The adapter in a real GIMP: gimp-console in the test's home, the adapter's
// folder on its plug-in path, the real agent (Typewarden) with a library of
// two faces that no fontconfig folder holds, and the dialog library with its
// scripted dialog program. Every test skips where GIMP is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GimpSession.h"
#include "GimpTestAgent.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"

namespace
{
// Gives each test an agent of its own, a fresh folder and the plug-in folder, and holds a lock
// file for as long as that agent runs. The tests drive GIMP by Script-Fu through GimpSession and
// ask FaceIsActive from outside GIMP what the agent has activated.
class GimpEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipped before the lock is opened: TearDown still runs after a skipped SetUp and then
        // finds mLock at -1.
        if (GimpConsolePath().empty())
            GTEST_SKIP() << "gimp-console is not installed";
        // One agent scenario of the plug-in tests at a time.
        mLock = ::open(FM_AGENT_TESTS_LOCK, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        // Opened with O_CLOEXEC because a flock belongs to the open file: a started program that
        // inherited the descriptor would keep the lock after TearDown closed it here.
        ASSERT_GE(mLock, 0);
        // Waits, without a limit, until another holder of the lock is done.
        ASSERT_EQ(::flock(mLock, LOCK_EX), 0);
        mFolder = FmTestMakeTempFolder("gimp");
        ASSERT_TRUE(mAgent.Start(mFolder));
        // The later checks that the face is active prove something only if it was not active at
        // the start.
        ASSERT_FALSE(FaceIsActive(kSvgFace));
        mPluginFolder = GimpTestAgent::PluginFolder();
    }

    void TearDown() override
    {
        // The agent stops before the lock is let go, so the next holder does not meet it still
        // running.
        mAgent.Stop();
        if (mLock >= 0)
            ::close(mLock);
    }

    int mLock = -1;
    GimpTestAgent mAgent;
    std::string mFolder;
    std::string mPluginFolder;
};
}  // namespace

// Draws three pictures: the SVG through gimp-file-load, the same SVG through file-svg-load once
// the face is active, and one whose family nobody has. The first must equal the second and differ
// from the third.
TEST_F(GimpEndToEndTest, AnSvgsFaceIsActiveBeforeGimpsLoaderRendersIt)
{
    const std::string svg = mFolder + "/art.svg";
    const std::string absent = mFolder + "/absent.svg";
    Write(svg, Svg(kSvgFamily, true));
    Write(absent, Svg("Corvanta Absent Family", false));
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    auto png = [&](const std::string& name) { return mFolder + "/" + name + ".png"; };
    // Builds the script that merges the image's visible layers into one drawable, since the PNG
    // procedure saves a single drawable, and writes it under the given name.
    auto saveAs = [&](const std::string& image, const std::string& name)
    {
        return "(let ((d (car (gimp-image-merge-visible-layers " + image +
               " CLIP-TO-IMAGE)))) (file-png-save2 "
               "RUN-NONINTERACTIVE " +
               image + " d \"" + png(name) + "\" \"" + png(name) + "\" 0 9 0 0 0 0 0 0 0))";
    };
    // Counts the families GIMP lists under this name: 0 here and 1 after the load, so it is the
    // load that adds the family to the running GIMP.
    const auto before = gimp.Eval("(gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Svg\"))))");
    EXPECT_TRUE(Says(before, "0")) << Said(before) << gimp.Transcript();
    // gimp-file-load picks the loader by the file: ours, ahead of GIMP's.
    const auto loaded = gimp.Eval("(define ours (car (gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg +
                                  "\"))) " + saveAs("ours", "ours") +
                                  " (gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Svg\"))))");
    EXPECT_TRUE(Says(loaded, "1")) << "GIMP lists the activated family\n" << Said(loaded) << gimp.Transcript();
    (void)gimp.Eval("(define own (car (file-svg-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\" 90 0 0 0))) " +
                    saveAs("own", "own") + " (define gone (car (file-svg-load RUN-NONINTERACTIVE \"" + absent +
                    "\" \"" + absent + "\" 90 0 0 0))) " + saveAs("gone", "absent"));
    EXPECT_TRUE(FaceIsActive(kSvgFace)) << "the face stays active while its image is open";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    const std::string ours = Read(png("ours"));
    // Without this, two unreadable pictures would compare equal below as two empty strings.
    ASSERT_FALSE(ours.empty()) << gimp.Transcript();
    EXPECT_EQ(ours, Read(png("own"))) << "our loader gives the image GIMP's loader gives with the face active";
    EXPECT_NE(ours, Read(png("absent"))) << "and that image is drawn with the library face, not a substitute";
}

TEST_F(GimpEndToEndTest, TextLayersKeepTheirFacesActiveAndSavedFilesCarryTheirRecords)
{
    const std::string xcf = mFolder + "/text.xcf";
    const std::string psd = mFolder + "/text.psd";
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    // Builds the script for a white image with one text layer in the library family. It defines
    // two Scheme variables, the image under the given name and its background layer under that
    // name with -bg, which the later scripts use.
    auto image = [&](const std::string& name)
    {
        return "(define " + name + " (car (gimp-image-new 200 60 RGB))) (define " + name + "-bg (car (gimp-layer-new " +
               name +
               " 200 60 RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL))) "
               "(gimp-image-insert-layer " +
               name + " " + name + "-bg 0 0) (gimp-drawable-fill " + name + "-bg FILL-WHITE) (gimp-text-fontname " +
               name + " -1 4 4 \"Text\" 0 TRUE 30 PIXELS \"" + kTextFamily + "\")";
    };
    // Both images exist before the one check runs, so the face has two users when the first of
    // them is deleted.
    const auto made = gimp.Eval(image("one") + " " + image("two") +
                                " (corvanta-check-document-fonts RUN-NONINTERACTIVE one one-bg)"
                                " (gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Gimp\"))))");
    EXPECT_TRUE(Says(made, "1")) << "the text layers' face is active and listed\n" << Said(made) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive(kTextFace));
    (void)gimp.Eval("(gimp-xcf-save 0 one one-bg \"" + xcf + "\" \"" + xcf +
                    "\") (gimp-file-save RUN-NONINTERACTIVE one one-bg \"" + psd + "\" \"" + psd + "\")");
    // Closing one of the two images sharing the face keeps it active.
    (void)gimp.Eval("(gimp-image-delete one) (corvanta-check-document-fonts RUN-NONINTERACTIVE two two-bg)");
    EXPECT_TRUE(FaceIsActive(kTextFace)) << "the other image still uses the face";
    (void)gimp.Eval(
        "(gimp-image-delete two) (define three (car (gimp-image-new 10 10 RGB)))"
        "(define three-bg (car (gimp-layer-new three 10 10 RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL)))"
        "(gimp-image-insert-layer three three-bg 0 0)"
        "(corvanta-check-document-fonts RUN-NONINTERACTIVE three three-bg)");
    // The check takes an image and a layer, and none is left once two is deleted. Image three has
    // no text and only gives the check something to run on.
    EXPECT_FALSE(FaceIsActive(kTextFace)) << "closing the last image using the face deactivated it";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();

    const std::string saved = Read(xcf);
    EXPECT_NE(saved.find("corvanta-glyphseal"), std::string::npos) << "the XCF carries the record's parasite";
    // The record lies in the XCF as plain text, so its string element can be searched for in the
    // raw bytes.
    EXPECT_NE(saved.find(std::string("<string>") + kTextFace + "</string>"), std::string::npos);
    // The toolkit has to be started before the PSD's record is read, and is ended after the last
    // use.
    ASSERT_EQ(InitializeGlyphsealXMP(), 0);
    CFMutableArrayRef slug = nullptr;
    EXPECT_EQ(ReadXMPGlyphSealSlugFromFile(psd, &slug), 0);
    // An ASSERT, because the count below must not be asked of a null array.
    ASSERT_NE(slug, nullptr) << "the exported PSD carries the record";
    ASSERT_EQ(CFArrayGetCount(slug), 1);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(slug, 0)),
                                               kGM_PostScriptNameKey),
              kTextFace);
    // The read handed the array over through the pointer, so the test releases it.
    CFRelease(slug);
    TerminateGlyphsealXMP();
}
