#pragma once

// What the web-page preview asks of the main window: ending the find and
// similar-font modes, the preview size control, the agent bridge's fonts and
// the open panel. The window's assembly implements it; tests hand in a fake.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "GTypes.h"

class FontProxy;

class IWebPreviewHost
{
public:
    virtual ~IWebPreviewHost() = default;

    // Leaves the similar-font search mode and keeps the find mode.
    virtual void cancelOperation() = 0;
    // Shows the size in the preview size control, which posts its change.
    virtual void changeFontSizeIndicator(TSInt32 size) = 0;
    // The font of that database id, or null.
    virtual std::shared_ptr<FontProxy> fontProxyFromFontID(TUInt32 fontID) = 0;
    // Files only, one chosen: its file URL, every character its name holds
    // escaped (a "#" or "?" is part of the name), or nullopt when cancelled.
    virtual std::optional<std::string> runOpenPanel() = 0;
    // The main window's handle: the window of sheets.
    virtual void* window() = 0;
    // The sender of the preview configuration's notices (null: any).
    virtual const void* previewConfigSender() = 0;
    // The sender of the font selection notices (null: any); in the window
    // both the font list and the preview list post them, each as itself.
    virtual const void* fontSelectionSender() { return window(); }
};
