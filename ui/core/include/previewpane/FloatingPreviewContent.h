#pragma once

// FloatingPreviewContent: what the floating previews show. A preview
// layout cache of its own (one layout per floating font) that follows the
// preview pane's mode, text and size, and wraps each font's preview at the
// width of that font's window rather than the pane's: the pane's width
// never reaches it. It fits a window's height to the preview's text,
// gives the text a text drag carries, holds the one cell every window
// draws with, and tells the manager when a font's preview activation has
// finished, so that window is drawn and fitted again.
//
// Main thread only.

#include <optional>
#include <string>

#include "FloatingPreviewCell.h"
#include "FloatingPreviews.h"
#include "FontPreviewLayoutCache.h"

class FloatingPreviewContent : public FontPreviewLayoutCache, public IFloatingPreviewContent
{
public:
    FloatingPreviewContent();
    ~FloatingPreviewContent() override;

    // The manager whose windows give the text widths and hear of finished
    // activations; null before it exists and at teardown.
    void setManager(FloatingPreviewsManager* manager) { mManager = manager; }
    FloatingPreviewCell& cell() { return mCell; }
    // The preview text of a font as a text drag carries it; nullopt without
    // a layout or with an empty text.
    std::optional<PreviewAttributedString> previewTextForDrag(TUInt32 fontID);

    // IFloatingPreviewContent
    void addFont(const std::shared_ptr<FontProxy>& font) override { addFontToCacheFromFontProxy(font); }
    void removeFont(TUInt32 fontID) override { removeFromCacheByFontProxyID(fontID); }
    std::optional<double> previewTextHeight(TUInt32 fontID, bool recalculate) override;
    void setTextContainerWidth(TUInt32 fontID, double width) override;
    bool hasPreviewText(TUInt32 fontID) override { return previewTextForDrag(fontID).has_value(); }
    void setLayoutCacheHost(IPreviewLayoutCacheHost* host) override { setMasterController(host); }
    bool usePreviewSettings(TSInt32 mode, const std::string& text, float size) override;
    void noteOnlineState(bool online) override { onlineStateChanged(online); }

    // FontPreviewLayoutCache: the text wraps at the font's window.
    float previewPaneWidth(const FontPreviewCachedInfo& entry) override;
    void setNewPreviewPaneSizeForAllCachedObjects() override {}

private:
    FloatingPreviewsManager* mManager = nullptr;
    FloatingPreviewCell mCell;
    // The text as the pane gave it (the cache keeps the default for "").
    std::optional<std::string> mGivenText;
};
