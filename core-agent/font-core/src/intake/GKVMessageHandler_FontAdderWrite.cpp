// Writing analysed files: one transaction per batch under the process-wide
// add lock, one savepoint per face, the duplicate rule, the face's assets,
// library and sets.

#include <future>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GFontAdderTexts.h"
#include "GFontAdderVaultPaths.h"
#include "GKeptThreads.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GOtherFamilyNames.h"
#include "GScopedLock.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeResults.h"
#include "GStartRefusal.h"
#include "GVaultLeftovers.h"
#include "GTaskThread.h"
#include "GWebFontSql.h"
#include "SFontAddedInfo.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
namespace T = GFontAdderTexts;
typedef GShapeforgeKeys K;
constexpr GScopedSqliteTransaction::EChangeRecordingMode kRecord =
    GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord;

// Serialises every writing of added fonts in the process.
GRecursiveMutex& AddLock()
{
    // Built on first use and shared by BulkAdd, TransactionalAdd and RemoveEmptyFolderSets. It has
    // to be recursive: BulkAdd keeps it while calling TransactionalAdd, which takes it again on
    // the same thread and would otherwise block on itself.
    static GRecursiveMutex lock;
    return lock;
}

// The face's status as a code: 0 for a good face and for one that was not
// checked.
TUInt32 StatusCode(const SFontMetaData& face)
{
    // Returning 0 here makes an unchecked face count as good wherever the code decides by status,
    // for instance in ShouldAdd. PrepareServerBatch's identity check compares strError itself and
    // so passes over unchecked faces.
    if (face.strError == K::GetFontNotChecked())
        return 0;
    return GShapeforgeResults::GetErrorCodeFromShapeforgeError(face.strError);
}

// Prefers the vault copy and falls back to the source path when no copy was made. The result
// refers to a string inside the face, so it holds only while the face lives and that field is
// unchanged.
const std::string& DizovariPath(const SFontMetaData& face)
{
    return face.vaultDizovariFontPath.empty() ? face.sourceDizovariFontPath : face.vaultDizovariFontPath;
}

// Same rule as DizovariPath, for the printer file. Both paths may be empty, and callers take an
// empty result to mean that the face has no printer file.
const std::string& PrinterPath(const SFontMetaData& face)
{
    return face.vaultPrinterFile.empty() ? face.sourcePrinterFile : face.vaultPrinterFile;
}

// Locations whose faces are written whether good or damaged: ShouldAdd answers true for them in
// each of its branches, and TransactionalAdd does not turn a damaged file away there.
bool IsSystemOrTypekit(EAddFontLocation location)
{
    return location == kAddFontLocation_System || location == kAddFontLocation_Typekit;
}

// The vault files the batch's faces name. Not only the copies this batch
// made: a file another analysis placed moments ago, found already there,
// may not be on disk yet either.
std::vector<std::string> VaultFiles(const std::vector<GKVMessageHandler_FontAdder::TResultsPtr>& batch)
{
    // Several faces of one file can name the same path, and such a path is then listed once per
    // face. Null results are skipped here because BulkAdd reports them later, in its writing loop.
    std::vector<std::string> files;
    for (const GKVMessageHandler_FontAdder::TResultsPtr& result : batch)
        if (result)
            for (const SFontMetaData& face : result->GetFontMetaDataVector())
                for (const std::string* file : {&face.vaultDizovariFontPath, &face.vaultPrinterFile})
                    if (!file->empty())
                        files.push_back(*file);
    return files;
}

// Types whose files lie in the vault. Their paths go through StoredPath before they are compared
// with asset rows; paths of the other types are used as they are.
bool IsVaultType(EFontLocationType type)
{
    return type == kLocationType_Vault || type == kLocationType_Google;
}

// Decides only whether InsertFontFace logs the face. Google faces are a vault type yet are left
// out here, so adding them writes no line per face.
bool IsUserLocationType(EFontLocationType type)
{
    return type == kLocationType_Vault || type == kLocationType_LeftInPlace ||
           type == kLocationType_LeftInPlaceTemporary || type == kLocationType_LeftInPlaceCorrupt;
}

// Whether a face of the given state is written.
bool ShouldAdd(bool good, bool addCorruptOnly, bool hasErrors, EAddFontLocation location)
{
    // The plain case of each run. Take a vault file with one good and one damaged face: a normal
    // add writes the good one here, and a corrupt-only add writes the damaged one by the next
    // test.
    if (good && !addCorruptOnly)
        return true;
    if (!good && addCorruptOnly)
        return true;
    // A good face met in a corrupt-only add. For a damaged file left in place the normal add
    // refused the whole file, so its good faces must come in now. In the vault the normal add has
    // already taken them, so the answer is false.
    if (good)
        return hasErrors ? location != kAddFontLocation_Vault : IsSystemOrTypekit(location);
    // What remains is a damaged face in a normal add. It is kept out of the vault and of in-place
    // adds, and TransactionalAdd then reports it with its status code.
    return IsSystemOrTypekit(location);
}
}  // namespace

// Writes one batch, all or nothing at the outer level. Server adds are first screened by
// PrepareServerBatch; then the vault flush starts, TransactionalAdd writes each file's faces
// inside one transaction, and the commit follows only when the flush has succeeded. A single face
// that fails is reported to the client and does not fail the batch. On every failure after the
// writing has begun, forgetBatch must run before returning, or the run would report fonts that the
// database does not hold.
TUInt32 GKVMessageHandler_FontAdder::BulkAdd(std::vector<TResultsPtr>& batch, TUInt32& processed, TUInt32 total)
{
    // Held to the end of the batch, including the progress notices and the wait for the flush, so
    // batches of different handlers cannot interleave their duplicate checks and inserts.
    GScopedLock lock(AddLock(), true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // Runs before the list of vault files is built and before the transaction begins, because it
    // may erase faces. If it stops here no row has been written, so there is nothing to undo. A
    // stop request is an ordinary outcome, hence the debug level.
    if (m_FontAddServer != kFontAddServer_LocalOnly)
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, PrepareServerBatch(batch, processed, total));

    // The batch's vault files reach the disk before the rows that name them
    // are committed: one flush of those files and their folders, made while
    // the rows are written (the future's end waits for it on every way out).
    std::future<TUInt32> vaultSynced;
    // The wait is spelled out because the destructor of a std::future blocks only for futures made
    // by std::async, which this one need not be. Declared after vaultSynced, the guard is
    // destroyed before it, so its reference is still good when it waits.
    struct SWaitAtEnd
    {
        std::future<TUInt32>& future;
        ~SWaitAtEnd()
        {
            if (future.valid())
                future.wait();
        }
    } waitAtEnd{vaultSynced};
    std::vector<std::string> vaultFiles = VaultFiles(batch);
    if (!vaultFiles.empty())
    {
        TVaultPtr vault;
        CHK_ERR(kErr, kLogId, GetFileVault(vault));
        CHK_NULL(kErr, kLogId, vault.get(), CoreErrorCodes::kNullPointer);
        // On a kept thread: a thread started per batch cost the writer its end.
        vaultSynced =
            GKeptThreads::Async([vault, files = std::move(vaultFiles)]() { return vault->SyncFilesToDisk(files); });
    }

    // Entries left by a batch that failed point to faces of that batch, which may be gone by now.
    // They must be dropped before new ones are noted.
    m_UnnamedCopies.clear();
    GOrchidraSql::TDatabasePtr connection;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(connection));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(connection, kRecord));
    GOrchidraSql::TDatabasePtr db = transaction.GetDatabase();

    // Marks where this batch starts in the two result lists, so that forgetBatch can cut off
    // exactly its own entries. With 12 fonts added before and 3 written now, a failure brings both
    // lists back to 12.
    const size_t addedBefore = m_AddedFonts.size();
    // Undoes what the batch reported as written when it is not committed.
    const auto forgetBatch = [&]() {
        m_AddedFonts.resize(addedBefore);
        m_AddedWasHeld.resize(addedBefore);
        for (const TResultsPtr& result : batch)
            if (result)
                for (SFontMetaData& face : result->GetFontMetaDataVector())
                    face.bAddedToDatabase = false;
    };

    TUInt32 failure = 0;
    for (const TResultsPtr& result : batch)
    {
        if (!result)
        {
            forgetBatch();
            CHK_FAIL(kErr, kLogId, CoreErrorCodes::kNullPointer);
        }
        // An error here means that the file could not be processed at all, not that a face was
        // refused. The first such error is kept and the loop goes on, so the remaining files still
        // get their progress notice and their work folders are cleaned up.
        const TUInt32 err = TransactionalAdd(db, *result);
        if (err != 0)
        {
            CHK_ERR_LOG(kErr, kLogId, err);
            if (failure == 0)
                failure = err;
        }
        // Server adds have counted and announced their files in PrepareServerBatch already;
        // counting them here too would take processed beyond total.
        if (m_FontAddServer == kFontAddServer_LocalOnly)
        {
            ++processed;
            CHK_ERR_LOG(kErr, kLogId,
                        NotifyProgress(processed, total, T::kProgressTitle_Processing, T::kProgressMsg_ProcessingFile,
                                       result->GetOriginalFile(), "", 0));
        }
        CHK_ERR_LOG(kErr, kLogId, CleanUp(*result));
    }
    // A batch that is not committed wrote nothing: its faces are not added
    // and the run learns why.
    if (failure != 0)
    {
        forgetBatch();
        return failure;
    }
    // get() blocks until the flush is done and leaves the future invalid, so the guard has nothing
    // more to wait for. With no vault files no flush was started, and the result is 0.
    const TUInt32 synced = vaultSynced.valid() ? vaultSynced.get() : 0;
    if (synced != 0)
    {
        forgetBatch();
        CHK_FAIL(kErr, kLogId, synced);
    }
    // Before the faces are committed, so that a look-up that finds them
    // finds them by every name; a face the library had already gets its
    // names too. Without the file faces are found by their families alone:
    // the add goes on.
    std::vector<const SFontMetaData*> named;
    // No null test is needed from here on: a null result has made the method return in the writing
    // loop. The collected pointers refer to the batch's own faces and are used only for the next
    // call.
    for (const TResultsPtr& result : batch)
        for (const SFontMetaData& face : result->GetFontMetaDataVector())
            named.push_back(&face);
    CHK_ERR_LOG(kErr, kLogId, GOtherFamilyNames::Record(connection->GetDatabasePath(), named));
    const TUInt32 committed = transaction.Commit();
    if (committed != 0)
    {
        forgetBatch();
        CHK_FAIL(kErr, kLogId, committed);
    }
    // Only after the commit, since a deleted file cannot be brought back by a rollback.
    RemoveUnnamedCopies();
    // A leftover the sweep gave the add may go once its judgement is written.
    for (const TResultsPtr& result : batch)
        if (result->IsSettled())
            GVaultLeftovers::GetShared().NoteSettled(result->GetOriginalFile());
    return 0;
}

// Screens a batch bound for a server before anything is written: it announces the files, takes out
// faces whose printer file is missing and marks as invalid good faces that lack their server
// identity. It changes the results in place, and BulkAdd then works on what is left. A stop
// request is looked for between the files and between the stages.
TUInt32 GKVMessageHandler_FontAdder::PrepareServerBatch(std::vector<TResultsPtr>& batch, TUInt32& processed,
                                                        TUInt32 total)
{
    const auto stopping = [this]() { return m_pTaskThread != nullptr && m_pTaskThread->IsTaskStopping(); };
    for (const TResultsPtr& result : batch)
    {
        CHK_NULL(kErr, kLogId, result.get(), CoreErrorCodes::kNullPointer);
        ++processed;
        CHK_ERR_LOG(kErr, kLogId,
                    NotifyProgress(processed, total, T::kProgressTitle_Processing, T::kProgressMsg_ProcessingFile,
                                   result->GetOriginalFile(), "", 0));
        std::vector<SFontMetaData>& faces = result->GetFontMetaDataVector();
        // The iterator moves on only when the face stays. After an erase it already stands on the
        // next face, and a further step would skip that one or run past the end.
        for (auto it = faces.begin(); it != faces.end();)
        {
            if (StatusCode(*it) == GShapeforgeResults::kPrinterFileMissing)
            {
                CHK_ERR_LOG(kErr, kLogId,
                            NotifyError(GShapeforgeResults::kPrinterFileMissing, result->GetOriginalFile(),
                                        it->vaultDizovariFontPath, 0, it->strPostScriptName));
                it = faces.erase(it);
            }
            else
                ++it;
        }
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, stopping(), CoreErrorCodes::kStopped);
    }
    // A corrupt-only add is after the damaged faces, so the identity check on good ones is left
    // out.
    if (m_AddCorruptOnly)
        return 0;
    bool anyGood = false;
    for (const TResultsPtr& result : batch)
        for (const SFontMetaData& face : result->GetFontMetaDataVector())
        {
            const TUInt32 code = StatusCode(face);
            if (code != 0)
                CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, code);
            // Unchecked faces count as good here, because StatusCode gives 0 for them. If no face
            // has code 0, the identity check below would find nothing to mark.
            anyGood = anyGood || code == 0;
        }
    if (!anyGood)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, stopping(), CoreErrorCodes::kStopped);
    for (const TResultsPtr& result : batch)
        for (SFontMetaData& face : result->GetFontMetaDataVector())
        {
            const bool lacksIdentity = m_FontAddServer == kFontAddServer_ClientServer
                                           ? face.uuidFontFace == GUuid::kEmptyUuid
                                           : m_AddLocation != kAddFontLocation_Vault;
            if (!lacksIdentity || face.strError != K::GetFontGood())
                continue;
            GLogger::GetSharedInstance().LogError(kLogId, "Server UUid or font identifier missing, yet font is marked good.");
            // With the good mark gone, TransactionalAdd judges the face by its new status, and a
            // normal add to the vault does not write it.
            face.strError = K::GetFontInvalid();
            CHK_ERR_LOG(kErr, kLogId,
                        NotifyError(kErrorAddingFontToServer, face.sourceDizovariFontPath, "", 0,
                                    face.strPostScriptName));
        }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, stopping(), CoreErrorCodes::kStopped);
    return 0;
}

// Takes one file through the refusals that concern it as a whole, then face by face through
// AddMetaDataToDB. Refusals and failed faces go to the client through NotifyError, and the method
// still returns 0; only a failure to get the lock is returned, which makes BulkAdd give up the
// batch. db must be the one of BulkAdd's open transaction.
TUInt32 GKVMessageHandler_FontAdder::TransactionalAdd(GOrchidraSql::TDatabasePtr& db, GShapeforgeResults& result)
{
    GScopedLock lock(AddLock(), true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // Taken once for the whole file: ShouldAdd needs to know whether the file has a damaged face,
    // also when it judges a good one.
    const bool hasErrors = result.HasErrors();
    if (hasErrors)
        m_FoundCorruptFonts = true;
    const std::string& original = result.GetOriginalFile();
    std::vector<SFontMetaData>& faces = result.GetFontMetaDataVector();

    // A file the analysis read no face from is damaged beyond use: it is
    // reported naming no face, and never written, not even when the client
    // asks for the damaged fonts of an add.
    if (result.ReadNoFace())
    {
        CHK_ERR_LOG(kErr, kLogId, NotifyError(GShapeforgeResults::kCorruptCantRepair, original, "", 0, ""));
        return 0;
    }

    // Concerns normal adds to places other than the vault, System and Typekit. The corrupt-only
    // add passes this test, and it is there that ShouldAdd lets all faces of such a file in.
    if (hasErrors && !m_AddCorruptOnly && m_AddLocation != kAddFontLocation_Vault && !IsSystemOrTypekit(m_AddLocation))
    {
        // A damaged file left where it is is not taken at all.
        for (const SFontMetaData& face : faces)
        {
            // A missing printer file keeps its own code, and every other state is reported as
            // corrupt. That includes the good faces of the file, since they are refused along with
            // the damaged one.
            const TUInt32 code = StatusCode(face) == GShapeforgeResults::kPrinterFileMissing
                                     ? GShapeforgeResults::kPrinterFileMissing
                                     : GShapeforgeResults::kCorrupt;
            CHK_ERR_LOG(kErr, kLogId, NotifyError(code, original, "", 0, face.strPostScriptName));
        }
        // With no face to name, the loop above reported nothing, so the file itself is reported
        // once. It stays unreported when the only reason for the empty list is that unsupported
        // fonts were removed.
        if (faces.empty() && !result.UnsupportedFontsDetectedAndRemoved())
            CHK_ERR_LOG(kErr, kLogId, NotifyError(GShapeforgeResults::kCorrupt, original, "", 0, ""));
        return 0;
    }
    // A font whose copy into the vault failed is no less a font: the client
    // learns why it was not added, in words naming the place.
    if (faces.empty() && result.GetWriteFailure() != 0)
    {
        const TUInt32 code = result.GetWriteFailure();
        CHK_ERR_LOG(kErr, kLogId, NotifyError(code, original, "", 0, "", NoteWriteFailure(code)));
        return 0;
    }
    // A file the analysis found no face in is not a font: the client learns
    // that it was not added, and why. On a vault that cannot be written the
    // analysis itself (its copy of the file) may have failed: that is said.
    if (faces.empty() && !result.UnsupportedFontsDetectedAndRemoved())
    {
        std::string vault;
        // A non-empty explanation means that the vault cannot be written. If the folder cannot be
        // determined, the test fails and the file is reported as not being a font.
        if (GOrchidraConfig::GetVaultDirectory(vault) == 0 &&
            !GStartRefusal::ExplainWriteFailure("the vault folder", vault, true).empty())
        {
            const TUInt32 code = GFileSystem::kDiskFull;
            CHK_ERR_LOG(kErr, kLogId, NotifyError(code, original, "", 0, "", NoteWriteFailure(code)));
            return 0;
        }
        // No return is needed: the list of faces is empty, so the loop below does nothing.
        CHK_ERR_LOG(kErr, kLogId, NotifyError(GShapeforgeResults::kNotAFontFile, original, "", 0, ""));
    }

    for (SFontMetaData& face : faces)
    {
        TUInt32 fontID = 0;
        TUInt32 code = StatusCode(face);
        // Such a face is never written, not even in a corrupt-only add or for System and Typekit.
        // For server adds PrepareServerBatch has taken these faces out already, so this serves the
        // local ones.
        if (code == GShapeforgeResults::kPrinterFileMissing)
        {
            CHK_ERR_LOG(kErr, kLogId,
                        NotifyError(code, original, face.vaultDizovariFontPath, 0, face.strPostScriptName));
            continue;
        }
        // Cleared for each face because only the duplicate branch of InsertFontFace sets it.
        // Without this a new face would inherit the answer of the one before.
        m_LastFaceWasHeld = false;
        // The PostScript name is half of the key by which InsertFontFace recognises duplicates, so
        // a face without one is not written. When the face is written, the result of the write
        // replaces its status: a damaged face stored as intended ends with 0 and is listed as
        // added instead of being reported.
        if (ShouldAdd(code == 0, m_AddCorruptOnly, hasErrors, m_AddLocation) && !face.strPostScriptName.empty())
            code = AddMetaDataToDB(db, face, original, result.GetGoogleWebFontIdentifier(), fontID);
        if (code != 0)
            CHK_ERR_LOG(kErr, kLogId,
                        NotifyError(code, original, face.vaultDizovariFontPath, fontID, face.strPostScriptName));
        else if (fontID != 0)
        {
            // The two lists must grow together, as forgetBatch cuts them to the same length. A
            // fontID of 0 means that the face was not written, and it is then listed nowhere.
            m_AddedFonts.emplace_back(fontID, original);
            m_AddedWasHeld.push_back(m_LastFaceWasHeld);
        }
    }
    return 0;
}

// Writes one face with its library, sets and, for client-server adds, its server library, all
// under a savepoint inside the batch's transaction. If a step fails, the method returns without
// committing, so the rows of this face are undone while those of earlier faces stay. outFontID may
// be set even on failure; the caller passes it on with the error.
TUInt32 GKVMessageHandler_FontAdder::AddMetaDataToDB(GOrchidraSql::TDatabasePtr& db, SFontMetaData& face,
                                                     const std::string& originalFile,
                                                     const std::string& googleWebFontIdentifier, TUInt32& outFontID)
{
    CHK_NULL(kErr, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));

    EFontLocationType type = kLocationType_Invalid;
    // The type follows from the add location and the path in use, and it steers the rest: how the
    // path is stored, whether the face counts as a system font and which set it joins.
    CHK_ERR(kErr, kLogId, GetFontLocation(m_AddLocation, DizovariPath(face), type));
    bool exists = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::DoesWorkgroupExist(db, m_WorkgroupID, exists));
    if (!exists)
    {
        // The library is the same for the whole run, so the faces still to come could not be
        // placed either. This one fails with kStopped.
        Stop();
        GLogger::GetSharedInstance().LogInfo(kLogId,
                                             "The workgroup we were adding fonts to cannot be found in local database.");
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kStopped);
    }
    CHK_ERR(kErr, kLogId, InsertFontFace(db, originalFile, face, {m_WorkgroupID}, type, outFontID));
    if (m_AddLocation == kAddFontLocation_Google)
        CHK_ERR(kErr, kLogId, GWebFontSql::SetGoogleWebFontIdentifier(db, outFontID, googleWebFontIdentifier));
    CHK_ERR(kErr, kLogId, AddFaceToSets(db, outFontID, type, originalFile));

    if (m_FontAddServer == kFontAddServer_ClientServer)
    {
        bool isAdmin = false;
        unsigned int serverLibrary = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetIsLoggedInUserServerAdmin(db, isAdmin));
        // Admins get the library of all server fonts, others the one asked for by
        // kWorkgroupType_WorkgroupAdmin. If there is none, the face simply stays in the library it
        // was added to; any other error undoes it.
        const TUInt32 err = GOrchidraSql::GetAllServerFontsWorkgroupID(
            db, true, isAdmin ? kWorkgroupType_AllServerFonts : kWorkgroupType_WorkgroupAdmin, serverLibrary);
        if (err != CoreErrorCodes::kNotFound)
        {
            CHK_ERR(kErr, kLogId, err);
            CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToWorkgroup(db, {SFontAddedInfo(outFontID)}, serverLibrary));
        }
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    // Only a face whose rows are in place keeps its vault copies.
    face.bAddedToDatabase = true;
    return 0;
}

// System faces go into the set that InsertSystemFontsSet gives for their type, and the client's
// target sets are not consulted. Other faces join the sets from GetTargetSets, and having none is
// no error.
TUInt32 GKVMessageHandler_FontAdder::AddFaceToSets(GOrchidraSql::TDatabasePtr& db, TUInt32 fontID,
                                                   EFontLocationType type, const std::string& originalFile)
{
    if (m_AddLocation == kAddFontLocation_System)
    {
        unsigned int setID = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::InsertSystemFontsSet(db, type, setID));
        CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToSets(db, {SFontAddedInfo(fontID)}, {setID}));
        return 0;
    }
    const std::vector<TUInt32> sets = GetTargetSets(originalFile);
    if (sets.empty())
        return 0;
    const TUInt32 err = GOrchidraSql::AddFontsToSets(db, {SFontAddedInfo(fontID)}, sets);
    if (err != CoreErrorCodes::kNotFound)
    {
        CHK_ERR(kErr, kLogId, err);
        return 0;
    }
    // A target set deleted meanwhile: the face joins the sets that remain.
    std::vector<TUInt32> remaining;
    // With targets 4, 7 and 9 of which 7 is gone, the second attempt uses 4 and 9. If none is
    // left, the face is still added, only to no set.
    for (TUInt32 setID : sets)
    {
        bool setExists = false;
        CHK_ERR(kErr, kLogId, GOrchidraSql::DoesSetExist(db, setID, setExists));
        if (setExists)
            remaining.push_back(setID);
    }
    if (!remaining.empty())
        CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToSets(db, {SFontAddedInfo(fontID)}, remaining));
    return 0;
}

// Stores the face, or reuses the row that is there already when the same asset path and PostScript
// name are known. In both cases the face ends up in the library and nFontID names its row. It runs
// inside AddMetaDataToDB's savepoint, so an error halfway leaves no partial rows.
TUInt32 GKVMessageHandler_FontAdder::InsertFontFace(GOrchidraSql::TDatabasePtr& db, const std::string& originalFile,
                                                    SFontMetaData& face, const std::vector<TUInt32>& libraries,
                                                    EFontLocationType type, TUInt32& nFontID)
{
    TVaultPtr vault;
    CHK_ERR(kErr, kLogId, GetFileVault(vault));
    nFontID = 0;
    const std::string& dizovari = DizovariPath(face);
    const std::string& printer = PrinterPath(face);
    // The look-up has to use the form in which paths are kept in asset rows. Passing the full path
    // of a vault file would miss the stored face and insert it a second time.
    const std::string assetPath = IsVaultType(type) ? GFontAdderVaultPaths::StoredPath(*vault, dizovari) : dizovari;
    // Vault faces are never system fonts. For the others the kind depends on whether the location
    // type is a system one.
    const ESystemFontKind systemKind =
        IsVaultType(type) ? kSystemFontKind_None
                          : static_cast<ESystemFontKind>(GFontFaceTableDef::IsSystemFontLocation(type) ? 1 : 0);

    std::string databasePath;
    bool exists = false;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::DoesAssetFileAndFontFaceExist(db, assetPath, face.strPostScriptName,
                                                        type == kLocationType_Vault, true, databasePath, exists,
                                                        nFontID));
    if (exists)
    {
        std::set<unsigned int> types;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupsTypes(db, libraries, types));
        // The face is known, but its files may not be marked as available yet. They are on this
        // machine now, so for a font server library their asset rows are updated.
        if (types.count(kWorkgroupType_FontServer) != 0)
            CHK_ERR(kErr, kLogId, MarkAssetsReady(db, *vault, dizovari, printer, type));
        // Only libraries[0] is used below, so a call with none or with several is refused.
        // AddMetaDataToDB passes exactly one.
        CHK_COND(kErr, kLogId, libraries.size() != 1, CoreErrorCodes::kInvalidParam);
        bool held = false;
        // Must be asked before the face is put into the library, because afterwards the answer
        // would be yes for every duplicate.
        CHK_ERR(kErr, kLogId, GOrchidraSql::IsFontInWorkgroups(db, nFontID, libraries, held));
        m_LastFaceWasHeld = held;
        CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToWorkgroup(db, {SFontAddedInfo(nFontID)}, libraries[0]));
        // The stored face may have been recorded as good earlier; adding it again as a damaged
        // in-place file marks the existing row.
        if (type == kLocationType_LeftInPlaceCorrupt)
            CHK_ERR(kErr, kLogId, GOrchidraSql::SetFontCorrupt(db, nFontID));
        // The analysis may have copied this duplicate's files into the vault although the stored
        // face uses others. Such copies are noted now and removed after the commit.
        if (IsVaultType(type))
            CHK_ERR(kErr, kLogId, NoteUnnamedCopies(db, *vault, face));
        // A duplicate is an expected outcome of adding a folder again.
        if (IsUserLocationType(type))
            GLogger::GetSharedInstance().LogInfo(
                kLogId, "%s File: \"%s\", PostscriptName: \"%s\"",
                GetNameForErrorCode(GShapeforgeResults::kFontAlreadyInDatabase).c_str(), originalFile.c_str(),
                face.strPostScriptName.c_str());
        return 0;
    }

    CHK_ERR(kErr, kLogId, GOrchidraSql::InsertFontFace(db, nFontID, face, libraries, type, systemKind));
    // Comes after the insert because each asset is linked to the face through nFontID, which the
    // insert supplies.
    CHK_ERR(kErr, kLogId, StoreAssets(db, vault, dizovari, printer, face, nFontID));
    if (IsUserLocationType(type))
        GLogger::GetSharedInstance().LogString("Font added File: \"%s\", PostscriptName: \"%s\"", originalFile.c_str(),
                                               face.strPostScriptName.c_str());
    if (systemKind != kSystemFontKind_None)
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetActivationState(db, nFontID, kActivationMode_system, 0));
    return 0;
}

// Stores the face's font file and printer file as assets and links each to the face. Either path
// may be empty and is then skipped. The first error ends the method, and the caller's savepoint
// takes back the rows.
TUInt32 GKVMessageHandler_FontAdder::StoreAssets(GOrchidraSql::TDatabasePtr& db, const TVaultPtr& vault,
                                                 const std::string& dizovariPath, const std::string& printerPath,
                                                 const SFontMetaData& face, TUInt32 fontID)
{
    GFontIntakeServices& services = GFontIntakeServices::Get();
    // The return type is stated because the CHK_ERR lines leave the lambda with an error code.
    // They end only the lambda, so each call must be checked in turn.
    const auto store = [&](const std::string& path, bool isDizovari, TUInt32& assetID) -> TUInt32 {
        GFontIntakeServices::SAssetToStore asset;
        asset.path = path;
        asset.isDizovariFile = isDizovari;
        const GFileSystemSpec file(path);
        // A file that is not on disk is no error here: its size is left as the structure sets it.
        // A file that is there but cannot be measured fails the face.
        if (GFileSystem::OSDoesFileExist(file))
            CHK_ERR(kErr, kLogId, GFileSystem::OSGetFileSize(file, asset.size));
        asset.serverUuid = isDizovari ? face.uuidDizovariFile : face.uuidPrinterFile;
        asset.serverVersion = isDizovari ? face.nDizovariFileVersion : face.nPrinterFileVersion;
        asset.mimeType = isDizovari ? face.strDizovariMimeType : face.strPrinterFileMimeType;
        asset.serverFileID = isDizovari ? face.fuidDizovariFile : face.fuidPrinterFile;
        asset.fontIdentifier = isDizovari ? face.fontIdentifier : std::string();
        bool alreadyExists = false;
        CHK_ERR(kErr, kLogId, services.StoreAsset(vault, asset, assetID, alreadyExists));
        // This lookup row ties the asset to the face. It is written also when StoreAsset found the
        // asset already stored, since one file can serve several faces.
        CHK_ERR(kErr, kLogId, GOrchidraSql::InsertAssetFileLookupRow(db, fontID, assetID));
        return 0;
    };
    if (!dizovariPath.empty())
    {
        TUInt32 assetID = 0;
        CHK_ERR(kErr, kLogId, store(dizovariPath, true, assetID));
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetAssetFileAvailability(db, assetID, true));
    }
    if (!printerPath.empty())
    {
        TUInt32 assetID = 0;
        CHK_ERR(kErr, kLogId, store(printerPath, false, assetID));
    }
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::MarkAssetReady(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                                    const std::string& path, EFontLocationType type)
{
    if (path.empty())
        return 0;
    // Must give the same form as the path under which the asset was stored, or the row is not
    // found and the face fails.
    const std::string stored = IsVaultType(type) ? GFontAdderVaultPaths::StoredPath(vault, path) : path;
    TUInt32 assetID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAssetIDForFileLocalPath(db, stored, true, assetID));
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetAssetFileAvailability(db, assetID, true));
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::MarkAssetsReady(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                                     const std::string& dizovariPath, const std::string& printerPath,
                                                     EFontLocationType type)
{
    CHK_ERR(kErr, kLogId, MarkAssetReady(db, vault, dizovariPath, type));
    CHK_ERR(kErr, kLogId, MarkAssetReady(db, vault, printerPath, type));
    return 0;
}

// Notes the copies this add made for a duplicate face that no asset row refers to. It removes
// nothing itself: the batch may still be rolled back, so RemoveUnnamedCopies does that after the
// commit. The notes hold pointers into the result's list of faces, which must not be resized until
// then.
TUInt32 GKVMessageHandler_FontAdder::NoteUnnamedCopies(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault,
                                                       SFontMetaData& face)
{
    // Exactly this path: a row of the face may name the copy (a file that
    // had gone from the vault and came back with this add).
    const auto isNamed = [&](const std::string& path, bool& named) -> TUInt32 {
        TUInt32 assetID = 0;
        const TUInt32 err =
            GOrchidraSql::GetAssetIDForFileLocalPath(db, GFontAdderVaultPaths::StoredPath(vault, path), false, assetID);
        // Not found is a proper answer and leaves named false. Any other error is passed on, so
        // that a failed look-up is not mistaken for an unused file.
        named = err == CoreErrorCodes::kSuccess;
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR(kErr, kLogId, err);
        return 0;
    };
    // Only a file that this add itself put into the vault may be noted. A path without the flag
    // can be a file that was there before.
    const bool fontCopied = face.bDizovariFontInVault && !face.vaultDizovariFontPath.empty();
    const bool printerCopied = face.bPrinterFileInVault && !face.vaultPrinterFile.empty();
    bool printerNamed = false;
    if (!face.vaultPrinterFile.empty())
        CHK_ERR(kErr, kLogId, isNamed(face.vaultPrinterFile, printerNamed));
    // A suitcase whose printer file is the stored face's file goes with
    // that file (the face was stored from the printer file alone, read
    // first): it is a companion, not a twin.
    bool fontNamed = printerNamed;
    if (fontCopied && !fontNamed)
        CHK_ERR(kErr, kLogId, isNamed(face.vaultDizovariFontPath, fontNamed));
    if (fontCopied && !fontNamed)
        m_UnnamedCopies.emplace_back(&face, false);
    // The second value tells which file of the face is meant: true for the printer file, false for
    // the font file. RemoveUnnamedCopies picks flag and path by it.
    if (printerCopied && !printerNamed)
        m_UnnamedCopies.emplace_back(&face, true);
    return 0;
}

// Deletes the noted copies once the batch is committed. Errors are only logged, because the fonts
// are stored by then and a file left behind must not turn the add into a failure.
void GKVMessageHandler_FontAdder::RemoveUnnamedCopies()
{
    TVaultPtr vault;
    // The vault is fetched only when there is something to remove. If that fails, vault stays null
    // and the loop passes over every copy.
    if (!m_UnnamedCopies.empty())
        CHK_ERR_LOG(kErr, kLogId, GetServerFileVault(vault));
    for (const std::pair<SFontMetaData*, bool>& copy : m_UnnamedCopies)
    {
        SFontMetaData& face = *copy.first;
        bool& copied = copy.second ? face.bPrinterFileInVault : face.bDizovariFontInVault;
        const std::string& path = copy.second ? face.vaultPrinterFile : face.vaultDizovariFontPath;
        // Another add in progress may be about to list it.
        if (!face.bAddedToDatabase || !copied || !vault || GVaultLeftovers::GetShared().IsNamedByAnotherAdd(path))
            continue;
        GLogger::GetSharedInstance().LogInfo(kLogId, "Copy of a face stored under another file removed: %s",
                                             path.c_str());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, vault->RemoveFile(GFileSystemSpec(path)));
        // The face no longer claims a copy in the vault, so code that reads the flag later does
        // not count on this file.
        copied = false;
    }
    m_UnnamedCopies.clear();
}

// Deletes the temporary folder of a file once it is dealt with, whether or not its faces were
// stored. It does nothing if the result does not own the folder or the folder is gone, and a
// failed deletion is only logged.
TUInt32 GKVMessageHandler_FontAdder::CleanUp(const GShapeforgeResults& result)
{
    // A work folder left empty stays with its analysis thread.
    if (!result.OwnsWorkFolder() || !GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(result.GetTempFolder())))
        return 0;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                GFileSystem::OSDeleteDirectory(GFileSystemSpec(result.GetTempFolder()), true));
    return 0;
}

std::vector<TUInt32> GKVMessageHandler_FontAdder::GetTargetSets(const std::string& originalFile) const
{
    // Sets chosen for the whole add take precedence over those kept per file. The per-file look-up
    // needs the same spelling of the path as the key in m_FileSetIDs; an unknown file gets an
    // empty list and so joins no set.
    if (!m_SetIDs.empty())
        return m_SetIDs;
    const auto found = m_FileSetIDs.find(originalFile);
    return found != m_FileSetIDs.end() ? found->second : std::vector<TUInt32>();
}

// Deletes those sets in m_FolderSetIDs that hold no font. The check and the deletion share one
// transaction and the add lock, so no batch in this process can put a font into a set between the
// two.
TUInt32 GKVMessageHandler_FontAdder::RemoveEmptyFolderSets()
{
    if (m_FolderSetIDs.empty())
        return 0;
    GScopedLock lock(AddLock(), true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    GOrchidraSql::TDatabasePtr connection;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(connection));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(connection, kRecord));
    GOrchidraSql::TDatabasePtr db = transaction.GetDatabase();
    TUInt32Vector empty;
    for (TUInt32 setID : m_FolderSetIDs)
    {
        // Fonts the user put into the set's tree meanwhile keep it.
        TUInt32Set fonts;
        // Asked for one set at a time, because a combined query would not tell which of the sets
        // is empty. Fonts in nested sets count too, so a parent with a filled child is kept.
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInSetTrees(db, TUInt32Vector{setID}, fonts));
        if (fonts.empty())
            empty.push_back(setID);
    }
    if (!empty.empty())
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteSets(db, empty));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    // Emptied only after the commit, so that after a failure the list is still there for another
    // call. Sets that were kept are dropped from it as well and are not looked at again.
    m_FolderSetIDs.clear();
    return 0;
}
