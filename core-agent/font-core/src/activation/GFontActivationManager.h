#pragma once

// GFontActivationManager: the one way the agent changes which faces the OS
// has active. It is no singleton: each piece of work (a request, a start-up
// step, a refresh) makes its own short-lived manager, runs one operation and
// destroys it. What ties them together is one process-wide recursive mutex,
// the activation lock: each manager owns a scoped lock over it, so OS
// activation work of every thread is serialised, and a thread that holds it
// through one manager may lock further managers.
//
// An operation collects the faces whose OS state it changed in the caller's
// activation map (face id -> SFontActivationInfo), which is written to the
// database in one transaction at the end of the work. Tokens: 0 for none,
// all bits set for a mode recorded without any OS registration, otherwise
// the OS registry's token of the face (GOSFontRegistry).
//
// On Linux the OS registers whole files (OSHasFaceLevelSupport is false), so
// the other faces stored in a face's file change with it. The destructor
// unlocks, tells the OS registry once about all changes made through this
// manager (its caches are rebuilt) and releases what registration kept.
//
// Failures are logged under "Font Activator" (the OS half under
// "FontManager") and returned unchanged; 0 is success.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GActiveFontScanner.h"
#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GFontActivationUtils.h"
#include "GKVControlMessages.h"
#include "GMutex.h"
#include "GOSFontRegistry.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSmartSetQuery.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GTypes.h"

class GFontQuery;
class GOrchidraAssetRef;
class GOrchidraFileVault;
class GTaskManager;
class GTaskThread;

class GFontActivationManager
{
public:
    static constexpr TUInt32 kOSFileSystemError = FM_REGISTERED_ERROR_CODE(GFontActivationManager, kOSFileSystemError);
    static constexpr TUInt32 kOSActivationError = FM_REGISTERED_ERROR_CODE(GFontActivationManager, kOSActivationError);
    static constexpr TUInt32 kOSDeactivationError =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kOSDeactivationError);
    static constexpr TUInt32 kFontChangedActivationState =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kFontChangedActivationState);
    static constexpr TUInt32 kCantActivateDueToNonSystemFontConflict =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantActivateDueToNonSystemFontConflict);
    static constexpr TUInt32 kVersionsEqual = FM_REGISTERED_ERROR_CODE(GFontActivationManager, kVersionsEqual);
    static constexpr TUInt32 kCantActivateDueToSystemFontConflict =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantActivateDueToSystemFontConflict);
    static constexpr TUInt32 kCantDeActivateSystemFonts =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantDeActivateSystemFonts);
    static constexpr TUInt32 kInvalidFontIDs = FM_REGISTERED_ERROR_CODE(GFontActivationManager, kInvalidFontIDs);
    static constexpr TUInt32 kInvalidActivationMode =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kInvalidActivationMode);
    static constexpr TUInt32 kPathTooLongToActivate =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kPathTooLongToActivate);
    static constexpr TUInt32 kCantActivateSystemFonts =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantActivateSystemFonts);
    static constexpr TUInt32 kWrongOSVersionForOSCall =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kWrongOSVersionForOSCall);
    static constexpr TUInt32 kCantChangeRequiredFontActivation =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantChangeRequiredFontActivation);
    static constexpr TUInt32 kActivatedOverConflict =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kActivatedOverConflict);
    static constexpr TUInt32 kCantActivateWebFonts =
        FM_REGISTERED_ERROR_CODE(GFontActivationManager, kCantActivateWebFonts);

    // The token of a mode recorded without an OS registration.
    static constexpr TUInt64 kTokenWithoutRegistration = 0xFFFFFFFFFFFFFFFFull;

    typedef GFontActivationUtils::SFontInfo SFontInfo;
    typedef GFontActivationUtils::SConflict SConflict;
    typedef GFontActivationUtils::SFontActivationInfo SFontActivationInfo;
    typedef std::map<TUInt32, SFontActivationInfo> TActivationMap;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::vector<boost::shared_ptr<GOrchidraAssetRef> > TAssetRefs;

    // The start-up/shutdown lock, which serialises the agent's start-up and
    // shutdown sequences (GActivationStartupShutdown) with the activation
    // requests of clients: one process-wide recursive mutex, always taken
    // before the activation lock.
    static GRecursiveMutex& StartupShutdownMutex();
    // From the scheduling of the start-up sequence until it has ended (or
    // was dropped unrun), requests wait for it, not only for the lock: the
    // sequence records as inactive every face it finds marked active, and
    // would undo in the database an activation made before it ran while the
    // OS still lists the face. Each hold is released exactly once.
    static void HoldRequestsForStartup();
    static void ReleaseRequestsHeldForStartup();
    // The strategy of a request's start-up/shutdown lock: waits while a
    // start-up sequence is pending, then for the lock.
    class GRequestLockStrategy : public GLockStrategy
    {
    public:
        // How long a request waits for a pending start-up sequence before it
        // goes on to the lock: far longer than a sequence takes, short
        // enough that requests filling the task pool cannot stall it.
        static constexpr long long kStartupWaitLimitMs = 60000;
        TUInt32 Lock(GLockable& lockable) override;
    };

    // Locks the activation lock at once when lockNow.
    explicit GFontActivationManager(bool lockNow);
    // Unlocks, notifies the OS of this manager's changes, releases kept fonts.
    virtual ~GFontActivationManager();

    bool Lock();
    void Unlock();
    bool IsLocked() const;
    // While false, the operations send no progress, no per-face task errors
    // and no activation-change broadcasts.
    void SetBroadcastProgress(bool bBroadcast) { m_bBroadcastProgress = bBroadcast; }

    // ---- OS registration (GFontActivationManager_Linux.cpp) ----
    // False: the OS registers whole files.
    virtual bool OSHasFaceLevelSupport() const;
    // Unregisters every font of the file; touches neither map nor change flag.
    virtual TUInt32 OSDeactivateFile(const GFileSystemSpec& file);
    // No face-level registration exists here: always 0.
    virtual TUInt32 OSDeactivateToken(TUInt64 token, const std::string& name);
    // Registers the face's file in the mode's scope and records every face
    // stored in it with the mode and its token. kOSActivationError (map
    // unchanged) when registration fails.
    virtual TUInt32 OSActivateFont(TUInt32 fontID, const std::string& postScriptName,
                                   const GFileSystemSpec& activationFile, EFontType fontType, EActivationMode mode,
                                   TUInt64 token, TActivationMap& map);
    // One font of OSActivateFonts, with its OSActivateFont result.
    struct SOSFontActivation
    {
        TUInt32 fontID = 0;
        GFileSystemSpec activationFile;
        TUInt32 result = 0;
    };
    // OSActivateFont for each font in one mode, each result in its entry:
    // the files are registered together (in parallel), then recorded in
    // order. Fails only when no database connection is had.
    virtual TUInt32 OSActivateFonts(std::vector<SOSFontActivation>& fonts, EActivationMode mode,
                                    TActivationMap& map);
    // Unregisters the face's file and records every face stored in it inactive.
    virtual TUInt32 OSDeactivateFont(TUInt32 fontID, const std::string& postScriptName,
                                     const GFileSystemSpec& activationFile, EFontType fontType, TUInt64 token,
                                     TActivationMap& map);
    virtual TUInt32 OSDeactivateConflictPreActivation(const SFontInfo& conflict, bool deactivateServerPermActiveFonts,
                                                      TActivationMap& map);
    // Deactivates the replaced face.
    virtual TUInt32 OSDeactivateConflictPostDeactivation(const SFontInfo& conflict,
                                                         bool deactivateServerPermActiveFonts, TActivationMap& map);
    virtual void ReleaseActivatedFonts();
    // Has the OS registry rebuild what changed, when this manager changed any.
    TUInt32 OSSendOSActivationNotification();
    // The same for an activation, before its records are written: when the
    // OS's font clients could not be told of the new registrations, the
    // registry takes back every change since its last notification and this
    // gives kOSActivationError, its sentence for GetFailureText. Other
    // failures of the rebuild are only logged, as at the unlock.
    TUInt32 OSPublishActivation();
    // Whether the OS's font clients will see what an activation registers;
    // a failure keeps its sentence for GetFailureText. Asked before an
    // activation changes anything.
    virtual TUInt32 OSCheckActivationVisible();
    // Whether the OS's font registry started; kOSActivationError with the
    // sentence its start gave for GetFailureText when it did not.
    TUInt32 OSCheckRegistryStarted();
    // The sentence of the last failure that has one, for the client; empty
    // for none.
    const std::string& GetFailureText() const { return m_FailureText; }

    // ---- Activation (GFontActivationManagerActivate.cpp) ----
    virtual TUInt32 ActivateFonts(const std::vector<TUInt32>& vInFontIDs, EActivationMode eModeIn,
                                  bool bOverrideSystem, bool bOverrideConflict, bool includeDisplayNameInConflicts,
                                  bool bProtectPermanentConflicts);
    virtual TUInt32 ActivateFromConflict(SConflict& conflict, EActivationMode eMode, bool overRideSystem,
                                         bool overRideConflict, bool bProtectPermanentConflicts, TActivationMap& map,
                                         bool& bActivatedOverConflict);
    TUInt32 ActivateFontNoChecking(SFontInfo& fontInfo, SFontInfo& conflictInfo, EActivationMode eMode,
                                   TActivationMap& map);
    // ActivateFontNoChecking's checks and what precedes the registration
    // (refs keeps the face's file until it is registered); bDone when
    // nothing else is left to do.
    // The files of faces as GOrchidraSql::GetFaceAssetFiles read them, and
    // the vault they are checked against, read once for all of them.
    typedef std::map<TUInt32, std::vector<GOrchidraSql::SFaceAssetFile>> TFaceAssetFiles;
    struct SKnownAssetFiles
    {
        TFaceAssetFiles files;
        std::shared_ptr<GOrchidraFileVault> vault;
    };
    // With known, a face found in it takes its files from there.
    TUInt32 PrepareFontActivation(SFontInfo& fontInfo, SFontInfo& conflictInfo, EActivationMode eMode,
                                  TActivationMap& map, TAssetRefs& refs, bool& bDone,
                                  const SKnownAssetFiles* known = nullptr);
    // What follows the registration: the face marked as reported by its
    // caller, the replaced face deactivated.
    TUInt32 FinishFontActivation(SFontInfo& fontInfo, SFontInfo& conflictInfo, EActivationMode eMode,
                                 TActivationMap& map);
    virtual TUInt32 ActivateAppFonts(const std::vector<TUInt32>& fontIDs);
    TUInt32 ActivateAppSetsByAppIdentifer(const std::string& appIdentifier);
    TUInt32 AutoActivateByPostScriptName(const std::string& postScriptName, std::vector<TUInt32>& vFontIds);
    TUInt32 AutoActivateByFamilyName(const std::string& familyName, std::vector<TUInt32>& vFontIds);
    // Server-permanent faces losing that status (client editions only).
    virtual TUInt32 DemoteServerPermFonts(const std::set<TUInt32>& vFontIDs);

    // ---- Deactivation and queries (GFontActivationManager.cpp) ----
    virtual TUInt32 DeactivateFont(TUInt32 fontID, bool deactivateServerPermActiveFonts, TActivationMap& map);
    TUInt32 DeactivateFont(const SFontInfo& info, bool deactivateServerPermActiveFonts, TActivationMap& map);
    virtual TUInt32 GetActivationMode(TUInt32 fontID, EActivationMode& mode);
    virtual TUInt32 GetIsFontActive(TUInt32 fontID, bool& active, EActivationMode& mode);
    virtual TUInt32 GetIsFontActive(TUInt32 fontID, bool& active);
    // Appends each candidate once per active face the OS reports in it.
    TUInt32 GetActiveFontFiles(const std::vector<std::string>& candidates, std::vector<std::string>& activeFiles);
    TUInt32 GetSFontInfosFromFontsInDBMarkedActive(bool bLimitActivationQueriesToLoggedInUser,
                                                   std::vector<SFontInfo>& infos) const;
    // The user activation rows belong to: the logged-in user in the client
    // modes, otherwise no user.
    static TUInt32 GetActivationUserID(TDatabasePtr& db);

    // ---- Records ----
    virtual TUInt32 GetAdditionalActivationFontFaces(const std::vector<TUInt32>& fontIDs,
                                                     std::vector<TUInt32>& additional) const;
    // The same from the faces' records read already (by face id).
    TUInt32 GetAdditionalActivationFontFaces(const std::set<TUInt32>& requested,
                                             const GFontActivationUtils::TFontInfoMap& infos,
                                             std::vector<TUInt32>& additional) const;
    virtual TUInt32 AddActivationInfoToContainer(const SFontActivationInfo& info, TActivationMap& map) const;
    // Gives the face's entry of the map that mode and token, adding one
    // through AddActivationInfoToContainer when it has none.
    TUInt32 SetFaceInMap(TUInt32 fontID, EActivationMode mode, TUInt64 token, TActivationMap& map) const;
    virtual TUInt32 AddAdditionalFacesToMap(TUInt32 fontID, EActivationMode mode, TUInt64 token,
                                            TActivationMap& map) const;
    virtual TUInt32 GetOrchidraAssetRefsForFontID(TUInt32 fontID, EAcquireAssetHint hint, TAssetRefs& refs);
    // References to the asset files, each retained for the hint; on a
    // failure none is kept.
    TUInt32 RetainAssetRefs(const std::vector<TUInt32>& assetIDs, EAcquireAssetHint hint, TAssetRefs& refs);
    // The same for files read already, checked against the vault given
    // (null: read for each).
    TUInt32 RetainAssetRefs(const std::vector<GOrchidraSql::SFaceAssetFile>& files, EAcquireAssetHint hint,
                            TAssetRefs& refs, const std::shared_ptr<GOrchidraFileVault>& vault = nullptr);
    static TUInt32 GetDatabaseConnection(TDatabasePtr& db);
    // The ids among those given that name no face, each once, in ascending
    // order: a request's ids are sent unverified, and each unknown one is
    // answered with CoreErrorCodes::kNotFound.
    static TUInt32 FindUnknownFaceIDs(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                      std::vector<TUInt32>& unknown);
    static TUInt32 WriteFontActivationToDatabase(TDatabasePtr& db, TUInt32 userID, TUInt32 fontID, TUInt64 token,
                                                 EActivationMode mode);
    static TUInt32 WriteActivationInfoToDatabase(TDatabasePtr& db, TUInt32 userID, const TActivationMap& map);
    static TUInt32 WriteActivationInfoToDatabase(const TActivationMap& map);
    static TUInt32 MarkFontAsBroadcasted(TUInt32 fontID, TActivationMap& map);

    // ---- Reconciliation with the OS (GFontActivationManagerRefresh.cpp) ----
    TUInt32 RefreshActiveFontList();
    TUInt32 UpdateFontActivations();
    virtual TUInt32 GetOSReportedActiveFonts(std::vector<GActiveFontScanner::SActiveScannerInfo>& vScannerInfo);
    TUInt32 ClassifySystemFonts(const std::set<std::string>& setSystemFonts, std::vector<std::string>& toAdd,
                                std::vector<std::string>& toRemove);
    TUInt32 AddSystemFonts(const std::vector<std::string>& systemFonts);
    TUInt32 RemoveSystemFonts(const std::vector<std::string>& paths);

    // ---- Typekit fonts (GFontActivationManagerTypekit.cpp) ----
    // The Typekit folder is watched (created when it exists); one update
    // cycle runs at once. Always 0: failures are only logged.
    virtual TUInt32 StartTypekitFolderWatcher();
    virtual TUInt32 StopTypekitFolderWatcher();
    // The font files of the folder, subfolders included, "tmp" files not.
    virtual TUInt32 FindFilesInTypekitFolder(std::set<std::string>& typekitFontPaths);
    TUInt32 ClassifyTypekitFonts(const std::set<std::string>& typekitFontPaths, std::vector<std::string>& fontsToAdd,
                                 std::vector<TUInt32>& fontsToRemove);
    virtual TUInt32 UpdateTypekitWorkgroup(const std::vector<std::string>& activeFonts,
                                           const std::vector<TUInt32>& fontsToRemove,
                                           std::vector<TUInt32>& addedFontIDs);
    virtual TUInt32 AddTypekitFonts(TDatabasePtr db, const std::vector<std::string>& fontsToAdd,
                                    std::vector<std::pair<TUInt32, std::string> >& addedFonts);
    // Recorded active as system fonts, each with its own id as token.
    virtual TUInt32 MarkFontsPermanentlyActive(const std::vector<TUInt32>& fontsToMark);
    // One update cycle of the Typekit library (the watcher's change handler).
    static void RunTypekitUpdateCycle();

    // ---- Environment ----
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode);
    virtual TUInt32 GetIsClient(bool& isClient) const;
    virtual GTaskThread* GetCurrentTaskThread();
    virtual GTaskManager& GetTaskManager();
    // Fonts may be activated only while a user's session is open.
    virtual TUInt32 CanActivateFonts(bool& canActivate) const;
    virtual TUInt32 CreateFontQuery(boost::shared_ptr<GFontQuery>& query) const;
    virtual TUInt32 CreateSmartSetQuery(EFontMatchCriteria criteria, bool bLimitActivationQueriesToLoggedInUser,
                                        boost::shared_ptr<GSmartSetQuery>& query) const;

    // A font query of smart-set terms (all must match) and its result
    // columns, run; with bLimit the logged-in user's rows and libraries
    // count, without it every face of the database.
    TUInt32 RunSmartSetQuery(TDatabasePtr& db, bool bLimit,
                             const std::vector<std::pair<EQueryTarget, std::string> >& terms,
                             const std::vector<std::string>& columns, GSqliteResultset& rs) const;

protected:
    // Locks (noting whether this call took the lock) and groups the faces by
    // name, best first.
    TUInt32 LockAndGroupByName(const std::vector<TUInt32>& ids, bool& bLockedHere, std::vector<SConflict>& groups);
    // The activation-change broadcasts of a list of faces (nothing while
    // broadcasting is off or the list is empty); failures logged only.
    void BroadcastChanges(const std::vector<TUInt32>& ids, const std::vector<EActivationMode>& modes);
    // "notification.activation-change" alone; its code.
    TUInt32 BroadcastActivationChangeOnly(const std::vector<TUInt32>& ids, const std::vector<EActivationMode>& modes);
    // A progress item of the running task for one face.
    TUInt32 ReportFaceProgress(TUInt32 fontID, EActivationMode mode, GTaskThread* thread, TUInt32 count,
                               TUInt32 index);
    // A task error for one face (nothing while broadcasting is off).
    void ReportFaceError(TUInt32 code, TUInt32 fontID);

    bool m_bOSActivationChanged;
    bool m_bBroadcastProgress;
    std::string m_FailureText;

private:
    // Records every face stored in the file (its faces as
    // GOrchidraSql::GetFacesForActivationFiles gives them) with the mode and
    // the token of the registered face its name matches
    // (GFontActivationManager_Linux.cpp); kNotFound for a file without faces.
    TUInt32 RecordFacesOfFile(const GOrchidraSql::SActivationFileFaces& faces, EActivationMode mode,
                              const std::vector<GOSFontRegistry::SFace>& registered, TActivationMap& map);

    static GRecursiveMutex& ActivationMutex();

    // The phases of ActivateFonts, in their order; each logs its failure.
    struct SActivationRun;
    TUInt32 CheckActivationRequest(EActivationMode eModeIn, bool bOverrideSystem, bool bOverrideConflict,
                                   bool bProtectPermanentConflicts);
    TUInt32 FilterFacesToActivate(TDatabasePtr& db, const std::vector<TUInt32>& vInFontIDs, EActivationMode eModeIn,
                                  std::vector<TUInt32>& vAccepted);
    TUInt32 GroupFacesToActivate(const std::vector<TUInt32>& vAccepted, bool includeDisplayNameInConflicts,
                                 std::vector<SConflict>& fontsToActivate);
    TUInt32 WriteRequestedModes(TDatabasePtr& db, TUInt32 userID, EActivationMode eModeIn, SActivationRun& run);
    TUInt32 ActivateGroups(EActivationMode eModeIn, bool bOverrideSystem, bool bOverrideConflict,
                           bool bProtectPermanentConflicts, GTaskThread* pTaskThread, SActivationRun& run);
    struct SBatchedGroup;
    // The groups ActivateGroups put off, registered together per mode.
    TUInt32 RegisterBatchedGroups(std::vector<SBatchedGroup>& batched, GTaskThread* pTaskThread, SActivationRun& run);
    // A group's outcome: progress or error reported, its face kept or given
    // its previous state back at the end.
    TUInt32 ReportGroupResult(size_t idx, EActivationMode eMode, TUInt32 rc, bool bActivatedOverConflict,
                              GTaskThread* pTaskThread, SActivationRun& run);
    // The requested faces of a group that were not tried: a task error each.
    void ReportTwinsLeftAlone(const SConflict& group, SActivationRun& run);
    // A group's notice: posted at once, or, once the run queues its notices
    // (its registrations done), handed to the task notice sender after
    // those queued before, so that the run's last writes go on meanwhile.
    // The notice's code, 0 once queued.
    TUInt32 PostGroupNotice(SActivationRun& run, std::function<TUInt32()> notice);
    // ReportFaceError through PostGroupNotice.
    void ReportGroupFaceError(SActivationRun& run, TUInt32 code, TUInt32 fontID);
    // Waits until the queued notices are out; the first failure among them.
    TUInt32 WaitForGroupNotices(SActivationRun& run);
    // Runs however the others ended: failures logged only.
    void FinishActivation(TDatabasePtr& db, TUInt32 userID, SActivationRun& run);

    // The phases of UpdateFontActivations, in their order; each logs its failure.
    struct SReconciliation;
    TUInt32 DecideReportedFaces(TDatabasePtr& db, GTaskManager& taskManager,
                                const std::vector<GActiveFontScanner::SActiveScannerInfo>& vScannerInfo,
                                SReconciliation& pass);
    // Failures logged only.
    void DeactivateUnusedFiles(const SReconciliation& pass);
    TUInt32 RecordReportedFaces(TDatabasePtr& db, const SReconciliation& pass);
    TUInt32 DeactivateUnreportedFaces(TDatabasePtr& db, SReconciliation& pass);
    TUInt32 DemoteInactiveRequiredFonts(TDatabasePtr& db, SReconciliation& pass);

    GScopedLock m_Lock;
    // The system fonts' list of the running refresh, for its scan; null
    // outside a refresh.
    GActiveFontScanner::SListing* m_pRefreshListing = nullptr;
};
