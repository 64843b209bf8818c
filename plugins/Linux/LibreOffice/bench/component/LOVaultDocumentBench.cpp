// Opening a Writer document of 50 real fonts whose faces are all in the
// vault and none active, in soffice headless with the extension, against the
// same document in an soffice without it whose agent has the same faces
// active already: from the load to the layout of the last page. Before each
// open with the extension its library is deactivated again, so that every
// open resolves, activates and waits for the 50 faces; each round also checks
// that every face of the vault was activated. Both soffices run at once, a
// round opening in one and then the other, so a round's two figures were
// taken under the same load: the median of the rounds' ratios, the medians of
// each side, and the first open apart (soffice had never seen the faces).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FmBenchSupport.h"
#include "LOSofficeSession.h"

namespace
{
constexpr int kRounds = 15;

// A font of the document (family, bold, italic as the fixture writer takes
// them) and the face file of the vault it stands for, with that face's
// PostScript name.
struct SDocumentFont
{
    const char* font;
    const char* file;
    const char* postScriptName;
};

#define LM "/usr/share/texmf/fonts/opentype/public/lm/"
#define GYRE "/usr/share/texmf/fonts/opentype/public/tex-gyre/"
#define OT "/usr/share/fonts/opentype/"
#define TT "/usr/share/fonts/truetype/"
const SDocumentFont kFonts[] = {
    {"EB_Garamond", OT "ebgaramond/EBGaramond12-Regular.otf", "EBGaramond12-Regular"},
    {"EB_Garamond/Bold", OT "ebgaramond/EBGaramond12-Bold.otf", "EBGaramond12-Bold"},
    {"EB_Garamond/Italic", OT "ebgaramond/EBGaramond12-Italic.otf", "EBGaramond12-Italic"},
    {"Latin_Modern_Roman", LM "lmroman10-regular.otf", "LMRoman10-Regular"},
    {"Latin_Modern_Roman/Bold", LM "lmroman10-bold.otf", "LMRoman10-Bold"},
    {"Latin_Modern_Roman/Italic", LM "lmroman10-italic.otf", "LMRoman10-Italic"},
    {"Latin_Modern_Roman/Bold/Italic", LM "lmroman10-bolditalic.otf", "LMRoman10-BoldItalic"},
    {"Latin_Modern_Sans", LM "lmsans10-regular.otf", "LMSans10-Regular"},
    {"Latin_Modern_Sans/Bold", LM "lmsans10-bold.otf", "LMSans10-Bold"},
    {"Latin_Modern_Sans/Italic", LM "lmsans10-oblique.otf", "LMSans10-Oblique"},
    {"Latin_Modern_Mono", LM "lmmono10-regular.otf", "LMMono10-Regular"},
    {"Latin_Modern_Mono/Italic", LM "lmmono10-italic.otf", "LMMono10-Italic"},
    {"Latin_Modern_Roman_Caps", LM "lmromancaps10-regular.otf", "LMRomanCaps10-Regular"},
    {"Latin_Modern_Roman_Demi", LM "lmromandemi10-regular.otf", "LMRomanDemi10-Regular"},
    {"Latin_Modern_Roman_Dunhill", LM "lmromandunh10-regular.otf", "LMRomanDunh10-Regular"},
    {"Latin_Modern_Roman_Slanted", LM "lmromanslant10-regular.otf", "LMRomanSlant10-Regular"},
    {"Latin_Modern_Roman_Unslanted", LM "lmromanunsl10-regular.otf", "LMRomanUnsl10-Regular"},
    {"Latin_Modern_Sans_Quotation", LM "lmsansquot8-regular.otf", "LMSansQuot8-Regular"},
    {"Latin_Modern_Mono_Light", LM "lmmonolt10-regular.otf", "LMMonoLt10-Regular"},
    {"Latin_Modern_Mono_Prop", LM "lmmonoprop10-regular.otf", "LMMonoProp10-Regular"},
    {"Latin_Modern_Sans_Demi_Cond", LM "lmsansdemicond10-regular.otf", "LMSansDemiCond10-Regular"},
    {"TeX_Gyre_Heros", GYRE "texgyreheros-regular.otf", "TeXGyreHeros-Regular"},
    {"TeX_Gyre_Heros/Bold", GYRE "texgyreheros-bold.otf", "TeXGyreHeros-Bold"},
    {"TeX_Gyre_Heros_Cn", GYRE "texgyreheroscn-regular.otf", "TeXGyreHerosCondensed-Regular"},
    {"TeX_Gyre_Heros_Cn/Bold", GYRE "texgyreheroscn-bold.otf", "TeXGyreHerosCondensed-Bold"},
    {"TeX_Gyre_Termes", GYRE "texgyretermes-regular.otf", "TeXGyreTermes-Regular"},
    {"TeX_Gyre_Termes/Italic", GYRE "texgyretermes-italic.otf", "TeXGyreTermes-Italic"},
    {"TeX_Gyre_Pagella", GYRE "texgyrepagella-regular.otf", "TeXGyrePagella-Regular"},
    {"TeX_Gyre_Pagella/Bold", GYRE "texgyrepagella-bold.otf", "TeXGyrePagella-Bold"},
    {"TeX_Gyre_Bonum", GYRE "texgyrebonum-regular.otf", "TeXGyreBonum-Regular"},
    {"TeX_Gyre_Schola", GYRE "texgyreschola-regular.otf", "TeXGyreSchola-Regular"},
    {"TeX_Gyre_Cursor", GYRE "texgyrecursor-regular.otf", "TeXGyreCursor-Regular"},
    {"TeX_Gyre_Adventor", GYRE "texgyreadventor-regular.otf", "TeXGyreAdventor-Regular"},
    {"TeX_Gyre_Chorus", GYRE "texgyrechorus-mediumitalic.otf", "TeXGyreChorus-MediumItalic"},
    {"Inter", OT "inter/Inter-Regular.otf", "Inter-Regular"},
    {"Inter/Bold", OT "inter/Inter-Bold.otf", "Inter-Bold"},
    {"Inter/Italic", OT "inter/Inter-Italic.otf", "Inter-Italic"},
    {"Inter_Display", OT "inter/InterDisplay-Regular.otf", "InterDisplay-Regular"},
    {"Inter_Display/Bold", OT "inter/InterDisplay-Bold.otf", "InterDisplay-Bold"},
    {"DejaVu_Serif", TT "dejavu/DejaVuSerif.ttf", "DejaVuSerif"},
    {"DejaVu_Serif/Bold", TT "dejavu/DejaVuSerif-Bold.ttf", "DejaVuSerif-Bold"},
    {"DejaVu_Serif/Italic", TT "dejavu/DejaVuSerif-Italic.ttf", "DejaVuSerif-Italic"},
    {"Liberation_Serif", TT "liberation/LiberationSerif-Regular.ttf", "LiberationSerif"},
    {"Liberation_Serif/Bold", TT "liberation/LiberationSerif-Bold.ttf", "LiberationSerif-Bold"},
    {"Liberation_Mono", TT "liberation/LiberationMono-Regular.ttf", "LiberationMono"},
    {"Noto_Serif", TT "noto/NotoSerif-Regular.ttf", "NotoSerif-Regular"},
    {"Noto_Serif/Bold", TT "noto/NotoSerif-Bold.ttf", "NotoSerif-Bold"},
    {"Nimbus_Roman", OT "urw-base35/NimbusRoman-Regular.otf", "NimbusRoman-Regular"},
    {"C059", OT "urw-base35/C059-Roman.otf", "C059-Roman"},
    {"P052", OT "urw-base35/P052-Roman.otf", "P052-Roman"},
};
#undef LM
#undef GYRE
#undef OT
#undef TT

// Which faces of the vault fontconfig does not give the session.
std::vector<std::string> Inactive(LOSofficeSession& session)
{
    const std::vector<std::string> active = session.ActiveFaces();
    std::vector<std::string> inactive;
    for (const SDocumentFont& font : kFonts)
        if (std::find(active.begin(), active.end(), font.postScriptName) == active.end())
            inactive.push_back(font.postScriptName);
    return inactive;
}

// Runs fontctl's (de)activation of the session's library and waits until
// fontconfig shows every face of the vault (active) or none.
bool SetLibraryActive(LOSofficeSession& session, bool active)
{
    int status = -1;
    (void)session.RunTool({FM_FONTCTL_PATH, "-standalone",
                           active ? "-activateWorkgroups" : "-deactivateWorkgroups",
                           "ids=" + std::to_string(session.LibraryID())},
                          &status);
    if (status != 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end)
    {
        if (Inactive(session).size() == (active ? 0 : std::size(kFonts)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A session with the agent, its library of the vault's faces, the document
// and soffice started; the document's path in path.
std::unique_ptr<LOSofficeSession> StartSession(bool withExtension, std::string& path)
{
    std::vector<std::string> files;
    for (const SDocumentFont& font : kFonts)
        files.push_back(font.file);
    auto session = std::make_unique<LOSofficeSession>();
    if (!session->StartAgentWithLibrary(files))
        return nullptr;
    // FM_BENCH_PLUGIN_LOG=<folder>: the extension writes its trace log (its
    // lines carry their times, for the phases of an open), copied there at
    // the end; the log's own cost then counts in the figures.
    session->WritePreferences(
        {{"EnableLogging", withExtension && std::getenv("FM_BENCH_PLUGIN_LOG") != nullptr ? 1 : 0}});
    if (withExtension ? !session->InstallExtension() : !SetLibraryActive(*session, true))
        return nullptr;
    std::vector<std::string> arguments = {"odt"};
    for (const SDocumentFont& font : kFonts)
        arguments.push_back(font.font);
    path = session->WriteFixture("fifty.odt", arguments);
    if (path.empty())
        return nullptr;
    if (!session->StartSoffice())
        return nullptr;
    return session;
}

// Seconds from the load to the laid-out last page; negative when it failed.
double LaidOut(LOSofficeSession& session, const std::string& path)
{
    const auto answers = session.RunClient("timelaidout " + path + "\n", 300);
    return !answers.empty() && answers.front().rfind("seconds ", 0) == 0 ? std::atof(answers.front().c_str() + 8)
                                                                          : -1;
}

}  // namespace

int main()
{
    if (!LOSofficeSession::CanRunOrSaysWhy())
        return 0;
    for (const SDocumentFont& font : kFonts)
        if (access(font.file, R_OK) != 0)
        {
            std::printf("skipped: %s is missing (scripts/setup installs it)\n", font.file);
            return 0;
        }
    std::string withoutPath;
    std::string withPath;
    const auto without = StartSession(false, withoutPath);
    const auto with = StartSession(true, withPath);
    if (!without || !with)
    {
        std::printf("a session did not start\n");
        return 1;
    }
    // soffice's own first document (its Writer modules, the base fonts) is
    // left out of both sides.
    const std::string warm = with->WriteFixture("warm.odt", {"odt", "DejaVu_Sans"});
    if (warm.empty() || LaidOut(*with, warm) < 0 || LaidOut(*without, warm) < 0)
    {
        std::printf("soffice did not open a document\n");
        return 1;
    }

    std::vector<double> withTimes;
    std::vector<double> withoutTimes;
    std::vector<double> ratios;
    size_t leastActivated = std::size(kFonts);
    for (int round = 0; round < kRounds; ++round)
    {
        if (round > 0 && !SetLibraryActive(*with, false))
        {
            std::printf("round %d: the library was not deactivated\n", round);
            return 1;
        }
        const double withSeconds = LaidOut(*with, withPath);
        const std::vector<std::string> inactive = Inactive(*with);
        const double withoutSeconds = LaidOut(*without, withoutPath);
        if (withSeconds <= 0 || withoutSeconds <= 0)
        {
            std::printf("round %d: an open failed\n", round);
            return 1;
        }
        leastActivated = std::min(leastActivated, std::size(kFonts) - inactive.size());
        if (!inactive.empty())
        {
            std::printf("round %d: %zu of %zu vault faces not activated:", round, inactive.size(), std::size(kFonts));
            for (const std::string& name : inactive)
                std::printf(" %s", name.c_str());
            std::printf("\n");
        }
        withTimes.push_back(withSeconds);
        withoutTimes.push_back(withoutSeconds);
        ratios.push_back(withSeconds / withoutSeconds);
    }
    with->Terminate();
    without->Terminate();
    if (const char* logs = std::getenv("FM_BENCH_PLUGIN_LOG"))
        (void)with->RunTool({"/bin/cp", "-r", with->Home() + "/.local/state/corvanta/logs", logs});

    const double firstWith = withTimes.front();
    const double firstWithout = withoutTimes.front();
    std::printf("vault faces activated by each open with the extension: at least %zu of %zu\n", leastActivated,
                std::size(kFonts));
    std::printf("first open: with the extension (faces in the vault) %.3f s, without it (faces active) %.3f s, "
                "ratio %.2f\n",
                firstWith, firstWithout, firstWith / firstWithout);
    const double medianWith = FmBenchPercentile(withTimes, 50);
    const double medianWithout = FmBenchPercentile(withoutTimes, 50);
    std::printf("open to laid out, %d rounds: median with the extension %.3f s, without it %.3f s\n", kRounds,
                medianWith, medianWithout);
    std::printf("rounds' ratios with/without: lowest %.2f, quartiles %.2f / %.2f / %.2f, highest %.2f\n",
                FmBenchPercentile(ratios, 0), FmBenchPercentile(ratios, 25), FmBenchPercentile(ratios, 50),
                FmBenchPercentile(ratios, 75), FmBenchPercentile(ratios, 100));
    std::printf("ratio with/without, median of the rounds: %.2f (target at most 1.3)\n",
                FmBenchPercentile(ratios, 50));
    return leastActivated == std::size(kFonts) ? 0 : 1;
}
