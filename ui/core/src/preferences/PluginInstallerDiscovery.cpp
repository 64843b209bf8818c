// Finding the host copies: the editors of the host's document type from the
// desktop entries, else the executables on PATH and below /opt, each checked
// for identity and version read from its files.

#include "PluginInstaller.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DesktopEntryReader.h"
#include "ExecLineQuoting.h"
#include "GLibXML.h"
#include "GSmallFile.h"
#include "PreferencesPaths.h"

namespace fs = std::filesystem;
using namespace PreferencesPaths;

namespace
{
// What the scans read of files that anyone may put in the folders they
// look into: a host's version file and metadata, and the MIME globs (the
// shared database's is some 100 KB).
constexpr size_t kMaxSmallFileBytes = 1 << 20;
constexpr size_t kMaxGlobsBytes = 16 << 20;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The program's resolved path: through PATH for a bare name, links followed.
std::string ResolveProgram(std::string_view program, PluginInstaller::SResolvedFolders* folders = nullptr)
{
    // An Exec line of blanks names no program (PATH's first folder would pass for it).
    if (program.empty())
        return std::string();
    std::string searched;
    if (program.find('/') == std::string_view::npos)
    {
        const std::string bare(program);
        const char* env = getenv("PATH");
        std::istringstream folders(env ? env : "/usr/local/bin:/usr/bin:/bin");
        std::string folder;
        while (std::getline(folders, folder, ':'))
        {
            const std::string candidate = join(folder, bare);
            if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            {
                searched = candidate;
                break;
            }
        }
        if (searched.empty())
            return searched;
    }
    const std::string_view path = searched.empty() ? program : std::string_view(searched);
    std::error_code error;
    // The file name and its folder by the last separator, as a path splits
    // them (no file name after a trailing one); "/" is the root's folder.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (folders != nullptr && !name.empty() && name != "." && name != "..")
    {
        // A plain file inside a resolved folder is resolved too.
        std::string_view parent = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        if (slash != std::string_view::npos && parent.find_first_not_of('/') == std::string_view::npos)
            parent = path.substr(0, slash + 1);
        const std::string& folder = folders->resolved(parent.empty() ? std::string_view(".") : parent);
        if (folder.empty())
            return std::string();
        PluginInstaller::SResolvedFolders::EKind kind = folders->kindOf(folder, name);
        if (kind == PluginInstaller::SResolvedFolders::kKind_Unknown)
        {
            struct stat info;
            if (lstat(std::string(path).c_str(), &info) != 0)
                return std::string();
            kind = S_ISLNK(info.st_mode) ? PluginInstaller::SResolvedFolders::kKind_Link
                                         : PluginInstaller::SResolvedFolders::kKind_NotLink;
        }
        if (kind == PluginInstaller::SResolvedFolders::kKind_Absent)
            return std::string();
        if (kind == PluginInstaller::SResolvedFolders::kKind_NotLink)
        {
            std::string resolved;
            resolved.reserve(folder.size() + 1 + name.size());
            resolved.append(folder);
            if (folder.back() != '/')
                resolved.push_back('/');
            resolved.append(name);
            return resolved;
        }
    }
    const fs::path resolved = fs::canonical(fs::path(path), error);
    return error ? std::string() : resolved.string();
}

std::string FirstWord(const std::string& exec)
{
    std::string unquoted;
    return std::string(ExecLineQuoting::DesktopEntryFirstWord(exec, unquoted));
}

bool ListsAny(const std::string& mimeList, const std::set<std::string>& types)
{
    std::istringstream items(mimeList);
    std::string item;
    while (std::getline(items, item, ';'))
    {
        if (types.count(item))
            return true;
    }
    return false;
}

bool IsExecutableFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error) && access(entry.path().c_str(), X_OK) == 0;
}

// The value attribute or text of the elements below node, depth first.
void CollectElements(GLibXMLNode node, const std::string& name, std::vector<GLibXMLNode>& out)
{
    GLibXMLNode child;
    if (node.GetFirstChild(child) != 0)
        return;
    do
    {
        if (child.GetNodeType() != GLibXMLNode::kNodeType_ELEMENT)
            continue;
        if (child.VerifyName(name))
            out.push_back(child);
        CollectElements(child, name, out);
    } while (child.ToNextSibling() == 0);
}

std::string TextOf(const GLibXMLNode& element)
{
    GLibXMLNode text;
    std::string content;
    if (element.GetSoleChildTextNode(text) == 0)
        text.GetContent(content);
    const size_t start = content.find_first_not_of(" \t\r\n");
    const size_t end = content.find_last_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : content.substr(start, end - start + 1);
}

// LibreOffice: program/bootstraprc's ProductKey "<Name> <version>".
std::optional<PluginInstaller::SHostIdentity> FromBootstrap(const std::string& program)
{
    std::istringstream in(GReadSmallFile(join(parent(program), "bootstraprc"), kMaxSmallFileBytes).value_or(""));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 11, "ProductKey=") != 0)
            continue;
        const std::string key = line.substr(11);
        const size_t space = key.rfind(' ');
        if (space == std::string::npos || space == 0)
            return std::nullopt;
        const std::string name = key.substr(0, space);
        std::string compact;
        for (char c : name)
        {
            if (c != ' ')
                compact += c;
        }
        return PluginInstaller::SHostIdentity{"org." + Lower(compact) + "." + compact, key.substr(space + 1)};
    }
    return std::nullopt;
}

// Programs that carry AppStream metadata: the component of the prefix's
// share/metainfo whose provided binary is the program, its newest release.
std::optional<PluginInstaller::SHostIdentity> FromMetainfo(const std::string& program)
{
    const std::string name = lastComponent(program);
    const std::string folder = join(parent(parent(program)), "share/metainfo");
    std::error_code error;
    for (fs::directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error))
    {
        const std::string file = walk->path().string();
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".xml") != 0)
            continue;
        const std::optional<std::string> content = GReadSmallFile(file, kMaxSmallFileBytes);
        if (!content || content->find("<binary>" + name + "</binary>") == std::string::npos)
            continue;
        GLibXMLDoc doc;
        GLibXMLNode root;
        if (GLibXML::ParseString(*content, doc) != 0 || doc.GetRootElement(root) != 0)
            continue;
        std::vector<GLibXMLNode> ids, binaries, releases;
        GLibXMLNode idNode;
        if (root.GetFirstChild(idNode) != 0)
            continue;
        // The component's own id is a direct child of the root.
        std::string id;
        do
        {
            if (idNode.GetNodeType() == GLibXMLNode::kNodeType_ELEMENT && idNode.VerifyName("id"))
            {
                id = TextOf(idNode);
                break;
            }
        } while (idNode.ToNextSibling() == 0);
        CollectElements(root, "binary", binaries);
        if (id.empty() ||
            std::none_of(binaries.begin(), binaries.end(), [&](const GLibXMLNode& b) { return TextOf(b) == name; }))
            continue;
        CollectElements(root, "release", releases);
        std::string newest;
        for (const GLibXMLNode& release : releases)
        {
            std::string version;
            if (release.GetAttributeValue("version", version) != 0 || version.empty())
                continue;
            if (newest.empty() || PluginInstaller::compareVersionComponents(
                                      PluginInstaller::convertVersionStringToIntegerArray(version),
                                      PluginInstaller::convertVersionStringToIntegerArray(newest)) > 0)
                newest = version;
        }
        if (!newest.empty())
            return PluginInstaller::SHostIdentity{id, newest};
    }
    return std::nullopt;
}
}  // namespace

PluginInstaller::SDesktopEntries PluginInstaller::readDesktopEntries()
{
    SDesktopEntries index;
    std::vector<std::string> applicationFolders;
    for (const std::string& folder : dataFolders())
    {
        std::istringstream in(GReadSmallFile(join(folder, "mime/globs2"), kMaxGlobsBytes).value_or(""));
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            // weight:type:glob[:flags]
            const size_t first = line.find(':');
            const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos)
                continue;
            const size_t third = line.find(':', second + 1);
            index.globs.emplace_back(
                line.substr(first + 1, second - first - 1),
                Lower(line.substr(second + 1, third == std::string::npos ? third : third - second - 1)));
        }
        applicationFolders.push_back(join(folder, "applications"));
    }
    for (const DesktopEntryReader::SEntry& entry : DesktopEntryReader::readBelow(applicationFolders))
    {
        if (!entry.hidden && !entry.mimeTypes.empty())
            index.entries.push_back({FirstWord(entry.exec), entry.mimeTypes});
    }
    return index;
}

const std::string& PluginInstaller::SResolvedFolders::resolved(std::string_view folder)
{
    auto it = mResolved.find(folder);
    if (it == mResolved.end())
    {
        std::error_code error;
        const fs::path path = fs::canonical(fs::path(folder), error);
        it = mResolved.emplace(std::string(folder), error ? std::string() : path.string()).first;
    }
    return it->second;
}

PluginInstaller::SResolvedFolders::EKind PluginInstaller::SResolvedFolders::kindOf(std::string_view resolvedFolder,
                                                                                   std::string_view name)
{
    auto it = mListings.find(resolvedFolder);
    if (it == mListings.end())
    {
        std::optional<TListing> listing;
        const std::string path(resolvedFolder);
        if (DIR* folder = ::opendir(path.c_str()))
        {
            listing.emplace();
            while (const dirent* entry = ::readdir(folder))
                listing->emplace_back(entry->d_name, entry->d_type);
            ::closedir(folder);
            std::sort(listing->begin(), listing->end());
        }
        it = mListings.emplace(path, std::move(listing)).first;
    }
    if (!it->second)
        return kKind_Unknown;
    const TListing& listing = *it->second;
    const auto found =
        std::lower_bound(listing.begin(), listing.end(), name,
                         [](const auto& listed, std::string_view wanted) { return listed.first < wanted; });
    if (found == listing.end() || found->first != name)
        return kKind_Absent;
    if (found->second == DT_UNKNOWN)
        return kKind_Unknown;
    return found->second == DT_LNK ? kKind_Link : kKind_NotLink;
}

bool PluginInstaller::SResolvedFolders::isListed(std::string_view resolvedFolder) const
{
    const auto it = mListings.find(resolvedFolder);
    return it != mListings.end() && it->second.has_value();
}

std::string PluginInstaller::programOfExec(const std::string& exec, SResolvedFolders* folders)
{
    std::string unquoted;
    return ResolveProgram(ExecLineQuoting::DesktopEntryFirstWord(exec, unquoted), folders);
}

std::vector<std::string> PluginInstaller::findAppPaths(const std::string& extension, const std::string& bundleID,
                                                       const std::string& version, const std::string& appExecutable,
                                                       const std::string& helpersFolder, const SDesktopEntries* entries)
{
    std::vector<std::string> found = hostAppFullPathsFromArrayOfApps(
        pathURLsForAppsEditingExtension(extension, helpersFolder, entries), bundleID, version);
    if (found.empty())
        found = hostAppFullPathsFromArrayOfApps(pathURLsForAppsViaFind(appExecutable), bundleID, version);
    return found;
}

std::vector<std::string> PluginInstaller::editorsOfProbeFile(const std::string& probeFileName,
                                                             const SDesktopEntries* entries)
{
    const size_t dot = probeFileName.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::optional<SDesktopEntries> read;
    if (entries == nullptr)
        entries = &read.emplace(readDesktopEntries());
    const std::string glob = "*." + Lower(probeFileName.substr(dot + 1));
    std::set<std::string> types;
    for (const auto& [type, pattern] : entries->globs)
    {
        if (pattern == glob)
            types.insert(type);
    }
    std::vector<std::string> programs;
    if (types.empty())
        return programs;
    std::set<std::string> seenPrograms;
    for (const SDesktopEntries::SEntry& entry : entries->entries)
    {
        if (!ListsAny(entry.mimeTypes, types))
            continue;
        const std::string program = ResolveProgram(entry.exec);
        if (!program.empty() && seenPrograms.insert(program).second)
            programs.push_back(program);
    }
    return programs;
}

std::vector<std::string> PluginInstaller::pathURLsForAppsEditingExtension(const std::string& extension,
                                                                          const std::string& helpersFolder,
                                                                          const SDesktopEntries* entries)
{
    const std::string probe = "test." + extension;
    auto viaHelper = [&]() -> std::optional<std::string>
    {
        std::string output;
        if (!AuthUtils::executeTool(join(helpersFolder, "Brisolan"), nullptr, {probe}, nullptr, &output))
            return std::nullopt;
        return output;
    };
    auto direct = [&]() -> std::optional<std::string>
    {
        std::string lines;
        for (const std::string& program : editorsOfProbeFile(probe, entries))
            lines += program + "\n";
        return lines;
    };
    // In a root process the helper answers as the invoking user (the
    // runner takes on that account); an ordinary process asks itself.
    const SInvokingAccount invoking = SInvokingAccount::Resolve(IAccountSource::System());
    const auto answer = invoking.kind == SInvokingAccount::kKind_Invoking ? viaHelper() : direct();
    std::vector<std::string> programs;
    if (!answer)
        return programs;
    std::istringstream lines(*answer);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty())
            programs.push_back(line);
    }
    return programs;
}

const std::vector<std::string>& PluginInstaller::findAllAppPaths()
{
    static const std::vector<std::string> sPrograms = []
    {
        std::vector<std::string> programs;
        std::vector<std::string> folders;
        const char* env = getenv("PATH");
        std::istringstream path(env ? env : "/usr/local/bin:/usr/bin:/bin");
        std::string folder;
        while (std::getline(path, folder, ':'))
        {
            if (!folder.empty())
                folders.push_back(folder);
        }
        std::error_code error;
        std::vector<std::string> optFolders;
        for (fs::directory_iterator walk("/opt", error), end; !error && walk != end; walk.increment(error))
        {
            for (const char* sub : {"program", "bin"})
                optFolders.push_back(join(walk->path().string(), sub));
        }
        std::sort(optFolders.begin(), optFolders.end());
        folders.insert(folders.end(), optFolders.begin(), optFolders.end());
        std::set<std::string> seen;
        for (const std::string& each : folders)
        {
            std::error_code listError;
            for (fs::directory_iterator walk(each, listError), end; !listError && walk != end;
                 walk.increment(listError))
            {
                if (IsExecutableFile(*walk) || (walk->is_symlink(listError) && access(walk->path().c_str(), X_OK) == 0))
                {
                    if (seen.insert(walk->path().string()).second)
                        programs.push_back(walk->path().string());
                }
            }
        }
        return programs;
    }();
    return sPrograms;
}

std::vector<std::string> PluginInstaller::pathURLsForAppsViaFind(const std::string& appExecutable)
{
    std::vector<std::string> programs;
    std::set<std::string> seen;
    for (const std::string& path : findAllAppPaths())
    {
        if (lastComponent(path) != appExecutable)
            continue;
        const std::string program = ResolveProgram(path);
        if (!program.empty() && seen.insert(program).second)
            programs.push_back(program);
    }
    return programs;
}

std::vector<std::string> PluginInstaller::hostAppFullPathsFromArrayOfApps(const std::vector<std::string>& programs,
                                                                          const std::string& bundleID,
                                                                          const std::string& version)
{
    std::vector<std::string> paths;
    for (const std::string& program : programs)
    {
        if (program.empty() || program[0] != '/')
            continue;
        const auto identity = appBundleVersion(program);
        if (identity && strcasecmp(identity->bundleID.c_str(), bundleID.c_str()) == 0 &&
            doesHostAppVersion(identity->version, version))
            paths.push_back(program);
    }
    return paths;
}

std::optional<PluginInstaller::SHostIdentity> PluginInstaller::appBundleVersion(const std::string& program)
{
    if (auto identity = FromBootstrap(program))
        return identity;
    return FromMetainfo(program);
}

std::vector<TSInt32> PluginInstaller::convertVersionStringToIntegerArray(const std::string& version)
{
    std::vector<TSInt32> numbers;
    std::istringstream parts(version);
    std::string part;
    while (numbers.size() < 4 && std::getline(parts, part, '.'))
        numbers.push_back(static_cast<TSInt32>(atoi(part.c_str())));
    return numbers;
}

int PluginInstaller::compareVersionComponents(const std::vector<TSInt32>& first, const std::vector<TSInt32>& second)
{
    for (size_t i = 0; i < first.size() && i < second.size(); ++i)
    {
        if (first[i] != second[i])
            return first[i] < second[i] ? -1 : 1;
    }
    return 0;
}

bool PluginInstaller::doesHostAppVersion(const std::string& hostVersion, const std::string& plistVersion)
{
    const size_t dash = plistVersion.find('-');
    const std::vector<TSInt32> low = convertVersionStringToIntegerArray(plistVersion.substr(0, dash));
    std::vector<TSInt32> high = low;
    if (dash != std::string::npos)
    {
        const size_t next = plistVersion.find('-', dash + 1);
        high = convertVersionStringToIntegerArray(
            plistVersion.substr(dash + 1, next == std::string::npos ? next : next - dash - 1));
    }
    const std::vector<TSInt32> host = convertVersionStringToIntegerArray(hostVersion);
    return compareVersionComponents(host, low) != -1 && compareVersionComponents(host, high) != 1;
}
