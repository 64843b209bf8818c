#pragma once

// The main window's right side as the program builds it: the preview pane
// (its list, the pane controller and the floating previews), the preview
// configuration panel in its slot, the info pane (information, attributes
// and inspiration tabs), the glyph-window
// command, and the delete command's routing to the list that has the
// focus. Made once per window, before the window controller's
// awakeFromNib; what it makes lives as long as the window and is torn down
// with the window controller's panes. Tests build the window's right side
// through the same calls. Main thread only.

#include <memory>

class FloatingPreviewsManager;
class FontPreviewController;
class InfoTabPane;
class InfoView;
class AttributesPaneView;
class MainWindow;
class MainWindowFontPaneOwner;
class PreviewConfigController;
class PreviewConfigPanel;
class PreviewPaneView;
class QAction;
class QPrinter;
class QWidget;

struct SShellPreviewPane
{
    PreviewPaneView* view = nullptr;
    PreviewConfigPanel* panel = nullptr;
    std::shared_ptr<FontPreviewController> pane;
    std::shared_ptr<PreviewConfigController> config;
    QAction* glyphWindowCommand = nullptr;
};

struct SShellInfoPane
{
    InfoTabPane* tabs = nullptr;
    InfoView* info = nullptr;
    AttributesPaneView* attributes = nullptr;
};

// The preview pane and its panel into the window's slots, printing on the
// printer given, and the glyph-window command on the window.
SShellPreviewPane MakeShellWindowPreviewPane(MainWindow& window, QPrinter& printer);
// The window's floating previews, given to the pane before it wakes; the
// pane's teardown closes them. Null without a pane.
FloatingPreviewsManager* MakeShellWindowFloatingPreviews(MainWindow& window,
                                                         const std::shared_ptr<FontPreviewController>& pane,
                                                         MainWindowFontPaneOwner& fontPaneOwner);
// The info pane into the window's right slot.
SShellInfoPane MakeShellWindowInfoPane(MainWindow& window);

// The Edit menu's delete: the attributes table, the preview list or the
// font list, whichever has the focus; with Alt the fonts leave the library.
void RouteShellDeleteCommand(bool fromLibrary);
// The main window's glyph-window command: the selected fonts of the font
// list, else all its fonts.
void OpenShellGlyphWindow();
