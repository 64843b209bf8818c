// The general preferences pane opening with 300 listed programs, each with
// its desktop entry (name, theme icon): the entries read and indexed, the
// stored list filled and sorted, every row's name and icon fetched and the
// table drawn once, offscreen; against the anchor: the same 300 desktop
// entries read plainly, line by line. The pane's figure carries its ratio
// to the anchor ("ratio"); the goals are under 150 ms and within 2x.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTableView>

#include "FmBenchTimed.h"
#include "DesktopEntryReader.h"
#include "FmTestSandbox.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GeneralPreferencesPane.h"

namespace
{
const int kPrograms = 300;
// Icon names a desktop theme holds, so the look-ups find real files.
const char* const kIcons[] = {"text-editor",  "accessories-calculator", "utilities-terminal",
                              "help-browser", "system-file-manager",    "preferences-desktop-font"};
double sAnchorSeconds = 0;

struct SFixture
{
    std::string applications;
    std::vector<std::string> entries;
    std::vector<std::string> programs;
};

const SFixture& Fixture()
{
    static const SFixture fixture = []()
    {
        SFixture made;
        const std::string root = FmTestMakeTempFolder("general-pane-bench");
        made.applications = root + "/applications";
        std::filesystem::create_directories(made.applications);
        std::filesystem::create_directories(root + "/bin");
        for (int i = 0; i < kPrograms; ++i)
        {
            const std::string program = root + "/bin/program-" + std::to_string(i);
            std::ofstream(program) << "#!/bin/sh\n";
            chmod(program.c_str(), 0755);
            const std::string entry = made.applications + "/program-" + std::to_string(i) + ".desktop";
            std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Program " << (kPrograms - i)
                                 << "\nComment=A listed program\nIcon=" << kIcons[i % std::size(kIcons)]
                                 << "\nExec=" << program << " %F\nCategories=Office;\n";
            made.entries.push_back(entry);
            made.programs.push_back(program);
        }
        (void)GOrchidraPreferences::GetSharedInstance().SetAutoActivationEnabled(true);
        (void)GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList(made.programs);
        return made;
    }();
    return fixture;
}

class NoLibraries : public IGeneralPaneLibraries
{
public:
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override { return std::nullopt; }
};

void BM_ReadEntriesPlainly_Anchor(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    FmBenchTimedAgainstAnchor(state, true, sAnchorSeconds,
                              [&fixture]()
                              {
                                  size_t lines = 0;
                                  for (const std::string& entry : fixture.entries)
                                  {
                                      std::ifstream in(entry);
                                      std::string line;
                                      while (std::getline(in, line))
                                          lines += line.empty() ? 0 : 1;
                                  }
                                  benchmark::DoNotOptimize(lines);
                                  return fixture.entries.size();
                              });
}

// Context: the pane's read of the entries alone, on so many threads.
void BM_DesktopEntriesRead(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    FmBenchTimedAgainstAnchor(state, false, sAnchorSeconds,
                              [&fixture, threads]()
                              { return DesktopEntryReader::readBelow({fixture.applications}, threads).size(); });
}

void BM_GeneralPaneOpens(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    int iconsFound = 0;
    FmBenchTimedAgainstAnchor(state, false, sAnchorSeconds,
                              [&fixture, &iconsFound]()
                              {
                                  GeneralPreferencesPane pane(std::make_shared<NoLibraries>(),
                                                              AppDesktopEntries::readFolders({fixture.applications}));
                                  pane.resize(480, 420);
                                  QTableView* table = pane.applicationTable();
                                  const int rows = table->model()->rowCount();
                                  iconsFound = 0;
                                  for (int row = 0; row < rows; ++row)
                                  {
                                      const QModelIndex index = table->model()->index(row, 0);
                                      benchmark::DoNotOptimize(index.data(Qt::DisplayRole));
                                      const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
                                      benchmark::DoNotOptimize(icon.pixmap(16, 16));
                                      iconsFound += icon.isNull() ? 0 : 1;
                                  }
                                  QPixmap picture(table->viewport()->size());
                                  table->viewport()->render(&picture);
                                  return static_cast<size_t>(rows);
                              });
    // The rows whose theme icon was found: 0 means the theme is missing.
    state.counters["icons"] = iconsFound;
}
}  // namespace

BENCHMARK(BM_ReadEntriesPlainly_Anchor)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_DesktopEntriesRead)
    ->DenseRange(1, DesktopEntryReader::kMaxThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK(BM_GeneralPaneOpens)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The sandbox's data folders hold no icon theme: look the icons up in the
    // system's, as a desktop session does, so that the rows draw found icons.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
    QIcon::setThemeName("Adwaita");
    if (GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                 GOrchidraSdk::kSDKHostType_Generic, 0) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
