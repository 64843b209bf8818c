// The platform half of the upgrade manager.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <sstream>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GFontSetTableDef.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSmartSetQuery.h"
#include "GSqliteResultset.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

// Nothing holds the vault's files open here while their folders are renamed.
TUInt32 GOrchidraDatabaseUpgradeManager::OSPrepareToMoveFontsInVault(TDatabasePtr& db)
{
    (void)db;
    return CoreErrorCodes::kSuccess;
}

namespace
{
const TUInt64 kSecondsPerDay = 86400;

TUInt32 GetSmartSets(GSqliteDatabase& db, std::vector<TUInt32>& smartSetIDs)
{
    smartSetIDs.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT " + GSqlitePrimaryKeyTableDef::GetPKColumnName() + " FROM " +
                                  GFontSmartSetTableDef::GetTableName() + ";"));
    if (rs.GetRowCount() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetColumnAsTUInt32Vector(0u, smartSetIDs));
    return CoreErrorCodes::kSuccess;
}

// The date of a "date added is after" condition one day earlier, as a date
// alone; false for a value that names no day from 1970-01-02 to 2099.
bool MoveDateBackOneDay(const std::string& value, std::string& moved)
{
    GDateTime time(GDateTime::kEmptyDateTime);
    TUInt64 secs = 0;
    if (time.SetFromISO8601String(value) != CoreErrorCodes::kSuccess || time.IsEmpty() ||
        time.GetSecondsSince1970(secs) != CoreErrorCodes::kSuccess || secs < kSecondsPerDay ||
        time.SetFromSecondsSince1970(secs - kSecondsPerDay) != CoreErrorCodes::kSuccess)
        return false;
    moved = time.GetAsISO8601String(false);
    return true;
}
}  // namespace

// Older builds read "date added is after D" as "on or after D + 1": each such
// condition is moved back a day. A smart set whose text does not parse, or
// with a date that cannot move, is left as it is and logged: one bad set must
// not keep the whole database on its old version.
TUInt32 GOrchidraDatabaseUpgradeManager::OSCorrectSmartSetGreaterThenBug_1010(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    std::vector<TUInt32> smartSetIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetSmartSets(*db, smartSetIDs));
    for (const TUInt32 id : smartSetIDs)
    {
        std::string queryStr;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetSmartSetQuery(db, id, queryStr));
        GSmartSetQuery smartSet;
        if (smartSet.SetFromXMLString(queryStr) != CoreErrorCodes::kSuccess)
        {
            GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Warning,
                                             "Smart set %u keeps its conditions: they do not parse", id);
            continue;
        }
        GSmartSetQuery::TQueryTerms terms = smartSet.GetQueryTerms();
        bool changed = false;
        bool movable = true;
        for (GSmartSetQuery::SQueryTerm& term : terms)
        {
            if (term.target != kQueryTarget_DateAdded || term.queryOperator != kQueryOperator_GreaterThan)
                continue;
            std::string moved;
            if (!MoveDateBackOneDay(term.valueText, moved))
            {
                movable = false;
                break;
            }
            term.valueText = moved;
            changed = true;
        }
        if (!movable)
        {
            GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Warning,
                                             "Smart set %u keeps its conditions: a date-added date cannot move back",
                                             id);
            continue;
        }
        if (!changed)
            continue;
        smartSet.SetQueryTerms(terms);
        std::ostringstream smartSetXML;
        smartSet.WriteToXMLStream(smartSetXML, "", false, 0);
        const GDateTime currentTime;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::SetSmartSetQuery(db, id, smartSetXML.str(), currentTime));
    }
    return CoreErrorCodes::kSuccess;
}
