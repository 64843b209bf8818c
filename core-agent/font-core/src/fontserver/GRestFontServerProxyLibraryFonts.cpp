// The fonts of server libraries: removals from a library or a set, sent as
// batches of "remove" operations, and a font's file fetched with back-off
// and written where the asset manager wants it.

#include <algorithm>
#include <stdexcept>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDownloadCallback.h"
#include "GExponentialBackoff.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontMetadata.h"
#include "GFontServerLibraryPermissions.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "RestfulMapperApi.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// Temporary and corrupt left-in-place fonts never reached the server.
bool IsNeverOnServer(EFontLocationType location)
{
    return location == kLocationType_LeftInPlaceTemporary || location == kLocationType_LeftInPlaceCorrupt;
}

// Walks fontIDs in slices of batchSize positions, in the caller's order; a
// slice that names no font on the server costs no request.
template <typename TMakeCollection>
TUInt32 SendRemovals(GRestFontServerProxy& proxy, THTTPHeaders& headers, const GFontServerProxy::TIdVector& fontIDs,
                     TUInt32 batchSize, const TMakeCollection& makeCollection)
{
    // Five ids with a batch size of 2 give the slices [0, 2), [2, 4) and [4, 5). An empty list
    // gives no slice and therefore no request.
    for (size_t start = 0; start < fontIDs.size(); start += batchSize)
    {
        const size_t end = std::min(fontIDs.size(), start + static_cast<size_t>(batchSize));
        // The set folds duplicates within one slice only. With {4, 4, 9} and a batch size of 2,
        // the first set is {4} and the second {9}.
        const GFontServerProxy::TIdSet fontIDSet(fontIDs.begin() + start, fontIDs.begin() + end);
        // Each slice gets a new collection, so operations of an earlier batch aren't sent again.
        // The type deduced by auto is the concrete library or set collection; it is then passed on
        // by reference to its base and so isn't sliced.
        auto operations = makeCollection();
        CHK_ERR(kError, kLogId, proxy.PopulateDeleteFontsOperations(fontIDSet, operations));
        if (operations.operations.empty())
            continue;
        CHK_ERR(kError, kLogId, proxy.SendPatchOperation(headers, operations));
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Removal ----

TUInt32 GRestFontServerProxy::PopulateDeleteFontsOperations(const TIdSet& fontIDs,
                                                            GFontServerPatchOperationCollection& operations)
{
    // Appends to the caller's collection without emptying it. Fonts without a metadata row simply
    // produce no operation, so the result can be shorter than fontIDs or empty.
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetQueryForMetadata(fontIDs, query));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    for (TUInt32 row = 0; row < rs.GetRowCount(); ++row)
    {
        EFontLocationType location = kLocationType_Invalid;
        CHK_ERR(kError, kLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetFontLocationColumnName(), location));
        // The location is tested before the identifier is read, so a row that never reached the
        // server can't fail the batch through its identifier.
        if (IsNeverOnServer(location))
            continue;
        std::string fontIdentifier;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetFontIdentifierFromResultset(rs, row, fontIdentifier));
        GFontServerPatchOperation operation;
        GFontLibraryOperation::CreateFontDeleteOperation(fontIdentifier, operation);
        operations.operations.push_back(operation);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SendPatchOperation(THTTPHeaders& headers, GFontServerPatchOperationCollection& operations)
{
    // The response body is received into a throwaway string; only the error code matters to the
    // callers.
    CHK_ERR(kError, kLogId, CallModel([&] {
                std::string ignored;
                operations.send(headers, ignored);
            }));
    return CoreErrorCodes::kSuccess;
}

// Removes fonts from the whole library, in batches. Batches already sent stay in effect when a
// later one fails, and the call then returns that error.
TUInt32 GRestFontServerProxy::DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID)
{
    const TUInt32 batchSize = GetDeleteFontsBatchSize();
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GUuid libraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUID(workgroupID, libraryUUID));
    // With nothing to remove, the ETags are left alone too, since the library's contents haven't
    // changed.
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, SendRemovals(*this, headers, fontIDs, batchSize, [&] {
                GFontLibraryOperationCollection operations;
                operations.uuid = libraryUUID.GetString();
                return operations;
            }));
    // A font leaves the library's sets with it.
    CHK_ERR(kError, kLogId, ClearLibraryFontsETag(libraryUUID));
    CHK_ERR(kError, kLogId, ClearAllSetsFontsETags(libraryUUID));
    return CoreErrorCodes::kSuccess;
}

// Unlike the removal from a library, this addresses one set inside it. The request needs both
// UUIDs, so the library's is looked up from workgroupID and the set's from setID before any batch
// is sent.
TUInt32 GRestFontServerProxy::DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32 workgroupID)
{
    const TUInt32 batchSize = GetDeleteFontsBatchSize();
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    GUuid libraryUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetLibraryUUID(workgroupID, libraryUUID));
    GUuid setUUID(GUuid::kEmptyUuid);
    CHK_ERR(kError, kLogId, GetSetUUID(setID, setUUID));
    CHK_ERR(kError, kLogId, SendRemovals(*this, headers, fontIDs, batchSize, [&] {
                GFontSetOperationCollection operations;
                operations.SetLibraryUUID(libraryUUID);
                operations.uuid = setUUID.GetString();
                return operations;
            }));
    // The fonts stay in the library, so only this set's ETag is dropped, not those of the library
    // or its other sets.
    CHK_ERR(kError, kLogId, ClearSetFontsETag(libraryUUID, setUUID));
    return CoreErrorCodes::kSuccess;
}

// ---- Download ----

TUInt32 GRestFontServerProxy::GFontMetadataCollection_ReloadOneFile(THTTPHeaders& headers, GFontMetadata& fontMetadata,
                                                                    TUInt32& status)
{
    // Reports on two channels: the return value for failures without an HTTP answer, and status
    // for the HTTP code. The starting value 1 is no HTTP code, so a failure before any answer
    // can't be read as 200 or as a retry code.
    status = 1;
    try
    {
        fontMetadata.reload_one_file("file", headers);
        status = 200;
        return CoreErrorCodes::kSuccess;
    }
    catch (const restful_mapper::TModuleErrorCodeError& e)
    {
        return e.error();
    }
    catch (const restful_mapper::ApiError& e)
    {
        // An HTTP error counts as success of the call, with the code in status. A 503, for
        // instance, returns kSuccess and status 503, which leaves the decision to retry to the
        // back-off.
        status = static_cast<TUInt32>(e.code());
        return CoreErrorCodes::kSuccess;
    }
    catch (const std::runtime_error&)
    {
        // The general handler stands last because handlers are tried in order; placed earlier, it
        // would also take any of the exceptions above that derive from runtime_error, and their
        // codes would be lost.
        return CoreErrorCodes::kUnknownError;
    }
}

// Fetches the whole file into memory first and opens the destination only afterwards, so a failed
// download doesn't truncate a file that is already there.
TUInt32 GRestFontServerProxy::DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& destination)
{
    GExponentialBackoff backoff;
    backoff.AddSuccessStatusCode(200);
    // Only these four server errors are registered for a retry. Others, such as 404 or 501, are
    // not.
    for (TUInt32 status : {500u, 502u, 503u, 504u})
        backoff.AddRetryStatusCode(status);
    GDownloadCallback callback(*this, fontIdentifier);
    CHK_ERR(kError, kLogId, backoff.Execute(callback, kLogId));

    // The parent folder is worked out on a copy, since destination itself is still needed to open
    // the file.
    GFileSystemSpec folder(destination);
    folder.RemoveLastPathComponent();
    CHK_ERR(kError, kLogId, GFileSystem::EnsureDirectory(folder));
    const TByteVector& bytes = callback.GetResult().rawFileData;
    // Tested before the file is opened with eTruncate, so an empty answer becomes kNotFound rather
    // than an empty file on disk.
    CHK_COND(kError, kLogId, bytes.empty(), CoreErrorCodes::kNotFound);
    GFile file;
    CHK_ERR(kError, kLogId, file.Open(destination, GFile::eWrite | GFile::eTruncate));
    CHK_ERR(kError, kLogId, file.Write(bytes.data(), bytes.size()));
    // Close is checked like the write, because an error can surface only when the file is closed.
    CHK_ERR(kError, kLogId, file.Close());
    return CoreErrorCodes::kSuccess;
}
