/*
 * Stores the user's preferences as typed values under fixed text keys in a key-value database,
 * through the calls of its GKeyValueDatabase base. Getters hand over a default along with the key,
 * and setters write under the same key. Init may first fill a missing preferences file from an
 * earlier database and then runs the base class's Init. GetVaultPath also does repair work: when
 * the schema does not match, it sets the database file aside and reads again. Usage counters and
 * font panel clicks are read, changed and written back as whole values.
 */
#include "GOrchidraPreferences.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GSingleton.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}  // namespace

// The earlier database that Init copies from when there is no preferences file yet.
const char* const GOrchidraPreferences::kTressoryLumera2PrefsFilename = "com.corvanta.TressoryLumera2.db";
// GetVaultPath renames a database with the wrong schema to this name. While a file of this name
// exists, Init does not import the earlier database.
const char* const GOrchidraPreferences::kTressoryLumeraBrokenPrefsFilename =
    "com.corvanta.TressoryLumeraSchemaMismatch.db";

// These texts are the keys in stored databases. Changing one makes the value saved under the old
// text invisible, and the getter goes back to its default.
const char* const GOrchidraPreferences::kSendMetrics = "send-metrics";
const char* const GOrchidraPreferences::kAutoActivationEnabledKey = "auto-activation.enabled";
const char* const GOrchidraPreferences::kAutoActivationWhiteListKey = "auto-activation.whitelist";
const char* const GOrchidraPreferences::kAddFontsLeftInPlaceKey = "font-adding.left-in-place";
const char* const GOrchidraPreferences::kVaultPathKey = "vault.path";
const char* const GOrchidraPreferences::kLastSentMetrics = "last_sent_metrics";
const char* const GOrchidraPreferences::kPreviewMode = "preview_mode";
const char* const GOrchidraPreferences::kAppLanguage = "app_language";
const char* const GOrchidraPreferences::kVaultIsInDefaultLocation = "vault_defaultlocation";
const char* const GOrchidraPreferences::kIsFamilyViewOn = "family_view";
const char* const GOrchidraPreferences::kInstalledHostApps = "installed_host_apps";
const char* const GOrchidraPreferences::kInstalledPlugins = "installed_plugins";
const char* const GOrchidraPreferences::kGoogleWebFontsEnabledKey = "google-web-fonts.enabled";
const char* const GOrchidraPreferences::kFontPanelClickKey = "track.fontPanelClick";
const char* const GOrchidraPreferences::kNumAppLaunches = "app_num_launches";
const char* const GOrchidraPreferences::kNumArchives = "archive_archive";
const char* const GOrchidraPreferences::kNumRestores = "archive_restore";
const char* const GOrchidraPreferences::kNumGlyphWindowUses = "glyphwindow_num_uses";
const char* const GOrchidraPreferences::kNumKinseekerUses = "kinseeker_num_uses";
const char* const GOrchidraPreferences::kNumTempFontsInvocations = "tempfonts_num_invoked";
const char* const GOrchidraPreferences::kNumCacheCleanerUses = "cachecleaner_num_uses";
const char* const GOrchidraPreferences::kNumHelpUses = "help_num_uses";
const char* const GOrchidraPreferences::kNumCollectUses = "collect_num_uses";
const char* const GOrchidraPreferences::kNumQuickSearchUses = "quick_search_num_uses";
const char* const GOrchidraPreferences::kNumFindUses = "find_num_uses";

// The values are given in the class. These definitions give the constants storage, which C++
// before C++17 needs when a constant is bound to a reference.
const bool GOrchidraPreferences::kDefaultSendMetrics;
const bool GOrchidraPreferences::kDefaultStandaloneAutoActivationEnabledValue;
const bool GOrchidraPreferences::kDefaultAClientServerAutoActivationEnabledValue;
const bool GOrchidraPreferences::kDefaultAddFontsLeftInPlaceValue;
const bool GOrchidraPreferences::kDefaultGoogleWebFontsEnabledValue;

GOrchidraPreferences& GOrchidraPreferences::GetSharedInstance()
{
    return GSingleton<GOrchidraPreferences>::GetSharedInstance();
}

GOrchidraPreferences::GOrchidraPreferences()
{
}

GOrchidraPreferences::~GOrchidraPreferences()
{
}

std::string GOrchidraPreferences::GetOrchidraPrefsFileName()
{
    return GOrchidraConfig::GetPreferencesFileName();
}

// For anything but a client, a missing preferences file is first filled from the earlier database
// in the same folder. An existing file is not touched. An error in the import returns before the
// base class's Init has run.
TUInt32 GOrchidraPreferences::Init()
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (!isClient)
    {
        GFileSystemSpec prefsFile;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetKeyValueDatabaseFileSpec(prefsFile));
        if (!GFileSystem::OSDoesFileExist(prefsFile))
        {
            GFileSystemSpec earlierFile(prefsFile);
            // RemoveLastPathComponent changes the spec it is called on, so the sibling path is
            // built on a copy and prefsFile stays intact for the backup.
            earlierFile.RemoveLastPathComponent().AppendPathComponent(kTressoryLumera2PrefsFilename);
            GFileSystemSpec setAsideFile(prefsFile);
            setAsideFile.RemoveLastPathComponent().AppendPathComponent(kTressoryLumeraBrokenPrefsFilename);
            // A set-aside file shows that a preferences database was already given up for its
            // schema. Importing again could undo that fresh start with old data, so nothing is
            // copied.
            if (GFileSystem::OSDoesFileExist(earlierFile) && !GFileSystem::OSDoesFileExist(setAsideFile))
            {
                GSqliteDatabase earlierDb;
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                        earlierDb.Open(earlierFile, false));
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, earlierDb.BackupDatabase(prefsFile));
            }
        }
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GKeyValueDatabase::Init());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraPreferences::GetSendMetrics(bool& value)
{
    return GetPrefsValueForKey(kSendMetrics, value, kDefaultSendMetrics);
}

TUInt32 GOrchidraPreferences::SetSendMetrics(bool value)
{
    return SetPrefsValueForKey(kSendMetrics, value);
}

// Asks for the raw value, because GetSendMetrics would fill in a default and hide that nobody has
// chosen yet. Any result other than kNotFound counts as existing, so a read error does too.
bool GOrchidraPreferences::MetricsFlagExists()
{
    std::string text;
    return GetValue(kSendMetrics, text) != CoreErrorCodes::kNotFound;
}

TUInt32 GOrchidraPreferences::GetAutoActivationEnabled(bool& value)
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    // Clients and standalone installations have separate defaults; the choice matters while no
    // value has been stored.
    const bool defaultValue = isClient ? kDefaultAClientServerAutoActivationEnabledValue
                                       : kDefaultStandaloneAutoActivationEnabledValue;
    return GetPrefsValueForKey(kAutoActivationEnabledKey, value, defaultValue);
}

TUInt32 GOrchidraPreferences::SetAutoActivationEnabled(bool value)
{
    return SetPrefsValueForKey(kAutoActivationEnabledKey, value);
}

TUInt32 GOrchidraPreferences::GetAddFontsLeftInPlace(bool& value)
{
    return GetPrefsValueForKey(kAddFontsLeftInPlaceKey, value, kDefaultAddFontsLeftInPlaceValue);
}

TUInt32 GOrchidraPreferences::SetAddFontsLeftInPlace(bool value)
{
    return SetPrefsValueForKey(kAddFontsLeftInPlaceKey, value);
}

TUInt32 GOrchidraPreferences::GetIsGoogleWebFontsEnabled(bool& value)
{
    return GetPrefsValueForKey(kGoogleWebFontsEnabledKey, value, kDefaultGoogleWebFontsEnabledValue);
}

TUInt32 GOrchidraPreferences::SetGoogleWebFontsEnabled(bool value)
{
    return SetPrefsValueForKey(kGoogleWebFontsEnabledKey, value);
}

TUInt32 GOrchidraPreferences::GetVaultIsInDefaultLocation(bool& value)
{
    return GetPrefsValueForKey(kVaultIsInDefaultLocation, value, false);
}

TUInt32 GOrchidraPreferences::SetVaultIsInDefaultLocation(bool value)
{
    return SetPrefsValueForKey(kVaultIsInDefaultLocation, value);
}

TUInt32 GOrchidraPreferences::GetIsFamilyViewOn(bool& value)
{
    return GetPrefsValueForKey(kIsFamilyViewOn, value, false);
}

TUInt32 GOrchidraPreferences::SetIsFamilyViewOn(bool value)
{
    return SetPrefsValueForKey(kIsFamilyViewOn, value);
}

TUInt32 GOrchidraPreferences::GetAutoActivationWhiteList(std::vector<std::string>& value)
{
    // The whole list is passed as a vector, unlike the host application and plugin lists, which
    // are stored as one comma-joined text.
    return GetPrefsValueForKey(kAutoActivationWhiteListKey, value, OSGetDefaultAutoActivationWhiteList());
}

TUInt32 GOrchidraPreferences::SetAutoActivationWhiteList(const std::vector<std::string>& value)
{
    return SetPrefsValueForKey(kAutoActivationWhiteListKey, value);
}

// Reads a list kept as one text: "a,b" is split at the comma into "a" and "b". When the text is
// empty or was never stored, value is left as the caller passed it, so pass an empty vector.
TUInt32 GOrchidraPreferences::GetStringList(const char* key, std::vector<std::string>& value)
{
    std::string joined;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPrefsValueForKey(key, joined, std::string()));
    if (!joined.empty())
        value = GStringUtils::Split(joined, ",");
    return CoreErrorCodes::kSuccess;
}

// Joins with the same comma that GetStringList splits at; the two separators must change together.
TUInt32 GOrchidraPreferences::SetStringList(const char* key, const std::vector<std::string>& value)
{
    return SetPrefsValueForKey(key, GStringUtils::EnstringTokens(value, ","));
}

TUInt32 GOrchidraPreferences::GetInstalledHostApps(std::vector<std::string>& value)
{
    return GetStringList(kInstalledHostApps, value);
}

TUInt32 GOrchidraPreferences::SetInstalledHostApps(const std::vector<std::string>& value)
{
    return SetStringList(kInstalledHostApps, value);
}

TUInt32 GOrchidraPreferences::GetInstalledPlugins(std::vector<std::string>& value)
{
    return GetStringList(kInstalledPlugins, value);
}

TUInt32 GOrchidraPreferences::SetInstalledPlugins(const std::vector<std::string>& value)
{
    return SetStringList(kInstalledPlugins, value);
}

// Returns the stored path, or an empty string if none was saved. A schema mismatch is handled
// here: the connection is dropped, the file is renamed and the read is tried once more. The whole
// database is set aside, so the other preferences fall back to their defaults as well.
TUInt32 GOrchidraPreferences::GetVaultPath(std::string& value)
{
    const TUInt32 err = GetPrefsValueForKey(kVaultPathKey, value, std::string());
    // Success and all other errors go straight back to the caller; the file is moved for this one
    // error alone.
    if (err != GSqliteDatabaseConnMgr::kSchemaVersionMismatch)
        return err;

    GLogger::GetSharedInstance().LogError(kLogId,
                                          "Creating new preferences database due to kSchemaVersionMismatch error");
    // Has to come before the rename: on Linux and macOS an open SQLite connection would go on
    // using the renamed file.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, RemoveKeyValueDatabaseConnection());
    GFileSystemSpec prefsFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetKeyValueDatabaseFileSpec(prefsFile));
    // A file set aside on an earlier start would make the rename fail on
    // every start from now on; the newer broken file replaces it.
    GFileSystemSpec setAsideFile(prefsFile);
    setAsideFile.RemoveLastPathComponent().AppendPathComponent(kTressoryLumeraBrokenPrefsFilename);
    if (GFileSystem::OSDoesFileExist(setAsideFile))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteFile(setAsideFile));
    // The target is a bare file name, so the file stays in its folder, where Init looks for it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem::OSRenameFile(prefsFile, kTressoryLumeraBrokenPrefsFilename));
    // Tried once, without a loop: if the new database fails too, the caller gets that error.
    const TUInt32 retryErr = GetPrefsValueForKey(kVaultPathKey, value, std::string());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, retryErr);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraPreferences::SetVaultPath(const std::string& value)
{
    return SetPrefsValueForKey(kVaultPathKey, value);
}

TUInt32 GOrchidraPreferences::GetPreviewMode(std::string& value)
{
    return GetPrefsValueForKey(kPreviewMode, value, std::string());
}

TUInt32 GOrchidraPreferences::SetPreviewMode(const std::string& value)
{
    return SetPrefsValueForKey(kPreviewMode, value);
}

TUInt32 GOrchidraPreferences::GetAppLanguage(std::string& value)
{
    return GetPrefsValueForKey(kAppLanguage, value, std::string());
}

TUInt32 GOrchidraPreferences::SetAppLanguage(const std::string& value)
{
    return SetPrefsValueForKey(kAppLanguage, value);
}

// If no date was ever stored, the result is a GDateTime built from an empty string, and callers
// must be ready for that.
TUInt32 GOrchidraPreferences::GetDateMetricsReported(GDateTime& value)
{
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPrefsValueForKey(kLastSentMetrics, text, std::string()));
    value = GDateTime(text);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraPreferences::SetDateMetricsReported(const GDateTime& value)
{
    // Stored as ISO 8601 text, the form that GetDateMetricsReported hands back to GDateTime.
    return SetPrefsValueForKey(kLastSentMetrics, value.GetAsISO8601String(true));
}

// A key that was never stored counts as 0, so the first call stores 1. If the read fails, the
// method returns before writing, and an existing count is not reset to 1.
TUInt32 GOrchidraPreferences::IncrementValue(const std::string& key)
{
    TUInt32 count = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetPrefsValueForKey(key, count, 0u));
    ++count;  // unsigned: the largest count wraps to 0
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetPrefsValueForKey(key, count));
    return CoreErrorCodes::kSuccess;
}

// Makes a getter, an increment and a reset for one counter. With AppLaunches it defines
// GetNumAppLaunches, IncrementNumAppLaunches and ResetNumAppLaunches, all using the key
// kNumAppLaunches. Reset stores 0 and keeps the key.
#define GORCHIDRA_PREFS_COUNTER_IMPL(Name)                                                  \
    TUInt32 GOrchidraPreferences::GetNum##Name(TUInt32& value)                              \
    {                                                                                       \
        return GetPrefsValueForKey(kNum##Name, value, 0u);                                  \
    }                                                                                       \
    TUInt32 GOrchidraPreferences::IncrementNum##Name() { return IncrementValue(kNum##Name); } \
    TUInt32 GOrchidraPreferences::ResetNum##Name() { return SetPrefsValueForKey(kNum##Name, 0u); }

// Each name must match a kNum constant and three methods declared in the class, or the expansion
// does not compile. A new counter needs all of these and a line here.
GORCHIDRA_PREFS_COUNTER_IMPL(AppLaunches)
GORCHIDRA_PREFS_COUNTER_IMPL(Archives)
GORCHIDRA_PREFS_COUNTER_IMPL(Restores)
GORCHIDRA_PREFS_COUNTER_IMPL(GlyphWindowUses)
GORCHIDRA_PREFS_COUNTER_IMPL(KinseekerUses)
GORCHIDRA_PREFS_COUNTER_IMPL(TempFontsInvocations)
GORCHIDRA_PREFS_COUNTER_IMPL(CacheCleanerUses)
GORCHIDRA_PREFS_COUNTER_IMPL(HelpUses)
GORCHIDRA_PREFS_COUNTER_IMPL(CollectUses)
GORCHIDRA_PREFS_COUNTER_IMPL(QuickSearchUses)
GORCHIDRA_PREFS_COUNTER_IMPL(FindUses)
#undef GORCHIDRA_PREFS_COUNTER_IMPL

TUInt32 GOrchidraPreferences::GetFontPanelClicks(boost::shared_ptr<GKVTree>& clicks)
{
    // Builds a new empty tree on each call, so a caller with no stored clicks can add to the
    // result without changing a default shared with others.
    return GetPrefsValueForKey(kFontPanelClickKey, clicks, boost::shared_ptr<GKVTree>(new GKVTree()));
}

// Adds one click to a tree in memory; saving it is left to the caller. The levels are host type,
// then version, then a list of font ids. For host number 3, no version and font 42, an empty tree
// becomes "3" -> "0" -> [42]; a click on font 43 then makes the list [42, 43].
TUInt32 GOrchidraPreferences::AddClickToData(const boost::shared_ptr<GKVTree>& clicks, TUInt32 fontID,
                                             const std::string& version, ESDKHostType hostType)
{
    const std::string hostKey = GStringUtils::AsciiStringFromNumber(hostType);
    // Clicks without a version are collected under "0", so the key is not empty.
    const std::string versionKey = version.empty() ? std::string("0") : version;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, clicks.get(), CoreErrorCodes::kInvalidParam);

    // The first click from a host creates its tree. The value is then fetched again, so that the
    // work below is done on the stored one and not on the temporary.
    if (clicks->GetValuePtrForKey(hostKey) == nullptr)
        clicks->SetValueForKey(GValue(GKVTree()), hostKey);
    const GValue* hostValue = clicks->GetValuePtrForKey(hostKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, hostValue, CoreErrorCodes::kNullPointer);
    boost::shared_ptr<GKVTree> hostTree;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, hostValue->GetKVTreeValuePtr(hostTree, 0));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, hostTree.get(), CoreErrorCodes::kNullPointer);

    std::vector<unsigned int> fontIDs;
    // A version seen for the first time starts with an empty list. If the stored value cannot be
    // read as a list, the method returns before anything is overwritten.
    if (const GValue* versionValue = hostTree->GetValuePtrForKey(versionKey))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, versionValue->GetULongVectorValue(fontIDs));
    // Repeated clicks on one font are kept as repeated ids, so the list also tells how often it
    // was clicked.
    fontIDs.push_back(fontID);
    // The host tree is shared with the stored host value, so this updates the record.
    hostTree->SetValueForKey(GValue(fontIDs), versionKey);
    return CoreErrorCodes::kSuccess;
}

// Loads all recorded clicks, adds this one and writes the whole tree back. The record grows with
// each click until ClearFontPanelClicks is called.
TUInt32 GOrchidraPreferences::TrackFontPanelClick(TUInt32 fontID, const std::string& version,
                                                  ESDKHostType hostType)
{
    boost::shared_ptr<GKVTree> clicks;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFontPanelClicks(clicks));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, clicks.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddClickToData(clicks, fontID, version, hostType));
    // AddClickToData has changed only the tree in memory; without this write the click would be
    // lost.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetPrefsValueForKey(kFontPanelClickKey, *clicks));
    return CoreErrorCodes::kSuccess;
}

// Deletes the key instead of storing an empty tree; the next GetFontPanelClicks falls back to its
// new empty default.
TUInt32 GOrchidraPreferences::ClearFontPanelClicks()
{
    return DeleteValue(kFontPanelClickKey);
}
