// The adapter in a real GIMP: gimp-console in the test's home, the adapter's
// folder on its plug-in path, the real agent (Typewarden) with a library of
// two faces that no fontconfig folder holds, and the dialog library with its
// scripted dialog program; a crash of the resident extension. Every test
// skips where GIMP is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <iterator>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AgentAnswerCheck.h"
#include "FmAgentAtQuit.h"
#include "FmProcessFiles.h"
#include "FmRealNamedFaces.h"
#include "GimpHostileSvg.h"
#include "GimpSession.h"
#include "GimpTestAgent.h"
#include "GimpXcfBytes.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"

namespace
{
const std::string kUrwType1Folder = "/usr/share/fonts/type1/urw-base35/";
const std::string kUrwOpenTypeFolder = "/usr/share/fonts/opentype/urw-base35/";
const std::string kNotoFolder = "/usr/share/fonts/truetype/noto/";

class GimpEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GimpConsolePath().empty())
            GTEST_SKIP() << "gimp-console is not installed";
        // One agent scenario of the plug-in tests at a time.
        mLock = ::open(FM_AGENT_TESTS_LOCK, O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(mLock, 0);
        ASSERT_EQ(::flock(mLock, LOCK_EX), 0);
        mFolder = FmTestMakeTempFolder("gimp");
        // The agent, GIMP and this process see the library's copies of the
        // real faces only, as a user who never installed them would.
        for (const SFmRealNamedFace& face : FmRealNamedFaces())
            mRealFaceFiles.push_back(face.path);
        mSandboxFonts = std::getenv("FONTCONFIG_FILE") != nullptr ? std::getenv("FONTCONFIG_FILE") : "";
        // URW's too, Type 1 and OpenType: a library's Type 1 face then has
        // no twin a host draws in its place.
        std::vector<std::string> hidden = mRealFaceFiles;
        hidden.push_back(kUrwType1Folder + "C059-Roman.t1");
        hidden.push_back(kUrwOpenTypeFolder + "C059-Roman.otf");
        hidden.push_back("/usr/share/fonts/X11/Type1/C059-Roman.pfb");
        // And Noto's, whose widths and weights SVG text asks for.
        hidden.push_back(kNotoFolder + "NotoSerif-Regular.ttf");
        HideSystemCopies(mFolder, hidden);
        ASSERT_TRUE(mAgent.Start(mFolder)) << mAgent.Why();
        ASSERT_FALSE(FaceIsActive(kSvgFace));
        mPluginFolder = GimpTestAgent::PluginFolder();
    }

    void TearDown() override
    {
        mAgent.Stop();
        // An agent the plug-in relaunched that the test did not adopt.
        if (!mFolder.empty())
            (void)FmEndProcessesOf(mFolder);
        if (!mSandboxFonts.empty())
            ::setenv("FONTCONFIG_FILE", mSandboxFonts.c_str(), 1);
        if (mLock >= 0)
            ::close(mLock);
    }

    // A document opened with the agent stopped (before GIMP started, or
    // while it runs), then one after it resumed.
    void OpenWithTheAgentStopped(bool beforeGimp);

    // Adds the faces (file, PostScript name) to the library, each inactive
    // before, and writes the preferences with logging on.
    void AddInactiveFaces(const std::vector<std::pair<std::string, std::string>>& faces)
    {
        std::vector<std::string> files;
        for (const auto& [file, face] : faces)
        {
            files.push_back(file);
            ASSERT_FALSE(FaceIsActive(face.c_str())) << face << " starts inactive";
        }
        ASSERT_TRUE(mAgent.AddFaces(files));
        ASSERT_TRUE(mAgent.WritePreferences(true));
    }

    // Adds Noto's faces (PostScript names that are their files' names) of
    // both lists, each inactive before.
    void AddInactiveNotoFaces(const std::vector<std::string>& asked, const std::vector<std::string>& others)
    {
        std::vector<std::pair<std::string, std::string>> all;
        for (const std::vector<std::string>& faces : {asked, others})
            for (const std::string& face : faces)
                all.emplace_back(kNotoFolder + face + ".ttf", face);
        AddInactiveFaces(all);
    }

    // The SVG at svg, whose sheet's rules give its text the faces asked: GIMP
    // without the plug-in draws it with substitutes; through the plug-in's
    // loader those faces are active when it returns, none of others, and
    // the file is drawn as the control draws it.
    void ExpectTheRulesFacesActiveAndDrawnAsTheControl(const std::string& svg, const std::vector<std::string>& asked,
                                                       const std::vector<std::string>& others);

    // An empty plug-in folder, for a GIMP without the plug-in.
    std::string NoPluginFolder()
    {
        const std::string folder = mFolder + "/no-plug-ins";
        ::mkdir(folder.c_str(), 0700);
        return folder;
    }

    // The image file GIMP exports as name: pixels only, as a PNG's colour
    // profile carries the time GIMP made it.
    std::string Ppm(const std::string& name) const { return mFolder + "/" + name + ".ppm"; }

    // Script-Fu that flattens image and exports it as name.
    std::string ExportPixels(const std::string& image, const std::string& name) const
    {
        return "(let ((d (car (gimp-image-flatten " + image + ")))) (file-ppm-save RUN-NONINTERACTIVE " + image +
               " d \"" + Ppm(name) + "\" \"" + Ppm(name) + "\" 1))";
    }

    // The control: the whole library activated by fontctl (each of faces
    // then active) and GIMP without the plug-in running script, which
    // exports "control". The file exported as "ours" is drawn as it is, and
    // not as "substituted".
    void ExpectDrawnAsTheControl(const std::vector<std::string>& faces, const std::string& script)
    {
        ASSERT_EQ(mAgent.Fontctl("-activateWorkgroups ids=" + std::to_string(mAgent.Library())), 0);
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                return std::all_of(faces.begin(), faces.end(),
                                   [](const std::string& face) { return FaceIsActive(face.c_str()); });
            },
            30000));
        {
            GimpSession gimp(NoPluginFolder());
            ASSERT_TRUE(gimp.Started());
            (void)gimp.Eval(script);
            EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
        }
        const std::string ours = Read(Ppm("ours"));
        ASSERT_FALSE(ours.empty());
        ASSERT_FALSE(Read(Ppm("control")).empty());
        EXPECT_TRUE(ours == Read(Ppm("control"))) << "drawn with the faces the control draws it with";
        EXPECT_TRUE(ours != Read(Ppm("substituted"))) << "and not with substitutes";
    }

    int mLock = -1;
    GimpTestAgent mAgent;
    std::string mFolder;
    std::string mPluginFolder;
    std::vector<std::string> mRealFaceFiles;
    std::string mSandboxFonts;
};
}  // namespace

TEST_F(GimpEndToEndTest, AnSvgsFaceIsActiveBeforeGimpsLoaderRendersIt)
{
    const std::string svg = mFolder + "/art.svg";
    const std::string absent = mFolder + "/absent.svg";
    Write(svg, Svg(kSvgFamily, true));
    Write(absent, Svg("Corvanta Absent Family", false));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const auto before = gimp.Eval("(gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Svg\"))))");
    EXPECT_TRUE(Says(before, "0")) << Said(before) << gimp.Transcript();
    // gimp-file-load picks the loader by the file: ours, ahead of GIMP's.
    const auto loaded = gimp.Eval("(define ours (car (gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg +
                                  "\"))) " + ExportPixels("ours", "ours") +
                                  " (gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Svg\"))))");
    EXPECT_TRUE(Says(loaded, "1")) << "GIMP lists the activated family\n" << Said(loaded) << gimp.Transcript();
    (void)gimp.Eval("(define own (car (file-svg-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\" 90 0 0 0))) " +
                    ExportPixels("own", "own") + " (define gone (car (file-svg-load RUN-NONINTERACTIVE \"" + absent +
                    "\" \"" + absent + "\" 90 0 0 0))) " + ExportPixels("gone", "absent"));
    EXPECT_TRUE(FaceIsActive(kSvgFace)) << "the face stays active while its image is open";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    const std::string ours = Read(Ppm("ours"));
    ASSERT_FALSE(ours.empty()) << gimp.Transcript();
    EXPECT_EQ(ours, Read(Ppm("own"))) << "our loader gives the image GIMP's loader gives with the face active";
    EXPECT_NE(ours, Read(Ppm("absent"))) << "and that image is drawn with the library face, not a substitute";

    // The log: the file's face activated, then GIMP's loader run.
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string log =
        Read((state != nullptr ? std::string(state) : std::string(std::getenv("HOME")) + "/.local/state") +
             "/corvanta/logs/GIMP2.10.log");
    const std::size_t entering = log.find("Entering AutoActivateDocument('" + svg + "'");
    const std::size_t activating = log.find("Ready to batch-activate 1 fonts", entering);
    const std::size_t exiting = log.find("Exiting AutoActivateDocument('" + svg + "'", activating);
    const std::size_t loading = log.find("Running GIMP's loader 'file-svg-load' for '" + svg + "'", exiting);
    EXPECT_NE(entering, std::string::npos) << log;
    EXPECT_NE(activating, std::string::npos) << log;
    EXPECT_NE(exiting, std::string::npos) << log;
    EXPECT_NE(loading, std::string::npos) << "GIMP's loader runs after the activation\n" << log;
}

namespace
{
// Script-Fu that makes the white image name of width x height (its
// background layer name-bg) with a text layer of 30 pixels for each (text,
// font), one under the other.
std::string TextImage(const std::string& name, const std::vector<std::pair<std::string, std::string>>& layers,
                      int width = 300, int height = 120)
{
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    std::string script = "(define " + name + " (car (gimp-image-new " + size + " RGB))) (define " + name +
                         "-bg (car (gimp-layer-new " + name + " " + size +
                         " RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL))) (gimp-image-insert-layer " + name + " " + name +
                         "-bg 0 0) (gimp-drawable-fill " + name + "-bg FILL-WHITE)";
    int y = 4;
    for (const auto& [text, font] : layers)
    {
        script += " (gimp-text-fontname " + name + " -1 4 " + std::to_string(y) + " \"" + text +
                  "\" 0 TRUE 30 PIXELS \"" + font + "\")";
        y += 56;
    }
    return script;
}

// An image of 200 x 60 with a text layer in the library's text face.
std::string TextImage(const std::string& name)
{
    return TextImage(name, {{"Text", kTextFamily}}, 200, 60);
}

// Script-Fu that opens the file as name and says so.
std::string OpenAs(const std::string& name, const std::string& path)
{
    return "(define " + name + " (car (gimp-file-load RUN-NONINTERACTIVE \"" + path + "\" \"" + path +
           "\"))) (gimp-message \"opened " + name + "\")";
}

// Script-Fu that says whether the image carries the extension's record,
// which the extension attaches once GIMP lists the fonts it activated for it.
std::string SaysWhetherRecorded(const std::string& image)
{
    return "(gimp-message (if (member \"corvanta-glyphseal\" (cadr (gimp-image-get-parasite-list " + image +
           "))) \"recorded\" \"none\"))";
}

std::string PluginLog()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    return Read((state != nullptr ? std::string(state) : std::string(std::getenv("HOME")) + "/.local/state") +
                "/corvanta/logs/GIMP2.10.log");
}

std::size_t TimesToldNotResponding(const std::string& log)
{
    const std::string told = "'AgentNotRespondingHeader' / 'AgentNotRespondingMessage'";
    std::size_t count = 0;
    for (std::size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1))
        ++count;
    return count;
}

// Resumes the agent whatever the test's end: the fixture's stop needs it.
struct SResumes
{
    GimpTestAgent& agent;
    ~SResumes() { (void)agent.Signal(SIGCONT); }
};
}  // namespace

void GimpEndToEndTest::OpenWithTheAgentStopped(bool beforeGimp)
{
    const std::string first = mFolder + "/stopped.svg";
    const std::string next = mFolder + "/resumed.svg";
    Write(first, Svg(kSvgFamily, true));
    Write(next, Svg(kSvgFamily, true));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    SResumes resumes{mAgent};
    if (beforeGimp)
    {
        ASSERT_TRUE(mAgent.Signal(SIGSTOP));
    }
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    (void)gimp.Eval("(gimp-message \"ready\")");
    // The About item's label, fixed as GIMP queries the extension, names the
    // same product whether the agent answered then or not.
    const auto about = gimp.Eval("(gimp-message (car (gimp-procedural-db-proc-info \"corvanta-about\")))");
    EXPECT_TRUE(Says(about, "About Tressory Lumera Auto-Activation\xE2\x80\xA6")) << Said(about) << gimp.Transcript();
    // What the check's status says; a failed call raises a Script-Fu error.
    const std::string check =
        "(gimp-message (catch \"failed\" (corvanta-check-document-fonts RUN-NONINTERACTIVE made made-bg) \"checked\"))";
    if (!beforeGimp)
    {
        // An image the extension follows, checked while the agent answers.
        const auto checked = gimp.Eval(
            "(define made (car (gimp-image-new 10 10 RGB))) (define made-bg (car (gimp-layer-new made 10 10 "
            "RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL))) (gimp-image-insert-layer made made-bg 0 0) " +
            check);
        ASSERT_TRUE(Says(checked, "checked")) << Said(checked) << gimp.Transcript();
        ASSERT_TRUE(mAgent.Signal(SIGSTOP));
    }

    // GIMP's own opening of such a file, as the machine's load makes it now:
    // the adapter's opening runs two plug-in processes, its loader and
    // GIMP's, each costing about this; the rest is the stopped agent's. The
    // first opening of a session is not timed: it carries GIMP's own work
    // for its first file, which the adapter has no part in and which takes
    // over half a minute on a loaded machine.
    const std::string reference = mFolder + "/reference.svg";
    Write(reference, Svg(kSvgFamily, true));
    const std::string ownOpening = "(file-svg-load RUN-NONINTERACTIVE \"" + reference + "\" \"" + reference +
                                   "\" 90 0 0 0) (gimp-message \"opened own\")";
    const auto warm = gimp.Eval(ownOpening);
    ASSERT_TRUE(Says(warm, "opened own")) << Said(warm) << gimp.Transcript();
    auto start = std::chrono::steady_clock::now();
    const auto own = gimp.Eval(ownOpening);
    const double ownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(Says(own, "opened own")) << Said(own) << gimp.Transcript();

    start = std::chrono::steady_clock::now();
    const auto opened = gimp.Eval(OpenAs("one", first));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(Says(opened, "opened one")) << Said(opened) << gimp.Transcript();
    // At most the opening's own check and a poll's under way wait for the
    // agent, and the loader's call into the extension takes well under a
    // second; an opening held by the IPC would wait 10 s or more.
    const double heldBound = (AgentAnswerCheck::kAnswerTimeoutMs + AgentAnswerCheck::kAnswerAgainMs) / 1000.0 + 1.0;
    EXPECT_LT(seconds - 2 * ownSeconds, heldBound)
        << "the opening is not held by the stopped agent: " << seconds << " s, GIMP's own " << ownSeconds << " s";
    EXPECT_FALSE(FaceIsActive(kSvgFace)) << "nothing activated meanwhile";
    if (!beforeGimp)
    {
        // A check the agent cannot answer fails.
        const auto failed = gimp.Eval(check);
        EXPECT_TRUE(Says(failed, "failed")) << Said(failed) << gimp.Transcript();
    }

    ASSERT_TRUE(mAgent.Signal(SIGCONT));
    ASSERT_TRUE(EventuallyTrue([&] { return mAgent.Fontctl("-handshake") == 0; }, 10000)) << "the agent serves again";
    const auto reopened = gimp.Eval(OpenAs("two", next));
    EXPECT_TRUE(Says(reopened, "opened two")) << Said(reopened) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive(kSvgFace)) << "the next opening activates again";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();

    const std::string log = PluginLog();
    EXPECT_EQ(TimesToldNotResponding(log), 1u) << "told once\n" << log;
    EXPECT_EQ(log.find("TressoryOldVersion"), std::string::npos) << "no false old-version warning";
}

// A stopped agent (SIGSTOP) takes the plug-in's bytes and never answers:
// GIMP's opening of a file waits for it a bounded time and opens it without
// activation, the user is told once (logged, gimp-console has nobody to
// answer) that the agent does not respond, and once it resumes the next
// opening activates again.
TEST_F(GimpEndToEndTest, AStoppedAgentHoldsNoOpeningAndTheNextOneAfterItResumesActivates)
{
    OpenWithTheAgentStopped(false);
}

// Stopped before GIMP starts: start-up does not wait for it, claims no old
// version, and connects at the first opening after it resumes.
TEST_F(GimpEndToEndTest, AnAgentStoppedBeforeGimpStartsIsConnectedAtTheFirstOpeningAfterItResumes)
{
    OpenWithTheAgentStopped(true);
}

TEST_F(GimpEndToEndTest, TextLayersKeepTheirFacesActiveAndSavedFilesCarryTheirRecords)
{
    const std::string xcf = mFolder + "/text.xcf";
    const std::string psd = mFolder + "/text.psd";
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    // The check is done when it returns.
    const auto made = gimp.Eval(
        TextImage("one") + " " + TextImage("two") + " (corvanta-check-document-fonts RUN-NONINTERACTIVE one one-bg) " +
        SaysWhetherRecorded("one") + " (gimp-message (number->string (car (gimp-fonts-get-list \"Corvanta Gimp\"))))");
    EXPECT_TRUE(Says(made, "recorded")) << Said(made) << gimp.Transcript();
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
    // GIMP tells of no close: the extension's next poll meets it.
    EXPECT_TRUE(EventuallyTrue([] { return !FaceIsActive(kTextFace); }, 30000))
        << "closing the last image using the face deactivated it";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();

    const std::string saved = Read(xcf);
    EXPECT_NE(saved.find("corvanta-glyphseal"), std::string::npos) << "the XCF carries the record's parasite";
    EXPECT_NE(saved.find(std::string("<string>") + kTextFace + "</string>"), std::string::npos);
    ASSERT_EQ(InitializeGlyphsealXMP(), 0);
    CFMutableArrayRef slug = nullptr;
    EXPECT_EQ(ReadXMPGlyphSealSlugFromFile(psd, &slug), 0);
    ASSERT_NE(slug, nullptr) << "the exported PSD carries the record";
    ASSERT_EQ(CFArrayGetCount(slug), 1);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(slug, 0)),
                                               kGM_PostScriptNameKey),
              kTextFace);
    CFRelease(slug);
    TerminateGlyphsealXMP();
}

namespace
{
// The library procedures GIMP knows, each "name = label".
std::vector<std::string> LibraryProcedures(GimpSession& gimp)
{
    auto lines = gimp.Eval(
        "(for-each (lambda (n) (gimp-message (string-append n \" = \" (car "
        "(gimp-procedural-db-proc-info n))))) (cadr (gimp-procedural-db-query "
        "\"^corvanta-library-\" \"\" \"\" \"\" \"\" \"\" \"\")))");
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Mark(const std::string& label)
{
    return "\xE2\x9C\x93 " + label;
}
}  // namespace

TEST_F(GimpEndToEndTest, TheLibrarySubmenuFollowsTheLibrariesAndMarksTheCurrentOne)
{
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const std::string first = "corvanta-library-" + std::to_string(mAgent.Library());
    const auto atStart = LibraryProcedures(gimp);
    EXPECT_TRUE(Says(atStart, first + " = " + Mark("GIMP"))) << Said(atStart) << gimp.Transcript();

    const int32_t second = mAgent.CreateLibrary("Second");
    ASSERT_GT(second, 0);
    const std::string added = "corvanta-library-" + std::to_string(second) + " = Second";
    std::vector<std::string> now;
    EXPECT_TRUE(EventuallyTrue([&] { return Says(now = LibraryProcedures(gimp), added); }, 30000))
        << "a new library gets its procedure\n"
        << Said(now);
    EXPECT_TRUE(Says(now, first + " = " + Mark("GIMP"))) << Said(now);

    // Choosing another library moves the mark (Script-Fu knows the
    // procedures that were there when it started: the agent's own library).
    std::string other;
    for (const std::string& line : now)
        if (line.find(" = ") != std::string::npos && line.find(first + " ") != 0 && line.find(added) != 0 &&
            line.find("-all ") == std::string::npos)
            other = line.substr(0, line.find(" = "));
    ASSERT_FALSE(other.empty()) << Said(now);
    const std::string otherLabel = [&]
    {
        for (const std::string& line : now)
            if (line.find(other + " = ") == 0)
                return line.substr(other.size() + 3);
        return std::string();
    }();
    const auto chosen = gimp.Eval("(" + other + " RUN-NONINTERACTIVE)");
    // The submenu is installed again procedure by procedure, so a listing
    // in between can miss some: wait for the whole new state.
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            now = LibraryProcedures(gimp);
            return Says(now, other + " = " + Mark(otherLabel)) && Says(now, first + " = GIMP");
        },
        10000))
        << Said(now) << Said(chosen) << gimp.Transcript();

    ASSERT_EQ(mAgent.Fontctl("-deleteWorkgroup workgroupId=" + std::to_string(second)), 0);
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            now = LibraryProcedures(gimp);
            return !Says(now, added) &&
                   !Says(now, "corvanta-library-" + std::to_string(second) + " = " + Mark("Second"));
        },
        30000))
        << "a removed library loses its procedure\n"
        << Said(now);

    // A document command needs an image.
    const auto refused = gimp.Eval(
        "(gimp-message (if (catch #f (corvanta-collect-fonts RUN-NONINTERACTIVE -1 -1) #t) "
        "\"collected\" \"refused\"))");
    EXPECT_TRUE(Says(refused, "refused")) << Said(refused) << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
}

namespace
{
// The dialogs the requests log names, in order (messages sent to an open
// dialog included).
std::vector<std::string> DialogsIn(const std::string& requests)
{
    std::vector<std::string> dialogs;
    const std::string key = "<key>Dialog</key>";
    for (std::size_t at = requests.find(key); at != std::string::npos; at = requests.find(key, at + 1))
    {
        const std::size_t open = requests.find("<string>", at);
        const std::size_t close = requests.find("</string>", open);
        if (open == std::string::npos || close == std::string::npos)
            break;
        dialogs.push_back(requests.substr(open + 8, close - open - 8));
    }
    return dialogs;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "" : ", ") + name;
    return all;
}


// The dialog program's answer file: a dictionary of keys and plist values.
std::string Answer(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}
}  // namespace

TEST_F(GimpEndToEndTest, TheCommandBoxRunsTheCommandItsButtonNames)
{
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const std::string requests = mFolder + "/requests";
    const std::string collected = mFolder + "/collected";
    Write(mFolder + "/save-folder.plist",
          Answer("<key>Button</key><integer>1</integer><key>Path</key><string>" + collected + "</string>"));
    (void)gimp.Eval(TextImage("one"));
    const struct
    {
        const char* title;
        std::string script;
        // The dialogs shown, in order.
        std::vector<std::string> shown;
    } cases[] = {
        {"closing the box runs nothing", "CommandBox button -1\n", {"CommandBox"}},
        {"checking the document's fonts shows nothing more", "CommandBox button 6\n", {"CommandBox"}},
        {"about shows the about box, then the box again",
         "CommandBox once button 2\nCommandBox button -1\nAboutBox button 1\n",
         {"CommandBox", "AboutBox", "CommandBox"}},
        {"preferences shows the preferences, then the box again",
         "CommandBox once button 3\nCommandBox button -1\nPreferences button 0\n",
         {"CommandBox", "Preferences", "CommandBox"}},
        {"creating a document set asks for the set's name",
         "CommandBox button 5\nAskForOneString button 0\n",
         {"CommandBox", "AskForOneString"}},
        {"collecting asks where the fonts go",
         "CommandBox button 4\nSaveFolder answer " + mFolder + "/save-folder.plist\n",
         {"CommandBox", "SaveFolder"}},
    };
    for (const auto& c : cases)
    {
        Write(mFolder + "/script", c.script + "MessageBox button 1\n");
        const std::size_t from = Read(requests).size();
        (void)gimp.Eval("(corvanta-auto-activation RUN-NONINTERACTIVE one one-bg)");
        const std::string shown = Read(requests).substr(from);
        EXPECT_EQ(Joined(DialogsIn(shown)), Joined(c.shown)) << c.title << "\n" << shown;
    }
    EXPECT_TRUE(FaceIsActive(kTextFace)) << "the image's face was activated when the extension met the image";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    EXPECT_NE(Output("ls '" + collected + "' 2>/dev/null"), "") << "the image's face was collected into the folder";
}

TEST_F(GimpEndToEndTest, TheIdentificationPreferenceTakesTheRecordInAndOutAndMarksTheImageChanged)
{
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const std::string xcf = mFolder + "/prefs.xcf";
    const std::string psd = mFolder + "/prefs.psd";
    // GIMP's save command marks the image clean; its procedures do not.
    const std::string cleanAsSaved = " (gimp-image-clean-all one)";
    auto preferences = [&](bool identification)
    {
        const std::string file = mFolder + (identification ? "/glyphseal-on.plist" : "/glyphseal-off.plist");
        Write(file,
              Answer("<key>Button</key><integer>1</integer><key>Preferences</key><dict><key>EnableGlyphSeal</key>" +
                     std::string(identification ? "<true/>" : "<false/>") + "</dict>"));
        return "Preferences answer " + file + "\n";
    };
    // Saved, then exported: clean, and its file and the PSD carry the record.
    (void)gimp.Eval(TextImage("one") + " (corvanta-check-document-fonts RUN-NONINTERACTIVE one one-bg)" +
                    " (gimp-xcf-save 0 one one-bg \"" + xcf + "\" \"" + xcf + "\")" +
                    " (gimp-file-save RUN-NONINTERACTIVE one one-bg \"" + psd + "\" \"" + psd + "\")" + cleanAsSaved);
    const struct
    {
        const char* title;
        std::string script;
        bool changed;
        bool recorded;
    } cases[] = {
        {"cancelled, nothing changes", "Preferences button 0\n", false, true},
        {"identification data off takes the record out", preferences(false), true, false},
        {"the preference unchanged changes nothing", preferences(false), false, false},
        {"identification data on puts the record back", preferences(true), true, true},
    };
    ASSERT_EQ(InitializeGlyphsealXMP(), 0);
    for (const auto& c : cases)
    {
        Write(mFolder + "/script", c.script);
        const auto said = gimp.Eval(
            "(corvanta-preferences RUN-NONINTERACTIVE one one-bg)"
            " (gimp-message (if (= (car (gimp-image-is-dirty one)) 0) \"clean\" \"changed\"))"
            " (gimp-message (if (member \"corvanta-glyphseal\" (cadr (gimp-image-get-parasite-list one)))"
            " \"recorded\" \"none\"))"
            " (gimp-xcf-save 0 one one-bg \"" +
            xcf + "\" \"" + xcf + "\") (gimp-file-save RUN-NONINTERACTIVE one one-bg \"" + psd + "\" \"" + psd + "\")" +
            cleanAsSaved);
        EXPECT_TRUE(Says(said, c.changed ? "changed" : "clean")) << c.title << "\n" << Said(said) << gimp.Transcript();
        EXPECT_TRUE(Says(said, c.recorded ? "recorded" : "none")) << c.title << "\n" << Said(said);
        EXPECT_EQ(Read(xcf).find("corvanta-glyphseal") != std::string::npos, c.recorded) << c.title << ": the XCF";
        CFMutableArrayRef slug = nullptr;
        (void)ReadXMPGlyphSealSlugFromFile(psd, &slug);
        EXPECT_EQ(slug != nullptr && CFArrayGetCount(slug) > 0, c.recorded) << c.title << ": the exported PSD";
        if (slug != nullptr)
            CFRelease(slug);
    }
    TerminateGlyphsealXMP();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
}

TEST_F(GimpEndToEndTest, AKilledAgentTurnsTheServicesOff)
{
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const std::string requests = mFolder + "/requests";
    // The relaunch question is declined; the command box closes at once.
    Write(mFolder + "/script", "MessageBox button 2\nCommandBox button -1\n");
    (void)gimp.Eval(
        "(define one (car (gimp-image-new 10 10 RGB)))(define one-bg (car (gimp-layer-new one 10 10 "
        "RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL)))(gimp-image-insert-layer one one-bg 0 0)");
    std::size_t from = Read(requests).size();
    (void)gimp.Eval("(corvanta-auto-activation RUN-NONINTERACTIVE one one-bg)");
    EXPECT_NE(Read(requests).substr(from).find("<string>CommandBox</string>"), std::string::npos)
        << "with the agent running the command box is shown";
    mAgent.Kill();
    // The extension asks whether the agent still runs every few seconds.
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            from = Read(requests).size();
            (void)gimp.Eval("(corvanta-auto-activation RUN-NONINTERACTIVE one one-bg)");
            const std::string shown = Read(requests).substr(from);
            return shown.find("<string>CommandBox</string>") == std::string::npos &&
                   shown.find("<string>MessageBox</string>") != std::string::npos;
        },
        30000))
        << "without the agent the command box gives way to a message\n"
        << Read(requests).substr(from) << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
}

// The resident extension, the agent's client, killed (kill -9) after an
// opening: its faces go as its quit would let them go, and stay when the
// preferences keep fonts open at the quit.
TEST_F(GimpEndToEndTest, AKilledExtensionsFacesGoAsItsQuitWouldLetThemGo)
{
    const std::string svg = mFolder + "/killed.svg";
    Write(svg, Svg(kSvgFamily, true));
    // Kept last: nothing releases the face of the second case.
    for (const bool closeAtQuit : {true, false})
    {
        SCOPED_TRACE(closeAtQuit ? "fonts closed at the quit" : "fonts kept at the quit");
        ASSERT_TRUE(mAgent.WritePreferences(true, closeAtQuit));
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        const auto opened = gimp.Eval(OpenAs("one", svg));
        ASSERT_TRUE(FaceIsActive(kSvgFace)) << Said(opened) << gimp.Transcript();
        const std::vector<pid_t> extensions = AdapterProcesses();
        ASSERT_FALSE(extensions.empty());
        for (const pid_t pid : extensions)
            ::kill(pid, SIGKILL);
        if (closeAtQuit)
        {
            EXPECT_TRUE(EventuallyTrue([] { return !FaceIsActive(kSvgFace); }, 5000))
                << "the killed extension's face is released within a few seconds";
        }
        else
        {
            ASSERT_TRUE(EventuallyTrue([&] { return mAgent.Fontctl("-handshake") == 0; }, 10000));
            std::this_thread::sleep_for(std::chrono::seconds(3));
            EXPECT_TRUE(FaceIsActive(kSvgFace)) << "kept, as the quit would keep it";
        }
        (void)gimp.Quit();
    }
}

namespace
{
// The pipes and sockets the process holds, as /proc names them ("pipe:[n]").
std::vector<std::string> PipesAndSocketsOf(pid_t pid)
{
    std::vector<std::string> held;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && (target.rfind("pipe:", 0) == 0 || target.rfind("socket:", 0) == 0))
            held.push_back(target);
    }
    std::sort(held.begin(), held.end());
    return held;
}
}  // namespace

// With no agent running when GIMP starts, the resident extension starts it,
// holding the pipes GIMP talks to it through: the agent holds none of them,
// so GIMP learns of the extension's end when it is killed, and still loads
// files and quits.
TEST_F(GimpEndToEndTest, AnAgentTheExtensionStartedLeavesGimpAbleToLoadAndQuitAfterTheExtensionIsKilled)
{
    const std::string svg = mFolder + "/started.svg";
    Write(svg, Svg(kSvgFamily, true));
    mAgent.Stop();
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    ASSERT_TRUE(EventuallyTrue([&] { return mAgent.AdoptRelaunched(); }, 60000))
        << "the extension started the agent\n"
        << gimp.Transcript();
    std::vector<pid_t> extension;
    ASSERT_TRUE(EventuallyTrue([&] { return (extension = AdapterProcesses()).size() == 1; }, 60000));
    const std::vector<std::string> extensionHeld = PipesAndSocketsOf(extension.front());
    ASSERT_FALSE(extensionHeld.empty()) << "the extension's pipes to GIMP";
    ASSERT_TRUE(EventuallyTrue([&] { return mAgent.Fontctl("-handshake") == 0; }, 30000));
    const std::vector<std::string> agentHeld = PipesAndSocketsOf(mAgent.Pid());
    ASSERT_FALSE(agentHeld.empty()) << "the sockets the agent serves on";
    std::vector<std::string> shared;
    std::set_intersection(extensionHeld.begin(), extensionHeld.end(), agentHeld.begin(), agentHeld.end(),
                          std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << "the agent holds " << shared.size() << " of the extension's pipes and sockets";

    const auto opened = gimp.Eval(OpenAs("one", svg));
    ASSERT_TRUE(Says(opened, "opened one")) << Said(opened) << gimp.Transcript();
    ::kill(extension.front(), SIGKILL);
    const auto again = gimp.Eval(
        "(catch #f (gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\")) (gimp-message \"tried\")",
        30000);
    EXPECT_TRUE(Says(again, "tried")) << "the next load answers\n" << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(30000), 0) << "GIMP quits\n" << gimp.Transcript();
}

// GIMP quits with the agent stopped or killed at a step of the quit or
// after the opening's reply: the opening says what the agent did, the quit
// takes at most about one call's bound more than with the agent running,
// and once the agent runs again none of GIMP's faces is active.
TEST_F(GimpEndToEndTest, AQuitWithTheAgentStoppedOrKilledEndsInTimeAndLeavesNoFaceActive)
{
    const std::string svg = mFolder + "/quit.svg";
    Write(svg, Svg(kSvgFamily, true));
    ASSERT_TRUE(mAgent.WritePreferences(true, true));
    SFmQuitMeasure measure;
    for (const SFmAgentAtQuit& each : kFmAgentAtQuitCases)
    {
        SCOPED_TRACE(each.when);
        ASSERT_FALSE(FaceIsActive(kSvgFace));
        const std::size_t logFrom = PluginLog().size();
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        const auto opened = gimp.Eval(OpenAs("one", svg));
        ASSERT_TRUE(Says(opened, "opened one")) << Said(opened) << gimp.Transcript();
        ASSERT_TRUE(FaceIsActive(kSvgFace));
        EXPECT_NE(PluginLog().find("1 matched, 1 activated, 0 missing", logFrom), std::string::npos)
            << "the opening's count is what the agent did\n"
            << PluginLog().substr(logFrom);
        struct SResumes
        {
            GimpTestAgent& agent;
            ~SResumes() { (void)agent.Signal(SIGCONT); }
        } resumes{mAgent};
        const double seconds = FmTimeQuitWithTheAgent(
            each.agent, [&] { return mAgent.Signal(SIGSTOP); }, [&] { mAgent.Kill(); },
            [&]
            {
                EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
                // GIMP need not wait for its resident extension: the quit
                // ends with the extension's process.
                EXPECT_TRUE(EventuallyTrue([] { return AdapterProcesses().empty(); }, 60000));
            });
        ASSERT_GE(seconds, 0) << "the agent stopped";
        EXPECT_TRUE(measure.InTime(each.agent, seconds))
            << "the quit took " << seconds << " s, with the agent running " << measure.running << " s\n"
            << PluginLog().substr(logFrom);
        if (FmAgentKilledAtQuit(each.agent))
        {
            ASSERT_TRUE(mAgent.Launch());
        }
        else
        {
            ASSERT_TRUE(mAgent.Signal(SIGCONT));
        }
        ASSERT_TRUE(EventuallyTrue([&] { return mAgent.Fontctl("-handshake") == 0; }, 10000));
        EXPECT_TRUE(EventuallyTrue([] { return !FaceIsActive(kSvgFace); }, 5000))
            << "none of GIMP's faces stays active";
    }
}

// An opening held just before it asks the agent to activate, the agent
// stopped or killed there or with the request in flight: the opening's count
// is what the agent did (a killed agent is relaunched and activates, a
// stopped one activates nothing), the opening goes on within its bound, the
// quit takes at most about one call's bound more than with the agent
// running, and once the agent runs again none of GIMP's faces is active.
TEST_F(GimpEndToEndTest, AnOpeningWithTheAgentStoppedOrKilledAtItsRequestCountsWhatHappened)
{
    // A stopped agent holds the opening about 2 s; a killed one is relaunched.
    constexpr double kOpeningBoundSeconds = 8.0;
    const std::string svg = mFolder + "/held.svg";
    Write(svg, Svg(kSvgFamily, true));
    ASSERT_TRUE(mAgent.WritePreferences(true, true));
    const SFmOpeningHold hold{mFolder + "/open-hold"};
    SFmQuitMeasure measure;
    for (const SFmAgentAtOpen& each : kFmAgentAtOpenCases)
    {
        SCOPED_TRACE(each.when);
        ASSERT_FALSE(FaceIsActive(kSvgFace));
        const std::size_t logFrom = PluginLog().size();
        ::setenv("FM_TEST_OPEN_HOLD", hold.file.c_str(), 1);
        GimpSession gimp(mPluginFolder);
        ::unsetenv("FM_TEST_OPEN_HOLD");
        ASSERT_TRUE(gimp.Started());
        struct SResumes
        {
            GimpTestAgent& agent;
            ~SResumes() { (void)agent.Signal(SIGCONT); }
        } resumes{mAgent};
        hold.Arm();
        auto opening = std::async(std::launch::async, [&] { return gimp.Eval(OpenAs("one", svg)); });
        ASSERT_TRUE(hold.Held()) << "the opening reached its hold";
        const auto released = std::chrono::steady_clock::now();
        ASSERT_TRUE(FmReleaseTheOpeningWithTheAgent(
            each.agent, [&] { return mAgent.Signal(SIGSTOP); }, [&] { mAgent.Kill(); }, [&] { hold.Release(); }))
            << "the agent stopped";
        const auto opened = opening.get();
        const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
        // Taken first, so that the fixture stops it whatever fails below.
        if (FmAgentKilledAtOpen(each.agent))
        {
            ASSERT_TRUE(mAgent.AdoptRelaunched()) << "the plug-in relaunched the agent\n" << PluginLog().substr(logFrom);
        }
        ASSERT_TRUE(Says(opened, "opened one")) << Said(opened) << gimp.Transcript();
        EXPECT_LT(openSeconds, kOpeningBoundSeconds) << "the opening went on in time";
        const bool activated = each.agent != EFmAgentAtOpen::kStoppedWithTheRequestInFlight;
        EXPECT_NE(PluginLog().find(activated ? "1 matched, 1 activated, 0 missing" : "1 matched, 0 activated, 0 missing",
                                   logFrom),
                  std::string::npos)
            << "the opening's count is what the agent did\n"
            << PluginLog().substr(logFrom);
        EXPECT_EQ(FaceIsActive(kSvgFace), activated);
        const auto quitStart = std::chrono::steady_clock::now();
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
        EXPECT_TRUE(EventuallyTrue([] { return AdapterProcesses().empty(); }, 60000));
        const double quitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitStart).count();
        EXPECT_TRUE(measure.InTime(each.agent, quitSeconds))
            << "the quit took " << quitSeconds << " s, with the agent running " << measure.running << " s\n"
            << PluginLog().substr(logFrom);
        ASSERT_TRUE(mAgent.Signal(SIGCONT));
        ASSERT_TRUE(EventuallyTrue([&] { return mAgent.Fontctl("-handshake") == 0; }, 10000));
        EXPECT_TRUE(EventuallyTrue([] { return !FaceIsActive(kSvgFace); }, 5000))
            << "none of GIMP's faces stays active";
    }
}

// libgimp sets fatal-signal handlers of its own in gimp_main: the adapter's
// crash writer must still be the one that answers a crash.
TEST_F(GimpEndToEndTest, ACrashOfTheResidentExtensionWritesOneReport)
{
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    std::vector<pid_t> extension;
    ASSERT_TRUE(EventuallyTrue(
        [&]
        {
            extension = AdapterProcesses();
            return !extension.empty();
        },
        60000))
        << gimp.Transcript();
    // libgimp catches no SIGILL; the writer does, once its callback began.
    const auto catchesIllegalInstruction = [](pid_t pid)
    {
        const std::string status = FmReadProcessFile(pid, "status");
        const size_t at = status.find("SigCgt:");
        return at != std::string::npos &&
               (std::stoull(status.substr(at + 7), nullptr, 16) & (1ull << (SIGILL - 1))) != 0;
    };
    ASSERT_TRUE(EventuallyTrue([&] { return catchesIllegalInstruction(extension.front()); }, 30000));
    const std::string folder = std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/crash-reports";
    // The writer made its folder when it was installed.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    ::kill(extension.front(), SIGSEGV);
    std::vector<std::string> reports;
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            reports.clear();
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                if (entry.path().filename().string().rfind("CorvantaAutoActivationGIMP210_", 0) == 0)
                    reports.push_back(entry.path().string());
            return reports.size() == 1 && Read(reports.front()).find("Binary Images:") != std::string::npos;
        },
        30000))
        << gimp.Transcript();
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = Read(reports.front());
    EXPECT_NE(report.find("Process:         CorvantaAutoActivationGIMP210 [" + std::to_string(extension.front()) + "]"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Thread 0 Crashed:"), std::string::npos);
    (void)gimp.Quit();
}

namespace
{
// A plain SVG as most programs write it: its text names families and
// properties, no PostScript name.
std::string PlainSvg(const std::string& serif, const std::string& bold)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" "
           "height=\"120\" viewBox=\"0 0 240 120\"><rect width=\"240\" height=\"120\" fill=\"white\"/>"
           "<g font-size=\"40\" fill=\"black\"><text x=\"8\" y=\"48\" font-family=\"" +
           serif + "\">Glyph</text><text x=\"8\" y=\"104\" style=\"font-family:'" + bold +
           "', serif;font-weight:bold\">Glyph</text></g></svg>\n";
}

// Seconds GIMP takes to load path (a load that fails counts too); the image
// stays open.
double SecondsToLoad(GimpSession& gimp, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const auto said = gimp.Eval("(catch #f (gimp-file-load RUN-NONINTERACTIVE \"" + path + "\" \"" + path +
                                    "\")) (gimp-message \"tried\")",
                                180000);
    EXPECT_TRUE(Says(said, "tried")) << path << "\n" << gimp.Transcript();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

// Real faces whose PostScript names are not their families without blanks:
// a plain SVG's text, text layers named by font descriptions, and the XCF
// the extension recorded them in, reopened with the faces inactive.
TEST_F(GimpEndToEndTest, RealFacesOfSvgTextTextLayersAndSavedXcfsAreActivatedByTheirOwnNames)
{
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    for (const char* face : {"EBGaramond12-Regular", "LMRoman10-Bold", "EBGaramond12-Italic", "InterDisplay-Bold"})
        ASSERT_FALSE(FaceIsActive(face)) << face << " starts inactive";
    const std::string svg = mFolder + "/plain.svg";
    const std::string absent = mFolder + "/absent.svg";
    const std::string xcf = mFolder + "/real.xcf";
    Write(svg, PlainSvg("EB Garamond", "Latin Modern Roman"));
    Write(absent, PlainSvg("Corvanta Absent Family", "Corvanta Absent Family"));
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());

    // The SVG's faces are active before GIMP's loader renders it.
    (void)gimp.Eval("(define ours (car (gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\"))) " +
                    ExportPixels("ours", "ours"));
    EXPECT_TRUE(FaceIsActive("EBGaramond12-Regular")) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("LMRoman10-Bold")) << gimp.Transcript();
    (void)gimp.Eval("(define own (car (file-svg-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\" 90 0 0 0))) " +
                    ExportPixels("own", "own") + " (define gone (car (file-svg-load RUN-NONINTERACTIVE \"" + absent +
                    "\" \"" + absent + "\" 90 0 0 0))) " + ExportPixels("gone", "absent"));

    // Text layers named as GIMP names fonts: family and style words.
    const auto made = gimp.Eval(
        TextImage("text", {{"Italic", "EB Garamond Italic"}, {"Bold", "Inter Display Bold"}}) +
        " (corvanta-check-document-fonts RUN-NONINTERACTIVE text text-bg) "
        "(gimp-xcf-save 0 text text-bg \"" +
        xcf + "\" \"" + xcf + "\")");
    EXPECT_TRUE(FaceIsActive("EBGaramond12-Italic")) << Said(made) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("InterDisplay-Bold")) << Said(made) << gimp.Transcript();
    const std::string saved = Read(xcf);
    for (const char* face : {"EBGaramond12-Italic", "InterDisplay-Bold"})
        EXPECT_NE(saved.find(std::string("<string>") + face + "</string>"), std::string::npos)
            << "the XCF's record names " << face;

    // Closed, its faces go; reopened, the record brings them back before
    // GIMP renders the layers.
    (void)gimp.Eval(
        "(gimp-image-delete text) (define other (car (gimp-image-new 10 10 RGB)))"
        "(define other-bg (car (gimp-layer-new other 10 10 RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL)))"
        "(gimp-image-insert-layer other other-bg 0 0)"
        "(corvanta-check-document-fonts RUN-NONINTERACTIVE other other-bg)");
    EXPECT_TRUE(EventuallyTrue([] { return !FaceIsActive("EBGaramond12-Italic"); }, 30000))
        << "closing the image deactivated its faces";
    (void)gimp.Eval("(define again (car (gimp-file-load RUN-NONINTERACTIVE \"" + xcf + "\" \"" + xcf + "\")))");
    EXPECT_TRUE(FaceIsActive("EBGaramond12-Italic")) << "the reopened XCF's record\n" << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("InterDisplay-Bold")) << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    if (HasFailure())
        std::cout << Read(std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/logs/GIMP2.10.log");

    const std::string ours = Read(Ppm("ours"));
    ASSERT_FALSE(ours.empty()) << gimp.Transcript();
    EXPECT_EQ(ours, Read(Ppm("own"))) << "our loader gives the image GIMP's gives with the faces active";
    EXPECT_NE(ours, Read(Ppm("absent"))) << "drawn with the library faces, not substitutes";
}

void GimpEndToEndTest::ExpectTheRulesFacesActiveAndDrawnAsTheControl(const std::string& svg,
                                                                     const std::vector<std::string>& asked,
                                                                     const std::vector<std::string>& others)
{
    auto loadAndExport = [&](const char* load, const std::string& name)
    {
        return "(define " + name + " (car (" + load + " RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\"" +
               (std::string(load) == "file-svg-load" ? " 90 0 0 0" : "") + "))) " + ExportPixels(name, name);
    };
    {
        GimpSession gimp(NoPluginFolder());
        ASSERT_TRUE(gimp.Started());
        (void)gimp.Eval(loadAndExport("file-svg-load", "substituted"));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }
    {
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        (void)gimp.Eval("(gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\")");
        for (const std::string& face : asked)
            EXPECT_TRUE(FaceIsActive(face.c_str())) << face << " when the loader returns\n" << gimp.Transcript();
        for (const std::string& face : others)
            EXPECT_FALSE(FaceIsActive(face.c_str())) << face << " is not asked for";
        (void)gimp.Eval(loadAndExport("gimp-file-load", "ours"));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
        if (HasFailure())
            std::cout << PluginLog();
    }
    ExpectDrawnAsTheControl(asked, loadAndExport("file-svg-load", "control"));
}

// Text styled only by a <style> sheet's rules, as vector editors export it
// (a class naming a face by its PostScript name, an id), or only by the
// font shorthand with a weight, slant and width: the faces asked for,
// and only those, are active when GIMP's loader returns.
TEST_F(GimpEndToEndTest, SvgTextStyledBySheetsOrTheFontShorthandHasItsFacesActiveWhenTheLoaderReturns)
{
    const std::vector<std::string> asked = {"P052-Bold", "NotoSerif-Italic", "NotoSerif-LightItalic",
                                            "NotoSerif-SemiCondensedLightItalic"};
    const std::vector<std::string> notAsked = {"P052-Roman", "NotoSerif-Regular", "NotoSerif-Light",
                                               "NotoSerif-SemiCondensed", "NotoSerif-SemiCondensedItalic"};
    std::vector<std::string> files;
    for (const std::vector<std::string>& faces : {asked, notAsked})
        for (const std::string& face : faces)
        {
            files.push_back(face.rfind("P052", 0) == 0 ? kUrwOpenTypeFolder + face + ".otf"
                                                       : kNotoFolder + face + ".ttf");
            ASSERT_FALSE(FaceIsActive(face.c_str())) << face << " starts inactive";
        }
    ASSERT_TRUE(mAgent.AddFaces(files));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" "
        "height=\"120\" viewBox=\"0 0 240 120\">";
    const std::string sheet = mFolder + "/sheet.svg";
    const std::string shorthand = mFolder + "/shorthand.svg";
    Write(sheet,
          head +
              "<defs><style type=\"text/css\"><![CDATA[\n.st0{fill:#1A1A1A;}\n.st1{font-family:'P052-Bold';}\n"
              ".st2{font-size:40px;}\n#caption{font-family:'Noto Serif';font-style:italic}\n]]></style></defs>"
              "<rect width=\"240\" height=\"120\" fill=\"white\"/><text class=\"st0 st1 st2\" x=\"8\" "
              "y=\"48\">Glyph</text><text id=\"caption\" class=\"st0 st2\" x=\"8\" y=\"104\">Glyph</text></svg>\n");
    Write(shorthand, head +
                         "<rect width=\"240\" height=\"120\" fill=\"white\"/><text x=\"8\" y=\"48\" "
                         "style=\"font: italic 300 40px 'Noto Serif'\">Glyph</text><text x=\"8\" y=\"104\" "
                         "style=\"font: italic 300 semi-condensed 40px/1.2 'Noto Serif', serif\">Glyph</text></svg>\n");
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    (void)gimp.Eval("(gimp-file-load RUN-NONINTERACTIVE \"" + sheet + "\" \"" + sheet + "\")");
    EXPECT_TRUE(FaceIsActive("P052-Bold")) << "a class rule's face\n" << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("NotoSerif-Italic")) << "an id rule's face\n" << gimp.Transcript();
    (void)gimp.Eval("(gimp-file-load RUN-NONINTERACTIVE \"" + shorthand + "\" \"" + shorthand + "\")");
    EXPECT_TRUE(FaceIsActive("NotoSerif-LightItalic")) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("NotoSerif-SemiCondensedLightItalic")) << "the shorthand's width\n" << gimp.Transcript();
    for (const std::string& face : notAsked)
        EXPECT_FALSE(FaceIsActive(face.c_str())) << face << " is not asked for";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    if (HasFailure())
        std::cout << PluginLog();
}

// Text styled by a sheet's compound selectors, descendant and child
// combinators, a selector list, an important declaration over a later
// inline one and attribute selectors: the faces those rules give are
// active when GIMP's loader returns, none of the families' others, and GIMP
// draws the file as it draws it with the whole library activated by fontctl.
TEST_F(GimpEndToEndTest, SvgTextStyledByCompoundAndCombinedSelectorsIsDrawnWithTheFacesTheRulesGive)
{
    const std::vector<std::string> asked = {"NotoSans-Italic",   "NotoSans-Black",   "NotoSans-Bold",
                                            "NotoSans-Condensed", "NotoSerif-Regular", "NotoSerif-Italic",
                                            "NotoSerif-Bold"};
    const std::vector<std::string> others = {"NotoSans-Regular",       "NotoSans-BoldItalic",
                                             "NotoSans-CondensedItalic", "NotoSans-CondensedBold",
                                             "NotoSans-ExtraBold",     "NotoSerif-BoldItalic"};
    AddInactiveNotoFaces(asked, others);
    if (HasFatalFailure())
        return;
    const std::string svg = mFolder + "/selectors.svg";
    Write(svg,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" "
          "height=\"330\" viewBox=\"0 0 240 330\"><style type=\"text/css\"><![CDATA[\n"
          "g.layer text { font-family: 'Noto Sans'; font-size: 32px }\ntext.note { font-style: italic }\n"
          "g.layer > text.heavy { font-weight: 900 !important }\n#title.big, tspan.x { font-weight: bold }\n"
          "g.layer g text { font-stretch: condensed }\ntext[data-k] { font-family: 'Noto Serif'; font-size: 32px }\n"
          "[lang|=fr] { font-style: italic }\ntext[data-w$=\"-BOLD\" i] { font-weight: bold }\n"
          "]]></style><rect width=\"240\" height=\"330\" fill=\"white\"/>"
          "<g class=\"layer\"><text class=\"note\" x=\"8\" y=\"40\">Glyph</text><text class=\"heavy\" "
          "style=\"font-weight:normal\" x=\"8\" y=\"84\">Glyph</text><text id=\"title\" class=\"big\" x=\"8\" "
          "y=\"128\">Gly<tspan class=\"x\">ph</tspan></text><g><text x=\"8\" y=\"172\">Glyph</text></g></g>"
          "<text data-k=\"\" x=\"8\" y=\"216\">Glyph</text><text data-k=\"\" lang=\"fr-CA\" x=\"8\" "
          "y=\"260\">Glyph</text><text data-k=\"\" data-w=\"x-bold\" x=\"8\" y=\"304\">Glyph</text></svg>\n");
    ExpectTheRulesFacesActiveAndDrawnAsTheControl(svg, asked, others);
}

// Text styled by a sheet's pseudo-classes (:not(), :nth-child(),
// :first-child, :last-child, :nth-of-type() and :lang()): the faces those
// rules give are active when GIMP's loader returns, none of the families'
// others, and GIMP draws the file as it draws it with the whole library
// activated by fontctl.
TEST_F(GimpEndToEndTest, SvgTextStyledByPseudoClassesIsDrawnWithTheFacesTheRulesGive)
{
    const std::vector<std::string> asked = {"NotoSans-Italic",   "NotoSans-Black",   "NotoSerif-Regular",
                                            "NotoSerif-Bold",    "NotoSerif-Italic", "NotoSans-Condensed",
                                            "NotoSans-ExtraBold", "NotoSans-Regular"};
    const std::vector<std::string> others = {"NotoSans-Bold", "NotoSans-BoldItalic",
                                             "NotoSans-CondensedItalic", "NotoSerif-BoldItalic"};
    AddInactiveNotoFaces(asked, others);
    if (HasFatalFailure())
        return;
    const std::string svg = mFolder + "/pseudo-classes.svg";
    Write(svg,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" "
          "height=\"330\" viewBox=\"0 0 240 330\"><style type=\"text/css\"><![CDATA[\n"
          "text { font-family: 'Noto Sans'; font-size: 32px }\ntext.n:not(.m) { font-style: italic }\n"
          "text.m { font-weight: 900 }\ng.kids > text:first-child { font-family: 'Noto Serif' }\n"
          "g.kids > text:nth-child(2) { font-family: 'Noto Serif'; font-weight: bold }\n"
          "g.kids > text:last-child { font-family: 'Noto Serif'; font-style: italic }\n"
          "text:lang(de) { font-stretch: condensed }\ng.kinds > text:nth-of-type(2) { font-weight: 800 }\n"
          "]]></style><rect width=\"240\" height=\"330\" fill=\"white\"/>"
          "<text class=\"n\" x=\"8\" y=\"36\">Glyph</text><text class=\"n m\" x=\"120\" y=\"36\">Glyph</text>"
          "<g class=\"kids\"><text x=\"8\" y=\"80\">Glyph</text><text x=\"8\" y=\"124\">Glyph</text>"
          "<text x=\"8\" y=\"168\">Glyph</text></g><text xml:lang=\"de-DE\" x=\"8\" y=\"212\">Glyph</text>"
          "<g class=\"kinds\"><rect width=\"1\" height=\"1\" fill=\"white\"/><text x=\"8\" y=\"256\">Glyph</text>"
          "<rect width=\"1\" height=\"1\" fill=\"white\"/><text x=\"8\" y=\"300\">Glyph</text></g></svg>\n");
    ExpectTheRulesFacesActiveAndDrawnAsTheControl(svg, asked, others);
}

// Text styled as GIMP's renderer styles it beyond the commoner selectors:
// the pseudo-classes counted from a parent's end (:nth-last-child(),
// :only-child in a list, :nth-last-of-type()), :first-of-type,
// :not(:empty), :root, the next-sibling combinator, an escaped class, a
// sheet imported from beside the file and the family a <use> gives the
// text it draws; a font shorthand and a family declared important, which
// the renderer drops, activate nothing. The faces those give are active
// when GIMP's loader returns, and GIMP draws the file as it draws it with
// the whole library activated by fontctl.
TEST_F(GimpEndToEndTest, SvgTextStyledByCountsFromTheEndSiblingsImportsAndUsesIsDrawnWithTheFacesTheRulesGive)
{
    const std::vector<std::string> asked = {"NotoSans-Regular",   "NotoSans-Bold",     "NotoSans-Italic",
                                            "NotoSerif-Regular",  "NotoSerif-Bold",    "NotoSerif-Italic",
                                            "NotoSans-Black",     "NotoSans-Condensed", "NotoSerif-ExtraBold",
                                            "NotoSerif-Condensed", "NotoSans-Light"};
    const std::vector<std::string> others = {"NotoSans-BoldItalic", "NotoSerif-BoldItalic"};
    AddInactiveNotoFaces(asked, others);
    if (HasFatalFailure())
        return;
    Write(mFolder + "/more.css", ".h { font-family: 'Noto Serif'; font-stretch: condensed }\n");
    const std::string svg = mFolder + "/further-selectors.svg";
    const std::string dot = "<rect width=\"1\" height=\"1\" fill=\"white\"/>";
    Write(svg,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"240\" height=\"500\" viewBox=\"0 0 240 500\" "
          "font-family=\"Noto Sans\" font-size=\"32\"><style type=\"text/css\"><![CDATA[\n@import url(more.css);\n"
          "g.a > text:nth-last-child(2) { font-weight: bold }\ng.b > text:only-child, p { font-style: italic }\n"
          "text.c:not(:empty) { font-family: 'Noto Serif' }\n:root > text.d { font-family: 'Noto Serif'; "
          "font-weight: bold }\ng.e > text:first-of-type { font-family: 'Noto Serif'; font-style: italic }\n"
          "g.f > text:nth-last-of-type(2) { font-weight: 900 }\nrect.g + text { font-stretch: condensed }\n"
          ".\\31 23 { font-weight: 300 }\ntext.i { font: italic bold 32px 'Noto Sans' !important; font-family: "
          "'Noto Serif' !important }\n]]></style><rect width=\"240\" height=\"500\" fill=\"white\"/>"
          "<g class=\"a\"><text x=\"8\" y=\"36\">Glyph</text>" + dot + "</g>"
          "<g class=\"b\"><text x=\"8\" y=\"80\">Glyph</text></g><text class=\"c\" x=\"8\" y=\"124\">Glyph</text>"
          "<text class=\"d\" x=\"8\" y=\"168\">Glyph</text><g class=\"e\">" + dot +
              "<text x=\"8\" y=\"212\">Glyph</text><text x=\"8\" y=\"212\"/></g><g class=\"f\"><text x=\"8\" "
              "y=\"256\">Glyph</text>" + dot + "<text x=\"8\" y=\"256\"/></g><rect class=\"g\" width=\"1\" "
              "height=\"1\" fill=\"white\"/><text x=\"8\" y=\"300\">Glyph</text><defs><text id=\"u\" x=\"8\" "
              "y=\"344\">Glyph</text></defs><use xlink:href=\"#u\" font-family=\"Noto Serif\" font-weight=\"800\"/>"
              "<text class=\"h\" x=\"8\" y=\"388\">Glyph</text><text class=\"123\" x=\"8\" y=\"432\">Glyph</text>"
              "<text class=\"i\" x=\"8\" y=\"476\">Glyph</text></svg>\n");
    ExpectTheRulesFacesActiveAndDrawnAsTheControl(svg, asked, others);
}

// Text styled by forms GIMP's renderer applies that the reader does not
// decide, or past what it reads: :not() of a selector with a combinator,
// "*|" (any namespace), :link, :not() of :not(), a use of a use chained five
// deep, and the seventieth of seventy imported sheets. Every face GIMP draws
// is active when its loader returns (the reader errs toward a face too
// many), and GIMP draws the file as it draws it with the whole library
// activated by fontctl.
TEST_F(GimpEndToEndTest, SvgTextStyledByFormsTheReaderCannotDecideHasEveryFaceGimpDrawsActive)
{
    const std::vector<std::string> asked = {"NotoSerif-Regular", "NotoSans-Regular", "NotoSans-Bold",
                                            "NotoSans-Italic",   "NotoSerif-Bold",   "NotoSerif-Italic",
                                            "NotoSans-Black"};
    const std::vector<std::string> others = {"NotoSans-BoldItalic", "NotoSerif-BoldItalic"};
    AddInactiveNotoFaces(asked, others);
    if (HasFatalFailure())
        return;
    std::string imports;
    for (int i = 1; i <= 70; ++i)
    {
        const std::string name = "sheet" + std::to_string(i) + ".css";
        imports += "@import url(" + name + ");\n";
        Write(mFolder + "/" + name,
              i == 70 ? ".s { font-weight: 900 }\n" : ".s" + std::to_string(i) + " { fill: black }\n");
    }
    std::string chain = "<text id=\"u0\" x=\"8\" y=\"300\">Glyph</text>";
    for (int i = 1; i <= 5; ++i)
        chain += "<use id=\"u" + std::to_string(i) + "\" xlink:href=\"#u" + std::to_string(i - 1) + "\"/>";
    const std::string svg = mFolder + "/undecided-selectors.svg";
    Write(svg,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"240\" height=\"370\" viewBox=\"0 0 240 370\" "
          "font-family=\"Noto Sans\" font-size=\"32\"><style type=\"text/css\"><![CDATA[\n" + imports +
              "text.p:not(g text) { font-family: 'Noto Serif' }\n*|text.q { font-weight: bold }\n"
              "a:link > text { font-style: italic }\n"
              "text:not(:not(.r)) { font-family: 'Noto Serif'; font-weight: bold }\n"
              "]]></style><rect width=\"240\" height=\"370\" fill=\"white\"/>"
              "<text class=\"p\" x=\"8\" y=\"36\">Glyph</text><g><text class=\"p\" x=\"8\" y=\"80\">Glyph</text></g>"
              "<text class=\"q\" x=\"8\" y=\"124\">Glyph</text><a xlink:href=\"#x\">"
              "<text x=\"8\" y=\"168\">Glyph</text></a><text class=\"r\" x=\"8\" y=\"212\">Glyph</text>"
              "<text class=\"s\" x=\"8\" y=\"256\">Glyph</text>"
              "<defs>" + chain + "</defs><use xlink:href=\"#u5\" font-family=\"Noto Serif\" font-style=\"italic\"/>"
              "</svg>\n");
    ExpectTheRulesFacesActiveAndDrawnAsTheControl(svg, asked, others);
}

// GIMP writes a family whose last word reads as a style word with Pango's
// comma ("Nimbus Roman,"): a check activates the faces such text layers
// mean, and not their family's others.
TEST_F(GimpEndToEndTest, TextLayersNamedWithPangosCommaActivateTheFacesTheyMean)
{
    const std::string lm = "/usr/share/texmf/fonts/opentype/public/lm/";
    const std::vector<std::pair<std::string, const char*>> meant = {
        {kUrwOpenTypeFolder + "NimbusRoman-Regular.otf", "NimbusRoman-Regular"},
        {lm + "lmmonolt10-boldoblique.otf", "LMMonoLt10-BoldOblique"}};
    const std::vector<std::pair<std::string, const char*>> others = {
        {kUrwOpenTypeFolder + "NimbusRoman-Bold.otf", "NimbusRoman-Bold"},
        {lm + "lmmonolt10-regular.otf", "LMMonoLt10-Regular"},
        {lm + "lmmonolt10-bold.otf", "LMMonoLt10-Bold"},
        {lm + "lmmono10-regular.otf", "LMMono10-Regular"}};
    std::vector<std::string> files;
    for (const auto& faces : {meant, others})
        for (const auto& [file, face] : faces)
        {
            files.push_back(file);
            ASSERT_FALSE(FaceIsActive(face)) << face << " starts inactive";
        }
    ASSERT_TRUE(mAgent.AddFaces(files));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const auto said = gimp.Eval(
        TextImage("text", {{"Roman", "Nimbus Roman,"}, {"Mono", "Latin Modern Mono Light, Bold Oblique"}}) +
        " (corvanta-check-document-fonts RUN-NONINTERACTIVE text text-bg) (gimp-message \"checked\")");
    EXPECT_TRUE(Says(said, "checked")) << Said(said) << gimp.Transcript();
    for (const auto& [file, face] : meant)
        EXPECT_TRUE(FaceIsActive(face)) << face << "\n" << gimp.Transcript();
    for (const auto& [file, face] : others)
        EXPECT_FALSE(FaceIsActive(face)) << face << " is not meant";
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    if (HasFailure())
        std::cout << PluginLog();
}

// A text layer whose markup picks faces word by word, as GIMP's text tool
// writes it (<b>, <i>, spans of a family, weight and style): the faces the
// runs are drawn with are active when the loader returns, and none of the
// families' others, and the layer is drawn as GIMP draws it with the whole
// library activated by fontctl.
TEST_F(GimpEndToEndTest, TheFacesATextLayersMarkupSelectsAreActiveWhenTheLoaderReturns)
{
    const std::string inter = "/usr/share/fonts/opentype/inter/";
    const std::vector<std::pair<std::string, std::string>> asked = {
        {inter + "Inter-Regular.otf", "Inter-Regular"},
        {inter + "Inter-Bold.otf", "Inter-Bold"},
        {inter + "Inter-Italic.otf", "Inter-Italic"},
        {inter + "Inter-Black.otf", "Inter-Black"},
        {kNotoFolder + "NotoSans-LightItalic.ttf", "NotoSans-LightItalic"},
        {kNotoFolder + "NotoSerif-Italic.ttf", "NotoSerif-Italic"},
        {kUrwOpenTypeFolder + "URWBookman-LightItalic.otf", "URWBookman-LightItalic"}};
    const std::vector<std::pair<std::string, std::string>> others = {
        {kNotoFolder + "NotoSerif-Regular.ttf", "NotoSerif-Regular"},
        {kUrwOpenTypeFolder + "URWBookman-Light.otf", "URWBookman-Light"},
        {inter + "Inter-BoldItalic.otf", "Inter-BoldItalic"},
        {inter + "Inter-Light.otf", "Inter-Light"},
        {kNotoFolder + "NotoSans-Light.ttf", "NotoSans-Light"},
        {kNotoFolder + "NotoSans-Italic.ttf", "NotoSans-Italic"},
        {kNotoFolder + "NotoSans-Regular.ttf", "NotoSans-Regular"}};
    std::vector<std::pair<std::string, std::string>> all = asked;
    all.insert(all.end(), others.begin(), others.end());
    AddInactiveFaces(all);
    if (HasFatalFailure())
        return;
    const std::string xcf = mFolder + "/markup.xcf";
    auto load = [&](const char* loader, const char* image)
    {
        return "(define " + std::string(image) + " (car (" + loader + " RUN-NONINTERACTIVE \"" + xcf + "\" \"" +
               xcf + "\")))";
    };
    // GIMP keeps a loaded text layer's pixels until the layer changes: a
    // new size has it drawn again, with its markup.
    auto exportAs = [&](const char* image, const std::string& name)
    {
        return "(gimp-text-layer-set-font-size (vector-ref (cadr (gimp-image-get-layers " + std::string(image) +
               ")) 0) 32 PIXELS) " + ExportPixels(image, name);
    };
    // GIMP's procedures set a layer's text but not its markup: the layer is
    // made with a text as long as the markup, which then takes its place in
    // the saved file.
    const std::string markup =
        "<markup>Re <b>Bo</b> <i>It</i> <span font_family=\\\"Noto Sans\\\" font_weight=\\\"300\\\" "
        "font_style=\\\"italic\\\">Li</span> <span font_weight=\\\"900\\\">Bl</span> "
        "<span font_family=\\\"Corvanta Absent Family,Noto Serif\\\" font_style=\\\"italic\\\">Fa</span> "
        "<span font=\\\"Corvanta Absent Family, URW Bookman Light Italic 30px\\\">Bk</span>";
    const std::string placeholder(400, 'x');
    const std::string plain = "(text \"" + placeholder + "\")";
    const std::string padding =
        "<!--" + std::string(plain.size() - std::strlen("(markup \"</markup>\")<!---->") - markup.size(), ' ') + "-->";
    const std::string marked = "(markup \"" + markup + padding + "</markup>\")";
    ASSERT_EQ(marked.size(), plain.size());
    {
        GimpSession gimp(NoPluginFolder());
        ASSERT_TRUE(gimp.Started());
        const auto said = gimp.Eval(
            "(define text (car (gimp-image-new 400 60 RGB))) (define text-bg (car (gimp-layer-new text 400 60 "
            "RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL))) (gimp-image-insert-layer text text-bg 0 0) "
            "(gimp-drawable-fill text-bg FILL-WHITE) (gimp-text-fontname text -1 4 4 \"" + placeholder + "\" 0 TRUE 30 PIXELS \"Inter\") "
            "(gimp-xcf-save 0 text text-bg \"" + xcf + "\" \"" + xcf + "\") (gimp-message \"saved\")");
        ASSERT_TRUE(Says(said, "saved")) << Said(said) << gimp.Transcript();
        std::string bytes = Read(xcf);
        const std::size_t at = bytes.find(plain);
        ASSERT_NE(at, std::string::npos) << "the text layer's text in the saved file";
        Write(xcf, bytes.replace(at, plain.size(), marked));
        // Drawn with substitutes: no face of the library is active.
        (void)gimp.Eval(load("gimp-xcf-load", "substituted") + exportAs("substituted", "substituted"));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }
    {
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        (void)gimp.Eval(load("gimp-file-load", "loaded"));
        for (const auto& [file, face] : asked)
            EXPECT_TRUE(FaceIsActive(face.c_str())) << face << " when the loader returns\n" << gimp.Transcript();
        for (const auto& [file, face] : others)
            EXPECT_FALSE(FaceIsActive(face.c_str())) << face << " is not drawn";
        (void)gimp.Eval(exportAs("loaded", "ours"));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
        if (HasFailure())
            std::cout << PluginLog();
    }
    std::vector<std::string> askedNames;
    for (const auto& [file, face] : asked)
        askedNames.push_back(face);
    ExpectDrawnAsTheControl(askedNames, load("gimp-xcf-load", "control") + exportAs("control", "control"));
}

namespace
{
// The peak resident memory of a process so far, KiB.
long PeakResidentKiB(pid_t pid)
{
    return FmProcessFileNumber(pid, "status", "VmHWM:");
}
}  // namespace

// Files made to hold GIMP's open: each opens within a second of its own open
// in a GIMP without the extension (GIMP's loader turns most of them down, at
// a cost of its own that grows with the machine's load as the extension's
// does), the extension spends under a second on it, its memory peak grows by
// a few tens of MB at most, and it is the same extension, still activating,
// afterwards.
TEST_F(GimpEndToEndTest, HostileFilesOpenWithinASecondAndLeaveTheExtensionAtWork)
{
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    const std::string plain = mFolder + "/plain.svg";
    const std::string anchor = mFolder + "/anchor.svg";
    Write(plain, PlainSvg("EB Garamond", "Latin Modern Roman"));
    Write(anchor, PlainSvg("Corvanta Absent Family", "Corvanta Absent Family"));
    std::string entity = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY e \"" + std::string(100000, 'x') +
                         "\"> ]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><text font-family=\"";
    for (int i = 0; i < 10000; ++i)
        entity += "&e;";
    entity += "\">a</text></svg>\n";
    std::string weights = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g font-family=\"Corvanta Absent Family\">";
    for (int i = 0; i < 20000; ++i)
        weights += "<text font-weight=\"" + std::to_string(i) + "\"/>";
    weights += "</g></svg>\n";
    const struct
    {
        const char* name;
        std::string path;
        std::string bytes;
    } kFiles[] = {
        {"one 100 KB entity referenced 10,000 times in a family", mFolder + "/entity.svg", entity},
        {"20,000 text elements of distinct weights", mFolder + "/weights.svg", weights},
        {"an XCF record of 10,000 distinct faces", mFolder + "/record.xcf", GimpXcfBytes::XcfOfRecord(10000)},
        {"4,000 offsets of one layer of 10,000 parasites", mFolder + "/offsets.xcf",
         GimpXcfBytes::XcfOfOneLayerOffsetAgain()},
        {"text layers naming 4,096 distinct fonts, many twice", mFolder + "/descriptions.xcf",
         GimpXcfBytes::XcfOfDistinctTextLayerFonts()},
        // A value the XMP toolkit's SVG handler parses in the square of its
        // length, and one GIMP's loader refuses as too long.
        {"an 8 MB photo embedded in an SVG", mFolder + "/photo.svg",
         GimpSvgOfEmbeddedPhoto(8 << 20, "CorvantaAbsentFace-Regular", "Corvanta Absent Family")},
        {"a 26 MB SVG GIMP refuses", mFolder + "/refused.svg",
         GimpSvgOfEmbeddedPhoto(26000000, "CorvantaAbsentFace-Regular", "Corvanta Absent Family")},
    };
    for (const auto& file : kFiles)
        Write(file.path, file.bytes);
    std::vector<double> without;
    {
        GimpSession gimp(NoPluginFolder());
        ASSERT_TRUE(gimp.Started());
        // The first open starts GIMP's loaders.
        (void)SecondsToLoad(gimp, anchor);
        for (const auto& file : kFiles)
            without.push_back(SecondsToLoad(gimp, file.path));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }

    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    std::vector<pid_t> extension;
    ASSERT_TRUE(EventuallyTrue([&] { return (extension = AdapterProcesses()).size() == 1; }, 60000))
        << gimp.Transcript();
    auto secondsToOpen = [&](const std::string& path) { return SecondsToLoad(gimp, path); };
    (void)secondsToOpen(anchor);
    const long peakBefore = PeakResidentKiB(extension.front());
    for (std::size_t i = 0; i < std::size(kFiles); ++i)
    {
        const double cpu = ProcessCpuSeconds(extension.front());
        EXPECT_LT(secondsToOpen(kFiles[i].path), without[i] + 1.0) << kFiles[i].name << " without: " << without[i];
        EXPECT_LT(ProcessCpuSeconds(extension.front()) - cpu, 1.0) << kFiles[i].name << ": the extension's seconds";
    }
    EXPECT_LT(PeakResidentKiB(extension.front()) - peakBefore, 64 * 1024) << "KiB more at the extension's peak";
    // Files GIMP's own loader takes seconds over: the extension's own time
    // over the load stays under a second, GIMP's loader still opens the
    // file, and the extension gives back what the open needed.
    const struct
    {
        const char* name;
        std::string path;
        std::string bytes;
    } kSlowForGimp[] = {
        {"100,000 attributes on one element", mFolder + "/attributes.svg", GimpSvgOfAttributes(100000)},
        {"1,000 text elements of 1 KiB family lists", mFolder + "/lists.svg", GimpSvgOfFamilyLists(1000)},
    };
    const pid_t pid = extension.front();
    for (const auto& file : kSlowForGimp)
    {
        Write(file.path, file.bytes);
        ResetPeak(pid);
        const long before = ResidentKiB(pid);
        const double cpu = ProcessCpuSeconds(pid);
        const auto said = gimp.Eval("(gimp-image-delete (car (gimp-file-load RUN-NONINTERACTIVE \"" + file.path +
                                        "\" \"" + file.path + "\"))) (gimp-message \"opened\")",
                                    120000);
        EXPECT_TRUE(Says(said, "opened")) << file.name << "\n" << gimp.Transcript();
        EXPECT_LT(ProcessCpuSeconds(pid) - cpu, 1.0) << file.name << ": the extension's seconds";
        EXPECT_LT(PeakResidentKiB(pid) - before, 64 * 1024) << file.name << ": KiB more at the extension's peak";
        EXPECT_LT(ResidentKiB(pid) - before, 16 * 1024) << file.name << ": KiB the extension keeps after";
    }
    EXPECT_EQ(AdapterProcesses(), extension) << "the extension lives on";
    (void)secondsToOpen(plain);
    EXPECT_TRUE(FaceIsActive("EBGaramond12-Regular")) << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("LMRoman10-Bold")) << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
}

// An SVG and an XCF that name one large file 20 times ("%%DocumentFiles:"
// lines, as placed files are listed): each opens within a second of the
// same open in a GIMP without the extension, and a small EPS named beside
// it still has its face activated.
TEST_F(GimpEndToEndTest, FilesNamedManyTimesOpenWithinASecondOfAGimpWithoutTheExtension)
{
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    ASSERT_FALSE(FaceIsActive("InterDisplay-Italic"));
    const std::string large = mFolder + "/placed.img";
    Write(large, "");
    ASSERT_EQ(::truncate(large.c_str(), 200 << 20), 0);
    const std::string eps = mFolder + "/logo.eps";
    Write(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%DocumentFonts: InterDisplay-Italic\n"
               "%%EndComments\n%%EOF\n");
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "%%DocumentFiles:" + large + "\n";
    lines += "%%DocumentFiles:" + eps + "\n";
    const std::string svg = mFolder + "/placed.svg";
    const std::string anchor = mFolder + "/anchor.svg";
    const std::string plain = PlainSvg("EB Garamond", "Latin Modern Roman");
    Write(svg, plain.substr(0, plain.find('\n') + 1) + "<!--\n" + lines + "-->\n" + plain.substr(plain.find('\n') + 1));
    Write(anchor, PlainSvg("Corvanta Absent Family", "Corvanta Absent Family"));
    const std::string xcf = mFolder + "/placed.xcf";
    double without[2] = {};
    {
        GimpSession gimp(NoPluginFolder());
        ASSERT_TRUE(gimp.Started());
        // GIMP writes the XCF, the lines in its comment parasite; Script-Fu
        // reads short strings only, so the comment is joined line by line.
        std::string joined = "(string-append \"placed files\\n\"";
        for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
            joined += " \"" + lines.substr(at, end - at) + "\\n\"";
        joined += ")";
        const auto made = gimp.Eval(
            "(let* ((image (car (gimp-image-new 40 40 RGB))) (layer (car (gimp-layer-new image 40 40 RGB-IMAGE "
            "\"bg\" 100 LAYER-MODE-NORMAL)))) (gimp-image-insert-layer image layer 0 0) "
            "(gimp-image-attach-parasite image (list \"gimp-comment\" 1 " +
            joined + ")) (gimp-xcf-save 0 image layer \"" + xcf + "\" \"" + xcf +
            "\") (gimp-image-delete image)) (gimp-message \"made\")");
        ASSERT_TRUE(Says(made, "made")) << gimp.Transcript();
        ASSERT_NE(Read(xcf).find(lines), std::string::npos) << "the XCF holds the lines";
        (void)SecondsToLoad(gimp, anchor);
        without[0] = SecondsToLoad(gimp, svg);
        without[1] = SecondsToLoad(gimp, xcf);
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    ASSERT_TRUE(EventuallyTrue([&] { return AdapterProcesses().size() == 1; }, 60000)) << gimp.Transcript();
    // The images stay open: a closed image's faces may go before they are
    // looked at.
    (void)SecondsToLoad(gimp, anchor);
    const std::string paths[2] = {svg, xcf};
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(SecondsToLoad(gimp, paths[i]), without[i] + 1.0) << paths[i] << " without: " << without[i] << " s";
    EXPECT_TRUE(FaceIsActive("InterDisplay-Italic")) << "the named EPS's face\n" << gimp.Transcript();
    EXPECT_TRUE(FaceIsActive("EBGaramond12-Regular")) << "the SVG's own face\n" << gimp.Transcript();
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    if (HasFailure())
        std::cout << Read(std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/logs/GIMP2.10.log");
}

// An XCF without the extension's record (saved before the extension knew
// its fonts, or by another GIMP), loaded by a batch that fills in its text
// layers at once and exports it: the faces the layers name are active when
// the loader returns, so the new text is drawn with them, as the control
// draws it, and not with substitutes. (GIMP shows a loaded text layer's
// pixels from the file; it draws the text again when the text changes.)
TEST_F(GimpEndToEndTest, AnXcfWithoutARecordIsDrawnWithItsTextLayersFacesWhenExportedAtOnce)
{
    const std::vector<std::string> faces = {"EBGaramond12-Italic", "TeXGyreHerosCondensed-Bold"};
    const auto noneActive = [&]
    {
        return std::none_of(faces.begin(), faces.end(),
                            [](const std::string& face) { return FaceIsActive(face.c_str()); });
    };
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    const std::string xcf = mFolder + "/unrecorded.xcf";
    {
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        const auto made = gimp.Eval(
            TextImage("text", {{"Italic", "EB Garamond Italic"}, {"Heros", "TeX Gyre Heros Cn Bold"}}) +
            " (corvanta-check-document-fonts RUN-NONINTERACTIVE text text-bg)");
        for (const std::string& face : faces)
            ASSERT_TRUE(FaceIsActive(face.c_str())) << face << "\n" << Said(made) << gimp.Transcript();
        // Saved without the record the check gave it, then closed: its
        // faces go.
        (void)gimp.Eval("(gimp-image-detach-parasite text \"corvanta-glyphseal\") (gimp-xcf-save 0 text text-bg \"" +
                        xcf + "\" \"" + xcf + "\") (gimp-image-delete text)");
        EXPECT_TRUE(EventuallyTrue(noneActive, 30000)) << "closing the image deactivated its faces\n"
                                                       << gimp.Transcript();
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }
    ASSERT_EQ(Read(xcf).find("corvanta-glyphseal"), std::string::npos) << "the XCF carries no record";
    ASSERT_TRUE(noneActive());

    // The batch: load, new text in every text layer, export.
    const auto fillInAndExport = [&](const char* load, const std::string& name)
    {
        return "(define " + name + " (car (" + load + " RUN-NONINTERACTIVE \"" + xcf + "\" \"" + xcf +
               "\"))) (define " + name + "-layers (cadr (gimp-image-get-layers " + name + "))) (define (" + name +
               "-fill i) (if (< i (vector-length " + name + "-layers)) (let ((layer (vector-ref " + name +
               "-layers i))) (if (= (car (gimp-item-is-text-layer layer)) TRUE) (gimp-text-layer-set-text layer "
               "\"Filled in\")) (" + name + "-fill (+ i 1))))) (" + name + "-fill 0) " + ExportPixels(name, name);
    };
    {
        GimpSession gimp(NoPluginFolder());
        ASSERT_TRUE(gimp.Started());
        (void)gimp.Eval(fillInAndExport("gimp-xcf-load", "substituted"));
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    }
    {
        GimpSession gimp(mPluginFolder);
        ASSERT_TRUE(gimp.Started());
        (void)gimp.Eval(fillInAndExport("gimp-file-load", "ours"));
        for (const std::string& face : faces)
            EXPECT_TRUE(FaceIsActive(face.c_str())) << face << " while the image is open\n" << gimp.Transcript();
        EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
        if (HasFailure())
            std::cout << PluginLog();
    }
    ExpectDrawnAsTheControl(faces, fillInAndExport("gimp-xcf-load", "control"));
}

// A script adds a text layer, checks the image's fonts and saves it while
// the extension's poll is under way: the poll looked at the image before
// the new layer, and is held (once it read the image's text, or with its GIMP
// work still to do) until the check's call reaches the extension, which
// then takes that call nested in the poll's next call to GIMP. The check
// is done when it returns, and the poll's older look leaves no record.
TEST_F(GimpEndToEndTest, ACheckThatComesWhileThePollIsUnderWayIsDoneWhenItReturns)
{
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    const std::string hold = mFolder + "/hold";
    ::setenv("FM_TEST_GIMP_POLL_HOLD", hold.c_str(), 1);
    GimpSession gimp(mPluginFolder);
    ::unsetenv("FM_TEST_GIMP_POLL_HOLD");
    ASSERT_TRUE(gimp.Started());
    const auto holds = [&](const std::string& point)
    {
        Write(hold, point);
        return [&] { return !std::filesystem::exists(hold); };
    };
    auto namesBoth = [](const std::string& file)
    {
        const std::string text = Read(file);
        return text.find("<string>EBGaramond12-Italic</string>") != std::string::npos &&
               text.find("<string>InterDisplay-Bold</string>") != std::string::npos;
    };
    for (const std::string point : {"reading", "working"})
    {
        SCOPED_TRACE(point);
        const std::string xcf = mFolder + "/" + point + ".xcf";
        const std::string later = mFolder + "/" + point + "-later.xcf";
        const auto held = holds(point);
        // The image held, with one text layer.
        (void)gimp.Eval(TextImage("held", {{"Italic", "EB Garamond Italic"}}));
        ASSERT_TRUE(EventuallyTrue(held, 30000)) << "a poll holds\n" << gimp.Transcript();
        const auto said = gimp.Eval(
            "(gimp-text-fontname held -1 4 60 \"Bold\" 0 TRUE 30 PIXELS \"Inter Display Bold\") "
            "(corvanta-check-document-fonts RUN-NONINTERACTIVE held held-bg) (gimp-xcf-save 0 held held-bg \"" +
            xcf + "\" \"" + xcf + "\") (gimp-message \"saved\")");
        EXPECT_TRUE(Says(said, "saved")) << Said(said) << gimp.Transcript();
        EXPECT_TRUE(FaceIsActive("EBGaramond12-Italic"));
        EXPECT_TRUE(FaceIsActive("InterDisplay-Bold"));
        EXPECT_TRUE(namesBoth(xcf)) << "the saved record names every face of the image";
        // The next poll holds once the held one is over; the socket port's
        // call lets it go.
        ASSERT_TRUE(EventuallyTrue(holds("reading"), 30000)) << gimp.Transcript();
        (void)gimp.Eval("(gimp-xcf-save 0 held held-bg \"" + later + "\" \"" + later +
                        "\") (corvanta-get-socket-port) (gimp-image-delete held)");
        EXPECT_TRUE(namesBoth(later)) << "the record the held poll left";
    }
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
    if (HasFailure())
        std::cout << PluginLog();
}

// GIMP draws no Type 1 face: with the system's URW copies hidden (as for
// every test here), URW's C059 in the library is Type 1 only, and its activation is told once in the log,
// not at the OpenType face before it nor again at its bold.
TEST_F(GimpEndToEndTest, GimpIsToldOnceThatItDrawsNoType1Face)
{
    ASSERT_TRUE(mAgent.AddFaces(mRealFaceFiles));
    ASSERT_TRUE(mAgent.AddFaces({kUrwType1Folder + "C059-Roman.t1", kUrwType1Folder + "C059-Bold.t1"}));
    ASSERT_TRUE(mAgent.WritePreferences(true));
    const std::string log = std::string(std::getenv("XDG_STATE_HOME")) + "/corvanta/logs/GIMP2.10.log";
    const auto timesTold = [&]
    {
        const std::string text = Read(log);
        const std::string told = "GIMP draws no Type 1 faces";
        size_t count = 0;
        for (size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1))
            ++count;
        return count;
    };
    GimpSession gimp(mPluginFolder);
    ASSERT_TRUE(gimp.Started());
    const struct
    {
        const char* name;
        const char* regular;  // the SVG's families: regular and bold text
        const char* bold;
        const char* face;  // a face the SVG activates
        size_t told;       // the note's lines in the log since GIMP started
    } kSvgs[] = {
        {"opentype", "EB Garamond", "Latin Modern Roman", "EBGaramond12-Regular", 0},
        {"type1", "C059", "Latin Modern Roman", "C059-Roman", 1},
        {"type1-again", "EB Garamond", "C059", "C059-Bold", 1},
    };
    for (const auto& svg : kSvgs)
    {
        SCOPED_TRACE(svg.name);
        const std::string path = mFolder + "/" + svg.name + ".svg";
        Write(path, PlainSvg(svg.regular, svg.bold));
        (void)gimp.Eval("(gimp-file-load RUN-NONINTERACTIVE \"" + path + "\" \"" + path + "\")");
        EXPECT_TRUE(FaceIsActive(svg.face)) << gimp.Transcript();
        EXPECT_EQ(timesTold(), svg.told) << Read(log).substr(Read(log).size() > 20000 ? Read(log).size() - 20000 : 0);
    }
    EXPECT_EQ(gimp.Quit(), 0) << gimp.Transcript();
}
