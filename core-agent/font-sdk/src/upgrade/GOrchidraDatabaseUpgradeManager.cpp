// The upgrade run: backup, one transaction, the chain of steps.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <chrono>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GDefaultSmartSets.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GUpgradeInternal.h"
#include "GUpgradeRowChecks.h"

using GUpgradeInternal::kLogId;

namespace
{
const char* const kBackupsDirectoryName = "backups";

typedef GOrchidraDatabaseUpgradeManager M;

// One row per start version a database of an older build can carry. A step
// is marked built once this program carries it.
const std::vector<M::SChainStep> kChain = {
    {57, 59, &M::Upgrade57To59, "Upgrade57To59", true},
    {59, 63, &M::Upgrade59To63, "Upgrade59To63", true},
    {62, 68, &M::UpgradeTo68, "UpgradeTo68", true},
    {63, 64, &M::Upgrade63To64, "Upgrade63To64", true},
    {64, 68, &M::UpgradeTo68, "UpgradeTo68", true},
    {68, 71, &M::Upgrade68To71, "Upgrade68To71", true},
    {71, 72, &M::Upgrade71To72, "Upgrade71To72", true},
    {72, 74, &M::Upgrade72To74, "Upgrade72To74", true},
    {74, 75, &M::Upgrade74To75, "Upgrade74To75", true},
    {75, 76, &M::Upgrade75To76, "Upgrade75To76", true},
    {76, 77, &M::Upgrade76To77, "Upgrade76To77", true},
    {77, 80, &M::Upgrade77To80, "Upgrade77To80", true},
    {80, 91, &M::Upgrade80To91, "Upgrade80To91", true},
    {91, 93, &M::Upgrade91To93, "Upgrade91To93", true},
    {93, 94, &M::Upgrade93To94, "Upgrade93To94", true},
    {94, 97, &M::Upgrade94To97, "Upgrade94To97", true},
    {97, 98, &M::Upgrade97To98, "Upgrade97To98", true},
    {98, 107, &M::Upgrade98To107, "Upgrade98To107", true},
    {107, 108, &M::Upgrade107To108, "Upgrade107To108", true},
    {108, 110, &M::Upgrade108To110, "Upgrade108To110", true},
    {110, 111, &M::Upgrade110To111, "Upgrade110To111", true},
    {111, 112, &M::Upgrade111To112, "Upgrade111To112", true},
    {112, 1004, &M::Upgrade112To1004, "Upgrade112To1004", true},
    {1004, 1005, &M::Upgrade1004To1005, "Upgrade1004To1005", true},
    {1005, 1006, &M::Upgrade1005To1006, "Upgrade1005To1006", true},
    {1006, 1007, &M::Upgrade1006To1007, "Upgrade1006To1007", true},
    {1007, 1008, &M::Upgrade1007To1008, "Upgrade1007To1008", true},
    {1008, 1010, &M::Upgrade1008To1010, "Upgrade1008To1010", true},
    {1010, 1011, &M::Upgrade1010To1011, "Upgrade1010To1011", true},
};

// The versions this manager accepts as the build's own.
bool IsKnownTargetVersion(TUInt32 version)
{
    // The chain is searched by the versions its steps lead to, not by those they start from. So
    // 1010 is known, while 1009, which no step produces, and 62, which appears only as a start,
    // are not.
    if (version == 1011)
        return true;
    for (const M::SChainStep& row : kChain)
        if (row.to == version)
            return true;
    return false;
}

// The page cache of the run's connection, in KiB: the steps rebuild the
// largest tables several times over, which the default 2 MiB makes read
// back from the file. Pages are taken as used and freed with the run.
const int kUpgradeCacheKiB = 64 * 1024;

// Statement-level settings of the run's connection; the first two must be
// made outside a transaction to take effect.
TUInt32 PrepareUpgradeConnection(GSqliteDatabase& db)
{
    // With enforcement on, SQLite deletes the rows of a table before dropping it, which can set
    // off cascades in the tables that refer to it. Steps that replace a table by a rebuilt one
    // must not lose rows that way.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery("PRAGMA foreign_keys = OFF;"));
    // Keeps a table rename from rewriting references to the old name in triggers, views and
    // foreign keys, so they still fit once a rebuilt table takes that name.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery("PRAGMA legacy_alter_table = ON;"));
    // SQLite reads a negative cache size as KiB and a positive one as pages, so the minus sign
    // matters: -65536 asks for 64 MiB whatever the page size.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecNonQuery("PRAGMA cache_size = -" + std::to_string(kUpgradeCacheKiB) + ";"));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

const std::string GOrchidraDatabaseUpgradeManager::kNULLColumnValueString("null_column_value");

const std::vector<GOrchidraDatabaseUpgradeManager::SChainStep>& GOrchidraDatabaseUpgradeManager::GetChain()
{
    return kChain;
}

const GOrchidraDatabaseUpgradeManager::SChainStep* GOrchidraDatabaseUpgradeManager::FindChainStep(TUInt32 fromVersion)
{
    // Each start version has one row, so the first hit is the only one. Null means that no step
    // begins there, as for 60 or for the newest version. The pointer leads into the constant table
    // and stays valid for the life of the program.
    for (const SChainStep& row : kChain)
        if (row.from == fromVersion)
            return &row;
    return nullptr;
}

GOrchidraDatabaseUpgradeManager& GOrchidraDatabaseUpgradeManager::GetSharedInstance()
{
    return GSingleton<GOrchidraDatabaseUpgradeManager>::GetSharedInstance();
}

GOrchidraDatabaseUpgradeManager::~GOrchidraDatabaseUpgradeManager() = default;

TUInt32 GOrchidraDatabaseUpgradeManager::GetSdkSchemaVersion()
{
    return GOrchidraSchemaDef().GetSchemaVersion();
}

bool GOrchidraDatabaseUpgradeManager::IsStepBuilt(TUInt32 fromVersion) const
{
    const SChainStep* row = FindChainStep(fromVersion);
    return row != nullptr && row->built;
}

GSqliteDatabase::EOpenMode GOrchidraDatabaseUpgradeManager::GetDatabaseOpenMode() const
{
    return GSqliteDatabase::kOpenMode_Normal;
}

bool GOrchidraDatabaseUpgradeManager::MayReadFontsOutsideVault() const
{
    return true;
}

TUInt32 GOrchidraDatabaseUpgradeManager::GetVaultRoot(GFileSystemSpec& vaultRoot)
{
    return GOrchidraConfig::GetVaultDirectory(vaultRoot);
}

bool GOrchidraDatabaseUpgradeManager::IsChainBuilt(TUInt32 fromVersion, TUInt32 toVersion,
                                                   const SChainStep*& missing) const
{
    // Follows the steps without running them; each one leads to a higher version, so the walk
    // ends. From 57 it visits 59, 63, 64, 68 and so on. True says only that no step met on the way
    // is unbuilt: where the table has no row the walk also ends with true, and the caller has to
    // notice that the target was not reached. On false, missing names the step that is lacking.
    missing = nullptr;
    TUInt32 version = fromVersion;
    while (version != toVersion)
    {
        const SChainStep* row = FindChainStep(version);
        if (row == nullptr)
            return true;
        if (!IsStepBuilt(version))
        {
            missing = row;
            return false;
        }
        version = row->to;
    }
    return true;
}

bool GOrchidraDatabaseUpgradeManager::CanUpgradeFrom(TUInt32 version)
{
    const SChainStep* missing = nullptr;
    // The separate look for a first step is needed because IsChainBuilt accepts a version without
    // a row. A database already at the newest version gets false, as nothing starts there.
    return FindChainStep(version) != nullptr && IsChainBuilt(version, GetSdkSchemaVersion(), missing);
}

TUInt32 GOrchidraDatabaseUpgradeManager::GetBackupDatabaseFileSpec(const GFileSystemSpec& databasePath,
                                                                   GFileSystemSpec& backupDBSpec)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVaultRoot(backupDBSpec));
    backupDBSpec.AppendPathComponent(kBackupsDirectoryName);
    std::string name = databasePath.GetLastPathComponent();
    // Only the last dot separates the extension, so that the time goes in front of it:
    // "my.library.db" becomes "my.library_<time>.db". A name without a dot simply gets the time at
    // its end.
    const std::string::size_type dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos)
    {
        extension = name.substr(dot + 1);
        name.erase(dot);
    }
    name += "_" + GDateTime::OSGetCurrentDateTime().GetAsISO8601String(true);
    if (dot != std::string::npos)
        name += "." + extension;
    // Colons, as in the time 10:20:30, are not allowed in Windows file names, so the name carries
    // 10_20_30 instead.
    backupDBSpec.AppendPathComponent(GStringUtils::StringReplace(name, ":", "_"));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::UpgradeSchema(const GFileSystemSpec& databasePath)
{
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    // No file means nothing to upgrade, and that is a success. The test comes before the open, so
    // this call leaves the path untouched.
    if (!GFileSystem::OSDoesFileExist(databasePath))
        return CoreErrorCodes::kSuccess;

    // The manager is a shared instance, so what an earlier run left in these members would leak
    // into this one. They are cleared again at the end for the same reason.
    m_vaultRenames.clear();
    m_deferIndexes = false;
    m_deferredIndexSql.clear();
    bool cachedConnection = false;
    TUInt32 result = CoreErrorCodes::kSuccess;
    {
        // The inner scope gives up this function's reference to the database before the cached
        // connection is removed below. Widening it would keep the file open past that point.
        TDatabasePtr db(new GSqliteDatabase());
        result = RunChain(db, databasePath, cachedConnection);
        // Runs on every outcome of RunChain, including its early returns in mid-chain, and while
        // the database object still exists.
        m_rebuilds.End();
    }
    // The run's transaction is gone with its connection's last reference but
    // the cached one; dropping that closes the file.
    if (cachedConnection)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, connMgr.RemoveConnection());
    // Comes after the connection is dropped, so files get their old names back once the database
    // has returned to its old rows. The list of renames may be cleared only after this.
    if (result != CoreErrorCodes::kSuccess)
        UndoVaultRenames();
    m_vaultRenames.clear();
    m_deferIndexes = false;
    m_deferredIndexSql.clear();
    return result;
}

TUInt32 GOrchidraDatabaseUpgradeManager::RunChain(TDatabasePtr& db, const GFileSystemSpec& databasePath,
                                                  bool& cachedConnection)
{
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    // Every early return after Begin leaves this object without a commit, so the changes of all
    // steps are given up together and the file keeps its old schema version.
    GScopedSqliteTransaction transaction;
    GFileSystemSpec backupDBSpec;
    TUInt32 currentSchemaVersion = 0;
    const TUInt32 sdkSchemaVersion = GetSdkSchemaVersion();

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->Open(databasePath, false, GetDatabaseOpenMode()));
    // A current file, the common case at every start, is left to start-up's
    // own integrity check, which a large library pays for only when changed.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->GetSchemaVersion(currentSchemaVersion));
    // Returns before the backup, the transaction and the caching, so cachedConnection stays false
    // and a start with a current file adds no backup.
    if (currentSchemaVersion == sdkSchemaVersion)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSchemaObjects::AddMissingIndexes(*db));
        return CoreErrorCodes::kSuccess;
    }
    // Checked before the backup, so a damaged file stops the run before a copy of it is made and
    // before any step touches it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GUpgradeRowChecks::CheckIntegrity(*db));
    if (!IsKnownTargetVersion(sdkSchemaVersion))
    {
        GLogger::GetSharedInstance().LogError(kLogId,
                                              "Cannot upgrade from schema version %u to schema version %u. You must "
                                              "shutdown the Core and delete your local database",
                                              currentSchemaVersion, sdkSchemaVersion);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kCannotUpgrade);
    }
    const SChainStep* missing = nullptr;
    if (!IsChainBuilt(currentSchemaVersion, sdkSchemaVersion, missing))
    {
        // IsChainBuilt sets missing whenever it returns false, so the message can name the step.
        // Refusing here, before the first step, avoids running part of a chain that cannot be
        // finished.
        GLogger::GetSharedInstance().LogError(kLogId,
                                              "Cannot upgrade a database of schema version %u: this program does "
                                              "not carry the step %s from schema version %u",
                                              currentSchemaVersion, missing->name, missing->from);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kIncompatibleDatabase);
    }

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GetBackupDatabaseFileSpec(GFileSystemSpec(db->GetDatabasePath()), backupDBSpec));
    // The copy is taken before the first change to the file, and the run ends if it fails, so no
    // step works on a database without a backup.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->BackupDatabase(backupDBSpec));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PrepareUpgradeConnection(*db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, connMgr.CacheDatabaseConnection(db));
    // Set only once the caching has succeeded, since UpgradeSchema removes the cached connection
    // on the strength of this flag.
    cachedConnection = true;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Begin(db));

    // From here on indexes are put off until the tables have their final rows, which spares
    // keeping them up to date through each rebuild.
    m_deferIndexes = true;
    m_rebuilds.Begin(db);
    while (currentSchemaVersion != sdkSchemaVersion)
    {
        const SChainStep* row = FindChainStep(currentSchemaVersion);
        // A start version without a row, such as 60, passes the check above and ends here, as does
        // a version beyond the target from which no step leads on.
        if (row == nullptr)
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kCannotUpgrade);
        const auto stepBegan = std::chrono::steady_clock::now();
        const TUInt32 err = (this->*(row->step))(db);
        // What each step costs on a large library, for the one who tunes it.
        GLogger::GetSharedInstance().LogDebug(
            kLogId, "%s took %lld ms", row->name,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - stepBegan)
                                       .count()));
        if (err != CoreErrorCodes::kSuccess)
        {
            // Reported by hand because the step is called through a member pointer; the name from
            // the row tells the log which step failed.
            GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, err, __FILE__, __LINE__,
                                (std::string(row->name) + "(db)").c_str());
            return err;
        }
        // The next step is chosen by the version the database now carries, not by the row's
        // target. Each step therefore has to store its new version itself, or the same step would
        // be chosen again.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->GetSchemaVersion(currentSchemaVersion));
    }
    // The order matters: the waiting rows are copied first, then the indexes are built over the
    // finished tables, and the smart sets are written last. All of it lies before the commit, so a
    // failure here also undoes the steps.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_rebuilds.CopyAll());
    m_rebuilds.End();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDeferredIndexes(db));
    // Written only when the run ends at this build's own schema version; a run towards an earlier
    // version in the chain goes without them.
    if (sdkSchemaVersion >= 1004 && sdkSchemaVersion == GOrchidraSchemaDef::GetStaticSchemaVersion())
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDefaultSmartSets(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::CreateDefaultSmartSets(TDatabasePtr& db)
{
    // Deleting first keeps a database that already has default sets from getting them twice. Both
    // calls run inside the transaction RunChain has open, so a failure between them does not leave
    // the sets missing.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GDefaultSmartSets::DeleteDefaultSmartSets(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GDefaultSmartSets::CreateDefaultSmartSets(db));
    return CoreErrorCodes::kSuccess;
}
