// Opening a Writer document of 100 fonts in soffice headless, without and
// with the extension (the agent running, DejaVu Serif in its library, 95
// families it does not know): the fastest of several loads and closes each,
// and their ratio. The extension's share is the font collection, the match
// against the library and the activation pass.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LOSofficeSession.h"

namespace
{
constexpr int kLoads = 5;

// The fastest timed open, and the first (warming) one in firstOpen.
double FastestOpen(bool withExtension, const std::vector<std::string>& fonts, double& firstOpen)
{
    firstOpen = -1;
    LOSofficeSession session;
    if (!session.StartAgentWithLibrary({"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}))
        return -1;
    session.WritePreferences();
    if (withExtension && !session.InstallExtension())
        return -1;
    const std::string path = session.Document("hundred.odt");
    std::string command = "/usr/bin/python3 '" FM_LO74_FIXTURES "' '" + path + "' odt";
    for (const std::string& font : fonts)
        command += " '" + font + "'";
    if (std::system(command.c_str()) != 0 ||
        (geteuid() == 0 && std::system(("chown 65534:65534 '" + path + "'").c_str()) != 0))
        return -1;
    if (!session.StartSoffice())
        return -1;
    // The first load warms soffice's caches; the timed ones follow.
    const auto answers = session.RunClient(
        "timeopen " + path + " 1\ntimeopen " + path + " " + std::to_string(kLoads) + "\nterminate\n", 300);
    session.WaitForSofficeToEnd();
    if (!answers.empty() && answers.front().rfind("seconds ", 0) == 0)
        firstOpen = std::atof(answers.front().c_str() + 8);
    for (const std::string& answer : answers)
        if (answer.rfind("seconds ", 0) == 0 && &answer != &answers.front())
            return std::atof(answer.c_str() + 8);
    return -1;
}
}  // namespace

int main()
{
    const std::string missing = LOSofficeSession::MissingPrerequisite();
    if (!missing.empty())
    {
        std::printf("skipped: %s\n", missing.c_str());
        return 0;
    }
    std::vector<std::string> fonts = {"DejaVu_Serif", "DejaVu_Serif/Bold", "DejaVu_Sans", "DejaVu_Sans/Bold",
                                      "DejaVu_Sans/Italic"};
    for (int i = fonts.size(); i < 100; ++i)
        fonts.push_back("Bench_Family_" + std::to_string(i));
    double firstWithout = -1;
    double firstWith = -1;
    const double without = FastestOpen(false, fonts, firstWithout);
    const double with = FastestOpen(true, fonts, firstWith);
    std::printf("open of an ODT of %zu fonts, fastest of %d: without the extension %.3f s, with it %.3f s\n",
                fonts.size(), kLoads, without, with);
    // The first open of a session: the extension's connection to the
    // database is opened and its name look-ups answered for the first time,
    // and the library's face is activated (soffice then reads its fonts
    // again).
    std::printf("first open of the session: without the extension %.3f s, with it %.3f s\n", firstWithout, firstWith);
    if (without > 0 && with > 0)
        std::printf("ratio with/without: %.2f (target at most 1.2, and under 1 s with it)\n", with / without);
    return without > 0 && with > 0 ? 0 : 1;
}
