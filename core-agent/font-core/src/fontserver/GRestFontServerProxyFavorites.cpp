// Favourites: the local favourite flags of vault fonts sent to the server's
// list in batches, each batch marked uploaded once the server took it.

#include <map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerLibrary.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// Columns of "Favorite".
const char* const kFontFaceColumn = "FontFace_id";
const char* const kIsFavoriteColumn = "is_favorite";
const char* const kDateUpdatedColumn = "date_updated";
}  // namespace

// ---- Model calls ----

TUInt32 GRestFontServerProxy::GFontServerFavoritesCollection_Put(THTTPHeaders& headers,
                                                                 GFontServerFavoritesCollection& favorites)
{
    CHK_ERR(kError, kLogId, CallModel([&] { favorites.put(headers); }));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GFontServerFavoritesCollection_FindAll(THTTPHeaders& headers,
                                                                     GFontServerFavoritesCollection& favorites,
                                                                     THTTPHeaders& responseHeaders)
{
    return FindAll(headers, responseHeaders, "", favorites);
}

// ---- Rows ----

TUInt32 GRestFontServerProxy::GetFavoritesRowsForFonts(const TIdSet& fontIDs, GSqliteResultset& favoritesRows)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::GetFavoritesRowsForFonts(db, fontIDs, favoritesRows));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetAllFavoriteFontsPendingUpload(GSqliteResultset& favoritesRows)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::GetAllFavoriteFontsPendingUpload(db, favoritesRows));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::MarkFontFavoritesAsUploaded(const TIdSet& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::MarkFavoriteFontsAsUploaded(db, fontIDs));
    return CoreErrorCodes::kSuccess;
}

// ---- Uploads ----

TUInt32 GRestFontServerProxy::UploadFavoritesForFonts(const TIdSet& fontIDs)
{
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, GetFavoritesRowsForFonts(fontIDs, rs));
    CHK_ERR(kError, kLogId, UploadFavoritesRows(rs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadAllPendingFavorites()
{
    GSqliteResultset favoritesRows;
    CHK_ERR(kError, kLogId, GetAllFavoriteFontsPendingUpload(favoritesRows));
    CHK_ERR(kError, kLogId, UploadFavoritesRows(favoritesRows));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UploadFavoritesRows(const GSqliteResultset& favoritesRows)
{
    if (favoritesRows.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));

    // A later row of the same font replaces an earlier one.
    std::map<TUInt32, GFontServerFavorite> fontIDToFavoriteMap;
    for (TUInt32 row = 0; row < favoritesRows.GetRowCount(); ++row)
    {
        TUInt32 fontID = 0;
        bool isFavorite = false;
        GDateTime dateUpdated(GDateTime::kEmptyDateTime);
        CHK_ERR(kError, kLogId, favoritesRows.GetValue(row, kFontFaceColumn, fontID));
        CHK_ERR(kError, kLogId, favoritesRows.GetValue(row, kIsFavoriteColumn, isFavorite));
        CHK_ERR(kError, kLogId, favoritesRows.GetValue(row, kDateUpdatedColumn, dateUpdated));
        GFontServerFavorite favorite;
        favorite.is_favorite = isFavorite;
        favorite.date_updated = dateUpdated.GetAsISO8601String(true);
        fontIDToFavoriteMap[fontID] = favorite;
    }
    TIdSet fontIDs;
    CHK_ERR(kError, kLogId, favoritesRows.GetColumnAsTUInt32Set(kFontFaceColumn, fontIDs));
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetQueryForMetadata(fontIDs, query));
    GSqliteResultset fontMetadata;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, fontMetadata));

    // A batch counts metadata rows: a font outside the vault takes its place
    // without being sent, and stays pending.
    const TUInt32 rowCount = fontMetadata.GetRowCount();
    TUInt32 start = 0;
    while (start < rowCount)
    {
        GFontServerFavoritesCollection favoritesCollection;
        THTTPHeaders headers;
        TIdSet uploadFontIDs;
        TUInt32 i = 0;
        for (; start + i < rowCount && i < GetFontFavoritesBatchUploadSize(); ++i)
        {
            const TUInt32 row = start + i;
            TUInt32 fontID = 0;
            CHK_ERR(kError, kLogId, fontMetadata.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
            const auto favoriteIt = fontIDToFavoriteMap.find(fontID);
            CHK_COND(kError, kLogId, favoriteIt == fontIDToFavoriteMap.end(), CoreErrorCodes::kNotFound);
            EFontLocationType fontLocation = kLocationType_Invalid;
            CHK_ERR(kError, kLogId,
                    GSqliteResultset::GetEnumValue(fontMetadata, row, GOrchidraColumnID::GetFontLocationColumnName(),
                                                   fontLocation));
            if (fontLocation != kLocationType_Vault)
                continue;
            std::string fontIdentifier;
            CHK_ERR(kError, kLogId, GOrchidraSql::GetFontIdentifierFromResultset(fontMetadata, row, fontIdentifier));
            favoriteIt->second.font_identifier = fontIdentifier;
            favoritesCollection.font_favorites.push_back(favoriteIt->second);
            uploadFontIDs.insert(fontID);
        }
        if (!favoritesCollection.font_favorites.empty())
        {
            CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
            CHK_ERR(kError, kLogId, GFontServerFavoritesCollection_Put(headers, favoritesCollection));
            CHK_ERR(kError, kLogId, MarkFontFavoritesAsUploaded(uploadFontIDs));
        }
        start += i;
    }
    CHK_ERR(kError, kLogId, ClearFavoritesETag());
    return CoreErrorCodes::kSuccess;
}
