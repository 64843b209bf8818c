// The export command of CoreAgentController: the items become font, set
// and smart-set id lists, and the agent copies their files into a
// "CollectedFonts" folder as one task that an ExportFontOperation follows.

#include "CoreAgentController.h"

#include "FontProxies.h"
#include "GFileSystemSpec.h"
#include "GFontManagerFacade.h"
#include "GLocalizedStrings.h"
#include "GMacOrchidraTaskProxy.h"
#include "IMainWindowContext.h"
#include "ItemIDLists.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"

namespace
{
std::string LastPathComponent(const std::string& path)
{
    const size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    const size_t slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}
}  // namespace

std::string CoreAgentController::exportDestinationFolder(const std::string& destinationFolder)
{
    const std::string collected = GLocalizedStrings::Get("CollectedFonts");
    // A repeat into the folder of an earlier export lands in that folder.
    if (LastPathComponent(destinationFolder) == collected)
        return destinationFolder;
    std::string path = destinationFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + collected;
}

TUInt32 CoreAgentController::exportIDsOfThings(const ExportFontOperation::TThings& things,
                                               std::vector<TUInt32>& fontIDs, std::vector<TUInt32>& setIDs,
                                               std::vector<TUInt32>& smartSetIDs)
{
    const ItemIDLists lists{&fontIDs, nullptr, &setIDs, &smartSetIDs};
    for (const ExportFontOperation::TThing& thing : things)
    {
        std::shared_ptr<GItem> item;
        if (const TUInt32* id = std::get_if<TUInt32>(&thing))
            item = getFontProxyFromFontID(*id, true);
        else
            item = std::get<std::shared_ptr<GItem>>(thing);
        if (!item)
            continue;
        switch (item->kind())
        {
            case GItem::kItem_FamilyProxy:
            {
                const std::shared_ptr<IMainWindowContext> window = GMainWindowContext::Get();
                const GDictionaryPtr uiState = window ? window->uiStateDictionary() : nullptr;
                for (const std::shared_ptr<FontProxy>& font :
                     static_cast<FamilyProxy&>(*item).fontsInFamily(uiState ? *uiState : GDictionary()))
                    if (font)
                        fontIDs.push_back(font->coreAgentID());
                break;
            }
            case GItem::kItem_WorkgroupProxy:
            {
                // Any failed library read ends the export: a partial collection
                // would look complete.
                std::vector<TUInt32> ids;
                const TUInt32 code = FontIDsOfWorkgroup(static_cast<const WorkgroupProxy&>(*item).workgroupID(), ids);
                if (code != 0)
                    return code;
                fontIDs.insert(fontIDs.end(), ids.begin(), ids.end());
                break;
            }
            default:
                lists.add(*item);
                break;
        }
    }
    return 0;
}

void CoreAgentController::exportThings(const ExportFontOperation::TThings& things, const std::string& destinationFolder,
                                       TUInt32 workgroupID, bool ignoreUnavailableFonts)
{
    std::vector<TUInt32> fontIDs;
    std::vector<TUInt32> setIDs;
    std::vector<TUInt32> smartSetIDs;
    if (exportIDsOfThings(things, fontIDs, setIDs, smartSetIDs) != 0)
        return;
    const std::string destination = exportDestinationFolder(destinationFolder);
    const GFileSystemSpec destinationSpec(destination);

    const auto operation = std::make_shared<ExportFontOperation>();
    const boost::shared_ptr<GMacOrchidraTaskProxy> proxy = createTaskProxyWithOperation(operation);
    operation->setProxiesToExport(things);
    operation->setDestinationFolder(destination);
    operation->setWorkgroupID(workgroupID);
    operation->setOfflineString(GLocalizedStrings::Get("CannotExportOffline"));

    handOnCount(&CoreAgentController::incrementNumCollectUses);
    // What the task needs is read above; the request itself is handed on.
    handOnCommand(
        [this, fontIDs, smartSetIDs, setIDs, destinationSpec, workgroupID, proxy, ignoreUnavailableFonts,
         operation](TError* failure)
        {
            const TUInt32 code = withFontManagerFacade(
                [&](GFontManagerFacade& font)
                {
                    return font.ExportFonts(fontIDs, smartSetIDs, setIDs, destinationSpec, workgroupID, proxy,
                                            ignoreUnavailableFonts);
                });
            if (code == 0)
                OperationQueue::sharedInstance()->addOperation(operation);
            SetError(failure, code);
            return code == 0;
        },
        true, GLocalizedStrings::Get("CommandCollectForOutput"));
}
