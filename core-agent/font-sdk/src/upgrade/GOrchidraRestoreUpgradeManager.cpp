/*
 * Answers the upgrade run's questions for a restore: the vault is the folder given at
 * construction, the database opens defensively, and fonts outside the vault are not read.
 */
#include "GOrchidraRestoreUpgradeManager.h"

#include "CoreErrorCodes.h"

GOrchidraRestoreUpgradeManager::GOrchidraRestoreUpgradeManager(const GFileSystemSpec& vaultRoot)
    : m_vaultRoot(vaultRoot)
{
}

TUInt32 GOrchidraRestoreUpgradeManager::GetVaultRoot(GFileSystemSpec& vaultRoot)
{
    vaultRoot = m_vaultRoot;
    return CoreErrorCodes::kSuccess;
}

GSqliteDatabase::EOpenMode GOrchidraRestoreUpgradeManager::GetDatabaseOpenMode() const
{
    return GSqliteDatabase::kOpenMode_Defensive;
}

bool GOrchidraRestoreUpgradeManager::MayReadFontsOutsideVault() const
{
    return false;
}
