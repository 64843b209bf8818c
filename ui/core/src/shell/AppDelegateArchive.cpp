// The vault archive and restore commands.
#include "AppDelegate.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "MainWindowController.h"

namespace
{
// An empty path is refused before stat, so an unset preference reads as a folder that is not
// there.
bool Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The parent is worked out on the text alone, without touching the disk: "/a/./b/vault.x" is first
// normalised to "/a/b/vault.x" and gives "/a/b".
std::string ParentFolder(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().parent_path().string();
}

// Returns the index of the button pressed: 0 is the confirming button, 1 is Cancel. With no
// presenter nobody can agree, so the answer is 1 and the caller drops the command.
int RunAlert(const std::string& message, const std::string& informative, const std::string& button)
{
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get(message);
    alert.informativeText = GLocalizedStrings::Get(informative);
    alert.buttons = {GLocalizedStrings::Get(button), GLocalizedStrings::Get("Cancel")};
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    return presenter ? presenter->RunModal(alert) : 1;
}
}  // namespace

std::string AppDelegate::defaultArchiveName(std::time_t when)
{
    // Local time, so the name agrees with the user's clock. For 5 March 2024, 14:07:09, it is
    // "Tressory-2024-03-05T14-07-09", then a dot and kArchiveExtension. Fields run from year to
    // second with leading zeros, so names sort by time.
    std::tm local{};
    (void)::localtime_r(&when, &local);
    // strftime with only numeric conversions reads the same in every locale.
    char text[64];
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%dT%H-%M-%S", &local);
    return std::string("Tressory-") + std::string(text, length) + "." + kArchiveExtension;
}

// True when folder is candidate itself or lies below it. The paths are compared component by
// component, not as strings: "/a/b/c" is inside "/a/b/", but "/a/bc" is not inside "/a/b". The
// disk is not read, so symbolic links are not followed.
bool AppDelegate::isFolderInside(const std::string& folder, const std::string& candidate)
{
    namespace fs = std::filesystem;
    const fs::path inner = fs::path(folder).lexically_normal();
    const fs::path outer = fs::path(candidate).lexically_normal();
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o)
    {
        // A trailing separator leaves an empty last component.
        if (o->empty())
            continue;
        // The folder ran out of components first, or the two paths part here: either way it is not
        // below the candidate.
        if (i == inner.end() || *i != *o)
            return false;
        ++i;
    }
    // With an empty candidate the loop compares nothing, and without this test each folder would
    // count as inside it.
    return !outer.empty();
}

bool AppDelegate::showArchiveAlert()
{
    if (RunAlert("StandaloneVaultArchiveShutdownTitle", "StandaloneVaultArchiveShutdownMessage",
                 "ArchiveButtonTitle") != 0)
        return false;
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    // Counted from the agent writes' queue: a stopped agent holds no window.
    if (main && main->coreAgentController())
        main->coreAgentController()->handOnCount(&CoreAgentController::incrementNumArchives);
    return true;
}

void AppDelegate::archiveToFolder()
{
    archivesToFolder(false);
}

// With quitInsteadOfCancel the confirmation is skipped, and both ways of ending up without a path,
// no folder or a dismissed panel, terminate the application instead of returning to it.
void AppDelegate::archivesToFolder(bool quitInsteadOfCancel)
{
    if (!quitInsteadOfCancel && !showArchiveAlert())
        return;
    GUserDefaults& defaults = GUserDefaults::Standard();
    std::string folder = defaults.GetString(kBackupDirKey);
    if (!Exists(folder))
        folder = defaultArchiveFolder();
    if (folder.empty())
    {
        showArchiveRefusal("ArchiveNoFolderMessage");
        if (quitInsteadOfCancel)
            terminate();
        return;
    }
    const std::optional<std::string> path =
        openArchiveSaveFolderAtPath(folder, GLocalizedStrings::Get("ChooseArchiveFolder"), quitInsteadOfCancel);
    // The folder is remembered as soon as it is chosen. The archive itself is still waiting in the
    // delayed call, so the preference does not tell that one was written.
    if (path)
        (void)defaults.SetString(kBackupDirKey, ParentFolder(*path));
}

std::optional<std::string> AppDelegate::openArchiveSaveFolderAtPath(const std::string& folder, const std::string& title,
                                                                    bool quitInsteadOfCancel)
{
    const std::optional<std::string> path = mServices.dialogs->runArchiveSavePanel(
        folder, title, defaultArchiveName(std::time(nullptr)), quitInsteadOfCancel);
    if (!path)
    {
        if (quitInsteadOfCancel)
            terminate();
        return std::nullopt;
    }
    // The delayed call is posted with this as its key, which lets prepareToBeDeallocated cancel
    // it. The weak pointer covers a call that runs after the delegate has gone.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const std::string chosen = *path;
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(kDeferredActionMs, this,
                                [weak, chosen]
                                {
                                    if (const std::shared_ptr<AppDelegate> self = weak.lock())
                                        self->doArchive(chosen);
                                });
    return path;
}

void AppDelegate::doArchive(const std::string& path)
{
    // The flag holds for one archive: it is read, then cleared, so the next one exits when done
    // again unless the flag is set anew.
    const bool exitWhenDone = !mArchivingFromUpgradeDialog;
    mArchivingFromUpgradeDialog = false;
    // The controller is kept in a member so that it outlives this call. prepareToBeDeallocated
    // drops it.
    mArchivingCoreAgentController = CoreAgentController::createMinimumForBackup();
    if (mArchivingCoreAgentController)
        mArchivingCoreAgentController->archiveVaultToPath(path, exitWhenDone);
    else
        showArchiveRefusal("ArchiveNoAgentLinkMessage");
}

// The documents folder is used if it exists on disk. The home folder is returned unchecked and may
// be empty, which is why the callers test for an empty result.
std::string AppDelegate::defaultArchiveFolder()
{
    const std::string documents = mServices.process->documentsFolder();
    return IsFolder(documents) ? documents : mServices.process->homeFolder();
}

void AppDelegate::showArchiveRefusal(const char* informativeKey)
{
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get("ArchiveRefusedTitle");
    alert.informativeText = GLocalizedStrings::Get(informativeKey);
    if (const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get())
        (void)presenter->RunModal(alert);
}

// The start folder is looked for in this order: the one stored under prefsKey, the first candidate
// that is a folder, then the default archive folder.
void AppDelegate::archiveWithCandidateFolders(const std::vector<std::string>& candidates, const std::string& prefsKey)
{
    if (!showArchiveAlert())
        return;
    GUserDefaults& defaults = GUserDefaults::Standard();
    std::string folder = defaults.GetString(prefsKey);
    if (!Exists(folder))
    {
        // A stored folder that has since gone is still a non-empty string. Left in place, it would
        // keep the default below from being used when no candidate fits.
        folder.clear();
        for (const std::string& candidate : candidates)
            if (IsFolder(candidate))
            {
                folder = candidate;
                break;
            }
    }
    if (folder.empty())
        folder = defaultArchiveFolder();
    if (folder.empty())
    {
        showArchiveRefusal("ArchiveNoFolderMessage");
        return;
    }
    const std::optional<std::string> path = openArchiveSaveFolderAtPath(folder, "", false);
    if (!path)
        return;
    const std::string chosenFolder = ParentFolder(*path);
    // The choice is stored only if it lies in one of the candidates. With the candidate "/data/x",
    // saving to "/data/x/old/v" stores "/data/x/old", while saving to "/tmp/v" removes the key, so
    // the next call searches the candidates afresh. An empty candidate list removes it as well.
    const bool inside = std::any_of(candidates.begin(), candidates.end(),
                                    [&chosenFolder](const std::string& c) { return isFolderInside(chosenFolder, c); });
    if (inside)
        (void)defaults.SetString(prefsKey, chosenFolder);
    else
        (void)defaults.Remove(prefsKey);
}

// Runs in the order confirm, count, choose, and hands the chosen path to doRestore through a
// delayed call, as the archive does with doArchive.
void AppDelegate::restoreArchive()
{
    if (RunAlert("StandaloneVaultRestoreShutdownTitle", "StandaloneVaultRestoreShutdownMessage",
                 "RestoreButtonTitle") != 0)
        return;
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    if (main && main->coreAgentController())
        main->coreAgentController()->handOnCount(&CoreAgentController::incrementNumRestores);
    const std::optional<std::string> path = archivePath();
    if (!path)
        return;
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const std::string chosen = *path;
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(kDeferredActionMs, this,
                                [weak, chosen]
                                {
                                    if (const std::shared_ptr<AppDelegate> self = weak.lock())
                                        self->doRestore(chosen);
                                });
}

// An empty result means either that the user dismissed the panel or that no start folder was
// found. The second case has already been told to the user here, so the caller just returns.
std::optional<std::string> AppDelegate::archivePath()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    // Where the last restore came from, else where the last archive went,
    // never the process's working folder.
    std::string folder = defaults.GetString(kRestoreDirKey);
    if (!IsFolder(folder))
        folder = defaults.GetString(kBackupDirKey);
    if (!IsFolder(folder))
        folder = defaultArchiveFolder();
    if (folder.empty())
    {
        showArchiveRefusal("ArchiveNoFolderMessage");
        return std::nullopt;
    }
    const std::optional<std::string> path =
        mServices.dialogs->runRestoreOpenPanel(folder, GLocalizedStrings::Get("ChooseArchiveToRestore"));
    // Restores keep their folder under their own key: the archive folder is read above as a
    // fallback but not changed by a restore.
    if (path)
        (void)defaults.SetString(kRestoreDirKey, ParentFolder(*path));
    return path;
}

void AppDelegate::doRestore(const std::string& path)
{
    // The window is looked up again, since it may have gone between the choice and this delayed
    // call. Unlike doArchive, which makes a controller of its own, a restore goes through the main
    // window's bridge.
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    if (main && main->coreAgentController())
        main->coreAgentController()->restoreArchive(path);
    else
        showArchiveRefusal("ArchiveNoAgentLinkMessage");
}
