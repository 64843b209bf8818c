// The dialog-library binding: where it finds the library, its error codes,
// the fallbacks without it, and the message boxes through the scripted
// dialog program. Each scenario runs in a process of its own: the library
// keeps its state for the life of a process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CPFInterface.h"
#include "FmTestSandbox.h"
#include "PlatformStringUtils.h"
#include "PluginCoreAgentFixtures.h"
#include "PluginCoreBundleFixtures.h"
#include "PluginCoreIsolation.h"
#include "TressoryGlobals.h"

namespace
{
// The caller owns the string. The tests call this inside isolated runs and leave the strings to
// the end of that process.
CFStringRef S(const std::string& text)
{
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// The binding as start-up makes it, for the plug-in bundle of the test.
CPFInterface* Bind(const char* hostApp = "InDesignCC2017")
{
    // The object is not deleted by the tests and lives until its process ends. The constructor
    // looks for the library, so the folders, stubs and agent of a scenario have to be in place
    // before this call.
    return new CPFInterface(S(hostApp), S("5.2"), S(kTestPluginIdentifier), S("9.9"));
}

// Escapes text the way it appears in the XML of the request log, so that it can be searched for
// there. Working character by character keeps the ampersand of a new entity from being escaped
// again.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

// The scripted program's request log and script, beside the framework.
struct SScripted
{
    // Both files land in the folder that holds the given directory, which has to exist for the
    // ".." step to resolve. The variables are set once both paths are built, and before a box is
    // shown, so that the dialog program can find them.
    explicit SScripted(const std::string& framework) : script(framework + "/../script"), log(framework + "/../requests")
    {
        setenv("CPF_SCRIPTED_UI_SCRIPT", script.c_str(), 1);
        setenv("CPF_SCRIPTED_UI_LOG", log.c_str(), 1);
    }
    // Call this before each box. Removing the log makes Requests() return only what was asked
    // after this answer was set; a log that does not exist yet is no problem, as the result of
    // unlink is ignored.
    void Answer(const std::string& line)
    {
        WriteWholeFile(script, line + "\n");
        unlink(log.c_str());
    }
    // The tests read an empty result as "no box was shown".
    std::string Requests() const { return ReadWholeFile(log); }
    std::string script, log;
};
}  // namespace

// No framework is made and the agent is forgotten, so the binding finds nothing. The results
// travel back from the isolated process as one string, which is why they are all joined and
// compared at once.
TEST(CPFInterface, WithoutTheLibraryEveryWrapperAnswersItsFallback)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            CPFInterface* cpf = Bind();
            // Outputs start with recognisable values: this string and the 5 in workgroup must come
            // back unchanged, which proves that the fallbacks do not write to them.
            CFStringRef answer = CFSTR("untouched");
            const int32_t asked = cpf->AskForOneString(nullptr, nullptr, CFSTR("placeholder"), &answer);
            CFStringRef localized = cpf->LocalizedString(CFSTR("SomeKey"));
            int32_t workgroup = 5;
            // The fallbacks are not all zero: the message boxes answer 1, and the offline-fonts
            // question counts as answered with yes. A caller thus goes on as if the first button
            // had been pressed.
            std::string out = "error=" + std::to_string(cpf->GetError()) + " valid=" + std::to_string(cpf->IsValid()) +
                              " shared=" + std::to_string(cpf->IsShared()) +
                              " autoActivation=" + std::to_string(cpf->GetEnabledAutoActivationPref()) +
                              " long=" + std::to_string(cpf->GetLongPreferenceForKey(CFSTR("CS5PanelWidth"))) +
                              " string=" + std::to_string(cpf->GetStringPreferenceForKey(CFSTR("X")) == nullptr) +
                              " exists=" + std::to_string(cpf->DoPreferencesExist()) +
                              " box=" + std::to_string(cpf->ShowMessageBox(CFSTR("H"), CFSTR("M"), 2)) +
                              " ask=" + std::to_string(asked) + "/" + GetStdString(answer) +
                              " localized=" + GetStdString(localized) +
                              " select=" + std::to_string(cpf->ShowSelectWorkgroup(nullptr) == nullptr) +
                              " command=" + std::to_string(cpf->ShowCommandBox(nullptr, &workgroup)) + "/" +
                              std::to_string(workgroup) + " workgroup=" + std::to_string(cpf->GetCurrentWorkgroupID()) +
                              " yes=" + std::to_string(cpf->ShowSomeFontsOfflineMessageBox()) +
                              " ok=" + std::to_string(cpf->ShowConnectionLostMessageBox());
            // LocalizedString hands over a reference to release, also when it falls back to the
            // key itself.
            CFRelease(localized);
            return out;
        });
    EXPECT_EQ(
        "error=2 valid=0 shared=0 autoActivation=0 long=0 string=1 exists=0 box=1 ask=-1/untouched "
        "localized=SomeKey select=1 command=0/5 workgroup=0 yes=1 ok=1",
        text);
}

// The error code tells the causes apart: 3 for a refused version, 1 for a failed initialisation, 2
// when no library is found and 0 when bound. In both rows here the binding must be invalid and
// hold no OS data, although a library was present.
TEST(CPFInterface, ALibraryThatRefusesTheVersionOrFailsItsInitialisationIsNotBound)
{
    const struct
    {
        const char* library;
        int error;
    } cases[] = {{FM_STUB_REFUSING, 3}, {FM_STUB_FAILING, 1}};
    for (const auto& c : cases)
    {
        const std::string text = RunIsolated(
            [&]
            {
                ForgetAgent();
                // The stub goes into the plug-in bundle before Bind, as the search takes place in
                // the constructor.
                MakeStubDialogFramework(MakePluginBundle(), c.library);
                CPFInterface* cpf = Bind();
                return std::to_string(cpf->GetError()) + " " + std::to_string(cpf->IsValid()) + " " +
                       std::to_string(cpf->GetOpaqueOsData() == nullptr);
            });
        EXPECT_EQ(std::to_string(c.error) + " 0 1", text) << c.library;
    }
}

// Each row ends in a short text: "1:" and the description the dialog program was asked to show, or
// "0:" when the log holds no description.
TEST(CPFInterface, ALibraryThatCannotBeBoundIsReportedThroughItsBundlesDialogProgram)
{
    // The plug-in's own text, shown by the program beside the library found;
    // without any library there is no program to show it.
    const char* const kKey =
        "The Corvanta plug-in could not locate a running copy of the Typewarden application. "
        "Auto-activation plug-in functionality will be disabled.";
    const struct
    {
        const char* name;
        const char* library;  // null: none anywhere
        const char* shown;
    } cases[] = {
        {"refusing the version", FM_STUB_REFUSING, "1:Typewarden is not running here."},
        {"failing its initialisation", FM_STUB_FAILING, "1:Typewarden is not running here."},
        {"no library", nullptr, "0:"},
    };
    for (const auto& c : cases)
    {
        const std::string text = RunIsolated(
            [&]
            {
                ForgetAgent();
                const std::string frameworks = MakePluginBundle();
                // Cuts the last path component, so that Resources lies beside the frameworks
                // folder in the bundle.
                const std::string bundle = frameworks.substr(0, frameworks.rfind('/'));
                RunShell("mkdir -p '" + bundle + "/Resources'");
                // Maps the plug-in's text to a different one. Seeing the replacement in the
                // request proves that the text was looked up in this file and not shown as it is
                // written in the code.
                WriteWholeFile(bundle + "/Resources/NonLocalized.strings",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" +
                                   std::string(kKey) +
                                   "</key><string>Typewarden is not running here.</string></dict></plist>\n");
                if (c.library != nullptr)
                {
                    const std::string framework = MakeStubDialogFramework(frameworks, c.library);
                    // The scripted program is put into the stub framework under the name of the
                    // dialog program, so a library that could not be bound still has a program
                    // beside it that can show the message.
                    RunShell("cp '" FM_PLUGINS_SCRIPTED_UI_PATH "' '" + framework + "/CorvantaPluginsUI'");
                }
                TressoryGlobals::IdentifyPluginBundleID(S(kTestPluginIdentifier));
                // Takes the frameworks folder and not the framework, because the last row has
                // none. The script and log therefore lie directly in the bundle folder.
                SScripted scripted(frameworks);
                scripted.Answer("MessageBox button 0");
                CPFInterface* cpf = Bind();
                cpf->ShowCPFNotFoundMessageBox();
                // Takes the first string element after the Description key. The 8 is the length of
                // the opening string tag, so the text begins at open + 8 and runs up to the
                // closing tag.
                const std::string requests = scripted.Requests();
                const std::string description = "<key>Description</key>";
                const size_t at = requests.find(description);
                if (at == std::string::npos)
                    return std::string("0:");
                const size_t open = requests.find("<string>", at);
                const size_t close = requests.find("</string>", open);
                return "1:" + requests.substr(open + 8, close - open - 8);
            });
        EXPECT_EQ(c.shown, text) << c.name;
    }
}

// Uses a host name other than Bind's default, so the host read back from the properties must have
// come from the argument. The interface version 9.9 is likewise the last argument given in Bind.
TEST(CPFInterface, BindsThePrivateCopyAndHandsItTheIdentity)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string framework = MakeDialogFramework(MakePluginBundle());
            CPFInterface* cpf = Bind("PhotoshopCC2016");
            // The expected address is built from the path with links resolved, since the temporary
            // folder may be reached through a link. It must also end in a slash, as a directory
            // URL does.
            char real[4096];
            realpath(framework.c_str(), real);
            const std::string url = GetStdString(
                static_cast<CFStringRef>(CFDictionaryGetValue(cpf->GetProperties(), CFSTR("FrameworkURL"))));
            return "error=" + std::to_string(cpf->GetError()) + " valid=" + std::to_string(cpf->IsValid()) +
                   " shared=" + std::to_string(cpf->IsShared()) +
                   " url=" + std::to_string(url == "file://" + std::string(real) + "/") + " host=" +
                   GetStdString(
                       static_cast<CFStringRef>(CFDictionaryGetValue(cpf->GetProperties(), CFSTR("HostApp")))) +
                   " interface=" +
                   GetStdString(static_cast<CFStringRef>(
                       CFDictionaryGetValue(cpf->GetProperties(), CFSTR("CorvantaPluginInterfaceVersion")))) +
                   " embedded=" + std::to_string(cpf->GetSupportEmbeddedObjects());
        });
    EXPECT_EQ("error=0 valid=1 shared=0 url=1 host=PhotoshopCC2016 interface=9.9 embedded=1", text);
}

// No plug-in bundle is made here, so the running agent is the one lead to the library. The result
// still counts as not shared.
TEST(CPFInterface, FindsTheLibraryInTheRunningAgentsPluginFiles)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string folder = FmTestMakeTempFolder("agent");
            // Has to stay alive until Bind is done: the pid file names this process by its pid,
            // start time and executable.
            FakeRunningAgent agent(folder);
            WritePidFile(agent.Pid(), ProcessStartTimeOf(agent.Pid()), agent.Exe());
            MakeDialogFramework(folder + "/PluginFiles");
            CPFInterface* cpf = Bind();
            return std::to_string(cpf->GetError()) + " " + std::to_string(cpf->IsValid()) + " " +
                   std::to_string(cpf->IsShared());
        });
    EXPECT_EQ("0 1 0", text);
}

// Every row is shown twice, once with the first button pressed and once with the last. Checked are
// the returned value, the localised header and message in the request, and which buttons were
// offered.
TEST(CPFInterface, MessageBoxesShowTheirKeysAndButtons)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string framework = MakeDialogFramework(MakePluginBundle());
            SScripted scripted(framework);
            CPFInterface* cpf = Bind();
            // Static so that the query below can read it without a capture; the loop sets it for
            // each row before showing the box.
            static int sMode = 0;  // 0 no facade, 1 standalone, 2 client
            // The return value says whether there is a facade at all, and the argument which kind.
            // Mode 0 returns false, and the boxes that depend on the kind then show nothing and
            // answer 0.
            CPFInterface::SetStandaloneQuery(
                [](bool& standalone)
                {
                    standalone = sMode == 1;
                    return sMode != 0;
                });
            const struct
            {
                const char* name;
                int mode;
                // Some of the calls return a bool and are cast to int, so that one signature and
                // one comparison serve the whole table.
                std::function<int(CPFInterface&)> show;
                // May be null only together with message, as the key loop below reads the first
                // character of both. An empty string means that the box has no header to check.
                const char* header;   // null: none shown
                const char* message;  // null: nothing shown at all
                // Two stands for a box with a Yes button, one for a box with OK, zero for no box.
                int buttons;
                // Equal to lastButton when there is one button, since both passes then press the
                // same one. The login boxes without an offer expect 0 even for OK, because no
                // login was agreed to.
                int firstButton;  // the result when the first button is pressed
                int lastButton;   // the result when the last one is
            } cases[] = {
                {"font manager not found", 0, [](CPFInterface& c) { return c.ShowFontManagerNotFoundMessageBox(); },
                 "FontManagerNotFoundHeader", "FontManagerNotFoundMessage", 1, 1, 1},
                {"old version", 0, [](CPFInterface& c) { return c.ShowTressoryOldVersionMessageBox(); },
                 "TressoryOldVersionHeader", "TressoryOldVersionMessage", 1, 1, 1},
                {"connection lost", 0, [](CPFInterface& c) { return c.ShowConnectionLostMessageBox(); },
                 "ConnectionLostHeader", "ConnectionLostMessage", 1, 1, 1},
                {"not logged in, offer", 0, [](CPFInterface& c) { return int(c.ShowNotLoggedInMessageBox(true)); },
                 "NotLoggedInHeader", "NotLoggedInOfferLoginMessage", 2, 1, 0},
                {"not logged in", 0, [](CPFInterface& c) { return int(c.ShowNotLoggedInMessageBox(false)); },
                 "NotLoggedInHeader", "NotLoggedInPluginDisabledMessage", 1, 0, 0},
                {"logged off, offer", 0, [](CPFInterface& c) { return int(c.ShowLoggedOffMessageBox(true)); },
                 "LoggedOffHeader", "LoggedOffOfferLoginMessage", 2, 1, 0},
                {"logged off", 0, [](CPFInterface& c) { return int(c.ShowLoggedOffMessageBox(false)); },
                 "LoggedOffHeader", "LoggedOffPluginDisabledMessage", 1, 0, 0},
                {"agent missing, standalone", 1,
                 [](CPFInterface& c) { return int(c.ShowCoreAgentMissingMessageBox()); }, "TLCoreAgentMissingHeader",
                 "TLCoreAgentMissingMessage", 2, 1, 0},
                {"agent missing, client", 2, [](CPFInterface& c) { return int(c.ShowCoreAgentMissingMessageBox()); },
                 "VDCoreAgentMissingHeader", "VDCoreAgentMissingMessage", 2, 1, 0},
                {"agent missing, no facade", 0, [](CPFInterface& c) { return int(c.ShowCoreAgentMissingMessageBox()); },
                 nullptr, nullptr, 0, 0, 0},
                {"go online error", 0, [](CPFInterface& c) { return c.ShowGoOnlineErrorMessageBox(); },
                 "GoOnlineErrorHeader", "GoOnlineErrorMessage", 1, 1, 1},
                {"fonts offline", 0, [](CPFInterface& c) { return int(c.ShowSomeFontsOfflineMessageBox()); },
                 "SomeFontsOfflineHeader", "SomeFontsOfflineMessage", 2, 1, 0},
                {"no libraries, standalone", 1, [](CPFInterface& c) { return c.ShowNoWorkgroupsMessageBox(); },
                 "NoLibrariesHeader", "NoLibrariesMessage", 1, 1, 1},
                {"no workgroups, client", 2, [](CPFInterface& c) { return c.ShowNoWorkgroupsMessageBox(); },
                 "NoWorkgroupsHeader", "NoWorkgroupsMessage", 1, 1, 1},
                {"no workgroups, no facade", 0, [](CPFInterface& c) { return c.ShowNoWorkgroupsMessageBox(); }, nullptr,
                 nullptr, 0, 0, 0},
                {"cannot export", 0, [](CPFInterface& c) { return c.ShowCannotExportMessageBox(); },
                 "CannotExportHeader", "CannotExportMessage", 1, 1, 1},
                {"missing for export, offline", 0,
                 [](CPFInterface& c) { return int(c.ShowFontsMissingForExportMessageBox(true)); },
                 "MissingFontsExportHeader", "MissingFontsOfflineExportMessage", 2, 1, 0},
                {"missing for export", 0,
                 [](CPFInterface& c) { return int(c.ShowFontsMissingForExportMessageBox(false)); },
                 "MissingFontsExportHeader", "MissingFontsExportMessage", 2, 1, 0},
                {"set name too long", 0, [](CPFInterface& c) { return c.ShowSetNameTooLongMessageBox(); },
                 "SetNameTooLongHeader", "SetNameTooLongMessage", 1, 1, 1},
                {"out of sync, standalone", 1, [](CPFInterface& c) { return c.ShowCoreAgentOutOfSyncMessageBox(); },
                 "TLCoreAgentOutOfSyncHeader", "TLCoreAgentOutOfSyncMessage", 1, 1, 1},
                {"out of sync, client", 2, [](CPFInterface& c) { return c.ShowCoreAgentOutOfSyncMessageBox(); },
                 "VDCoreAgentOutOfSyncHeader", "VDCoreAgentOutOfSyncMessage", 1, 1, 1},
                {"vault closed", 0, [](CPFInterface& c) { return c.ShowVaultClosedMessage(); }, "",
                 "FontVaultClosedMsg", 1, 1, 1},
                {"vault needs upgrade", 0, [](CPFInterface& c) { return c.ShowVaultNeedsUpgradeMessage(); },
                 "VaultNeedsUpgradeTitle", "VaultNeedsUpgradeMessage", 1, 1, 1},
                {"layers missing fonts", 0, [](CPFInterface& c) { return c.ShowSomeLayersMissingFontsMessage(); }, "",
                 "SomeLayersMissingFontsMessage", 1, 1, 1},
            };
            // Failures are gathered as text instead of stopping at the first, so one run names
            // every row that went wrong.
            std::string failures;
            for (const auto& c : cases)
            {
                sMode = c.mode;
                for (const bool first : {true, false})
                {
                    // Buttons count from 0, so the last of two is 1. The max keeps rows without a
                    // box at 0 instead of -1.
                    scripted.Answer(std::string("MessageBox button ") +
                                    (first ? "0" : std::to_string(std::max(c.buttons - 1, 0))));
                    const int result = c.show(*cpf);
                    const std::string requests = scripted.Requests();
                    const int expected = first ? c.firstButton : c.lastButton;
                    // Compared before the check for a box, so rows that show nothing must return
                    // their 0 as well.
                    if (result != expected)
                        failures += std::string(c.name) + ": answered " + std::to_string(result) + "\n";
                    if (c.message == nullptr)
                    {
                        if (!requests.empty())
                            failures += std::string(c.name) + ": showed a box\n";
                        continue;
                    }
                    for (const char* key : {c.header, c.message})
                    {
                        // Skips the empty header of the vault closed and layers rows.
                        if (key[0] == '\0')
                            continue;
                        // The expected wording is fetched from the bound library, so the table
                        // lists keys and does not depend on the language or on changes to the
                        // texts.
                        CFStringRef localized = cpf->LocalizedString(S(key));
                        if (requests.find("<string>" + Escaped(GetStdString(localized)) + "</string>") ==
                            std::string::npos)
                            failures += std::string(c.name) + ": no text of " + key + "\n";
                        CFRelease(localized);
                    }
                    const size_t yes = requests.find("<string>Yes</string>");
                    const size_t ok = requests.find("<string>OK</string>");
                    // Each half fails when the button count and the presence of the button
                    // disagree. With two buttons, a request without Yes fails the first half and
                    // one with OK fails the second.
                    if ((c.buttons == 2) != (yes != std::string::npos) || (c.buttons == 1) != (ok != std::string::npos))
                        failures += std::string(c.name) + ": wrong buttons\n";
                }
            }
            return failures.empty() ? std::string("all as listed") : failures;
        });
    EXPECT_EQ("all as listed", text);
}

// These two messages carry the vault's path as an argument, so their expected text has to be
// filled in first and they do not fit the table of plain keys.
TEST(CPFInterface, VaultMessagesShowTheirLocalisedTextInAnOKBox)
{
    const std::string text = RunIsolated(
        []
        {
            ForgetAgent();
            const std::string framework = MakeDialogFramework(MakePluginBundle());
            SScripted scripted(framework);
            CPFInterface* cpf = Bind();
            std::string out;
            for (const char* key : {"CouldNotOpenVaultInUseLaunchPrefs", "CouldNotOpenVaultLaunchPrefs"})
            {
                // Also clears the log, so the second message cannot pass on the request of the
                // first.
                scripted.Answer("MessageBox button 0");
                // Compared as std::string, since comparing the two pointers would not compare
                // their characters.
                if (std::string(key) == "CouldNotOpenVaultInUseLaunchPrefs")
                    cpf->ShowVaultInUseMessage("/vaults/My Vault");
                else
                    cpf->ShowVaultNotAvailableMessage("/vaults/My Vault");
                CFStringRef localized = cpf->LocalizedString(S(key));
                // The text is searched for without escaping, which works as long as neither the
                // wording nor the path holds an ampersand or angle bracket.
                const std::string requests = scripted.Requests();
                // The text with the vault's path in its one argument.
                const std::string shown = FillOneObjectArgument(GetStdString(localized), "/vaults/My Vault");
                // Adds one digit per message, so "11" means that both passed and "10" would point
                // to the second.
                out += std::to_string(requests.find("<string>" + shown) != std::string::npos &&
                                      requests.find("<string>OK</string>") != std::string::npos);
                CFRelease(localized);
            }
            return out;
        });
    EXPECT_EQ("11", text);
}

TEST(CPFDictionary, ValuesKeepTheirKindsAndNullsAreIgnored)
{
    CPFDictionary d;
    d.SetBoolForKey(CFSTR("b"), true);
    d.SetIntForKey(CFSTR("i"), -7);
    // Too large for 32 bits and negative, so the way through the string has to keep both the full
    // width and the sign.
    d.SetStringFromLongForKey(CFSTR("l"), -1234567890123L);
    d.SetStringFromULongForKey(CFSTR("u"), 42UL);
    d.SetStringForKey(CFSTR("s"), CFSTR("text"));
    // A null value leaves the key absent, and a null key is ignored. Both calls must return
    // without reaching CoreFoundation's own handling of null.
    d.SetStringForKey(CFSTR("null"), nullptr);
    d.SetBoolForKey(nullptr, true);
    EXPECT_TRUE(d.GetBoolForKey(CFSTR("b")));
    EXPECT_FALSE(d.GetBoolForKey(CFSTR("absent")));
    EXPECT_EQ(-7, d.GetIntForKey(CFSTR("i")));
    EXPECT_EQ(-1234567890123L, d.GetLongFromStringForKey(CFSTR("l")));
    EXPECT_EQ("42", GetStdString(d.GetStringForKey(CFSTR("u"))));
    EXPECT_EQ("text", GetStdString(d.GetStringForKey(CFSTR("s"))));
    EXPECT_EQ(nullptr, d.GetStringForKey(CFSTR("null")));
    const void* b = CFDictionaryGetValue(d.GetDictionaryRef(), CFSTR("b"));
    // An ASSERT, because the cast to CFNumberRef below is valid only for a number. The flag is
    // stored as a 64-bit number and not as a CFBoolean, while the int takes 32 bits; code that
    // reads the dictionary can depend on these types.
    ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(b));
    EXPECT_EQ(kCFNumberSInt64Type, CFNumberGetType(static_cast<CFNumberRef>(b)));
    EXPECT_EQ(kCFNumberSInt32Type,
              CFNumberGetType(static_cast<CFNumberRef>(CFDictionaryGetValue(d.GetDictionaryRef(), CFSTR("i")))));

    CPFDictionary first, second;
    // The first append has to create the array under the key and the second has to extend it,
    // giving a count of 2.
    d.AppendItemToArrayForKey(CFSTR("items"), first);
    d.AppendItemToArrayForKey(CFSTR("items"), second);
    auto items = static_cast<CFArrayRef>(CFDictionaryGetValue(d.GetDictionaryRef(), CFSTR("items")));
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(2, CFArrayGetCount(items));

    // Built on a null dictionary: setters do nothing and getters give their default, so callers
    // need no check of their own.
    CPFDictionary empty(nullptr, false);
    empty.SetIntForKey(CFSTR("i"), 1);
    EXPECT_EQ(0, empty.GetIntForKey(CFSTR("i")));
}

TEST(FontProgressProperties, TheHeaderCountsTheItemsLeft)
{
    FontProgressProperties progress(10, CFSTR("Looking up fonts"), CFSTR("%d fonts left"));
    // A second wrapper around the same dictionary. It sees later changes to progress, so it is
    // made once and read after each step.
    CPFDictionary view(progress.GetDictionaryRef(), false);
    EXPECT_EQ("Looking up fonts", GetStdString(view.GetStringForKey(CFSTR("WindowTitle"))));
    EXPECT_EQ("", GetStdString(view.GetStringForKey(CFSTR("Status"))));
    EXPECT_EQ("10 fonts left", GetStdString(view.GetStringForKey(CFSTR("Header"))));
    // Three of ten are done, so the number in the header format becomes 10 - 3 = 7.
    progress.SetCurrentProgress(3);
    EXPECT_EQ("7 fonts left", GetStdString(view.GetStringForKey(CFSTR("Header"))));
    EXPECT_EQ(3, view.GetIntForKey(CFSTR("CurrentProgress")));
    // With 10 - 10 = 0 items left the header is not rewritten and keeps the 7 of the step before,
    // while CurrentProgress still moves on to 10.
    progress.SetCurrentProgress(10);
    EXPECT_EQ("7 fonts left", GetStdString(view.GetStringForKey(CFSTR("Header"))));
    EXPECT_EQ(10, view.GetIntForKey(CFSTR("CurrentProgress")));
    EXPECT_EQ(10, view.GetIntForKey(CFSTR("MaxProgress")));
    EXPECT_FALSE(view.GetBoolForKey(CFSTR("IsIndeterminate")));
    // The name goes into Status, which was an empty string and not absent until now.
    progress.SetCurrentPostscriptName(CFSTR("Helvetica-Bold"));
    EXPECT_EQ("Helvetica-Bold", GetStdString(view.GetStringForKey(CFSTR("Status"))));
}
