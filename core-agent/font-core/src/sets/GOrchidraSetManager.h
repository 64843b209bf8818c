#pragma once

// GOrchidraSetManager: the agent's owner of every change to static sets:
// creating and renaming them, putting fonts into them and taking them out,
// deleting set trees, and keeping server-permanent activation in line with
// them. One stateless process-wide instance; every operation runs to its
// end on the calling task thread with that thread's connection, re-checks
// the caller's permissions through the permission gate, changes the
// database inside notifying transactions, mirrors sets of server libraries
// through the font-server interface (the server first where its refusal
// must leave this machine untouched), and reports progress and errors to
// the task that runs it. Failures are logged under "SetManager".
//
// Set types are kSetType_Private (0) and kSetType_Shared (1); any other
// value is refused (kInvalidSetType). Collaborators are reached only
// through the virtual operations, so tests can replace each.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFontServerProxy.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GTypes.h"

class GLibraryServices;
class GOrchidraWorkgroupManager;
class GPermissionGate;

class GOrchidraSetManager
{
public:
    static constexpr TUInt32 kInvalidSetType = FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kInvalidSetType);
    static constexpr TUInt32 kCannotAddSystemFontsToSet =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kCannotAddSystemFontsToSet);
    static constexpr TUInt32 kIncompatibleSetType =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kIncompatibleSetType);
    static constexpr TUInt32 kCannotCreateSharedSetsInAllFontsWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kCannotCreateSharedSetsInAllFontsWorkgroup);
    static constexpr TUInt32 kCannotAddSetsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kCannotAddSetsToWorkgroup);
    static constexpr TUInt32 kInvalidSetMove = FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kInvalidSetMove);
    static constexpr TUInt32 kSetNotFound = FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kSetNotFound);
    static constexpr TUInt32 kInvalidSetCopy = FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kInvalidSetCopy);
    static constexpr TUInt32 kWorkgroupNotFound = FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kWorkgroupNotFound);
    static constexpr TUInt32 kCannotAddSetsToSystemWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kCannotAddSetsToSystemWorkgroup);
    static constexpr TUInt32 kWorkGroupIDDoesNotExist =
        FM_REGISTERED_ERROR_CODE(GOrchidraSetManager, kWorkGroupIDDoesNotExist);
    static constexpr TUInt32 kSetsMustBelongToSameWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kSetsMustBelongToSameWorkgroup);

    typedef GOrchidraSql::TDatabasePtr TDatabasePtr;

    static GOrchidraSetManager& GetSharedInstance();

    // Where an add of fonts goes besides this machine: 0 local only, 1 a
    // library of the account's server, 2 a font-server library; 0 for
    // values outside the enumeration.
    static TUInt32 GetServerTypeForWorkgroup(const EWorkgroupType& type);

    GOrchidraSetManager() = default;
    virtual ~GOrchidraSetManager() = default;

    // ---- Collaborators ----
    virtual TUInt32 GetIsClient(bool& isClient) const;
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode) const;
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy() const;
    virtual GOrchidraWorkgroupManager& GetWorkgroupManager() const;
    virtual GLibraryServices& GetLibraryServices() const;
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions);
    virtual TUInt32 RunReplicationInNewThread();

    // ---- Server-permanent activation (client modes only) ----
    // Fonts that left the sets, or whose sets stopped being server-
    // permanent, lose that mode unless another such set holds them; then
    // the server-permanent sets are applied again.
    virtual TUInt32 ProcessFontsFromServerPermActiveSetChanges(const TUInt32Set& setsNoLongerServerPerm,
                                                               const TUInt32Set& fontsRemoved);
    virtual TUInt32 HandleActivationIfAnySetIsServerPermActive(const TUInt32Vector& setIDs);
    virtual TUInt32 DemoteServerPermFonts(const TUInt32Set& fontIDs);
    virtual TUInt32 ActivateFontsInServerPermActiveSets();

    // ---- Creating and renaming ----
    // fontIDs may be empty. A refusal of the fonts changes nothing: the
    // fonts are checked before the set is made, and a set whose fonts fail
    // to join it later is taken back; setID is 0 then.
    TUInt32 CreateTopLevelSet(TUInt32 workgroupID, const std::string& name, ESetType setType,
                              bool isServerPermActive, const std::string& appIdentifier,
                              const TUInt32Vector& fontIDs, TUInt32& setID);
    TUInt32 CreateChildSet(const std::string& name, TUInt32 parentSetID, TUInt32& setID);
    TUInt32 RenameSet(TUInt32 setID, const std::string& name);

    // ---- Fonts in sets ----
    // The fonts join the sets' one library first; foundProblemFonts tells
    // whether a corrupt font was met.
    TUInt32 AddFontsToSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs, bool& foundProblemFonts);
    virtual TUInt32 AddFontsToSet(const TUInt32Vector& fontIDs, TUInt32 setID, TUInt32 progressStep,
                                  TUInt32 progressCount);
    // With deepDelete the fonts also leave the sets' library on this machine.
    TUInt32 RemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs, bool deepDelete);
    TUInt32 RemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                const std::string& title, const std::string& processingMessage,
                                const std::string& completeMessage, const std::string& errorMessage,
                                bool deepDelete);
    // Every set of the roots' trees that holds one of the fonts.
    TUInt32 RemoveFontsFromSetAncestries(const TUInt32Vector& fontIDs, const TUInt32Vector& rootSetIDs,
                                         bool deepDelete);

    // ---- Deleting ----
    // Each set with its tree, one after the other; sets already gone are
    // skipped. With deepDelete the trees' fonts leave their library too.
    TUInt32 DeleteSets(const TUInt32Vector& setIDs, bool deepDelete);
    TUInt32 DeepDeleteFonts(TUInt32 setID, bool isServerSet);
    // The local rows only (for the replication); demotes fonts that lose
    // their server-permanent sets.
    TUInt32 DeleteSetsFromLocalDB(const TUInt32Vector& setIDs);

    // ---- Moving sets ----
    // Each source becomes a child of the destination (one library for
    // all); sources the destination lies under, missing sets and app sets
    // stay where they are, reported to the task.
    TUInt32 MoveSetsToSet(TUInt32Vector srcSetIDs, TUInt32 destSetID);
    // Each set becomes a top-level set of its library, which must be this.
    TUInt32 MoveSetsToWorkgroup(TUInt32Vector setIDs, TUInt32 workgroupID);

    // ---- Copying sets ----
    // Each source tree (one library for all) is copied with its fonts into
    // the library or under the set; missing sources are reported and
    // skipped.
    TUInt32 CopySetsToWorkgroup(TUInt32Vector srcSetIDs, TUInt32 workgroupID);
    TUInt32 CopySetsToSet(TUInt32Vector srcSetIDs, TUInt32 destSetID);
    // A tree copied set by set through the set operations, so that a
    // server library gets each set and its fonts on the server as well;
    // each copy takes the fonts of the source it was made from.
    virtual TUInt32 CopySetsLocalToServer(TUInt32& newSetID, TUInt32 srcSetID, TUInt32 destID, bool destIsSet);
    // A server library's tree copied into a local library or set.
    virtual TUInt32 CopySetsServerToLocal(TUInt32& newSetID, TUInt32 srcSetID, TUInt32 destID, bool destIsSet);

    // ---- Smart sets ----
    // workgroupID 0: a smart set of every library. The query text must be
    // a smart-set query (kInvalidParam).
    TUInt32 CreateSmartSet(const std::string& name, const std::string& queryTerms, TUInt32 workgroupID,
                           TUInt32& smartSetID);
    TUInt32 RenameSmartSet(TUInt32 smartSetID, const std::string& name);
    // The text is stored as received; a locked smart set keeps its query.
    TUInt32 SetSmartSetQuery(TUInt32 smartSetID, const std::string& queryTerms);
    // Each in a transaction of its own; ids without a row are skipped.
    TUInt32 DeleteSmartSets(const TUInt32Vector& smartSetIDs);

    // ---- Set types ----
    // Client modes only (kNotSupported standalone).
    TUInt32 SetTopLevelSetType(const TUInt32Vector& setIDs, ESetType setType);
    // Client modes only: shared sets of global libraries, with their trees,
    // become server-permanent active or stop being so.
    TUInt32 SetIsServerPermActiveSet(const TUInt32Vector& setIDs, bool isServerPermActive);

private:
    GOrchidraSetManager(const GOrchidraSetManager&) = delete;
    GOrchidraSetManager& operator=(const GOrchidraSetManager&) = delete;

    TUInt32 RunAddFontsToSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs, bool& foundProblemFonts);
    // The refusals of fonts that no set decides (system fonts join no set),
    // so that a set made for them is made only once they are accepted.
    TUInt32 CheckFontsCanJoinSets(TDatabasePtr& db, const TUInt32Vector& fontIDs);
    TUInt32 RunRemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                   const std::string& title, const std::string& processingMessage, bool deepDelete);
    TUInt32 RunDeleteSets(const TUInt32Vector& setIDs, bool deepDelete, TUInt32 stepCount);
    TUInt32 DeleteOneSet(TDatabasePtr& db, TUInt32 setID, bool deepDelete, TUInt32 step, TUInt32 stepCount);
    TUInt32 RunMoveSetsToSet(const TUInt32Vector& srcSetIDs, TUInt32 destSetID, TUInt32 stepCount);
    TUInt32 RunMoveSetsToWorkgroup(const TUInt32Vector& setIDs, TUInt32 workgroupID, TUInt32 stepCount);
    // The server's move of a set of a server library: 0 to move it here
    // too, kSkipSet after a refusal reported to the task, or the code that
    // ends the whole operation.
    TUInt32 MoveSetOnServer(TDatabasePtr& db, TUInt32 setID, TUInt32 destSetID, const std::string& serverErrorText);
    TUInt32 RunCopySets(const TUInt32Vector& srcSetIDs, TUInt32 destID, bool destIsSet, TUInt32 stepCount);
    // Pairs of (source, copy), recorded as each copy is made.
    typedef std::vector<std::pair<TUInt32, TUInt32> > TCopyPairs;
    TUInt32 CopyServerChildSetsRecursively(TDatabasePtr& db, TUInt32 destParentID, TUInt32 srcParentID,
                                           TCopyPairs& pairs);
    TUInt32 AddFontsToCopiedSets(TDatabasePtr& db, const TCopyPairs& pairs);
    TUInt32 RunSetSmartSetQuery(TUInt32 smartSetID, const std::string& queryTerms);
    TUInt32 RunDeleteSmartSets(const TUInt32Vector& smartSetIDs);
    // The start of a task over sets that only the client modes serve: the
    // connection, the mode and the first progress of n + 2 steps.
    TUInt32 StartClientSetTask(const TUInt32Vector& setIDs, const std::string& title, const std::string& processing,
                               TDatabasePtr& db, GOrchidraConfig::EProductMode& mode, TUInt32& maximum);
    // Such a task that changes sets one by one: asks check about each set
    // (with the task's permission gate) until the task is asked to stop, then
    // changes the sets it accepted in one transaction. db is the task's
    // connection from the start on; accepted gets the sets, stop the stop
    // code. A failure is returned logged.
    typedef std::function<TUInt32(GPermissionGate& gate, TUInt32 setID, bool& accept)> TSetCheck;
    typedef std::function<TUInt32(TUInt32 setID)> TSetChange;
    TUInt32 RunClientSetChanges(const TUInt32Vector& setIDs, const std::string& title, const std::string& processing,
                                TDatabasePtr& db, TUInt32& maximum, const TSetCheck& check, const TSetChange& change,
                                TUInt32Set& accepted, TUInt32& stop);
    TUInt32 RunSetIsServerPermActiveSet(const TUInt32Vector& setIDs, bool isServerPermActive, TUInt32& maximum);
    TUInt32 RunSetTopLevelSetType(const TUInt32Vector& setIDs, ESetType setType, TUInt32& maximum);
};
