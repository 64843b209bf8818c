// The library pane's reload with a saved selection against resetting a
// QStandardItemModel of the same rows: 200 libraries of 50 sets each
// (10,000 rows, every library expanded, a few sets selected). The pane's
// figure is a whole reload: new items, the separators, the model reset,
// the 200 expansions and the selection brought back from the saved state.
// Prints both medians and their ratio; offscreen, not run by CTest.
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FmTestSandbox.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "WorkgroupController.h"

namespace
{
// Each library also takes a row of its own, so the tree holds 200 * (50 + 1) = 10,200 library and
// set rows, not counting separators.
constexpr int kLibraries = 200;
constexpr int kSetsPerLibrary = 50;
// An odd count gives Median a true middle: of 21 sorted timings it takes index 10, with ten on
// either side.
constexpr int kRounds = 21;

// A host that does nothing, so the timings hold the pane's and list's own work. Pointer getters
// answer null, and the callbacks and out-parameters are left untouched.
class QuietHost : public ILibraryPaneHost
{
public:
    std::shared_ptr<ILibraryPaneBridge> paneBridge() override { return nullptr; }
    std::shared_ptr<PermissionsController> permissionsController() override { return nullptr; }
    void* window() override { return nullptr; }
    const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() override { return nullptr; }
    void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView*) override {}
    ILibraryOutlineView* libraryOutlineView() override { return nullptr; }
    void saveApplicationState() override {}
    GDictionaryPtr fontPaneSelectionDictionary() override { return nullptr; }
    void restoreFontPaneSelection(const GDictionaryPtr&) override {}
    void clearFontSelectionInformation() override {}
    void updatePreviewPaneHeaderText() override {}
    void setDeleteMainMenuItemTitleToDelete() override {}
    void reloadWorkgroupsAndSets() override {}
    void getFontListAndDisplay() override {}
    void addRequestToQueue(const QueryController::SRequest&) override {}
    void activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController&) override {}
    void deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController&) override {}
    void changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>&, TSInt32) override {}
    void handleAddFonts(bool, bool) override {}
    void overrideSystemOverrideConflict(bool*, bool*) override {}
    void runProblemFontsSheet(const GDictionaryPtr&) override {}
    void createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>&,
                                  std::function<void(const std::shared_ptr<SetProxy>&)>) override
    {
    }
    void editSmartSet(const std::shared_ptr<SmartSetProxy>&) override {}
    void setFindEditorListensForSelection(bool) override {}
    void exitFindMode() override {}
    void setInfoPaneObserving(bool) override {}
};

// Builds new proxy objects on each call but repeats the same IDs and names. A selection carried
// over a reload therefore can't rest on object identity, only on values such as the IDs.
std::vector<std::shared_ptr<WorkgroupProxy>> MakeLibraries()
{
    std::vector<std::shared_ptr<WorkgroupProxy>> libraries;
    for (int l = 0; l < kLibraries; ++l)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        const TUInt32 id = static_cast<TUInt32>(l + 1);
        library->setWorkgroupID(id);
        library->setWorkgroupType(3);
        library->setName("Library " + std::to_string(l));
        std::vector<std::shared_ptr<SetProxy>> sets;
        for (int s = 0; s < kSetsPerLibrary; ++s)
        {
            auto set = std::make_shared<SetProxy>();
            // Set IDs run from 10000 to 19999, clear of the library IDs 1 to 200. They stay unique
            // because s is below kSetsPerLibrary: library 99, set 7 gets 10000 + 4950 + 7 = 14957.
            set->setCoreAgentID(static_cast<TUInt32>(10000 + l * kSetsPerLibrary + s));
            set->setParentWorkgroupID(id);
            set->setName("Set " + std::to_string(s));
            set->setLoadedFromDatabase(true);
            sets.push_back(set);
        }
        library->setStaticSetsInWorkgroup(sets);
        libraries.push_back(library);
    }
    return libraries;
}

// Takes its argument by value, so sorting leaves the caller's timings in order. The list must not
// be empty; an even count would give the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Qt reads the platform name while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto mainThread = std::make_shared<GQtMainThread>();
    GMainThread::SetShared(mainThread);

    QuietHost host;
    WorkgroupController pane(&host);
    LibraryOutlineView list(pane, LibraryOutlineView::kKind_Library);
    list.resize(300, 600);
    list.show();
    pane.awakeFromNib();
    pane.setWorkgroupContents(MakeLibraries());
    // The only explicit expansion of the pane's rows. The timed rounds don't repeat it, so the
    // open state there comes from the reload itself.
    for (const auto& library : pane.workgroupContents())
        list.expandItem(library);
    // The same formula as in MakeLibraries, giving ID 14957, a set near the middle of the tree.
    const TSInt64 first = list.rowForItem(pane.getSetWithID(10000 + 99 * kSetsPerLibrary + 7).get());
    list.selectRowIndexes({first, first + 1, first + 2}, false);
    std::printf("rows shown: %lld, selected: %zu\n", static_cast<long long>(list.numberOfRows()),
                list.selectedRowIndexes().size());

    std::vector<double> paneMs;
    for (int round = 0; round < kRounds; ++round)
    {
        // Made before the timer starts, so building the proxies isn't part of the pane's figure.
        auto libraries = MakeLibraries();
        QElapsedTimer timer;
        timer.start();
        pane.setWorkgroupContents(libraries);
        paneMs.push_back(timer.nsecsElapsed() / 1e6);
        // Runs outside the measured span, so events left by one reload are not charged to the
        // next.
        application.processEvents();
    }
    // Compare with the line printed before the rounds: a different count means the reloads lost
    // rows or selection.
    std::printf("after reloads: rows %lld, selected %zu\n", static_cast<long long>(list.numberOfRows()),
                list.selectedRowIndexes().size());

    QStandardItemModel standard;
    QTreeView standardView;
    standardView.setModel(&standard);
    standardView.resize(300, 600);
    standardView.show();
    std::vector<double> standardMs;
    for (int round = 0; round < kRounds; ++round)
    {
        QElapsedTimer timer;
        timer.start();
        // From the second round on, this also deletes the previous round's items, within the
        // measured time.
        standard.clear();
        for (int l = 0; l < kLibraries; ++l)
        {
            // The children are attached while the parent is still outside the model, so the model
            // announces one insertion per library. Ownership passes to the parent and then to the
            // model.
            auto* parent = new QStandardItem(QString("Library %1").arg(l));
            for (int s = 0; s < kSetsPerLibrary; ++s)
                parent->appendRow(new QStandardItem(QString("Set %1").arg(s)));
            standard.appendRow(parent);
        }
        standardView.expandAll();
        standardMs.push_back(timer.nsecsElapsed() / 1e6);
        application.processEvents();
    }

    const double paneMedian = Median(paneMs);
    const double standardMedian = Median(standardMs);
    std::printf("library pane reload and restore, %d rows: p50 %.2f ms\n", kLibraries * (kSetsPerLibrary + 1),
                paneMedian);
    std::printf("QStandardItemModel reset of the same rows: p50 %.2f ms\n", standardMedian);
    // Above 1 the pane is the slower one. The goals are only printed: the exit code is 0 whatever
    // the figures.
    std::printf("ratio: %.2f (goal: under 50 ms and within 3x)\n", paneMedian / standardMedian);
    // The pane is wound down while the shared main thread is still in place; the list, pane and
    // host are destroyed only when main returns, in that order.
    pane.prepareToBeDeallocated();
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    return 0;
}
