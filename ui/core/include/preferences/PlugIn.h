#pragma once

// PlugIn: one host plug-in for one copy of its host (or for none), as the
// catalogue "HostApp.plist" describes it. A host copy is the host's resolved
// program (/usr/lib/libreoffice/program/soffice); relative plug-in folders
// lie beside it.
//
// Plug-in folders: an absolute path; "$APPSUPPORT/..." below the user's data
// folder ($XDG_DATA_HOME/corvanta); "$GIMPDIR/..." below GIMP's folder
// (GIMP2_DIRECTORY, else $XDG_CONFIG_HOME/GIMP/2.10); "$UNOPKG", the
// extension manager of the host copy (unopkg beside the program), whose
// plug-in files are ".oxt" packages; else a path relative to the folder
// holding the host program.
//
// A unopkg plug-in's installed state and version come from "unopkg list
// <identifier>" (the identifier the package's description.xml names): read
// the first time a query needs them, never when the description is made (the
// catalogue loads at every program start, and every call starts
// LibreOffice), and again by refreshExtensionState after each change. A description made
// while the extension registries are as they were at the last answer (see
// ExtensionRegistryFingerprint) takes that answer instead; a refresh always
// asks. All other state is read from the disk on every call.
//
// The fields are fixed at creation; the queries touch only the disk (and the
// guarded extension state), so any thread may call them.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GDictionary.h"

class PlugIn
{
public:
    static const char* const kApplicationNotFound;  // "Application Not Found"
    static const char* const kAppSupportPrefix;     // "$APPSUPPORT"
    static const char* const kGimpDirPrefix;        // "$GIMPDIR"
    static const char* const kUnopkgFolder;         // "$UNOPKG"

    struct SFields
    {
        std::string initialPluginLocation;
        std::optional<std::string> hostAppPath;
        std::string fullName;
        std::optional<std::string> shortName, hostAppBundleIdentifier, hostAppVersion, hostAppDisplayName,
            hostAppFileExtension, hostAppExecutable, pluginFolder;
        std::optional<std::vector<std::string>> pluginFiles;
        std::vector<std::string> sharedFiles, obsoletePluginsToUninstall;
    };

    // None when a required value is missing.
    static std::shared_ptr<PlugIn> create(const SFields& fields);

    const std::string& initialPluginLocation() const { return mInitialPluginLocation; }
    const std::string& fullName() const { return mFullName; }
    const std::string& shortName() const { return mShortName; }
    const std::string& hostAppBundleIdentifier() const { return mHostAppBundleIdentifier; }
    const std::string& hostAppVersion() const { return mHostAppVersion; }
    const std::string& hostAppDisplayName() const { return mHostAppDisplayName; }
    const std::string& hostAppFileExtension() const { return mHostAppFileExtension; }
    const std::string& hostAppExecutable() const { return mHostAppExecutable; }
    const std::string& pluginFolder() const { return mPluginFolder; }
    const std::vector<std::string>& pluginFiles() const { return mPluginFiles; }
    const std::vector<std::string>& sharedFiles() const { return mSharedFiles; }
    const std::vector<std::string>& obsoletePluginsToUninstall() const { return mObsoletePluginsToUninstall; }
    const std::optional<std::string>& hostApplicationFullPath() const { return mHostApplicationFullPath; }
    bool hostApplicationIsInstalled() const { return mHostApplicationIsInstalled; }
    const std::string& pluginFolderFullPath() const { return mPluginFolderFullPath; }
    const std::optional<std::string>& obsoletePluginFolderFullPath() const { return mObsoletePluginFolderFullPath; }

    // The field of that name as a table shows it (texts as texts, flags as
    // booleans); a kind-None value for an unknown name.
    GDictValue valueForKey(const std::string& name) const;

    bool usesExtensionManager() const { return mPluginFolder == kUnopkgFolder; }
    // unopkg beside the host program; empty without a host copy.
    std::string unopkgPath() const;

    std::optional<std::string> pathToPluginInDirectory(const std::string& folder) const;
    int hostAppNameCompare(const PlugIn& other) const;
    // "-" when there is no version to tell.
    std::string pluginVersion() const;
    bool hasPlugInFiles() const;
    bool isInstalled() const;
    // isInstalled as far as it is known without running the host's tool:
    // none for an extension whose state has not been read yet.
    std::optional<bool> isInstalledIfKnown() const;
    bool needsUpgrade() const;
    std::vector<std::string> installedFiles() const;

    // Reads the extension's state again (unopkg plug-ins; nothing otherwise).
    void refreshExtensionState();
    // The identifier and version a package's description.xml names.
    static bool readPackageDescription(const std::string& oxtPath, std::string& identifier, std::string& version);
    // The version of a bundle folder (its Info.plist or Contents/Info.plist:
    // CFBundleVersion, else CFBundleShortVersionString); none otherwise.
    // Installed bundles lie in the user's folders: an Info.plist that is a
    // FIFO, a device or larger than kMaxInfoPlistBytes is read as a missing
    // one.
    static std::optional<std::string> bundleVersion(const std::string& path);
    // An Info.plist is a few KB.
    static constexpr size_t kMaxInfoPlistBytes = 1 << 20;

    struct SExtensionState
    {
        bool registered = false;
        std::string version;
    };

private:
    explicit PlugIn(const SFields& fields);
    void calculatePluginFolderFullPath();
    std::string installedPath(const std::string& file) const;

    // mayReuse: the last answer given under the same registries will do.
    std::optional<SExtensionState> readExtensionState(bool mayReuse) const;
    static SExtensionState listExtension(const std::string& tool, const std::string& identifier);

    std::string mInitialPluginLocation, mFullName, mShortName, mHostAppBundleIdentifier, mHostAppVersion,
        mHostAppDisplayName, mHostAppFileExtension, mHostAppExecutable, mPluginFolder;
    std::vector<std::string> mPluginFiles, mSharedFiles, mObsoletePluginsToUninstall;
    std::optional<std::string> mHostApplicationFullPath;
    bool mHostApplicationIsInstalled = false;
    std::string mPluginFolderFullPath;
    std::optional<std::string> mObsoletePluginFolderFullPath;

    // The state read when first needed (mExtensionStateRead), kept under the lock.
    std::optional<SExtensionState> extensionState() const;

    mutable std::mutex mExtensionLock;
    mutable bool mExtensionStateRead = false;
    mutable std::optional<SExtensionState> mExtensionState;
};

typedef std::shared_ptr<PlugIn> PlugInPtr;
