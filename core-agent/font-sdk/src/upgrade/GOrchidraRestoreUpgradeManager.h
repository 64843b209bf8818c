#pragma once

// GOrchidraRestoreUpgradeManager: the upgrade run of a restore, on the
// database of an extracted vault archive. Everything the run touches lies in
// that vault (its backup, its folder renames, the fonts the rescan reads:
// none outside it), and the file, which comes from outside, is opened
// defensively. One manager serves one restore.

#include "GOrchidraDatabaseUpgradeManager.h"

class GOrchidraRestoreUpgradeManager : public GOrchidraDatabaseUpgradeManager
{
public:
    explicit GOrchidraRestoreUpgradeManager(const GFileSystemSpec& vaultRoot);

    TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot) override;
    GSqliteDatabase::EOpenMode GetDatabaseOpenMode() const override;
    bool MayReadFontsOutsideVault() const override;

private:
    GFileSystemSpec m_vaultRoot;
};
