#include "MainWindowKinseekerCommand.h"

#include "FontProxies.h"
#include "MainWindowController.h"

void MainWindowKinseekerCommand::kinseeker(MainWindowController& window, ESender sender)
{
    const std::shared_ptr<IKinseekerPane> view = window.kinseekerController();
    if (!view)
        return;
    const bool fromMenuOrToolbar = sender == kSender_MenuOrToolbar;
    const std::shared_ptr<FontProxy> matched = view->isShowingKinseeker() ? view->currentKinseeker() : nullptr;
    TMainWindowItemList items;
    bool fromPreviews = false;
    if (sender != kSender_Other)
    {
        const std::shared_ptr<const GDictionary> state = window.uiStateSnapshot();
        const std::shared_ptr<IPreviewPane> previews = window.fontPreviewController();
        const std::shared_ptr<IFontPane> fonts = window.fontPaneController();
        if (previews && previews->tableViewToken() == window.mostRecentFontFirstResponder())
        {
            items = previews->itemProxiesForSelection(state);
            if (items.empty() && matched)
                items = {matched};
            fromPreviews = true;
        }
        if (items.empty() && fonts)
        {
            items = fonts->itemProxiesForSelection(state);
            fromPreviews = false;
        }
        if (items.empty() && previews)
        {
            items = previews->itemProxiesForSelection(state);
            fromPreviews = true;
        }
        if (items.empty() && matched)
        {
            items = {matched};
            fromPreviews = true;
        }
    }
    const std::shared_ptr<GItem> first = items.empty() ? nullptr : items.front();
    const bool isFont = first && first->kind() == GItem::kItem_FontProxy;
    // The same command again for the matched font closes the view.
    if (isFont && fromMenuOrToolbar && view->currentlyMatching(first))
    {
        view->exitKinseeker();
        return;
    }
    // Searching from a set's fonts takes its whole library.
    if (const std::shared_ptr<ILibraryPane> libraries = window.workgroupController())
        if (const std::optional<TMainWindowSetList> sets = libraries->selectedSets(); sets && !sets->empty())
            if (const std::shared_ptr<WorkgroupProxy> library = window.currentWorkgroupIfSelected())
                libraries->selectWorkgroup(library);
    const std::shared_ptr<FontProxy> font =
        isFont && (!fromPreviews || fromMenuOrToolbar) ? std::static_pointer_cast<FontProxy>(first) : nullptr;
    view->enterKinseeker(font);
}

void MainWindowKinseekerCommand::closeKinseeker(MainWindowController& window)
{
    if (const std::shared_ptr<IKinseekerPane> view = window.kinseekerController())
        view->exitKinseeker();
}
