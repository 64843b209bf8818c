/*
 * Runs the queries that tie web fonts to the font face table: one goes from an asset file to the
 * face it belongs to, the others store, list and look up the Google identifier kept on a face. The
 * methods share no state; each works on the database handed in, returns 0 on success and gives its
 * result through a reference argument. The readers reset that argument before they check the
 * database, so an early failure leaves no stale value behind. For the two set readers no matching
 * row is a success with an empty set, while the asset lookup reports it as an error.
 */
#include "GWebFontSql.h"

#include "GAssetFileTableDef.h"
#include "GQueryInternal.h"
#include "GSqliteResultset.h"

using namespace OrchidraQuery;

namespace
{
typedef GFontFaceTableDef FF;
}  // namespace

// Both joins are inner joins, so an asset file that exists but has no linked face looks the same
// as an unknown id: no row, hence kNotFound. The mime type column is selected without its table
// name, which works only while neither joined table has a column of that name.
TUInt32 GWebFontSql::GetAssetFileFontUUIDAndMimeType(TDatabasePtr& db, TUInt32 assetFileID,
                                                     GUuid& fontUUID, std::string& mimeType)
{
    typedef GFontFaceFileTableDef Link;
    fontUUID = GUuid::kEmptyUuid;
    mimeType.clear();
    CHK_SQL_DB(db);
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string sql =
        " SELECT " + Qualified(FF::GetTableName(), FF::GetServerUuidColumnName()) + " , " +
        GAssetFileTableDef::GetMimeTypeColumnName() + "   FROM " + asset + "   JOIN " +
        Link::GetTableName() + " ON " + Qualified(asset, PK()) + "  = " +
        Qualified(Link::GetTableName(), Link::GetAssetFileFKColumnName()) + "   JOIN " +
        FF::GetTableName() + " ON " + Qualified(Link::GetTableName(), Link::GetFontFaceFKColumnName()) +
        "  = " + Qualified(FF::GetTableName(), PK()) + "  WHERE " + Qualified(asset, PK()) +
        " = ?1 ; ";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {assetFileID}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // An asset file linked to two faces yields two rows, and a single fontUUID could not stand for
    // both.
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kNotSupported);
    // mimeType is filled first, so if reading the UUID fails it already holds a value; go by the
    // return code.
    CHK_SQL(rs.GetValue(0, GAssetFileTableDef::GetMimeTypeColumnName(), mimeType));
    CHK_SQL(rs.GetValue(0, FF::GetServerUuidColumnName(), fontUUID));
    return 0;
}

TUInt32 GWebFontSql::SetGoogleWebFontIdentifier(TDatabasePtr& db, TUInt32 fontID,
                                                const std::string& fontIdentifier)
{
    CHK_SQL_DB(db);
    // Refusing empty text keeps this method from storing a value that would pass the IS NOT NULL
    // filter in GetAllGoogleWebFontIdentifiers.
    CHK_COND(kErr, kLogId, fontIdentifier.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery(" UPDATE " + FF::GetTableName() + "    SET " +
                                 FF::GetGoogleWebFontIdentifierColumnName() + " = ?1  WHERE " + PK() +
                                 " = ?2 ; ",
                             {fontIdentifier, fontID}));
    return 0;
}

TUInt32 GWebFontSql::GetAllGoogleWebFontIdentifiers(TDatabasePtr& db,
                                                    std::set<std::string>& fontIdentifiers)
{
    fontIdentifiers.clear();
    CHK_SQL_DB(db);
    const std::string& gwf = FF::GetGoogleWebFontIdentifierColumnName();
    GSqliteResultset rs;
    // A web face whose identifier is not stored yet has none to compare.
    CHK_SQL(db->ExecQuery(&rs, " SELECT " + gwf + "   FROM " + FF::GetTableName() + "  WHERE " +
                                   FF::GetFontLocationColumnName() + " = ?1 AND " + gwf +
                                   " IS NOT NULL ; ",
                          {static_cast<int>(kLocationType_Google)}));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_SQL(rs.GetColumnAsTUTF8StringSet(gwf, fontIdentifiers));
    return 0;
}

// Faces are matched by identifier alone, without the location filter of
// GetAllGoogleWebFontIdentifiers. Identifiers that match nothing are left out without an error: of
// three given, if one belongs to two faces and the others to none, the result is two ids.
TUInt32 GWebFontSql::GetFontIDsForGoogleWebFontIdentifiers(
    TDatabasePtr& db, const std::set<std::string>& fontIdentifiers, std::set<TUInt32>& fontIDs)
{
    fontIDs.clear();
    CHK_SQL_DB(db);
    // With no identifiers there is nothing to put in the IN list, so this counts as a caller error
    // and not as an empty result.
    CHK_COND(kErr, kLogId, fontIdentifiers.empty(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, " SELECT " + PK() + "   FROM " + FF::GetTableName() + "  WHERE " +
                                   FF::GetGoogleWebFontIdentifierColumnName() +
                                   SequenceToInOperatorSql(fontIdentifiers.begin(),
                                                           fontIdentifiers.end(), true) +
                                   " ; "));
    if (rs.GetRowCount() == 0)
        return 0;
    CHK_SQL(rs.GetColumnAsTUInt32Set(PK(), fontIDs));
    return 0;
}
