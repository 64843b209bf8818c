#pragma once

// The similar-font view in the running main window: its area takes the
// font split's place, its controller becomes the window controller's
// similar-font pane, and the toolbar's similar-font item opens the view for
// the first selected font or closes it when it shows that font. The
// preview pane and its configuration join when they are made (until then
// results have nowhere to go and the matched row draws without a layout).
// GUI thread only.

#include <memory>

class FontPreviewController;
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
}  // namespace ShellWindowKinseeker
