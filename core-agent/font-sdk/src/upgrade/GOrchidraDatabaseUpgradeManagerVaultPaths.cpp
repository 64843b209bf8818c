// Vault path shortening: the long folder names of schema 63 and older
// ({uuid}/server/TrueType ...) become the short ones ({id}/s/TT ...), on disk
// and in the stored asset paths; and the asset-folder fill.
//
// Both sides follow one tree: a server's folder {uuid} (servers with an
// empty identifier have none: {uuid} would be the vault itself), its
// "server" and "local" folders, "SA/local", and the five long font-type
// folders directly inside those. Deeper folders of the same names (a
// foundry folder named "local") and paths outside the vault keep theirs.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <map>

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
const std::string kOldServerValue("server");
const std::string kNewServerValue("s");
const std::string kOldLocalValue("local");
const std::string kNewLocalValue("l");
const std::string kStandaloneValue("SA");
// Entry n here is shortened to entry n of kShortFontTypeStrings, so both lists must keep one
// order. kFontTypeFolderCount counts the five names without the closing nullptr; a sixth pair
// needs all three changed.
const char* const kLongFontTypeStrings[] = {"TrueType", "PostScript", "OpenType - TT", "OpenType - PS",
                                            "PostScript - MM", nullptr};
const char* const kShortFontTypeStrings[] = {"TT", "PS", "OTTT", "OTPS", "MM"};
const size_t kFontTypeFolderCount = 5;

// A server's folder names: {uuid} before, {id} after.
struct SServerFolder
{
    std::string uuid;
    std::string id;
};

// Collects the name pairs that both halves of the shortening work from, the one over stored paths
// and the one over folders, so that they rename the same servers.
TUInt32 ReadServerFolders(GSqliteDatabase& db, std::vector<SServerFolder>& servers)
{
    servers.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT DISTINCT " + GServerTableDef::GetServerUuidColumnName() + ", " +
                                  GSqlitePrimaryKeyTableDef::GetPKColumnName() + " FROM " +
                                  GServerTableDef::GetTableName() + ";"));
    for (unsigned int idx = 0; idx < rs.GetRowCount(); ++idx)
    {
        std::string serverUuid;
        TUInt32 serverID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(idx, GServerTableDef::GetServerUuidColumnName(), serverUuid));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(idx, GSqlitePrimaryKeyTableDef::GetPKColumnName(), serverID));
        if (serverUuid.empty())
            continue;
        // The short name is the row's primary key as text: the server with key 12 gets the folder
        // "12".
        servers.push_back({serverUuid, GStringUtils::AsciiStringFromUnsignedNumber(serverID)});
    }
    return CoreErrorCodes::kSuccess;
}

// Matches whole names with their case: "TrueType" gives "TT", while "truetype" or a foundry's own
// folder name gives nullptr, which tells the caller to keep the component.
const char* ShortFontTypeName(const std::string& name)
{
    for (size_t idx = 0; idx < kFontTypeFolderCount; ++idx)
        if (name == kLongFontTypeStrings[idx])
            return kShortFontTypeStrings[idx];
    return nullptr;
}

// The stored path with the tree's folders renamed; a component is a folder
// only when another follows it.
std::string ShortenedVaultPath(const std::string& path, const std::vector<SServerFolder>& servers)
{
    // Splits at each slash and keeps empty pieces, so that untouched parts are joined again as
    // they were. With a server {ab-1, 12}, "ab-1/server/TrueType/a.ttf" becomes four parts and
    // ends as "12/s/TT/a.ttf".
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // The last part is the file's own name and does not count as a folder. "a.ttf" or an empty
    // path has no folders and comes back unchanged, even when the file is named like a server.
    const size_t folders = parts.size() - 1;
    if (folders < 1)
        return path;
    bool isServer = false;
    for (const SServerFolder& server : servers)
    {
        if (parts[0] == server.uuid)
        {
            parts[0] = server.id;
            isServer = true;
            break;
        }
        // A first level that is short already still marks a server's path, so
        // "12/server/TrueType/a.ttf" has its deeper levels shortened, and a second run over a
        // finished path changes nothing.
        isServer = isServer || parts[0] == server.id;
    }
    const bool isStandalone = parts[0] == kStandaloneValue;
    if (folders >= 2 && (isServer || isStandalone))
    {
        // Only a server has a "server" folder to shorten. The standalone folder can take just the
        // second branch, so "SA/server/..." is kept and "SA/local/..." becomes "SA/l/...".
        if (isServer && parts[1] == kOldServerValue)
            parts[1] = kNewServerValue;
        else if (parts[1] == kOldLocalValue)
            parts[1] = kNewLocalValue;
        // Tests the short names, after the lines above have set them, so it holds for a folder
        // renamed just now and for one that was short before. With three folders the third part is
        // one: in "12/l/TrueType" it is a file and stays.
        const bool typeFolders = parts[1] == kNewLocalValue || (isServer && parts[1] == kNewServerValue);
        if (folders >= 3 && typeFolders)
        {
            const char* shortName = ShortFontTypeName(parts[2]);
            if (shortName != nullptr)
                parts[2] = shortName;
        }
    }
    return GStringUtils::EnstringTokens(parts, "/");
}
}  // namespace

// Rewrites the stored paths in one transaction, whose Commit comes after the last row, so an error
// on the way returns before any new path is committed. The folders themselves are renamed by
// UpgradeShortenedVaultPathsInVault, which follows the same rules.
TUInt32 GOrchidraDatabaseUpgradeManager::UpgradeShortenedVaultPathsInDb(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));
    std::vector<SServerFolder> servers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadServerFolders(*db, servers));

    // Only paths inside the vault are relative; a font left in place keeps
    // its path whatever folders it names.
    const std::string pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string pathColumn = GAssetFileTableDef::GetFilePathColumnName();
    GSqliteResultset rs;
    // A NULL path fails this comparison as well and is not read. An empty one is read, but
    // ShortenedVaultPath gives it back unchanged, so it is not written.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, "SELECT " + pk + ", " + pathColumn + " FROM " + GAssetFileTableDef::GetTableName() +
                                   " WHERE substr(" + pathColumn + ", 1, 1) <> '/';"));
    const std::string update = "UPDATE " + GAssetFileTableDef::GetTableName() + " SET " + pathColumn +
                               " = ?1 WHERE " + pk + " = ?2;";
    for (unsigned int idx = 0; idx < rs.GetRowCount(); ++idx)
    {
        TUInt32 assetID = 0;
        std::string path;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(idx, pk, assetID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(idx, pathColumn, path));
        const std::string shortened = ShortenedVaultPath(path, servers);
        if (shortened != path)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(update, {shortened, assetID}));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Renames one folder inside parent and notes it in m_vaultRenames. The note is made only after the
// rename has worked, so UndoVaultRenames does not try to take back a rename that did not happen.
TUInt32 GOrchidraDatabaseUpgradeManager::RenameVaultFolder(const GFileSystemSpec& parent, const std::string& from,
                                                           const std::string& to)
{
    GFileSystemSpec fss(parent);
    fss.AppendPathComponent(from);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSRenameDirectory(fss, to));
    m_vaultRenames.push_back({parent, from, to});
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::RenameFontTypeVaultPaths(const GFileSystemSpec& folder)
{
    for (size_t idx = 0; idx < kFontTypeFolderCount; ++idx)
    {
        GFileSystemSpec fss(folder);
        fss.AppendPathComponent(kLongFontTypeStrings[idx]);
        if (GFileSystem::OSDoesDirectoryExist(fss))
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    RenameVaultFolder(folder, kLongFontTypeStrings[idx], kShortFontTypeStrings[idx]));
    }
    return CoreErrorCodes::kSuccess;
}

// Works from the top down: a server's folder first, then "server" and "local" in it, then the font
// types in those. Each lower rename is therefore made and recorded under the short name of its
// parent, which UndoVaultRenames relies on.
TUInt32 GOrchidraDatabaseUpgradeManager::UpgradeShortenedVaultPathsInVault(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFileSystemSpec vaultRoot;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVaultRoot(vaultRoot));
    std::vector<SServerFolder> servers;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadServerFolders(*db, servers));

    // Each level on its own: after a killed run some are short already.
    auto renameSubfolder = [this](const GFileSystemSpec& parent, const std::string& from,
                                  const std::string& to) -> TUInt32 {
        GFileSystemSpec longFolder(parent);
        longFolder.AppendPathComponent(from);
        if (GFileSystem::OSDoesDirectoryExist(longFolder))
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameVaultFolder(parent, from, to));
        // Looked for whether or not the rename above took place: a folder shortened by an earlier
        // run may still hold long font-type folders.
        GFileSystemSpec shortFolder(parent);
        shortFolder.AppendPathComponent(to);
        if (GFileSystem::OSDoesDirectoryExist(shortFolder))
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameFontTypeVaultPaths(shortFolder));
        return CoreErrorCodes::kSuccess;
    };
    for (const SServerFolder& server : servers)
    {
        GFileSystemSpec fss(vaultRoot);
        fss.AppendPathComponent(server.uuid);
        if (GFileSystem::OSDoesDirectoryExist(fss))
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameVaultFolder(vaultRoot, server.uuid, server.id));
        GFileSystemSpec serverFolder(vaultRoot);
        serverFolder.AppendPathComponent(server.id);
        if (!GFileSystem::OSDoesDirectoryExist(serverFolder))
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, renameSubfolder(serverFolder, kOldServerValue, kNewServerValue));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, renameSubfolder(serverFolder, kOldLocalValue, kNewLocalValue));
    }
    GFileSystemSpec standalone(vaultRoot);
    standalone.AppendPathComponent(kStandaloneValue);
    if (GFileSystem::OSDoesDirectoryExist(standalone))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, renameSubfolder(standalone, kOldLocalValue, kNewLocalValue));
    return CoreErrorCodes::kSuccess;
}

void GOrchidraDatabaseUpgradeManager::UndoVaultRenames()
{
    // Last rename first. If ab-1 became 12 and then 12/server became 12/s, the second is recorded
    // with the parent 12, which exists only until ab-1 has its name back.
    for (auto it = m_vaultRenames.rbegin(); it != m_vaultRenames.rend(); ++it)
    {
        GFileSystemSpec fss(it->parent);
        fss.AppendPathComponent(it->to);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSRenameDirectory(fss, it->from));
    }
    m_vaultRenames.clear();
}

// Hands the stored path of each asset, with the vault's root, to SetAssetFileLocalPath. Unlike the
// shortening it also takes absolute paths. It opens no transaction of its own, so rows set before
// a failure are not taken back here.
TUInt32 GOrchidraDatabaseUpgradeManager::PopulateLocalDirColumnInDb(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFileSystemSpec vaultRoot;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVaultRoot(vaultRoot));
    const std::string pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string pathColumn = GAssetFileTableDef::GetFilePathColumnName();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, "SELECT " + pk + ", " + pathColumn + " FROM " + GAssetFileTableDef::GetTableName() + ";"));
    for (unsigned int idx = 0; idx < rs.GetRowCount(); ++idx)
    {
        TUInt32 id = 0;
        std::string path;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(idx, pk, id));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(idx, pathColumn, path));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::SetAssetFileLocalPath(db, id, path, vaultRoot.GetFullPath()));
    }
    return CoreErrorCodes::kSuccess;
}
