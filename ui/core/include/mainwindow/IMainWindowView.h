#pragma once

// IMainWindowView: the main window as its controller drives it, built by
// the toolkit half (a QMainWindow with two splitters, a toolbar and the
// pane slots the shell fills). Geometry is in points with y growing
// downwards (the toolkit's own direction); the pure rules of the layout
// live in MainWindowLayout.h. Main thread only.

#include <optional>
#include <string>

#include "GTypes.h"
#include "MainWindowLayout.h"

class IMainWindowView
{
public:
    virtual ~IMainWindowView() = default;

    // The window handle sheets are shown on.
    virtual void* sheetWindow() = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void showAndMakeMain() = 0;
    virtual void closeWindow() = 0;

    // Moving views: a splitter animating or its handle dragged, or a popup
    // or a drag holding the mouse.
    virtual bool isMainSplitAnimatingOrDragging() = 0;
    virtual bool isFontSplitAnimatingOrDragging() = 0;
    virtual bool isEventTracking() = 0;
    // The Shift key is down in the current event.
    virtual bool isShiftKeyDown() = 0;

    // The preview pane (top) over the font list (bottom).
    virtual bool isPreviewPaneCollapsed() = 0;
    virtual bool isFontListCollapsed() = 0;
    virtual bool isPreviewPaneCollapsing() = 0;
    virtual bool isFontListCollapsing() = 0;
    virtual void expandPreviewPane() = 0;
    virtual void collapsePreviewPane(bool animate) = 0;
    virtual void expandFontList() = 0;
    virtual void collapseFontList(bool animate) = 0;
    virtual double fontSplitHeight() = 0;
    virtual double topSplitSubviewHeight() = 0;
    virtual double bottomSplitSubviewHeight() = 0;
    virtual void setFontSplitDividerPosition(double position) = 0;
    // The divider at a percentage of the split's height; a window that is
    // not laid out yet applies it once the split has its size.
    virtual void setFontSplitDividerPercent(double percent)
    {
        setFontSplitDividerPosition(MainWindowLayout::dividerForPercent(fontSplitHeight(), percent));
    }
    virtual double fontSplitMinDividerPosition() = 0;

    // The preview-configuration panel at the bottom of the middle pane.
    virtual bool isPreviewConfigPanelAnimating() = 0;
    virtual void tilePreviewConfigPanel(bool show, bool animate, bool swapped, double durationSeconds) = 0;
    virtual void setPreviewHeaderText(const std::string& text) = 0;
    virtual void setPreviewHeaderHidden(bool hidden) = 0;

    // The toolbar's search field and view control (segment 0 both, 1 the
    // previews only, 2 the list only; nullopt leaves the selection).
    virtual void setSearchFieldText(const std::string& text) = 0;
    virtual void setSearchFieldEnabled(bool enabled) = 0;
    virtual void setSearchMenuItemChecked(const std::string& fieldKey, bool checked) = 0;
    virtual void clearSearchMenuChecks() = 0;
    virtual void setViewSegment(std::optional<int> segment) = 0;

    virtual void makeFontsTableFirstResponder() = 0;
    // Closes the error sheet on the window, if one shows.
    virtual void closeErrorSheet() = 0;
};
