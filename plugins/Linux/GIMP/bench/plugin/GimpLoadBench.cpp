// An SVG whose face is already active, loaded through the adapter's loader
// (which asks the extension to activate the file's fonts, then runs GIMP's
// loader) and through GIMP's own loader alone, in one gimp-console with the
// real agent. Goal: ours within 1.2x GIMP's plus 200 ms.

#include <chrono>
#include <cstdio>
#include <string>

#include "GimpSession.h"
#include "GimpTestAgent.h"

namespace
{
const int kRounds = 10;

double Milliseconds(GimpSession& gimp, const std::string& expression)
{
    const auto start = std::chrono::steady_clock::now();
    (void)gimp.Eval(expression);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main()
{
    FmTestSandboxInstall();
    if (GimpConsolePath().empty())
    {
        std::printf("gimp-console is not installed: nothing measured\n");
        return 0;
    }
    const std::string folder = FmTestMakeTempFolder("bench");
    GimpTestAgent agent;
    if (!agent.Start(folder))
    {
        std::printf("the agent did not start\n");
        return 1;
    }
    const std::string svg = folder + "/art.svg";
    Write(svg, Svg(kSvgFamily, true));
    GimpSession gimp(GimpTestAgent::PluginFolder());
    auto ours = "(gimp-image-delete (car (gimp-file-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\")))";
    auto own = "(gimp-image-delete (car (file-svg-load RUN-NONINTERACTIVE \"" + svg + "\" \"" + svg + "\" 90 0 0 0)))";
    // The first load activates the face; the rounds find it active.
    (void)Milliseconds(gimp, ours);
    (void)Milliseconds(gimp, own);
    double oursTotal = 0, ownTotal = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        oursTotal += Milliseconds(gimp, ours);
        ownTotal += Milliseconds(gimp, own);
    }
    gimp.Quit();
    agent.Stop();
    const double oursMean = oursTotal / kRounds, ownMean = ownTotal / kRounds;
    std::printf(
        "SVG load, face active, mean of %d: ours %.1f ms, GIMP's own %.1f ms, ratio %.2f; "
        "goal ours <= 1.2 x own + 200 ms = %.1f ms: %s\n",
        kRounds, oursMean, ownMean, oursMean / ownMean, 1.2 * ownMean + 200,
        oursMean <= 1.2 * ownMean + 200 ? "met" : "missed");
    return 0;
}
