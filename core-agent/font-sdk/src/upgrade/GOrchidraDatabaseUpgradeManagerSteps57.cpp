// The chain's first steps, 57 to 64: an index on the faces' GlyphSeal
// checksum, users and activations at their layouts of 59 with the counter
// triggers of family groups and sets made anew; then family groups without
// counts and the activation counters of 63; then the vault's short folder
// names.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <memory>

#include "59/GHistoricTables_59.h"
#include "63/GHistoricTables_63.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GLogger.h"
#include "GSqliteColumnDef.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::ExecEach;
using GUpgradeInternal::kLogId;
using GUpgradeInternal::kSetCounterTriggerDrops;

namespace
{
// The triggers on the faces that keep the family groups' counts.
const char* const kFamilyGroupCounterTriggerDrops[] = {"DROP TRIGGER familyGroupFontCountIncrement_trigger;",
                                                       "DROP TRIGGER familyGroupFontCountUpdate_trigger;",
                                                       "DROP TRIGGER familyGroupUpdateTempActiveFontCount_trigger;",
                                                       "DROP TRIGGER familyGroupUpdatePermActiveFontCount_trigger;",
                                                       "DROP TRIGGER familyGroupFontCountDecrement_trigger;"};

// The triggers on activations that keep the sets' active counts.
const char* const kActivationCounterTriggerDrops[] = {"DROP TRIGGER set_fontTempActivationCountIncrement_trigger;",
                                                      "DROP TRIGGER set_fontPermActivationCountIncrement_trigger;",
                                                      "DROP TRIGGER set_fontTempToPermActivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermToTempActivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermAutoDeactivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermAutoActivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermDeactivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontTempDeactivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontTempActivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermActivationCountUpdate_trigger;",
                                                      "DROP TRIGGER set_fontPermActivationCountDecrement_trigger;",
                                                      "DROP TRIGGER set_fontTempActivationCountDecrement_trigger;"};

}  // namespace

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade57To59(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GServerUserTableDef_59 userTableDef_59;
    GFontActivationTableDef_59 fontActivationTableDef_59;
    GFontFaceSetTableDef_59 fontFaceSetTableDef_59;
    GFamilyGroupTableDef_59 familyGroupTableDef_59;

    const std::shared_ptr<GSqliteIndexDef> indexDef = std::make_shared<GSqliteIndexDef>(
        GFontFaceTableDef::GetTableName(), GFontFaceTableDef::GetGlyphSealChecksumColumnName(),
        GSqliteIndexDef::eSortAscending, GSqliteIndexDef::eNonUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(indexDef->GetCreateIndexSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GServerUserTableDef_59::GetTableName(), userTableDef_59, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFontActivationTableDef::GetTableName(), fontActivationTableDef_59, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecEach(*db, kFamilyGroupCounterTriggerDrops));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecEach(*db, kSetCounterTriggerDrops));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(familyGroupTableDef_59.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(fontFaceSetTableDef_59.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(59));
    return CoreErrorCodes::kSuccess;
}

// The family groups lose their counts and the triggers that kept them.
TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade59To63(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    GFamilyGroupTableDef_63 familyGroupTableDef_63;
    GFontActivationTableDef_63 fontActivationTableDef_63;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ReplaceTable(db, GFamilyGroupTableDef_63::GetTableName(), familyGroupTableDef_63, {}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecEach(*db, kFamilyGroupCounterTriggerDrops));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ExecEach(*db, kActivationCounterTriggerDrops));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(fontActivationTableDef_63.GetCreateTriggerSql()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(63));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade63To64(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSPrepareToMoveFontsInVault(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpgradeShortenedVaultPathsInDb(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpgradeShortenedVaultPathsInVault(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(64));
    return CoreErrorCodes::kSuccess;
}
