/*
 * Decides what the pane's menu commands are called, whether they are enabled, and which call each
 * one makes. Validation takes a snapshot of the selection, the current library's type and the
 * host's permissions, and fills in a title key and an enabled flag. Both delete commands go
 * through shouldEnableDeleteMenu, then differ in title and extra limits. performAction runs
 * without validating again, so a caller is expected to have asked validateMenuItem first.
 */
#include "LibraryPaneMenus.h"

#include <algorithm>

#include "FontManagerAlgorithms.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "IDialogSuppression.h"
#include "LibraryPaneValues.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "TextFormatters.h"

using namespace LibraryPaneValues;

// Fields that a branch doesn't set keep the defaults of SMenuValidation. The title is a
// localization key, not display text.
WorkgroupAndSetBaseController::SMenuValidation LibraryPaneMenus::validateMenuItem(EPaneAction action) const
{
    WorkgroupAndSetBaseController::SMenuValidation answer;
    const TSInt32 type = mPane.currentType();
    const TSets sets = mPane.selectedSets();
    const TSets smartSets = mPane.selectedSmartSets();
    const TWorkgroups workgroups = mPane.selectedWorkgroups();
    // Null without a host; the add-fonts cases test it and then come out disabled.
    auto permissions = mPane.mHost ? mPane.mHost->permissionsController() : nullptr;
    switch (action)
    {
        case WorkgroupAndSetBaseController::kAction_EditSetOrSmartSearch:
        {
            const size_t s = smartSets.size();
            const size_t n = mPane.selectedStaticSets().size();
            // Exactly one smart set and no static set: the command is enabled even for a locked
            // one, where the title changes from edit to show.
            if (s == 1 && n == 0 && type != 4)
            {
                answer.titleKey = static_cast<const SmartSetProxy&>(*smartSets.front()).isLocked() ? "ShowSmartSetMenu"
                                                                                                   : "EditSmartSetMenu";
                answer.enabled = true;
            }
            else if (s == 0 && n == 1 && type != 4)
            {
                answer.titleKey = "EditSetMenu";
                // A single static set can be edited unless it sits in a read-only library of type
                // 11.
                answer.enabled = !(type == 11 && mPane.currentIsReadOnly());
            }
            else if (s >= 1)
            {
                answer.titleKey = "ShowSmartSetMenu";
                for (const auto& smartSet : smartSets)
                    if (!static_cast<const SmartSetProxy&>(*smartSet).isLocked())
                        answer.titleKey = "EditSmartSetMenu";
            }
            break;
        }
        case WorkgroupAndSetBaseController::kAction_ActivateSelectedSets:
            answer.enabled = mPane.canActivateOrDeactivate(true, mPane.mCurrentWorkgroup.get());
            break;
        case WorkgroupAndSetBaseController::kAction_DeactivateSelectedSets:
            answer.enabled = mPane.canActivateOrDeactivate(false, mPane.mCurrentWorkgroup.get());
            break;
        case WorkgroupAndSetBaseController::kAction_Delete:
        case WorkgroupAndSetBaseController::kAction_DeleteLibraryContextualMenuHandler:
            // A selected library outranks selected sets in the title, and an empty set selection
            // also means the library. Type 4 keeps the default title.
            if (sets.empty() || !workgroups.empty())
            {
                if (type != 4)
                    answer.titleKey = "DeleteLibrary";
            }
            else if (smartSets.size() >= 2)
                answer.titleKey = "DeleteSmartSearches";
            else if (smartSets.size() == 1)
                answer.titleKey = "DeleteSmartSearch";
            else
                answer.titleKey = sets.size() == 1 ? "DeleteSet" : "DeleteSets";
            answer.enabled = shouldEnableDeleteMenu();
            break;
        case WorkgroupAndSetBaseController::kAction_DeleteFromWorkgroup:
        {
            bool enabled = true;
            if (!workgroups.empty())
                answer.titleKey = "DeleteLibrary";
            else if (!mPane.selectedStaticSets().empty() || !mPane.selectedAppSets().empty())
            {
                answer.titleKey = "DeleteFromLibrary";
                // Taking sets out of a library changes that library, so a read-only one disables
                // the command whatever shouldEnableDeleteMenu says.
                enabled = !mPane.currentIsReadOnly();
            }
            else
                answer.titleKey = sets.size() < 2 ? "DeleteSmartSearch" : "DeleteSmartSearches";
            // Type 8 is refused here although shouldEnableDeleteMenu accepts it: with one set and
            // no library selected, plain delete is enabled and this command is not.
            answer.enabled = enabled && shouldEnableDeleteMenu() && type != 8;
            break;
        }
        case WorkgroupAndSetBaseController::kAction_AddFontsToWorkgroup:
            answer.enabled =
                permissions && permissions->shouldAllowAddOfFilesToWorkgroup(mPane.mCurrentWorkgroup.get(), false);
            break;
        case WorkgroupAndSetBaseController::kAction_AddFontsToSet:
            // The target must be unambiguous, so exactly one item has to be selected before the
            // permissions are asked.
            answer.enabled = mPane.selectedItems().size() == 1 && permissions &&
                             permissions->shouldAllowAddOfFilesToWorkgroup(mPane.mCurrentWorkgroup.get(), false);
            break;
        case WorkgroupAndSetBaseController::kAction_AddFontsTemporarily:
            answer.enabled = mPane.selectedItems().size() == 1 && permissions &&
                             permissions->shouldAllowTempAddOfFilesToWorkgroup(mPane.mCurrentWorkgroup.get(), false);
            break;
        case WorkgroupAndSetBaseController::kAction_Other:
            break;
    }
    return answer;
}

// Says whether the selection may be deleted, judged by the current library's type rather than by
// the types of the selected libraries. Types without a case, such as 4 and 9, refuse.
bool LibraryPaneMenus::shouldEnableDeleteMenu() const
{
    const TSets sets = mPane.selectedSets();
    if (!mPane.mCurrentWorkgroup)
        return std::any_of(sets.begin(), sets.end(),
                           [](const auto& set) {
                               return !(set->kind() == GItem::kItem_SmartSetProxy &&
                                        static_cast<const SmartSetProxy&>(*set).isLocked());
                           });
    const size_t libraries = mPane.selectedWorkgroups().size();
    switch (mPane.mCurrentWorkgroup->workgroupType())
    {
        case 0:
        case 1:
        case 2:
        case 7:
        case 100:
            return true;
        case 3:
        case 10:
            if (libraries == 0)
                return !sets.empty();
            // Keeps the last local personal library: with a count of 2 one may go, with a count of
            // 1 the command is disabled. Selecting two or more libraries is refused outright, as
            // that could remove them all at once.
            if (libraries == 1)
                return mPane.localPersonalWorkgroupCount() > 1;
            return false;
        case 8:
            return libraries == 0;
        case 11:
            // Needs selected sets and write access; selecting just the library isn't enough for
            // this type.
            return !sets.empty() && !mPane.currentIsReadOnly();
        default:
            return false;
    }
}

// Commands that need the host do nothing when the pane has none; editing and deleting are run by
// the pane itself.
void LibraryPaneMenus::performAction(EPaneAction action)
{
    switch (action)
    {
        case WorkgroupAndSetBaseController::kAction_EditSetOrSmartSearch:
            mPane.editSetOrSmartSearch();
            break;
        case WorkgroupAndSetBaseController::kAction_ActivateSelectedSets:
            if (mPane.mHost)
                mPane.mHost->activateSelectedItemsDefaultForContainer(mPane);
            break;
        case WorkgroupAndSetBaseController::kAction_DeactivateSelectedSets:
            if (mPane.mHost)
                mPane.mHost->deactivateSelectedItemsForContainer(mPane);
            break;
        case WorkgroupAndSetBaseController::kAction_Delete:
        case WorkgroupAndSetBaseController::kAction_DeleteLibraryContextualMenuHandler:
            mPane.deleteSelection();
            break;
        case WorkgroupAndSetBaseController::kAction_DeleteFromWorkgroup:
            mPane.deleteFromWorkgroup();
            break;
        case WorkgroupAndSetBaseController::kAction_AddFontsToWorkgroup:
            if (mPane.mHost)
                mPane.mHost->handleAddFonts(false, false);
            break;
        case WorkgroupAndSetBaseController::kAction_AddFontsToSet:
            if (mPane.mHost)
                mPane.mHost->handleAddFonts(false, true);
            break;
        case WorkgroupAndSetBaseController::kAction_AddFontsTemporarily:
            if (mPane.mHost)
                mPane.mHost->handleAddFonts(true, true);
            break;
        case WorkgroupAndSetBaseController::kAction_Other:
            break;
    }
}
