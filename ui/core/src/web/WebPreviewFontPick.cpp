#include "WebPreviewFontPick.h"

#include "DrawableFont.h"
#include "FontProxies.h"
#include "IPreviewActivationBridge.h"
#include "PreviewActivationManager.h"

WebPreviewFontPick WebPreviewFontPick::Activate(PreviewActivationManager* activations,
                                                const std::shared_ptr<FontProxy>& font, float size)
{
    DrawableFont::TPtr drawable;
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
    if (!font || font->webPagesCanDraw() || activations == nullptr || !activations->bridge())
        return font;
    const std::shared_ptr<FontProxy> twin = activations->bridge()->webDrawableTwinOf(font);
    return twin ? twin : font;
}

bool WebPreviewFontPick::ready() const
{
    return result == PreviewActivationManager::kResult_Ready;
}

bool WebPreviewFontPick::chosen() const
{
    return ready() || result == PreviewActivationManager::kResult_Pending;
}
