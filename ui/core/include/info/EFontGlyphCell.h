#pragma once

// The glyph viewer's cells and the cache they keep their fonts in.
//
// IGlyphFontCache: what the glyph viewer uses of the window's preview
// activation cache. Every successful activation is one reference the
// caller gives back with one deactivation; the glyph-window hold is a
// separate count that keeps a font out of the idle purge. The real cache
// is adapted by ForManager; tests count with a fake.
//
// EFontGlyphCell: one glyph of one font, in the grid, in a window's row of
// recent glyphs, or as a record of the shared recent list. A cell that
// holds a font accounts for exactly one preview activation of it: giving it
// another font object (or none) gives the old one back first, the same
// object again changes nothing, and releasing the cell gives its font back.
// Its unique id is "<font id>-<glyph>"; two cells with equal ids stand for
// the same glyph of the same font. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "DrawableFont.h"
#include "GTypes.h"
#include "RTFWriter.h"

class FontProxy;
class PreviewActivationManager;

class IGlyphFontCache
{
public:
    virtual ~IGlyphFontCache() = default;
    // The cache's result codes (0 ready, 3 pending, 5 missing, 9 Windows
    // font ...); drawable, when given, receives the font on 0.
    virtual TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                                    DrawableFont::TPtr* drawable) = 0;
    virtual void deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void retainGlyphWindowFont(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>& font) = 0;
    // The sender of the cache's notifications.
    virtual const void* notificationSender() const = 0;

    static std::shared_ptr<IGlyphFontCache> ForManager(const std::shared_ptr<PreviewActivationManager>& manager);
};

class GlyphWindowController;

class EFontGlyphCell
{
public:
    typedef std::shared_ptr<EFontGlyphCell> TPtr;

    EFontGlyphCell() = default;
    ~EFontGlyphCell();
    EFontGlyphCell(const EFontGlyphCell&) = delete;
    EFontGlyphCell& operator=(const EFontGlyphCell&) = delete;

    // A new empty cell linked to the same window (copying a prototype).
    TPtr copyFromPrototype() const;

    GlyphWindowController* glyphWindowController() const { return mController; }
    void setGlyphWindowController(GlyphWindowController* controller) { mController = controller; }
    TUInt32 glyphForCell() const { return mGlyph; }
    void setGlyphForCell(TUInt32 glyph)
    {
        if (glyph != mGlyph)
            mInkBox.reset();
        mGlyph = glyph;
    }
    TUInt32 codepointForCell() const { return mCodepoint; }
    void setCodepointForCell(TUInt32 codepoint) { mCodepoint = codepoint; }
    TUInt32 drawingCodepointForTopMatrixCell() const { return mDrawingCodepoint; }
    void setDrawingCodepointForTopMatrixCell(TUInt32 codepoint) { mDrawingCodepoint = codepoint; }
    bool isSelected() const { return mSelected; }
    void setIsSelected(bool selected) { mSelected = selected; }
    bool isTopMatrixCell() const { return mTopMatrixCell; }
    void setIsTopMatrixCell(bool top) { mTopMatrixCell = top; }
    // The grid's tag: the glyph number, -1 for an empty cell.
    TSInt64 tag() const { return mTag; }
    void setTag(TSInt64 tag) { mTag = tag; }

    const DrawableFont::TPtr& fontForCell() const { return mFont; }
    const std::shared_ptr<FontProxy>& fontProxy() const { return mFontProxy; }
    const std::shared_ptr<IGlyphFontCache>& previewActivationManager() const { return mCache; }
    // 0 without a font item.
    TUInt32 coreAgentID() const;
    // The glyph's ink box in its font, measured on the first draw and kept
    // until the glyph or the font changes (a repaint then loads no outline).
    const SPreviewRect& inkBox() const;
    std::string uniqueID() const;

    void setFontForCell(const DrawableFont::TPtr& font, const std::shared_ptr<FontProxy>& proxy,
                        const std::shared_ptr<IGlyphFontCache>& cache);
    // Empties the cell: glyph 0, code point 0, no font, not selected, tag -1.
    void clear();

    // The character the cell lays out to pick its font: its code point, or
    // for a grid cell without one the window's substitute, for a row cell
    // its own drawing code point.
    TUInt32 layoutCodepoint() const;

    // The glyph as text: its character in the cell's font, or U+FFFD in
    // the system font at the cell's size for a glyph without code point.
    // None without a font or character.
    struct SStyledText
    {
        std::string plain;
        RTFWriter::SRun run;
    };
    std::optional<SStyledText> attributedStringValue() const;
    // What a copy or drag puts on the clipboard.
    struct SPasteboard
    {
        std::string plainText;
        std::string rtf;
        std::string html;
    };
    std::optional<SPasteboard> pasteboardContents() const;

    // "EFontGlyphCell (%p): {...}".
    std::string description() const;
    // Application teardown: drops font, item and cache without giving
    // anything back (the agent ends every preview activation then).
    void prepareToBeDeallocated();

private:
    GlyphWindowController* mController = nullptr;
    TUInt32 mCodepoint = 0;
    TUInt32 mDrawingCodepoint = 0;
    TUInt32 mGlyph = 0;
    bool mSelected = false;
    bool mTopMatrixCell = false;
    TSInt64 mTag = -1;
    DrawableFont::TPtr mFont;
    std::shared_ptr<FontProxy> mFontProxy;
    std::shared_ptr<IGlyphFontCache> mCache;
    mutable std::optional<SPreviewRect> mInkBox;
};
