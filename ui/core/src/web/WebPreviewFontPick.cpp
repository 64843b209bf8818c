/*
 * Decides which face stands for a picked font on a web page, activates it for preview, and words
 * the note shown when the picked format cannot be drawn. FaceToDraw comes first and may swap the
 * font for a twin; its result is what Activate and CannotDrawNote are meant to receive. The
 * functions keep no state of their own: an activation's outcome and names travel in the returned
 * pick.
 */
#include "WebPreviewFontPick.h"

#include "DrawableFont.h"
#include "FontProxies.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "IPreviewActivationBridge.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

namespace
{
// The key of the name of a format web pages cannot draw; null for a format
// they draw, or one not known (a face not read yet says nothing).
const char* CannotDrawFormatKey(TSInt32 fontType)
{
    switch (fontType)
    {
        case kFontType_Postscript:
        case kFontType_PostscriptOutline:
            return "WebPageFormatType1";
        case kFontType_PostscriptMultipleMaster:
            return "WebPageFormatMultipleMaster";
        case kFontType_DoubleByteOCF:
        case kFontType_DoubleByteCID:
            return "WebPageFormatCID";
        default:
            return nullptr;
    }
}
}  // namespace

WebPreviewFontPick WebPreviewFontPick::Activate(PreviewActivationManager* activations,
                                                const std::shared_ptr<FontProxy>& font, float size)
{
    DrawableFont::TPtr drawable;
    // Without a manager the result is a refusal. The names start empty and stay so unless a
    // drawable arrives with a ready result.
    WebPreviewFontPick pick{activations ? activations->activateForPreviewFromFontProxy(font, size, &drawable)
                                        : PreviewActivationManager::kResult_Refused,
                            std::nullopt, std::nullopt};
    if (pick.ready() && drawable)
    {
        pick.fontName = drawable->GetPostScriptName();
        pick.familyName = drawable->GetFamilyName();
    }
    return pick;
}

std::shared_ptr<FontProxy> WebPreviewFontPick::FaceToDraw(PreviewActivationManager* activations,
                                                          const std::shared_ptr<FontProxy>& font)
{
    // The font itself is returned when it needs no twin or when none can be looked up, so only a
    // null font gives null.
    if (!font || font->webPagesCanDraw() || activations == nullptr || !activations->bridge())
        return font;
    const std::shared_ptr<FontProxy> twin = activations->bridge()->webDrawableTwinOf(font);
    return twin ? twin : font;
}

std::string WebPreviewFontPick::CannotDrawNote(const std::shared_ptr<FontProxy>& picked,
                                               const std::shared_ptr<FontProxy>& drawn)
{
    // A null pick or a format without a key gives an empty note, which callers take as nothing to
    // show.
    const char* formatKey = picked ? CannotDrawFormatKey(picked->fontType()) : nullptr;
    if (formatKey == nullptr)
        return std::string();
    const std::string format = GLocalizedStrings::Get(formatKey);
    const std::string name = picked->getBestDisplayName();
    // No usable twin: the drawn face is missing, is the pick itself, or cannot be drawn either.
    if (!drawn || drawn == picked || !drawn->webPagesCanDraw())
        return StringUtils::localizedFormattedStringForKey("WebPagesCannotDrawSubstitute", {format, name});
    // Names the twin's format; a type other than these two is reported as TrueType.
    const bool openType = drawn->fontType() == kFontType_OpenTypePostscript ||
                          drawn->fontType() == kFontType_OpenTypeTrueType;
    return StringUtils::localizedFormattedStringForKey(
        "WebPagesCannotDrawTwin",
        {format, name, GLocalizedStrings::Get(openType ? "WebPageFormatOpenType" : "WebPageFormatTrueType")});
}

bool WebPreviewFontPick::ready() const
{
    return result == PreviewActivationManager::kResult_Ready;
}

bool WebPreviewFontPick::chosen() const
{
    // Pending counts as chosen, so the caller keeps the font and waits for the activation to
    // complete; only ready has names to apply.
    return ready() || result == PreviewActivationManager::kResult_Pending;
}
