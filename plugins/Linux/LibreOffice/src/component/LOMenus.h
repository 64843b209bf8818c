#pragma once

// The plug-in's menu in soffice: the submenu at the end of Writer's and
// Draw's Format menu (Addons.xcu), whose commands are URLs of the adapter's
// protocol handled by the protocol handler, and the library submenu, a popup
// controller that lists the user's libraries (AutoActivationMenus) each time
// it opens. TressoryActionComponent answers the commands' states and carries
// them out.
//
// Threads: everything under the adapter lock; the UNO objects take it.

#include <com/sun/star/uno/XComponentContext.hpp>

// The UNO objects, made by the component factory.
css::uno::Reference<css::uno::XInterface> CreateProtocolHandler(
    const css::uno::Reference<css::uno::XComponentContext>& context);
css::uno::Reference<css::uno::XInterface> CreateLibraryMenuController(
    const css::uno::Reference<css::uno::XComponentContext>& context);
// Sends every command's state again to the menus that show them.
void RefreshCommandStates();
