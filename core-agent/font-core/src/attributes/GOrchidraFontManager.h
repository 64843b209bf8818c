#pragma once

// GOrchidraFontManager: the agent's owner of font-level changes: the
// attributes assigned to fonts (keywords, styles, classification, foundry)
// and their return to the scanned values, moving fonts between the sets of
// a library, favourites, temporary fonts.
//
// Each attribute operation reports "started" (1 of 2) to the running task,
// changes the database inside one notifying transaction, reports a failure
// with "An error occurred", always reports the end (2 of 2) and afterwards
// asks the font server to push the pending relations; a failing push is
// only logged (the relations stay pending). Every change re-checks the
// user's right to apply the kind in the libraries of the fonts.
//
// Stateless, one process-wide instance; operations run to their end on the
// calling task thread with its connection. The virtual operations are the
// seams to configuration, database, font server and the managers above.
// Logs under "FontManager".

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GContainerType.h"
#include "GErrorCodeTable.h"
#include "GFontFileAnalyzer.h"
#include "GFontServerProxy.h"
#include "GVaultFontAdder.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontMetaData.h"
#include "GOrchidraSql.h"
#include "GPermissionGate.h"
#include "GTypes.h"

class GFontActivationManager;

class GOrchidraFontManager : private boost::noncopyable
{
public:
    static constexpr TUInt32 kInvalidMove = FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kInvalidMove);
    static constexpr TUInt32 kFontNotInSourceContainer =
        FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kFontNotInSourceContainer);
    static constexpr TUInt32 kDestContainerDoesNotExist =
        FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kDestContainerDoesNotExist);
    static constexpr TUInt32 kSrcContainerDoesNotExist =
        FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kSrcContainerDoesNotExist);
    static constexpr TUInt32 kNoFontsToScanForCorruption =
        FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kNoFontsToScanForCorruption);
    static constexpr TUInt32 kFontDoesNotMatch = FM_REGISTERED_ERROR_CODE(GOrchidraFontManager, kFontDoesNotMatch);
    // The analysis results' verdicts on a file.
    static constexpr TUInt32 kNotAFontFile = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kNotAFontFile);
    static constexpr TUInt32 kPrinterFileMissing = FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kPrinterFileMissing);

    typedef GOrchidraSql::TDatabasePtr TDatabasePtr;
    typedef std::vector<TUInt32> TIdVector;
    typedef std::function<TUInt32(TDatabasePtr&, const TIdVector&, const TIdVector&, const GDateTime&)> TAddFunction;
    typedef std::function<TUInt32(TDatabasePtr&, TUInt32, const TIdVector&, bool, const GDateTime&)> TAssignFunction;
    typedef std::function<TUInt32(TDatabasePtr&, const TIdVector&, TUInt32, const GDateTime&)> TRemoveFunction;
    typedef std::function<TUInt32(TDatabasePtr&, const TIdVector&, std::map<TUInt32, TIdVector>&)> TScannedFunction;
    typedef TUInt32 (GOrchidraFontManager::*TAssignMember)(TUInt32, const TIdVector&);

    // The progress texts of one operation.
    struct STexts
    {
        const std::string& title;
        const std::string& processing;
        const std::string& complete;
    };

    static GOrchidraFontManager& GetSharedInstance();

    GOrchidraFontManager() = default;
    virtual ~GOrchidraFontManager() = default;

    // ---- Seams ----
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode) const;
    virtual TUInt32 GetIsClient(bool& isClient) const;
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions);
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy() const;
    // 0 when the user holds the permission in every library of the fonts.
    virtual TUInt32 CheckFontsPermission(TDatabasePtr& db, EWorkgroupPermission permission, const TIdVector& fontIDs);
    // The library manager's two halves of deleting fonts from libraries:
    // outside any transaction (deactivation), then inside one (the rows).
    virtual TUInt32 PrepareToDeleteFonts(const TIdVector& fontIDs, const TIdVector& workgroupIDs);
    virtual TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const TIdVector& fontIDs, const TIdVector& workgroupIDs);
    // Has the asset store remove the files nothing references any more.
    virtual TUInt32 ExecuteRecycleAssetsTask() const;
    // The set manager's settling of server-permanent activation after fonts
    // joined server-permanent sets or left them.
    virtual TUInt32 ProcessFontsFromServerPermActiveSetChanges(const std::set<TUInt32>& setIDs,
                                                               const std::set<TUInt32>& fontsRemoved);
    // A new activation engine that does not take the activation lock.
    virtual std::shared_ptr<GFontActivationManager> GetActivationManager();
    // A new font adder for moving fonts into the vault (null: none installed).
    virtual std::unique_ptr<GVaultFontAdder> GetFontAdder();
    // A new connection to the font-analysis helper (null: none installed).
    virtual std::unique_ptr<GFontFileAnalyzer> NewFontFileAnalyzer();
    // Takes the file into the vault as a font of the library, sent to the
    // server when the library lives there; the font adder's work.
    virtual TUInt32 AddFileToVault(const GFileSystemSpec& file, TUInt32 workgroupID, EWorkgroupType workgroupType);
    // The files under the folder, walk order: regular files only, no link
    // followed; kStopped when the task is asked to stop during the walk.
    virtual TUInt32 CollectFilesInFolder(const GFileSystemSpec& folder, std::vector<GFileSystemSpec>& files);
    // The kind of a move; kInvalidParam for container types other than a
    // set and a library.
    virtual TUInt32 DetermineFontMoveType(TDatabasePtr& db, EContainerType srcType, EContainerType destType,
                                          const TIdVector& srcContainerIDs, TUInt32 destContainerID,
                                          ETypeMoveFont& moveType);

    // ---- Attributes of fonts ----
    TUInt32 AddKeywordsToFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs);
    TUInt32 AddStylesToFonts(const TIdVector& styleIDs, const TIdVector& fontIDs);
    TUInt32 RemoveKeywordsFromFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs);
    TUInt32 RemoveStylesFromFonts(const TIdVector& styleIDs, const TIdVector& fontIDs);
    // kNotFound for an attribute id without a row; an empty font list
    // changes nothing.
    TUInt32 AssignClassificationToFonts(TUInt32 classificationID, const TIdVector& fontIDs);
    TUInt32 AssignFoundryToFonts(TUInt32 foundryID, const TIdVector& fontIDs);
    // Each group of fonts that share a scanned value is one assignment of
    // its own (with its own reports); a failing one does not stop the
    // others, and the first failure is the result.
    TUInt32 RevertToScannedClassification(const TIdVector& fontIDs);
    TUInt32 RevertToScannedFoundry(const TIdVector& fontIDs);
    TUInt32 RevertToScannedStyles(const TIdVector& fontIDs);

    // ---- Moving fonts within a library ----
    // Only from sets, or from the library, into another set of the same
    // library; a server library hears of the move first (nothing changes
    // locally when it refuses). Reports to the task: started (1 of 0), a
    // failure ("An error occurred while moving fonts"), the end (0 of 0
    // before the server stage, 3 of 3 from it on).
    TUInt32 MoveFonts(const TIdVector& fontIDs, const TIdVector& srcContainerIDs, TUInt32 srcContainerType,
                      TUInt32 destContainerID, TUInt32 destContainerType);

    // ---- Repairing missing fonts ----
    // The faces of the file; kNotAFontFile when it holds none (logged at
    // Debug), kPrinterFileMissing when its first face lacks its printer file.
    virtual TUInt32 GetFontMetaDataFromPath(const GFileSystemSpec& file, GFontFileAnalyzer& analyzer,
                                            std::vector<SFontMetaData>& faces);
    // The PostScript name of the file's first face; the file name when the
    // file cannot be read as a font (its code returned).
    TUInt32 GetFontNameFromPath(const GFileSystemSpec& file, std::string& name);
    // Whether the first bytes of the file are those of a font the helper
    // reads; files that are plainly not fonts never reach the helper.
    static bool LooksLikeFontFile(const GFileSystemSpec& file);
    // Matches the missing faces to the faces found in the files (GlyphSeal
    // checksum, PostScript name, version, type and scanned foundry all
    // equal; among equals the lower face id first) and points each matched
    // face at its new file, or takes the file into the vault again for a
    // vault face. 0 when the repair ran; files that are not fonts are
    // reported once at the end. Unmatched faces get kFontDoesNotMatch.
    TUInt32 RepairMissingFonts(TDatabasePtr& db, const TIdVector& fontIDs, const std::vector<GFileSystemSpec>& files);
    TUInt32 RepairMissingFonts(const TIdVector& fontIDs, const std::vector<GFileSystemSpec>& files);
    // The library's missing faces from every file under the folder;
    // kNotFound when the folder holds no file; 0 for no missing face.
    TUInt32 RepairAllMissingFontsInWorkgroup(const GFileSystemSpec& folder, TUInt32 workgroupID);

    // ---- Moving fonts left in place into the vault ----
    // The faces, grouped by library, each library in ascending id; the first
    // failure ends it (libraries moved before stay moved).
    TUInt32 MoveFontsIntoTheVault(TIdVector fontIDs);
    // The library's fonts left in place (all, or those chosen) are added
    // again as vault fonts; each new face takes over the attributes,
    // favourite flag, activation and sets of the old face it replaces (same
    // file and exactly the same PostScript name), and the old faces leave
    // the library. Files found corrupt stay in place. A stop before the
    // carry-over removes the faces already added again. Needs the right to
    // add fonts to the library. Clients are told to set data-change
    // notifications aside for the span.
    TUInt32 MoveLeftInPlaceFontsIntoTheVault(TUInt32 workgroupID, std::set<TUInt32> chosenFontIDs);

    // ---- Favourites and temporary fonts ----
    // Marks or unmarks the fonts for the no-server user, then pushes the
    // rows (a failing push leaves them pending). Nothing for an empty list.
    TUInt32 SetFavoriteFonts(const TIdVector& fontIDs, bool isFavorite);
    // Every font left in place temporarily, in batches of the configured
    // size (at least 1), each batch its own transaction; stops between
    // batches when asked (the batches done stay done). With useBatches
    // false, one batch.
    TUInt32 DeleteAllTemporaryFonts(bool useBatches);
    // The fonts leave every library that holds them, in the local database
    // only; fonts no library holds change nothing.
    TUInt32 DeleteFontsFromLocalDB(const TIdVector& fontIDs);
    // The faces whose file the helper finds corrupt (every face of such a
    // file, ascending, each once), as a task with progress; files whose
    // asset is missing are passed over. Standalone only (kError in the
    // client modes); kNoFontsToScanForCorruption for no ids. What was found
    // is returned also when the check stops or fails.
    TUInt32 GetCorruptFontsFromIDs(const TIdVector& fontIDs, TIdVector& corruptFontIDs);
    static const std::string& GetTemporaryFontsBatchSizeKey();
    static constexpr TUInt32 kDefaultTemporaryFontsBatchSize = 10;

    // Gives the target face the source face's assigned classification,
    // foundry, styles, keywords and favourite flag (one transaction), then
    // moves the source's activation to the target: the source is
    // deactivated and the target activated in its mode; when the target
    // cannot be activated the source is activated again. A failed activation
    // is logged, not returned.
    TUInt32 CopyFontFaceAttributes(TUInt32 sourceFontID, TUInt32 targetFontID);

    // The generic operations behind them.
    TUInt32 AddAttributesToFonts(const TIdVector& attributeIDs, const TIdVector& fontIDs, const STexts& texts,
                                 EWorkgroupPermission permission, const TAddFunction& add);
    TUInt32 AssignAttributeToFonts(TUInt32 attributeID, const TIdVector& fontIDs, const STexts& texts,
                                   EWorkgroupPermission permission, const TAssignFunction& assign);
    TUInt32 RemoveAttributesFromFonts(const TIdVector& attributeIDs, const TIdVector& fontIDs, const STexts& texts,
                                      EWorkgroupPermission permission, const TRemoveFunction& remove);
    TUInt32 RevertToScannedAttribute(const TIdVector& fontIDs, const STexts& texts, EWorkgroupPermission permission,
                                     const TScannedFunction& getScanned, TAssignMember assign);

private:
    // Reports a failure (not a stop) and the end of a two-step operation.
    static TUInt32 FinishTwoStep(const STexts& texts, TUInt32 result);
};
