#pragma once

// What the sample-template view asks of the main window and its panes: the
// preview configuration's colours and controls, the preview list's
// selection and size indicator, the library pane's set creation and copy
// rules, the attribute pane's names. The main window's assembly implements
// it on its panes; tests hand in a fake. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "GTypes.h"

class FontProxy;
class WorkgroupProxy;

class IPasteboardHost
{
public:
    virtual ~IPasteboardHost() = default;

    // Ends the find and similar-font modes.
    virtual void cancelOperation() = 0;

    // Preview configuration. Setting a colour reaches the view's colour
    // setters while the sample-template mode is shown.
    virtual SColorComponents defaultTextColor() = 0;
    virtual SColorComponents defaultBackgroundColor() = 0;
    virtual void setPreviewTextColor(const SColorComponents& color) = 0;
    virtual void setPreviewBackgroundColor(const SColorComponents& color) = 0;
    virtual void setColorAndSizeControlsVisible(bool visible) = 0;
    virtual void repositionPreviewModePopUp() = 0;

    // Preview list and the main window's size indicator.
    virtual void selectPreviewItem(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void resetPreviewSelection() = 0;
    virtual void changeFontSizeIndicator(TSInt32 size) = 0;

    // Library pane and the main window's set rules.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroup() = 0;
    virtual bool canAddSetToWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup) = 0;
    virtual std::shared_ptr<WorkgroupProxy> getWorkgroupProxyForItem(const std::shared_ptr<FontProxy>& font,
                                                                     TUInt32 preferredWorkgroupID) = 0;
    virtual bool canAddSelectedFontToNewSetInWorkgroup(TSInt32 locationType, TSInt32 workgroupType) = 0;
    virtual bool validCopyFromSourceWorkgroup(const std::shared_ptr<WorkgroupProxy>& source,
                                              const std::shared_ptr<WorkgroupProxy>& destination) = 0;
    // YES when the pane created the set; it reports its own failures.
    virtual bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) = 0;

    // Attribute pane: the names, nullopt for an unknown id.
    virtual std::optional<std::string> foundryWithID(TUInt32 foundryID) = 0;
    virtual std::optional<std::string> classificationWithID(TUInt32 classificationID) = 0;

    // The main window's handle for sheets.
    virtual void* window() = 0;
    // The sender of the font selection notices (null: any); in the window
    // both the font list and the preview list post them, each as itself.
    virtual const void* fontSelectionSender() { return window(); }
};
