// The font manager's moves of fonts between the containers of a library.

#include "GOrchidraFontManager.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerInternal.h"
#include "GFontManagerConstants.h"
#include "GOrchidraSetManager.h"
#include "GScopedOrchidraSqliteTransaction.h"

using namespace GFontManagerInternal;

namespace
{
// Moves fonts from one or more source containers into a destination, keeping the font server, the
// local database and the set manager in step. MoveFonts checks containers and fonts, has
// DetermineFontMoveType name the kind of move, then checks connection and rights before it changes
// anything. In a server library the server goes first, so a refusal there leaves the local rows as
// they were. The local move runs in its own transaction, and the set manager hears of it only
// after the commit. Of the kinds that can be named, only the two ending in a set of the same
// library are carried out.
bool IsServerLibrary(EWorkgroupType type)
{
    return type == kWorkgroupType_FontServer || type == kWorkgroupType_Cohortia;
}
}  // namespace

// Forwards to the shared set manager. MoveFonts passes the destination set as setIDs and the fonts
// taken out of source sets as fontIDs; one of them may be empty, but it skips the call when both
// are.
TUInt32 GOrchidraFontManager::ProcessFontsFromServerPermActiveSetChanges(const std::set<TUInt32>& setIDs,
                                                                        const std::set<TUInt32>& fontIDs)
{
    return GOrchidraSetManager::GetSharedInstance().ProcessFontsFromServerPermActiveSetChanges(setIDs, fontIDs);
}

// Names the kind of move without asking whether the containers exist or the move is allowed; that
// is left to the caller. Libraries are looked up only when the destination is a set, because the
// kinds ending in a workgroup do not tell same from different. moveType is written only on
// success.
TUInt32 GOrchidraFontManager::DetermineFontMoveType(TDatabasePtr& db, EContainerType srcType, EContainerType destType,
                                                    const TIdVector& srcContainerIDs, TUInt32 destContainerID,
                                                    ETypeMoveFont& moveType)
{
    const bool srcIsSet = srcType == kContainerType_set;
    const bool destIsSet = destType == kContainerType_set;
    CHK_COND(kError, kLogId, (!srcIsSet && srcType != kContainerType_workgroup) ||
                                 (!destIsSet && destType != kContainerType_workgroup),
             CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, srcContainerIDs.empty(), CoreErrorCodes::kInvalidParam);
    if (!srcIsSet && !destIsSet)
    {
        moveType = kTypeMoveFont_workgroupToWorkgroup;
        return CoreErrorCodes::kSuccess;
    }
    if (srcIsSet && !destIsSet)
    {
        moveType = kTypeMoveFont_setToWorkgroup;
        return CoreErrorCodes::kSuccess;
    }
    unsigned int destLibrary = 0;
    CHK_ERR(kError, kLogId, S::GetWorkgroupIDFromSetID(db, destContainerID, destLibrary));
    if (srcIsSet)
    {
        unsigned int srcLibrary = 0;
        // Only the first source set is looked up, so the caller must have made sure that they all
        // share one library. With source set 4 and destination set 5 both in library 7 the
        // same-workgroup type results; with set 5 in library 8 it is the different-workgroup type.
        CHK_ERR(kError, kLogId, S::GetWorkgroupIDFromSetID(db, srcContainerIDs[0], srcLibrary));
        moveType = srcLibrary == destLibrary ? kTypeMoveFont_setToSetSameWorkgroup
                                             : kTypeMoveFont_setToSetDifferentWorkgroup;
        return CoreErrorCodes::kSuccess;
    }
    // A workgroup source is itself the library, so its ID is compared directly with the library
    // that owns the destination set.
    moveType = destLibrary == srcContainerIDs[0] ? kTypeMoveFont_workgroupToSetSameWorkgroup
                                                 : kTypeMoveFont_workgroupToSetDifferentWorkgroup;
    return CoreErrorCodes::kSuccess;
}

// The checks run from cheap to costly and all come before the first change. Failures are returned
// as codes and also sent as a task notification, except for a stop.
TUInt32 GOrchidraFontManager::MoveFonts(const TIdVector& fontIDs, const TIdVector& srcContainerIDs,
                                        TUInt32 srcContainerType, TUInt32 destContainerID, TUInt32 destContainerType)
{
    // Stays 0 until the checks on the move itself are passed, so a move refused early closes its
    // progress with 0 of 0 and a later one with 3 of 3.
    TUInt32 maximum = 0;
    // The work sits in a lambda so that each early return still reaches the error notification and
    // the closing progress report below.
    const TUInt32 result = [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        GBroadcastHelpers::ReportTaskThreadProgress(C::GetProgressTitle_MoveFontsString(),
                                                    C::GetProgressMsg_MoveFontsProcessingString(), 1, 0);
        const bool srcIsSet = srcContainerType == kContainerType_set;
        const bool destIsSet = destContainerType == kContainerType_set;
        // Values from outside that name no kind of container.
        CHK_COND(kError, kLogId, (!srcIsSet && srcContainerType != kContainerType_workgroup) ||
                                     (!destIsSet && destContainerType != kContainerType_workgroup),
                 CoreErrorCodes::kInvalidParam);
        CHK_COND(kError, kLogId, srcContainerIDs.empty(), kInvalidMove);
        const bool destAmongSources =
            std::find(srcContainerIDs.begin(), srcContainerIDs.end(), destContainerID) != srcContainerIDs.end();
        // IDs are compared only when both sides are of the same kind: set 5 and workgroup 5 are
        // different containers that happen to share a number.
        CHK_COND(kError, kLogId, srcIsSet == destIsSet && destAmongSources, kInvalidMove);

        unsigned int srcLibrary = 0;
        if (srcIsSet)
        {
            for (size_t i = 0; i < srcContainerIDs.size(); ++i)
            {
                bool exists = false;
                CHK_ERR(kError, kLogId, S::DoesSetExist(db, srcContainerIDs[i], exists));
                CHK_COND(kError, kLogId, !exists, kSrcContainerDoesNotExist);
                unsigned int library = 0;
                CHK_ERR(kError, kLogId, S::GetWorkgroupIDFromSetID(db, srcContainerIDs[i], library));
                // All source sets must lie in one library. The first pass has nothing to compare
                // with, hence i > 0; sets in libraries 7 and 7 leave srcLibrary at 7, while 7 and
                // 8 end the move here.
                CHK_COND(kError, kLogId, i > 0 && library != srcLibrary, kInvalidMove);
                srcLibrary = library;
            }
            CHK_COND(kError, kLogId, !destIsSet && destContainerID == srcLibrary, kInvalidMove);
        }
        else
        {
            // Several sources are accepted only as sets; a workgroup source must stand alone, as
            // its ID becomes srcLibrary.
            CHK_COND(kError, kLogId, srcContainerIDs.size() != 1, kInvalidMove);
            bool exists = false;
            CHK_ERR(kError, kLogId, S::DoesWorkgroupExist(db, srcContainerIDs[0], exists));
            CHK_COND(kError, kLogId, !exists, kSrcContainerDoesNotExist);
            srcLibrary = srcContainerIDs[0];
        }
        EWorkgroupType libraryType = kWorkgroupType_Unknown;
        CHK_ERR(kError, kLogId, S::GetWorkgroupType(db, srcLibrary, libraryType));

        if (destIsSet)
        {
            bool exists = false;
            CHK_ERR(kError, kLogId, S::DoesSetExist(db, destContainerID, exists));
            CHK_COND(kError, kLogId, !exists, kDestContainerDoesNotExist);
            unsigned int destLibrary = 0;
            CHK_ERR(kError, kLogId, S::GetWorkgroupIDFromSetID(db, destContainerID, destLibrary));
            CHK_COND(kError, kLogId, destLibrary != srcLibrary, kInvalidMove);
        }
        else
        {
            bool exists = false;
            CHK_ERR(kError, kLogId, S::DoesWorkgroupExist(db, destContainerID, exists));
            CHK_COND(kError, kLogId, !exists, kDestContainerDoesNotExist);
            // With the checks above, this turns away every workgroup destination: another library
            // fails here, and the source's own library has already failed, either as one of the
            // sources or as the library holding the source sets.
            CHK_COND(kError, kLogId, destContainerID != srcLibrary, kInvalidMove);
        }

        // One font outside the source rejects the whole move, so there is no partial move of the
        // remaining fonts.
        for (TUInt32 fontID : fontIDs)
        {
            bool inSource = false;
            if (srcIsSet)
                CHK_ERR(kError, kLogId, S::IsFontInSets(db, fontID, srcContainerIDs, inSource));
            else
                CHK_ERR(kError, kLogId, S::IsFontInWorkgroups(db, fontID, srcContainerIDs, inSource));
            CHK_COND(kError, kLogId, !inSource, kFontNotInSourceContainer);
        }

        ETypeMoveFont moveType = kTypeMoveFont_setToSetDifferentWorkgroup;
        // The casts are sound because both values were compared with the two known container types
        // above. The starting value of moveType is one that the next check rejects.
        CHK_ERR(kError, kLogId,
                DetermineFontMoveType(db, static_cast<EContainerType>(srcContainerType),
                                      static_cast<EContainerType>(destContainerType), srcContainerIDs,
                                      destContainerID, moveType));
        CHK_COND(kError, kLogId,
                 moveType != kTypeMoveFont_setToSetSameWorkgroup &&
                     moveType != kTypeMoveFont_workgroupToSetSameWorkgroup,
                 kInvalidMove);

        GFontServerProxy& server = GetFontServerProxy();
        const bool onServer = IsServerLibrary(libraryType);
        // Connection matters only for libraries kept on a server; it is tested before the first
        // server call, so an offline client changes nothing.
        CHK_COND(kError, kLogId, onServer && !server.IsOnline(), GFontServerProxy::kFailedToConnect);
        maximum = 3;
        // Font-server libraries enforce their own rights; every other one
        // is asked here (a team library's read-only flag, a local library's
        // membership in the client modes).
        if (libraryType != kWorkgroupType_FontServer)
        {
            GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
            CHK_ERR(kError, kLogId, GetProductMode(mode));
            GPermissionGate gate(db, mode, server);
            CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_Write, srcLibrary));
        }
        if (onServer)
        {
            // Only a move between sets has something to take away. From a workgroup to one of its
            // sets, the fonts stay in the library and are just added to the set.
            if (moveType == kTypeMoveFont_setToSetSameWorkgroup)
            {
                for (TUInt32 setID : srcContainerIDs)
                    CHK_ERR(kError, kLogId, server.DeleteFontsFromSet(fontIDs, setID, srcLibrary));
            }
            CHK_ERR(kError, kLogId, server.AddFontsToSets(TIdVector{destContainerID}, fontIDs, srcLibrary));
        }

        {
            // The block limits the transaction to the local move, so the lookups and the set
            // manager call below run after it has ended.
            GScopedOrchidraSqliteTransaction transaction;
            CHK_ERR(kError, kLogId,
                    transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
            CHK_ERR(kError, kLogId, S::MoveFonts(db, fontIDs, srcContainerIDs, destContainerID, moveType));
            CHK_ERR(kError, kLogId, transaction.Commit());
        }

        // The destination is recorded as a set, the sources as the fonts they lost. Moving fonts
        // 11 and 12 from a set that is not server-permanently active into set 5 that is gives {5}
        // and no removed fonts; the opposite direction gives no sets and {11, 12}.
        std::set<TUInt32> serverPermSets;
        std::set<TUInt32> removedFonts;
        if (destIsSet)
        {
            bool serverPerm = false;
            CHK_ERR(kError, kLogId, S::ContainsAtLeastOneServerPermActiveSets(db, TIdVector{destContainerID}, serverPerm));
            if (serverPerm)
                serverPermSets.insert(destContainerID);
        }
        if (srcIsSet)
        {
            bool serverPerm = false;
            CHK_ERR(kError, kLogId, S::ContainsAtLeastOneServerPermActiveSets(db, srcContainerIDs, serverPerm));
            if (serverPerm)
                removedFonts.insert(fontIDs.begin(), fontIDs.end());
        }
        if (serverPermSets.empty() && removedFonts.empty())
            return CoreErrorCodes::kSuccess;
        CHK_ERR(kError, kLogId, ProcessFontsFromServerPermActiveSetChanges(serverPermSets, removedFonts));
        return CoreErrorCodes::kSuccess;
    }();
    // A stop is the user's or task's own ending and not an error to announce, but it still gets
    // the closing progress report.
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_MoveFontsGenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(C::GetProgressTitle_MoveFontsString(),
                                                C::GetProgressMsg_MoveFontsCompleteString(), maximum, maximum);
    return result;
}
