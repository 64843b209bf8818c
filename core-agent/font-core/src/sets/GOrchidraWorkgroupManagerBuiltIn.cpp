// The libraries the agent keeps by itself: the Google web-font library and
// the local personal library of a server user.

#include "GOrchidraWorkgroupManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GOrchidraPreferences.h"
#include "GSetsInternal.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "WorkgroupManager";
const char* const kHandlerLogId = "KVMessageHandler";

// The first failure of several steps that all run.
void KeepFirst(TUInt32& first, TUInt32 code)
{
    if (first == CoreErrorCodes::kSuccess)
        first = code;
}
}  // namespace

TUInt32 GOrchidraWorkgroupManager::SetGoogleWebFontsEnabled(bool enabled)
{
    if (enabled)
    {
        TDatabasePtr db;
        CHK_ERR(kErr, kLogId, GetDatabase(db));
        bool created = false;
        TUInt32 workgroupID = 0;
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::CreateDefaultLibrary(db, GFontManagerConstants::GetGoogleMasterFontLibraryWorkgroupNameStr(),
                                                   kWorkgroupType_MasterGoogle, created, workgroupID));
    }
    CHK_ERR(kErr, kHandlerLogId, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(enabled));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kHandlerLogId, GBroadcastHelpers::BroadcastGoogleWebFontsEnabled(enabled));
    CHK_ERR_LOG(kErr, kLogId, GetLibraryServices().HandleGoogleWebFontsEnabledStateChanged());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::DeleteGoogleMasterFontLibrary()
{
    TUInt32 first = GBroadcastHelpers::PostDisableGoogleFontsStartedNotifications();
    CHK_ERR_LOG(kErr, kLogId, first);
    TUInt32 workgroupID = 0;
    TUInt32Vector fontIDs;
    const TUInt32 read = GetMasterGoogleFontIDs(workgroupID, fontIDs);
    CHK_ERR_LOG(kErr, kLogId, read);
    KeepFirst(first, read);
    // Deleting the library ends its fonts' activation and deletes those no
    // other library holds: the Google library refuses a deletion of fonts
    // alone, so none is asked for.
    if (read == CoreErrorCodes::kSuccess && workgroupID != 0)
    {
        const TUInt32 deleted = DeleteWorkgroup(workgroupID);
        CHK_ERR_LOG(kErr, kLogId, deleted);
        KeepFirst(first, deleted);
    }
    const TUInt32 finished = GBroadcastHelpers::PostDisableGoogleFontsFinishedNotifications();
    CHK_ERR_LOG(kErr, kLogId, finished);
    KeepFirst(first, finished);
    return first;
}

TUInt32 GOrchidraWorkgroupManager::GetMasterGoogleFontIDs(TUInt32& workgroupID, TUInt32Vector& fontIDs)
{
    fontIDs.clear();
    workgroupID = 0;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32Vector libraries;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDsByTypes(db, {kWorkgroupType_MasterGoogle}, libraries));
    if (libraries.empty())
        return CoreErrorCodes::kSuccess;
    workgroupID = libraries[0];
    TUInt32Set fonts;
    for (TUInt32 library : libraries)
    {
        TUInt32Set held;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, library, held));
        fonts.insert(held.begin(), held.end());
    }
    fontIDs.assign(fonts.begin(), fonts.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::LocalPersonalWorkgroupShuffle()
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    unsigned int userID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    GServerUserTableDef::EPersonalWorkgroupSetting setting = GServerUserTableDef::ePersonalWorkgroup_None;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetUserWorkgroupSetting(db, userID, setting));
    const bool wanted = setting == GServerUserTableDef::ePersonalWorkgroup_Keep;
    unsigned int workgroupID = 0;
    const TUInt32 found = GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_LocalPersonal, workgroupID);
    bool create = false;
    if (found == CoreErrorCodes::kNotFound)
    {
        create = wanted;
        if (!create)
            return CoreErrorCodes::kSuccess;
    }
    else
    {
        CHK_ERR(kErr, kLogId, found);
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
        if (type == kWorkgroupType_LocalPersonal && !wanted)
        {
            TUInt32Set fonts;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, workgroupID, fonts));
            if (!fonts.empty())
                CHK_ERR(kErr, kLogId, PrepareToDeleteFonts(TUInt32Vector(fonts.begin(), fonts.end()), {workgroupID}));
            GScopedOrchidraSqliteTransaction transaction;
            CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
            CHK_ERR(kErr, kLogId, DeleteWorkgroupFromLocalDB(workgroupID));
            CHK_ERR(kErr, kLogId, transaction.Commit());
            return CoreErrorCodes::kSuccess;
        }
        create = type == kWorkgroupType_Personal && wanted;
        if (!create)
            return CoreErrorCodes::kSuccess;
    }
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kErr, kLogId, GOrchidraSql::CreateLocalPersonalWorkgroup(db, workgroupID));
    // Everything but administering the library.
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::SetWorkgroupUserPermissions(db, userID, workgroupID, true, true, true, true, true, true, true,
                                                      true, true, true, true, true, true, true, true, true, true, true,
                                                      false));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
