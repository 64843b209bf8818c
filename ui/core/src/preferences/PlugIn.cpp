#include "PlugIn.h"

#include <filesystem>
#include <cstring>
#include <map>
#include <sstream>

#include <minizip/unzip.h>
#include <strings.h>
#include <unistd.h>

#include "AuthUtils.h"
#include "ExtensionRegistryFingerprint.h"
#include "GLibXML.h"
#include "GLocalizedStrings.h"
#include "GPropertyList.h"
#include "GSmallFile.h"
#include "PreferencesPaths.h"

namespace fs = std::filesystem;
using namespace PreferencesPaths;

const char* const PlugIn::kApplicationNotFound = "Application Not Found";
const char* const PlugIn::kAppSupportPrefix = "$APPSUPPORT";
const char* const PlugIn::kGimpDirPrefix = "$GIMPDIR";
const char* const PlugIn::kUnopkgFolder = "$UNOPKG";

namespace
{
// A description.xml is a few hundred bytes; anything far larger is no
// package description.
const uLong kMaxDescriptionBytes = 1024 * 1024;

bool HasPrefix(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The value attribute of the first child element of that local name.
bool FindValueAttribute(const GLibXMLNode& parent, const std::string& name, std::string& out)
{
    GLibXMLNode child;
    if (parent.GetFirstChild(child) != 0)
        return false;
    do
    {
        if (child.GetNodeType() == GLibXMLNode::kNodeType_ELEMENT && child.VerifyName(name) &&
            child.GetAttributeValue("value", out) == 0 && !out.empty())
            return true;
    } while (child.ToNextSibling() == 0);
    return false;
}

// The last answer of unopkg per user, tool and identifier, with the
// fingerprint of the registries it was given under.
struct SListedState
{
    std::string fingerprint;
    PlugIn::SExtensionState state;
};

std::mutex& ListedStatesLock()
{
    static std::mutex sLock;
    return sLock;
}

std::map<std::string, SListedState>& ListedStates()
{
    static std::map<std::string, SListedState> sStates;
    return sStates;
}

bool ReadZipEntry(const std::string& zipPath, const char* entry, std::string& out)
{
    unzFile zip = unzOpen64(zipPath.c_str());
    if (zip == nullptr)
        return false;
    bool ok = false;
    unz_file_info64 info{};
    if (unzLocateFile(zip, entry, 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.uncompressed_size <= kMaxDescriptionBytes && unzOpenCurrentFile(zip) == UNZ_OK)
    {
        std::string data(static_cast<size_t>(info.uncompressed_size), '\0');
        const int got = data.empty() ? 0 : unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
        ok = got == static_cast<int>(data.size());
        unzCloseCurrentFile(zip);
        if (ok)
            out = std::move(data);
    }
    unzClose(zip);
    return ok;
}
}  // namespace

std::shared_ptr<PlugIn> PlugIn::create(const SFields& fields)
{
    if (!fields.hostAppDisplayName || !fields.pluginFolder || !fields.pluginFiles || !fields.hostAppFileExtension ||
        !fields.hostAppBundleIdentifier || !fields.hostAppVersion || !fields.hostAppExecutable || !fields.shortName)
        return nullptr;
    return std::shared_ptr<PlugIn>(new PlugIn(fields));
}

PlugIn::PlugIn(const SFields& fields)
    : mInitialPluginLocation(fields.initialPluginLocation), mFullName(fields.fullName), mShortName(*fields.shortName),
      mHostAppBundleIdentifier(*fields.hostAppBundleIdentifier), mHostAppVersion(*fields.hostAppVersion),
      mHostAppDisplayName(*fields.hostAppDisplayName), mHostAppFileExtension(*fields.hostAppFileExtension),
      mHostAppExecutable(*fields.hostAppExecutable), mPluginFolder(*fields.pluginFolder),
      mPluginFiles(*fields.pluginFiles), mSharedFiles(fields.sharedFiles),
      mObsoletePluginsToUninstall(fields.obsoletePluginsToUninstall)
{
    if (fields.hostAppPath)
    {
        mHostApplicationFullPath = fields.hostAppPath;
        mHostApplicationIsInstalled = true;
    }
    calculatePluginFolderFullPath();
}

std::optional<PlugIn::SExtensionState> PlugIn::extensionState() const
{
    {
        std::lock_guard<std::mutex> lock(mExtensionLock);
        if (mExtensionStateRead)
            return mExtensionState;
    }
    // Read outside the lock: unopkg takes seconds. A refresh meanwhile wins.
    auto state = readExtensionState(true);
    std::lock_guard<std::mutex> lock(mExtensionLock);
    if (!mExtensionStateRead)
    {
        mExtensionState = state;
        mExtensionStateRead = true;
    }
    return mExtensionState;
}

void PlugIn::calculatePluginFolderFullPath()
{
    std::optional<std::string> result;
    if (usesExtensionManager())
    {
        // The extension manager places the package; the folder stands for
        // the host copy it belongs to.
        if (mHostApplicationFullPath)
            result = parent(*mHostApplicationFullPath);
        mObsoletePluginFolderFullPath = result;
    }
    else if (!mPluginFolder.empty() && mPluginFolder[0] == '/')
    {
        result = standardize(mPluginFolder);
        mObsoletePluginFolderFullPath = result;
    }
    else if (HasPrefix(mPluginFolder, kAppSupportPrefix))
    {
        result = standardize(join(appSupportFolder(), mPluginFolder.substr(strlen(kAppSupportPrefix))));
        mObsoletePluginFolderFullPath = result;
    }
    else if (HasPrefix(mPluginFolder, kGimpDirPrefix))
    {
        result = standardize(join(gimpFolder(), mPluginFolder.substr(strlen(kGimpDirPrefix))));
        mObsoletePluginFolderFullPath = result;
    }
    else if (mHostApplicationFullPath)
    {
        const std::string base = parent(*mHostApplicationFullPath);
        const fs::path relative(mPluginFolder);
        if (std::distance(relative.begin(), relative.end()) >= 2)
        {
            if (auto found = pathToPluginInDirectory(standardize(join(base, relative.begin()->string()))))
            {
                result = found;
                mObsoletePluginFolderFullPath = standardize(join(base, mPluginFolder));
            }
        }
        if (!result)
        {
            result = standardize(join(base, mPluginFolder));
            mObsoletePluginFolderFullPath = result;
        }
    }
    mPluginFolderFullPath = result ? *result : GLocalizedStrings::Get(kApplicationNotFound);
}

GDictValue PlugIn::valueForKey(const std::string& name) const
{
    auto text = [](const std::string& value) { return GDictValue::String(value); };
    if (name == "fullName")
        return text(mFullName);
    if (name == "shortName")
        return text(mShortName);
    if (name == "hostAppBundleIdentifier")
        return text(mHostAppBundleIdentifier);
    if (name == "hostAppVersion")
        return text(mHostAppVersion);
    if (name == "hostAppDisplayName")
        return text(mHostAppDisplayName);
    if (name == "hostAppFileExtension")
        return text(mHostAppFileExtension);
    if (name == "hostAppExecutable")
        return text(mHostAppExecutable);
    if (name == "pluginFolder")
        return text(mPluginFolder);
    if (name == "pluginFolderFullPath")
        return text(mPluginFolderFullPath);
    if (name == "initialPluginLocation")
        return text(mInitialPluginLocation);
    if (name == "hostApplicationFullPath")
        return mHostApplicationFullPath ? text(*mHostApplicationFullPath) : GDictValue::Null();
    if (name == "hostApplicationIsInstalled")
        return GDictValue::Bool(mHostApplicationIsInstalled);
    if (name == "pluginVersion")
        return text(pluginVersion());
    if (name == "isInstalled")
        return GDictValue::Bool(isInstalled());
    if (name == "needsUpgrade")
        return GDictValue::Bool(needsUpgrade());
    return GDictValue();
}

std::string PlugIn::unopkgPath() const
{
    return mHostApplicationFullPath ? join(parent(*mHostApplicationFullPath), "unopkg") : std::string();
}

std::optional<std::string> PlugIn::pathToPluginInDirectory(const std::string& folder) const
{
    if (!hasPlugInFiles() || mPluginFiles.empty())
        return std::nullopt;
    const std::string name = lastComponent(mPluginFiles.front());
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error), end;
    for (; !error && walk != end; walk.increment(error))
    {
        if (walk->path().filename() != name)
            continue;
        const std::string candidate = walk->path().parent_path().string();
        bool all = true;
        for (size_t i = 1; i < mPluginFiles.size() && all; ++i)
            all = exists(join(candidate, lastComponent(mPluginFiles[i])));
        if (all)
            return standardize(candidate);
    }
    return std::nullopt;
}

int PlugIn::hostAppNameCompare(const PlugIn& other) const
{
    const int order = strcasecmp(mHostAppDisplayName.c_str(), other.mHostAppDisplayName.c_str());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::optional<std::string> PlugIn::bundleVersion(const std::string& path)
{
    if (!isDirectory(path))
        return std::nullopt;
    for (const char* info : {"Info.plist", "Contents/Info.plist"})
    {
        GPlistValue root;
        const std::optional<std::string> text = GReadSmallFile(join(path, info), kMaxInfoPlistBytes);
        if (!text || GPropertyList::ReadString(*text, root) != 0 || !root.IsDictionary())
            continue;
        for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString"})
        {
            if (const std::string* version = root.FindString(key))
                return *version;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool PlugIn::readPackageDescription(const std::string& oxtPath, std::string& identifier, std::string& version)
{
    std::string xml;
    if (!ReadZipEntry(oxtPath, "description.xml", xml))
        return false;
    GLibXMLDoc doc;
    GLibXMLNode root;
    if (GLibXML::ParseString(xml, doc) != 0 || doc.GetRootElement(root) != 0)
        return false;
    std::string foundID, foundVersion;
    if (!FindValueAttribute(root, "identifier", foundID) || !FindValueAttribute(root, "version", foundVersion))
        return false;
    identifier = foundID;
    version = foundVersion;
    return true;
}

std::optional<PlugIn::SExtensionState> PlugIn::readExtensionState(bool mayReuse) const
{
    if (!mHostApplicationIsInstalled || mPluginFiles.empty())
        return std::nullopt;
    std::string identifier, version;
    if (!readPackageDescription(join(mInitialPluginLocation, lastComponent(mPluginFiles.front())), identifier, version))
        return std::nullopt;
    // Taken before unopkg runs: a change made while it runs shows in the next one.
    const std::string tool = unopkgPath();
    const std::optional<std::string> fingerprint = ExtensionRegistryFingerprint::take(parent(tool));
    const std::string key = std::to_string(geteuid()) + "\n" + tool + "\n" + identifier;
    if (mayReuse && fingerprint)
    {
        std::lock_guard<std::mutex> lock(ListedStatesLock());
        auto found = ListedStates().find(key);
        if (found != ListedStates().end() && found->second.fingerprint == *fingerprint)
            return found->second.state;
    }
    const SExtensionState state = listExtension(tool, identifier);
    std::lock_guard<std::mutex> lock(ListedStatesLock());
    if (fingerprint)
        ListedStates()[key] = SListedState{*fingerprint, state};
    else
        ListedStates().erase(key);
    return state;
}

PlugIn::SExtensionState PlugIn::listExtension(const std::string& tool, const std::string& identifier)
{
    std::string output;
    SExtensionState state;
    // unopkg answers non-zero for an extension it does not know; a listed
    // one is registered unless its entry says "no".
    if (!AuthUtils::executeTool(tool, nullptr, {"list", identifier}, nullptr, &output))
        return state;
    std::istringstream lines(output);
    std::string line;
    bool ours = false;
    while (std::getline(lines, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string field = line.substr(start);
        if (HasPrefix(field, "Identifier:"))
            ours = field.substr(field.find_first_not_of(" ", 11)) == identifier;
        else if (ours && HasPrefix(field, "Version:"))
            state.version = field.substr(std::min(field.size(), field.find_first_not_of(" ", 8)));
        else if (ours && HasPrefix(field, "is registered:"))
        {
            // "n/a" for a package with nothing to register: it is deployed all the same.
            state.registered = field.find(": no") == std::string::npos;
        }
    }
    return state;
}

void PlugIn::refreshExtensionState()
{
    if (!usesExtensionManager())
        return;
    auto state = readExtensionState(false);
    std::lock_guard<std::mutex> lock(mExtensionLock);
    mExtensionState = state;
    mExtensionStateRead = true;
}

std::string PlugIn::installedPath(const std::string& file) const
{
    return standardize(join(mPluginFolderFullPath, file));
}

std::string PlugIn::pluginVersion() const
{
    if (mPluginFiles.empty())
        return "-";
    const std::string name = lastComponent(mPluginFiles.front());
    if (usesExtensionManager())
    {
        const auto state = extensionState();
        if (state && state->registered && !state->version.empty())
            return state->version;
        std::string identifier, version;
        return readPackageDescription(join(mInitialPluginLocation, name), identifier, version) ? version : "-";
    }
    const std::string bundle =
        isInstalled() ? standardize(join(mPluginFolderFullPath, name)) : join(mInitialPluginLocation, name);
    return bundleVersion(bundle).value_or("-");
}

bool PlugIn::hasPlugInFiles() const
{
    return !mPluginFiles.empty() || !mSharedFiles.empty();
}

bool PlugIn::isInstalled() const
{
    if (!mHostApplicationIsInstalled)
        return false;
    if (usesExtensionManager())
    {
        const auto state = extensionState();
        if (!state || !state->registered)
            return false;
    }
    else
    {
        for (const std::string& file : mPluginFiles)
        {
            if (!exists(installedPath(file)))
                return false;
        }
    }
    for (const std::string& file : mSharedFiles)
    {
        if (!exists(file))
            return false;
    }
    return true;
}

std::optional<bool> PlugIn::isInstalledIfKnown() const
{
    if (mHostApplicationIsInstalled && usesExtensionManager())
    {
        std::lock_guard<std::mutex> lock(mExtensionLock);
        if (!mExtensionStateRead)
            return std::nullopt;
    }
    return isInstalled();
}

bool PlugIn::needsUpgrade() const
{
    if (usesExtensionManager())
    {
        const auto state = extensionState();
        if (!state || !state->registered)
            return false;
        const std::string installed = state->version;
        std::string identifier, version;
        if (mPluginFiles.empty() ||
            !readPackageDescription(join(mInitialPluginLocation, lastComponent(mPluginFiles.front())), identifier,
                                    version))
            return false;
        return installed != version;
    }
    for (const std::string& file : mPluginFiles)
    {
        const std::string installedItem = installedPath(file);
        const auto installed = bundleVersion(installedItem);
        const auto source = bundleVersion(join(mInitialPluginLocation, lastComponent(file)));
        if (installed && source && *installed != *source)
            return true;
    }
    return false;
}

std::vector<std::string> PlugIn::installedFiles() const
{
    std::vector<std::string> files;
    if (!usesExtensionManager())
    {
        for (const std::string& file : mPluginFiles)
        {
            const std::string path = installedPath(file);
            if (exists(path))
                files.push_back(path);
        }
    }
    for (const std::string& file : mSharedFiles)
    {
        if (exists(file))
            files.push_back(file);
    }
    return files;
}
