// SVG files whose cost grows faster than their size: one element of
// 100,000 attributes, one of 300,000 namespace declarations, 1,000 and
// 4,096 text elements of 1 KiB family lists of names no library has, and a
// sheet at its caps of selectors of 16 compounds over deep groups. The
// SVG reader alone on each, against the reader on a plain file of the same
// size; then each loaded in one gimp-console with the real agent through
// the adapter's loader and through GIMP's own, with the extension's time
// (user and system) over the load and its resident memory before, at its
// peak and after the image is gone. Goal: the reader under a second, the
// extension's time under a second, and its memory back within a few MB of
// where it was.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "GimpHostileSvg.h"
#include "GimpSession.h"
#include "GimpSvgFonts.h"
#include "GimpTestAgent.h"

namespace
{
double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024;
}
}  // namespace

int main()
{
    FmTestSandboxInstall();
    const std::string folder = FmTestMakeTempFolder("bench");
    const struct
    {
        const char* name;
        std::string path;
    } kFiles[] = {
        {"100,000 attributes", folder + "/attributes.svg"},
        {"300,000 namespace declarations", folder + "/namespaces.svg"},
        {"1,000 family lists", folder + "/lists-1000.svg"},
        {"4,096 family lists", folder + "/lists-4096.svg"},
        {"4,096 descendant selectors over deep groups", folder + "/descendants.svg"},
        {"4,096 child selectors over deep groups", folder + "/children.svg"},
    };
    Write(kFiles[0].path, GimpSvgOfAttributes(100000));
    Write(kFiles[1].path, GimpSvgOfNamespaces(300000));
    Write(kFiles[2].path, GimpSvgOfFamilyLists(1000));
    Write(kFiles[3].path, GimpSvgOfFamilyLists(4096));
    Write(kFiles[4].path, GimpSvgOfDeepSelectors(false));
    Write(kFiles[5].path, GimpSvgOfDeepSelectors(true));

    for (const auto& file : kFiles)
    {
        const std::string bytes = Read(file.path);
        // The anchor: as many bytes of plain elements.
        std::string plain = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        while (plain.size() + 30 < bytes.size())
            plain += "<text font-family=\"A\">a</text>";
        plain += "</svg>\n";
        Write(folder + "/plain.svg", plain);
        std::size_t fonts = 0;
        const double ours = Seconds([&] { fonts = GimpSvgFonts::ReadTextFonts(file.path).size(); });
        const double anchor = Seconds([&] { (void)GimpSvgFonts::ReadTextFonts(folder + "/plain.svg"); });
        std::printf("reader, %s (%.2f MB): %.3f s, %zu fonts; a plain file of its size %.3f s\n", file.name,
                    static_cast<double>(bytes.size()) / 1e6, ours, fonts, anchor);
    }

    if (GimpConsolePath().empty())
    {
        std::printf("gimp-console is not installed: GIMP not measured\n");
        return 0;
    }
    GimpTestAgent agent;
    if (!agent.Start(folder))
    {
        std::printf("the agent did not start: %s\n", agent.Why().c_str());
        return 1;
    }
    GimpSession gimp(GimpTestAgent::PluginFolder());
    const std::string warm = folder + "/warm.svg";
    Write(warm, Svg(kSvgFamily, false));
    // The first load starts GIMP's loaders and the extension.
    (void)gimp.Eval("(gimp-image-delete (car (gimp-file-load RUN-NONINTERACTIVE \"" + warm + "\" \"" + warm + "\")))");
    const std::vector<pid_t> extension = AdapterProcesses();
    if (extension.size() != 1)
    {
        std::printf("the extension is not running\n");
        return 1;
    }
    auto load = [&](const std::string& procedure, const std::string& path, const std::string& more)
    {
        return Seconds(
            [&]
            {
                (void)gimp.Eval("(catch #f (gimp-image-delete (car (" + procedure + " RUN-NONINTERACTIVE \"" + path +
                                    "\" \"" + path + "\"" + more + "))))",
                                600000);
            });
    };
    const pid_t pid = extension.front();
    for (const auto& file : kFiles)
    {
        ResetPeak(pid);
        const long before = ResidentKiB(pid);
        const double cpu = ProcessCpuSeconds(pid);
        const double ours = load("gimp-file-load", file.path, "");
        const double part = ProcessCpuSeconds(pid) - cpu;
        const long peak = FmProcessFileNumber(pid, "status", "VmHWM:");
        const long after = ResidentKiB(pid);
        const double own = load("file-svg-load", file.path, " 90 0 0 0");
        std::printf("GIMP, %s: ours %.2f s, GIMP's own %.2f s; the extension's time %.2f s, its memory %.0f MB "
                    "before, %.0f MB at the peak, %.0f MB after\n",
                    file.name, ours, own, part, MiB(before), MiB(peak), MiB(after));
    }
    gimp.Quit();
    agent.Stop();
    return 0;
}
