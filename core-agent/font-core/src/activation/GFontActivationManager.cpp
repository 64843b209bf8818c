/*
 * Keeps the records of which font faces are active, in memory and in the database, and the locks
 * under which activations change them. Callers fill an activation map, through SetFaceInMap and
 * its relatives or through DeactivateFont, and WriteActivationInfoToDatabase then stores the map
 * in one batch. Where the OS handles whole files rather than single faces, the other faces of a
 * file are looked up and follow the requested one. Managers share one process-wide activation
 * mutex; requests that use GRequestLockStrategy first wait for pending start-up sequences. Asset
 * references are retained for a face before its OS deactivation.
 */
#include "GFontActivationManager.h"

#include <map>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GFontWorkgroupTableDef.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GSystem.h"
#include "GTaskManager.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "Font Activator";

bool IsDesignMode(EActivationMode mode)
{
    return mode == kActivationMode_designPluginAuto || mode == kActivationMode_designUserTemporary ||
           mode == kActivationMode_designUserPermanent;
}
}  // namespace

// Recursive, so a thread that holds it through one manager can lock it again through another
// without blocking itself; each lock needs its own unlock.
GRecursiveMutex& GFontActivationManager::ActivationMutex()
{
    // Made on first use, before any manager can lock it, and never destroyed,
    // so managers of threads still running at exit never see it gone.
    static GRecursiveMutex* s_ActivationMutex = new GRecursiveMutex();
    return *s_ActivationMutex;
}

namespace
{
// The start-up sequences scheduled and not yet ended, and the requests'
// wait for them.
std::mutex sStartupGateLock;
std::condition_variable sStartupGate;
// A count rather than a flag, guarded by sStartupGateLock: with two start-up sequences scheduled,
// the end of the first leaves 1, and requests go on waiting until the second ends too.
unsigned int sPendingStartups = 0;
}  // namespace

GRecursiveMutex& GFontActivationManager::StartupShutdownMutex()
{
    // Never destroyed, like the activation lock.
    static GRecursiveMutex* s_StartupShutdownMutex = new GRecursiveMutex();
    return *s_StartupShutdownMutex;
}

// Each call needs one matching ReleaseRequestsHeldForStartup; until it comes, requests sit out the
// whole wait limit in GRequestLockStrategy::Lock.
void GFontActivationManager::HoldRequestsForStartup()
{
    std::lock_guard<std::mutex> guard(sStartupGateLock);
    ++sPendingStartups;
}

void GFontActivationManager::ReleaseRequestsHeldForStartup()
{
    {
        std::lock_guard<std::mutex> guard(sStartupGateLock);
        // The count is unsigned: a release without a hold would otherwise take it from 0 to its
        // largest value, and every later request would wait out the limit.
        if (sPendingStartups > 0)
            --sPendingStartups;
    }
    sStartupGate.notify_all();
}

TUInt32 GFontActivationManager::GRequestLockStrategy::Lock(GLockable& lockable)
{
    // wait_for returns the predicate's value, so with nothing pending it is true at once, and
    // after a timeout with a start-up still pending it is false. The gate's lock ends with this
    // block, before the lockable is taken: a thread blocked there must not keep the start-up's end
    // from lowering the count.
    bool bWaited = true;
    {
        // Bounded: waiting requests hold task threads, and a pool they fill
        // would leave the start-up task no thread to run on.
        std::unique_lock<std::mutex> gate(sStartupGateLock);
        bWaited = sStartupGate.wait_for(gate, std::chrono::milliseconds(kStartupWaitLimitMs),
                                        [] { return sPendingStartups == 0; });
    }
    if (!bWaited)
        GLogger::GetSharedInstance().LogWarning(kLogId, "Request no longer waits for the start-up sequence");
    // Taken after a timeout as well, so the limit ends only the wait for the start-up, not the
    // exclusion between holders of the lock.
    return lockable.Lock();
}

GFontActivationManager::GFontActivationManager(bool lockNow)
    : m_bOSActivationChanged(false), m_bBroadcastProgress(true),
      m_Lock(ActivationMutex(), lockNow, new GBlockingLockStrategy())
{
}

GFontActivationManager::~GFontActivationManager()
{
    // Unlock reports OS changes only while the lock is held. The check after it covers changes
    // still unreported, such as those made without the lock.
    Unlock();
    if (m_bOSActivationChanged)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, OSSendOSActivationNotification());
    ReleaseActivatedFonts();
}

bool GFontActivationManager::Lock()
{
    return m_Lock.Lock();
}

void GFontActivationManager::Unlock()
{
    // The OS's view takes in this manager's changes before the lock goes: a
    // refresh scanning the OS in between would find the faces just
    // activated missing and mark them inactive, their files still linked.
    if (m_bOSActivationChanged && m_Lock.IsLocked())
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, OSSendOSActivationNotification());
    m_Lock.Unlock();
}

bool GFontActivationManager::IsLocked() const
{
    return m_Lock.IsLocked();
}

// ---- Records ----

TUInt32 GFontActivationManager::AddActivationInfoToContainer(const SFontActivationInfo& info,
                                                             TActivationMap& map) const
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, info.eMode == kActivationMode_invalid,
             CoreErrorCodes::kInvalidParam);
    const bool bExists = map.find(info.fontID) != map.end();
    // A second record for a face is an error where the OS works face by face. Elsewhere a file
    // brings all its faces, so meeting one twice is normal: the first record stays, the new one is
    // dropped and the result is still 0.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bExists && OSHasFaceLevelSupport(),
             CoreErrorCodes::kItemAlreadyExists);
    if (!bExists)
        map[info.fontID] = info;
    return 0;
}

TUInt32 GFontActivationManager::SetFaceInMap(TUInt32 fontID, EActivationMode mode, TUInt64 token,
                                             TActivationMap& map) const
{
    // Unlike AddActivationInfoToContainer, this overwrites: a face already in the map gets the new
    // mode and token, while its other fields, such as bBroadcasted, stay as they are.
    TActivationMap::iterator it = map.find(fontID);
    if (it != map.end())
    {
        it->second.eMode = mode;
        it->second.activationToken = token;
        return 0;
    }
    SFontActivationInfo info;
    info.fontID = fontID;
    info.activationToken = token;
    info.eMode = mode;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddActivationInfoToContainer(info, map));
    return 0;
}

TUInt32 GFontActivationManager::AddAdditionalFacesToMap(TUInt32 fontID, EActivationMode mode, TUInt64 token,
                                                        TActivationMap& map) const
{
    // If the OS works by file, faces 12 and 13 share one and 12 is requested, the look-up gives
    // 13, 12 is added after it, and both get the same mode and token. Id 0 skips the look-up but
    // still gets a record of its own. The look-up clears its output, so the requested id has to be
    // added afterwards.
    std::vector<TUInt32> faces;
    if (fontID != 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GetAdditionalActivationFontFaces(std::vector<TUInt32>(1, fontID), faces));
    faces.push_back(fontID);
    for (TUInt32 face : faces)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetFaceInMap(face, mode, token, map));
    return 0;
}

TUInt32 GFontActivationManager::GetAdditionalActivationFontFaces(const std::vector<TUInt32>& fontIDs,
                                                                 std::vector<TUInt32>& additional) const
{
    additional.clear();
    if (OSHasFaceLevelSupport())
        return 0;
    // Repeated ids collapse here, and 0 is left out of the read; the full set goes on to the
    // overload below, which uses it to keep requested faces out of the result.
    const std::set<TUInt32> requested(fontIDs.begin(), fontIDs.end());
    std::vector<TUInt32> wanted;
    for (TUInt32 fontID : requested)
        if (fontID != 0)
            wanted.push_back(fontID);
    // One read of all the records; ids without a face give none.
    GFontActivationUtils::TFontInfoMap infos;
    const TUInt32 readErr = GFontActivationUtils::GetSharedInstance().GetSFontInfo(wanted, infos);
    if (readErr != GFontActivationUtils::kInvalidFontIDs)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, readErr);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, GetAdditionalActivationFontFaces(requested, infos, additional));
    return 0;
}

TUInt32 GFontActivationManager::GetAdditionalActivationFontFaces(const std::set<TUInt32>& requested,
                                                                 const GFontActivationUtils::TFontInfoMap& infos,
                                                                 std::vector<TUInt32>& additional) const
{
    additional.clear();
    if (OSHasFaceLevelSupport())
        return 0;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    // The files of the faces stored in place looked up together, then taken
    // in turn: a face already collected from another file needs no look-up
    // of its own.
    std::map<std::string, size_t> fileIndex;
    // Holds each path once, with fileIndex giving its position. With faces 5 and 6 in one file and
    // 9 in another, there are two entries, at positions 0 and 1: emplace reports false for face 6,
    // so nothing is pushed. The location tests come first, so a vault or Google file takes no
    // position.
    std::vector<GFileSystemSpec> files;
    for (const GFontActivationUtils::TFontInfoMap::value_type& entry : infos)
    {
        const SFontInfo& info = entry.second;
        if (info.location != kLocationType_Vault && info.location != kLocationType_Google &&
            fileIndex.emplace(info.activationFile.GetFullPath(), files.size()).second)
            files.push_back(info.activationFile);
    }
    if (files.empty())
        return 0;
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetActivationFileContext(db, vault, userID));
    std::vector<GOrchidraSql::SActivationFileFaces> faces;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetFacesForActivationFiles(db, vault, userID, files, faces));
    // A set, so the result is ascending and without repeats even if a face is listed for two
    // files.
    std::set<TUInt32> collected;
    std::set<std::string> filesRead;
    for (const GFontActivationUtils::TFontInfoMap::value_type& entry : infos)
    {
        const SFontInfo& info = entry.second;
        // Three cases need no work here: a face already gathered through another file, a location
        // the first loop left out, and a file already gone through. The location tests match the
        // first loop's; if they differed, fileIndex.at below could throw.
        if (collected.count(info.fontID) != 0 || info.location == kLocationType_Vault ||
            info.location == kLocationType_Google || !filesRead.insert(info.activationFile.GetFullPath()).second)
            continue;
        // Relies on faces having one entry per element of files, in the same order.
        const std::vector<TUInt32>& ids = faces[fileIndex.at(info.activationFile.GetFullPath())].faceIDs;
        // The file was taken from a face's own record, so finding no faces at all for it is
        // treated as an error rather than as nothing to add.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ids.empty(), CoreErrorCodes::kNotFound);
        // For a file with faces 5, 6 and 7 and a request for 5, this gathers 6 and 7.
        for (TUInt32 id : ids)
            if (requested.count(id) == 0)
                collected.insert(id);
    }
    additional.assign(collected.begin(), collected.end());
    return 0;
}

TUInt32 GFontActivationManager::GetDatabaseConnection(TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

TUInt32 GFontActivationManager::WriteFontActivationToDatabase(TDatabasePtr& db, TUInt32 userID, TUInt32 fontID,
                                                              TUInt64 token, EActivationMode mode)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    // The first design mode exists only in the requesting process. The
    // state's statements keep a savepoint of their own, so a batch of
    // thousands of faces takes no second one per face.
    if (mode != kActivationMode_designPluginAuto)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetActivationState(db, userID, fontID, mode, token));
    return 0;
}

TUInt32 GFontActivationManager::WriteActivationInfoToDatabase(TDatabasePtr& db, TUInt32 userID,
                                                              const TActivationMap& map)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    // One batch of statements for the whole map: at start-up and for large
    // requests it holds thousands of faces.
    std::vector<GOrchidraSql::SActivationState> states;
    states.reserve(map.size());
    // Faces in the first design mode are left out, by the same rule as in
    // WriteFontActivationToDatabase, so this batch leaves their state in the database alone.
    for (const TActivationMap::value_type& entry : map)
        if (entry.second.eMode != kActivationMode_designPluginAuto)
            states.push_back({entry.second.fontID, entry.second.eMode, entry.second.activationToken});
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetActivationStates(db, userID, states));
    return 0;
}

TUInt32 GFontActivationManager::WriteActivationInfoToDatabase(const TActivationMap& map)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteActivationInfoToDatabase(db, GetActivationUserID(db), map));
    return 0;
}

TUInt32 GFontActivationManager::MarkFontAsBroadcasted(TUInt32 fontID, TActivationMap& map)
{
    TActivationMap::iterator it = map.find(fontID);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, it == map.end(), CoreErrorCodes::kNotFound);
    it->second.bBroadcasted = true;
    return 0;
}

// ---- Environment ----

TUInt32 GFontActivationManager::GetProductMode(GOrchidraConfig::EProductMode& mode)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProductMode(mode));
    return 0;
}

TUInt32 GFontActivationManager::GetIsClient(bool& isClient) const
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    return 0;
}

GTaskThread* GFontActivationManager::GetCurrentTaskThread()
{
    return GetTaskManager().GetCurrentTaskThread();
}

GTaskManager& GFontActivationManager::GetTaskManager()
{
    return GTaskManager::GetSharedInstance();
}

TUInt32 GFontActivationManager::CanActivateFonts(bool& canActivate) const
{
    return GTressorySessionManager::GetSharedInstance().GetIsLoggedIn(canActivate);
}

TUInt32 GFontActivationManager::CreateFontQuery(boost::shared_ptr<GFontQuery>& query) const
{
    query.reset(new GFontQuery());
    return 0;
}

TUInt32 GFontActivationManager::CreateSmartSetQuery(EFontMatchCriteria criteria,
                                                    bool bLimitActivationQueriesToLoggedInUser,
                                                    boost::shared_ptr<GSmartSetQuery>& query) const
{
    query.reset(new GSmartSetQuery(criteria, bLimitActivationQueriesToLoggedInUser));
    return 0;
}

TUInt32 GFontActivationManager::RunSmartSetQuery(TDatabasePtr& db, bool bLimit,
                                                 const std::vector<std::pair<EQueryTarget, std::string> >& terms,
                                                 const std::vector<std::string>& columns, GSqliteResultset& rs) const
{
    // kFontMatchCriteria_All joins the terms, so a face must meet every one of them.
    boost::shared_ptr<GSmartSetQuery> smartSet;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateSmartSetQuery(kFontMatchCriteria_All, bLimit, smartSet));
    for (const std::pair<EQueryTarget, std::string>& term : terms)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, smartSet->AddQueryTerm(term.first, kQueryOperator_Matches, term.second));
    boost::shared_ptr<GFontQuery> query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddSmartSet(smartSet));
    // The limit to the logged-in user is set in two places, the smart set and the query around it,
    // so lifting it takes both: CreateSmartSetQuery was given false above, and this lifts the
    // query's own.
    if (!bLimit)
        query->SetOverrideLimitQueriesToLoggedInUser(true);
    for (const std::string& column : columns)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(column));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(*query, rs));
    return 0;
}

TUInt32 GFontActivationManager::GetActivationUserID(TDatabasePtr& db)
{
    // No failure reaches the caller: outside a client, with nobody logged in, or after an error,
    // the result is kNoUserId. Errors are logged, while kNotFound from the login look-up is the
    // normal logged-out case and passes silently.
    bool isClient = false;
    const TUInt32 err = GOrchidraConfig::GetIsClient(isClient);
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Database", err);
        return GServerUserTableDef::kNoUserId;
    }
    if (!isClient)
        return GServerUserTableDef::kNoUserId;
    unsigned int userID = GServerUserTableDef::kNoUserId;
    const TUInt32 loginErr = GOrchidraSql::GetLoggedInUserID(db, userID);
    if (loginErr == CoreErrorCodes::kNotFound)
        return GServerUserTableDef::kNoUserId;
    if (loginErr != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Database", loginErr);
        return GServerUserTableDef::kNoUserId;
    }
    return userID;
}

// ---- Deactivation and queries ----

TUInt32 GFontActivationManager::DeactivateFont(TUInt32 fontID, bool deactivateServerPermActiveFonts,
                                               TActivationMap& map)
{
    GFontActivationUtils::TFontInfoVector infos;
    TUInt32 err = GFontActivationUtils::GetSharedInstance().GetSFontInfo(std::vector<TUInt32>(1, fontID), infos);
    // An unknown face reads as no record at all.
    if (err == 0 && infos.size() != 1)
        err = GFontActivationUtils::kInvalidFontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    err = DeactivateFont(infos.front(), deactivateServerPermActiveFonts, map);
    // A refusal because the face is required is an expected outcome, logged as information but
    // returned like other errors.
    CHK_ERR(err == kCantChangeRequiredFontActivation ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error,
            kLogId, err);
    return 0;
}

TUInt32 GFontActivationManager::DeactivateFont(const SFontInfo& info, bool deactivateServerPermActiveFonts,
                                               TActivationMap& map)
{
    if (info.fontID == 0)
        return 0;
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsClient(isClient));
    // The refusals come before the test for an inactive face, so a client asking about a system
    // face gets kCantDeActivateSystemFonts even when it is already inactive. Outside a client,
    // only the required system faces are refused for their location.
    const bool bSystem = GFontFaceTableDef::IsSystemFontLocation(info.location);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, isClient && bSystem, kCantDeActivateSystemFonts);
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, bSystem && info.systemFontKind == kSystemFontKind_Required,
             kCantChangeRequiredFontActivation);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !deactivateServerPermActiveFonts && info.mode == kActivationMode_serverPermanent,
             kCantChangeRequiredFontActivation);
    // Already inactive counts as success and leaves the map untouched.
    if (info.mode == kActivationMode_invalid || info.mode == kActivationMode_inactive)
        return 0;
    if (IsDesignMode(info.mode))
    {
        // The map record alone carries the change here; the caller still has to write the map for
        // the database to show it. A face the map already holds also loses its old token.
        TActivationMap::iterator it = map.find(info.fontID);
        if (it != map.end())
        {
            it->second.eMode = kActivationMode_inactive;
            it->second.activationToken = 0;
            return 0;
        }
        SFontActivationInfo record;
        record.fontID = info.fontID;
        record.eMode = kActivationMode_inactive;
        CHK_ERR(GLogger::kLoggingLevel_Error, "FontManager", AddActivationInfoToContainer(record, map));
        return 0;
    }
    // The references live until the method returns, so they are held across the OS call that
    // follows. If retaining fails, the method ends before the OS is asked to deactivate anything.
    TAssetRefs refs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetOrchidraAssetRefsForFontID(info.fontID, kAcquireAssetHint_Deactivate, refs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            OSDeactivateFont(info.fontID, info.postScriptName, info.activationFile, info.fontType,
                             info.activationToken, map));
    return 0;
}

TUInt32 GFontActivationManager::GetActivationMode(TUInt32 fontID, EActivationMode& mode)
{
    // Set first, so the mode is defined on each failure below and is the answer for a face without
    // an activation row.
    mode = kActivationMode_inactive;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    boost::shared_ptr<GFontQuery> query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->FontsByIds(std::vector<TUInt32>(1, fontID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(GOrchidraColumnID::GetActivationStateColumnName()));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(*query, rs));
    // An unknown face gives no row and ends here with kNotFound, whereas a known face without a
    // state passes on and reads as a null column.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
    EActivationMode read = kActivationMode_inactive;
    const TUInt32 err = GSqliteResultset::GetEnumValue(rs, 0, GOrchidraColumnID::GetActivationStateColumnName(), read);
    // No activation row: the face is inactive.
    if (err == CoreErrorCodes::kNullPointer)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    mode = read;
    return 0;
}

TUInt32 GFontActivationManager::GetIsFontActive(TUInt32 fontID, bool& active, EActivationMode& mode)
{
    active = false;
    mode = kActivationMode_inactive;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetActivationMode(fontID, mode));
    // Both inactive modes give success with active false, while mode still tells the caller which
    // of the two it was; an invalid mode is an error instead.
    if (mode == kActivationMode_inactive || mode == kActivationMode_inactiveUserPermanent)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mode == kActivationMode_invalid, CoreErrorCodes::kError);
    active = true;
    return 0;
}

TUInt32 GFontActivationManager::GetIsFontActive(TUInt32 fontID, bool& active)
{
    EActivationMode mode = kActivationMode_inactive;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsFontActive(fontID, active, mode));
    return 0;
}

TUInt32 GFontActivationManager::GetActiveFontFiles(const std::vector<std::string>& candidates,
                                                   std::vector<std::string>& activeFiles)
{
    std::vector<GActiveFontScanner::SActiveScannerInfo> reported;
    const TUInt32 scanned = GetOSReportedActiveFonts(reported);
    CHK_ERR(GTaskManager::StoppedOrErrorLevel(scanned), kLogId, scanned);
    for (const std::string& candidate : candidates)
    {
        if (GSystem::IsWindows())
        {
            // Windows takes each candidate as active without comparing paths; elsewhere the path
            // must equal a scanned one. Results are added to activeFiles, which is not cleared
            // first.
            activeFiles.push_back(candidate);
            continue;
        }
        for (const GActiveFontScanner::SActiveScannerInfo& info : reported)
            if (info.path == candidate)
                activeFiles.push_back(candidate);
    }
    return 0;
}

TUInt32 GFontActivationManager::GetSFontInfosFromFontsInDBMarkedActive(bool bLimitActivationQueriesToLoggedInUser,
                                                                       std::vector<SFontInfo>& infos) const
{
    infos.clear();
    boost::shared_ptr<GFontQuery> query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
    boost::shared_ptr<GSmartSetQuery> smartSet;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CreateSmartSetQuery(kFontMatchCriteria_All, bLimitActivationQueriesToLoggedInUser, smartSet));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            smartSet->AddQueryTerm(kQueryTarget_ActivationState, kQueryOperator_Matches,
                                   GSmartSetQuery::GetStrActivationState_IntendingToBeActive()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddSmartSet(smartSet));
    const TUInt32 err = GFontActivationUtils::PerformQueryAndGetResults(*query, bLimitActivationQueriesToLoggedInUser, infos);
    // No matching faces is a normal answer, given as success rather than as an error.
    if (err == GFontActivationUtils::kInvalidFontIDs)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

// ---- Asset references ----

TUInt32 GFontActivationManager::GetOrchidraAssetRefsForFontID(TUInt32 fontID, EAcquireAssetHint hint,
                                                              TAssetRefs& refs)
{
    refs.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::vector<TUInt32> assetIDs;
    // kNotFound lowers only the logging level; it is still returned to the caller, and refs stays
    // empty.
    const TUInt32 err = GOrchidraSql::GetFontFaceAssetIDs(db, std::vector<TUInt32>(1, fontID), assetIDs);
    CHK_ERR(err == CoreErrorCodes::kNotFound ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error, kLogId,
            err);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, RetainAssetRefs(assetIDs, hint, refs));
    return 0;
}

namespace
{
// Retains a reference for each of count assets, retain(ref, i) joining the
// i-th; on a failure none is kept.
template <typename FRetain>
TUInt32 RetainEach(size_t count, const FRetain& retain, GFontActivationManager::TAssetRefs& refs)
{
    // Builds the list aside and swaps it in only when complete. If the third of three fails, held
    // goes out of scope with the first two, and refs stays empty as cleared here; a count of 0
    // succeeds with no references.
    refs.clear();
    GFontActivationManager::TAssetRefs held;
    for (size_t i = 0; i < count; ++i)
    {
        boost::shared_ptr<GOrchidraAssetRef> ref(new GOrchidraAssetRef());
        // An incompatible platform or an offline server is logged only for debugging; the error
        // still ends the loop and is returned.
        const TUInt32 retainErr = retain(*ref, i);
        // The references made so far go with `held`.
        CHK_ERR(retainErr == GOrchidraAssetManager::kFontPlatformIncompatibility ||
                        retainErr == FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kOffline)
                    ? GLogger::kLoggingLevel_Debug
                    : GLogger::kLoggingLevel_Error,
                kLogId, retainErr);
        held.push_back(ref);
    }
    refs.swap(held);
    return 0;
}
}  // namespace

TUInt32 GFontActivationManager::RetainAssetRefs(const std::vector<TUInt32>& assetIDs, EAcquireAssetHint hint,
                                                TAssetRefs& refs)
{
    return RetainEach(
        assetIDs.size(), [&](GOrchidraAssetRef& ref, size_t i) { return ref.Retain(assetIDs[i], hint); }, refs);
}

TUInt32 GFontActivationManager::RetainAssetRefs(const std::vector<GOrchidraSql::SFaceAssetFile>& files,
                                                EAcquireAssetHint hint, TAssetRefs& refs,
                                                const std::shared_ptr<GOrchidraFileVault>& vault)
{
    // As above, but each reference is made from a file record already in hand, and all of them are
    // given the same vault.
    return RetainEach(
        files.size(), [&](GOrchidraAssetRef& ref, size_t i) { return ref.Retain(files[i], hint, vault); }, refs);
}
