#pragma once

// GOrchidraDatabaseUpgradeManager: brings a font database written by an
// older build (schema 57 to 1010) up to this build's schema, in place.
//
// One run (UpgradeSchema) opens a connection of its own on the file, checks
// its integrity and reads its version. A current file is left untouched. A
// version whose chain this program does not carry all of is refused with
// kIncompatibleDatabase before anything is written; otherwise the file is
// copied to a time-stamped backup in the vault's "backups" folder (0700
// folder, 0600 file: it holds the login rows), and the steps run one after
// another inside one immediate transaction, each writing the version it
// reached, until the chain ends; then the default smart sets are made again
// and the transaction commits. A version with no step at all (58, 1009,
// above this build's) is refused with kCannotUpgrade after the backup. Any
// failure after the transaction began rolls the database back to its state
// before the run and keeps the backup.
//
// The run's connection has legacy_alter_table on and foreign keys off, so
// that renaming a table for its rebuild leaves the references and guard
// triggers of other tables naming it as they are. It is the connection
// manager's connection of the calling thread while the run lasts.
//
// Vault folders renamed by a run are journaled; when the run fails they are
// renamed back, newest first. A run that was killed leaves some renamed:
// each folder level is then checked on its own, so the next run finishes
// them. Every folder the run touches (backup, renames, rescan, asset-folder
// fill) lies below the one root that GetVaultRoot gives, so a derived
// manager can upgrade another vault (a restore does).
//
// Everything runs on the calling thread; a manager serves one run at a
// time. Failures are logged under "DatabaseUpgradeMgr".

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GPendingTableRebuilds.h"
#include "GSqliteDatabase.h"
#include "GTypes.h"

class GSqliteResultset;
class GSqliteTableDef;

class GOrchidraDatabaseUpgradeManager
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef TUInt32 (GOrchidraDatabaseUpgradeManager::*TUpgradeStep)(TDatabasePtr& db);

    // A version the chain has no step for.
    static constexpr TUInt32 kCannotUpgrade = FM_REGISTERED_ERROR_CODE(GOrchidraDatabaseUpgradeManager, kCannotUpgrade);
    // A version whose chain holds a step this program does not carry.
    static constexpr TUInt32 kIncompatibleDatabase =
        FM_REGISTERED_ERROR_CODE(GOrchidraDatabaseUpgradeManager, kIncompatibleDatabase);

    // The value of a ReplaceTable default that stands for NULL.
    static const std::string kNULLColumnValueString;  // "null_column_value"

    // One row of the chain: the step a database at `from` takes to `to`.
    struct SChainStep
    {
        TUInt32 from;
        TUInt32 to;
        TUpgradeStep step;
        const char* name;  // "Upgrade57To59" ...
        bool built;        // false: this program does not carry the step yet
    };
    // The chain, in order of the start versions.
    static const std::vector<SChainStep>& GetChain();
    // The row for a start version; null when the chain has none.
    static const SChainStep* FindChainStep(TUInt32 fromVersion);

    static GOrchidraDatabaseUpgradeManager& GetSharedInstance();

    GOrchidraDatabaseUpgradeManager() = default;
    GOrchidraDatabaseUpgradeManager(const GOrchidraDatabaseUpgradeManager&) = delete;
    GOrchidraDatabaseUpgradeManager& operator=(const GOrchidraDatabaseUpgradeManager&) = delete;

    // The run. 0 also for a missing file (nothing is created) and for a
    // current one (no backup).
    virtual TUInt32 UpgradeSchema(const GFileSystemSpec& databasePath);
    virtual ~GOrchidraDatabaseUpgradeManager();
    virtual TUInt32 GetSdkSchemaVersion();
    // The backup's path: <vault>/backups/<name>_<UTC time, ':' as '_'>[.<ext>].
    virtual TUInt32 GetBackupDatabaseFileSpec(const GFileSystemSpec& databasePath, GFileSystemSpec& backupDBSpec);
    virtual TUInt32 ResetSystemFontKindColumn(TDatabasePtr& db);
    virtual TUInt32 Upgrade57To59(TDatabasePtr& db);
    virtual TUInt32 Upgrade59To63(TDatabasePtr& db);
    virtual TUInt32 Upgrade63To64(TDatabasePtr& db);
    virtual TUInt32 UpgradeShortenedVaultPathsInDb(TDatabasePtr& db);
    virtual TUInt32 UpgradeShortenedVaultPathsInVault(TDatabasePtr& db);
    virtual TUInt32 OSPrepareToMoveFontsInVault(TDatabasePtr& db);
    // The vault folder every part of a run works in: the configured vault.
    virtual TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot);
    virtual TUInt32 GetActiveFonts(TDatabasePtr& db, GSqliteResultset& rs);
    virtual TUInt32 UpgradeTo68(TDatabasePtr& db);
    virtual TUInt32 Upgrade68To71(TDatabasePtr& db);
    virtual TUInt32 Upgrade71To72(TDatabasePtr& db);
    virtual TUInt32 Upgrade72To74(TDatabasePtr& db);
    virtual TUInt32 Upgrade74To75(TDatabasePtr& db);
    virtual TUInt32 Upgrade75To76(TDatabasePtr& db);
    virtual TUInt32 Upgrade76To77(TDatabasePtr& db);
    virtual TUInt32 Upgrade77To80(TDatabasePtr& db);
    virtual TUInt32 Upgrade80To91(TDatabasePtr& db);
    virtual TUInt32 Upgrade91To93(TDatabasePtr& db);
    virtual TUInt32 Upgrade93To94(TDatabasePtr& db);
    virtual TUInt32 Upgrade94To97(TDatabasePtr& db);
    virtual TUInt32 Upgrade97To98(TDatabasePtr& db);
    virtual TUInt32 Upgrade98To107(TDatabasePtr& db);
    virtual TUInt32 Upgrade107To108(TDatabasePtr& db);
    virtual TUInt32 Upgrade108To110(TDatabasePtr& db);
    virtual TUInt32 Upgrade110To111(TDatabasePtr& db);
    virtual TUInt32 Upgrade111To112(TDatabasePtr& db);
    virtual TUInt32 Upgrade112To1004(TDatabasePtr& db);
    virtual TUInt32 Upgrade1004To1005(TDatabasePtr& db);
    virtual TUInt32 Upgrade1005To1006(TDatabasePtr& db);
    virtual TUInt32 Upgrade1006To1007(TDatabasePtr& db);
    virtual TUInt32 Upgrade1007To1008(TDatabasePtr& db);
    virtual TUInt32 Upgrade1008To1010(TDatabasePtr& db);
    virtual TUInt32 Upgrade1010To1011(TDatabasePtr& db);
    virtual TUInt32 RecalculateSystemFontSetActivationCounts(TDatabasePtr& db);
    virtual TUInt32 PopulateLocalDirColumnInDb(TDatabasePtr& db);
    virtual TUInt32 GetAllFavoriteFontsFromSchema98(TDatabasePtr& db, std::vector<TUInt32>& fontIds);
    // Adds the PostScript names of the protected system fonts to the set.
    virtual TUInt32 GetProtectedSystemFonts(std::set<std::string>& vPostscriptNames);
    virtual TUInt32 ProtectLocalSystemFonts(TDatabasePtr& db);
    // Replaces the locked smart sets by the five default ones.
    virtual TUInt32 CreateDefaultSmartSets(TDatabasePtr& db);
    virtual TUInt32 RenameEmptyAttributes(TDatabasePtr& db);
    virtual TUInt32 SetFavoriteFonts_107(TDatabasePtr& db, const std::vector<TUInt32>& fontIds);
    virtual TUInt32 OSCorrectSmartSetGreaterThenBug_1010(TDatabasePtr& db);

    // Whether this program carries the step of a start version; the run
    // refuses, before any write, a chain that holds one it does not.
    virtual bool IsStepBuilt(TUInt32 fromVersion) const;
    // Whether the chain has a row for the version and this program carries
    // every step from it to this build's version.
    bool CanUpgradeFrom(TUInt32 version);
    // How the run opens the file: a restore's file comes from outside.
    virtual GSqliteDatabase::EOpenMode GetDatabaseOpenMode() const;
    // Whether the display-name rescan may read fonts outside the vault
    // (left-in-place and system fonts); a restore reads only its vault.
    virtual bool MayReadFontsOutsideVault() const;

    // ---- Table rebuild primitives (inside the run's transaction) ----
    // Rebuilds oldTableName as newTable and copies its rows: columns named
    // in newColumnDefaults get that value in every row (an SQL text, or
    // NULL for kNULLColumnValueString), every other column of newTable is
    // read from the old column of its name. The old table's foreign-key
    // guard triggers ("fkc_...") are restored with their text; newTable's
    // own triggers and indexes are created (its non-unique indexes at the
    // chain's end while a chain runs). On failure the table is as it was.
    // While a chain runs, the copy waits until a statement needs the rows
    // (GPendingTableRebuilds), and a failing copy fails the statement or
    // rebuild that made it run.
    TUInt32 ReplaceTable(TDatabasePtr& db, const std::string& oldTableName, const GSqliteTableDef& newTable,
                         const std::map<std::string, std::string>& newColumnDefaults);
    // Creates newTable with its triggers, guard triggers and indexes.
    TUInt32 AddTable(TDatabasePtr& db, const GSqliteTableDef& newTable);
    // Drops every trigger whose text matches the LIKE pattern (single "%"
    // and "_" as LIKE has them); kNotFound when none does.
    static TUInt32 DropAllTriggersByPartialSqlMatch(TDatabasePtr& db, const std::string& pattern);

protected:
    // A folder rename the run made: parent/from became parent/to.
    struct SVaultRename
    {
        GFileSystemSpec parent;
        std::string from;
        std::string to;
    };

    // Renames parent/from to `to` and journals it.
    TUInt32 RenameVaultFolder(const GFileSystemSpec& parent, const std::string& from, const std::string& to);
    // Gives the long font-type folders directly inside folder their short names.
    TUInt32 RenameFontTypeVaultPaths(const GFileSystemSpec& folder);
    // Renames the journaled folders back, newest first; logs what it cannot.
    void UndoVaultRenames();

    // Brings the triggers, indexes and table texts to this build's schema,
    // compared as a restore compares; a table with other columns than this
    // build's is kCannotUpgrade.
    TUInt32 ReplaceSchemaObjectsByCurrentSchema(TDatabasePtr& db);
    // The run's rebuilds waiting for their copies, for a step that reads a
    // table's rows or the triggers' texts without making them run.
    GPendingTableRebuilds& PendingRebuilds() { return m_rebuilds; }

private:
    // The run from the opened file on; UpgradeSchema adds the clean-up.
    TUInt32 RunChain(TDatabasePtr& db, const GFileSystemSpec& databasePath, bool& cachedConnection);
    // Whether every step from fromVersion to the target is carried; false
    // names the first missing one. A version outside the chain passes here
    // and is refused at the dispatch.
    bool IsChainBuilt(TUInt32 fromVersion, TUInt32 toVersion, const SChainStep*& missing) const;
    // The rebuild itself, its rows copied at once.
    TUInt32 RebuildTable(TDatabasePtr& db, const std::string& oldTableName, const GSqliteTableDef& newTable,
                         const std::map<std::string, std::string>& newColumnDefaults);
    // What each column of newTable takes in its rebuild's copy.
    static TUInt32 GetRebuildValues(const GSqliteTableDef& newTable,
                                    const std::map<std::string, std::string>& newColumnDefaults,
                                    std::vector<GPendingTableRebuilds::SColumnValue>& values);
    // Creates the indexes the run's rebuilds left for later and stops
    // leaving them; the run's end and whatever reads the file's schema
    // objects call it first.
    TUInt32 CreateDeferredIndexes(TDatabasePtr& db);

    std::vector<SVaultRename> m_vaultRenames;
    // While the chain runs, a rebuilt table's non-unique indexes wait here
    // (table name to statements): the steps rebuild the large tables over and
    // over, and an index built once at the end costs one build, not one per
    // rebuild. Unique indexes, which a step may rely on to refuse rows, are
    // made at once.
    bool m_deferIndexes = false;
    std::map<std::string, std::vector<std::string>> m_deferredIndexSql;
    // While the chain runs, the row copies of its rebuilds wait for a
    // statement that needs the rows, and consecutive rebuilds of a table
    // make one copy.
    GPendingTableRebuilds m_rebuilds;
};
