// Step seven of a pass: favourite marks both ways. Unlike attribute values,
// the server's records are applied first and the local marks that wait are
// sent afterwards: a record's date decides, and a local mark as new as the
// server's or newer survives the fetch and is then uploaded.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GErrorCodeRegistry.h"
#include "GFontServerLibrary.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GFontServerReplicationLog.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GReplicationProgressTexts.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteDatabase.h"

namespace
{
using namespace FontServerReplication;
// Records written per transaction: a long list neither holds one
// transaction for its whole length nor commits each record.
constexpr size_t kRecordsPerTransaction = 100;
// The favourites' progress stage shares the library stage's message.
constexpr TUInt32 kFavoritesStage = 11;

// Writes the records 100 to a transaction; records of fonts this database
// lacks are skipped.
TUInt32 ApplyFavorites(GFontServerReplicationEngine& engine, GFontServerReplicationEngine::TDatabasePtr& db,
                       const GFontServerFavoritesCollection& favorites)
{
    const size_t count = favorites.font_favorites.size();
    for (size_t start = 0; start < count; start += kRecordsPerTransaction)
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        for (size_t i = start; i < count && i < start + kRecordsPerTransaction; ++i)
        {
            const GFontServerFavorite& favorite = favorites.font_favorites[i];
            TUInt32 fontID = 0;
            const TUInt32 lookupErr = engine.GetFontIDFromFontIdentifier(favorite.font_identifier.get(), fontID);
            if (lookupErr == CoreErrorCodes::kNotFound)
                continue;
            CHK_ERR(kError, kLogId, lookupErr);
            GDateTime date(GDateTime::kEmptyDateTime);
            CHK_ERR(kError, kLogId, date.SetFromISO8601String(favorite.date_updated.get()));
            CHK_ERR(kError, kLogId, engine.UpsertFavoriteFont(fontID, favorite.is_favorite.get(), date));
        }
        CHK_ERR(kError, kLogId, transaction.Commit());
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GFontServerReplicationEngine::ReplicateFavorites()
{
    GLogger& log = GLogger::GetSharedInstance();
    TDatabasePtr db;
    TUInt32 result = GetDatabase(db);
    if (result == CoreErrorCodes::kSuccess)
    {
        PostReplicationStageProgress(GReplicationProgressTexts::kReplicatingLibraries, GetReplicationID(),
                                     kFavoritesStage, 0, 1);
        log.Log(kLogId, kInfo, "Retrieving server favorites");
        GFontServerFavoritesCollection favorites;
        std::string etag;
        const TUInt32 fetchErr = GetFontServerProxy().GetFontFavorites(favorites, etag);
        bool fetched = false;
        result = TakeFetchedList(fetchErr, favorites.font_favorites.was_read(), fetched);
        if (fetched)
        {
            log.Log(kLogId, kInfo, "Replicating %u favorites", static_cast<unsigned>(favorites.font_favorites.size()));
            result = ApplyFavorites(*this, db, favorites);
            if (result == CoreErrorCodes::kSuccess && !etag.empty())
            {
                result = GOrchidraSql::SetETagForURL(db, favorites.url(), etag);
                CHK_ERR_LOG(kError, kLogId, result);
            }
        }
        // An unchanged list still lets the waiting local marks go.
        if (result == CoreErrorCodes::kSuccess)
        {
            log.Log(kLogId, kInfo, "Uploading pending favorites");
            result = UploadAllPendingFavorites();
            CHK_ERR_LOG(kError, kLogId, result);
        }
    }
    log.Log(kLogId, kInfo, "Finished replicating favorites with error: %s (%u)", GetNameForErrorCode(result).c_str(),
            result);
    return result;
}

TUInt32 GFontServerReplicationEngine::UpsertFavoriteFont(TUInt32 fontID, bool isFavorite, const GDateTime& dateUpdated)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::UpsertFavoriteFont(db, fontID, isFavorite, true, dateUpdated));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationEngine::UploadAllPendingFavorites()
{
    return GetFontServerProxy().UploadAllPendingFavorites();
}
