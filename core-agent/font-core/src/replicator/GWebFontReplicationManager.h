#pragma once

// GWebFontReplicationManager: keeps the Google library (type
// kWorkgroupType_MasterGoogle) in step with a public web-font catalogue.
// A repeating task "ReplicateWebFontData" downloads the catalogue's list,
// derives one identifier per variant ("Family+Name:variant:version"),
// deletes the local web fonts whose identifiers left the list, then adds the
// new ones: from the folder "gwf" beside the agent's executable when the
// file is there, else downloaded. A family whose version changes gets new
// identifiers, so its old variants go and its new ones come in one run.
// Every run also removes the vault's folder "design-pngs".
//
// The catalogue is reached only when the user preference
// "google-web-fonts.enabled" is on and the configuration names both the
// catalogue's address (https only) and its API key; neither has a default,
// so without them a run only removes "design-pngs". The key travels in the
// list's query ("key=") and never appears in a log line. The list and each
// font file must stay under their size limits.
//
// Only one catalogue replication runs at a time: a second one is turned
// away at once with kBusy. The replication mode is 5 while a replication
// changes the library, else 0. A restart asked during a run (the preference
// changed) makes the next run start at once when the run ends.
//
// Threads: runs on task threads; status queries from any thread never wait
// for a running replication.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GOrchidraFileVault;
class GSqliteDatabase;

class GWebFontReplicationManager
{
public:
    static constexpr TUInt32 kBusy = FM_REGISTERED_ERROR_CODE(GWebFontReplicationManager, kBusy);
    static constexpr TUInt32 kReplicationModeWebFonts = 5;
    // The real list is a few megabytes; a font file of the catalogue a few
    // hundred kilobytes. Larger answers are refused, not stored.
    static constexpr TUInt64 kMaxWebFontListBytes = 64ull * 1024 * 1024;
    static constexpr TUInt64 kMaxWebFontFileBytes = 32ull * 1024 * 1024;

    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::shared_ptr<GOrchidraFileVault> TFileVaultPtr;
    // Identifier to (family, variant name).
    typedef std::map<std::string, std::pair<std::string, std::string>> TVariantMap;
    // Identifier to a download address or to a file path.
    typedef std::map<std::string, std::string> TIdentifierMap;

    static GWebFontReplicationManager& GetSharedInstance();
    // Replaces the process's instance (tests); null brings back the default.
    static void SetSharedInstance(const std::shared_ptr<GWebFontReplicationManager>& manager);
    // "ReplicateWebFontData".
    static const std::string& GetReplicateWebFontDataTaskID();
    // Schedules the repeating task now, at "webfonts.replication-interval".
    static TUInt32 RegisterTasks();
    // The configuration keys of the catalogue's base address and API key.
    static const std::string& GetConfigFileKey_CatalogueURL();
    static const std::string& GetConfigFileKey_CatalogueAPIKey();
    // The address with the value of its "key" query parameter replaced.
    static std::string RedactKey(const std::string& address);
    // folder + the identifier made a file name + ".ttf".
    static GFileSystemSpec GenerateGoogleWebFontFileSpec(const GFileSystemSpec& folder, const std::string& identifier);

    GWebFontReplicationManager();
    virtual ~GWebFontReplicationManager();

    // One run of the task.
    virtual TUInt32 ReplicateWebFontData();
    virtual bool IsReplicationRunning();
    virtual TUInt32 GetCurrentReplicationMode();
    virtual void StopRepeatingReplicationTask();
    virtual void ExecuteRepeatingReplicationTaskSoon();
    virtual void RestartRepeatingReplicationTask();
    virtual TUInt32 HandleGoogleWebFontsEnabledStateChanged();
    virtual TUInt32 CheckReplicationStopping();

    virtual TUInt32 GetIsClient(bool& isClient);
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual TUInt32 GetFileVault(TFileVaultPtr& vault);
    virtual TUInt32 GetPNGFileRootFolder(GFileSystemSpec& folder);
    virtual TUInt32 RemoveDesignPNGs();
    virtual bool IsGoogleWebFontsEnabled();
    virtual TUInt32 GetPreinstalledGoogleWebFontDirectory(GFileSystemSpec& folder);
    virtual TUInt32 DownloadGoogleWebFontList(std::string& text);
    virtual TUInt32 ExtractGoogleWebFontVariants(const std::string& text, TVariantMap& variants,
                                                 TIdentifierMap& addresses);
    virtual TUInt32 GetLocalGoogleWebFontIdentifiers(std::set<std::string>& identifiers);
    virtual TUInt32 DownloadGoogleWebFonts(const TIdentifierMap& downloads, const GFileSystemSpec& folder,
                                           TIdentifierMap& downloaded);
    virtual TUInt32 AddGoogleWebFonts(const TIdentifierMap& files);
    virtual TUInt32 DeleteGoogleWebFonts(const std::set<std::string>& identifiers);
    virtual TUInt32 GetPreinstalledGoogleWebFontFileSpecs(std::set<GFileSystemSpec>& files);
    virtual TUInt32 ReplicateGoogleWebFonts();

    // Progress of step 0 to 3, on the task thread and as a replication event.
    void ReportGoogleReplicationProgressNotification(TUInt32 step, TUInt32 subStep, TUInt32 numSubSteps);

private:
    GWebFontReplicationManager(const GWebFontReplicationManager&) = delete;
    GWebFontReplicationManager& operator=(const GWebFontReplicationManager&) = delete;

    // The vault's "design-pngs", made or not.
    static TUInt32 GetDesignPNGFolder(GFileSystemSpec& folder);
    // The change phase of a replication, from the first deletion on.
    TUInt32 ApplyCatalogue(const std::set<std::string>& addIdentifiers, const std::set<std::string>& deleteIdentifiers,
                           const TIdentifierMap& addresses, GFileSystemSpec& tempFolder);

    std::mutex mReplicationLock;
    std::recursive_mutex mSchedulingLock;
    std::atomic<TUInt32> mReplicationMode{0};
    bool mRestartRequested = false;
};
