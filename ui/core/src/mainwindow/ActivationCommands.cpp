/*
 * Turns an activation command on a selection into calls on the agent bridge. The kind of the first
 * selected item picks the path: fonts go straight on, families are first expanded to fonts by the
 * host, sets go as sets, and a library is replaced by the rows the font pane shows. Activating and
 * deactivating share this path, with the mode telling them apart. One stored preference supplies
 * both override flags.
 */
#include "ActivationCommands.h"

#include "CoreAgentController.h"
#include "FontManagerAlgorithms.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"

const char* const ActivationCommands::kFontActivationConflictOverrideKey = "kFontActivationConflictOverride";

namespace
{
// Null items and items of other kinds are dropped and the order is kept, so font, set, font gives
// two fonts. The static cast relies on kind() naming the real class, so T must match the kind
// passed in.
template <typename T>
std::vector<std::shared_ptr<T>> ItemsOfKind(const TSelectionItems& items, GItem::EItemKind kind)
{
    std::vector<std::shared_ptr<T>> out;
    for (const auto& item : items)
        if (item && item->kind() == kind)
            out.push_back(std::static_pointer_cast<T>(item));
    return out;
}
}  // namespace

// ---- The real bridge ----

bool CoreAgentActivationBridge::activateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode,
                                              bool overrideSystem, bool overrideConflict, TError* error)
{
    // Handed on: a stopped or busy agent holds no window. The task's
    // progress and end come back as for any activation; a refusal was
    // never shown for fonts (the caller drops the error).
    (void)error;
    const auto bridge = mBridge.lock();
    // False means that the bridge object is gone; true means that the request was handed on, not
    // that any font has changed state.
    if (!bridge)
        return false;
    bridge->handOnActivationOfFonts(fonts, mode, overrideSystem, overrideConflict);
    return true;
}

bool CoreAgentActivationBridge::deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error)
{
    (void)error;
    const auto bridge = mBridge.lock();
    if (!bridge)
        return false;
    bridge->handOnDeactivationOfFonts(fonts);
    return true;
}

void CoreAgentActivationBridge::changeActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                                       const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets,
                                                       TSInt32 mode, bool overrideSystem, bool overrideConflict)
{
    // With the bridge gone the request is dropped, and the void result gives the caller no sign of
    // it.
    if (const auto bridge = mBridge.lock())
        bridge->handOnActivationOfSets(sets, smartSets, mode, overrideSystem, overrideConflict);
}

// ---- The commands ----

ActivationCommands::ActivationCommands(IActivationCommandsHost& host, IActivationBridge& bridge)
    : mHost(host), mBridge(bridge)
{
    // Registered on construction, before any command of this object can read the preference.
    registerDefaults();
}

void ActivationCommands::registerDefaults()
{
    GDictionary defaults;
    defaults.Set(kFontActivationConflictOverrideKey, GDictValue::Bool(true));
    GUserDefaults::Standard().RegisterDefaults(defaults);
}

void ActivationCommands::overrideSystem(bool* overrideSystem, bool* overrideConflict)
{
    // Both pointers are needed: if either is null, neither is written and the caller keeps its own
    // starting values.
    if (overrideSystem == nullptr || overrideConflict == nullptr)
        return;
    // The fallback repeats the registered default, so the two must be changed together.
    const bool value = GUserDefaults::Standard().GetBool(kFontActivationConflictOverrideKey, true);
    *overrideSystem = value;
    *overrideConflict = value;
}

void ActivationCommands::changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode)
{
    IActivationBridge::TError error;
    // Deactivation has its own bridge call and takes no override flags, so the preference is not
    // read for it.
    if (mode == kMode_Inactive)
    {
        (void)mBridge.deactivateFonts(fonts, &error);
        return;
    }
    bool system = true;
    bool conflict = true;
    overrideSystem(&system, &conflict);
    // The bridge shows its own message for fonts that could not be activated.
    (void)mBridge.activateFonts(fonts, mode, system, conflict, &error);
}

void ActivationCommands::changeActivationOfSelectedSets(const TSelectionItems& items, TSInt32 mode)
{
    // Any mode but these three is ignored. Unlike for fonts, kMode_Inactive is not split off here:
    // it travels to the bridge as a mode in the same call.
    if (items.empty() || (mode != kMode_Inactive && mode != kMode_UserTemporary && mode != kMode_UserPermanent))
        return;
    // The first item must not be null; activateItems tests that before it calls.
    const GItem::EItemKind first = items.front()->kind();
    if (first != GItem::kItem_SetProxy && first != GItem::kItem_SmartSetProxy)
        return;
    // Static and smart sets may be mixed and go out in one call. With set, smart set, font
    // selected, each list gets one entry and the font is left out.
    const auto staticSets = ItemsOfKind<SetProxy>(items, GItem::kItem_SetProxy);
    const auto smartSets = ItemsOfKind<SmartSetProxy>(items, GItem::kItem_SmartSetProxy);
    bool system = true;
    bool conflict = true;
    overrideSystem(&system, &conflict);
    mBridge.changeActivationOfSets(staticSets, smartSets, mode, system, conflict);
}

void ActivationCommands::activateItems(const TSelectionItems& items, TSInt32 mode)
{
    if (items.empty() || !items.front())
        return;
    switch (items.front()->kind())
    {
        case GItem::kItem_WorkgroupProxy:
        {
            // A library stands for what the list shows, not for all its fonts.
            const auto rows = mHost.fontPaneItemsAtTopLevel();
            // A library row at the front would lead back into this case, so it is refused; the
            // recursion therefore goes one level deep.
            if (!rows.empty() && rows.front()->kind() != GItem::kItem_WorkgroupProxy)
                activateItems(TSelectionItems(rows.begin(), rows.end()), mode);
            break;
        }
        case GItem::kItem_FamilyProxy:
        {
            const GDictionaryPtr uiState = mHost.uiStateDictionary();
            // The host receives an empty dictionary when there is no UI state, since it is passed
            // by reference and a null pointer must not be dereferenced.
            const auto fonts = mHost.fontsInFamilies(ItemsOfKind<FamilyProxy>(items, GItem::kItem_FamilyProxy),
                                                     uiState ? *uiState : GDictionary());
            // Families may yield no fonts, and then the bridge is not called. The font case needs
            // no such test, because the first item is itself a font.
            if (!fonts.empty())
                changeActivationOfFonts(fonts, mode);
            break;
        }
        case GItem::kItem_FontProxy:
            changeActivationOfFonts(ItemsOfKind<FontProxy>(items, GItem::kItem_FontProxy), mode);
            break;
        case GItem::kItem_SetProxy:
        case GItem::kItem_SmartSetProxy:
            changeActivationOfSelectedSets(items, mode);
            break;
        default:
            break;
    }
}

void ActivationCommands::activateSelectedItemsDefault(const TSelectionItems& selection)
{
    // The Option key is read when the command runs, so the mode follows the key's state at that
    // moment.
    activateItems(selection, FontManagerAlgorithms::defaultActivationModeWithReversal(mHost.isOptionKeyDown()));
}

void ActivationCommands::deactivateSelectedItems(const TSelectionItems& selection)
{
    // Goes through the same dispatch, so families and libraries are expanded just as for
    // activation.
    activateItems(selection, kMode_Inactive);
}

std::vector<TUInt32> ActivationCommands::selectedFontIds(const TSelectionItems& selection)
{
    std::vector<TUInt32> ids;
    // Families in the selection are not expanded here and add no ids.
    for (const auto& font : ItemsOfKind<FontProxy>(selection, GItem::kItem_FontProxy))
        ids.push_back(font->coreAgentID());
    return ids;
}
