#pragma once

// PluginInstaller: the one installer of an application run. It keeps what
// the system needs outside the program current (the agent's systemd user
// unit, the launch-info file, the external components), finds the host
// applications, reads the plug-in catalogue and installs, upgrades and
// removes the host plug-ins.
//
// Everything it changes is the user's: the tools run as the invoking account
// (AuthUtils), obtained on first need and kept. In a root process (sudo) that
// is the ordinary account SUDO_USER names; work that must see that user's
// folders runs in a child with the user's ids and home (performBlockAsUser),
// never by switching the process's ids, which glibc does for every thread.
//
// The launch job is the agent's user unit: its template with the agent's
// path is compared byte for byte with $XDG_CONFIG_HOME/systemd/user/
// typewarden.service; a missing or different unit goes through the update
// list, then the default.target.wants link is made and, where a user
// service manager runs, "systemctl --user daemon-reload". The unit is never
// started or stopped here.
//
// Threads: the catalogue loads on the installer's serial queue
// ("com.corvanta.pluginInstaller"); allPlugins waits for it from any other
// thread (never from the queue itself). The other operations run on one
// thread at a time (the main thread, or the wizard's queue while the main
// thread waits); the update list is made once per process under a lock.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AuthUtils.h"
#include "IAlertPresenter.h"
#include "PlugIn.h"

class GSerialWorkQueue;

class PluginInstaller
{
public:
    static const char* const kStandaloneArg;                 // "-standalone"
    static const char* const kPluginAuthorizationPromptKey;  // "PluginInstallAuthorization"
    static const char* const kPluginFolderName;              // "PluginFiles"
    static const char* const kPluginMetadataFileName;        // "HostApp.plist"
    static const char* const kLocalApplicationSupportKey;    // "LOCAL_APPLICATION_SUPPORT"
    static const char* const kDisabledPluginFolderName;      // "Corvanta Disabled Plug-ins"
    static const char* const kUnitFileName;                  // "typewarden.service"
    static const char* const kUnitTemplateFileName;          // "typewarden.service.in"
    static const char* const kUnitAgentPathPlaceholder;      // "@FM_TYPEWARDEN_INSTALLED_PATH@"

    // Where the installer finds its parts; the program's defaults come from
    // defaultLocations(). Tests give their own folders.
    struct SLocations
    {
        std::string resourcesFolder;           // ExternalComponents.plist, the unit template, CacheCleaner.plist
        std::string helpersFolder;             // Brisolan, Tavenrue
        std::optional<std::string> agentPath;  // none: OSGetPathToInstalledAgent
    };
    // The program's folder joined with "TressoryLumera-resources", and the
    // program's folder for the helpers.
    static SLocations defaultLocations();

    // None when the plug-in folder (or, for a path to a file, its parent)
    // holds no readable "HostApp.plist". The catalogue loads in the
    // background.
    static std::shared_ptr<PluginInstaller> create(const SLocations& locations, const std::string& pluginFolderPath);
    // Over the resources' "PluginFiles".
    static std::shared_ptr<PluginInstaller> create(const SLocations& locations);
    ~PluginInstaller();

    const SLocations& locations() const { return mLocations; }

    // ---- Launch job and external components ----
    AuthorizationPtr authorization();
    std::optional<std::string> corePath() const;
    // The unit the agent's template makes for corePath; none without either.
    std::optional<std::string> wantedUnitText() const;
    static std::string unitFilePath();
    // Source (relative to the resources, or absolute) to destination; made
    // once per process.
    std::vector<std::pair<std::string, std::string>> externalComponentsToUpdate();
    // Forgets the list, as a new process would (a test that plays several
    // runs in one process).
    static void forgetComponentsToUpdate();
    std::vector<std::string> obsoleteComponentsToRemove() const;
    bool removeObsoleteComponents(const std::vector<std::string>& paths);
    bool updateExternalComponents(const std::vector<std::pair<std::string, std::string>>& list);
    bool removeLoginItemsPlistEntries();
    bool installComponents();
    std::vector<std::string> launchConfigPaths() const;
    bool writeLaunchConfig();
    static SAlert componentErrorAlertWithTitle(const std::string& title, const std::string& informativeText);
    // Runs work in a child with the invoking account's ids, groups and home
    // (HOME set, the XDG base variables outside it cleared) and answers what
    // the child's work returned; in an ordinary process, or when no ordinary
    // account is named or the child cannot be had, fallback runs here. The
    // child finds its special folders anew under the account's home.
    static std::optional<std::string> performBlockAsUser(const std::function<std::optional<std::string>()>& work,
                                                         const std::function<std::optional<std::string>()>& fallback,
                                                         const IAccountSource& source = IAccountSource::System());

    // ---- Host discovery and version matching ----
    struct SHostIdentity
    {
        std::string bundleID;
        std::string version;
    };
    // The desktop entries and MIME globs of the data folders ($XDG_DATA_HOME,
    // then $XDG_DATA_DIRS), read once for a run of look-ups (the catalogue
    // asks for every host); an earlier folder's entry hides a later one of
    // the same id.
    struct SDesktopEntries
    {
        struct SEntry
        {
            std::string exec;       // the Exec key's first word
            std::string mimeTypes;  // the MimeType key
        };
        std::vector<SEntry> entries;
        std::vector<std::pair<std::string, std::string>> globs;  // MIME type, lower-cased pattern
    };
    static SDesktopEntries readDesktopEntries();
    // What the programOfExec calls of one read learn of program folders:
    // each folder's links are followed once and its names listed once, so a
    // program's kind and a launcher's binary beside it cost no call each.
    class SResolvedFolders
    {
    public:
        enum EKind
        {
            kKind_Absent,
            kKind_Link,
            kKind_NotLink,
            kKind_Unknown  // not listed or not told: ask the file itself
        };
        // The folder with its links followed; "" when that fails.
        const std::string& resolved(std::string_view folder);
        // The kind of the name in a resolved folder, from its listing.
        EKind kindOf(std::string_view resolvedFolder, std::string_view name);
        // Whether the resolved folder has a listing (a kind other than unknown).
        bool isListed(std::string_view resolvedFolder) const;

    private:
        using TListing = std::vector<std::pair<std::string, unsigned char>>;  // sorted by name
        std::map<std::string, std::string, std::less<>> mResolved;
        // Per resolved folder: names and types (DT_*); none when unlisted.
        std::map<std::string, std::optional<TListing>, std::less<>> mListings;
    };
    // The resolved program a desktop entry's Exec line starts (its first
    // word through PATH, links followed); "" when there is none.
    static std::string programOfExec(const std::string& exec, SResolvedFolders* folders = nullptr);
    // The resolved programs of host copies of bundleID in the version range;
    // entries: read now when not given.
    static std::vector<std::string> findAppPaths(const std::string& extension, const std::string& bundleID,
                                                 const std::string& version, const std::string& appExecutable,
                                                 const std::string& helpersFolder,
                                                 const SDesktopEntries* entries = nullptr);
    // Programs of the desktop entries that list the extension's MIME type,
    // each once, in data-folder order. In a root process the answer comes
    // from Brisolan as the invoking user.
    static std::vector<std::string> pathURLsForAppsEditingExtension(const std::string& extension,
                                                                    const std::string& helpersFolder,
                                                                    const SDesktopEntries* entries = nullptr);
    // The same without the helper: what Brisolan prints.
    static std::vector<std::string> editorsOfProbeFile(const std::string& probeFileName,
                                                       const SDesktopEntries* entries = nullptr);
    static std::vector<std::string> pathURLsForAppsViaFind(const std::string& appExecutable);
    // Every executable of PATH, /opt/*/program and /opt/*/bin; walked once
    // per process.
    static const std::vector<std::string>& findAllAppPaths();
    static std::vector<std::string> hostAppFullPathsFromArrayOfApps(const std::vector<std::string>& programs,
                                                                    const std::string& bundleID,
                                                                    const std::string& version);
    // Identity and version from the program's files, never by running it.
    static std::optional<SHostIdentity> appBundleVersion(const std::string& program);
    static bool doesHostAppVersion(const std::string& hostVersion, const std::string& plistVersion);
    static std::vector<TSInt32> convertVersionStringToIntegerArray(const std::string& version);
    static int compareVersionComponents(const std::vector<TSInt32>& first, const std::vector<TSInt32>& second);

    // ---- Catalogue ----
    const std::string& pluginFolderPath() const { return mPluginFolder; }
    std::vector<PlugInPtr> allPlugins();
    std::vector<PlugInPtr> installedPlugins();

    // ---- Installing and removing ----
    // False when the plug-in could not be installed; whyNot then receives
    // the reason in words when one is known (else it is left empty).
    bool installPlugin(const PlugInPtr& plugin, std::string* whyNot = nullptr);
    // The title of the alert that says the plug-ins of these hosts could not
    // be installed.
    static std::string installFailedTitle(const std::vector<std::string>& hostNames);
    bool uninstallPlugin(const PlugInPtr& plugin);
    bool autoInstallAllPlugins();
    bool moveObsoletePluginsToDisabledFolder();
    bool areObsoletePluginsInstalled();
    static std::optional<std::string> disabledPlugInFolderPath();
    bool copyItemAtPath(const std::string& source, const std::string& destination);
    bool removeItemAtPath(const std::string& path);
    void updatePermissionsAtPath(const std::string& path);
    bool sharedFileInUse(const std::string& path, const PlugInPtr& plugin);

    // Replaces the alert presenter the component errors go to (tests).
    void setAlertPresenter(std::function<int(const SAlert&)> present) { mPresent = std::move(present); }

private:
    PluginInstaller(const SLocations& locations, std::string pluginFolder);
    void loadCatalogue(const struct GPlistValue& metadata);
    std::string resolveAgainstResources(const std::string& key) const;
    bool finishUnitInstall();

    SLocations mLocations;
    std::string mPluginFolder;
    std::unique_ptr<GSerialWorkQueue> mQueue;
    std::vector<PlugInPtr> mAllPlugins;  // written and read on mQueue only
    AuthorizationPtr mAuthorization;
    std::function<int(const SAlert&)> mPresent;
};
