/*
 * Decides for a menu or toolbar action whether it is enabled, checked, and which title key it
 * shows. Everything is read from the state passed in, so answers depend on that snapshot and its
 * callbacks. validateMenuItem first asks whether the selector can operate at all, then hands that
 * answer to the one rule whose action name matches; a rule may keep, refine or replace it. Action
 * names are compared as exact strings, trailing colon included. Most permission callbacks are
 * optional and count as a yes when unset, but an unset matching callback counts as no match.
 */
#include "MenuValidation.h"

#include <algorithm>

namespace
{
// Both parts are needed: the selection list alone does not show that the context it belongs to has
// a selection.
bool ItemsSelected(const MenuValidation::SValidationState& state)
{
    return state.contextHasSelection && !state.selection.empty();
}

// Whether activating the item can reach a font: a static set or a library
// that holds none (with its child sets) cannot. A smart set's count is
// known only once it is searched, so it may.
bool MayHoldFonts(const std::shared_ptr<GItem>& item)
{
    if (!item)
        return false;
    if (item->kind() == GItem::kItem_SetProxy)
    {
        // The call adds to its arguments, so all three start at zero. Only the font total decides;
        // the other two are there to satisfy the signature.
        TSInt64 fonts = 0, permanent = 0, temporary = 0;
        static_cast<const SetProxy&>(*item).addToCountsFonts(&fonts, &permanent, &temporary);
        return fonts > 0;
    }
    if (item->kind() == GItem::kItem_WorkgroupProxy)
        return static_cast<const WorkgroupProxy&>(*item).fontCount() > 0;
    return true;
}

// Gives null for a null item as well as for another kind, so callers need a single check. The
// pointer is borrowed and lives only as long as the item does.
const FontProxy* AsFont(const std::shared_ptr<GItem>& item)
{
    return item && item->kind() == GItem::kItem_FontProxy ? static_cast<const FontProxy*>(item.get()) : nullptr;
}

// The item the similar-font command searches from.
std::shared_ptr<GItem> KinseekerItem(const MenuValidation::SValidationState& state)
{
    // The preview list comes first only while it has focus; otherwise the font pane is preferred
    // and the preview list is the fallback. With focus in an empty preview list and font A
    // selected in the font pane, the answer is A. Emptiness is tested before front() is reached,
    // and no selection in either pane gives null.
    const TSelectionItems* source = nullptr;
    if (state.previewListIsFirstResponder && !state.previewPaneSelection.empty())
        source = &state.previewPaneSelection;
    else if (!state.fontPaneSelection.empty())
        source = &state.fontPaneSelection;
    else if (!state.previewPaneSelection.empty())
        source = &state.previewPaneSelection;
    return source ? source->front() : nullptr;
}

// A contextual menu can open while no library has focus, so it uses the current or most recent
// library; the main menu insists on the focused one. The result may be null.
std::shared_ptr<WorkgroupProxy> MenuWorkgroup(const MenuValidation::SValidationState& state)
{
    return state.contextualMenuItem ? state.currentOrMostRecentWorkgroup : state.focusedWorkgroup;
}
}  // namespace

// Null and items that are not fonts are reported as not missing, so a negated test also lets sets
// and families through.
bool MenuValidation::isMissingFont(const GItem* item)
{
    return item != nullptr && item->kind() == GItem::kItem_FontProxy &&
           static_cast<const FontProxy*>(item)->activationMode() == FontProxy::kActivationMode_missing;
}

bool MenuValidation::isFloatingPreviewAction(const std::string& action)
{
    static const char* const kActions[] = {
        "closeAllFloatingPreviews:",  "showHideAllFloatingPreviews:",   "mergeUnMergeFloatingPreviews:",
        "nextMergedFloatingPreview:", "previousMergedFloatingPreview:", "floatingPreviewsParentMenu:"};
    return std::find(std::begin(kActions), std::end(kActions), action) != std::end(kActions);
}

// Answers by action name alone, before any title or check mark is considered. An action with no
// branch here returns true, so a new command is enabled until a rule restricts it.
bool MenuValidation::validateSelectorCanOperateNow(const std::string& action, const SValidationState& state)
{
    if (action == "activateSelectedItemsPermanent:" || action == "activateSelectedItemsTemporary:" ||
        action == "activateSelectedItemsDefault:" || action == "deactivateSelectedItems:")
    {
        // One item that may hold fonts is enough: two empty static sets disable the command, and
        // adding a font to that selection enables it.
        if (!ItemsSelected(state) || std::none_of(state.selection.begin(), state.selection.end(), &MayHoldFonts))
            return false;
        // The first argument is true for the three activating actions and false for deactivation.
        // With no focused library or no callback there is nothing to refuse the command.
        if (state.focusedWorkgroup && state.canActivateOrDeactivateForWorkgroup)
            return state.canActivateOrDeactivateForWorkgroup(action != "deactivateSelectedItems:",
                                                             *state.focusedWorkgroup);
        return true;
    }
    if (action == "collectFontsForOutput:")
    {
        // Without a selection in the current context, the font pane's selection is what gets
        // tested for export.
        if (state.focusedWorkgroup && state.canExportProxies)
            return state.canExportProxies(state.contextHasSelection ? state.selection : state.fontPaneSelection,
                                          *state.focusedWorkgroup);
        return true;
    }
    if (action == "checkForCorruption:")
    {
        if (!state.focusedWorkgroup)
            return false;
        // The type is read only after the null test above. Libraries of types 4, 9 and 100 refuse
        // the check whatever is selected.
        const TSInt32 type = state.focusedWorkgroup->workgroupType();
        if (type == 4 || type == 9 || type == 100 || !ItemsSelected(state))
            return false;
        // Disabled only when every selected item is a missing font; a set in the selection is
        // enough to enable it.
        return std::any_of(state.selection.begin(), state.selection.end(),
                           [](const auto& item) { return !isMissingFont(item.get()); });
    }
    if (action == "revealFilesInFinder:")
    {
        if (!ItemsSelected(state))
            return false;
        return std::any_of(state.selection.begin(), state.selection.end(),
                           [&state](const auto& item)
                           {
                               // Unlike the corruption check, this needs an actual font that is
                               // not missing; sets and families do not count.
                               const FontProxy* font = AsFont(item);
                               if (!font || isMissingFont(font))
                                   return false;
                               // Location types 0, 1 and 11 are ruled out first, so the file
                               // lookup runs only for the other types. Without a lookup callback
                               // the file is taken to exist.
                               const TSInt32 location = font->locationType();
                               return location != 0 && location != 1 && location != 11 &&
                                      (!state.fileExists || state.fileExists(font->location()));
                           });
    }
    if (action == "createStaticSet:" || action == "createStaticSetFromSelection:")
    {
        const std::shared_ptr<WorkgroupProxy> workgroup = MenuWorkgroup(state);
        // An existing library is required; the callback can only narrow that further.
        if (!workgroup || (state.canAddSetToWorkgroup && !state.canAddSetToWorkgroup(*workgroup)))
            return false;
        // Building a set from the selection also needs that selection to be in the font or preview
        // pane, because a selection elsewhere does not stand for fonts to put in the set.
        if (action == "createStaticSetFromSelection:")
            return (state.context == kContext_FontPane || state.context == kContext_PreviewPane) &&
                   ItemsSelected(state);
        return true;
    }
    if (action == "kinseeker:" || action == "closeKinseeker:")
    {
        // Any other sender is refused, even with a suitable font selected.
        if (!state.previewModeAllowsKinseeker || !state.senderIsMenuOrToolbarItem)
            return false;
        const FontProxy* font = AsFont(KinseekerItem(state));
        if (!font || font->isOtherPlatformFont())
            return false;
        // The toolbar item is disabled while the view shows. A menu item stays enabled because
        // KinseekerAnswer can turn it into its close form.
        return state.senderIsToolbarItem ? !state.kinseekerShowing : true;
    }
    if (action == "templateComp:")
        return state.previewMode != 5;
    return true;
}

std::string MenuValidation::deleteFromWorkgroupTitleKey(const SValidationState& state)
{
    return state.smartSetListHadFocusLast ? "Standalone_DeleteFromAllWorkgroups" : "Standalone_DeleteFromWorkgroup";
}

std::string MenuValidation::deleteMenuItemTitleKey(const SValidationState& state)
{
    // The order settles mixed selections: smart sets win over static sets, and static sets over
    // libraries. With a static set and a library both selected, the title speaks of the set. No
    // selection at all falls through to the set title too.
    if (state.libraryPaneHasSmartSetsSelected)
        return deleteFromWorkgroupTitleKey(state);
    if (state.libraryPaneHasStaticSetsSelected)
        return "DeleteFromSet";
    if (state.libraryPaneHasLibrariesSelected)
        return deleteFromWorkgroupTitleKey(state);
    return "DeleteFromSet";
}

// Takes the selection as an argument, so it can be asked about a list other than the one in the
// state. The tests run from general to specific: an empty selection always refuses, then a missing
// library or an open find editor allows, and only after that does the library type count.
bool MenuValidation::shouldEnableDeleteMenuForFontProxySelection(const TSelectionItems& selection,
                                                                 const std::string& action,
                                                                 const SValidationState& state)
{
    if (selection.empty())
        return false;
    // This also keeps the switch below from reading the type through a null pointer.
    if (!state.focusedWorkgroup || state.findEditorShowing)
        return true;
    switch (state.focusedWorkgroup->workgroupType())
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 7:
        case 10:
        case 100:
            return true;
        case 8:
            // Web fonts leave a set, never the library.
            return action == "delete:" &&
                   (state.libraryPaneHasStaticSetsSelected ||
                    (!state.libraryPaneHasLibrariesSelected && !state.libraryPaneHasSmartSetsSelected));
        // Type 11 is the one type here whose answer depends on the read-only flag.
        case 11:
            return !state.focusedWorkgroupIsReadOnly;
        // Types without a case, 4 and 9 among them, refuse deletion, so a new library type needs
        // its own case to allow it.
        default:
            return false;
    }
}

MenuValidation::SAnswer MenuValidation::validateMenuItemWithProxySelection(const std::string& action,
                                                                           const TSelectionItems& selection,
                                                                           const SValidationState& state)
{
    SAnswer answer;
    answer.enabled = shouldEnableDeleteMenuForFontProxySelection(selection, action, state);
    if (action == "delete:")
        answer.titleKey = deleteMenuItemTitleKey(state);
    else if (action == "deleteFromWorkgroup:")
    {
        answer.titleKey = deleteFromWorkgroupTitleKey(state);
        // Applied after the type check as a veto: a read-only library of type 3 passes the switch
        // but still ends up disabled for this action. The plain delete action is not affected.
        if (state.focusedWorkgroupIsReadOnly)
            answer.enabled = false;
    }
    return answer;
}

namespace
{
using SState = MenuValidation::SValidationState;
using SAnswer = MenuValidation::SAnswer;

// Each rule starts from the answer whose `enabled` says whether the selector
// can operate now, and returns the item's final answer.
using TMenuRule = SAnswer (*)(const std::string& action, const SState& state, SAnswer answer);

// Replaces the incoming answer entirely when focus is in the font or preview pane; elsewhere the
// item is disabled and its title left alone.
SAnswer DeleteAnswer(const std::string& action, const SState& state, SAnswer answer)
{
    if (state.context == MenuValidation::kContext_FontPane || state.context == MenuValidation::kContext_PreviewPane)
        return MenuValidation::validateMenuItemWithProxySelection(action, state.selection, state);
    // The library or smart-set pane answers for its own delete.
    answer.enabled = false;
    return answer;
}

SAnswer FindMissingFontAnswer(const std::string&, const SState& state, SAnswer answer)
{
    // Looks for a pane with exactly one item, in the order context, preview pane, font pane. The
    // last is a plain fallback of any size, which is why the size is tested again below, before
    // front() is called.
    const TSelectionItems* source = state.selection.size() == 1              ? &state.selection
                                    : state.previewPaneSelection.size() == 1 ? &state.previewPaneSelection
                                                                             : &state.fontPaneSelection;
    answer.enabled = source->size() == 1 && MenuValidation::isMissingFont(source->front().get());
    if (answer.enabled)
    {
        // The cast relies on the missing-font test having confirmed that the item is non-null and
        // a font; the info is therefore filled in only for an enabled item.
        const auto* font = static_cast<const FontProxy*>(source->front().get());
        answer.missingFontInfo = std::make_pair(font->coreAgentID(), font->location());
    }
    return answer;
}

SAnswer CopyAnswer(const std::string&, const SState&, SAnswer answer)
{
    answer.enabled = false;
    answer.titleKey = "Copy";
    return answer;
}

SAnswer ToggleFavoriteAnswer(const std::string&, const SState& state, SAnswer answer)
{
    const bool onlyFontsAndFamilies = std::all_of(
        state.selection.begin(), state.selection.end(),
        [](const auto& item)
        { return item && (item->kind() == GItem::kItem_FontProxy || item->kind() == GItem::kItem_FamilyProxy); });
    answer.enabled = onlyFontsAndFamilies;
    // Starting from a non-empty selection keeps the check mark off when nothing is selected. After
    // that one item that is not a favorite clears it: a favorite font with an ordinary family
    // leaves the command enabled but unchecked.
    bool favorite = !state.selection.empty();
    for (const auto& item : state.selection)
    {
        if (!item)
            continue;
        if (item->kind() == GItem::kItem_FontProxy)
            favorite = favorite && static_cast<const FontProxy&>(*item).isFavorite();
        else if (item->kind() == GItem::kItem_FamilyProxy)
            favorite = favorite && static_cast<const FamilyProxy&>(*item).isFavorite();
    }
    // A null or another kind of item was skipped by the loop, so the mark also needs the kind test
    // to have passed.
    answer.checked = onlyFontsAndFamilies && favorite;
    return answer;
}

SAnswer ToggleFamilyViewAnswer(const std::string&, const SState& state, SAnswer answer)
{
    answer.enabled = true;
    answer.checked = state.familiesPreference;
    return answer;
}

SAnswer GlyphWindowAnswer(const std::string&, const SState& state, SAnswer answer)
{
    // The walk ends at the first viewable font or at the first item that is not a font, whichever
    // comes first. An unviewable font followed by a viewable one enables the command; a set
    // followed by a viewable font does not.
    answer.enabled = false;
    for (const auto& item : state.selection)
    {
        const FontProxy* font = AsFont(item);
        if (!font)
            return answer;
        if (!state.glyphViewerCanViewFont || state.glyphViewerCanViewFont(*font))
        {
            answer.enabled = true;
            return answer;
        }
    }
    return answer;
}

// Keeps the incoming enabled value, which already covers the mode, the sender and the font. The
// match is asked about the same item that was validated, and a toolbar item never takes the close
// form.
SAnswer KinseekerAnswer(const std::string&, const SState& state, SAnswer answer)
{
    // A menu item takes its close form while the view matches the font it names.
    if (answer.enabled && !state.senderIsToolbarItem)
        answer.kinseekerShowClose =
            state.kinseekerCurrentlyMatching && state.kinseekerCurrentlyMatching(KinseekerItem(state));
    return answer;
}

SAnswer ShareLibraryAnswer(const std::string& action, const SState& state, SAnswer answer)
{
    const std::shared_ptr<WorkgroupProxy> workgroup = MenuWorkgroup(state);
    // Sharing applies to a library of type 3 and unsharing to one of type 10, so for one library
    // at most one of the two is enabled. A null library disables both.
    answer.enabled = workgroup && workgroup->workgroupType() == (action == "shareLibrary:" ? 3 : 10);
    return answer;
}

SAnswer SynchronizeWebFontsAnswer(const std::string&, const SState& state, SAnswer answer)
{
    answer.enabled = !state.replicating && state.googleWebFontsEnabled;
    return answer;
}

SAnswer ShowHideSubviewAnswer(const std::string& action, const SState& state, SAnswer answer)
{
    answer.enabled = state.previewModeCanHideSubviews;
    const bool hidden = action == "showHidePreviews:" ? state.previewPaneHidden : state.fontListHidden;
    // The title names what the click will do, so a hidden pane gets the Show key. It is set even
    // when the mode does not allow hiding and the item is disabled.
    answer.titleKey = action == "showHidePreviews:" ? (hidden ? "ShowFontPreviews" : "HideFontPreviews")
                                                    : (hidden ? "ShowFontList" : "HideFontList");
    return answer;
}

SAnswer PreviewConfigButtonAnswer(const std::string&, const SState& state, SAnswer answer)
{
    // The web modes' settings hold the mode pop-up: the way back to text.
    answer.enabled = !state.kinseekerShowing && !state.previewPaneHidden;
    if (answer.enabled)
        answer.titleKey = state.previewConfigShowing ? "HidePreviewConfiguration" : "ShowPreviewConfiguration";
    return answer;
}

SAnswer PreviewModeAnswer(const std::string&, const SState& state, SAnswer answer)
{
    answer.enabled = !state.previewPaneHidden;
    return answer;
}

SAnswer ShowAttributesAnswer(const std::string&, const SState& state, SAnswer answer)
{
    // Disabled only when the pane is open on the attributes tab, where the command would change
    // nothing; from a contextual menu it stays enabled.
    answer.enabled = state.infoPaneCollapsed || !state.attributesShowing || state.contextualMenuItem;
    return answer;
}

SAnswer ShowInfoAnswer(const std::string&, const SState&, SAnswer answer)
{
    answer.enabled = true;
    return answer;
}

struct SMenuRule
{
    const char* action;
    TMenuRule rule;
};

// Searched from the top and the first matching name wins, so each action needs a single row.
// Actions that share a rule are told apart inside it by name.
const SMenuRule kMenuRules[] = {
    {"delete:", DeleteAnswer},
    {"deleteFromWorkgroup:", DeleteAnswer},
    {"openFindMissingFontDialog:", FindMissingFontAnswer},
    {"copy:", CopyAnswer},
    {"toggleFavorite:", ToggleFavoriteAnswer},
    {"toggleFamilyView:", ToggleFamilyViewAnswer},
    {"glyphWindow:", GlyphWindowAnswer},
    {"kinseeker:", KinseekerAnswer},
    {"closeKinseeker:", KinseekerAnswer},
    {"shareLibrary:", ShareLibraryAnswer},
    {"unshareLibrary:", ShareLibraryAnswer},
    {"synchronizeWebFonts:", SynchronizeWebFontsAnswer},
    {"showHidePreviews:", ShowHideSubviewAnswer},
    {"showHideFontList:", ShowHideSubviewAnswer},
    {"respondToShowHidePreviewConfigButton:", PreviewConfigButtonAnswer},
    {"switchToPreviewMode:", PreviewModeAnswer},
    {"previewTypesParentMenu:", PreviewModeAnswer},
    {"showAttributes:", ShowAttributesAnswer},
    {"showInfo:", ShowInfoAnswer},
};

// The info pane's items: each hides while the pane is open on its tab.
struct SInfoItem
{
    const char* action;
    // Points to the state flag for the item's tab; null means the item stands for the pane as a
    // whole, whichever tab is showing.
    bool SState::*tabShowing;
    const char* hideKey;
    const char* showKey;
};

const SInfoItem kInfoItems[] = {
    {"showHideDetails:", nullptr, "HideDetails", "ShowDetails"},
    {"showHideInformation:", &SState::infoShowing, "HideInformation", "ShowInformation"},
    {"showHideAttributes:", &SState::attributesShowing, "HideAttributes", "ShowAttributes"},
    {"showHideLustrelle:", &SState::lustrelleShowing, "HideLustrelle", "ShowLustrelle"},
};

// Reached only for names that isFloatingPreviewAction accepts. The last branch serves those
// without a case of their own, so a name added to that list but not here is enabled whenever a
// floating preview exists.
SAnswer FloatingPreviewAnswer(const std::string& action, const SState& state, SAnswer answer)
{
    if (action == "showHideAllFloatingPreviews:")
    {
        answer.enabled = state.haveFloatingPreviews;
        answer.titleKey = state.haveVisibleFloatingPreviews ? "HideAll" : "ShowAll";
    }
    else if (action == "mergeUnMergeFloatingPreviews:")
    {
        // Merging takes at least two previews. With only one left the title reads Merge even if
        // the merged flag is still set.
        answer.enabled = state.countOfFloatingPreviews >= 2;
        answer.titleKey = answer.enabled && state.floatingPreviewsAreMerged ? "Unmerge" : "Merge";
    }
    else if (action == "nextMergedFloatingPreview:" || action == "previousMergedFloatingPreview:")
        answer.enabled = state.haveFloatingPreviews && state.floatingPreviewsAreMerged;
    else
        answer.enabled = state.haveFloatingPreviews;
    return answer;
}
}  // namespace

// The lookups run in a fixed order: rule table, info pane items, floating previews. The first
// match returns, and an action found in none of them keeps the plain selector answer with no title
// set here.
MenuValidation::SAnswer MenuValidation::validateMenuItem(const std::string& action, const SValidationState& state)
{
    SAnswer answer;
    answer.enabled = validateSelectorCanOperateNow(action, state);
    for (const SMenuRule& row : kMenuRules)
        if (action == row.action)
            return row.rule(action, state, answer);
    for (const SInfoItem& item : kInfoItems)
        if (action == item.action)
        {
            // A collapsed pane always offers Show, even if a tab flag is still set. With the pane
            // open and attributesShowing true, the attributes item reads HideAttributes while the
            // information item, its flag false, reads ShowInformation.
            const bool hides = !state.infoPaneCollapsed && (!item.tabShowing || state.*item.tabShowing);
            answer.enabled = true;
            answer.titleKey = hides ? item.hideKey : item.showKey;
            return answer;
        }
    if (isFloatingPreviewAction(action))
        return FloatingPreviewAnswer(action, state, answer);
    return answer;
}
