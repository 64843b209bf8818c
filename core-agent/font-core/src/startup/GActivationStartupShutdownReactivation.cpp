/*
 * Activation state moves between the font database and the operating system here, in both
 * directions. DeactivateFonts reads the rows marked active, unregisters those that the mode of the
 * run selects, and writes the new modes back user by user. ReactivateFonts goes the other way:
 * under the activation lock it first lets ActivateFontsInServerPermActiveSets register the faces
 * of the server's sets, then registers the user-permanent and parked faces in one batch. Both
 * activation paths collect their results in an activation map, write that map once near the end
 * and broadcast only after the write. Faces that could not be registered are parked for the next
 * start.
 */
#include "GActivationStartupShutdown.h"

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GProcessInfo.h"
#include "GSystem.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "StartupShutdown";

// The three activation-change broadcasts of a list of faces, all in one mode.
void BroadcastAll(const std::vector<TUInt32>& ids, EActivationMode mode)
{
    // With no faces, nothing is broadcast.
    if (ids.empty())
        return;
    // The broadcast takes a mode for each face, so the one mode is repeated: three ids give a
    // vector of three equal modes. A failed broadcast is only logged, and the next one is still
    // tried.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GBroadcastHelpers::BroadcastActivationChange(ids, std::vector<EActivationMode>(ids.size(), mode)));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastStaticSetsActivationChange(ids));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(ids));
}
}  // namespace

// Asks the manager again whether activations are visible, because the reason text comes from that
// check. A check that now returns 0 has no reason to give, so nothing is said even when count is
// above 0. For count 3 the sentence starts "3 faces stay inactive until the next start, as
// applications could not see them", for count 1 "1 face stays", followed by the reason.
void GActivationStartupShutdown::TellUnseenFaces(size_t count)
{
    if (count == 0 || m_FontActivationManager->OSCheckActivationVisible() == 0)
        return;
    // The registry's sentence after its opening words, which speak of
    // activations in general: here it is the reason for these faces.
    std::string reason = m_FontActivationManager->GetFailureText();
    const std::string opening = "Applications cannot see activated fonts: ";
    // The opening is cut only when the text starts with exactly these words; other text is used
    // whole as the reason.
    if (reason.compare(0, opening.size(), opening) == 0)
        reason.erase(0, opening.size());
    const std::string sentence = std::to_string(count) + (count == 1 ? " face stays" : " faces stay") +
                                 " inactive until the next start, as applications could not see " +
                                 (count == 1 ? "it" : "them") + ": " + reason;
    GProcessInfo::TellUserOnStderr(sentence);
    GLogger::GetSharedInstance().LogError(kLogId, "%s", sentence.c_str());
}

// Two decisions are kept apart for each font: whether it is unregistered from the operating
// system, which depends on eMode, the user and the token, and what its row says afterwards, which
// depends mostly on its recorded mode. The rows are written after the loop, so an error inside the
// loop leaves the database as it was.
TUInt32 GActivationStartupShutdown::DeactivateFonts(EDeactivateFontsStartupShutdownMode eMode)
{
    // CHK_ERR_EXIT jumps to CHK_EXIT at the end, and C++ forbids a jump past an initialised
    // variable into its scope. Locals of the whole function are therefore declared before the
    // first check.
    TUInt32 CHK_ERR_VAR = 0;
    TDatabasePtr db;
    std::vector<SFontInfo> fonts;
    TUserToFontToActivationInfo userToFontToActivationInfo;
    bool deactivateAll = true;
    bool otherUsersOnly = false;
    unsigned int loggedInUserID = GServerUserTableDef::kNoUserId;
    bool isClient = false;
    bool hasUser = false;

    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager, CoreErrorCodes::kNullPointer);
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GetIsClient(isClient));
    if (isClient)
    {
        // Nobody logged in is a normal state and recorded as hasUser being false; other errors end
        // the run. On an agent that is not a client the lookup is skipped and hasUser stays false
        // as well.
        const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, loggedInUserID);
        if (err == CoreErrorCodes::kNotFound)
            loggedInUserID = GServerUserTableDef::kNoUserId;
        else
            // Not knowing who is logged in must not deactivate that user's fonts.
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, err);
        hasUser = err != CoreErrorCodes::kNotFound;
    }

    switch (eMode)
    {
    case kDeactivateFontsStartupShutdownMode_UserLogout:
        // A client without a logged-in user has nobody whose setting could count, so all fonts go.
        // In the other cases the configuration decides.
        if (isClient && !hasUser)
            deactivateAll = true;
        else
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                         GOrchidraConfig::GetShouldDeactivateFontsAtShutdown(deactivateAll));
        break;
    case kDeactivateFontsStartupShutdownMode_Shutdown:
    {
        // A vault change or reason "other" deactivates everything, whatever the setting says. The
        // setting is asked only for the machine reasons, which are tested as a range, so the
        // enumerators from MachineShutdown to MachineLogout must stay contiguous. An unknown
        // reason is logged and treated like "other".
        const TUInt32 reason = GetShutdownReason();
        if (reason == GAgentAppController::kShutdownReason_ChangingVault ||
            reason == GAgentAppController::kShutdownReason_Other)
            deactivateAll = true;
        else if (reason >= GAgentAppController::kShutdownReason_MachineShutdown &&
                 reason <= GAgentAppController::kShutdownReason_MachineLogout)
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                         GOrchidraConfig::GetShouldDeactivateFontsAtShutdown(deactivateAll));
        else
        {
            GLogger::GetSharedInstance().LogError(kLogId, "Unknown shutdown reason (%d)", static_cast<int>(reason));
            deactivateAll = true;
        }
        break;
    }
    case kDeactivateFontsStartupShutdownMode_StartupOrLogin:
    default:
        // A client with a user deactivates the fonts of other users only, a client without one
        // deactivates all. An agent that is not a client unregisters nothing at this point, but
        // the loop below still rewrites the recorded modes.
        deactivateAll = isClient && !hasUser;
        otherUsersOnly = isClient;
        break;
    }

    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 m_FontActivationManager->GetSFontInfosFromFontsInDBMarkedActive(false, fonts));
    for (const SFontInfo& font : fonts)
    {
        // Example: at start on a client with user 7 logged in, deactivateAll is false and
        // otherUsersOnly is true. A row of user 9 is selected, a row of user 7 is not.
        const bool selected = deactivateAll || (otherUsersOnly && font.activationUserID != loggedInUserID);
        EActivationMode newMode = kActivationMode_invalid;
        switch (font.mode)
        {
        // These modes need no change at all: continue skips the map, so their rows stay as they
        // are.
        case kActivationMode_inactive:
        case kActivationMode_system:
        case kActivationMode_missing:
        case kActivationMode_inactiveUserPermanent:
        case static_cast<EActivationMode>(11):
            continue;
        case kActivationMode_pluginAuto:
        case kActivationMode_globalAuto:
        case kActivationMode_userTemporary:
        case kActivationMode_serverPermanent:
            // Being selected decides only about the call to the operating system; the row becomes
            // inactive in either case, as these modes do not last beyond the run. Token 0 means
            // there is no registration to undo.
            if (selected && font.activationToken != 0)
                DeactivateFont(font);
            newMode = kActivationMode_inactive;
            break;
        case kActivationMode_userPermanent:
            // A user-permanent font is parked only when it was really unregistered here, so that
            // ReactivateFonts can bring it back. One in a system font folder is never unregistered
            // and keeps its mode, as does one that is not selected or has token 0.
            if (selected && !GFontFaceTableDef::IsSystemFontLocation(font.location) && font.activationToken != 0)
            {
                DeactivateFont(font);
                newMode = kActivationMode_inactiveUserPermanent;
            }
            else
                newMode = kActivationMode_userPermanent;
            break;
        // Recorded as inactive without a call to the operating system.
        case static_cast<EActivationMode>(9):
        case static_cast<EActivationMode>(10):
            newMode = kActivationMode_inactive;
            break;
        default:
            // A mode outside the list ends the run before the write loop.
            CHK_FAIL_EXIT(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kInvalidActivationMode);
        }
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     AddInfoToUserToFontToMap(font, newMode, userToFontToActivationInfo));
    }

    // The same face can have rows for several users with different modes, so each user's map is
    // written on its own.
    for (auto& userAndMap : userToFontToActivationInfo)
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     GFontActivationManager::WriteActivationInfoToDatabase(db, userAndMap.first, *userAndMap.second));

// Reached on success and on failure, so the cleanup runs after a broken-off run too. Its own error
// is only logged and does not replace the result of the run.
CHK_EXIT:
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, OSPostDeactivationCleanup());
    return CHK_ERR_VAR;
}

// Files the new state of one face under the user who owns the activation row. DeactivateFonts
// calls it for every font it does not skip, including those whose mode stays the same.
TUInt32 GActivationStartupShutdown::AddInfoToUserToFontToMap(const SFontInfo& fontInfo, EActivationMode eNewMode,
                                                             TUserToFontToActivationInfo& userToFontToActivationInfo)
{
    GFontActivationUtils::SFontActivationInfo activationInfo;
    activationInfo.fontID = fontInfo.fontID;
    activationInfo.eMode = eNewMode;
    // A token is kept only on Windows and only for a mode other than inactive. A parked font with
    // token 42 is recorded with 42 on Windows and with 0 elsewhere; an inactive one gets 0
    // everywhere.
    activationInfo.activationToken =
        eNewMode != kActivationMode_inactive && GSystem::IsWindows() ? fontInfo.activationToken : 0;
    // The index operator creates an empty pointer for a user's first face. The variable must be a
    // reference so that the new map ends up in the container and the user's later faces join it.
    std::shared_ptr<TActivationMap>& userMap = userToFontToActivationInfo[fontInfo.activationUserID];
    if (!userMap)
        userMap = std::make_shared<TActivationMap>();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, userMap, CoreErrorCodes::kOutOfMemory);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_FontActivationManager->AddActivationInfoToContainer(activationInfo, *userMap));
    return 0;
}

void GActivationStartupShutdown::DeactivateFont(const SFontInfo& fontInfo)
{
    // Whatever the manager reports into this map is dropped, because DeactivateFonts chooses and
    // records the new mode itself. An error is logged and not returned, so one font does not stop
    // the others.
    TActivationMap mapIgnoreActivationInfo;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                m_FontActivationManager->OSDeactivateFont(fontInfo.fontID, fontInfo.postScriptName,
                                                          fontInfo.activationFile, fontInfo.fontType,
                                                          fontInfo.activationToken, mapIgnoreActivationInfo));
}

// Works in three passes: the loop over the fonts sorts out what to register and holds the files,
// OSActivateFonts registers them all in one call, and the loop over the results decides what to
// broadcast, count and park. The activation lock is held from the start to the exit label, so the
// modes read at the top still apply when the map is written.
TUInt32 GActivationStartupShutdown::ReactivateFonts()
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager, CoreErrorCodes::kNullPointer);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));

    TUInt32 CHK_ERR_VAR = 0;
    std::vector<SFontInfo> fonts;
    TActivationMap mapActivationInfo;
    std::vector<TUInt32> faceIDsToBroadcast;
    // The fonts to register, their recorded modes, and their files held
    // until they are registered.
    std::vector<GFontActivationManager::SOSFontActivation> toActivate;
    // Runs parallel to toActivate: index i means the same face in both, so entries must be added
    // together and neither may be reordered alone.
    std::vector<EActivationMode> toActivateModes;
    std::vector<GFontActivationManager::TAssetRefs> heldRefs;
    std::set<TUInt32> inLibraries;
    std::map<TUInt32, std::vector<TUInt32>> assetsOfFaces;
    // The faces left inactive as fontconfig's clients could not see them.
    size_t unseen = 0;
    m_FontActivationManager->Lock();
    // The state of the lock is tested instead of the result of Lock, and the exit label tests it
    // again, so a lock that was not obtained is not released.
    CHK_TRUE_EXIT(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager->IsLocked(),
                  GScopedLock::kFailedToAcquireLock);
    // Must come before the query for active fonts, so that the list already contains what this
    // step wrote. The lock is held here, which the called method notices and therefore leaves
    // alone. Server-permanent faces that belong to a library pass through the loop below without
    // action.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, ActivateFontsInServerPermActiveSets(true));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 m_FontActivationManager->GetSFontInfosFromFontsInDBMarkedActive(true, fonts));
    // The libraries and the files of all the faces in one query each.
    {
        std::vector<TUInt32> ids;
        ids.reserve(fonts.size());
        for (const SFontInfo& font : fonts)
            ids.push_back(font.fontID);
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     GOrchidraSql::GetFacesWithWorkgroupMembership(db, ids, inLibraries));
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     GOrchidraSql::GetFontFaceAssetIDsByFace(db, ids, assetsOfFaces));
    }
    for (const SFontInfo& font : fonts)
    {
        // A face that belongs to no library is not registered again; its row becomes inactive with
        // the final write.
        if (inLibraries.count(font.fontID) == 0)
        {
            GFontActivationUtils::SFontActivationInfo inactive;
            inactive.fontID = font.fontID;
            inactive.activationToken = 0;
            inactive.eMode = kActivationMode_inactive;
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                         m_FontActivationManager->AddActivationInfoToContainer(inactive, mapActivationInfo));
            continue;
        }
        const TSInt32 mode = static_cast<TSInt32>(font.mode);
        // Modes outside 1 to 11 end the run. Nothing has been registered from this list yet, and
        // the collected changes are not written.
        if (mode < 1 || mode > 11)
            CHK_FAIL_EXIT(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kInvalidActivationMode);
        // DeactivateFonts records these modes as inactive, so they are not expected after it has
        // run. Such a face is logged and skipped, and its row is left as it is.
        if (mode == kActivationMode_pluginAuto || mode == kActivationMode_globalAuto ||
            mode == kActivationMode_userTemporary || mode == 9 || mode == 10)
            GLogger::GetSharedInstance().LogWarning(kLogId,
                                                    "Skipping reactivation of font with unexpected mode (%d), fontID = %u",
                                                    mode, font.fontID);
        else if ((mode == kActivationMode_userPermanent && !GFontFaceTableDef::IsSystemFontLocation(font.location)) ||
                 mode == kActivationMode_inactiveUserPermanent)
        {
            // Two kinds of faces get here: parked ones, and user-permanent ones outside the system
            // font folders. Those inside the system folders need no registration by the agent.
            GFontActivationManager::TAssetRefs refs;
            const auto assets = assetsOfFaces.find(font.fontID);
            // A face without files cannot be registered.
            const TUInt32 acquired =
                assets == assetsOfFaces.end()
                    ? static_cast<TUInt32>(CoreErrorCodes::kNotFound)
                    : m_FontActivationManager->RetainAssetRefs(assets->second, kAcquireAssetHint_Activate, refs);
            // A face whose files cannot be held is logged and left out of the batch. It is neither
            // parked nor broadcast, its row stays unchanged, and the remaining faces go on.
            if (acquired != 0)
                CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, acquired);
            else
            {
                GFontActivationManager::SOSFontActivation entry;
                entry.fontID = font.fontID;
                entry.activationFile = font.activationFile;
                toActivate.push_back(entry);
                toActivateModes.push_back(font.mode);
                heldRefs.push_back(refs);
            }
        }
        // The stop is honoured while faces are still being collected, before the batch starts.
        // Held files are released when heldRefs goes out of scope.
        if (IsTaskStopping())
            CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
    }
    // All files at once: read and linked in parallel, recorded in order.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 m_FontActivationManager->OSActivateFonts(toActivate, kActivationMode_userPermanent,
                                                          mapActivationInfo));
    // The files may be let go only now, as OSActivateFonts has finished reading them. Clearing
    // earlier would end the hold while they are still needed.
    heldRefs.clear();
    for (size_t i = 0; i < toActivate.size(); ++i)
    {
        // OSActivateFonts returning 0 does not mean that every face succeeded; each entry carries
        // its own result. With five entries, three of result 0, one kOSActivationError and one
        // other error, three faces are broadcast, two are logged and unseen is 1.
        if (toActivate[i].result == 0)
        {
            faceIDsToBroadcast.push_back(toActivate[i].fontID);
            continue;
        }
        if (toActivate[i].result == GFontActivationManager::kOSActivationError)
            ++unseen;
        // Clients must not be told it is active; parked, the next start
        // tries again.
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, toActivate[i].result);
        // Only a face recorded as user-permanent needs a new row. One that was already parked
        // keeps that mode without a write.
        if (toActivateModes[i] == kActivationMode_userPermanent)
        {
            GFontActivationUtils::SFontActivationInfo parked;
            parked.fontID = toActivate[i].fontID;
            parked.eMode = kActivationMode_inactiveUserPermanent;
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                         m_FontActivationManager->AddActivationInfoToContainer(parked, mapActivationInfo));
        }
    }
    // The write comes before the broadcast, so a client that reacts by reading the database finds
    // the new modes. If it fails, neither the broadcast nor the sentence about unseen faces
    // follows.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 GFontActivationManager::WriteActivationInfoToDatabase(mapActivationInfo));
    BroadcastAll(faceIDsToBroadcast, kActivationMode_userPermanent);
    TellUnseenFaces(unseen);

CHK_EXIT:
    if (m_FontActivationManager->IsLocked())
        m_FontActivationManager->Unlock();
    return CHK_ERR_VAR;
}

// Registers the best candidate of each conflict group among the faces of the server's permanently
// active sets, or demotes those faces when the user has switched startup sets off. It can be
// called with or without the activation lock held. A single group that fails does not end the run.
TUInt32 GActivationStartupShutdown::ActivateFontsInServerPermActiveSets(bool bAtStartup)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    unsigned int userID = GServerUserTableDef::kNoUserId;
    const TUInt32 userErr = GOrchidraSql::GetLoggedInUserID(db, userID);
    if (userErr == CoreErrorCodes::kNotFound)
        return 0;
    std::vector<TUInt32> vPermActiveFontIDs;
    bool disableStartupSets = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetFontIdsFromServerPermActiveSets(db, vPermActiveFontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetDisableStartupSetsSetting(db, userID, disableStartupSets));
    if (vPermActiveFontIDs.empty())
        return 0;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager, CoreErrorCodes::kNullPointer);

    // ReactivateFonts calls with the lock already held. Only a lock taken here is released here;
    // otherwise the caller would go on without its protection.
    const bool tookLock = !m_FontActivationManager->IsLocked();
    if (tookLock)
    {
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager->Lock(), CoreErrorCodes::kError);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager->IsLocked(),
                 GScopedLock::kFailedToAcquireLock);
    }
    // The checks in this method return directly and there is no common exit label, so every path
    // that leaves after this point has to call releaseLock first.
    auto releaseLock = [&]() {
        if (tookLock)
            m_FontActivationManager->Unlock();
    };

    // The faces are not just left out: those activated by an earlier run are demoted as well. The
    // error is kept in a variable so that the lock can be released before returning it.
    if (disableStartupSets)
    {
        const TUInt32 err = m_FontActivationManager->DemoteServerPermFonts(
            std::set<TUInt32>(vPermActiveFontIDs.begin(), vPermActiveFontIDs.end()));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        releaseLock();
        return err;
    }

    std::vector<GFontActivationUtils::SConflict> vConflicts;
    const TUInt32 conflictErr = GFontActivationUtils::GetSharedInstance().FindConflictsAndSortViaPickBestMatch(
        vPermActiveFontIDs, true, false, vConflicts);
    if (conflictErr != 0)
    {
        releaseLock();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, conflictErr);
    }

    TActivationMap mapActivationInfo;
    std::vector<TUInt32> vActivatedFonts;
    std::vector<TUInt32> vDeactivatedFonts;
    bool bActivatedOverConflict = true;
    for (GFontActivationUtils::SConflict& conflict : vConflicts)
    {
        if (bAtStartup && !conflict.sortedConflicts.empty())
        {
            // At start the best candidate's recorded state is what the last
            // run left; treat it as not active so that it is registered again.
            if (conflict.activatedConflict.fontID == conflict.sortedConflicts.front().fontID)
                conflict.activatedConflict = SFontInfo();
            conflict.sortedConflicts.front().mode = kActivationMode_inactive;
        }
        // Changes are gathered in mapActivationInfo across all groups and reach the database in
        // one write after the loop.
        const TUInt32 err = m_FontActivationManager->ActivateFromConflict(
            conflict, kActivationMode_serverPermanent, true, true, false, mapActivationInfo, bActivatedOverConflict);
        if (err == 0)
        {
            const TUInt32 activated = conflict.sortedConflicts.empty() ? 0 : conflict.sortedConflicts.front().fontID;
            vActivatedFonts.push_back(activated);
            // Example: if 12 is now active and 30 was before, 30 is broadcast as inactive. If 12
            // was the active one already, or none was, nothing is added.
            if (conflict.activatedConflict.fontID != 0 && conflict.activatedConflict.fontID != activated)
                vDeactivatedFonts.push_back(conflict.activatedConflict.fontID);
        }
        else if (err == GFontActivationManager::kCantActivateDueToNonSystemFontConflict ||
                 err == GFontActivationManager::kCantActivateDueToSystemFontConflict)
            ;  // a conflict with a font the user chose: expected, not logged
        else if (err == CoreErrorCodes::kNotFound || err == GFontActivationManager::kCantChangeRequiredFontActivation)
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        else
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (IsTaskStopping())
        {
            // CHK_FAIL returns, so the lock has to be released first.
            releaseLock();
            CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
        }
    }
    // The result is checked only after the lock is released, because CHK_ERR would return with the
    // lock still held. Broadcasts follow a successful write only.
    const TUInt32 writeErr = GFontActivationManager::WriteActivationInfoToDatabase(mapActivationInfo);
    releaseLock();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, writeErr);
    BroadcastAll(vActivatedFonts, kActivationMode_serverPermanent);
    BroadcastAll(vDeactivatedFonts, kActivationMode_inactive);
    return 0;
}
