// The platform half of the upgrade manager.

#include "GOrchidraDatabaseUpgradeManager.h"

#include "CoreErrorCodes.h"

// Nothing holds the vault's files open here while their folders are renamed.
TUInt32 GOrchidraDatabaseUpgradeManager::OSPrepareToMoveFontsInVault(TDatabasePtr& db)
{
    (void)db;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::OSCorrectSmartSetGreaterThenBug_1010(TDatabasePtr& db)
{
    (void)db;
    return StepNotBuilt("OSCorrectSmartSetGreaterThenBug_1010");
}
