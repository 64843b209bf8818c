#pragma once

// A font picked in the font or preview list for a web view, the sample
// templates' or the web page's: activated for the preview at the pick size,
// with the names the page applies it by once the activation is ready. A
// pending activation keeps the font chosen; its completion arrives later as
// the activation manager's notice.

#include <memory>
#include <optional>
#include <string>

#include "GTypes.h"

class FontProxy;
class PreviewActivationManager;

struct WebPreviewFontPick
{
    // PreviewActivationManager's result; refused without a manager.
    TSInt32 result;
    // The drawable font's names, when it is ready.
    std::optional<std::string> fontName;
    std::optional<std::string> familyName;

    static WebPreviewFontPick Activate(PreviewActivationManager* activations, const std::shared_ptr<FontProxy>& font,
                                       float size);
    // The face a web view draws for the font picked: the font itself, or
    // for one no web page can load (Type 1) its OpenType or TrueType twin
    // when the library holds one.
    static std::shared_ptr<FontProxy> FaceToDraw(PreviewActivationManager* activations,
                                                 const std::shared_ptr<FontProxy>& font);
    // What a web view says where the user looks when a face it cannot draw
    // is picked: the format, and the twin drawn instead when there is one
    // (drawn, from FaceToDraw); "" for a face web pages draw.
    static std::string CannotDrawNote(const std::shared_ptr<FontProxy>& picked,
                                      const std::shared_ptr<FontProxy>& drawn);
    bool ready() const;
    // Ready or pending: the font stays the applied one.
    bool chosen() const;
};
