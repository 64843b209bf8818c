/*
 * Runs the general preferences pane: it loads the stored settings into the view and writes the
 * user's changes back to the preference stores. awakeFromNib fills the pane and starts listening
 * for library changes, which rebuild the library popup. The auto-activation list lives in
 * mApplications, sorted by name and without duplicate paths, and the view's rows are indexes into
 * it. Files from the add panel and from drops take the same way: resolved to programs, merged into
 * the list, then saved as a whole.
 */
#include "StandalonePreferencesController.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "CoreAgentController.h"
#include "DialogSuppressionUtils.h"
#include "GNotificationCenter.h"
#include "GOrchidraPreferences.h"
#include "GUserDefaults.h"
#include "LibraryPaneWiring.h"
#include "MainWindowController.h"
#include "StandalonePreferencesDefaults.h"

namespace
{
// No value and an empty list mean different things here. No value says there is no main window or
// library pane to ask; an empty list says the pane was asked and no library may be offered.
// Without a permissions controller no library is listed.
class MainWindowLibraries : public IGeneralPaneLibraries
{
public:
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override
    {
        // Looked up at each call and never created here, so this object may be made before the
        // main window and doesn't keep it alive.
        const std::shared_ptr<MainWindowController> window = MainWindowController::sharedInstanceNoCreate();
        if (!window)
            return std::nullopt;
        auto* adapter = dynamic_cast<LibraryPaneAdapter*>(window->workgroupController().get());
        if (adapter == nullptr)
            return std::nullopt;
        WorkgroupController& pane = adapter->pane();
        std::shared_ptr<PermissionsController> permissions =
            pane.host() != nullptr ? pane.host()->permissionsController() : nullptr;
        std::vector<SLibraryChoice> libraries;
        for (const std::shared_ptr<WorkgroupProxy>& workgroup : pane.workgroupContents())
        {
            if (workgroup && permissions && permissions->shouldAllowTempAddOfFilesToWorkgroup(workgroup.get(), false))
                libraries.push_back({workgroup->workgroupID(), workgroup->name()});
        }
        return libraries;
    }
};
}  // namespace

std::shared_ptr<IGeneralPaneLibraries> IGeneralPaneLibraries::mainWindow()
{
    return std::make_shared<MainWindowLibraries>();
}

const char* const StandalonePreferencesController::kAddApplicationFolder = "/usr/share/applications";

StandalonePreferencesController::StandalonePreferencesController(IGeneralPreferencesView& view,
                                                                 std::shared_ptr<IGeneralPaneLibraries> libraries,
                                                                 AppDesktopEntries entries)
    : mView(view), mLibrarySource(std::move(libraries)), mEntries(std::move(entries))
{
}

StandalonePreferencesController::~StandalonePreferencesController()
{
    prepareToBeDeallocated();
}

// May run more than once: mObserving keeps the observers from being added twice, while the
// settings are loaded again each time.
void StandalonePreferencesController::awakeFromNib()
{
    setupLibrariesPopup();
    if (!mObserving)
    {
        mObserving = true;
        // The callbacks hold a bare this, so prepareToBeDeallocated must remove them before the
        // object goes; the destructor sees to that.
        for (const char* name : {"Notification_WorkgroupAdded", "Notification_WorkgroupDeleted",
                                 "Notification_WorkgroupChanged", "Notification_ReloadWorkgroupsAndSetsFromDatabase"})
            GNotificationCenter::Default().AddObserver(
                this, name, nullptr, [this](const GNotification&) { reloadWorkgroups(); },
                GNotificationCenter::kDelivery_MainThread);
    }

    GOrchidraPreferences& store = GOrchidraPreferences::GetSharedInstance();
    bool enabled = false;
    const bool flagRead = store.GetAutoActivationEnabled(enabled) == 0;
    // If the flag can't be read, auto-activation shows as off, the stored list isn't loaded, and
    // metrics keep their default of true.
    mAutoActivationEnabled = flagRead && enabled;
    bool metrics = true;
    std::vector<std::string> stored;
    if (flagRead && store.GetAutoActivationWhiteList(stored) == 0)
    {
        fillAutoActivationApplications(stored);
        // Needed for an empty stored list, because adding paths reloads the view only when
        // something was appended.
        mView.reloadApplications();
        bool sendMetrics = true;
        if (store.GetSendMetrics(sendMetrics) == 0)
            metrics = sendMetrics;
    }
    mView.setShareProfileChecked(metrics);
    mView.setAutoActivationChecked(mAutoActivationEnabled);
    showAutoActivationEnabled();
    // The stored flag already says so; writing it back costs a synced database write per open.
    if (!flagRead)
        (void)store.SetAutoActivationEnabled(mAutoActivationEnabled);
    // No updater: the package manager updates the program.
    mView.setCheckForUpdatesEnabled(false, false);
}

// Can be called by the owner ahead of the destructor; mTornDown turns the second call into a
// no-op.
void StandalonePreferencesController::prepareToBeDeallocated()
{
    if (mTornDown)
        return;
    mTornDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    mApplications.clear();
}

// Rebuilds the popup and picks the stored library. If that one is no longer listed, the first
// takes its place and is stored: with 7 stored and libraries 3 and 5 listed, row 0 is selected and
// 3 is saved.
void StandalonePreferencesController::setupLibrariesPopup()
{
    mLibraries.clear();
    const std::optional<std::vector<SLibraryChoice>> listable =
        mLibrarySource ? mLibrarySource->listableLibraries() : std::nullopt;
    // Without a source to ask, the popup is emptied but the stored choice is left alone, so it can
    // be found again later.
    if (!listable)
    {
        mView.setLibraries(mLibraries, std::nullopt);
        return;
    }
    mLibraries = *listable;
    GUserDefaults& defaults = GUserDefaults::Standard();
    const TSInt64 storedID = defaults.GetInteger(StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey);
    std::optional<size_t> selected;
    for (size_t i = 0; i < mLibraries.size() && !selected; ++i)
    {
        if (mLibraries[i].workgroupID == storedID)
            selected = i;
    }
    if (!selected && !mLibraries.empty())
    {
        selected = 0;
        (void)defaults.SetInteger(StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey, mLibraries[0].workgroupID);
    }
    mView.setLibraries(mLibraries, selected);
}

void StandalonePreferencesController::reloadWorkgroups()
{
    setupLibrariesPopup();
}

// The index refers to the list last given to the view; one past its end is ignored.
void StandalonePreferencesController::addToLibraryChanged(size_t index)
{
    if (index < mLibraries.size())
        (void)GUserDefaults::Standard().SetInteger(StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey,
                                                   mLibraries[index].workgroupID);
}

void StandalonePreferencesController::autoActivationButtonPressed(bool on)
{
    mAutoActivationEnabled = on;
    autoActivationEnabledChanged();
}

// Kept apart from autoActivationEnabledChanged so that opening the pane can set the controls
// without saving the flag.
void StandalonePreferencesController::showAutoActivationEnabled()
{
    mView.setApplicationListEnabled(mAutoActivationEnabled);
    updateRemoveApplicationButtonEnabled();
}

void StandalonePreferencesController::autoActivationEnabledChanged()
{
    showAutoActivationEnabled();
    (void)GOrchidraPreferences::GetSharedInstance().SetAutoActivationEnabled(mAutoActivationEnabled);
}

// Depends on both the flag and the view's selection, so it has to run again after either changes.
void StandalonePreferencesController::updateRemoveApplicationButtonEnabled()
{
    mView.setRemoveApplicationEnabled(mAutoActivationEnabled && !mView.selectedApplicationRows().empty());
}

void StandalonePreferencesController::shareProfileChanged(bool on)
{
    (void)GOrchidraPreferences::GetSharedInstance().SetSendMetrics(on);
}

void StandalonePreferencesController::disableUserWarningsButtonPressed()
{
    DialogSuppressionUtils::sharedInstance().resetAllDialogSuppression();
    StandalonePreferencesDefaults::setSuppressMissingFontsAlert(false);
}

std::shared_ptr<const PrefsAutoActivationApp> StandalonePreferencesController::applicationAtRow(size_t row) const
{
    return row < mApplications.size() ? mApplications[row] : nullptr;
}

// Replaces the list without selecting anything. The view isn't told if no path is accepted, so the
// caller reloads it.
void StandalonePreferencesController::fillAutoActivationApplications(const std::vector<std::string>& paths)
{
    mApplications.clear();
    addAutoActivationApplicationPaths(paths, false);
}

std::vector<std::string> StandalonePreferencesController::extractAutoActivationApplications() const
{
    std::vector<std::string> paths;
    for (const auto& app : mApplications)
        paths.push_back(app->path());
    return paths;
}

std::optional<size_t> StandalonePreferencesController::indexOfAutoActivationApplication(const std::string& path) const
{
    for (size_t i = 0; i < mApplications.size(); ++i)
    {
        if (mApplications[i]->path() == path)
            return i;
    }
    return std::nullopt;
}

// Appends the paths not yet listed, sorts the whole list and reloads the view. Empty paths are
// dropped because no record is made for them. Saving is left to the caller, so loading the stored
// list doesn't write it back.
void StandalonePreferencesController::addAutoActivationApplicationPaths(const std::vector<std::string>& paths,
                                                                        bool select)
{
    bool appended = false;
    // Listed paths looked up by hash: a whole stored list is added at each open.
    std::unordered_set<std::string_view> listed;
    // The set only borrows the path texts, so the records and the paths argument must stay
    // unchanged while it is in use.
    listed.reserve(mApplications.size() + paths.size());
    for (const auto& app : mApplications)
        listed.insert(app->path());
    for (const std::string& path : paths)
    {
        if (!listed.insert(path).second)
            continue;
        std::shared_ptr<PrefsAutoActivationApp> app =
            PrefsAutoActivationApp::initWithAutoActivationAppPath(path, mEntries);
        if (!app)
            continue;
        mApplications.push_back(std::move(app));
        appended = true;
    }
    // With nothing new there is no sort, no reload and no change of selection, even if select is
    // set.
    if (!appended)
        return;
    std::stable_sort(mApplications.begin(), mApplications.end(),
                     [](const auto& a, const auto& b) { return PrefsAutoActivationApp::nameCompare(*a, *b); });
    mView.reloadApplications();
    if (!select)
        return;
    // Rows are looked up after the sort, since it may have moved them. Paths that were already
    // listed are selected along with the new ones.
    std::vector<size_t> rows;
    for (const std::string& path : paths)
    {
        if (const std::optional<size_t> row = indexOfAutoActivationApplication(path))
            rows.push_back(*row);
    }
    // unique drops only neighbours, so sorting comes first: a repeated path giving rows 4, 1, 4
    // ends as 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    mView.selectApplicationRows(rows);
}

void StandalonePreferencesController::storeApplications()
{
    (void)GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList(extractAutoActivationApplications());
}

// Files that lead to no program are left out. Two files of the same program, such as its desktop
// entry and its launcher, count once, and the order of first appearance is kept.
std::vector<std::string> StandalonePreferencesController::programsOfFiles(const std::vector<std::string>& files)
{
    std::vector<std::string> programs;
    for (const std::string& file : files)
    {
        const std::optional<std::string> program = AppDesktopEntries::programForChosenFile(file);
        if (program && std::find(programs.begin(), programs.end(), *program) == programs.end())
            programs.push_back(*program);
    }
    return programs;
}

// If no chosen file gives a program, neither the list nor the store is touched.
void StandalonePreferencesController::addApplicationPanelDidEnd(const std::vector<std::string>& chosenFiles)
{
    const std::vector<std::string> programs = programsOfFiles(chosenFiles);
    if (programs.empty())
        return;
    addAutoActivationApplicationPaths(programs, true);
    storeApplications();
}

void StandalonePreferencesController::removeApplication()
{
    std::vector<size_t> rows = mView.selectedApplicationRows();
    if (rows.empty())
        return;
    // Erased from the highest row down, so the rows still to go keep their numbers. With rows 1
    // and 3, erasing 1 first would turn row 3 into row 2 and the wrong program would go.
    std::sort(rows.rbegin(), rows.rend());
    for (size_t row : rows)
    {
        if (row < mApplications.size())
            mApplications.erase(mApplications.begin() + static_cast<std::ptrdiff_t>(row));
    }
    mView.reloadApplications();
    // The selection is cleared before the button is updated, because the button's state is read
    // from the view's selection.
    mView.selectApplicationRows({});
    updateRemoveApplicationButtonEnabled();
    storeApplications();
}

bool StandalonePreferencesController::validateDrop(bool carriesFileNames) const
{
    return mAutoActivationEnabled && carriesFileNames;
}

// Checks the flag again through validateDrop. False means that no file led to a program; a drop of
// programs already listed still returns true.
bool StandalonePreferencesController::acceptDrop(const std::vector<std::string>& files)
{
    if (!validateDrop(!files.empty()))
        return false;
    const std::vector<std::string> programs = programsOfFiles(files);
    if (programs.empty())
        return false;
    addAutoActivationApplicationPaths(programs, true);
    storeApplications();
    return true;
}
