// Repairing missing fonts: the locate dialog of the main window points at a
// font's new file, or at a folder, and the agent finds the fonts there. No
// alert is shown here: a request that was not started answers NO and the
// dialog beeps; the operations report what happened inside the task.

#include "CoreAgentController.h"

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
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
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr single = MakeTaskOperation(std::make_shared<RepairFontOperation>(), false, proxy);
    TUInt32 code = withFontManagerFacade([&](GFontManagerFacade& font)
                                         { return font.RepairMissingFonts({fontID}, {newLocation}, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(single);
    if (!autorepairOthers)
        return code == 0;

    const TUInt32 workgroupID = SelectedWorkgroupID();
    GFileSystemSpec folder(newLocation);
    folder.RemoveLastPathComponent();
    // A bare file name names no folder (its path would be the working one).
    if (newLocation.find('/') == std::string::npos || folder.GetFullPath().empty() ||
        !GFileSystem::OSDoesDirectoryExist(folder))
        return code == 0;
    boost::shared_ptr<GMacOrchidraTaskProxy> folderProxy;
    const TOperationPtr all = MakeTaskOperation(std::make_shared<RepairAllFontsOperation>(), false, folderProxy);
    code = withFontManagerFacade([&](GFontManagerFacade& font)
                                 { return font.RepairAllMissingFontsInWorkgroup(folder, workgroupID, folderProxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(all);
    return code == 0;
}

bool CoreAgentController::repairAllFontsWithFilesInDirectory(const std::string& folderPath)
{
    boost::shared_ptr<GMacOrchidraTaskProxy> proxy;
    const TOperationPtr all = MakeTaskOperation(std::make_shared<RepairAllFontsOperation>(), false, proxy);
    const TUInt32 workgroupID = SelectedWorkgroupID();
    const GFileSystemSpec folder(folderPath);
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return false;
    const TUInt32 code = withFontManagerFacade(
        [&](GFontManagerFacade& font) { return font.RepairAllMissingFontsInWorkgroup(folder, workgroupID, proxy); });
    if (code == 0)
        OperationQueue::sharedInstance()->addOperation(all);
    return code == 0;
}
