#pragma once

// ActivationCommands: what the main window's activation commands ask of
// the agent bridge for a selection. The first item's exact class decides:
// a library stands for the rows the font list shows at its top level, a
// family for its fonts as the list filters them, fonts for themselves, sets
// and smart sets for their fonts (static sets with their child sets, then
// smart sets; a refusal of the static sets leaves the smart sets alone and
// is shown once). Any other class does nothing.
//
// The modes asked for are 0 (deactivate), 3 (temporary) and 4 (permanent);
// the default one is FontManagerAlgorithms' with Alt read when the command
// runs. Both override flags come from "kFontActivationConflictOverride"
// (registered YES). Refusals are the bridge's to show. Main thread.

#include <memory>
#include <vector>

#include "FontProxies.h"
#include "GItem.h"
#include "OrchidraErrors.h"

class CoreAgentController;
class SetProxy;
class SmartSetProxy;

typedef std::vector<std::shared_ptr<GItem>> TSelectionItems;

// The bridge's activation calls; each writes its error only on failure.
class IActivationBridge
{
public:
    typedef OrchidraErrors::TError TError;
    virtual ~IActivationBridge() = default;
    virtual bool activateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode, bool overrideSystem,
                               bool overrideConflict, TError* error) = 0;
    virtual bool deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error) = 0;
    // Static sets (with their child sets) and then smart sets; mode 0
    // deactivates. Refusals are the bridge's to show, once.
    virtual void changeActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                        const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TSInt32 mode,
                                        bool overrideSystem, bool overrideConflict) = 0;
};

// The calls on the real bridge.
class CoreAgentActivationBridge : public IActivationBridge
{
public:
    explicit CoreAgentActivationBridge(std::weak_ptr<CoreAgentController> bridge) : mBridge(std::move(bridge)) {}
    bool activateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode, bool overrideSystem,
                       bool overrideConflict, TError* error) override;
    bool deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error) override;
    void changeActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TSInt32 mode,
                                bool overrideSystem, bool overrideConflict) override;

private:
    std::weak_ptr<CoreAgentController> mBridge;
};

// The window around the commands.
class IActivationCommandsHost
{
public:
    virtual ~IActivationCommandsHost() = default;
    virtual GDictionaryPtr uiStateDictionary() = 0;
    // The rows the font list shows at its top level.
    virtual std::vector<std::shared_ptr<FontAndFamilyBaseProxy>> fontPaneItemsAtTopLevel() = 0;
    virtual std::vector<std::shared_ptr<FontProxy>> fontsInFamilies(
        const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState) = 0;
    // The window a failure's sheet goes on (null: modal).
    virtual void* window() = 0;
    // Alt is held now.
    virtual bool isOptionKeyDown() = 0;
};

class ActivationCommands
{
public:
    static const char* const kFontActivationConflictOverrideKey;  // "kFontActivationConflictOverride"
    static constexpr TSInt32 kMode_Inactive = 0;
    static constexpr TSInt32 kMode_UserTemporary = 3;
    static constexpr TSInt32 kMode_UserPermanent = 4;

    ActivationCommands(IActivationCommandsHost& host, IActivationBridge& bridge);

    // Writes both flags only when both pointers are given.
    static void overrideSystem(bool* overrideSystem, bool* overrideConflict);
    static void registerDefaults();

    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode);
    void changeActivationOfSelectedSets(const TSelectionItems& sets, TSInt32 mode);
    void activateItems(const TSelectionItems& items, TSInt32 mode);
    // A pane's selection in the default way (Alt swaps the default), or off.
    void activateSelectedItemsDefault(const TSelectionItems& selection);
    void deactivateSelectedItems(const TSelectionItems& selection);
    // The commands of a fixed mode (menus and toolbar).
    void activateSelectedItemsTemporary(const TSelectionItems& selection) { activateItems(selection, 3); }
    void activateSelectedItemsPermanent(const TSelectionItems& selection) { activateItems(selection, 4); }
    // The ids of the exact fonts of a selection, in order.
    static std::vector<TUInt32> selectedFontIds(const TSelectionItems& selection);

private:
    IActivationCommandsHost& mHost;
    IActivationBridge& mBridge;
};
