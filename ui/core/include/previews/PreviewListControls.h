#pragma once

// PreviewListControls: the rules of the controls a preview row draws that
// need no toolkit: what a press on the text handle asks of the agent, the
// private drag type of a floating-preview drag, and the rectangles the
// handles' drags use. Pure; main thread.

#include <optional>

#include "GTypes.h"
#include "PreviewGeometry.h"

class PreviewListControls
{
public:
    // A floating-preview drag carries this type and no data, so only this
    // application's windows take it.
    static const char* const kFloatingPreviewMimeType;  // "application/x-corvanta-floating-preview"
    // The preview image is laid out this much larger than its text.
    static constexpr double kPreviewImageMargin = 64;

    // The activation a press on the text handle asks for before the text is
    // dragged out: a temporary one (3) for an inactive font (mode 0) only;
    // an active font keeps its mode, as asking the agent would rewrite it.
    static std::optional<TSInt32> textHandlePressActivation(TSInt32 activationMode)
    {
        return activationMode == 0 ? std::optional<TSInt32>(3) : std::nullopt;
    }
    // The rectangle the preview image is drawn in: the font's minimal one
    // grown by the margin in width and height, origin kept.
    static SPreviewRect previewImageRect(const SPreviewRect& minimal)
    {
        return {minimal.x, minimal.y, minimal.width + kPreviewImageMargin, minimal.height + kPreviewImageMargin};
    }
};
