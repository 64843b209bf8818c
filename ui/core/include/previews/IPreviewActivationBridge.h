#pragma once

// IPreviewActivationBridge: what the preview activation cache and its
// records ask of the agent bridge. The application's form sits on
// CoreAgentController and the SDK's font-manager facade
// (CoreAgentPreviewBridge); tests give a scripted one.
//
// previewActivateFont makes the record (PreviewActivationInfo::create, with
// no cache) and answers 0 with the token set, 6 with the record holding the
// pending task's proxy, 7 when the facade refused, -50 for a missing font
// (no record for 7 and -50). The other calls follow the cache's needs:
// deactivation answers 0 or 8, cancelling one flag per font in order.
// Main thread, except googleWebFontsEnabled and activatedFontFile, which
// the records also call on the background thread.

#include <memory>
#include <string>
#include <vector>

#include "GTypes.h"

class FontProxy;
class PreviewActivationInfo;

class IPreviewActivationBridge
{
public:
    virtual ~IPreviewActivationBridge() = default;

    virtual TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                        std::shared_ptr<PreviewActivationInfo>& info) = 0;
    virtual TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool waitUntilDone) = 0;
    virtual std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) = 0;
    virtual void fontPreviewProcessQuitting() = 0;
    virtual bool googleWebFontsEnabled() = 0;
    // The file the token stands for; non-zero when the token is unknown.
    virtual TUInt32 activatedFontFile(TUInt64 token, std::string& path) = 0;
    // The sender of "Notification_FontsDeleted", which the cache observes.
    virtual const void* notificationSender() const = 0;
    // The face a web page draws for one it cannot load (a Type 1 face): its
    // OpenType or TrueType twin; null when there is none.
    virtual std::shared_ptr<FontProxy> webDrawableTwinOf(const std::shared_ptr<FontProxy>& /*font*/)
    {
        return nullptr;
    }
};
