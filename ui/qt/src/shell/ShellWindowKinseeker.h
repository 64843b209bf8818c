#pragma once

// The similar-font view in the running main window: its area takes the
// font split's place, its controller becomes the window controller's
// similar-font pane, and the toolbar's similar-font item opens the view for
// the first selected font or closes it when it shows that font; the menu
// bar's item does the same and takes the close form, as the window's menu
// rules say, while the view shows the font it names. The
// preview pane and its configuration join when they are made (until then
// results have nowhere to go and the matched row draws without a layout).
// GUI thread only.

#include <memory>

#include "MenuValidation.h"

class FontPreviewController;
class QAction;
class KinseekerController;
class MainWindow;
class MainWindowController;
class PreviewConfigController;

namespace ShellWindowKinseeker
{
void assemble(MainWindow& window, const std::shared_ptr<MainWindowController>& controller);
void setPreviewPane(FontPreviewController* pane, PreviewConfigController* config);
// The assembled controller, null before and after the window.
std::shared_ptr<KinseekerController> controller();
// The menu bar's similar-font item (the window's action; null before the
// assembly), and its validation against the window's state: enabled, and
// in its close or open form.
QAction* menuItem();
void validateMenuItem(const MenuValidation::SValidationState& state);
}  // namespace ShellWindowKinseeker
