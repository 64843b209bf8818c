#include "GAssetStoreInternal.h"

#include "GOrchidraSql.h"

using namespace GAssetStoreInternal;

TUInt32 GAssetStoreInternal::BroadcastFontsMissing(const std::vector<TUInt32>& fontIDs)
{
    (void)fontIDs;
    return 0;
}

TUInt32 GAssetStoreInternal::MarkAssetFontsMissing(boost::shared_ptr<GSqliteDatabase>& db, TUInt32 assetID,
                                                   GScopedSqliteTransaction::EChangeRecordingMode mode,
                                                   std::vector<TUInt32>& fontIDs)
{
    TAssetStoreTransaction transaction;
    CHK_ERR(kError, "AssetManager", transaction.Begin(db, kTransactionType_Immediate, mode));
    CHK_ERR(kError, "AssetManager", GOrchidraSql::SetAssetFileAsMissing(db, assetID, fontIDs));
    CHK_ERR(kError, "AssetManager", transaction.Commit());
    return 0;
}
