/*
 * Answers permission questions by narrowing them down to one library at a time. The checks for
 * fonts and sets first look up the libraries that hold them, then send each library through
 * CheckWorkgroup, which chooses by library type between passing, asking the font server and
 * reading the local permissions row. Mode, user and server answers are read when first needed and
 * kept in the object, so one gate keeps giving answers from the same state. The first check that
 * does not succeed ends the operation and its code goes back to the caller.
 */
#include "GPermissionGate.h"

#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerProxy.h"
#include "GLibraryFontsPreflight.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "WorkgroupManager";
constexpr GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

typedef GFontWorkgroupUserPermissionsTableDef TPermissions;

// The permissions-row flag of each permission; Write has none (a
// membership is enough).
const std::string* PermissionColumn(EWorkgroupPermission permission)
{
    switch (permission)
    {
    case kWorkgroupPermission_Write: return nullptr;
    case kWorkgroupPermission_Collect: return &TPermissions::GetCanExportFontsColumnName();
    case kWorkgroupPermission_AddFonts: return &TPermissions::GetCanAddFontsColumnName();
    case kWorkgroupPermission_DeleteFonts: return &TPermissions::GetCanDeleteFontsColumnName();
    case kWorkgroupPermission_ExportFonts: return &TPermissions::GetCanExportFontsColumnName();
    case kWorkgroupPermission_CreateSharedSets: return &TPermissions::GetCanCreateSharedSetsColumnName();
    case kWorkgroupPermission_ModifyAnySharedSet: return &TPermissions::GetCanModifyAnySharedSetColumnName();
    case kWorkgroupPermission_CreateServerPermActiveSets:
        return &TPermissions::GetCanCreateServerPermActiveSetsColumnName();
    case kWorkgroupPermission_RenameFamily: return &TPermissions::GetCanRenameFamilyColumnName();
    case kWorkgroupPermission_RegroupFamily: return &TPermissions::GetCanRegroupFamilyColumnName();
    case kWorkgroupPermission_ModStylesList: return &TPermissions::GetCanModStylesListColumnName();
    case kWorkgroupPermission_ModClassificationsList:
        return &TPermissions::GetCanModClassificationsListColumnName();
    case kWorkgroupPermission_ModKeywordsList: return &TPermissions::GetCanModKeywordsListColumnName();
    case kWorkgroupPermission_ModFoundryList: return &TPermissions::GetCanModFoundryListColumnName();
    case kWorkgroupPermission_ApplyStyles: return &TPermissions::GetCanApplyStylesColumnName();
    case kWorkgroupPermission_ApplyClassifications: return &TPermissions::GetCanApplyClassificationsColumnName();
    case kWorkgroupPermission_ApplyKeywords: return &TPermissions::GetCanApplyKeywordsColumnName();
    case kWorkgroupPermission_ApplyLicenses: return &TPermissions::GetCanApplyLicensesColumnName();
    case kWorkgroupPermission_ApplyFoundries: return &TPermissions::GetCanApplyFoundriesColumnName();
    case kWorkgroupPermission_ActivateFonts: return &TPermissions::GetCanActivateFontsColumnName();
    }
    // Reached only by a value without a case. CheckLocalWorkgroup takes null to mean that a
    // membership is enough, so a new permission needs its own case above.
    return nullptr;
}

// Two codes let the caller tell a library that will not give its content away from one that may
// not be changed.
TUInt32 RefusalFor(EWorkgroupPermission permission)
{
    return permission == kWorkgroupPermission_Collect ? GPermissionGate::kFromRestrictedWorkgroup
                                                      : GPermissionGate::kRestrictedWorkgroup;
}

}  // namespace

// Leaves the product mode open; ReadModeAndUser reads it from the configuration when a local
// library is first checked.
GPermissionGate::GPermissionGate(const GOrchidraSql::TDatabasePtr& db)
    : mDb(db),
      mModeKnown(false),
      mProductMode(GOrchidraConfig::eUnknown),
      mFontServer(GFontServerProxy::GetSharedInstance()),
      mUserRead(false),
      mIsClient(false),
      mLoggedIn(false),
      mIsServerAdmin(false),
      mUserID(0)
{
}

// With the mode given here, ReadModeAndUser skips the configuration but still reads the user from
// the database.
GPermissionGate::GPermissionGate(const GOrchidraSql::TDatabasePtr& db, GOrchidraConfig::EProductMode productMode,
                                 GFontServerProxy& fontServer)
    : mDb(db),
      mModeKnown(true),
      mProductMode(productMode),
      mFontServer(fontServer),
      mUserRead(false),
      mIsClient(false),
      mLoggedIn(false),
      mIsServerAdmin(false),
      mUserID(0)
{
}

// Fills the user fields once. mUserRead is set only at the end, so after a failure the next call
// tries everything again. In standalone mode the user is not looked up, and mLoggedIn stays false
// and mUserID 0.
TUInt32 GPermissionGate::ReadModeAndUser()
{
    if (mUserRead)
        return CoreErrorCodes::kSuccess;
    CHK_NULL(kErr, kLogId, mDb.get(), CoreErrorCodes::kInvalidParam);
    if (!mModeKnown)
        CHK_ERR(kErr, kLogId, GOrchidraConfig::GetProductMode(mProductMode));
    switch (mProductMode)
    {
    case GOrchidraConfig::eStandalone: mIsClient = false; break;
    case GOrchidraConfig::eClientServer:
    case GOrchidraConfig::eThinClient: mIsClient = true; break;
    // An unknown mode has to fail: taking it for standalone would let every local library pass.
    default: CHK_FAIL(kErr, kLogId, CoreErrorCodes::kError);
    }
    if (mIsClient)
    {
        const TUInt32 err = GOrchidraSql::GetLoggedInUserID(mDb, mUserID);
        // kNotFound means that nobody is logged in, which is a valid state here; any other failure
        // is returned. The administrator flag is asked only for a user who was found.
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR(kErr, kLogId, err);
        mLoggedIn = err == CoreErrorCodes::kSuccess;
        if (mLoggedIn)
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetIsLoggedInUserServerAdmin(mDb, mIsServerAdmin));
    }
    mUserRead = true;
    return CoreErrorCodes::kSuccess;
}

// The library type is read first, because it decides who answers: nobody, the font server or the
// local database. Only the local branch needs the product mode and the user.
TUInt32 GPermissionGate::CheckWorkgroup(EWorkgroupPermission permission, TUInt32 workgroupID)
{
    CHK_NULL(kErr, kLogId, mDb.get(), CoreErrorCodes::kInvalidParam);
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(mDb, workgroupID, type));
    if (type == kWorkgroupType_FontServer)
        return CoreErrorCodes::kSuccess;
    if (type == kWorkgroupType_Cohortia)
    {
        auto known = mServerPermissions.find(workgroupID);
        // The pair holds isReadOnly first and canCollect second. A failed request returns before
        // emplace, so no answer is remembered and a later check asks the server again.
        if (known == mServerPermissions.end())
        {
            SWorkgroupPermissions server;
            CHK_ERR(kErr, kLogId, mFontServer.GetLibraryPermissions(workgroupID, server));
            known = mServerPermissions.emplace(workgroupID, std::make_pair(server.isReadOnly, server.canCollect)).first;
        }
        // For a read-only library with canCollect set, Collect passes while AddFonts is refused
        // with kRestrictedWorkgroup.
        const bool allowed = permission == kWorkgroupPermission_Collect ? known->second.second : !known->second.first;
        CHK_TRUE(kDebug, kLogId, allowed, RefusalFor(permission));
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, CheckLocalWorkgroup(permission, workgroupID, type));
    return CoreErrorCodes::kSuccess;
}

// Goes from the widest grant to the narrowest: standalone mode, administrator, then the user's own
// row. Each step relies on the fields that ReadModeAndUser has filled.
TUInt32 GPermissionGate::CheckLocalWorkgroup(EWorkgroupPermission permission, TUInt32 workgroupID,
                                             EWorkgroupType type)
{
    CHK_ERR(kErr, kLogId, ReadModeAndUser());
    if (!mIsClient)
        return CoreErrorCodes::kSuccess;
    // In the all-server-fonts library an administrator falls through and needs a membership and
    // flag like everyone else.
    if (mIsServerAdmin && type != kWorkgroupType_AllServerFonts)
        return CoreErrorCodes::kSuccess;
    // Must come before the lookups below, since mUserID names a user only when mLoggedIn is true.
    CHK_TRUE(kDebug, kLogId, mLoggedIn, RefusalFor(permission));

    const std::string* column = PermissionColumn(permission);
    bool granted = false;
    TUInt32 err = CoreErrorCodes::kSuccess;
    if (column == nullptr)
    {
        unsigned int permissionsID = 0;
        // Only the existence of the row counts; the id read from it is not used.
        err = GOrchidraSql::GetWorkgroupUserPermissionsID(mDb, mUserID, workgroupID, permissionsID);
        granted = err == CoreErrorCodes::kSuccess;
    }
    else
    {
        err = GOrchidraSql::GetWorkgroupUserPermission(mDb, mUserID, workgroupID, *column, granted);
    }
    // No membership is a refusal, not a failure.
    if (err != CoreErrorCodes::kNotFound)
        CHK_ERR(kErr, kLogId, err);
    CHK_TRUE(kDebug, kLogId, granted, RefusalFor(permission));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPermissionGate::CheckWorkgroups(EWorkgroupPermission permission, const TUInt32Vector& workgroupIDs)
{
    // The set drops duplicates and sorts: for 7, 3, 7 library 3 is checked, then 7. When several
    // libraries refuse, the code therefore comes from the one with the lowest id. An empty list
    // succeeds.
    const std::set<TUInt32> unique(workgroupIDs.begin(), workgroupIDs.end());
    for (TUInt32 workgroupID : unique)
        CHK_ERR(kDebug, kLogId, CheckWorkgroup(permission, workgroupID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPermissionGate::CheckFonts(EWorkgroupPermission permission, const TUInt32Vector& fontIDs)
{
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    TUInt32Vector workgroupIDs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDsContainingFonts(mDb, fontIDs, workgroupIDs));
    CHK_ERR(kDebug, kLogId, CheckWorkgroups(permission, workgroupIDs));
    return CoreErrorCodes::kSuccess;
}

// Unlike CheckFonts this has no shortcut for an empty list; the lookup of the libraries decides
// what that gives.
TUInt32 GPermissionGate::CheckSets(EWorkgroupPermission permission, const TUInt32Vector& setIDs)
{
    TUInt32Vector workgroupIDs;
    CHK_ERR(kDebug, kLogId, GOrchidraSql::GetWorkgroupIDsForSets(mDb, setIDs, workgroupIDs));
    CHK_ERR(kDebug, kLogId, CheckWorkgroups(permission, workgroupIDs));
    return CoreErrorCodes::kSuccess;
}

// Write is checked for all the sets first, in every mode. Only then, in the client modes, is each
// set looked at by itself for its visibility, type and owner.
TUInt32 GPermissionGate::CheckSetChange(const TUInt32Vector& setIDs)
{
    CHK_ERR(kDebug, kLogId, CheckSets(kWorkgroupPermission_Write, setIDs));
    // CheckSets reads the mode only when it meets a local library, so mIsClient may still hold its
    // initial false at this point.
    CHK_ERR(kErr, kLogId, ReadModeAndUser());
    if (!mIsClient)
        return CoreErrorCodes::kSuccess;

    // The set id is not among the columns asked for, yet the loop reads it from the result, so
    // GetSetDataByIDs has to supply it.
    std::vector<GSqliteQuery::SDataColumnSpec> columns(3);
    columns[0].strColumnId = GOrchidraColumnID::GetSetWorkgroupIdColumnName();
    columns[1].strColumnId = GOrchidraColumnID::GetSetTypeColumnName();
    columns[2].strColumnId = GOrchidraColumnID::GetSetUserIdColumnName();
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetDataByIDs(mDb, setIDs, columns, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 setID = 0, workgroupID = 0, ownerID = 0;
        ESetType type = kSetType_Private;
        CHK_ERR(kErr, kLogId, rs.GetValue(row, GOrchidraColumnID::GetSetIdColumnName(), setID));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, columns[0].strColumnId, workgroupID));
        CHK_ERR(kErr, kLogId, GSqliteResultset::GetEnumValue(rs, row, columns[1].strColumnId, type));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, columns[2].strColumnId, ownerID));
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(mDb, workgroupID, workgroupType));
        // Server libraries keep their own rules, checked above; an
        // administrator passes as in every other check.
        if (workgroupType == kWorkgroupType_FontServer || workgroupType == kWorkgroupType_Cohortia ||
            (mIsServerAdmin && workgroupType != kWorkgroupType_AllServerFonts))
            continue;
        // A set the user does not see is refused whatever its type, and before the owner is
        // compared.
        bool visible = false;
        CHK_ERR(kErr, kLogId, GOrchidraSql::IsCurrentClientUserSet(mDb, setID, visible));
        CHK_TRUE(kDebug, kLogId, visible, kRestrictedWorkgroup);
        // Sets of other types need nothing beyond Write and being visible.
        if (type == kSetType_Shared)
        {
            // With user 12 logged in, a shared set owned by 12 needs CreateSharedSets and one
            // owned by 15 needs ModifyAnySharedSet. Testing mLoggedIn keeps the initial mUserID of
            // 0 from matching an owner id of 0.
            const bool own = mLoggedIn && ownerID == mUserID;
            CHK_ERR(kDebug, kLogId,
                    CheckWorkgroup(own ? kWorkgroupPermission_CreateSharedSets
                                       : kWorkgroupPermission_ModifyAnySharedSet,
                                   workgroupID));
        }
    }
    return CoreErrorCodes::kSuccess;
}

// The requirements add up: a shared set that is also server-permanent-active needs Write,
// CreateSharedSets and CreateServerPermActiveSets in the library. The first one missing ends the
// check.
TUInt32 GPermissionGate::CheckSetCreation(TUInt32 workgroupID, ESetType setType, bool isServerPermActive)
{
    CHK_ERR(kDebug, kLogId, CheckWorkgroup(kWorkgroupPermission_Write, workgroupID));
    if (setType == kSetType_Shared)
        CHK_ERR(kDebug, kLogId, CheckWorkgroup(kWorkgroupPermission_CreateSharedSets, workgroupID));
    if (isServerPermActive)
        CHK_ERR(kDebug, kLogId, CheckWorkgroup(kWorkgroupPermission_CreateServerPermActiveSets, workgroupID));
    return CoreErrorCodes::kSuccess;
}

// Compares the library's type with where the fonts are located and asks for no user permission, so
// the caller has to check AddFonts or the like separately.
TUInt32 GPermissionGate::PreflightFontsForWorkgroup(TUInt32Vector& fontIDs, TUInt32 workgroupID)
{
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_NULL(kErr, kLogId, mDb.get(), CoreErrorCodes::kInvalidParam);
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(mDb, workgroupID, type));
    std::vector<std::pair<TUInt32, EFontLocationType> > locations;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontLocations(mDb, fontIDs, locations));

    // The result is built in a list of its own and swapped in last, so any failure before that
    // leaves the caller's ids as they were.
    TUInt32Vector allowed;
    CHK_ERR(kDebug, kLogId, GLibraryFontsPreflight::KeepAllowedFonts(type, locations, allowed));
    fontIDs.swap(allowed);
    return CoreErrorCodes::kSuccess;
}
