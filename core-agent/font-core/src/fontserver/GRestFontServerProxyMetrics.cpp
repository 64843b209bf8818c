// The weekly usage report: counters and settings from the preferences,
// facts of the machine and counts from the font database, posted to
// "metrics"; a successful post resets the counters.

#include <array>
#include <set>

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GCheck.h"
#include "GFontActivationUtils.h"
#include "GFontClientMetrics.h"
#include "GLogger.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"

// The number of libraries of one type and the ids of all their sets; both
// emptied first.
TUInt32 GetMetricsInfoForWorkgroupType(GOrchidraSql::TDatabasePtr& db, EWorkgroupType workgroupType,
                                       TUInt32& numWorkgroups, TUInt32Vector& workgroupSetIDs);

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// At most one report a week.
constexpr TUInt64 kSecondsBetweenReports = 7 * 24 * 60 * 60;
// What this build reports as its platform.
const char* const kPlatform = "linux";

// Counts by font type; Outline (3) and invalid types have no key.
typedef std::array<std::int64_t, kFontType_TrueTypeCollection + 1> TTypeCounts;

// A template because the totals and the active counts go into two different classes that share
// these field names. FillFonts calls it once for each.
template <typename TFormatCounts>
void SetFormatCounts(const TTypeCounts& byType, TFormatCounts& counts)
{
    counts.ot_ps = byType[kFontType_OpenTypePostscript];
    counts.ot_tt = byType[kFontType_OpenTypeTrueType];
    counts.tt = byType[kFontType_TrueType];
    counts.ps = byType[kFontType_Postscript];
    counts.ps_mm = byType[kFontType_PostscriptMultipleMaster];
    counts.ttc = byType[kFontType_TrueTypeCollection];
    counts.cid = byType[kFontType_DoubleByteCID];
    counts.ocf = byType[kFontType_DoubleByteOCF];
    counts.unknown = byType[kFontType_Unknown];
}

// Ignores a type outside the counted range instead of reporting it. This test also keeps the index
// inside the array, whose last slot is kFontType_TrueTypeCollection.
void CountType(EFontType type, TTypeCounts& byType)
{
    if (type >= kFontType_Unknown && type <= kFontType_TrueTypeCollection && type != kFontType_PostscriptOutline)
        ++byType[type];
}

// Copies counters and settings from the preferences into a local record and attaches it only once
// every read has succeeded. The counters are read without being reset, since ResetCounters may run
// only after the report has been posted.
TUInt32 FillGeneral(GOrchidraPreferences& preferences, GFontClientMetrics& metrics)
{
    GFontClientGeneralMetrics general;
    TUInt32 count = 0;
// Builds the getter's name by token pasting: (AppLaunches, app_num_launches) calls
// preferences.GetNumAppLaunches(count) and stores the result in general.app_num_launches. It
// expands to complete statements, so the uses take no semicolon. A counter added here needs a
// matching line in ResetCounters, or it will carry over into the next report.
#define FM_METRICS_COUNTER(Name, field)                                         \
    CHK_ERR(kError, kLogId, preferences.GetNum##Name(count));                   \
    general.field = static_cast<std::int64_t>(count);
    FM_METRICS_COUNTER(AppLaunches, app_num_launches)
    FM_METRICS_COUNTER(Archives, archive_archive)
    FM_METRICS_COUNTER(Restores, archive_restore)
    FM_METRICS_COUNTER(GlyphWindowUses, glyphwindow_num_uses)
    FM_METRICS_COUNTER(KinseekerUses, kinseeker_num_uses)
    FM_METRICS_COUNTER(TempFontsInvocations, tempfonts_num_invoked)
    FM_METRICS_COUNTER(CacheCleanerUses, cachecleaner_num_uses)
    FM_METRICS_COUNTER(HelpUses, help_num_uses)
    FM_METRICS_COUNTER(CollectUses, collect_num_uses)
    FM_METRICS_COUNTER(QuickSearchUses, quicksearch_num_uses)
    FM_METRICS_COUNTER(FindUses, find_num_uses)
#undef FM_METRICS_COUNTER
    bool flag = false;
    CHK_ERR(kError, kLogId, preferences.GetIsGoogleWebFontsEnabled(flag));
    general.google_fonts_enabled = flag;
    CHK_ERR(kError, kLogId, preferences.GetVaultIsInDefaultLocation(flag));
    general.vault_defaultlocation = flag;
    CHK_ERR(kError, kLogId, preferences.GetIsFamilyViewOn(flag));
    general.family_view = flag;
    std::string text;
    CHK_ERR(kError, kLogId, preferences.GetPreviewMode(text));
    general.preview_mode = text;
    // The string is reused, so it is emptied to keep the preview mode from showing up as the
    // language.
    text.clear();
    CHK_ERR(kError, kLogId, preferences.GetAppLanguage(text));
    general.app_language = text;
    metrics.general = general;
    return CoreErrorCodes::kSuccess;
}

// Every fact must be available: if one system call fails, the error ends the report and nothing is
// posted. The counters and the old report time then stay, so the next run tries again.
TUInt32 FillSystem(GFontClientMetrics& metrics)
{
    GFontClientSystemMetrics system;
    system.platform = kPlatform;
    std::string version;
    CHK_ERR(kError, kLogId, GSystem::OSGetVersionString(version));
    system.os_version = version;
    unsigned int cores = 0;
    CHK_ERR(kError, kLogId, GSystem::OSGetNumCPUCores(cores));
    system.cpu_cores = static_cast<std::int64_t>(cores);
    unsigned long long speed = 0;
    CHK_ERR(kError, kLogId, GSystem::OSGetCPUSpeed(speed));
    system.cpu_speed = static_cast<std::int64_t>(speed);
    unsigned long long memory = 0;
    CHK_ERR(kError, kLogId, GSystem::OSGetTotalMemory(memory));
    system.total_memory = static_cast<std::int64_t>(memory);
    std::string language;
    CHK_ERR(kError, kLogId, GSystem::OSGetLanguageCode(language));
    system.language = language;
    // A constant, not a measurement of the machine.
    system.cpu_bits = 64;
    metrics.system = system;
    return CoreErrorCodes::kSuccess;
}

// Each count is fetched into the same variable and stored before the next query overwrites it, so
// a query and the assignment after it have to stay together.
TUInt32 FillAttributes(GOrchidraSql::TDatabasePtr& db, GFontClientMetrics& metrics)
{
    GFontClientAttributesMetrics attributes;
    TUInt32 count = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetCountOfFontsWithCustomClassifications(db, count));
    attributes.custom_classifications_assigned_count = static_cast<std::int64_t>(count);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetCountOfFontsWithCustomFoundries(db, count));
    attributes.custom_foundries_assigned_count = static_cast<std::int64_t>(count);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetCountOfFontsWithCustomStyles(db, count));
    attributes.custom_styles_assigned_count = static_cast<std::int64_t>(count);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetCountOfFontsWithCustomTags(db, count));
    attributes.custom_tags_assigned_count = static_cast<std::int64_t>(count);
    metrics.attributes = attributes;
    return CoreErrorCodes::kSuccess;
}

// Sorts every font three ways in a single pass: by where it comes from, by type, and by type among
// the active ones. The info is fetched for all ids in one call instead of one call per font.
TUInt32 FillFonts(GOrchidraSql::TDatabasePtr& db, GFontClientMetrics& metrics)
{
    std::vector<TUInt32> fontIDs;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetAllFontIDs(db, fontIDs));
    std::vector<GFontActivationUtils::SFontInfo> fontInfos;
    CHK_ERR(kError, kLogId, GFontActivationUtils::GetSharedInstance().GetSFontInfo(fontIDs, fontInfos));

    std::int64_t system = 0, vault = 0, inPlace = 0, typekit = 0, corrupt = 0, activeSystem = 0;
    // The braces matter: they set every slot to zero, while a plain std::array declaration of this
    // element type would leave the counts undefined.
    TTypeCounts types{};
    TTypeCounts activeTypes{};
    for (const GFontActivationUtils::SFontInfo& info : fontInfos)
    {
        // Active means any mode except the two inactive ones, so a mode added to the enum later
        // would count as active.
        const bool isActive =
            info.mode != kActivationMode_inactive && info.mode != kActivationMode_inactiveUserPermanent;
        // The first match wins. A system font is counted as system whatever its location, and
        // never also as vault or in place.
        if (info.systemFontKind != kSystemFontKind_None)
        {
            ++system;
            if (isActive)
                ++activeSystem;
        }
        else if (info.location == kLocationType_Vault)
            ++vault;
        else if (info.location == kLocationType_LeftInPlace)
            ++inPlace;
        else if (info.location == kLocationType_Typekit)
            ++typekit;
        else if (info.location == kLocationType_LeftInPlaceCorrupt)
            ++corrupt;
        // Runs for every font, including those whose location matched no branch above. Such a
        // font, for example one in kLocationType_LeftInPlaceTemporary, appears in the total and
        // the types but under no origin, so the origins needn't add up to the total.
        CountType(info.fontType, types);
        if (isActive)
            CountType(info.fontType, activeTypes);
    }
    unsigned int favorites = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetNumberOfFavoriteFonts(db, favorites));

    GFontClientFontCountMetrics counts;
    // The total is the number of ids in the database. Two TrueType faces and one Outline face give
    // a total of 3 but a tt count of 2, because CountType passes over Outline.
    counts.total = static_cast<std::int64_t>(fontIDs.size());
    counts.system = system;
    counts.vault = vault;
    counts.inplace = inPlace;
    counts.typekit = typekit;
    counts.corrupt = corrupt;
    counts.favorite = static_cast<std::int64_t>(favorites);
    GFontClientFontTypeCountMetrics typeCounts;
    SetFormatCounts(types, typeCounts);
    GFontClientFontActivationCountMetrics activations;
    // Active counts by origin are kept for system fonts only; the remaining activation fields are
    // by type.
    activations.system = activeSystem;
    SetFormatCounts(activeTypes, activations);
    GFontClientFontMetrics fonts;
    fonts.counts = counts;
    fonts.types = typeCounts;
    fonts.activations = activations;
    metrics.fonts = fonts;
    return CoreErrorCodes::kSuccess;
}

// Gathers the libraries type by type, then asks of every set found whether it is an app set. Sets
// are counted over all three library types together, not for each type.
TUInt32 FillLibraries(GOrchidraSql::TDatabasePtr& db, GFontClientMetrics& metrics)
{
    TUInt32Vector allSetIDs;
    TUInt32 counts[3] = {0, 0, 0};
    // The order is fixed by the use below: slot 0 feeds local_personal_count, slot 1
    // vellumix_count and slot 2 cohortia_count. Reordering the types would swap the reported
    // numbers without any error.
    const EWorkgroupType types[3] = {kWorkgroupType_LocalPersonal, kWorkgroupType_FontServer,
                                     kWorkgroupType_Cohortia};
    for (int i = 0; i < 3; ++i)
    {
        TUInt32Vector setIDs;
        CHK_ERR(kError, kLogId, GetMetricsInfoForWorkgroupType(db, types[i], counts[i], setIDs));
        allSetIDs.insert(allSetIDs.end(), setIDs.begin(), setIDs.end());
    }
    std::int64_t sets = 0;
    std::int64_t appSets = 0;
    for (TUInt32 setID : allSetIDs)
    {
        bool isAppSet = false;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetIsAppSet(db, setID, isAppSet));
        // Both operands are variables of the same type, so the conditional names the variable
        // itself and the increment reaches it. With 5 sets of which 2 are app sets, this ends with
        // sets at 3 and appSets at 2.
        ++(isAppSet ? appSets : sets);
    }
    GFontClientLibraryMetrics libraries;
    libraries.local_personal_count = static_cast<std::int64_t>(counts[0]);
    libraries.vellumix_count = static_cast<std::int64_t>(counts[1]);
    libraries.cohortia_count = static_cast<std::int64_t>(counts[2]);
    // The cast on the first term makes the whole sum 64-bit, since the additions run from left to
    // right; three 32-bit counts can't overflow it.
    libraries.libraries_count = static_cast<std::int64_t>(counts[0]) + counts[1] + counts[2];
    libraries.sets_count = sets;
    libraries.appsets_count = appSets;
    metrics.libraries_sets = libraries;
    return CoreErrorCodes::kSuccess;
}

// Both lists come from the preferences, not from a look at the installed software, so they are as
// current as what was last stored there.
TUInt32 FillPlugins(GOrchidraPreferences& preferences, GFontClientMetrics& metrics)
{
    GFontClientPluginMetrics plugins;
    std::vector<std::string> names;
    CHK_ERR(kError, kLogId, preferences.GetInstalledPlugins(names));
    plugins.installed = names;
    // Emptied between the two reads, so plug-in names can't end up among the host apps.
    names.clear();
    CHK_ERR(kError, kLogId, preferences.GetInstalledHostApps(names));
    plugins.host_apps = names;
    metrics.plugins = plugins;
    return CoreErrorCodes::kSuccess;
}

// Mirrors the counters that FillGeneral reads and also clears the font panel clicks. Settings such
// as the preview mode aren't touched. It stops at the first failure, leaving the later counters as
// they were.
TUInt32 ResetCounters(GOrchidraPreferences& preferences)
{
    CHK_ERR(kError, kLogId, preferences.ResetNumAppLaunches());
    CHK_ERR(kError, kLogId, preferences.ResetNumArchives());
    CHK_ERR(kError, kLogId, preferences.ResetNumRestores());
    CHK_ERR(kError, kLogId, preferences.ResetNumGlyphWindowUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumKinseekerUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumTempFontsInvocations());
    CHK_ERR(kError, kLogId, preferences.ResetNumCacheCleanerUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumHelpUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumCollectUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumQuickSearchUses());
    CHK_ERR(kError, kLogId, preferences.ResetNumFindUses());
    CHK_ERR(kError, kLogId, preferences.ClearFontPanelClicks());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GetMetricsInfoForWorkgroupType(GOrchidraSql::TDatabasePtr& db, EWorkgroupType workgroupType,
                                       TUInt32& numWorkgroups, TUInt32Vector& workgroupSetIDs)
{
    // Both results are reset before the database is even checked, so on every error path the
    // caller sees values from this call and none from an earlier one.
    numWorkgroups = 0;
    workgroupSetIDs.clear();
    CHK_NULL(kError, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    TUInt32Vector workgroupIDs;
    CHK_ERR(kError, kLogId,
            GOrchidraSql::GetWorkgroupIDsByTypes(db, std::set<EWorkgroupType>{workgroupType}, workgroupIDs));
    numWorkgroups = static_cast<TUInt32>(workgroupIDs.size());
    // Without libraries of this type there is nothing to ask for. The set list stays empty and the
    // call succeeds, which is a normal result.
    if (!workgroupIDs.empty())
        CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupSetIDs(db, workgroupIDs, true, false, workgroupSetIDs));
    return CoreErrorCodes::kSuccess;
}

// A default-constructed GDateTime holds the present moment, unlike one built from kEmptyDateTime,
// which SendMetrics uses to mean that no report has been made yet.
GDateTime GRestFontServerProxy::GetCurrentTime()
{
    return GDateTime();
}

// Only posts a report that is already filled. Whether one is due, and what happens to the counters
// afterwards, is decided by the overload that takes the metrics alone.
TUInt32 GRestFontServerProxy::SendMetrics(GFontClientMetrics& metrics, THTTPHeaders& headers)
{
    CHK_ERR(kError, kLogId, CallModel([&] { metrics.post(headers); }));
    return CoreErrorCodes::kSuccess;
}

// Sends the weekly report if it is wanted and due. The order is what keeps the data: everything is
// collected, then posted, then the counters are reset, and the report time is stored last. An
// error in collecting or posting returns before any counter is lost.
TUInt32 GRestFontServerProxy::SendMetrics(const GFontClientMetrics& metrics)
{
    // Read once and used for both the comparison and the stored date, so the next week runs from
    // the start of this call and not from the end of the upload.
    const GDateTime kNow = GetCurrentTime();
    GOrchidraPreferences& preferences = GOrchidraPreferences::GetSharedInstance();
    bool sendMetrics = true;
    CHK_ERR(kError, kLogId, preferences.GetSendMetrics(sendMetrics));
    // When reports are switched off, this counts as success. The report date and the counters stay
    // untouched, so usage goes on adding up in the preferences.
    if (!sendMetrics)
        return CoreErrorCodes::kSuccess;
    // The first run only starts the week.
    GDateTime lastReport(GDateTime::kEmptyDateTime);
    CHK_ERR(kError, kLogId, preferences.GetDateMetricsReported(lastReport));
    if (lastReport.IsEmpty())
    {
        CHK_ERR(kError, kLogId, preferences.SetDateMetricsReported(kNow));
        // With lastReport set to the present, the test below compares now with now plus a week and
        // returns, so the first run sends nothing.
        lastReport = kNow;
    }
    TUInt64 nowSeconds = 0;
    TUInt64 lastSeconds = 0;
    CHK_ERR(kError, kLogId, kNow.GetSecondsSince1970(nowSeconds));
    CHK_ERR(kError, kLogId, lastReport.GetSecondsSince1970(lastSeconds));
    // The week is 604800 seconds: with a last report at 1000000, nothing is sent at 1604799, and a
    // report goes out from 1604800 on. The week is added to the old time rather than the old time
    // subtracted from now, because these are unsigned: after the clock was set back, the
    // difference would wrap to a huge number and look overdue.
    if (nowSeconds < lastSeconds + kSecondsBetweenReports)
        return CoreErrorCodes::kSuccess;

    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(kError, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    THTTPHeaders headers;
    // Fetched before the counting starts, so missing credentials end the call before the database
    // is searched.
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, false));
    // Starts from a copy of the caller's metrics. Whatever the Fill steps don't set goes out as
    // the caller gave it, and the caller's own object stays unchanged.
    GFontClientMetrics report(metrics);
    std::string clientVersion;
    CHK_ERR(kError, kLogId, GAgentAppController::GetSharedInstance().GetVersionString(clientVersion));
    report.client_version = clientVersion;
    CHK_ERR(kError, kLogId, FillGeneral(preferences, report));
    CHK_ERR(kError, kLogId, FillSystem(report));
    CHK_ERR(kError, kLogId, FillAttributes(db, report));
    CHK_ERR(kError, kLogId, FillFonts(db, report));
    CHK_ERR(kError, kLogId, FillLibraries(db, report));
    CHK_ERR(kError, kLogId, FillPlugins(preferences, report));
    // Everything up to here only reads. A failed post returns now with the counters and the old
    // date in place, so the same usage is included the next time.
    CHK_ERR(kError, kLogId, SendMetrics(report, headers));

    // A reset cut short keeps the old time, so the next run reports at once.
    CHK_ERR(kError, kLogId, ResetCounters(preferences));
    CHK_ERR(kError, kLogId, preferences.SetDateMetricsReported(kNow));
    return CoreErrorCodes::kSuccess;
}
