// Start-up and shutdown: who the plug-in is, the preferences of a fresh
// user, the once-only rule, and services switched off when the agent or a
// library is missing. Each scenario runs in a process of its own.

#include <gtest/gtest.h>

#include <string>

#include "CPFInterface.h"
#include "CommonFunctionality.h"
#include "FmTestSandbox.h"
#include "PlatformStringUtils.h"
#include "PluginCoreAgentFixtures.h"
#include "PluginCoreBundleFixtures.h"
#include "PluginCoreIsolation.h"
#include "TressoryGlobals.h"

namespace
{
CFStringRef S(const std::string& text)
{
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Joins host, version and interface version with bars so that an empty part stays visible: "|3.1|"
// means no host, version 3.1 and no interface version.
std::string Identity()
{
    return TressoryGlobals::GetPluginHostApp() + "|" + TressoryGlobals::GetPluginVersion() + "|" +
           TressoryGlobals::GetPluginInterfaceVersion();
}

// The eleven defaults as the binding reads them back.
std::string Preferences(CPFInterface* cpf)
{
    // Nine settings give one digit each in the order listed, followed by panel width and height.
    // In "111111000 260 350" the first six settings are on, and CloseFontsOnDocClose,
    // ActivateEntireFamilies and DropDownSelection are 0.
    std::string out;
    for (const char* key :
         {"EnablePlugin", "EnableGlyphSeal", "DialogSuppression", "PickBestMatch", "SupportEmbeddedObjects",
          "CloseFontsOnHostAppQuit", "CloseFontsOnDocClose", "ActivateEntireFamilies", "DropDownSelection"})
        out += std::to_string(cpf->GetPreferenceForKey(S(key)));
    return out + " " + std::to_string(cpf->GetLongPreferenceForKey(CFSTR("CS5PanelWidth"))) + " " +
           std::to_string(cpf->GetLongPreferenceForKey(CFSTR("CS5PanelHeight")));
}
}  // namespace

TEST(CommonFunctionality, RecordsWhoThePluginIs)
{
    const struct
    {
        const char* name;
        // A function rather than a string, because the bundle or module folder has to be created
        // inside the isolated process, just before the initializer needs it.
        std::function<std::string()> identifier;
        std::string identity;
    } cases[] = {
        {"bundle found",
         []
         {
             MakePluginBundle("InDesignCC2017", "5.2");
             return std::string(kTestPluginIdentifier);
         },
         "InDesignCC2017|5.2|"},
        {"bundle missing, host from the identifier",
         [] { return std::string("com.corvanta.AutoActivationPlugin.AI19"); }, "IllustratorCC2015|x.x.x.x|"},
        {"bundle missing, unknown identifier", [] { return std::string("com.corvanta.Unknown"); }, "|x.x.x.x|"},
        {"a module path",
         []
         {
             // Only a version is written to this property list, so the version is found while the
             // host stays empty.
             const std::string folder = FmTestMakeTempFolder("module") + "/Module.bundle";
             RunShell("mkdir -p '" + folder + "'");
             WriteWholeFile(folder + "/Info.plist",
                            "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key>"
                            "<string>3.1</string></dict></plist>");
             return folder;
         },
         "|3.1|"},
    };
    for (const auto& c : cases)
    {
        // The lambda runs in the isolated process and only its returned text comes back, so all
        // state to be checked has to be put into that string.
        const std::string text = RunIsolated(
            [&]
            {
                ForgetAgent();
                // Must come before the initializer: the call may create the very bundle from which
                // the identity is read.
                const std::string identifier = c.identifier();
                CommonFunctionality::StaticPluginInitializer initializer(S(identifier));
                return Identity() + " id=" + GetStdString(TressoryGlobals::GetPluginBundleIdentifier());
            });
        // Compares only the part before " id=". The identifier itself is appended to the text but
        // not checked here.
        EXPECT_EQ(c.identity, text.substr(0, text.find(" id="))) << c.name;
    }
}

TEST(CommonFunctionality, AFreshUserGetsExactlyTheDefaultsAndExistingOnesAreNeverOverwritten)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            MakeDialogFramework(MakePluginBundle());
            CommonFunctionality::StaticPluginInitializer initializer(S(kTestPluginIdentifier));
            CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
            // Asked before the first initialization, which writes the defaults and would turn the
            // answer to 1. The text is built in separate statements to keep this order fixed.
            std::string out = "exists=" + std::to_string(cpf->DoPreferencesExist());
            out += " wrote=" + std::to_string(CommonFunctionality::InitializeCommonPreferences());
            out += " " + Preferences(cpf);
            // Changes one switch and one number away from their defaults, so that a second
            // initialization that overwrote anything would show up in the final read.
            cpf->SetPreferenceForKey(CFSTR("EnablePlugin"), false);
            cpf->SetLongPreferenceForKey(CFSTR("CS5PanelWidth"), 400);
            out += " again=" + std::to_string(CommonFunctionality::InitializeCommonPreferences());
            return out + " " + Preferences(cpf);
        });
    // The first initialization writes and returns 1; the second returns 0 and leaves the changed
    // values, so only the first digit and the width differ between the two lists.
    EXPECT_EQ("exists=0 wrote=1 111111000 260 350 again=0 011111000 400 350", text);
}

TEST(CommonFunctionality, PreferencesOfAnEarlierRunKeepEvenTheirMissingKeys)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            MakeDialogFramework(MakePluginBundle());
            CommonFunctionality::StaticPluginInitializer initializer(S(kTestPluginIdentifier));
            CPFInterface* cpf = TressoryGlobals::GetSharedCPFInterface();
            // An earlier run wrote one key only.
            cpf->SetLongPreferenceForKey(CFSTR("CS5PanelHeight"), 99);
            // A single stored key is enough for the preferences to count as existing. The call
            // returns false, and the height stays 99 instead of becoming the default 350.
            const bool wrote = CommonFunctionality::InitializeCommonPreferences();
            return std::to_string(wrote) + " " + std::to_string(cpf->GetLongPreferenceForKey(CFSTR("CS5PanelHeight")));
        });
    EXPECT_EQ("0 99", text);
}

TEST(CommonFunctionality, WithoutAgentOrLibrariesStartupSwitchesServicesOffAndRunsOnce)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string framework = MakeDialogFramework(MakePluginBundle());
            // The environment and the script file are in place before Startup, so the message box
            // is answered from the script and the request is logged, with nobody needed to press a
            // button.
            setenv("CPF_SCRIPTED_UI_SCRIPT", (framework + "/../script").c_str(), 1);
            setenv("CPF_SCRIPTED_UI_LOG", (framework + "/../requests").c_str(), 1);
            WriteWholeFile(framework + "/../script", "MessageBox button 0\n");
            // Opened before the initializer and kept until the end, so the captured trace covers
            // both startups and both shutdowns.
            ScopedTraceCapture trace;
            CommonFunctionality::StaticPluginInitializer initializer(S(kTestPluginIdentifier));
            CommonFunctionality::InitializeCommonPreferences();
            // A missing agent is not a startup error: the first call still returns 0 and merely
            // leaves the services off.
            const int32_t first = CommonFunctionality::Startup(true);
            // Read before the second Startup, so a box found in the log can only come from the
            // first call.
            const std::string requests = ReadWholeFile(framework + "/../requests");
            // Looks up the header through the localization the plug-in has, so the check does not
            // depend on the language of the text.
            CFStringRef oldVersion =
                TressoryGlobals::GetSharedCPFInterface()->LocalizedString(CFSTR("TressoryOldVersionHeader"));
            const bool shownOldVersion = requests.find(GetStdString(oldVersion)) != std::string::npos;
            // The repeated call is refused with -1 and leaves a trace line that names the call
            // count.
            const int32_t second = CommonFunctionality::Startup(true);
            const bool early = trace.Contains("Early return from Startup() because it has been called 2 times");
            const std::string flags = std::to_string(TressoryGlobals::ArePluginServicesEnabled()) +
                                      std::to_string(TressoryGlobals::ConnectedToCore());
            const int32_t down = CommonFunctionality::Shutdown();
            // A second shutdown is allowed but must not clean up again; the trace is read after
            // both calls so that the count below would reveal it.
            CommonFunctionality::Shutdown();
            const std::string log = trace.Text();
            size_t cleanups = 0;
            // Counts every occurrence by resuming one character after the last match.
            for (size_t at = log.find("Entering CleanUpOnShutdown"); at != std::string::npos;
                 at = log.find("Entering CleanUpOnShutdown", at + 1))
                ++cleanups;
            return std::to_string(first) + " " + std::to_string(second) + " early=" + std::to_string(early) +
                   " oldVersionBox=" + std::to_string(shownOldVersion) + " flags=" + flags +
                   " down=" + std::to_string(down) + " cleanups=" + std::to_string(cleanups) +
                   " identity=" + std::to_string(TressoryGlobals::GetPluginBundleIdentifier() == nullptr);
        });
    // "flags=00" stands for services disabled and no connection to the core. "identity=1" means
    // the bundle identifier is null again after shutdown.
    EXPECT_EQ("0 -1 early=1 oldVersionBox=1 flags=00 down=-1 cleanups=1 identity=1", text);
}

TEST(CommonFunctionality, WithoutTheDialogLibraryStartupRunsAndShowsNothing)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            // Makes the bundle without the dialog framework, the one piece of setup that differs
            // from the tests above.
            MakePluginBundle();
            CommonFunctionality::StaticPluginInitializer initializer(S(kTestPluginIdentifier));
            const bool wrote = CommonFunctionality::InitializeCommonPreferences();
            const int32_t result = CommonFunctionality::Startup(false);
            return std::to_string(wrote) + " " + std::to_string(result) + " " +
                   std::to_string(TressoryGlobals::GetSharedCPFInterface()->GetError()) + " " +
                   std::to_string(TressoryGlobals::ArePluginServicesEnabled());
        });
    // In order: no defaults were written, Startup still returned 0, the interface reports error 2,
    // and services are off. Unlike the fresh user with the library, the first initialization
    // returns false here.
    EXPECT_EQ("0 0 2 0", text);
}
