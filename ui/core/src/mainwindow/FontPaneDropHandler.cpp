/*
 * Turns dragged rows into font IDs, and decides whether files dropped on the list may join the
 * current library. validateDrop answers for a drag and for the controller's empty-list hint.
 * acceptDrop does not call it: it looks up the workgroup afresh, asks the owner's rule for adding
 * files and hands the paths over.
 */
#include "FontPaneDropHandler.h"

#include "FontPaneItems.h"
#include "LibraryProxies.h"

using namespace FontPaneItems;

FontPaneDropHandler::FontPaneDropHandler(FontPaneController& pane, IFontPaneOwner& owner) : mPane(pane), mOwner(owner)
{
}

std::vector<TUInt32> FontPaneDropHandler::convertDraggedItemsToFontIds(const TFontListItems& items)
{
    std::vector<TUInt32> ids;
    std::vector<std::shared_ptr<FamilyProxy>> uncached;
    const GDictionaryPtr uiState = mPane.currentUIState();
    for (const TFontListItem& item : items)
    {
        if (item && item->kind() == GItem::kItem_FontProxy)
            ids.push_back(item->coreAgentID());
        else if (auto family = AsFamily(item))
        {
            if (!family->cached())
            {
                // Uncached families are gathered and asked for in one call after the loop. Their
                // fonts therefore come last: an uncached row A above a cached row B gives B's IDs
                // before A's.
                uncached.push_back(family);
                continue;
            }
            for (const auto& font : family->fontsInFamily(*uiState))
                ids.push_back(font->coreAgentID());
        }
    }
    if (!uncached.empty())
        for (const auto& font : mOwner.fontsInFamilies(uncached, *uiState))
            ids.push_back(font->coreAgentID());
    return ids;
}

FontPaneController::EDragOperation FontPaneDropHandler::validateDrop(bool offersFileNames)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    if (mPane.isShuttingDown() || !workgroup || mOwner.isProblemFontsWindowVisible() || !offersFileNames)
        return FontPaneController::kDragOperation_None;
    switch (workgroup->workgroupType())
    {
        case FontPaneController::kWorkgroupType_Global:
        case FontPaneController::kWorkgroupType_Personal:
        case FontPaneController::kWorkgroupType_LocalPersonal:
        case FontPaneController::kWorkgroupType_FontServer:
        case FontPaneController::kWorkgroupType_PreviewOnly:
            return FontPaneController::kDragOperation_Copy;
        case FontPaneController::kWorkgroupType_Cohortia:
            // Not known yet: taken, and the agent's own check of the add
            // decides; its refusal says why.
            return mOwner.workgroupCanCollectForOutput(*workgroup).value_or(true)
                       ? FontPaneController::kDragOperation_Copy
                       : FontPaneController::kDragOperation_None;
        // Types not listed refuse the drop, so a new type has to be added above to take one.
        default:
            return FontPaneController::kDragOperation_None;
    }
}

bool FontPaneDropHandler::acceptDrop(const std::vector<std::string>& paths, FontPaneController::SModifiers modifiers)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    if (mPane.isShuttingDown() || !workgroup || paths.empty())
        return false;
    const bool temporary = modifiers.command;
    if (!mOwner.shouldAllowAddOfFilesToWorkgroup(*workgroup, temporary))
        return false;
    // Command gives location 1, and Option then has no effect.
    TSInt32 location = 1;
    if (!temporary)
    {
        // Option reverses the preference: with adding in place preferred, a plain drop gives 0 and
        // one with Option gives 2.
        const bool inPlace = mOwner.isVaultPrefAddInPlace() != modifiers.option;
        location = inPlace ? 0 : 2;
    }
    std::optional<TUInt32> setID;
    const std::vector<std::shared_ptr<GItem>> selected = mOwner.librarySelectedItems();
    // The fonts go into a set only if it is the sole selected item; otherwise just into the
    // library.
    if (selected.size() == 1 &&
        (selected.front()->kind() == GItem::kItem_SetProxy || selected.front()->kind() == GItem::kItem_SmartSetProxy))
        setID = std::static_pointer_cast<SetProxy>(selected.front())->coreAgentID();
    mOwner.addFontFiles(paths, workgroup->workgroupID(), setID, location);
    // True means that the files were handed over, not that the add succeeded.
    return true;
}
