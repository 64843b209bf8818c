// The fonts of a server library or set mirrored into the local database and
// vault, and the set tree of a library. Font files are not fetched here: a
// new face gets its rows, whose files point where the files will be fetched
// to (by the asset store, or ahead of use by the offline download).

#include <memory>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFontMetadata.h"
#include "GFontQuery.h"
#include "GFontServerAttribute.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GFontServerSet.h"
#include "GLogger.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraFontMetaData.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabase.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "SFontAddedInfo.h"

namespace
{
using namespace FontServerReplication;

// Both strings go to the logger in order, so a format with a single %s takes a, and b stays at its
// empty default. The pointers from c_str() last only for the call.
void Log(GLogger::LoggingLevel level, const char* format, const std::string& a, const std::string& b = "")
{
    GLogger::GetSharedInstance().Log(kLogId, level, format, a.c_str(), b.c_str());
}

// A file name from the server names one file of the font's folder: a plain
// component, never a path ("../x" would leave the vault, and the download
// writes there).
bool IsPlainFileName(const std::string& name)
{
    // A single component passes, such as "a.otf"; "", ".", "..", "x/a.otf" and a name with an
    // embedded NUL fail. The NUL counts because a std::string can carry one, while a C path would
    // end there and name a different file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The local fonts of a library (or of a set and its descendants within it),
// fonts left in place never among them.
TUInt32 CollectLocalFonts(TDatabasePtr& db, TUInt32 workgroupID, const TUInt32* setID, std::set<TUInt32>& fonts)
{
    // Emptied first, so a caller never sees IDs from an earlier use. On a failure partway the set
    // may hold part of the fonts, and callers must go by the returned code.
    fonts.clear();
    GFontQuery query(db);
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    const std::string& locationColumn = GOrchidraColumnID::GetFontLocationColumnName();
    CHK_ERR(kError, kLogId, query.AddColumn(idColumn));
    CHK_ERR(kError, kLogId, query.AddColumn(locationColumn));
    CHK_ERR(kError, kLogId, query.FilterByFontsInWorkgroups(std::vector<TUInt32>{workgroupID}));
    // Without a set ID the workgroup filter stands alone and the whole library is collected. With
    // one, the set filter is added to it; the true argument brings in the set's descendants.
    if (setID != nullptr)
        CHK_ERR(kError, kLogId, query.FilterByFontsInSets(std::vector<TUInt32>{*setID}, true));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 location = 0, id = 0;
        CHK_ERR(kError, kLogId, rs.GetValue(row, locationColumn, location));
        // What this function collects becomes the list of candidates for removal, so a font
        // skipped here can't be removed for being absent from the server's list.
        if (location == kLocationType_LeftInPlaceTemporary)
            continue;
        CHK_ERR(kError, kLogId, rs.GetValue(row, idColumn, id));
        fonts.insert(id);
    }
    return CoreErrorCodes::kSuccess;
}

// A new face's rows may change what the relation lists say; their stored
// ETags are emptied so the relations are read in full.
TUInt32 ResetRelationETags(TDatabasePtr& db)
{
    // Each category has a relations URL of its own, and the ETag is stored under that URL, hence
    // four separate writes. The caller does this once per library, just before the first new face
    // is inserted.
    for (const std::string& category :
         {GFontServerAttribute::kClassificationCategory, GFontServerAttribute::kFoundryCategory,
          GFontServerAttribute::kStyleCategory, GFontServerAttribute::kTagCategory})
    {
        CHK_ERR(kDebug, kLogId,
                GOrchidraSql::SetETagForURL(db, GRestFontServerProxy::GetAttributeRelationsURL(category), ""));
    }
    return CoreErrorCodes::kSuccess;
}

// Wraps each style name of the record in the field type that InsertFontFace takes, keeping the
// record's order. A record without styles gives an empty vector.
std::vector<SServerMetaDataField> StyleFields(const GFontMetadata& record)
{
    std::vector<SServerMetaDataField> styles;
    for (const std::string& style : record.styles.get())
    {
        styles.push_back(SServerMetaDataField(style));
    }
    return styles;
}

// The face, its files' asset rows and their links, in one transaction.
TUInt32 InsertServerFace(TDatabasePtr& db, const GFontMetadata& record, TUInt32 workgroupID,
                         const GFileSystemSpec& dizovariFileSpec, const GFileSystemSpec& printerFileSpec,
                         TUInt32& fontID)
{
    // The order matters: asset rows first, then the face, then the links, since a link row needs
    // both the font ID and an asset ID. Any failure returns before Commit, so a face is never
    // committed without its links.
    GOrchidraAssetManager& assets = GOrchidraAssetManager::GetSharedInstance();
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    const std::string identifier = record.font_identifier.get();
    TUInt32 dizovariAssetID = 0, printerAssetID = 0;
    bool existed = false;
    CHK_ERR(kError, kLogId, assets.StoreAsset(dizovariFileSpec, true, 0, identifier, dizovariAssetID, existed));
    // The printer file is optional. With an empty name there is no second asset row and no second
    // link, and printerAssetID stays 0 and is not used.
    const bool hasPrinter = !record.printer_filename.get().empty();
    if (hasPrinter)
        CHK_ERR(kError, kLogId, assets.StoreAsset(printerFileSpec, false, 0, identifier, printerAssetID, existed));
    // Built once and passed twice below, as the insert takes the styles in two places, just as it
    // takes classification and foundry twice.
    const std::vector<SServerMetaDataField> styles = StyleFields(record);
    // Classification, family, foundry and styles go in by name, with empty UUIDs and zeros beside
    // the first three. The insert fills fontID, which the link rows below and the caller rely on.
    // The face is given the vault location, so CollectLocalFonts will count it as local in a later
    // pass.
    CHK_ERR(kError, kLogId,
            GOrchidraSql::InsertFontFace(
                db, fontID, SServerFamilyGroupData(), record.classification.get(), GUuid::kEmptyUuid, 0,
                record.classification.get(), GUuid::kEmptyUuid, 0, record.display_name.get(), record.family.get(),
                GUuid::kEmptyUuid, 0, record.foundry.get(), GUuid::kEmptyUuid, 0, record.foundry.get(),
                GUuid::kEmptyUuid, 0, record.version.get(), static_cast<TUInt32>(record.legacyGlyphSeal.get()),
                static_cast<TUInt32>(record.glyphSeal.get()), record.full_name.get(), record.win_full_name.get(),
                static_cast<TUInt32>(record.kerning_checksum.get()), record.postScriptName.get(),
                record.GetFontType(), record.GetPlatform(), styles, styles, std::vector<TUInt32>{workgroupID},
                GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString(), GDateTime(),
                GUuid::kEmptyUuid, 0, std::vector<SServerMetaDataField>(), kLocationType_Vault,
                kSystemFontKind_None));
    CHK_ERR(kError, kLogId, GOrchidraSql::InsertAssetFileLookupRow(db, fontID, dizovariAssetID));
    if (hasPrinter)
        CHK_ERR(kError, kLogId, GOrchidraSql::InsertAssetFileLookupRow(db, fontID, printerAssetID));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Faces written between two commits of a long font list.
constexpr TUInt32 kFacesPerBatch = 250;

// Groups the per-face transactions under one outer transaction. The expected cycle for each face
// is Open, then the writes, then Counted; a last Commit after the loop writes whatever remains of
// an unfilled batch. Without that last call the faces since the previous commit would be left in
// an uncommitted transaction.
class GFaceBatch
{
public:
    explicit GFaceBatch(TDatabasePtr& db) : mDb(db) {}
    // Begins a batch when none is open.
    TUInt32 Open()
    {
        if (mTransaction)
            return CoreErrorCodes::kSuccess;
        // A transaction that failed to begin is dropped at once, so a non-null mTransaction always
        // means an open one. Commit can then never be tried on a batch that did not start, and a
        // later Open tries afresh.
        mTransaction = std::make_unique<GScopedOrchidraSqliteTransaction>();
        const TUInt32 err = mTransaction->Begin(mDb, kRecord);
        if (err != CoreErrorCodes::kSuccess)
            mTransaction.reset();
        return err;
    }
    // One face more; a full batch commits.
    TUInt32 Counted() { return ++mCount >= kFacesPerBatch ? Commit() : CoreErrorCodes::kSuccess; }
    // May be called at any time: with no batch open it does nothing and reports success, which the
    // final call needs when the last face happened to fill a batch or the list was empty. The
    // transaction is let go even if its commit fails, so the next Open starts a new one.
    TUInt32 Commit()
    {
        mCount = 0;
        if (!mTransaction)
            return CoreErrorCodes::kSuccess;
        const TUInt32 err = mTransaction->Commit();
        mTransaction.reset();
        return err;
    }

private:
    // A reference, not a copy: the database pointer passed in must outlive the batch.
    TDatabasePtr& mDb;
    std::unique_ptr<GScopedOrchidraSqliteTransaction> mTransaction;
    // Faces since the last commit. With 600 faces and no pause, Counted commits after faces 250
    // and 500, and the final Commit writes the remaining 100.
    TUInt32 mCount = 0;
};

// Being logged out is logged as information and any other fetch failure as an error. Only the log
// level differs; the caller still receives the code and ends its step.
GLogger::LoggingLevel FetchLevel(TUInt32 err)
{
    return err == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError;
}

// Of the local fonts the server's list lacked, those that were on the server
// (uploaded) and are gone from it. An upload that ended after the list was
// read marked its fonts uploaded with no sign in the list: a pause taken
// since BeginServerRead (uploads hold one) ends the step as paused instead.
TUInt32 FontsGoneFromServer(GFontServerReplicationEngine& engine, const std::set<TUInt32>& unlisted,
                            const TUInt32Set& uploaded, TUInt64 pausesTaken,
                            GFontServerReplicationEngine::TIdVector& gone)
{
    // For example, unlisted {4, 7, 9} with uploaded {7, 9, 12} gives gone {7, 9}. Font 4 was never
    // marked uploaded, so its absence from the server's list is no sign of a deletion and it
    // stays.
    gone.clear();
    for (TUInt32 id : unlisted)
        if (uploaded.count(id) != 0)
            gone.push_back(id);
    // Callers read the uploaded marks before calling, so an upload that set a mark in time to be
    // read has already taken its pause and is noticed here. With nothing to remove, a pause can do
    // no harm and the step goes on.
    if (!gone.empty())
        CHK_ERR(kDebug, kLogId, engine.CheckNoPauseSince(pausesTaken));
    return CoreErrorCodes::kSuccess;
}

// The answer of a font-list fetch: unchanged is done (done set), a failure
// or an answer without its list is the result.
TUInt32 CheckFontList(TUInt32 fetched, const GFontMetadataCollection& fonts, bool& done)
{
    // Three outcomes: done with success means there is nothing to apply, success without done
    // means the list may be applied, and any other code ends the caller's step. Callers must
    // therefore test both the code and the flag.
    done = false;
    if (fetched == GFontServerProxy::kServerDataNotChanged)
    {
        done = true;
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(FetchLevel(fetched), kLogId, fetched);
    // No list is not an empty list: nothing may be removed on it.
    CHK_COND(kError, kLogId, !fonts.font_metadata.was_read(), GFontServerProxy::kServerError);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Fonts of a library ----

TUInt32 GFontServerReplicationEngine::ReplicateFontMetadataForLibrary(const TLibrary& library, TUInt32 libraryIndex,
                                                                      TUInt32 numLibraries)
{
    // Works by elimination: take the library's local fonts, strike out each one the server lists,
    // and treat the uploaded ones left over as deleted on the server. Faces are added before any
    // are removed, and the list's ETag is stored last.
    PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
    const std::string uuid = library.first.GetString();
    const TUInt32 workgroupID = library.second;
    TUInt32 result = CoreErrorCodes::kSuccess;
    // Run on the spot, so that each early return inside still reaches the closing log line. The
    // lambda's own return value is dropped, which is why every check assigns to result; a check
    // without that assignment would end the step and report success.
    [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, result = GetDatabase(db));
        std::set<TUInt32> localFonts;
        // Read before the server's list is fetched. A font that joins the library locally after
        // this point is not in the set, so it can't be taken for one the server has dropped.
        CHK_ERR(kError, kLogId, result = CollectLocalFonts(db, workgroupID, nullptr, localFonts));
        TUInt64 pausesTaken = 0;
        // Must come before the fetch: the pause count noted here is what FontsGoneFromServer
        // compares against later, and a count taken after the fetch would miss an upload that ran
        // during it.
        CHK_ERR(kDebug, kLogId, result = BeginServerRead(pausesTaken));
        GOrchidraAssetManager& assets = GOrchidraAssetManager::GetSharedInstance();
        // Two vaults with different roles: fileVault yields the folder a server font belongs in,
        // while the root of rootVault is what database paths are relative to.
        TFileVaultPtr fileVault, rootVault = assets.GetFileVault();
        CHK_ERR(kError, kLogId, result = assets.GetServerVault(GOrchidraFileVault::kServerVaultType_local, fileVault));
        CHK_COND(kError, kLogId, !rootVault, result = CoreErrorCodes::kNullPointer);
        Log(kInfo, "Retrieving server fonts for library: %s", uuid);
        GFontMetadataCollection fonts;
        std::string etag;
        bool unchanged = false;
        // An unchanged list leaves here with success, before any row is touched; the stored ETag
        // is still right and needs no rewrite.
        result = CheckFontList(GetFontServerProxy().GetFontsForLibrary(library.first, fonts, etag), fonts, unchanged);
        if (result != CoreErrorCodes::kSuccess || unchanged)
            return result;
        GLogger::GetSharedInstance().Log(kLogId, kInfo, "Replicating %u fonts for library: %s",
                                         static_cast<unsigned>(fonts.font_metadata.size()), uuid.c_str());
        // Despite the name, this receives each listed font, those already present as well as those
        // inserted now. All of them are on the server, so all get the uploaded mark below.
        TIdVector newlyAdded;
        // Keeps the reset to once per library. A library whose faces all exist already leaves the
        // relation ETags alone and so forces no full read of the relations.
        bool relationsReset = false;
        // Each face keeps a transaction of its own, nested in a batch that
        // commits every kFacesPerBatch faces: one sync per batch, and the
        // database is held no longer than a batch (nor while the pass waits
        // out a pause). Faces of a batch stay when a later face fails.
        GFaceBatch batch(db);
        // Here the lambda's return value is the result, so the checks inside need no assignment.
        // Leaving the loop this way, on success or failure, always leads to the batch commit that
        // follows.
        result = [&]() -> TUInt32 {
            for (const GFontMetadata& record : fonts.font_metadata)
            {
                // The callback closes the open batch and sets its count back to 0. Open is called
                // anew for each face, so the loop carries on with a fresh transaction afterwards.
                CHK_ERR(kDebug, kLogId, CheckTaskThreadStoppingOrPaused([&] { (void)batch.Commit(); }));
                PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
                TUInt32 fontID = 0;
                GFileSystemSpec dizovariFileSpec, printerFileSpec;
                bool exists = false;
                CHK_ERR(kError, kLogId,
                        GetFontPathsFromMetadata(fileVault, rootVault, record, fontID, dizovariFileSpec,
                                                 printerFileSpec, exists));
                // Opened only after the pause check, which may have committed the previous batch,
                // and before the first write for this face, so that the ETag reset and the face's
                // own transaction both fall inside it.
                CHK_ERR(kError, kLogId, batch.Open());
                // The face may be known from another library, in which case it only needs
                // membership in this one. No new face or asset rows are written for it.
                if (exists)
                    CHK_ERR(kError, kLogId, AddFontToWorkgroup(fontID, workgroupID));
                else
                {
                    if (!relationsReset)
                    {
                        CHK_ERR(kDebug, kLogId, ResetRelationETags(db));
                        relationsReset = true;
                    }
                    CHK_ERR(kError, kLogId,
                            InsertServerFace(db, record, workgroupID, dizovariFileSpec, printerFileSpec, fontID));
                }
                CHK_ERR(kError, kLogId, batch.Counted());
                newlyAdded.push_back(fontID);
                // Striking the font out is what protects it from removal. For a face just
                // inserted, or one that was not in this library, the ID is not in the set and the
                // call does nothing.
                localFonts.erase(fontID);
            }
            return CoreErrorCodes::kSuccess;
        }();
        // Committed even when the loop failed, to keep the faces already finished. The outcome is
        // held apart so that it can't overwrite the loop's error, which is checked first. If face
        // 301 of 600 fails, 250 are already committed and the next 50 are committed here.
        const TUInt32 committed = batch.Commit();
        CHK_ERR(kError, kLogId, result);
        CHK_ERR(kError, kLogId, result = committed);
        // Waits for the batch commit, so the marks are set on rows that are already stored.
        CHK_ERR(kError, kLogId, result = GOrchidraSql::SetUploadedColumnForWorkgroupFonts(db, workgroupID, newlyAdded, true));
        if (!localFonts.empty())
        {
            // Reached only if some local font was not listed. Those without the uploaded mark are
            // filtered out, and the removal is skipped if none remain.
            TUInt32Set uploaded;
            CHK_ERR(kError, kLogId, result = GOrchidraSql::GetUploadedFontsForWorkgroup(db, workgroupID, true, uploaded));
            TIdVector toDelete;
            CHK_ERR(kDebug, kLogId, result = FontsGoneFromServer(*this, localFonts, uploaded, pausesTaken, toDelete));
            if (!toDelete.empty())
                CHK_ERR(kError, kLogId, result = RemoveFontsFromLibraryLocalDB(workgroupID, toDelete));
        }
        // Stored only once the list has been applied in full. Were it stored earlier, a step that
        // then failed could be answered as unchanged next time, and the missing faces or removals
        // would not be made up. An empty ETag is not stored, leaving the previous value in place.
        if (!etag.empty())
            CHK_ERR(kError, kLogId,
                    result = GOrchidraSql::SetETagForURL(db, GRestFontServerProxy::GetLibraryFontsURL(library.first),
                                                         etag));
        return result;
    }();
    GLogger::GetSharedInstance().Log(kLogId, kInfo, "Finished replicating fonts for library: %s, with error: %s (%u)",
                                     uuid.c_str(), GetNameForErrorCode(result).c_str(), result);
    return result;
}

// ---- Fonts of a set ----

TUInt32 GFontServerReplicationEngine::ReplicateFontMetadataForSet(const TLibrary& library, TUInt32 setID,
                                                                  TUInt32 libraryIndex, TUInt32 numLibraries)
{
    // The same elimination as for a library, but on set membership, and no faces are created: each
    // listed font must already be in the database. No batch is used, so each addition commits by
    // itself and stays if a later font fails.
    PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
    const std::string libraryText = library.first.GetString();
    // Declared outside the lambda because the closing log line names it. If the step ends before
    // the set's columns are read, it is logged with its initial value.
    GUuid setUUID;
    TUInt32 result = CoreErrorCodes::kSuccess;
    [&]() -> TUInt32 {
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, result = GetDatabase(db));
        std::set<TUInt32> localFonts;
        // Collected before the fetch, as for a library, and including the fonts of the set's
        // descendants.
        CHK_ERR(kError, kLogId, result = CollectLocalFonts(db, library.second, &setID, localFonts));
        TUInt64 pausesTaken = 0;
        CHK_ERR(kDebug, kLogId, result = BeginServerRead(pausesTaken));
        GOrchidraAssetManager& assets = GOrchidraAssetManager::GetSharedInstance();
        TFileVaultPtr fileVault, rootVault = assets.GetFileVault();
        CHK_ERR(kError, kLogId, result = assets.GetServerVault(GOrchidraFileVault::kServerVaultType_local, fileVault));
        CHK_COND(kError, kLogId, !rootVault, result = CoreErrorCodes::kNullPointer);
        TUInt32 version = 0;
        // The set is known locally by number but to the server by UUID, so this lookup must
        // precede the fetch; the same UUID later forms the URL under which the ETag is stored.
        CHK_ERR(kError, kLogId, result = GOrchidraSql::GetSetServerColumnValues(db, setID, setUUID, version));
        Log(kInfo, "Retrieving server fonts for set: %s, and library: %s", setUUID.GetString(), libraryText);
        GFontMetadataCollection fonts;
        std::string etag;
        bool unchanged = false;
        result = CheckFontList(GetFontServerProxy().GetFontsForSet(library.first, setUUID, fonts, etag), fonts,
                               unchanged);
        if (result != CoreErrorCodes::kSuccess || unchanged)
            return result;
        GLogger::GetSharedInstance().Log(kLogId, kInfo, "Replicating %u fonts for set: %s, and library: %s",
                                         static_cast<unsigned>(fonts.font_metadata.size()),
                                         setUUID.GetString().c_str(), libraryText.c_str());
        TIdVector newlyAdded;
        for (const GFontMetadata& record : fonts.font_metadata)
        {
            // No callback is passed, since the loop holds no transaction open between two fonts.
            CHK_ERR(kDebug, kLogId, result = CheckTaskThreadStoppingOrPaused());
            PostReplicatingFontServerDataProgress(libraryIndex, numLibraries);
            TUInt32 fontID = 0;
            GFileSystemSpec dizovariFileSpec, printerFileSpec;
            bool exists = false;
            // Used here as a lookup: only the font ID and the exists flag matter, and the two file
            // specs are not read afterwards.
            CHK_ERR(kError, kLogId,
                    result = GetFontPathsFromMetadata(fileVault, rootVault, record, fontID, dizovariFileSpec,
                                                      printerFileSpec, exists));
            // The library's fonts were replicated before its sets.
            CHK_COND(kError, kLogId, !exists, result = CoreErrorCodes::kNotFound);
            CHK_ERR(kError, kLogId, result = AddFontToSet(fontID, setID));
            newlyAdded.push_back(fontID);
            localFonts.erase(fontID);
        }
        // Covers every listed font, whether it was in the set before or not, and runs before the
        // uploaded marks are read back for the removal.
        CHK_ERR(kError, kLogId, result = GOrchidraSql::SetFontUploadedColumnForSetFonts(db, setID, newlyAdded, true));
        if (!localFonts.empty())
        {
            TUInt32Set uploaded;
            CHK_ERR(kError, kLogId, result = GOrchidraSql::GetUploadedFontsForSet(db, setID, true, uploaded));
            TIdVector toDelete;
            CHK_ERR(kDebug, kLogId, result = FontsGoneFromServer(*this, localFonts, uploaded, pausesTaken, toDelete));
            if (!toDelete.empty())
            {
                // One transaction for the whole list of removals, so a failure before Commit
                // leaves none of them committed.
                GScopedOrchidraSqliteTransaction transaction;
                CHK_ERR(kError, kLogId, result = transaction.Begin(db, kRecord));
                CHK_ERR(kError, kLogId,
                        result = GOrchidraSetManager::GetSharedInstance().RemoveFontsFromSets(
                            toDelete, TUInt32Vector{setID}, false));
                CHK_ERR(kError, kLogId, result = transaction.Commit());
            }
        }
        // Last for the same reason as with a library: a font missing locally, a pause or a failed
        // removal returns earlier, the old ETag stays, and the list can be fetched again in a
        // later pass.
        if (!etag.empty())
            CHK_ERR(kError, kLogId,
                    result = GOrchidraSql::SetETagForURL(
                        db, GRestFontServerProxy::GetSetFontsURL(library.first, setUUID), etag));
        return result;
    }();
    GLogger::GetSharedInstance().Log(kLogId, kInfo,
                                     "Finished replicating fonts for set: %s, and library: %s, with error: %s (%u)",
                                     setUUID.GetString().c_str(), libraryText.c_str(),
                                     GetNameForErrorCode(result).c_str(), result);
    return result;
}

// ---- Shared operations ----

TUInt32 GFontServerReplicationEngine::GetFontPathsFromMetadata(const TFileVaultPtr& fileVault,
                                                               const TFileVaultPtr& rootVault,
                                                               const GFontMetadata& metadata, TUInt32& fontID,
                                                               GFileSystemSpec& dizovariFileSpec,
                                                               GFileSystemSpec& printerFileSpec, bool& alreadyExists)
{
    // All outputs are reset first, so an early return doesn't leave values from a previous record.
    // On success the specs say where the files are, for a known face, or where they will go, for a
    // new one.
    fontID = 0;
    alreadyExists = false;
    dizovariFileSpec = GFileSystemSpec::GetEmptyFileSpec();
    printerFileSpec = GFileSystemSpec::GetEmptyFileSpec();
    CHK_COND(kError, kLogId, !fileVault || !rootVault, CoreErrorCodes::kNullPointer);
    // The first name is required, while the printer name may be empty. Both are checked before any
    // path is built from them, as the names come from the server.
    const std::string& dizovariName = metadata.dizovari_filename.get();
    const std::string& printerName = metadata.printer_filename.get();
    CHK_COND(kError, kLogId, !IsPlainFileName(dizovariName), CoreErrorCodes::kInvalidParam);
    CHK_COND(kError, kLogId, !printerName.empty() && !IsPlainFileName(printerName), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GFileSystemSpec fontFolder;
    // The folder follows from type, foundry, PostScript name, version and glyph seal, so a change
    // in one of these can lead to a different folder, and the face is then looked up under a
    // different path.
    CHK_ERR(kError, kLogId,
            fileVault->GetFolderSpec(metadata.GetFontType(), metadata.foundry.get(), metadata.postScriptName.get(),
                                     metadata.version.get(), static_cast<TUInt32>(metadata.glyphSeal.get()),
                                     fontFolder));
    const GFileSystemSpec& root = rootVault->GetRoot();
    dizovariFileSpec = fontFolder;
    dizovariFileSpec.AppendPathComponent(dizovariName);
    std::string dizovariPath, printerPath;
    // The lookup needs the path relative to the vault root, the form in which the database returns
    // it too. With a root of /v and a file at /v/f/a.otf, that is f/a.otf.
    CHK_ERR(kError, kLogId, root.GetSubPathFromSpec(dizovariFileSpec, dizovariPath));
    if (!printerName.empty())
    {
        printerFileSpec = fontFolder;
        printerFileSpec.AppendPathComponent(printerName);
        CHK_ERR(kError, kLogId, root.GetSubPathFromSpec(printerFileSpec, printerPath));
    }
    std::string storedPath;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::DoesAssetFileAndFontFaceExist(db, dizovariPath, metadata.postScriptName.get(), true, true,
                                                        storedPath, alreadyExists, fontID));
    if (!alreadyExists)
        return CoreErrorCodes::kSuccess;
    // For a known file the path the database holds replaces the computed one, so the spec names
    // the file as recorded.
    dizovariFileSpec = root;
    dizovariFileSpec.AppendPathComponent(storedPath);
    if (printerName.empty())
        return CoreErrorCodes::kSuccess;
    // The printer file must match too, else the record is a face of its own.
    CHK_ERR(kError, kLogId,
            GOrchidraSql::DoesAssetFileAndFontFaceExist(db, printerPath, metadata.postScriptName.get(), true, false,
                                                        storedPath, alreadyExists, fontID));
    // The second lookup wrote to the same flag, ID and stored path as the first, so the printer
    // file has the final word on whether the face exists.
    if (alreadyExists)
    {
        printerFileSpec = root;
        printerFileSpec.AppendPathComponent(storedPath);
    }
    return CoreErrorCodes::kSuccess;
}

// An unknown identifier is an ordinary answer, returned without an error in the log: the
// favourites step, for one, skips such records and goes on. Any other failure is logged.
TUInt32 GFontServerReplicationEngine::GetFontIDFromFontIdentifier(const std::string& fontIdentifier, TUInt32& fontID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    const TUInt32 err = GOrchidraSql::GetFontIDFromFontIdentifier(db, fontIdentifier, fontID);
    if (err == CoreErrorCodes::kNotFound)
        return err;
    CHK_ERR(kError, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// Has a transaction of its own, so it can be called alone; in the library loop it runs nested in
// the open batch, and its changes are final only when that batch commits.
TUInt32 GFontServerReplicationEngine::AddFontToWorkgroup(TUInt32 fontID, TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::AddFontsToWorkgroup(db, {SFontAddedInfo(fontID)}, workgroupID));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// The counterpart for sets. The set loop opens no batch around it, so there each call commits on
// its own.
TUInt32 GFontServerReplicationEngine::AddFontToSet(TUInt32 fontID, TUInt32 setID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::AddFontsToSets(db, {SFontAddedInfo(fontID)}, TUInt32Vector{setID}));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
