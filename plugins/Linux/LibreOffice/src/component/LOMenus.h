#pragma once

// The plug-in's menu in soffice: the submenu at the end of Writer's and
// Draw's Format menu (Addons.xcu), whose commands are URLs of the adapter's
// protocol handled by LOProtocolHandler, and the library submenu, a popup
// controller that lists the user's libraries each time it opens.
//
// AutoActivationMenus keeps the library submenu's entries and their action
// map, rebuilt on the first idle pass and whenever the agent reports that the
// libraries changed; the controllers read them. TressoryActionComponent
// answers the commands' states and carries them out.
//
// Threads: everything under the adapter lock; the UNO objects take it.

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <map>
#include <vector>

#include "LOMenuRules.h"

class AutoActivationMenus
{
public:
    static AutoActivationMenus& GetAutoActivationMenus();

    // Builds the library submenu; false when the agent does not run.
    bool InitializeMenus();
    void PopulateWorkgroupSubMenu();
    void ClearWorkgroupSubMenu();

    bool IsBuilt() const { return mBuilt; }
    const std::vector<SWorkgroupMenuEntry>& GetWorkgroupEntries() const { return mWorkgroupEntries; }
    const std::map<int32_t, int32_t>& GetWorkgroupActionMap() const { return mWorkgroupActionMap; }
    // The localized text of a key; empty when the dialog library has none.
    static std::string LocalizedText(const char* key);

private:
    bool mBuilt = false;
    std::vector<SWorkgroupMenuEntry> mWorkgroupEntries;
    std::map<int32_t, int32_t> mWorkgroupActionMap;
};

namespace TressoryActionComponent
{
// The state of one action for the front document (may be null).
SActionState UpdateActionState(int32_t actionID, const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoAction(int32_t actionID, const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoCollectFonts(const css::uno::Reference<css::frame::XModel>& frontDocument);
void DoMakeDocumentSet(const css::uno::Reference<css::frame::XModel>& frontDocument);
}  // namespace TressoryActionComponent

// The UNO objects, made by the component factory.
css::uno::Reference<css::uno::XInterface> CreateProtocolHandler(
    const css::uno::Reference<css::uno::XComponentContext>& context);
css::uno::Reference<css::uno::XInterface> CreateLibraryMenuController(
    const css::uno::Reference<css::uno::XComponentContext>& context);
// Sends every command's state again to the menus that show them.
void RefreshCommandStates();
