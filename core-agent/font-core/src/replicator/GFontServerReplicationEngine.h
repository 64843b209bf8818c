#pragma once

// GFontServerReplicationEngine: the replication manager with its engine,
// installed as GFontServerReplicationManager's shared instance when a
// service is configured. It keeps the font database in step with the font
// server while a user is logged in.
//
// A pass (ReplicateData) runs on the calling task thread, its steps in this
// order: pending sets, pending fonts, attribute values, libraries, the fonts
// and sets of each library, attribute relations, favourites, smart searches.
// The first step that fails ends the pass. Only one pass runs at a time: a
// request made during a pass (ReplicateData or RunReplicationInNewThread)
// marks data pending and returns at once, and the running pass then runs
// once more, however many requests came. A pause taken by the font-server
// client (the base's counted pause) holds the pass at its next check point,
// without using the processor, and the pass then starts again from its first
// step under the same replication ID. The library step also ends so when a
// pause was taken between its read of the server's list and its read of the
// local libraries and unshare markers: a share or an unshare seen on one
// side only would make a second row of the library, or delete it with its
// fonts. So does a font step between its read of the server's font list and
// its removal of the fonts the list lacks: a font whose upload ended in
// between would look gone from the server. The offline download is stopped
// while a pass runs and started again after it.
//
// Every pass posts progress events on a scale of 13 stages and exactly one
// stopped event at its end, all with the pass's replication ID (raised by
// one when a pass starts).
//
// Server answers. A list the server answers as unchanged (its stored ETag
// is current) is success with nothing applied. A 200 answer without its
// list's key is no list: the step fails and deletes nothing (an empty list
// is a list, and deletes). An ETag is stored only after every local change
// of its list was committed, so a failure makes the next pass read the whole
// list again.
//
// Threads: ReplicateData on task threads; Pause, Restart,
// RunReplicationInNewThread and IsReplicationRunning from any thread. The
// state lock guards the running and pending flags and the replication ID and
// is never held while a step runs.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFileSystemSpec.h"
#include "GFontServerReplicationManager.h"
#include "GOrchidraFileVault.h"

class GDateTime;
class GFontMetadata;
class GFontServerProxy;
class GSqliteDatabase;

class GFontServerReplicationEngine : public GFontServerReplicationManager
{
public:
    static constexpr TUInt32 kReplicationDisconnected =
        FM_REGISTERED_ERROR_CODE(GFontServerReplicationManager, kReplicationDisconnected);
    // The replication mode of every event of this engine.
    static constexpr TUInt32 kReplicationModeFontServer = 6;
    static constexpr TUInt32 kNumStages = 13;
    // Seconds between RegisterTasks and the sync task's first run.
    static constexpr TUInt64 kDelayStartTaskSeconds = 3;

    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::shared_ptr<GOrchidraFileVault> TFileVaultPtr;
    // A server library: its server UUID and its local id.
    typedef std::pair<GUuid, TUInt32> TLibrary;
    typedef std::vector<TUInt32> TIdVector;
    typedef std::set<TUInt32> TIdSet;
    // Deletes a category's local values by id (locked ones stay) with what
    // depends on them.
    typedef std::function<TUInt32(TDatabasePtr&, const std::vector<TUInt32>&)> TDeleteAttributes;

    // "FontServerSyncTask".
    static const std::string& GetStartupTaskID();
    // (Re)schedules the sync task kDelayStartTaskSeconds from now, replacing
    // and stopping one already scheduled.
    TUInt32 RegisterTasks() override;
    // Makes an engine the process's replication manager.
    static std::shared_ptr<GFontServerReplicationEngine> Install();

    GFontServerReplicationEngine();
    ~GFontServerReplicationEngine() override;

    // ---- The driver ----
    // Marks data pending during a pass, else makes the sync task due now
    // (kNotFound when it is not scheduled).
    TUInt32 RunReplicationInNewThread() override;
    // Runs a pass and returns when it ended; 0 at once during another pass.
    TUInt32 ReplicateData(bool isUserInitiated) override;
    bool IsReplicationRunning() override;
    // The number of the latest pass.
    TUInt32 GetReplicationID();
    // A stage's progress event: step stage*count+index of 13*count.
    void PostReplicationStageProgress(const std::string& message, TUInt32 replicationID, TUInt32 stage, TUInt32 index,
                                      TUInt32 count);

    // ---- What a pass uses (virtual: tests replace them) ----
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy();
    virtual TUInt32 StopFontDownload();
    virtual TUInt32 StartFontDownload();
    // The session's sync interval in seconds, 0 for none (the configured
    // interval then applies).
    virtual TUInt32 GetSyncIntervalSeconds(TUInt64& seconds);

    // ---- The steps, in the order of a pass ----
    virtual TUInt32 UploadUnuploadedSets();
    virtual TUInt32 UploadUnuploadedFonts();
    virtual TUInt32 ReplicateAllAttributes();
    virtual TUInt32 ReplicateLibraries();
    virtual TUInt32 ReplicateFontsAndSetsForLibraries();
    virtual TUInt32 ReplicateAllAttributeRelations();
    virtual TUInt32 ReplicateFavorites();
    virtual TUInt32 ReplicateSmartSearches();

    // ---- Pending uploads ----
    // canAdd: the user may add fonts to the library (not read-only).
    virtual TUInt32 GetUserCanAddFontsToLibrary(TUInt32 workgroupID, bool& canAdd);
    // Removes the library's fonts that wait for upload, locally.
    virtual TUInt32 DeleteFontsPendingUploadFromLocalDB(TUInt32 workgroupID);

    // ---- Libraries ----
    // The local libraries (personal, font-server, team) that carry a server
    // UUID, by UUID.
    virtual TUInt32 GetSharedLibraryInfo(std::map<GUuid, TUInt32>& libraries, std::map<GUuid, std::string>& names);
    virtual TUInt32 RemoveAllFontsFromLibraryLocalDB(TUInt32 workgroupID);
    virtual TUInt32 RemoveFontsFromLibraryLocalDB(TUInt32 workgroupID, const TIdVector& fontIDs);

    // ---- Fonts of libraries and sets ----
    virtual TUInt32 ReplicateFontMetadataForLibrary(const TLibrary& library, TUInt32 libraryIndex,
                                                    TUInt32 numLibraries);
    virtual TUInt32 ReplicateFontMetadataForSet(const TLibrary& library, TUInt32 setID, TUInt32 libraryIndex,
                                                TUInt32 numLibraries);
    // Where the record's files live in the vault, and whether a face of them
    // is already stored (fontID is then its id and the specs its stored
    // paths). A file name that is not one plain path component fails with
    // kInvalidParam.
    virtual TUInt32 GetFontPathsFromMetadata(const TFileVaultPtr& fileVault, const TFileVaultPtr& rootVault,
                                             const GFontMetadata& metadata, TUInt32& fontID,
                                             GFileSystemSpec& dizovariFileSpec, GFileSystemSpec& printerFileSpec,
                                             bool& alreadyExists);
    // kNotFound, not logged, when no vault face has the identifier.
    virtual TUInt32 GetFontIDFromFontIdentifier(const std::string& fontIdentifier, TUInt32& fontID);
    virtual TUInt32 AddFontToWorkgroup(TUInt32 fontID, TUInt32 workgroupID);
    virtual TUInt32 AddFontToSet(TUInt32 fontID, TUInt32 setID);

    // ---- Sets ----
    // The library's set tree, then the fonts of each of its sets.
    virtual TUInt32 ReplicateSetsForLibrary(const TLibrary& library, TUInt32 libraryIndex, TUInt32 numLibraries);
    TUInt32 ReplicateSetHierarchy(const std::pair<GUuid, TUInt32>& library, const GFontServerSetHierarchy& hierarchy,
                                  TUInt32 libraryIndex, TUInt32 libraryCount) override;

    // ---- Attribute values ----
    // Uploads the category's pending values, then mirrors the server's list
    // into the table: values the list lacks go through deleteFromLocal,
    // every listed value is written under the date rule of UpsertAttribute.
    virtual TUInt32 ReplicateAttributes(const std::string& category, const std::string& tableName,
                                        const std::string& valueColumn, bool lockable,
                                        const TDeleteAttributes& deleteFromLocal);
    virtual TUInt32 UploadPendingAttributes(const std::string& category, const std::string& tableName,
                                            const std::string& valueColumn, bool lockable);
    // The client's use: writes the values, deletes nothing.
    TUInt32 SetAttributesFromCollection(const GFontServerAttributesCollection& collection, const std::string& tableName,
                                        const std::string& valueColumn, bool lockable) override;
    // With deleteFromLocal, first deletes the rows carrying a server UUID
    // that the list lacks. Values are written 100 to a transaction; a
    // failure keeps the batches committed before it.
    virtual TUInt32 SetAttributesFromCollection(const GFontServerAttributesCollection& collection,
                                                const std::string& tableName, const std::string& valueColumn,
                                                bool lockable, const TDeleteAttributes& deleteFromLocal);
    // One server value, uploaded: the row of its UUID when that row is not
    // newer, else the row holding its name, else a new row.
    virtual TUInt32 UpsertAttribute(const std::string& tableName, const std::string& valueColumn, bool lockable,
                                    const GUuid& uuid, const std::string& name, const GDateTime& dateUpdated,
                                    bool isLocked);

    // ---- Attribute relations ----
    // One category's server list into the lookup table (the complete set of
    // the shared fonts' relations); 0 also when the list is unchanged.
    TUInt32 ReplicateAttributeRelations(const std::string& category, const std::string& lookupTable,
                                        const std::string& attributeTable, const std::string& attributeColumn,
                                        const std::string& scannedColumn, bool hasIsScanned);
    // With trim, the listed relations become the complete set of the shared
    // fonts' relations; without it (the client's use) they are only added.
    // Relations naming an unknown font or value are skipped.
    TUInt32 SetAttributeRelationsFromCollection(const GFontServerAttributeRelationsCollection& collection,
                                                const std::string& lookupTable, const std::string& attributeTable,
                                                const std::string& attributeColumn, const std::string& scannedColumn,
                                                bool trim, bool hasIsScanned) override;

    // ---- Favourites ----
    // The server's mark, taken only when it is newer than the local row.
    virtual TUInt32 UpsertFavoriteFont(TUInt32 fontID, bool isFavorite, const GDateTime& dateUpdated);
    virtual TUInt32 UploadAllPendingFavorites();

    // ---- Smart searches ----
    // The server UUIDs of the smart sets deleted locally and not yet sent.
    static TUInt32 GetDeletedSmartSearches(TDatabasePtr& db, std::vector<GUuid>& deleted);
    // The unlocked smart sets the server knows, by server UUID.
    TUInt32 GetSharedSmartSearchInfo(std::map<GUuid, TUInt32>& ids, std::map<GUuid, std::string>& names,
                                     std::map<GUuid, std::string>& queries);
    // The unlocked smart sets the server has never seen.
    TUInt32 GetUnAddedSmartSearches(TIdVector& smartSetIDs);

    // The answer of a list fetch: fetched tells whether a list came to be
    // applied. The unchanged answer is 0 with nothing fetched; a 200 answer
    // without its list is GFontServerProxy::kServerError, so that nothing is
    // deleted on it. Failures are logged (kNotLoggedIn at Info).
    static TUInt32 TakeFetchedList(TUInt32 fetchErr, bool listRead, bool& fetched);

    // The events of the library loop.
    void PostLibraryReplicationStarted(TUInt32 workgroupID);
    void PostLibraryReplicationFinished(TUInt32 workgroupID);
    void PostReplicatingFontServerDataProgress(TUInt32 libraryIndex, TUInt32 numLibraries);

private:
    // One run of the eight steps; the first failure.
    TUInt32 RunSteps();

    std::mutex mStateLock;
    bool mIsRunning = false;
    bool mIsDataPending = false;
    TUInt32 mReplicationID = 0;
};
