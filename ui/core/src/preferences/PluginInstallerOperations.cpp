// Installing, upgrading and removing the host plug-ins, moving obsolete ones
// away, and install-all.

#include "PluginInstaller.h"

#include <cstdlib>

#include "FolderUtils.h"
#include "GFileSystem.h"
#include "GLocalizedStrings.h"
#include "PreferencesPaths.h"
#include "StringUtils.h"

using namespace PreferencesPaths;

namespace
{
// The match is by characters, not path components: "/a/bc" starts with "/a/b". A caller that means
// folders must end both texts with a slash.
bool HasPrefix(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Puts the local support directory in place of each key in the path. The search resumes behind the
// inserted text, so a directory that itself contains the key can't keep the loop running. Without
// such a directory the key is cut out.
std::string WithLocalSupport(const std::string& path)
{
    const std::string key = PluginInstaller::kLocalApplicationSupportKey;
    std::string result = path;
    const std::string local = FolderUtils::getLocalAppSupportDirectory().value_or("");
    for (size_t at = result.find(key); at != std::string::npos; at = result.find(key, at + local.size()))
        result.replace(at, key.size(), local);
    return result;
}

// Folders an emptied plug-in folder must never climb into: the home and
// what holds it, and the user's XDG base folders.
bool IsProtectedFolder(const std::string& folder)
{
    const char* home = getenv("HOME");
    // With HOME at /home/user, the test below asks whether "/home/user/" starts with the folder
    // plus a slash: /home and /home/user do, /home/us does not.
    const std::string protectedHome = home ? standardize(home) : "/";
    if (folder.empty() || folder == "/" || HasPrefix(protectedHome + "/", folder + "/"))
        return true;
    for (const auto& [variable, fallback] : {std::pair<const char*, const char*>{"XDG_DATA_HOME", ".local/share"},
                                             {"XDG_CONFIG_HOME", ".config"},
                                             {"XDG_STATE_HOME", ".local/state"},
                                             {"XDG_CACHE_HOME", ".cache"}})
    {
        if (standardize(xdgFolder(variable, fallback)) == folder)
            return true;
    }
    return false;
}
}  // namespace

std::optional<std::string> PluginInstaller::disabledPlugInFolderPath()
{
    GFileSystemSpec desktop;
    if (GFileSystem::OSGetDesktopDirectory(desktop) != 0 || desktop.GetFullPath().empty())
        return std::nullopt;
    return standardize(join(desktop.GetFullPath(), kDisabledPluginFolderName));
}

bool PluginInstaller::copyItemAtPath(const std::string& source, const std::string& destination)
{
    const std::string from = standardize(source), to = standardize(destination);
    if (!exists(from))
        return false;
    return AuthUtils::copyItemAtPath(from, to, authorization());
}

// A target that is already gone counts as removed, so a first install can begin with
// uninstallPlugin. The folder left behind goes too if it is empty, and the call repeats upwards
// until a folder is protected, holds something or can't be removed. The result of that climb is
// dropped, because the item itself is gone by then.
bool PluginInstaller::removeItemAtPath(const std::string& path)
{
    const std::string target = standardize(path);
    if (exists(target))
    {
        if (!AuthUtils::removeItemAtPath(target, authorization()) || exists(target))
            return false;
    }
    const std::string folder = parent(target);
    if (!IsProtectedFolder(folder) && FolderUtils::isEmptyFolderAtPath(folder))
        removeItemAtPath(folder);
    return true;
}

// The capital X gives execute to folders and to files that already have an execute bit, so 0775
// becomes 0755 and 0664 becomes 0644. A failed chmod doesn't fail the install, as the result is
// dropped.
void PluginInstaller::updatePermissionsAtPath(const std::string& path)
{
    // Files stay the user's; a program GIMP runs must not be group-writable.
    AuthUtils::executeTool("chmod", authorization(), {"-R", "u=rwX,go=rX", "--", path});
}

// Looks for an installed plug-in of another host that lists the same path. Entries with the same
// host path are skipped, which also leaves out the plug-in being removed; so are entries with no
// host path.
bool PluginInstaller::sharedFileInUse(const std::string& path, const PlugInPtr& plugin)
{
    for (const PlugInPtr& other : installedPlugins())
    {
        if (!other->hostApplicationFullPath() ||
            (plugin->hostApplicationFullPath() &&
             *other->hostApplicationFullPath() == *plugin->hostApplicationFullPath()))
            continue;
        for (const std::string& shared : other->sharedFiles())
        {
            if (shared == path)
                return true;
        }
    }
    return false;
}

// Removes the plug-in's own files or extension first and the shared files last. It stops at the
// first failure and doesn't put back what is already gone.
bool PluginInstaller::uninstallPlugin(const PlugInPtr& plugin)
{
    const AuthorizationPtr auth = authorization();
    if (!auth)
        return false;
    if (plugin->usesExtensionManager())
    {
        if (plugin->isInstalled())
        {
            // unopkg is given an identifier, not a file name, so it is read from the bundled
            // package of the first plug-in file. That list must not be empty, as front() has no
            // check.
            std::string identifier, version;
            const std::string package =
                join(plugin->initialPluginLocation(), lastComponent(plugin->pluginFiles().front()));
            if (!PlugIn::readPackageDescription(package, identifier, version))
                return false;
            const bool removed = AuthUtils::executeTool(plugin->unopkgPath(), auth, {"remove", identifier});
            plugin->refreshExtensionState();
            if (!removed || plugin->isInstalled())
                return false;
        }
    }
    else
    {
        for (const std::string& file : plugin->pluginFiles())
        {
            if (!removeItemAtPath(join(plugin->pluginFolderFullPath(), file)))
                return false;
        }
    }
    for (const std::string& shared : plugin->sharedFiles())
    {
        if (!sharedFileInUse(shared, plugin) && !removeItemAtPath(shared))
            return false;
    }
    return true;
}

// An install is an uninstall followed by a copy, so a later failure leaves the plug-in removed or
// partly installed. whyNot may be null; it stays empty for failures other than unopkg's under
// root, so a caller must cope with false and no reason.
bool PluginInstaller::installPlugin(const PlugInPtr& plugin, std::string* whyNot)
{
    if (whyNot != nullptr)
        whyNot->clear();
    if (!uninstallPlugin(plugin))
        return false;
    const AuthorizationPtr auth = authorization();
    if (!auth)
        return false;
    bool copied = false;
    if (plugin->usesExtensionManager())
    {
        // unopkg refuses root without --shared: it runs as the invoking user.
        if (plugin->hostApplicationIsInstalled())
        {
            for (const std::string& file : plugin->pluginFiles())
            {
                const std::string package = join(plugin->initialPluginLocation(), lastComponent(file));
                const bool present = exists(package);
                // A missing package counts as a failure without starting unopkg, and then no
                // reason is given.
                const bool added = present && AuthUtils::executeTool(plugin->unopkgPath(), auth,
                                                                     {"add", "--force", "--suppress-license", package});
                plugin->refreshExtensionState();
                if (!added)
                {
                    // A root session without an invoking user is the refusal's one
                    // known cause; unopkg says so on stderr only.
                    if (present && whyNot != nullptr && auth->account().uid == 0)
                        *whyNot = GLocalizedStrings::Get("UnopkgRefusesRoot");
                    return false;
                }
                copied = true;
            }
        }
    }
    else
    {
        const std::string notFound = GLocalizedStrings::Get(PlugIn::kApplicationNotFound);
        for (const std::string& file : plugin->pluginFiles())
        {
            const std::string destination = join(plugin->pluginFolderFullPath(), file);
            // Bundled files lie flat in the source folder: an entry "sub/tool" is read from "tool"
            // there and copied to "sub/tool" in the plug-in folder.
            const std::string source = join(plugin->initialPluginLocation(), lastComponent(file));
            // The folder can be the localized not-found message instead of a path; such a file is
            // skipped and isn't a failure.
            if (HasPrefix(destination, notFound))
                continue;
            if (!copyItemAtPath(source, destination))
                return false;
            copied = true;
            updatePermissionsAtPath(destination);
        }
    }
    // When nothing was copied, the shared files are left out too and the call still succeeds.
    if (!copied)
        return true;
    for (const std::string& shared : plugin->sharedFiles())
    {
        if (!copyItemAtPath(join(plugin->initialPluginLocation(), lastComponent(shared)), shared))
            return false;
        updatePermissionsAtPath(shared);
    }
    return true;
}

std::string PluginInstaller::installFailedTitle(const std::vector<std::string>& hostNames)
{
    std::string hosts;
    for (const std::string& name : hostNames)
        hosts += (hosts.empty() ? "" : ", ") + name;
    return StringUtils::stringWithFormat(GLocalizedStrings::Get("PluginInstallFailedFormat"), {GFormatArg(hosts)});
}

// Each item is tried in the plug-in's obsolete folder, if it has one, and then as a path of its
// own. moveObsoletePluginsToDisabledFolder looks in the same two places, so keep them alike.
bool PluginInstaller::areObsoletePluginsInstalled()
{
    for (const PlugInPtr& plugin : allPlugins())
    {
        for (const std::string& item : plugin->obsoletePluginsToUninstall())
        {
            if (plugin->obsoletePluginFolderFullPath() &&
                exists(standardize(join(*plugin->obsoletePluginFolderFullPath(), WithLocalSupport(item)))))
                return true;
            if (exists(standardize(WithLocalSupport(item))))
                return true;
        }
    }
    return false;
}

bool PluginInstaller::moveObsoletePluginsToDisabledFolder()
{
    // Leaving early avoids creating the disabled folder when there is nothing to put in it.
    if (!areObsoletePluginsInstalled())
        return true;
    const auto disabled = disabledPlugInFolderPath();
    const AuthorizationPtr auth = authorization();
    if (!disabled || !auth)
        return false;
    if (!AuthUtils::createDirectoryAtPath(*disabled, auth))
        return false;
    for (const PlugInPtr& plugin : allPlugins())
    {
        for (const std::string& item : plugin->obsoletePluginsToUninstall())
        {
            const std::string destination = standardize(join(*disabled, lastComponent(item)));
            std::string source;
            if (plugin->obsoletePluginFolderFullPath())
            {
                const std::string inFolder =
                    standardize(join(*plugin->obsoletePluginFolderFullPath(), WithLocalSupport(item)));
                if (exists(inFolder))
                    source = inFolder;
            }
            if (source.empty() && exists(standardize(WithLocalSupport(item))))
                source = standardize(WithLocalSupport(item));
            if (source.empty())
                continue;
            // AuthUtils is called directly because the class's own removeItemAtPath would also
            // remove the disabled folder once it is empty, and the move needs that folder.
            if (exists(destination) && !AuthUtils::removeItemAtPath(destination, auth))
                return false;
            if (!AuthUtils::moveItemAtPath(source, destination, auth))
                return false;
        }
    }
    return true;
}

// A failed move skips the components, and either failure skips the launch config, but the plug-ins
// are tried all the same. One failing plug-in turns the result false without stopping the rest.
bool PluginInstaller::autoInstallAllPlugins()
{
    bool result = moveObsoletePluginsToDisabledFolder() && installComponents() && writeLaunchConfig();
    for (const PlugInPtr& plugin : allPlugins())
    {
        if ((!plugin->isInstalled() || plugin->needsUpgrade()) && !installPlugin(plugin))
            result = false;
    }
    return result;
}
