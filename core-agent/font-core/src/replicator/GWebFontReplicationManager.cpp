/*
 * Compares the catalogue's identifiers with those in the local database and applies the
 * difference. ReplicateWebFontData is the task's entry; it calls ReplicateGoogleWebFonts, which
 * downloads and parses the list, builds an add set and a remove set, and hands them to
 * ApplyCatalogue for deletion, download and adding. No database change is made before the whole
 * list has been parsed. mReplicationLock is held for a whole catalogue replication, while
 * mSchedulingLock guards the restart flag and the rescheduling at the end of a run. The steps are
 * virtual, so a derived instance put in with SetSharedInstance can replace them one by one.
 */
#include "GWebFontReplicationManager.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontServerReplicationEngine.h"
#include "GHTTP.h"
#include "GJSONUtils.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GKinseekerManager.h"
#include "GLogger.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraPreferences.h"
#include "GProcessInfo.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"
#include "GWebFontSql.h"

namespace
{
const char* const kLogId = "WebFontReplicationManager";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kWarning = GLogger::kLoggingLevel_Warning;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
const char* const kListPath = "/webfonts/v1/webfonts";

// The catalogue's address and key; false without both. No built-in address
// or key: without them no catalogue is configured, which is the standalone
// product's usual case and no fault.
bool ReadCatalogueSettings(std::string& base, std::string& key)
{
    // Both texts are emptied first because the results of the two reads are dropped: a setting
    // that can't be read must look the same as one that is not there.
    base.clear();
    key.clear();
    (void)GOrchidraConfig::GetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueURL(), base);
    (void)GOrchidraConfig::GetConfigFileSetting(GWebFontReplicationManager::GetConfigFileKey_CatalogueAPIKey(), key);
    return !base.empty() && !key.empty();
}

// A run without a configured catalogue ends in kNotFound, logged as news.
GLogger::LoggingLevel StopLevel(TUInt32 err)
{
    std::string base, key;
    // The code alone does not tell a missing configuration from another kNotFound, so the settings
    // are read again. With both present, kNotFound is logged as an error.
    if (err == CoreErrorCodes::kNotFound && !ReadCatalogueSettings(base, key))
        return kInfo;
    return err == CoreErrorCodes::kStopped ? kDebug : kError;
}

// The progress steps: text, start and end on a scale of 100.
struct SProgressStep
{
    const char* text;
    TUInt32 start;
    TUInt32 end;
};
// The index is the step number given to ReportGoogleReplicationProgressNotification. Each step
// starts where the one before it ends, so the bar never jumps back; a new step needs its
// neighbours' bounds moved. Downloads get the widest range, 20 to 88.
const SProgressStep kProgressSteps[] = {{"Google_Starting", 0, 10},
                                        {"Google_RemovingFonts", 10, 20},
                                        {"Google_DownloadingFonts", 20, 88},
                                        {"Google_AddingFonts", 88, 100}};

// Holds no manager of its own. Each run asks for the shared instance, so a manager installed after
// registration is the one that runs.
class GReplicateWebFontDataTaskHandler : public GTaskHandler
{
public:
    GReplicateWebFontDataTaskHandler() : GTaskHandler(GWebFontReplicationManager::GetReplicateWebFontDataTaskID()) {}
    TUInt32 HandleTask() override
    {
        const TUInt32 err = GWebFontReplicationManager::GetSharedInstance().ReplicateWebFontData();
        CHK_ERR_LOG(StopLevel(err), kLogId, err);
        return err;
    }
};

// A static inside a function is made on first use, and C++ makes that thread-safe, so the lock is
// ready even for a caller that runs during static initialisation.
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

// Read and write this pointer only with InstanceLock held, as both callers do.
std::shared_ptr<GWebFontReplicationManager>& Installed()
{
    static std::shared_ptr<GWebFontReplicationManager> installed;
    return installed;
}

bool IsHttps(const std::string& address)
{
    return GStringUtils::OSToLowerCase(address.substr(0, 8)) == "https://";
}

// Reads a member that must be a text.
TUInt32 ReadText(const GJSONUtils::Node& object, const std::string& key, std::string& text)
{
    CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(object, key, text));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// ---- Instance, task and settings ----

GWebFontReplicationManager& GWebFontReplicationManager::GetSharedInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (!Installed())
        Installed() = std::make_shared<GWebFontReplicationManager>();
    return *Installed();
}

// The old instance loses this owner here, and GetSharedInstance hands out plain references.
// Replace the manager only while nobody is still using such a reference.
void GWebFontReplicationManager::SetSharedInstance(const std::shared_ptr<GWebFontReplicationManager>& manager)
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    Installed() = manager;
}

const std::string& GWebFontReplicationManager::GetReplicateWebFontDataTaskID()
{
    static const std::string id = "ReplicateWebFontData";
    return id;
}

// The handler carries the task ID, and StopTask and RescheduleTask later find the task by that
// same ID.
TUInt32 GWebFontReplicationManager::RegisterTasks()
{
    CHK_ERR(kDebug, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(std::make_shared<GReplicateWebFontDataTaskHandler>(),
                                                           GTaskManager::kExecutionTime_Now,
                                                           GOrchidraConfig::GetWebFontDataReplicationInterval()));
    return CoreErrorCodes::kSuccess;
}

const std::string& GWebFontReplicationManager::GetConfigFileKey_CatalogueURL()
{
    static const std::string key = "webfonts.catalogue-url";
    return key;
}

const std::string& GWebFontReplicationManager::GetConfigFileKey_CatalogueAPIKey()
{
    static const std::string key = "webfonts.api-key";
    return key;
}

// Works on a copy and handles each matching parameter, not just the first. For example
// "?key=abc&sort=x" becomes "?key=REDACTED&sort=x", while "?monkey=abc" stays as it is because the
// character before "key=" is neither '?' nor '&'.
std::string GWebFontReplicationManager::RedactKey(const std::string& address)
{
    std::string redacted = address;
    for (size_t at = redacted.find("key="); at != std::string::npos; at = redacted.find("key=", at + 1))
    {
        // Only the parameter itself, not a name that ends in "key".
        if (at != 0 && redacted[at - 1] != '?' && redacted[at - 1] != '&')
            continue;
        const size_t value = at + 4;
        // A value that is the last parameter has no '&' after it, so it runs to the end of the
        // text.
        const size_t end = redacted.find('&', value);
        redacted.replace(value, (end == std::string::npos ? redacted.size() : end) - value, "REDACTED");
    }
    return redacted;
}

// Names both the downloaded files and the preinstalled ones that ApplyCatalogue looks for. If the
// naming changes here, files already lying in the preinstalled folder under the old names are no
// longer found and get downloaded instead.
GFileSystemSpec GWebFontReplicationManager::GenerateGoogleWebFontFileSpec(const GFileSystemSpec& folder,
                                                                          const std::string& identifier)
{
    GFileSystemSpec file = folder;
    file.AppendPathComponent(GFileSystem::ReplaceIllegalFilenameChars(identifier) + ".ttf");
    return file;
}

GWebFontReplicationManager::GWebFontReplicationManager() = default;
GWebFontReplicationManager::~GWebFontReplicationManager() = default;

// ---- The task ----

TUInt32 GWebFontReplicationManager::ReplicateWebFontData()
{
    // Read once at the start, so a setting changed during the run takes effect only with the run
    // after it.
    const TUInt64 interval = GOrchidraConfig::GetWebFontDataReplicationInterval();
    {
        // A restart asked before this point is answered by this very run, so the flag is cleared.
        // Only requests that come in from here on count at the end.
        std::lock_guard<std::recursive_mutex> guard(mSchedulingLock);
        mRestartRequested = false;
    }
    // A failure here is only logged; the web fonts are still replicated and the returned result
    // does not show it.
    CHK_ERR_LOG(kWarning, kLogId, RemoveDesignPNGs());
    TUInt32 result = CoreErrorCodes::kSuccess;
    if (IsGoogleWebFontsEnabled())
    {
        result = CheckReplicationStopping();
        if (result == CoreErrorCodes::kSuccess)
            result = ReplicateGoogleWebFonts();
        CHK_ERR_LOG(StopLevel(result), kLogId, result);
    }
    // Testing the flag and rescheduling happen under one lock, so a restart can't slip in between
    // and be overwritten by the normal schedule. ExecuteRepeatingReplicationTaskSoon takes the
    // same lock again, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(mSchedulingLock);
    if (mRestartRequested)
    {
        mRestartRequested = false;
        ExecuteRepeatingReplicationTaskSoon();
    }
    else
        CHK_ERR_LOG(kWarning, kLogId,
                    GTaskManager::GetSharedInstance().RescheduleTask(GetReplicateWebFontDataTaskID(),
                                                                     GSystem::OSGetSecondsSince1970() + interval,
                                                                     interval));
    return result;
}

// The answer may be outdated as soon as it is given. Don't call this from inside
// ReplicateGoogleWebFonts on the same thread: trying a std::mutex that the thread already holds is
// undefined.
bool GWebFontReplicationManager::IsReplicationRunning()
{
    // Tried, never waited for: a starting replication must not see kBusy
    // because of a status query, so the lock is given back at once.
    std::unique_lock<std::mutex> lock(mReplicationLock, std::try_to_lock);
    return !lock.owns_lock();
}

// A run that is still fetching or comparing the list gives 0 here although IsReplicationRunning is
// true, because the mode is set only once there is something to change.
TUInt32 GWebFontReplicationManager::GetCurrentReplicationMode()
{
    return IsReplicationRunning() ? mReplicationMode.load() : 0;
}

void GWebFontReplicationManager::StopRepeatingReplicationTask()
{
    CHK_ERR_LOG(kDebug, kLogId, GTaskManager::GetSharedInstance().StopTask(GetReplicateWebFontDataTaskID()));
}

// The last argument takes the place of the repeat interval and is only temporary:
// ReplicateWebFontData puts the configured interval back when it ends without a pending restart.
void GWebFontReplicationManager::ExecuteRepeatingReplicationTaskSoon()
{
    std::lock_guard<std::recursive_mutex> guard(mSchedulingLock);
    CHK_ERR_LOG(kWarning, kLogId,
                GTaskManager::GetSharedInstance().RescheduleTask(GetReplicateWebFontDataTaskID(),
                                                                 GTaskManager::kExecutionTime_Now, 1));
}

// The flag is needed because a run in progress reschedules its own task when it ends; without it
// that would replace the immediate start asked here with one a full interval away. The lock makes
// such a run wait until all three steps are done.
void GWebFontReplicationManager::RestartRepeatingReplicationTask()
{
    std::lock_guard<std::recursive_mutex> guard(mSchedulingLock);
    mRestartRequested = true;
    StopRepeatingReplicationTask();
    ExecuteRepeatingReplicationTaskSoon();
}

TUInt32 GWebFontReplicationManager::HandleGoogleWebFontsEnabledStateChanged()
{
    RestartRepeatingReplicationTask();
    return CoreErrorCodes::kSuccess;
}

// Any result but success makes the callers give up their work and pass the code on. It asks about
// the current task thread, so it belongs on the thread that runs the replication.
TUInt32 GWebFontReplicationManager::CheckReplicationStopping()
{
    return GBroadcastHelpers::CheckTaskThreadStopping();
}

// ---- Reads of the environment ----

TUInt32 GWebFontReplicationManager::GetIsClient(bool& isClient)
{
    return GOrchidraConfig::GetIsClient(isClient);
}

TUInt32 GWebFontReplicationManager::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kError, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GWebFontReplicationManager::GetFileVault(TFileVaultPtr& vault)
{
    vault = GOrchidraAssetManager::GetSharedInstance().GetFileVault();
    CHK_COND(kError, kLogId, !vault, CoreErrorCodes::kNullPointer);
    return CoreErrorCodes::kSuccess;
}

// Makes the folder when it is missing, unlike GetDesignPNGFolder, which only builds the path.
TUInt32 GWebFontReplicationManager::GetPNGFileRootFolder(GFileSystemSpec& folder)
{
    CHK_ERR(kError, kLogId, GetDesignPNGFolder(folder));
    CHK_ERR(kError, kLogId, GFileSystem::EnsureDirectory(folder));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GWebFontReplicationManager::GetDesignPNGFolder(GFileSystemSpec& folder)
{
    CHK_ERR(kError, kLogId, GOrchidraFacade::GetFontVaultPath(folder));
    folder.AppendPathComponent("design-pngs");
    return CoreErrorCodes::kSuccess;
}

// The folder is not made only to be deleted: a vault that does not exist yet
// stays so.
TUInt32 GWebFontReplicationManager::RemoveDesignPNGs()
{
    GFileSystemSpec folder;
    CHK_ERR(kError, kLogId, GetDesignPNGFolder(folder));
    if (GFileSystem::OSDoesDirectoryExist(folder))
        CHK_ERR(kError, kLogId, GFileSystem::OSDeleteDirectory(folder, true));
    return CoreErrorCodes::kSuccess;
}

// A preference that can't be read counts as switched off, so the catalogue is not contacted on a
// doubtful answer.
bool GWebFontReplicationManager::IsGoogleWebFontsEnabled()
{
    bool enabled = false;
    return GOrchidraPreferences::GetSharedInstance().GetIsGoogleWebFontsEnabled(enabled) == CoreErrorCodes::kSuccess &&
           enabled;
}

TUInt32 GWebFontReplicationManager::GetPreinstalledGoogleWebFontDirectory(GFileSystemSpec& folder)
{
    CHK_ERR(kError, kLogId, GProcessInfo::GetFileBesideCurrentProcess("gwf", folder));
    return CoreErrorCodes::kSuccess;
}

// A missing folder is no error: the set stays empty and ApplyCatalogue then sends every new font
// to the downloads.
TUInt32 GWebFontReplicationManager::GetPreinstalledGoogleWebFontFileSpecs(std::set<GFileSystemSpec>& files)
{
    files.clear();
    GFileSystemSpec folder;
    CHK_ERR(kError, kLogId, GetPreinstalledGoogleWebFontDirectory(folder));
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return CoreErrorCodes::kSuccess;
    std::vector<GFileSystemSpec> contents;
    CHK_ERR(kError, kLogId, GFileSystem::GetFolderContents(folder, false, contents));
    files.insert(contents.begin(), contents.end());
    return CoreErrorCodes::kSuccess;
}

// ---- The catalogue ----

TUInt32 GWebFontReplicationManager::DownloadGoogleWebFontList(std::string& text)
{
    text.clear();
    std::string base, key;
    CHK_COND(kInfo, kLogId, !ReadCatalogueSettings(base, key), CoreErrorCodes::kNotFound);
    // Checked before the key is put into an address, so the key is never sent over an unencrypted
    // connection.
    CHK_COND(kError, kLogId, !IsHttps(base), CoreErrorCodes::kNotSupported);
    // kListPath starts with a slash, so all slashes at the end of the base are dropped; otherwise
    // the address would hold a double one.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    // Escaping keeps a '&' inside the key from ending the parameter early. RedactKey relies on
    // this too, since it replaces only up to the next '&'.
    const std::string address = base + kListPath + "?key=" + GStringUtils::EscapeURLComponent(key);
    GLogger::GetSharedInstance().Log(kLogId, kDebug, "Downloading the web-font list from '%s'",
                                     RedactKey(address).c_str());
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders responseHeaders;
    // Counted while it arrives: a larger list never fills memory first.
    CHK_ERR(kError, kLogId, GHTTP::Get(address, body, status, responseHeaders, THTTPHeaders(), kMaxWebFontListBytes));
    CHK_COND(kError, kLogId, body.empty(), CoreErrorCodes::kError);
    text.assign(body.begin(), body.end());
    return CoreErrorCodes::kSuccess;
}

// The two maps are filled side by side and have the same identifiers. If an identifier comes
// twice, emplace keeps the first entry in both. On failure they may be partly filled, so the
// caller must not use them then.
TUInt32 GWebFontReplicationManager::ExtractGoogleWebFontVariants(const std::string& text, TVariantMap& variants,
                                                                 TIdentifierMap& addresses)
{
    variants.clear();
    addresses.clear();
    GJSONUtils::Parser parser;
    GJSONUtils::Node root;
    CHK_ERR(kError, kLogId, GJSONUtils::Parse(parser, text, root));
    std::string kind;
    CHK_ERR(kError, kLogId, ReadText(root, "kind", kind));
    CHK_COND(kError, kLogId, kind != "webfonts#webfontList", CoreErrorCodes::kNotSupported);
    GJSONUtils::Node items;
    CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(root, "items", items));
    // An array without items is accepted. Both maps are then empty, and the comparison in
    // ReplicateGoogleWebFonts puts every local web font into the remove set.
    CHK_COND(kError, kLogId, !items.is_array(), CoreErrorCodes::kInvalidParam);
    for (const GJSONUtils::Node& item : items.to_array())
    {
        CHK_ERR(kError, kLogId, ReadText(item, "kind", kind));
        if (kind != "webfonts#webfont")
        {
            GLogger::GetSharedInstance().Log(kLogId, kWarning, "Unexpected web font kind (%s)", kind.c_str());
            continue;
        }
        std::string family, version;
        GJSONUtils::Node variantList, files;
        CHK_ERR(kError, kLogId, ReadText(item, "family", family));
        CHK_ERR(kError, kLogId, ReadText(item, "version", version));
        CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(item, "variants", variantList));
        CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(item, "files", files));
        // One bad item fails the whole list: nothing may change on it.
        CHK_COND(kError, kLogId, family.empty() || version.empty(), CoreErrorCodes::kItemNotHandled);
        CHK_COND(kError, kLogId, !variantList.is_array() || !files.is_object(), CoreErrorCodes::kItemNotHandled);
        const std::vector<GJSONUtils::Node> names = variantList.to_array();
        const std::map<std::string, GJSONUtils::Node> fileMap = files.to_map();
        // Each variant needs one file, so the counts must agree: three variants with two files
        // fail the list.
        CHK_COND(kError, kLogId, names.empty() || fileMap.size() != names.size(), CoreErrorCodes::kItemNotHandled);
        for (const GJSONUtils::Node& nameNode : names)
        {
            CHK_COND(kError, kLogId, !nameNode.is_string(), CoreErrorCodes::kItemNotHandled);
            const std::string variant = nameNode.to_string();
            // Family "Open Sans", variant "700italic" and version "v3" give
            // "Open+Sans:700italic:v3". Local identifiers are compared with this text exactly, so
            // a change to the format would make all stored fonts look removed and all listed ones
            // new.
            const std::string identifier =
                GStringUtils::StringReplace(family + ":" + variant + ":" + version, " ", "+");
            std::string address;
            const auto file = fileMap.find(variant);
            // With equal counts a name can still lack its file. The address then stays empty,
            // which is harmless for a preinstalled font and makes DownloadGoogleWebFonts skip the
            // others.
            if (file != fileMap.end() && file->second.is_string())
                address = file->second.to_string();
            variants.emplace(identifier, std::make_pair(family, variant));
            addresses.emplace(identifier, address);
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GWebFontReplicationManager::GetLocalGoogleWebFontIdentifiers(std::set<std::string>& identifiers)
{
    identifiers.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GWebFontSql::GetAllGoogleWebFontIdentifiers(db, identifiers));
    return CoreErrorCodes::kSuccess;
}

// One failed font does not fail the call: it is logged and left out of the result. As it never
// reaches the database, the next run finds it missing and tries again. Only a missing folder or a
// stop request ends the loop early.
TUInt32 GWebFontReplicationManager::DownloadGoogleWebFonts(const TIdentifierMap& downloads,
                                                           const GFileSystemSpec& folder, TIdentifierMap& downloaded)
{
    downloaded.clear();
    CHK_COND(kError, kLogId, !GFileSystem::OSDoesDirectoryExist(folder), GFileSystem::kDirectoryNotFound);
    TUInt32 counter = 0;
    const TUInt32 total = static_cast<TUInt32>(downloads.size());
    for (const auto& download : downloads)
    {
        CHK_ERR(kDebug, kLogId, CheckReplicationStopping());
        // The counter goes up for skipped fonts as well, so the progress follows the fonts tried,
        // not those stored.
        ReportGoogleReplicationProgressNotification(2, counter, total);
        ++counter;
        const GFileSystemSpec target = GenerateGoogleWebFontFileSpec(folder, download.first);
        TUInt32 err = CoreErrorCodes::kSuccess;
        if (!IsHttps(download.second))
            err = CoreErrorCodes::kNotSupported;
        else
        {
            TUInt32 status = 0;
            THTTPHeaders responseHeaders;
            err = GHTTP::Get(download.second, target, status, responseHeaders, THTTPHeaders(), kMaxWebFontFileBytes);
            // A server's error answer can come with a successful transfer, and its body must not
            // be taken for a font.
            if (err == CoreErrorCodes::kSuccess && status != 200)
                err = CoreErrorCodes::kError;
        }
        if (err != CoreErrorCodes::kSuccess)
        {
            GLogger::GetSharedInstance().Log(kLogId, kWarning,
                                             "Failed to download Google web font '%s' from '%s' (err = %u).  Skipping.",
                                             download.first.c_str(), RedactKey(download.second).c_str(), err);
            continue;
        }
        downloaded[download.first] = target.GetFullPath();
    }
    return CoreErrorCodes::kSuccess;
}

// The adder wants its map keyed by path, the reverse of the one given, so the paths must differ
// from each other.
TUInt32 GWebFontReplicationManager::AddGoogleWebFonts(const TIdentifierMap& files)
{
    if (files.empty())
        return CoreErrorCodes::kSuccess;
    GKVMessageHandler_FontAdder::TFontPaths paths;
    for (const auto& file : files)
        paths[file.second] = file.first;
    GKVMessageHandler_FontAdder adder;
    GKVMessageHandler_FontAdder::TAddedFonts added;
    CHK_ERR(kError, kLogId, adder.AddGoogleWebFonts(paths, added));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GWebFontReplicationManager::DeleteGoogleWebFonts(const std::set<std::string>& identifiers)
{
    if (identifiers.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::set<TUInt32> fontIDs;
    CHK_ERR(kError, kLogId, GWebFontSql::GetFontIDsForGoogleWebFontIdentifiers(db, identifiers, fontIDs));
    // The identifiers may match no font any more; then there is nothing to delete and no
    // transaction is opened.
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    // All fonts go in one transaction, and Commit is reached only after the deletion has
    // succeeded.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLogId,
            GOrchidraFontManager::GetSharedInstance().DeleteFontsFromLocalDB(
                std::vector<TUInt32>(fontIDs.begin(), fontIDs.end())));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

void GWebFontReplicationManager::ReportGoogleReplicationProgressNotification(TUInt32 step, TUInt32 subStep,
                                                                            TUInt32 numSubSteps)
{
    // Without sub-steps the maximum would be 0, and a step past the table has no text or range;
    // both are ignored.
    if (numSubSteps == 0 || step >= sizeof(kProgressSteps) / sizeof(kProgressSteps[0]))
        return;
    const SProgressStep& progress = kProgressSteps[step];
    // Everything is scaled by numSubSteps to stay in whole numbers. Step 2 with 5 of 10 files
    // gives 68 * 5 + 10 * 20 = 540 out of 1000, so 54 percent. The maximum must fit 32 bits, which
    // holds up to 42,949,672 sub-steps.
    const TUInt32 value = (progress.end - progress.start) * subStep + numSubSteps * progress.start;
    const TUInt32 maximum = numSubSteps * 100;
    GBroadcastHelpers::ReportTaskThreadProgress("Replicating Google Web Fonts", progress.text, value, maximum);
    GBroadcastHelpers::PostReplicationProgressNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeWebFonts), 0, progress.text, value, maximum);
}

// ---- One catalogue replication ----

TUInt32 GWebFontReplicationManager::ReplicateGoogleWebFonts()
{
    // Taken before the download, so a second caller doesn't even fetch the list. The lock is held
    // until the function returns, cleanup and final event included.
    std::unique_lock<std::mutex> lock(mReplicationLock, std::try_to_lock);
    if (!lock.owns_lock())
        CHK_FAIL(kInfo, kLogId, kBusy);
    std::string text;
    TVariantMap variants;
    TIdentifierMap addresses;
    std::set<std::string> local;
    const TUInt32 listed = DownloadGoogleWebFontList(text);
    CHK_ERR(StopLevel(listed), kLogId, listed);
    CHK_ERR(kError, kLogId, ExtractGoogleWebFontVariants(text, variants, addresses));
    CHK_ERR(kDebug, kLogId, CheckReplicationStopping());
    CHK_ERR(kError, kLogId, GetLocalGoogleWebFontIdentifiers(local));
    // Plain set differences in both directions. With "A:regular:v1" stored and "A:regular:v2"
    // listed, the v2 identifier goes into add and the v1 identifier into remove; identifiers on
    // both sides are left alone.
    std::set<std::string> add, remove;
    for (const auto& variant : variants)
        if (local.count(variant.first) == 0)
            add.insert(variant.first);
    for (const std::string& identifier : local)
        if (variants.count(identifier) == 0)
            remove.insert(identifier);
    // Leaves before the mode is set, so a run that finds nothing to do sends neither progress nor
    // a stopped event.
    if (add.empty() && remove.empty())
        return CoreErrorCodes::kSuccess;

    // From here to the reset at the end no error may return early. Failures are kept in result, so
    // that the temporary folder is removed, the stopped event is posted and the mode goes back to
    // 0.
    mReplicationMode = kReplicationModeWebFonts;
    GFileSystemSpec tempFolder;
    TUInt32 result = CoreErrorCodes::kSuccess;
    {
        ReportGoogleReplicationProgressNotification(0, 0, 1);
        // Lives only in this block, so it is gone before the cleanup and before listeners hear
        // that the replication has stopped.
        GScopedKinseekerIndexingDisabler indexing(true);
        ReportGoogleReplicationProgressNotification(1, 0, 1);
        result = ApplyCatalogue(add, remove, addresses, tempFolder);
        CHK_ERR_LOG(StopLevel(result), kLogId, result);
    }
    // The path is still empty when ApplyCatalogue failed before it made the folder. A failed
    // cleanup is logged but does not change the result.
    if (!tempFolder.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(tempFolder))
        CHK_ERR_LOG(kWarning, kLogId, GFileSystem::OSDeleteDirectory(tempFolder, true));
    GBroadcastHelpers::PostReplicationStoppedNotification(
        static_cast<GBroadcastHelpers::EReplicationMode>(kReplicationModeWebFonts), 0, result);
    mReplicationMode = 0;
    return result;
}

// The steps are not undone when a later one fails: deletions stay done, and fonts already added
// stay. The next run compares afresh and picks up what is missing. tempFolder is handed back even
// on failure, because the caller deletes it.
TUInt32 GWebFontReplicationManager::ApplyCatalogue(const std::set<std::string>& addIdentifiers,
                                                   const std::set<std::string>& deleteIdentifiers,
                                                   const TIdentifierMap& addresses, GFileSystemSpec& tempFolder)
{
    CHK_ERR(kError, kLogId, DeleteGoogleWebFonts(deleteIdentifiers));
    std::set<GFileSystemSpec> preinstalled;
    CHK_ERR(kError, kLogId, GetPreinstalledGoogleWebFontFileSpecs(preinstalled));
    GFileSystemSpec preinstalledFolder;
    CHK_ERR(kError, kLogId, GetPreinstalledGoogleWebFontDirectory(preinstalledFolder));
    TIdentifierMap localAdds, downloads;
    for (const std::string& identifier : addIdentifiers)
    {
        const GFileSystemSpec candidate = GenerateGoogleWebFontFileSpec(preinstalledFolder, identifier);
        if (preinstalled.count(candidate) != 0)
            localAdds[identifier] = candidate.GetFullPath();
        else
            downloads[identifier] = addresses.at(identifier);
    }
    ReportGoogleReplicationProgressNotification(2, 0, 1);
    TFileVaultPtr vault;
    CHK_ERR(kError, kLogId, GetFileVault(vault));
    // Made even when nothing is to be downloaded, since DownloadGoogleWebFonts refuses a folder
    // that does not exist.
    CHK_ERR(kError, kLogId, vault->CreateTempFolder(tempFolder));
    TIdentifierMap downloaded;
    CHK_ERR(kError, kLogId, DownloadGoogleWebFonts(downloads, tempFolder, downloaded));
    // A stop seen here drops the finished downloads: they lie in the temporary folder, which the
    // caller deletes.
    CHK_ERR(kDebug, kLogId, CheckReplicationStopping());
    ReportGoogleReplicationProgressNotification(3, 0, 1);
    // Preinstalled and downloaded fonts are added in two calls with a stop check between them, so
    // a stop there keeps the preinstalled ones.
    CHK_ERR(kError, kLogId, AddGoogleWebFonts(localAdds));
    CHK_ERR(kDebug, kLogId, CheckReplicationStopping());
    CHK_ERR(kError, kLogId, AddGoogleWebFonts(downloaded));
    return CoreErrorCodes::kSuccess;
}
