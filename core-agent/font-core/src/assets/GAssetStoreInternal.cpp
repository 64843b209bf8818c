#include "GAssetStoreInternal.h"

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GBroadcastHelpers.h"
#include "GSqliteDatabase.h"
#include "GOrchidraSql.h"

using namespace GAssetStoreInternal;

TUInt32 GAssetStoreInternal::BroadcastFontsMissing(const std::vector<TUInt32>& fontIDs)
{
    const std::vector<EActivationMode> modes(fontIDs.size(), kActivationMode_missing);
    CHK_ERR(kError, "Font Activator", GBroadcastHelpers::BroadcastActivationChange(fontIDs, modes));
    CHK_ERR(kError, "Font Activator", GBroadcastHelpers::BroadcastStaticSetsActivationChange(fontIDs));
    CHK_ERR(kError, "Font Activator", GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(fontIDs));
    return 0;
}

TUInt32 GAssetStoreInternal::RunStoreWrite(boost::shared_ptr<GSqliteDatabase>& db, const std::function<TUInt32()>& write,
                                           GScopedSqliteTransaction::EChangeRecordingMode mode)
{
    CHK_NULL(kError, "AssetManager", db, CoreErrorCodes::kNullPointer);
    TAssetStoreTransaction transaction;
    CHK_ERR(kError, "AssetManager", transaction.Begin(db, kTransactionType_Immediate, mode));
    CHK_ERR(kError, "AssetManager", write());
    CHK_ERR(kError, "AssetManager", transaction.Commit());
    return 0;
}

TUInt32 GAssetStoreInternal::ReadAssetFileRow(boost::shared_ptr<GSqliteDatabase>& db, const std::string& columns,
                                              TUInt32 assetID, GSqliteResultset& rs)
{
    CHK_NULL(kError, "AssetManager", db, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, "AssetManager",
            db->ExecQuery(&rs, "SELECT " + columns + " FROM " + GAssetFileTableDef::GetTableName() + " WHERE id = ?",
                          GSqliteBindValues{GSqliteBindValue(assetID)}));
    CHK_COND(kError, "AssetManager", rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kError, "AssetManager", rs.GetRowCount() > 1, CoreErrorCodes::kError);
    return 0;
}

TUInt32 GAssetStoreInternal::MarkAssetFontsMissing(boost::shared_ptr<GSqliteDatabase>& db, TUInt32 assetID,
                                                   GScopedSqliteTransaction::EChangeRecordingMode mode,
                                                   std::vector<TUInt32>& fontIDs)
{
    return RunStoreWrite(db, [&] { return GOrchidraSql::SetAssetFileAsMissing(db, assetID, fontIDs); }, mode);
}
