/*
 * Database rows that disagree with the files on disk are put right here, and the retired web-font
 * library is removed. The location repair compares each face's recorded location with the form of
 * its path and hands two lists to HandleFonts, which corrects the rows and starts the moves into
 * the vault. The missing-font repair looks for the files and passes the faces it finds to
 * ClearMissingFlag. Row changes to many faces are grouped in transactions.
 */
#include "GActivationStartupShutdown.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GStartupManagers.h"
#include "GStartupQueries.h"
#include "GStringUtils.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "StartupShutdown";

// Modes and locations are stored as their numbers' text.
std::string Text(int value)
{
    return std::to_string(value);
}

// One row of (face id, location, local path).
TUInt32 ReadFaceFileRow(GSqliteResultset& rs, unsigned int row, unsigned int& fontID,
                        EFontLocationType& location, std::string& path)
{
    // The column numbers are fixed, so each query read through this helper must select the face id
    // first, the location second and the path third.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteResultset::GetEnumValue(rs, row, 1u, location));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 2u, path));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, fontID));
    return 0;
}

// A vault-relative path that climbs out of the vault names no vault file.
bool LeavesFolder(const std::string& relativePath)
{
    // Compares whole path pieces: "a/../b" is refused although it would end inside the folder,
    // while "a..b/c" passes.
    for (const std::string& piece : GStringUtils::OSTokenizeString(relativePath, "/"))
        if (piece == "..")
            return true;
    return false;
}
}  // namespace

TUInt32 GActivationStartupShutdown::GetFontsInWorkgroup(TUInt32 workgroupID, std::vector<TUInt32>& fontIDs)
{
    // Emptied before the first check, so a caller never finds old ids after an error.
    fontIDs.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    // Every user's faces count: no limit to the logged-in user.
    return QueryStartupIDs(db, "SELECT FontFace_id FROM FontFaceWorkgroup WHERE FontWorkgroup_id = ?1;",
                           GSqliteBindValues{workgroupID}, fontIDs);
}

// Relies on the rule that vault files are stored with a path relative to the vault and files left
// in place with a full path. The path is taken as the truth and the location as the mistake. Faces
// whose two values agree are not touched.
TUInt32 GActivationStartupShutdown::HandleFontFaceMarkedWithWrongLocation()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GSqliteResultset rs;
    // Returns one row per file, so a face with two files can enter a list twice. The inner joins
    // leave out faces without a file.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs,
                          "SELECT FontFace.id, FontFace.fontLocation, AssetFile.local_path FROM FontFace "
                          "JOIN FontFaceFile ON FontFaceFile.FontFace_id = FontFace.id "
                          "JOIN AssetFile ON AssetFile.id = FontFaceFile.AssetFile_id "
                          "WHERE FontFace.fontLocation IN (?1, ?2);",
                          GSqliteBindValues{Text(kLocationType_Vault),
                                            Text(kLocationType_LeftInPlace)}));
    std::vector<TUInt32> fontsToMoveIntoVault;
    std::vector<TUInt32> fontsToMarkVault;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        EFontLocationType location = kLocationType_Invalid;
        std::string path;
        unsigned int fontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadFaceFileRow(rs, row, fontID, location, path));
        const bool partial = GFileSystem::OSIsPartialPath(path);
        // Example: location vault with "/home/fonts/a.ttf" is a file that never reached the vault
        // and has to be moved. Location left-in-place with "ab/a.ttf" is already a vault file and
        // needs only the new mark. A relative path that climbs out with ".." gets no vault mark.
        if (location == kLocationType_Vault && !partial)
            fontsToMoveIntoVault.push_back(fontID);
        else if (location == kLocationType_LeftInPlace && partial && !LeavesFolder(path))
            fontsToMarkVault.push_back(fontID);
    }
    return HandleFonts(fontsToMoveIntoVault, fontsToMarkVault);
}

// Handles the two lists one after the other, each with its own transaction, so the marks of the
// first are committed before the second begins. An empty list costs no transaction.
TUInt32 GActivationStartupShutdown::HandleFonts(const std::vector<TUInt32>& fontsToMoveIntoVault,
                                                const std::vector<TUInt32>& fontsToMarkVault)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    if (!fontsToMarkVault.empty())
    {
        GScopedSqliteTransaction transaction;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        for (TUInt32 fontID : fontsToMarkVault)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::UpdateLocation(db, fontID, kLocationType_Vault));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    }
    if (fontsToMoveIntoVault.empty())
        return 0;
    {
        // The faces are first recorded as left in place, which is what their full paths say. This
        // is committed before the move is requested, so the move starts from rows that agree with
        // the disk, and they still agree if it fails.
        GScopedSqliteTransaction transaction;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        for (TUInt32 fontID : fontsToMoveIntoVault)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraSql::UpdateLocation(db, fontID, kLocationType_LeftInPlace));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GStartupManagers::GetShared()->MoveFontsIntoTheVault(std::vector<TUInt32>(fontsToMoveIntoVault)));
    return 0;
}

// Clears the missing mark of faces whose file is there again. The faces become inactive, not
// active: what was active before is not restored here.
TUInt32 GActivationStartupShutdown::HandleMissingFonts()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    // Every user's missing rows, one row per file of the face.
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs,
                          "SELECT FontActivation.face_id, FontFace.fontLocation, AssetFile.local_path "
                          "FROM FontActivation "
                          "LEFT OUTER JOIN FontFace ON FontActivation.face_id = FontFace.id "
                          "LEFT OUTER JOIN FontFaceFile ON FontFace.id = FontFaceFile.FontFace_id "
                          "LEFT OUTER JOIN AssetFile ON FontFaceFile.AssetFile_id = AssetFile.id "
                          "WHERE FontActivation.status = ?1;",
                          GSqliteBindValues{Text(kActivationMode_missing)}));
    // Rows are judged one by one, so a face with several files or users may be listed more than
    // once. ClearMissingFlag tolerates this.
    std::vector<TUInt32> found;
    GFileSystemSpec vault;
    bool haveVault = false;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        EFontLocationType location = kLocationType_Invalid;
        std::string path;
        unsigned int fontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadFaceFileRow(rs, row, fontID, location, path));
        // Only faces outside the left-in-place locations are examined; the mark of the others
        // stays.
        if (location == kLocationType_LeftInPlace || location == kLocationType_LeftInPlaceTemporary ||
            location == kLocationType_LeftInPlaceCorrupt)
            continue;
        // A full path is used as it stands. A relative one is replaced below by the vault folder
        // plus the path.
        GFileSystemSpec file(path);
        if (GFileSystem::OSIsPartialPath(path))
        {
            // Such a path would lead the search outside the vault, where a chance file could clear
            // the mark. The row is logged and skipped, and the others go on.
            if (LeavesFolder(path))
            {
                CHK_FAIL_LOG(GLogger::kLoggingLevel_Warning, kLogId, CoreErrorCodes::kInvalidParam);
                continue;
            }
            // The vault folder is asked for once, at the first relative path. Without such a path
            // the configuration is not needed and cannot end the run.
            if (!haveVault)
            {
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(vault));
                haveVault = true;
            }
            file = vault;
            file.AppendPathComponent(path);
        }
        // An empty path names no file, so it is ruled out before the disk is asked.
        if (!path.empty() && GFileSystem::OSDoesFileExist(file))
            found.push_back(fontID);
    }
    return ClearMissingFlag(found);
}

// All faces share one transaction, committed after the last change. A face listed twice does no
// harm: the second time, the query finds no row of it still marked missing.
TUInt32 GActivationStartupShutdown::ClearMissingFlag(const std::vector<TUInt32>& fontIDs)
{
    if (fontIDs.empty())
        return 0;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    for (TUInt32 fontID : fontIDs)
    {
        // Each missing row for its own user, not only the logged-in user's.
        std::vector<TUInt32> userIDs;
        // Example: face 40 is missing for users 2 and 5 and user-permanent for user 7. The query
        // returns 2 and 5, whose rows become inactive with token 0; the row of user 7 is not
        // touched.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                QueryStartupIDs(db, "SELECT user_id FROM FontActivation WHERE face_id = ?1 AND status = ?2;",
                                GSqliteBindValues{fontID, Text(kActivationMode_missing)}, userIDs));
        for (TUInt32 userID : userIDs)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraSql::SetActivationState(db, userID, fontID, kActivationMode_inactive, 0));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}

// The master workgroup serves as the sign that the library is installed. It is deleted in the last
// step, so a run that was stopped or failed finds it again at the next start and continues; once
// it is gone, the method returns 0 at the first lookup.
TUInt32 GActivationStartupShutdown::RemoveNimbraIfInstalled()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    unsigned int masterID = 0;
    const TUInt32 lookup = GOrchidraSql::GetWorkgroupID(db, kWorkgroupType_MasterNimbra, masterID);
    if (lookup == CoreErrorCodes::kNotFound)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, lookup);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::DeleteSession(db));
    TUInt32Vector deprecated;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetWorkgroupIDsForType(db, kWorkgroupType_QuillchestDeprecated, deprecated));
    // A copy, because the deprecated ids are needed again by themselves for the deletion below.
    // With deprecated 4 and 6 and master 3, the faces are taken out of 4, 6 and 3.
    TUInt32Vector workgroups(deprecated);
    workgroups.push_back(masterID);
    std::vector<TUInt32> fontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFontsInWorkgroup(masterID, fontIDs));
    // Faces leave the workgroups before the workgroups themselves are deleted. After an
    // interrupted run the list may already be empty, and this part is then skipped.
    if (!fontIDs.empty())
    {
        GScopedSqliteTransaction transaction;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GStartupManagers::GetShared()->DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroups));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
        // Asked only after the commit, so a stop keeps the finished work and leaves the master
        // workgroup for the next run.
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, IsTaskStopping(),
                 CoreErrorCodes::kStopped);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::DeleteWebUsersServers(db));
    // Deprecated workgroups and the master go in one transaction, so the sign of the installation
    // is not committed as removed ahead of the rest.
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    if (!deprecated.empty())
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::DeleteWorkgroups(db, deprecated));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::DeleteWorkgroups(db, TUInt32Vector(1, masterID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}
