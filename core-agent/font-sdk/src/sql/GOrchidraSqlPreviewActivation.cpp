// Preview activations: each process counts its references per face, keeps
// the OS handles of the files it activated, and the agent cleans up after
// processes that ended.
#include "GOrchidraSqlInternal.h"

#include "GAssetFileTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GSystem.h"

using namespace OrchidraSql;

namespace
{
typedef GFontPreviewActivationTableDef Preview;
typedef GFontPreviewActivationFileTableDef PreviewFile;
typedef GFontFaceFileTableDef FaceFile;


// The first asset file of face ?1, the file that stands for its file group;
// every operation uses this one sub-query, so they agree on the file.
std::string FirstAssetFileOfFace()
{
    return "( SELECT " + FaceFile::GetAssetFileFKColumnName() + " FROM " + FaceFile::GetTableName() +
           " WHERE " + FaceFile::GetFontFaceFKColumnName() + " = ?1 LIMIT 1 )";
}

// "fontface_id = ?1 AND processId = ?2"
std::string FaceAndProcess()
{
    return Preview::GetFontFaceIDColumnName() + " = ?1 AND " + Preview::GetProcessIDColumnName() +
           " = ?2";
}

// Ids of the process's rows linked to the face's first asset file: the
// face's file group in that process.
std::string FileGroupIds()
{
    const std::string& preview = Preview::GetTableName();
    const std::string& link = PreviewFile::GetTableName();
    return "SELECT " + Qualified(preview, PK()) + " FROM " + preview + " JOIN " + link + " ON " +
           Qualified(link, PreviewFile::GetFontPreviewActivationFKColumnName()) + " = " +
           Qualified(preview, PK()) + " WHERE " + Qualified(preview, Preview::GetProcessIDColumnName()) +
           " = ?2 AND " + Qualified(link, PreviewFile::GetAssetFileFKColumnName()) + " = " +
           FirstAssetFileOfFace();
}
}  // namespace

TUInt32 GOrchidraSql::AddPreviewActivationReference(TDatabasePtr& db, TUInt32 faceID,
                                                    TUInt32 processID, TUInt32& refCount,
                                                    TActivationToken& subToken, bool& bPending)
{
    refCount = 0;
    subToken = 0;
    bPending = true;
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Preview::GetRefCountColumnName() + ", " +
                              Preview::GetActivationSubTokenColumnName() + ", " +
                              Preview::GetPendingColumnName() + " FROM " + Preview::GetTableName() +
                              " WHERE " + FaceAndProcess() + " ;",
                          {faceID, processID}));
    if (rs.GetRowCount() == 0)
    {
        refCount = 1;
        // The Windows activation hands out the face id as its first token.
        const TActivationToken initialToken = GSystem::IsWindows() ? faceID : 0;
        CHK_SQL(db->ExecNonQuery("INSERT INTO " + Preview::GetTableName() + " ( " +
                                     Preview::GetFontFaceIDColumnName() + ", " +
                                     Preview::GetProcessIDColumnName() + ", " +
                                     Preview::GetRefCountColumnName() + ", " +
                                     Preview::GetActivationTokenColumnName() +
                                     " ) VALUES ( ?1, ?2, 1, ?3 ) ;",
                                 {faceID, processID, initialToken}));
        const TUInt32 previewID = static_cast<TUInt32>(db->GetLastInsertRowID());
        CHK_ERR(kDebug, kLogId, InsertFontPreviewActivationFile(db, faceID, previewID));
        CHK_SQL(transaction.Commit());
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    TUInt32 count = 0;
    CHK_SQL(rs.GetValue(0, Preview::GetRefCountColumnName(), count));
    refCount = count + 1;
    unsigned long long storedSubToken = 0;
    CHK_SQL(rs.GetValue(0, Preview::GetActivationSubTokenColumnName(), storedSubToken));
    subToken = storedSubToken;
    CHK_SQL(rs.GetValue(0, Preview::GetPendingColumnName(), bPending));
    CHK_SQL(db->ExecNonQuery("UPDATE " + Preview::GetTableName() + " SET " +
                                 Preview::GetRefCountColumnName() + " = ?3 WHERE " +
                                 FaceAndProcess() + " ;",
                             {faceID, processID, refCount}));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertFontPreviewActivationFile(TDatabasePtr& db, TUInt32 faceID,
                                                      TUInt32 previewActivationID)
{
    CHK_SQL_DB(db);
    const std::string files = "SELECT " + FaceFile::GetAssetFileFKColumnName() + " FROM " +
                              FaceFile::GetTableName() + " WHERE " +
                              FaceFile::GetFontFaceFKColumnName() + " = ?1";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, files + " ;", {faceID}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // No conflict clause: a link that exists already is a failure.
    CHK_SQL(db->ExecNonQuery("INSERT INTO " + PreviewFile::GetTableName() + " ( " +
                                 PreviewFile::GetFontPreviewActivationFKColumnName() + ", " +
                                 PreviewFile::GetAssetFileFKColumnName() + " ) SELECT ?2, " +
                                 FaceFile::GetAssetFileFKColumnName() + " FROM " +
                                 FaceFile::GetTableName() + " WHERE " +
                                 FaceFile::GetFontFaceFKColumnName() + " = ?1 ;",
                             {faceID, previewActivationID}));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::UpdatePreviewActivation(TDatabasePtr& db, TUInt32 faceID, TUInt32 processID,
                                              TActivationToken activationToken,
                                              TActivationToken subToken)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(
        &rs, "SELECT 1 FROM " + Preview::GetTableName() + " WHERE " + FaceAndProcess() + " ;",
        {faceID, processID}));
    const GSqliteBindValues values{faceID, processID, activationToken, subToken};
    if (rs.GetRowCount() > 0)
    {
        CHK_SQL(db->ExecNonQuery("UPDATE " + Preview::GetTableName() + " SET " +
                                     Preview::GetActivationTokenColumnName() + " = ?3, " +
                                     Preview::GetActivationSubTokenColumnName() + " = ?4, " +
                                     Preview::GetPendingColumnName() + " = 0 WHERE " +
                                     FaceAndProcess() + " ;",
                                 values));
    }
    else
    {
        // A sibling: another face of the file this process activated.
        CHK_SQL(db->ExecNonQuery("INSERT INTO " + Preview::GetTableName() + " ( " +
                                     Preview::GetFontFaceIDColumnName() + ", " +
                                     Preview::GetProcessIDColumnName() + ", " +
                                     Preview::GetActivationTokenColumnName() + ", " +
                                     Preview::GetActivationSubTokenColumnName() + ", " +
                                     Preview::GetPendingColumnName() +
                                     " ) VALUES ( ?1, ?2, ?3, ?4, 0 ) ;",
                                 values));
        const TUInt32 previewID = static_cast<TUInt32>(db->GetLastInsertRowID());
        CHK_SQL(InsertFontPreviewActivationFile(db, faceID, previewID));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::RemovePreviewActivationReference(TDatabasePtr& db, TUInt32 faceID,
                                                       TUInt32 processID, TUInt32 groupRefCount)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    const GSqliteBindValues faceAndProcess{faceID, processID};
    if (groupRefCount < 2)
    {
        // The last reference of the file group: all its rows go, with every
        // link they have (to other files too). Links before rows.
        const std::string& preview = Preview::GetTableName();
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + PreviewFile::GetTableName() + " WHERE " +
                                     PreviewFile::GetFontPreviewActivationFKColumnName() + " IN ( " +
                                     FileGroupIds() + " ) ;",
                                 faceAndProcess));
        CHK_SQL(db->ExecNonQuery(
            "DELETE FROM " + preview + " WHERE " + PK() + " IN ( SELECT " + Qualified(preview, PK()) +
                " FROM " + preview + " JOIN " + FaceFile::GetTableName() + " ON " +
                Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName()) + " = " +
                Qualified(preview, Preview::GetFontFaceIDColumnName()) + " WHERE " +
                Qualified(preview, Preview::GetProcessIDColumnName()) + " = ?2 AND " +
                Qualified(FaceFile::GetTableName(), FaceFile::GetAssetFileFKColumnName()) + " = " +
                FirstAssetFileOfFace() + " ) ;",
            faceAndProcess));
        CHK_SQL(transaction.Commit());
        return CoreErrorCodes::kSuccess;
    }
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Preview::GetRefCountColumnName() + " FROM " +
                              Preview::GetTableName() + " WHERE " + FaceAndProcess() + " ;",
                          faceAndProcess));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
    TUInt32 count = 0;
    CHK_SQL(rs.GetValue(0, 0u, count));
    CHK_COND(kErr, kLogId, count == 0, CoreErrorCodes::kFatalError);
    CHK_SQL(db->ExecNonQuery("UPDATE " + Preview::GetTableName() + " SET " +
                                 Preview::GetRefCountColumnName() + " = ?3 WHERE " +
                                 FaceAndProcess() + " ;",
                             {faceID, processID, count - 1}));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetPreviewActivationRefCount(TDatabasePtr& db, TUInt32 faceID,
                                                   TUInt32 processID, TUInt32& groupRefCount,
                                                   TActivationToken& activationToken)
{
    CHK_SQL_DB(db);
    groupRefCount = 0;
    activationToken = 0;
    const std::string& preview = Preview::GetTableName();
    const std::string& link = PreviewFile::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(preview, Preview::GetFontFaceIDColumnName()) + ", " +
        Qualified(preview, Preview::GetRefCountColumnName()) + ", " +
        Qualified(preview, Preview::GetActivationTokenColumnName()) + " FROM " + preview + " JOIN " +
        link + " ON " + Qualified(link, PreviewFile::GetFontPreviewActivationFKColumnName()) + " = " +
        Qualified(preview, PK()) + " WHERE " + Qualified(preview, Preview::GetProcessIDColumnName()) +
        " = ?2 AND " + Qualified(link, PreviewFile::GetAssetFileFKColumnName()) + " = " +
        FirstAssetFileOfFace() + " ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {faceID, processID}));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 rowFace = 0;
        TUInt32 count = 0;
        unsigned long long token = 0;
        CHK_SQL(rs.GetValue(row, Preview::GetRefCountColumnName(), count));
        CHK_SQL(rs.GetValue(row, Preview::GetFontFaceIDColumnName(), rowFace));
        CHK_SQL(rs.GetValue(row, Preview::GetActivationTokenColumnName(), token));
        groupRefCount += count;
        if (rowFace == faceID)
            activationToken = token;
    }
    CHK_COND(kErr, kLogId, faceID == 0 && groupRefCount > 0, CoreErrorCodes::kFatalError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllPreviewsForProcess(TDatabasePtr& db, TUInt32 processID,
                                               std::vector<TUInt32>& faceIDs,
                                               std::vector<TActivationToken>& tokens)
{
    faceIDs.clear();
    tokens.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Preview::GetFontFaceIDColumnName() + ", " +
                              Preview::GetActivationTokenColumnName() + " FROM " +
                              Preview::GetTableName() + " WHERE " +
                              Preview::GetProcessIDColumnName() + " = ?1 ;",
                          {processID}));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    CHK_SQL(rs.GetColumnAsTUInt32Vector(Preview::GetFontFaceIDColumnName(), faceIDs));
    CHK_SQL(rs.GetColumnAsTUInt64Vector(Preview::GetActivationTokenColumnName(), tokens));
    CHK_COND(kErr, kLogId, faceIDs.size() != tokens.size(), CoreErrorCodes::kFatalError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllPreviewActivationProcessIDs(TDatabasePtr& db,
                                                        std::set<TUInt32>& processIDs)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT DISTINCT " + Preview::GetProcessIDColumnName() + " FROM " +
                                   Preview::GetTableName() + " ;"));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetColumnAsTUInt32Set(Preview::GetProcessIDColumnName(), processIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetPreviewedActivatedInOtherProcesses(TDatabasePtr& db,
                                                                TUInt32 assetFileID,
                                                                const std::set<TUInt32>& excludedProcessIDs,
                                                                bool& bPreviewed)
{
    bPreviewed = false;
    CHK_SQL_DB(db);
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string& link = PreviewFile::GetTableName();
    const std::string& preview = Preview::GetTableName();
    std::string sql = "SELECT " + Qualified(preview, PK()) + " FROM " + asset + " JOIN " + link + " ON " +
                      Qualified(asset, PK()) + " = " + Qualified(link, PreviewFile::GetAssetFileFKColumnName()) +
                      " JOIN " + preview + " ON " +
                      Qualified(link, PreviewFile::GetFontPreviewActivationFKColumnName()) + " = " +
                      Qualified(preview, PK()) + " WHERE " + Qualified(asset, PK()) + " = ?1";
    if (!excludedProcessIDs.empty())
        sql += " AND " + Qualified(preview, Preview::GetProcessIDColumnName()) + " NOT" +
               SequenceToInOperatorSql(excludedProcessIDs.begin(), excludedProcessIDs.end(), false);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + " LIMIT 1 ;", {assetFileID}));
    bPreviewed = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeletePreviewActivationsForAssetID(TDatabasePtr& db, TUInt32 assetFileID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PreviewFile::GetFontPreviewActivationFKColumnName() + " FROM " +
                              PreviewFile::GetTableName() + " WHERE " +
                              PreviewFile::GetAssetFileFKColumnName() + " = ?1 ;",
                          {assetFileID}));
    if (rs.GetRowCount() > 0)
    {
        std::vector<TUInt32> ids;
        CHK_SQL(rs.GetColumnAsTUInt32Vector(0u, ids));
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + PreviewFile::GetTableName() + " WHERE " +
                                 PreviewFile::GetFontPreviewActivationFKColumnName() +
                                 IdInList(ids) + ";"));
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + Preview::GetTableName() + " WHERE " + PK() +
                                 IdInList(ids) + ";"));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeletePreviewActivationsForProcessIDs(TDatabasePtr& db,
                                                            const std::vector<TUInt32>& processIDs)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    const std::string processes = Preview::GetProcessIDColumnName() + IdInList(processIDs);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + PreviewFile::GetTableName() + " WHERE " +
                             PreviewFile::GetFontPreviewActivationFKColumnName() + " IN ( SELECT " +
                             PK() + " FROM " + Preview::GetTableName() + " WHERE " + processes +
                             ") ;"));
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + Preview::GetTableName() + " WHERE " + processes + ";"));
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
