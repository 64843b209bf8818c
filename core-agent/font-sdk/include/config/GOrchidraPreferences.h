#pragma once

// GOrchidraPreferences: the user's choices and usage figures, one key/value
// database file per product mode in $XDG_CONFIG_HOME/corvanta. Every
// process has its own instance on the same file, one SQLite connection per
// thread; every write goes to the file, and a read reuses the setting it
// parsed before only while the file's content is unchanged (GPreferences),
// so a change by any process is seen at the next read. A key without a row
// reads as its default; a read never writes the default.
//
// Only GetVaultPath recovers from a file of a wrong schema version: it sets
// the file aside under kTressoryLumeraBrokenPrefsFilename (replacing an
// earlier set-aside file) and reads again from a new, empty file.
//
// Failures log under "Miscellaneous".

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GDateTime.h"
#include "GKVTree.h"
#include "GPreferences.h"
#include "GTypes.h"

class GOrchidraPreferences : public GPreferences
{
public:
    static const char* const kTressoryLumera2PrefsFilename;       // "com.corvanta.TressoryLumera2.db"
    static const char* const kTressoryLumeraBrokenPrefsFilename;  // "com.corvanta.TressoryLumeraSchemaMismatch.db"

    static const char* const kSendMetrics;
    static const char* const kAutoActivationEnabledKey;
    static const char* const kAutoActivationWhiteListKey;
    static const char* const kAddFontsLeftInPlaceKey;
    static const char* const kVaultPathKey;
    static const char* const kLastSentMetrics;
    static const char* const kPreviewMode;
    static const char* const kAppLanguage;
    static const char* const kVaultIsInDefaultLocation;
    static const char* const kIsFamilyViewOn;
    static const char* const kInstalledHostApps;
    static const char* const kInstalledPlugins;
    static const char* const kGoogleWebFontsEnabledKey;
    static const char* const kFontPanelClickKey;
    static const char* const kNumAppLaunches;
    static const char* const kNumArchives;
    static const char* const kNumRestores;
    static const char* const kNumGlyphWindowUses;
    static const char* const kNumKinseekerUses;
    static const char* const kNumTempFontsInvocations;
    static const char* const kNumCacheCleanerUses;
    static const char* const kNumHelpUses;
    static const char* const kNumCollectUses;
    static const char* const kNumQuickSearchUses;
    static const char* const kNumFindUses;

    static const bool kDefaultSendMetrics = true;
    static const bool kDefaultStandaloneAutoActivationEnabledValue = true;
    static const bool kDefaultAClientServerAutoActivationEnabledValue = false;
    static const bool kDefaultAddFontsLeftInPlaceValue = false;
    static const bool kDefaultGoogleWebFontsEnabledValue = false;

    // Host application type number passed through the SDK.
    typedef TSInt32 ESDKHostType;

    // The process-wide instance; making it opens no file.
    static GOrchidraPreferences& GetSharedInstance();

    GOrchidraPreferences();
    ~GOrchidraPreferences() override;

    // The preferences file name of the current product mode.
    static std::string GetOrchidraPrefsFileName();

    // Standalone: carries the earlier version's file over once; then points
    // the key/value database at the file. Called on first access.
    TUInt32 Init() override;
    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override;
    virtual TUInt32 GetSendMetrics(bool& value);
    virtual std::vector<std::string> OSGetDefaultAutoActivationWhiteList();
    virtual TUInt32 IncrementValue(const std::string& key);

    TUInt32 SetSendMetrics(bool value);
    bool MetricsFlagExists();
    TUInt32 GetAutoActivationEnabled(bool& value);
    TUInt32 SetAutoActivationEnabled(bool value);
    TUInt32 GetAddFontsLeftInPlace(bool& value);
    TUInt32 SetAddFontsLeftInPlace(bool value);
    TUInt32 GetIsGoogleWebFontsEnabled(bool& value);
    TUInt32 SetGoogleWebFontsEnabled(bool value);
    TUInt32 GetVaultIsInDefaultLocation(bool& value);
    TUInt32 SetVaultIsInDefaultLocation(bool value);
    TUInt32 GetIsFamilyViewOn(bool& value);
    TUInt32 SetIsFamilyViewOn(bool value);
    TUInt32 GetAutoActivationWhiteList(std::vector<std::string>& value);
    TUInt32 SetAutoActivationWhiteList(const std::vector<std::string>& value);
    // An empty stored list leaves value as it was.
    TUInt32 GetInstalledHostApps(std::vector<std::string>& value);
    TUInt32 SetInstalledHostApps(const std::vector<std::string>& value);
    TUInt32 GetInstalledPlugins(std::vector<std::string>& value);
    TUInt32 SetInstalledPlugins(const std::vector<std::string>& value);
    TUInt32 GetVaultPath(std::string& value);
    TUInt32 SetVaultPath(const std::string& value);
    TUInt32 GetPreviewMode(std::string& value);
    TUInt32 SetPreviewMode(const std::string& value);
    TUInt32 GetAppLanguage(std::string& value);
    TUInt32 SetAppLanguage(const std::string& value);
    TUInt32 GetDateMetricsReported(GDateTime& value);
    TUInt32 SetDateMetricsReported(const GDateTime& value);

#define GORCHIDRA_PREFS_COUNTER(Name)     \
    TUInt32 GetNum##Name(TUInt32& value); \
    TUInt32 IncrementNum##Name();         \
    TUInt32 ResetNum##Name();
    GORCHIDRA_PREFS_COUNTER(AppLaunches)
    GORCHIDRA_PREFS_COUNTER(Archives)
    GORCHIDRA_PREFS_COUNTER(Restores)
    GORCHIDRA_PREFS_COUNTER(GlyphWindowUses)
    GORCHIDRA_PREFS_COUNTER(KinseekerUses)
    GORCHIDRA_PREFS_COUNTER(TempFontsInvocations)
    GORCHIDRA_PREFS_COUNTER(CacheCleanerUses)
    GORCHIDRA_PREFS_COUNTER(HelpUses)
    GORCHIDRA_PREFS_COUNTER(CollectUses)
    GORCHIDRA_PREFS_COUNTER(QuickSearchUses)
    GORCHIDRA_PREFS_COUNTER(FindUses)
#undef GORCHIDRA_PREFS_COUNTER

    TUInt32 TrackFontPanelClick(TUInt32 fontID, const std::string& version, ESDKHostType hostType);
    TUInt32 GetFontPanelClicks(boost::shared_ptr<GKVTree>& clicks);
    TUInt32 ClearFontPanelClicks();

    // Adds one click of fontID under hostType and version to the record.
    static TUInt32 AddClickToData(const boost::shared_ptr<GKVTree>& clicks, TUInt32 fontID,
                                  const std::string& version, ESDKHostType hostType);

private:
    TUInt32 GetStringList(const char* key, std::vector<std::string>& value);
    TUInt32 SetStringList(const char* key, const std::vector<std::string>& value);
};
