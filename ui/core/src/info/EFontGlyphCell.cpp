/*
 * Holds one glyph of one font for display, turns it into clipboard text, and adapts
 * PreviewActivationManager to the small cache interface that cells call. A cell given a new font
 * through setFontForCell asks the cache to activate it, and gives that activation back when the
 * font is replaced or the cell is cleared or destroyed. copyFromPrototype makes blank cells that
 * share the prototype's controller. pasteboardContents builds on attributedStringValue, which
 * yields nothing while the cell has no font.
 */
#include "EFontGlyphCell.h"

#include <cstdio>

#include "FontProxies.h"
#include "GStringUtils.h"
#include "GlyphResources.h"
#include "GlyphWindowController.h"
#include "PreviewActivationManager.h"

namespace
{
class ManagerGlyphFontCache : public IGlyphFontCache
{
public:
    explicit ManagerGlyphFontCache(const std::shared_ptr<PreviewActivationManager>& manager) : mManager(manager) {}

    TSInt32 activateForPreviewFromFontProxy(const std::shared_ptr<FontProxy>& font, float size,
                                            DrawableFont::TPtr* drawable) override
    {
        return mManager->activateForPreviewFromFontProxy(font, size, drawable);
    }
    void deactivatePreviewFontFromFontProxy(const std::shared_ptr<FontProxy>& font) override
    {
        mManager->deactivatePreviewFontFromFontProxy(font);
    }
    void retainGlyphWindowFont(const std::shared_ptr<FontProxy>& font) override
    {
        mManager->retainGlyphWindowFont(font);
    }
    void releaseGlyphWindowFont(const std::shared_ptr<FontProxy>& font) override
    {
        mManager->releaseGlyphWindowFont(font);
    }
    // Identifies the manager rather than this adapter, so two adapters made for one manager report
    // the same sender.
    const void* notificationSender() const override { return mManager.get(); }

private:
    std::shared_ptr<PreviewActivationManager> mManager;
};

}  // namespace

std::shared_ptr<IGlyphFontCache> IGlyphFontCache::ForManager(const std::shared_ptr<PreviewActivationManager>& manager)
{
    // A null manager gives a null cache, which setFontForCell tolerates by skipping its cache
    // calls.
    return manager ? std::make_shared<ManagerGlyphFontCache>(manager) : nullptr;
}

EFontGlyphCell::~EFontGlyphCell()
{
    // Nulls take the replacement path, so a font still held is deactivated. After
    // prepareToBeDeallocated the font is already null and no cache call is made.
    setFontForCell(nullptr, nullptr, nullptr);
}

EFontGlyphCell::TPtr EFontGlyphCell::copyFromPrototype() const
{
    auto cell = std::make_shared<EFontGlyphCell>();
    cell->mController = mController;
    cell->mTopMatrixCell = mTopMatrixCell;
    return cell;
}

TUInt32 EFontGlyphCell::coreAgentID() const
{
    return mFontProxy ? mFontProxy->coreAgentID() : 0;
}

const SPreviewRect& EFontGlyphCell::inkBox() const
{
    // Measured on first use and kept until setFontForCell sees another font. Glyph 0 or a missing
    // font gives an empty box.
    if (!mInkBox)
        mInkBox = mFont && mGlyph != 0 ? mFont->GetBoundingRectForGlyph(mGlyph) : SPreviewRect{};
    return *mInkBox;
}

std::string EFontGlyphCell::uniqueID() const
{
    // Font 12 with glyph 65 gives "12-65". The size is not part of the ID, so one glyph at two
    // sizes counts as the same.
    return std::to_string(coreAgentID()) + "-" + std::to_string(mGlyph);
}

void EFontGlyphCell::setFontForCell(const DrawableFont::TPtr& font, const std::shared_ptr<FontProxy>& proxy,
                                    const std::shared_ptr<IGlyphFontCache>& cache)
{
    // Fonts are compared by pointer, so another DrawableFont object of the same typeface counts as
    // a change.
    const bool changed = font != mFont;
    if (changed && mFontProxy && mCache)
        mCache->deactivatePreviewFontFromFontProxy(mFontProxy);
    // The caller already has the drawable, so none is asked for here; the call is made for the
    // activation that a later change will give back.
    if (changed && proxy && cache)
        cache->activateForPreviewFromFontProxy(proxy, 0, nullptr);
    if (changed)
        mInkBox.reset();
    // Stored last, because the old proxy and cache were needed above to return the old activation
    // to the cache it came from.
    mFontProxy = proxy;
    mFont = font;
    mCache = cache;
}

void EFontGlyphCell::clear()
{
    setGlyphForCell(0);
    mCodepoint = 0;
    mSelected = false;
    // No glyph number is negative, so an emptied cell cannot be found by a glyph's tag.
    mTag = -1;
    setFontForCell(nullptr, nullptr, nullptr);
}

TUInt32 EFontGlyphCell::layoutCodepoint() const
{
    // The cell's own codepoint wins. A top-row cell falls back on the codepoint stored with it, so
    // it does not follow the code page chosen in a window; other cells ask the controller's
    // lookup.
    if (mCodepoint != 0)
        return mCodepoint;
    if (mTopMatrixCell)
        return mDrawingCodepoint;
    if (mController != nullptr && mController->codePageLookup() != nullptr)
        return mController->codePageLookup()->validCodepointForSelectedCodepage();
    return 0;
}

std::optional<EFontGlyphCell::SStyledText> EFontGlyphCell::attributedStringValue() const
{
    if (!mFont)
        return std::nullopt;
    SStyledText text;
    TUInt32 character = mCodepoint;
    text.run.pointSize = mFont->GetPointSize();
    if (character == 0)
    {
        // A glyph without a codepoint is copied as U+FFFD, the replacement character, in the
        // system font.
        character = 0xFFFD;
        text.run.fontFamily = DrawableFont::GetSystemFontFamily();
    }
    else
        text.run.fontFamily = mFont->GetFamilyName();
    std::optional<std::string> plain = stringWithCodepoint(character);
    if (!plain)
        return std::nullopt;
    text.plain = *plain;
    text.run.text = std::u32string(1, static_cast<char32_t>(character));
    return text;
}

std::optional<EFontGlyphCell::SPasteboard> EFontGlyphCell::pasteboardContents() const
{
    std::optional<SStyledText> text = attributedStringValue();
    if (!text)
        return std::nullopt;
    SPasteboard contents;
    contents.plainText = text->plain;
    contents.rtf = RTFWriter::RTFFromRuns({text->run});
    char size[32];
    // %g drops trailing zeros: 12.0 becomes "12pt" and 12.5 becomes "12.5pt".
    std::snprintf(size, sizeof size, "%gpt", text->run.pointSize);
    contents.html = "<span style=\"font-family: '" + GStringUtils::EscapeRequiredXMLEntities(text->run.fontFamily) +
                    "'; font-size: " + size + "\">" + GStringUtils::EscapeRequiredXMLEntities(text->plain) + "</span>";
    return contents;
}

std::string EFontGlyphCell::description() const
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "EFontGlyphCell (%p): {\n\tController: %p, glyph ID: %x, codepoint: %x, isSelected: %s, "
                  "isTopMatrixCell: %s, font: %s\n}",
                  static_cast<const void*>(this), static_cast<const void*>(mController), mGlyph, mCodepoint,
                  mSelected ? "YES" : "NO", mTopMatrixCell ? "YES" : "NO",
                  mFont ? mFont->GetPostScriptName().c_str() : "(null)");
    return text;
}

void EFontGlyphCell::prepareToBeDeallocated()
{
    // Drops the references without telling the cache, for shutdown. Later setFontForCell calls
    // with nulls then see no change and stay silent.
    mFont.reset();
    mFontProxy.reset();
    mCache.reset();
}
