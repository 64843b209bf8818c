#pragma once

// GOrchidraWorkgroupManager: the agent's owner of every change to libraries
// ("workgroups"): creating and renaming them, adding fonts to a library and
// deleting fonts from libraries. One stateless process-wide instance; every
// operation runs to its end on the calling task thread with that thread's
// database connection, checks the caller's permissions through the
// permission gate, changes the database inside one notifying transaction,
// mirrors server libraries through the font-server interface first, and
// reports progress and errors to the task that runs it. Failures are logged
// under "WorkgroupManager".
//
// The managers' collaborators (database, configuration, font server,
// activation, intake, assets) are reached through the virtual operations
// below only, so a test can replace each.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFontServerProxy.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GTypes.h"

class GLibraryServices;

class GOrchidraWorkgroupManager
{
public:
    static constexpr TUInt32 kCannotAddFontsToUnsupportedWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kCannotAddFontsToUnsupportedWorkgroup);
    static constexpr TUInt32 kNotStandalone = FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kNotStandalone);
    static constexpr TUInt32 kRestrictedWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kRestrictedWorkgroup);
    static constexpr TUInt32 kFromRestrictedWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kFromRestrictedWorkgroup);
    static constexpr TUInt32 kCannotDeleteFromWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraWorkgroupManager, kCannotDeleteFromWorkgroup);

    typedef GOrchidraSql::TDatabasePtr TDatabasePtr;

    static GOrchidraWorkgroupManager& GetSharedInstance();

    GOrchidraWorkgroupManager() = default;
    virtual ~GOrchidraWorkgroupManager() = default;

    // ---- Collaborators ----
    virtual TUInt32 GetIsClient(bool& isClient) const;
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode) const;
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy() const;
    virtual GLibraryServices& GetLibraryServices() const;
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions);

    // ---- Libraries ----
    // Standalone only (kNotStandalone). Types -1, 5 and values outside the
    // enumeration are kInvalidParam; the built-in kinds (system, all server
    // fonts, library administration, Google, Typekit) kNotSupported.
    TUInt32 CreateWorkgroup(const std::string& name, EWorkgroupType workgroupType, TUInt32& workgroupID);
    // Standalone only; the built-in kinds and team libraries kNotSupported.
    // A font-server library known to the server is renamed there first.
    TUInt32 RenameWorkgroup(TUInt32 workgroupID, const std::string& name);

    // ---- Adding fonts ----
    // Puts the fonts into the library; addedFontIDs are the fonts as the
    // library holds them (a vault copy stands for a font left in place in a
    // server library). foundProblemFonts is set when a font is corrupt.
    virtual TUInt32 AddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                                        TUInt32Vector& addedFontIDs, bool& foundProblemFonts);
    virtual TUInt32 AddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID, bool& foundProblemFonts);
    // kFromRestrictedWorkgroup when a font lives only in libraries the user
    // may not take fonts out of.
    virtual TUInt32 CheckFontsForCollectPermission(const TUInt32Vector& fontIDs, TUInt32 workgroupID);

    // ---- Deleting fonts ----
    // The whole deletion from one library, or with id 0 from every library
    // that holds the fonts: server mirror, activation, local rows, recycling.
    virtual TUInt32 DeleteFontsFromWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID);
    // Outside any transaction: deactivates the fonts that none but these
    // libraries holds, demotes those that lose their last server-permanent
    // active set. kStopped when asked to stop.
    virtual TUInt32 PrepareToDeleteFonts(const TUInt32Vector& fontIDs, const TUInt32Vector& workgroupIDs);
    // Inside the caller's transaction (or its own): the fonts leave the
    // libraries and their sets; fonts left in none go with their rows.
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const TUInt32Vector& fontIDs, const TUInt32Vector& workgroupIDs);

    // ---- Deleting libraries ----
    // Standalone only; the system, Typekit and team libraries kNotSupported.
    // Its fonts' activation ends first where no other library holds them.
    TUInt32 DeleteWorkgroup(TUInt32 workgroupID);
    // The local rows only: fonts, sets, memberships, the library; the
    // system library kNotSupported. Deactivates nothing.
    virtual TUInt32 DeleteWorkgroupFromLocalDB(TUInt32 workgroupID);

    // ---- The Google library and the local personal library ----
    // Turning on makes the Google library; the preference is stored and
    // announced, and the web-font replication restarts.
    TUInt32 SetGoogleWebFontsEnabled(bool enabled);
    // Deletes the Google library with its fonts between the started and
    // finished notifications; every step runs, the first failure is returned.
    TUInt32 DeleteGoogleMasterFontLibrary();
    // The first Google library (0 for none) and the fonts of all of them.
    virtual TUInt32 GetMasterGoogleFontIDs(TUInt32& workgroupID, TUInt32Vector& fontIDs);
    // Makes or removes the logged-in user's local personal library as the
    // user's setting asks.
    virtual TUInt32 LocalPersonalWorkgroupShuffle();

    // The two lists PrepareToDeleteFonts acts on, for the fonts of a
    // deletion from these libraries; no change is made.
    struct SDeletionPlan
    {
        TUInt32Vector fontsToDeactivate;
        TUInt32Set fontsToDemote;
    };
    TUInt32 PlanFontDeletion(const TUInt32Vector& fontIDs, const TUInt32Vector& workgroupIDs, SDeletionPlan& plan);

private:
    GOrchidraWorkgroupManager(const GOrchidraWorkgroupManager&) = delete;
    GOrchidraWorkgroupManager& operator=(const GOrchidraWorkgroupManager&) = delete;

    TUInt32 RunAddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID, TUInt32Vector& addedFontIDs,
                                   bool& foundProblemFonts, TUInt32& maximum);
    // The server library's fonts, a vault copy for each font left in place.
    TUInt32 ChooseFontsToAdd(TDatabasePtr& db, const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                             TUInt32Set& existingFontIDs, TUInt32Vector& fontsToAdd, bool& foundProblemFonts,
                             TUInt32 progressMaximum, bool& stopped);
    TUInt32 FindOrMakeVaultCopy(TDatabasePtr& db, TUInt32 fontID, TUInt32 workgroupID, TUInt32Set& existingFontIDs,
                                TUInt32& copyID);
    TUInt32 GetDeletionWorkgroups(TDatabasePtr& db, const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                                  TUInt32Vector& deletionWorkgroupIDs);
    TUInt32 CheckServerReachableForFonts(TDatabasePtr& db, const TUInt32Vector& fontIDs);
    // Standalone only: the connection and the library's type.
    TUInt32 GetStandaloneWorkgroupType(TUInt32 workgroupID, TDatabasePtr& db, EWorkgroupType& type);
    TUInt32 RunDeleteWorkgroup(TUInt32 workgroupID);
    TUInt32 RunDeleteFontsFromWorkgroup(TDatabasePtr& db, const TUInt32Vector& fontIDs, TUInt32 workgroupID);
};
