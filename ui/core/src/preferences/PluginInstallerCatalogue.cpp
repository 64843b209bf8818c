// The plug-in catalogue: "HostApp.plist" read once, its hosts found and the
// descriptions sorted, on the installer's serial queue.

#include "PluginInstaller.h"

#include <algorithm>
#include <future>

#include "FolderUtils.h"
#include "GPropertyList.h"
#include "GSerialWorkQueue.h"
#include "PreferencesPaths.h"

using namespace PreferencesPaths;

namespace
{
std::optional<std::string> Text(const GPlistValue& entry, const char* key)
{
    const std::string* text = entry.FindString(key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::vector<std::string>> Texts(const GPlistValue& entry, const char* key)
{
    const GPlistValue* list = entry.Find(key);
    if (list == nullptr || !list->IsArray())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const GPlistValue& item : list->array)
    {
        if (item.IsString())
            texts.push_back(item.text);
    }
    return texts;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

PluginInstaller::PluginInstaller(const SLocations& locations, std::string pluginFolder)
    : mLocations(locations), mPluginFolder(std::move(pluginFolder)),
      mQueue(std::make_unique<GSerialWorkQueue>("com.corvanta.pluginInstaller"))
{
}

PluginInstaller::~PluginInstaller()
{
    mQueue->Teardown();
}

std::shared_ptr<PluginInstaller> PluginInstaller::create(const SLocations& locations)
{
    return create(locations, join(locations.resourcesFolder, kPluginFolderName));
}

std::shared_ptr<PluginInstaller> PluginInstaller::create(const SLocations& locations,
                                                         const std::string& pluginFolderPath)
{
    if (pluginFolderPath.empty())
        return nullptr;
    std::string folder = pluginFolderPath;
    if (!exists(folder))
        folder = parent(folder);
    if (!isDirectory(folder))
        return nullptr;
    auto metadata = std::make_shared<GPlistValue>();
    if (GPropertyList::ReadFile(join(folder, kPluginMetadataFileName), *metadata) != 0 || !metadata->IsDictionary())
        return nullptr;
    std::shared_ptr<PluginInstaller> installer(new PluginInstaller(locations, folder));
    PluginInstaller* raw = installer.get();
    raw->mQueue->Post([raw, metadata] { raw->loadCatalogue(*metadata); });
    return installer;
}

void PluginInstaller::loadCatalogue(const GPlistValue& metadata)
{
    const std::string localSupport = FolderUtils::getLocalAppSupportDirectory().value_or("");
    // One read of the desktop entries serves every host's look-up.
    const SDesktopEntries desktopEntries = readDesktopEntries();
    std::vector<PlugInPtr> plugins;
    for (const auto& [fullName, entry] : metadata.dictionary)
    {
        if (!entry.IsDictionary())
            continue;
        PlugIn::SFields fields;
        fields.initialPluginLocation = mPluginFolder;
        fields.fullName = fullName;
        fields.shortName = Text(entry, "shortName");
        fields.hostAppBundleIdentifier = Text(entry, "hostAppBundleIdentifier");
        fields.hostAppVersion = Text(entry, "hostAppVersion");
        fields.hostAppDisplayName = Text(entry, "hostAppDisplayName");
        fields.hostAppFileExtension = Text(entry, "hostAppFileExtension");
        fields.hostAppExecutable = Text(entry, "hostAppExecutable");
        fields.pluginFolder = Text(entry, "pluginFolder");
        fields.pluginFiles = Texts(entry, "pluginFiles");
        for (const std::string& shared : Texts(entry, "sharedFiles").value_or(std::vector<std::string>{}))
            fields.sharedFiles.push_back(ReplaceAll(shared, kLocalApplicationSupportKey, localSupport));
        fields.obsoletePluginsToUninstall =
            Texts(entry, "obsoletePluginsToUninstall").value_or(std::vector<std::string>{});
        std::vector<std::string> hosts;
        if (fields.hostAppFileExtension && fields.hostAppBundleIdentifier && fields.hostAppVersion &&
            fields.hostAppExecutable)
            hosts = findAppPaths(*fields.hostAppFileExtension, *fields.hostAppBundleIdentifier, *fields.hostAppVersion,
                                 *fields.hostAppExecutable, mLocations.helpersFolder, &desktopEntries);
        if (hosts.empty())
        {
            if (auto plugin = PlugIn::create(fields))
                plugins.push_back(plugin);
        }
        for (const std::string& host : hosts)
        {
            fields.hostAppPath = host;
            if (auto plugin = PlugIn::create(fields))
                plugins.push_back(plugin);
        }
    }
    std::stable_sort(plugins.begin(), plugins.end(),
                     [](const PlugInPtr& a, const PlugInPtr& b) { return a->hostAppNameCompare(*b) < 0; });
    mAllPlugins = plugins;
}

std::vector<PlugInPtr> PluginInstaller::allPlugins()
{
    auto done = std::make_shared<std::promise<std::vector<PlugInPtr>>>();
    auto answer = done->get_future();
    if (!mQueue->Post([this, done] { done->set_value(mAllPlugins); }))
        return {};
    return answer.get();
}

std::vector<PlugInPtr> PluginInstaller::installedPlugins()
{
    std::vector<PlugInPtr> installed;
    for (const PlugInPtr& plugin : allPlugins())
    {
        if (plugin->isInstalled())
            installed.push_back(plugin);
    }
    return installed;
}
