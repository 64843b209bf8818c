/*
 * Answers font requests by reading their keys, calling the font manager, the conflict search or
 * the preferences, and replying with the outcome. In the handlers that reply, a single result
 * variable guards the steps: once it is not kSuccess the later work is skipped and control falls
 * through to the reply. The click handler instead leaves at the first failure, since it has no
 * reply to send. Moves into the vault and panel clicks are each serialised by a lock of their own,
 * so neither holds up the other.
 */
#include "GFontHandlers.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationUtils.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GMutex.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GOrchidraDataFacadeConstants K;
typedef std::vector<TUInt32> TIds;

// The host types a plug-in may report, generic to the last one known.
constexpr TSInt32 kSDKHostType_Generic = 0;
// The upper bound is inclusive: a host type above it is refused by the click handler, so this must
// grow when a new host is to be counted.
constexpr TSInt32 kSDKHostType_Quillo = 7;

// Serialises the read-modify-write of the stored click lists.
GMutex& ClickLock()
{
    // Being local to the function, the mutex is built on first use and is the same one for every
    // click.
    static GMutex sLock;
    return sLock;
}
}  // namespace

TUInt32 GKVMessageHandler_moveInPlaceFontsIntoVault::HandleMessage(const GKVMessage& msg)
{
    // Moves never overlap: a second request waits for the first to reply.
    static GMutex sMoveLock;
    // Taken before the request is read and held until the function returns, so the library lookup
    // and the reply below also happen inside it.
    GScopedLock lock(sMoveLock, true, new GBlockingLockStrategy());
    unsigned int workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg).Read(K::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = GOrchidraFontManager::GetSharedInstance().MoveLeftInPlaceFontsIntoTheVault(workgroupID, {});
    if (result == CoreErrorCodes::kNotFound)
    {
        // A library that has gone since the client asked has nothing to move.
        GOrchidraSql::TDatabasePtr db;
        EWorkgroupType type = kWorkgroupType_Unknown;
        // Only a library that is really not there; a failing read is no answer.
        if (GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false) == 0 &&
            GOrchidraSql::GetWorkgroupType(db, workgroupID, type) == CoreErrorCodes::kNotFound)
            result = CoreErrorCodes::kSuccess;
    }
    // A stopped move gets its own kind of reply and returns here; falling through to Reply would
    // answer the same request twice. A failure to send is logged and does not replace kStopped as
    // the returned code.
    if (result == CoreErrorCodes::kStopped)
    {
        GKVReplyMessage_TaskStopped reply(msg);
        CHK_ERR_LOG(kError, kLogId, SendReply(reply));
        return result;
    }
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_moveFonts::HandleMessage(const GKVMessage& msg)
{
    TIds fontIDs;
    TIds sources;
    int srcType = 0;
    int destType = 0;
    unsigned int destID = 0;
    // The destination type is read before the destination id, but MoveFonts takes the id first.
    // Both are plain integers, so a mix-up in the call would compile and send the fonts to the
    // wrong container.
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(K::GetOptionsKeyString_srcContainerIDs(), sources)
                         .Read(K::GetOptionsKeyString_srcContainerType(), srcType)
                         .Read(K::GetOptionsKeyString_destContainerType(), destType)
                         .Read(K::GetOptionsKeyString_destContainerID(), destID)
                         .Result();
    // The types are read as signed and converted for the call, so a client's -1 reaches the
    // manager as 4294967295 rather than being stopped here. Only a failure of the manager is
    // logged at this point, not a failed read.
    if (result == CoreErrorCodes::kSuccess)
    {
        // A negative type names no container; the manager refuses it.
        result = GOrchidraFontManager::GetSharedInstance().MoveFonts(
            fontIDs, sources, static_cast<TUInt32>(srcType), destID, static_cast<TUInt32>(destType));
        CHK_ERR_LOG(kError, kLogId, result);
    }
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_setFontsFavorite::HandleMessage(const GKVMessage& msg)
{
    TIds fontIDs;
    bool isFavorite = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_ids(), fontIDs)
                         .Read(K::GetOptionsKeyString_isFavorite(), isFavorite)
                         .Result();
    // Replaces whatever code the reads gave, so a missing key and an unreadable one look the same
    // to the client.
    if (result != CoreErrorCodes::kSuccess)
        result = CoreErrorCodes::kMissingParam;
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GOrchidraFontManager::GetSharedInstance().SetFavoriteFonts(fontIDs, isFavorite);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    return Reply(msg, result);
}

// The empty key and value keep a refusal in the shape of HandleMessage's reply, which carries no
// data of its own, and kMissingParam is the code HandleMessage uses for a failed read.
void GKVMessageHandler_setFontsFavorite::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, std::string(), GValue(), CoreErrorCodes::kMissingParam);
}

// Runs in three guarded stages: the reads, the database connection and the conflict search. If one
// of them fails, conflictIDs is still empty and the reply carries an empty list under the font id
// key together with the code.
TUInt32 GKVMessageHandler_getFontConflicts::HandleMessage(const GKVMessage& msg)
{
    TIds fontIDs;
    TIds conflictIDs;
    bool includeDisplayName = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_fontIDs(), fontIDs)
                         .Read(GFontManagerConstants::GetOptionsKeyString_includeDisplayNameInConflicts(),
                               includeDisplayName)
                         .Result();
    if (result != CoreErrorCodes::kSuccess)
        result = CoreErrorCodes::kMissingParam;
    GOrchidraSql::TDatabasePtr db;
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    std::vector<GFontActivationUtils::SConflict> conflicts;
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GFontActivationUtils::GetSharedInstance().FindConflictsAndSortViaPickBestMatch(
            fontIDs, true, includeDisplayName, conflicts);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        // One id per requested font, in the request's order: the active
        // font of the group the font fell into, 0 for none.
        for (TUInt32 fontID : fontIDs)
        {
            // Suppose the request is 5, 9 and one group holds 5 and 7 with 7 active: 5 gets 7, 9
            // is in no group and keeps 0, and the reply is 7, 0. A font that is itself the active
            // one gets its own id. An id sent twice is answered twice, which keeps the positions
            // aligned with the request.
            TUInt32 conflictID = 0;
            for (const GFontActivationUtils::SConflict& conflict : conflicts)
            {
                for (const GFontActivationUtils::SFontInfo& member : conflict.sortedConflicts)
                {
                    // The mode is tested because a group may have no active font; its members then
                    // stay at 0. The search does not stop at a match, so if a font sat in several
                    // groups with an active font, the last of them would win.
                    if (member.fontID == fontID && conflict.activatedConflict.mode != kActivationMode_invalid)
                        conflictID = conflict.activatedConflict.fontID;
                }
            }
            conflictIDs.push_back(conflictID);
        }
    }
    return Reply(msg, result, K::GetOptionsKeyString_fontIDs(), GValue(conflictIDs));
}

// Passes an empty id list under the key HandleMessage replies with, so a client can read a refusal
// the same way as a failed search.
void GKVMessageHandler_getFontConflicts::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    Refuse(msg, code, sentence, K::GetOptionsKeyString_fontIDs(), GValue(TIds()), CoreErrorCodes::kMissingParam);
}

TUInt32 GKVMessageHandler_getDatabaseSchemaVersion::HandleMessage(const GKVMessage& msg)
{
    // No connection is requested and no key is read: the number comes from a freshly built schema
    // definition, and the reply is sent with kSuccess.
    const GOrchidraSchemaDef schema;
    return Reply(msg, CoreErrorCodes::kSuccess, GOrchidraFacadeConstants::GetOptionsKeyString_databaseSchemaVersion(),
                 GValue(static_cast<unsigned int>(schema.GetSchemaVersion())));
}

TUInt32 GKVMessageHandler_trackFontPanelClick::HandleMessage(const GKVMessage& msg)
{
    GScopedLock lock(ClickLock(), true, new GBlockingLockStrategy());
    CHK_LOCK(kError, kLogId, lock);
    unsigned int fontID = 0;
    std::string version;
    int hostInt = 0;
    // The host type is read as a signed number so that a negative one can be seen by the range
    // check below.
    const TUInt32 result = GKVRequestReader(msg)
                               .Read(K::GetOptionsKeyString_id(), fontID)
                               .Read(K::GetOptionsKeyString_version(), version)
                               .Read(K::GetOptionsKeyString_ESDKHostType(), hostInt)
                               .Result();
    // These checks leave the function with the given code, which goes to the caller and the log
    // only. A failed read becomes kMissingParam whatever its own code was.
    CHK_COND(kError, kLogId, result != CoreErrorCodes::kSuccess, CoreErrorCodes::kMissingParam);
    // Both ends of the range are allowed: 0 and 7 pass, while -1 and 8 end here before the stored
    // click lists are touched.
    CHK_COND(kError, kLogId, hostInt < kSDKHostType_Generic || hostInt > kSDKHostType_Quillo,
             CoreErrorCodes::kInvalidParam);
    CHK_ERR(kError, kLogId, GOrchidraPreferences::GetSharedInstance().TrackFontPanelClick(fontID, version, hostInt));
    return CoreErrorCodes::kSuccess;
}
