// Opening a Writer document of 100 fonts in soffice headless, without and
// with the extension (the agent running, DejaVu Serif in its library, 95
// families it does not know). Both soffices run at once and one client
// alternates single loads and closes between them, so that each pair of
// figures was taken under the same load: the median of the pairs' ratios,
// and the fastest open of each side. The extension's share is the font
// collection, the match against the library and the activation pass.


#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "LOOpenPairs.h"
#include "LOSofficeSession.h"

namespace
{
constexpr int kPairs = 61;

// A session with the agent, the document and soffice started; the
// document's path in path.
std::unique_ptr<LOSofficeSession> StartSession(bool withExtension, const std::vector<std::string>& fonts,
                                               std::string& path)
{
    auto session = std::make_unique<LOSofficeSession>();
    if (!session->StartAgentWithLibrary({"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}))
        return nullptr;
    session->WritePreferences();
    if (withExtension && !session->InstallExtension())
        return nullptr;
    std::vector<std::string> arguments = {"odt"};
    arguments.insert(arguments.end(), fonts.begin(), fonts.end());
    path = session->WriteFixture("hundred.odt", arguments);
    if (path.empty())
        return nullptr;
    if (!session->StartSoffice())
        return nullptr;
    return session;
}

// Seconds of a session's first open. A second open follows it unreported,
// to warm what the first changed (the activation's commit, soffice's font
// data).
double FirstOpen(LOSofficeSession& session, const std::string& path)
{
    const auto answers = session.RunClient("timeopen " + path + " 1\ntimeopen " + path + " 1\n", 300);
    return !answers.empty() && answers.front().rfind("seconds ", 0) == 0 ? std::atof(answers.front().c_str() + 8) : -1;
}

}  // namespace

int main()
{
    if (!LOSofficeSession::CanRunOrSaysWhy())
        return 0;
    std::vector<std::string> fonts = {"DejaVu_Serif", "DejaVu_Serif/Bold", "DejaVu_Sans", "DejaVu_Sans/Bold",
                                      "DejaVu_Sans/Italic"};
    for (int i = fonts.size(); i < 100; ++i)
        fonts.push_back("Bench_Family_" + std::to_string(i));
    std::string withoutPath;
    std::string withPath;
    const auto without = StartSession(false, fonts, withoutPath);
    const auto with = StartSession(true, fonts, withPath);
    if (!without || !with)
    {
        std::printf("a session did not start\n");
        return 1;
    }
    const double firstWithout = FirstOpen(*without, withoutPath);
    const double firstWith = FirstOpen(*with, withPath);
    const auto answers = with->RunClient(
        "timepairs " + withPath + " " + without->Pipe() + " " + withoutPath + " " + std::to_string(kPairs) + "\n", 300);
    with->Terminate();
    without->Terminate();

    SLOOpenPairs pairs;
    if (!LOReadOpenPairs(answers, kPairs, pairs))
    {
        std::printf("the client timed %zu of %d pairs\n", pairs.ratios.size(), kPairs);
        return 1;
    }
    std::vector<double>& ratios = pairs.ratios;
    std::vector<double>& withTimes = pairs.with;
    std::vector<double>& withoutTimes = pairs.without;
    const double fastestWith = FmBenchPercentile(withTimes, 0);
    const double fastestWithout = FmBenchPercentile(withoutTimes, 0);
    std::printf(
        "open of an ODT of %zu fonts, %d alternated pairs: fastest without the extension %.3f s, with it "
        "%.3f s (ratio %.2f)\n",
        fonts.size(), kPairs, fastestWithout, fastestWith, fastestWith / fastestWithout);
    const double median = FmBenchPercentile(ratios, 50);
    std::printf("pairs' ratios with/without: lowest %.2f, quartiles %.2f / %.2f / %.2f, highest %.2f\n",
                FmBenchPercentile(ratios, 0), FmBenchPercentile(ratios, 25), median, FmBenchPercentile(ratios, 75),
                FmBenchPercentile(ratios, 100));
    // The first open of a session: the extension's connection to the
    // database is opened and its name look-ups answered for the first time,
    // and the library's face is activated (soffice then reads its fonts
    // again).
    std::printf("first open of the session: without the extension %.3f s, with it %.3f s\n", firstWithout, firstWith);
    std::printf("ratio with/without, median of the pairs: %.2f (target at most 1.2, and under 1 s with it)\n", median);
    return 0;
}
