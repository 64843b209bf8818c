// Loading the plug-in catalogue over a data folder of 500 desktop entries
// (a LibreOffice and a GIMP among them, unopkg a stub script) against plain
// reads of the same 500 entries and globs2 (the anchor); the load carries
// its ratio to the anchor ("ratio"; goal within 2x, under 150 ms). Then the
// values a 20-row repaint of the manager reads, each state from the disk
// (goal under 16 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "FmTestSandbox.h"
#include "PluginInstaller.h"

namespace
{
namespace fs = std::filesystem;
// Must stay above 301, the highest index that is turned into a host application below.
const int kEntries = 500;
const int kRows = 20;
// Mean seconds of one anchor pass, kept for the load's ratio. It stays 0 until the anchor has run.
double sAnchorSeconds = 0;

void Write(const std::string& path, const std::string& text, bool executable = false)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the mode is set and before a script can be started.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Builds one key and dict pair for HostApp.plist. The extension picks the host's identifier and
// version, and the folder picks the plug-in file: "odt" with "$UNOPKG" gives
// org.libreoffice.LibreOffice, 7.4 and Ext.oxt, while "xcf" with another folder gives
// org.gimp.GIMP, 2.10 and Plug.bundle. The arguments go in unescaped, so they must not hold XML
// markup characters.
std::string Entry(const std::string& id, const std::string& display, const std::string& ext,
                  const std::string& executable, const std::string& folder)
{
    return "<key>" + id + "</key><dict><key>shortName</key><string>" + display +
           "</string><key>hostAppBundleIdentifier</key><string>" +
           (ext == "xcf" ? "org.gimp.GIMP" : "org.libreoffice.LibreOffice") +
           "</string><key>hostAppVersion</key><string>" + (ext == "xcf" ? "2.10" : "7.4") +
           "</string><key>hostAppDisplayName</key><string>" + display +
           "</string><key>hostAppFileExtension</key><string>" + ext + "</string><key>hostAppExecutable</key><string>" +
           executable + "</string><key>pluginFolder</key><string>" + folder +
           "</string><key>pluginFiles</key><array><string>" + (folder == "$UNOPKG" ? "Ext.oxt" : "Plug.bundle") +
           "</string></array></dict>";
}

// The fixture's paths, shared by the three benchmarks. The entries list the desktop files in the
// order they were written, for the anchor to read back.
struct SBench
{
    std::string root, data, resources20;
    PluginInstaller::SLocations locations;
    std::vector<std::string> entries;
};

SBench& Bench()
{
    // The folder tree is written once, on the first call. The benchmarks call this ahead of their
    // loops, so the set-up is not part of a measured pass.
    static SBench bench = []
    {
        SBench b;
        FmTestSandboxInstall();
        b.root = FmTestMakeTempFolder("catalogue");
        b.data = b.root + "/data";
        Write(b.data + "/mime/globs2",
              "50:application/vnd.oasis.opendocument.text:*.odt\n50:image/x-xcf:*.xcf\n"
              "50:text/plain:*.txt\n50:image/png:*.png\n");
        const std::string lo = b.root + "/lo/program/soffice";
        Write(lo, "#!/bin/sh\n", true);
        Write(b.root + "/lo/program/bootstraprc",
              "[Bootstrap]\nProductKey=LibreOffice 7.4\nUserInstallation=$SYSUSERCONFIG/libreoffice/4\n");
        // The stub repeats its second argument in a "not deployed" message and exits with 1, so
        // the package counts as not installed without a real office suite being started.
        Write(b.root + "/lo/program/unopkg", "#!/bin/sh\necho \"There is no such extension deployed: $2\"\nexit 1\n",
              true);
        const std::string gimp = b.root + "/gimp/bin/gimp-2.10";
        Write(gimp, "#!/bin/sh\n", true);
        Write(b.root + "/gimp/share/metainfo/org.gimp.GIMP.appdata.xml",
              "<component><id>org.gimp.GIMP</id><provides><binary>gimp-2.10</binary></provides>"
              "<releases><release version=\"2.10.34\"/></releases></component>");
        for (int i = 0; i < kEntries; ++i)
        {
            // Filler entries: odd indexes claim plain text and even ones PNG, types that globs2
            // above ties to txt and png, not to the odt and xcf the two hosts are listed with.
            std::string exec = "/usr/bin/tool" + std::to_string(i), mime = i % 2 ? "text/plain;" : "image/png;";
            // Entry 17 becomes the LibreOffice host. Its first type maps through globs2 to *.odt,
            // the extension its plist entry names, and its command is the stub soffice made above.
            if (i == 17)
                exec = lo, mime = "application/vnd.oasis.opendocument.text;text/plain;";
            // Entry 301 becomes the GIMP host in the same way, through image/x-xcf and *.xcf.
            if (i == 301)
                exec = gimp, mime = "image/x-xcf;image/png;";
            const std::string path = b.data + "/applications/app" + std::to_string(i) + ".desktop";
            Write(path, "[Desktop Entry]\nType=Application\nName=App " + std::to_string(i) + "\nExec=" + exec +
                            " %U\nMimeType=" + mime + "\nCategories=Utility;\n");
            b.entries.push_back(path);
        }
        // Replaces the variable for the whole process, so the standard data folder search leads to
        // the fixture's entries. It has to be set before an installer is created.
        setenv("XDG_DATA_DIRS", b.data.c_str(), 1);
        b.locations.resourcesFolder = b.root + "/resources";
        b.locations.agentPath = b.root + "/Typewarden";
        // Exactly two entries, the count the load benchmark checks for. The "$" names are literal
        // text here and are not expanded by this code.
        Write(b.locations.resourcesFolder + "/PluginFiles/HostApp.plist",
              "<plist><dict>" + Entry("LO", "LibreOffice", "odt", "soffice", "$UNOPKG") +
                  Entry("GIMP", "GIMP", "xcf", "gimp-2.10", "$GIMPDIR/plug-ins") + "</dict></plist>");
        // A real package, so the stub unopkg is asked about it.
        Write(b.root + "/oxt/description.xml",
              "<description><identifier value=\"com.example.ext\"/><version value=\"1.0\"/></description>");
        // Packed from inside the folder so that description.xml lies at the root of the archive.
        // The target folder exists already, since writing HostApp.plist created it, and the cd
        // affects the child shell alone.
        const std::string zip = "cd '" + b.root + "/oxt' && cmake -E tar cf '" + b.locations.resourcesFolder +
                                "/PluginFiles/Ext.oxt' --format=zip description.xml";
        // Without the archive the fixture is returned early, and the twenty-row catalogue is not
        // written.
        if (system(zip.c_str()) != 0)
            return b;

        // Twenty rows of plug-ins in absolute folders, half of them installed.
        b.resources20 = b.root + "/resources20";
        std::string rows;
        for (int i = 0; i < kRows; ++i)
        {
            const std::string folder = b.root + "/installed/" + std::to_string(i);
            rows += Entry("P" + std::to_string(i), "Host " + std::to_string(i), "xcf", "gimp-2.10", folder);
            // Odd rows get a bundle on disk, so 10 of the 20 are installed, at version 1.0.
            if (i % 2)
                Write(folder + "/Plug.bundle/Info.plist",
                      "<plist><dict><key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>");
        }
        Write(b.resources20 + "/PluginFiles/HostApp.plist", "<plist><dict>" + rows + "</dict></plist>");
        // One packaged bundle serves all twenty rows. Its version 1.1 is ahead of the 1.0 in the
        // installed copies.
        Write(b.resources20 + "/PluginFiles/Plug.bundle/Info.plist",
              "<plist><dict><key>CFBundleShortVersionString</key><string>1.1</string></dict></plist>");
        return b;
    }();
    return bench;
}

void BM_ReadDesktopEntries_Anchor(benchmark::State& state)
{
    SBench& b = Bench();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        size_t bytes = 0;
        for (const std::string& path : b.entries)
        {
            // Each file is opened and copied whole into a string with no parsing, which leaves the
            // bare cost of reading.
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            bytes += text.str().size();
        }
        std::ifstream globs(b.data + "/mime/globs2");
        std::stringstream text;
        text << globs.rdbuf();
        bytes += text.str().size();
        // Keeps the byte total in use, so the compiler cannot drop the reads as dead work.
        benchmark::DoNotOptimize(bytes);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
        sAnchorSeconds = seconds / state.iterations();
}

void BM_LoadCatalogue(benchmark::State& state)
{
    SBench& b = Bench();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // A new installer in each pass makes the load start from a new object. It is released
        // after the seconds are taken.
        auto installer = PluginInstaller::create(b.locations);
        const auto plugins = installer ? installer->allPlugins() : std::vector<PlugInPtr>{};
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The size is tested first, so the two index accesses are reached only with two plug-ins
        // in the list. A null installer gives an empty list and ends here as well.
        if (plugins.size() != 2 || !plugins[0]->hostApplicationIsInstalled() ||
            !plugins[1]->hostApplicationIsInstalled())
        {
            state.SkipWithError("the fixture hosts were not found");
            break;
        }
    }
    // Mean load time over mean anchor time: 0.6 s over 20 passes is 0.03 s, and against an anchor
    // of 0.02 s the ratio is 1.5.
    if (sAnchorSeconds > 0 && state.iterations() > 0)
        state.counters["ratio"] = (seconds / state.iterations()) / sAnchorSeconds;
}

void BM_RepaintTwentyRows(benchmark::State& state)
{
    SBench& b = Bench();
    // A copy, so that pointing it at the twenty-row catalogue leaves the shared fixture unchanged.
    PluginInstaller::SLocations locations = b.locations;
    locations.resourcesFolder = b.resources20;
    // Loaded once outside the loop and kept until the end, so the passes time only the values read
    // from the plug-ins.
    auto installer = PluginInstaller::create(locations);
    const auto plugins = installer ? installer->allPlugins() : std::vector<PlugInPtr>{};
    if (plugins.size() != kRows)
    {
        state.SkipWithError("catalogue of twenty rows not loaded");
        return;
    }
    for (auto _ : state)
    {
        size_t cells = 0;
        for (const PlugInPtr& plugin : plugins)
        {
            // Adds 1 for an installed plug-in, then 1 for each of the four columns that holds a
            // value: at most 5 a row, or 100 for the twenty rows.
            cells += plugin->isInstalled();
            for (const char* column : {"hostAppDisplayName", "shortName", "pluginVersion", "hostApplicationFullPath"})
                cells += plugin->valueForKey(column).GetKind() != GDictValue::kKind_None;
        }
        benchmark::DoNotOptimize(cells);
    }
}
}  // namespace

// The anchor has to run before the load, which divides by its result.
BENCHMARK(BM_ReadDesktopEntries_Anchor)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_RepaintTwentyRows)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
