/*
 * Turns absolute vault paths into the form stored in the font database, and makes, finds and
 * clears the work folders used while fonts are analysed. Clearing takes two steps:
 * GetWorkVaultRoots derives the vault roots from the folders present in the main vault, and
 * ClearWorkFolders then goes through the "temp" folder of each root it is given. Whether an item
 * may be deleted depends on its modification time compared with kLoadTime, which is fixed once
 * when the program is loaded.
 */
#include "GFontAdderVaultPaths.h"

#include <algorithm>
#include <filesystem>

#include "GCheck.h"
#include "GFileSystem.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "FontAdderHandler";

// The server id a folder directly in the vault root stands for: the
// standalone folder, or a font server's decimal id. False for the other
// folders of the root (its own "temp", the design fonts).
bool ServerIDOfFolder(const std::string& name, unsigned int& serverID)
{
    if (name == GOrchidraFileVault::GetStandaloneFolderName())
    {
        serverID = GOrchidraFileVault::kStandaloneServerID;
        return true;
    }
    // Nine digits at most keep the value within 32 bits. The empty name needs its own test, as
    // all_of is true for an empty range.
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    serverID = GStringUtils::UTF8StringToUInt32(name);
    // Converting back rejects leading zeros: "007" gives 7, which prints as "7" and differs, so an
    // id has just one folder name.
    return GStringUtils::AsciiStringFromUnsignedNumber(serverID) == name;
}

// When this program was loaded: an add may come in before start-up cleans,
// and the similar-font index starts before it, so work folders newer than
// this are in use.
const std::filesystem::file_time_type kLoadTime = std::filesystem::file_time_type::clock::now();

bool IsLeftByEarlierProcess(const GFileSystemSpec& item)
{
    std::error_code ec;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(item.GetFullPath(), ec);
    // An item whose time cannot be read counts as in use and is kept.
    return !ec && changed < kLoadTime;
}
}  // namespace

std::string GFontAdderVaultPaths::StoredPath(const GOrchidraFileVault& vault, const std::string& path)
{
    const std::string root = vault.GetRoot().GetFullPath();
    // The length test makes path[root.size()] a valid index and returns the root itself unchanged.
    // The separator test keeps out siblings: with root "/v/main", "/v/main2/a.otf" passes the
    // prefix comparison but has '2' where '/' must stand.
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/' || !vault.IsPathSpecInVault(GFileSystemSpec(path)))
        return path;
    // With root "/v/main" (7 characters), "/v/main/12/a.otf" is cut at 8 and gives "12/a.otf".
    return path.substr(root.size() + 1);
}

TUInt32 GFontAdderVaultPaths::CreateTempFolder(const GOrchidraFileVault& vault, std::string& folder)
{
    GFileSystemSpec spec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, vault.CreateTempFolder(spec));
    folder = spec.GetFullPath();
    return 0;
}

const std::vector<GOrchidraFileVault::EServerVaultType>& GFontAdderVaultPaths::GetWorkVaultTypes()
{
    static const std::vector<GOrchidraFileVault::EServerVaultType> kTypes = {
        GOrchidraFileVault::kServerVaultType_server, GOrchidraFileVault::kServerVaultType_local,
        GOrchidraFileVault::kServerVaultType_google};
    return kTypes;
}

bool GFontAdderVaultPaths::IsWorkVaultType(GOrchidraFileVault::EServerVaultType type)
{
    const std::vector<GOrchidraFileVault::EServerVaultType>& types = GetWorkVaultTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::vector<GFileSystemSpec> GFontAdderVaultPaths::GetWorkVaultRoots(GOrchidraFileVault& mainVault)
{
    // A failed listing is not reported; the work goes on with whatever entries were collected.
    std::vector<GFileSystemSpec> folders;
    (void)GFileSystem::GetFolderContents(mainVault.GetRoot(), false, folders);
    std::vector<std::string> names;
    for (const GFileSystemSpec& folder : folders)
        if (GFileSystem::OSDoesDirectoryExist(folder))
            names.push_back(folder.GetLastPathComponent());
    // Sorted as text, so "10" comes before "9"; the result does not depend on the order of the
    // listing.
    std::sort(names.begin(), names.end());

    std::vector<GFileSystemSpec> roots;
    for (const std::string& name : names)
    {
        unsigned int serverID = 0;
        if (!ServerIDOfFolder(name, serverID))
            continue;
        for (GOrchidraFileVault::EServerVaultType type : GetWorkVaultTypes())
        {
            // The standalone product keeps its server and local fonts in one vault.
            const GFileSystemSpec root = mainVault.GetFolderSpec(serverID, type);
            if (std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
        }
    }
    return roots;
}

TUInt32 GFontAdderVaultPaths::ClearWorkFolders(GOrchidraFileVault& mainVault, const std::vector<GFileSystemSpec>& roots)
{
    TUInt32 first = 0;
    // Logs each failure but keeps only the first, so the loops can go on and the caller still gets
    // an error.
    const auto note = [&first](TUInt32 err) {
        if (err == 0)
            return;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (first == 0)
            first = err;
    };
    for (const GFileSystemSpec& root : roots)
    {
        GFileSystemSpec temp(root);
        temp.AppendPathComponent(GFileVaultBase::kTempFolderName);
        // Most vaults never made a temp folder: nothing to clear.
        if (!GFileSystem::OSDoesDirectoryExist(temp))
            continue;
        std::vector<GFileSystemSpec> items;
        (void)GFileSystem::GetFolderContents(temp, false, items);
        // An empty temp folder passes too. A single newer item switches to the item-by-item
        // deletion below, which leaves the temp folder itself in place.
        if (std::all_of(items.begin(), items.end(), IsLeftByEarlierProcess))
        {
            note(mainVault.GFileVaultBase::ClearTempFolders(root));
            continue;
        }
        for (const GFileSystemSpec& item : items)
            if (IsLeftByEarlierProcess(item))
                note(GFileSystem::OSDoesDirectoryExist(item) ? GFileSystem::OSDeleteDirectory(item, true)
                                                             : GFileSystem::OSDeleteFile(item));
    }
    return first;
}
