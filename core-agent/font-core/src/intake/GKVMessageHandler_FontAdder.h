#pragma once

// GKVMessageHandler_FontAdder: the agent's intake of font files, and the
// handler of "addFontsMessage". A request names files and folders (or faces
// whose vault files are added again), a target library and sets and where
// the files will live; the handler checks it, finds the font files, has the
// metadata manager analyse them (each file in a Shapeforge process) and
// write each batch of results back through BulkAdd, reports progress and
// errors on its task and answers with the ids of the faces added.
//
// Other parts of the agent use an object of their own without a message
// (ProcessFonts, AddTypekitFonts, AddGoogleWebFonts) and read
// FoundCorruptFonts afterwards.
//
// One object serves one run at a time on one thread; while the metadata
// manager runs, its writer thread calls BulkAdd, NotifyProgress and
// NotifyError while the calling thread only waits. All writing of added
// fonts in the process is serialised by one add lock. The static
// classifiers may be called on any thread. Log lines go to
// "FontAdderHandler".

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GAddFontLocation.h"
#include "GErrorCodeTable.h"
#include "GFontFaceTableDef.h"
#include "GFontIntakeServices.h"
#include "GFontWorkgroupTableDef.h"
#include "GKVMessageHandler.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraFontMetaData.h"
#include "GOrchidraSql.h"
#include "GTypes.h"

class GFontMetaDataManager;
class GShapeforgeResults;
class GTaskThread;

class GKVMessageHandler_FontAdder : public GKVMessageHandlerImpl<GKVMessageHandler_FontAdder>
{
public:
    static constexpr TUInt32 kPathTooLong = FM_REGISTERED_ERROR_CODE(GKVMessageHandler_FontAdder, kPathTooLong);
    static constexpr TUInt32 kNothingToProcess =
        FM_REGISTERED_ERROR_CODE(GKVMessageHandler_FontAdder, kNothingToProcess);
    static constexpr TUInt32 kDoneProcessing = FM_REGISTERED_ERROR_CODE(GKVMessageHandler_FontAdder, kDoneProcessing);
    static constexpr TUInt32 kErrorAddingFontToServer =
        FM_REGISTERED_ERROR_CODE(GKVMessageHandler_FontAdder, kErrorAddingFontToServer);

    // Whether and to which server the run's library is mirrored.
    enum EFontAddServer : TSInt32
    {
        kFontAddServer_LocalOnly = 0,
        kFontAddServer_ClientServer = 1,
        kFontAddServer_FontServer = 2
    };

    static constexpr bool kDontSkipExclusionList = false;

    // (face id, full path of the original file), in the order of adding.
    typedef std::vector<std::pair<TUInt32, std::string>> TAddedFonts;
    // Font file path -> web-font identifier (empty for other fonts).
    typedef std::map<std::string, std::string> TFontPaths;
    typedef std::shared_ptr<GShapeforgeResults> TResultsPtr;
    typedef GFontIntakeServices::TVaultPtr TVaultPtr;

    GKVMessageHandler_FontAdder();
    ~GKVMessageHandler_FontAdder() override;

    // ---- The request ----
    TUInt32 HandleMessage(const GKVMessage& msg) override;
    // A refused request ends as one that failed its own checks: an error
    // item that says why, the finished item and "fault.invalidData" with
    // its usual text.
    void RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence) override;
    // The request's work without the reply; bValidMessage becomes true once
    // the request passed its parameter checks.
    virtual TUInt32 AddFonts(const std::vector<std::string>& vPaths, const std::vector<TUInt32>& vFontIds,
                             TUInt32 workgroupID, bool& bValidMessage, EAddFontLocation eAddLocation,
                             bool bAutocreateSets, bool bAddCorruptOnly, const std::vector<TUInt32>& vSetIDs,
                             TAddedFonts& addedFonts);

    // ---- Adding files as they are (no search) ----
    virtual TUInt32 ProcessFonts(const std::vector<std::string>& paths, const std::vector<TUInt32>& setIDs,
                                 TUInt32 workgroupID, EAddFontLocation location, bool addCorruptOnly,
                                 EFontAddServer server, TAddedFonts& addedFonts);
    virtual TUInt32 ProcessFonts(const TFontPaths& fontPaths, const std::vector<TUInt32>& setIDs, TUInt32 workgroupID,
                                 EAddFontLocation location, bool addCorruptOnly, EFontAddServer server,
                                 TAddedFonts& addedFonts);
    virtual TUInt32 AddGoogleWebFonts(const TFontPaths& fontPaths, TAddedFonts& addedFonts);
    virtual TUInt32 AddTypekitFonts(const std::vector<std::string>& fontPaths, TAddedFonts& addedFonts);
    // Set when any analysed file reported errors; never cleared.
    bool FoundCorruptFonts() const { return m_FoundCorruptFonts; }

    // ---- The run's task ----
    virtual TUInt32 CanAddFonts(bool& canAddFonts) const;
    bool RequestedStop() const;
    void Stop();
    TUInt32 NotifyProgress(TUInt32 current, TUInt32 total, const std::string& title, const std::string& message,
                           const std::string& originalFont, const std::string& separatedFont, TUInt32 fontID);
    // The task's error item of one file; a non-empty reason becomes its
    // description.
    TUInt32 NotifyError(TUInt32 code, const std::string& originalFont, const std::string& separatedFont,
                        TUInt32 fontID, const std::string& postscriptName, const std::string& reason = std::string());
    // Why the add was stopped, in words: an archive or a restore, the
    // agent's shutdown, or its client.
    static std::string StoppedText();
    // Whether code is a write the disk or the folder refused (full, read-only,
    // not the user's) or one the disk failed (an I/O error).
    static bool IsWriteFailure(TUInt32 code);
    // The words for a write into the vault or its database that failed with
    // code, naming the place and why; the first such failure of the run is
    // kept for the reply.
    std::string NoteWriteFailure(TUInt32 code);

    // ---- Finding font files ----
    // A file found whose path the messages cannot carry is not added: it
    // gets an error item GFileSystem::kInvalidCharacterForFileSystemRepresentation
    // naming the path with its bytes escaped as in a URL (%XX) and saying why.
    TUInt32 GetFontsFromPaths(const std::vector<std::string>& inPaths, TUInt32 workgroupID,
                              std::vector<std::string>& outPaths, bool skipExclusionList, bool bAutocreateSets);

    // ---- Writing faces ----
    // One batch in one transaction; processed is the writer's running count.
    TUInt32 BulkAdd(std::vector<TResultsPtr>& batch, TUInt32& processed, TUInt32 total);
    virtual TUInt32 TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result);
    TUInt32 AddMetaDataToDB(GOrchidraSql::TDatabasePtr& db, SFontMetaData& face, const std::string& originalFile,
                            const std::string& googleWebFontIdentifier, TUInt32& outFontID);
    virtual TUInt32 InsertFontFace(GOrchidraSql::TDatabasePtr& db, const std::string& originalFile,
                                   SFontMetaData& face, const std::vector<TUInt32>& libraries,
                                   EFontLocationType type, TUInt32& nFontID);
    virtual TUInt32 StoreAssets(GOrchidraSql::TDatabasePtr& db, const TVaultPtr& vault,
                                const std::string& dizovariPath, const std::string& printerPath,
                                const SFontMetaData& face, TUInt32 fontID);
    virtual TUInt32 MarkAssetReady(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                   const std::string& path, EFontLocationType type);
    virtual TUInt32 MarkAssetsReady(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                    const std::string& dizovariPath, const std::string& printerPath,
                                    EFontLocationType type);
    TUInt32 CleanUp(const GShapeforgeResults& result);
    std::vector<TUInt32> GetTargetSets(const std::string& originalFile) const;
    // The sets the search made for folders that no face joined go again: a
    // folder whose files were all refused leaves the set tree as it was.
    TUInt32 RemoveEmptyFolderSets();

    // ---- Accessors ----
    virtual TUInt32 GetFileVault(TVaultPtr& vault);
    // The vault that receives the run's files and work folders.
    virtual TUInt32 GetServerFileVault(TVaultPtr& vault);
    virtual TUInt32 GetDatabaseConnection(GOrchidraSql::TDatabasePtr& db);
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode);
    virtual TUInt32 GetIsClient(bool& isClient);

    // ---- Classifiers ----
    // The location type a face added with addLocation is recorded with; for
    // system fonts the kind of system folder that holds fontFilePath, or
    // Typekit for a Typekit file in none of them. kLocationType_Invalid (and
    // 0) for an unknown add location.
    static TUInt32 GetFontLocation(EAddFontLocation addLocation, const std::string& fontFilePath,
                                   EFontLocationType& outFontLocation);
    // The last component of path; kInvalidParam for an empty path.
    static TUInt32 GetSetNameFromPath(const std::string& path, std::string& setName);
    // The system's font folders and the Typekit folder are the OS font
    // registry's (GOSFontRegistry); these forward to it.
    static bool IsTypekitFont(const std::string& path);
    static TUInt32 OSGetSystemFontPaths(std::vector<std::string>& paths);
    static TUInt32 OSGetSystemFontLocation(const std::string& path, EFontLocationType& location);
    // False when any path is the root of the file system.
    static bool OSAreValidFontAdderPaths(const std::vector<std::string>& paths);

private:
    GKVMessageHandler_FontAdder(const GKVMessageHandler_FontAdder&) = delete;
    GKVMessageHandler_FontAdder& operator=(const GKVMessageHandler_FontAdder&) = delete;

    // The reply the run's code selects.
    // A fault keeps the text its clients know, "Error handling request", and
    // goes on with why: the refusal's sentence or the code's.
    TUInt32 SendReplyForCode(const GKVMessage& msg, TUInt32 code, const TAddedFonts& addedFonts,
                             const std::string& why);
    // The faces of this add that the target library held before it; a face
    // the add brought in counts as added however often it was met.
    std::vector<unsigned int> HeldFontIDs() const;
    // The file of each face id's assets, retained in holds.
    TUInt32 GetPathsFromFontIds(GOrchidraSql::TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                std::vector<std::string>& paths, std::vector<std::shared_ptr<void>>& holds);
    // The pipeline for a run at the current location: built with its
    // helpers starting, or given the run's conditions when it was built
    // already. The server vault is looked up first, as the analysis
    // threads ask for it when they start.
    TUInt32 StartAnalysis(EAddFontLocation location, bool addCorruptOnly);
    // The server-mirrored checks of a batch before it is written.
    TUInt32 PrepareServerBatch(std::vector<TResultsPtr>& batch, TUInt32& processed, TUInt32 total);
    TUInt32 AddFaceToSets(GOrchidraSql::TDatabasePtr& db, TUInt32 fontID, EFontLocationType type,
                          const std::string& originalFile);
    // Notes the vault copies this batch made for a face already stored under
    // another file: no row names them, and they go once the batch is
    // committed (RemoveUnnamedCopies). Copies a row names stay.
    TUInt32 NoteUnnamedCopies(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault, SFontMetaData& face);
    // Deletes the noted copies of the faces that were added; the others go
    // with their results.
    void RemoveUnnamedCopies();

    TUInt32 m_WorkgroupID;
    std::vector<TUInt32> m_SetIDs;
    std::map<std::string, std::vector<TUInt32>> m_FileSetIDs;
    // The sets the search made for the request's folders.
    std::vector<TUInt32> m_FolderSetIDs;
    GTaskThread* m_pTaskThread;
    EAddFontLocation m_AddLocation;
    EFontAddServer m_FontAddServer;
    bool m_AddCorruptOnly;
    TAddedFonts m_AddedFonts;
    // Beside m_AddedFonts, entry for entry: whether the target library
    // held the face before this add.
    std::vector<bool> m_AddedWasHeld;
    // Set by InsertFontFace for the face it wrote last.
    bool m_LastFaceWasHeld = false;
    TUInt32 m_ProgressTotal;
    TUInt32 m_ProgressBase;
    std::unique_ptr<GFontMetaDataManager> m_FontMetaDataManager;
    TVaultPtr m_FileVault;
    TVaultPtr m_ServerFileVault;
    bool m_FoundCorruptFonts;
    // The run's first failed write, and its words: the reply's fault.
    TUInt32 m_WriteFailureCode = 0;
    std::string m_WriteFailureText;
    // The first error item's code and words: why a request that failed its
    // checks, or failed with that code, was refused, for its reply.
    TUInt32 m_FirstErrorCode = 0;
    std::string m_FirstErrorText;
    // The batch's copies noted by NoteUnnamedCopies: the face, and whether
    // the copy is its printer file.
    std::vector<std::pair<SFontMetaData*, bool>> m_UnnamedCopies;
};
