// Activation of fonts named rather than given by id: the OS's auto-activation
// requests by PostScript or family name, in the automatic mode.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontQuery.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "Font Activator";

bool IsToleratedActivationResult(TUInt32 err)
{
    return err == 0 || err == GOrchidraAssetManager::kFontMissing ||
           err == GFontActivationManager::kCantActivateDueToSystemFontConflict ||
           err == GFontActivationManager::kCantChangeRequiredFontActivation;
}
}  // namespace

// Every face of the database whose name matches, without library or user
// condition: the conflict rules decide among duplicates.
static TUInt32 RunNameQuery(const GFontActivationManager& manager, GFontActivationManager::TDatabasePtr& db,
                            EQueryTarget target, const std::string& name, std::vector<TUInt32>& ids)
{
    ids.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            manager.RunSmartSetQuery(db, false, {{target, name}}, {GOrchidraColumnID::GetFontFaceIdColumnName()}, rs));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetFontFaceIdColumnName(), ids));
    return 0;
}

TUInt32 GFontActivationManager::LockAndGroupByName(const std::vector<TUInt32>& ids, bool& bLockedHere,
                                                   std::vector<SConflict>& groups)
{
    // The lock is recursive only across managers: a caller's hold stays.
    bLockedHere = !IsLocked();
    Lock();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsLocked(), GScopedLock::kFailedToAcquireLock);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFontActivationUtils::GetSharedInstance().FindConflictsAndSortViaPickBestMatch(
                ids, GFontActivationUtils::kDontIgnoreActiveFonts, GFontActivationUtils::kDontIncludeDisplayName, groups));
    return 0;
}

TUInt32 GFontActivationManager::AutoActivateByPostScriptName(const std::string& postScriptName,
                                                             std::vector<TUInt32>& vFontIds)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::vector<TUInt32> ids;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RunNameQuery(*this, db, kQueryTarget_PostscriptName, postScriptName, ids));
    if (ids.empty())
        return 0;
    TUInt32 CHK_ERR_VAR = 0;
    bool bLockedHere = false;
    std::vector<SConflict> groups;
    TActivationMap map;
    TUInt32 chosen = 0;
    std::vector<TUInt32> announced;
    std::vector<EActivationMode> modes;
    std::string family;
    {
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, LockAndGroupByName(ids, bLockedHere, groups));
        CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, groups.size() != 1 || groups.front().sortedConflicts.empty(),
                      CoreErrorCodes::kError);
        bool bActivatedOverConflict = true;
        const TUInt32 err = ActivateFromConflict(groups.front(), kActivationMode_globalAuto, false, false, false, map,
                                                 bActivatedOverConflict);
        if (!IsToleratedActivationResult(err))
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, "AutoActivation", err);
        chosen = groups.front().sortedConflicts.front().fontID;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, WriteActivationInfoToDatabase(map));
        announced.push_back(chosen);
        modes.push_back(kActivationMode_globalAuto);
        for (const TActivationMap::value_type& entry : map)
            if (!entry.second.bBroadcasted)
            {
                announced.push_back(entry.first);
                modes.push_back(entry.second.eMode);
            }
        if (m_bBroadcastProgress)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, BroadcastActivationChangeOnly(announced, modes));

        boost::shared_ptr<GFontQuery> query;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(GOrchidraColumnID::GetFamilyColumnName()));
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, query->FontsByIds(announced));
        GSqliteResultset rs;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(*query, rs));
        CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kError);
        std::vector<std::string> families;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     rs.GetColumnAsTUTF8StringVector(GOrchidraColumnID::GetFamilyColumnName(), families));
        CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, families.empty(), CoreErrorCodes::kError);
        family = families.front();
        const TUInt32 familyErr = AutoActivateByFamilyName(family, vFontIds);
        if (vFontIds.empty())
            vFontIds.push_back(chosen);
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, familyErr);
    }
CHK_EXIT:
    if (bLockedHere)
        Unlock();
    return CHK_ERR_VAR;
}

TUInt32 GFontActivationManager::AutoActivateByFamilyName(const std::string& familyName, std::vector<TUInt32>& vFontIds)
{
    vFontIds.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::vector<TUInt32> ids;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RunNameQuery(*this, db, kQueryTarget_FamilyName, familyName, ids));
    if (ids.empty())
    {
        // "Family-Style" names: the family before the first hyphen.
        const std::string prefix = familyName.substr(0, familyName.find('-'));
        if (prefix == familyName)
            return 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RunNameQuery(*this, db, kQueryTarget_FamilyName, prefix, ids));
        if (ids.empty())
            return 0;
    }
    TUInt32 CHK_ERR_VAR = 0;
    bool bLockedHere = false;
    std::vector<SConflict> groups;
    TActivationMap map;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, LockAndGroupByName(ids, bLockedHere, groups));
    for (SConflict& group : groups)
    {
        CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, group.sortedConflicts.empty(), CoreErrorCodes::kError);
        bool bActivatedOverConflict = true;
        const TUInt32 err =
            ActivateFromConflict(group, kActivationMode_globalAuto, false, false, false, map, bActivatedOverConflict);
        if (err == 0)
            vFontIds.push_back(group.sortedConflicts.front().fontID);
        else if (!IsToleratedActivationResult(err))
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    for (const TActivationMap::value_type& entry : map)
        if (!entry.second.bBroadcasted)
            vFontIds.push_back(entry.first);
    if (!vFontIds.empty())
    {
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, WriteActivationInfoToDatabase(map));
        if (m_bBroadcastProgress)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                        BroadcastActivationChangeOnly(
                            vFontIds, std::vector<EActivationMode>(vFontIds.size(), kActivationMode_globalAuto)));
    }
CHK_EXIT:
    if (bLockedHere)
        Unlock();
    return CHK_ERR_VAR;
}
