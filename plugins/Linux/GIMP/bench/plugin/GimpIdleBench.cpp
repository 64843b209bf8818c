// The resident extension idling beside 50 open images: its CPU time (user
// and system, from /proc) over 10 seconds in which nothing happens, as a
// share of one core. Goal: under 2%.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "GimpSession.h"
#include "GimpTestAgent.h"

namespace
{
const int kImages = 50;
const auto kIdle = std::chrono::seconds(10);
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
    GimpSession gimp(GimpTestAgent::PluginFolder());
    std::string make =
        "(define (make n) (if (> n 0) (let* ((i (car (gimp-image-new 64 64 RGB))) (l (car "
        "(gimp-layer-new i 64 64 RGB-IMAGE \"bg\" 100 LAYER-MODE-NORMAL)))) (gimp-image-insert-layer "
        "i l 0 0) (gimp-text-fontname i -1 0 0 \"Idle\" 0 TRUE 12 PIXELS \"" +
        std::string(kTextFamily) + "\") (gimp-image-clean-all i) (make (- n 1))))) (make " + std::to_string(kImages) +
        ")";
    (void)gimp.Eval(make);
    // The extension's first poll after the images were made tracks them.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::vector<pid_t> extensions = AdapterProcesses();
    if (extensions.size() != 1)
    {
        std::printf("the extension does not run\n");
        return 1;
    }
    const pid_t extension = extensions.front();
    const double before = ProcessCpuSeconds(extension);
    std::this_thread::sleep_for(kIdle);
    const double after = ProcessCpuSeconds(extension);
    gimp.Quit();
    agent.Stop();
    const double share = 100.0 * (after - before) / std::chrono::duration<double>(kIdle).count();
    std::printf("extension idle with %d open images: %.2f%% of one core over %lld s (%.2f s); goal under 2%%: %s\n",
                kImages, share, static_cast<long long>(kIdle.count()), after - before, share < 2.0 ? "met" : "missed");
    return 0;
}
