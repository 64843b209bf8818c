// The font manager's move of fonts left in place into the vault.

#include "GOrchidraFontManager.h"

#include <algorithm>
#include <map>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerInternal.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GTaskManager.h"
#include "SFontAddedInfo.h"

using namespace GFontManagerInternal;

namespace
{
// Replaces fonts left in place with copies stored in the vault, library by library.
// MoveFontsIntoTheVault groups the chosen fonts by library and calls
// MoveLeftInPlaceFontsIntoTheVault for each group. That method records the old faces with their
// paths and sets, lets the font adder store the files, pairs new faces with old ones by path and
// PostScript name, copies attributes and set memberships, and only then deletes the old faces.
// Data change notifications are held back from its start to its end, and a stop before the copying
// begins takes the new faces out again.
typedef GOrchidraColumnID Col;

// A face is replaced by the face of the same file with exactly the same
// PostScript name; the separator keeps a path's end from joining the name.
std::string MatchKey(const std::string& path, const std::string& postScriptName)
{
    return path + '\n' + postScriptName;
}

// Turns the task's stop flag into a return code, so callers can leave through the same check as
// for errors.
TUInt32 CheckStopping()
{
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping(),
             CoreErrorCodes::kStopped);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// May give null; the vault pass then ends with kNotSupported before it has changed any font.
std::unique_ptr<GVaultFontAdder> GOrchidraFontManager::GetFontAdder()
{
    return GVaultFontAdder::TFactory::Create();
}

TUInt32 GOrchidraFontManager::MoveFontsIntoTheVault(TIdVector fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::map<TUInt32, std::set<TUInt32>> byLibrary;
    // A font is entered under each library that holds it, and duplicates fall together in the
    // sets. Font 5 in libraries 1 and 2 and font 6 in library 2 give {1: {5}, 2: {5, 6}}; a font
    // in no library is passed over.
    for (TUInt32 fontID : fontIDs)
    {
        GSqliteResultset rs;
        CHK_ERR(kError, kLogId, S::GetFontWorkgroupMembershipInfo(db, fontID, rs));
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            unsigned int library = 0;
            CHK_ERR(kError, kLogId, rs.GetValue(row, Col::GetWorkgroupIdColumnName(), library));
            byLibrary[library].insert(fontID);
        }
    }
    // A library is in the map only with at least one font. This matters, because an empty choice
    // would move all of the library's fonts left in place. The first failure ends the loop, and
    // later libraries are not begun.
    for (const auto& library : byLibrary)
        CHK_ERR(kError, kLogId, MoveLeftInPlaceFontsIntoTheVault(library.first, library.second));
    return CoreErrorCodes::kSuccess;
}

// An empty chosenFontIDs means every font left in place in this library. IDs of other fonts have
// no effect.
TUInt32 GOrchidraFontManager::MoveLeftInPlaceFontsIntoTheVault(TUInt32 workgroupID, std::set<TUInt32> chosenFontIDs)
{
    // Paired with the resume call at the end. The work between them sits in a lambda, so no early
    // return can skip the resume.
    CHK_ERR_LOG(kError, kLogId, GBroadcastHelpers::PostIgnoreDataChangeNotifications());
    TDatabasePtr db;
    const TIdVector library{workgroupID};
    // The faces the vault pass stored, kept until the old faces are gone.
    TIdVector addedIDs;
    // Marks the point after which a stop no longer undoes the import, because from there on old
    // faces may already have handed their data to new ones.
    bool carriedOver = false;
    TUInt32 result = [&]() -> TUInt32 {
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, [&]() -> TUInt32 {
            GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
            CHK_ERR(kError, kLogId, GetProductMode(mode));
            GPermissionGate gate(db, mode, GetFontServerProxy());
            return gate.CheckWorkgroup(kWorkgroupPermission_AddFonts, workgroupID);
        }());
        std::unique_ptr<GVaultFontAdder> adder = GetFontAdder();
        CHK_NULL(kError, kLogId, adder, CoreErrorCodes::kNotSupported);
        TIdVector setIDs;
        CHK_ERR(kError, kLogId, S::GetSetIdsByWorkgroupIds(db, library, setIDs));

        GFontQuery query(db);
        CHK_ERR(kError, kLogId, query.AddColumn(Col::GetFontFaceIdColumnName()));
        CHK_ERR(kError, kLogId, query.AddColumn(Col::GetLocalPathColumnName()));
        CHK_ERR(kError, kLogId, query.AddColumn(Col::GetFontLocationColumnName()));
        CHK_ERR(kError, kLogId, query.FilterByFontsInWorkgroups(library));
        query.SetLimitLocalPathQueriesToDizovariFiles(true);
        GSqliteResultset rs;
        CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));

        TIdVector existingIDs;
        std::map<TUInt32, std::string> pathByFace;
        std::vector<std::string> paths;
        std::vector<std::pair<TUInt32, std::string>> deleteList;
        std::map<TUInt32, TIdVector> setsByFace;
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            unsigned int fontID = 0;
            EFontLocationType location = kLocationType_Invalid;
            CHK_ERR(kError, kLogId, rs.GetValue(row, Col::GetFontFaceIdColumnName(), fontID));
            CHK_ERR(kError, kLogId, GSqliteResultset::GetEnumValue(rs, row, Col::GetFontLocationColumnName(), location));
            if (location == kLocationType_LeftInPlaceCorrupt)
                continue;
            // Wider than the list of fonts to move: it also takes faces that were not chosen or
            // are not left in place. Only those that pass the next check get a path, a place in
            // the delete list and their sets recorded.
            existingIDs.push_back(fontID);
            if (location != kLocationType_LeftInPlace || (!chosenFontIDs.empty() && chosenFontIDs.count(fontID) == 0))
                continue;
            std::string path;
            CHK_ERR(kError, kLogId, rs.GetValue(row, Col::GetLocalPathColumnName(), path));
            pathByFace[fontID] = path;
            paths.push_back(path);
            deleteList.emplace_back(fontID, path);
            if (!setIDs.empty())
                CHK_ERR(kError, kLogId, S::GetFontSetMembership(db, fontID, workgroupID, setsByFace[fontID]));
        }
        // Nothing to move is a success; the cleanup of orphaned fonts below still runs.
        if (paths.empty())
            return CoreErrorCodes::kSuccess;
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, CheckStopping());

        std::vector<SFontMetaData> existing;
        CHK_ERR(kError, kLogId, S::GetFontMetaDataFromIDs(db, existingIDs, existing));
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, CheckStopping());
        std::map<std::string, SFontMetaData> existingByKey;
        for (const SFontMetaData& face : existing)
        {
            // A face without a recorded path is filed under an empty path, so it does not match a
            // new face that comes with a real one. Faces from one collection file share the path
            // and are told apart by their names.
            const auto path = pathByFace.find(face.databaseID);
            existingByKey[MatchKey(path == pathByFace.end() ? std::string() : path->second, face.strPostScriptName)] =
                face;
        }

        GVaultFontAdder::TAddedFonts added;
        CHK_ERR(kError, kLogId, adder->AddFonts(paths, workgroupID, false, added));
        // Filled before the next stop check, so that the undo below knows every face this pass
        // stored.
        for (const auto& face : added)
            addedIDs.push_back(face.first);
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, CheckStopping());
        if (adder->FoundCorruptFonts())
        {
            GVaultFontAdder::TAddedFonts corrupt;
            CHK_ERR(kError, kLogId, adder->AddFonts(paths, workgroupID, true, corrupt));
            // An entry leaves the delete list when both ID and path equal a pair from the second
            // pass, so that face is not deleted with the others.
            for (const auto& face : corrupt)
                deleteList.erase(std::remove(deleteList.begin(), deleteList.end(), face), deleteList.end());
            CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, CheckStopping());
        }

        carriedOver = true;
        if (!added.empty())
        {
            // One stored face can stand for several source files. If face 40 came from two paths,
            // both old faces are looked up and both hand on their attributes and sets.
            std::multimap<TUInt32, std::string> pathsByAdded;
            for (const auto& face : added)
                pathsByAdded.emplace(face.first, face.second);
            std::vector<SFontMetaData> addedFaces;
            CHK_ERR(kError, kLogId, S::GetFontMetaDataFromIDs(db, addedIDs, addedFaces));
            for (const SFontMetaData& face : addedFaces)
            {
                const auto range = pathsByAdded.equal_range(face.databaseID);
                for (auto it = range.first; it != range.second; ++it)
                {
                    const auto old = existingByKey.find(MatchKey(it->second, face.strPostScriptName));
                    // The import brought a face that the library did not have at that path, for
                    // instance another face of a collection. It is put on the delete list, so the
                    // move does not add fonts.
                    if (old == existingByKey.end())
                    {
                        GLogger::GetSharedInstance().LogInfo(
                            kLogId, "Removing font import, font-face was not left in place: %s", it->second.c_str());
                        deleteList.emplace_back(face.databaseID, std::string());
                        continue;
                    }
                    // Attributes and set memberships must be copied while the old face still
                    // exists; it is deleted further down.
                    CHK_ERR(kError, kLogId, CopyFontFaceAttributes(old->second.databaseID, face.databaseID));
                    const auto sets = setsByFace.find(old->second.databaseID);
                    if (!setIDs.empty() && sets != setsByFace.end() && !sets->second.empty())
                        CHK_ERR(kError, kLogId,
                                S::AddFontsToSets(db, {SFontAddedInfo(face.databaseID)}, sets->second));
                }
            }
        }

        if (deleteList.empty())
            return CoreErrorCodes::kSuccess;
        TIdVector deleteIDs;
        for (const auto& face : deleteList)
            deleteIDs.push_back(face.first);
        // By now the list holds the replaced old faces and the surplus imports. Preparation comes
        // before the transaction, and the deletion itself is committed as a whole.
        CHK_ERR(kError, kLogId, PrepareToDeleteFonts(deleteIDs, library));
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        CHK_ERR(kError, kLogId, DeleteFontsFromWorkgroupsInLocalDB(deleteIDs, library));
        CHK_ERR(kError, kLogId, transaction.Commit());
        return CoreErrorCodes::kSuccess;
    }();

    // Stopped before any face took over from its old one: the new faces go
    // again, so the library does not hold every font twice.
    if (result == CoreErrorCodes::kStopped && !carriedOver && !addedIDs.empty())
    {
        // Each step runs only if the one before it succeeded. A failure is logged and the result
        // stays kStopped. The database is open here, since addedIDs can only be filled after it
        // was obtained.
        TUInt32 undone = PrepareToDeleteFonts(addedIDs, library);
        GScopedOrchidraSqliteTransaction transaction;
        if (undone == CoreErrorCodes::kSuccess)
            undone = transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord);
        if (undone == CoreErrorCodes::kSuccess)
            undone = DeleteFontsFromWorkgroupsInLocalDB(addedIDs, library);
        if (undone == CoreErrorCodes::kSuccess)
            undone = transaction.Commit();
        CHK_ERR_LOG(kError, kLogId, undone);
    }
    // Runs after failures and stops too. Without a database the code is only a placeholder,
    // because result then already holds the error from opening it.
    const TUInt32 orphans = db ? S::DeleteOrphanedFonts(db) : CoreErrorCodes::kInvalidParam;
    CHK_ERR_LOG(kError, kLogId, orphans);
    // A cleanup error counts only when the move itself succeeded, so it never hides an earlier
    // error or a stop.
    if (result == CoreErrorCodes::kSuccess)
        result = orphans;
    CHK_ERR_LOG(GTaskManager::StoppedOrErrorLevel(result), kLogId, result);
    CHK_ERR_LOG(kError, kLogId, GBroadcastHelpers::PostResumeDataChangeNotifications());
    return result;
}
