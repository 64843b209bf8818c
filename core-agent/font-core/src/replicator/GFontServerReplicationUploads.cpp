// The first two steps of a pass: what exists locally in server libraries
// but not yet on the server. Sets without a server UUID are created there;
// font links still flagged not uploaded go up, per set and then per library,
// and a library the user may only read loses its pending fonts locally.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"

namespace
{
using namespace FontServerReplication;
}  // namespace

// The list of sets is read once, before the loop, and the first failed lookup or creation ends the
// call, so the sets after it are not tried. setUUID starts empty for each set and is not read
// after the call.
TUInt32 GFontServerReplicationEngine::UploadUnuploadedSets()
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector setIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetUnuploadedSets(db, setIDs));
    for (TUInt32 setID : setIDs)
    {
        unsigned int workgroupID = 0;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
        GUuid setUUID;
        CHK_ERR(kError, kLogId, GetFontServerProxy().CreateSetRecursively(true, workgroupID, setID, setUUID));
    }
    return CoreErrorCodes::kSuccess;
}

// Works in two rounds with different error handling. In the set round every failure is logged and
// the loop goes on; in the library round a failed lookup ends the call, while a failed upload is
// just logged. A kSuccess result therefore does not mean that every pending font went up.
TUInt32 GFontServerReplicationEngine::UploadUnuploadedFonts()
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Vector setIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetSetsWithUnuploadedFonts(db, setIDs));
    GFontServerProxy& proxy = GetFontServerProxy();

    // Per set: a failure leaves the set's links pending for the next pass.
    for (TUInt32 setID : setIDs)
    {
        unsigned int workgroupID = 0;
        CHK_ERR_LOG(kDebug, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
        // The lookup above logs its error without returning, so this test on the initial zero
        // stops a set whose library was not found.
        if (workgroupID == 0)
            continue;
        // Declared inside the loop so that a failed lookup cannot leave the previous set's UUIDs
        // or fonts in place; the emptiness test below relies on that.
        GUuid libraryUUID, setUUID;
        unsigned int version = 0;
        TUInt32Set pending;
        CHK_ERR_LOG(kDebug, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUUID, version));
        CHK_ERR_LOG(kDebug, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, setUUID, version));
        CHK_ERR_LOG(kDebug, kLogId, GOrchidraSql::GetUploadedFontsForSet(db, setID, false, pending));
        if (libraryUUID.empty() || setUUID.empty() || pending.empty())
            continue;
        CHK_ERR_LOG(kDebug, kLogId, proxy.AddFonts(true, pending, workgroupID, libraryUUID, setID, setUUID));
    }

    TUInt32Vector workgroupIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupsWithUnuploadedFonts(db, workgroupIDs));
    for (TUInt32 workgroupID : workgroupIDs)
    {
        bool canAdd = false;
        // A failure has to end the call here: canAdd is false after an error, and false leads to
        // the local deletion below.
        CHK_ERR(kError, kLogId, GetUserCanAddFontsToLibrary(workgroupID, canAdd));
        GUuid libraryUUID;
        unsigned int version = 0;
        TUInt32Set pending;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUUID, version));
        CHK_ERR(kError, kLogId, GOrchidraSql::GetUploadedFontsForWorkgroup(db, workgroupID, false, pending));
        // Comes before the UUID test, so a read-only library loses its pending fonts even when it
        // has no server UUID.
        if (!canAdd)
        {
            CHK_ERR(kError, kLogId, DeleteFontsPendingUploadFromLocalDB(workgroupID));
            continue;
        }
        if (libraryUUID.empty() || pending.empty())
            continue;
        // Set id 0 with the empty UUID makes this an upload to the library itself, outside any
        // set.
        CHK_ERR_LOG(kDebug, kLogId, proxy.AddFonts(true, pending, workgroupID, libraryUUID, 0, GUuid::kEmptyUuid));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::GetUserCanAddFontsToLibrary(TUInt32 workgroupID, bool& canAdd)
{
    canAdd = false;
    SWorkgroupPermissions permissions;
    CHK_ERR(kError, kLogId, GetFontServerProxy().GetLibraryPermissions(workgroupID, permissions));
    canAdd = !permissions.isReadOnly;
    return CoreErrorCodes::kSuccess;
}

// Reads the pending links again instead of taking the caller's list, so it can be called with just
// a library id.
TUInt32 GFontServerReplicationEngine::DeleteFontsPendingUploadFromLocalDB(TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32Set pending;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetUploadedFontsForWorkgroup(db, workgroupID, false, pending));
    if (!pending.empty())
        CHK_ERR(kError, kLogId, RemoveFontsFromLibraryLocalDB(workgroupID, TIdVector(pending.begin(), pending.end())));
    return CoreErrorCodes::kSuccess;
}
