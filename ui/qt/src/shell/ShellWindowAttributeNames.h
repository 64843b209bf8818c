#pragma once

// ShellWindowAttributeNames: the classification and foundry names the main
// window's panes show (the font list's columns, the thumbnails' tool tips)
// come from the info pane's attributes controller, which looks an id up in
// its lists and reloads a list once for an id it does not know. The panes
// are made before the info pane, so they ask through here; until the
// controller is set, and after it is gone, every name is empty. Main
// thread only.

#include <memory>
#include <string>

#include "GTypes.h"
#include "MainWindowFontPaneOwner.h"

class AttributeInfoController;

namespace ShellWindowAttributeNames
{
// The controller the names come from (held weakly; null: none).
void setSource(const std::weak_ptr<AttributeInfoController>& attributes);
// The name, empty for 0, an unknown id or without a controller.
std::string classificationWithID(TUInt32 id);
std::string foundryWithID(TUInt32 id);
// The font pane owner's two name hooks set to the look-ups above.
void addTo(MainWindowFontPaneOwner::SHooks& hooks);
MainWindowFontPaneOwner::SHooks hooks();
}  // namespace ShellWindowAttributeNames
