#pragma once

// CoreAgentPreviewBridge: the preview activation cache's bridge on the
// application's CoreAgentController and, through it, the SDK's font-manager
// facade. Making one installs the controller's factory of activation
// records (PreviewActivationInfo); tokens name the activated file through
// the facade's preview activation manager. Calls as IPreviewActivationBridge
// says.

#include <memory>

#include "IPreviewActivationBridge.h"

class CoreAgentController;

class CoreAgentPreviewBridge : public IPreviewActivationBridge,
                               public std::enable_shared_from_this<CoreAgentPreviewBridge>
{
public:
    static std::shared_ptr<CoreAgentPreviewBridge> create(const std::shared_ptr<CoreAgentController>& controller);
    ~CoreAgentPreviewBridge() override;

    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override;
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool waitUntilDone) override;
    std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) override;
    void fontPreviewProcessQuitting() override;
    bool googleWebFontsEnabled() override;
    TUInt32 activatedFontFile(TUInt64 token, std::string& path) override;
    const void* notificationSender() const override { return mSender; }
    std::shared_ptr<FontProxy> webDrawableTwinOf(const std::shared_ptr<FontProxy>& font) override;

private:
    explicit CoreAgentPreviewBridge(const std::shared_ptr<CoreAgentController>& controller);

    const std::weak_ptr<CoreAgentController> mController;
    const void* mSender;
};
