#pragma once

// GPermissionGate: the one place where the agent decides whether the
// logged-in user may do something in a library. Every action re-checks
// here, for the libraries that the ids it is given lie in (the libraries of
// the fonts, of the sets, or the one library), never for one the request
// names beside them, since a client's own checks cannot be trusted.
//
// The rules, per library:
// - kWorkgroupType_FontServer libraries always pass: their server enforces
//   its own permissions.
// - kWorkgroupType_Cohortia libraries are asked of the font server
//   (GFontServerProxy::GetLibraryPermissions): a read-only library refuses
//   every permission but Collect, and Collect needs canCollect. The
//   local-only server answers kNotSupported for them.
// - Other (local) libraries pass in standalone mode. In the client modes
//   (client-server, thin client) a server administrator passes everywhere
//   but in the all-server-fonts library; everyone else needs a membership
//   of the library (Write) and the permission's flag in its permissions
//   row (Collect reads canExportFonts). Nobody logged in, or no membership,
//   refuses.
// Refusals are GOrchidraWorkgroupManager::kRestrictedWorkgroup, and
// kFromRestrictedWorkgroup for Collect; they are logged at Debug (the
// caller reports them). A library that does not exist is kNotFound; other
// failures are passed up.
//
// A short-lived local object of one operation, on the caller's connection;
// it remembers the mode, the user and the administrator flag it read.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFontSetTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GTypes.h"

class GFontServerProxy;

enum EWorkgroupPermission : TUInt32
{
    // Create or change anything in the library.
    kWorkgroupPermission_Write = 0,
    // Take sets and fonts out of the library into another one.
    kWorkgroupPermission_Collect = 1,
    kWorkgroupPermission_AddFonts = 2,
    kWorkgroupPermission_DeleteFonts = 3,
    kWorkgroupPermission_ExportFonts = 4,
    kWorkgroupPermission_CreateSharedSets = 5,
    kWorkgroupPermission_ModifyAnySharedSet = 6,
    kWorkgroupPermission_CreateServerPermActiveSets = 7,
    kWorkgroupPermission_RenameFamily = 8,
    kWorkgroupPermission_RegroupFamily = 9,
    kWorkgroupPermission_ModStylesList = 10,
    kWorkgroupPermission_ModClassificationsList = 11,
    kWorkgroupPermission_ModKeywordsList = 12,
    kWorkgroupPermission_ModFoundryList = 13,
    kWorkgroupPermission_ApplyStyles = 14,
    kWorkgroupPermission_ApplyClassifications = 15,
    kWorkgroupPermission_ApplyKeywords = 16,
    kWorkgroupPermission_ApplyLicenses = 17,
    kWorkgroupPermission_ApplyFoundries = 18,
    kWorkgroupPermission_ActivateFonts = 19
};

class GPermissionGate
{
public:
    static constexpr TUInt32 kRestrictedWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kRestrictedWorkgroup);
    static constexpr TUInt32 kFromRestrictedWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kFromRestrictedWorkgroup);

    // The configured product mode and the installed font server.
    explicit GPermissionGate(const GOrchidraSql::TDatabasePtr& db);
    GPermissionGate(const GOrchidraSql::TDatabasePtr& db, GOrchidraConfig::EProductMode productMode,
                    GFontServerProxy& fontServer);

    // 0 when the user has the permission in the library (or in each one).
    TUInt32 CheckWorkgroup(EWorkgroupPermission permission, TUInt32 workgroupID);
    TUInt32 CheckWorkgroups(EWorkgroupPermission permission, const TUInt32Vector& workgroupIDs);
    // In every library that holds one of the fonts (none: 0).
    TUInt32 CheckFonts(EWorkgroupPermission permission, const TUInt32Vector& fontIDs);
    // In the libraries of the sets; kNotFound when none of them exists.
    TUInt32 CheckSets(EWorkgroupPermission permission, const TUInt32Vector& setIDs);

    // Whether the user may change these sets: Write in their libraries; in
    // the client modes the set must be one the user sees, and a shared set
    // needs CreateSharedSets when it is the user's own and
    // ModifyAnySharedSet when it is another's.
    TUInt32 CheckSetChange(const TUInt32Vector& setIDs);
    // Whether the user may make a set of the type (and flag) in the library.
    TUInt32 CheckSetCreation(TUInt32 workgroupID, ESetType setType, bool isServerPermActive);

    // Keeps of the fonts those the library may take, by the rule of
    // GLibraryFontsPreflight (its codes are returned); ids that name no face
    // are dropped too. The list changes only on success; an empty list is
    // success.
    TUInt32 PreflightFontsForWorkgroup(TUInt32Vector& fontIDs, TUInt32 workgroupID);

private:
    TUInt32 ReadModeAndUser();
    TUInt32 CheckLocalWorkgroup(EWorkgroupPermission permission, TUInt32 workgroupID, EWorkgroupType type);

    GOrchidraSql::TDatabasePtr mDb;
    bool mModeKnown;
    GOrchidraConfig::EProductMode mProductMode;
    GFontServerProxy& mFontServer;
    // The server's answers, asked once per library.
    std::map<TUInt32, std::pair<bool, bool> > mServerPermissions;
    // Read once, in the client modes.
    bool mUserRead;
    bool mIsClient;
    bool mLoggedIn;
    bool mIsServerAdmin;
    unsigned int mUserID;
};
