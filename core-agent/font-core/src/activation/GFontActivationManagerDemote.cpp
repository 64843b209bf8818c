// Server-permanent faces that lose that status: in the client-server edition
// they stay active as the user's own permanent activations, in the thin
// client they are deactivated.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedSqliteTransaction.h"

namespace
{
// Returns 0 at once when this is not a client, and otherwise takes one of two branches by product
// mode. Both branches fill the same pair of parallel lists, face ID and new mode, and
// BroadcastChanges runs only after the branch has written its results to the database. An error on
// the way returns before the broadcast.
const char* const kLogId = "Font Activator";
}  // namespace

TUInt32 GFontActivationManager::DemoteServerPermFonts(const std::set<TUInt32>& vFontIDs)
{
    GOrchidraConfig::EProductMode productMode = GOrchidraConfig::eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProductMode(productMode));
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsClient(isClient));
    if (!isClient)
        return 0;
    std::vector<TUInt32> changed;
    std::vector<EActivationMode> modes;
    if (productMode == GOrchidraConfig::eThinClient)
    {
        // The lock is checked here, not taken, so a caller in thin-client mode must already hold
        // it.
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsLocked(), GScopedLock::kFailedToAcquireLock);
        TActivationMap map;
        for (TUInt32 fontID : vFontIDs)
        {
            const TUInt32 err = DeactivateFont(fontID, true, map);
            // kInvalidFontIDs does not end the loop: such an ID is still listed as inactive below,
            // while any other error stops the demotion.
            if (err != 0 && err != GFontActivationUtils::kInvalidFontIDs)
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
            changed.push_back(fontID);
            modes.push_back(kActivationMode_inactive);
        }
        // The OS changes of the deactivations are recorded like any others.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteActivationInfoToDatabase(map));
    }
    else
    {
        GFontActivationUtils::TFontInfoVector infos;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GFontActivationUtils::GetSharedInstance().GetSFontInfo(
                    std::vector<TUInt32>(vFontIDs.begin(), vFontIDs.end()), infos));
        if (infos.empty())
            return 0;
        TDatabasePtr db;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
        const TUInt32 userID = GetActivationUserID(db);
        GScopedSqliteTransaction transaction;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        for (const SFontInfo& info : infos)
        {
            // A face in another mode keeps it and is not broadcast. If 4 is server-permanent and 9
            // is inactive, only 4 is rewritten and announced.
            if (info.mode != kActivationMode_serverPermanent)
                continue;
            // The existing activation token is written back with the new mode, so the row still
            // refers to the same activation.
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    WriteFontActivationToDatabase(db, userID, info.fontID, info.activationToken,
                                                  kActivationMode_userPermanent));
            changed.push_back(info.fontID);
            modes.push_back(kActivationMode_userPermanent);
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    }
    BroadcastChanges(changed, modes);
    return 0;
}
