#include "ActivationCommands.h"

#include "CoreAgentController.h"
#include "FontManagerAlgorithms.h"
#include "GLocalizedStrings.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "LibraryProxies.h"

const char* const ActivationCommands::kFontActivationConflictOverrideKey = "kFontActivationConflictOverride";

namespace
{
template <typename T>
std::vector<std::shared_ptr<T>> ItemsOfKind(const TSelectionItems& items, GItem::EItemKind kind)
{
    std::vector<std::shared_ptr<T>> out;
    for (const auto& item : items)
        if (item && item->kind() == kind)
            out.push_back(std::static_pointer_cast<T>(item));
    return out;
}

// Shows a set failure; NO when the presenter did not take it as a specific
// error.
bool PresentSetError(const OrchidraErrors::TError& error, void* window)
{
    SAlert alert;
    alert.messageText = error->message;
    alert.informativeText = error->recovery;
    alert.buttons.push_back(GLocalizedStrings::Get("OK"));
    return OrchidraErrors::sharedInstance()->presentAlertAsSheet(alert, window, error);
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

// The sets' commands are handed on as the fonts' are; a refusal is shown
// once the agent gave it.
bool CoreAgentActivationBridge::activateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode,
                                                   bool overrideSystem, bool overrideConflict, bool recursive,
                                                   TError* error)
{
    (void)error;
    const auto bridge = mBridge.lock();
    CoreAgentController* controller = bridge.get();
    if (controller != nullptr)
        controller->handOnCommand(
            [=](TError* failure) {
                return controller->activateStaticSets(sets, mode, overrideSystem, overrideConflict, recursive, failure);
            });
    return controller != nullptr;
}

bool CoreAgentActivationBridge::deactivateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, bool recursive,
                                                     TError* error)
{
    (void)error;
    const auto bridge = mBridge.lock();
    CoreAgentController* controller = bridge.get();
    if (controller != nullptr)
        controller->handOnCommand([=](TError* failure)
                                  { return controller->deactivateStaticSets(sets, recursive, failure); });
    return controller != nullptr;
}

bool CoreAgentActivationBridge::activateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& sets, TSInt32 mode,
                                                  bool overrideSystem, bool overrideConflict, TError* error)
{
    (void)error;
    const auto bridge = mBridge.lock();
    CoreAgentController* controller = bridge.get();
    if (controller != nullptr)
        controller->handOnCommand(
            [=](TError* failure)
            { return controller->activateSmartSets(sets, mode, overrideSystem, overrideConflict, failure); });
    return controller != nullptr;
}

bool CoreAgentActivationBridge::deactivateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& sets,
                                                    TError* error)
{
    (void)error;
    const auto bridge = mBridge.lock();
    CoreAgentController* controller = bridge.get();
    if (controller != nullptr)
        controller->handOnCommand([=](TError* failure) { return controller->deactivateSmartSets(sets, failure); });
    return controller != nullptr;
}

// ---- The commands ----

ActivationCommands::ActivationCommands(IActivationCommandsHost& host, IActivationBridge& bridge)
    : mHost(host), mBridge(bridge)
{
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
    if (overrideSystem == nullptr || overrideConflict == nullptr)
        return;
    const bool value = GUserDefaults::Standard().GetBool(kFontActivationConflictOverrideKey, true);
    *overrideSystem = value;
    *overrideConflict = value;
}

void ActivationCommands::changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode)
{
    IActivationBridge::TError error;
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
    if (items.empty() || (mode != kMode_Inactive && mode != kMode_UserTemporary && mode != kMode_UserPermanent))
        return;
    const GItem::EItemKind first = items.front()->kind();
    if (first != GItem::kItem_SetProxy && first != GItem::kItem_SmartSetProxy)
        return;
    const auto staticSets = ItemsOfKind<SetProxy>(items, GItem::kItem_SetProxy);
    const auto smartSets = ItemsOfKind<SmartSetProxy>(items, GItem::kItem_SmartSetProxy);
    bool system = true;
    bool conflict = true;
    overrideSystem(&system, &conflict);
    if (!staticSets.empty())
    {
        IActivationBridge::TError error;
        const bool done = mode == kMode_Inactive
                              ? mBridge.deactivateStaticSets(staticSets, true, &error)
                              : mBridge.activateStaticSets(staticSets, mode, system, conflict, true, &error);
        if (!done && error && !PresentSetError(error, mHost.window()))
            return;
    }
    if (!smartSets.empty())
    {
        IActivationBridge::TError error;
        const bool done = mode == kMode_Inactive ? mBridge.deactivateSmartSets(smartSets, &error)
                                                 : mBridge.activateSmartSets(smartSets, mode, system, conflict, &error);
        if (!done && error)
            (void)PresentSetError(error, mHost.window());
    }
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
            if (!rows.empty() && rows.front()->kind() != GItem::kItem_WorkgroupProxy)
                activateItems(TSelectionItems(rows.begin(), rows.end()), mode);
            break;
        }
        case GItem::kItem_FamilyProxy:
        {
            const GDictionaryPtr uiState = mHost.uiStateDictionary();
            const auto fonts = mHost.fontsInFamilies(ItemsOfKind<FamilyProxy>(items, GItem::kItem_FamilyProxy),
                                                     uiState ? *uiState : GDictionary());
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
    activateItems(selection, FontManagerAlgorithms::defaultActivationModeWithReversal(mHost.isOptionKeyDown()));
}

void ActivationCommands::deactivateSelectedItems(const TSelectionItems& selection)
{
    activateItems(selection, kMode_Inactive);
}

std::vector<TUInt32> ActivationCommands::selectedFontIds(const TSelectionItems& selection)
{
    std::vector<TUInt32> ids;
    for (const auto& font : ItemsOfKind<FontProxy>(selection, GItem::kItem_FontProxy))
        ids.push_back(font->coreAgentID());
    return ids;
}
