// Repairing missing fonts: the locate dialog of the main window points at a
// font's new file, or at a folder, and the agent finds the fonts there. The
// direct calls show no alert: a request that was not started answers NO and
// the dialog beeps; the window's are handed on and a refusal is shown when
// the agent gives it. The operations report what happened inside the task.

#include "CoreAgentController.h"

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "RepairFontOperations.h"

namespace
{
// The main window's selected library; 0 for none.
TUInt32 SelectedWorkgroupID()
{
    const std::shared_ptr<IMainWindowContext> context = GMainWindowContext::Get();
    const std::shared_ptr<WorkgroupProxy> workgroup = context ? context->currentWorkgroupIfSelected() : nullptr;
    return workgroup ? workgroup->workgroupID() : 0;
}
}  // namespace

bool CoreAgentController::repairFontWithID(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers)
{
    return SendRepairOfFont(fontID, newLocation,
                            autorepairOthers ? std::optional<TUInt32>(SelectedWorkgroupID()) : std::nullopt, nullptr);
}

bool CoreAgentController::repairAllFontsWithFilesInDirectory(const std::string& folderPath)
{
    return SendRepairOfFolder(folderPath, SelectedWorkgroupID(), nullptr);
}

bool CoreAgentController::handOnRepairOfFont(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers)
{
    const std::optional<TUInt32> others =
        autorepairOthers ? std::optional<TUInt32>(SelectedWorkgroupID()) : std::nullopt;
    handOnCommand([this, fontID, newLocation, others](TError* error)
                  { return SendRepairOfFont(fontID, newLocation, others, error); },
                  true, GLocalizedStrings::Get("CommandLocateFont"));
    return true;
}

bool CoreAgentController::handOnRepairOfFolder(const std::string& folderPath)
{
    if (!GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(folderPath)))
        return false;
    handOnCommand([this, folderPath, workgroupID = SelectedWorkgroupID()](TError* error)
                  { return SendRepairOfFolder(folderPath, workgroupID, error); },
                  true, GLocalizedStrings::Get("CommandLocateFont"));
    return true;
}

bool CoreAgentController::SendRepairOfFont(TUInt32 fontID, const std::string& newLocation,
                                           std::optional<TUInt32> othersInWorkgroup, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr single = MakeTaskOperation(std::make_shared<RepairFontOperation>(), false, proxy);
    const TUInt32 code = withFontManagerFacade([&](GFontManagerFacade& font)
                                               { return font.RepairMissingFonts({fontID}, {newLocation}, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(single);
    if (!othersInWorkgroup)
    {
        SetError(error, code);
        return code == 0;
    }
    GFileSystemSpec folder(newLocation);
    folder.RemoveLastPathComponent();
    // A bare file name names no folder (its path would be the working one).
    if (newLocation.find('/') == std::string::npos || folder.GetFullPath().empty() ||
        !GFileSystem::OSDoesDirectoryExist(folder))
    {
        SetError(error, code);
        return code == 0;
    }
    return SendRepairOfFolder(folder.GetFullPath(), *othersInWorkgroup, error);
}

bool CoreAgentController::SendRepairOfFolder(const std::string& folderPath, TUInt32 workgroupID, TError* error)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr all = MakeTaskOperation(std::make_shared<RepairAllFontsOperation>(), false, proxy);
    const GFileSystemSpec folder(folderPath);
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return false;
    const TUInt32 code = withFontManagerFacade(
        [&](GFontManagerFacade& font) { return font.RepairAllMissingFontsInWorkgroup(folder, workgroupID, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(all);
    SetError(error, code);
    return code == 0;
}
