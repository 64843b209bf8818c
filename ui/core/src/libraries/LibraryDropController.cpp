/*
 * Decides what a drag over the library pane may do and carries out the drop. validateDrop answers
 * with none, copy or move from the target, the kind of data, the library types and the modifier
 * keys; acceptDrop asks it again and then passes the data to the font, file or set path. Those
 * paths check permissions and end in a request to mBridge, and for fonts and sets Finish turns the
 * outcome into one result. The pane supplies libraries, selection and permissions, while the
 * optional host supplies the current library and the application state. Refusals show up as a
 * notification, an alert or a log line, depending on the step that refuses.
 */
#include "LibraryDropController.h"

#include <algorithm>
#include <cstdlib>

#include "CoreAgentController.h"
#include "FontsDragCodec.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "SetsDragCodec.h"

namespace
{
const char* const kLogId = "Miscellaneous";

bool IsKind(const GItem* item, GItem::EItemKind kind)
{
    // A null item is of no kind, so callers can pass target.get() unchecked. The static casts
    // further down rely on this test having passed first.
    return item && item->kind() == kind;
}

// Libraries whose fonts and sets never move: the system fonts and Typekit.
bool IsClosedType(TSInt32 type)
{
    // The rule works both ways: writeItems leaves out static sets of these libraries, and
    // potentialValidDropWithIndex refuses them as targets.
    return type == 4 || type == 9;
}

void LogRefusedData(const char* type)
{
    // Just the name of the data type is logged, not the dropped data.
    GLogger::GetSharedInstance().LogError(kLogId, "Refused a drop: its %s data does not read", type);
}
}  // namespace

// The user default under which getTemporaryFontsWorkgroup keeps the ID of the library it chose.
const char* const LibraryDropController::kLibraryIDToAddViaDockKey = "LibraryIDToAddViaDock";

LibraryDropController::LibraryDropController(WorkgroupController& pane, ILibraryDropHost* host,
                                             std::shared_ptr<ILibraryCommandsBridge> bridge)
    : mPane(pane), mHost(host), mBridge(std::move(bridge))
{
}

void* LibraryDropController::Window() const
{
    return mPane.host() ? mPane.host()->window() : nullptr;
}

// A library stands for itself, and a static or smart set for the library that holds it. The result
// is null for other items and for a set whose library the pane does not find, so callers must be
// ready for null.
std::shared_ptr<WorkgroupProxy> LibraryDropController::LibraryOfTarget(const TItem& target) const
{
    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy))
        return std::static_pointer_cast<WorkgroupProxy>(target);
    if (IsKind(target.get(), GItem::kItem_SetProxy) || IsKind(target.get(), GItem::kItem_SmartSetProxy))
        return mPane.getWorkgroupWithID(static_cast<const SetProxy&>(*target).parentWorkgroupID());
    return nullptr;
}

// ---- Dragging sets out ----

std::optional<std::string> LibraryDropController::writeItems(const std::vector<TItem>& items) const
{
    // Smart sets are taken whatever their library, static sets unless their library is of a closed
    // type. A static set whose library is not found is still taken.
    TSets dragged;
    for (const TItem& item : items)
    {
        if (IsKind(item.get(), GItem::kItem_SetProxy))
        {
            const auto set = std::static_pointer_cast<SetProxy>(item);
            const auto library = mPane.getWorkgroupWithID(set->parentWorkgroupID());
            if (!(library && IsClosedType(library->workgroupType())))
                dragged.push_back(set);
        }
        else if (IsKind(item.get(), GItem::kItem_SmartSetProxy))
            dragged.push_back(std::static_pointer_cast<SetProxy>(item));
    }
    std::string data;
    // The codec returns 0 for success. An empty selection and a failed encoding both give no data,
    // so there is nothing to drag.
    if (dragged.empty() || SetsDragCodec::encode(dragged, data) != 0)
        return std::nullopt;
    return data;
}

// ---- The drop entry points ----

bool LibraryDropController::potentialValidDropWithIndex(TSInt64 childIndex, const TItem& target) const
{
    // A position among the target's children is refused; the drop has to be on the item itself,
    // which comes with -1.
    if (childIndex != -1)
        return false;
    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy))
        return !IsClosedType(static_cast<const WorkgroupProxy&>(*target).workgroupType());
    if (IsKind(target.get(), GItem::kItem_SetProxy))
    {
        const auto library = LibraryOfTarget(target);
        return !(library && IsClosedType(library->workgroupType()));
    }
    // Smart sets end here too: they can be dragged, but nothing can be dropped on them.
    return false;
}

LibraryDropController::EDragOperation LibraryDropController::validateDrop(const SDragData& data, const TItem& target,
                                                                          TSInt64 childIndex,
                                                                          const SModifiers& modifiers)
{
    // While the problem fonts window is visible no drop is taken, whatever it carries.
    if (mHost && mHost->isProblemFontsWindowVisible())
        return kDragOperation_None;
    if (!potentialValidDropWithIndex(childIndex, target))
        return kDragOperation_None;
    if (data.files)
    {
        const auto library = LibraryOfTarget(target);
        // With no library found the type is -1 and the drop is shown as a copy; ifAllowedAddFiles
        // then refuses it for lack of a library.
        const TSInt32 type = library ? library->workgroupType() : -1;
        switch (type)
        {
            // Types 4 and 9 were already turned away by potentialValidDropWithIndex, so in
            // practice this list adds 0 and 8 for files.
            case 0:
            case 4:
            case 8:
            case 9:
                return kDragOperation_None;
            default:
                return kDragOperation_Copy;
        }
    }
    if (data.fonts)
        return validateFontDrop(target, modifiers);
    // Set data is decoded during validation because the answer depends on the sets themselves.
    // Font data is not read until the drop.
    if (data.sets)
        return validateSetDrop(target, *data.sets, modifiers);
    return kDragOperation_None;
}

bool LibraryDropController::acceptDrop(const SDragData& data, const TItem& target, TSInt64 childIndex,
                                       const SModifiers& modifiers)
{
    // The validation runs again: the drop may come without a hover before it.
    if (validateDrop(data, target, childIndex, modifiers) == kDragOperation_None)
        return false;
    // Fonts are tried before files here, the other way round from validateDrop. processFontDrop
    // runs the font validation itself, so it does not depend on which kind of data was validated
    // above.
    if (data.fonts)
        return processFontDrop(target, *data.fonts, modifiers) != kDragOperation_None;
    if (data.files)
        return processDropOfFiles(target, *data.files, modifiers);
    if (data.sets)
        return processDropOfSets(target, *data.sets, modifiers);
    return false;
}

// ---- Which library may take fonts of which ----

void LibraryDropController::SayRefused(const char* key)
{
    // The notification carries the localized text itself, so an observer needs no key to show it.
    GNotification refused;
    refused.name = CoreAgentController::kNotification_DragRefused;
    refused.object = GLocalizedStrings::Get(key);
    GNotificationCenter::Default().Post(refused);
}

// Works in two steps: first whether the destination takes anything, then whether the source gives
// anything away. A missing library on either side is a refusal, so after a true result callers may
// dereference both pointers.
bool LibraryDropController::validCopyFromSourceWorkgroup(const WorkgroupProxy* source,
                                                         const WorkgroupProxy* destination) const
{
    if (!source || !destination)
        return false;
    const TSInt32 to = destination->workgroupType();
    bool writable = false;
    switch (to)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 7:
        case 10:
        case 100:
            writable = true;
            break;
        case 11:
        {
            // For type 11 the bridge decides. Without a bridge the library counts as not writable,
            // and no notice is posted because nothing was actually denied.
            auto bridge = mPane.host() ? mPane.host()->paneBridge() : nullptr;
            writable = bridge && !bridge->workgroupIsReadOnly(destination);
            if (bridge && !writable)
                SayRefused("CohortiaPermissionDenied");
            break;
        }
        default:
            break;
    }
    switch (source->workgroupType())
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 10:
        case 100:
            return writable;
        case 7:
            return to == 7 || writable;
        // Type 8 is not among the writable types above, so this comparison is what lets it pass to
        // its own type: 8 to 8 is allowed, 1 to 8 is not.
        case 8:
            return to == 8 || writable;
        case 11:
        {
            // Inside one library nothing leaves it, so the question about collecting fonts is
            // skipped and being writable is enough.
            if (source->workgroupID() == destination->workgroupID())
                return writable;
            auto bridge = mPane.host() ? mPane.host()->paneBridge() : nullptr;
            // Leaving here when the destination is not writable keeps it to one notice per call: a
            // read-only type 11 destination has already posted its own.
            if (!writable || !bridge)
                return false;
            // Not known yet: taken, and the agent's own check of the copy
            // decides; its refusal says why.
            if (bridge->workgroupCanCollectForOutput(source).value_or(true))
                return true;
            SayRefused("FromRestrictedWorkgroupError");
            return false;
        }
        // Source types not listed, 4 and 9 among them, give nothing away.
        default:
            return false;
    }
}

// ---- Dropping fonts ----

LibraryDropController::EDragOperation LibraryDropController::validateFontDrop(const TItem& target,
                                                                              const SModifiers& modifiers)
{
    const auto destination = LibraryOfTarget(target);
    const auto source = mHost ? mHost->currentWorkgroupIfSelected() : nullptr;
    // Without a current library there is no source to compare, so a copy is offered and the
    // permission checks behind the drop decide.
    if (!source)
        return kDragOperation_Copy;
    // This also refuses a null destination, which the dereference further down relies on.
    if (!validCopyFromSourceWorkgroup(source.get(), destination.get()))
        return kDragOperation_None;
    bool kinseekerShowing = false;
    bool kinseekerFromOtherLibrary = false;
    // While the Kinseeker is showing, its library has to pass the same check as the current one,
    // since the two can differ.
    if (mHost && mHost->isShowingKinseeker())
    {
        kinseekerShowing = true;
        // A library target is passed as the preferred one; for a set target no preference is
        // given.
        const std::optional<TUInt32> preferred =
            IsKind(target.get(), GItem::kItem_WorkgroupProxy)
                ? std::optional<TUInt32>(static_cast<const WorkgroupProxy&>(*target).workgroupID())
                : std::nullopt;
        const auto shown = mHost->kinseekerWorkgroup(preferred);
        // Libraries count as the same only if both type and ID match. A null result leaves this
        // false, and the check below then refuses the drop.
        kinseekerFromOtherLibrary = shown && !(shown->workgroupType() == source->workgroupType() &&
                                               shown->workgroupID() == source->workgroupID());
        if (!validCopyFromSourceWorkgroup(shown.get(), destination.get()))
            return kDragOperation_None;
    }
    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy))
    {
        // Copying a library's fonts onto itself would change nothing, so it is refused unless the
        // Kinseeker shows another library.
        if (destination->workgroupID() == source->workgroupID())
            return kinseekerFromOtherLibrary ? kDragOperation_Copy : kDragOperation_None;
        return kDragOperation_Copy;
    }
    if (IsKind(target.get(), GItem::kItem_SetProxy))
    {
        const TSets selected = mPane.selectedSets();
        // The target is the one selected set, so it would be both source and destination.
        if (selected.size() == 1 && selected.front().get() == target.get())
            return kDragOperation_None;
        const auto& set = static_cast<const SetProxy&>(*target);
        std::vector<TItem> selectedItems(selected.begin(), selected.end());
        // A move takes fonts out of the selected sets, so it needs a target in the source library,
        // no Kinseeker and no smart set in the selection. With one set selected a plain drag moves
        // and Option makes it a copy. With three selected a plain drag copies, and Command without
        // Option moves. With none selected it is a copy.
        if (set.parentWorkgroupID() == source->workgroupID() && !kinseekerShowing &&
            !WorkgroupController::containsSmartSet(selectedItems))
        {
            if (!modifiers.option && selected.size() == 1)
                return kDragOperation_Move;
            if (modifiers.command && !modifiers.option && selected.size() >= 2)
                return kDragOperation_Move;
        }
        return kDragOperation_Copy;
    }
    return kDragOperation_None;
}

LibraryDropController::EDragOperation LibraryDropController::processFontDrop(const TItem& target,
                                                                             const std::string& data,
                                                                             const SModifiers& modifiers)
{
    // The check is repeated because this method needs to know whether it is a copy or a move,
    // which acceptDrop does not pass on.
    const EDragOperation operation = validateFontDrop(target, modifiers);
    if (operation == kDragOperation_None)
        return operation;
    std::vector<TUInt32> fontIDs;
    // This is the first time the font data is read, so a drop that looked fine while hovering can
    // still fail here.
    if (FontsDragCodec::decode(data, fontIDs) != 0)
    {
        LogRefusedData(FontsDragCodec::kFontsDragType);
        return kDragOperation_None;
    }
    bool succeeded = false;
    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy) && operation == kDragOperation_Copy)
        succeeded = addFontIdsToWorkgroupWithID(fontIDs, static_cast<const WorkgroupProxy&>(*target).workgroupID());
    else if (IsKind(target.get(), GItem::kItem_SetProxy))
    {
        const auto set = std::static_pointer_cast<SetProxy>(target);
        // For a move the fonts leave the sets selected in the pane at this moment; the dragged
        // data holds font IDs and no source sets.
        succeeded = operation == kDragOperation_Move ? moveFontIds(fontIDs, mPane.selectedSets(), set)
                                                     : addFontIdsToSet(fontIDs, set);
    }
    // A failed request is turned into none, which acceptDrop reports as a drop not taken.
    return succeeded ? operation : kDragOperation_None;
}

// ---- Dropping sets ----

LibraryDropController::EDragOperation LibraryDropController::validateSetDrop(const TItem& target,
                                                                             const std::string& data,
                                                                             const SModifiers& modifiers)
{
    // Refuses the whole drag as soon as one set does not fit. The loop finds the common source
    // library and notes which kinds of set are present; the rules for a library target and a set
    // target follow from those notes.
    TSets dragged;
    if (SetsDragCodec::decode(data, dragged) != 0)
    {
        LogRefusedData(SetsDragCodec::kSetDragType);
        return kDragOperation_None;
    }
    std::shared_ptr<WorkgroupProxy> source;
    bool holdsSmartSet = false, holdsStaticSet = false, holdsAppSet = false, holdsPermActive = false;
    for (size_t i = 0; i < dragged.size(); ++i)
    {
        const SetProxy& set = *dragged[i];
        // A set without a library ID has no source that could be checked.
        if (set.parentWorkgroupID() == 0)
            return kDragOperation_None;
        // The first set fixes the source library and the others must share it. With sets from
        // libraries 3, 3 and 5 the third one ends the check.
        if (i == 0)
            source = mPane.getWorkgroupWithID(set.parentWorkgroupID());
        else if (!source || set.parentWorkgroupID() != source->workgroupID())
            return kDragOperation_None;
        // The order matters: a smart set is not asked whether it is an app set, and the
        // permanently active flag is collected from static sets alone.
        if (set.kind() == GItem::kItem_SmartSetProxy)
            holdsSmartSet = true;
        else if (set.isAppSet())
            holdsAppSet = true;
        else
        {
            holdsStaticSet = true;
            holdsPermActive = holdsPermActive || set.serverPermActiveFlag();
        }
    }
    if (dragged.empty() || !source)
        return kDragOperation_None;

    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy))
    {
        const auto& library = static_cast<const WorkgroupProxy&>(*target);
        const TSInt32 type = library.workgroupType();
        const bool sameLibrary = library.workgroupID() == source->workgroupID();
        // Dragged to another library, a smart set with a static set gives a copy, and a smart set
        // alone gives none. The smart sets are filtered out later, in copySetsToWorkgroup.
        if (!IsClosedType(type) && !holdsAppSet && !holdsPermActive && holdsSmartSet && !sameLibrary)
            // Only the static sets of such a drag are copied.
            return holdsStaticSet ? kDragOperation_Copy : kDragOperation_None;
        // Type 100 takes no permanently active sets; the same rule is applied below to a set
        // target.
        if (holdsPermActive && type == 100)
            return kDragOperation_None;
        if (!validCopyFromSourceWorkgroup(source.get(), &library))
            return kDragOperation_None;
        if (sameLibrary)
        {
            // Within one library Option duplicates the sets. Without it they move to the top
            // level, which is not offered if a smart set is among them.
            if (modifiers.option)
                return kDragOperation_Copy;
            return holdsSmartSet ? kDragOperation_None : kDragOperation_Move;
        }
        return kDragOperation_Copy;
    }
    if (IsKind(target.get(), GItem::kItem_SetProxy))
    {
        const auto& targetSet = static_cast<const SetProxy&>(*target);
        // Smart sets and app sets cannot be nested in another set, so one of them refuses the
        // whole drag.
        if (holdsSmartSet || holdsAppSet)
            return kDragOperation_None;
        const auto targetLibrary = LibraryOfTarget(target);
        if (holdsPermActive && targetLibrary && targetLibrary->workgroupType() == 100)
            return kDragOperation_None;
        // A null target library is refused here, so the lines below can use it without a test.
        if (!validCopyFromSourceWorkgroup(source.get(), targetLibrary.get()))
            return kDragOperation_None;
        const bool canCreatePermActive =
            Permitted(PermissionsController::kCanCreateServerPermanentlyActiveSetsKey, targetLibrary->workgroupID());
        // Without the permission neither side may be permanently active: not the target, and, in
        // the loop below, not a dragged set either.
        if (!canCreatePermActive && targetSet.serverPermActiveFlag())
            return kDragOperation_None;
        for (const auto& set : dragged)
        {
            // A set must not land in itself or in a set found among its children, or the tree
            // would contain a cycle.
            if (set->coreAgentID() == targetSet.coreAgentID() ||
                WorkgroupController::findSetWithID(targetSet.coreAgentID(), set->children()))
                return kDragOperation_None;
            if (!canCreatePermActive && set->serverPermActiveFlag())
                return kDragOperation_None;
        }
        if (modifiers.option)
            return kDragOperation_Copy;
        // The first set can speak for the rest because the loop above made sure they share one
        // library.
        return dragged.front()->parentWorkgroupID() == targetLibrary->workgroupID() ? kDragOperation_Move
                                                                                    : kDragOperation_Copy;
    }
    return kDragOperation_None;
}

bool LibraryDropController::processDropOfSets(const TItem& target, const std::string& data, const SModifiers& modifiers)
{
    const auto library = LibraryOfTarget(target);
    if (!library)
        return false;
    const bool setTarget = IsKind(target.get(), GItem::kItem_SetProxy);
    // An expanded target keeps the current selection; a collapsed one is selected, and that
    // happens before the state is saved.
    if (setTarget && mPane.tableView() && !mPane.tableView()->isItemExpanded(target.get()))
        mPane.selectRowOfSet(target);
    // The save has to come before the request changes the sets, as a successful drop ends with
    // restoring that state.
    if (mHost)
        mHost->saveApplicationState();
    TSets dragged;
    if (SetsDragCodec::decode(data, dragged) != 0)
    {
        LogRefusedData(SetsDragCodec::kSetDragType);
        return false;
    }
    // A set dragged together with its parent already travels inside it; without the pruning it
    // would be moved or copied a second time.
    dragged = pruneArrayOfSetsToCopyMove(dragged);
    if (dragged.empty())
        return false;
    bool succeeded = false;
    // This is the same choice validateSetDrop makes: Option or another library means copy,
    // otherwise move.
    const bool move = !modifiers.option && dragged.front()->parentWorkgroupID() == library->workgroupID();
    if (IsKind(target.get(), GItem::kItem_WorkgroupProxy))
        succeeded = move ? moveSetsToWorkgroup(dragged, library) : copySetsToWorkgroup(dragged, library);
    else if (setTarget)
    {
        const auto set = std::static_pointer_cast<SetProxy>(target);
        succeeded = move ? moveSetsToSet(dragged, set) : copySetsToSet(dragged, set);
    }
    if (succeeded && mHost)
        mHost->restoreApplicationState();
    return succeeded;
}

// Drops each set that has an ancestor in the list and keeps the order of the rest. If B lies
// inside A, then A, B, C becomes A, C.
LibraryDropController::TSets LibraryDropController::pruneArrayOfSetsToCopyMove(const TSets& sets)
{
    if (sets.empty())
        return sets;
    TSets pruned;
    for (const auto& set : sets)
        if (!recursiveAncestorOfSet(*set, sets))
            pruned.push_back(set);
    return pruned;
}

// Despite its name, this tells whether some ancestor of the set is in the list. It climbs from
// parent to parent, asking the bridge for each next one, until it finds a match or reaches a
// parent ID of 0.
bool LibraryDropController::recursiveAncestorOfSet(const SetProxy& set, const TSets& sets)
{
    auto bridge = mPane.host() ? mPane.host()->paneBridge() : nullptr;
    TUInt32 parentID = set.parentSetID();
    TUInt32 workgroupID = set.parentWorkgroupID();
    // A stored tree is never deeper than the codec takes; a cycle stops here.
    for (size_t step = 0; parentID != 0 && step <= SetsDragCodec::kMaxSetDepth; ++step)
    {
        // The list is searched before the bridge is asked, so a direct parent in the list needs no
        // request. Smart sets do not count as ancestors.
        if (std::any_of(sets.begin(), sets.end(),
                        [&](const auto& s)
                        { return s->kind() == GItem::kItem_SetProxy && s->coreAgentID() == parentID; }))
            return true;
        if (!bridge)
            return false;
        ILibraryPaneBridge::TError error;
        // The error is not shown: if a parent cannot be read the climb ends with false, and the
        // set stays in the pruned list.
        const auto parent = bridge->getSetProxyWithCoreAgentID(parentID, workgroupID, &error);
        if (!parent)
            return false;
        parentID = parent->parentSetID();
        workgroupID = parent->parentWorkgroupID();
    }
    return false;
}

// ---- Dropping files ----

bool LibraryDropController::processDropOfFiles(const TItem& target, const std::vector<std::string>& paths,
                                               const SModifiers& modifiers)
{
    const auto library = LibraryOfTarget(target);
    // With a library as target the set is null, and the files go to the library itself.
    const auto set = IsKind(target.get(), GItem::kItem_SetProxy) ? std::static_pointer_cast<SetProxy>(target) : nullptr;
    return ifAllowedAddFiles(paths, library, set, modifiers.command, modifiers);
}

bool LibraryDropController::ifAllowedAddFiles(const std::vector<std::string>& paths,
                                              const std::shared_ptr<WorkgroupProxy>& library,
                                              const std::shared_ptr<SetProxy>& set, bool temporary,
                                              const SModifiers& modifiers)
{
    if (!library || !mBridge)
        return false;
    // Any one of three signs makes the add temporary: the caller's flag, Command in the drop's
    // modifiers, or the key held down according to the host.
    temporary = temporary || modifiers.command || (mHost && mHost->isCommandKeyDown());
    auto permissions = mPane.host() ? mPane.host()->permissionsController() : nullptr;
    if (!permissions)
        return false;
    const bool allowed = temporary ? permissions->shouldAllowTempAddOfFilesToWorkgroup(library.get(), true)
                                   : permissions->shouldAllowAddOfFilesToWorkgroup(library.get(), true);
    if (!allowed)
        return false;
    // A set type of 1 marks a shared set, which needs its own permission on top of the one for
    // adding files.
    if (set && set->setType() == 1 &&
        alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, library->workgroupID()))
        return false;
    TSInt32 location = kAddFontLocation_Temporary;
    if (!temporary)
    {
        const bool inPlace = mBridge->isVaultPrefAddInPlace();
        // Option reverses the preference. With add in place switched on, a plain drop stays in
        // place and Option sends it to the vault; with it switched off, it is the other way round.
        // A temporary add ignores both.
        location = inPlace != modifiers.option ? kAddFontLocation_InPlace : kAddFontLocation_Vault;
    }
    // A set whose ID is still 0 is treated as no set, so the files go to the library.
    const std::optional<TUInt32> setID =
        set && set->coreAgentID() != 0 ? std::optional<TUInt32>(set->coreAgentID()) : std::nullopt;
    // New top-level sets are asked for only when files are added permanently and no set was given.
    const bool createTopLevelSets = !setID && !temporary;
    mAddedItems = paths;
    mBridge->addFontFiles(paths, library->workgroupID(), setID, location, false, createTopLevelSets);
    // The request has gone out; true does not say that the files were added.
    return true;
}

// Prefers the remembered library and otherwise takes the first one in the pane's order that allows
// temporary adds, remembering it for next time. The result is null if none does.
std::shared_ptr<WorkgroupProxy> LibraryDropController::getTemporaryFontsWorkgroup()
{
    auto permissions = mPane.host() ? mPane.host()->permissionsController() : nullptr;
    if (!permissions)
        return nullptr;
    const TSInt64 id = GUserDefaults::Standard().GetInteger(kLibraryIDToAddViaDockKey);
    // The permission is asked again each time, because a remembered library may be gone or no
    // longer allow it. The stored ID is then replaced if the search below finds another.
    if (const auto library = id > 0 ? mPane.getWorkgroupWithID(static_cast<TUInt32>(id)) : nullptr)
        if (permissions->shouldAllowTempAddOfFilesToWorkgroup(library.get(), false))
            return library;
    for (const auto& library : mPane.workgroupContents())
        if (library && permissions->shouldAllowTempAddOfFilesToWorkgroup(library.get(), false))
        {
            GUserDefaults::Standard().SetInteger(kLibraryIDToAddViaDockKey, library->workgroupID());
            return library;
        }
    return nullptr;
}

// ---- Requests behind a drop ----

bool LibraryDropController::Permitted(const std::string& key, TUInt32 workgroupID) const
{
    auto permissions = mPane.host() ? mPane.host()->permissionsController() : nullptr;
    // Without a permissions controller the answer is no, so missing information refuses rather
    // than allows.
    return permissions && permissions->userWorkgroupPermissionForKey(key, workgroupID);
}

// The result is true when the permission is missing, and the alert has been presented by then.
// Callers therefore just return false and show nothing more.
bool LibraryDropController::alertIfPermissionErrorForKey(const std::string& key, TUInt32 workgroupID)
{
    if (Permitted(key, workgroupID))
        return false;
    OrchidraErrors::sharedInstance()->presentAlertAsSheet(PermissionsController::createPermissionsAlertBasedOnKey(key),
                                                          Window(), std::nullopt);
    return true;
}

bool LibraryDropController::arrayOfSetsHasSharedSet(const TSets& sets)
{
    return std::any_of(sets.begin(), sets.end(), [](const auto& set) { return set && set->setType() == 1; });
}

bool LibraryDropController::Finish(bool succeeded, const ILibraryCommandsBridge::TError& error) const
{
    // An error outweighs the success flag: a request that returns true but sets an error counts as
    // failed. A failure without an error is reported to the caller but shows no alert.
    if (error)
        OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
    return succeeded && !error;
}

bool LibraryDropController::addFontIdsToWorkgroupWithID(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID)
{
    // The bridge is tested first, so no permission alert appears for a request that could not be
    // sent anyway.
    if (!mBridge || alertIfPermissionErrorForKey(PermissionsController::kCanAddFontsKey, workgroupID))
        return false;
    ILibraryCommandsBridge::TError error;
    const bool succeeded = mBridge->addFontIdsToWorkgroup(fontIDs, workgroupID, &error);
    return Finish(succeeded, error);
}

bool LibraryDropController::addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set)
{
    if (!mBridge || !set)
        return false;
    // Only a shared set is checked here, against the library that holds it; for other sets the
    // request goes straight to the bridge.
    if (set->setType() == 1 &&
        alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, set->parentWorkgroupID()))
        return false;
    ILibraryCommandsBridge::TError error;
    const bool succeeded = mBridge->addFontIdsToSet(fontIDs, set, &error);
    return Finish(succeeded, error);
}

bool LibraryDropController::moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets,
                                        const std::shared_ptr<SetProxy>& set)
{
    if (!mBridge || !set)
        return false;
    // Moving also takes fonts out of the source sets, so a shared set on either side needs the
    // permission. One library is enough to ask about, since validateFontDrop offers a move only
    // within the source library.
    if ((set->setType() == 1 || arrayOfSetsHasSharedSet(fromSets)) &&
        alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, set->parentWorkgroupID()))
        return false;
    ILibraryCommandsBridge::TError error;
    const bool succeeded = mBridge->moveFontIds(fontIDs, fromSets, set, &error);
    return Finish(succeeded, error);
}

bool LibraryDropController::moveSetsToWorkgroup(const TSets& sets, const std::shared_ptr<WorkgroupProxy>& library)
{
    if (!mBridge || !library)
        return false;
    if (arrayOfSetsHasSharedSet(sets) &&
        alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, library->workgroupID()))
        return false;
    TSets staticSets;
    // Smart sets are left out, as the request is for static sets.
    std::copy_if(sets.begin(), sets.end(), std::back_inserter(staticSets),
                 [](const auto& set) { return set->kind() != GItem::kItem_SmartSetProxy; });
    ILibraryCommandsBridge::TError error;
    const bool succeeded = mBridge->moveStaticSetsToWorkgroup(staticSets, library->workgroupID(), &error);
    return Finish(succeeded, error);
}

// Holds the checks that moving and copying into a set have in common; the member pointer chooses
// the request. Its two callers differ in nothing else.
bool LibraryDropController::SetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set,
                                      TSetsToSetRequest request)
{
    if (!mBridge || !set)
        return false;
    if ((set->setType() == 1 || arrayOfSetsHasSharedSet(sets)) &&
        alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, set->parentWorkgroupID()))
        return false;
    ILibraryCommandsBridge::TError error;
    // The bridge is dereferenced first because std::shared_ptr has no ->* operator, and the outer
    // parentheses are needed because a call binds tighter than .* does.
    const bool succeeded = ((*mBridge).*request)(sets, set, &error);
    return Finish(succeeded, error);
}

bool LibraryDropController::moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set)
{
    return SetsToSet(sets, set, &ILibraryCommandsBridge::moveSetsToSet);
}

bool LibraryDropController::copySetsToWorkgroup(const TSets& sets, const std::shared_ptr<WorkgroupProxy>& library)
{
    if (!mBridge || !library)
        return false;
    const TUInt32 id = library->workgroupID();
    const bool holdsFonts = std::any_of(sets.begin(), sets.end(), [](const auto& s) { return s->fontCount() > 0; });
    // The permission to add fonts matters only when fonts would arrive from elsewhere. Copying a
    // set of 12 fonts from library 3 to library 5 asks for it; an empty set, or a copy within
    // library 5, does not.
    const bool noneInTarget =
        std::none_of(sets.begin(), sets.end(), [&](const auto& s) { return s->parentWorkgroupID() == id; });
    if (holdsFonts && noneInTarget && alertIfPermissionErrorForKey(PermissionsController::kCanAddFontsKey, id))
        return false;
    // Copying a shared set needs both permissions. The || stops at the first one missing, so a
    // single alert appears.
    if (arrayOfSetsHasSharedSet(sets) &&
        (alertIfPermissionErrorForKey(PermissionsController::kCanModifyAnySharedSetsKey, id) ||
         alertIfPermissionErrorForKey(PermissionsController::kCanCreateSharedSetsKey, id)))
        return false;
    TSets staticSets;
    std::copy_if(sets.begin(), sets.end(), std::back_inserter(staticSets),
                 [](const auto& set) { return set->kind() == GItem::kItem_SetProxy; });
    // If nothing but smart sets was given there is nothing to send, and that counts as success,
    // not as a failed drop.
    if (staticSets.empty())
        return true;
    ILibraryCommandsBridge::TError error;
    const bool succeeded = mBridge->copySetsToWorkgroup(staticSets, id, &error);
    return Finish(succeeded, error);
}

bool LibraryDropController::copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set)
{
    return SetsToSet(sets, set, &ILibraryCommandsBridge::copySetsToSet);
}
