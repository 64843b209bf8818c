#include "MainWindowKinseekerCommand.h"

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "IDialogSuppression.h"
#include "MainWindowController.h"

const char* const MainWindowKinseekerCommand::kIndexingSuppressionKey = "kKinseekerIsIndexingSuppressionKey";

void MainWindowKinseekerCommand::showIndexingNotice(MainWindowController& window)
{
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get("KinseekerIndexingInProgress");
    alert.buttons = {GLocalizedStrings::Get("OK")};
    // A sheet: the command goes on while it shows; the suppression service
    // keeps the box's state when it ends.
    GDialogSuppression::Get()->RunSuppressionAlert(alert, window.GetWindow(), kIndexingSuppressionKey, nullptr);
}

void MainWindowKinseekerCommand::kinseeker(MainWindowController& window, ESender sender)
{
    const std::shared_ptr<IKinseekerPane> view = window.kinseekerController();
    if (!view)
        return;
    // Results are partial while the index is being built: say so, except to
    // the font list following its selection or while the view already shows.
    if (window.kinseekerIndexing() && sender != kSender_FontPane && !view->isShowingKinseeker())
        showIndexingNotice(window);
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
