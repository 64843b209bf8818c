// Typekit fonts: files a font-sync service keeps in a folder of its own are
// mirrored into the Typekit library once the OS reports them active; the
// agent registers nothing for them, it records them active as system fonts.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GActivationCollaborators.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFolderWatcher.h"
#include "GFontManagerConstants.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Font Activator";

class GTypekitFontsFolderWatcher : public GFolderWatcher
{
public:
    // Stops the watcher while this class is still whole: once the base destructor runs, the
    // overrides below can no longer be reached. The result is dropped because a destructor has no
    // caller to report it to.
    ~GTypekitFontsFolderWatcher() override { (void)Stop(); }
    void OnFolderChanged(const GFileSystemSpec& /*folder*/, bool /*bRecursive*/) override
    {
        // The changed folder and the recursion flag are not needed, since a cycle compares the
        // whole folder with the library whatever the change was.
        GFontActivationManager::RunTypekitUpdateCycle();
    }
    std::string GetFolderWatcherThreadName() override { return "Typekit Folder Watcher"; }
};

// The one watcher of the process; used by the refresh and the start-up and
// shutdown tasks, which the activation lock serialises.
std::shared_ptr<GTypekitFontsFolderWatcher> s_spTypekitWatcher;

// Fills a set that belongs to the caller through a reference, so the set must outlive the walker.
class TypekitWalkerCallback : public GEnumFolderContentsCallback
{
public:
    explicit TypekitWalkerCallback(std::set<std::string>& paths) : m_paths(paths) {}
    bool OnFileFound(const GFileSystemSpec& file) override
    {
        // Files ending in tmp, in upper or lower case, are left out. ClassifyTypekitFonts compares
        // these paths with the stored ones character by character, so on Windows they are folded
        // to upper case first: two spellings of one path become one entry.
        if (GStringUtils::CompareStringsNoCase(file.GetPathExtension(), "tmp") != 0)
            m_paths.insert(GSystem::IsWindows() ? GStringUtils::OSToUpperCase(file.GetFullPath()) : file.GetFullPath());
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec& /*folder*/, bool& bSkip) override
    {
        // Subfolders are entered, so fonts in nested folders are collected too.
        bSkip = false;
        return true;
    }

private:
    std::set<std::string>& m_paths;
};
}  // namespace

// One pass from folder to database, each step feeding the next: folderPaths is split into toAdd
// and toRemove, toAdd is narrowed to active, and the update turns active into the IDs in added.
// Running it again with nothing changed leaves both work lists empty, and the update then returns
// before touching the database.
void GFontActivationManager::RunTypekitUpdateCycle()
{
    GFontActivationManager manager(true);
    std::set<std::string> folderPaths;
    std::vector<std::string> toAdd;
    std::vector<TUInt32> toRemove;
    std::vector<std::string> active;
    std::vector<TUInt32> added;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.FindFilesInTypekitFolder(folderPaths));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.ClassifyTypekitFonts(folderPaths, toAdd, toRemove));
    // Files the OS does not report yet wait for a later cycle.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.GetActiveFontFiles(toAdd, active));
    // Removals do not wait for the OS: toRemove comes straight from the classification, while
    // additions have passed the check for active files.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.UpdateTypekitWorkgroup(active, toRemove, added));
    // Only fonts added by this pass are marked; those from earlier passes are not in the list.
    if (!added.empty())
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.MarkFontsPermanentlyActive(added));
}

// Returns 0 on each path, so a missing folder or a watcher that cannot start does not fail the
// caller; the errors are only logged.
TUInt32 GFontActivationManager::StartTypekitFolderWatcher()
{
    // A second call serves as a refresh and starts no second watcher. A watcher whose start failed
    // stays set as well, so calls after it also come through here.
    if (s_spTypekitWatcher)
    {
        RunTypekitUpdateCycle();
        return 0;
    }
    GFileSystemSpec folder;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetTypekitFontsFolderSpec(folder));
    // Without a folder no watcher is created, so a later call tries again from the beginning.
    if (folder.GetFullPath().empty() || !GFileSystem::OSDoesDirectoryExist(folder))
        return 0;
    s_spTypekitWatcher = std::make_shared<GTypekitFontsFolderWatcher>();
    const TUInt32 folderWatcherErr = s_spTypekitWatcher->Start(std::vector<GFileSystemSpec>(1, folder));
    // The first cycle comes after the start of the watch: a file arriving between a scan and a
    // later start would otherwise be noticed by neither.
    if (folderWatcherErr == 0)
        RunTypekitUpdateCycle();
    else
        CHK_ERR_LOG(folderWatcherErr == CoreErrorCodes::kNotSupported ? GLogger::kLoggingLevel_Debug
                                                                        : GLogger::kLoggingLevel_Error,
                    kLogId, folderWatcherErr);
    return 0;
}

// Does nothing when no watcher was created, so it may be called more than once.
TUInt32 GFontActivationManager::StopTypekitFolderWatcher()
{
    if (!s_spTypekitWatcher)
        return 0;
    const TUInt32 err = s_spTypekitWatcher->Stop();
    // Dropped before the error check, which can leave the method; after a failed stop the next
    // start still makes a new watcher.
    s_spTypekitWatcher.reset();
    // kNotInitialized comes at log level None, as stopping a watcher that never got going is no
    // event worth logging.
    CHK_ERR(err == CoreErrorCodes::kNotInitialized ? GLogger::kLoggingLevel_None : GLogger::kLoggingLevel_Error, kLogId,
            err);
    return 0;
}

// A folder that does not exist gives an empty set and success, not an error. ClassifyTypekitFonts
// then finds none of the library's fonts in it and lists them all for removal.
TUInt32 GFontActivationManager::FindFilesInTypekitFolder(std::set<std::string>& typekitFontPaths)
{
    typekitFontPaths.clear();
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetTypekitFontsFolderSpec(folder));
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return 0;
    TypekitWalkerCallback walker(typekitFontPaths);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSEnumFolderContents(folder, walker, true));
    return 0;
}

// Compares both ways. With files A and B in the folder and library rows B (ID 7) and C (ID 9), A
// goes to fontsToAdd, 9 to fontsToRemove, and B is left alone. Additions are paths because they
// have no ID yet; removals are the IDs already stored.
TUInt32 GFontActivationManager::ClassifyTypekitFonts(const std::set<std::string>& typekitFontPaths,
                                                     std::vector<std::string>& fontsToAdd,
                                                     std::vector<TUInt32>& fontsToRemove)
{
    GTaskManager& taskManager = GetTaskManager();
    fontsToAdd.clear();
    fontsToRemove.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RunSmartSetQuery(db, true, {{kQueryTarget_FontLocation, GSmartSetQuery::GetStrFont_Typekit()}},
                             {GOrchidraColumnID::GetLocalPathColumnName(), GOrchidraColumnID::GetFontFaceIdColumnName()},
                             rs));
    // Asked before each of the two passes, so a thread that is shutting down leaves with kStopped
    // and starts no further work.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    std::set<std::string> known;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string path;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, GOrchidraColumnID::GetLocalPathColumnName(), path));
        // Tested row by row: if two rows carry the same path, both IDs are listed for removal,
        // while known holds that path once.
        if (typekitFontPaths.count(path) == 0)
        {
            TUInt32 fontID = 0;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
            fontsToRemove.push_back(fontID);
        }
        known.insert(path);
    }
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    // Walking a set gives the new paths sorted and without duplicates.
    for (const std::string& path : typekitFontPaths)
        if (known.count(path) == 0)
            fontsToAdd.push_back(path);
    return 0;
}

// Order matters: the library must exist before the user is joined to it, and fonts are added and
// removed before the library is tested for being empty. addedFontIDs is filled only after the
// additions and deletions have succeeded.
TUInt32 GFontActivationManager::UpdateTypekitWorkgroup(const std::vector<std::string>& activeFonts,
                                                       const std::vector<TUInt32>& fontsToRemove,
                                                       std::vector<TUInt32>& addedFontIDs)
{
    addedFontIDs.clear();
    // Leaves before CreateDefaultLibrary, so a cycle with nothing to do never creates an empty
    // library.
    if (activeFonts.empty() && fontsToRemove.empty())
        return 0;
    const std::shared_ptr<GActivationCollaborators> collaborators = GActivationCollaborators::Get();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, collaborators.get(), CoreErrorCodes::kNotInitialized);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    unsigned int libraryID = 0;
    {
        // The inner block ends this transaction before the user and font steps, which run outside
        // it.
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        bool bCreated = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::CreateDefaultLibrary(db, GFontManagerConstants::GetTypekitMasterFontLibraryWorkgroupNameStr(),
                                                   kWorkgroupType_Typekit, bCreated, libraryID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    }
    const TUInt32 userID = GetActivationUserID(db);
    // Runs whether or not the library is new, as bCreated is not consulted. Membership is set
    // first, then every permission flag in the call is set to false for that user.
    if (userID != GServerUserTableDef::kNoUserId)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, "Orchidra Server",
                GOrchidraSql::AddUsersToWorkgroup(db, std::vector<TUInt32>(1, userID), libraryID));
        CHK_ERR(GLogger::kLoggingLevel_Error, "Orchidra Server",
                GOrchidraSql::SetWorkgroupUserPermissions(db, userID, libraryID, false, false, false, false, false, false,
                                                          false, false, false, false, false, false, false, false, false,
                                                          false, false, false, false));
    }
    std::vector<std::pair<TUInt32, std::string> > added;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddTypekitFonts(db, activeFonts, added));
    if (!fontsToRemove.empty())
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, collaborators->DeleteFontsFromLocalDB(fontsToRemove));
    for (const auto& entry : added)
        addedFontIDs.push_back(entry.first);
    // A library that has just received a font cannot be empty, so the query below is skipped.
    if (!addedFontIDs.empty())
        return 0;
    boost::shared_ptr<GFontQuery> query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->FilterByFontsInWorkgroups(std::vector<TUInt32>(1, libraryID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(*query, rs));
    // Removing the last font removes the library too. If ID 9 was its only font and nothing was
    // added, the query gives 0 rows and the library is deleted; a later cycle with active fonts
    // creates it again.
    if (rs.GetRowCount() == 0)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, collaborators->DeleteWorkgroupFromLocalDB(libraryID));
    return 0;
}

// Hands the paths to the collaborators and returns what they added as pairs whose first part is
// the font ID. An empty list succeeds without needing collaborators; otherwise their absence is
// kNotInitialized.
TUInt32 GFontActivationManager::AddTypekitFonts(TDatabasePtr /*db*/, const std::vector<std::string>& fontsToAdd,
                                                std::vector<std::pair<TUInt32, std::string> >& addedFonts)
{
    addedFonts.clear();
    if (fontsToAdd.empty())
        return 0;
    const std::shared_ptr<GActivationCollaborators> collaborators = GActivationCollaborators::Get();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, collaborators.get(), CoreErrorCodes::kNotInitialized);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, collaborators->AddTypekitFonts(fontsToAdd, addedFonts));
    return 0;
}

// All fonts share one transaction: an error on one of them returns before Commit, so the marks are
// not committed for only part of the list.
TUInt32 GFontActivationManager::MarkFontsPermanentlyActive(const std::vector<TUInt32>& fontsToMark)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    for (TUInt32 fontID : fontsToMark)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::SetActivationState(db, fontID, kActivationMode_system, fontID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}
