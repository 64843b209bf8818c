#pragma once

// PreviewTextLayout: the preview's text engine, a layout manager with one
// text container over a NoSubTextStorage. Runs of one font are shaped by
// HarfBuzz (graphics' GTextShaper), paragraphs end at line feeds, and a
// word-wrapping style breaks lines at ICU's line-break opportunities to
// fit the container's width; a clipping style keeps each paragraph on one
// line, cut at the container's edge. A line is as high as the largest
// ascender + descender + line gap of its fonts; glyphs sit on a baseline
// one largest ascender below the line's top. Coordinates: origin at the
// container's top left, y growing downwards.
//
// Every line feed and other control character lays out as the control
// glyph (kControlGlyph), without advance. Glyph rectangles are cells (the
// glyph's advance by its line's height). Temporary foreground colours
// apply per character range while drawing and change no layout.
//
// Layout is synchronous and lazy: the storage's edits mark it stale, the
// next question lays out again. Main thread.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "ColorUtils.h"
#include "NoSubTextStorage.h"
#include "PreviewGeometry.h"

class PreviewTextLayout
{
public:
    static constexpr TUInt32 kControlGlyph = 0xFFFFFF;
    static constexpr double kUnboundedHeight = std::numeric_limits<float>::max();

    struct SGlyph
    {
        TUInt32 glyph = 0;
        // Owned by the storage's runs; valid until the storage changes (each
        // accessor lays out again first).
        const DrawableFont* font = nullptr;
        size_t characterIndex = 0;
        size_t line = 0;
        double x = 0;  // pen position on the line
        double baseline = 0;
        double advance = 0;
        double xOffset = 0;
        double yOffset = 0;  // upwards
    };
    struct SLine
    {
        SPreviewRect rect;  // the line fragment: container width by line height
        double usedWidth = 0;
        double baseline = 0;
        size_t firstGlyph = 0;
        size_t glyphCount = 0;
        bool clipped = false;
    };

    PreviewTextLayout();
    ~PreviewTextLayout();
    PreviewTextLayout(const PreviewTextLayout&) = delete;
    PreviewTextLayout& operator=(const PreviewTextLayout&) = delete;

    // The storage is shared with its owner; none detaches.
    void setTextStorage(const std::shared_ptr<NoSubTextStorage>& storage);
    const std::shared_ptr<NoSubTextStorage>& textStorage() const { return mStorage; }
    void setContainerSize(SPreviewSize size);
    SPreviewSize containerSize() const { return mContainerSize; }

    size_t numberOfGlyphs();
    // 0 with valid false past the end.
    TUInt32 glyphAtIndex(size_t index, bool* isValidIndex = nullptr);
    // Puts another glyph at an index (the glyph cells measure it).
    void replaceGlyphAtIndex(size_t index, TUInt32 glyph);
    SPreviewRange glyphRangeForTextContainer();
    // The union of the cells of the glyphs in the range.
    SPreviewRect boundingRectForGlyphRange(SPreviewRange glyphs);
    // The cells of a glyph range within a selection (one per line).
    std::vector<SPreviewRect> rectArrayForGlyphRange(SPreviewRange glyphs, SPreviewRange selectedGlyphs);
    SPreviewRect usedRectForTextContainer();
    const std::vector<SGlyph>& glyphs();
    const std::vector<SLine>& lines();
    static double defaultLineHeightForFont(const DrawableFont& font) { return font.GetDefaultLineHeight(); }

    void addTemporaryForegroundColor(const SColorComponents& color, SPreviewRange characters);
    void removeTemporaryAttributes(SPreviewRange characters);
    std::optional<SColorComponents> temporaryForegroundColorAt(size_t characterIndex) const;

    // Marks the layout stale (the storage calls it after its edits).
    void invalidate() { mValid = false; }

private:
    void Layout();
    void LayoutParagraph(size_t start, size_t end, double& top);

    std::shared_ptr<NoSubTextStorage> mStorage;
    SPreviewSize mContainerSize{std::numeric_limits<float>::max(), kUnboundedHeight};
    bool mValid = false;
    std::vector<SGlyph> mGlyphs;
    std::vector<SLine> mLines;
    struct STemporary
    {
        SPreviewRange range;
        SColorComponents color;
    };
    std::vector<STemporary> mTemporary;
};
