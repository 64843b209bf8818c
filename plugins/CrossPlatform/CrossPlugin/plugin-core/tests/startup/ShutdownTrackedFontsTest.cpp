// The activation tracker's part of the host's quit: start-up's shutdown
// deactivates the fonts the plug-in activated for open documents when the
// quit preference asks it, and never those that were active before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPFInterface.h"
#include "CommonFunctionality.h"
#include "FontActivationTracker.h"
#include "PluginCoreAgentFixtures.h"
#include "PluginCoreBundleFixtures.h"
#include "PluginCoreIsolation.h"
#include "TestLibraryLink.h"
#include "TressoryGlobals.h"

namespace
{
// What the link deactivated, kept after shutdown deletes the link.
std::vector<unsigned long> sDeactivated;

// Passes the call on to the scripted link, then adds the ids of that one call to the list that
// outlives it. The list only grows, so a font deactivated twice would show twice in the test's
// text.
class RememberingLink : public TestLibraryLink
{
public:
    SInt32 DeactivateFonts(CFArrayRef fonts, void* context, CFMutableArrayRef out, FontProgressFunction progress,
                           void* progressContext) override
    {
        // The base call comes first: it makes the record that deactivations.back() reads below.
        // Reading earlier would give the ids of the call before, or read from an empty list.
        const SInt32 result = TestLibraryLink::DeactivateFonts(fonts, context, out, progress, progressContext);
        for (unsigned long id : deactivations.back())
            sDeactivated.push_back(id);
        return result;
    }
};
}  // namespace

TEST(CommonFunctionalityShutdown, TheQuitDeactivatesThePluginsFontsWhenThePreferenceAsks)
{
    // The preference and the text it must lead to. With true only id 1 is in the list, giving
    // "deactivated: 1"; with false the list stays empty and the text ends at the colon.
    const std::pair<bool, std::string> cases[] = {{true, "deactivated: 1"}, {false, "deactivated:"}};
    for (const auto& [closeOnQuit, expected] : cases)
    {
        // The body changes globals, the environment and sDeactivated, and clears none of them
        // itself, so each case needs a run of its own: the id remembered by the first would
        // otherwise fail the second. The capture names a copy because a structured binding could
        // not be captured by its bare name before C++20.
        const std::string text = RunIsolated(
            [closeOnQuit = closeOnQuit]
            {
                ForgetAgent();
                const std::string framework = MakeDialogFramework(MakePluginBundle());
                setenv("CPF_SCRIPTED_UI_SCRIPT", (framework + "/../script").c_str(), 1);
                setenv("CPF_SCRIPTED_UI_LOG", (framework + "/../requests").c_str(), 1);
                CFStringRef identifier =
                    CFStringCreateWithCString(nullptr, kTestPluginIdentifier, kCFStringEncodingUTF8);
                CommonFunctionality::StaticPluginInitializer initializer(identifier);
                CFRelease(identifier);
                CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
                // This text matches neither expectation, so a dialog library that did not load
                // fails the case by name before the preferences are set through the binding.
                if (!binding->IsValid())
                    return std::string("no dialog library");
                binding->SetPreferenceForKey(CFSTR("EnablePlugin"), true);
                binding->SetPreferenceForKey(CFSTR("CloseFontsOnHostAppQuit"), closeOnQuit);
                TressoryGlobals::SetPluginServicesEnabled(true);
                TressoryGlobals::SetLoggedIn(true);
                TressoryGlobals::SetUserHasWorkgroups(true);

                InstallFakePluginInterface();
                // Shutdown deletes this link, so the raw pointer is good only until then. The
                // result is therefore read from sDeactivated and not from link.
                auto* link = new RememberingLink();
                FontManagerInterface::SetFontManager(link);
                link->AddFace({{"PostScriptName", "Opened"}, {"DatabaseID", "1"}});
                // Id 2 is added as already active. It is opened with the document just like id 1,
                // yet must be in neither text.
                link->AddFace({{"PostScriptName", "ActiveBefore"}, {"DatabaseID", "2"}}, true);
                CFMutableArrayRef matched = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
                // Each document font carries its library record as its match. The array retains
                // the document entry, so both references made here are released within the loop.
                for (unsigned long id : {1ul, 2ul})
                {
                    CFMutableDictionaryRef library = link->RecordOf(id);
                    CFMutableDictionaryRef document = GlyphSealSupport::CreateGlyphSealDictionary(
                        GlyphSealSupport::GetString(library, kGM_PostScriptNameKey));
                    CFDictionarySetValue(document, kGM_MatchedFontKey, library);
                    CFArrayAppendValue(matched, document);
                    CFRelease(document);
                    CFRelease(library);
                }
                FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
                (void)tracker->OpenFontsForIdentifier(matched, "document", false, nullptr, nullptr);
                CFRelease(matched);
                // The document is never closed before this, so a deactivation in the list can only
                // come from the quit.
                CommonFunctionality::Shutdown();
                std::string out = "deactivated:";
                for (unsigned long id : sDeactivated)
                    out += " " + std::to_string(id);
                return out;
            });
        EXPECT_EQ(text, expected) << "CloseFontsOnHostAppQuit " << closeOnQuit;
    }
}
