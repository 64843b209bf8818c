/*
 * Runs a fixed sequence of steps in which early returns decide how far a pass gets. Flags in this
 * file remember which one-time steps are done, while flags in TRLibreOfficePluginGlobals bring in
 * requests raised by the document signals. VerifyStartup may turn the plug-in's services off, and
 * RunTask tests them soon afterwards, so a failed check also ends that pass before the document
 * steps.
 */
#include "TressoryIdleTask.h"

#include "AgentAnswerCheck.h"
#include "AutoActivationMenus.h"
#include "CPFInterface.h"
#include "DocumentElement.h"
#include "FontManagerInterface.h"
#include "LOAdapter.h"
#include "LODocumentModel.h"
#include "LOPanel.h"
#include "PluginTraceLog.h"
#include "TRLibreOfficePluginGlobals.h"
#include "TressoryGlobals.h"

using namespace css;

namespace
{
// The idle pass's one-time steps, once per soffice run.
bool sMenusPreparedForFontManager = false;
bool sStartupSchemaVersionsChecked = false;
bool sStartupLoginChecked = false;
bool sStartupWorkgroupsChecked = false;
bool sFontRefreshPending = false;
bool sStartupChecksTraced = false;

// Each failed check turns services off and the later checks require them on, so one pass shows at
// most one of the three messages.
void VerifyStartup(FontManagerInterface* fontManager, CPFInterface* binding)
{
    if (!sStartupSchemaVersionsChecked)
    {
        // Spent on the first call, even if services are off and nothing is compared. The login and
        // workgroup flags are set only once their own conditions hold.
        sStartupSchemaVersionsChecked = true;
        if (TressoryGlobals::ArePluginServicesEnabled() && !fontManager->AreSchemaVersionsInSync())
        {
            (void)binding->ShowCoreAgentOutOfSyncMessageBox();
            TressoryGlobals::SetPluginServicesEnabled(false);
        }
    }
    if (TressoryGlobals::ArePluginServicesEnabled() && binding->GetEnabledAutoActivationPref() && !sStartupLoginChecked)
    {
        sStartupLoginChecked = true;
        if (!fontManager->IsLoggedIn())
        {
            OutputIndentedAndFormattedString(0, "Idle task login check at startup:  NOT logged in...");
            TressoryGlobals::SetPluginServicesEnabled(false);
            (void)binding->ShowNotLoggedInMessageBox(false);
        }
    }
    // Without a login the flag stays unset, so the check waits for a later pass; running
    // standalone it is not made.
    if (TressoryGlobals::ArePluginServicesEnabled() && binding->GetEnabledAutoActivationPref() &&
        fontManager->IsLoggedIn() && !sStartupWorkgroupsChecked && !fontManager->RunningStandalone())
    {
        sStartupWorkgroupsChecked = true;
        if (!fontManager->CheckForWorkgroups())
        {
            TressoryGlobals::SetPluginServicesEnabled(false);
            (void)binding->ShowNoWorkgroupsMessageBox();
        }
    }
}
}  // namespace

uint32_t TressoryIdleTask::RunTask()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (!sMenusPreparedForFontManager)
    {
        // Done ahead of the binding test, so the menus and panel are set up even if the pass then
        // ends early.
        sMenusPreparedForFontManager = true;
        (void)AutoActivationMenus::GetAutoActivationMenus().InitializeMenus();
        LOPanel::Initialize();
    }
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (binding == nullptr || !binding->IsValid() || fontManager == nullptr)
    {
        OutputIndentedAndFormattedString(
            0, "*** ERROR:  NULL or invalid CPFInterface!!!  Exiting TressoryIdleTask::RunTask");
        return 1000;
    }
    // The pass runs on the thread an opening waits for, and asks the agent.
    if (TressoryGlobals::ArePluginServicesEnabled() && !AgentAnswerCheck::AgentAnswers())
        return 1000;
    // Comes after the agent's answer: with services on, a silent agent postpones these checks
    // instead of using up their flags.
    VerifyStartup(fontManager, binding);
    if (!sStartupChecksTraced)
    {
        sStartupChecksTraced = true;
        OutputIndentedAndFormattedString(0, "Idle pass: start-up checks done");
    }
    (void)FontManagerInterface::CheckSelectWorkgroup();
    // Requests raised while services or auto-activation are off keep their flags until a pass gets
    // beyond these two tests.
    if (!TressoryGlobals::ArePluginServicesEnabled())
        return 0xFFFFFFFF;
    if (!binding->GetEnabledAutoActivationPref())
        return 0xFFFFFFFE;
    if (TRLibreOfficePluginGlobals::RefreshFontStuff && !sFontRefreshPending)
    {
        TRLibreOfficePluginGlobals::UpdateFontSystem();
        TRLibreOfficePluginGlobals::RefreshFontStuff = false;
        sFontRefreshPending = true;
    }
    if (TRLibreOfficePluginGlobals::CheckHostFontAvailability)
    {
        // Cleared before the call, so a request raised during it is kept for the next pass.
        TRLibreOfficePluginGlobals::CheckHostFontAvailability = false;
        (void)TRLibreOfficePluginGlobals::CheckPendingActivationChanges();
    }
    // DuringOpenDocument holds this false while it works, which keeps the missing-font check out
    // of an unfinished opening.
    if (TRLibreOfficePluginGlobals::ExecuteTimer)
    {
        // Headless there is no active frame: the document last handled stands in.
        const uno::Reference<frame::XModel> front = LODocumentModel::GetFrontDocument(LOAdapter::Get().GetContext());
        // AfterCloseDocument resets the stored reference to an empty one. A lookup that finds no
        // tracked document skips the check.
        if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(
                front.is() ? TRLibreOfficePluginGlobals::RefForModel(front) : TRLibreOfficePluginGlobals::GetUIDRef()))
            element->CheckProcessMissingFonts();
    }
    return 1000;
}
