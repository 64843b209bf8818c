#pragma once

// MenuValidation: whether a menu item, toolbar item or shortcut of the main
// window can run now, with its title key and check mark, as pure rules over
// a snapshot of the window (SValidationState) that the window fills for the
// item's context: the pane of the item's menu, else the pane of the focus
// widget. The toolkit applies the answer when a menu is about to show, to
// toolbar items when the selection or focus changes, and again just before
// a shortcut or toolbar action runs, so the command follows the current
// selection. Actions are named by their selectors ("delete:").
//
// Library types met: 3 local personal, 4 system, 8 web fonts, 9 Typekit,
// 10 font server, 11 team, 100 preview only. Main thread; no state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActivationCommands.h"
#include "LibraryProxies.h"

class MenuValidation
{
public:
    enum EContext
    {
        kContext_None,
        kContext_FontPane,
        kContext_PreviewPane,
        kContext_LibraryPane,
        kContext_SmartSetPane
    };

    struct SValidationState
    {
        EContext context = kContext_None;
        // The context's selection under the UI state; whether the context's
        // pane answers for a selection at all.
        TSelectionItems selection;
        bool contextHasSelection = false;
        TSelectionItems fontPaneSelection;
        TSelectionItems previewPaneSelection;
        bool previewListIsFirstResponder = false;
        // The library pane's library while it had focus last; null while
        // the smart-set list had.
        std::shared_ptr<WorkgroupProxy> focusedWorkgroup;
        std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup;
        bool smartSetListHadFocusLast = false;
        // The item sits in a contextual menu (not under the main menu).
        bool contextualMenuItem = false;
        bool senderIsMenuOrToolbarItem = true;
        bool senderIsToolbarItem = false;
        bool findEditorShowing = false;
        bool libraryPaneHasStaticSetsSelected = false;
        bool libraryPaneHasAppSetsSelected = false;
        bool libraryPaneHasLibrariesSelected = false;
        bool libraryPaneHasSmartSetsSelected = false;
        size_t libraryPaneSelectedItemCount = 0;
        bool focusedWorkgroupIsReadOnly = false;
        TSInt32 previewMode = 0;
        bool previewModeAllowsKinseeker = true;
        bool previewModeCanHideSubviews = true;
        bool kinseekerShowing = false;
        bool familiesPreference = true;
        bool haveFloatingPreviews = false;
        bool haveVisibleFloatingPreviews = false;
        bool floatingPreviewsAreMerged = false;
        size_t countOfFloatingPreviews = 0;
        bool replicating = false;
        bool googleWebFontsEnabled = false;
        // The window's panes as the show and hide items name them.
        bool previewPaneHidden = false;
        bool fontListHidden = false;
        bool previewConfigShowing = false;
        bool webPreviewMode = false;
        bool infoPaneCollapsed = true;
        bool infoShowing = false;
        bool attributesShowing = false;
        bool lustrelleShowing = false;
        // The library pane's rules.
        std::function<bool(bool activate, const WorkgroupProxy&)> canActivateOrDeactivateForWorkgroup;
        std::function<bool(const WorkgroupProxy&)> canAddSetToWorkgroup;
        std::function<bool(const TSelectionItems&, const WorkgroupProxy&)> canExportProxies;
        std::function<bool(const std::string& path)> fileExists;
        std::function<bool(const FontProxy&)> glyphViewerCanViewFont;
        // Whether the similar-font view matches the item.
        std::function<bool(const std::shared_ptr<GItem>&)> kinseekerCurrentlyMatching;
    };

    struct SAnswer
    {
        bool enabled = false;
        // The title's localisation key; empty keeps the title.
        std::string titleKey;
        std::optional<bool> checked;
        // For "openFindMissingFontDialog:": the font to locate.
        std::optional<std::pair<TUInt32, std::string>> missingFontInfo;
        // For an enabled "kinseeker:" or "closeKinseeker:" menu item: the
        // close form (the view matches the font), else the open form.
        std::optional<bool> kinseekerShowClose;
    };

    // The rule every command follows.
    static bool validateSelectorCanOperateNow(const std::string& action, const SValidationState& state);
    // The per-item rules of a menu item.
    static SAnswer validateMenuItem(const std::string& action, const SValidationState& state);
    static bool validateToolbarItem(const std::string& action, const SValidationState& state)
    {
        return validateSelectorCanOperateNow(action, state);
    }
    static bool shouldEnableDeleteMenuForFontProxySelection(const TSelectionItems& selection, const std::string& action,
                                                            const SValidationState& state);
    // The delete rule of the font list and the preview pane, with the title.
    static SAnswer validateMenuItemWithProxySelection(const std::string& action, const TSelectionItems& selection,
                                                      const SValidationState& state);
    static std::string deleteFromWorkgroupTitleKey(const SValidationState& state);
    static std::string deleteMenuItemTitleKey(const SValidationState& state);
    // A missing font: exactly a font in activation mode 7.
    static bool isMissingFont(const GItem* item);
    static bool isFloatingPreviewAction(const std::string& action);
};
