// Activation state records: which faces a user holds active, in which mode,
// with the OS activation id and the font files behind it.
#include "GOrchidraSqlInternal.h"

#include <set>

#include "GAssetFileTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
typedef GFontActivationTableDef Act;
typedef GFontActivationFileTableDef ActFile;


// "<FontActivation rows of the faces[ and the user]>" as a sub-query of ids.
std::string ActivationIdsOf(const std::string& faceCondition, bool bUserCondition)
{
    std::string sql = "SELECT " + PK() + " FROM " + Act::GetTableName() + " WHERE " +
                      Act::GetFaceIdFKColumnName() + faceCondition;
    if (bUserCondition)
        sql += " AND " + Act::GetUserIdFKColumnName() + " = ?2";
    return sql;
}

// "INSERT INTO FontActivationFile ... SELECT <row id>, <file id> FROM
// <files of faces> JOIN FontActivation <row>": every current file of the
// rows that the tail selects ("WHERE ..." over FontActivation's columns).
std::string LinkFilesOfRows(const std::string& joinsAndCondition)
{
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string& faceFile = GFontFaceFileTableDef::GetTableName();
    const std::string& act = Act::GetTableName();
    return "INSERT INTO " + ActFile::GetTableName() + " ( " + ActFile::GetFontActivationFKColumnName() + ", " +
           ActFile::GetAssetFileFKColumnName() + " ) SELECT " + Qualified(act, PK()) + ", " + Qualified(asset, PK()) +
           " FROM " + asset + " JOIN " + faceFile + " ON " +
           Qualified(faceFile, GFontFaceFileTableDef::GetAssetFileFKColumnName()) + " = " + Qualified(asset, PK()) +
           " JOIN " + act + " ON " + Qualified(faceFile, GFontFaceFileTableDef::GetFontFaceFKColumnName()) + " = " +
           Qualified(act, Act::GetFaceIdFKColumnName()) + joinsAndCondition;
}

// The batch of SetActivationStates as a table "batch ( seq, face, status,
// token, keep )" from the rows bound to ?1, one [face, "status", token,
// keep] per face: one statement text whatever the batch's size, so every
// batch reuses the prepared statements, and read in place by each of them.
const std::string& WithBatch()
{
    static const std::string sql =
        "WITH batch AS ( SELECT seq, c0 AS face, c1 AS status, c2 AS token, c3 AS keep FROM bound_rows( ?1 ) ) ";
    return sql;
}
}  // namespace

namespace OrchidraSql
{
TUInt32 GetActivationUserID(TDatabasePtr& db, TUInt32& userID)
{
    userID = GServerUserTableDef::kNoUserId;
    bool bClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bClient));
    if (!bClient)
        return CoreErrorCodes::kSuccess;
    TUInt32 loggedIn = GServerUserTableDef::kNoUserId;
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, loggedIn);
    if (err != CoreErrorCodes::kNotFound)
    {
        CHK_SQL(err);
        userID = loggedIn;
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql

TUInt32 GOrchidraSql::SetActivationState(TDatabasePtr& db, TUInt32 faceID, EActivationMode mode,
                                         unsigned long long activationID)
{
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetActivationUserID(db, userID));
    CHK_SQL(SetActivationState(db, userID, faceID, mode, activationID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetActivationState(TDatabasePtr& db, TUInt32 userID, TUInt32 faceID,
                                         EActivationMode mode, unsigned long long activationID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, mode == kActivationMode_invalid, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    const GSqliteBindValues pair{faceID, userID};

    CHK_SQL(db->ExecNonQuery("DELETE FROM " + ActFile::GetTableName() + " WHERE " +
                                 ActFile::GetFontActivationFKColumnName() + " IN ( " +
                                 ActivationIdsOf(" = ?1", true) + " ) ;",
                             pair));
    if (mode != kActivationMode_inactive || activationID != 0)
    {
        // The row of the pair keeps its id. The insert runs only where no
        // row was there to update, so a face that does not exist fails its
        // foreign-key check instead of reading as an existing row. (An
        // upsert clause costs several times the update on this table's
        // triggers.)
        const GSqliteBindValues values{faceID, userID, std::to_string(static_cast<int>(mode)),
                                       activationID};
        CHK_SQL(db->ExecNonQuery("UPDATE " + Act::GetTableName() + " SET " +
                                     Act::GetStatusColumnName() + " = ?3, " +
                                     Act::GetActivationIdColumnName() + " = ?4 WHERE " +
                                     Act::GetFaceIdFKColumnName() + " = ?1 AND " +
                                     Act::GetUserIdFKColumnName() + " = ?2 ;",
                                 values));
        const TUInt32 err = db->ExecNonQuery(
            "INSERT INTO " + Act::GetTableName() + " ( " + Act::GetFaceIdFKColumnName() + ", " +
                Act::GetStatusColumnName() + ", " + Act::GetActivationIdColumnName() + ", " +
                Act::GetUserIdFKColumnName() + " ) SELECT ?1, ?3, ?4, ?2 WHERE NOT EXISTS ( " +
                ActivationIdsOf(" = ?1", true) + " ) ;",
            values);
        CHK_COND(kErr, kLogId, err == GSqliteDatabase::kConstraintViolation,
                 CoreErrorCodes::kNotFound);
        CHK_SQL(err);

        const std::string& act = Act::GetTableName();
        CHK_SQL(
            db->ExecNonQuery(LinkFilesOfRows(" WHERE " + Qualified(act, Act::GetFaceIdFKColumnName()) + " = ?1 AND " +
                                             Qualified(act, Act::GetUserIdFKColumnName()) + " = ?2 ;"),
                             pair));
    }
    else
    {
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + Act::GetTableName() + " WHERE " +
                                     Act::GetFaceIdFKColumnName() + " = ?1 AND " +
                                     Act::GetUserIdFKColumnName() + " = ?2 ;",
                                 pair));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetActivationStates(TDatabasePtr& db, const std::vector<SActivationState>& states)
{
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetActivationUserID(db, userID));
    CHK_SQL(SetActivationStates(db, userID, states));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetActivationStates(TDatabasePtr& db, TUInt32 userID, const std::vector<SActivationState>& states)
{
    CHK_SQL_DB(db);
    if (states.empty())
        return CoreErrorCodes::kSuccess;
    auto batch = std::make_shared<GSqliteRows>();
    batch->reserve(states.size());
    std::vector<bool> keeps;
    keeps.reserve(states.size());
    std::set<TUInt32> faces;
    for (const SActivationState& state : states)
    {
        CHK_COND(kErr, kLogId, state.mode == kActivationMode_invalid, CoreErrorCodes::kInvalidParam);
        CHK_COND(kErr, kLogId, !faces.insert(state.faceID).second, CoreErrorCodes::kInvalidParam);
        const bool bKeep = state.mode != kActivationMode_inactive || state.activationID != 0;
        keeps.push_back(bKeep);
        // The status goes in as the text SetActivationState binds, the id
        // as the signed 64 bits SQLite stores.
        batch->push_back({state.faceID, std::to_string(static_cast<int>(state.mode)),
                          static_cast<long long>(state.activationID), bKeep});
    }

    const std::string& act = Act::GetTableName();
    const std::string face = Qualified(act, Act::GetFaceIdFKColumnName());
    const std::string user = Qualified(act, Act::GetUserIdFKColumnName());

    const std::string& links = ActFile::GetTableName();
    const std::string linkRow = Qualified(links, ActFile::GetFontActivationFKColumnName());
    const std::string linkFile = Qualified(links, ActFile::GetAssetFileFKColumnName());
    const std::string& faceFiles = GFontFaceFileTableDef::GetTableName();
    const std::string faceFileFace = Qualified(faceFiles, GFontFaceFileTableDef::GetFontFaceFKColumnName());
    const std::string faceFileAsset = Qualified(faceFiles, GFontFaceFileTableDef::GetAssetFileFKColumnName());
    const std::string status = Qualified(act, Act::GetStatusColumnName());
    const std::string token = Qualified(act, Act::GetActivationIdColumnName());
    const std::string actRow = Qualified(act, PK());
    // The status compares as bytes, as the modes' sort order ranks some alike.
    const std::string stateChanges = status + " COLLATE BINARY IS NOT batch.status OR " + token + " IS NOT batch.token";

    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // A refresh's batch names every active face, nearly all as they are:
    // one pass finds the faces whose row, state or links would change, and
    // the writes below read only those (in the same transaction, so nothing
    // changes in between). A kept face changes when it has no row of that
    // state, a link to a file it no longer has, or a file not yet linked;
    // another when it has a row. Each face's row is looked up once. With each
    // face found come whether it has a row, whether its state changes and
    // whether its links do, so that a write that can change nothing for the
    // faces found is not run (an activation's final write changes ids alone).
    GSqliteResultset differing;
    const std::string stale = "EXISTS ( SELECT 1 FROM " + links + " WHERE " + linkRow + " = " + actRow +
                              " AND NOT EXISTS ( SELECT 1 FROM " + faceFiles + " WHERE " + faceFileFace +
                              " = batch.face AND " + faceFileAsset + " = " + linkFile + " ) )";
    const std::string missing = "EXISTS ( SELECT 1 FROM " + faceFiles + " WHERE " + faceFileFace +
                                " = batch.face AND NOT EXISTS ( SELECT 1 FROM " + links + " WHERE " + linkRow + " = " +
                                actRow + " AND " + linkFile + " = " + faceFileAsset + " ) )";
    // CASE, as SQLite evaluates both sides of an AND or OR whose value it
    // keeps, and tries the conditions of a CASE one by one only as needed.
    const std::string relink =
        "CASE WHEN NOT keep OR " + actRow + " IS NULL THEN 0 WHEN " + stale + " OR " + missing + " THEN 1 ELSE 0 END";
    CHK_SQL(db->ExecQuery(&differing,
                          WithBatch() + "SELECT seq, " + actRow + " IS NOT NULL, ( " + stateChanges + " ), " + relink +
                              " FROM batch LEFT OUTER JOIN " + act + " ON " + face + " = batch.face AND " + user +
                              " = ?2 WHERE CASE WHEN NOT keep THEN " + actRow + " IS NOT NULL WHEN " + actRow +
                              " IS NULL OR " + stateChanges + " OR " + stale + " OR " + missing +
                              " THEN 1 ELSE 0 END ORDER BY seq ;",
                          {GSqliteBindValue::Rows(batch), userID}));
    if (differing.GetRowCount() == 0)
    {
        CHK_SQL(transaction.Commit());
        return CoreErrorCodes::kSuccess;
    }
    // Links go where rows go or a kept row's files changed, and come where
    // kept rows are new or their files changed; rows are written where kept
    // faces are new or change state, and removed where faces are not kept.
    bool bRows = false;
    bool bLinks = false;
    bool bStates = false;
    bool bNew = false;
    bool bGone = false;
    const bool bAll = differing.GetRowCount() == batch->size();
    auto changing = std::make_shared<GSqliteRows>();
    changing->reserve(bAll ? 0 : differing.GetRowCount());
    for (unsigned int row = 0; row < differing.GetRowCount(); ++row)
    {
        unsigned int seq = 0;
        bool bRow = false;
        bool bState = false;
        bool bRelink = false;
        CHK_SQL(differing.GetValue(row, 0u, seq));
        CHK_SQL(differing.GetValue(row, 1u, bRow));
        CHK_SQL(differing.GetValue(row, 2u, bState));
        CHK_SQL(differing.GetValue(row, 3u, bRelink));
        CHK_COND(kErr, kLogId, seq >= batch->size(), CoreErrorCodes::kIndexOutOfRange);
        const bool bKeep = keeps[seq];
        bRows = bRows || (bRow && (!bKeep || bRelink));
        bLinks = bLinks || (bKeep && (!bRow || bRelink));
        bStates = bStates || (bKeep && bRow && bState);
        bNew = bNew || (bKeep && !bRow);
        bGone = bGone || !bKeep;
        if (!bAll)
            changing->push_back(std::move((*batch)[seq]));
    }
    if (!bAll)
        batch = std::move(changing);
    const GSqliteBindValues values{GSqliteBindValue::Rows(std::move(batch)), userID};
    // A row's links change only where its files did: the links of rows
    // that go, and those to files the face no longer has, go.
    if (bRows)
        CHK_SQL(db->ExecNonQuery(WithBatch() + "DELETE FROM " + links + " WHERE " + linkRow + " IN ( " +
                                     ActivationIdsOf(" IN ( SELECT face FROM batch )", true) + " ) AND ( " + linkRow +
                                     " IN ( " + ActivationIdsOf(" IN ( SELECT face FROM batch WHERE NOT keep )", true) +
                                     " ) OR NOT EXISTS ( SELECT 1 FROM " + act + " JOIN " + faceFiles + " ON " +
                                     faceFileFace + " = " + face + " WHERE " + actRow + " = " + linkRow + " AND " +
                                     faceFileAsset + " = " + linkFile + " ) ) ;",
                                 values));
    // Only rows whose state changes are written (a face may be here for its
    // links alone), as each row written runs the table's triggers.
    if (bStates)
        CHK_SQL(db->ExecNonQuery(WithBatch() + "UPDATE " + act + " SET " + Act::GetStatusColumnName() +
                                     " = batch.status, " + Act::GetActivationIdColumnName() +
                                     " = batch.token FROM batch WHERE batch.keep AND " + face + " = batch.face AND " +
                                     user + " = ?2 AND ( " + stateChanges + " ) ;",
                                 values));
    // New rows take their ids in the batch's order.
    if (bNew)
    {
        const TUInt32 err = db->ExecNonQuery(
            WithBatch() + "INSERT INTO " + act + " ( " + Act::GetFaceIdFKColumnName() + ", " +
                Act::GetStatusColumnName() + ", " + Act::GetActivationIdColumnName() + ", " +
                Act::GetUserIdFKColumnName() +
                " ) SELECT face, status, token, ?2 FROM batch WHERE keep AND NOT EXISTS ( SELECT 1 FROM " + act +
                " WHERE " + face + " = batch.face AND " + user + " = ?2 ) ORDER BY seq ;",
            values);
        CHK_COND(kErr, kLogId, err == GSqliteDatabase::kConstraintViolation, CoreErrorCodes::kNotFound);
        CHK_SQL(err);
    }
    // The files a kept row is not yet linked to.
    if (bLinks)
        CHK_SQL(db->ExecNonQuery(
            WithBatch() +
                LinkFilesOfRows(" JOIN batch ON batch.face = " + face + " WHERE " + user +
                                " = ?2 AND batch.keep AND NOT EXISTS ( SELECT 1 FROM " + links + " WHERE " + linkRow +
                                " = " + actRow + " AND " + linkFile + " = " +
                                Qualified(GAssetFileTableDef::GetTableName(), PK()) + " ) ORDER BY batch.seq ;"),
            values));
    if (bGone)
        CHK_SQL(db->ExecNonQuery(WithBatch() + "DELETE FROM " + act + " WHERE " + Act::GetUserIdFKColumnName() +
                                     " = ?2 AND " + Act::GetFaceIdFKColumnName() +
                                     " IN ( SELECT face FROM batch WHERE NOT keep ) ;",
                                 values));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteFontActivationRows(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                               bool bFilterByUser)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    if (bFilterByUser)
        CHK_SQL(GetActivationUserID(db, userID));
    GSqliteBindValues params;
    std::string where = Act::GetFaceIdFKColumnName() + IdInList(faceIDs);
    if (bFilterByUser)
    {
        where += "AND " + Act::GetUserIdFKColumnName() + " = ?1";
        params.push_back(userID);
    }
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + ActFile::GetTableName() + " WHERE " +
                                 ActFile::GetFontActivationFKColumnName() + " IN ( SELECT " + PK() +
                                 " FROM " + Act::GetTableName() + " WHERE " + where + " ) ;",
                             params));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + Act::GetTableName() + " WHERE " + where + " ;",
                             params));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetActiveFontIDs(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                       std::vector<TUInt32>& activeIDs, bool bIncludeSystemFonts,
                                       bool bIncludeServerPermActiveFonts)
{
    activeIDs.clear();
    CHK_SQL_DB(db);
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetActivationUserID(db, userID));

    std::vector<int> modes{kActivationMode_pluginAuto,          kActivationMode_globalAuto,
                           kActivationMode_userTemporary,       kActivationMode_userPermanent,
                           kActivationMode_designUserTemporary, kActivationMode_designUserPermanent,
                           kActivationMode_designPluginAuto};
    if (bIncludeServerPermActiveFonts)
        modes.push_back(kActivationMode_serverPermanent);
    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string& act = Act::GetTableName();
    std::string sql = "SELECT " + Qualified(face, PK()) + " FROM " + face + " JOIN " + act + " ON " +
                      Qualified(face, PK()) + " = " + Qualified(act, Act::GetFaceIdFKColumnName()) +
                      " WHERE " + Qualified(face, PK()) + IdInList(faceIDs) + "AND ( " +
                      Qualified(act, Act::GetUserIdFKColumnName()) + " = ?1 AND " +
                      Qualified(act, Act::GetStatusColumnName()) + IntInList(modes);
    // AND binds before OR: the system alternative matches every user's rows.
    if (bIncludeSystemFonts)
        sql += "OR ( " + Qualified(act, Act::GetStatusColumnName()) + " = '" +
               std::to_string(kActivationMode_system) + "' ) ";
    sql += ") ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {userID}));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(PK(), activeIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontIsActivated(TDatabasePtr& db, TUInt32 processID,
                                         const std::vector<TUInt32>& faceIDs,
                                         std::map<TUInt32, bool>& activated)
{
    CHK_SQL_DB(db);
    activated.clear();
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetActivationUserID(db, userID));
    typedef GFontPreviewActivationTableDef Preview;
    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string& act = Act::GetTableName();
    const std::string& preview = Preview::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(face, PK()) + ", " + Qualified(preview, Preview::GetProcessIDColumnName()) + ", " +
        Qualified(act, Act::GetStatusColumnName()) + " FROM " + face + " LEFT OUTER JOIN " + preview +
        " ON " + Qualified(preview, Preview::GetFontFaceIDColumnName()) + " = " + Qualified(face, PK()) +
        " LEFT OUTER JOIN " + act + " ON " + Qualified(act, Act::GetFaceIdFKColumnName()) + " = " +
        Qualified(face, PK()) + " AND " + Qualified(act, Act::GetUserIdFKColumnName()) + " = ?1 WHERE " +
        Qualified(face, PK()) + IdInList(faceIDs) + ";";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {userID}));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        char* rawProcess = nullptr;
        char* rawStatus = nullptr;
        CHK_SQL(rs.GetValue(row, PK(), faceID));
        CHK_SQL(rs.GetRawValue(row, Preview::GetProcessIDColumnName(), rawProcess));
        CHK_SQL(rs.GetRawValue(row, Act::GetStatusColumnName(), rawStatus));
        // Inactive, missing and inactive-permanent rows are not active; any
        // other status is, negative and unknown values included.
        const int status =
            rawStatus ? GStringUtils::UTF8StringToSInt32(rawStatus) : kActivationMode_inactive;
        const bool bActive = rawStatus && status != kActivationMode_inactive &&
                             status != kActivationMode_missing &&
                             status != kActivationMode_inactiveUserPermanent;
        const bool bPreviewed =
            rawProcess && GStringUtils::UTF8StringToUInt32(rawProcess) == processID;
        // A face yields one row per process previewing it; any row that says
        // activated decides, whatever the order of the rows.
        bool& entry = activated[faceID];
        entry = entry || bActive || bPreviewed;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllDesignActivatedFontIDs(TDatabasePtr& db, std::vector<TUInt32>& faceIDs)
{
    faceIDs.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + Act::GetFaceIdFKColumnName() + " FROM " +
                                   Act::GetTableName() + " WHERE " + Act::GetStatusColumnName() +
                                   IntInList({kActivationMode_designPluginAuto,
                                               kActivationMode_designUserTemporary,
                                               kActivationMode_designUserPermanent}) +
                                   ";"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(0u, faceIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetPermActiveForUser(TDatabasePtr& db, TUInt32 assetFileID, TUInt32 userID,
                                               bool& bPermActive)
{
    bPermActive = false;
    CHK_SQL_DB(db);
    const std::string& act = Act::GetTableName();
    const std::string& file = ActFile::GetTableName();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(
        &rs,
        "SELECT 1 FROM " + act + " JOIN " + file + " ON " +
            Qualified(file, ActFile::GetFontActivationFKColumnName()) + " = " + Qualified(act, PK()) + " WHERE " +
            Qualified(file, ActFile::GetAssetFileFKColumnName()) + " = ?1 AND " +
            Qualified(act, Act::GetUserIdFKColumnName()) + " = ?2 AND " +
            Qualified(act, Act::GetStatusColumnName()) +
            IntInList({kActivationMode_userPermanent, kActivationMode_serverPermanent}) +
            "LIMIT 1 ;",
        {assetFileID, userID}));
    bPermActive = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetActiveFontsInVault(TDatabasePtr& db, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    rs.Release();
    typedef GFontFaceTableDef FF;
    typedef GOrchidraColumnID C;
    const std::string& face = FF::GetTableName();
    const std::string& faceFile = GFontFaceFileTableDef::GetTableName();
    const std::string& act = Act::GetTableName();
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(face, PK()) + " AS " + C::GetFontFaceIdColumnName() + ", " +
        Qualified(face, FF::GetPostscriptNameColumnName()) + " AS " + C::GetPostscriptNameColumnName() +
        ", " + Qualified(face, FF::GetTypeColumnName()) + " AS " + C::GetFontTypeColumnName() + ", " +
        Qualified(act, Act::GetStatusColumnName()) + " AS " + C::GetActivationStateColumnName() + ", " +
        Qualified(asset, GAssetFileTableDef::GetFilePathColumnName()) + " AS " +
        C::GetLocalPathColumnName() + " FROM " + face + " JOIN " + faceFile + " ON " +
        Qualified(faceFile, GFontFaceFileTableDef::GetFontFaceFKColumnName()) + " = " + Qualified(face, PK()) +
        " JOIN " + act + " ON " + Qualified(act, Act::GetFaceIdFKColumnName()) + " = " + Qualified(face, PK()) +
        " JOIN " + asset + " ON " + Qualified(asset, PK()) + " = " +
        Qualified(faceFile, GFontFaceFileTableDef::GetAssetFileFKColumnName()) + " WHERE " +
        Qualified(act, Act::GetStatusColumnName()) + " != '0' AND " +
        Qualified(asset, GAssetFileTableDef::GetIsDizovariFileColumnName()) + " = 1 AND " +
        Qualified(face, FF::GetFontLocationColumnName()) + " = '" + std::to_string(kLocationType_Vault) +
        "' ;";
    CHK_SQL(db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllTemporaryFonts(TDatabasePtr& db, std::vector<TUInt32>& faceIDs)
{
    faceIDs.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + PK() + " FROM " + GFontFaceTableDef::GetTableName() +
                                   " WHERE " + GFontFaceTableDef::GetFontLocationColumnName() +
                                   " = '" + std::to_string(kLocationType_LeftInPlaceTemporary) +
                                   "' ;"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(PK(), faceIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontsCurrentUserCanActivate(TDatabasePtr& db,
                                                     const std::vector<TUInt32>& faceIDs,
                                                     std::vector<TUInt32>& allowedIDs)
{
    CHK_SQL_DB(db);
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserID(db, userID));
    typedef GFontFaceWorkgroupTableDef FW;
    typedef GFontWorkgroupUserTableDef WU;
    typedef GFontWorkgroupUserPermissionsTableDef Perm;
    const std::string& member = FW::GetTableName();
    const std::string& library = GFontWorkgroupTableDef::GetTableName();
    const std::string& user = WU::GetTableName();
    const std::string& perm = Perm::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(member, FW::GetFontFaceFKColumnName()) + " FROM " + member +
        " LEFT OUTER JOIN " + library + " ON " + Qualified(member, FW::GetWorkgroupFKColumnName()) +
        " = " + Qualified(library, PK()) + " LEFT OUTER JOIN " + user + " ON " +
        Qualified(member, FW::GetWorkgroupFKColumnName()) + " = " + Qualified(user, WU::GetWorkgroupFKColumnName()) +
        " LEFT OUTER JOIN " + perm + " ON " +
        Qualified(user, WU::GetFontWorkgroupUserPermissionsFKColumnName()) + " = " + Qualified(perm, PK()) +
        " WHERE " + Qualified(user, WU::GetUserFKColumnName()) + " = ?1 AND " +
        Qualified(library, GFontWorkgroupTableDef::GetTypeColumnName()) + " NOT" +
        IntInList({kWorkgroupType_AllServerFonts, kWorkgroupType_WorkgroupAdmin}) + "AND " +
        Qualified(member, FW::GetFontFaceFKColumnName()) + IdInList(faceIDs) + "GROUP BY " +
        Qualified(member, FW::GetFontFaceFKColumnName()) + " HAVING MAX( " +
        Qualified(perm, Perm::GetCanActivateFontsColumnName()) + " ) = 1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {userID}));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        CHK_SQL(rs.GetValue(row, FW::GetFontFaceFKColumnName(), faceID));
        allowedIDs.push_back(faceID);
    }
    return CoreErrorCodes::kSuccess;
}
