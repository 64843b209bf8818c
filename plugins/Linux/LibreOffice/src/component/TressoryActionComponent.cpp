/*
 * Works out whether each menu command is available and carries the commands out. UpdateActionState
 * gathers facts from the font manager, the binding and the front document's tracked element into
 * one SActionConditions and leaves the verdict to ActionStateFor. DoAction dispatches on the
 * action ID and takes an ID it has no case for as a workgroup choice, looked up in the same map
 * UpdateActionState hands on. The two font commands collect the document's fonts into an array
 * that this code must release. No state is held here between calls.
 */
#include "TressoryActionComponent.h"

#include <string>

#include "AutoActivationMenus.h"
#include "CPFInterface.h"
#include "DocumentElement.h"
#include "FontManagerInterface.h"
#include "PluginTraceLog.h"
#include "TRLibreOfficePluginGlobals.h"
#include "TressoryGlobals.h"
#include "TressoryResponder.h"

using namespace css;

SActionState TressoryActionComponent::UpdateActionState(int32_t actionID,
                                                        const uno::Reference<frame::XModel>& frontDocument)
{
    SActionConditions c;
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    c.haveBindingAndFontManager = fontManager != nullptr && binding != nullptr && binding->IsValid();
    // Everything below calls through both pointers, so without them the rules get the conditions
    // as constructed and an empty workgroup map.
    if (!c.haveBindingAndFontManager)
        return ActionStateFor(actionID, c, {});
    c.frontDocument = frontDocument.is();
    // The login is asked about only once both connections hold.
    c.ready = fontManager->ConnectedToCoreAgent() && fontManager->IsFontManagerConnected() && fontManager->IsLoggedIn();
    c.services = TressoryGlobals::ArePluginServicesEnabled();
    c.autoActivation = binding->GetEnabledAutoActivationPref();
    // A front document can exist without being in the plug-in's list; both fields then keep their
    // initial values.
    if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(frontDocument))
    {
        c.frontDocumentTracked = true;
        c.frontDocumentCanExport = element->CanExportFontsForDocument();
    }
    c.allWorkgroupsSelected = FontManagerInterface::IsAllWorkgroupsSelected();
    c.online = fontManager->IsOnline();
    c.selectedWorkgroupLocal = fontManager->IsSelectedWorkgroupLocal();
    // Unlike ready, this does not depend on the login, and running standalone makes it false even
    // with the agent connected.
    c.connectedNotStandalone = fontManager->ConnectedToCoreAgent() && !fontManager->RunningStandalone();
    c.currentWorkgroupID = FontManagerInterface::GetCurrentWorkgroupID();
    return ActionStateFor(actionID, c, AutoActivationMenus::GetAutoActivationMenus().GetWorkgroupActionMap());
}

void TressoryActionComponent::DoAction(int32_t actionID, const uno::Reference<frame::XModel>& frontDocument)
{
    // The 1 here pairs with the -1 at the end, so the cases leave by break; a return inside the
    // switch would skip the closing trace.
    OutputIndentedAndFormattedString(1, "Entering %s()", "DoAction");
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    const bool bound = binding != nullptr && binding->IsValid();
    switch (actionID)
    {
        case kTressoryAboutActionID:
            if (bound)
                binding->ShowAboutBox();
            break;
        case kTressoryPreferencesActionID:
            if (bound)
                binding->ShowPreferences();
            break;
        case kTressoryCollectFontsActionID:
            DoCollectFonts(frontDocument);
            break;
        case kTressoryMakeDocSetActionID:
            DoMakeDocumentSet(frontDocument);
            break;
        case kTressoryCheckDocFontsActionID:
            if (fontManager != nullptr && fontManager->ConnectedToCoreAgent() && frontDocument.is())
            {
                // The call takes the seed by reference, so it needs a variable, though the value
                // is not read.
                SInt32 seed = 0;
                // Runs the open-time pass directly, not through Respond, so the gates in
                // MayRespond are not asked. The pass itself returns at once without a valid
                // binding or when it is already running for this document.
                TressoryResponder::DuringOpenDocument(frontDocument, seed);
            }
            break;
        case kTressoryOnlineOfflineActionID:
            if (fontManager != nullptr)
                fontManager->DoOnlineOffline();
            break;
        default:
        {
            const auto& map = AutoActivationMenus::GetAutoActivationMenus().GetWorkgroupActionMap();
            const auto found = map.find(actionID);
            if (fontManager != nullptr)
                (void)fontManager->SetDefaultWorkgroupID(found != map.end() ? found->second : 0);
            break;
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "DoAction");
}

void TressoryActionComponent::DoCollectFonts(const uno::Reference<frame::XModel>& frontDocument)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryActionComponent::DoCollectFonts");
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(frontDocument);
    if (binding != nullptr && fontManager != nullptr && fontManager->ConnectedToCoreAgent() && element != nullptr)
    {
        std::string name = element->GetDocumentName();
        if (name.empty())
            name = AutoActivationMenus::LocalizedText("Untitled");
        bool allFound = false;
        // Collected before any question is put, because allFound decides whether one is needed.
        // The array belongs to this method and may be null.
        CFMutableArrayRef fonts =
            element->CollectGlyphSealInfoForDocument(FontManagerInterface::GetCurrentWorkgroupID(), true, allFound);
        // The message box appears only when some font was not found, and a false answer from it
        // ends the command with nothing collected.
        if (allFound || binding->ShowFontsMissingForExportMessageBox(!fontManager->IsOnline()))
        {
            if (element->CanExportFontsForDocument())
                (void)fontManager->CollectFontsUsedByCurrentDocument(name.c_str(),
                                                                     element->GetDocumentIdentifier().c_str(), fonts);
            else
                (void)binding->ShowCannotExportMessageBox();
        }
        // CFRelease must not be given null, hence the test.
        if (fonts != nullptr)
            CFRelease(fonts);
    }
    OutputIndentedAndFormattedString(-1, "Exiting TressoryActionComponent::DoCollectFonts");
}

void TressoryActionComponent::DoMakeDocumentSet(const uno::Reference<frame::XModel>& frontDocument)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryActionComponent::DoMakeDocumentSet");
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(frontDocument);
    // No binding is required here, since this command shows no message box.
    if (fontManager != nullptr && fontManager->ConnectedToCoreAgent() && element != nullptr)
    {
        // Created, so owned and released below; the result is null if the name's bytes are not
        // valid UTF-8.
        CFStringRef name =
            CFStringCreateWithCString(kCFAllocatorDefault, element->GetDocumentName().c_str(), kCFStringEncodingUTF8);
        // Needed by the call but not consulted afterwards: the set is requested even when fonts
        // are missing.
        bool allFound = false;
        CFMutableArrayRef fonts =
            element->CollectGlyphSealInfoForDocument(FontManagerInterface::GetCurrentWorkgroupID(), true, allFound);
        (void)fontManager->MakeSetForDocumentFonts(name, fonts);
        if (fonts != nullptr)
            CFRelease(fonts);
        if (name != nullptr)
            CFRelease(name);
    }
    OutputIndentedAndFormattedString(-1, "Exiting TressoryActionComponent::DoMakeDocumentSet");
}
