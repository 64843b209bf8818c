#pragma once

// What the upgrade layer's sources share.

#include <cstddef>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"

namespace GUpgradeInternal
{
// The log identifier of the upgrade run and its steps.
inline constexpr const char* kLogId = "DatabaseUpgradeMgr";

// The six triggers on set membership that keep the sets' counts; the steps
// to 59 and to 71 make them anew from their versions' texts.
inline constexpr const char* kSetCounterTriggerDrops[] = {"DROP TRIGGER FontSet_fontCountIncrement_trigger;",
                                                          "DROP TRIGGER FontSet_fontCountDecrement_trigger;",
                                                          "DROP TRIGGER setInsertTempActiveFontCount_trigger;",
                                                          "DROP TRIGGER setInsertPermActiveFontCount_trigger;",
                                                          "DROP TRIGGER setDeletePermActiveCountDecrement_trigger;",
                                                          "DROP TRIGGER setDeleteTempActiveCountDecrement_trigger;"};

// Runs the statements in order; the first failure ends it with its code.
template <size_t N>
TUInt32 ExecEach(GSqliteDatabase& db, const char* const (&statements)[N])
{
    for (const char* statement : statements)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.ExecNonQuery(statement));
    return CoreErrorCodes::kSuccess;
}
}  // namespace GUpgradeInternal
