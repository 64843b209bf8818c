// The extension in a real soffice 7.4 (headless, a profile of its own), driven
// by a Python UNO client, with the real agent and a library holding DejaVu
// Serif faces that soffice's fontconfig does not otherwise offer.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FmAgentAtQuit.h"
#include "FmProcessFiles.h"
#include "FmRealNamedFaces.h"
#include "FmTestWait.h"
#include "FmXvfbServer.h"
#include "LOSofficeSession.h"

namespace
{
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// How often the text holds what.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// How often the plug-in's log tells the agent does not respond.
size_t TimesToldNotResponding(const std::string& log)
{
    return Occurrences(log, "'AgentNotRespondingHeader' / 'AgentNotRespondingMessage'");
}

// The openings' times the client answered, in seconds.
std::vector<double> OpeningSeconds(const std::vector<std::string>& answers)
{
    std::vector<double> seconds;
    for (const std::string& answer : answers)
        if (answer.rfind("seconds ", 0) == 0)
            seconds.push_back(std::stod(answer.substr(8)));
    return seconds;
}

// The last bytes of a log, for a failure's message.
std::string Tail(const std::string& text, size_t bytes)
{
    return text.substr(text.size() > bytes ? text.size() - bytes : 0);
}

// Resumes the session's agent when it leaves its scope, whatever happened:
// the session's stop needs a live agent.
struct SResumes
{
    LOSofficeSession& session;
    ~SResumes() { (void)session.SignalAgent(SIGCONT); }
};

bool FaceActive(const std::vector<std::string>& faces, const std::string& postscriptName)
{
    return std::find(faces.begin(), faces.end(), postscriptName) != faces.end();
}

// Whether pdffonts' listing embeds the face: a CFF face is named by the name
// in its CFF table, which some faces write without the hyphen, and a CID
// face's subsets by that name with the part's ("NotoSerifCJKjp-Regular-VKana").
bool Embeds(const std::string& listing, const std::string& postScriptName)
{
    std::string cffName = postScriptName;
    cffName.erase(std::remove(cffName.begin(), cffName.end(), '-'), cffName.end());
    const bool styled = postScriptName.find('-') != std::string::npos;
    for (const std::string& name : {postScriptName, cffName})
        if (listing.find("+" + name + " ") != std::string::npos ||
            (styled && listing.find("+" + name + "-") != std::string::npos))
            return true;
    return false;
}

// Whether neither DejaVu Serif face of the library is active in the run.
bool SerifFacesInactive(LOSofficeSession& session)
{
    const auto faces = session.ActiveFaces();
    return !FaceActive(faces, "DejaVuSerif") && !FaceActive(faces, "DejaVuSerif-Bold");
}

// The words of pdftotext's -bbox listing, one a line: the word, then its
// left and right edges and its top in tenths of a point.
std::string WordPositions(const std::string& listing)
{
    static const std::regex word(
        "<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"(-?[0-9.]+)\" yMax=\"-?[0-9.]+\">([^<]*)</word>");
    const auto tenths = [](const std::ssub_match& points) { return std::to_string(std::lround(std::stod(points) * 10)); };
    std::string words;
    for (auto at = std::sregex_iterator(listing.begin(), listing.end(), word); at != std::sregex_iterator(); ++at)
        words += (*at)[4].str() + " " + tenths((*at)[1]) + "-" + tenths((*at)[3]) + " " + tenths((*at)[2]) + "\n";
    return words;
}

// A saved OpenDocument part without what soffice adds for a linked graphic
// it happened to load, a copy of its picture and its type: soffice reads a
// header's linked file at the opening, and one relinked when it draws it.
std::string WithoutLoadedImages(const std::string& xml)
{
    static const std::regex copy("<draw:image xlink:href=\"Pictures/[^\"]*\"[^>]*/>");
    static const std::regex type(" draw:mime-type=\"[^\"]*\"");
    return std::regex_replace(std::regex_replace(xml, copy, ""), type, "");
}

class SofficeEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string missing = LOSofficeSession::MissingPrerequisite();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        mSession = std::make_unique<LOSofficeSession>();
    }

    // Agent, library, extension and soffice, with these preference changes;
    // the library holds DejaVu Serif unless faces are given.
    void Start(const std::map<std::string, int>& preferences = {}, std::vector<std::string> faces = {})
    {
        ASSERT_NO_FATAL_FAILURE(Prepare(preferences, std::move(faces)));
        ASSERT_TRUE(mSession->StartSoffice());
    }

    // The id of soffice's window on the session's display named name, or
    // empty while none is shown.
    std::string WindowNamed(const std::string& name)
    {
        const std::string ids = Tool("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
        return ids.substr(0, ids.find('\n'));
    }

    // Presses Return in the window of id, as a user closes a message.
    bool PressReturnIn(const std::string& id)
    {
        int status = -1;
        (void)mSession->RunTool({"/usr/bin/xdotool", "windowfocus", "--sync", id, "key", "Return"}, &status);
        return status == 0 &&
               EventuallyTrue([&] { return Tool("xdotool search --onlyvisible --name '^Error$'").empty(); }, 10000);
    }

    // Start's steps before soffice's start.
    void Prepare(const std::map<std::string, int>& preferences = {}, std::vector<std::string> faces = {})
    {
        if (faces.empty())
            faces = {kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"};
        ASSERT_TRUE(mSession->StartAgentWithLibrary(faces)) << "the agent and its library";
        mSession->WritePreferences(preferences);
        ASSERT_FALSE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif")) << "the library's face starts inactive";
        ASSERT_TRUE(mSession->InstallExtension()) << "unopkg add";
    }

    // A fixture in the home's documents, owned by the run's user.
    std::string Fixture(const std::string& name, const std::vector<std::string>& arguments)
    {
        const std::string path = mSession->WriteFixture(name, arguments);
        EXPECT_FALSE(path.empty()) << name;
        return path.empty() ? mSession->Document(name) : path;
    }

    std::string Tool(const std::string& command) { return mSession->RunTool({"/bin/sh", "-c", command}); }

    // The plug-in's trace log of the session (logging on in its preferences).
    std::string PluginLog() { return Tool("cat '" + mSession->Home() + "'/.local/state/corvanta/logs/*.log"); }

    // Opens path with the opening held before its activation request, lets
    // it go with the agent as agentAtOpen says, and gives the client's
    // answers; seconds is how long the opening took after its release.
    void OpenHeldWithTheAgent(const std::string& path, EFmAgentAtOpen agentAtOpen, std::vector<std::string>& answers,
                              double& seconds)
    {
        const SFmOpeningHold hold = mSession->OpeningHold();
        hold.Arm();
        std::future<std::vector<std::string>> opening =
            std::async(std::launch::async, [&] { return mSession->RunClient("open " + path + "\n"); });
        ASSERT_TRUE(hold.Held()) << "the opening reached its hold";
        const auto released = std::chrono::steady_clock::now();
        ASSERT_TRUE(FmReleaseTheOpeningWithTheAgent(
            agentAtOpen, [&] { return mSession->SignalAgent(SIGSTOP); }, [&] { mSession->KillAgent(); },
            [&] { hold.Release(); }))
            << "the agent stopped";
        answers = opening.get();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
    }

    // Quits soffice, waits for its quit to let the faces go, and starts it
    // again: soffice keeps a face it was given for the rest of its run.
    void RestartSofficeWithoutItsFaces(const std::vector<std::string>& faces)
    {
        ASSERT_TRUE(mSession->Terminate());
        ASSERT_TRUE(FacesGoAfterTheQuit(faces)) << "the quit deactivated the document's faces";
        ASSERT_TRUE(mSession->StartSoffice());
    }

    // Whether none of the faces is active in the run within the time a quit's
    // deactivation takes.
    bool FacesGoAfterTheQuit(const std::vector<std::string>& faces)
    {
        return EventuallyTrue(
            [&]
            {
                const auto active = mSession->ActiveFaces();
                return std::none_of(faces.begin(), faces.end(), [&](const std::string& f) { return FaceActive(active, f); });
            },
            10000);
    }

    // A fixture of the kind naming the fonts, as lo74_fixtures.py writes them.
    std::string FontsFixture(const std::string& name, const std::string& kind, const std::vector<const char*>& fonts)
    {
        std::vector<std::string> arguments = {kind};
        arguments.insert(arguments.end(), fonts.begin(), fonts.end());
        return Fixture(name + "." + kind, arguments);
    }

    // The control: soffice without the extension, started once fontctl made
    // the control's library of these faces active (activeFace among them).
    void StartControl(LOSofficeSession& control, const std::vector<std::string>& faces, const std::string& activeFace)
    {
        ASSERT_TRUE(control.StartAgentWithLibrary(faces)) << "the control's agent and library";
        control.WritePreferences();
        ASSERT_NO_FATAL_FAILURE(ActivateAndStartControl(control, activeFace));
    }

    // The control's library made active by fontctl, and its soffice started.
    void ActivateAndStartControl(LOSofficeSession& control, const std::string& activeFace)
    {
        int status = -1;
        (void)control.RunTool(
            {FM_FONTCTL_PATH, "-standalone", "-activateWorkgroups", "ids=" + std::to_string(control.LibraryID())},
            &status);
        ASSERT_EQ(0, status) << "fontctl activated the control's library";
        ASSERT_TRUE(EventuallyTrue([&] { return FaceActive(control.ActiveFaces(), activeFace); }, 60000));
        ASSERT_TRUE(control.StartSoffice());
    }

    // A document of the control's copied into the session's documents, owned by the session's user.
    void CopyFromControl(LOSofficeSession& control, const std::string& name)
    {
        ASSERT_EQ(0, std::system(("cp '" + control.Document(name) + "' '" + mSession->Document(name) + "'" +
                                  (geteuid() == 0 ? " && chown 65534:65534 '" + mSession->Document(name) + "'"
                                                  : std::string()))
                                     .c_str()));
    }

    std::unique_ptr<LOSofficeSession> mSession;
};
}  // namespace

TEST_F(SofficeEndToEnd, WithoutAnAgentTheExtensionStartsAndStopsWithSofficeAndLeavesDocumentsAlone)
{
    mSession->WritePreferences();
    ASSERT_TRUE(mSession->InstallExtension()) << "unopkg add";
    ASSERT_TRUE(mSession->StartSoffice());
    const std::string path = Fixture("alone.odt", {"odt", "DejaVu_Serif"});
    const auto answers = mSession->RunClient("open " + path +
                                             "\nstate 0 About\nsave 0\nproperty 0 CorvantaGlyphSealInfo\n"
                                             "close 0\nterminate\n");
    EXPECT_TRUE(Has(answers, "state About enabled=0")) << "no dialog library, no command\n" << Joined(answers);
    EXPECT_TRUE(Has(answers, "property <none>")) << "nothing collected, nothing written\n" << Joined(answers);
    EXPECT_TRUE(Has(answers, "terminated")) << Joined(answers);
    EXPECT_TRUE(mSession->WaitForSofficeToEnd()) << "the job's stop at OnCloseApp lets soffice end";
}

TEST_F(SofficeEndToEnd, OpeningActivatesTheLibraryFacesAWriterOrDrawDocumentUsesAndLaysThemOut)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* kind;
        const char* name;
    } documents[] = {{"odt", "text.odt"}, {"odg", "drawing.odg"}};
    for (const auto& d : documents)
    {
        const std::string path = Fixture(d.name, {d.kind, "DejaVu_Serif", "DejaVu_Serif/Bold", "Liberation_Sans"});
        const std::string pdf = path + ".pdf";
        const auto answers = mSession->RunClient("open " + path + "\npdf 0 " + pdf + "\nmodified 0\nclose 0\n");
        ASSERT_TRUE(Has(answers, "exported")) << Joined(answers);
        EXPECT_TRUE(Has(answers, "modified 0")) << "an export leaves the document unmodified\n" << Joined(answers);
        const std::string fonts = Tool("pdffonts '" + pdf + "'");
        EXPECT_NE(std::string::npos, fonts.find("+DejaVuSerif ")) << d.kind << "\n" << fonts;
        EXPECT_NE(std::string::npos, fonts.find("+DejaVuSerif-Bold ")) << d.kind << "\n" << fonts;
    }
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif")) << "closing deactivates nothing by default";
    EXPECT_TRUE(mSession->Terminate());
}

TEST_F(SofficeEndToEnd, AFaceOnlyALinkedGraphicNamesIsActivatedAndAMissingLinkIsFoundBesideTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    // An EPS naming the library's bold face; the text itself uses soffice's own face.
    const std::string eps = mSession->Document("logo.eps");
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n"
                          "%%DocumentFonts: DejaVuSerif-Bold\n%%DocumentNeededResources: font DejaVuSerif-Bold\n"
                          "%%EndComments\n"
                          "/DejaVuSerif-Bold findfont 12 scalefont setfont 0 5 moveto (Logo) show\n"
                       << std::string(4096, '%') << "\n%%EOF\n";
    // The document links the graphic under a folder that does not exist.
    const std::string path = Fixture("linked.odt", {"odt", "DejaVu_Sans", "--link", "/nonexistent/folder/logo.eps"});
    if (geteuid() == 0)
    {
        ASSERT_EQ(0, std::system(("chown 65534:65534 '" + eps + "'").c_str()));
    }
    const auto answers = mSession->RunClient("open " + path + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    // The opening's steps (the embedded objects', the activation's) share one
    // walk, which reads the document's own XML.
    const std::string log = PluginLog();
    const size_t opening = log.find("Entering DuringOpenDocument(");
    ASSERT_NE(std::string::npos, opening) << Tail(log, 20000);
    const std::string steps = log.substr(opening, log.find("Exiting DuringOpenDocument()", opening) - opening);
    EXPECT_EQ(1u, Occurrences(steps, "The document's linked graphics walked: 1 files")) << steps;
    EXPECT_EQ(1u, Occurrences(steps, "is missing or no regular file")) << "the missing link looked for once";
    const auto faces = mSession->ActiveFaces();
    EXPECT_TRUE(FaceActive(faces, "DejaVuSerif-Bold")) << "the linked graphic's face";
    EXPECT_FALSE(FaceActive(faces, "DejaVuSerif")) << "a library face nothing uses";
    EXPECT_TRUE(mSession->Terminate());
}

// A document of 1 KB linking one large file 20 times, and a small EPS
// whose face only it names: the opening takes within a second of the same
// opening in a soffice without the extension, and the EPS's face is active.
TEST_F(SofficeEndToEnd, ADocumentLinkingALargeFile20TimesOpensWithinASecondOfSofficeWithoutTheExtension)
{
    ASSERT_TRUE(mSession->StartAgentWithLibrary({kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"}));
    mSession->WritePreferences();
    const std::string large = mSession->Document("placed.img");
    int status = -1;
    (void)mSession->RunTool({"truncate", "-s", "200M", large}, &status);
    ASSERT_EQ(status, 0) << "the large file";
    const std::string eps = mSession->Document("logo.eps");
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n%%DocumentFonts: DejaVuSerif-Bold\n"
                          "%%EndComments\n%%EOF\n";
    std::vector<std::string> arguments = {"odt", "DejaVu_Sans"};
    for (int i = 0; i < 20; ++i)
        arguments.insert(arguments.end(), {"--link", large});
    arguments.insert(arguments.end(), {"--link", eps});
    const std::string path = Fixture("links.odt", arguments);
    const std::string plain = Fixture("plain.odt", {"odt", "DejaVu_Sans"});
    // The first opening loads Writer; the second is the one measured.
    const std::string script = "timeopen " + plain + " 1\ntimeopen " + path + " 1\n";
    ASSERT_TRUE(mSession->StartSoffice());
    const std::vector<double> without = OpeningSeconds(mSession->RunClient(script + "terminate\n"));
    ASSERT_TRUE(mSession->WaitForSofficeToEnd());
    ASSERT_EQ(without.size(), 2u);
    ASSERT_FALSE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"));
    ASSERT_TRUE(mSession->InstallExtension()) << "unopkg add";
    ASSERT_TRUE(mSession->StartSoffice());
    const auto answers = mSession->RunClient(script + "open " + path + "\n");
    const std::vector<double> with = OpeningSeconds(answers);
    ASSERT_EQ(with.size(), 2u) << Joined(answers);
    EXPECT_LT(with[1], without[1] + 1.0) << "without the extension: " << without[1] << " s";
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold")) << "the linked EPS's face";
    EXPECT_TRUE(mSession->Terminate());
}

// ODTs linking a named pipe, /dev/zero, a sparse EPS of 1 GiB, a missing
// file and the document itself: each opening with the extension ends within
// a second of the same opening in a soffice without it, soffice's peak
// memory within 100 MB of that opening's; an opening that does not end
// within its bound fails, and soffice is killed and started again. A missing
// link (in a table's cell, in the page's header) whose file the extension
// finds beside the document, a sparse EPS of 1 GiB: the opening costs what
// the same document linking that file costs soffice without the extension,
// and the face the file's comments name is active after it; so does a
// missing link whose PNG of 20000 x 20000 pixels (380 KB) lies beside the
// document, its frame's link left as it stands, and the face of the
// document's text is active after it. EPS files whose faces only their
// comments or only their XMP font list name still get those faces active.
TEST_F(SofficeEndToEnd, WhatADocumentLinksCostsItsOpeningNoMoreThanASecondAndAHundredMegabytes)
{
    constexpr int kOpeningBoundSeconds = 20;
    constexpr long kMemoryKiB = 100 * 1000;
    ASSERT_TRUE(mSession->StartAgentWithLibrary({kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf",
                                                 kDejaVu + "DejaVuSerif-Italic.ttf",
                                                 kDejaVu + "DejaVuSerif-BoldItalic.ttf"}));
    mSession->WritePreferences();
    int status = -1;
    const std::string fifo = mSession->Document("pipe.eps");
    (void)mSession->RunTool({"/usr/bin/mkfifo", fifo}, &status);
    ASSERT_EQ(0, status) << "the pipe";
    // A sparse EPS of 1 GiB whose comments name face, if any.
    const auto largeEPS = [&](const std::string& name, const std::string& face)
    {
        const std::string path = mSession->WriteDocument(
            name, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n" +
                      (face.empty() ? std::string() : "%%DocumentFonts: " + face + "\n") + "%%EndComments\n");
        int truncated = -1;
        (void)mSession->RunTool({"/usr/bin/truncate", "-s", "1G", path}, &truncated);
        EXPECT_EQ(0, truncated) << "the large file " << name;
        return path;
    };
    const std::string large = largeEPS("large.eps", "");
    const std::string inCell = largeEPS("cell.eps", "DejaVuSerif-Italic");
    const std::string inHeader = largeEPS("header.eps", "DejaVuSerif-BoldItalic");
    const std::string hugePNG = mSession->WriteFixture("huge.png", {"png", "20000", "20000"});
    ASSERT_FALSE(hugePNG.empty()) << "the PNG of 20000 x 20000 pixels";
    const struct
    {
        const char* name;
        std::string link;  // empty: the document itself
        const char* kind = "odt";
        // soffice's own import opens the linked file (a DOCX's external
        // image): an opening that waits without the extension is the host's,
        // and the seconds the import takes vary with the machine's load by
        // more than the extension's share, so the opening is held to the
        // bytes soffice reads in it without the extension.
        bool importOpens = false;
        const char* place = "--link";  // the fixture's: in the body, a table's cell, the header
        // The row whose opening without the extension this one's is held
        // to, where not its own: a missing link's, the document linking the
        // file found.
        int without = -1;
        // The face active once the opening ended; the rows before name none of it.
        const char* face = nullptr;
        // Only another row's measure: soffice itself reads a header's linked
        // file at the opening, for seconds that vary with the machine's load
        // by more than the extension's share.
        bool onlyAMeasure = false;
        const char* font = "DejaVu_Sans";  // the text's
    } kCases[] = {
        {"a named pipe", fifo},
        {"/dev/zero", "/dev/zero"},
        {"a sparse EPS of 1 GiB", large},
        {"a missing file", mSession->Document("elsewhere/missing.eps")},
        {"the document itself", ""},
        {"a DOCX linking a sparse EPS of 1 GiB", large, "docx", true},
        {"a missing link in a table's cell, a sparse EPS of 1 GiB found beside the document",
         mSession->Document("gone/cell.eps"), "odt", false, "--cell-link", 8, "DejaVuSerif-Italic"},
        {"a missing link in the header, a sparse EPS of 1 GiB found beside the document",
         mSession->Document("gone/header.eps"), "odt", false, "--header-link", 9, "DejaVuSerif-BoldItalic"},
        {"a sparse EPS of 1 GiB linked in a table's cell", inCell, "odt", false, "--cell-link"},
        {"a sparse EPS of 1 GiB linked in the header", inHeader, "odt", false, "--header-link", -1, nullptr, true},
        // A small file of many pixels, which Writer would decode at
        // once were its frame relinked; the text in a face of the library.
        {"a missing link, a PNG of 20000 x 20000 pixels (380 KB) found beside the document",
         mSession->Document("gone/huge.png"), "odt", false, "--link", 11, "DejaVuSerif", false, "DejaVu_Serif"},
        {"a PNG of 20000 x 20000 pixels linked", hugePNG, "odt", false, "--link", -1, nullptr, false, "DejaVu_Serif"}};
    std::vector<std::string> documents;
    for (const auto& c : kCases)
    {
        const std::string name = "link" + std::to_string(documents.size()) + "." + c.kind;
        documents.push_back(
            Fixture(name, {c.kind, c.font, c.place, c.link.empty() ? mSession->Document(name) : c.link}));
    }
    const std::string plain = Fixture("plain.odt", {"odt", "DejaVu_Sans"});

    struct SOpening
    {
        double seconds = -1;  // -1: it did not end within its bound
        long peakKiB = 0;
        std::vector<std::string> activeAfter;  // the faces fontconfig gives once it ended
        long readKiB = 0;                      // what soffice read in the opening
    };
    // soffice started, Writer loaded by a first opening.
    const auto start = [&]
    {
        ASSERT_TRUE(mSession->StartSoffice());
        ASSERT_EQ(1u, OpeningSeconds(mSession->RunClient("timeopen " + plain + " 1\n")).size()) << "Writer loads";
    };
    // Each document's bound in seconds.
    const auto openEach = [&](std::vector<SOpening>& openings, const std::vector<int>& bounds)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        for (const std::string& document : documents)
        {
            const int bound = bounds[openings.size()];
            SOpening opening;
            const pid_t office = mSession->OfficeProcess();
            ASSERT_GT(office, 0) << "soffice.bin runs";
            ASSERT_TRUE(FmResetProcessPeak(office));
            const long readBefore = FmProcessFileNumber(office, "io", "rchar:");
            const std::vector<double> seconds =
                OpeningSeconds(mSession->RunClient("timeopen " + document + " 1\n", bound));
            if (seconds.size() == 1)
            {
                opening = {seconds[0], FmProcessFileNumber(office, "status", "VmHWM:"), mSession->ActiveFaces(),
                           (FmProcessFileNumber(office, "io", "rchar:") - readBefore) / 1024};
            }
            else
            {
                // What it had taken when it was given up on: the least it takes.
                opening.peakKiB = FmProcessFileNumber(office, "status", "VmHWM:");
                opening.readKiB = (FmProcessFileNumber(office, "io", "rchar:") - readBefore) / 1024;
                mSession->KillSoffice();
                ASSERT_NO_FATAL_FAILURE(start());
            }
            openings.push_back(opening);
        }
        ASSERT_TRUE(mSession->Terminate());
    };
    const auto controlRow = [&](size_t i)
    { return kCases[i].without < 0 ? i : static_cast<size_t>(kCases[i].without); };
    std::vector<SOpening> without;
    ASSERT_NO_FATAL_FAILURE(openEach(without, std::vector<int>(documents.size(), kOpeningBoundSeconds)));
    ASSERT_TRUE(mSession->InstallExtension()) << "unopkg add";
    // The extension's share is bounded, not soffice's own: where soffice
    // itself reads a linked 1 GiB (a DOCX's import), that takes seconds
    // that grow with the machine's load, and the opening with the
    // extension has them on top of its bound.
    std::vector<int> withBounds;
    for (size_t i = 0; i < documents.size(); ++i)
        withBounds.push_back(kOpeningBoundSeconds +
                             static_cast<int>(std::ceil(std::max(0.0, without[controlRow(i)].seconds))));
    std::vector<SOpening> with;
    ASSERT_NO_FATAL_FAILURE(openEach(with, withBounds));
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].name);
        const SOpening& control = without[controlRow(i)];
        std::printf("%s: %.2f s, %ld KiB peak, %ld KiB read without the extension; %.2f s, %ld KiB, %ld KiB with it\n",
                    kCases[i].name, control.seconds, control.peakKiB, control.readKiB, with[i].seconds, with[i].peakKiB,
                    with[i].readKiB);
        if ((kCases[i].importOpens && control.seconds < 0) || kCases[i].onlyAMeasure)
            continue;
        // soffice reading a header's 1 GiB link itself may take longer than
        // the bound on a loaded machine: the opening with the extension then
        // has the whole bound, which is less than the control took.
        const bool controlPastTheBound = control.seconds < 0 && kCases[controlRow(i)].onlyAMeasure;
        if (!controlPastTheBound)
        {
            ASSERT_GE(control.seconds, 0) << "the opening without the extension ended";
        }
        EXPECT_GE(with[i].seconds, 0) << "the opening with the extension ended within " << withBounds[i] << " s";
        if (kCases[i].importOpens)
        {
            EXPECT_LT(with[i].readKiB, control.readKiB + kMemoryKiB)
                << "KiB read with the extension " << with[i].readKiB << ", without " << control.readKiB;
        }
        else if (!controlPastTheBound)
        {
            EXPECT_LT(with[i].seconds, control.seconds + 1.0) << "without the extension: " << control.seconds << " s";
        }
        EXPECT_LT(with[i].peakKiB, control.peakKiB + kMemoryKiB)
            << "peak KiB with the extension " << with[i].peakKiB << ", without " << control.peakKiB;
        if (kCases[i].face != nullptr)
        {
            EXPECT_TRUE(i == 0 || !FaceActive(with[i - 1].activeAfter, kCases[i].face)) << "not before the opening";
            EXPECT_TRUE(FaceActive(with[i].activeAfter, kCases[i].face)) << "the found file's face";
        }
    }

    // The link reading still reads: a face named by an EPS's comments, and
    // one named only by an EPS's XMP font list.
    mSession->WriteDocument("named.eps",
                            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n"
                            "%%DocumentFonts: DejaVuSerif-Bold\n%%EndComments\n%%EOF\n");
    mSession->WriteDocument(
        "xmp.eps",
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n%%EndComments\n"
        "%%BeginMetadata\n<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\" "
        "xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\"><xmpTPg:Fonts><rdf:Bag>"
        "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontName>DejaVuSerif</stFnt:fontName>"
        "<stFnt:fontFamily>DejaVu Serif</stFnt:fontFamily></rdf:li></rdf:Bag></xmpTPg:Fonts></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n%%EndMetadata\n%%EOF\n");
    const std::string linking = Fixture("named.odt", {"odt", "DejaVu_Sans", "--link", mSession->Document("named.eps"),
                                                      "--link", mSession->Document("xmp.eps")});
    // Writer would read a file found beside the document at once if its
    // frame were relinked: one of 1 GiB, in a cell or the header, and a
    // small PNG of 400 million pixels are left linked as they stood, told
    // once in the opening, and saved so.
    mSession->WritePreferences({{"EnableLogging", 1}});
    ASSERT_TRUE(mSession->StartSoffice());
    const struct
    {
        size_t row;
        const char* part;
        const char* found;
        const char* holder;
        const char* body;  // where the message's excerpt begins
    } kRelinked[] = {{6, "content.xml", "cell.eps", "<table:table-cell", "<office:body"},
                     {7, "styles.xml", "header.eps", "<style:header", "<office:master-styles"},
                     {10, "content.xml", "huge.png", "<office:text", "<office:body"}};
    for (const auto& relinked : kRelinked)
    {
        const std::string saved = mSession->Document("relinked" + std::to_string(relinked.row) + ".odt");
        const size_t logFrom = PluginLog().size();
        const auto saving = mSession->RunClient("open " + documents[relinked.row] + "\nsaveas 0 " + saved + "\nclose 0\n");
        ASSERT_TRUE(Has(saving, "saved")) << Joined(saving);
        const std::string log = PluginLog();
        const std::string opening = log.substr(std::min(logFrom, log.size()));
        EXPECT_EQ(0u, Occurrences(opening, ">>> Relinked to")) << kCases[relinked.row].name << "\n" << Tail(log, 20000);
        EXPECT_EQ(1u, Occurrences(opening, ">>> Left the link as it stands"))
            << kCases[relinked.row].name << ": told once\n"
            << Tail(log, 20000);
        const std::string xml = Tool("unzip -p '" + saved + "' " + relinked.part);
        const size_t holder = xml.find(relinked.holder);
        const size_t link = xml.find("gone/" + std::string(relinked.found) + "\"");
        EXPECT_TRUE(holder != std::string::npos && link != std::string::npos && holder < link)
            << kCases[relinked.row].name << ": the link names the missing file, where it stood\n"
            << xml.substr(std::min(xml.size(), xml.find(relinked.body)));
    }
    const auto answers = mSession->RunClient("open " + linking + "\n");
    ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
    const auto faces = mSession->ActiveFaces();
    EXPECT_TRUE(FaceActive(faces, "DejaVuSerif-Bold")) << "the face the EPS's comments name";
    EXPECT_TRUE(FaceActive(faces, "DejaVuSerif")) << "the face only the EPS's XMP names";
    EXPECT_TRUE(mSession->Terminate());
}

// Graphics linking missing files that lie beside the document, on every
// anchor and in every place Writer has (page, paragraph, character, as
// character, frame; body, a box, a table's cell, a footnote, header, footer;
// lo74_fixtures.py's write_anchors), two frames linking one file, and a
// DOCX's: soffice survives the relink, which changes the links and nothing
// else. Each frame's settings and what a save without edits writes equal
// those of the same document linking the found files itself, the relinked
// document stays unmodified without an undo step, every frame is relinked
// once, and the face the found files name is active. Files too large for
// Writer to read at once leave every link as it stood, and nothing else
// changes either. The direct document is opened and saved by the control,
// soffice without the extension in a profile of its own.
TEST_F(SofficeEndToEnd, ARelinkOnEveryAnchorChangesTheLinkAndNothingElseOfTheDocument)
{
    const std::vector<std::string> faces = {kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf",
                                            kDejaVu + "DejaVuSerif-Italic.ttf"};
    LOSofficeSession control;
    ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, "DejaVuSerif-Bold"));
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    const std::string documents = mSession->Document("x").substr(0, mSession->Document("x").size() - 2);
    const std::string controlDocuments = control.Document("x").substr(0, control.Document("x").size() - 2);
    const std::string gone = documents + "/gone";
    const std::vector<std::string> anchored = {"page", "paragraph", "char",   "aschar", "toframe", "inframe",
                                               "cell", "footnote",  "header", "footer", "shared"};
    const struct
    {
        const char* name;
        std::string file;
        std::vector<std::string> relinked;  // the fixture's arguments
        std::vector<std::string> direct;
        std::vector<const char*> parts;   // what the saves must write alike
        std::vector<std::string> linked;  // the files beside the document, of these bytes, naming face
        const char* bytes;
        const char* face;
        size_t frames;
        // Files too large for Writer to read at once: the frames keep their links.
        bool kept = false;
    } kCases[] = {{"an ODT of every anchor",
                   "anchors.odt",
                   {"anchors", gone},
                   {"anchors", controlDocuments},
                   {"content.xml", "styles.xml"},
                   anchored,
                   "4K",
                   "DejaVuSerif-Bold",
                   12},
                  {"a DOCX",
                   "word.docx",
                   {"docx", "DejaVu_Sans", "--link", gone + "/word.eps"},
                   {"docx", "DejaVu_Sans", "--link", controlDocuments + "/word.eps"},
                   {"word/document.xml", "word/styles.xml", "word/_rels/document.xml.rels"},
                   {"word"},
                   "4K",
                   "DejaVuSerif",
                   1},
                  {"an ODT of every anchor linking files of 9 MiB",
                   "large.odt",
                   {"anchors", gone},
                   {"anchors", controlDocuments},
                   {"content.xml", "styles.xml"},
                   anchored,
                   "9M",
                   "DejaVuSerif-Italic",
                   12,
                   true}};
    const auto framesOf = [](const std::vector<std::string>& answers)
    {
        std::vector<std::string> frames;
        std::copy_if(answers.begin(), answers.end(), std::back_inserter(frames),
                     [](const std::string& a) { return a.rfind("frame ", 0) == 0; });
        return frames;
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        for (const std::string& name : c.linked)
            for (LOSofficeSession* session : {mSession.get(), &control})
            {
                const std::string eps = session->WriteDocument(name + ".eps",
                                                               "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n"
                                                               "%%DocumentFonts: " +
                                                                   std::string(c.face) + "\n%%EndComments\n%%EOF\n");
                int status = -1;
                (void)session->RunTool({"/usr/bin/truncate", "-s", c.bytes, eps}, &status);
                ASSERT_EQ(0, status) << name;
            }
        const std::string relinked = Fixture("relinked-" + c.file, c.relinked);
        const std::string direct = control.WriteFixture("direct-" + c.file, c.direct);
        ASSERT_FALSE(direct.empty()) << "the direct document";
        const std::string relinkedSaved = mSession->Document("relinked-saved-" + c.file);
        const std::string directSaved = control.Document("direct-saved-" + c.file);
        ASSERT_FALSE(FaceActive(mSession->ActiveFaces(), c.face)) << "not before the opening";
        const size_t logFrom = PluginLog().size();
        // Each opening is drawn before its save, the control's too: what
        // soffice saves of a picture's frame (its style's position) differs
        // with whether it has taken in the picture by then, which a save
        // right after the opening on a loaded machine sometimes has not.
        const auto answers =
            mSession->RunClient("open " + relinked + "\nmodified 0\nundo 0\nframes 0\npdf 0 " + relinkedSaved +
                                ".pdf\nsaveas 0 " + relinkedSaved + "\nclose 0\n");
        ASSERT_TRUE(Has(answers, "closed")) << "soffice survived the relink\n"
                                            << Joined(answers) << Tail(mSession->SofficeOutput(), 4000);
        EXPECT_TRUE(Has(answers, "modified 0")) << Joined(answers);
        EXPECT_TRUE(Has(answers, "undo 0 -")) << "no undo step\n" << Joined(answers);
        EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), c.face)) << "the found files' face";
        const std::string log = PluginLog();
        const std::string opening = log.substr(std::min(logFrom, log.size()));
        EXPECT_EQ(c.kept ? 0 : c.frames, Occurrences(opening, ">>> Relinked to")) << "every frame relinked, once\n"
                                                                                  << Tail(log, 20000);
        EXPECT_EQ(c.kept ? c.frames : 0, Occurrences(opening, ">>> Left the link as it stands"))
            << "every frame's link kept, told once\n"
            << Tail(log, 20000);
        const auto controls =
            control.RunClient("open " + direct + "\nframes 0\npdf 0 " + directSaved + ".pdf\nsaveas 0 " +
                              directSaved + "\nclose 0\n");
        ASSERT_TRUE(Has(controls, "closed")) << Joined(controls);
        EXPECT_EQ(Joined(framesOf(controls)), Joined(framesOf(answers)))
            << "each frame's settings, as the direct one's";
        EXPECT_EQ(c.frames, framesOf(answers).size()) << Joined(answers);
        size_t missing = 0;  // links naming the missing files
        for (const char* part : c.parts)
        {
            std::string saved = WithoutLoadedImages(Tool("unzip -p '" + relinkedSaved + "' " + part));
            missing += Occurrences(saved, "gone/");
            if (c.kept)
                saved = std::regex_replace(saved, std::regex("gone/"), "");
            EXPECT_EQ(WithoutLoadedImages(Tool("unzip -p '" + directSaved + "' " + part)), saved)
                << part << " as the direct document's save, the links aside";
        }
        EXPECT_EQ(c.kept ? c.frames : 0, missing) << "the saved links naming the missing files";
    }
    EXPECT_TRUE(mSession->Terminate());
    EXPECT_TRUE(control.Terminate());
}

// The links a save writes, in order: draw:image's references (the copies
// of loaded pictures aside).
std::vector<std::string> SavedLinks(const std::string& xml)
{
    static const std::regex image("<draw:image xlink:href=\"([^\"]*)\"");
    std::vector<std::string> links;
    for (auto at = std::sregex_iterator(xml.begin(), xml.end(), image); at != std::sregex_iterator(); ++at)
        links.push_back((*at)[1].str());
    return links;
}

// Documents whose graphics repeat their names, as ordinary documents do (a
// duplicated slide keeps its shapes' names; Writer renames a repeated
// frame's at the import), on slides, pages, masters, groups, sheets and in
// a text's header, body and groups; and a plain text. Each graphic whose file is
// missing is relinked to its own file found beside the document, every one
// of them, once; a present link is never touched; after a save without
// edits, styles.xml and content.xml equal those the control (soffice
// without the extension, in a profile of its own) saves of the same
// document linking the found files itself, and the document stays
// unmodified without an undo step.
TEST_F(SofficeEndToEnd, EachGraphicIsRelinkedToItsOwnFileWhateverNamesTheDocumentRepeats)
{
    const std::vector<std::string> faces = {kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"};
    LOSofficeSession control;
    ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, "DejaVuSerif-Bold"));
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    struct SGraphic
    {
        const char* place;  // lo74_fixtures.py's write_graphics
        const char* name;   // "_" for a blank
        const char* file;
        // Linked under a missing folder and found beside the document, or
        // linked where it lies (in a folder of its own).
        bool missing;
    };
    const struct
    {
        const char* name;
        const char* kind;
        std::vector<SGraphic> graphics;
    } kCases[] = {
        {"two slides' \"Picture 1\" linking two missing files",
         "odp",
         {{"page1", "Picture_1", "a.eps", true}, {"page2", "Picture_1", "b.eps", true}}},
        {"two pages' \"Picture 1\" linking two missing files",
         "odg",
         {{"page1", "Picture_1", "a.eps", true}, {"page2", "Picture_1", "b.eps", true}}},
        {"a master's \"Logo\" missing and a slide's \"Logo\" present",
         "odp",
         {{"master", "Logo", "m.eps", true}, {"page1", "Logo", "keep.eps", false}}},
        {"a group's \"Pic\" missing and the page's \"Pic\" present",
         "odg",
         {{"group1", "Pic", "g.eps", true}, {"page1", "Pic", "top.eps", false}}},
        {"each sheet's \"Image 1\" linking a missing file of its own",
         "ods",
         {{"sheet1", "Image_1", "s1.eps", true}, {"sheet2", "Image_1", "s2.eps", true}}},
        {"a text's \"Pic\" missing in the header, \"Pic\" present and \"Pic\" missing in the body",
         "odt",
         {{"header", "Pic", "h.eps", true}, {"body", "Pic", "first.eps", false}, {"body", "Pic", "second.eps", true}}},
        {"a text's group's \"Pic\" missing and a frame \"Pic\" present",
         "odt",
         {{"group", "Pic", "tg.eps", true}, {"body", "Pic", "tf.eps", false}}},
        {"two slides' \"Picture 1\" linking one missing file",
         "odp",
         {{"page1", "Picture_1", "d.eps", true}, {"page2", "Picture_1", "d.eps", true}}},
        {"a plain text", "odt", {}},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = "names" + std::to_string(n++) + "." + c.kind;
        std::vector<std::string> relinkedArguments = {"graphics", c.kind};
        std::vector<std::string> directArguments = relinkedArguments;
        size_t missing = 0;
        for (const SGraphic& g : c.graphics)
        {
            for (LOSofficeSession* session : {mSession.get(), &control})
            {
                const std::string name = g.missing ? std::string(g.file) : "keep/" + std::string(g.file);
                ASSERT_EQ(0, std::system(("mkdir -p '" + session->Document("keep") + "'").c_str()));
                ASSERT_FALSE(session
                                 ->WriteDocument(name,
                                                 "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n"
                                                 "%%DocumentFonts: DejaVuSerif-Bold\n%%EndComments\n%%EOF\n")
                                 .empty())
                    << name;
                const std::string link =
                    g.missing ? session->Document("gone/" + std::string(g.file)) : session->Document(name);
                (session == &control ? directArguments : relinkedArguments)
                    .push_back(std::string(g.place) + "=" + g.name + "=" +
                               (session == &control && g.missing ? session->Document(g.file) : link));
            }
            missing += g.missing ? 1 : 0;
        }
        const std::string relinked = Fixture(file, relinkedArguments);
        const std::string direct = control.WriteFixture(file, directArguments);
        ASSERT_FALSE(direct.empty()) << "the direct document";
        const std::string relinkedSaved = mSession->Document("saved-" + file);
        const std::string directSaved = control.Document("saved-" + file);
        const size_t logFrom = PluginLog().size();
        // Drawn before the save, as the frames' test above says.
        const auto answers =
            mSession->RunClient("open " + relinked + "\nmodified 0\nundo 0\npdf 0 " + relinkedSaved + ".pdf\nsaveas 0 " +
                                relinkedSaved + "\nclose 0\n");
        ASSERT_TRUE(Has(answers, "closed")) << Joined(answers) << Tail(mSession->SofficeOutput(), 4000);
        EXPECT_TRUE(Has(answers, "modified 0")) << Joined(answers);
        EXPECT_TRUE(Has(answers, "undo 0 -")) << "no undo step\n" << Joined(answers);
        const std::string log = PluginLog();
        EXPECT_EQ(missing, Occurrences(log.substr(std::min(logFrom, log.size())), ">>> Relinked to"))
            << "every missing graphic relinked, once\n"
            << Tail(log, 20000);
        const auto controls = control.RunClient("open " + direct + "\npdf 0 " + directSaved + ".pdf\nsaveas 0 " +
                                                directSaved + "\nclose 0\n");
        ASSERT_TRUE(Has(controls, "closed")) << Joined(controls);
        for (const char* part : {"styles.xml", "content.xml"})
        {
            const std::string saved = WithoutLoadedImages(Tool("unzip -p '" + relinkedSaved + "' " + part));
            const std::string expected = WithoutLoadedImages(Tool("unzip -p '" + directSaved + "' " + part));
            EXPECT_EQ(Joined(SavedLinks(expected)), Joined(SavedLinks(saved))) << part << ": each graphic's link";
            EXPECT_EQ(expected, saved) << part << " as the control's save";
        }
    }
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold")) << "the found files' face";
    EXPECT_TRUE(mSession->Terminate());
    EXPECT_TRUE(control.Terminate());
}

// A save's frames and pictures as written (an OpenDocument's draw:frame, a
// Word document's drawing), in order.
std::vector<std::string> SavedFrames(const std::string& xml)
{
    static const std::regex frame("<draw:frame[^>]*>.*?</draw:frame>|<w:drawing>.*?</w:drawing>");
    std::vector<std::string> frames;
    for (auto at = std::sregex_iterator(xml.begin(), xml.end(), frame); at != std::sregex_iterator(); ++at)
        frames.push_back(at->str());
    return frames;
}

// The pictures a PDF draws, one a line: each one's page and size in pixels.
std::string PdfPictures(LOSofficeSession& session, const std::string& pdf)
{
    return session.RunTool({"/bin/sh", "-c", "pdfimages -list '" + pdf + "' | awk 'NR > 2 { print $1, $4, $5 }'"});
}

// Writer's graphics relinked to files found beside the document, as a user
// meets them: a frame's alternative images (the present picture soffice
// shows kept, a missing one it shows relinked), and pictures in the
// header, the left pages' header, the footer and the body of an ODT and a
// DOCX (whose pictures share one docPr id), a text's grouped picture, a
// found file holding no picture; and a presentation's and a spreadsheet's
// pictures beside them. The PDF exported right after the opening draws each
// picture the control (soffice without the extension, in a profile of its
// own) draws of the document linking the found files itself, through UNO
// and in soffice's window; the save right after the opening equals the
// control's; the document stays unmodified without an undo step.
TEST_F(SofficeEndToEnd, ARelinkedGraphicIsDrawnAndSavedAsTheControlsAndAFramesPresentPictureIsKept)
{
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    const std::vector<std::string> faces = {kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"};
    LOSofficeSession control;
    ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, "DejaVuSerif-Bold"));
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    struct SPicture
    {
        const char* name;
        int width;
        int height;
    };
    // Sizes apart, so that the PDF tells each picture by its own.
    const SPicture kPictures[] = {{"kept.png", 40, 20}, {"alt.png", 30, 30}, {"shown.png", 20, 40}, {"h.png", 41, 21},
                                  {"l.png", 31, 31},    {"f.png", 51, 11},   {"b.png", 21, 41}};
    for (LOSofficeSession* session : {mSession.get(), &control})
    {
        ASSERT_EQ(0, std::system(("mkdir -p '" + session->Document("keep") + "'").c_str()));
        for (const SPicture& picture : kPictures)
        {
            const std::string name =
                (std::string(picture.name) == "kept.png" ? "keep/" : "") + std::string(picture.name);
            ASSERT_FALSE(
                session->WriteFixture(name, {"png", std::to_string(picture.width), std::to_string(picture.height)})
                    .empty())
                << name;
        }
        ASSERT_FALSE(session->WriteDocument("junk.png", "no picture").empty());
    }
    // A graphic: where it stands, its name and its images; a name of
    // kPictures is missing where linked and found beside the document.
    struct SGraphic
    {
        const char* place;
        const char* name;
        std::vector<const char*> images;
    };
    const struct
    {
        const char* name;
        const char* kind;
        std::vector<SGraphic> graphics;
        size_t relinked;
        size_t pictures;  // in the PDF (a footer's on each page)
        std::vector<const char*> parts;
    } kCases[] = {
        {"a frame's present picture before its missing one, and a missing one soffice shows before a present one",
         "odt",
         {{"body", "Kept", {"keep/kept.png", "alt.png"}}, {"body", "Shown", {"shown.png", "keep/kept.png"}}},
         1,
         2,
         {"content.xml", "styles.xml"}},
        {"an ODT's pictures in its header, left pages' header, footer and body",
         "odt",
         {{"header", "H", {"h.png"}},
          {"headerleft", "L", {"l.png"}},
          {"footer", "F", {"f.png"}},
          {"body", "B", {"b.png"}}},
         4,
         5,
         {"content.xml", "styles.xml"}},
        {"a DOCX's pictures in its header, even pages' header, footer and body",
         "docx",
         {{"header", "H", {"h.png"}},
          {"headerleft", "L", {"l.png"}},
          {"footer", "F", {"f.png"}},
          {"body", "B", {"b.png"}}},
         4,
         4,
         {"word/document.xml", "word/header1.xml", "word/header2.xml", "word/footer1.xml"}},
        {"a found file holding no picture", "odt", {{"body", "J", {"junk.png"}}}, 1, 0, {"content.xml", "styles.xml"}},
        {"a text's grouped picture", "odt", {{"group", "G", {"b.png"}}}, 1, 1, {"content.xml", "styles.xml"}},
        {"a presentation's pictures on its master and a slide",
         "odp",
         {{"master", "M", {"h.png"}}, {"page1", "P", {"b.png"}}},
         2,
         2,
         {"content.xml", "styles.xml"}},
        // Calc's styles.xml names the faces active in the run, which the control's library makes others.
        {"a spreadsheet's picture", "ods", {{"sheet1", "S", {"b.png"}}}, 1, 1, {"content.xml"}},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = "drawn" + std::to_string(n++) + "." + c.kind;
        std::vector<std::string> relinkedArguments = {"graphics", c.kind};
        std::vector<std::string> directArguments = relinkedArguments;
        for (const SGraphic& g : c.graphics)
            for (LOSofficeSession* session : {mSession.get(), &control})
            {
                std::string images;
                for (const char* image : g.images)
                {
                    const bool present = std::string(image).rfind("keep/", 0) == 0;
                    images += (images.empty() ? "" : "+") +
                              session->Document(present || session == &control ? image : "gone/" + std::string(image));
                }
                (session == &control ? directArguments : relinkedArguments)
                    .push_back(std::string(g.place) + "=" + g.name + "=" + images);
            }
        const std::string relinked = Fixture(file, relinkedArguments);
        const std::string direct = control.WriteFixture(file, directArguments);
        ASSERT_FALSE(direct.empty()) << "the direct document";
        const std::string pdf = mSession->Document(file + ".pdf");
        const std::string saved = mSession->Document("saved-" + file);
        const std::string controlPdf = control.Document(file + ".pdf");
        const std::string controlSaved = control.Document("saved-" + file);
        const size_t logFrom = PluginLog().size();
        // What soffice saves of a picture's frame (its style's position)
        // differs with whether it has taken in the frame's picture by the
        // save: the one it reads when it first draws it, and the one a relink
        // gave, which it takes in a turn later. On a loaded machine a save
        // right after the opening sometimes comes first, in either document.
        // Each second opening is drawn before its save, as a user sees a
        // document before saving it.
        const auto answers = mSession->RunClient("open " + relinked + "\npdf 0 " + pdf + "\nclose 0\nopen " + relinked +
                                                 "\npdf 1 " + mSession->Document(file + ".again.pdf") +
                                                 "\nmodified 1\nundo 1\nsaveas 1 " + saved + "\nclose 1\n");
        ASSERT_TRUE(Has(answers, "closed")) << Joined(answers) << Tail(mSession->SofficeOutput(), 4000);
        EXPECT_TRUE(Has(answers, "modified 0")) << Joined(answers);
        EXPECT_TRUE(Has(answers, "undo 0 -")) << "no undo step\n" << Joined(answers);
        const std::string log = PluginLog();
        EXPECT_EQ(2 * c.relinked, Occurrences(log.substr(std::min(logFrom, log.size())), ">>> Relinked to"))
            << "each graphic whose own link is missing relinked, once an opening\n"
            << Tail(log, 20000);
        const auto controls =
            control.RunClient("open " + direct + "\npdf 0 " + controlPdf + "\nclose 0\nopen " + direct + "\npdf 1 " +
                              control.Document(file + ".again.pdf") + "\nsaveas 1 " + controlSaved + "\nclose 1\n");
        ASSERT_TRUE(Has(controls, "closed")) << Joined(controls);
        const std::string expected = PdfPictures(control, controlPdf);
        EXPECT_EQ(c.pictures, Occurrences(expected, "\n")) << "the control draws every picture\n" << expected;
        EXPECT_EQ(expected, PdfPictures(*mSession, pdf)) << "the pictures of the PDF exported through UNO";
        for (const char* part : c.parts)
        {
            const std::string expectedPart = Tool("unzip -p '" + controlSaved + "' " + part);
            const std::string savedPart = Tool("unzip -p '" + saved + "' " + part);
            EXPECT_EQ(Joined(SavedFrames(expectedPart)), Joined(SavedFrames(savedPart))) << part << ": its frames";
            const auto apart =
                std::mismatch(expectedPart.begin(), expectedPart.end(), savedPart.begin(), savedPart.end());
            EXPECT_EQ(expectedPart, savedPart)
                << part << " as the control's save, apart from "
                << expectedPart.substr(std::min(expectedPart.size(), size_t(apart.first - expectedPart.begin())), 300);
        }
        // In soffice's window: the PDF exported as soon as the document is shown.
        ASSERT_TRUE(mSession->Terminate());
        mSession->UseDisplay(xvfb.Display());
        const size_t windowFrom = PluginLog().size();
        ASSERT_TRUE(mSession->StartSofficeWithWindows({relinked}));
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                const std::string log = PluginLog();
                return Occurrences(log.substr(std::min(windowFrom, log.size())), ">>> Relinked to") == c.relinked;
            },
            90000))
            << "the window's document relinked\n"
            << Tail(PluginLog(), 6000);
        const std::string windowPdf = mSession->Document("window-" + file + ".pdf");
        const auto exported = mSession->RunClient("find " + relinked + "\npdf 0 " + windowPdf + "\n");
        ASSERT_TRUE(Has(exported, "exported")) << Joined(exported);
        EXPECT_EQ(expected, PdfPictures(*mSession, windowPdf)) << "the pictures of the PDF exported in the window";
        ASSERT_TRUE(mSession->Terminate());
        mSession->UseDisplay("");
        ASSERT_TRUE(mSession->StartSoffice());
    }
    EXPECT_TRUE(mSession->Terminate());
    EXPECT_TRUE(control.Terminate());
}

TEST_F(SofficeEndToEnd, CheckingTheDocumentsFontsActivatesAFaceTheLibraryGainedSinceTheOpening)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string path = Fixture("check.odt", {"odt", "DejaVu_Serif/Italic"});
    auto answers = mSession->RunClient("open " + path + "\n");
    ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
    EXPECT_FALSE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Italic")) << "not in the library at the opening";
    ASSERT_TRUE(mSession->AddFaceToLibrary(kDejaVu + "DejaVuSerif-Italic.ttf"));
    answers = mSession->RunClient("find " + path + "\ndispatch 0 CheckDocFonts\n");
    ASSERT_TRUE(Has(answers, "dispatched")) << Joined(answers);
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Italic")) << "the check activates it";
    EXPECT_TRUE(mSession->Terminate());
}

TEST_F(SofficeEndToEnd, SavingWritesTheRecordIntoTheDocumentAndAnExportKeepsItsModifiedState)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string path = Fixture("record.odt", {"odt", "DejaVu_Serif/Bold"});
    const auto answers = mSession->RunClient("open " + path +
                                             "\nsetmodified 0 1\nsave 0\nmodified 0\n"
                                             "setmodified 0 1\npdf 0 " +
                                             path +
                                             ".pdf\nmodified 0\nclose 0\n"
                                             "open " +
                                             path + "\nproperty 1 CorvantaGlyphSealInfo\nclose 1\n");
    ASSERT_TRUE(Has(answers, "saved")) << Joined(answers);
    const std::vector<std::string> expectedOrder = {"modified 0", "modified 1"};
    std::vector<std::string> states;
    for (const std::string& a : answers)
        if (a.rfind("modified ", 0) == 0)
            states.push_back(a);
    EXPECT_EQ(expectedOrder, states) << "saved: unmodified; exported while modified: still modified";
    const std::string meta = Tool("unzip -p '" + path + "' meta.xml");
    EXPECT_NE(std::string::npos, meta.find("meta:name=\"CorvantaGlyphSealInfo\"")) << meta;
    EXPECT_NE(std::string::npos, meta.find("DejaVuSerif-Bold")) << meta;
    EXPECT_TRUE(Has(answers, "property <?xml")) << "the record reads back\n" << Joined(answers);
    EXPECT_TRUE(Has(answers, "<array>")) << Joined(answers);
    EXPECT_TRUE(mSession->Terminate());
}

TEST_F(SofficeEndToEnd, ClosingCountsTheSharedFacesDownAndDeactivatesTheLastUse)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"CloseFontsOnDocClose", 1}}));
    const std::string first = Fixture("first.odt", {"odt", "DejaVu_Serif"});
    const std::string second = Fixture("second.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"});
    auto answers = mSession->RunClient("open " + first + "\nopen " + second + "\n");
    ASSERT_TRUE(Has(answers, "doc 1")) << Joined(answers);
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif"));
    answers = mSession->RunClient("find " + first + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif")) << "the second document still uses it";
    answers = mSession->RunClient("find " + second + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    // The agent takes the faces out of fontconfig's files after it answered.
    EXPECT_TRUE(EventuallyTrue([&] { return SerifFacesInactive(*mSession); }, 10000))
        << "the last document using them closed";
    EXPECT_TRUE(mSession->Terminate());
}

TEST_F(SofficeEndToEnd, CommandStatesFollowTheAgentAndAKilledAgentTurnsServicesOffWithinSixSeconds)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    const std::string path = Fixture("states.odt", {"odt", "DejaVu_Serif"});
    auto answers = mSession->RunClient("open " + path +
                                       "\nstate 0 About\nstate 0 Preferences\nstate 0 CheckDocFonts\n"
                                       "state 0 OnlineOffline\n");
    EXPECT_TRUE(Has(answers, "state About enabled=1")) << Joined(answers);
    EXPECT_TRUE(Has(answers, "state Preferences enabled=1")) << Joined(answers);
    EXPECT_TRUE(Has(answers, "state CheckDocFonts enabled=1")) << Joined(answers);
    EXPECT_TRUE(Has(answers, "state OnlineOffline enabled=1")) << "standalone keeps its title\n" << Joined(answers);
    EXPECT_FALSE(Has(answers, "title=")) << Joined(answers);
    // A call that meets a killed agent relaunches it, as the idle pass's
    // first start-up checks would: the kill comes once they are done, so
    // that only the periodic look for the agent sees it gone.
    ASSERT_TRUE(EventuallyTrue(
        [&] { return PluginLog().find("Idle pass: start-up checks done") != std::string::npos; }, 20000));
    mSession->KillAgent();
    // The core looks for the agent every 5 s (whole seconds): services are off within 6 s and a tick.
    answers = mSession->RunClient("find " + path +
                                  "\nwaitstate 0 Preferences 0 7\nstate 0 About\n"
                                  "state 0 CheckDocFonts\n");
    EXPECT_TRUE(Has(answers, "state Preferences enabled=0 after")) << "services are off\n" << Joined(answers);
    EXPECT_TRUE(Has(answers, "state About enabled=1")) << Joined(answers);
    EXPECT_TRUE(Has(answers, "state CheckDocFonts enabled=0")) << Joined(answers);
    EXPECT_TRUE(mSession->Terminate());
}

// Real faces whose PostScript names are not their families without blanks,
// among them styles that name an optical size ("12 Regular").
TEST_F(SofficeEndToEnd, RealFacesOfTheLibraryAreActivatedLaidOutAndRecordedByTheirOwnNames)
{
    std::vector<std::string> files;
    for (const SFmRealNamedFace& face : FmRealNamedFaces())
        files.push_back(face.path);
    ASSERT_NO_FATAL_FAILURE(Start({{"CloseFontsOnDocClose", 1}}, files));
    const struct
    {
        const char* font;  // as the fixture writes it: family, /Bold, /Italic
        const char* postScriptName;
    } kUses[] = {
        {"EB_Garamond", "EBGaramond12-Regular"},
        {"EB_Garamond/Bold", "EBGaramond12-Bold"},
        {"EB_Garamond/Italic", "EBGaramond12-Italic"},
        {"Latin_Modern_Roman", "LMRoman10-Regular"},
        {"Latin_Modern_Roman/Bold", "LMRoman10-Bold"},
        {"TeX_Gyre_Heros_Cn", "TeXGyreHerosCondensed-Regular"},
        {"TeX_Gyre_Heros_Cn/Italic", "TeXGyreHerosCondensed-Italic"},
        {"Inter_Display/Bold", "InterDisplay-Bold"},
        {"STIXGeneral/Italic", "STIXGeneral-Italic"},
    };
    std::vector<std::string> fonts = {"odt"};
    for (const auto& use : kUses)
        fonts.push_back(use.font);
    const std::string path = Fixture("real.odt", fonts);
    const std::string pdf = path + ".pdf";
    auto answers = mSession->RunClient("open " + path + "\npdf 0 " + pdf + "\nsetmodified 0 1\nsave 0\nclose 0\n");
    ASSERT_TRUE(Has(answers, "exported")) << Joined(answers);
    ASSERT_TRUE(Has(answers, "saved")) << Joined(answers);
    const std::string embedded = Tool("pdffonts '" + pdf + "'");
    const std::string meta = Tool("unzip -p '" + path + "' meta.xml");
    for (const auto& use : kUses)
    {
        EXPECT_TRUE(Embeds(embedded, use.postScriptName)) << use.font << " is laid out with its library face\n"
                                                          << embedded;
        // The record is the property's text, escaped in meta.xml.
        EXPECT_NE(std::string::npos, meta.find(std::string("&lt;string&gt;") + use.postScriptName + "&lt;/string&gt;"))
            << use.font << " is in the record by its real name\n"
            << meta;
    }
    // Closed, the faces go; the saved document brings them back.
    EXPECT_TRUE(EventuallyTrue([&] { return !FaceActive(mSession->ActiveFaces(), "EBGaramond12-Regular"); }, 10000))
        << "closing the document deactivated its faces";
    answers = mSession->RunClient("open " + path + "\n");
    ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
    const auto active = mSession->ActiveFaces();
    for (const auto& use : kUses)
        EXPECT_TRUE(FaceActive(active, use.postScriptName)) << use.font << " active again at the reopening";
    EXPECT_TRUE(mSession->Terminate());
}

// Documents naming secondary families, a width or a weight fontconfig lists
// as a family of its own beside the face's main family ("Noto Serif Display
// Condensed", "Noto Sans Mono Medium"), and the legacy family names of
// Latin Modern's faces, which are not their PostScript names ("LM Mono Light
// 10" is LMMonoLt10), with only the library's copies of those faces:
// soffice lays each out with the library's face, in Word's
// format too, and the record names the face each use resolved to, not
// another face a secondary family shares the style name with ("Noto Serif
// Display Condensed Black" calls its Black Italic "Italic").
TEST_F(SofficeEndToEnd, SecondaryFamiliesADocumentNamesAreLaidOutAndRecordedWithTheLibrarysFaces)
{
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    std::vector<std::string> faces;
    for (const char* file :
         {"NotoSansMono-Light", "NotoSansMono-Medium", "NotoSansMono-SemiBold", "NotoSerifDisplay-Regular",
          "NotoSerifDisplay-Condensed", "NotoSerifDisplay-CondensedItalic", "NotoSerifDisplay-CondensedBold",
          "NotoSerifDisplay-CondensedBlack", "NotoSerifDisplay-CondensedBlackItalic"})
        faces.push_back(noto + file + ".ttf");
    const std::string lm = "/usr/share/texmf/fonts/opentype/public/lm/";
    for (const char* file : {"lmmonolt10-regular", "lmmonolt10-bold", "lmmonolt10-oblique", "lmmonolt10-boldoblique",
                             "lmromandunh10-regular", "lmromandunh10-oblique"})
        faces.push_back(lm + file + ".otf");
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    struct SUse
    {
        const char* font;  // as the fixture writes it: family, /Bold, /Italic
        const char* postScriptName;
    };
    const struct
    {
        const char* kind;
        std::vector<SUse> uses;
    } kDocuments[] = {
        {"docx",
         {{"Noto_Sans_Mono_Medium", "NotoSansMono-Medium"},
          {"Noto_Serif_Display_Condensed", "NotoSerifDisplay-Condensed"},
          {"Noto_Serif_Display_Condensed/Bold", "NotoSerifDisplay-CondensedBold"},
          {"LM_Mono_Light_10", "LMMonoLt10-Regular"},
          {"LM_Mono_Light_10/Bold", "LMMonoLt10-Bold"}}},
        {"odt",
         {{"Noto_Sans_Mono_Medium", "NotoSansMono-Medium"},
          {"Noto_Serif_Display_Condensed", "NotoSerifDisplay-Condensed"},
          {"Noto_Serif_Display_Condensed/Italic", "NotoSerifDisplay-CondensedItalic"},
          {"LM_Mono_Light_10/Bold/Italic", "LMMonoLt10-BoldOblique"},
          {"LM_Roman_Dunhill_10/Italic", "LMRomanDunh10-Oblique"}}},
    };
    for (const auto& document : kDocuments)
    {
        // Each document in a soffice of its own.
        if (&document != &kDocuments[0])
        {
            ASSERT_NO_FATAL_FAILURE(RestartSofficeWithoutItsFaces({"NotoSansMono-Medium"}));
        }
        std::vector<const char*> fonts;
        for (const SUse& use : document.uses)
            fonts.push_back(use.font);
        const std::string path = FontsFixture("secondary", document.kind, fonts);
        const std::string pdf = path + ".pdf";
        const bool odf = std::string(document.kind) == "odt";
        const auto answers = mSession->RunClient("open " + path + "\npdf 0 " + pdf +
                                                 (odf ? "\nsetmodified 0 1\nsave 0" : "") + "\nclose 0\n");
        ASSERT_TRUE(Has(answers, "exported")) << document.kind << "\n" << Joined(answers);
        const std::string embedded = Tool("pdffonts '" + pdf + "'");
        const auto log = [&] { return Tail(PluginLog(), 30000); };
        for (const SUse& use : document.uses)
            EXPECT_TRUE(Embeds(embedded, use.postScriptName))
                << use.font << " in the " << document.kind << " is laid out with its library face\n"
                << embedded << log();
        if (!odf)
            continue;
        ASSERT_TRUE(Has(answers, "saved")) << Joined(answers);
        const std::string meta = Tool("unzip -p '" + path + "' meta.xml");
        for (const SUse& use : document.uses)
            EXPECT_NE(std::string::npos,
                      meta.find(std::string("&lt;string&gt;") + use.postScriptName + "&lt;/string&gt;"))
                << use.font << " is in the record by the face it resolved to\n"
                << meta;
        EXPECT_EQ(std::string::npos, meta.find("NotoSerifDisplay-CondensedBlack")) << "a face no text uses\n" << meta;
    }
    // soffice saw every face it was given: nothing in the log reads as an
    // error, nor does the plug-ins' start-up.
    const std::string text = PluginLog();
    for (const char* error :
         {"IS NOT available", "Finished (unsuccessfully) handling pending font activations", "CFBundleCreate failed"})
        EXPECT_EQ(std::string::npos, text.find(error)) << error;
    EXPECT_TRUE(mSession->Terminate());
}

// Documents whose runs set Asian and complex-script fonts beside the Western
// one (Word's w:eastAsia and w:cs, ODF's font-name-asian and
// font-name-complex), a semi-bold weight, and a family-plus-style name for a
// face another paragraph already names, with only the library's copies of
// the faces: soffice lays every script out with the library's face.
TEST_F(SofficeEndToEnd, EveryScriptsFontsADocumentNamesAreLaidOutWithTheLibrarysFaces)
{
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    const std::string gyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
    std::vector<std::string> faces = {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
                                      gyre + "texgyrepagella-regular.otf", gyre + "texgyrepagella-bold.otf"};
    for (const char* file : {"NotoSansArabic-Regular", "NotoSansHebrew-Regular", "NotoSansDevanagari-Regular",
                             "NotoSansDevanagari-Bold", "NotoSerif-Regular", "NotoSerif-Bold"})
        faces.push_back(noto + file + ".ttf");
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    struct SUse
    {
        const char* font;  // as the fixture writes it: [language:]family, /Bold, /Italic, /weight
        const char* postScriptName;
    };
    const struct
    {
        const char* kind;
        std::vector<SUse> uses;
        // Whether no text may be drawn in soffice's own DejaVu Sans, which
        // is the Western font of the script runs' documents.
        bool withoutFallback;
    } kDocuments[] = {
        {"docx",
         {{"ja:Noto_Serif_CJK_JP", "NotoSerifCJKjp-Regular"},
          {"ar:Noto_Sans_Arabic", "NotoSansArabic-Regular"},
          {"hi:Noto_Sans_Devanagari/Bold", "NotoSansDevanagari-Bold"}},
         false},
        {"odt",
         {{"ja:Noto_Serif_CJK_JP", "NotoSerifCJKjp-Regular"},
          {"he:Noto_Sans_Hebrew", "NotoSansHebrew-Regular"},
          {"hi:Noto_Sans_Devanagari", "NotoSansDevanagari-Regular"},
          // Semi-bold in a family without a semi-bold face: its bold.
          {"Noto_Serif/600", "NotoSerif-Bold"}},
         false},
        // The face's family and style as one name, after a paragraph that
        // names the same face by family and weight.
        {"docx", {{"TeX_Gyre_Pagella/Bold", "TeXGyrePagella-Bold"}, {"TeX_Gyre_Pagella_Bold", "TeXGyrePagella-Bold"}},
         true},
    };
    for (const auto& document : kDocuments)
    {
        // Each document in a soffice of its own, once the last one's faces went.
        if (&document != &kDocuments[0])
        {
            std::vector<std::string> previous;
            for (const SUse& use : (&document - 1)->uses)
                previous.push_back(use.postScriptName);
            ASSERT_NO_FATAL_FAILURE(RestartSofficeWithoutItsFaces(previous));
        }
        std::vector<const char*> fonts;
        for (const SUse& use : document.uses)
            fonts.push_back(use.font);
        const std::string path = FontsFixture("scripts", document.kind, fonts);
        const std::string pdf = path + ".pdf";
        const auto answers = mSession->RunClient("open " + path + "\npdf 0 " + pdf + "\nclose 0\n");
        ASSERT_TRUE(Has(answers, "exported")) << document.kind << "\n" << Joined(answers);
        const std::string embedded = Tool("pdffonts '" + pdf + "'");
        const std::string log = PluginLog();
        for (const SUse& use : document.uses)
            EXPECT_TRUE(Embeds(embedded, use.postScriptName))
                << use.font << " in the " << document.kind << " is laid out with its library face\n"
                << embedded << Tail(log, 30000);
        EXPECT_FALSE(Embeds(embedded, "NotoSerif-Regular")) << "no text is in the regular face\n" << embedded;
        EXPECT_TRUE(!document.withoutFallback || !Embeds(embedded, "DejaVuSans"))
            << "no text falls back to soffice's own face\n" << embedded;
    }
    EXPECT_TRUE(mSession->Terminate());
}

// The agent stopped with an opening's activation request in flight: the
// opening counts nothing activated, and a save, with the agent stopped or
// once it resumed and made the faces active after all, allows no export
// either (the Collect Fonts command stays off).
TEST_F(SofficeEndToEnd, ADocumentWhoseOpeningActivatedNothingMayNotBeExported)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    const std::string path = Fixture("unexported.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"});
    const SResumes resumes{*mSession};
    std::vector<std::string> answers;
    double seconds = 0;
    ASSERT_NO_FATAL_FAILURE(
        OpenHeldWithTheAgent(path, EFmAgentAtOpen::kStoppedWithTheRequestInFlight, answers, seconds));
    ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
    const auto log = [&] { return PluginLog(); };
    const auto tail = [](const std::string& text) { return Tail(text, 20000); };
    const std::string told = "Setting 'can export' flag to ";
    // Every flag the log gives says false: the opening's, and a save's.
    const auto allFalse = [&](const std::string& text, size_t least)
    {
        size_t times = 0;
        for (size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1), ++times)
            EXPECT_EQ(0, text.compare(at + told.size(), 5, "false")) << "flag #" << times << "\n" << tail(text);
        EXPECT_GE(times, least) << tail(text);
    };
    ASSERT_NE(std::string::npos, log().find("OpenDocumentFonts: 2 matched, 0 activated")) << tail(log());
    // A save with the agent stopped does nothing.
    auto saved = mSession->RunClient("find " + path + "\nsetmodified 0 1\nsave 0\n");
    ASSERT_TRUE(Has(saved, "saved")) << Joined(saved);
    allFalse(log(), 1);
    // The request the agent took before it stopped is served once it runs.
    ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
    ASSERT_TRUE(mSession->AgentAnswers());
    ASSERT_TRUE(EventuallyTrue([&] { return FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"); }, 10000))
        << "the late answer made the faces active";
    saved = mSession->RunClient("find " + path + "\nsetmodified 0 1\nsave 0\nstate 0 CollectFonts\n");
    ASSERT_TRUE(Has(saved, "saved")) << Joined(saved);
    EXPECT_TRUE(Has(saved, "state CollectFonts enabled=0")) << Joined(saved);
    const std::string text = log();
    ASSERT_EQ(text.find("OpenDocumentFonts:"), text.rfind("OpenDocumentFonts:")) << "no other pass ran\n"
                                                                                  << tail(text);
    allFalse(text, 2);
    EXPECT_TRUE(mSession->Terminate(60));
}

// After an opening, the families soffice still has no face of are reported
// as missing and handed over together once the reports stop: not a family
// the opening activated from the library, nor one soffice had already.
TEST_F(SofficeEndToEnd, AfterAnOpeningOnlyTheFamilyFoundNowhereIsReportedMissing)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                                                           kDejaVu + "DejaVuSerif.ttf"}));
    const std::string path = Fixture("missing.odt", {"odt", "EB_Garamond", "DejaVu_Sans", "Nowhere_Grotesk"});
    const auto answers = mSession->RunClient("open " + path + "\n");
    ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
    ASSERT_TRUE(FaceActive(mSession->ActiveFaces(), "EBGaramond12-Regular")) << "the vault family was activated";
    const auto log = [&] { return PluginLog(); };
    const auto tail = [](const std::string& text) { return Tail(text, 20000); };
    // The batch is handed over a quiet time after the report, at an idle pass.
    EXPECT_TRUE(EventuallyTrue([&] { return log().find("CheckProcessMissingFonts:  Processing 1 missing fonts") !=
                                            std::string::npos; },
                               20000))
        << tail(log());
    const std::string text = log();
    EXPECT_NE(std::string::npos, text.find("HandleMissingFont:  adding font \"Nowhere Grotesk\"")) << tail(text);
    for (const char* present : {"EB Garamond", "DejaVu Sans"})
        EXPECT_EQ(std::string::npos, text.find(std::string("HandleMissingFont:  adding font \"") + present + "\""))
            << present << " is not missing\n"
            << tail(text);
    EXPECT_TRUE(mSession->Terminate());
}

// A stopped agent (SIGSTOP) takes the plug-in's bytes and never answers:
// each opening waits for it a bounded time, opens without activation and
// says once that the agent does not respond; once it resumes, the next
// opening activates again.
TEST_F(SofficeEndToEnd, AStoppedAgentHoldsNoOpeningAndTheNextOneAfterItResumesActivates)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    const std::string first = Fixture("before.odt", {"odt", "DejaVu_Serif"});
    const std::string stopped = Fixture("stopped.odt", {"odt", "DejaVu_Serif/Bold"});
    auto answers = mSession->RunClient("open " + first + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    ASSERT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif")) << "the extension runs with the agent";

    // Resumed whatever happens below: the session's stop needs a live agent.
    const SResumes resumes{*mSession};
    // A user answering by hand would take 20 s: soffice runs headless and
    // waits for no box.
    (void)Tool("echo 'MessageBox delay 20000 button 0' > '" + mSession->Home() + "/dialog-script'");
    // An opening and its close with the agent answering, as the machine's
    // load makes them now: what the stopped agent costs is the time beyond.
    answers = mSession->RunClient("timeopen " + first + " 1\n");
    const std::vector<double> answering = OpeningSeconds(answers);
    ASSERT_EQ(1u, answering.size()) << Joined(answers);
    ASSERT_TRUE(mSession->SignalAgent(SIGSTOP));
    answers = mSession->RunClient("timeopen " + stopped + " 1\ntimeopen " + stopped + " 1\n");
    const std::vector<double> seconds = OpeningSeconds(answers);
    EXPECT_EQ(2u, seconds.size()) << Joined(answers);
    // What a stopped agent may cost an opening: the idle pass's check, which
    // may hold soffice's thread just before it (AgentAnswerCheck's 1.5 s),
    // then a short wait (0.2 s) for each of the opening's own calls, seven
    // or eight of them, and a little for the machine's load.
    constexpr double kStoppedAgentCostSeconds = 1.5 + 8 * 0.2 + 0.4;
    for (const double s : seconds)
        EXPECT_LT(s - answering[0], kStoppedAgentCostSeconds)
            << "an opening is not held by the stopped agent: " << s << " s, " << answering[0]
            << " s with the agent answering\n"
            << Tail(PluginLog(), 30000);
    EXPECT_FALSE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold")) << "nothing activated meanwhile";

    ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
    ASSERT_TRUE(mSession->AgentAnswers());
    answers = mSession->RunClient("open " + stopped + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold")) << "the next opening activates again";

    // soffice runs headless: the message is logged with its keys, once.
    const std::string log = PluginLog();
    EXPECT_EQ(1u, TimesToldNotResponding(log)) << Tail(log, 20000);
    EXPECT_EQ(std::string::npos, log.find("TressoryOldVersion")) << "no false old-version warning";
    EXPECT_TRUE(mSession->Terminate());
}

// An agent stopped before soffice starts: the extension's start-up does not
// wait for it and puts the connection off; the opening meanwhile is not
// held, nothing claims an old version, and the first opening after the
// agent resumes connects and activates.
TEST_F(SofficeEndToEnd, AnAgentStoppedBeforeSofficeStartsIsConnectedAtTheFirstOpeningAfterItResumes)
{
    ASSERT_TRUE(mSession->StartAgentWithLibrary({kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSerif-Bold.ttf"}));
    mSession->WritePreferences({{"EnableLogging", 1}});
    ASSERT_TRUE(mSession->InstallExtension()) << "unopkg add";
    const std::string path = Fixture("late.odt", {"odt", "DejaVu_Serif/Bold"});
    const SResumes resumes{*mSession};
    ASSERT_TRUE(mSession->SignalAgent(SIGSTOP));
    ASSERT_TRUE(mSession->StartSoffice());
    auto answers = mSession->RunClient("timeopen " + path + " 1\n");
    const std::vector<double> seconds = OpeningSeconds(answers);
    ASSERT_EQ(1u, seconds.size()) << Joined(answers);
    EXPECT_LT(seconds[0], 3.0) << "the opening is not held by the stopped agent";
    EXPECT_FALSE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"));

    ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
    ASSERT_TRUE(mSession->AgentAnswers());
    answers = mSession->RunClient("open " + path + "\nclose 0\n");
    ASSERT_TRUE(Has(answers, "closed")) << Joined(answers);
    const std::string log = PluginLog();
    EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"))
        << "connected and activated\n" << Tail(log, 30000);
    EXPECT_EQ(1u, TimesToldNotResponding(log)) << Tail(log, 20000);
    EXPECT_EQ(std::string::npos, log.find("TressoryOldVersion")) << "no false old-version warning";
    EXPECT_TRUE(mSession->Terminate());
}

// soffice killed (kill -9) after an opening: the agent lets its faces go as
// its quit would, and keeps them when the preferences keep fonts at the
// quit.
TEST_F(SofficeEndToEnd, AKilledSofficesFacesGoAsItsQuitWouldLetThemGo)
{
    for (const int closeAtQuit : {1, 0})
    {
        SCOPED_TRACE(closeAtQuit != 0 ? "fonts closed at the quit" : "fonts kept at the quit");
        mSession = std::make_unique<LOSofficeSession>();
        ASSERT_NO_FATAL_FAILURE(Start({{"CloseFontsOnHostAppQuit", closeAtQuit}}));
        const std::string path = Fixture("killed.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"});
        const auto answers = mSession->RunClient("open " + path + "\n");
        ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
        ASSERT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"));
        mSession->KillSoffice();
        const auto released = [&] { return SerifFacesInactive(*mSession); };
        if (closeAtQuit != 0)
            EXPECT_TRUE(EventuallyTrue(released, 5000)) << "released within a few seconds";
        else
        {
            ASSERT_TRUE(mSession->AgentAnswers());
            EXPECT_FALSE(EventuallyTrue(released, 3000)) << "kept, as the quit would keep them";
        }
    }
}

// A file whose families can be read but whose import fails (its
// content.xml ends inside the body) opens no document and leaves no face
// active while soffice runs: a UNO client's load reads nothing before the
// import, and a whole process's conversion of it and of a second file lets
// the faces of the first go at the second's detection.
TEST_F(SofficeEndToEnd, AFileWhoseImportFailsLeavesNoFaceActiveWhileSofficeRuns)
{
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    const std::string broken = Fixture("broken.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold", "--truncated-body"});
    const std::string plain = Fixture("plain.odt", {"odt", "DejaVu_Sans"});
    {
        SCOPED_TRACE("a UNO client's load");
        const auto answers = mSession->RunClient("open " + broken + "\n");
        ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
        const std::string log = PluginLog();
        EXPECT_NE(std::string::npos, log.find("lock is not held, the opening reads the file")) << log;
        EXPECT_TRUE(SerifFacesInactive(*mSession)) << "no face of the failed load is active";
        ASSERT_TRUE(mSession->Terminate()) << "soffice ran on";
    }
    {
        SCOPED_TRACE("a whole soffice's conversion");
        const size_t from = PluginLog().size();
        (void)mSession->RunTool(mSession->SofficeCommand(
            {"--convert-to", "pdf", "--outdir", mSession->Document("pdf"), broken, plain}));
        const std::string log = PluginLog().substr(from);
        const size_t released = log.find("broken.odt did not open, its faces go");
        EXPECT_NE(std::string::npos, released) << log;
        EXPECT_LT(released, log.find("families named (DejaVu Sans)")) << log;
        EXPECT_EQ(0, std::system(("test -s '" + mSession->Document("pdf/plain.pdf") + "'").c_str()));
        EXPECT_TRUE(FacesGoAfterTheQuit({"DejaVuSerif", "DejaVuSerif-Bold"}));
    }
}

// The user's open of a file in soffice's window (given on its command line,
// on an X server): a file whose import fails lets the faces read for it go
// at the load's error, while soffice still shows that error and with no
// other load after it (closing the error leaves soffice without a window,
// and it quits); a file whose import only warns, and one that imports whole,
// keep their faces while they are open, and they go at the quit.
TEST_F(SofficeEndToEnd, AFailedOpenInTheWindowLetsItsFacesGoWhileSofficeShowsTheError)
{
    XvfbServer xvfb;
    if (!xvfb.Start())
        GTEST_SKIP() << "Xvfb is not available";
    struct SCase
    {
        const char* name;
        const char* damage;
        // soffice shows a message (the error, the warning) for the load.
        bool message;
        bool opens;
    };
    const SCase cases[] = {
        {"broken", "--truncated-body", true, false},
        {"warned", "--truncated-meta", true, true},
        {"whole", nullptr, false, true},
    };
    const std::vector<std::string> serif = {"DejaVuSerif", "DejaVuSerif-Bold"};
    for (const SCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        mSession = std::make_unique<LOSofficeSession>();
        mSession->UseDisplay(xvfb.Display());
        ASSERT_NO_FATAL_FAILURE(Prepare({{"EnableLogging", 1}}));
        std::vector<std::string> arguments = {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"};
        if (each.damage != nullptr)
            arguments.push_back(each.damage);
        const std::string name = std::string(each.name) + ".odt";
        const std::string path = Fixture(name, arguments);
        ASSERT_TRUE(mSession->StartSofficeWithWindows({path}));
        const std::string documentWindow = name + " - LibreOffice Writer";
        std::string error;
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                error = WindowNamed("Error");
                return !error.empty() || !WindowNamed(documentWindow).empty();
            },
            90000))
            << "soffice showed the document or its error\n"
            << Tail(PluginLog(), 6000);
        ASSERT_EQ(each.message, !error.empty()) << Tail(PluginLog(), 6000);
        if (!each.opens)
        {
            EXPECT_GT(mSession->OfficeProcess(), 0) << "soffice runs";
            EXPECT_TRUE(SerifFacesInactive(*mSession)) << "no face of the failed load is active\n"
                                                       << Tail(PluginLog(), 6000);
            EXPECT_NE(std::string::npos, PluginLog().find(name + " did not open, its faces go"));
        }
        if (!error.empty())
        {
            ASSERT_TRUE(PressReturnIn(error)) << "the error's dialog was closed";
        }
        if (each.opens)
        {
            ASSERT_TRUE(EventuallyTrue([&] { return !WindowNamed(documentWindow).empty(); }, 60000));
            ASSERT_TRUE(
                EventuallyTrue([&] { return PluginLog().find("The document takes over") != std::string::npos; }, 30000))
                << Tail(PluginLog(), 6000);
            const auto active = mSession->ActiveFaces();
            for (const std::string& face : serif)
                EXPECT_TRUE(FaceActive(active, face)) << face << " stays active while the document is open";
            EXPECT_EQ(std::string::npos, PluginLog().find("did not open, its faces go"));
            ASSERT_TRUE(mSession->Terminate()) << "soffice quit";
        }
        else
            ASSERT_TRUE(mSession->WaitForSofficeToEnd()) << "soffice, left without a window, quits";
        EXPECT_TRUE(FacesGoAfterTheQuit(serif));
    }
}

// soffice quits with the agent stopped or killed at a step of the quit or
// after the opening's reply: the opening says what the agent did, the quit
// ends, relaunches no agent from its first document close on (no idle pass
// runs between the closes, whatever moment the loaded machine gives it; one
// that ran before may have relaunched the killed agent, which the test then
// resumes with) and waits for the agent at most once, one call's bound (its
// log from the quit's start tells each call given up on and each check of
// the agent that ran out of time, the time the quit waits; the time the quit
// takes beside it is the machine's), and once the agent runs again none of
// soffice's faces is active.
TEST_F(SofficeEndToEnd, AQuitWithTheAgentStoppedOrKilledEndsInTimeAndLeavesNoFaceActive)
{
    // A call's wait before it asks whether the agent answers.
    constexpr long kCallQuietMs = 250;
    // About one call's bound: the first check's 1.5 s, a few short ones after it.
    constexpr long kQuitWaitBoundMs = static_cast<long>(SFmQuitMeasure::kAllowanceSeconds * 1000);
    for (const SFmAgentAtQuit& each : kFmAgentAtQuitCases)
    {
        SCOPED_TRACE(each.when);
        mSession = std::make_unique<LOSofficeSession>();
        ASSERT_NO_FATAL_FAILURE(Start({{"CloseFontsOnHostAppQuit", 1}, {"EnableLogging", 1}}));
        const std::string path = Fixture("quit.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"});
        const auto answers = mSession->RunClient("open " + path + "\n");
        ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
        ASSERT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"));
        const std::string opened = PluginLog();
        EXPECT_NE(std::string::npos, opened.find("OpenDocumentFonts: 2 matched, 2 activated, 0 missing"))
            << "the opening's count is what the agent did";
        const SResumes resumes{*mSession};
        const double seconds = FmTimeQuitWithTheAgent(
            each.agent, [&] { return mSession->SignalAgent(SIGSTOP); }, [&] { mSession->KillAgent(); },
            [&]
            {
                EXPECT_TRUE(mSession->Terminate(60)) << "the quit ends";
            });
        ASSERT_GE(seconds, 0) << "the agent stopped";
        const std::string log = PluginLog();
        const std::string afterOpening = log.substr(std::min(opened.size(), log.size()));
        // The quit's own part of the log. On a loaded machine soffice's first
        // idle pass may come only after the opening, its start-up checks
        // calling the agent just as the test stops or kills it: what that
        // pass gave up on or waited for is not the quit's. With the agent
        // running, nothing after the opening is given up at all.
        const size_t quitBegan = afterOpening.find("soffice's quit began");
        ASSERT_NE(std::string::npos, quitBegan) << "the quit's start is logged\n" << Tail(afterOpening, 20000);
        const std::string quit = each.agent == EFmAgentAtQuit::kRunning ? afterOpening : afterOpening.substr(quitBegan);
        // What the quit waited for the agent: each check that ran out of
        // time its deadline, as its line tells it, and each call given up on
        // its quiet time before it asked.
        const size_t givenUp = Occurrences(quit, "A call to the agent is given up");
        long waitedMs = static_cast<long>(givenUp) * kCallQuietMs;
        static const std::regex ranOut("The agent did not answer within ([0-9]+) ms");
        for (auto at = std::sregex_iterator(quit.begin(), quit.end(), ranOut); at != std::sregex_iterator(); ++at)
            waitedMs += std::stol((*at)[1]);
        std::printf("%s: the quit took %.2f s, %zu calls given up, %ld ms waited for the agent\n", each.when, seconds,
                    givenUp, waitedMs);
        EXPECT_LE(givenUp, each.agent == EFmAgentAtQuit::kRunning ? 0u : 1u)
            << "one call given up on gives up the quit's later ones\n"
            << Tail(afterOpening, 20000);
        EXPECT_LE(waitedMs, each.agent == EFmAgentAtQuit::kRunning ? 0 : kQuitWaitBoundMs)
            << "the quit waited " << waitedMs << " ms for the agent\n"
            << Tail(afterOpening, 20000);
        if (FmAgentKilledAtQuit(each.agent))
        {
            // From the quit's first document close on, no call relaunches
            // the agent; one the plug-in relaunched before (a call of its
            // idle pass met the killed agent) is taken, not started again
            // beside it.
            const std::string closing = quit.substr(std::min(quit.find("signal kBeforeCloseDocSignal"), quit.size()));
            EXPECT_EQ(Occurrences(closing, "relaunching agent"), 0u) << "the quit relaunched the agent\n"
                                                                    << Tail(quit, 20000);
            if (!mSession->AdoptRelaunchedAgent())
            {
                ASSERT_TRUE(mSession->StartAgent());
            }
        }
        else
        {
            ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
        }
        ASSERT_TRUE(mSession->AgentAnswers());
        EXPECT_TRUE(EventuallyTrue([&] { return SerifFacesInactive(*mSession); }, 5000))
            << "none of soffice's faces stays active";
    }
}

// An opening held just before it asks the agent to activate, the agent
// stopped or killed there or with the request in flight: the opening's count
// is what the agent did (a killed agent is relaunched and activates, a
// stopped one activates nothing), the opening goes on within its bound, the
// quit takes at most about one call's bound more than with the agent
// running, and once the agent runs again none of soffice's faces is active.
TEST_F(SofficeEndToEnd, AnOpeningWithTheAgentStoppedOrKilledAtItsRequestCountsWhatHappened)
{
    // A stopped agent holds the opening about 2 s; a killed one is relaunched.
    constexpr double kOpeningBoundSeconds = 8.0;
    SFmQuitMeasure measure;
    for (const SFmAgentAtOpen& each : kFmAgentAtOpenCases)
    {
        SCOPED_TRACE(each.when);
        mSession = std::make_unique<LOSofficeSession>();
        ASSERT_NO_FATAL_FAILURE(Start({{"CloseFontsOnHostAppQuit", 1}, {"EnableLogging", 1}}));
        const std::string path = Fixture("held.odt", {"odt", "DejaVu_Serif", "DejaVu_Serif/Bold"});
        const SResumes resumes{*mSession};
        std::vector<std::string> answers;
        double openSeconds = 0;
        ASSERT_NO_FATAL_FAILURE(OpenHeldWithTheAgent(path, each.agent, answers, openSeconds));
        // Taken first, so that the session stops it whatever fails below.
        if (FmAgentKilledAtOpen(each.agent))
        {
            ASSERT_TRUE(mSession->AdoptRelaunchedAgent()) << "the plug-in relaunched the agent";
        }
        const std::string log = mSession->Home() + "/.local/state/corvanta/logs/*.log";
        ASSERT_TRUE(Has(answers, "doc 0")) << Joined(answers);
        EXPECT_LT(openSeconds, kOpeningBoundSeconds) << "the opening went on in time";
        const bool activated = each.agent != EFmAgentAtOpen::kStoppedWithTheRequestInFlight;
        EXPECT_NE(std::string::npos, Tool("cat " + log)
                                         .find(activated ? "OpenDocumentFonts: 2 matched, 2 activated, 0 missing"
                                                         : "OpenDocumentFonts: 2 matched, 0 activated, 0 missing"))
            << "the opening's count is what the agent did\n" << Tool("cat " + log + " | tail -c 20000");
        if (activated)
        {
            EXPECT_TRUE(FaceActive(mSession->ActiveFaces(), "DejaVuSerif-Bold"));
        }
        // Saved with the agent answering, the record names the faces the
        // document uses, as resolved; the stopped agent's save may write none,
        // but none that names other faces.
        const auto saved = mSession->RunClient("find " + path + "\nsetmodified 0 1\nsave 0\n");
        ASSERT_TRUE(Has(saved, "saved")) << Joined(saved);
        const std::string meta = Tool("unzip -p '" + path + "' meta.xml");
        const bool recorded = meta.find("meta:name=\"CorvantaGlyphSealInfo\"") != std::string::npos;
        EXPECT_TRUE(recorded || each.agent == EFmAgentAtOpen::kStoppedWithTheRequestInFlight) << meta;
        for (const char* face : {"DejaVuSerif", "DejaVuSerif-Bold"})
            EXPECT_TRUE(!recorded || meta.find(std::string("&lt;string&gt;") + face + "&lt;/string&gt;") !=
                                         std::string::npos)
                << face << " is in the record\n" << meta;
        const auto quitStart = std::chrono::steady_clock::now();
        EXPECT_TRUE(mSession->Terminate(60));
        const double quitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitStart).count();
        EXPECT_TRUE(measure.InTime(each.agent, quitSeconds))
            << "the quit took " << quitSeconds << " s, with the agent running " << measure.running << " s\n"
            << Tool("cat " + log + " | tail -c 20000");
        ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
        ASSERT_TRUE(mSession->AgentAnswers());
        EXPECT_TRUE(EventuallyTrue([&] { return SerifFacesInactive(*mSession); }, 5000))
            << "none of soffice's faces stays active";
    }
}

// A headless soffice without a display, with the plug-ins' real dialog
// program as installed: the notice a stopped agent raises is logged, and the
// dialog program prints none of Qt's errors on soffice's output.
TEST_F(SofficeEndToEnd, AHeadlessSofficeWithoutADisplayPrintsNoQtError)
{
    mSession->UseRealDialogProgram();
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}));
    const std::string path = Fixture("notice.odt", {"odt", "DejaVu_Serif"});
    const SResumes resumes{*mSession};
    ASSERT_TRUE(mSession->SignalAgent(SIGSTOP));
    const auto answers = mSession->RunClient("timeopen " + path + " 1\n");
    ASSERT_EQ(1u, OpeningSeconds(answers).size()) << Joined(answers);
    ASSERT_TRUE(mSession->SignalAgent(SIGCONT));
    const std::string log = PluginLog();
    EXPECT_EQ(1u, TimesToldNotResponding(log)) << "the notice was raised";
    EXPECT_TRUE(mSession->Terminate());
    const std::string output = mSession->SofficeOutput();
    for (const char* qt : {"qt.qpa", "Qt platform plugin"})
        EXPECT_EQ(std::string::npos, output.find(qt)) << output;
}

// Documents whose library faces are used only outside the body: Writer's
// header, footer, footnote, endnote, notes' own numbers and lists' labels (an ODT and a DOCX
// soffice wrote), Calc's cells of a cell style and of direct formatting, a
// rich-text cell, a header and a chart's title (an ODS and an XLSX), and a
// presentation's slide, master, table and notes (an ODP). soffice with the
// extension and only the library's copies of the faces lays each part out
// with the face the control draws it with: soffice without the extension,
// the faces activated by fontctl before it started.
TEST_F(SofficeEndToEnd, EveryPartOfADocumentIsLaidOutWithTheFacesTheControlDrawsItWith)
{
    const std::string noto = "/usr/share/fonts/truetype/noto/";
    std::vector<std::string> faces = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                      "/usr/share/fonts/opentype/inter/InterDisplay-SemiBold.otf"};
    for (const char* file : {"NotoSerifDisplay-CondensedItalic", "NotoSerifDisplay-CondensedBold",
                             "NotoSerifDisplay-Italic", "NotoSerifDisplay-Regular", "NotoSerifDisplay-Condensed",
                             "NotoSansMono-Medium", "NotoSansArmenian-SemiCondensedMedium", "NotoKufiArabic-SemiBold",
                             "NotoSansDisplay-Regular", "NotoSansDisplay-Italic", "NotoSansDisplay-CondensedBold",
                             "NotoSansHebrew-Regular", "NotoSansGeorgian-Regular"})
        faces.push_back(noto + file + ".ttf");
    struct SPart
    {
        const char* part;  // as the fixture writes it: <part>=[language:]family[/Bold][/Italic]
        const char* postScriptName;
        // The format in which the face is only to be active, not laid out:
        // the PDF leaves a notes page out.
        const char* activatedOnlyIn = "";
        // The name pdffonts gives the face where it is another: the faces of
        // the CJK collection share one CFF table, named for its Japanese face.
        const char* embeddedAs = nullptr;
        const char* Embedded() const { return embeddedAs != nullptr ? embeddedAs : postScriptName; }
        // The one format the part is checked in, where others draw it otherwise.
        const char* onlyIn = nullptr;
    };
    struct SDocument
    {
        const char* kind;  // the flat fixture's
        std::vector<SPart> parts;
        std::vector<std::pair<const char*, const char*>> formats;  // extension, soffice's filter
    };
    const SDocument kDocuments[] = {
        {"fodt",
         {{"header=Noto_Serif_Display_Condensed/Italic", "NotoSerifDisplay-CondensedItalic"},
          {"footer=Noto_Sans_Mono_Medium", "NotoSansMono-Medium"},
          {"footnote=hy:Noto_Sans_Armenian_SemiCondensed_Medium", "NotoSansArmenian-SemiCondensedMedium"},
          {"endnote=ar:Noto_Kufi_Arabic_Semi_Bold", "NotoKufiArabic-SemiBold"},
          // A note's own number is drawn upright in its italic text's family;
          // Word's format draws it in another face.
          {"footnotenumber=Noto_Serif_Display/Italic", "NotoSerifDisplay-Regular", "", nullptr, "odt"},
          {"endnotenumber=Noto_Serif_Display_Condensed/Italic", "NotoSerifDisplay-Condensed", "", nullptr, "odt"},
          {"numbering=Inter_Display_Semi_Bold", "InterDisplay-SemiBold"},
          {"bullet=Noto_Sans_Display", "NotoSansDisplay-Regular"}},
         {{"odt", "writer8"}, {"docx", "MS_Word_2007_XML"}}},
        {"fods",
         {{"cell=Noto_Sans_Display_Condensed/Bold", "NotoSansDisplay-CondensedBold"},
          {"cell=he:Noto_Sans_Hebrew", "NotoSansHebrew-Regular"},
          {"cell=zh:Noto_Sans_CJK_SC", "NotoSansCJKsc-Regular", "", "NotoSansCJKjp-Regular"},
          {"cell=Noto_Serif_Display/Italic", "NotoSerifDisplay-Italic"},
          {"rich=Noto_Sans_Mono_Medium", "NotoSansMono-Medium"},
          {"header=ka:Noto_Sans_Georgian", "NotoSansGeorgian-Regular"},
          {"chart=Noto_Sans_Display/Italic", "NotoSansDisplay-Italic"}},
         {{"ods", "calc8"}, {"xlsx", "Calc_MS_Excel_2007_XML"}}},
        {"fodp",
         {{"slide=Noto_Serif_Display_Condensed/Bold", "NotoSerifDisplay-CondensedBold"},
          {"master=Noto_Sans_Display/Italic", "NotoSansDisplay-Italic"},
          {"table=hy:Noto_Sans_Armenian_SemiCondensed_Medium", "NotoSansArmenian-SemiCondensedMedium"},
          {"notes=Noto_Sans_Mono_Medium", "NotoSansMono-Medium", "odp"}},
         {{"odp", "impress8"}}},
    };

    // The control writes each document in its formats from the flat
    // fixture, as a designer's soffice would, and exports them.
    std::map<std::string, std::string> controlListing;  // by document name
    std::vector<std::string> documents;
    {
        LOSofficeSession control;
        ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, "NotoKufiArabic-SemiBold"));
        // The client numbers documents as it opens them: the flat ones first.
        std::string script;
        for (size_t flat = 0; flat < std::size(kDocuments); ++flat)
        {
            const SDocument& document = kDocuments[flat];
            std::vector<std::string> arguments = {document.kind};
            for (const SPart& part : document.parts)
                arguments.push_back(part.part);
            const std::string path = control.WriteFixture(std::string("parts.") + document.kind, arguments);
            ASSERT_FALSE(path.empty()) << document.kind;
            script += "open " + path + "\n";
            for (const auto& [extension, filter] : document.formats)
                script += "convert " + std::to_string(flat) + " " +
                          control.Document(std::string("parts.") + extension) + " " + filter + "\n";
        }
        for (const SDocument& document : kDocuments)
            for (const auto& format : document.formats)
            {
                const std::string name = std::string("parts.") + format.first;
                script += "open " + control.Document(name) + "\npdf " +
                          std::to_string(std::size(kDocuments) + documents.size()) + " " + control.Document(name) +
                          ".pdf\n";
                documents.push_back(name);
            }
        const auto answers = control.RunClient(script + "terminate\n");
        ASSERT_FALSE(Has(answers, "error")) << Joined(answers);
        for (const std::string& name : documents)
        {
            controlListing[name] = control.RunTool({"/usr/bin/pdffonts", control.Document(name) + ".pdf"});
            ASSERT_NO_FATAL_FAILURE(CopyFromControl(control, name));
        }
        ASSERT_TRUE(control.WaitForSofficeToEnd());
    }

    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    std::vector<std::string> previous;
    size_t at = 0;
    for (const SDocument& document : kDocuments)
        for (const auto& format : document.formats)
        {
            const std::string& name = documents[at++];
            SCOPED_TRACE(name);
            // Each document in a soffice of its own, once the last one's faces went.
            if (!previous.empty())
            {
                ASSERT_NO_FATAL_FAILURE(RestartSofficeWithoutItsFaces(previous));
            }
            previous.clear();
            const std::string path = mSession->Document(name);
            const auto answers = mSession->RunClient("open " + path + "\nmodified 0\npdf 0 " + path + ".pdf\n");
            ASSERT_TRUE(Has(answers, "exported")) << Joined(answers);
            EXPECT_TRUE(Has(answers, "modified 0")) << "the opening leaves the document unmodified\n"
                                                    << Joined(answers);
            const std::string embedded = Tool("pdffonts '" + path + ".pdf'");
            const std::vector<std::string> active = mSession->ActiveFaces();
            const std::string& controls = controlListing[name];
            for (const SPart& part : document.parts)
            {
                previous.push_back(part.postScriptName);
                if (part.onlyIn != nullptr && format.first != std::string(part.onlyIn))
                    continue;
                if (format.first == std::string(part.activatedOnlyIn))
                {
                    EXPECT_TRUE(FaceActive(active, part.postScriptName)) << part.part << " is activated";
                    continue;
                }
                EXPECT_TRUE(Embeds(controls, part.Embedded())) << part.part << ": the control draws it\n" << controls;
                EXPECT_TRUE(Embeds(embedded, part.Embedded()))
                    << part.part << " in the " << format.first << " is laid out with its library face\n"
                    << embedded << Tail(PluginLog(), 20000);
            }
            (void)mSession->RunClient("close 0\n");
        }
    EXPECT_TRUE(mSession->Terminate());
}

// The graphic properties of a saved document's styles, automatic ones
// included, in content.xml and styles.xml: what a shape's box takes from its
// style or holds itself (a left distance, growth, fill), sorted.
std::string GraphicProperties(LOSofficeSession& session, const std::string& path)
{
    static const std::regex element("<style:graphic-properties[^>]*>");
    std::vector<std::string> found;
    for (const char* part : {"content.xml", "styles.xml"})
    {
        const std::string xml = session.RunTool({"/usr/bin/unzip", "-p", path, part});
        for (auto at = std::sregex_iterator(xml.begin(), xml.end(), element); at != std::sregex_iterator(); ++at)
            found.push_back(std::string(part) + ": " + at->str());
    }
    std::sort(found.begin(), found.end());
    return Joined(found);
}

// Where a saved document's shapes stand and how large they are (svg:x, y,
// width and height, a turned one's draw:transform without the skew of
// nothing soffice may write into it), and its tables' row heights and
// column widths, in content.xml and styles.xml, in the order written; a
// PowerPoint file's first slide likewise (a:off, a:ext, a:tr's and
// a:gridCol's).
std::string Geometry(LOSofficeSession& session, const std::string& path)
{
    static const std::regex element("<([a-z]+:[a-z-]+)([^>]*)>");
    static const std::regex attribute(
        " (svg:x|svg:y|svg:width|svg:height|draw:transform|style:row-height|style:column-width|x|y|cx|cy|h|w)="
        "\"([^\"]*)\"");
    static const std::regex noSkew("skewX \\(-?[0-9.]+E-[0-9]+\\) ");
    std::string found;
    for (const char* part : {"content.xml", "styles.xml", "ppt/slides/slide1.xml"})
    {
        const std::string xml = session.RunTool({"/usr/bin/unzip", "-p", path, part});
        for (auto at = std::sregex_iterator(xml.begin(), xml.end(), element); at != std::sregex_iterator(); ++at)
        {
            const std::string attributes = (*at)[2].str();
            std::string line;
            for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
                 a != std::sregex_iterator(); ++a)
                line += " " + std::regex_replace(a->str().substr(1), noSkew, "");
            if (!line.empty())
                found += std::string(part) + ": " + (*at)[1].str() + line + "\n";
        }
    }
    return found;
}

// Drawings and presentations with text on their master pages, pages and
// notes pages and in tables' cells, in library faces whose advances are not
// those of soffice's substitute: a drawing whose boxes grow with their text
// as Draw's text tool makes them, presentations, as soffice writes them from
// flat files (one with a table of wrapped text in two low rows and a notes
// box that grows with its text), and decks Impress made itself (title and
// outline placeholders in a face their presentation styles set; a table
// whose rows took their text's heights, a growing notes box and a round
// rectangle growing with its text), a deck Impress made while the faces were
// missing (its rows stored at the substitute's heights, higher than the
// faces need), and decks written by hand and opened as written (an
// OpenDocument package, a flat one and PowerPoint's: tables of low
// rows the text grows, the face on a span and on a paragraph style, a cell
// over two rows, a table in a group whose rows are higher than their text,
// and a round rectangle growing with its wrapped text; in PowerPoint's
// again with the rectangle first, whose text soffice's import measures in
// the face's size, and so the tables' rows after it; and a PowerPoint deck
// of two masters, only the second's text box (in soffice's face) growing
// with its text, and slides of each master in turn with a table of a cell
// over two rows, whose import measures a slide's rows by the face's size
// only after the second master comes in with it; and that deck as an
// OpenDocument package, its boxes measuring lines by the face's size, as
// soffice saves a PowerPoint deck, whose import reads the masters before
// the slides). With the extension every word of the PDF (the notes pages' too) stands where the
// control puts it (soffice without the extension, the faces activated by
// fontctl before it started), the opening leaves as many undo steps as the
// control's and nothing modified, a save without an edit writes the graphic
// properties, the shapes' sizes and the rows' heights the control's save
// writes, and once every style's left distance changes each shape has the
// distance the control's has.
TEST_F(SofficeEndToEnd, DrawAndImpressTextIsLaidOutWhereTheControlLaysItOutAndSavedAsTheControlSavesIt)
{
    const std::string gyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
    const std::vector<std::string> faces = {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                                            gyre + "texgyrepagella-bold.otf", gyre + "texgyrepagella-regular.otf"};
    const struct
    {
        const char* name;  // the document soffice writes
        std::vector<std::string> fixture;  // a fixture's arguments; empty: Impress makes a deck
        const char* filter;                // the fixture converted by the control; null: opened as written
        const char* extras = "";           // what Impress adds to its deck
        bool facesMissing = false;         // Impress makes it before the faces are active
    } kDocuments[] = {
        {"master.odg", {"fodg", "master=EB_Garamond", "slide=TeX_Gyre_Pagella/Bold"}, "draw8"},
        {"slides.odp", {"fodp", "master=EB_Garamond", "slide=TeX_Gyre_Pagella/Bold"}, "impress8"},
        {"deck.odp", {}, "impress8"},
        {"made.odp", {}, "impress8", " table,notes,roundrect"},
        {"tablenotes.odp",
         {"fodp", "master=EB_Garamond", "slide=TeX_Gyre_Pagella", "table=TeX_Gyre_Pagella/Bold", "notes=EB_Garamond"},
         "impress8"},
        {"missing.odp", {}, "impress8", " table,notes,roundrect", true},
        {"hand.odp", {"tables", "TeX_Gyre_Pagella", "EB_Garamond"}, nullptr},
        {"hand.fodp", {"tables", "TeX_Gyre_Pagella", "EB_Garamond"}, nullptr},
        {"hand.pptx", {"tables", "TeX_Gyre_Pagella", "EB_Garamond"}, nullptr},
        {"first.pptx", {"tables", "TeX_Gyre_Pagella", "EB_Garamond", "--roundrect-first"}, nullptr},
        {"masters.pptx", {"masters", "TeX_Gyre_Pagella", "EB_Garamond"}, nullptr},
        {"masters.odp", {"masters", "TeX_Gyre_Pagella", "EB_Garamond"}, nullptr},
    };
    // A left distance no style of soffice's or of the fixtures has (2 cm).
    const std::string kDistance = "2000";
    struct SDrawn
    {
        std::string words;       // WordPositions of the PDF
        std::string properties;  // GraphicProperties of the save without an edit
        std::string geometry;    // Geometry of that save
        std::string distances;   // the shapes' left distances after the styles' change
        std::string opened;      // the opened document's undo steps and modified state
    };
    // The client's script for a document: the PDF, the save without an edit
    // as another file, the styles' change and the shapes' distances.
    const auto script = [&](const std::string& path, int doc)
    {
        const std::string n = std::to_string(doc);
        return "open " + path + "\nundo " + n + "\nmodified " + n + "\npdf " + n + " " + path + ".pdf notes\nsaveas " + n + " " + path + ".saved\nsetstyles " +
               n + " TextLeftDistance " + kDistance + "\nshapes " + n + " TextLeftDistance\nclose " + n + "\n";
    };
    const auto drawn = [&](LOSofficeSession& session, const std::string& path, const std::vector<std::string>& answers)
    {
        SDrawn each;
        each.words = WordPositions(session.RunTool({"/usr/bin/pdftotext", "-bbox", path + ".pdf", "-"}));
        each.properties = GraphicProperties(session, path + ".saved");
        each.geometry = Geometry(session, path + ".saved");
        for (const std::string& answer : answers)
            if (answer.rfind("shapes ", 0) == 0)
                each.distances = answer;
            else if (answer.rfind("undo ", 0) == 0 || answer.rfind("modified ", 0) == 0)
                each.opened += answer + "\n";
        return each;
    };
    std::vector<SDrawn> controls;
    {
        LOSofficeSession control;
        ASSERT_TRUE(control.StartAgentWithLibrary(faces)) << "the control's agent and library";
        control.WritePreferences();
        // The decks made while the faces were missing, by soffice before the faces are active.
        ASSERT_TRUE(control.StartSoffice());
        for (const auto& d : kDocuments)
            if (d.facesMissing)
            {
                const auto answers = control.RunClient("newdeck " + control.Document(d.name) +
                                                       " TeX_Gyre_Pagella EB_Garamond" + d.extras + "\n");
                ASSERT_FALSE(Has(answers, "error")) << d.name << "\n" << Joined(answers);
                control.KillSoffice();
                (void)std::remove(control.Document(".~lock." + std::string(d.name) + "#").c_str());
                ASSERT_TRUE(control.StartSoffice());
            }
        ASSERT_TRUE(control.Terminate());
        ASSERT_NO_FATAL_FAILURE(ActivateAndStartControl(control, "EBGaramond12-Regular"));
        for (const auto& d : kDocuments)
        {
            if (d.facesMissing)
                continue;
            std::string made = "newdeck " + control.Document(d.name) + " TeX_Gyre_Pagella EB_Garamond" + d.extras + "\n";
            if (!d.fixture.empty() && d.filter == nullptr)
            {
                ASSERT_FALSE(control.WriteFixture(d.name, d.fixture).empty()) << d.name;
                continue;
            }
            if (!d.fixture.empty())
            {
                const std::string flat = control.WriteFixture(std::string(d.name) + ".flat", d.fixture);
                ASSERT_FALSE(flat.empty()) << d.name;
                made = "open " + flat + "\nconvert 0 " + control.Document(d.name) + " " + d.filter + "\nclose 0\n";
            }
            const auto answers = control.RunClient(made);
            ASSERT_FALSE(Has(answers, "error")) << d.name << "\n" << Joined(answers);
            if (Has(answers, "soffice ended"))
            {
                // The lock of the deck it ended with would hold the deck's next opening.
                control.KillSoffice();
                (void)std::remove(control.Document(".~lock." + std::string(d.name) + "#").c_str());
                ASSERT_TRUE(control.StartSoffice());
            }
        }
        for (const auto& d : kDocuments)
        {
            SCOPED_TRACE(d.name);
            ASSERT_NO_FATAL_FAILURE(CopyFromControl(control, d.name));
            const std::string path = control.Document(d.name);
            const auto answers = control.RunClient(script(path, 0));
            ASSERT_FALSE(Has(answers, "error")) << Joined(answers);
            controls.push_back(drawn(control, path, answers));
            // The decks written by hand have no master's text, and their shapes' own distances.
            if (d.filter == nullptr)
                continue;
            // The fixtures' texts end in their part's number: 0 the master's.
            ASSERT_NE(std::string::npos, ("\n" + controls.back().words).find("\n0 "))
                << "the control draws the master's text\n" << controls.back().words;
            ASSERT_NE(std::string::npos, controls.back().distances.find(kDistance))
                << "the control's shapes follow their styles\n" << controls.back().distances;
        }
        ASSERT_TRUE(control.Terminate());
    }

    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    std::vector<std::string> previous;
    for (size_t i = 0; i < std::size(kDocuments); ++i)
    {
        const auto& d = kDocuments[i];
        SCOPED_TRACE(d.name);
        // Each document in a soffice of its own, once the last one's faces went.
        if (!previous.empty())
        {
            ASSERT_NO_FATAL_FAILURE(RestartSofficeWithoutItsFaces(previous));
        }
        previous = {"EBGaramond12-Regular", "TeXGyrePagella-Bold", "TeXGyrePagella-Regular"};
        const std::string path = mSession->Document(d.name);
        const auto answers = mSession->RunClient(script(path, 0));
        ASSERT_FALSE(Has(answers, "error")) << Joined(answers);
        const std::string embedded = Tool("pdffonts '" + path + ".pdf'");
        EXPECT_TRUE(Embeds(embedded, "EBGaramond12-Regular")) << embedded;
        const SDrawn ours = drawn(*mSession, path, answers);
        EXPECT_EQ(controls[i].words, ours.words) << "the words stand where the control's do";
        EXPECT_EQ(controls[i].properties, ours.properties) << "the save writes what the control's writes";
        EXPECT_EQ(controls[i].geometry, ours.geometry) << "the save sizes the shapes and rows as the control's";
        EXPECT_EQ(controls[i].distances, ours.distances) << "the shapes follow their styles as the control's do";
        EXPECT_EQ(controls[i].opened, ours.opened) << "the opening left no undo step and nothing modified";
    }
    EXPECT_TRUE(mSession->Terminate());
}

// PowerPoint decks (a table and a round rectangle growing with its text; two
// masters with slides of tables) converted by soffice as a whole process,
// whose detection runs under soffice's lock: with the extension the
// library's faces the deck names are opened and given before the import,
// which lays the text out in them, so the opening lays nothing out again,
// every word of the PDF stands where the control (soffice without the
// extension, the faces activated by fontctl) puts it, and the quit leaves
// none of them active.
TEST_F(SofficeEndToEnd, APowerPointDecksFacesAreGivenBeforeItsImportAndItIsDrawnWhereTheControlDrawsIt)
{
    const std::string gyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
    const std::vector<std::string> faces = {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                                            gyre + "texgyrepagella-bold.otf", gyre + "texgyrepagella-regular.otf"};
    const std::vector<std::string> names = {"EBGaramond12-Regular", "TeXGyrePagella-Bold", "TeXGyrePagella-Regular"};
    const struct
    {
        const char* name;
        std::vector<std::string> fixture;
    } kDecks[] = {
        {"first.pptx", {"tables", "TeX_Gyre_Pagella", "EB_Garamond", "--roundrect-first"}},
        {"masters.pptx", {"masters", "TeX_Gyre_Pagella", "EB_Garamond"}},
    };
    // The PDF's words of the deck converted by the session's soffice as a whole process.
    const auto converted = [](LOSofficeSession& session, const std::string& name)
    {
        int status = -1;
        (void)session.RunTool(
            session.SofficeCommand({"--convert-to", "pdf", "--outdir", session.Document("pdf"), session.Document(name)}),
            &status);
        EXPECT_EQ(0, status) << name << " converted";
        const std::string pdf = session.Document("pdf/" + name.substr(0, name.rfind('.')) + ".pdf");
        return WordPositions(session.RunTool({"/usr/bin/pdftotext", "-bbox", pdf, "-"}));
    };
    std::vector<std::string> controls;
    {
        LOSofficeSession control;
        ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, "EBGaramond12-Regular"));
        ASSERT_TRUE(control.Terminate());
        for (const auto& d : kDecks)
        {
            ASSERT_FALSE(control.WriteFixture(d.name, d.fixture).empty()) << d.name;
            controls.push_back(converted(control, d.name));
            ASSERT_NE(std::string::npos, controls.back().find("\n")) << d.name << ": the control's PDF has words";
        }
    }
    ASSERT_NO_FATAL_FAILURE(Start({{"EnableLogging", 1}}, faces));
    ASSERT_TRUE(mSession->Terminate());
    for (size_t i = 0; i < std::size(kDecks); ++i)
    {
        const auto& d = kDecks[i];
        SCOPED_TRACE(d.name);
        ASSERT_FALSE(Fixture(d.name, d.fixture).empty());
        const size_t from = PluginLog().size();
        EXPECT_EQ(controls[i], converted(*mSession, d.name)) << "the words stand where the control's do";
        const std::string log = PluginLog().substr(from);
        const size_t named = log.find("families named (");
        ASSERT_NE(std::string::npos, named) << log;
        const std::string families = log.substr(named, log.find('\n', named) - named);
        EXPECT_NE(std::string::npos, families.find("TeX Gyre Pagella")) << families;
        EXPECT_NE(std::string::npos, families.find("EB Garamond")) << families;
        EXPECT_EQ(std::string::npos, log.find("the opening reads the file")) << log;
        EXPECT_NE(std::string::npos, log.find("The document takes over ")) << log;
        EXPECT_EQ(std::string::npos, log.find("takes over 0 faces")) << log;
        EXPECT_EQ(std::string::npos, log.find("text laid out again")) << log;
        EXPECT_TRUE(FacesGoAfterTheQuit(names)) << "the quit deactivated the deck's faces";
    }
}

// Documents whose shapes the opening lays out again, each in a face of its
// own (so that one soffice lays each of them out again): PowerPoint's text
// shapes turned by 0, 30, 45, 90, 180 and 270 degrees and flipped, growing
// with their text or not, their text anchored at the top, middle or bottom,
// as a deck, a slide show, a macro deck and a template (which soffice opens
// as an untitled document); a presentation's table whose first two rows are
// one cell over both columns (soffice makes them one row); and a drawing's
// round rectangles 9 cm and 7 cm wide growing with their text and a turned
// one; PowerPoint's boxes that shrink their text to fit, in a narrow face
// (a layout again left their text some percent wider). Opened
// through UNO or in soffice's window, every word of the PDF stands where the
// control (soffice without the extension, the faces activated by fontctl)
// puts it, a save without an edit in the document's own format writes the
// places, sizes and rows' heights the control's save writes, and the opening
// leaves no undo step and nothing modified.
class SofficeLayOutAgain : public SofficeEndToEnd
{
protected:
    // Units of a millimetre: a PDF's word boxes in tenths of a point, a
    // PowerPoint file's lengths in EMU; an OpenDocument's are in cm.
    static constexpr double kTenthsOfAPoint = 7200.0 / 254;
    static constexpr double kEmu = 36000;
    // soffice's own layout of a text shape's text after its import, whose
    // steps its import does not take, ends up to some tenths of a millimetre
    // from where the import puts it: the place and size of a shape laid out
    // again are the control's within a millimetre (the faults mended moved
    // shapes by centimetres).
    static constexpr double kMillimetres = 1;

    // Whether the WordPositions listings hold the same words, each within
    // kMillimetres of the control's: pdftotext lists words of lines that
    // stand a tenth of a point apart in either order.
    static bool SameWordsNearby(const std::string& control, const std::string& ours)
    {
        struct SWord
        {
            std::string text;
            std::string box;
        };
        const auto words = [](const std::string& listing)
        {
            std::vector<SWord> each;
            std::istringstream lines(listing);
            for (std::string line; std::getline(lines, line);)
                if (const size_t space = line.find(' '); space != std::string::npos)
                    each.push_back({line.substr(0, space), line.substr(space)});
            return each;
        };
        std::vector<SWord> left = words(ours);
        const std::vector<SWord> wanted = words(control);
        if (wanted.size() != left.size())
            return false;
        for (const SWord& word : wanted)
        {
            const auto match =
                std::find_if(left.begin(), left.end(),
                             [&](const SWord& each)
                             { return each.text == word.text && NearlyEqual(word.box, each.box, kTenthsOfAPoint); });
            if (match == left.end())
                return false;
            left.erase(match);
        }
        return true;
    }

    // Whether the listings say the same but for numbers that differ by at
    // most kMillimetres, in cm where "cm" follows the number, else in unit.
    static bool NearlyEqual(const std::string& control, const std::string& ours, double unit)
    {
        static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
        const auto parts = [](const std::string& text)
        {
            std::vector<std::string> each;
            size_t from = 0;
            for (auto at = std::sregex_iterator(text.begin(), text.end(), number); at != std::sregex_iterator(); ++at)
            {
                each.push_back(text.substr(from, static_cast<size_t>(at->position()) - from));
                each.push_back(at->str());
                from = static_cast<size_t>(at->position() + at->length());
            }
            each.push_back(text.substr(from));
            return each;
        };
        const std::vector<std::string> a = parts(control);
        const std::vector<std::string> b = parts(ours);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (i % 2 == 0)
            {
                if (a[i] != b[i])
                    return false;
                continue;
            }
            const double tolerance = a[i + 1].rfind("cm", 0) == 0 ? kMillimetres / 10 : kMillimetres * unit;
            if (std::fabs(std::stod(a[i]) - std::stod(b[i])) > tolerance + 1e-9)
                return false;
        }
        return true;
    }

    struct SDocument
    {
        const char* name;
        const char* kind;    // lo74_fixtures.py's
        const char* family;  // the text's
        const char* face;    // its face's PostScript name
        const char* file;
        // The PDF's pages whose words are compared (0: all): pdftotext breaks
        // turned text into pieces by where each glyph falls, so a turned
        // shape that stands a few tenths of a millimetre apart is compared by
        // its save's place.
        int wordPages = 0;
    };
    static std::vector<SDocument> Documents()
    {
        const std::string gyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
        static const std::vector<std::string> files = {
            "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
            "/usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-Regular.ttf",
            gyre + "texgyretermes-regular.otf",
            gyre + "texgyrebonum-regular.otf",
            gyre + "texgyreschola-regular.otf",
            gyre + "texgyreheroscn-regular.otf",
            "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf"};
        return {
            {"shapes.pptx", "shapes", "Gentium_Plus", "GentiumPlus", files[0].c_str()},
            {"shapes.ppsx", "shapes", "Gentium_Book_Plus", "GentiumBookPlus", files[1].c_str()},
            {"shapes.pptm", "shapes", "TeX_Gyre_Termes", "TeXGyreTermes-Regular", files[2].c_str()},
            {"shapes.potx", "shapes", "TeX_Gyre_Bonum", "TeXGyreBonum-Regular", files[3].c_str()},
            {"merged.odp", "mergedrows", "TeX_Gyre_Schola", "TeXGyreSchola-Regular", files[4].c_str()},
            {"roundrects.odg", "roundrects", "TeX_Gyre_Heros_Cn", "TeXGyreHerosCondensed-Regular", files[5].c_str(), 1},
            {"autofit.pptx", "autofit", "Liberation_Sans_Narrow", "LiberationSansNarrow", files[6].c_str()},
        };
    }

    struct SDrawn
    {
        std::string words;     // WordPositions of the PDF
        std::string geometry;  // Geometry of the save without an edit
        std::string opened;    // the opened document's undo steps and modified state
        std::string scales;    // the scales of the text shapes' shrunk text
    };

    // The client's script for a document open as doc (opened first unless
    // the window opened it): the scales soffice gives shrunk text, as a
    // client asks for them, the PDF and the save without an edit as another
    // file.
    static std::string Script(const std::string& path, int doc, bool open)
    {
        const std::string n = std::to_string(doc);
        return (open ? "open " : "find ") + path + "\nundo " + n + "\nmodified " + n + "\nshapes " + n +
               " TextFitToSizeScale\npdf " + n + " " + path + ".pdf\nsavecopy " + n + " " + path + ".saved\nclose " +
               n + "\n";
    }

    static SDrawn Drawn(LOSofficeSession& session, const SDocument& document, const std::string& path,
                        const std::vector<std::string>& answers)
    {
        SDrawn each;
        std::vector<std::string> pdftotext = {"/usr/bin/pdftotext", "-bbox", path + ".pdf", "-"};
        if (document.wordPages > 0)
            pdftotext.insert(pdftotext.begin() + 1, {"-l", std::to_string(document.wordPages)});
        each.words = WordPositions(session.RunTool(pdftotext));
        each.geometry = Geometry(session, path + ".saved");
        for (const std::string& answer : answers)
            if (answer.rfind("undo ", 0) == 0 || answer.rfind("modified ", 0) == 0)
                each.opened += answer + "\n";
            else if (answer.rfind("shapes ", 0) == 0)
                each.scales = answer;
        return each;
    }

    void LaysOutAsTheControl(bool window)
    {
        std::vector<std::string> faces;
        std::vector<std::string> names;
        for (const SDocument& d : Documents())
        {
            faces.push_back(d.file);
            names.push_back(d.face);
        }
        std::vector<SDrawn> controls;
        {
            LOSofficeSession control;
            ASSERT_NO_FATAL_FAILURE(StartControl(control, faces, names.back()));
            std::string script;
            for (const SDocument& d : Documents())
            {
                const std::string path = control.WriteFixture(d.name, {d.kind, d.family});
                ASSERT_FALSE(path.empty()) << d.name;
                const auto answers = control.RunClient(Script(path, 0, true));
                ASSERT_FALSE(Has(answers, "error")) << d.name << "\n" << Joined(answers);
                controls.push_back(Drawn(control, d, path, answers));
                ASSERT_NE(std::string::npos, controls.back().words.find('\n'))
                    << d.name << ": the control's PDF has words";
                ASSERT_NO_FATAL_FAILURE(CopyFromControl(control, d.name));
            }
            ASSERT_TRUE(control.Terminate());
        }
        XvfbServer xvfb;
        if (window)
        {
            if (!xvfb.Start())
                GTEST_SKIP() << "Xvfb is not available";
            mSession->UseDisplay(xvfb.Display());
        }
        ASSERT_NO_FATAL_FAILURE(Prepare({{"EnableLogging", 1}}, faces));
        std::vector<std::string> paths;
        for (const SDocument& d : Documents())
            paths.push_back(mSession->Document(d.name));
        if (window)
        {
            // The user's open of every document from the command line; each
            // is done once the extension's pass over it ended.
            ASSERT_TRUE(mSession->StartSofficeWithWindows(paths));
            ASSERT_TRUE(EventuallyTrue(
                [&] { return Occurrences(PluginLog(), "Exiting DuringOpenDocument()") >= paths.size(); }, 120000))
                << Tail(PluginLog(), 6000);
        }
        else
            ASSERT_TRUE(mSession->StartSoffice());
        for (size_t i = 0; i < paths.size(); ++i)
        {
            SCOPED_TRACE(Documents()[i].name);
            const auto answers = mSession->RunClient(Script(paths[i], 0, !window));
            ASSERT_FALSE(Has(answers, "error")) << Joined(answers);
            const SDrawn ours = Drawn(*mSession, Documents()[i], paths[i], answers);
            EXPECT_TRUE(Embeds(Tool("pdffonts '" + paths[i] + ".pdf'"), Documents()[i].face));
            EXPECT_TRUE(SameWordsNearby(controls[i].words, ours.words)) << "the words stand where the control's do\n"
                                                                        << controls[i].words << "ours:\n"
                                                                        << ours.words;
            EXPECT_TRUE(NearlyEqual(controls[i].geometry, ours.geometry, kEmu))
                << "the save places and sizes the shapes as the control's\n"
                << controls[i].geometry << "ours:\n"
                << ours.geometry;
            EXPECT_EQ(controls[i].opened, ours.opened) << "the opening left no undo step and nothing modified";
            EXPECT_EQ(controls[i].scales, ours.scales) << "shrunk text takes the control's scales";
        }
        EXPECT_TRUE(mSession->Terminate());
    }
};

TEST_F(SofficeLayOutAgain, ShapesOpenedThroughUnoEndWhereTheControlPutsThem)
{
    LaysOutAsTheControl(false);
}

TEST_F(SofficeLayOutAgain, ShapesOpenedInTheWindowEndWhereTheControlPutsThem)
{
    LaysOutAsTheControl(true);
}

