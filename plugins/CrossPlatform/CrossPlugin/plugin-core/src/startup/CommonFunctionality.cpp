// Start-up and shutdown of the plug-in core.
#include "CommonFunctionality.h"

#include <string>

#include "AgentAnswerCheck.h"
#include "AgentLauncher.h"
#include "BoundedAgentCall.h"
#include "CPFInterface.h"
#include "CPILoader.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GlyphsealXMP.h"
#include "PlatformStringUtils.h"
#include "PluginBundles.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// Neither count is reset: only the first Startup and the first Shutdown do their work, so the
// plug-in core cannot be started again in the same process.
int32_t sStartupCalls = 0;
int32_t sShutdownCalls = 0;
// The plug-in's own bundle, looked up once.
CFBundleRef sPluginBundle = nullptr;

// The version when the plug-in's bundle cannot be found.
const char* const kUnknownVersion = "x.x.x.x";
// Room for the two fields read from the module's bundle.
constexpr uint32_t kVersionBytes = 1024;
constexpr uint32_t kHostAppBytes = 128;

// Borrowed from the bundle: the caller retains it to keep it. Null when the entry is missing or is
// no string.
CFStringRef InfoString(CFBundleRef bundle, CFStringRef key)
{
    const void* value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// One row per default, in the order they are written.
const struct
{
    const char* key;
    // Chooses SetLongPreferenceForKey; the other rows are written as true or false, from value !=
    // 0.
    bool isLong;
    int32_t value;
} kDefaultPreferences[] = {
    {"EnablePlugin", false, 1},         {"EnableGlyphSeal", false, 1},        {"DialogSuppression", false, 1},
    {"PickBestMatch", false, 1},        {"SupportEmbeddedObjects", false, 1}, {"CloseFontsOnHostAppQuit", false, 1},
    {"CloseFontsOnDocClose", false, 0}, {"ActivateEntireFamilies", false, 0}, {"CS5PanelWidth", true, 260},
    {"CS5PanelHeight", true, 350},      {"DropDownSelection", false, 0},
};
}  // namespace

// The caller releases the result. The buffer starts zeroed, so a module that cannot be read gives
// an empty string rather than null.
CFStringRef GetVersionFromResource(const char* path)
{
    char buffer[kVersionBytes] = {};
    ReadVersionResource(path, sizeof(buffer), buffer);
    return CFStringCreateWithCString(kCFAllocatorDefault, buffer, kCFStringEncodingUTF8);
}

// The key is looked up whole in the bundle's info dictionary; without such an entry the result is
// an empty string, which the caller releases.
CFStringRef GetHostAppFromResource(const char* path)
{
    char buffer[kHostAppBytes] = {};
    ReadFieldFromVersionResource(path, "\\StringFileInfo\\040904b0\\InternalName", sizeof(buffer), buffer);
    return CFStringCreateWithCString(kCFAllocatorDefault, buffer, kCFStringEncodingUTF8);
}

namespace CommonFunctionality
{
// identifier is a string object holding either a bundle identifier or a path; the "com.corvanta."
// prefix tells them apart. A null identifier records null for the version and the host
// application.
StaticPluginInitializer::StaticPluginInitializer(const void* identifier)
{
    auto id = static_cast<CFStringRef>(identifier);
    CFStringRef version = nullptr;
    CFStringRef hostApp = nullptr;
    if (id != nullptr && CFStringHasPrefix(id, CFSTR("com.corvanta.")))
    {
        // The first bundle found is kept for later objects, whatever identifier with this prefix
        // they bring.
        if (sPluginBundle == nullptr)
            sPluginBundle = GetBundleWithIdentifierReliably(id);
        if (sPluginBundle != nullptr)
        {
            version = InfoString(sPluginBundle, CFSTR("CFBundleShortVersionString"));
            hostApp = InfoString(sPluginBundle, CFSTR("HostApp"));
            // InfoString lends its strings, while the other branches create theirs. Retaining here
            // lets one release at the end fit both.
            if (version != nullptr)
                CFRetain(version);
            if (hostApp != nullptr)
                CFRetain(hostApp);
        }
        else
        {
            version = CFStringCreateWithCString(kCFAllocatorDefault, kUnknownVersion, kCFStringEncodingUTF8);
        }
    }
    else if (id != nullptr)
    {
        const std::string path = GetStdString(id);
        version = GetVersionFromResource(path.c_str());
        hostApp = GetHostAppFromResource(path.c_str());
    }
    // The loader needs the bundle identifier, so it is recorded first.
    TressoryGlobals::IdentifyPluginBundleID(id);
    CFStringRef interfaceVersion = CPILoader::GetSharedInstance()->VersionStringRef();
    TressoryGlobals::IdentifyPluginInterfaceVersion(interfaceVersion);
    CFRelease(interfaceVersion);
    TressoryGlobals::IdentifyPluginHostApp(hostApp);
    TressoryGlobals::IdentifyPluginVersion(version);
    if (version != nullptr)
        CFRelease(version);
    if (hostApp != nullptr)
        CFRelease(hostApp);
}

// Writes the defaults only where no preferences exist yet, so stored choices are not overwritten,
// and a row added to the table does not reach users who already have preferences. Returns true
// only when it wrote them.
bool InitializeCommonPreferences()
{
    // An unbound library keeps no preferences: nothing would be written.
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    if (cpf == nullptr || !cpf->IsValid() || cpf->DoPreferencesExist())
        return false;
    for (const auto& row : kDefaultPreferences)
    {
        CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, row.key, kCFStringEncodingUTF8);
        if (row.isLong)
            cpf->SetLongPreferenceForKey(key, row.value);
        else
            cpf->SetPreferenceForKey(key, row.value != 0);
        CFRelease(key);
    }
    return true;
}

namespace
{
// What start-up asks the agent once connected: the login, and the user's
// libraries in a client-server setup.
void CheckTheAgentsUser(CPFInterface* cpf, bool allowDialogs)
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (TressoryGlobals::ArePluginServicesEnabled() && fontManager != nullptr)
        fontManager->SetFontAutoActivationStatus(false);

    // When true, cpf is usable, which is why the message boxes below need no null test of their
    // own.
    const bool checks = cpf != nullptr && cpf->IsValid() && cpf->GetEnabledAutoActivationPref();
    if (TressoryGlobals::ArePluginServicesEnabled() && fontManager != nullptr && checks)
    {
        if (fontManager->IsLoggedIn())
        {
            OutputIndentedAndFormattedString(0, "login check at startup:  Logged in");
        }
        else
        {
            OutputIndentedAndFormattedString(0, "login check at startup:  NOT logged in...");
            OutputIndentedAndFormattedString(0, "Disabling plugin functionality");
            TressoryGlobals::SetLoggedIn(false);
            cpf->ShowNotLoggedInMessageBox(false);
        }
    }
    // Workgroups are asked for only after a login and only in a client-server setup; with a
    // standalone manager the flag stays as it was.
    if (TressoryGlobals::ArePluginServicesEnabled() && checks && fontManager != nullptr && fontManager->IsLoggedIn() &&
        !fontManager->RunningStandalone())
    {
        OutputIndentedAndFormattedString(0, "checking for workgroups at startup");
        if (fontManager->CheckForWorkgroups())
        {
            TressoryGlobals::SetUserHasWorkgroups(true);
        }
        else
        {
            OutputIndentedAndFormattedString(0, "Disabling plugin functionality");
            TressoryGlobals::SetUserHasWorkgroups(false);
            if (allowDialogs)
                cpf->ShowNoWorkgroupsMessageBox();
        }
    }
}

// Startup's argument, kept for the deferred connection, whose callback takes none.
bool sAllowDialogs = true;

// The connection start-up put off because the agent did not answer, made
// at the first document open that finds it answering.
bool ConnectAfterTheAgentAnswers()
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "ConnectAfterTheAgentAnswers");
    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    // An agent that answers but is not compatible, or a library that is not bound, leaves both
    // flags off.
    const bool connected = FontManagerInterface::CompatibleFontManagerIsRunning() && cpf != nullptr && cpf->IsValid();
    TressoryGlobals::SetPluginServicesEnabled(connected);
    TressoryGlobals::SetConnectedToCore(connected);
    if (connected)
    {
        // Startup skips this check when the agent is silent, so it is made up for here.
        CheckTheAgentsUser(cpf, sAllowDialogs);
        FontManagerInterface::CheckSelectWorkgroup();
    }
    OutputIndentedAndFormattedString(-1, "%s() returning %d", "ConnectAfterTheAgentAnswers", connected);
    return connected;
}
}  // namespace

// Returns -1 for a repeated call, the XMP support's own code if that fails, 2 without the shared
// interface and 0 otherwise. A 0 does not mean the plug-in is at work: with a silent agent or an
// unbound library it is returned with services switched off.
int32_t Startup(bool allowDialogs)
{
    OutputIndentedAndFormattedString(1, "Entering %s(allowDialogs=%d)", "Startup", allowDialogs);
    int32_t result = -1;
    // Counted before any work, so a call after a failed first one also returns early.
    if (++sStartupCalls > 1)
    {
        OutputIndentedAndFormattedString(-1, "Early return from %s() because it has been called %d times", "Startup",
                                         sStartupCalls);
        return -1;
    }
    if (const int32_t xmp = InitializeGlyphsealXMP(); xmp != 0)
    {
        OutputIndentedAndFormattedString(-1, "Bailing out of %s because InitializeGlyphsealXMP() returned %d",
                                         "Startup", xmp);
        return xmp;
    }
    // All four states start as true; the steps below withdraw those that turn out not to hold.
    TressoryGlobals::SetLoggedIn(true);
    TressoryGlobals::SetPluginServicesEnabled(true);
    TressoryGlobals::SetConnectedToCore(true);
    TressoryGlobals::SetUserHasWorkgroups(true);

    bool showOldVersion = false;
    // A stopped or hung agent would hold the host at every call: the
    // connection waits for the first document open that finds it answering.
    const bool agentSilent = !AgentAnswerCheck::AgentAnswers();
    sAllowDialogs = allowDialogs;
    if (agentSilent)
    {
        TressoryGlobals::SetPluginServicesEnabled(false);
        TressoryGlobals::SetConnectedToCore(false);
        FontManagerInterface::SetDeferredConnection(&ConnectAfterTheAgentAnswers);
        FontManagerInterface::NameFontManagerBeforeItAnswers();
    }
    else if (!FontManagerInterface::CompatibleFontManagerIsRunning())
    {
        TressoryGlobals::SetPluginServicesEnabled(false);
        TressoryGlobals::SetConnectedToCore(false);
        // Only noted here, as the box needs the interface fetched below and is shown after logging
        // is set up.
        showOldVersion = allowDialogs;
    }

    CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
    // Without the interface there is no logging preference to read, so the early lines are dropped
    // and no log is started.
    if (cpf == nullptr)
    {
        result = 2;
        PluginTraceLogForgetEarlyLines();
        TressoryGlobals::SetPluginServicesEnabled(false);
        TressoryGlobals::SetConnectedToCore(false);
    }
    else
    {
        result = 0;
        const std::string logName = TressoryGlobals::GetPluginHostApp() + ".log";
        InitLogging(logName.c_str());
        // Either way the launch's lines kept so far are settled.
        if (cpf->GetEnabledLoggingPref())
            StartLogging();
        else
            PluginTraceLogForgetEarlyLines();
        if (showOldVersion)
            cpf->ShowTressoryOldVersionMessageBox();
        const int32_t error = cpf->GetError();
        // These codes and an unbound library switch the services off but leave result at 0.
        if (error == 2 || error == 3 || error == 4 || !cpf->IsValid())
        {
            if (allowDialogs)
                cpf->ShowCPFNotFoundMessageBox();
            TressoryGlobals::SetPluginServicesEnabled(false);
            TressoryGlobals::SetConnectedToCore(false);
        }
    }

    // With a silent agent this is left to ConnectAfterTheAgentAnswers. cpf may be null here, which
    // the check allows for.
    if (!agentSilent)
        CheckTheAgentsUser(cpf, allowDialogs);
    FontManagerInterface::CheckSelectWorkgroup();
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "Startup");
    return result;
}

namespace
{
// The activation tracker's part of the host's quit, before the agent link
// goes: deactivate what the plug-in activated when the preferences ask it.
void CloseTrackedFontsAtQuit(bool showProgress)
{
    // Without a bound library the preferences cannot be read, so the tracker is left alone.
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr || !binding->IsValid())
        return;
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    FontManagerInterface* wrapper = FontManagerInterface::GetFontManager();
    // The null test must stand before IsLoggedIn. If a condition fails, the tracker is still told
    // to close its fonts, but with deactivate false.
    const bool deactivate = TressoryGlobals::ArePluginServicesEnabled() && binding->GetCloseFontsOnHostAppQuit() &&
                            binding->GetEnabledAutoActivationPref() && wrapper != nullptr && wrapper->IsLoggedIn();
    (void)tracker->CloseAllFonts(deactivate, showProgress);
}
}  // namespace

void BeginShutdown()
{
    BoundedAgentCall::BeginShutdown();
}

// The order matters: tracked fonts are closed while the agent link and the shared objects still
// exist, and logging stops last so that the steps before it can write. The result is -1 on every
// call, and only the first call does the work.
int32_t Shutdown()
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "Shutdown");
    if (++sShutdownCalls == 1)
    {
        BeginShutdown();
        CloseTrackedFontsAtQuit(false);
        FontManagerInterface::OnHostAppShuttingDown(false);
        TressoryGlobals::CleanUpOnShutdown();
        TressoryGlobals::DeleteSharedFontActivationTracker();
        TerminateGlyphsealXMP();
        StopLogging();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "Shutdown");
    return -1;
}
}  // namespace CommonFunctionality
