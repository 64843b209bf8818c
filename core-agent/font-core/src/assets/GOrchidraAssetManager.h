#pragma once

// GOrchidraAssetManager: the agent's one owner of the library's font files.
// Every face refers to one or two files (its main "dizovari" file and, for
// classic fonts, a printer file); each file is an asset, one AssetFile row
// plus the file on disk, normally inside the vault. The manager records new
// assets, marks assets deleted, hands out the vault folders, makes an
// asset's file available on demand (from the vault or the font server),
// counts the agent's own users of each file through coordinators, and
// removes files that are marked deleted and no longer used in repeating
// recycling passes.
//
// Locks, outermost first (a lock is only taken while holding earlier ones):
//   1. mRecyclingMutex: held by a whole recycling pass (taken with try-lock:
//      a second pass fails at once with kBusy);
//   2. an asset's file-operation mutex (recursive, owned by its coordinator):
//      acquisition waits for it, recycling only tries it;
//   3. mAssetCoordinatorMapMutex (recursive): the coordinator map and counts;
//   4. a coordinator's own mutex.
// Everything else runs on the calling thread with that thread's database
// connection; the manager itself keeps no other state, so any agent thread
// may call any operation (the recycling operations name their own rules).
//
// Operations reach one another only as virtual operations, so a test or a
// platform half that replaces one also serves its callers in the class.
// Every operation returns 0 or an error code, logged once under
// "AssetManager" by the check macro.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GFontFaceTableDef.h"
#include "GKVControlMessages.h"
#include "GMutex.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraSql.h"
#include "GOrchidraServerFacade.h"
#include "GFontWorkgroupTableDef.h"
#include "GTypes.h"
#include "GUuid.h"

class GOrchidraAssetCoordinator;
class GSqliteDatabase;
class GTaskManager;

// A file's values as a server describes it; StoreAsset's record form.
struct SAssetFileInfo
{
    std::string fileName;
    TUInt64 fileSize = 0;
    bool isDizovariFile = true;
    GUuid serverAssignedUuid = GUuid::kEmptyUuid;
    TUInt32 serverAssignedVersion = 0;
    std::string mimeType;
    GUuid serverAssignedFuid = GUuid::kEmptyUuid;
};

// The asset manager's link to the font server: the login check and the fetch
// of a font's file by its identifier. The agent registers the font-server
// client here; until one is registered every question is answered "not
// logged in", so a standalone agent uses the files it has and never fetches.
class GAssetServerLink
{
public:
    virtual ~GAssetServerLink() = default;
    // Whether a user is logged in to the font server.
    virtual TUInt32 GetIsLoggedIn(bool& loggedIn) = 0;
    // Fetches the font's file by its identifier into targetFile (its folder
    // is made); GOrchidraServerFacade::kNotLoggedIn without a login session.
    virtual TUInt32 DownloadAssetFile(const std::string& fontIdentifier,
                                      const GFileSystemSpec& targetFile) = 0;
};

class GOrchidraAssetManager : private boost::noncopyable
{
public:
    static constexpr TUInt32 kBusy = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kBusy);
    static constexpr TUInt32 kFontPlatformIncompatibility =
        FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontPlatformIncompatibility);
    static constexpr TUInt32 kFontMissing = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing);
    static constexpr TUInt32 kAssetFileCouldNotBeDownloadedToVault =
        FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kAssetFileCouldNotBeDownloadedToVault);

    static constexpr const char* kLogId = "AssetManager";
    // The recycling task's identifier and repeat interval (seconds).
    static constexpr const char* kRecycleAssetsTaskName = "RecycleAssets";
    static constexpr TUInt64 kRecycleInterval = 120;
    // ExecuteRecycleAssetsTaskSoon runs a pass at most this many seconds on.
    static constexpr TUInt64 kRecycleSoonDelay = 10;
    // Work folder names below the user's temporary folder.
    static constexpr const char* kUploadFolderName = "com.corvanta.TressoryLumera.FontUpload";
    static constexpr const char* kDownloadFolderName = "com.corvanta.TressoryLumera.FontDownload";

    enum ERecyclingAction : TUInt32
    {
        kRecyclingAction_None = 0,
        kRecyclingAction_DeleteFileAndRow = 1
    };

    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::shared_ptr<GOrchidraFileVault> TFileVaultPtr;
    typedef std::shared_ptr<GOrchidraAssetCoordinator> TCoordinatorPtr;
    typedef std::map<std::string, std::string> THeaderMap;
    typedef std::function<TUInt64()> TClock;

    static GOrchidraAssetManager& GetSharedInstance();
    static TUInt64 GetDefaultRecycleInterval() { return kRecycleInterval; }

    GOrchidraAssetManager();
    // Logs kIndexOutOfRange when recycling is still disabled.
    virtual ~GOrchidraAssetManager();

    // ---- Seams (agent start-up and tests) ----------------------------------
    // The font-server link; null restores the built-in "not logged in" one.
    void SetServerLink(const std::shared_ptr<GAssetServerLink>& link);
    std::shared_ptr<GAssetServerLink> GetServerLink() const;
    // The clock of the recycling schedule (seconds since 1970); empty: the
    // system clock.
    void SetClock(const TClock& clock);
    TUInt64 GetCurrentTime() const;
    // The task manager the recycling task runs on; null: the agent's.
    void SetTaskManager(GTaskManager* taskManager);

    // ---- The store (GOrchidraAssetManager.cpp) ----------------------------
    // The vault object of the vault folder (shared: it never changes); empty
    // on failure.
    virtual TFileVaultPtr GetFileVault();
    virtual TUInt32 GetVaultDirectory(GFileSystemSpec& vaultSpec);
    // The vault folder with "P" appended; not created here.
    virtual TUInt32 GetDesignFontsDirectory(GFileSystemSpec& designFontsDirectorySpec);
    // The vault of that kind for the logged-in server ("SA" standalone);
    // vault is set only on success.
    virtual TUInt32 GetServerVault(GOrchidraFileVault::EServerVaultType vaultType, TFileVaultPtr& vault);
    // 0 in standalone mode (no database read).
    virtual TUInt32 GetLoggedInServerID(TUInt32& serverID);
    virtual TUInt32 GetAssetFileLocalPath(TUInt32 assetID, std::string& filePath);
    virtual TUInt32 GetDatabase(TDatabasePtr& db) const;
    virtual GTaskManager& GetTaskManager() const;
    // 0 when logged in; GOrchidraServerFacade::kNotLoggedIn (not logged) when not.
    virtual TUInt32 CheckOnlineState() const;
    virtual TUInt32 CheckFontServerOnlineState(bool& loggedIn) const;
    // Any failure of the read is kNotLoggedIn; state stays online then.
    virtual TUInt32 GetOnlineState(EOnlineState& state) const;
    // -1 until read.
    virtual TUInt32 GetPlatformTypeFromAssetID(TUInt32 assetID, EPlatformType& platformType) const;
    // Both 0 first; 0 for a file the face does not have.
    virtual TUInt32 GetAssetFileIDsFromFontID(TUInt32 fontID, TUInt32& dizovariAssetID,
                                              TUInt32& printerAssetID) const;

    // Records the file at srcFileSpec (neither copied nor moved) and marks it
    // ready when it exists; all in one transaction. bAlreadyExists tells that
    // the row was known. A file outside the vault is stored by its full path.
    TUInt32 StoreAsset(const TFileVaultPtr& vault, const GFileSystemSpec& srcFileSpec, TUInt64 fileSize,
                       bool isDizovariFile, const GUuid& serverAssignedUuid, TUInt32 serverAssignedVersion,
                       const std::string& mimeType, const GUuid& serverAssignedFuid,
                       const std::string& fontIdentifier, TUInt32& assetID, bool& bAlreadyExists);
    TUInt32 StoreAsset(const GFileSystemSpec& srcFileSpec, TUInt64 fileSize, bool isDizovariFile,
                       const GUuid& serverAssignedUuid, TUInt32 serverAssignedVersion,
                       const std::string& mimeType, const GUuid& serverAssignedFuid,
                       const std::string& fontIdentifier, TUInt32& assetID, bool& bAlreadyExists);
    // Note the order: the flag before the size.
    TUInt32 StoreAsset(const GFileSystemSpec& srcFileSpec, bool isDizovariFile, TUInt64 fileSize,
                       const std::string& fontIdentifier, TUInt32& assetID, bool& bAlreadyExists);
    TUInt32 StoreAsset(const GFileSystemSpec& folderSpec, const SAssetFileInfo& info, TUInt32& assetID,
                       bool& bAlreadyExists);
    // Marks the asset deleted; the recycler removes file and row later.
    TUInt32 DeleteAsset(TUInt32 assetID);

    // ---- Upload bytes (GOrchidraAssetManagerUpload.cpp) --------------------
    // The face's files as named byte blocks; printerBytes empty without a
    // printer file. Bytes read before a failure stay.
    virtual TUInt32 GetFontData(TUInt32 fontID, std::string& dizovariFilename,
                                std::vector<TByte>& dizovariBytes, std::string& printerFilename,
                                std::vector<TByte>& printerBytes);
    // The raw file, its AppleSingle form (with a resource fork), or a zip of
    // "<name>.s.as" and "<printer>.p.as" (with a printer file). Not to be
    // used after a failure.
    virtual TUInt32 GetFontUploadBytes(TUInt32 fontID, std::vector<TByte>& bytes);

    // ---- Design-font folders (GOrchidraAssetManagerDesignFonts.cpp) --------
    // Removes the design-font folders of processes that no longer run.
    virtual TUInt32 DesignFontFileCleanup();

    // ---- Coordinators (GOrchidraAssetCoordinator.cpp) ----------------------
    virtual TCoordinatorPtr CreateNewAssetCoordinator();
    // Joins the asset's coordinator (count + 1), creating it when absent.
    TUInt32 GetAssetCoordinator(TUInt32 assetID, TCoordinatorPtr& coordinator);
    // The same, a coordinator made taking the file's path as already read.
    TUInt32 GetAssetCoordinator(const GOrchidraSql::SFaceAssetFile& file, TCoordinatorPtr& coordinator);
    // Leaves it (count - 1, erased at 0) and clears the caller's pointer.
    TUInt32 ReleaseAssetCoordinator(TCoordinatorPtr& coordinator);
    // The coordinator's count, 0 when the asset has none (tests, benchmarks).
    TUInt32 GetCoordinatorRefCount(TUInt32 assetID);
    // How many assets have a coordinator now.
    size_t GetCoordinatorCount();

    // ---- Use checks (GOrchidraAssetManagerUse.cpp) -------------------------
    // Whether the file is in use: another holder inside the agent, or an
    // activation or preview row of any process. The caller holds the asset's
    // coordinator; bExclusive runs the check in an exclusive transaction,
    // rolled back at the end.
    virtual TUInt32 GetIsAssetFileInUse(TUInt32 assetID, bool bExclusive, bool& bInUse);
    virtual TUInt32 GetIsAssetFileInUse(TUInt32 assetID, bool bExclusive, bool& bInUse,
                                        bool& bPreviewOnly);
    virtual TUInt32 GetIsAssetFileInUseInDatabase(TUInt32 assetID, bool& bInUse, bool& bPreviewOnly);
    virtual TUInt32 GetClientProcessIDs(std::set<TUInt32>& processIDs) const;
    virtual TUInt32 GetIsAssetFilePreviewedOutsideClient(TUInt32 assetID, bool& bPreviewed) const;
    virtual TUInt32 DeletePreviewActivationsForAssetID(TUInt32 assetID);
    // Whether the asset has a font identifier (it came from the font server).
    virtual TUInt32 GetIsFontServerAsset(TUInt32 assetID, bool& bIsServerAsset);

    // ---- Acquisition and download (GOrchidraAssetManagerAcquire.cpp,
    //      GOrchidraAssetManagerDownload.cpp) --------------------------------
    // Makes the asset's file usable now: a vault file present is marked
    // ready, a missing font-server file is downloaded, a missing file kept in
    // place marks its fonts missing (kFontMissing).
    virtual TUInt32 AcquireAssetFile(TUInt32 assetID, EAcquireAssetHint hint);
    // The same for a file read already: one that was ready, of this system,
    // and is in the vault is used as it is, without reading its row again;
    // any other goes through AcquireAssetFile. A caller acquiring many files
    // passes the vault it read once for them (GetFileVault); null reads it.
    TUInt32 AcquireAssetFile(const GOrchidraSql::SFaceAssetFile& file, EAcquireAssetHint hint,
                             const TFileVaultPtr& vault = TFileVaultPtr());
    // Native platforms (0 mac, 1 win, 2 cross-platform) by the platform rule
    // of the font database; kNotSupported for any other value.
    virtual TUInt32 IsPlatformTypeCompatible(EPlatformType platformType, bool& bCompatible);
    virtual TUInt32 GetAssetDownloadURL(TUInt32 assetID, std::string& downloadURL, std::string& mimeType,
                                        THeaderMap& httpHeaders, bool& bDirect) const;
    // Brings the asset's file into the vault and marks the asset ready.
    virtual TUInt32 DownloadAssetFile(TUInt32 assetID);
    // Direct fetch: HTTP GET of the URL into the target file.
    virtual TUInt32 DownloadAssetFile(const std::string& downloadURL, const GFileSystemSpec& targetFile,
                                      const THeaderMap& httpHeaders) const;
    // Font-server fetch of a face's files into the asset folder.
    virtual TUInt32 DownloadAssetFile(const std::string& downloadURL, const GFileSystemSpec& stagingFile,
                                      TUInt32 dizovariAssetID, TUInt32 printerAssetID,
                                      const GFileSystemSpec& assetFolder) const;

    // ---- Recycling (GOrchidraAssetManagerRecycle.cpp) ----------------------
    // The repeating task, first due on the next 120-second boundary.
    TUInt32 ScheduleRepeatingRecycleAssetsTask();
    bool IsRecycleAssetTaskScheduled();
    virtual TUInt32 ExecuteRecycleAssetsTask();
    virtual TUInt32 ExecuteRecycleAssetsTaskSoon();
    // Stops a running pass, then moves the task (or a one-shot one) to time.
    virtual TUInt32 ExecuteRecycleAssetsTaskAtTime(TUInt64 executionTime);
    // Asks a running pass to stop and waits until it has ended.
    virtual TUInt32 StopRecyclingAssets();
    TUInt32 BlockUntilRecyclingAssetsFinishes();
    // Nesting: n Disable calls need n Enable calls; the last asks for a pass.
    virtual TUInt32 Disable();
    virtual TUInt32 Enable();
    // One pass on the calling thread; kBusy while another runs.
    TUInt32 RecycleAssets();
    virtual TUInt32 RecycleAssetID(TUInt32 assetID);
    // Removes the file (inside the vault only) and clears the ready mark,
    // unless the exclusive use check finds it in use (bInUse, nothing done).
    virtual TUInt32 DeleteAssetFile(TUInt32 assetID);
    TUInt32 DeleteAssetFile(TUInt32 assetID, bool& bInUse);
    virtual TUInt32 DeleteAssetFileRow(TUInt32 assetID);
    // The preview activations of processes that have ended.
    virtual TUInt32 PreviewActivationCleanup();

    // ---- Recycling decisions (GOrchidraAssetManagerRecycleDecisions.cpp) ---
    virtual TUInt32 GetAssetsToRecycle(std::vector<TUInt32>& assets);
    virtual TUInt32 GetRecyclingActionForAssetID(TUInt32 assetID, ERecyclingAction& action);
    virtual TUInt32 GetVaultCacheSetting(GServerUserTableDef::EVaultCacheMode& mode);
    virtual TUInt32 GetVaultCacheModeForUsersNotLoggedIn(GServerUserTableDef::EVaultCacheMode& mode);
    virtual TUInt32 GetVaultCacheSettingForAllUsersNotLoggedIn(std::vector<TUInt32>& modes);
    virtual TUInt32 DoesAssetBelongToCurrentUser(TUInt32 assetID, bool& bBelongs);
    virtual TUInt32 GetShutdownReason();
    virtual TUInt32 GetAssetsForCurrentUser(bool bReady, std::vector<TUInt32>& assets);
    virtual TUInt32 GetAssetsForUsersNotLoggedIn(bool bReady, std::vector<TUInt32>& assets);
    virtual TUInt32 GetAssetsMarkedForDelete(std::vector<TUInt32>& assets);
    virtual TUInt32 GetAssetsNotLocal(std::vector<TUInt32>& assets);
    virtual TUInt32 GetAssetsMarkedReady(std::vector<TUInt32>& assets);
    virtual TUInt32 GetIsClient(bool& bIsClient) const;
    virtual TUInt32 GetCurrentUserID(TUInt32& userID);
    virtual TUInt32 GetIsAssetMarkedForDeletion(TUInt32 assetID, bool& bDeleted);
    virtual TUInt32 GetIsAssetReady(TUInt32 assetID, bool& bReady);
    virtual TUInt32 GetIsAssetPermActiveForCurrentUser(TUInt32 assetID, bool& bPermActive);
    virtual TUInt32 GetIsAssetInLocalPersonalWorkgroup(TUInt32 assetID, bool& bInLocalPersonal);

private:
    // GetAssetCoordinator with the path when it was read already.
    TUInt32 JoinAssetCoordinator(TUInt32 assetID, const std::string* localPath, TCoordinatorPtr& coordinator);
    TUInt32 IncrementDisabledCount();

    GMutex mRecyclingMutex;
    std::atomic<bool> mStopRecycling;
    TUInt32 mDisabledCount;
    GRecursiveMutex mAssetCoordinatorMapMutex;
    std::map<TUInt32, TCoordinatorPtr> mAssetCoordinatorMap;

    mutable GMutex mSeamMutex;
    std::shared_ptr<GAssetServerLink> mServerLink;
    TClock mClock;
    GTaskManager* mTaskManager;
    TFileVaultPtr mFileVault;
};
